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
// it), or keep taking it again. So a run waits for what other processes
// keep, locks and leases alike (names.cpp), for a few seconds in all, not
// for each write: once that time is spent, each lock it meets gets a short
// grace, enough for a run of the program to finish its write, and once the
// graces too come to a set time, a single try.
#include "foundations/files/module.h"

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace files {

namespace {

// The most a run waits in all for the locks and leases other processes
// keep: long enough for any run of the program to finish its writes, short
// enough for a navigator to wait once.
const long waitbudgetms = 10000;

// Once that is spent, what each lock still gets, and the most those graces
// come to in all: a run of the program lets its lock go within a few
// milliseconds, so runs at once go on taking turns.
const long gracems = 50;
const long gracebudgetms = 2000;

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

// How long the next wait may last, from what the run has waited so far.
long allowedms(long waited)
{
    if (waited < waitbudgetms) return waitbudgetms - waited;
    const long left = waitbudgetms + gracebudgetms - waited;
    return left <= 0 ? 0 : left < gracems ? left : gracems;
}

} // namespace

int whilekeptwith(int (*attempt)(void*), void* arg)
{
    long& waited = memory().waitedms;
    const long allowed = allowedms(waited);
    struct timespec start;
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    long pause = 1; // milliseconds, doubled up to the longest
    for (;;) {
        const int e = attempt(arg);
        if (e == EINTR) continue;
        const long elapsed = elapsedms(start);
        if (e != EWOULDBLOCK || elapsed >= allowed) {
            waited += elapsed;
            return e;
        }
        const long left = allowed - elapsed;
        const struct timespec nap = {0,
                                     (pause < left ? pause : left) * 1000000L};
        ::nanosleep(&nap, nullptr);
        if (pause < longestpausems) pause *= 2;
    }
}

outcome holdlock(int fd, bool exclusive, filereason what, bool& held)
{
    held = false;
    const int op = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const int e =
        whilekept([fd, op] { return ::flock(fd, op) == 0 ? 0 : errno; });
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
    return holdlock(fd_.get(), true, filereason::folder, held_);
}

} // namespace files
