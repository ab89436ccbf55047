// lea406gen <data folder> [<output file>]
// Writes the compiled-in LEA-406b term table (to standard output when no
// output file is given).
#include "leagen.h"

#include <cstdio>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: lea406gen <data folder> [<output file>]\n";
        return 2;
    }
    std::string out, err;
    if (!leageneratefrom(argv[1], out, err)) {
        std::cerr << err;
        return 1;
    }
    if (argc == 2) {
        std::cout << out;
        return std::cout ? 0 : 1;
    }
    std::ofstream f(argv[2], std::ios::binary);
    f << out;
    f.close();
    if (!f) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
