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
// A run of the program holds a lock for a few milliseconds (more where it
// forces its data to a slow disk). Another process may keep one far longer
// (anyone who may read a folder or a file may lock it), or let it go and
// take it again. So each wait, for locks and leases alike (names.cpp), may
// last as long as a run of the program holds a lock without counting; what
// a wait lasts beyond that counts against a few seconds that a run gives
// what other processes keep in all. Once those are spent, a lock still
// kept after that short wait is refused: runs of the program still take
// turns, and a lock kept all the time costs each later write that short
// wait only.
#include "foundations/files/module.h"

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace files {

namespace {

// What each wait may last without counting: longer than a run of the
// program holds a lock (more than a few milliseconds only where it forces
// its data to a slow disk), short enough that a lock kept all the time, or
// let go now and then and taken again, costs a write little.
const long freewaitms = 100;

// The most a run waits in all, beyond that, for what other processes keep:
// long enough for any run of the program to finish its writes, short
// enough for a navigator to wait once.
const long waitbudgetms = 10000;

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

int whilekeptwith(int (*attempt)(void*), void* arg)
{
    long& counted = memory().countedwaitms;
    const long allowed =
        freewaitms + (counted < waitbudgetms ? waitbudgetms - counted : 0);
    struct timespec start;
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    long pause = 1; // milliseconds, doubled up to the longest
    for (;;) {
        int e = attempt(arg);
        const long elapsed = elapsedms(start);
        const bool over = elapsed >= allowed;
        // An attempt cut short by a signal at the end of the wait counts
        // as one that found the lock still kept.
        if (e == EINTR && over) e = EWOULDBLOCK;
        if ((e != EWOULDBLOCK && e != EINTR) || over) {
            if (elapsed > freewaitms) counted += elapsed - freewaitms;
            return e;
        }
        if (e == EINTR) continue;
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
