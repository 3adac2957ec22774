#include "online/wheel_make.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/workspace.h"
#include "model/encoding.h"
#include "model/error.h"
#include "model/files.h"
#include "online/system_files.h"
#include "online/systems_catalogue.h"
#include "stakes/stake_record.h"
#include "test_support.h"

namespace tessara {
namespace {

namespace fs = std::filesystem;
using namespace test;

TCombination Comb(std::initializer_list<int> v) {
    TCombination c{};
    size_t i = 0;
    for (const int x : v) c.n[i++] = static_cast<uint8_t>(x);
    return c;
}

// A run that only moves may end: repeatable, and no clock involved.
TWheelLimits Moves(uint64_t iterations, uint64_t seed = 1) {
    TWheelLimits l;
    l.Seconds = 0;
    l.Iterations = iterations;
    l.Patience = iterations;
    l.Seed = seed;
    return l;
}

TEST(WheelMake, ConstructionsHaveTheirKnownSizesAndKeepTheirGuarantees) {
    const struct {
        int V, M, T, Lines;
    } cases[] = {{31, 2, 2, 31}, {12, 5, 5, 132}, {22, 3, 3, 77}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.V);
        const TWheel w = GenerateWheel(c.V, c.M, c.T, Moves(1));
        EXPECT_TRUE(w.Construction);
        EXPECT_EQ(static_cast<int>(w.Lines.size()), c.Lines);
        EXPECT_EQ(w.Check.Guarantee(c.M), c.T);
        // A Steiner system covers every t-subset exactly once, so its size
        // is the bound and no smaller system exists.
        EXPECT_EQ(c.Lines, SchoenheimBound(c.V, c.T));
        uint64_t subsets = 1;
        for (int i = 0; i < c.T; ++i)
            subsets = subsets * static_cast<uint64_t>(c.V - i) / static_cast<uint64_t>(i + 1);
        uint64_t within = 1;
        for (int i = 0; i < c.T; ++i)
            within = within * static_cast<uint64_t>(6 - i) / static_cast<uint64_t>(i + 1);
        EXPECT_EQ(static_cast<uint64_t>(c.Lines) * within, subsets);
    }
}

TEST(WheelMake, SearchReachesKnownOptima) {
    const struct {
        int V, M, T, Lines;
    } cases[] = {
        {12, 3, 3, 15},  // the proven optimum
        {7, 6, 5, 1},    // any six of seven meet a line of six in five
        {8, 3, 3, 4},    // the bound itself
        {13, 1, 1, 3},   // every number once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.V);
        const TWheel w = GenerateWheel(c.V, c.M, c.T, Moves(400'000));
        EXPECT_FALSE(w.Construction);
        EXPECT_EQ(static_cast<int>(w.Lines.size()), c.Lines);
        EXPECT_GE(w.Check.Guarantee(c.M), c.T);
        EXPECT_GE(w.GreedyLines, c.Lines);
    }
}

TEST(WheelMake, TheSeedMakesARunRepeatable) {
    const TWheel a = GenerateWheel(14, 6, 4, Moves(5000, 7));
    const TWheel b = GenerateWheel(14, 6, 4, Moves(5000, 7));
    EXPECT_EQ(a.Lines, b.Lines);
    EXPECT_GE(a.Check.Guarantee(6), 4);
    // Progress reports the greedy size first and never grows.
    std::vector<int> seen;
    TWheelLimits l = Moves(5000, 7);
    l.Progress = [&](int size) { seen.push_back(size); };
    const TWheel c = GenerateWheel(14, 6, 4, l);
    EXPECT_EQ(c.Lines, a.Lines);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), a.GreedyLines);
    EXPECT_EQ(seen.back(), static_cast<int>(a.Lines.size()));
    EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend()));
}

TEST(WheelMake, ARaisedStopFlagEndsTheRunWithTheBestSoFar) {
    std::atomic<bool> stop{true};
    TWheelLimits l;
    l.Stop = &stop;
    // The greedy is stopped before it has a system: nothing to offer.
    EXPECT_THROW(GenerateWheel(20, 6, 3, l), Error);
}

TEST(WheelMake, BadRequestsAreRefusedWithTheReason) {
    const double nan = std::nan("");
    const struct {
        int V, M, T;
        double Seconds;
        uint64_t Iterations;
        unsigned Threads;
        const char* Reason;
    } cases[] = {
        {6, 3, 3, 10, 0, 2, "от 7 до 42"},
        {43, 3, 3, 10, 0, 2, "от 7 до 42"},
        {15, 3, 4, 10, 0, 2, "больше чисел (4), чем угадано (3)"},
        {15, 0, 0, 10, 0, 2, "от 1 до 6"},
        {15, 7, 3, 10, 0, 2, "от 1 до 6"},
        {15, 6, 3, -1, 0, 2, "Недопустимое время поиска"},
        {15, 6, 3, nan, 0, 2, "Недопустимое время поиска"},
        {15, 6, 3, 1e9, 0, 2, "Недопустимое время поиска"},
        {15, 6, 3, 0, 0, 2, "больше нуля"},
        {15, 6, 3, 10, 0, 1000, "потоков"},
        {42, 6, 6, 10, 0, 2, "5245786"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reason);
        TWheelLimits l;
        l.Seconds = c.Seconds;
        l.Iterations = c.Iterations;
        l.Threads = c.Threads;
        try {
            GenerateWheel(c.V, c.M, c.T, l);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
        }
    }
}

