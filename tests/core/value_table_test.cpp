#include "stats/value_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <set>

#include "app/workspace.h"
#include "model/error.h"
#include "model/files.h"
#include "online/checksums.h"
#include "stat_test_support.h"
#include "stats/custom_stat.h"
#include "stats/filter.h"
#include "stats/prefetch.h"
#include "stats/stat_list.h"
#include "test_support.h"
#include "views/number_filter.h"

namespace tessara {
namespace {

using test::MakeDraw;

class ValueTableTest : public ::testing::Test {
  protected:
    ValueTableTest() : ws(host, dir.Path()) {
        ws.InitGameTables();
        ws.RegisterStats();
        ws.DrawsBook().Archive().Draws() = {
            MakeDraw(1, {1, 2, 3, 4, 5, 6}),     MakeDraw(2, {1, 7, 8, 9, 10, 11}),
            MakeDraw(3, {1, 2, 12, 13, 14, 15}), MakeDraw(4, {16, 17, 18, 19, 20, 21}),
            MakeDraw(5, {1, 2, 3, 22, 23, 24}),
        };
    }
    int Method(const char* code) { return ws.Stats().FindMethod(code); }
    TValueTable Table(const char* code, int len, int offset, bool prefetch = false) {
        TValueTableOptions o;
        o.SampleLength = len;
        o.Offset = offset;
        o.Prefetch = prefetch;
        return ComputeValueTable(ws.StatSource(), Method(code), o);
    }
    static std::string Line(const TValueTable& t, const std::string& value) {
        for (const auto& r : t.Rows)
            if (r.Cells[vcValue] == value) {
                std::string s;
                for (const auto& cell : r.Cells) s += (s.empty() ? "" : " ") + cell;
                return s;
            }
        return "(none)";
    }
    void GenerateFull() {
        ws.List().Reserve(ws.TotalCombs(), 0);
        ASSERT_TRUE(ws.List().Generate(true, {}));
    }

