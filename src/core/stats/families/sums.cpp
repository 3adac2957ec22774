/*
 * Statistics over the sum of a draw's numbers: the plain, even-only and prime-only sums; whether
 * the sum lies in one of three nested bands; the change and direction of the sum from one draw to
 * the next; and a count of triples where one number is the sum of two others. Each class records
 * key rows for archive draws through AddValues or AddDrawRowValues. It then tests candidate
 * combinations against the selected rows in three ways that check the same condition: CombMatches
 * for one combination, FilterCombs for a batch through a table built once per possible value, and
 * CombCodes with WantedCodes, which turn combinations into small integer codes and the selection
 * into flags indexed by those codes. The range-change and trend stats call LoadDraws for refIndex
 * before reading RefDraw's sum. The TStatClass records at the end tie codes, captions and
 * factories to these classes.
 */
#include "stats/families/sums.h"

#include <algorithm>

#include "model/format.h"
#include "model/game.h"
#include "stats/families/numbers.h"

namespace tessara {

namespace {

// A caption with three integer places. SumRangesCaption fills them from a band's CaptionArgs, and
// TstSumRanges also uses this text as its caption format.
constexpr const char* kSumRangesCaption = "Сумма тиража: диапазон %d (%d/%d)";

// Each band is narrower than the one before by 8 at both ends: 87..171, 95..163 and 103..155.
// SumBand maps parameters 1..3 to them in this order, and InBand treats both bounds as inclusive.
constexpr TSumBand kBands[3] = {{87, 171, {1, 1, 3}}, {95, 163, {2, 1, 2}}, {103, 155, {3, 2, 3}}};

// The total of BallsInDraw bytes stays below BallsInDraw × 256, which is the size of every sum
// lookup table and code range in this file.
int Sum(const uint8_t* n) {
    int s = 0;
    for (int i = 0; i < BallsInDraw; ++i) s += n[i];
    return s;
}
// Numbers that IsEvenNumber rejects add 0, so a draw with none of them sums to 0; SumPrime below
// works the same way with IsPrimeNumber.
int SumEven(const uint8_t* n) {
    int s = 0;
    for (int i = 0; i < BallsInDraw; ++i) s += IsEvenNumber(n[i]) ? n[i] : 0;
    return s;
}
int SumPrime(const uint8_t* n) {
    int s = 0;
    for (int i = 0; i < BallsInDraw; ++i) s += IsPrimeNumber(n[i]) ? n[i] : 0;
    return s;
}
// Maps any difference to -1, 0 or 1, so that Sign + 1 can index the three-entry flag tables of
// StSumTrend.
int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// A plain sum in the first 32-bit half of the key.
template <int (*F)(const uint8_t*), bool Prefill>
class StPlainSum : public TCustomGraphStat {
  public:
    using TCustomGraphStat::TCustomGraphStat;
    // Only the StPlainSum<Sum, true> instantiation pre-fills one empty row for every sum from
    // MinSum to MaxSum, so sums never drawn still get a row. The even and prime variants list only
    // the sums that occurred.
    void FillAllValues(int, TStatDrawArray& rows) override {
        if (Prefill)
            for (int s = MinSum; s <= MaxSum; ++s) AddEmpty(rows, MakeIntKey(s));
    }
    // A combination matches when some selected row holds its value in the first key half as the
    // word pair (value, 0), which is the layout AddValues writes through MakeIntKey.
    bool CombMatches(const TCombination& c, const TStatDrawArray& sel, int, bool, bool) override {
        return RowsHaveWordPair(sel, static_cast<uint16_t>(F(c.n)), 0);
    }
    int32_t GraphValue(const TCombination& c, int, bool, int) override { return F(c.n); }
    // The selection is checked once for each possible value, not once per combination, and the
    // threaded filter only indexes the table. F(c.n) cannot reach the end of the table because
    // each of the BallsInDraw bytes is at most 255.
    int64_t FilterCombs(const TCombination* src, int64_t n, TCombination* dst,
                        const TStatDrawArray& sel, int, bool, bool exclude) override {
        // Sums of six bytes stay below 6 x 256.
        std::vector<uint8_t> wanted(BallsInDraw * 256, 0);
        for (size_t v = 0; v < wanted.size(); ++v)
            wanted[v] = RowsHaveWordPair(sel, static_cast<uint16_t>(v), 0);
        return FilterWithThreads(src, n, dst, exclude, [&](const TCombination& c) {
            return wanted[static_cast<size_t>(F(c.n))];
        });
    }
    // The codes are the values themselves. CombCodes writes them, and WantedCodes flags per code
    // whether a selected row carries that value, so a caller can pair the two by indexing. The
    // uint16_t cast loses nothing because every value is below CodeCount.
    int CodeCount() const override { return BallsInDraw * 256; }
    void CombCodes(const TCombination* src, int64_t n, uint16_t* codes) const override {
        for (int64_t i = 0; i < n; ++i) codes[i] = static_cast<uint16_t>(F(src[i].n));
    }
    void WantedCodes(const TStatDrawArray& sel, int, bool, uint8_t* wanted) override {
        for (int v = 0; v < CodeCount(); ++v)
            wanted[v] = RowsHaveWordPair(sel, static_cast<uint16_t>(v), 0);
    }

