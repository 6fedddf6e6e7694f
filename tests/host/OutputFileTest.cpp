// lowtide-host's sound files written onto a stream that keeps only their
// first bytes, so that one past 4 GiB needs neither the disk nor much time.
#include "host/OutputFile.h"
#include "host/StreamPosition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps what is written to its first kKept bytes; the rest it only counts,
// and reads back as zeros.
class HeadOnlyStream {
public:
    // Headers sit at the start of a file, so a reader can parse them from this window. Audio
    // beyond it is lost, which does no harm as the tests write silence.
    static constexpr sf_count_t kKept = 1 << 16;

    // Filled by position, so the order must stay that of SF_VIRTUAL_IO: length, seek, read, write,
    // tell. The callbacks are static and find their stream through the user pointer, so whoever
    // passes io must pass the address of the same object with it.
    SF_VIRTUAL_IO io{length, seek, read, write, tell};

    // n must not exceed kKept, or the range runs past the end of the vector.
    std::string head(std::size_t n) const { return std::string(kept.begin(), kept.begin() + n); }
    // Only the position moves. The length stays, so a reader still sees the full size.
    void rewind() { at.position = 0; }

private:
    static HeadOnlyStream& of(void* user) { return *static_cast<HeadOnlyStream*>(user); }
    static sf_count_t length(void* user) { return of(user).at.length; }
    static sf_count_t tell(void* user) { return of(user).at.position; }
    static sf_count_t seek(sf_count_t offset, int whence, void* user) { return of(user).at.seek(offset, whence); }
    // Copies just the part that falls inside the window but reports the whole count, so the writer
    // sees no short write. Ten bytes at position 65530 store 6 and move on to 65540. The length
    // grows only when the position passes it, so rewriting a header at the start does not shrink
    // the stream.
    static sf_count_t write(const void* data, sf_count_t count, void* user)
    {
        StreamPosition& at = of(user).at;
        if (at.position < kKept)
            std::memcpy(&of(user).kept[static_cast<std::size_t>(at.position)], data,
                        static_cast<std::size_t>(std::min(count, kKept - at.position)));
        at.position += count;
        at.length = std::max(at.length, at.position);
        return count;
    }
    // The count is cut to what is left before the end, and to 0 when the position lies past it.
    // Zeros go in first and the kept bytes over them: 10 bytes at 65530 of a longer stream give 6
    // kept ones and 4 zeros.
    static sf_count_t read(void* data, sf_count_t count, void* user)
    {
        StreamPosition& at = of(user).at;
        count = std::max<sf_count_t>(0, std::min(count, at.length - at.position));
        std::memset(data, 0, static_cast<std::size_t>(count));
        if (at.position < kKept)
            std::memcpy(data, &of(user).kept[static_cast<std::size_t>(at.position)],
                        static_cast<std::size_t>(std::min(count, kKept - at.position)));
        at.position += count;
        return count;
    }

    std::vector<char> kept = std::vector<char>(kKept, 0);
    StreamPosition at;
};

int formatOf(const char* name)
{
    int format = 0;
    EXPECT_TRUE(OutputFile::formatFor(name, format)) << name;
    return format;
}

// Writes `frames` frames of stereo silence as `name` and reads the stream back.
SF_INFO writeAndRead(HeadOnlyStream& stream, const char* name, sf_count_t frames)
{
    OutputFile file;
    std::string error;
    EXPECT_TRUE(file.open(stream.io, &stream, name, formatOf(name), 2, 44100, error)) << error;
    const std::vector<float> silence(2 * 65536, 0.0f);
    // The same block of silence serves each pass, and the last one is cut: 100000 frames go out as
    // 65536 and 34464.
    for (sf_count_t done = 0; done < frames;) {
        const sf_count_t n = std::min<sf_count_t>(65536, frames - done);
        if (!file.write(silence.data(), n, error)) {
            // ASSERT macros need a void function, so a failed write is recorded here and the loop
            // left; the file is still closed below.
            ADD_FAILURE() << error;
            break;
        }
        done += n;
    }
    // Closing comes before reading back, because the header gets its final lengths and type only
    // then.
    EXPECT_TRUE(file.close(error)) << error;
    stream.rewind();
    SF_INFO info{};
    if (SNDFILE* back = sf_open_virtual(&stream.io, SFM_READ, &info, &stream))
        sf_close(back);
    else
        ADD_FAILURE() << "unreadable: " << sf_strerror(nullptr);
    return info;
}

}  // namespace

