/*
 * Writes a render to a temporary file and swaps it into place only when complete. The calls go in
 * order: prepare() settles the target path and its permissions, open() creates the temporary file
 * beside that target, write() fills it, and commit() closes, syncs and renames it. The members fd
 * and temporary record what still needs cleaning up, and each step that gives something up resets
 * its member. That makes discard() right at any point, including from the destructor after a
 * commit.
 */
#include "host/PendingOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // Keeps the trailing slash so a name can be appended directly: "mix/a.wav" gives "mix/", and
    // "a.wav" gives an empty string.
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string because(int error)
{
    return std::strerror(error);
}

}  // namespace

PendingOutput::~PendingOutput()
{
    discard();
}

void PendingOutput::discard()
{
    std::string ignored;
    // Closed before the descriptor, since libsndfile may still write its header through it.
    file.close(ignored);
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (!temporary.empty())
        unlink(temporary.c_str());
    temporary.clear();
}

bool PendingOutput::prepare(const std::string& outPath, const std::string& input, std::string& error)
{
    out = outPath;
    target = outPath;
    struct stat st {};
    bool exists = false;
    for (int links = 0;; ++links) {
        // lstat looks at the link itself, where stat would follow it and hide the chain.
        if (lstat(target.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                error = "cannot write '" + out + "': " + because(errno);
                return false;
            }
            // A new file, or the missing end of a dangling link: created there.
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            break;
        }
        if (links == kMaxLinks) {
            error = "cannot write '" + out + "': " + because(ELOOP);
            return false;
        }
        // Some file systems report size 0 for a link, so 255 stands in then.
        std::vector<char> link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t length = readlink(target.c_str(), link.data(), link.size());
        if (length < 0) {
            error = "cannot write '" + out + "': " + because(errno);
            return false;
        }
        const std::string next(link.data(), static_cast<std::size_t>(length));
        // A relative link counts from the directory holding it: "mix/a.wav" pointing to "../b.wav"
        // becomes "mix/../b.wav".
        target = !next.empty() && next[0] == '/' ? next : directoryOf(target) + next;
    }

    if (exists && S_ISDIR(st.st_mode)) {
        error = "cannot write '" + out + "': it is a directory";
        return false;
    }
    // Renaming onto a device, a pipe or a socket would replace it with a file.
    if (exists && !S_ISREG(st.st_mode)) {
        error = "cannot write '" + out + "': it is not a regular file";
        return false;
    }
    struct stat in {};
    // Device and inode together identify a file, so a hard link or another spelling of the input's
    // path is caught too.
    if (exists && !input.empty() && stat(input.c_str(), &in) == 0 && in.st_dev == st.st_dev &&
        in.st_ino == st.st_ino) {
        error = "'" + out + "' is the input file '" + input + "'; choose another output";
        return false;
    }
    if (exists) {
        mode = st.st_mode & 0777;
    } else {
        // The umask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // mode 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    return true;
}

bool PendingOutput::open(int format, int channels, long rate, std::string& error)
{
    const std::size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // In the target's own directory, because rename cannot cross file systems.
    std::string pattern = directoryOf(target) + "." + base + ".partial-XXXXXX";
    fd = mkstemp(&pattern[0]);
    if (fd < 0) {
        error = "cannot write next to '" + out + "': " + because(errno);
        return false;
    }
    // mkstemp has filled in the real name; from here on discard() can remove the file.
    temporary = pattern;
    // mkstemp creates the file with mode 0600, whatever prepare() worked out.
    if (fchmod(fd, mode) != 0) {
        error = "cannot write '" + out + "': " + because(errno);
        discard();
        return false;
    }
    if (!file.open(fd, out, format, channels, rate, error)) {
        discard();
        return false;
    }
    return true;
}

bool PendingOutput::write(const float* frames, sf_count_t count, std::string& error)
{
    return file.write(frames, count, error);
}

bool PendingOutput::commit(std::string& error)
{
    if (!file.close(error))
        return false;
    // On disk before it replaces anything, so a crash leaves the old OUT or the new one.
    int why = fsync(fd) == 0 ? 0 : errno;
    // The descriptor is closed even if the sync failed, and the first error is the one reported.
    if (::close(fd) != 0 && why == 0)
        why = errno;
    fd = -1;
    if (why != 0) {
        error = "cannot finish writing '" + out + "': " + because(why);
        return false;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = "cannot rename the finished output onto '" + out + "': " + because(errno);
        return false;
    }
    // The name no longer belongs to us, so the destructor has nothing to unlink.
    temporary.clear();
    return true;
}
