/*
 * Chooses a libsndfile format from a file name, tests it, and writes float frames with it. Both
 * open() overloads take the same path: check() tries the settings on a stream that discards its
 * bytes, then the real file is opened, and started() sets the options that must precede the first
 * sample. write() adds to the frame count and compares the total with the format's limit before
 * passing data on. close() reports errors from finishing the header, which the destructor cannot
 * do, so a caller that cares about the result must call it.
 */
#include "host/OutputFile.h"

#include "host/SndfileReason.h"
#include "host/StreamPosition.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace {

// Room for the chunks libsndfile writes before and after the samples (a few
// dozen bytes for these types), kept well clear of the 32-bit lengths.
constexpr sf_count_t kHeaderRoom = 4096;

sf_count_t bytesPerSample(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_DOUBLE:
        return 8;
    // Covers the 32-bit float that formatFor() picks for AIFF and AU.
    default:
        return 4;
    }
}

// A stream that takes every byte and keeps none.
sf_count_t discardLength(void* user)
{
    return static_cast<StreamPosition*>(user)->length;
}

sf_count_t discardSeek(sf_count_t offset, int whence, void* user)
{
    return static_cast<StreamPosition*>(user)->seek(offset, whence);
}

sf_count_t discardRead(void*, sf_count_t, void*)
{
    // The stream is opened for writing only and holds no bytes to give back.
    return 0;
}

sf_count_t discardWrite(const void*, sf_count_t count, void* user)
{
    StreamPosition& at = *static_cast<StreamPosition*>(user);
    at.position += count;
    // Going back to rewrite a header moves the position but must not shorten the stream, so the
    // length only grows.
    at.length = std::max(at.length, at.position);
    return count;
}

sf_count_t discardTell(void* user)
{
    return static_cast<StreamPosition*>(user)->position;
}

// Some encoders refuse a rate or a channel count only at their first
// samples: one frame of silence, written to nowhere, finds that out before
// the render does. Empty when they take it, else libsndfile's reason.
std::string refusal(SF_INFO info)
{
    // The order is fixed by SF_VIRTUAL_IO: length, seek, read, write, tell.
    SF_VIRTUAL_IO io{discardLength, discardSeek, discardRead, discardWrite, discardTell};
    StreamPosition sink;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
    if (!file)
        return sndfileReason(nullptr);
    // Enough for one frame of one or two channels; more channels would need a longer array.
    const float silence[2] = {0.0f, 0.0f};
    std::string reason;
    // The reason is taken from the handle, so it has to be read before sf_close.
    if (sf_writef_float(file, silence, 1) != 1)
        reason = "the encoder refuses them (" + sndfileReason(file) + ")";
    sf_close(file);
    return reason;
}

}  // namespace

bool OutputFile::formatFor(const std::string& path, int& format)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: "takes.v2/out" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string ext = path.substr(dot + 1);
    // tolower is undefined for negative values other than EOF, hence the cast through unsigned
    // char.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "wav")
        format = SF_FORMAT_RF64 | SF_FORMAT_FLOAT;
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

sf_count_t OutputFile::maxFrames(int format, int channels)
{
    // For stereo float AIFF a frame is 2 * 4 = 8 bytes, so the limit is (4294967295 - 4096) / 8 =
    // 536870399 frames. RF64 and Ogg, which formatFor() picks for .wav and .ogg, reach the default
    // and have no limit.
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
        // The file's length in 32 bits.
        return (static_cast<sf_count_t>(UINT32_MAX) - kHeaderRoom) / (channels * bytesPerSample(format));
    case SF_FORMAT_FLAC:
        // STREAMINFO counts frames in 36 bits.
        return (static_cast<sf_count_t>(1) << 36) - 1;
    default:
        return -1;
    }
}

bool OutputFile::holds(int format, int channels, sf_count_t count, const std::string& name, std::string& error)
{
    const sf_count_t most = maxFrames(format, channels);
    if (most < 0 || count <= most)
        return true;
    error = "'" + name + "' cannot hold " + std::to_string(count) + " frames: the header of its type holds at most " +
            std::to_string(most) + " frames of " + std::to_string(channels) + " channel" +
            (channels == 1 ? "" : "s") + " (.wav and .ogg have no such limit)";
    return false;
}

OutputFile::~OutputFile()
{
    if (file)
        sf_close(file);
}

bool OutputFile::check(int format, int channels, long rate, SF_INFO& info, std::string& error) const
{
    info = SF_INFO{};
    info.samplerate = static_cast<int>(rate);
    info.channels = channels;
    info.format = format;
    // The trial encode runs only for a combination that libsndfile accepts on paper. refusal()
    // takes its SF_INFO by value, so the trial cannot alter the one used for the real open.
    const std::string reason = sf_format_check(&info) ? refusal(info) : "its type does not take them";
    if (reason.empty())
        return true;
    error = "cannot write '" + name + "' with " + std::to_string(channels) + " channels at " + std::to_string(rate) +
            " Hz: " + reason;
    return false;
}

bool OutputFile::open(int fd, const std::string& fileName, int format, int channels, long rate, std::string& error)
{
    name = fileName;
    SF_INFO info;
    if (!check(format, channels, rate, info, error))
        return false;
    // SF_FALSE keeps sf_close from closing the descriptor, which PendingOutput still has to sync.
    file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    return started(format, channels, error);
}

bool OutputFile::open(SF_VIRTUAL_IO& io, void* user, const std::string& fileName, int format, int channels,
                      long rate, std::string& error)
{
    name = fileName;
    SF_INFO info;
    if (!check(format, channels, rate, info, error))
        return false;
    file = sf_open_virtual(&io, SFM_WRITE, &info, user);
    return started(format, channels, error);
}

bool OutputFile::started(int format, int channels, std::string& error)
{
    // No handle exists after a failed open, so the reason is asked for with a null one.
    if (!file) {
        error = "cannot write '" + name + "': " + sndfileReason(nullptr);
        return false;
    }
    // An amp's output may go beyond full scale; integer formats clip it
    // rather than fail the write.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Before the first sample, or libsndfile keeps the RF64 form.
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64)
        sf_command(file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    this->format = format;
    this->channels = channels;
    frames = 0;
    return true;
}

bool OutputFile::write(const float* data, sf_count_t count, std::string& error)
{
    // Checked against the total including this block, before any of it is written; a block that
    // would cross the limit is refused whole.
    if (!holds(format, channels, frames + count, name, error))
        return false;
    const sf_count_t done = sf_writef_float(file, data, count);
    // Frames from a short write count too, so written() matches what libsndfile took.
    frames += done;
    if (done == count)
        return true;
    // A short count can come without an error code, and the message then gives the numbers
    // instead.
    error = "error writing '" + name + "': " +
            (sf_error(file) != SF_ERR_NO_ERROR ? sndfileReason(file)
                                               : "only " + std::to_string(done) + " of " + std::to_string(count) +
                                                     " frames were taken");
    return false;
}

bool OutputFile::close(std::string& error)
{
    // Closing an unopened or already closed file succeeds, which lets PendingOutput::discard()
    // call this at any stage.
    if (!file)
        return true;
    const int code = sf_close(file);
    // Cleared even when closing failed, because the handle is gone and the destructor must not
    // close it again.
    file = nullptr;
    if (code == 0)
        return true;
    error = "cannot finish writing '" + name + "': " + sf_error_number(code);
    return false;
}
