#include "host/Source.h"

#include "host/BassLine.h"
#include "host/SndfileReason.h"
#include "host/StreamPosition.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A read-only view of a file that says it is longer than it is; reads past
// the real end find nothing.
struct LongerView {
    int fd;
    StreamPosition at;
};

sf_count_t viewLength(void* user)
{
    return static_cast<LongerView*>(user)->at.length;
}

sf_count_t viewSeek(sf_count_t offset, int whence, void* user)
{
    return static_cast<LongerView*>(user)->at.seek(offset, whence);
}

sf_count_t viewRead(void* buffer, sf_count_t count, void* user)
{
    LongerView& view = *static_cast<LongerView*>(user);
    const ssize_t got = pread(view.fd, buffer, static_cast<std::size_t>(count), view.at.position);
    if (got <= 0)
        return 0;
    view.at.position += got;
    return got;
}

sf_count_t viewWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t viewTell(void* user)
{
    return static_cast<LongerView*>(user)->at.position;
}

sf_count_t framesInLongerView(int fd, sf_count_t length)
{
    SF_VIRTUAL_IO io{viewLength, viewSeek, viewRead, viewWrite, viewTell};
    LongerView view{fd, {length, 0}};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &view);
    if (!file)
        return -1;
    sf_close(file);
    return info.frames;
}

// libsndfile trims the frame count of a header that claims more than the
// file holds, and says so only in its log. Parsed from views of the file
// that seem longer than it is, the header gives its own count; when two such
// views disagree it gives none (its length is wherever the file ends): -1.
sf_count_t headerFrames(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    sf_count_t frames = -1;
    if (fstat(fd, &st) == 0) {
        const sf_count_t longer = framesInLongerView(fd, st.st_size + (sf_count_t{1} << 30));
        if (longer == framesInLongerView(fd, st.st_size + (sf_count_t{1} << 31)))
            frames = longer;
    }
    ::close(fd);
    return frames;
}

}  // namespace

Source::~Source()
{
    if (file)
        sf_close(file);
}

bool Source::open(const std::string& filePath, long wantedRate, std::string& error)
{
    path = filePath;
    if (path.empty()) {
        rate = wantedRate ? wantedRate : 44100;
        builtIn = BassLine::render(static_cast<double>(rate));
        channels = 1;
        frames = claimed = static_cast<sf_count_t>(builtIn.size());
        return true;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = "cannot read audio file '" + path + "': it is a directory";
        return false;
    }
    SF_INFO info{};
    file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = "cannot read audio file '" + path + "': " + sndfileReason(nullptr);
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
    frames = claimed = info.frames;
    const sf_count_t header = headerFrames(path);
    if (known(header) && (!known(frames) || header > frames))
        claimed = header;
    return true;
}

sf_count_t Source::read(float* buffer, sf_count_t count, std::string& error)
{
    if (file) {
        const sf_count_t got = sf_readf_float(file, buffer, count);
        if (sf_error(file) == SF_ERR_NO_ERROR)
            return got;
        error = "error reading '" + path + "': " + sndfileReason(file);
        return -1;
    }
    const sf_count_t got = std::min<sf_count_t>(count, frames - position);
    std::memcpy(buffer, builtIn.data() + position, static_cast<std::size_t>(got) * sizeof(float));
    position += got;
    return got;
}
