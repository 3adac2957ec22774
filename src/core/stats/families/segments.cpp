/*
 * Turns the configured assignment of matrix numbers to segments into draw statistics.
 * TSegmentLayout is built from the list's configuration in each stat's constructor and gives a
 * number-to-segment table plus the segments in use, which every stat here reads. StSegments and
 * StSegmValues emit keyed rows per draw and select combinations by segment, or by segment and
 * count. StSegmCount and StSgmValCnt reduce a draw to one small value with a graph, and the tuple
 * aliases hand segments to a shared position-tuple stat. The TStatClass records at the end
 * register each stat with its code, caption and factory.
 */
#include "stats/families/segments.h"

#include <algorithm>

#include "stats/families/position_values.h"
#include "stats/stat_list.h"

namespace tessara {

// segmentOf_ is filled only for 1..MaxNumber, so every other index keeps the zero it was
// initialised with, and that zero is what SegmentOf returns for a number outside the table.
TSegmentLayout::TSegmentLayout(const TStatList& list) : Segments(list.Config().MatrixSegments) {
    for (int n = 1; n <= MaxNumber; ++n) {
        const uint8_t s = Segments[static_cast<size_t>(n - 1)];
        segmentOf_[static_cast<size_t>(n)] = s;
        // listed_ lets each segment enter InUse only once, at its first number: segments 2, 2, 1,
        // 2, 3 for numbers 1..5 give InUse {2, 1, 3}.
        if (!listed_[s]) InUse.push_back(s);
        listed_[s] = true;
    }
}

namespace {

// One row per segment; a draw adds a row for the segment of each of its numbers, and a combination
// matches when any of its numbers lies in a selected segment.
class StSegments : public TCustomSegmentsStat {
  public:
    using TCustomSegmentsStat::TCustomSegmentsStat;
    void FillAllValues(int, TStatDrawArray& rows) override {
        // Rows for every segment in use are created up front, so a segment that no draw has
        // touched still appears with an empty row.
        for (uint8_t s : InUse) AddEmpty(rows, MakeKey(s));
    }
    bool CombMatches(const TCombination& c, const TStatDrawArray& sel, int, bool, bool) override {
        // Word 1 of a selected row's key holds the segment, as written by MakeKey in AddValues.
        for (uint8_t n : c.n)
            if (RowsHaveWord(sel, 1, SegmentOf(n))) return true;
        return false;
    }
    int64_t FilterCombs(const TCombination* src, int64_t n, TCombination* dst,
                        const TStatDrawArray& sel, int, bool, bool exclude) override {
        // The same test as CombMatches, applied number by number over the whole batch by
        // FilterAnyNumber, which also receives the exclude flag.
        return FilterAnyNumber(src, n, dst, exclude,
                               [&](int v) { return RowsHaveWord(sel, 1, SegmentOf(v)); });
    }

  protected:
    void AddValues(const uint8_t* n, TStatDrawArray& rows, bool track) override {
        // Emits once per ball, not once per segment: a draw with three numbers in segment 4 emits
        // the segment-4 key three times.
        for (int k = 0; k < BallsInDraw; ++k) Emit(rows, MakeKey(SegmentOf(n[k])), track);
    }
};

// Every segment in use with the count of its numbers, "2 x 3".
class StSegmValues : public TCustomSegmentsStat {
  public:
    using TCustomSegmentsStat::TCustomSegmentsStat;
    std::string ValueToText(const TStatDraw& row) const override { return PairText(row.Key); }
    // Delegates to ClassCountsMatch with the number-to-segment table and the in-use flags, the
    // same two inputs FilterCombs hands to TClassCountFilter.
    bool CombMatches(const TCombination& c, const TStatDrawArray& sel, int, bool, bool) override {
        return ClassCountsMatch(c.n, segmentOf_.data(), listed_.data(), sel);
    }
    int64_t FilterCombs(const TCombination* src, int64_t n, TCombination* dst,
                        const TStatDrawArray& sel, int, bool, bool exclude) override {
        return TClassCountFilter(sel, segmentOf_.data(), listed_.data())
            .Filter(src, n, dst, exclude);
    }

