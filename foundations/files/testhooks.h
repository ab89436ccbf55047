// What the tests of the file module set and read: the way a write takes,
// a system as without /proc or without the exchange of names, the wait for
// a lock, and a reset of everything the module remembers in a run.
#ifndef FOUNDATIONS_FILES_TESTHOOKS_H
#define FOUNDATIONS_FILES_TESTHOOKS_H

// The ways new content reaches its name, in the order they are tried.
enum class filepath {
    automatic,   // as in a run: the first way the system allows
    emptypath,   // unnamed temporary, linked through its descriptor
    procfd,      // unnamed temporary, linked through /proc/self/fd
    named,       // named temporary, renamed (a new file: hard-linked)
    namednolink, // named temporary, a new file renamed (no hard links)
    inplace,     // the old file written in place (its result only)
};

// Tests only: take the way `way` and no other (automatic: as in a run).
void filetestpath(filepath way);
// Tests only: look at and open files as on a system without /proc (true),
// or as the system allows (false).
void filetestnoproc(bool missing);
// The way the last write took (automatic: none, or nothing to write).
filepath filelastpath();
// Tests only: names are never exchanged, as on a file system that cannot
// (true), or as the system allows (false).
void filetestnoexchange(bool never);
// Tests only: how long a lock held by another is waited for, in
// milliseconds.
void filetestlockwait(int ms);
// Tests only: forgets all the module remembers in a run (the ways turned
// down, the folders that refused renames, the names swept, the causes
// told) and sets every test hook back.
void filetestreset();

#endif
