// The value tables over archives of 1,000, 2,000 and 8,000 draws: single
// methods whose tables grew with the square of the sample, and every method
// in one process. The sample is the whole archive.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>

#include "app/workspace.h"
#include "bench_support.h"
#include "stats/custom_stat.h"
#include "stats/prefetch.h"
#include "stats/stat_list.h"
#include "stats/value_table.h"

namespace {

using namespace tessara;

// Random draws from a seeded generator, numbered from 1.
TDrawsArray RandomDraws(int count) {
    // Reseeded on every call and consumed in draw order, so the 1,000-draw archive is exactly the
    // first 1,000 draws of the 8,000-draw one.
    std::mt19937 rng(2024);
    TDrawsArray draws;
    for (int no = 1; no <= count; ++no) {
        int numbers[MaxNumber];
        // The pool is reset for each draw, then a partial shuffle: step k swaps slot k with a
        // random slot from k up to MaxNumber - 1, so the first BallsInDraw slots hold distinct
        // numbers.
        for (int i = 0; i < MaxNumber; ++i) numbers[i] = i + 1;
        TDrawRecord d{};
        d.DrawNo = no;
        for (int k = 0; k < BallsInDraw; ++k) {
            std::swap(numbers[k],
                      numbers[k + static_cast<int>(rng() % static_cast<unsigned>(MaxNumber - k))]);
            // Numbers are kept in the order drawn, not sorted.
            d.Numbers[k] = static_cast<uint8_t>(numbers[k]);
        }
        draws.push_back(d);
    }
    return draws;
}

// One workspace per archive size, in a temporary folder named by process id and size so sizes and
// concurrent runs never share a folder.
struct Fixture {
    explicit Fixture(int draws)
        : dir((std::filesystem::temp_directory_path() /
               ("tessara-vt-bench-" + std::to_string(::getpid()) + "-" + std::to_string(draws)))
                  .string()),
          ws(host, dir) {
        std::filesystem::create_directories(dir);
        ws.InitGameTables();
        ws.RegisterStats();
        // The archive is replaced in memory only; nothing is loaded from or written to the
        // folder's draw files here.
        ws.DrawsBook().Archive().Draws() = RandomDraws(draws);
    }
    // Deletes the folder and everything the workspace wrote into it.
    ~Fixture() { std::filesystem::remove_all(dir); }
    // Declaration order matters: members are built in this order, and ws takes both dir and host,
    // so they must come first.
    std::string dir;
    bench::QuietHost host;
    Workspace ws;
};

// Function-local static cache: each archive size is built once and shared by every benchmark in
// the process, and the folders are removed only at program exit.
Fixture& F(int draws) {
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& f = fixtures[draws];
    if (!f) f = std::make_unique<Fixture>(draws);
    return *f;
}

void BM_Table(benchmark::State& state, const char* code) {
    const int draws = static_cast<int>(state.range(0));
    Fixture& f = F(draws);
    // m is the method's index in the stat list, the form ComputeValueTable takes.
    const int m = f.ws.Stats().FindMethod(code);
    TValueTableOptions o;
    o.SampleLength = draws;
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeValueTable(f.ws.StatSource(), m, o).Rows.size());
}
// A single iteration per size: each figure is the time of one table build.
BENCHMARK_CAPTURE(BM_Table, KNM3, "KNM3")
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Table, KNM4, "KNM4")
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Table, PRDV, "PRDV")
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// No fixed iteration count here, so the library picks how many builds to time.
BENCHMARK_CAPTURE(BM_Table, NUMS, "NUMS")
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Table, SUMS, "SUMS")
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);

// Every available method, one after another; the slowest is reported.
void BM_AllMethods(benchmark::State& state) {
    const int draws = static_cast<int>(state.range(0));
    Fixture& f = F(draws);
    TValueTableOptions o;
    o.SampleLength = draws;
    int methods = 0;
    double slowest = 0;
    std::string slowestCode;
    for (auto _ : state) {
        // Reset for each pass so the counter reports methods in one pass; the slowest time is kept
        // across passes.
        methods = 0;
        for (int m = 0; m < f.ws.Stats().Count(); ++m) {
            // Unavailable methods are skipped and left out of the count.
            if (!f.ws.Stats().IsAvailable(m)) continue;
            // Each method gets its own steady_clock timing because the state's timer only covers
            // the whole pass.
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(ComputeValueTable(f.ws.StatSource(), m, o).Rows.size());
            const double s =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (s > slowest) {
                slowest = s;
                slowestCode = f.ws.Stats().Items(m).Code();
            }
            ++methods;
        }
    }
    state.counters["methods"] = methods;
    state.counters["slowest_ms"] = slowest * 1000;
    state.SetLabel("slowest " + slowestCode);
}
BENCHMARK(BM_AllMethods)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Every prefetch file, counted on all cores: the time is that of the
// process. The slowest method and how many were counted by code are shown.
void BM_PrefetchAll(benchmark::State& state) {
    // Always the 1,000-draw fixture, the same object the other benchmarks use at that size.
    Fixture& f = F(1000);
    f.ws.List().Reserve(f.ws.TotalCombs(), 0);
    int methods = 0, coded = 0;
    double slowest = 0;
    std::string slowestCode;
    for (auto _ : state) {
        methods = coded = 0;
        for (int m = 0; m < f.ws.Stats().Count(); ++m) {
            // Only methods for which HasNorm holds get a prefetch file.
            if (!f.ws.Stats().HasNorm(m)) continue;
            const auto start = std::chrono::steady_clock::now();
            BuildPrefetch(f.ws.StatSource(), f.ws.List(), m);
            const double s =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (s > slowest) {
                slowest = s;
                slowestCode = f.ws.Stats().Items(m).Code();
            }
            ++methods;
            // A fresh stat object per method is made just to read CodeCount; the comparison adds 1
            // or 0.
            coded += f.ws.Stats().CreateStat(m)->CodeCount() > 0;
        }
    }
    state.counters["methods"] = methods;
    state.counters["coded"] = coded;
    state.counters["slowest_ms"] = slowest * 1000;
    state.SetLabel("slowest " + slowestCode);
}
// With both settings the reported time is wall-clock, while the CPU figure sums all threads of the
// process.
BENCHMARK(BM_PrefetchAll)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
