// vsop87d <datadir> <seriesdir>
// Reads <datadir>/vsop87d/<body>.txt for the five bodies, checks them and
// writes <seriesdir>/vsop87d_<body>.h. Fails, writing nothing for a body,
// when its data is not what the tables must hold.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "vsop87dgen.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: vsop87d <datadir> <seriesdir>\n";
        return 2;
    }
    int status = 0;
    for (const char* body : vsop87dbodies) {
        std::string inpath = std::string(argv[1]) + "/vsop87d/" + body + ".txt";
        std::ifstream in(inpath, std::ios::binary);
        if (!in) {
            std::cerr << "vsop87d: cannot read " << inpath << "\n";
            status = 1;
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        std::string out, err;
        if (!vsop87dgenerate(body, text.str(), true, out, err)) {
            std::cerr << "vsop87d: " << inpath << " fails its checks:\n" << err;
            status = 1;
            continue;
        }
        std::string outpath =
            std::string(argv[2]) + "/" + vsop87dfilename(body);
        std::ofstream os(outpath, std::ios::binary);
        os << out;
        if (!os) {
            std::cerr << "vsop87d: cannot write " << outpath << "\n";
            status = 1;
        }
    }
    return status;
}
