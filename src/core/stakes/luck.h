#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/config.h"
#include "model/records.h"
#include "stakes/stake_record.h"
#include "stakes/stakes_file.h"

namespace tessara {

inline constexpr int LuckDefaultSims = 10000;
inline constexpr int LuckMaxSims = 1000000;
inline constexpr uint64_t LuckDefaultSeed = 1;
// Stakes with this many matches or more count as "hits" in the second test.
inline constexpr int LuckHitMatches = 3;

inline constexpr const char* MsgLuckNoStakes =
    "В файле ставок нет проверенных ставок с этим комментарием: оценить удачу не по чему.";
inline constexpr const char* MsgLuckUnchecked =
    "Ставки с этим комментарием еще не проверены: оценить удачу не по чему.";
inline constexpr const char* MsgLuckNoRows = "Рейтинг пуст: оценивать нечего.";
inline constexpr const char* MsgLuckCancelled = "Расчет прерван.";
inline constexpr const char* LuckWholeTestName = "Тест целиком";

// One checked stake as chance sees it: which draw it played, its numbers as
// bits (bit n-1 for number n), how many numbers it holds (its cost) and how
// many it matched.
struct TLuckStake {
    int32_t Draw = 0;
    uint64_t Mask = 0;
    int8_t Count = 0;
    int8_t Matches = 0;
};

// A checked, sound stake of six numbers or more; false for separators,
// unchecked or damaged records.
bool LuckStakeFromRecord(const TStakeRecord& r, TLuckStake& out);
// A stake of a test, matched against the drawn numbers here.
TLuckStake LuckStakeFromNumbers(int32_t draw, const std::vector<int>& numbers,
                                const uint8_t drawn[6]);

// The stakes of one rating row (a comment) or of a test.
struct TLuckRow {
    std::string Name;                // UTF-8
    std::vector<TLuckStake> Stakes;  // checked ones
    int64_t Unchecked = 0;           // stakes with this comment still waiting for their draw
};

// The checked stakes of the stakes file for each name (comments compared as
// the ratings compare them), in the order of names.
std::vector<TLuckRow> LuckRowsFromStakes(const TStakesFile& file,
                                         const std::vector<std::string>& names);

// Exact figures under random draws: the expectation and standard deviation of
// the profit (money units), of the count of stakes with each number of
// matches and of those with three or more. Stakes on the same draw are not
// independent: their covariances are part of the deviation.
struct TLuckMoments {
    double Expected = 0, Sigma = 0;
    std::array<double, 7> ExpectedHits{}, SigmaHits{};
    double Expected3 = 0, Sigma3 = 0;
};

struct TLuckResult {
    std::string Name;
    std::string Message;  // why there are no figures; empty when judged
    int64_t Stakes = 0;
    int Draws = 0;
    TMoney Observed = 0;  // profit by the current rule
    std::array<int64_t, 7> Hits{};
    int64_t Hits3 = 0;
    TLuckMoments Exact;
    double Z = 0;  // 0 when the profit cannot vary
    // Share of simulations doing at least as well, its 95% margin, and the
    // Holm-adjusted share over all judged rows of one request.
    int Sims = 0;
    double P = 1, PMargin = 0, AdjustedP = 1;
    double P3 = 1, P3Margin = 0;
    std::vector<TMoney> Simulated;  // simulated profits, ascending
    bool Judged() const { return Message.empty(); }
};

// Judges stakes against chance: exact moments from the hypergeometric law
// for each stake's count of numbers and the profit rule, and the share of
// random games that do at least as well, by simulation. Stakes on one draw
// share one random draw per simulation. The simulations run on two workers
// with their own seeds, so a seed gives the same figures on any machine.
class TLuckTest {
  public:
    explicit TLuckTest(const TConfigData& config);

    void SetSimulations(int sims) { sims_ = sims; }
    void SetSeed(uint64_t seed) { seed_ = seed; }
    void SetKeepSimulated(bool on) { keep_ = on; }
    // Polled between draws; a cancelled row carries MsgLuckCancelled.
    void SetCancel(const std::atomic<bool>* flag) { cancel_ = flag; }

    // The prize part of the profit for a number of matches (0..6).
    TMoney Prize(int matches) const { return prize_[static_cast<size_t>(matches)]; }
    TMoney Cost(int count) const;
    TLuckMoments Moments(const std::vector<TLuckStake>& stakes) const;
    TLuckResult Judge(const TLuckRow& row) const;
    // Every row, then the Holm adjustment over the judged ones; done is
    // called after each row. A cancel leaves the rows not yet begun out.
    std::vector<TLuckResult> JudgeAll(const std::vector<TLuckRow>& rows,
                                      const std::function<void(size_t done)>& done = {}) const;

  private:
    void Simulate(const std::vector<TLuckStake>& stakes, TLuckResult& r) const;
    TConfigData config_;
    std::array<TMoney, 7> prize_{};
    int sims_ = LuckDefaultSims;
    uint64_t seed_ = LuckDefaultSeed;
    bool keep_ = false;
    const std::atomic<bool>* cancel_ = nullptr;
};

// The simulated profits of a result as bars: from Left to Right (money
// units) with the share of simulations there (%). A few distinct profits
// (a short row) get a narrow bar each; otherwise bins of equal width, the
// last one taking the rare big wins beyond the 99th percentile, so that the
// body of the distribution stays readable. Empty when the simulations were
// not kept.
struct TLuckBin {
    double Left = 0, Right = 0, Share = 0;
};
std::vector<TLuckBin> LuckHistogram(const TLuckResult& r, int bins);

// Holm's step-down adjustment: each p times the number of hypotheses not yet
// rejected, kept monotone and capped at 1; same order as given.
std::vector<double> HolmAdjust(const std::vector<double>& p);

// P(m matches) for a stake of k distinct numbers against six drawn of 42.
double MatchProbability(int k, int m);

// The table of the command line and the window: captions and a row's texts
// (numbers with the given decimal separator).
const std::vector<std::string>& LuckColumnCaptions();
std::vector<std::string> LuckRowTexts(const TLuckResult& r, char separator);
// "такой результат случайная игра дает в 37% случаев".
std::string LuckSentence(double p, int sims, char separator);

}  // namespace tessara
