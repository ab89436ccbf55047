// Cost of one apparent place per planet (two evaluations of the planet's
// series, one of the Earth's, nutation and the reductions).
#include <benchmark/benchmark.h>

#include "planets/planets.h"

static void BM_planeteph(benchmark::State& state)
{
    const int body = static_cast<int>(state.range(0));
    double dec, gha, gast, ra, hp;
    for (auto _ : state) {
        planeteph(body, 69.0, 2025, 3, 1, 18, 0, 0, dec, gha, gast, ra, hp);
        benchmark::DoNotOptimize(dec);
        benchmark::DoNotOptimize(hp);
    }
}
BENCHMARK(BM_planeteph)->DenseRange(4, 7);
