// tessara-cli views card|layout|layout-compare|week and combs filter-numbers:
// the draw card, the layout scheme, the week statistics and their number
// filter without a window, printed as the grids show them.
#include <algorithm>
#include <cstdint>
#include <ostream>

#include "base/view_keys.h"
#include "cli.h"
#include "model/encoding.h"
#include "model/game.h"
#include "views/draw_card.h"
#include "views/layout_scheme.h"
#include "views/number_filter.h"
#include "views/week_stats.h"

namespace tessara::cli {

namespace {

// An integer option within [min, max]; def when absent. False after a message.
bool IntOption(CommandContext& c, const char* name, int min, int max, int def, int& value) {
    // An empty or absent option yields def even if def is outside [min, max]. Callers use this for
    // sentinels: Card's -1 and the 0 of Layout and Week mean "not given". For example, "--len 0"
    // against min 1 is refused.
    const std::string text = c.TakeOption(name, "");
    value = def;
    if (text.empty()) return true;
    int32_t v;
    if (!TryStrToInt(text, v) || v < min || v > max) {
        c.Err << "Ошибка: " << name << " должен быть целым числом от " << min << " до " << max
              << "\n";
        return false;
    }
    value = v;
    return true;
}

// The draws offset of a view, given as text before the workspace opened:
// 0 up to the archive's last index.
bool ApplyOffset(CommandContext& c, const std::string& text, Workspace& ws) {
    if (text.empty()) return true;
    // The upper bound is clamped at 0, so an empty archive still accepts offset 0; with 250 draws
    // the range is 0..249.
    const int max = std::max(ws.DrawsBook().Archive().Count() - 1, 0);
    int32_t v;
    if (!TryStrToInt(text, v) || v < 0 || v > max) {
        c.Err << "Ошибка: --offset должен быть целым числом от 0 до " << max << "\n";
        return false;
    }
    // The builders later read this back through DrawsBook().Offset(), so the offset must be set
    // before they run.
    ws.DrawsBook().SetOffset(v);
    return true;
}

// Falls back to MainViewDefault for the key and floors the result at 1, so a stored 0 or a
// negative value never reaches a builder.
int ViewLength(const Workspace& ws, const char* key) {
    return std::max(ws.View().ReadInteger(MainWindowSection, key, MainViewDefault(key)), 1);
}

// Must run after every option has been taken, since taken options leave c.Args and only stray
// words remain.
bool NoArgsLeft(CommandContext& c, const char* usage) {
    if (c.Args.empty()) return true;
    c.Err << "Использование: " << usage << "\n";
    return false;
}

int Card(CommandContext& c) {
    // -1 means every row and 0 prints the header alone. Row 0 of CardCellText is the header, whose
    // column 0 is replaced by "Тираж".
    int limit;
    if (!IntOption(c, "--limit", 0, INT32_MAX, -1, limit) ||
        !NoArgsLeft(c, "views card [--limit N]"))
        return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    const TDrawsArray& draws = ws->DrawsBook().Archive().Draws();
    c.Out << "Тираж";
    for (int col = 1; col < CardColumnCount; ++col) c.Out << '\t' << CardCellText(draws, 0, col);
    c.Out << '\n';
    const int rows = ws->DrawsBook().Archive().Count();
    // Data rows run from 1 to the row count, capped by the limit: with 250 draws, --limit 10
    // prints rows 1..10 and --limit 500 prints all 250.
    for (int row = 1; row <= (limit < 0 ? rows : std::min(limit, rows)); ++row) {
        c.Out << CardCellText(draws, row, 0);
        for (int col = 1; col < CardColumnCount; ++col)
            c.Out << '\t' << CardCellText(draws, row, col);
        c.Out << '\n';
    }
    return 0;
}

int Layout(CommandContext& c) {
    int len;
    // 0 marks "not given"; the stored length is read only after the workspace opens, because it
    // lives in the view state.
    if (!IntOption(c, "--len", 1, INT32_MAX, 0, len)) return 2;
    const std::string offsetText = c.TakeOption("--offset", "");
    if (!NoArgsLeft(c, "views layout [--len L] [--offset O]")) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    // The offset is applied after opening because its range depends on the archive size; a bad
    // offset still exits with 2.
    if (!ApplyOffset(c, offsetText, *ws)) return 2;
    if (len == 0) len = ViewLength(*ws, "LayoutLen");
    // The scheme is built at the chosen offset, together with the result set of the draw that
    // follows that offset.
    const TLayoutScheme s =
        BuildLayoutScheme(ws->DrawsBook().Archive().Draws(), ws->DrawsBook().Offset(), len,
                          ws->DrawsBook().Archive().NextDrawResultSet(ws->DrawsBook().Offset()));
    // The header row is a leading tab followed by the last draw numbers; each later row is a count
    // followed by that row's cells.
    for (int32_t drawNo : s.LastDraws) c.Out << '\t' << drawNo;
    c.Out << '\n';
    for (size_t r = 0; r < s.Counts.size(); ++r) {
        c.Out << s.Counts[r];
        for (const std::string& cell : s.Cells[r]) c.Out << '\t' << cell;
        c.Out << '\n';
    }
    return 0;
}

int LayoutCompare(CommandContext& c) {
    const std::string lensText = c.TakeOption("--lens", "");
    const std::string offsetText = c.TakeOption("--offset", "");
    const char* usage = "views layout-compare [--lens 50,100,200,300,400] [--offset O]";
    if (!NoArgsLeft(c, usage)) return 2;
    std::vector<int> lens;
    if (!lensText.empty()) {
        const TIntArray list = ParseIntList(lensText);
        // Exactly five lengths, each at least 1, and no '-' anywhere in the text, whatever
        // ParseIntList makes of it. "50,100,200,300,400" passes; "50,100" or "50,-1,…" is refused.
        bool ok = list.size() == 5 && lensText.find('-') == std::string::npos;
        for (int32_t l : list) ok = ok && l >= 1;
        if (!ok) {
            c.Err << "Ошибка: --lens должен содержать пять чисел от 1, через запятую\n";
            return 2;
        }
        lens.assign(list.begin(), list.end());
    }
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    if (!ApplyOffset(c, offsetText, *ws)) return 2;
    // Without --lens the five lengths come from the view-state keys, each floored at 1 by
    // ViewLength.
    if (lens.empty())
        for (const char* key : {"LayoutCompareLen1", "LayoutCompareLen2", "LayoutCompareLen3",
                                "LayoutCompareLen4", "LayoutCompareLen5"})
            lens.push_back(ViewLength(*ws, key));
    // Each length produces one block (its caption line, then count and numbers rows), with a blank
    // line between blocks.
    for (size_t i = 0; i < lens.size(); ++i) {
        const TLayoutCompareList list = BuildLayoutCompare(ws->DrawsBook().Archive().Draws(),
                                                           ws->DrawsBook().Offset(), lens[i]);
        if (i > 0) c.Out << '\n';
        c.Out << "Кол-во\t" << list.Caption << '\n';
        for (const auto& [count, numbers] : list.Rows) c.Out << count << '\t' << numbers << '\n';
    }
    return 0;
}

int Week(CommandContext& c) {
    int len;
    if (!IntOption(c, "--len", 1, INT32_MAX, 0, len)) return 2;
    const std::string offsetText = c.TakeOption("--offset", "");
    if (!NoArgsLeft(c, "views week [--len L] [--offset O]")) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    if (!ApplyOffset(c, offsetText, *ws)) return 2;
    if (len == 0) len = ViewLength(*ws, "WeekLen");
    const TWeekStats s =
        ComputeWeekStats(ws->DrawsBook().Archive().Draws(), ws->DrawsBook().Offset(), len);
    // The header is a leading tab, then numbers 1..MaxNumber; Count is indexed [number][day] from
    // 1.
    for (int n = 1; n <= MaxNumber; ++n) c.Out << '\t' << n;
    c.Out << '\n';
    for (int day = 1; day <= DaysInWeek; ++day) {
        c.Out << WeekdayShortName(day);
        for (int n = 1; n <= MaxNumber; ++n) {
            c.Out << '\t';
            // A zero count leaves the cell empty, as the grid shows it.
            if (s.Count[n][day] > 0) c.Out << s.Count[n][day];
        }
        c.Out << '\n';
    }
    return 0;
}

int FilterNumbers(CommandContext& c) {
    const std::string out = c.TakeOption("--out", "");
    const std::string in = c.TakeOption("--in", "");
    const std::string caption = c.TakeOption("--caption", CardCaption);
    const bool keep = c.TakeFlag("--keep");
    const bool remove = c.TakeFlag("--remove");
    std::vector<int> numbers;
    // Exactly one of --keep and --remove, and exactly one positional argument holding the numbers.
    bool ok = keep != remove && c.Args.size() == 1;
    if (ok) {
        // The numbers as "5;12" or "5,12".
        for (const std::string_view typed : SplitListWords(c.Args[0])) {
            const std::string_view word = Trim(typed);
            // Empty words are skipped, so "5;;12" or a trailing separator is accepted; one
            // out-of-range or non-numeric word rejects the whole list.
            if (word.empty()) continue;
            int32_t n;
            ok = TryStrToInt(word, n) && n >= 1 && n <= MaxNumber;
            if (!ok) break;
            numbers.push_back(n);
        }
        // A list that held only separators is refused as well.
        ok = ok && !numbers.empty();
    }
    if (!ok) {
        c.Err
            << "Использование: combs filter-numbers \"n1;n2\" (--keep|--remove) [--caption ТЕКСТ] "
               "[--in ФАЙЛ.lcv] [--out ФАЙЛ.lcv]  (числа от 1 до 42)\n";
        return 2;
    }
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    // Capacity for the full combination count is reserved before the list is filled from either
    // source.
    ws->List().Reserve(ws->TotalCombs(), 0);
    // Without --in the full list is generated with the settings' defaults; otherwise the file is
    // loaded. Either failure exits with 1.
    if (in.empty() ? !ws->List().Generate(false, ws->Settings().GenerateDefaults())
                   : !ws->List().LoadFile(in))
        return 1;
    // Only remove is passed on; keep is whatever remove is not, since exactly one of them was set.
    if (!ApplyNumberFilter(ws->List(), numbers, remove, caption)) return 1;
    c.Out << ws->List().StatusText() << '\n';
    // The list is saved only when --out is given; a failed save turns the exit code into 1.
    return out.empty() || ws->List().SaveFile(out) ? 0 : 1;
}

}  // namespace

const std::vector<Command>& NumberViewsCommands() {
    static const std::vector<Command> commands = {
        {"views", "card", "[--limit N]", Card},
        {"views", "layout", "[--len L] [--offset O]", Layout},
        {"views", "layout-compare", "[--lens 50,100,200,300,400] [--offset O]", LayoutCompare},
        {"views", "week", "[--len L] [--offset O]", Week},
        {"combs", "filter-numbers",
         "\"n1;n2\" (--keep|--remove) [--caption ТЕКСТ] [--in ФАЙЛ.lcv] [--out ФАЙЛ.lcv]",
         FilterNumbers},
    };
    return commands;
}

}  // namespace tessara::cli
