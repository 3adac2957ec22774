/*
 * Judges rows of checked stakes in a 6-of-42 lottery against random play, both for the profit and
 * for the count of stakes with three or more matches. Moments gives the exact mean and variance
 * from hypergeometric match probabilities: per-stake variances plus twice the covariance of every
 * pair of stakes on one draw, found through an overlap histogram. Simulate gives each simulation
 * one random draw per played draw, shared by all stakes on it, and counts the simulations that do
 * at least as well. Judge runs both for a row; JudgeAll runs the rows in order and then
 * Holm-adjusts the judged p-values. The rest turns results into table texts and histogram bars.
 */
#include "stakes/luck.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <unordered_map>

#include "base/thread_pool.h"
#include "model/encoding.h"
#include "model/error.h"
#include "stakes/luck_kernels.h"
#include "stakes/ratings.h"
#include "stakes/stake_cost.h"

namespace tessara {

namespace {

constexpr int kNumbers = 42;
constexpr int kDrawn = 6;
constexpr int kMaxK = 12;
// Two workers always, each with its own seed and half of the simulations, so
// that the figures do not depend on the machine or on thread timing.
constexpr int kWorkers = 2;

// Multiplicative binomial: after step i, r equals C(n-k+i, i), so each division is exact. For
// Choose(42, 6) it runs 37, 703, 9139, 91390, 749398, 5245786. Out-of-range arguments give 0, so
// callers need no guards for m above k and similar cases.
uint64_t Choose(int n, int k) {
    if (k < 0 || n < 0 || k > n) return 0;
    uint64_t r = 1;
    for (int i = 1; i <= k; ++i)
        r = r * static_cast<uint64_t>(n - k + i) / static_cast<uint64_t>(i);
    return r;
}

// The number of possible draws (5245786); it is the denominator of every probability here.
const long double kTotal = static_cast<long double>(Choose(kNumbers, kDrawn));

// A bit mixer used to derive each worker's generator seed from seed_ and the worker index.
uint64_t SplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Six distinct numbers of 42 as bits. The modulo's bias is below 1e-17.
uint64_t RandomDraw(std::mt19937_64& rng) {
    // A number that is already taken is drawn again, so the mask always ends with exactly six bits
    // set.
    uint64_t m = 0;
    int k = 0;
    while (k < kDrawn) {
        const uint64_t bit = 1ULL << (rng() % kNumbers);
        if ((m & bit) == 0) {
            m |= bit;
            ++k;
        }
    }
    return m;
}

int Bits(uint64_t m) { return __builtin_popcountll(m); }

// The quantities whose moments are reported: the prize (money units), the
// indicators of 0..6 matches and of three or more.
constexpr int kQuantities = 9;
using TQuantities = std::array<long double, kQuantities>;

// Slot 0 holds the prize in money units, slots 1..7 are one-hot on the match count, and slot 8
// flags three or more. For m = 3, q[4] = 1 and q[8] = 1. Indicator slots square to themselves, so
// their E[q²] equals E[q].
TQuantities QuantitiesOf(const std::array<TMoney, 7>& prize, int m) {
    TQuantities q{};
    q[0] = static_cast<long double>(prize[static_cast<size_t>(m)]) / MoneyScale;
    q[1 + static_cast<size_t>(m)] = 1;
    q[8] = m >= LuckHitMatches ? 1 : 0;
    return q;
}

// The covariance of each quantity between two stakes of k1 and k2 numbers
// with `common` numbers in common, on the same draw: the draw's six numbers
// fall into the four cells (common, only first, only second, neither) by
// the multivariate hypergeometric law.
TQuantities PairCovariance(const std::array<TMoney, 7>& prize, int k1, int k2, int common) {
    // x and y are the two stakes' match counts; i is how many of the drawn numbers fall in the
    // common part, and rest counts the numbers in neither stake. For two identical six-number
    // stakes (common = 6), k1 - common is 0, so only x = y = i has weight, and the covariance
    // equals each stake's variance.
    TQuantities exy{}, ex{}, ey{};
    const int rest = kNumbers - k1 - k2 + common;
    for (int x = 0; x <= std::min(k1, kDrawn); ++x)
        for (int y = 0; y <= std::min(k2, kDrawn); ++y) {
            uint64_t ways = 0;
            for (int i = 0; i <= common; ++i) {
                const int onlyX = x - i, onlyY = y - i, none = kDrawn - onlyX - onlyY - i;
                if (onlyX < 0 || onlyY < 0 || none < 0) continue;
                ways += Choose(common, i) * Choose(k1 - common, onlyX) *
                        Choose(k2 - common, onlyY) * Choose(rest, none);
            }
            // Impossible combinations add nothing to E[XY].
            if (ways == 0) continue;
            const long double p = static_cast<long double>(ways) / kTotal;
            const TQuantities qx = QuantitiesOf(prize, x), qy = QuantitiesOf(prize, y);
            for (int q = 0; q < kQuantities; ++q) exy[q] += p * qx[q] * qy[q];
        }
    // The marginal expectations come from MatchProbability with the same quantities, so that E[XY]
    // - E[X]E[Y] uses consistent terms.
    for (int m = 0; m <= kDrawn; ++m) {
        const TQuantities q1 = QuantitiesOf(prize, m);
        const long double p1 = MatchProbability(k1, m), p2 = MatchProbability(k2, m);
        for (int q = 0; q < kQuantities; ++q) {
            ex[q] += p1 * q1[q];
            ey[q] += p2 * q1[q];
        }
    }
    TQuantities cov{};
    for (int q = 0; q < kQuantities; ++q) cov[q] = exy[q] - ex[q] * ey[q];
    return cov;
}

// Indices of the stakes ordered by draw, and where each draw's run begins.
struct TDrawGroups {
    // Masks are in draw-sorted order; group g spans Starts[g] to Starts[g+1]. No stakes gives
    // Starts = {0} and therefore no groups.
    std::vector<uint64_t> Masks;
    std::vector<size_t> Starts;  // one past the last too
};

// stable_sort keeps the input order inside each draw. For draws 5, 3, 5 the order is 1, 0, 2 and
// Starts is {0, 1, 3}.
TDrawGroups GroupByDraw(const std::vector<TLuckStake>& stakes) {
    std::vector<size_t> order(stakes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return stakes[a].Draw < stakes[b].Draw; });
    TDrawGroups g;
    g.Masks.reserve(stakes.size());
    for (size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || stakes[order[i]].Draw != stakes[order[i - 1]].Draw) g.Starts.push_back(i);
        g.Masks.push_back(stakes[order[i]].Mask);
    }
    g.Starts.push_back(order.size());
    return g;
}

