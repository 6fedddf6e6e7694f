#include "host/Source.h"

#include "host/BassLine.h"

#include <algorithm>
#include <cstring>

Source::~Source()
{
    if (file)
        sf_close(file);
}

bool Source::open(const std::string& path, long wantedRate, std::string& error)
{
    if (path.empty()) {
        rate = wantedRate ? wantedRate : 44100;
        builtIn = BassLine::render(static_cast<double>(rate));
        channels = 1;
        frames = static_cast<sf_count_t>(builtIn.size());
        return true;
    }
    SF_INFO info{};
    file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = "cannot read audio file '" + path + "': " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels != 1 && info.channels != 2) {
        error = "'" + path + "' has " + std::to_string(info.channels) +
                " channels; only mono and stereo input is supported";
        return false;
    }
    if (wantedRate && wantedRate != info.samplerate) {
        error = "--rate " + std::to_string(wantedRate) + " differs from the rate of '" + path + "' (" +
                std::to_string(info.samplerate) + " Hz); this host does not resample";
        return false;
    }
    channels = info.channels;
    rate = info.samplerate;
    frames = info.frames;
    return true;
}

sf_count_t Source::read(float* buffer, sf_count_t count)
{
    if (file) {
        sf_count_t got = sf_readf_float(file, buffer, count);
        return sf_error(file) == SF_ERR_NO_ERROR ? got : -1;
    }
    sf_count_t got = std::min<sf_count_t>(count, frames - position);
    std::memcpy(buffer, builtIn.data() + position, static_cast<std::size_t>(got) * sizeof(float));
    position += got;
    return got;
}