  protected:
    // Each draw adds exactly one key, with its value as an integer in the first half. track is
    // passed through to Emit unchanged.
    void AddValues(const uint8_t* n, TStatDrawArray& rows, bool track) override {
        Emit(rows, MakeIntKey(F(n)), track);
    }
};

// Only two rows exist: key word 0 is 1 when the draw's sum lies inside the band chosen by Param,
// and 0 otherwise.
class StSumRanges : public TCustomGraphStat {
  public:
    using TCustomGraphStat::TCustomGraphStat;
    // SumBand clamps Param, so 0 reads band 1 and 5 reads band 3.
    const TSumBand& Band() const { return SumBand(Param); }
    // Both bounds are inclusive: with band 1, a sum of 171 gives 1 and a sum of 172 gives 0.
    int InBand(const uint8_t* n) const {
        const int s = Sum(n);
        return s >= Band().Low && s <= Band().High ? 1 : 0;
    }
    // The band row shows its bounds, for example "95-163" for band 2; row 0 gets the fixed text.
    std::string ValueToText(const TStatDraw& row) const override {
        if (row.Key.w[0] == 1)
            return FormatTemplate("%d-%d", {int64_t{Band().Low}, int64_t{Band().High}});
        return "Остальные";
    }
    // Both rows are listed even when no draw fell into one of them.
    void FillAllValues(int, TStatDrawArray& rows) override {
        AddEmpty(rows, MakeKey(0));
        AddEmpty(rows, MakeKey(1));
    }
    // When the band row is not selected, including an empty selection, every out-of-band
    // combination matches.
    bool CombMatches(const TCombination& c, const TStatDrawArray& sel, int, bool, bool) override {
        // Selecting the band row wins over selecting the rest.
        return RowsHaveWord(sel, 1, 1) ? InBand(c.n) == 1 : InBand(c.n) == 0;
    }
    int32_t GraphValue(const TCombination& c, int, bool, int) override { return InBand(c.n); }
    int64_t FilterCombs(const TCombination* src, int64_t n, TCombination* dst,
                        const TStatDrawArray& sel, int, bool, bool exclude) override {
        // The same choice as in CombMatches, so the filter, the codes and single matching agree.
        const int want = RowsHaveWord(sel, 1, 1) ? 1 : 0;
        return FilterWithThreads(src, n, dst, exclude,
                                 [&](const TCombination& c) { return InBand(c.n) == want; });
    }
    int CodeCount() const override { return 2; }
    void CombCodes(const TCombination* src, int64_t n, uint16_t* codes) const override {
        for (int64_t i = 0; i < n; ++i) codes[i] = static_cast<uint16_t>(InBand(src[i].n));
    }
    // Exactly one of the two flags is set.
    void WantedCodes(const TStatDrawArray& sel, int, bool, uint8_t* wanted) override {
        const int want = RowsHaveWord(sel, 1, 1) ? 1 : 0;
        wanted[0] = want == 0;
        wanted[1] = want == 1;
    }

