// Test driver: runs console readers in the order its arguments give, on the
// real standard input, and writes each result to standard output after the
// reader's own output, as "=" and the value(s) and a line end. Doubles are
// written with %.17g so that every bit (and a negative zero) shows; the line
// that readline returns shows its LF and CR characters as \n and \r.
//
//   parsenth N DEF | parse4nth AUTO N DEF | parsefd N DEF | lies1 MODE DEF
//   lies2 DEG MIN | lies20 DEG MIN | skip N | istop DEF | spaces | pausx
//   readchar | readline MAX | discard | eof | sleep MS
#include "console/console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    for (int k = 1; k < argc; ++k) {
        std::istringstream in(argv[k]);
        std::string cmd;
        in >> cmd;
        std::vector<std::string> a;
        for (std::string w; in >> w;) a.push_back(w);
        auto i = [&](size_t n) { return std::atoi(a.at(n).c_str()); };
        auto d = [&](size_t n) {
            return std::strtod(a.at(n).c_str(), nullptr);
        };
        if (cmd == "parsenth") {
            std::printf("=%d\n", parsenth(i(0), i(1)));
        } else if (cmd == "parse4nth") {
            std::printf("=%d\n", parse4nth(i(0), i(1), i(2)));
        } else if (cmd == "parsefd") {
            std::printf("=%.17g\n", parsefd(i(0), d(1)));
        } else if (cmd == "lies1") {
            double out = -12345;
            lies1(i(0), d(1), out);
            std::printf("=%.17g\n", out);
        } else if (cmd == "lies2" || cmd == "lies20") {
            double deg = -12345, min = -12345;
            if (cmd == "lies2")
                lies2(d(0), d(1), deg, min);
            else
                lies20(d(0), d(1), deg, min);
            std::printf("=%.17g %.17g\n", deg, min);
        } else if (cmd == "skip") {
            std::printf("=%d\n", skip(i(0)));
        } else if (cmd == "istop") {
            std::printf("=%d\n", istop(i(0)));
        } else if (cmd == "spaces") {
            spaces();
            std::printf("=\n");
        } else if (cmd == "pausx") {
            pausx();
            std::printf("=\n");
        } else if (cmd == "readchar") {
            std::printf("=%d\n", conreadchar());
        } else if (cmd == "readline") {
            char buf[256];
            const int max = i(0);
            const int n = conreadline(buf, max < 255 ? max : 255);
            std::string shown;
            for (const char* p = buf; *p; ++p) {
                if (*p == '\n')
                    shown += "\\n";
                else if (*p == '\r')
                    shown += "\\r";
                else
                    shown += *p;
            }
            std::printf("=%d [%s]\n", n, shown.c_str());
        } else if (cmd == "discard") {
            condiscard();
            std::printf("=\n");
        } else if (cmd == "sleep") {
            usleep(static_cast<useconds_t>(i(0)) * 1000);
            std::printf("=\n");
        } else if (cmd == "eof") {
            std::printf("=%d\n", coneof() ? 1 : 0);
        } else {
            std::fprintf(stderr, "unknown command %s\n", cmd.c_str());
            return 2;
        }
    }
    return 0;
}
