// The lunar-distance navigation program: the command line and the
// environment are not used; the fix procedure runs the whole session.
#include "fix/fix.h"

int main() { return runfix(); }