    test::TempDir dir;
    test::RecordingHost host;
    Workspace ws;
};

TEST_F(ValueTableTest, NumbersTableOverASmallArchive) {
    const TValueTable t = Table("NUMS", 4, 1);
    EXPECT_EQ(t.First, 0);
    EXPECT_EQ(t.Last, 3);
    EXPECT_EQ(t.SampleSize, 4);
    ASSERT_EQ(t.Rows.size(), 42u);
    // Value, count, %, norm, deviation, deviation %, depth, depth %, weight,
    // last draw, period min, period, period max, three expectations, fact and
    // the three differences.
    EXPECT_EQ(Line(t, "1"), "1 3 12.50000 - - - 2 50.00 2.00 3 1 1.3333 1 4 4 5 5 -1 -1 0");
    // (3 + 1) x 3 / 2 = 4.5 rounds to the even 4.
    EXPECT_EQ(Line(t, "2"), "2 2 8.33333 - - - 2 50.00 2.00 3 2 2.0000 2 5 4 5 5 0 -1 0");
    EXPECT_EQ(Line(t, "7"), "7 1 4.16667 - - - 3 75.00 3.00 2 - - - - 4 4 - - - -");
    // (1 + 2) x (4 + 1) / 2 = 7.5 rounds to the even 8.
    EXPECT_EQ(Line(t, "16"), "16 1 4.16667 - - - 1 25.00 1.00 4 - - - - 8 8 - - - -");
    EXPECT_EQ(Line(t, "42"), "42 0 0.00000 - - - - - - - - - - - - - - - - -");
    // Sorted by count, ascending, to start with.
    EXPECT_EQ(t.Rows.front().Row.Count, 0);
    EXPECT_EQ(t.Rows.back().Cells[vcValue], "1");
    // Without the full set the chart shows the counts in key order.
    ASSERT_EQ(t.Actual.size(), 42u);
    EXPECT_EQ(t.Actual[0].Label, "1");
    EXPECT_EQ(t.Actual[0].Y, 3);
    EXPECT_TRUE(t.Ideal.empty());
}

TEST_F(ValueTableTest, SampleBoundsAndFactAtTheEnd) {
    // A sample longer than the archive starts at the first draw.
    const TValueTable all = Table("NUMS", 1000, 0);
    EXPECT_EQ(all.First, 0);
    EXPECT_EQ(all.SampleSize, 5);
    // No draw follows the sample: no fact anywhere.
    for (const auto& r : all.Rows) EXPECT_EQ(r.Cells[vcFact], "-") << r.Cells[vcValue];
    // An offset past the archive leaves an empty sample.
    const TValueTable none = Table("NUMS", 10, 7);
    EXPECT_EQ(none.SampleSize, 0);
    EXPECT_TRUE(none.Rows.empty());
    const TStatValues v = RowValues(&all.Rows.back());
    EXPECT_EQ(v[0], "1");
    EXPECT_EQ(v[1], "4");
    EXPECT_EQ(v[3], "-");
    EXPECT_EQ(v[10], "2");
    EXPECT_EQ(RowValues(nullptr)[0], "");
}

// The next occurrence of every value of every method, found for many rows
// at once, is what a search from each row's last draw finds.
TEST_F(ValueTableTest, FactsAsEachRowsOwnSearch) {
    ws.DrawsBook().Archive().Draws() = test::RandomDraws(90, 5);
    int compared = 0;
    for (int method = 0; method < ws.Stats().Count(); ++method) {
        if (!ws.Stats().IsAvailable(method)) continue;
        TValueTableOptions o;
        o.SampleLength = 40;
        o.Offset = 30;
        const TValueTable t = ComputeValueTable(ws.StatSource(), method, o);
        // An instance that has worked out the sample, as the table's has.
        const std::unique_ptr<TCustomStat> stat = ws.Stats().CreateStat(method);
        TStatDrawArray rows;
        stat->FillAllValues(t.Last, rows);
        TStatScratch scratch{};
        TLastValueArray lastValues;
        for (int i = t.First; i <= t.Last; ++i)
            stat->AddDrawValues(i, t.Last, false, rows, scratch, lastValues);
        for (const TValueTableRow& r : t.Rows) {
            if (r.Row.Depth == 0) continue;  // not in the sample: no fact
            const int from = ws.StatSource().Archive().FindDrawIndex(r.Row.LastDraw + 1);
            const int32_t fact =
                from < 0 ? -1 : stat->FindNextOccurrence(r.Row, from, false, t.Last);
            ASSERT_EQ(r.Cells[vcFact], fact < 0 ? "-" : std::to_string(fact))
                << ws.Stats().Items(method).Code() << " " << r.Cells[vcValue];
            compared += fact >= 0;
        }
    }
    EXPECT_GT(compared, 1000);
}

// The merge and sort of rows as they were before the rows had an index:
// a search of the whole list for every row, and an insertion sort.
void LinearAddStatDraw(TStatDrawArray& rows, const TStatDraw& row, bool trackPeriods) {
    for (TStatDraw& r : rows) {
        if (!(r.Key == row.Key)) continue;
        r.Count += row.Count;
        if (r.Depth == 0 || (row.Depth > 0 && row.Depth <= r.Depth)) {
            r.LastDraw = row.LastDraw;
            r.Depth = row.Depth;
        }
        if (trackPeriods && row.LastDraw > 0 && r.PrevDraw > 0) {
            const int64_t d = std::llabs(static_cast<int64_t>(r.PrevDraw) - row.LastDraw);
            const auto p = static_cast<uint16_t>(d);
            if (p < r.PeriodMin || r.PeriodMin == 0) r.PeriodMin = p;
            if (p > r.PeriodMax || r.PeriodMax == 0) r.PeriodMax = p;
        }
        r.PrevDraw = row.LastDraw;
        return;
    }
    TStatDraw added = row;
    added.Norm = 0;
    rows.push_back(added);
}
void InsertionSortStatDraws(TStatDrawArray& rows) {
    for (size_t i = 1; i < rows.size(); ++i) {
        const TStatDraw v = rows[i];
        size_t j = i;
        while (j > 0 && KeyLess(v.Key, rows[j - 1].Key)) {
            rows[j] = rows[j - 1];
            --j;
        }
        rows[j] = v;
    }
}
std::string RowsDiff(const TStatDrawArray& a, const TStatDrawArray& b) {
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(TStatDraw)) != 0) return "row " + std::to_string(i);
    return "";
}

