/*
 * Reads and writes scenario lines. A line is '|'-separated: an options field, seven filter fields
 * and a comment. The options field is '#'-separated: a start code with ":N", a result code, and
 * CLR/NEX flags. Each filter is '#'-separated: flag letters with a sort order, a statistic code
 * with its draws, a level code with its value, a stop code with its value, and an optional
 * coefficient block. Code tables map enum indices to the written codes and to captions; parsing
 * matches codes case-insensitively and formatting writes them back. Also provided: the filter
 * editor's checks, the conversion of rating names into lines, and the Windows-1251/UTF-8 handling
 * of scenario files.
 */
#include "scenario/script_line.h"

#include <fmt/format.h>

#include <cmath>

#include "model/encoding.h"
#include "model/files.h"
#include "model/format.h"
#include "model/game.h"
#include "stats/stat_list.h"

namespace tessara {

namespace {

// Shown by CheckFilterEditor when the draws list or the level list does not parse.
constexpr const char* kMsgBadRange = "Введен некорректный диапазон значений!";

// Returned by every code and caption lookup for an index outside its table.
constexpr const char* kError = "# ERROR #";

// Code is the text written in a script; Caption is the long text; Short is the brief text, which
// is null in the level and stop tables.
struct TCodeCaption {
    const char* Code;
    const char* Caption;
    const char* Short;
};

// Row order matches TStartCombsType (FULL=scFull, EXCL=scExcl, CURR=scCurr). The EXCL short
// caption carries a %d for the number of excluded draws.
constexpr TCodeCaption kStart[] = {
    {"FULL", "Исходный список (рекомендуется для тестов)", "Исходный список"},
    {"EXCL", "Удалить N последних тиражей (для прогнозов)", "Исключить %d тиражей"},
    {"CURR", "Текущий список (для последовательного выполнения)", "Текущий список"},
};
// Row order matches TResultCombsMode from rmExt to rmNone, so a stored ResultCombsMode indexes
// this table directly.
constexpr TCodeCaption kResult[] = {
    {"EXT", "Сделать расширенную ставку", "Расширенная"},
    {"RAND", "Выбрать одну случайную комбинацию", "Случайно"},
    {"FIRST", "Выбрать первую комбинацию в списке", "Первая"},
    {"LAST", "Выбрать последнюю комбинацию в списке", "Последняя"},
    {"ALL", "Выбрать все комбинации (не рекомендуется)", "Все"},
    {"SYSA", "Системная игра [вся система]", "Система [все]"},
    {"SYSC", "Системная игра [система * комбинации]", "Система [комб]"},
    {"STOP", "Остановить выполнение сценария", "Остановить"},
    {"SKIP", "Пропустить (игнорировать) эту ставку", "Пропустить"},
    {"NONE", "Не делать ставок (для последовательного выполнения)", "Не делать ставок"},
};
// Indexed by LevelMode; all 32 rows are filled, from LNO at 0 to LVA at 31. Every code is three
// letters, so prefix matching cannot confuse two of them.
constexpr TCodeCaption kLevel[LevelModeCount] = {
    {"LNO", "Весь список (без условий)", nullptr},
    {"LMV", "\"Глубина\": не менее заданного значения", nullptr},
    {"LMP", "\"Глубина\": не менее заданного процента", nullptr},
    {"LLV", "\"Глубина\": не более заданного значения", nullptr},
    {"LLP", "\"Глубина\": не более заданного процента", nullptr},
    {"LDV", "\"Глубина\": из заданного списка значений", nullptr},
    {"LDP", "\"Глубина\": из заданного списка процентов", nullptr},
    {"DMV", "\"Отклонение\": не менее заданного значения", nullptr},
    {"DMP", "\"Отклонение\": не менее заданного процента", nullptr},
    {"DLV", "\"Отклонение\": не более заданного значения", nullptr},
    {"DLP", "\"Отклонение\": не более заданного процента", nullptr},
    {"DDV", "\"Отклонение\": из заданного списка значений", nullptr},
    {"DDP", "\"Отклонение\": из заданного списка процентов", nullptr},
    {"CMV", "\"Количество\": не менее заданного значения", nullptr},
    {"CMP", "\"Количество\": не менее заданного процента", nullptr},
    {"CLV", "\"Количество\": не более заданного значения", nullptr},
    {"CLP", "\"Количество\": не более заданного процента", nullptr},
    {"CDV", "\"Количество\": из заданного списка значений", nullptr},
    {"CDP", "\"Количество\": из заданного списка процентов", nullptr},
    {"WMV", "\"Вес\": не менее заданного значения", nullptr},
    {"WLV", "\"Вес\": не более заданного значения", nullptr},
    {"WDV", "\"Вес\": из заданного списка значений", nullptr},
    {"PIM", "\"Период min\": не менее заданного значения", nullptr},
    {"PIL", "\"Период min\": не более заданного значения", nullptr},
    {"PIR", "\"Период min\": из заданного списка значений", nullptr},
    {"PAM", "\"Период\": не менее заданного значения", nullptr},
    {"PAL", "\"Период\": не более заданного значения", nullptr},
    {"PAR", "\"Период\": из заданного списка значений", nullptr},
    {"PXM", "\"Период max\": не менее заданного значения", nullptr},
    {"PXL", "\"Период max\": не более заданного значения", nullptr},
    {"PXR", "\"Период max\": из заданного списка значений", nullptr},
    {"LVA", "\"Значения\": из заданного списка значений", nullptr},
};
// Indexed by StopMode, 0 to 6. Every code is two letters and distinct.
constexpr TCodeCaption kStop[StopModeCount] = {
    {"SF", "Обработать все записи", nullptr},
    {"SC", "Количеству оставшихся комбинаций", nullptr},
    {"SE", "Количеству оставшихся чисел для расширенной ставки", nullptr},
    {"SZ", "Пока список не будет пуст и откатить на шаг", nullptr},
    {"ST", "Количеству шагов", nullptr},
    {"SV", "Значению в списке статистики", nullptr},
    {"SP", "Процентному соотношению в списке статистики", nullptr},
};

// Null for an index outside the array, which is how the lookups below test bounds. For example,
// At(kStart, 3) gives null, so StartCombsCode(3) returns the error text.
template <size_t N>
const TCodeCaption* At(const TCodeCaption (&t)[N], int i) {
    return i >= 0 && i < static_cast<int>(N) ? &t[i] : nullptr;
}

// False whenever text is shorter than prefix; otherwise it compares only the first prefix.size()
// characters, ignoring case.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           SameTextIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Fields split by a delimiter: runs of delimiters count as one and the ends
// produce no field.
std::vector<std::string_view> Fields(std::string_view text, char delimiter) {
    // Because empty fields vanish, "a||b" yields just "a" and "b". This is why BuildScriptLine
    // writes a space for an empty filter.
    std::vector<std::string_view> out;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == delimiter) ++pos;
        if (pos >= text.size()) break;
        size_t end = pos;
        while (end < text.size() && text[end] != delimiter) ++end;
        out.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

// n is 1-based. n = 0 or n beyond the field count gives "", so FieldAt("A|B", '|', 3) is "".
std::string FieldAt(std::string_view text, char delimiter, size_t n) {
    const auto f = Fields(text, delimiter);
    return n >= 1 && n <= f.size() ? std::string(Trim(f[n - 1])) : std::string();
}

// The part after the first ":" of a word, trimmed ("" without one).
std::string AfterColon(std::string_view word) {
    // Runs of colons merge and only the second part is taken, so "SC::5" gives "5" and "SC:5:7"
    // gives "5".
    const auto parts = Fields(word, ':');
    return parts.size() >= 2 ? std::string(Trim(parts[1])) : std::string();
}

// Written only when the override is set. The leading '#' makes it the fifth word that
// ParseFilterItem reads. For example, counts 1, 0.5, 2, percents on and abs off give
// "#1:0.5:2:1:0".
std::string CoefWord(const TFilterCoefs& c) {
    if (!c.CDLOverride) return {};
    return "#" + FormatCoefficient(c.CoefCount) + ":" + FormatCoefficient(c.CoefDeviation) + ":" +
           FormatCoefficient(c.CoefLevel) + ":" + (c.CoefPercents ? "1" : "0") + ":" +
           (c.CoefAbs ? "1" : "0");
}

// Always three letters. ParseFilterItem only checks whether B, M and F occur anywhere in the first
// word, so T, S and D are the readable opposites. For example, (true, false, true) gives "BSF".
std::string FlagLetters(bool bottomUp, bool multi, bool keep) {
    return std::string(bottomUp ? "B" : "T") + (multi ? "M" : "S") + (keep ? "F" : "D");
}

}  // namespace

const char* StartCombsCode(int i) { return At(kStart, i) ? kStart[i].Code : kError; }
const char* StartCombsCaption(int i) { return At(kStart, i) ? kStart[i].Caption : kError; }
// The template is filled with drawsExclude; only the EXCL short caption has a %d to receive it.
std::string StartCombsShortCaption(int i, int drawsExclude) {
    return At(kStart, i) ? FormatTemplate(kStart[i].Short, {int64_t{drawsExclude}}) : kError;
}
const char* ResultModeCode(int i) { return At(kResult, i) ? kResult[i].Code : kError; }
const char* ResultModeCaption(int i) { return At(kResult, i) ? kResult[i].Caption : kError; }
// Only the start and result tables carry short captions, so there is no short lookup for level or
// stop modes.
const char* ResultModeShortCaption(int i) { return At(kResult, i) ? kResult[i].Short : kError; }
const char* LevelModeCode(int i) { return At(kLevel, i) ? kLevel[i].Code : kError; }
const char* LevelModeCaption(int i) { return At(kLevel, i) ? kLevel[i].Caption : kError; }
const char* StopModeCode(int i) { return At(kStop, i) ? kStop[i].Code : kError; }
const char* StopModeCaption(int i) { return At(kStop, i) ? kStop[i].Caption : kError; }

// These are the "from a list" modes: LDV, LDP, DDV, DDP, CDV, CDP, WDV, PIR, PAR, PXR and LVA.
bool IsListLevelMode(int m) {
    switch (m) {
        case 5:
        case 6:
        case 11:
        case 12:
        case 17:
        case 18:
        case 21:
        case 24:
        case 27:
        case 30:
        case 31:
            return true;
        default:
            return false;
    }
}
// LNO (0) and LVA (31) are never threshold modes, and 31 falls outside the range checked here.
bool IsThresholdLevelMode(int m) { return m >= 1 && m <= 30 && !IsListLevelMode(m); }
// Unlike the threshold set, this includes the list modes 21, 24, 27 and 30, while it excludes 0,
// 5, 6, 11, 12, 17, 18 and 31.
bool IsExpandedLevelMode(int m) {
    return (m >= 1 && m <= 4) || (m >= 7 && m <= 10) || (m >= 13 && m <= 16) ||
           (m >= 19 && m <= 30);
}

// The options field is 1, filters 1 to 7 are fields 2 to 8, and the comment is field 9. Since
// Fields drops empty fields, positions hold only while every field is non-empty.
std::string ScriptLineOptions(std::string_view line) { return FieldAt(line, '|', 1); }
std::string ScriptLineFilter(std::string_view line, int n) {
    return FieldAt(line, '|', static_cast<size_t>(n) + 1);
}
std::string ScriptLineComment(std::string_view line) { return FieldAt(line, '|', 9); }

// Empty options, all filters empty and no comment give "FULL:0#EXT| | | | | | | |" when options is
// "FULL:0#EXT". The trailing '|' stays even without a comment.
std::string BuildScriptLine(const std::string& options, const std::array<std::string, 7>& filters,
                            const std::string& comment) {
    // An empty field is a single space, or the fields after it would shift.
    std::string line = options + "|";
    for (const std::string& f : filters) line += (Trim(f).empty() ? std::string(" ") : f) + "|";
    if (!Trim(comment).empty()) line += comment;
    return line;
}

// "EXCL:5#RAND#NEX" reads as start 1, DrawsExclude 5, result 1 and NewOnly. A missing or unknown
// word leaves that member at its default: scFull, 0, rmExt or false.
TScriptOptions ParseScriptOptions(std::string_view text) {
    TScriptOptions o;
    const auto words = Fields(text, '#');
    if (words.empty()) return o;
    const std::string_view first = Trim(words[0]);
    // Prefix match, so "FULLX:2" still reads as FULL; the first matching row wins.
    for (int i = 0; i < 3; ++i)
        if (StartsWithIgnoreCase(first, kStart[i].Code)) {
            o.StartCombsType = static_cast<uint8_t>(i);
            break;
        }
    // The number after the colon is read for every start code, not only EXCL. A missing or bad
    // number gives 0.
    o.DrawsExclude = StrToIntDef(AfterColon(first), 0);
    if (words.size() >= 2) {
        const std::string_view second = Trim(words[1]);
        // Exact match, unlike the start code. The codes are distinct, so at most one row can match
        // despite the missing break.
        for (int i = 0; i < 10; ++i)
            if (SameTextIgnoreCase(second, kResult[i].Code))
                o.ResultCombsMode = static_cast<uint8_t>(i);
    }
    for (size_t i = 2; i < words.size(); ++i) {
        const std::string_view w = Trim(words[i]);
        // Flags come only from the third word on and are compared case-sensitively and exactly,
        // unlike the codes.
        if (w == "CLR") o.ClearStakes = true;
        if (w == "NEX") o.NewOnly = true;
    }
    return o;
}

// Always writes ":N", even for FULL and CURR. ParseScriptOptions reads this form back to equal
// options for in-range indices.
std::string FormatScriptOptions(const TScriptOptions& o) {
    std::string s = std::string(StartCombsCode(o.StartCombsType)) + ":" +
                    std::to_string(o.DrawsExclude) + "#" + ResultModeCode(o.ResultCombsMode);
    if (o.ClearStakes) s += "#CLR";
    if (o.NewOnly) s += "#NEX";
    return s;
}

// Drops ClearStakes, and writes the number only for EXCL.
std::string FormatScriptOptionsShort(const TScriptOptions& o) {
    std::string s = StartCombsCode(o.StartCombsType);
    if (o.StartCombsType == scExcl) s += ":" + std::to_string(o.DrawsExclude);
    s += std::string("#") + ResultModeCode(o.ResultCombsMode);
    if (o.NewOnly) s += "#NEX";
    return s;
}

// The result always ends with one of the two stake phrases, chosen by NewOnly.
std::string DescribeScriptOptions(const TScriptOptions& o) {
    std::string s = StartCombsShortCaption(o.StartCombsType, o.DrawsExclude) + "; " +
                    ResultModeShortCaption(o.ResultCombsMode);
    if (o.ClearStakes) s += "; Удалить ставки";
    s += o.NewOnly ? "; Только новые ставки" : "; Все создаваемые ставки";
    return s;
}

// Keeps '-' and digits, turns '.' or ',' into '.', and drops everything else, so "1 234,5" reads
// 1234.5. The filtered string must parse completely. "1.2.3" stops after "1.2" and "5-" stops
// after "5", so both give 0. So does an out-of-range value, which makes stold throw.
long double ReadLenientNumber(std::string_view text) {
    std::string s;
    for (char c : text) {
        if (c == '-' || (c >= '0' && c <= '9')) s += c;
        if (c == '.' || c == ',') s += '.';
    }
    if (s.empty()) return 0;
    size_t used = 0;
    try {
        const long double v = std::stold(s, &used);
        return used == s.size() && std::isfinite(v) ? v : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// Narrowed to double and printed with up to 15 significant digits, so 0.5 gives "0.5" and 2 gives
// "2". "-0" is turned into "0".
std::string FormatCoefficient(long double v) {
    std::string s = fmt::format("{:.15g}", static_cast<double>(v));
    if (s == "-0") s = "0";
    return s;
}

// Blank text gives an unused item. Otherwise up to five '#' words are read: flags and sort order,
// statistic code and draws, level, stop, and coefficients. A missing word leaves its members at
// their defaults.
TFilterItem ParseFilterItem(std::string_view text, const TStatList& stats) {
    TFilterItem item;
    if (Trim(text).empty()) return item;
    item.Used = true;
    const auto words = Fields(text, '#');
    const auto word = [&](size_t n) {
        return n <= words.size() ? Trim(words[n - 1]) : std::string_view();
    };
    const std::string_view w1 = word(1);
    item.BottomUp = w1.find('B') != std::string_view::npos;
    item.MultiSelect = w1.find('M') != std::string_view::npos;
    item.KeepSelected = w1.find('F') != std::string_view::npos;
    // The sort order starts at the fourth character after the three flag letters, so "BMF3" gives
    // 3. "TSD" or a non-number gives 1.
    item.SortOrder = w1.size() >= 4 ? StrToIntDef(w1.substr(3), 1) : 1;
    const std::string_view w2 = word(2);
    item.StatText = std::string(w2);
    // Registry order decides: the first code that is a prefix of the word wins, even if a later
    // code matches more of it. With no match, Method stays -1 and only StatText keeps the word.
    for (int i = 0; i < stats.Count(); ++i) {
        const std::string code = stats.Items(i).Code();
        if (StartsWithIgnoreCase(w2, code)) {
            item.Method = i;
            item.MethodCode = code;
            // For example, a word "X:5,10" whose prefix matches code "X" gives DrawsLen "5,10".
            item.DrawsLen = AfterColon(w2);
            break;
        }
    }
    if (words.size() >= 3) {
        const std::string_view w3 = word(3);
        for (int i = 0; i < LevelModeCount; ++i)
            if (StartsWithIgnoreCase(w3, kLevel[i].Code)) {
                item.LevelMode = static_cast<uint8_t>(i);
                item.LevelValue = AfterColon(w3);
                break;
            }
    }
    if (words.size() >= 4) {
        const std::string_view w4 = word(4);
        for (int i = 0; i < StopModeCount; ++i)
            if (StartsWithIgnoreCase(w4, kStop[i].Code)) {
                item.StopMode = static_cast<uint8_t>(i);
                // A stop word with no number, such as "SC", gives StopValue 1. A missing stop word
                // leaves 0.
                item.StopValue = StrToIntDef(AfterColon(w4), 1);
                break;
            }
    }
    if (words.size() >= 5) {
        const auto parts = Fields(word(5), ':');
        const auto part = [&](size_t n) {
            return n <= parts.size() ? Trim(parts[n - 1]) : std::string_view();
        };
        // Any fifth word sets the override. Parts it lacks read as 0 or false.
        item.Coefs.CDLOverride = true;
        item.Coefs.CoefCount = ReadLenientNumber(part(1));
        item.Coefs.CoefDeviation = ReadLenientNumber(part(2));
        item.Coefs.CoefLevel = ReadLenientNumber(part(3));
        item.Coefs.CoefPercents = part(4) == "1";
        item.Coefs.CoefAbs = part(5) == "1";
    }
    return item;
}

// The form mirrors ParseFilterItem: the sort order goes right after the flags, and an unmatched
// statistic is written back as its original text. Level and stop are always written, even as
// "LNO:". For example, it gives "BSF2#X:5#LMV:3#ST:10".
std::string FormatFilterItem(const TFilterItem& item) {
    if (!item.Used) return {};
    std::string s = FlagLetters(item.BottomUp, item.MultiSelect, item.KeepSelected) +
                    std::to_string(item.SortOrder) + "#";
    s += item.Method >= 0 ? item.MethodCode + ":" + item.DrawsLen : item.StatText;
    s += std::string("#") + LevelModeCode(item.LevelMode) + ":" + item.LevelValue;
    s += std::string("#") + StopModeCode(item.StopMode) + ":" + std::to_string(item.StopValue);
    return s + CoefWord(item.Coefs);
}

// Writes no sort order, so reading this back through ParseFilterItem gives SortOrder 1. The level
// part uses LevelText, not LevelValue.
std::string FormatFilterPart(const TFilterPart& p) {
    if (!p.Used) return {};
    return FlagLetters(p.BottomUp, p.MultiSelect, p.KeepSelected) + "#" + p.MethodCode + ":" +
           std::to_string(p.DrawsLen) + "#" + LevelModeCode(p.LevelMode) + ":" + p.LevelText + "#" +
           StopModeCode(p.StopMode) + ":" + std::to_string(p.StopValue) + CoefWord(p.Coefs);
}

// Used parts are joined with " + " and unused ones are skipped. RatingNameToScriptLine turns " + "
// back into '|'.
std::string FormatFilterRec(const TFilterRec& rec) {
    std::string s;
    for (const TFilterPart& p : rec)
        if (p.Used) s += (s.empty() ? "" : " + ") + FormatFilterPart(p);
    return s;
}

std::string FormatStakeNote(int line, int set, const std::string& comment,
                            const std::string& description) {
    std::string s = FormatTemplate("%.2d.%.3d:", {int64_t{line}, int64_t{set}});
    if (!comment.empty()) s += " " + comment;
    return s + " @ " + description;
}

TFilterCheck CheckFilterEditor(std::string_view drawsLen, int levelMode,
                               std::string_view levelValue, bool numericValues, bool multiSelect,
                               int stopMode, std::string& message) {
    // Checks run in order and the first failure returns. Draws that parse empty or as a lone 0
    // fail, while "0,5" passes.
    const TIntArray draws = ParseIntList(drawsLen);
    if (draws.empty() || (draws.size() == 1 && draws[0] == 0)) {
        message = kMsgBadRange;
        return TFilterCheck::DrawsLen;
    }
    if (levelMode != 0) {
        // Mode 31 is LVA, the value-list mode, which needs a statistic with numeric values.
        if (levelMode == 31 && !numericValues) {
            message = "Для данного вида статистики не доступен режим выделения по списку значений!";
            return TFilterCheck::LevelMode;
        }
        if (ParseIntList(levelValue).empty()) {
            message = kMsgBadRange;
            return TFilterCheck::LevelValue;
        }
    }
    // Stop modes 1 and 2 are SC and SE, counts of combinations and of numbers.
    if (multiSelect && (stopMode == 1 || stopMode == 2)) {
        message =
            "В режиме мультивыделения остановка сценария по количеству комбинаций или чисел не "
            "может "
            "быть выполнена!\rВыберите другой способ останова.";
        return TFilterCheck::StopMode;
    }
    message.clear();
    return TFilterCheck::Ok;
}

// "n @ FULL:0#EXT + TSD1#X:5#LNO:#SF:1" becomes "FULL:0#EXT|TSD1#X:5#LNO:#SF:1| | | | | ||n". The
// start code must head the first field, and at least one filter must match a registered statistic.
std::string RatingNameToScriptLine(const std::string& name, const TStatList& stats) {
    std::string note, line = name;
    const size_t at = name.find('@');
    if (at != std::string::npos) {
        // Text before the first '@' is the note. Without '@' the whole name is the line and the
        // note is empty.
        note = std::string(Trim(std::string_view(name).substr(0, at)));
        line = std::string(Trim(std::string_view(name).substr(at + 1)));
    }
    // Only " + " with both spaces becomes a field break.
    for (size_t pos; (pos = line.find(" + ")) != std::string::npos;) line.replace(pos, 3, "|");
    while (Fields(line, '|').size() <= 7) line += "| ";
    line += "|" + note;
    const auto fields = Fields(line, '|');
    bool header = false;
    for (int i = 0; i < 3 && !fields.empty(); ++i)
        header = header || StartsWithIgnoreCase(Trim(fields[0]), kStart[i].Code);
    bool filter = false;
    for (int n = 1; n <= MaxLineFilters; ++n) {
        const TFilterItem item = ParseFilterItem(ScriptLineFilter(line, n), stats);
        filter = filter || (item.Used && item.Method >= 0);
    }
    // An empty string tells the caller the name is not a usable line.
    return header && filter ? line : std::string();
}

std::vector<std::string> ParseScenarioText(std::string_view bytes) {
    // Scenario files are Windows-1251, but one saved by an editor in UTF-8
    // (with or without its mark) reads as what it says: Russian text in
    // Windows-1251 is never valid UTF-8 beyond plain ASCII.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    // One decision covers the whole file: either every line is kept as is, or every line is
    // converted from Windows-1251. A pure-ASCII file reads the same either way.
    const bool utf8 = IsValidUtf8(bytes);
    std::vector<std::string> lines;
    for (const std::string& l : SplitLines(bytes)) lines.push_back(utf8 ? l : Cp1251ToUtf8(l));
    return lines;
}

std::string FormatScenarioText(const std::vector<std::string>& lines) {
    std::string s;
    // Every line, the last included, ends with CR LF. The output is always Windows-1251, even for
    // a file that was read as UTF-8.
    for (const auto& l : lines) s += l + "\r\n";
    return Utf8ToCp1251(s);
}

}  // namespace tessara