// Half-width of the normal 95% interval for a share; 0 when n is 0. For p = 0.05 and n = 10000 it
// is about 0.0043.
double Margin(double p, int n) { return n > 0 ? 1.96 * std::sqrt(p * (1 - p) / n) : 0; }

std::string Fixed(double v, int decimals, char separator) {
    std::string s = fmt::format("{:.{}f}", v, decimals);
    // A negative value that rounds to all zeros loses its sign, so -0.001 at two decimals prints
    // 0.00, not -0.00.
    if (!s.empty() && s[0] == '-' && s.find_first_of("123456789") == std::string::npos)
        s.erase(0, 1);
    if (separator != '.')
        for (char& c : s)
            if (c == '.') c = separator;
    return s;
}

std::string MoneyText(TMoney v, char separator) {
    return Fixed(static_cast<double>(v) / MoneyScale, 2, separator);
}

}  // namespace

// k outside 0..42 gives 0; m outside 0..6 or above k gives 0 through Choose. For k = 6 and m = 3:
// C(6,3)·C(36,3) = 20·7140 = 142800, divided by 5245786 gives about 0.0272.
double MatchProbability(int k, int m) {
    if (k < 0 || k > kNumbers) return 0;
    return static_cast<double>(
        static_cast<long double>(Choose(k, m) * Choose(kNumbers - k, kDrawn - m)) / kTotal);
}

bool LuckStakeFromRecord(const TStakeRecord& r, TLuckStake& out) {
    // Separators, records without a draw, unchecked records and damaged records are refused.
    if (r.Kind == skSeparator || r.Draw <= 0 || !StakeIsChecked(r) || StakeIsDamaged(r))
        return false;
    const int count = StakeNumberCount(r);
    // Stakes of fewer than six numbers, and match counts outside 0..6 (which would index past
    // prize_), are refused as well.
    if (count < kDrawn || r.Matches.Count < 0 || r.Matches.Count > kDrawn) return false;
    out = TLuckStake{};
    out.Draw = r.Draw;
    // Number n sets bit n-1, the same layout the random draws use.
    for (int i = 0; i < count; ++i) out.Mask |= 1ULL << (r.Numbers.Numbers[i] - 1);
    out.Count = static_cast<int8_t>(count);
    out.Matches = static_cast<int8_t>(r.Matches.Count);
    return true;
}

