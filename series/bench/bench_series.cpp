// Speed of the heliocentric series: each body's three functions, and one
// planet place's worth of series (the Earth once, the planet twice), at
// times after J2000.0 (no lifting of cosine arguments) and before it (the
// lift of negative arguments grows with the distance from J2000.0).
#include <benchmark/benchmark.h>

#include "series/series.h"

namespace {

const double taus[4] = {0.25, -0.2, -1.0, -4.0};
const char* const taunames[4] = {"tau=0.25", "tau=-0.2", "tau=-1", "tau=-4"};

typedef double (*seriesfn)(double);
struct body {
    const char* name;
    seriesfn L, B, R;
};
const body bodies[5] = {{"earth", Learth, Bearth, Rearth},
                        {"venus", Lvenus, Bvenus, Rvenus},
                        {"mars", Lmars, Bmars, Rmars},
                        {"jupiter", Ljupiter, Bjupiter, Rjupiter},
                        {"saturn", Lsaturn, Bsaturn, Rsaturn}};

// One body's longitude, latitude and radius vector.
void BM_body(benchmark::State& state)
{
    const body& b = bodies[state.range(0)];
    double tau = taus[state.range(1)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.L(tau));
        benchmark::DoNotOptimize(b.B(tau));
        benchmark::DoNotOptimize(b.R(tau));
    }
    state.SetLabel(std::string(b.name) + " " + taunames[state.range(1)]);
}

// What one apparent place of a planet costs in series: the Earth once, the
// planet at the instant and again at the light-time-retarded instant.
void BM_planetplace(benchmark::State& state)
{
    const body& b = bodies[state.range(0)];
    double tau = taus[state.range(1)];
    double retarded = tau - 0.00000004; // about 15 minutes of light time
    for (auto _ : state) {
        benchmark::DoNotOptimize(Learth(tau));
        benchmark::DoNotOptimize(Bearth(tau));
        benchmark::DoNotOptimize(Rearth(tau));
        benchmark::DoNotOptimize(b.L(tau));
        benchmark::DoNotOptimize(b.B(tau));
        benchmark::DoNotOptimize(b.R(tau));
        benchmark::DoNotOptimize(b.L(retarded));
        benchmark::DoNotOptimize(b.B(retarded));
        benchmark::DoNotOptimize(b.R(retarded));
    }
    state.SetLabel(std::string(b.name) + " place " + taunames[state.range(1)]);
}

BENCHMARK(BM_body)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_planetplace)
    ->ArgsProduct({{1, 2, 3, 4}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
