// Runs one star menu on standard input and exits with the chosen star
// number. Whatever input the menu left unread is copied to standard error,
// so a test can tell what the menu consumed.
//
// Usage: stars_menu_driver list|listx <automode> <default>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "stars/stars.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s list|listx automode default\n",
                     argv[0]);
        return 100;
    }
    const int automode = std::atoi(argv[2]);
    const int def = std::atoi(argv[3]);
    int chosen;
    if (std::strcmp(argv[1], "listx") == 0)
        chosen = starlistx(automode, def);
    else
        chosen = starlist(automode, def);
    (void)std::fflush(stdout);

    char buf[128];
    while (conreadline(buf, 100) > 0) (void)std::fputs(buf, stderr);
    return chosen;
}
