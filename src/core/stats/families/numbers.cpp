/*
 * Computes the number-based stats of a draw and filters candidate combinations by them. Each class
 * turns six numbers into keys: the numbers, their digits, how many have a property, a bit mask of
 * that property by position, the number at one position, or the draw's extra ball. It emits these
 * keys for draws and tests one combination against the selected rows through CombMatches. The
 * batch FilterCombs first turns the selection into a lookup table indexed by byte value, count or
 * mask, so the test per combination inside FilterWithThreads is one read; CombCodes and
 * WantedCodes give the same keys as small integer codes plus a table of wanted codes. StValues
 * also has an SSE2 path for up to eight selected numbers, and the TStatClass descriptors at the
 * end tie each class to the factory that builds it.
 */
#include "stats/families/numbers.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/game.h"

namespace tessara {

namespace {

#if defined(__SSE2__)
// Eight combinations (48 bytes) at a time: each byte is compared with the
// few selected numbers, and a combination matches when any of its six
// bytes did.
int64_t FilterFewNumbers(const TCombination* src, int64_t n, TCombination* dst,
                         const uint8_t* values, int k, bool exclude) {
    const auto* s = reinterpret_cast<const uint8_t*>(src);
    auto* d = reinterpret_cast<uint8_t*>(dst);
    // One register per selected number, every byte holding that number; the array holds 8, which
    // is why the caller takes this path only when k is at most 8.
    __m128i wanted[8];
    for (int j = 0; j < k; ++j) wanted[j] = _mm_set1_epi8(static_cast<char>(values[j]));
    int64_t kept = 0, i = 0;
    // Three unaligned 16-byte loads cover exactly 48 bytes, eight combinations of six bytes, so a
    // block never reads past its eighth combination; with n = 19 this loop handles 16 and the tail
    // loop the last 3.
    for (; i + 8 <= n; i += 8) {
        const uint8_t* p = s + i * 6;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        __m128i ma = _mm_setzero_si128(), mb = ma, mc = ma;
        for (int j = 0; j < k; ++j) {
            ma = _mm_or_si128(ma, _mm_cmpeq_epi8(a, wanted[j]));
            mb = _mm_or_si128(mb, _mm_cmpeq_epi8(b, wanted[j]));
            mc = _mm_or_si128(mc, _mm_cmpeq_epi8(c, wanted[j]));
        }
        // Each movemask gives one bit per byte, so the 48-bit m has bit 6t+j set when byte j of
        // combination t equals one of the selected numbers.
        const uint64_t m = static_cast<uint64_t>(_mm_movemask_epi8(ma)) |
                           static_cast<uint64_t>(_mm_movemask_epi8(mb)) << 16 |
                           static_cast<uint64_t>(_mm_movemask_epi8(mc)) << 32;
        // Every combination is copied to the next free slot, but kept only advances when it
        // counts, so a rejected one is overwritten by the next; it counts when it hit and exclude
        // is false, or missed and exclude is true. Example: t = 2 tests bits 12..17 of m.
        for (int t = 0; t < 8; ++t) {
            std::memcpy(d + kept * 6, p + t * 6, 6);
            kept += (((m >> (6 * t)) & 63) != 0) != exclude;
        }
    }
    // The fewer than eight leftover combinations get the same copy-then-advance treatment with a
    // plain scalar compare.
    for (; i < n; ++i) {
        bool hit = false;
        for (uint8_t x : src[i].n)
            for (int j = 0; j < k; ++j) hit |= x == values[j];
        dst[kept] = src[i];
        kept += hit != exclude;
    }
    return kept;
}
#endif

class StValues : public TCustomValuesStat {
  public:
    using TCustomValuesStat::TCustomValuesStat;
    // The selected numbers as bits: one AND per combination.
    int64_t FilterCombs(const TCombination* src, int64_t n, TCombination* dst,
                        const TStatDrawArray& sel, int, bool, bool exclude) override {
        // bits is a 256-bit set of the selected numbers, and values holds the same numbers as a
        // list of k distinct bytes.
        uint64_t bits[4] = {};
        uint8_t values[256];
        int k = 0;
        // Only rows whose key is a single word below 256 are used, since a combination byte holds
        // nothing larger; a value already in bits is skipped, so two rows for 7 still give k = 1.
        for (const TStatDraw& r : sel)
            if (r.Key.w[1] == 0 && r.Key.w[2] == 0 && r.Key.w[3] == 0 && r.Key.w[0] < 256 &&
                !((bits[r.Key.w[0] >> 6] >> (r.Key.w[0] & 63)) & 1)) {
                bits[r.Key.w[0] >> 6] |= 1ull << (r.Key.w[0] & 63);
                values[k++] = static_cast<uint8_t>(r.Key.w[0]);
            }
#if defined(__SSE2__)
        // With at most eight selected numbers each slice uses the byte compare; with none selected
        // (k = 0) no combination hits, so all are kept when excluding and none otherwise.
        if (k <= 8)
            return FilterSlicesWithThreads(
                src, n, dst, [&](const TCombination* s, int64_t len, TCombination* d) {
                    return FilterFewNumbers(s, len, d, values, k, exclude);
                });
#endif
        return FilterWithThreads(src, n, dst, exclude, [&](const TCombination& c) {
            uint64_t hit = 0;
            // Shifting the word by x & 63 brings the bit of x down to bit 0, and OR-ing over the
            // six numbers leaves bit 0 set when any of them is selected; the other bits of hit are
            // ignored. Example: x = 70 reads bit 6 of bits[1].
            for (uint8_t x : c.n) hit |= bits[x >> 6] >> (x & 63);
            return (hit & 1) != 0;
        });
    }
    // One empty row per number 1..MaxNumber, so numbers that never came up still get a row.
    void FillAllValues(int, TStatDrawArray& rows) override {
        for (int n = 1; n <= MaxNumber; ++n) AddEmpty(rows, MakeKey(static_cast<uint16_t>(n)));
    }
    // The same test as the filter for a single combination: true when any of its numbers is the
    // key of a selected row.
    bool CombMatches(const TCombination& c, const TStatDrawArray& sel, int, bool, bool) override {
        for (uint8_t n : c.n)
            if (RowsHaveKey(sel, n, 0, 0, 0)) return true;
        return false;
    }
    TValueBits ValueBitsKind() const override { return TValueBits::Numbers; }
    bool RowBits(const TStatDraw& row, uint64_t& bits) const override {
        // The one row is wrapped as a selection so NumberRowBits can test each number v against it
        // with the same RowsHaveKey check.
        const TStatDrawArray sel{row};
        return NumberRowBits(
            bits, [&](int v) { return RowsHaveKey(sel, static_cast<uint16_t>(v), 0, 0, 0); });
    }