  protected:
    void AddValues(const uint8_t* n, TStatDrawArray& rows, bool track) override {
        Emit(rows, MakeKey(static_cast<uint16_t>(InBand(n))), track);
    }
};

// SumBand clamps an out-of-range band the same way before its CaptionArgs fill the three places.
std::string SumRangesCaption(int band) {
    const TSumBand& b = SumBand(band);
    return FormatTemplate(kSumRangesCaption, {int64_t{b.CaptionArgs[0]}, int64_t{b.CaptionArgs[1]},
                                              int64_t{b.CaptionArgs[2]}});
}

// The members conditioned on the previous draw: for archive draw i, prev is
// the sum of draw i - 1, cur that of draw i, ref that of the reference draw.
class StSumChange : public TCustomGraphStat {
  public:
    using TCustomGraphStat::TCustomGraphStat;
    // a is the earlier draw's sum and b the sum that followed. The change is shown with at least
    // two digits: a=140 and b=131 give "- 09 : 140 - 09 = 131", and equal sums take the "+00"
    // branch.
    std::string ValueToText(const TStatDraw& row) const override {
        const int64_t a = row.Key.i[0], b = row.Key.i[1];
        // Both places of the change show two digits: "+05 : 130 + 05 = 135".
        if (b < a) return FormatTemplate("- %0:.2d : %1:d - %0:.2d = %2:d", {a - b, a, b});
        return FormatTemplate("+%0:.2d : %1:d + %0:.2d = %2:d", {b - a, a, b});
    }
    // Only the key's second integer, the sum that followed, is compared. A selected row (130, 135)
    // therefore matches any combination summing to 135.
    bool CombMatches(const TCombination& c, const TStatDrawArray& sel, int, bool, bool) override {
        return RowsHaveInt(sel, 2, Sum(c.n));
    }
    int64_t FilterCombs(const TCombination* src, int64_t n, TCombination* dst,
                        const TStatDrawArray& sel, int, bool, bool exclude) override {
        std::vector<uint8_t> wanted(BallsInDraw * 256, 0);
        for (size_t v = 0; v < wanted.size(); ++v)
            wanted[v] = RowsHaveInt(sel, 2, static_cast<int32_t>(v));
        return FilterWithThreads(src, n, dst, exclude, [&](const TCombination& c) {
            return wanted[static_cast<size_t>(Sum(c.n))];
        });
    }
    int CodeCount() const override { return BallsInDraw * 256; }
    void CombCodes(const TCombination* src, int64_t n, uint16_t* codes) const override {
        for (int64_t i = 0; i < n; ++i) codes[i] = static_cast<uint16_t>(Sum(src[i].n));
    }
    void WantedCodes(const TStatDrawArray& sel, int, bool, uint8_t* wanted) override {
        for (int v = 0; v < CodeCount(); ++v) wanted[v] = RowsHaveInt(sel, 2, v);
    }
    // The combination's sum minus that of the draw before drawIndex, read unsorted: 135 after 130
    // gives 5.
    int32_t GraphValue(const TCombination& c, int drawIndex, bool, int) override {
        return Sum(c.n) - Sum(GetDraw(drawIndex - 1, false).Numbers);
    }