// Rows merged through the index, sorted, and the tables built on them are
// what the linear merge gives, on random samples of every method.
TEST_F(ValueTableTest, RowsAsTheLinearMerge) {
    ws.DrawsBook().Archive().Draws() = test::RandomDraws(420, 11);
    std::mt19937 rng(7);
    int methods = 0;
    const std::set<std::string> named = {"KNM3", "KNM2", "PRDV", "NUMS",
                                         "SUMS", "POS3", "DIFA", "KGM3"};
    std::set<std::string> seen;
    for (int method = 0; method < ws.Stats().Count(); ++method) {
        if (!ws.Stats().IsAvailable(method)) continue;
        const std::string code = ws.Stats().Items(method).Code();
        for (int round = 0; round < 2; ++round) {
            const int last = 100 + static_cast<int>(rng() % 320);
            const int first = std::max(0, last - 1 - static_cast<int>(rng() % 300));
            const bool sorted = rng() % 2 == 0;
            TStatDrawArray rows[2];
            for (int way = 0; way < 2; ++way) {
                const std::unique_ptr<TCustomStat> stat = ws.Stats().CreateStat(method);
                if (way == 1) stat->MergeRow = LinearAddStatDraw;
                stat->FillAllValues(last, rows[way]);
                TStatScratch scratch{};
                TLastValueArray lastValues;
                for (int i = first; i <= last; ++i)
                    stat->AddDrawValues(i, last, sorted, rows[way], scratch, lastValues);
            }
            ASSERT_EQ(RowsDiff(rows[0], rows[1]), "") << code << " " << first << ".." << last;
            // Equal keys keep their order in the sort.
            if (!rows[0].empty()) rows[0].push_back(rows[0][rng() % rows[0].size()]);
            for (TStatDraw& r : rows[0]) r.Norm = static_cast<int32_t>(&r - rows[0].data());
            rows[1] = rows[0];
            SortStatDraws(rows[0]);
            InsertionSortStatDraws(rows[1]);
            ASSERT_EQ(RowsDiff(rows[0], rows[1]), "") << code;
        }
        ++methods;
        if (named.contains(code)) seen.insert(code);
    }
    EXPECT_GT(methods, 200);
    EXPECT_EQ(seen, named);
}

// The index follows its list through appends behind its back, a list that
// shrinks and a switch to another list.
TEST(StatRows, IndexedMergeFollowsItsList) {
    std::mt19937 rng(3);
    TStatDrawIndex index;
    TStatDrawArray fast[2], slow[2];
    for (int step = 0; step < 60000; ++step) {
        const int which = step / 15000 % 2;
        TStatDrawArray& f = fast[which];
        TStatDrawArray& s = slow[which];
        TStatDraw row{};
        const unsigned shape = rng() % 3;
        row.Key = shape == 0   ? MakeKey(static_cast<uint16_t>(rng() % 1500))
                  : shape == 1 ? MakeKey(static_cast<uint16_t>(rng() % 40),
                                         static_cast<uint16_t>(rng() % 40))
                               : MakeIntKey(static_cast<int32_t>(rng() % 3000) - 1500, -1);
        row.LastDraw = static_cast<int32_t>(rng() % 500);
        row.PrevDraw = row.LastDraw;
        row.Depth = static_cast<int32_t>(rng() % 50) - 5;
        row.Count = 1;
        const bool track = rng() % 2 == 0;
        switch (rng() % 2000) {
            case 0:  // appended directly, a duplicate key among them
                f.push_back(row);
                s.push_back(row);
                if (!f.empty()) {
                    f.push_back(f.front());
                    s.push_back(s.front());
                }
                continue;
            case 1:  // shrinks
                f.resize(f.size() / 3);
                s.resize(s.size() / 3);
                continue;
        }
        AddStatDraw(f, row, track, index);
        AddStatDraw(s, row, track);
        ASSERT_EQ(RowsDiff(f, s), "") << step;
    }
    EXPECT_GT(fast[0].size() + fast[1].size(), 1000u);
}

