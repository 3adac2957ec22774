#include "stakes/luck.h"

#include <gtest/gtest.h>

#include <cmath>

#include "stakes_test_support.h"

namespace tessara::test {
namespace {

TConfigData PrizeConfig() {
    TConfigData c;
    c.Cost = MoneyFromAmount(5);
    c.Profits = {{2, MoneyFromAmount(1)},
                 {3, MoneyFromAmount(25)},
                 {4, MoneyFromAmount(250)},
                 {5, MoneyFromAmount(5000)},
                 {6, MoneyFromAmount(1000000)},
                 {3, MoneyFromAmount(999)}};  // a second row for 3 matches is never used
    return c;
}

TLuckStake MakeStake(int draw, std::initializer_list<int> numbers, int matches) {
    TLuckStake s;
    s.Draw = draw;
    for (int n : numbers) s.Mask |= 1ULL << (n - 1);
    s.Count = static_cast<int8_t>(numbers.size());
    s.Matches = static_cast<int8_t>(matches);
    return s;
}

// Every one of the 5,245,786 draws against stakes of 6, 7 and 10 numbers that
// share some numbers and play the same draw: the exact moments of each stake
// alone and of the three together (their covariances) must agree.
TEST(Luck, ExactMomentsAgreeWithEveryDraw) {
    const TConfigData config = PrizeConfig();
    const std::vector<TLuckStake> stakes = {
        MakeStake(1, {1, 2, 3, 4, 5, 6}, 0), MakeStake(1, {4, 5, 6, 7, 8, 9, 10}, 0),
        MakeStake(1, {1, 7, 11, 20, 25, 30, 33, 38, 41, 42}, 0)};
    TMoney profit[3][7];
    for (size_t s = 0; s < 3; ++s)
        for (int m = 0; m <= 6; ++m) profit[s][m] = StakeCost(config, stakes[s].Count, m);

    long double sum[4] = {}, sumSq[4] = {}, hits3 = 0, hits3Sq = 0, hits1 = 0;
    uint64_t draws = 0;
    for (int a = 0; a < 42; ++a)
        for (int b = a + 1; b < 42; ++b)
            for (int c = b + 1; c < 42; ++c)
                for (int d = c + 1; d < 42; ++d)
                    for (int e = d + 1; e < 42; ++e)
                        for (int f = e + 1; f < 42; ++f) {
                            const uint64_t draw = (1ULL << a) | (1ULL << b) | (1ULL << c) |
                                                  (1ULL << d) | (1ULL << e) | (1ULL << f);
                            long double total = 0;
                            int h3 = 0;
                            for (size_t s = 0; s < 3; ++s) {
                                const int m = __builtin_popcountll(draw & stakes[s].Mask);
                                const long double v =
                                    static_cast<long double>(profit[s][m]) / MoneyScale;
                                sum[s] += v;
                                sumSq[s] += v * v;
                                total += v;
                                h3 += m >= 3 ? 1 : 0;
                                if (s == 2 && m == 1) hits1 += 1;
                            }
                            sum[3] += total;
                            sumSq[3] += total * total;
                            hits3 += h3;
                            hits3Sq += static_cast<long double>(h3) * h3;
                            ++draws;
                        }
    ASSERT_EQ(draws, 5245786u);
    const long double n = static_cast<long double>(draws);
    TLuckTest test(config);
    for (size_t s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const std::vector<TLuckStake> row = s < 3 ? std::vector<TLuckStake>{stakes[s]} : stakes;
        const TLuckMoments m = test.Moments(row);
        const double mean = static_cast<double>(sum[s] / n);
        const double sigma =
            static_cast<double>(std::sqrt(sumSq[s] / n - (sum[s] / n) * (sum[s] / n)));
        EXPECT_NEAR(m.Expected, mean, 1e-9 * std::abs(mean) + 1e-9);
        EXPECT_NEAR(m.Sigma, sigma, 1e-9 * sigma);
    }
    const TLuckMoments all = test.Moments(stakes);
    const double mean3 = static_cast<double>(hits3 / n);
    EXPECT_NEAR(all.Expected3, mean3, 1e-12);
    EXPECT_NEAR(all.Sigma3, std::sqrt(static_cast<double>(hits3Sq / n) - mean3 * mean3), 1e-9);
    EXPECT_NEAR(test.Moments({stakes[2]}).ExpectedHits[1], static_cast<double>(hits1 / n), 1e-12);
    // One ticket of six: the match table's share of one match.
    EXPECT_NEAR(test.Moments({stakes[0]}).ExpectedHits[1], 2261952.0 / 5245786.0, 1e-15);
}

// One stake on one draw with three matches: the exact share of draws doing at
// least as well is that of three matches or more, and the simulation must
// land within its own margin of it, for the profit and for the hits.
TEST(Luck, SimulatedShareWithinItsMarginOfTheExactTail) {
    TLuckTest test(PrizeConfig());
    test.SetSimulations(40000);
    TLuckRow row{"r", {MakeStake(7, {3, 9, 14, 22, 35, 40}, 3)}, 0};
    const TLuckResult r = test.Judge(row);
    ASSERT_TRUE(r.Judged());
    const double exact = (142800.0 + 9450 + 216 + 1) / 5245786;
    EXPECT_LE(std::abs(r.P - exact), r.PMargin);
    EXPECT_LE(std::abs(r.P3 - exact), r.P3Margin);
    EXPECT_NEAR(r.PMargin, 1.96 * std::sqrt(exact * (1 - exact) / 40000), 2e-4);
    EXPECT_EQ(r.Observed, MoneyFromAmount(20));
    EXPECT_EQ(r.Sims, 40000);
    EXPECT_GT(r.Z, 0);
}

// The seed repeats a run exactly; another seed gives other draws. Stakes on
// many draws and several per draw, so both workers and the shared draws are
// exercised.
TEST(Luck, TheSeedRepeatsARun) {
    std::vector<TLuckStake> stakes;
    for (int d = 0; d < 20; ++d)
        for (int k = 0; k < 5; ++k)
            stakes.push_back(MakeStake(100 + d, {1 + k, 8 + k, 15 + k, 22 + k, 29 + k, 36 + k, 42},
                                       (d + k) % 4));
    TLuckRow row{"r", stakes, 0};
    TLuckTest test(PrizeConfig());
    test.SetSimulations(3001);
    test.SetKeepSimulated(true);
    test.SetSeed(77);
    const TLuckResult a = test.Judge(row), b = test.Judge(row);
    EXPECT_EQ(a.Simulated, b.Simulated);
    EXPECT_EQ(a.P, b.P);
    EXPECT_EQ(a.P3, b.P3);
    ASSERT_EQ(a.Simulated.size(), 3001u);
    EXPECT_TRUE(std::is_sorted(a.Simulated.begin(), a.Simulated.end()));
    test.SetSeed(78);
    EXPECT_NE(test.Judge(row).Simulated, a.Simulated);
    EXPECT_EQ(a.Draws, 20);
}

// The chart's bars: one per profit when there are few, else equal bins whose
// last one holds the rare big wins; all simulations are in some bar.
TEST(Luck, HistogramOfTheSimulatedProfits) {
    TLuckTest test(PrizeConfig());
    test.SetSimulations(5000);
    test.SetKeepSimulated(true);
    std::vector<TLuckStake> many;
    for (int i = 0; i < 60; ++i)
        many.push_back(MakeStake(1 + i % 30, {1 + i % 36, 38, 39, 40, 41, 42}, 0));
    for (const auto& stakes :
         {std::vector<TLuckStake>{MakeStake(5, {1, 2, 3, 4, 5, 6}, 2)}, many}) {
        const TLuckResult r = test.Judge({"r", stakes, 0});
        const auto bars = LuckHistogram(r, 40);
        ASSERT_FALSE(bars.empty());
        double total = 0;
        for (const TLuckBin& b : bars) {
            EXPECT_LT(b.Left, b.Right);
            total += b.Share;
        }
        EXPECT_NEAR(total, 100, 1e-9);
        if (stakes.size() == 1) {
            EXPECT_LE(bars.size(), 6u);  // -5, -4, 20, 245, 4995, 999995
            EXPECT_NEAR((bars[0].Left + bars[0].Right) / 2, -5, 1e-9);
        } else {
            EXPECT_EQ(bars.size(), 40u);
        }
    }
}

TEST(Luck, HolmAdjustment) {
    const struct {
        std::vector<double> p, adjusted;
    } cases[] = {
        {{0.01, 0.04, 0.03, 0.005}, {0.03, 0.06, 0.06, 0.02}},
        {{0.5, 0.6}, {1.0, 1.0}},
        {{0.2}, {0.2}},
        {{0.01, 0.01, 0.5}, {0.03, 0.03, 0.5}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        const std::vector<double> got = HolmAdjust(c.p);
        ASSERT_EQ(got.size(), c.adjusted.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.adjusted[i], 1e-12) << i;
    }
}

// Rows are found by comment as the ratings find them (case ignored); a name
// whose stakes all wait for their draw, and a name without stakes, carry a
// message instead of figures and take no part in the adjustment.
TEST(Luck, EmptyAndUncheckedRowsGetAMessage) {
    StakesWorkspace w;
    w.Append(CheckedStake(10, "Тест", 3, 0));
    w.Append(CheckedStake(11, "Тест", 0, 0));
    w.Append(MakeSeparatorStake());
    w.Append(Stake(12, {1, 2, 3, 4, 5, 6}, "Ждет"));
    const auto rows = LuckRowsFromStakes(w.ws->Stakes().File(), {"тест", "ждет", "Пусто"});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Stakes.size(), 2u);
    EXPECT_EQ(rows[1].Unchecked, 1);

    TLuckTest test(PrizeConfig());
    test.SetSimulations(200);
    const auto results = test.JudgeAll(rows);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0].Judged());
    EXPECT_EQ(results[0].AdjustedP, results[0].P);  // the only judged row
    EXPECT_EQ(results[0].Observed, MoneyFromAmount(20 - 5));
    EXPECT_EQ(results[1].Message, MsgLuckUnchecked);
    EXPECT_EQ(results[2].Message, MsgLuckNoStakes);
    const auto texts = LuckRowTexts(results[2], '.');
    EXPECT_EQ(texts.front(), "Пусто");
    EXPECT_EQ(texts.back(), MsgLuckNoStakes);
    EXPECT_EQ(texts.size(), LuckColumnCaptions().size());
}

