// The archive work that runs at start-up and after every edit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "model/draw_archive.h"
#include "model/draws_csv.h"
#include "model/game.h"

namespace {

using namespace tessara;

// Builds COUNT records numbered 1 to COUNT, each ball set to (no * 7 + k * 5) % MaxNumber + 1, so
// every value lies in 1..MaxNumber; draw 1, ball 0 gets 7 % MaxNumber + 1. Balls within a draw are
// not checked for repeats or order, and every record carries the same date text.
TDrawsArray MakeArchive(int count) {
    TDrawsArray draws;
    for (int no = 1; no <= count; ++no) {
        TDrawRecord d{};
        d.DrawNo = no;
        for (int k = 0; k < BallsInDraw; ++k)
            d.Numbers[k] = static_cast<uint8_t>((no * 7 + k * 5) % MaxNumber + 1);
        SetDrawDateText(d, "05 марта 2021");
        draws.push_back(d);
    }
    return draws;
}

// The process id goes into the name so that two benchmark processes running at once write
// different files.
std::string TempFile(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string(name) + std::to_string(::getpid())))
        .string();
}

void BM_LoadDrawsFile(benchmark::State& state) {
    const std::string path = TempFile("bench-ldr-");
    // The file is written once, before the timed loop, so only reading is measured, each time into
    // the same vector.
    WriteDrawsFile(path, MakeArchive(static_cast<int>(state.range(0))));
    TDrawsArray draws;
    for (auto _ : state) {
        ReadDrawsFile(path, draws);
        benchmark::DoNotOptimize(draws.data());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadDrawsFile)->Arg(2000)->Arg(20000);

void BM_SaveDrawsFile(benchmark::State& state) {
    const std::string path = TempFile("bench-save-");
    const TDrawsArray draws = MakeArchive(static_cast<int>(state.range(0)));
    for (auto _ : state) WriteDrawsFile(path, draws);
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveDrawsFile)->Arg(2000);

// One iteration looks up every number from 1 to 2000, so its time covers 2000 lookups in an
// archive filled once outside the loop.
void BM_FindEveryDraw(benchmark::State& state) {
    TDrawArchive a;
    for (const auto& d : MakeArchive(2000)) a.Append(d);
    for (auto _ : state)
        for (int no = 1; no <= 2000; ++no) benchmark::DoNotOptimize(a.FindDrawIndex(no));
}
BENCHMARK(BM_FindEveryDraw);

void BM_ImportCsv(benchmark::State& state) {
    // The CSV text is made once, so the loop times only the import.
    const std::string text = ExportDrawsCsvText(MakeArchive(2000));
    for (auto _ : state) {
        // A fresh archive for each iteration, so every import starts from an empty one; its
        // construction is timed with it.
        TDrawArchive a;
        benchmark::DoNotOptimize(ImportDrawsCsvText(a, text));
    }
}
BENCHMARK(BM_ImportCsv);

}  // namespace

BENCHMARK_MAIN();