TEST_F(ValueTableTest, SortingKeepsDashesLast) {
    TValueTable t = Table("NUMS", 4, 1);
    SortValueTable(t, vcFact, true);
    EXPECT_EQ(t.Rows.front().Cells[vcFact], "5");
    EXPECT_EQ(t.Rows.back().Cells[vcFact], "-");
    SortValueTable(t, vcValue, true);
    EXPECT_EQ(t.Rows.front().Cells[vcValue], "42");
    SortValueTable(t, vcDepth, false);
    EXPECT_EQ(t.Rows.front().Cells[vcDepth], "1");
}

TEST_F(ValueTableTest, WeightFormula) {
    TStatDraw r{};
    r.Count = 30;
    r.Norm = 20;
    r.Depth = 4;
    const TStatSummary s{1, 30, 8, 120};
    EXPECT_DOUBLE_EQ(RowWeight(r, true, s, TCDLCoefs{}), 4 - 10);
    EXPECT_DOUBLE_EQ(RowWeight(r, false, s, TCDLCoefs{}), 4);
    TCDLCoefs p{1, -1, 1, true, false};
    EXPECT_DOUBLE_EQ(RowWeight(r, true, s, p), 25 - 50 + 50);
    TCDLCoefs a{0, 1, 0, false, true};
    r.Norm = 40;
    EXPECT_DOUBLE_EQ(RowWeight(r, true, s, a), 10);
    TCDLCoefs huge{1e308, 1e308, 0, false, false};
    r.Count = 1000;
    EXPECT_DOUBLE_EQ(RowWeight(r, true, s, huge), -999.99);
}

TEST_F(ValueTableTest, PrefetchFileLayoutAndNorms) {
    const std::string path = PrefetchFileName(ws.StatSource(), Method("NUMS"));
    EXPECT_EQ(path, dir.File("Prefetchs/tessara_NUMS.dfc"));
    const TValueTable t = Table("NUMS", 4, 1, true);
    ASSERT_TRUE(t.HasPrefetch);
    const std::string bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 43u * 12);
    TPrefetchData data;
    ASSERT_TRUE(ParsePrefetchBytes(bytes, data));
    for (int i = 0; i < 42; ++i) {
        EXPECT_EQ(data.Records[i].Key, MakeKey(static_cast<uint16_t>(i + 1)));
        EXPECT_EQ(data.Records[i].Count, 749398);
    }
    EXPECT_EQ(data.MinCount, 749398);
    EXPECT_EQ(data.MaxCount, 749398);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0'));
    // fmin = fmax: every norm is the midpoint of the observed counts (0 and 3).
    EXPECT_EQ(Line(t, "1"), "1 3 12.50000 2 1 50.00000 2 50.00 1.00 3 1 1.3333 1 4 4 5 5 -1 -1 0");
    EXPECT_EQ(Line(t, "42"), "42 0 0.00000 2 -2 -100.00000 - - - - - - - - - - - - - -");
    ASSERT_EQ(t.Ideal.size(), 42u);
    EXPECT_DOUBLE_EQ(t.Ideal[0].Y, 1.5);
    // The working list passed through the undo copy and came back.
    EXPECT_EQ(ws.List().UndoCount(), 0);

    // An empty file is rebuilt on the next computation.
    test::WriteBytes(path, "");
    EXPECT_TRUE(Table("NUMS", 4, 1, true).HasPrefetch);
    EXPECT_EQ(std::filesystem::file_size(path), 43u * 12);
    // So is one of the right size whose counts are absurd, or whose trailer
    // does not hold the least and greatest count: it reads as damaged, which
    // rebuilds it as above.
    std::string absurd = bytes;
    absurd.replace(8, 4, "\xFF\xFF\xFF\x7F");  // the first count: 2^31 - 1
    std::string trailer = bytes;
    trailer.replace(bytes.size() - 8, 4, std::string(4, '\0'));  // greatest 0
    std::string negative = bytes;
    negative.replace(bytes.size() - 16, 4, "\xFF\xFF\xFF\xFF");  // the last count: -1
    for (const std::string& damaged : {absurd, trailer, negative})
        EXPECT_FALSE(ParsePrefetchBytes(damaged, data));
    EXPECT_TRUE(ParsePrefetchBytes(bytes, data));
    // Methods without feature N never use the full set.
    EXPECT_FALSE(Table("SUMT", 4, 1, true).HasPrefetch);
    EXPECT_TRUE(host.Messages.empty());
}