TEST(Luck, SentenceAndTexts) {
    EXPECT_EQ(LuckSentence(0.37, 10000, '.'), "такой результат случайная игра дает в 37% случаев");
    EXPECT_EQ(LuckSentence(0.0042, 10000, ','),
              "такой результат случайная игра дает в 0,4% случаев");
    EXPECT_EQ(LuckSentence(0, 10000, '.'),
              "такой результат случайная игра дает менее чем в 0.01% случаев");

    // An empty prize table: the profit cannot vary, every game does as well.
    TConfigData flat;
    flat.Cost = MoneyFromAmount(5);
    TLuckTest test(flat);
    test.SetSimulations(100);
    const TLuckResult r = test.Judge({"r", {MakeStake(1, {1, 2, 3, 4, 5, 6, 7}, 2)}, 0});
    EXPECT_EQ(r.Observed, MoneyFromAmount(-35));
    EXPECT_DOUBLE_EQ(r.Exact.Expected, -35);
    EXPECT_EQ(r.Z, 0);
    EXPECT_EQ(r.P, 1);
    const auto texts = LuckRowTexts(r, '.');
    EXPECT_EQ(texts[2], "-35.00");
    EXPECT_EQ(texts[4], "0.00");
    EXPECT_EQ(texts[6], "1.0000");
}

}  // namespace
}  // namespace tessara::test
