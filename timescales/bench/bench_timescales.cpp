// Speed of the routines that the ephemerides call a few times per sight.
#include "timescales/timescales.h"

#include <benchmark/benchmark.h>

static void BM_Nutation(benchmark::State& state)
{
    // The same argument on every pass, so each iteration times identical work.
    double t = -0.127296372348;
    for (auto _ : state) {
        double dpsi, deps, eps0, eps;
        Nutation(t, dpsi, deps, eps0, eps);
        // Keeping eps alone is enough, because it is eps0 plus deps and so depends on the whole
        // table sum.
        benchmark::DoNotOptimize(eps);
    }
}
BENCHMARK(BM_Nutation);

static void BM_Deltatime(benchmark::State& state)
{
    // A year inside the table, so each pass times the parse of every row plus one interpolation.
    int year = 1999;
    for (auto _ : state) benchmark::DoNotOptimize(deltatime(year, 1));
}
BENCHMARK(BM_Deltatime);

static void BM_Green0mean(benchmark::State& state)
{
    double jd = 2446896.30625;
    for (auto _ : state) benchmark::DoNotOptimize(green0mean(jd));
}
BENCHMARK(BM_Green0mean);
