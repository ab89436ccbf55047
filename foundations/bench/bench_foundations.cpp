// Speed of the series' term cosine and its lift of negative arguments.
#include "foundations/foundations.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <limits>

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

// Arguments far beyond the series' range, and infinity: the lift must not
// walk them turn by turn. A pass over all six must take well under 50 ms
// (each call takes microseconds); a slower mean pass fails the run.
void BM_norm2pi_huge(benchmark::State& state)
{
    const double args[] = {-1e12,
                           -0x1p35,
                           -1e300,
                           -INFINITY,
                           -std::numeric_limits<double>::max(),
                           -0x1p56 - 16.0};
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (double x : args) benchmark::DoNotOptimize(norm2pi(x));
    const double ms = std::chrono::duration<double, std::milli>(
                          std::chrono::steady_clock::now() - t0)
                          .count();
    const double pass = state.iterations() > 0
                            ? ms / static_cast<double>(state.iterations())
                            : 0.0;
    state.counters["pass_ms"] = pass;
    if (pass >= 50.0)
        state.SkipWithError(
            "a pass over the huge arguments took 50 ms or more");
}
BENCHMARK(BM_norm2pi_huge);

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
