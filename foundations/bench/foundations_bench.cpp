// Speed of the series' term cosine and its lift of negative arguments.
#include "foundations/foundations.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Arguments of series terms: phase + frequency * tau for a spread of
// frequencies at the given tau.
void termArguments(double tau, double* out, int n)
{
    for (int k = 0; k < n; ++k)
        out[k] = 1.0 + 0.37 * k + (5.0 + 3.1 * k * k) * tau;
}

void BM_cost(benchmark::State& state)
{
    const double tau = static_cast<double>(state.range(0)) / 10.0;
    double args[512];
    termArguments(tau, args, 512);
    for (auto _ : state) {
        double s = 0;
        for (double a : args) s += cost(a);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_cost)->Arg(0)->Arg(5)->Arg(-5)->Arg(-40);

void BM_norm2pi_single(benchmark::State& state)
{
    const double x = -std::ldexp(1.2345, static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(norm2pi(x));
}
BENCHMARK(BM_norm2pi_single)
    ->Arg(2)
    ->Arg(6)
    ->Arg(10)
    ->Arg(20)
    ->Arg(35)
    ->Arg(55);

void BM_trunc2(benchmark::State& state)
{
    double x = -123456.789;
    for (auto _ : state) {
        benchmark::DoNotOptimize(trunc2(x));
        x += 0.001;
    }
}
BENCHMARK(BM_trunc2);

} // namespace
