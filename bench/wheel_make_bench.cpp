// The making of systems: for every case of the shipped starter set the size
// shipped, the Schönheim bound where m = t, and the size of the plain greedy
// start (timed); and the annealing's speed in moves per second.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "model/encoding.h"
#include "model/files.h"
#include "online/system_files.h"
#include "online/wheel_make.h"

namespace {

using namespace tessara;

int ShippedSize(int v, int t, int m) {
    const std::string name =
        SystemFileName(TESSARA_SHIPPED_SYSTEMS, v, t, ShippedSystemIdFirst + v * 100 + t * 10 + m);
    // The file sits in data/systems itself, not in a "Systems" folder below it.
    const std::string path = std::string(TESSARA_SHIPPED_SYSTEMS) + "/" +
                             std::filesystem::path(name).filename().string();
    if (!FileExists(path)) return 0;
    int lines = 0;
    for (const std::string& l : SplitLines(ReadFileBytes(path)))
        if (!l.empty()) ++lines;
    return lines;
}

// args: v, t, m
void BM_Greedy(benchmark::State& state) {
    const int v = static_cast<int>(state.range(0)), t = static_cast<int>(state.range(1)),
              m = static_cast<int>(state.range(2));
    size_t greedy = 0;
    for (auto _ : state) greedy = GreedyWheel(v, m, t).size();
    state.counters["greedy"] = static_cast<double>(greedy);
    state.counters["shipped"] = ShippedSize(v, t, m);
    state.counters["bound"] = m == t ? SchoenheimBound(v, t) : 0;
}

void StarterCases(benchmark::internal::Benchmark* b) {
    for (int v = 7; v <= 20; ++v)
        for (const auto& [t, m] : {std::pair{3, 3}, {3, 6}, {4, 4}, {4, 6}, {5, 5}})
            if (ShippedSize(v, t, m) > 0) b->Args({v, t, m});
}
BENCHMARK(BM_Greedy)->Apply(StarterCases)->Unit(benchmark::kMillisecond)->Iterations(1);

// A fixed number of annealing moves on one thread (the seed fixed).
void BM_Anneal(benchmark::State& state) {
    const int v = static_cast<int>(state.range(0)), t = static_cast<int>(state.range(1)),
              m = static_cast<int>(state.range(2));
    TWheelLimits l;
    l.Seconds = 0;
    l.Iterations = l.Patience = 200000;
    l.Threads = 1;
    for (auto _ : state) benchmark::DoNotOptimize(GenerateWheel(v, m, t, l));
    state.counters["moves/s"] = benchmark::Counter(
        static_cast<double>(l.Iterations) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Anneal)
    ->Args({12, 3, 3})
    ->Args({20, 3, 6})
    ->Args({18, 4, 4})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