TLuckStake LuckStakeFromNumbers(int32_t draw, const std::vector<int>& numbers,
                                const uint8_t drawn[6]) {
    TLuckStake s;
    s.Draw = draw;
    // A stake record holds twelve numbers at most; the tables count no more.
    for (int n : numbers)
        if (n >= 1 && n <= kNumbers && Bits(s.Mask) < kMaxK) s.Mask |= 1ULL << (n - 1);
    uint64_t d = 0;
    for (int i = 0; i < kDrawn; ++i)
        if (drawn[i] >= 1 && drawn[i] <= kNumbers) d |= 1ULL << (drawn[i] - 1);
    // Count comes from the list length capped at twelve, while Mask holds only the distinct valid
    // numbers: Moments takes the cost from Count and the probabilities from the bits of Mask.
    s.Count = static_cast<int8_t>(std::min<size_t>(numbers.size(), kMaxK));
    s.Matches = static_cast<int8_t>(Bits(s.Mask & d));
    return s;
}

std::vector<TLuckRow> LuckRowsFromStakes(const TStakesFile& file,
                                         const std::vector<std::string>& names) {
    std::vector<TLuckRow> rows(names.size());
    std::unordered_map<std::string, size_t> index;
    for (size_t i = 0; i < names.size(); ++i) {
        rows[i].Name = names[i];
        // Names are keyed folded to the code page, as the ratings compare comments. With duplicate
        // names, emplace keeps the first, so all matching stakes go to the first row.
        index.emplace(FoldCp1251(Utf8ToCp1251(names[i])), i);
    }
    // With no stakes file, each row is still returned, named and empty, so that Judge reports it.
    if (rows.empty() || !file.HasStakes()) return rows;
    file.ForEach(0, [&](int64_t, const TStakeRecord& r) {
        if (r.Kind == skSeparator || r.Draw <= 0) return true;
        const std::string raw(r.Comment, std::min<size_t>(r.CommentLen, sizeof r.Comment));
        const auto found = index.find(FoldCp1251(raw));
        if (found == index.end()) return true;
        TLuckStake s;
        // A checked record that is still unusable (for example fewer than six numbers) is neither
        // judged nor counted as Unchecked; only unchecked, undamaged records count as waiting.
        if (LuckStakeFromRecord(r, s))
            rows[found->second].Stakes.push_back(s);
        else if (!StakeIsChecked(r) && !StakeIsDamaged(r))
            ++rows[found->second].Unchecked;
        return true;
    });
    return rows;
}

// prize_[m] is the part of a six-number stake's StakeCost that depends on the match count;
// Cost(count) is the part that does not. A stake's profit is Cost(count) + prize_[m], and the same
// prize table serves every count.
TLuckTest::TLuckTest(const TConfigData& config) : config_(config) {
    for (int m = 0; m <= kDrawn; ++m)
        prize_[static_cast<size_t>(m)] =
            StakeCost(config_, kDrawn, m) - StakeCost(config_, kDrawn, -1);
}

TMoney TLuckTest::Cost(int count) const { return StakeCost(config_, count, -1); }

