/*
 * Splits the numbers 1..MaxNumber into channels, blocks of ChannelSize consecutive numbers, and
 * builds the statistics that describe a draw by the channels its numbers fall in. TChannelLayout
 * reads the width once in its constructor and fills a number-to-channel byte table plus a set of
 * listed channels, which every stat class here reads through ChannelOf, PositionValues and
 * ClassCount. Each class turns a draw into keys in AddValues and tests candidate combinations
 * against selected keys in CombMatches and FilterCombs. The TStatClass entries at the end pair a
 * class name, code and caption with the factory that creates the stat.
 */
#include "stats/families/channels.h"

#include <algorithm>

#include "model/format.h"
#include "model/game.h"
#include "stats/families/position_values.h"
#include "stats/stat_list.h"

namespace tessara {

// The width is clamped before Channels is computed, so NumberGroup never sees a width below 1.
// Index 0 and every index above MaxNumber in channelOf_ keep their zero initial value, as do
// listed_ entries outside 1..Channels.
TChannelLayout::TChannelLayout(const TStatList& list)
    : ChannelSize(std::clamp(list.Config().ChannelSize, 1, MaxNumber)),
      Channels(NumberGroup(MaxNumber, ChannelSize)) {
    // The cast to uint8_t needs every channel number to fit in a byte; with a width of at least 1
    // the channel count cannot exceed MaxNumber.
    for (int n = 1; n <= MaxNumber; ++n)
        channelOf_[static_cast<size_t>(n)] = static_cast<uint8_t>(NumberGroup(n, ChannelSize));
    // listed_ is what ClassCountsMatch and TClassCountFilter receive, so only channels 1..Channels
    // take part in count matching.
    for (int c = 1; c <= Channels; ++c) listed_[static_cast<size_t>(c)] = true;
}

// The range is computed from the width alone, without MaxNumber: with width 7, channel 2 gives "02
// [8-14]", since 7*(2-1)+1 = 8 and 2*7 = 14.
std::string TChannelLayout::ChannelText(int c) const {
    return FormatTemplate("%.2d [%s-%s]", {int64_t{c}, std::to_string(ChannelSize * (c - 1) + 1),
                                           std::to_string(c * ChannelSize)});
}

namespace {

// One key per channel, and a draw adds the channel of each of its numbers. Emit runs once per
// number, so a channel holding two numbers of the draw is emitted twice for that draw.
class StChannels : public TCustomChannelsStat {
  public:
    using TCustomChannelsStat::TCustomChannelsStat;
    std::string ValueToText(const TStatDraw& row) const override {
        return ChannelText(row.Key.w[0]);
    }
    int32_t TextToValue(const std::string& text) const override {
        // Reads the text before the first space, so "02 [8-14]" yields 2. With no space, find
        // returns npos and the whole text is parsed, with 0 as the default.
        return StrToIntDef(text.substr(0, text.find(' ')), 0);
    }
    void FillAllValues(int, TStatDrawArray& rows) override {
        // Adds an empty row for every channel, so channels no draw has hit still get a row.
        for (int c = 1; c <= Channels; ++c) AddEmpty(rows, MakeKey(static_cast<uint16_t>(c)));
    }
    // A combination matches as soon as any one of its numbers lies in a selected channel.
    bool CombMatches(const TCombination& c, const TStatDrawArray& sel, int, bool, bool) override {
        for (uint8_t n : c.n)
            if (RowsHaveByte(sel, 1, ChannelOf(n))) return true;
        return false;
    }
    int64_t FilterCombs(const TCombination* src, int64_t n, TCombination* dst,
                        const TStatDrawArray& sel, int, bool, bool exclude) override {
        // Uses the same any-number test as CombMatches, applied through FilterAnyNumber together
        // with the exclude flag.
        return FilterAnyNumber(src, n, dst, exclude,
                               [&](int v) { return RowsHaveByte(sel, 1, ChannelOf(v)); });
    }

