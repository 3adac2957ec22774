// A damaged record in the archive is read by no analysis: every statistic
// that looks at the previous draw gives the value table (and its exported
// title), the filtered list and the scenario forecast of the same archive
// without that record.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "app/workspace.h"
#include "export/workspace_export.h"
#include "scenario/scenario_run.h"
#include "stats/filter.h"
#include "stats/value_table.h"
#include "test_support.h"

namespace tessara {
namespace {

// One data folder over a draws file.
struct TSide {
    explicit TSide(const TDrawsArray& draws) : ws(host, dir.Path()) {
        WriteDrawsFile(dir.File(DrawsFileName), draws);
        ws.InitGameTables();
        ws.RegisterStats();
        ws.DrawsBook().Load();
    }
    // A forecast over my 20 numbers of one line per statistic, each keeping
    // the values of the reference draw's rows; what it stakes (each stake
    // holds the count its line left) and what the list holds at the end.
    std::string Forecast(const std::vector<std::string>& lines) {
        EXPECT_TRUE(ws.Stakes().Load());
        // Off the newest draw, where an index into the other array would
        // name another draw.
        ws.DrawsBook().SetOffset(3);
        ws.Settings().SetGenerateDefaults(
            {gmOnlyMine, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"});
        TScenarioRunner runner(ScenarioAreas(ws));
        runner.SetRandomSeed(35);
        EXPECT_TRUE(runner.Forecast(lines));
        return std::to_string(ws.List().Count()) + "\n" + ws.Stakes().File().ReadAllBytes();
    }
    TValueTable Table(int method) {
        TValueTableOptions o;
        o.SampleLength = 30;
        o.Offset = ws.DrawsBook().Offset();
        o.Sorted = ws.DrawsBook().Sorted();
        return ComputeValueTable(ws.StatSource(), method, o);
    }
    // The list left from start after keeping the selected values.
    std::vector<TCombination> Keep(int method, const TStatDrawArray& selected,
                                   const TCombList& start) {
        ws.List().Combs().CopyFrom(start);
        EXPECT_TRUE(
            ApplyStatFilter(ws.List(), ws.StatSource(), method, selected, {"x"}, false, "x"));
        const TCombList& list = ws.List().Combs();
        return {list.Data(), list.Data() + list.Count()};
    }

    test::TempDir dir;
    test::RecordingHost host;
    Workspace ws;
};

std::string Cells(const TValueTable& t) {
    std::string s;
    for (const auto& r : t.Rows)
        for (const auto& cell : r.Cells) s += cell + (&cell == &r.Cells.back() ? "\n" : " ");
    return s;
}

TDrawsArray RandomDraws(int count) {
    std::mt19937 random(35);
    std::vector<int> numbers(MaxNumber);
    std::iota(numbers.begin(), numbers.end(), 1);
    TDrawsArray draws;
    for (int no = 1; no <= count; ++no) {
        std::shuffle(numbers.begin(), numbers.end(), random);
        draws.push_back(test::MakeDraw(
            no, {numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]}));
    }
    return draws;
}

TEST(DamagedDrawTest, StatisticsOfThePreviousDrawAgreeWithTheArchiveWithoutIt) {
    const TDrawsArray sound = RandomDraws(40);
    TDrawsArray damaged = sound;
    damaged.insert(damaged.begin(), sound[0]);
    damaged[0].Numbers[0] = 0;
    TSide with(damaged), without(sound);
    ASSERT_EQ(with.ws.AnalysisArchive().Count(), without.ws.AnalysisArchive().Count());

    // Every 211th combination: enough to tell the values apart, quick to filter.
    without.ws.List().Generate(false, {});
    TCombList start;
    for (int64_t i = 0; i < without.ws.List().Count(); i += 211)
        start.Append(without.ws.List().Combs()[i]);

    const TStatList& stats = without.ws.Stats();
    int checked = 0, filtered = 0;
    for (int offset : {0, 3}) {
        // Counted from the newest draw, the same on both sides.
        with.ws.DrawsBook().SetOffset(offset);
        without.ws.DrawsBook().SetOffset(offset);
        for (int m = 0; m < stats.Count(); ++m) {
            if (!stats.IsAvailable(m) || !(stats.Items(m).Class->Features & sfRefDraw)) continue;
            const std::string code = stats.Items(m).Code();
            const TValueTable expected = without.Table(m);
            const TValueTable got = with.Table(m);
            ASSERT_EQ(Cells(got), Cells(expected)) << code << " offset " << offset;
            // The exported table names the draws of its sample.
            EXPECT_EQ(WorkspaceStatsSheet(with.ws.StatSource(), m, got, false).Title,
                      WorkspaceStatsSheet(without.ws.StatSource(), m, expected, false).Title)
                << code;
            TStatDrawArray selected;
            for (size_t i = 0; i < expected.Rows.size(); i += 2)
                selected.push_back(expected.Rows[i].Row);
            const auto kept = without.Keep(m, selected, start);
            filtered += !kept.empty();
            const auto left = with.Keep(m, selected, start);
            EXPECT_EQ(left.size(), kept.size()) << code << " offset " << offset;
            EXPECT_TRUE(left == kept) << code << " offset " << offset;
            ++checked;
        }
    }
    EXPECT_GE(checked, 2 * 40);
    EXPECT_GT(filtered, checked / 2);

    // The scenario engine takes its reference draw the same way, in the
    // counted loops over its start list too.
    std::vector<std::string> lines;
    for (int m = 0; m < stats.Count(); ++m)
        if (stats.IsAvailable(m) && (stats.Items(m).Class->Features & sfRefDraw))
            lines.push_back("FULL:0#FIRST|TMF1#" + stats.Items(m).Code() +
                            ":30#LVA:2#SF:0| | | | | | |");
    const std::string expected = without.Forecast(lines);
    EXPECT_GE(expected.size(), lines.size() * sizeof(TStakeRecord));
    EXPECT_EQ(with.Forecast(lines), expected);
}

}  // namespace
}  // namespace tessara