TLuckMoments TLuckTest::Moments(const std::vector<TLuckStake>& stakes) const {
    TQuantities mean{}, var{};
    long double cost = 0;
    for (const TLuckStake& s : stakes) {
        // Probabilities use the mask's distinct numbers; the cost uses Count. The cost is a
        // constant, so it shifts the mean but adds no variance.
        const int k = Bits(s.Mask);
        cost += static_cast<long double>(Cost(s.Count)) / MoneyScale;
        TQuantities e{}, e2{};
        for (int m = 0; m <= kDrawn; ++m) {
            const long double p = MatchProbability(k, m);
            if (p == 0) continue;
            const TQuantities q = QuantitiesOf(prize_, m);
            for (int i = 0; i < kQuantities; ++i) {
                e[i] += p * q[i];
                e2[i] += p * q[i] * q[i];
            }
        }
        for (int i = 0; i < kQuantities; ++i) {
            mean[i] += e[i];
            // Each stake's own variance is E[q²] - E[q]².
            var[i] += e2[i] - e[i] * e[i];
        }
    }
    // Stakes on one draw: twice the covariance of every pair, by the pair's
    // sizes and common numbers.
    const TDrawGroups groups = GroupByDraw(stakes);
    // A 13×13×13 histogram on the heap, zeroed by make_unique; the kernel only increments it, so
    // it gathers the pairs of all draws.
    const auto hist = std::make_unique<int64_t[][13][13]>(13);
    int64_t(*h)[13][13] = hist.get();
    // Only pairs inside one draw are counted: stakes on different draws are independent, so their
    // covariance is zero.
    for (size_t g = 0; g + 1 < groups.Starts.size(); ++g)
        luck::CountPairOverlaps(groups.Masks.data() + groups.Starts[g],
                                groups.Starts[g + 1] - groups.Starts[g], h);
    // k2 starts at k1 to match the histogram's k1 <= k2 cells, and c cannot exceed the smaller
    // size.
    for (int k1 = 0; k1 <= kMaxK; ++k1)
        for (int k2 = k1; k2 <= kMaxK; ++k2)
            for (int c = 0; c <= k1; ++c) {
                const int64_t pairs = h[k1][k2][c];
                if (pairs == 0) continue;
                const TQuantities cov = PairCovariance(prize_, k1, k2, c);
                for (int i = 0; i < kQuantities; ++i)
                    var[i] += 2 * static_cast<long double>(pairs) * cov[i];
            }
    // Rounding can leave a slightly negative variance; it is reported as zero deviation.
    auto sd = [](long double v) { return v > 0 ? static_cast<double>(std::sqrt(v)) : 0.0; };
    TLuckMoments r;
    r.Expected = static_cast<double>(cost + mean[0]);
    r.Sigma = sd(var[0]);
    for (int m = 0; m <= kDrawn; ++m) {
        r.ExpectedHits[static_cast<size_t>(m)] =
            static_cast<double>(mean[1 + static_cast<size_t>(m)]);
        r.SigmaHits[static_cast<size_t>(m)] = sd(var[1 + static_cast<size_t>(m)]);
    }
    r.Expected3 = static_cast<double>(mean[8]);
    r.Sigma3 = sd(var[8]);
    return r;
}

void TLuckTest::Simulate(const std::vector<TLuckStake>& stakes, TLuckResult& r) const {
    const TDrawGroups groups = GroupByDraw(stakes);
    r.Draws = static_cast<int>(groups.Starts.size() - 1);
    // The simulation count is clamped to 1..LuckMaxSims, so n is never zero in the divisions
    // below.
    const int n = std::clamp(sims_, 1, LuckMaxSims);
    std::vector<int64_t> sums(static_cast<size_t>(n), 0);
    std::vector<int32_t> hits(static_cast<size_t>(n), 0);
    std::atomic<bool> stopped{false};
    auto work = [&](int w) {
        // Each worker owns a disjoint slice of sums and hits, so no locking is needed. For n =
        // 10001 the slices are 0..5000 and 5000..10001.
        const size_t lo = static_cast<size_t>(n) * static_cast<size_t>(w) / kWorkers;
        const size_t hi = static_cast<size_t>(n) * static_cast<size_t>(w + 1) / kWorkers;
        // The seed depends only on seed_ and the worker index, never on timing, so a seed
        // reproduces the same figures.
        std::mt19937_64 rng(SplitMix(seed_ * kWorkers + static_cast<uint64_t>(w)));
        std::vector<uint64_t> draws(hi - lo);
        // Each draw group gets one fresh random draw per simulation, shared by all of its stakes,
        // which keeps their dependence.
        for (size_t g = 0; g + 1 < groups.Starts.size(); ++g) {
            // Cancellation is polled once per draw; the shared stopped flag makes the other worker
            // stop at its next draw too.
            if ((cancel_ && cancel_->load(std::memory_order_relaxed)) || stopped.load()) {
                stopped = true;
                return;
            }
            for (uint64_t& d : draws) d = RandomDraw(rng);
            // Four stakes per pass: the simulations' sums are read and
            // written a quarter as often.
            size_t s = groups.Starts[g];
            // Blocks of four go to the four-stake kernel; any remainder of one to three stakes
            // goes through the single kernel.
            for (; s + 4 <= groups.Starts[g + 1]; s += 4)
                luck::AddFourStakesToSims(draws.data(), draws.size(), groups.Masks.data() + s,
                                          prize_.data(), sums.data() + lo, hits.data() + lo);
            for (; s < groups.Starts[g + 1]; ++s)
                luck::AddStakeToSims(draws.data(), draws.size(), groups.Masks[s], prize_.data(),
                                     sums.data() + lo, hits.data() + lo);
        }
    };
    TThreadPool::Shared().ForEach(kWorkers, work);
    if (stopped) {
        r.Message = MsgLuckCancelled;
        return;
    }

    // The sums hold prize parts only, so the observed prize part is compared with them directly;
    // the cost part is the same in every simulation.
    TMoney cost = 0, observedPrize = 0;
    for (const TLuckStake& s : stakes) {
        cost += Cost(s.Count);
        observedPrize += prize_[static_cast<size_t>(s.Matches)];
    }
    int64_t atLeast = 0, atLeast3 = 0;
    for (size_t i = 0; i < sums.size(); ++i) {
        // Ties count as doing at least as well. P can still be 0 when no simulation reaches the
        // observed prize.
        atLeast += sums[i] >= observedPrize ? 1 : 0;
        // r.Hits3 must already be filled in, which Judge does before calling Simulate.
        atLeast3 += hits[i] >= r.Hits3 ? 1 : 0;
    }
    r.Sims = n;
    r.P = static_cast<double>(atLeast) / n;
    r.P3 = static_cast<double>(atLeast3) / n;
    r.PMargin = Margin(r.P, n);
    r.P3Margin = Margin(r.P3, n);
    // AdjustedP equals P until JudgeAll replaces it across all rows.
    r.AdjustedP = r.P;
    if (keep_) {
        r.Simulated.resize(sums.size());
        // Kept profits add the cost back and are sorted ascending, as LuckHistogram expects.
        for (size_t i = 0; i < sums.size(); ++i) r.Simulated[i] = cost + sums[i];
        std::sort(r.Simulated.begin(), r.Simulated.end());
    }
}