  protected:
    void AddValues(const uint8_t* n, TStatDrawArray& rows, bool track) override {
        // The channel comes from the number at each position, which yields BallsInDraw keys per
        // draw.
        for (int k = 0; k < BallsInDraw; ++k) Emit(rows, MakeKey(ChannelOf(n[k])), track);
    }
};

// Every channel with the count of its numbers, "02 [8-14] x 3".
class StChanValues : public TCustomChannelsStat {
  public:
    using TCustomChannelsStat::TCustomChannelsStat;
    std::string ValueToText(const TStatDraw& row) const override {
        return FormatTemplate("%0:s x %1:d", {ChannelText(row.Key.w[0]), int64_t{row.Key.w[1]}});
    }
    void FillAllValues(int, TStatDrawArray& rows) override {
        // Counts in a channel run from 0 up to the smaller of the width and the draw size. With
        // width 3 and six balls, each channel gets rows for counts 0..3.
        for (int c = 1; c <= Channels; ++c)
            for (int k = 0; k <= std::min(ChannelSize, BallsInDraw); ++k)
                AddEmpty(rows, MakeKey(static_cast<uint16_t>(c), static_cast<uint16_t>(k)));
    }
    bool CombMatches(const TCombination& c, const TStatDrawArray& sel, int, bool, bool) override {
        // Compares the combination's per-channel counts with the selected (channel, count) rows,
        // over the channels marked in listed_.
        return ClassCountsMatch(c.n, channelOf_.data(), listed_.data(), sel);
    }
    int64_t FilterCombs(const TCombination* src, int64_t n, TCombination* dst,
                        const TStatDrawArray& sel, int, bool, bool exclude) override {
        // The filter object is built once from the selection and then run over all src
        // combinations.
        return TClassCountFilter(sel, channelOf_.data(), listed_.data())
            .Filter(src, n, dst, exclude);
    }