  protected:
    // One key per ball, so each drawn number counts once per draw.
    void AddValues(const uint8_t* n, TStatDrawArray& rows, bool track) override {
        for (int i = 0; i < BallsInDraw; ++i) Emit(rows, MakeKey(n[i]), track);
    }
};

// Decimal digits of a number, left to right.
template <typename F>
void ForEachDigit(uint8_t n, F f) {
    // No leading zeros are produced: 105 gives 1, 0, 5; 40 gives 4, 0; 7 gives only 7.
    if (n >= 100) f(n / 100);
    if (n >= 10) f(n / 10 % 10);
    f(n % 10);
}

class StDigits : public TCustomNumbersStat {
  public:
    using TCustomNumbersStat::TCustomNumbersStat;
    int64_t FilterCombs(const TCombination* src, int64_t n, TCombination* dst,
                        const TStatDrawArray& sel, int, bool, bool exclude) override {
        // Whether a number has a selected digit, for every byte value.
        bool hasDigit[256] = {};
        // The table is built once for all 256 byte values, so the scan costs one lookup per
        // number; selecting digit 3 marks 3, 13, 30 to 39, 43 and so on.
        for (int v = 0; v < 256; ++v)
            ForEachDigit(static_cast<uint8_t>(v), [&](int d) {
                hasDigit[v] = hasDigit[v] || RowsHaveWord(sel, 1, static_cast<uint16_t>(d));
            });
        // A combination matches when any of its numbers has any selected digit; a repeated digit
        // does not count more.
        return FilterWithThreads(src, n, dst, exclude, [&](const TCombination& c) {
            bool hit = false;
            for (uint8_t x : c.n) hit |= hasDigit[x];
            return hit;
        });
    }
    // The same test without the table, digit by digit, for a single combination.
    bool CombMatches(const TCombination& c, const TStatDrawArray& sel, int, bool, bool) override {
        bool found = false;
        for (uint8_t n : c.n)
            ForEachDigit(
                n, [&](int d) { found = found || RowsHaveWord(sel, 1, static_cast<uint16_t>(d)); });
        return found;
    }

