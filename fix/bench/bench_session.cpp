// Wall time of the whole session of a navigator on the built-in example
// (first start in an empty directory, both sights, the lunar distance, the
// automatic run to the converged fix, 31 lunar passes, stop), with the
// program's output sent to /dev/null.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "../tests/scripts.h"
#include "tests/support/childrun.h"

namespace {

void BM_FullSession(benchmark::State& state)
{
    testsupport::TempDir dir("lunardist-bench");
    if (dir.path.empty()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    testsupport::ChildOptions o;
    o.cwd = dir.path;
    o.discardOut = true;
    const std::string input = script::fullsession();
    const char* const files[] = {"zuvuruve0x0.txt", "zuvuruve0x1.txt",
                                 "zuvuruve0x2.txt"};
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* f : files) std::remove(dir.file(f).c_str());
        state.ResumeTiming();
        if (testsupport::runChild(LUNARDIST_EXE, {}, input, o, 300).code != 0) {
            state.SkipWithError("session did not end with exit code 0");
            break;
        }
    }
}

BENCHMARK(BM_FullSession)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