  protected:
    // Only archive draws whose predecessor has exactly the reference draw's sum contribute, each
    // as (predecessor sum, own sum). With a reference sum of 130, a draw i-1 summing to 130
    // followed by a draw i summing to 135 gives the row (130, 135). Sums do not depend on order,
    // so the draws are read unsorted.
    void AddDrawRowValues(int drawIndex, int, bool, TStatDrawArray& rows) override {
        const int prev = Sum(GetDraw(drawIndex - 1, false).Numbers);
        if (prev == Sum(RefDraw.Numbers)) Emit(rows, MakeIntKey(prev, Sum(Draw.Numbers)), true);
    }
};

// The rows hold only the change of the sum, not its starting point, and they are gathered from
// predecessors near the reference sum rather than equal to it.
class StSumChangeSome : public TCustomStat {
  public:
    using TCustomStat::TCustomStat;
    // -7 gives "- 07", 12 gives "+12" and 0 gives "+00".
    std::string ValueToText(const TStatDraw& row) const override {
        const int64_t v = row.Key.i[0];
        if (v < 0) return FormatTemplate("- %0:.2d", {-v});
        return FormatTemplate("+%0:.2d", {v});
    }
    // LoadDraws with refIndex at both ends sets RefDraw before its sum is read. The combination
    // matches when its sum minus the reference sum equals a selected change.
    bool CombMatches(const TCombination& c, const TStatDrawArray& sel, int refIndex, bool sorted,
                     bool) override {
        LoadDraws(refIndex, refIndex, sorted);
        return RowsHaveInt(sel, 1, Sum(c.n) - Sum(RefDraw.Numbers));
    }
    // The table is indexed by sum, but each entry tests the change sum - ref: with ref 130, entry
    // 142 holds whether the change +12 is selected.
    int64_t FilterCombs(const TCombination* src, int64_t n, TCombination* dst,
                        const TStatDrawArray& sel, int refIndex, bool sorted,
                        bool exclude) override {
        LoadDraws(refIndex, refIndex, sorted);
        const int ref = Sum(RefDraw.Numbers);
        std::vector<uint8_t> wanted(BallsInDraw * 256, 0);
        for (size_t v = 0; v < wanted.size(); ++v)
            wanted[v] = RowsHaveInt(sel, 1, static_cast<int32_t>(v) - ref);
        return FilterWithThreads(src, n, dst, exclude, [&](const TCombination& c) {
            return wanted[static_cast<size_t>(Sum(c.n))];
        });
    }
    // The codes are plain sums and do not depend on the reference. WantedCodes folds the reference
    // offset into the flags, so codes must be paired with flags computed for the same refIndex.
    int CodeCount() const override { return BallsInDraw * 256; }
    void CombCodes(const TCombination* src, int64_t n, uint16_t* codes) const override {
        for (int64_t i = 0; i < n; ++i) codes[i] = static_cast<uint16_t>(Sum(src[i].n));
    }
    void WantedCodes(const TStatDrawArray& sel, int refIndex, bool sorted,
                     uint8_t* wanted) override {
        LoadDraws(refIndex, refIndex, sorted);
        const int ref = Sum(RefDraw.Numbers);
        for (int v = 0; v < CodeCount(); ++v) wanted[v] = RowsHaveInt(sel, 1, v - ref);
    }

  protected:
    // A predecessor is accepted when its sum lies within SumStep of the reference sum on either
    // side; the change from predecessor to draw is then recorded. With reference 130, predecessor
    // 128 and draw 140, +12 is recorded whenever SumStep is at least 2.
    void AddDrawRowValues(int drawIndex, int, bool, TStatDrawArray& rows) override {
        const int prev = Sum(GetDraw(drawIndex - 1, false).Numbers);
        const int ref = Sum(RefDraw.Numbers);
        if (prev - SumStep <= ref && ref <= prev + SumStep)
            Emit(rows, MakeIntKey(Sum(Draw.Numbers) - prev), true);
    }
};

class StSumTrend : public TCustomGraphStat {
  public:
    using TCustomGraphStat::TCustomGraphStat;
    std::string ValueToText(const TStatDraw& row) const override {
        return row.Key.i[0] == 0 ? "=" : row.Key.i[0] > 0 ? "+" : "-";
    }
    // All three directions get a row even when unseen.
    void FillAllValues(int, TStatDrawArray& rows) override {
        AddEmpty(rows, MakeIntKey(0));
        AddEmpty(rows, MakeIntKey(1));
        AddEmpty(rows, MakeIntKey(-1));
    }
    bool CombMatches(const TCombination& c, const TStatDrawArray& sel, int refIndex, bool sorted,
                     bool) override {
        LoadDraws(refIndex, refIndex, sorted);
        return RowsHaveInt(sel, 1, Sign(Sum(c.n) - Sum(RefDraw.Numbers)));
    }
    // wanted[Sign + 1]: a sum below ref reads slot 0 (row -1), an equal sum slot 1 and a larger
    // sum slot 2.
    int64_t FilterCombs(const TCombination* src, int64_t n, TCombination* dst,
                        const TStatDrawArray& sel, int refIndex, bool sorted,
                        bool exclude) override {
        LoadDraws(refIndex, refIndex, sorted);
        const int ref = Sum(RefDraw.Numbers);
        const bool wanted[3] = {RowsHaveInt(sel, 1, -1), RowsHaveInt(sel, 1, 0),
                                RowsHaveInt(sel, 1, 1)};
        return FilterWithThreads(src, n, dst, exclude, [&](const TCombination& c) {
            return wanted[Sign(Sum(c.n) - ref) + 1];
        });
    }
    // The codes are sums; WantedCodes turns each code into a direction against the reference. With
    // ref 130, code 129 takes the "-" flag, 130 the "=" flag and 131 the "+" flag.
    int CodeCount() const override { return BallsInDraw * 256; }
    void CombCodes(const TCombination* src, int64_t n, uint16_t* codes) const override {
        for (int64_t i = 0; i < n; ++i) codes[i] = static_cast<uint16_t>(Sum(src[i].n));
    }
    void WantedCodes(const TStatDrawArray& sel, int refIndex, bool sorted,
                     uint8_t* wanted) override {
        LoadDraws(refIndex, refIndex, sorted);
        const int ref = Sum(RefDraw.Numbers);
        const bool want[3] = {RowsHaveInt(sel, 1, -1), RowsHaveInt(sel, 1, 0),
                              RowsHaveInt(sel, 1, 1)};
        for (int v = 0; v < CodeCount(); ++v) wanted[v] = want[Sign(v - ref) + 1];
    }
    // The graph direction is taken against the draw before drawIndex, not against the reference.
    int32_t GraphValue(const TCombination& c, int drawIndex, bool, int) override {
        return Sign(Sum(c.n) - Sum(GetDraw(drawIndex - 1, false).Numbers));
    }