  protected:
    // Every digit is emitted, so 11 adds the key of digit 1 twice and 5 adds one key.
    void AddValues(const uint8_t* n, TStatDrawArray& rows, bool track) override {
        for (int i = 0; i < BallsInDraw; ++i)
            ForEachDigit(n[i],
                         [&](int d) { Emit(rows, MakeKey(static_cast<uint16_t>(d)), track); });
    }
};

// How many of the six numbers have a property: k, shown as k:(6-k).
template <bool (*Has)(int)>
class StRatio : public TCustomRatioStat {
  public:
    using TCustomRatioStat::TCustomRatioStat;
    // k runs from 0 to BallsInDraw; Has returns bool, which adds as 0 or 1.
    static int Count(const uint8_t* n) {
        int k = 0;
        for (int i = 0; i < BallsInDraw; ++i) k += Has(n[i]);
        return k;
    }
    void FillAllValues(int, TStatDrawArray& rows) override {
        for (int k = 1; k <= BallsInDraw; ++k) AddEmpty(rows, MakeKey(static_cast<uint16_t>(k)));
    }
    bool CombMatches(const TCombination& c, const TStatDrawArray& sel, int, bool, bool) override {
        return RowsHaveWord(sel, 1, static_cast<uint16_t>(Count(c.n)));
    }
    // The graph plots the count itself.
    int32_t GraphValue(const TCombination& c, int, bool, int) override { return Count(c.n); }
    int64_t FilterCombs(const TCombination* src, int64_t n, TCombination* dst,
                        const TStatDrawArray& sel, int, bool, bool exclude) override {
        // Indexed by the count, one entry per possible k, filled from the selection before the
        // scan just as WantedCodes fills its table.
        bool wanted[BallsInDraw + 1] = {};
        for (int k = 0; k <= BallsInDraw; ++k)
            wanted[k] = RowsHaveWord(sel, 1, static_cast<uint16_t>(k));
        return FilterWithThreads(src, n, dst, exclude,
                                 [&](const TCombination& c) { return wanted[Count(c.n)]; });
    }
    // The code of a combination is its count, so there are BallsInDraw + 1 codes, 0 to
    // BallsInDraw; CombCodes and WantedCodes use this same numbering.
    int CodeCount() const override { return BallsInDraw + 1; }
    void CombCodes(const TCombination* src, int64_t n, uint16_t* codes) const override {
        for (int64_t i = 0; i < n; ++i) codes[i] = static_cast<uint16_t>(Count(src[i].n));
    }
    void WantedCodes(const TStatDrawArray& sel, int, bool, uint8_t* wanted) override {
        for (int k = 0; k <= BallsInDraw; ++k)
            wanted[k] = RowsHaveWord(sel, 1, static_cast<uint16_t>(k));
    }

  protected:
    void AddValues(const uint8_t* n, TStatDrawArray& rows, bool track) override {
        Emit(rows, MakeKey(static_cast<uint16_t>(Count(n))), track);
    }
};

// Plain functions wrapping the predicates, usable as the template argument Has of StRatio and
// StMask.
bool IsEven(int n) { return IsEvenNumber(n); }
bool IsOdd(int n) { return !IsEvenNumber(n); }
bool IsSmall(int n) { return IsSmallNumber(n); }
bool IsLarge(int n) { return !IsSmallNumber(n); }
bool IsPrime(int n) { return IsPrimeNumber(n); }

// One bit per position, 1 where the number has the property.
template <bool (*Has)(int), bool Prefill>
class StMask : public TCustomMaskStat {
  public:
    // zero and one are kept as pointers, not copied, so the strings must outlive the stat; the
    // factories below pass string literals.
    StMask(const TStatClass& c, const TStatList& l, int p, const char* zero, const char* one)
        : TCustomMaskStat(c, l, p), zero_(zero), one_(one) {}
    const char* ZeroMark() const override { return zero_; }
    const char* OneMark() const override { return one_; }
    // The first ball ends in the highest bit. With six balls the mask lies in 0..63; for example
    // 2, 5, 8, 11, 14, 17 with IsOdd gives 010101, that is 21.
    static int32_t Mask(const uint8_t* n) {
        int32_t m = 0;
        for (int i = 0; i < BallsInDraw; ++i) m = (m << 1) | (Has(n[i]) ? 1 : 0);
        return m;
    }
    // Only when Prefill is set does the base class pre-fill rows; StSmallValues passes false and
    // so gets rows only for masks that occur in draws.
    void FillAllValues(int last, TStatDrawArray& rows) override {
        if (Prefill) TCustomMaskStat::FillAllValues(last, rows);
    }
    bool CombMatches(const TCombination& c, const TStatDrawArray& sel, int, bool, bool) override {
        return RowsHaveInt(sel, 1, Mask(c.n));
    }
    int64_t FilterCombs(const TCombination* src, int64_t n, TCombination* dst,
                        const TStatDrawArray& sel, int, bool, bool exclude) override {
        // One entry per 6-bit mask, filled once before the scan so the test per combination is a
        // lookup.
        bool wanted[64] = {};
        for (int m = 0; m < 64; ++m) wanted[m] = RowsHaveInt(sel, 1, m);
        return FilterWithThreads(src, n, dst, exclude,
                                 [&](const TCombination& c) { return wanted[Mask(c.n)]; });
    }
    // 64 codes, one per mask value, matching the range of Mask.
    int CodeCount() const override { return 64; }
    void CombCodes(const TCombination* src, int64_t n, uint16_t* codes) const override {
        for (int64_t i = 0; i < n; ++i) codes[i] = static_cast<uint16_t>(Mask(src[i].n));
    }
    void WantedCodes(const TStatDrawArray& sel, int, bool, uint8_t* wanted) override {
        for (int m = 0; m < 64; ++m) wanted[m] = RowsHaveInt(sel, 1, m);
    }

