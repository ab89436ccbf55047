// Console dialogue: the platform input layer through which every console
// read of the program goes, the number-picking line readers, the prompted
// readers with defaults, and the page separator.
//
// Output goes to standard output (C stdio). Prompts are written without a
// line end; standard output is flushed before every read.
#ifndef CONSOLE_CONSOLE_H
#define CONSOLE_CONSOLE_H

// ---------------------------------------------------------------------------
// Input layer
// ---------------------------------------------------------------------------
// The layer reads standard input (file descriptor 0) through a buffer of its
// own; nothing else in the program reads standard input. Every read first
// flushes standard output. End of input is sticky: once a read has met end
// of input (or a read error), coneof() is true and every later read returns
// at once with nothing, without touching standard input again. Hence no
// reader ever blocks or loops after end of input, and every reader of this
// module returns its default then (never a stale earlier line).

// Reads one line, at most `maxchars` characters, into `buf` (which must hold
// maxchars + 1 characters), like fgets(buf, maxchars + 1, stdin): reading
// stops after a line end (which is kept in `buf`) or after `maxchars`
// characters; the rest of a longer line stays pending for the next read.
// `buf` is always NUL-terminated. Returns the number of characters stored;
// 0 means end of input (buf is then ""). A last line without a line end is
// returned as it is; end of input is met (and recorded) only by the read
// after it. A CR directly followed by an LF is one line end: the CR is
// dropped and the LF kept (so it does not count towards `maxchars`). A lone
// CR is an ordinary character.
int conreadline(char* buf, int maxchars);

// Reads one character (the waits for ENTER). Returns it as 0..255, or -1 at
// end of input. A CR directly followed by an LF is taken together with it
// and returned as the LF; after any other CR the next byte stays pending.
int conreadchar();

// Discards typed-ahead input, only when standard input is a terminal: the
// layer's own buffered bytes are dropped and the terminal's pending input is
// flushed (tcflush TCIFLUSH). On a pipe or a file nothing happens, so a
// scripted session keeps the rest of its input.
void condiscard();

// True once a read has met end of standard input (or a read error).
bool coneof();

// Flushes standard output (as every read does first). True when everything
// printed so far has reached it; false once any write of it has failed.
// The system's cause of the first failed flush is kept for conoutputerror():
// the stream drops what it could not write, so a later flush has nothing
// left to fail with.
bool conflush();

// The errno of the first failed flush of standard output (by a read or by
// conflush()); 0 while none has failed.
int conoutputerror();

// True for an answer that keeps a reader's default: a line of nothing but
// its line end, or nothing at all (the read met the end of input). A last
// line ended by the end of input is an answer with the characters it holds,
// even a single one ("9").
bool conemptyline(const char* line);

// ---------------------------------------------------------------------------
// Number-picking line readers
// ---------------------------------------------------------------------------
// Position n = 1 (or less) reads a new line of at most 61 characters; n >= 2
// picks from the line this reader read last. Tokens are separated by blank,
// comma and semicolon; an empty line, end of input or a missing position
// give the default; a token without a number gives 0. Each reader keeps its
// own saved line. They print nothing.
int parsenth(int n, int def);
// With automode exactly 1: returns def at once, reads nothing.
int parse4nth(int automode, int n, int def);
double parsefd(int n, double def);

// ---------------------------------------------------------------------------
// Prompted readers and the page separator
// ---------------------------------------------------------------------------
// Lines of at most 59 characters (istop: 21).

// One number with a prompt chosen by mode (0: " [Default: %d ] Input: " with
// the default plus 0.5 truncated; 1, 2, >=3: "%.1f", "%.2f", "%.8f";
// -2: "   Input: "; -1 and <= -3: no prompt). out = the number at the start
// of the line, else def.
void lies1(int mode, double def, double& out);
// Whole degrees and signed minutes, "[Default: %.0f %.2f ] Input: "; the
// minutes take the sign of the degrees; a typed "-0" degrees makes the
// minutes negative (degrees returned as +0).
void lies2(double defdeg, double defmin, double& deg, double& min);
// The page separator: the line " >skip> " and n lines of one blank; returns
// n, or 0 (nothing written) for n <= 0.
int skip(int n);
// Two numbers, "[Default: %f %f ] Input: ", no sign rule.
void lies20(double defdeg, double defmin, double& deg, double& min);
// Stop question: returns 0 when the answer (or, for an empty line or end of
// input, def) is 0, else 1.
int istop(int def);
// 30 lines of one blank.
void spaces();
// Two lines of one blank, "                    hit [enter] to continue...",
// and a wait for one character.
void pausx();

#endif
