// Cost of one apparent place of the Moon (the whole LEA-406b table scanned
// and summed, and the nutation), and of the series alone.
#include "moon/moon.h"

#include <benchmark/benchmark.h>

namespace {

// Argument: the year.
void BM_mooneph(benchmark::State& state)
{
    int year = static_cast<int>(state.range(0));
    double dec, gha, gast, ra, hp, sd;
    for (auto _ : state) {
        mooneph(1, 69.2, year, 3, 10, 12, 0, 0, dec, gha, gast, ra, hp, sd);
        benchmark::DoNotOptimize(dec);
        benchmark::DoNotOptimize(ra);
    }
}
BENCHMARK(BM_mooneph)
    ->Arg(2024)
    ->Arg(1900)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

void BM_LEA406(benchmark::State& state)
{
    double lambda, beta, delta;
    for (auto _ : state) {
        LEA406(2460380.0, lambda, beta, delta);
        benchmark::DoNotOptimize(lambda);
    }
}
BENCHMARK(BM_LEA406)->Unit(benchmark::kMicrosecond);

} // namespace
