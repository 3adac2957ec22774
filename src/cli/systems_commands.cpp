// tessara-cli systems ...: the systems catalogue, the system game and the
// wheel check of a system file.
#include <fmt/format.h>

#include <algorithm>
#include <ostream>

#include "base/ini_file.h"
#include "cli.h"
#include "model/encoding.h"
#include "model/error.h"
#include "model/files.h"
#include "online/server_rows.h"
#include "online/system_files.h"
#include "online/wheel_check.h"
#include "online/wheel_make.h"
#include "stakes/stake_create.h"

namespace tessara::cli {

namespace {

// Exit code 0 needs both a successful operation and no error shown on the host.
int Done(const ConsoleHost& host, bool ok) { return ok && !host.ErrorShown() ? 0 : 1; }

// Tabs and line breaks become spaces, so a value stays inside one tab-separated cell on one line.
// For example, "a\tb\r\nc" becomes "a b  c".
std::string Cell(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char ch) { return ch == '\t' || ch == '\r' || ch == '\n'; },
        ' ');
    return text;
}

bool ParseId(CommandContext& c, const std::string& text, int32_t& id) {
    // Only a positive id is accepted. Otherwise the message goes to stderr and callers return the
    // usage code 2.
    if (ParseInt32(text, id) && id > 0) return true;
    c.Err << "Ошибка: неверный номер системы \"" << text << "\"\n";
    return false;
}

// The workspace with the catalogue listed; no server address means the one
// message and exit code 1.
std::unique_ptr<Workspace> OpenCatalogue(CommandContext& c, ConsoleHost& host, bool list) {
    auto ws = c.OpenWorkspace(host);
    if (!ws) return nullptr;
    // Without a server, RequireServer fails and the workspace is dropped.
    if (!ws->Systems().RequireServer()) return nullptr;
    if (list) {
        // The listing is loaded only on request. An error shown while loading drops the workspace,
        // so the caller exits with 1.
        ws->Systems().LoadSystemList();
        if (host.ErrorShown()) return nullptr;
    }
    return ws;
}

bool FocusListed(CommandContext& c, SystemsCatalogue& sys, int32_t id) {
    // Find searches the loaded catalogue, so the list must be loaded first. The focus set here is
    // what FocusedSystemData and DeleteFocused act on.
    if (!sys.Find(id)) {
        c.Err << "Ошибка: системы #" << id << " нет в каталоге\n";
        return false;
    }
    sys.SetFocusedId(id);
    return true;
}