  protected:
    // As in StSumChange, the predecessor must have exactly the reference sum; here only the
    // direction of the following sum is recorded.
    void AddDrawRowValues(int drawIndex, int, bool, TStatDrawArray& rows) override {
        const int prev = Sum(GetDraw(drawIndex - 1, false).Numbers);
        if (prev == Sum(RefDraw.Numbers))
            Emit(rows, MakeIntKey(Sign(Sum(Draw.Numbers) - prev)), true);
    }
};

// Triples of positions where one number is the sum of two others.
int SumOfTwoCount(const uint8_t* n) {
    int count = 0;
    // j < k counts each pair once, and i != j, k stops a number from being paired with itself.
    // {1,2,3,4,5,6} gives 6 (3=1+2, 4=1+3, 5=1+4=2+3, 6=1+5=2+4). Equal values count too: six
    // zeros give 6 × 10 = 60.
    for (int i = 0; i < BallsInDraw; ++i)
        for (int j = 0; j < BallsInDraw; ++j)
            for (int k = j + 1; k < BallsInDraw; ++k)
                if (i != j && i != k && n[j] + n[k] == n[i]) ++count;
    return count;
}

class StSum2To3 : public TCustomGraphStat {
  public:
    using TCustomGraphStat::TCustomGraphStat;
    bool CombMatches(const TCombination& c, const TStatDrawArray& sel, int, bool, bool) override {
        return RowsHaveWord(sel, 1, static_cast<uint16_t>(SumOfTwoCount(c.n)));
    }
    int32_t GraphValue(const TCombination& c, int, bool, int) override {
        return SumOfTwoCount(c.n);
    }
    int64_t FilterCombs(const TCombination* src, int64_t n, TCombination* dst,
                        const TStatDrawArray& sel, int, bool, bool exclude) override {
        // Counts of 64 or more have no table slot, and the k < 64 guard treats them as unselected.
        bool wanted[64] = {};  // at most 6 x 15 triples, far fewer in practice
        for (int k = 0; k < 64; ++k) wanted[k] = RowsHaveWord(sel, 1, static_cast<uint16_t>(k));
        return FilterWithThreads(src, n, dst, exclude, [&](const TCombination& c) {
            const int k = SumOfTwoCount(c.n);
            return k < 64 && wanted[k];
        });
    }
    // WantedCodes leaves codes 64..90 always unflagged.
    int CodeCount() const override { return 91; }  // 6 x 15 triples at most
    // Each code runs the nested position loop, while the sum stats need only one pass.
    bool CodesCostly() const override { return true; }
    void CombCodes(const TCombination* src, int64_t n, uint16_t* codes) const override {
        for (int64_t i = 0; i < n; ++i) codes[i] = static_cast<uint16_t>(SumOfTwoCount(src[i].n));
    }
    void WantedCodes(const TStatDrawArray& sel, int, bool, uint8_t* wanted) override {
        for (int k = 0; k < CodeCount(); ++k)
            wanted[k] = k < 64 && RowsHaveWord(sel, 1, static_cast<uint16_t>(k));
    }