// A made system is saved under a local id beside a downloaded one, the user
// chooses it, and the system game plays it over the list.
TEST(WheelMake, AMadeSystemIsSavedChosenAndPlayed) {
    TempDir dir;
    RecordingHost host;
    Workspace ws(host, dir.Path());
    ws.InitGameTables();
    ASSERT_TRUE(ws.Stakes().Load());
    ws.List().Reserve(2, 0);
    // Seven distinct numbers: 5, 12, 3, 40, 7, 19, 28.
    ws.List().Combs().Append(Comb({5, 12, 3, 40, 7, 19}));
    ws.List().Combs().Append(Comb({28, 3, 5, 7, 12, 40}));
    fs::create_directories(dir.File("Systems"));
    WriteBytes(SystemFileName(dir.Path(), 7, 2, 3), "01 02 03 04 05 06\r\n");

    const TWheel w = GenerateWheel(7, 6, 5, Moves(1000));
    const std::string path = SaveMadeSystem(dir.Path(), 7, w.Guarantee, WheelText(w.Lines));
    EXPECT_EQ(path, SystemFileName(dir.Path(), 7, 5, MadeSystemIdFirst));
    EXPECT_EQ(SaveMadeSystem(dir.Path(), 7, 5, WheelText(w.Lines)),
              SystemFileName(dir.Path(), 7, 5, MadeSystemIdFirst + 1));
    const std::string made = fs::path(path).filename().string();
    EXPECT_EQ(SystemFilesFor(dir.Path(), 7),
              (std::vector<std::string>{"6-07-2_0003.dat", made, "6-07-5_2100000001.dat"}));

    // The first in name order plays until another is chosen.
    TSystemGamePlan plan;
    ASSERT_TRUE(ws.Systems().PrepareGame(TSystemGameMode::Whole, plan));
    EXPECT_EQ(fs::path(plan.File).filename().string(), "6-07-2_0003.dat");
    ASSERT_TRUE(ws.Systems().ChooseSystem(7, made));
    EXPECT_EQ(ws.Systems().ChosenSystem(7), made);
    ASSERT_TRUE(ws.Systems().PrepareGame(TSystemGameMode::Whole, plan));
    EXPECT_EQ(plan.File, path);
    ASSERT_TRUE(ws.Systems().PlayGame(plan, 500, 1, plan.Comment));
    int made_stakes = 0;
    for (int64_t i = 0; i < ws.Stakes().Count(); ++i) {
        TStakeRecord r{};
        ASSERT_TRUE(ws.Stakes().Read(TStakeOrigin::Begin, i, r));
        if (r.Kind == skSeparator) continue;
        EXPECT_EQ(r.Kind, skSystem);
        EXPECT_EQ(r.Numbers.Count, 6u);
        ++made_stakes;
    }
    EXPECT_EQ(made_stakes, static_cast<int>(w.Lines.size()));

    // A chosen file that went away leaves the default in force.
    fs::remove(path);
    ASSERT_TRUE(ws.Systems().PrepareGame(TSystemGameMode::Whole, plan));
    EXPECT_EQ(fs::path(plan.File).filename().string(), "6-07-2_0003.dat");
}

// An installed program gives a data folder without systems the starter set
// once; systems deleted later stay deleted, and only starter files are taken.
TEST(WheelMake, TheStarterSetReachesANewDataFolderOnce) {
    TempDir root;
    fs::create_directories(root.File("bin"));
    EXPECT_EQ(ShippedSystemsDir(root.File("bin")), "");
    fs::create_directories(root.File("share/tessara/systems"));
    const std::string shipped = ShippedSystemsDir(root.File("bin"));
    ASSERT_FALSE(shipped.empty());
    WriteBytes(shipped + "/6-12-3_2000001233.dat", "01 02 03 04 05 06\r\n");
    WriteBytes(shipped + "/6-10-2_0015.dat", "01 02 03 04 05 06\r\n");
    const std::string data = root.File("data");
    fs::create_directories(data);
    InstallShippedSystems(data, shipped);
    EXPECT_EQ(SystemFilesFor(data, 12), std::vector<std::string>{"6-12-3_2000001233.dat"});
    EXPECT_TRUE(SystemFilesFor(data, 10).empty());
    fs::remove(data + "/Systems/6-12-3_2000001233.dat");
    InstallShippedSystems(data, shipped);
    EXPECT_TRUE(SystemFilesFor(data, 12).empty());
}

// Every system shipped with the program keeps what its name promises: the
// id tells "t if m" (ShippedSystemIdFirst + v * 100 + t * 10 + m).
TEST(WheelMake, ShippedSystemsKeepTheirPromise) {
    const fs::path folder = fs::path(TESSARA_SHIPPED_SYSTEMS);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".dat") continue;
        SCOPED_TRACE(name);
        ++files;
        const int64_t code = SystemFileId(name) - ShippedSystemIdFirst;
        ASSERT_TRUE(code > 700 && code < 4300);
        const int v = static_cast<int>(code / 100), t = static_cast<int>(code / 10 % 10),
                  m = static_cast<int>(code % 10);
        EXPECT_EQ(SystemFileNums(name), v);
        EXPECT_EQ(name,
                  fs::path(SystemFileName("", v, t, static_cast<int>(code + ShippedSystemIdFirst)))
                      .filename());
        const TWheelCheck check =
            CheckWheelText(Cp1251ToUtf8(ReadFileBytes(entry.path().string())), v);
        EXPECT_GE(check.Guarantee(m), t);
        EXPECT_LT(check.Lines, 500);
    }
    EXPECT_GT(files, 3);
}

}  // namespace
}  // namespace tessara
