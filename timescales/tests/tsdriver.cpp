// Test driver: runs the calls named on the command line in one process, with
// the console reading this process's standard input.
//   delta0x <year>                         prints "=> %.10g"
//   deltatime <year>                       prints "=> %.10g"
//   earthcon <year> <temp> <press> <argset> prints "=> %.10g %.10g %.10g %d"
// After the last call the rest of standard input is echoed as "rest:<text>"
// (exactly as it stands, nothing added),
// which shows how much the calls consumed.
#include "console/console.h"
#include "timescales/timescales.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    int i = 1;
    while (i < argc) {
        const char* cmd = argv[i++];
        if (std::strcmp(cmd, "delta0x") == 0 && i < argc) {
            double v = delta0x(std::atoi(argv[i++]));
            std::printf("=> %.10g\n", v);
        } else if (std::strcmp(cmd, "deltatime") == 0 && i < argc) {
            double v = deltatime(std::atoi(argv[i++]), 1);
            std::printf("=> %.10g\n", v);
        } else if (std::strcmp(cmd, "earthcon") == 0 && i + 3 < argc) {
            int year = std::atoi(argv[i]);
            double temp = std::atof(argv[i + 1]);
            double press = std::atof(argv[i + 2]);
            int argset = std::atoi(argv[i + 3]);
            i += 4;
            double dt, t, p;
            int a;
            earthcon(year, 12345.0, temp, press, argset, dt, t, p, a);
            std::printf("=> %.10g %.10g %.10g %d\n", dt, t, p, a);
        } else {
            std::fprintf(stderr, "tsdriver: bad arguments at %s\n", cmd);
            return 2;
        }
    }
    std::printf("rest:");
    char buf[128];
    while (conreadline(buf, 100) > 0) std::printf("%s", buf);
    return 0;
}
