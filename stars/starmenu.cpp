// The star selection menus: the three-column catalogue page (starlist) and
// the one-star-per-line list (starlistx).
//
// Both run cycles of page, answer, check, echo and wait until a valid star
// stands. A cycle that would repeat without ever reading the keyboard is not
// allowed to: at the end of standard input the menu returns the last valid
// star, and in automatic mode an invalid default makes the menu read the
// answer from the keyboard as it does outside automatic mode.
#include "stars/stars.h"

#include <cstdio>

#include "console/console.h"

namespace {

// The opening of every page: a line of 37 line feeds.
void blanklines()
{
    for (int i = 0; i < 37; ++i) std::fputc('\n', stdout);
    std::fputc('\n', stdout);
}

} // namespace

int starlist(int automode, int def)
{
    // The star to fall back on when input ends before a valid choice.
    const int lastvalid = (def >= 0 && def <= 57) ? def : 0;
    // Automatic mode takes the default without reading, but only a valid
    // default: an invalid one could never be replaced without a read.
    const bool reading = automode == 0 || def < 0 || def > 57;

    for (;;) {
        blanklines();
        std::printf(" *** STAR-CATALOG 0..57: ***\n");
        for (int i = 0; i < 20; ++i)
            std::printf(" %-12s %-12s %-12s\n", starmenu[i], starmenu[i + 20],
                        starmenu[i + 40]);

        int choice = def;
        std::printf(" ----------> Default-Star: %d \n", def);
        std::printf(" ==>  enter Number of Star:");
        if (reading) choice = parsenth(1, choice);

        if (choice < 0 || choice > 57) {
            choice = STARDUMMY;
            def = STARDUMMY;
        }
        std::printf(" - Star selected: %s\n", starmenu[choice]);
        if (reading) conreadchar();

        if (choice <= 57) return choice;
        if (coneof()) return lastvalid;
    }
}

int starlistx(int automode, int def)
{
    const int lastvalid = ((def >= 0 && def <= 57) || def == 59) ? def : 0;
    const bool reading =
        automode == 0 || def < 0 || def > 59 || def == STARDUMMY;

    for (;;) {
        blanklines();
        std::printf("* * * * * * * * * * * *\n");
        std::printf(" STAR-CATALOG 0..59:\n");
        for (int i = 0; i < STARROWS; ++i) {
            std::printf("%s\n", starnames[i]);
            if (i == 15 || i == 30 || i == 45) {
                std::printf("  -hit RETURN to continue\n");
                if (reading) conreadchar();
                condiscard();
            }
        }

        int choice = def;
        std::printf("\n");
        std::printf(" - Default-Star: %d \n", def);
        std::printf(" ==>  enter Number of Star:");
        if (reading) choice = parsenth(1, choice);

        if (choice < 0 || choice > 59) choice = STARDUMMY;
        std::printf(" - Star selected= %s\n", starnames[choice]);
        if (reading) conreadchar();

        if (choice != STARDUMMY) return choice;
        if (coneof()) return lastvalid;
    }
}
