/*
 * Holds the class-level text helpers and the base behaviour of statistic instances. AddDrawValues
 * loads the draw, resets WorkRow, stamps it with the draw number, depth and count 1, and then
 * calls AddDrawRowValues, which passes the draw's numbers to AddValues. Subclasses override
 * AddValues to emit rows; the base version emits none. FindNextOccurrence reruns that same path
 * draw by draw, and the ratio and mask kinds convert their values to and from text.
 */
#include "stats/custom_stat.h"

#include "model/encoding.h"
#include "model/files.h"
#include "model/format.h"
#include "model/game.h"
#include "stats/stat_list.h"

namespace tessara {

std::string TStatClass::CodeFor(int param) const {
    return FormatTemplate(CodeFormat, {int64_t{param}});
}

std::string TStatClass::CaptionFor(int param) const {
    // A class's caption function takes precedence over its caption format.
    if (CaptionForFn) return CaptionForFn(param);
    return FormatTemplate(CaptionFormat, {int64_t{param}});
}

std::string TStatClass::HelpCodeFor(int param) const {
    // Without its own help format, the help code is the class code.
    return FormatTemplate(HelpCodeFormat ? HelpCodeFormat : CodeFormat, {int64_t{param}});
}

std::string TStatClass::HelpTopicFor(int param) const {
    // Every class uses the same fixed page number; only the help code changes from one topic to
    // the next.
    return FormatTemplate("Filters_%.4d_%s.htm", {int64_t{1049}, HelpCodeFor(param)});
}

TCustomStat::TCustomStat(const TStatClass& cls, const TStatList& list, int param)
    : Param(param), Archive(list.Archive()), Draw{}, RefDraw{}, WorkRow{}, list_(list), cls_(cls) {}

// Text that is not a number parses as 0.
int32_t TCustomStat::TextToValue(const std::string& text) const { return StrToIntDef(text, 0); }

int32_t TCustomStat::ParseValue(const std::string& text) const {
    // Classes without numeric values give 0 for any text, without calling TextToValue.
    return cls_.HasNumericValues ? TextToValue(text) : 0;
}

void TCustomStat::FillAllValues(int, TStatDrawArray&) { ClearWorkRow(); }

TDrawRecord TCustomStat::GetDraw(int index, bool sorted) const {
    // An index outside the archive gives a zeroed record, so a reference index before the first
    // draw can be passed through safely.
    if (Archive.empty() || index < 0 || index >= static_cast<int>(Archive.size()))
        return TDrawRecord{};
    TDrawRecord d = Archive[static_cast<size_t>(index)];
    // Only the copy is sorted; the archive itself never changes.
    if (sorted) SortDrawNumbers(d);
    return d;
}

void TCustomStat::LoadDraws(int drawIndex, int refIndex, bool sorted) {
    Draw = GetDraw(drawIndex, sorted);
    // Without sfRefDraw, RefDraw keeps whatever it held before.
    if (cls_.Features & sfRefDraw) RefDraw = GetDraw(refIndex, sorted);
}

void TCustomStat::AddCombValues(const TCombination& comb, TStatDrawArray& rows) {
    ClearWorkRow();
    // A combination has no draw, so the draw fields stay zero and only the count is set.
    WorkRow.Count = 1;
    AddValues(comb.n, rows, false);
}

void TCustomStat::AddDrawValues(int drawIndex, int lastSampleIndex, bool sorted,
                                TStatDrawArray& rows, TStatScratch&, TLastValueArray&) {
    LoadDraws(drawIndex, lastSampleIndex, sorted);
    ClearWorkRow();
    WorkRow.LastDraw = Draw.DrawNo;
    WorkRow.PrevDraw = Draw.DrawNo;
    // Counts the draws from drawIndex to lastSampleIndex inclusive: drawIndex 10 and
    // lastSampleIndex 14 give 5.
    WorkRow.Depth = lastSampleIndex - drawIndex + 1;
    WorkRow.Count = 1;
    AddDrawRowValues(drawIndex, lastSampleIndex, sorted, rows);
}

void TCustomStat::AddDrawRowValues(int, int, bool, TStatDrawArray& rows) {
    AddValues(Draw.Numbers, rows, true);
}

void TCustomStat::AddValues(const uint8_t*, TStatDrawArray&, bool) {}

int32_t TCustomStat::FindNextOccurrence(const TStatDraw& row, int firstDrawIndex, bool sorted,
                                        int lastSampleIndex) {
    const int high = static_cast<int>(Archive.size()) - 1;
    if (firstDrawIndex > high) return -1;
    TStatScratch scratch{};
    TStatDrawArray rows;
    TLastValueArray lastValues;
    // The rows are cleared for each draw, so only that draw's values are compared, while the
    // scratch area carries over from draw to draw.
    for (int i = std::max(firstDrawIndex, 0); i <= high; ++i) {
        rows.clear();
        lastValues.clear();
        AddDrawValues(i, lastSampleIndex, sorted, rows, scratch, lastValues);
        for (const TStatDraw& r : rows)
            if (r.Key == row.Key) return r.LastDraw;
    }
    return -1;
}

int64_t TCustomStat::FilterCombs(const TCombination* src, int64_t n, TCombination* dst,
                                 const TStatDrawArray& selected, int refIndex, bool sorted,
                                 bool exclude) {
    return FilterWith(src, n, dst, exclude, [&](const TCombination& c) {
        return CombMatches(c, selected, refIndex, sorted, exclude);
    });
}

int32_t TCustomStat::GraphValue(const TCombination&, int, bool, int) { return 0; }

int32_t TCustomStat::DrawGraphValue(int drawIndex, int lastSampleIndex, bool sorted) {
    // The draw becomes a combination, so one GraphValue serves both archive draws and
    // combinations.
    return GraphValue(DrawToComb(GetDraw(drawIndex, sorted)), drawIndex, sorted, lastSampleIndex);
}

std::string TCustomGraphStat::ValueToText(const TStatDraw& row) const {
    return std::to_string(row.Key.w[0]);
}
std::string TCustomValuesStat::ValueToText(const TStatDraw& row) const {
    return std::to_string(row.Key.w[0]);
}
std::string TCustomNumbersStat::ValueToText(const TStatDraw& row) const {
    return std::to_string(row.Key.w[0]);
}

std::string TCustomRatioStat::ValueToText(const TStatDraw& row) const {
    const int k = row.Key.w[0];
    // With six balls, a key of 4 gives "4:2".
    return std::to_string(k) + ":" + std::to_string(BallsInDraw - k);
}

int32_t TCustomRatioStat::TextToValue(const std::string& text) const {
    // Only the text before ':' is read, so "4:2" gives 4; text without ':' is read whole.
    return StrToIntDef(text.substr(0, text.find(':')), 0);
}

std::string TCustomMaskStat::ValueToText(const TStatDraw& row) const {
    const int32_t mask = row.Key.i[0];
    std::string letters;
    for (int p = 0; p < BallsInDraw; ++p)
        letters += (mask >> (BallsInDraw - 1 - p)) & 1 ? OneMark() : ZeroMark();
    return FormatTemplate("%s (%.3d)", {letters, int64_t{mask}});
}

int32_t TCustomMaskStat::TextToValue(const std::string& text) const {
    // The marks may be Cyrillic letters: compare character by character.
    const std::string one = OneMark();
    int32_t mask = 0;
    size_t pos = 0;
    // Missing characters give an empty ch and a 0 bit, so short text still shifts all six
    // positions; pos is clamped to the text's end.
    for (int p = 0; p < BallsInDraw; ++p) {
        const std::string ch =
            Utf8Left(std::string_view(text).substr(std::min(pos, text.size())), 1);
        pos += ch.size();
        mask = (mask << 1) | (!ch.empty() && ch == one ? 1 : 0);
    }
    return mask;
}

void TCustomMaskStat::FillAllValues(int, TStatDrawArray& rows) {
    // Pre-fills all 64 six-bit masks with count 0, so masks that never occur still get a row.
    for (int m = 0; m < 64; ++m) AddEmpty(rows, MakeIntKey(m));
}

}  // namespace tessara
