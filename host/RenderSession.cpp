/*
 * Joins the source, the pending output and the progress bar into one loop around a caller's
 * processing function. The order is open(), start() once the output channel count is known, run(),
 * then finish(); each returns 0 or an exit status to pass on. The frame total kept by run() is
 * what finish() compares with the header's claim before it commits.
 */
#include "host/RenderSession.h"

#include "host/CommandLine.h"
#include "host/Interrupts.h"
#include "host/OutputFile.h"
#include "host/Progress.h"

#include <vector>

int RenderSession::open(const std::string& inputPath, long rate, const std::string& outputPath)
{
    input = inputPath;
    output = outputPath;
    if (!OutputFile::formatFor(output, format))
        return usage("cannot tell the output type from '" + output + "' (use .wav, .aif, .aiff, .flac, .ogg or .au)");
    std::string error;
    if (!in.open(input, rate, error) || !out.prepare(output, input, error))
        return fail(error);
    return 0;
}

int RenderSession::start(int outputChannels)
{
    channels = outputChannels;
    std::string error;
    // A known length fails here, before any processing; an unknown one is checked block by block
    // in OutputFile::write().
    if (Source::known(in.frames) && !OutputFile::holds(format, channels, in.frames, output, error))
        return fail(error);
    // Before the temporary file exists, so that no signal can leave it behind.
    catchInterrupts();
    if (!out.open(format, channels, in.rate, error))
        return fail(error);
    return 0;
}

int RenderSession::run(int block, const Process& process)
{
    std::vector<float> interleavedIn(static_cast<std::size_t>(block) * in.channels);
    std::vector<float> interleavedOut(static_cast<std::size_t>(block) * channels);
    Progress progress(in.frames, in.rate);
    std::string error;
    for (;;) {
        // Polled once per block, so a signal takes effect after the block in progress.
        if (interrupted()) {
            progress.finish();
            return fail("interrupted; '" + output + "' was not written");
        }
        const sf_count_t got = in.read(interleavedIn.data(), block, error);
        if (got == 0)
            break;
        // The order matters: a failed read is never processed, and a failed block is never
        // written. The last block may be shorter than the buffers, so got is passed along.
        if (got < 0 || !process(interleavedIn.data(), interleavedOut.data(), static_cast<int>(got), error) ||
            !out.write(interleavedOut.data(), got, error)) {
            progress.finish();
            return fail(error);
        }
        frames += got;
        progress.update(frames);
    }
    progress.finish();
    return 0;
}

int RenderSession::finish()
{
    // Only a warning: what was read is still committed.
    if (Source::known(in.claimed) && frames < in.claimed)
        warn("'" + input + "' is shorter than its header says: " + std::to_string(in.claimed) +
             " frames expected, " + std::to_string(frames) + " read");
    std::string error;
    if (!out.commit(error))
        return fail(error);
    return 0;
}
