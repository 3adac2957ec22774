// tessara-cli combs ...: the combination list without a window. Each command
// starts from a list file (--list) or from a generated list (--mode and
// --params, or the configured defaults).
#include <ostream>

#include "cli.h"
#include "model/encoding.h"
#include "model/game.h"
#include "stats/filter.h"
#include "stats/value_table.h"

namespace tessara::cli {

namespace {

// The start list's options, taken from the arguments before the workspace
// opens, so that a bad one is refused before any work.
struct StartOptions {
    // Path of a list file to load; when it is non-empty, the list is loaded instead of generated.
    std::string List;
    std::string Mode;
    std::string Params;
    bool HasParams = false;
};

bool TakeStartOptions(CommandContext& c, StartOptions& s) {
    s.List = c.TakeOption("--list", "");
    s.Mode = c.TakeOption("--mode", "");
    // This is asked before the option is taken. A --params given with an empty text therefore
    // still counts as given, still replaces the configured parameters, and is still refused
    // together with --list.
    s.HasParams = c.HasOption("--params");
    s.Params = c.TakeOption("--params", "");
    int mode = 0;
    // Here the mode is only range-checked between gmFull and gmFromFile, and the parsed value is
    // dropped. StartList parses the text again after the workspace opens.
    if (!s.Mode.empty() && !c.ReadInt("--mode", s.Mode, gmFull, gmFromFile, mode)) return false;
    // --list with --mode or --params is refused even when the mode would be valid, because a
    // loaded list would ignore them.
    if (!s.List.empty() && (!s.Mode.empty() || s.HasParams)) {
        c.Refuse("--list не совместим с --mode и --params");
        return false;
    }
    return true;
}

// Builds the start list; false after an error already reported.
bool StartList(const StartOptions& s, Workspace& ws) {
    TCombsGenerateParams params = ws.Settings().GenerateDefaults();
    // StrToIntDef's default of 0 cannot take effect here, since TakeStartOptions has already
    // accepted the text as an integer in range.
    if (!s.Mode.empty()) params.Mode = static_cast<uint8_t>(StrToIntDef(s.Mode, 0));
    if (s.HasParams) params.Parameters = s.Params;
    // Room for all combinations is reserved before either branch, so loading and generating both
    // start from the same reserved list.
    ws.List().Reserve(ws.TotalCombs(), 0);
    // A list file takes precedence, and the generation parameters built above go unused in that
    // case.
    if (!s.List.empty()) return ws.List().LoadFile(s.List);
    return ws.List().Generate(false, params);
}

// Without --out nothing is saved and the command still succeeds.
bool WriteOut(Workspace& ws, const std::string& out) {
    if (out.empty()) return true;
    return ws.List().SaveFile(out);
}

int Generate(CommandContext& c) {
    const std::string out = c.TakeOption("--out", "");
    StartOptions start;
    // Across these commands, exit code 2 means the arguments were refused before any work, 1 means
    // a failure after the workspace was opened, and 0 means success.
    if (!TakeStartOptions(c, start) || !c.ExpectArgs(0, 0, {})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    // A null workspace or a false StartList means the error has already been reported.
    if (!ws || !StartList(start, *ws)) return 1;
    c.Out << ws->List().StatusText() << '\n';
    return WriteOut(*ws, out) ? 0 : 1;
}

int Show(CommandContext& c) {
    // A limit of -1 means no --limit was given and every row is printed. --limit 0 is accepted and
    // prints only the header.
    int limit = -1;
    const std::string limitText = c.TakeOption("--limit", "");
    StartOptions start;
    if ((!limitText.empty() && !c.ReadInt("--limit", limitText, 0, INT32_MAX, limit)) ||
        !TakeStartOptions(c, start) || !c.ExpectArgs(0, 0, {}))
        return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws || !StartList(start, *ws)) return 1;
    c.Out << "№ п.п.\t1\t2\t3\t4\t5\t6\tS\n";
    // The limit is capped at the list size. For example, --limit 10 on a list of 3 prints 3 rows.
    const int64_t rows =
        limit < 0 ? ws->List().Count() : std::min<int64_t>(limit, ws->List().Count());
    for (int64_t r = 0; r < rows; ++r) {
        const TCombination& comb = ws->List().Combs()[r];
        int sum = 0;
        // Row numbers are 1-based, while r indexes the list from 0.
        c.Out << r + 1;
        for (uint8_t n : comb.n) {
            c.Out << '\t' << int(n);
            // The S column is the sum of the six numbers. For example, 1;2;3;4;5;6 prints 21.
            sum += n;
        }
        c.Out << '\t' << sum << '\n';
    }
    return 0;
}

int Exclude(CommandContext& c) {
    const std::string out = c.TakeOption("--out", "");
    int offset = 0, n = 0;
    StartOptions start;
    // --offset defaults to "0". N is how many of the last draws are excluded.
    if (!c.ReadInt("--offset", c.TakeOption("--offset", "0"), 0, INT32_MAX, offset) ||
        !TakeStartOptions(c, start) || !c.ExpectArgs(1, 1, {"N"}) ||
        !c.ReadInt("N", c.Args[0], 0, INT32_MAX, n))
        return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws || !StartList(start, *ws)) return 1;
    // The offset is set on the draws book before LastDrawMasks is called on it, so the masks are
    // taken after the shift.
    ws->DrawsBook().SetOffset(offset);
    if (!ws->List().ExcludeLastDrawsCommand(n, ws->DrawsBook().LastDrawMasks(n))) return 1;
    c.Out << ws->List().StatusText() << '\n';
    return WriteOut(*ws, out) ? 0 : 1;
}

int Numbers(CommandContext& c) {
    StartOptions start;
    if (!TakeStartOptions(c, start) || !c.ExpectArgs(0, 0, {})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws || !StartList(start, *ws)) return 1;
    // The count of distinct numbers is taken over the list's raw combination array.
    c.Out << CountDistinctNumbers(ws->List().Combs().Data(), ws->List().Count()) << '\n';
    return 0;
}

int Find(CommandContext& c) {
    // find takes no start options and builds no list. It only searches the draws archive.
    if (!c.ExpectArgs(1, 1, {"\"n1;n2;n3;n4;n5;n6\""})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    TCombination comb;
    try {
        // The text is parsed before the workspace opens, so a malformed combination is reported
        // without opening anything. It exits with 1, not 2, because the error goes through the
        // host.
        comb = ParseCombination(c.Args[0]);
    } catch (const std::exception& e) {
        host.ShowError(e.what());
        return 1;
    }
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    for (const std::string& line : ws->DrawsBook().FindComb(comb)) c.Out << line << '\n';
    return 0;
}

int Filter(CommandContext& c) {
    const std::string out = c.TakeOption("--out", "");
    const std::string in = c.TakeOption("--in", "");
    // --in is rewritten as --list and appended to the arguments so that TakeStartOptions picks it
    // up. As a result, --in combined with --mode or --params is refused just like --list.
    if (!in.empty()) c.Args.insert(c.Args.end(), {"--list", in});
    const std::string values = c.TakeOption("--values", "");
    const bool keep = c.TakeFlag("--keep");
    const bool remove = c.TakeFlag("--remove");
    // A len of -1 means the sample length comes from the window's DrawsStatLen setting, which
    // defaults to 1000.
    int len = -1, offset = 0;
    const std::string lenText = c.TakeOption("--len", "");
    StartOptions start;
    if ((!lenText.empty() && !c.ReadInt("--len", lenText, 1, INT32_MAX, len)) ||
        !c.ReadInt("--offset", c.TakeOption("--offset", "0"), 0, INT32_MAX, offset) ||
        !TakeStartOptions(c, start))
        return 2;
    // Equality covers both flags given and neither given.
    if (keep == remove) return c.Refuse("нужен один из параметров --keep или --remove");
    if (Trim(values).empty()) return c.Refuse("--values: не указаны значения");
    if (!c.ExpectArgs(1, 1, {"КОД"})) return 2;
    const std::string code = c.Args[0];
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    // The method is resolved before the start list is built, so an unknown code costs no
    // generation or loading.
    const int method = ws->Stats().FindMethod(code);
    if (method < 0) {
        c.Err << MsgNoStatMethod << code << "\n";
        return 1;
    }
    if (!StartList(start, *ws)) return 1;
    ws->DrawsBook().SetOffset(offset);
    TValueTableOptions o;
    o.SampleLength =
        len > 0 ? len : ws->View().ReadInteger(MainWindowSection, "DrawsStatLen", 1000);
    // The offset is read back from the draws book after SetOffset rather than taken from the local
    // value.
    o.Offset = ws->DrawsBook().Offset();
    o.Sorted = ws->DrawsBook().Sorted();
    o.Coefs = ws->Settings().Config().Coefs;
    const TValueTable table = ComputeValueTable(ws->StatSource(), method, o);
    auto stat = ws->Stats().CreateStat(method);
    TStatDrawArray selected;
    std::vector<std::string> texts;
    size_t pos = 0;
    // Using <= lets the final segment after the last ';' be read. For "3;5" the loop yields "3",
    // then "5" (end is clamped from npos to 3), and then pos is 4 and the loop stops. For "3;" it
    // yields "3" and then an empty segment, which is skipped.
    while (pos <= values.size()) {
        const size_t end = std::min(values.find(';', pos), values.size());
        const std::string v(Trim(std::string_view(values).substr(pos, end - pos)));
        pos = end + 1;
        if (v.empty()) continue;
        const TValueTableRow* found = nullptr;
        for (const TValueTableRow& r : table.Rows)
            if (r.Cells[vcValue] == v) found = &r;
        // Numeric fallback: for a method with numeric values, "07" parses to 7 and matches a row
        // whose cell parses to 7.
        if (!found && ws->Stats().Items(method).Class->HasNumericValues) {
            int32_t x;
            if (TryStrToInt(v, x))
                for (const TValueTableRow& r : table.Rows)
                    if (stat->ParseValue(r.Cells[vcValue]) == x) found = &r;
        }
        // A single unknown value aborts the whole filter before the list is touched.
        if (!found) {
            c.Err << "Ошибка: значения " << v << " нет в таблице статистики\n";
            return 1;
        }
        selected.push_back(found->Row);
        // The table's own cell text is recorded, not the user's spelling, so "07" is kept as the
        // cell's text.
        texts.push_back(found->Cells[vcValue]);
    }
    // remove true drops the combinations matching the selected rows, and false keeps only those.
    if (!ApplyStatFilter(ws->List(), ws->StatSource(), method, selected, texts, remove,
                         ws->Stats().ListCaption(method, true)))
        return 1;
    c.Out << ws->List().StatusText() << '\n';
    return WriteOut(*ws, out) ? 0 : 1;
}

}  // namespace

// The command table is built once, on first call, and returned by reference.
const std::vector<Command>& CombsCommands() {
    static const std::vector<Command> commands = {
        {"combs", "generate", "[--mode M] [--params ТЕКСТ] [--out ФАЙЛ.lcv]", Generate},
        {"combs", "show", "[--list ФАЙЛ.lcv | --mode M --params ТЕКСТ] [--limit N]", Show},
        {"combs", "exclude", "N [--offset K] [--list ФАЙЛ.lcv] [--out ФАЙЛ.lcv]", Exclude},
        {"combs", "numbers", "[--list ФАЙЛ.lcv | --mode M --params ТЕКСТ]", Numbers},
        {"combs", "find", "\"n1;n2;n3;n4;n5;n6\"", Find},
        {"combs", "filter",
         "КОД --values \"v1;v2\" (--keep|--remove) [--len L] [--offset O] [--in ФАЙЛ.lcv] [--out "
         "ФАЙЛ.lcv]",
         Filter},
    };
    return commands;
}

}  // namespace tessara::cli
