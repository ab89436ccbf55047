// Cost of one apparent place of the Moon (the LEA-406b series over its
// converted table, and the nutation), of the series alone, and of the
// sines and cosines of the series alone, the floor of the series' cost.
#include "moon/moon.h"

#include "foundations/foundations.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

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

// The sines and cosines that LEA406 evaluates for BM_mooneph on the same
// date, with the same arguments (phase plus term argument), and nothing
// else: the cosines of the distance terms, the sines of the longitude and
// latitude terms, summed. Second argument 0: one per part with a positive
// amplitude, the 8,050 that the series evaluates; 1: all three parts of
// every term, 11,613, whatever their amplitudes.
void BM_sincos(benchmark::State& state)
{
    int year = static_cast<int>(state.range(0));
    bool allparts = state.range(1) != 0;
    double jde = 69.2 / 86400 + julday(year, 3, 10, 12, 0, 0);
    double T = julcent(leatdb(jde));
    const leanumtab& tab = leanumbers();
    std::vector<double> args[2]; // cosines, sines
    for (int s = 0; s < 3; s++) {
        for (int i = 0; i < tab.count[s]; i++) {
            const leanum& e = tab.term[tab.first[s] + i];
            const double* th = e.theta;
            double theta =
                (((th[4] * T + th[3]) * T + th[2]) * T + th[1]) * T + th[0];
            for (int j = 0; j < 3; j++)
                if (allparts || j == 0 || e.amp[j] > 0)
                    args[s == 0 ? 0 : 1].push_back(e.phase[j] + theta);
        }
    }
    for (auto _ : state) {
        double sum = 0;
        for (double a : args[0]) sum += std::cos(a);
        for (double a : args[1]) sum += std::sin(a);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["calls"] =
        static_cast<double>(args[0].size() + args[1].size());
}
BENCHMARK(BM_sincos)
    ->Args({2024, 0})
    ->Args({1900, 0})
    ->Args({1000, 0})
    ->Args({2024, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
