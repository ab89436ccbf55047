// Advisory locks that let runs of the program writing the same files at
// once take turns. A run that writes, creates or removes a file holds a lock
// on its folder for the whole of it, so that one run's temporary, exchange
// of names and look at the old file never meet another's; a rewrite also
// holds the file itself (the one lock of a run that may not read the
// folder), and a read holds the file it reads shared, so that it never sees
// a write in place half done. The locks are flock(2)
// locks: other programs are not held off by them. Where the file system or
// the folder refuses a lock (a folder the run may not read, a network file
// system that locks only files opened for writing), the step goes on
// without it; where another holder keeps it past the wait, the step is
// refused with that cause.
#include "foundations/files/files.h"

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace files {

// How long a run waits for a lock that another holds: a run of the program
// holds one for a few milliseconds.
int lockwaitms = defaultlockwaitms;

namespace {

// The words of a lock that another holder keeps past the wait.
const char lockedwords[] = "another process keeps it locked";

} // namespace

cause waitforlock(int fd, bool exclusive, bool& held)
{
    held = false;
    const int op = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    struct timespec start;
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    long pause = 1; // milliseconds, doubled up to 16
    for (;;) {
        if (::flock(fd, op) == 0) {
            held = true;
            return done();
        }
        if (errno == EINTR) continue;
        // Refused by the file system: the step goes on without it.
        if (errno != EWOULDBLOCK) return done();
        struct timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long waited = (now.tv_sec - start.tv_sec) * 1000L +
                            (now.tv_nsec - start.tv_nsec) / 1000000L;
        if (waited >= lockwaitms) return refusal(lockedwords);
        const struct timespec nap = {0, pause * 1000000L};
        ::nanosleep(&nap, nullptr);
        if (pause < 16) pause *= 2;
    }
}

foldlock::~foldlock()
{
    if (fd_ >= 0) ::close(fd_); // closing lets the lock go
}

cause foldlock::take(int dir)
{
    fd_ = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder the run may not read (or that is gone) is not locked; the
    // step itself meets what the system says of it.
    if (fd_ < 0) return done();
    const cause c = waitforlock(fd_, true, held_);
    return c.failed() ? refusal("another process keeps its folder locked") : c;
}

} // namespace files
