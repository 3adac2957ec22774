// The luck test of one rating row of 100,000 stakes over 50 draws: the exact
// moments (every pair on a draw) and 10,000 simulated games.
#include <benchmark/benchmark.h>

#include <random>

#include "stakes/luck.h"

namespace {

using namespace tessara;

TConfigData Prizes() {
    TConfigData c;
    c.Cost = 5 * MoneyScale;
    c.Profits = {{3, 25 * MoneyScale},
                 {4, 250 * MoneyScale},
                 {5, 5000 * MoneyScale},
                 {6, 1000000 * MoneyScale}};
    return c;
}

// Mostly six-number stakes, some extended ones, with random observed matches.
TLuckRow Row() {
    std::mt19937_64 rng(5);
    TLuckRow row;
    row.Name = "bench";
    for (int i = 0; i < 100000; ++i) {
        TLuckStake s;
        s.Draw = 1000 + i % 50;
        s.Count = static_cast<int8_t>(i % 10 == 0 ? 7 + i % 4 : 6);
        while (__builtin_popcountll(s.Mask) < s.Count) s.Mask |= 1ULL << (rng() % 42);
        s.Matches = static_cast<int8_t>(rng() % 3);
        row.Stakes.push_back(s);
    }
    return row;
}

void BM_LuckJudgeRow(benchmark::State& state) {
    const TLuckRow row = Row();
    TLuckTest test(Prizes());
    test.SetSimulations(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(test.Judge(row).P);
}
BENCHMARK(BM_LuckJudgeRow)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_LuckExactMoments(benchmark::State& state) {
    const TLuckRow row = Row();
    TLuckTest test(Prizes());
    for (auto _ : state) benchmark::DoNotOptimize(test.Moments(row.Stakes).Sigma);
}
BENCHMARK(BM_LuckExactMoments)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
