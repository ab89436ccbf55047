// The program's own small text files in the working directory, read whole
// and written whole, and what each call came to.
//
// Only regular files are read or written: a folder, FIFO or device under the
// name counts as not readable and is not written, is never opened (not even
// when it is put under the name while the module looks; on a system without
// /proc, a FIFO or a device node put in the file's place at the very instant
// of the look can be opened, without blocking, and is never read), and never
// blocks the program. Whether a file may be read or written is decided by
// its own mode bits (a read bit, for writing a write bit; for a new file a
// write bit of its folder) as well as by the system's access check for the
// user and groups the process runs as (its effective ids), so a privileged
// user meets the same refusals as anyone else. A symbolic link counts only
// where it belongs to the user the process runs as (its effective user) or
// to root, under a name and anywhere on the way to the file it leads to (the
// folder part of a link's target included): another user's link is never
// read through, and under a name neither replaced nor removed, as a file
// that may not be read or written. The folder part of a name is opened as it
// is given (the program gives bare names). Names are taken relative to the
// working directory. docs/files.md states every rule.
#ifndef FOUNDATIONS_FILES_FILES_H
#define FOUNDATIONS_FILES_FILES_H

#include <cstddef>
#include <string>

// What a call came to.
enum class filekind {
    done,    // read, created, written or removed
    missing, // nothing at all stands under the name (not even a dangling link)
    exists,  // a creation: something stands under the name already
    changed, // another file was put in its place meanwhile
    removed, // it was removed meanwhile
    locked,  // another process keeps it, or its folder, locked
    notours, // another file was put under its temporary name meanwhile
    kept,    // the file that stood under the name could not be put back:
             // it stands under `where`
    refused, // refused by the module itself, for the reason `why`
    failed,  // a system call failed with `err`
};

// Why the module refused, or what another process keeps locked.
enum class filereason {
    none,
    notregular,       // a folder, FIFO, device or socket under the name
    otherslink,       // another user's symbolic link under the name
    otherslinkonway,  // another user's symbolic link on the way to it
    linkleadsnowhere, // a symbolic link on the way leads nowhere
    toomanylinks,     // more links on the way than the system follows
    nametoolong,      // a name or a link's target longer than a path
    notafolder,       // a part of the way that is not a folder
    nopermission,     // its mode bits, or the system's protection of
                      // files in sticky folders, refuse it
    unknownacl,       // an ACL in a form the module does not know
    newfilesopen,     // the file system makes new files more open than
                      // asked
    linkslaid,        // further hard links that someone who may not write
                      // the file could have laid, and no exact
                      // replacement
    toolarge,         // longer than the file-size limit allows
    wrotenothing,     // a write that wrote nothing
    tootemporaries,   // more temporary files at once than the module
                      // keeps track of
    wayturneddown,    // the system turned this way of writing down (within
                      // the module only: another way is chosen)
    unsteady,         // its permissions kept changing while it was
                      // replaced (within the module only: it is written
                      // in place)
    inexact,          // the new file could not be given exactly the old
                      // one's permissions (within the module only: it is
                      // written in place)
    folder,           // locked: its folder
    file,             // locked: the file itself
};

struct fileoutcome {
    filekind kind = filekind::done;
    filereason why = filereason::none;
    int err = 0;       // the system's errno behind it, where there is one
    std::string where; // kept: the name the file now stands under
    bool ok() const { return kind == filekind::done; }
};

// The words for an outcome, as standard error tells them: the system's text
// for a system error ("Permission denied", "No space left on device"), the
// module's own words for its own refusals ("not a regular file", "another
// user's symbolic link on the way" and so on), followed by the system's text
// of the errno behind them where there is one. "" for done, missing and
// exists.
std::string filecause(const fileoutcome& o);

// Sets up, once at the start of the program, how signals meet the writes:
// SIGXFSZ is ignored, so a write past the file-size limit (to any file,
// standard output included) fails instead of ending the process; SIGHUP,
// SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1 and SIGUSR2 remove a
// temporary file still pending and then end the process as they would
// have. Only where the signal's action is the default one: a signal that
// the process ignores stays ignored. The first write does the same where
// the program has not called it.
void filesignals();

// Reads the file `name` whole (at most `maxbytes`: bytes beyond them count
// as the end of the file) into `text`; `text` is empty unless it was read
// (done). Only a regular file is opened at all; symbolic links are followed
// while each on the way belongs to the effective user or to root. Missing
// where nothing at all stands under the name.
fileoutcome filereadall(const char* name, std::string& text, size_t maxbytes);

// Creates the file `name` holding `text`, only where nothing stands under the
// name (a file that appears meanwhile is not replaced: exists). The new file
// gets exactly the permissions of any file created there with 0666: its mode
// and access ACL from the umask, or from the folder's default ACL where it
// has one. `durable` forces the data to the disk before the file gets its
// name.
fileoutcome filecreatenew(const char* name, const std::string& text,
                          bool durable);

// Writes `text` under the name `name`. An existing regular file that may be
// written (whether or not it may be read) keeps exactly its owner, group,
// twelve mode bits and access ACL (or none): it is replaced through a
// temporary file put in its place, which holds the old or the new content
// whole at every moment, where the temporary can be given exactly those as
// they stand just before (the user's own files, a privileged run's); else
// (another user's file, a file system that refuses to change an owner,
// group, ACL or mode, a folder that takes no new file, a rename the system
// refuses, a file system that may store other permissions than it shows, a
// file with further hard links that only those who may write it can have
// laid) the old file is written in place, which keeps them by construction
// and changes nothing until it can finish. A file moved under the name
// meanwhile is left alone; another user's file in a sticky folder that
// others may write is refused where the system protects such files
// (fs.protected_regular), as a shell's redirection is. A file that already
// holds the text is left as it is. A symbolic link of the effective user or
// of root is replaced, not followed, by a new file no more open to anyone
// but the writer than the file it led to (another user's link is refused);
// a missing file is created with the permissions of filecreatenew. Not done
// (and nothing changed) where the system refuses to open the file for
// writing, or an error comes before its first byte changes; done once the
// name holds the new content. `durable` forces the data to the disk first.
fileoutcome filereplace(const char* name, const std::string& text,
                        bool durable);

// Removes the file `name` where it could also be replaced: a regular file
// whose mode has a write bit (and the system grants writing it), or a
// symbolic link of the effective user or of root (the link, never its
// target), in a folder that may receive new files. Missing where nothing
// stands under the name; refused, with nothing removed, for anything else: a
// folder, FIFO or device, another user's link, a protected file or folder.
fileoutcome fileremove(const char* name);

// Writes on standard error why a call on `name` came to `o`, as
// "lunardist: <name>: <what>: <cause>", once per name, `what` and cause in a
// run; nothing where the cause is "" (done, missing, exists).
void filereportcause(const char* name, const char* what, const fileoutcome& o);

#endif