TLuckResult TLuckTest::Judge(const TLuckRow& row) const {
    TLuckResult r;
    r.Name = row.Name;
    r.Stakes = static_cast<int64_t>(row.Stakes.size());
    // An empty row gets a message, and so does not count as Judged(); if stakes are still waiting,
    // that message says so.
    if (row.Stakes.empty()) {
        r.Message = row.Unchecked > 0 ? MsgLuckUnchecked : MsgLuckNoStakes;
        return r;
    }
    for (const TLuckStake& s : row.Stakes) {
        r.Observed += Cost(s.Count) + prize_[static_cast<size_t>(s.Matches)];
        ++r.Hits[static_cast<size_t>(s.Matches)];
        r.Hits3 += s.Matches >= LuckHitMatches ? 1 : 0;
    }
    r.Exact = Moments(row.Stakes);
    const double observed = static_cast<double>(r.Observed) / MoneyScale;
    // A deviation below a thousandth of a kopeck is rounding: the profit
    // cannot vary (an empty prize table).
    r.Z = r.Exact.Sigma > 1e-7 ? (observed - r.Exact.Expected) / r.Exact.Sigma : 0;
    Simulate(row.Stakes, r);
    return r;
}

std::vector<TLuckResult> TLuckTest::JudgeAll(const std::vector<TLuckRow>& rows,
                                             const std::function<void(size_t)>& done) const {
    std::vector<TLuckResult> results;
    results.reserve(rows.size());
    for (const TLuckRow& row : rows) {
        // A cancelled request ends here: what is left is not worth judging.
        if (cancel_ && cancel_->load()) break;
        results.push_back(Judge(row));
        if (done) done(results.size());
    }
    std::vector<double> p;
    for (const TLuckResult& r : results)
        if (r.Judged()) p.push_back(r.P);
    // Holm runs over the judged rows only; i walks the adjusted values in the same order they were
    // gathered.
    const std::vector<double> adjusted = HolmAdjust(p);
    size_t i = 0;
    for (TLuckResult& r : results)
        if (r.Judged()) r.AdjustedP = adjusted[i++];
    return results;
}

