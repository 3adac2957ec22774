/*
 * Checks the graphs built from the stakes file and from ratings. One graph shows profit per draw,
 * a flat average and a running total. Another shows the matches or profits of stakes with the
 * named comments over the last hundred checked draws. A third compares rating rows with a normal
 * curve. Building fails with MsgGraphNeedsDraws when too few draws exist. Each test fills a
 * StakesWorkspace and compares whole series as (X, Y) pairs.
 */
#include "stakes/stake_graphs.h"

#include <gtest/gtest.h>

#include <functional>

#include "model/error.h"
#include "stakes_test_support.h"

namespace tessara::test {
namespace {

// Drops labels and display flags, so a whole series compares with one EXPECT_EQ.
std::vector<std::pair<double, double>> Points(const TGraphSeries& s) {
    std::vector<std::pair<double, double>> out;
    for (const TGraphPoint& p : s.Points) out.emplace_back(p.X, p.Y);
    return out;
}

using P = std::vector<std::pair<double, double>>;

// Returns the message of an Error thrown by fn, or an empty string when fn returns normally. Other
// exception types are not caught.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

// The separator adds nothing. Draw 813 gives -5 + 20 = 15, draw 814 gives -5, and the unchecked
// 815 counts with its stored cost of -5. The average (15 - 5 - 5) / 3 = 5/3 repeats at every draw,
// the running total goes 15, 10, 5, and Y values are amounts divided by MoneyScale.
TEST(StakeGraphs, ProfitPerDrawWithAverageAndRunningTotal) {
    StakesWorkspace s;
    s.Append(CheckedStake(813, "a", 0, -5 * MoneyScale));
    s.Append(MakeSeparatorStake());
    s.Append(CheckedStake(814, "a", 0, -5 * MoneyScale));
    s.Append(CheckedStake(813, "b", 3, 20 * MoneyScale));
    TStakeRecord unchecked = Stake(815, {1, 2, 3, 4, 5, 6});
    unchecked.Profit = -5 * MoneyScale;  // its cost until checked
    s.Append(unchecked);

    const TStakeGraph g = StakesDrawsGraph(s.ws->Stakes().File());
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].Title, SeriesDrawProfit);
    EXPECT_EQ(g[0].Color, 0x008000);
    EXPECT_EQ(Points(g[0]), (P{{813, 15}, {814, -5}, {815, -5}}));
    EXPECT_EQ(Points(g[1]), (P{{813, 5.0 / 3}, {814, 5.0 / 3}, {815, 5.0 / 3}}));
    EXPECT_FALSE(g[1].ShowPoints || g[1].ShowMarks);
    EXPECT_EQ(Points(g[2]), (P{{813, 15}, {814, 10}, {815, 5}}));
    EXPECT_EQ(g[2].Color, 0xFF0000);
    EXPECT_EQ(g[0].Points[0].Label, "813");
}

// Without a separator, two draws give an average of (15 - 5) / 2 = 5 at both points.
TEST(StakeGraphs, TheExampleOfTwoDraws) {
    StakesWorkspace s;
    s.Append(CheckedStake(813, "a", 0, -5 * MoneyScale));
    s.Append(CheckedStake(813, "b", 3, 20 * MoneyScale));
    s.Append(CheckedStake(814, "a", 0, -5 * MoneyScale));
    const TStakeGraph g = StakesDrawsGraph(s.ws->Stakes().File());
    EXPECT_EQ(Points(g[0]), (P{{813, 15}, {814, -5}}));
    EXPECT_EQ(Points(g[1]), (P{{813, 5}, {814, 5}}));
    EXPECT_EQ(Points(g[2]), (P{{813, 15}, {814, 10}}));
}

// An empty file, separators alone, and checked stakes on a single draw all raise the error. With
// two draws an empty name list still fails, while the name "a" succeeds and ErrorOf returns "".
TEST(StakeGraphs, TooFewDrawsFail) {
    StakesWorkspace s;
    EXPECT_EQ(ErrorOf([&] { StakesDrawsGraph(s.ws->Stakes().File()); }), MsgGraphNeedsDraws);
    s.Append(MakeSeparatorStake());
    s.Append(MakeSeparatorStake());
    EXPECT_EQ(ErrorOf([&] { StakesDrawsGraph(s.ws->Stakes().File()); }), MsgGraphNeedsDraws);

    // Checked stakes on one draw only.
    s.Append(CheckedStake(813, "a", 2, 0));
    s.Append(CheckedStake(813, "a", 3, 0));
    for (bool profits : {false, true})
        EXPECT_EQ(ErrorOf([&] { StakesMatchesGraph(s.ws->Stakes().File(), {"a"}, profits); }),
                  MsgGraphNeedsDraws);
    // No names.
    s.Append(CheckedStake(814, "a", 3, 0));
    EXPECT_EQ(ErrorOf([&] { StakesMatchesGraph(s.ws->Stakes().File(), {}, false); }),
              MsgGraphNeedsDraws);
    EXPECT_EQ(ErrorOf([&] { StakesMatchesGraph(s.ws->Stakes().File(), {"a"}, false); }), "");
}