int List(CommandContext& c) {
    if (!c.ExpectArgs(0, 0, {})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = OpenCatalogue(c, host, true);
    if (!ws) return 1;
    const SystemsCatalogue& sys = ws->Systems();
    std::vector<tSystemInfo> entries = sys.Entries();
    // When the listing is truncated, the note goes to stderr, so stdout holds only the table.
    if (sys.ListTotal() > static_cast<int64_t>(entries.size()))
        c.Err << "Показаны " << entries.size() << " самых новых из " << sys.ListTotal()
              << " систем каталога\n";
    // The view's default order: by the count of numbers, ascending.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const tSystemInfo& a, const tSystemInfo& b) { return a.nums < b.nums; });
    c.Out << "ID";
    for (const std::string& caption : SystemColumnCaptions()) c.Out << '\t' << caption;
    c.Out << '\n';
    for (const tSystemInfo& s : entries) {
        c.Out << s.id;
        for (int col = 0; col < SystemColumnCount; ++col)
            c.Out << '\t' << Cell(SystemCellText(s, sys.IsDownloaded(s), col));
        c.Out << '\n';
    }
    return 0;
}

int Download(CommandContext& c) {
    // All ids are parsed before the workspace opens; one bad id stops the command with 2.
    if (!c.ExpectArgs(1, SIZE_MAX, {"ID"})) return 2;
    std::vector<int32_t> ids;
    for (const std::string& a : c.Args) {
        int32_t id = 0;
        if (!ParseId(c, a, id)) return 2;
        ids.push_back(id);
    }
    ConsoleHost host(c.Err, c.Yes);
    auto ws = OpenCatalogue(c, host, true);
    if (!ws) return 1;
    SystemsCatalogue& sys = ws->Systems();
    // Every id is checked before anything is downloaded, so one unknown id downloads none of them.
    for (const int32_t id : ids)
        if (!sys.Find(id)) {
            c.Err << "Ошибка: системы #" << id << " нет в каталоге\n";
            return 1;
        }
    const bool ok = sys.DownloadSystems(ids);
    // After the download, the local file of each requested system that is now downloaded is
    // printed; requested systems that were not downloaded print nothing.
    for (const tSystemInfo& s : sys.Entries())
        if (std::find(ids.begin(), ids.end(), s.id) != ids.end() && sys.IsDownloaded(s))
            c.Out << sys.LocalFile(s) << '\n';
    return Done(host, ok);
}

// The lines of a system file as the system dialog leaves them.
bool ReadSystemFile(CommandContext& c, const std::string& path, TNormalisedCombs& combs) {
    try {
        // The file's bytes are read as CP1251 and converted to UTF-8, then split into lines and
        // normalised.
        combs = NormaliseSystemCombs(SplitLines(Cp1251ToUtf8(ReadFileBytes(path))));
        return true;
    } catch (const Error& e) {
        c.Err << "Ошибка: " << ConsoleText(fmt::format(MsgReadFileFailed, path, e.what())) << "\n";
        return false;
    }
}

int Add(CommandContext& c) {
    const std::string title = c.TakeOption("--title", "");
    const std::string descr = c.TakeOption("--descr", "");
    const std::string olapText = c.TakeOption("--olap", "");
    const std::string url = c.TakeOption("--url", "");
    int olap = 0;
    if (!c.ExpectArgs(1, 1, {"ФАЙЛ"})) return 2;
    // --olap has no default and must be given, in the range 0..5; title and description are judged
    // later by CheckSystemFields.
    if (olapText.empty()) return c.Refuse("не указан --olap");
    if (!c.ReadInt("--olap", olapText, 0, 5, olap)) return 2;
    TNormalisedCombs combs;
    // The file is read before the workspace opens, so an unreadable file fails without touching
    // the catalogue.
    if (!ReadSystemFile(c, c.Args[0], combs)) return 1;
    ConsoleHost host(c.Err, c.Yes);
    // Adding needs no listing, so the catalogue is not loaded.
    auto ws = OpenCatalogue(c, host, false);
    if (!ws) return 1;
    SystemsCatalogue& sys = ws->Systems();
    tSystemData d = sys.NewSystemData();
    d.title = title;
    d.description = descr;
    d.url = url;
    d.olap = static_cast<uint8_t>(olap);
    // The count of numbers is clamped to fit uint8_t, so 300 would be stored as 255.
    d.nums = static_cast<uint8_t>(std::clamp(combs.Nums, 0, 255));
    d.csize = static_cast<int32_t>(combs.Lines.size());
    // The lines are joined with CRLF between them and no trailing break.
    for (size_t i = 0; i < combs.Lines.size(); ++i) d.clist += (i ? "\r\n" : "") + combs.Lines[i];
    std::string message;
    if (CheckSystemFields(d, message) != TSystemField::None) {
        host.ShowError(message);
        return 1;
    }
    const int32_t id = sys.AddSystem(d);
    // A negative id means the add failed, and the exit code is 1.
    if (id < 0) return 1;
    c.Out << id << '\n';
    return Done(host, true);
}

int Props(CommandContext& c) {
    int32_t id = 0;
    if (!c.ExpectArgs(1, 1, {"ID"})) return 2;
    if (!ParseId(c, c.Args[0], id)) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = OpenCatalogue(c, host, true);
    if (!ws) return 1;
    SystemsCatalogue& sys = ws->Systems();
    // The system must be in the loaded listing and focused before its data can be fetched.
    if (!FocusListed(c, sys, id)) return 1;
    tSystemData d;
    if (!sys.FocusedSystemData(d)) return 1;
    c.Out << "Наименование:\t" << Cell(d.title) << '\n'
          << "Описание:\t" << Cell(d.description) << '\n'
          << "Автор:\t" << Cell(d.author) << '\n'
          << "Ссылка:\t" << Cell(d.url) << '\n'
          << "Числа:\t" << static_cast<int>(d.nums) << '\n'
          << "Длина:\t" << SystemsClen << '\n'
          << "Блок:\t" << static_cast<int>(d.olap) << '\n'
          << "Создана:\t" << FormatScriptDate(d.created) << '\n'
          << "Комбинаций:\t" << d.csize << '\n'
          << "Загрузок:\t" << d.downloads << '\n'
          << "Последняя:\t" << FormatScriptDate(d.lastDownload) << '\n'
          << "Список комбинаций:\n";
    for (const std::string& line : SystemTextLines(d.clist)) c.Out << line << '\n';
    return 0;
}

int Delete(CommandContext& c) {
    int32_t id = 0;
    if (!c.ExpectArgs(1, 1, {"ID"})) return 2;
    if (!ParseId(c, c.Args[0], id)) return 2;
    // The --yes check comes before the workspace and the catalogue are opened.
    if (!c.Yes) return c.Refuse("удаление подтверждается ключом --yes");
    ConsoleHost host(c.Err, c.Yes);
    auto ws = OpenCatalogue(c, host, true);
    if (!ws) return 1;
    SystemsCatalogue& sys = ws->Systems();
    if (!FocusListed(c, sys, id)) return 1;
    return Done(host, sys.DeleteFocused());
}

int Play(CommandContext& c) {
    const bool whole = c.TakeFlag("--whole");
    const bool inList = c.TakeFlag("--in-list");
    const std::string drawText = c.TakeOption("--draw", "");
    const std::string drawsText = c.TakeOption("--draws", "1");
    const std::string listFile = c.TakeOption("--list", "");
    int draws = 1, draw = 0;
    // The two flags are compared, so neither or both is refused: exactly one mode is required.
    if (whole == inList) return c.Refuse("укажите одно из --whole и --in-list");
    if (!c.ReadInt("--draws", std::string(Trim(drawsText)), 1, MaxStakeDraws, draws) ||
        (!drawText.empty() &&
         !c.ReadInt("--draw", std::string(Trim(drawText)), 1, INT32_MAX, draw)) ||
        !c.ExpectArgs(0, 0, {}))
        return 2;
    ConsoleHost host(c.Err, c.Yes);
    // The list the window starts with, or a saved one.
    auto ws = listFile.empty() ? c.OpenWithList(host) : c.OpenWorkspace(host);
    if (!ws) return 1;
    if (!listFile.empty()) {
        // The list is reserved to the total count of combinations before the saved file is loaded
        // into it.
        ws->List().Reserve(ws->TotalCombs(), 0);
        if (!ws->List().LoadFile(listFile)) return 1;
    }
    ws->Ratings().Load();
    SystemsCatalogue& sys = ws->Systems();
    if (!sys.CanPlay()) {
        host.ShowError("Список комбинаций пуст!");
        return 1;
    }
    TSystemGamePlan plan;
    if (!sys.PrepareGame(whole ? TSystemGameMode::Whole : TSystemGameMode::InList, plan)) return 1;
    // The stake count taken before play marks where the game's stakes begin.
    const int64_t before = ws->Stakes().Count();
    const bool ok = sys.PlayGame(plan, drawText.empty() ? plan.Draw : draw, draws, plan.Comment);
    // The separator before the game's stakes is no stake.
    int64_t made = 0;
    // Only records appended after that mark are counted, skipping separators. For example, going
    // from 10 to 14 records with one separator reports 3 stakes.
    for (int64_t i = before; i < ws->Stakes().Count(); ++i) {
        TStakeRecord r{};
        if (ws->Stakes().Read(TStakeOrigin::Begin, i, r) && r.Kind != skSeparator) ++made;
    }
    // The plan's comment is printed, then the count of created stakes.
    c.Out << plan.Comment << '\n' << "Создано ставок: " << made << '\n';
    return Done(host, ok);
}

// The guarantee table of a checked system: for every m the guarantee, the
// subsets that miss one more and their share; then how often each position
// is played.
void PrintWheelCheck(std::ostream& out, const TWheelCheck& w) {
    for (int m = 1; m <= TWheelCheck::MaxM; ++m) {
        // Subset sizes with no data are skipped.
        if (!w.Has(m)) continue;
        const int g = w.Guarantee(m);
        // A full guarantee leaves nothing above it to miss.
        const bool full = g >= m;
        // Each row holds m, its guarantee g, the subsets that miss at g+1 and their share as a
        // percentage. For m=5, g=3 these come from Holes(5, 4) and HoleShare(5, 4).
        out << fmt::format("{}\t{}\t{}\t{:.4f}%\n", m, g, full ? 0 : w.Holes(m, g + 1),
                           full ? 0.0 : 100.0 * w.HoleShare(m, g + 1));
    }
    out << '\n';
    // Positions are numbered from 1, zero-padded to two digits.
    for (size_t p = 0; p < w.PositionCounts.size(); ++p)
        out << fmt::format("{:02d}\t{}\n", p + 1, w.PositionCounts[p]);
}

int Check(CommandContext& c) {
    if (!c.ExpectArgs(1, 1, {"ФАЙЛ"})) return 2;
    const std::string& path = c.Args[0];
    TWheelCheck w;
    try {
        // The count of numbers is taken from the path, and the text is read as CP1251.
        w = CheckWheelText(Cp1251ToUtf8(ReadFileBytes(path)), SystemFileNums(path));
    } catch (const Error& e) {
        c.Err << "Ошибка: "
              << ConsoleText("Ошибка проверки системы \"" + path + "\"!\r\r" + e.what()) << "\n";
        return 1;
    }
    PrintWheelCheck(c.Out, w);
    return 0;
}

bool ReadWheelInt(CommandContext& c, const std::string& name, const std::string& text, int& value) {
    // A missing value is refused here, but Refuse's return value is dropped: false makes the
    // caller return 2. The full int range is accepted, so the range checks are left to
    // GenerateWheel.
    if (text.empty()) {
        c.Refuse("не указан " + name);
        return false;
    }
    return c.ReadInt(name, std::string(Trim(text)), INT32_MIN, INT32_MAX, value);
}

int Make(CommandContext& c) {
    const std::string numbersText = c.TakeOption("--numbers", "");
    const std::string guaranteeText = c.TakeOption("--guarantee", "");
    const std::string ifText = c.TakeOption("--if", "");
    // The defaults are 60 seconds and seed 1.
    const std::string secondsText = c.TakeOption("--seconds", "60");
    const std::string seedText = c.TakeOption("--seed", "1");
    const std::string out = c.TakeOption("--out", "");
    int v = 0, t = 0, m = 0, seed = 0;
    double seconds = 0;
    if (!ReadWheelInt(c, "--numbers", numbersText, v) ||
        !ReadWheelInt(c, "--guarantee", guaranteeText, t) || !ReadWheelInt(c, "--if", ifText, m) ||
        !c.ReadInt("--seed", std::string(Trim(seedText)), 0, INT32_MAX, seed) ||
        !c.ExpectArgs(0, 0, {}))
        return 2;
    // Seconds are parsed as a float, after the integer options.
    if (!TryParseFloat(Trim(secondsText), seconds))
        return c.Refuse("неверное значение --seconds \"" + secondsText + "\"");
    TWheelLimits limits;
    limits.Seconds = seconds;
    limits.Seed = static_cast<uint64_t>(seed);
    TWheel w;
    try {
        // GenerateWheel takes m before t, unlike the order in which the options are read.
        w = GenerateWheel(v, m, t, limits);
    } catch (const Error& e) {
        c.Err << "Ошибка: " << ConsoleText(std::string(MsgWheelMakeFailed) + e.what()) << "\n";
        return 1;
    }
    // path starts as --out, so a write error names the target.
    std::string path = out;
    try {
        const std::string text = WheelText(w.Lines);
        if (out.empty())
            path = SaveMadeSystem(c.DataDir, v, t, text);
        else
            WriteFileAtomic(out, Utf8ToCp1251(text));
    } catch (const Error& e) {
        c.Err << "Ошибка: " << ConsoleText(fmt::format(MsgWriteFileFailed, path, e.what())) << "\n";
        return 1;
    }
    // The output is a summary line, then the path, a blank line, and the guarantee table.
    c.Out << fmt::format("Система «{}» на {} чисел: {} комбинаций{}\n", GuaranteeText(t, m), v,
                         w.Lines.size(), w.Construction ? " (построение)" : "");
    c.Out << path << "\n\n";
    PrintWheelCheck(c.Out, w.Check);
    return 0;
}

// The local systems for a count of numbers; "*" marks the one that plays.
int Local(CommandContext& c) {
    int n = 0;
    // The count of numbers must lie in 7..42.
    if (!c.ExpectArgs(1, 1, {"ЧИСЕЛ"}) || !c.ReadInt("ЧИСЕЛ", c.Args[0], 7, 42, n)) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    const std::vector<std::string> files = SystemFilesFor(ws->DataDir(), n);
    const std::string chosen = ws->Systems().ChosenSystem(n);
    // When the chosen system is not among the files, the first file is marked instead.
    const bool known = std::find(files.begin(), files.end(), chosen) != files.end();
    for (size_t i = 0; i < files.size(); ++i)
        c.Out << ((known ? files[i] == chosen : i == 0) ? "*\t" : "\t") << files[i] << '\n';
    return 0;
}

int Choose(CommandContext& c) {
    int n = 0;
    if (!c.ExpectArgs(1, 2, {"ЧИСЕЛ", "ФАЙЛ"}) || !c.ReadInt("ЧИСЕЛ", c.Args[0], 7, 42, n))
        return 2;
    // The file name is optional, and its absence is passed on to ChooseSystem.
    const std::string name = c.Args.size() > 1 ? c.Args[1] : std::string();
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenWorkspace(host);
    if (!ws) return 1;
    const std::vector<std::string> files = SystemFilesFor(ws->DataDir(), n);
    // A given name must be one of the files found for that count of numbers.
    if (!name.empty() && std::find(files.begin(), files.end(), name) == files.end()) {
        c.Err << "Ошибка: системы \"" << name << "\" для " << n << " чисел нет в папке \""
              << SystemsFolder << "\"\n";
        return 1;
    }
    return Done(host, ws->Systems().ChooseSystem(n, name));
}

}  // namespace

const std::vector<Command>& SystemsCommands() {
    // The table is built once, on the first call.
    static const std::vector<Command> commands = {
        {"systems", "list", "", List},
        {"systems", "download", "ID...", Download},
        {"systems", "add", "ФАЙЛ --title T --descr D --olap K [--url U]", Add},
        {"systems", "props", "ID", Props},
        {"systems", "delete", "ID --yes", Delete},
        {"systems", "play", "(--whole|--in-list) [--draw N] [--draws K] [--list ФАЙЛ.lcv]", Play},
        {"systems", "check", "ФАЙЛ", Check},
        {"systems", "make",
         "--numbers V --guarantee T --if M [--seconds S] [--seed N] [--out ФАЙЛ]", Make},
        {"systems", "local", "ЧИСЕЛ", Local},
        {"systems", "choose", "ЧИСЕЛ [ФАЙЛ]", Choose},
    };
    return commands;
}

}  // namespace tessara::cli