TEST_F(ValueTableTest, PrefetchCountsAddUpToTheFullSet) {
    ASSERT_TRUE(BuildPrefetch(ws.StatSource(), ws.List(), Method("EVEN")));
    TPrefetchData data;
    ASSERT_TRUE(
        ParsePrefetchBytes(ReadFileBytes(PrefetchFileName(ws.StatSource(), Method("EVEN"))), data));
    ASSERT_EQ(data.Records.size(), 7u);
    int64_t total = 0;
    for (const auto& r : data.Records) total += r.Count;
    EXPECT_EQ(total, 5245786);
    EXPECT_EQ(data.Records[0].Count, 54264);    // C(21,6): no even number
    EXPECT_EQ(data.Records[3].Count, 1768900);  // C(21,3)^2
    EXPECT_EQ(data.MaxCount, 1768900);
    EXPECT_EQ(data.MinCount, 54264);
    EXPECT_FALSE(ParsePrefetchBytes("12345", data));
}

// The files are byte for byte what they were when every combination was
// counted one by one (digests of the files built that way).
TEST_F(ValueTableTest, PrefetchFilesAsBefore) {
    const struct {
        const char* code;
        const char* sha256;
    } files[] = {
        {"NUMS", "cb3a292ef6e2482b6f3c950c18464ddfc26663e4bb0922a5cd27d1bef5ce4135"},
        {"EVEN", "66522366e6ff8a165bf61ad8a994357470788d4703a2ba1edcf66fbb09322178"},
        {"SUMS", "853ba4faad1db086df53390d133ae1facd4c292bbcfad5c75cc16412f2b6f381"},
        {"POS3", "e1fc136ad9d5c646ec8551d1d8b513c8061e4efe1738075a5ad8eb9d3166d3b8"},
        {"SEQL", "a75771d73c2242bb4e418a423af94087ab78a990658894d419694f6f28400978"},
        {"DIFA", "30d02385199b8691a56c6037a9915191770905ef4899297997d8f07694603001"},
        {"SHR1", "f7be83b5a4e4aad02c0b85b87be22980d7e6265342d5fe30bce59f38cd0c6660"},
        {"SGMC", "a6ed4921daaffc3391c7e8007675481fd3f9789794e789817db890a7ec1e3f79"},
    };
    for (const auto& f : files) {
        ASSERT_TRUE(BuildPrefetch(ws.StatSource(), ws.List(), Method(f.code))) << f.code;
        EXPECT_EQ(FileSha256Hex(PrefetchFileName(ws.StatSource(), Method(f.code))), f.sha256)
            << f.code;
    }
    EXPECT_TRUE(host.Messages.empty());
}