  protected:
    void AddValues(const uint8_t* n, TStatDrawArray& rows, bool track) override {
        // Emits a key for every channel, including those with count 0, so each draw contributes
        // exactly Channels rows.
        for (int c = 1; c <= Channels; ++c)
            Emit(rows,
                 MakeKey(static_cast<uint16_t>(c),
                         static_cast<uint16_t>(ClassCount(n, channelOf_.data(), c))),
                 track);
    }
};

class StChanCount : public TSmallValueStat<TCustomChannelsGraphStat, StChanCount> {
  public:
    using TSmallValueStat::TSmallValueStat;
    // Maps each drawn number to its channel and counts distinct channels. Numbers 3, 5, 9, 10, 20,
    // 21 with width 7 give channels 1, 1, 2, 2, 3, 3, which is value 3.
    int Value(const uint8_t* n) const {
        uint8_t c[BallsInDraw];
        PositionValues(n, c);
        return DistinctCount(c, BallsInDraw);
    }
    // 1..min(w, 6), even where fewer channels exist.
    std::pair<int, int> FillRange() const { return {1, std::min(ChannelSize, BallsInDraw)}; }
};

class StChnValCnt : public TSmallValueStat<TCustomChannelsGraphStat, StChnValCnt> {
  public:
    using TSmallValueStat::TSmallValueStat;
    // Param selects the channel, and the value is how many drawn numbers fall in it.
    int Value(const uint8_t* n) const { return ClassCount(n, channelOf_.data(), Param); }
    // The fill range stops at the width, because a channel cannot hold more numbers than it spans.
    std::pair<int, int> FillRange() const { return {1, ChannelSize}; }
};

// The two aliases differ only in the boolean argument passed to TPositionTupleStat over the
// channel values.
template <int N>
using StCombChnMix = TPositionTupleStat<TCustomChannelsStat, N, true>;
template <int N>
using StCombChnSeq = TPositionTupleStat<TCustomChannelsStat, N, false>;

// The parameter range used by TstChnValCnt. A width of 0 or less gives the empty range {1, 0}.
// Otherwise the width is capped at MaxNumber and the range is 1 up to the channel count it
// produces.
std::pair<int, int> ChannelRange(const TStatList& list) {
    const int w = list.Config().ChannelSize;
    if (w <= 0) return {1, 0};
    return {1, NumberGroup(MaxNumber, std::min(w, MaxNumber))};
}

}  // namespace

// Every channel class is registered in group 3, each with MakeStat of its stat type as the
// factory.
const TStatClass TstChannels{
    "TstChannels", "CHAN", "Каналы", nullptr, 3,       sfNorm,  false,
    false,         true,   true,     true,    nullptr, nullptr, MakeStat<StChannels>};
const TStatClass TstChanValues{"TstChanValues",
                               "CHNV",
                               "Количество чисел в канале",
                               nullptr,
                               3,
                               sfNorm,
                               false,
                               false,
                               false,
                               true,
                               true,
                               nullptr,
                               nullptr,
                               MakeStat<StChanValues>};
const TStatClass TstChanCount{"TstChanCount",
                              "CHNC",
                              "Количество каналов в тираже",
                              nullptr,
                              3,
                              sfNorm,
                              true,
                              false,
                              true,
                              true,
                              true,
                              nullptr,
                              nullptr,
                              MakeStat<StChanCount>};
const TStatClass TstCombChnMix2{"TstCombChnMix2",
                                "KCM2",
                                "Сочетания из 2 каналов по всем числам тиража",
                                nullptr,
                                3,
                                sfSorted,
                                false,
                                false,
                                false,
                                true,
                                true,
                                nullptr,
                                nullptr,
                                MakeStat<StCombChnMix<2>>};
const TStatClass TstCombChnMix3{"TstCombChnMix3",
                                "KCM3",
                                "Сочетания из 3 каналов по всем числам тиража",
                                nullptr,
                                3,
                                sfSorted,
                                false,
                                false,
                                false,
                                true,
                                true,
                                nullptr,
                                nullptr,
                                MakeStat<StCombChnMix<3>>};
const TStatClass TstCombChnMix4{"TstCombChnMix4",
                                "KCM4",
                                "Сочетания из 4 каналов по всем числам тиража",
                                nullptr,
                                3,
                                sfSorted,
                                false,
                                false,
                                false,
                                true,
                                true,
                                nullptr,
                                nullptr,
                                MakeStat<StCombChnMix<4>>};
const TStatClass TstCombChnSeq2{"TstCombChnSeq2",
                                "KCS2",
                                "Сочетания из 2 каналов по соседним числам",
                                nullptr,
                                3,
                                sfSorted,
                                false,
                                false,
                                false,
                                true,
                                true,
                                nullptr,
                                nullptr,
                                MakeStat<StCombChnSeq<2>>};
const TStatClass TstCombChnSeq3{"TstCombChnSeq3",
                                "KCS3",
                                "Сочетания из 3 каналов по соседним числам",
                                nullptr,
                                3,
                                sfSorted,
                                false,
                                false,
                                false,
                                true,
                                true,
                                nullptr,
                                nullptr,
                                MakeStat<StCombChnSeq<3>>};
const TStatClass TstCombChnSeq4{"TstCombChnSeq4",
                                "KCS4",
                                "Сочетания из 4 каналов по соседним числам",
                                nullptr,
                                3,
                                sfSorted,
                                false,
                                false,
                                false,
                                true,
                                true,
                                nullptr,
                                nullptr,
                                MakeStat<StCombChnSeq<4>>};
// The only parameterised entry: "%d" in the code and "%0:d" in the caption take the channel
// number, "CHNx" is the help code, and ChannelRange bounds the parameter.
const TStatClass TstChnValCnt{"TstChnValCnt",
                              "CHN%d",
                              "Количество чисел в %0:d канале",
                              "CHNx",
                              3,
                              sfNorm,
                              true,
                              true,
                              true,
                              true,
                              true,
                              ChannelRange,
                              nullptr,
                              MakeStat<StChnValCnt>};

}  // namespace tessara