TEST(OutputFile, AWavPast4GiBKeepsItsLengthInRF64AndAShorterOneIsPlain)
{
    // 8 bytes a frame: 2^29 frames fill 4 GiB.
    const sf_count_t past = (sf_count_t{1} << 29) + 1000000;
    HeadOnlyStream big;
    const SF_INFO info = writeAndRead(big, "long.wav", past);
    EXPECT_EQ(big.head(4), "RF64");
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
    // The excess is 8000000 bytes, so a byte count wrapped at 32 bits would show only 1000000
    // frames here.
    EXPECT_EQ(info.frames, past) << "a reader sees every frame";

    HeadOnlyStream small;
    const SF_INFO shortInfo = writeAndRead(small, "short.wav", 100000);
    EXPECT_EQ(small.head(4), "RIFF");
    // libsndfile's downgrade keeps the extensible form of the format chunk.
    EXPECT_EQ(shortInfo.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAVEX);
    EXPECT_EQ(shortInfo.frames, 100000);
}

TEST(OutputFile, TypesWithShortLengthFieldsRefuseWhatTheyCannotHold)
{
    struct Case {
        const char* name;
        int channels;
        sf_count_t most;  // -1: no limit
    };
    // 4 GiB less the header's room, over 4-byte samples; FLAC counts in 36 bits.
    const Case cases[] = {
        {"a.aiff", 2, 536870399}, {"a.aif", 1, 1073740799}, {"a.au", 2, 536870399},
        {"a.flac", 2, (sf_count_t{1} << 36) - 1}, {"a.wav", 2, -1}, {"a.ogg", 2, -1},
    };
    for (const Case& c : cases) {
        const int format = formatOf(c.name);
        EXPECT_EQ(OutputFile::maxFrames(format, c.channels), c.most) << c.name;
        std::string error;
        // At the limit a count must pass and one above it must fail. For stereo AIFF, 536870400
        // frames would take 4294963200 bytes and leave exactly 4096 below 4 GiB, which is already
        // refused. Types without a limit are tried around 2^40 frames instead.
        const sf_count_t beyond = c.most < 0 ? sf_count_t{1} << 40 : c.most + 1;
        EXPECT_TRUE(OutputFile::holds(format, c.channels, beyond - 1, c.name, error)) << c.name;
        EXPECT_EQ(OutputFile::holds(format, c.channels, beyond, c.name, error), c.most < 0) << c.name;
        if (c.most >= 0) {
            EXPECT_NE(error.find("'" + std::string(c.name) + "' cannot hold " + std::to_string(beyond) + " frames"),
                      std::string::npos)
                << error;
        }
    }
}

TEST(OutputFile, AWriteBeyondWhatTheHeaderHoldsIsRefused)
{
    // An AU file's last frames that its header can hold, then one more.
    HeadOnlyStream stream;
    OutputFile file;
    std::string error;
    const int format = formatOf("x.au");
    ASSERT_TRUE(file.open(stream.io, &stream, "x.au", format, 2, 44100, error)) << error;
    const sf_count_t most = OutputFile::maxFrames(format, 2);
    std::vector<float> silence(2 * 65536, 0.0f);
    sf_count_t done = 0;
    // Fills the file exactly to its limit; the last block is 65023 frames, 513 short of a full
    // one.
    while (done < most) {
        const sf_count_t n = std::min<sf_count_t>(65536, most - done);
        ASSERT_TRUE(file.write(silence.data(), n, error)) << error;
        done += n;
    }
    EXPECT_FALSE(file.write(silence.data(), 1, error));
    EXPECT_NE(error.find("cannot hold"), std::string::npos) << error;
    // The refused frame must not be counted as written.
    EXPECT_EQ(file.written(), most);
}
