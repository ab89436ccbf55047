// The lunar-distance navigation program: the command line and the
// environment are not used; the fix procedure runs the whole session.
#include "fix/fix.h"
#include "foundations/files/files.h"

int main()
{
    // Before anything is written: a signal or a file-size limit must find
    // the settings of the file module in place (standard output too may
    // meet the limit before the first file is written).
    filesignals();
    return runfix();
}