  protected:
    void AddValues(const uint8_t* n, TStatDrawArray& rows, bool track) override {
        // Every segment in use gets a (segment, count) key for each draw, whether or not the draw
        // has numbers there; ClassCount supplies the count for segment s.
        for (uint8_t s : InUse)
            Emit(rows, MakeKey(s, static_cast<uint16_t>(ClassCount(n, segmentOf_.data(), s))),
                 track);
    }
};

class StSegmCount : public TSmallValueStat<TCustomSegmentsGraphStat, StSegmCount> {
  public:
    using TSmallValueStat::TSmallValueStat;
    int Value(const uint8_t* n) const {
        uint8_t s[BallsInDraw];
        // The draw's numbers are first mapped to their segments, so DistinctCount works on segment
        // values, not on the numbers themselves.
        PositionValues(n, s);
        return DistinctCount(s, BallsInDraw);
    }
    std::pair<int, int> FillRange() const { return {1, 0}; }
};

class StSgmValCnt : public TSmallValueStat<TCustomSegmentsGraphStat, StSgmValCnt> {
  public:
    using TSmallValueStat::TSmallValueStat;
    // Param, the stat's parameter, selects the segment; the registration pairs this class with
    // SegmentRange as its range function.
    int Value(const uint8_t* n) const { return ClassCount(n, segmentOf_.data(), Param); }
    std::pair<int, int> FillRange() const { return {1, 0}; }
};

// The two aliases differ only in the last template argument; the registrations below pair true
// with the Mix classes and false with the Seq classes, each for tuples of 2, 3 and 4 segments.
template <int N>
using StCombSegmMix = TPositionTupleStat<TCustomSegmentsStat, N, true>;
template <int N>
using StCombSegmSeq = TPositionTupleStat<TCustomSegmentsStat, N, false>;

// From the smallest to the largest segment of the table, so a segment
// without numbers between two used ones is registered too.
std::pair<int, int> SegmentRange(const TStatList& list) {
    // The starting pair 9 and 1 gives way to any segment from 1 to 9: a table using segments 2, 4
    // and 7 returns {2, 7}, covering 2 through 7.
    int low = 9, high = 1;
    for (uint8_t s : list.Config().MatrixSegments) {
        low = std::min<int>(low, s);
        high = std::max<int>(high, s);
    }
    return {low, high};
}

}  // namespace

// Each registration is a positional TStatClass built around MakeStat of its stat type; only
// TstSgmValCnt further down has a %d code, a help code and a range function in place of nullptr.
const TStatClass TstSegments{
    "TstSegments", "SGMS",  "Сегменты матрицы",  nullptr, 5, sfNorm, false, false, true, true, true,
    nullptr,       nullptr, MakeStat<StSegments>};
const TStatClass TstSegmValues{"TstSegmValues",
                               "SGMV",
                               "Количество чисел в сегменте матрицы",
                               nullptr,
                               5,
                               sfNorm,
                               false,
                               false,
                               false,
                               true,
                               true,
                               nullptr,
                               nullptr,
                               MakeStat<StSegmValues>};
const TStatClass TstSegmCount{"TstSegmCount",
                              "SGMC",
                              "Количество не пустых сегментов в матрице",
                              nullptr,
                              5,
                              sfNorm,
                              true,
                              false,
                              true,
                              true,
                              true,
                              nullptr,
                              nullptr,
                              MakeStat<StSegmCount>};
// The Mix and Seq registrations share every field except the names, code, caption and the tuple
// size in the factory.
const TStatClass TstCombSegmMix2{"TstCombSegmMix2",
                                 "KGM2",
                                 "Сочетания из 2 сегментов по всем числам тиража",
                                 nullptr,
                                 5,
                                 sfSorted,
                                 false,
                                 false,
                                 false,
                                 true,
                                 true,
                                 nullptr,
                                 nullptr,
                                 MakeStat<StCombSegmMix<2>>};
const TStatClass TstCombSegmMix3{"TstCombSegmMix3",
                                 "KGM3",
                                 "Сочетания из 3 сегментов по всем числам тиража",
                                 nullptr,
                                 5,
                                 sfSorted,
                                 false,
                                 false,
                                 false,
                                 true,
                                 true,
                                 nullptr,
                                 nullptr,
                                 MakeStat<StCombSegmMix<3>>};
const TStatClass TstCombSegmMix4{"TstCombSegmMix4",
                                 "KGM4",
                                 "Сочетания из 4 сегментов по всем числам тиража",
                                 nullptr,
                                 5,
                                 sfSorted,
                                 false,
                                 false,
                                 false,
                                 true,
                                 true,
                                 nullptr,
                                 nullptr,
                                 MakeStat<StCombSegmMix<4>>};
const TStatClass TstCombSegmSeq2{"TstCombSegmSeq2",
                                 "KGS2",
                                 "Сочетания из 2 сегментов по соседним числам",
                                 nullptr,
                                 5,
                                 sfSorted,
                                 false,
                                 false,
                                 false,
                                 true,
                                 true,
                                 nullptr,
                                 nullptr,
                                 MakeStat<StCombSegmSeq<2>>};
const TStatClass TstCombSegmSeq3{"TstCombSegmSeq3",
                                 "KGS3",
                                 "Сочетания из 3 сегментов по соседним числам",
                                 nullptr,
                                 5,
                                 sfSorted,
                                 false,
                                 false,
                                 false,
                                 true,
                                 true,
                                 nullptr,
                                 nullptr,
                                 MakeStat<StCombSegmSeq<3>>};
const TStatClass TstCombSegmSeq4{"TstCombSegmSeq4",
                                 "KGS4",
                                 "Сочетания из 4 сегментов по соседним числам",
                                 nullptr,
                                 5,
                                 sfSorted,
                                 false,
                                 false,
                                 false,
                                 true,
                                 true,
                                 nullptr,
                                 nullptr,
                                 MakeStat<StCombSegmSeq<4>>};
// The %d in the code format goes with SegmentRange as the range function, so this class is the one
// in the family parameterised by segment.
const TStatClass TstSgmValCnt{"TstSgmValCnt",
                              "SGM%d",
                              "Количество чисел в %0:d сегменте матрицы",
                              "SGMx",
                              5,
                              sfNorm,
                              true,
                              true,
                              true,
                              true,
                              true,
                              SegmentRange,
                              nullptr,
                              MakeStat<StSgmValCnt>};

}  // namespace tessara