  protected:
    void AddValues(const uint8_t* n, TStatDrawArray& rows, bool track) override {
        Emit(rows, MakeIntKey(Mask(n)), track);
    }

  private:
    const char* zero_;
    const char* one_;
};

using StEvenValues = StMask<IsOdd, true>;
using StSmallValues = StMask<IsLarge, false>;
using StPrimeValues = StMask<IsPrime, true>;

// StEvenValues sets a bit for an odd number and StSmallValues for a large one. These factories
// exist because StMask needs its two marks besides the usual three arguments.
std::unique_ptr<TCustomStat> MakeEvenValues(const TStatClass& c, const TStatList& l, int p) {
    return std::make_unique<StEvenValues>(c, l, p, "Ч", "н");
}
std::unique_ptr<TCustomStat> MakeSmallValues(const TStatClass& c, const TStatList& l, int p) {
    return std::make_unique<StSmallValues>(c, l, p, "1", "2");
}
std::unique_ptr<TCustomStat> MakePrimeValues(const TStatClass& c, const TStatList& l, int p) {
    return std::make_unique<StPrimeValues>(c, l, p, "С", "П");
}

class StPosVal : public TCustomGraphStat {
  public:
    using TCustomGraphStat::TCustomGraphStat;
    // Param outside 1..BallsInDraw is clamped, then made zero-based: Param 0 reads position 0, and
    // Param 9 with six balls reads position 5.
    int Pos() const { return std::clamp(Param, 1, BallsInDraw) - 1; }
    void FillAllValues(int, TStatDrawArray& rows) override {
        for (int n = 1; n <= MaxNumber; ++n) AddEmpty(rows, MakeKey(static_cast<uint16_t>(n)));
    }
    bool CombMatches(const TCombination& c, const TStatDrawArray& sel, int, bool, bool) override {
        return RowsHaveWord(sel, 1, c.n[Pos()]);
    }
    int32_t GraphValue(const TCombination& c, int, bool, int) override { return c.n[Pos()]; }
    int64_t FilterCombs(const TCombination* src, int64_t n, TCombination* dst,
                        const TStatDrawArray& sel, int, bool, bool exclude) override {
        // Indexed by the byte at the chosen position, so all 256 byte values get an entry, and
        // CodeCount is 256 to match.
        bool wanted[256] = {};
        for (int v = 0; v < 256; ++v) wanted[v] = RowsHaveWord(sel, 1, static_cast<uint16_t>(v));
        const int p = Pos();
        return FilterWithThreads(src, n, dst, exclude,
                                 [&](const TCombination& c) { return wanted[c.n[p]]; });
    }
    int CodeCount() const override { return 256; }
    void CombCodes(const TCombination* src, int64_t n, uint16_t* codes) const override {
        const int p = Pos();
        for (int64_t i = 0; i < n; ++i) codes[i] = src[i].n[p];
    }
    void WantedCodes(const TStatDrawArray& sel, int, bool, uint8_t* wanted) override {
        for (int v = 0; v < 256; ++v) wanted[v] = RowsHaveWord(sel, 1, static_cast<uint16_t>(v));
    }