std::vector<TLuckBin> LuckHistogram(const TLuckResult& r, int bins) {
    std::vector<TLuckBin> out;
    if (r.Simulated.empty() || bins < 1) return out;
    const auto& v = r.Simulated;  // ascending
    const double share = 100.0 / static_cast<double>(v.size());
    const auto money = [](TMoney m) { return static_cast<double>(m) / MoneyScale; };
    // The upper edge is the larger of the observed profit and the 99th-percentile element; with
    // 10000 simulations that is index 9999·99/100 = 9899.
    const TMoney cut = std::max(r.Observed, v[(v.size() - 1) * 99 / 100]);
    std::vector<std::pair<TMoney, size_t>> distinct;
    // Distinct values are collected only until there are more than bins of them, which is enough
    // to choose between the two layouts.
    for (TMoney x : v) {
        if (!distinct.empty() && distinct.back().first == x)
            ++distinct.back().second;
        else
            distinct.push_back({x, 1});
        if (distinct.size() > static_cast<size_t>(bins)) break;
    }
    const double lo = money(v.front());
    if (distinct.size() <= static_cast<size_t>(bins)) {
        // Narrow bars centred on each value, span/(2·bins) wide. Span is at least one money unit,
        // so one repeated value still gets a bar; with 20 bins and a span of 50 each bar is 1.25
        // wide.
        const double span = std::max(money(v.back()) - lo, 1.0);
        const double half = span / (4.0 * bins);
        for (const auto& [x, n] : distinct)
            out.push_back({money(x) - half, money(x) + half, share * static_cast<double>(n)});
        return out;
    }
    const double hi = money(cut);
    // All mass at or below the smallest value: one zero-width bar holding everything.
    if (hi <= lo) return {{lo, lo, 100.0}};
    const double width = (hi - lo) / bins;
    out.resize(static_cast<size_t>(bins));
    for (int i = 0; i < bins; ++i) {
        out[static_cast<size_t>(i)].Left = lo + width * i;
        out[static_cast<size_t>(i)].Right = lo + width * (i + 1);
    }
    for (TMoney x : v) {
        // Values beyond the cut land in the last bin through the min, and the smallest value sits
        // at the left edge of the first.
        const int bin = std::min(bins - 1, static_cast<int>((money(x) - lo) / width));
        out[static_cast<size_t>(bin)].Share += share;
    }
    return out;
}

std::vector<double> HolmAdjust(const std::vector<double>& p) {
    const size_t m = p.size();
    std::vector<size_t> order(m);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return p[a] < p[b]; });
    std::vector<double> adjusted(m);
    double running = 0;
    for (size_t i = 0; i < m; ++i) {
        // The sorted p-values are scaled by the hypotheses remaining and kept non-decreasing. For
        // {0.01, 0.04, 0.03}: 3·0.01 = 0.03, 2·0.03 = 0.06, max(0.06, 0.04) = 0.06, so the result
        // is {0.03, 0.06, 0.06}. Empty input gives empty output.
        running = std::max(running, std::min(1.0, static_cast<double>(m - i) * p[order[i]]));
        adjusted[order[i]] = running;
    }
    return adjusted;
}

const std::vector<std::string>& LuckColumnCaptions() {
    static const std::vector<std::string> captions = {
        "Комментарий", "Ставок",   "Профит",      "Ожидаемый профит", "σ",      "z",    "p",
        "± p",         "p (Холм)", "Ставок с 3+", "Ожидается с 3+",   "p (3+)", "Вывод"};
    return captions;
}

std::string LuckSentence(double p, int sims, char separator) {
    const double pct = p * 100;
    // No simulation reached the result, so the sentence gives the resolution bound 100/sims
    // percent; for 10000 simulations that is 0.01 at two decimals.
    if (p <= 0)
        return "такой результат случайная игра дает менее чем в " +
               Fixed(100.0 / std::max(sims, 1), sims > 1000 ? 2 : 1, separator) + "% случаев";
    // The thresholds keep a nonzero share from printing as zero after rounding: 37.2 shows as 37,
    // 0.5 as 0.5, and 0.05 as 0.05.
    const int decimals = pct >= 0.95 ? 0 : pct >= 0.095 ? 1 : 2;
    return "такой результат случайная игра дает в " + Fixed(pct, decimals, separator) + "% случаев";
}

std::vector<std::string> LuckRowTexts(const TLuckResult& r, char sep) {
    std::vector<std::string> t(LuckColumnCaptions().size());
    t[0] = r.Name;
    t[1] = std::to_string(r.Stakes);
    // An unjudged row shows only its name, its stake count and its message in the last column.
    if (!r.Judged()) {
        t.back() = r.Message;
        return t;
    }
    t[2] = MoneyText(r.Observed, sep);
    t[3] = Fixed(r.Exact.Expected, 2, sep);
    t[4] = Fixed(r.Exact.Sigma, 2, sep);
    t[5] = Fixed(r.Z, 2, sep);
    t[6] = Fixed(r.P, 4, sep);
    t[7] = Fixed(r.PMargin, 4, sep);
    t[8] = Fixed(r.AdjustedP, 4, sep);
    t[9] = std::to_string(r.Hits3);
    t[10] = Fixed(r.Exact.Expected3, 2, sep);
    t[11] = Fixed(r.P3, 4, sep);
    t[12] = LuckSentence(r.P, r.Sims, sep);
    return t;
}

}  // namespace tessara