// Counting by code gives what counting every combination gives, for every
// method with codes, over a part of the full list.
TEST_F(ValueTableTest, PrefetchCountsByCodeAsByCombination) {
    GenerateFull();
    TCombList part;
    for (int64_t i = 0; i < ws.List().Count(); i += 23) part.Append(ws.List().Combs()[i]);
    int coded = 0;
    for (int m = 0; m < ws.Stats().Count(); ++m) {
        if (!ws.Stats().HasNorm(m) || ws.Stats().CreateStat(m)->CodeCount() == 0) continue;
        const TPrefetchData a = CountPrefetch(ws.Stats(), m, part.Data(), part.Count(), true);
        const TPrefetchData b = CountPrefetch(ws.Stats(), m, part.Data(), part.Count(), false);
        EXPECT_EQ(PrefetchBytes(a), PrefetchBytes(b)) << ws.Stats().Items(m).Code();
        ++coded;
    }
    EXPECT_GT(coded, 20);
}

TEST_F(ValueTableTest, KeepAndRemoveSelectedNumbers) {
    GenerateFull();
    const int nums = Method("NUMS");
    TStatDrawArray sel(2);
    sel[0].Key = MakeKey(7);
    sel[1].Key = MakeKey(13);
    ASSERT_TRUE(ApplyStatFilter(ws.List(), ws.StatSource(), nums, sel, {"7", "13"}, false,
                                "{ num } Числа тиража [ N ]"));
    EXPECT_EQ(ws.List().Count(), 5245786 - 3838380);
    for (int64_t i = 0; i < ws.List().Count(); i += 997)
        EXPECT_TRUE(CombHasNumber(7, ws.List().Combs()[i]) ||
                    CombHasNumber(13, ws.List().Combs()[i]));
    ASSERT_EQ(ws.List().Log().size(), 1u);
    EXPECT_EQ(ws.List().Log()[0].Value, "7; 13");
    EXPECT_EQ(ws.List().Log()[0].Icon, TLogIcon::Include);
    EXPECT_EQ(ws.List().Log()[0].Count, ws.List().Count());
    ASSERT_TRUE(ws.List().UndoCommand());
    ASSERT_TRUE(ApplyStatFilter(ws.List(), ws.StatSource(), nums, sel, {"7", "13"}, true, "x"));
    EXPECT_EQ(ws.List().Count(), 3838380);
    EXPECT_EQ(ws.List().Combs()[0], (TCombination{{1, 2, 3, 4, 5, 6}}));  // order kept

    // A value no combination has: keeping empties, removing changes nothing.
    TStatDrawArray none(1);
    none[0].Key = MakeKey(43);
    ASSERT_TRUE(ApplyStatFilter(ws.List(), ws.StatSource(), nums, none, {"43"}, true, "x"));
    EXPECT_EQ(ws.List().Count(), 3838380);
    ASSERT_TRUE(ApplyStatFilter(ws.List(), ws.StatSource(), nums, none, {"43"}, false, "x"));
    EXPECT_EQ(ws.List().Count(), 0);
    EXPECT_EQ(ws.List().Log().back().Count, 0);
    // Filtering an empty list adds no journal row.
    const size_t rows = ws.List().Log().size();
    ASSERT_TRUE(ApplyStatFilter(ws.List(), ws.StatSource(), nums, sel, {"7"}, false, "x"));
    EXPECT_EQ(ws.List().Log().size(), rows);
    // An empty selection leaves the list untouched.
    EXPECT_TRUE(ApplyStatFilter(ws.List(), ws.StatSource(), nums, {}, {}, false, "x"));
    EXPECT_EQ(ws.List().Log().size(), rows);
}