// Names match without regard to case, so "РЕГУЛЯР" collects stakes with both spellings. Each
// checked stake gives its own point, so draw 813 appears twice. The series colour is -1.
TEST(StakeGraphs, MatchesAndProfitsOfTheNamedStakes) {
    StakesWorkspace s;
    s.Append(CheckedStake(812, "Регуляр", 1, -5 * MoneyScale));
    s.Append(CheckedStake(813, "регуляр", 2, -5 * MoneyScale));
    s.Append(CheckedStake(813, "Регуляр", 3, 20 * MoneyScale));
    s.Append(CheckedStake(813, "Другой", 4, 0));
    s.Append(Stake(814, {1, 2, 3, 4, 5, 6}, "Регуляр"));  // unchecked: never plotted
    s.Append(CheckedStake(814, "Прочий", 0, -5 * MoneyScale));

    const TStakeGraph m = StakesMatchesGraph(s.ws->Stakes().File(), {"РЕГУЛЯР", "Прочий"}, false);
    ASSERT_EQ(m.size(), 2u);
    // The series takes the comment as first seen; case is ignored after it.
    EXPECT_EQ(m[0].Title, "Регуляр");
    EXPECT_EQ(m[0].Color, -1);
    EXPECT_EQ(Points(m[0]), (P{{812, 1}, {813, 2}, {813, 3}}));
    EXPECT_EQ(Points(m[1]), (P{{814, 0}}));

    // In profit mode each point is the stake's profit as an amount, not its match count.
    const TStakeGraph p = StakesMatchesGraph(s.ws->Stakes().File(), {"регуляр"}, true);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(Points(p[0]), (P{{812, -5}, {813, -5}, {813, 20}}));
}

// 120 checked draws are cut to the last 100, so X runs from 21 to 120.
TEST(StakeGraphs, OnlyTheLastHundredCheckedDraws) {
    StakesWorkspace s;
    for (int d = 1; d <= 120; ++d) s.Append(CheckedStake(d, "a", d % 7, 0));
    const TStakeGraph m = StakesMatchesGraph(s.ws->Stakes().File(), {"a"}, false);
    ASSERT_EQ(m.size(), 1u);
    ASSERT_EQ(m[0].Points.size(), 100u);
    EXPECT_EQ(m[0].Points.front().X, 21);
    EXPECT_EQ(m[0].Points.back().X, 120);
}

// The normal curve has one point for each match count 0..6. It is drawn with points but no marks,
// its values add up to 100, and the value for one match is checked to two decimals. Each rating
// series takes the row's name as its title and plots Hits[i] at X = i.
TEST(StakeGraphs, RatingsAgainstTheNormalCurve) {
    TRatingRecord a{}, b{};
    SetShortString(a.NameLen, a.Name, sizeof a.Name, "Сорок");
    SetShortString(b.NameLen, b.Name, sizeof b.Name, "Сто");
    a.Stakes = 40;
    b.Stakes = 100;
    for (int i = 0; i <= 6; ++i) a.Hits[i] = static_cast<uint32_t>(i + 1);
    const TStakeGraph g = RatingsMatchesGraph({a, b});
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].Title, SeriesNormal);
    EXPECT_EQ(g[0].Color, 0x808080);
    EXPECT_TRUE(g[0].ShowPoints);
    EXPECT_FALSE(g[0].ShowMarks);
    ASSERT_EQ(g[0].Points.size(), 7u);
    EXPECT_NEAR(g[0].Points[1].Y, 43.12, 0.005);
    double total = 0;
    for (const TGraphPoint& p : g[0].Points) total += p.Y;
    EXPECT_NEAR(total, 100, 1e-9);
    EXPECT_EQ(g[1].Title, "Сорок");
    EXPECT_EQ(Points(g[1]), (P{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}}));
    EXPECT_EQ(g[2].Title, "Сто");
}

}  // namespace
}  // namespace tessara::test
