// Cost of one apparent place of the Sun (the whole Earth series and the
// nutation), and of one sunrise computation.
#include "sun/sun.h"

#include <benchmark/benchmark.h>

namespace {

// Argument: the year. Before 2000 the Earth series lift their negative
// arguments turn by turn and cost more.
void BM_suneph(benchmark::State& state)
{
    int year = static_cast<int>(state.range(0));
    double dec, gha, gast, ra, hp, sd, jde;
    for (auto _ : state) {
        suneph(69.2, year, 3, 10, 12, 0, 0, dec, gha, gast, ra, hp, sd, jde);
        benchmark::DoNotOptimize(dec);
        benchmark::DoNotOptimize(gha);
    }
}
BENCHMARK(BM_suneph)->Arg(2024)->Arg(1992)->Arg(1900)->Unit(
    benchmark::kMicrosecond);

void BM_suntime(benchmark::State& state)
{
    int rh, rm, sh, sm, ar, as, du;
    for (auto _ : state) {
        suntime(2024, 3, 10, -17.2, 44.8, rh, rm, sh, sm, ar, as, du);
        benchmark::DoNotOptimize(rm);
    }
}
BENCHMARK(BM_suntime)->Unit(benchmark::kMicrosecond);

} // namespace