TEST_F(ValueTableTest, FiltersAgreeWithTheirTests) {
    // The fast filtering paths must keep exactly what CombMatches accepts.
    GenerateFull();
    TCombList full;  // every seventh combination keeps the test quick
    for (int64_t i = 0; i < ws.List().Count(); i += 7) full.Append(ws.List().Combs()[i]);
    for (const char* code : {"NUMS", "SUMS", "EVEN", "POS3", "SUM2", "DIGS", "SUMT", "EVNV"}) {
        const int m = Method(code);
        auto stat = ws.Stats().CreateStat(m);
        const TValueTable t = Table(code, 5, 0);
        TStatDrawArray sel;
        for (size_t i = 0; i < t.Rows.size(); i += 3) sel.push_back(t.Rows[i].Row);
        std::vector<TCombination> out(static_cast<size_t>(full.Count()));
        stat->LoadDraws(-1, 4, false);
        for (bool exclude : {false, true}) {
            const int64_t kept =
                stat->FilterCombs(full.Data(), full.Count(), out.data(), sel, 4, false, exclude);
            int64_t expected = 0;
            for (int64_t i = 0; i < full.Count(); i += 1)
                expected += stat->CombMatches(full[i], sel, 4, false, exclude) != exclude;
            EXPECT_EQ(kept, expected) << code << " " << exclude;
        }
    }
}

TEST_F(ValueTableTest, NumberFilterAndTheReferenceDraw) {
    GenerateFull();
    ws.List().MakeUndoCopy(false);
    EXPECT_FALSE(FilterCombsByNumbers(ws.List(), {}, false, "Карта"));
    EXPECT_TRUE(FilterCombsByNumbers(ws.List(), {12, 7}, false, "Схема"));
    EXPECT_EQ(ws.List().Count(), 5245786 - 3838380);
    EXPECT_EQ(ws.List().Log().back().Caption, "Схема");
    // An offset past the archive makes the first draw the reference.
    ws.List().UndoCommand();
    ws.DrawsBook().SetOffset(4);
    ws.List().MakeUndoCopy(false);
    auto trend = ws.Stats().CreateStat(Method("SUMT"));
    TStatDrawArray minus(1);
    minus[0].Key = MakeIntKey(-1);
    FilterCombsStep(ws.List(), ws.AnalysisArchive(), *trend, minus, false, "SUMT", "-");
    EXPECT_EQ(ws.List().Count(), 0);  // nothing is below the first draw's sum of 21
}

}  // namespace
}  // namespace tessara

namespace tessara {
namespace {

TEST(PrefetchRebuild, AConfigurationChangeRebuildsOnlyTheChangedFamily) {
    test::TempDir dir;
    test::RecordingHost host;
    Workspace ws(host, dir.Path());
    ws.InitGameTables();
    ws.RegisterStats();
    ws.Settings().SetPrefetchsEnabled(true);
    // Every method starts with a present (empty-trailer) file.
    std::filesystem::create_directories(dir.File("Prefetchs"));
    for (int i = 0; i < ws.Stats().Count(); ++i)
        if (ws.Stats().HasNorm(i))
            test::WriteBytes(PrefetchFileName(ws.StatSource(), i), std::string(12, '\0'));
    TConfigData c = ws.Settings().Config();
    c.ChannelSize = 10;
    ws.Settings().ApplyConfig(c);
    int rebuilt = 0;
    for (int i = 0; i < ws.Stats().Count(); ++i) {
        if (!ws.Stats().HasNorm(i)) continue;
        const std::string path = PrefetchFileName(ws.StatSource(), i);
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        const bool channel = ws.Stats().Items(i).Class->Group == 3;
        EXPECT_EQ(std::filesystem::file_size(path) > 12, channel) << ws.Stats().Items(i).Code();
        rebuilt += channel;
    }
    EXPECT_GT(rebuilt, 0);
    EXPECT_EQ(ws.Stats().FindMethod("CHN6"), -1);
    EXPECT_TRUE(host.Messages.empty());
}

}  // namespace
}  // namespace tessara
