#include "host/PendingOutput.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool PendingOutput::formatFor(const std::string& path, int& format)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "wav")
        format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    else if (ext == "aif" || ext == "aiff")
        format = SF_FORMAT_AIFF | SF_FORMAT_FLOAT;
    else if (ext == "flac")
        format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    else if (ext == "ogg")
        format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    else if (ext == "au")
        format = SF_FORMAT_AU | SF_FORMAT_FLOAT;
    else
        return false;
    return true;
}

PendingOutput::~PendingOutput()
{
    if (file)
        sf_close(file);
    if (!path.empty())
        unlink(path.c_str());
}

bool PendingOutput::open(const std::string& out, int format, int channels, long rate, std::string& error)
{
    const std::size_t slash = out.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : out.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? out : out.substr(slash + 1);
    std::string pattern = dir + "." + base + ".partial-XXXXXX";
    int fd = mkstemp(&pattern[0]);
    if (fd < 0) {
        error = "cannot write next to '" + out + "': " + std::strerror(errno);
        return false;
    }
    path = pattern;
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = channels;
    info.format = format;
    if (!sf_format_check(&info)) {
        close(fd);
        error = "cannot write '" + out + "' with " + std::to_string(channels) + " channels at " +
                std::to_string(rate) + " Hz";
        return false;
    }
    file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!file) {
        error = "cannot write '" + out + "': " + sf_strerror(nullptr);
        return false;
    }
    // An amp's output may go beyond full scale; integer formats clip it
    // rather than fail the write.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

bool PendingOutput::write(const float* frames, sf_count_t count)
{
    return sf_writef_float(file, frames, count) == count;
}

bool PendingOutput::commit(const std::string& out, std::string& error)
{
    const int closed = sf_close(file);
    file = nullptr;
    if (closed != 0) {
        error = "cannot finish writing '" + out + "'";
        return false;
    }
    if (std::rename(path.c_str(), out.c_str()) != 0) {
        error = "cannot rename the finished output onto '" + out + "': " + std::strerror(errno);
        return false;
    }
    path.clear();
    return true;
}
