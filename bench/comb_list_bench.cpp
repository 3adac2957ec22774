// The bulk operations of the combination list over the full list of
// 5,245,786 combinations: copy, paste, save and open.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "app/workspace.h"
#include "bench_support.h"
#include "combs/comb_list.h"

namespace {

using namespace tessara;

// Shared by all four benchmarks: a temporary folder for this process, a workspace over it whose
// host shows nothing, and a copy of the full list that each benchmark restores after a paste or
// open has changed the workspace list.
struct Fixture {
    Fixture()
        : dir((std::filesystem::temp_directory_path() /
               ("tessara-lbench-" + std::to_string(::getpid())))
                  .string()) {
        std::filesystem::create_directories(dir);
        // The workspace is held by pointer so that the destructor can end it before the folder is
        // removed.
        ws = std::make_unique<Workspace>(host, dir);
        ws->InitGameTables();
        ws->Stakes().Load();
        // gmFull with an empty number set fills the workspace list with the full list; the copy in
        // full is taken right after.
        GenerateCombinations(ws->List().Combs(), gmFull, TNumberSet{});
        full = ws->List().Combs();
    }
    // The workspace goes first, so that it is gone before its folder is deleted.
    ~Fixture() {
        ws.reset();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
    bench::QuietHost host;
    std::unique_ptr<Workspace> ws;
    TCombList full;
};

// Built on the first call, so the full list is generated once for the whole run, outside any timed
// loop, and kept until the program exits.
Fixture& F() {
    static Fixture f;
    return f;
}

void BM_CopyFullList(benchmark::State& state) {
    Fixture& f = F();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.ws->List().ClipboardText({{0, f.full.Count() - 1}}).size());
}
BENCHMARK(BM_CopyFullList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PasteFullList(benchmark::State& state) {
    Fixture& f = F();
    // Restored first because an earlier benchmark may have left the list changed, and again at the
    // end for the next one.
    f.ws->List().Combs() = f.full;
    const std::string text = f.ws->List().ClipboardText({{0, f.full.Count() - 1}});
    for (auto _ : state) f.ws->List().PasteCommand(text);
    state.counters["combs"] = static_cast<double>(f.ws->List().Count());
    f.ws->List().Combs() = f.full;
}
BENCHMARK(BM_PasteFullList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveFullList(benchmark::State& state) {
    Fixture& f = F();
    f.ws->List().Combs() = f.full;
    for (auto _ : state) f.ws->List().SaveFileCommand(f.dir + "/full.txt");
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(f.dir + "/full.txt"));
}
BENCHMARK(BM_SaveFullList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenFullList(benchmark::State& state) {
    Fixture& f = F();
    f.ws->List().Combs() = f.full;
    // Saved once before the loop, so the file exists and holds the full list; only the open is
    // timed.
    f.ws->List().SaveFileCommand(f.dir + "/full.txt");
    for (auto _ : state) f.ws->List().OpenFileCommand(f.dir + "/full.txt");
    state.counters["combs"] = static_cast<double>(f.ws->List().Count());
}
BENCHMARK(BM_OpenFullList)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
