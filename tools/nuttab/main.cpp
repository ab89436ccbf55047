// nuttab: writes the compiled-in nutation table.
// Usage: nuttab <nutation_iau1980.txt> [<output file>]
// (without an output file it writes to standard output)
#include "nuttabgen.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr,
                     "usage: nuttab <nutation_iau1980.txt> [<output file>]\n");
        return 2;
    }
    std::string out, err;
    if (!makenuttab(argv[1], out, err)) {
        std::fprintf(stderr, "nuttab: %s\n", err.c_str());
        return 1;
    }
    if (argc == 2) {
        // A table cut short on standard output must not pass for a whole one.
        if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() ||
            std::fflush(stdout) != 0) {
            std::fprintf(stderr, "nuttab: cannot write standard output\n");
            return 1;
        }
        return 0;
    }
    std::ofstream file(argv[2], std::ios::binary);
    file << out;
    file.close();
    if (!file) {
        std::fprintf(stderr, "nuttab: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
