/*
 * Decides, for one filter part, whether a value-table row is selected and whether the filtering
 * loop stops at that row. LevelMatches maps LevelMode through LevelRule to a column and a test,
 * then compares that cell's text with LevelValue. StopRuleHit weighs StopMode and StopValue
 * against the combinations left and the step reached. Cells are parsed again on each call: the
 * lenient parsers fall back to a default, and the strict ones throw Error.
 */
#include "scenario/run_rules.h"

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/ini_file.h"
#include "model/encoding.h"
#include "model/error.h"
#include "model/game.h"

namespace tessara {

namespace {

// Trims first, so a padded cell such as " 12 " still parses; any text that does not convert, empty
// included, yields def.
int32_t IntOr(std::string_view text, int32_t def) {
    int32_t v;
    return TryStrToInt(Trim(text), v) ? v : def;
}
double NumberOr(std::string_view text, double def) {
    double v;
    return TryParseFloat(Trim(text), v) ? v : def;
}
// Strict counterparts for the list tests: text that does not convert throws Error quoting the
// untrimmed input.
int32_t StrictInt(std::string_view text) {
    int32_t v;
    if (!TryStrToInt(Trim(text), v)) throw Error(fmt::format(MsgNotAnInteger, text));
    return v;
}
double StrictNumber(std::string_view text) {
    double v;
    if (!TryParseFloat(Trim(text), v)) throw Error(fmt::format("\"{}\" не является числом", text));
    return v;
}

// Which column a level mode reads, and how.
enum class TLevelTest {
    Always,
    AtLeastInt,
    AtLeastNumber,
    AtMostInt,
    AtMostNumber,
    AtMostNumberZero,
    InListInt,
    InListNumber,
    ValueInList
};
struct TLevelRule {
    TLevelTest Test;
    int Column;
};
// Modes 1–18 run in sixes over depth, deviation and count, alternating integer and percent columns
// through at-least, at-most and in-list. Modes 19–30 cover weight and the three prd columns, and
// 31 tests the row's value. Example: mode 8 reads cDevPct as an at-least test. Mode 0 and unknown
// modes select every row.
TLevelRule LevelRule(int mode) {
    switch (mode) {
        case 1:
            return {TLevelTest::AtLeastInt, cDepth};
        case 2:
            return {TLevelTest::AtLeastNumber, cDepthPct};
        case 3:
            return {TLevelTest::AtMostInt, cDepth};
        case 4:
            return {TLevelTest::AtMostNumber, cDepthPct};
        case 5:
            return {TLevelTest::InListInt, cDepth};
        case 6:
            return {TLevelTest::InListNumber, cDepthPct};
        case 7:
            return {TLevelTest::AtLeastInt, cDev};
        case 8:
            return {TLevelTest::AtLeastNumber, cDevPct};
        case 9:
            return {TLevelTest::AtMostInt, cDev};
        case 10:
            return {TLevelTest::AtMostNumber, cDevPct};
        case 11:
            return {TLevelTest::InListInt, cDev};
        case 12:
            return {TLevelTest::InListNumber, cDevPct};
        case 13:
            return {TLevelTest::AtLeastInt, cCount};
        case 14:
            return {TLevelTest::AtLeastNumber, cCountPct};
        case 15:
            return {TLevelTest::AtMostInt, cCount};
        case 16:
            return {TLevelTest::AtMostNumber, cCountPct};
        case 17:
            return {TLevelTest::InListInt, cCount};
        case 18:
            return {TLevelTest::InListNumber, cCountPct};
        case 19:
            return {TLevelTest::AtLeastNumber, cWeight};
        case 20:
            return {TLevelTest::AtMostNumberZero, cWeight};
        case 21:
            return {TLevelTest::InListNumber, cWeight};
        case 22:
            return {TLevelTest::AtLeastInt, cPrdMin};
        case 23:
            return {TLevelTest::AtMostInt, cPrdMin};
        case 24:
            return {TLevelTest::InListInt, cPrdMin};
        case 25:
            return {TLevelTest::AtLeastNumber, cPrd};
        case 26:
            return {TLevelTest::AtMostNumberZero, cPrd};
        case 27:
            return {TLevelTest::InListNumber, cPrd};
        case 28:
            return {TLevelTest::AtLeastInt, cPrdMax};
        case 29:
            return {TLevelTest::AtMostInt, cPrdMax};
        case 30:
            return {TLevelTest::InListInt, cPrdMax};
        case 31:
            return {TLevelTest::ValueInList, cValue};
        default:
            return {TLevelTest::Always, cValue};
    }
}

}  // namespace

// Asked before a row is used; true ends the loop there. Modes 1 and 2 never stop a multi-select
// loop, and mode 3 returns false here.
bool StopRuleHit(const TFilterPart& part, const TStatValues& v, int step, bool multi, int64_t count,
                 int maxStake, const std::function<int(size_t)>& distinct) {
    const int mode = part.StopMode;
    const int32_t value = part.StopValue;
    switch (mode) {
        case 1:  // SC
            return !multi && value >= count;
        case 2: {  // SE
            if (multi) return false;
            if (count <= 1) return true;
            // t is the stop value when it lies in 7..maxStake, else maxStake. Example: value 10
            // with maxStake 20 gives t = 10, so the loop stops once the combinations left use 10
            // distinct numbers or fewer.
            const int t = value >= 7 && value <= maxStake ? value : maxStake;
            return distinct(static_cast<size_t>(t) + 1) <= t;
        }
        case 4:  // ST
            return step >= value;
        case 5: {  // SV
            const int32_t c = IntOr(v[cCount], 0);
            return part.BottomUp ? c >= value : c <= value;
        }
        case 6: {  // SP
            const double p = NumberOr(v[cCountPct], 0);
            return part.BottomUp ? p >= value : p <= value;
        }
        default:  // SF, SZ
            return false;
    }
}

bool LevelMatches(const TFilterPart& part, const TStatValues& values, int32_t number) {
    const TLevelRule rule = LevelRule(part.LevelMode);
    const std::string& cell = values[static_cast<size_t>(rule.Column)];
    switch (rule.Test) {
        case TLevelTest::Always:
            return true;
        case TLevelTest::AtLeastInt:
            return IntOr(cell, 0) >= IntOr(part.LevelValue, 0);
        case TLevelTest::AtLeastNumber:
            return NumberOr(cell, 0) >= IntOr(part.LevelValue, 0);
        case TLevelTest::AtMostInt:
            // An unparsable cell counts as 65535 here, so it fails unless the limit reaches 65535;
            // the at-least tests and AtMostNumberZero use 0. Every threshold test reads the limit
            // as an integer.
            return IntOr(cell, 65535) <= IntOr(part.LevelValue, 0);
        case TLevelTest::AtMostNumber:
            return NumberOr(cell, 65535) <= IntOr(part.LevelValue, 0);
        case TLevelTest::AtMostNumberZero:
            return NumberOr(cell, 0) <= IntOr(part.LevelValue, 0);
        case TLevelTest::InListInt: {
            // The cell is parsed before the list, so a bad cell throws even with an empty list.
            // List words are parsed one at a time up to the first match, so a bad word after that
            // match is never read.
            const int32_t c = StrictInt(cell);
            for (std::string_view e : SplitListWords(part.LevelValue))
                if (StrictInt(e) == c) return true;
            return false;
        }
        case TLevelTest::InListNumber: {
            const double c = StrictNumber(cell);
            for (std::string_view e : SplitListWords(part.LevelValue))
                if (StrictNumber(e) == c) return true;
            return false;
        }
        case TLevelTest::ValueInList:
            // Compares the list with the number passed in, not with a cell.
            for (std::string_view e : SplitListWords(part.LevelValue))
                if (StrictInt(e) == number) return true;
            return false;
    }
    return false;
}

}  // namespace tessara
