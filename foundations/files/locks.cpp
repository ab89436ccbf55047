// Advisory locks that let runs of the program writing the same files at
// once take turns. A run that writes, creates or removes a file holds a lock
// on its folder for the whole of it, so that one run's temporary, exchange
// of names and look at the old file never meet another's; a rewrite also
// holds the file itself (the one lock of a run that may not read the
// folder), and a read holds the file it reads shared, so that it never sees
// a write in place half done. The locks are flock(2) locks: other programs
// are not held off by them. Where the file system or the folder refuses a
// lock (a folder the run may not read, a network file system that locks only
// files opened for writing), the step goes on without it.
//
// A run of the program holds a lock for a few milliseconds. Another process
// may keep one far longer (anyone who may read a folder or a file may lock
// it): a run waits for each such folder or file once, and meets it
// afterwards with one try, so that it costs the run one wait, not one per
// write. A lease on a file opened by its name without /proc is waited for
// the same way (names.cpp).
#include "foundations/files/module.h"

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace files {

namespace {

// How long a run waits for a folder or file that another process keeps:
// long enough for any run of the program to finish its write, short enough
// for a navigator to wait once.
const long lockwaitms = 10000;

// The longest pause between two tries, in milliseconds: a run of the
// program lets its lock go within a few.
const long longestpausems = 16;

long elapsedms(const struct timespec& from)
{
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - from.tv_sec) * 1000L +
           (now.tv_nsec - from.tv_nsec) / 1000000L;
}

} // namespace

int whilekeptwith(int object, int (*attempt)(void*), void* arg)
{
    struct stat st;
    const bool waitedbefore =
        ::fstat(object, &st) == 0 && amongheld(memory().keptlocked, st);
    struct timespec start;
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    long pause = 1; // milliseconds, doubled up to the longest
    for (;;) {
        const int e = attempt(arg);
        if (e == EINTR) continue;
        if (e != EWOULDBLOCK) return e;
        if (waitedbefore || elapsedms(start) >= lockwaitms) {
            holdamong(memory().keptlocked, object);
            return e;
        }
        const struct timespec nap = {0, pause * 1000000L};
        ::nanosleep(&nap, nullptr);
        if (pause < longestpausems) pause *= 2;
    }
}

outcome holdlock(int fd, int object, bool exclusive, filereason what,
                 bool& held)
{
    held = false;
    const int op = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const int e = whilekept(
        object, [fd, op] { return ::flock(fd, op) == 0 ? 0 : errno; });
    if (e == 0) {
        held = true;
        return done();
    }
    if (e == EWOULDBLOCK) return keptlocked(what);
    return done(); // refused by the file system: the step goes on without it
}

outcome folderlock::take(int folder)
{
    fd_ = ownedfd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder the run may not read (or that is gone) is not locked; the
    // step itself meets what the system says of it.
    if (fd_.get() < 0) return done();
    return holdlock(fd_.get(), folder, true, filereason::folder, held_);
}

} // namespace files