  protected:
    void AddValues(const uint8_t* n, TStatDrawArray& rows, bool track) override {
        Emit(rows, MakeKey(static_cast<uint16_t>(SumOfTwoCount(n))), track);
    }
};

// The SUM%d class takes parameters 1 to 3, one per band, whatever the list.
std::pair<int, int> BandRange(const TStatList&) { return {1, 3}; }

}  // namespace

// The clamp keeps the index inside kBands: band 0 reads kBands[0] and band 9 reads kBands[2].
const TSumBand& SumBand(int band) { return kBands[std::clamp(band, 1, 3) - 1]; }

// The only class built on StPlainSum<Sum, true>, so the only sum class with pre-filled rows.
const TStatClass TstSumValues{"TstSumValues",
                              "SUMS",
                              "Сумма тиража: все значения",
                              nullptr,
                              1,
                              sfNorm,
                              true,
                              false,
                              true,
                              true,
                              true,
                              nullptr,
                              nullptr,
                              MakeStat<StPlainSum<Sum, true>>};
// Parametrised by band through BandRange; SumRangesCaption builds each band's caption.
const TStatClass TstSumRanges{"TstSumRanges",
                              "SUM%d",
                              kSumRangesCaption,
                              nullptr,
                              1,
                              sfNorm,
                              true,
                              true,
                              false,
                              true,
                              true,
                              BandRange,
                              SumRangesCaption,
                              MakeStat<StSumRanges>};
// The three change classes (SUMC, SUMV, SUMT) carry sfRefDraw and read RefDraw when gathering
// rows.
const TStatClass TstSumChange{"TstSumChange",
                              "SUMC",
                              "Сумма тиража: изменения (точно)",
                              nullptr,
                              1,
                              sfRefDraw,
                              true,
                              false,
                              false,
                              true,
                              true,
                              nullptr,
                              nullptr,
                              MakeStat<StSumChange>};
const TStatClass TstSumChangeSome{"TstSumChangeSome",
                                  "SUMV",
                                  "Сумма тиража: изменения (диапазон)",
                                  nullptr,
                                  1,
                                  sfRefDraw,
                                  false,
                                  false,
                                  false,
                                  true,
                                  true,
                                  nullptr,
                                  nullptr,
                                  MakeStat<StSumChangeSome>};
const TStatClass TstSumTrend{"TstSumTrend",
                             "SUMT",
                             "Сумма тиража: направление изменения",
                             nullptr,
                             1,
                             sfRefDraw,
                             true,
                             false,
                             false,
                             true,
                             true,
                             nullptr,
                             nullptr,
                             MakeStat<StSumTrend>};
// The even and prime variants use StPlainSum without pre-filled rows.
const TStatClass TstSumEvenValues{"TstSumEvenValues",
                                  "SUME",
                                  "Сумма тиража: только четные",
                                  nullptr,
                                  1,
                                  sfNorm,
                                  true,
                                  false,
                                  true,
                                  true,
                                  true,
                                  nullptr,
                                  nullptr,
                                  MakeStat<StPlainSum<SumEven, false>>};
const TStatClass TstSumPrimeValues{"TstSumPrimeValues",
                                   "SUMP",
                                   "Сумма тиража: только простые",
                                   nullptr,
                                   1,
                                   sfNorm,
                                   true,
                                   false,
                                   true,
                                   true,
                                   true,
                                   nullptr,
                                   nullptr,
                                   MakeStat<StPlainSum<SumPrime, false>>};
// Rows keyed by the SumOfTwoCount of each draw.
const TStatClass TstSum2To3{"TstSum2To3",
                            "S2T3",
                            "Сумма двух чисел тиража равна третьему числу",
                            nullptr,
                            1,
                            sfNorm,
                            true,
                            false,
                            true,
                            true,
                            true,
                            nullptr,
                            nullptr,
                            MakeStat<StSum2To3>};

}  // namespace tessara