  protected:
    void AddValues(const uint8_t* n, TStatDrawArray& rows, bool track) override {
        Emit(rows, MakeKey(n[Pos()]), track);
    }
};

// The extra ball: a value of draws only, so no combination carries it.
class StPosExt : public TCustomGraphStat {
  public:
    using TCustomGraphStat::TCustomGraphStat;
    // A combination carries no extra ball, so it never matches.
    bool CombMatches(const TCombination&, const TStatDrawArray&, int, bool, bool) override {
        return false;
    }
    // The combination is ignored; the draws are loaded for drawIndex, and the graph takes that
    // draw's extra ball.
    int32_t GraphValue(const TCombination&, int drawIndex, bool sorted, int last) override {
        LoadDraws(drawIndex, last, sorted);
        return Draw.ExtraBall;
    }

  protected:
    // Emits the extra ball of the loaded draw, always tracked, in place of per-number values.
    void AddDrawRowValues(int, int, bool, TStatDrawArray& rows) override {
        Emit(rows, MakeKey(Draw.ExtraBall), true);
    }
};

// Positions 1 to BallsInDraw, the same bounds Pos clamps Param to; the extra ball has only
// position 1.
std::pair<int, int> PositionRange(const TStatList&) { return {1, BallsInDraw}; }
std::pair<int, int> ExtraRange(const TStatList&) { return {1, 1}; }

}  // namespace

// Each descriptor ties a class name, a short code and a title to the factory that builds its stat;
// the three mask stats use their own factories because StMask takes the two marks.
const TStatClass TstValues{
    "TstValues", "NUMS", "Числа тиража", nullptr, 0,       sfNorm,  false,
    false,       true,   true,           true,    nullptr, nullptr, MakeStat<StValues>};
const TStatClass TstDigits{
    "TstDigits", "DIGS", "Цифры тиража", nullptr, 0,       sfNorm,  false,
    false,       true,   true,           true,    nullptr, nullptr, MakeStat<StDigits>};
const TStatClass TstEvenCount{"TstEvenCount",
                              "EVEN",
                              "Количество четных чисел в тираже (Ч:Н)",
                              nullptr,
                              0,
                              sfNorm,
                              true,
                              false,
                              true,
                              true,
                              true,
                              nullptr,
                              nullptr,
                              MakeStat<StRatio<IsEven>>};
const TStatClass TstEvenValues{"TstEvenValues",
                               "EVNV",
                               "Четные и нечетные числа в тираже (Чн..нЧ)",
                               nullptr,
                               0,
                               sfSorted | sfNorm,
                               false,
                               false,
                               true,
                               true,
                               true,
                               nullptr,
                               nullptr,
                               MakeEvenValues};
const TStatClass TstSmallCount{"TstSmallCount",
                               "SMAL",
                               "Количество чисел из первой половины диапазона (1П:2П)",
                               nullptr,
                               0,
                               sfNorm,
                               true,
                               false,
                               true,
                               true,
                               true,
                               nullptr,
                               nullptr,
                               MakeStat<StRatio<IsSmall>>};
const TStatClass TstSmallValues{"TstSmallValues",
                                "SMLV",
                                "Числа из первой половины диапазона (12..12)",
                                nullptr,
                                0,
                                sfSorted | sfNorm,
                                false,
                                false,
                                true,
                                true,
                                true,
                                nullptr,
                                nullptr,
                                MakeSmallValues};
const TStatClass TstPrimeCount{"TstPrimeCount",
                               "PRIM",
                               "Количество простых чисел (П:С)",
                               nullptr,
                               0,
                               sfNorm,
                               true,
                               false,
                               true,
                               true,
                               true,
                               nullptr,
                               nullptr,
                               MakeStat<StRatio<IsPrime>>};
const TStatClass TstPrimeValues{"TstPrimeValues",
                                "PRMV",
                                "Простые и составные числа (ПС..СП)",
                                nullptr,
                                0,
                                sfSorted | sfNorm,
                                false,
                                false,
                                true,
                                true,
                                true,
                                nullptr,
                                nullptr,
                                MakePrimeValues};
const TStatClass TstPosVal{"TstPosVal",
                           "POS%d",
                           "Число в %0:d позиции тиража",
                           "POSx",
                           0,
                           sfSorted | sfNorm,
                           true,
                           true,
                           true,
                           true,
                           true,
                           PositionRange,
                           nullptr,
                           MakeStat<StPosVal>};
const TStatClass TstPosExt{"TstPosExt",
                           "POE%d",
                           "Extra (Bonus, Star...) - число (!без фильтра!)",
                           "POSx",
                           0,
                           0,
                           true,
                           true,
                           true,
                           true,
                           true,
                           ExtraRange,
                           nullptr,
                           MakeStat<StPosExt>};

}  // namespace tessara
