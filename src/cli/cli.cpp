/*
 * Turns a command line into a call of one registered command and gives commands the console host
 * and argument helpers they share. RunCli takes the global flags from any position, matches the
 * first two remaining words against the group and name of each table row, and hands the rest to
 * that row's function inside a CommandContext. A command is expected to take its options with
 * TakeOption and TakeFlag before calling ExpectArgs, because ExpectArgs refuses a value-less
 * option recorded by TakeOption and any leftover word that still looks like an option. Exit code 2
 * marks a bad command line, 0 the help text, and anything else is what the command returns.
 */
#include "cli.h"

#include <algorithm>
#include <ostream>

#include "app/startup.h"
#include "base/messages.h"
#include "model/error.h"
#include "model/files.h"
#include "model/game.h"

namespace tessara::cli {

// Example: "a\r\rb\r\nc" becomes "a\n\nb\nc": a CR followed by another CR or by a letter turns
// into LF, and the CR of a CR LF pair is dropped so the pair yields one break; a CR at the very
// end also becomes LF.
std::string ConsoleText(const std::string& text) {
    // CR LF (text files) and a lone CR (the messages' "\r\r") both end a line.
    std::string r;
    r.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            r += text[i];
        } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
            r += '\n';
        }
    }
    return r;
}

void ConsoleHost::ShowMessage(MessageKind kind, const std::string& text) {
    // The flag is never cleared, so ErrorShown reports whether any error appeared at all since the
    // host was made.
    if (kind == MessageKind::Error) errorShown_ = true;
    err_ << MessageCaption(kind) << ": " << ConsoleText(text) << "\n";
}

bool ConsoleHost::Confirm(const std::string& text) {
    // Nothing is read from input: the question and the fixed answer taken from --yes are echoed to
    // the error stream.
    err_ << ConfirmationCaption << ": " << ConsoleText(text) << " " << (yes_ ? "Да" : "Нет")
         << "\n";
    return yes_;
}

std::unique_ptr<Workspace> CommandContext::OpenWorkspace(ConsoleHost& host) const {
    auto ws = std::make_unique<Workspace>(host, DataDir);
    ws->InitGameTables();
    // A failed stakes load stops the opening with null before options, settings or the archive are
    // touched.
    if (!ws->Stakes().Load()) return nullptr;
    try {
        // An unreadable view-options file is only reported; opening goes on with whatever options
        // are in place.
        ws->LoadViewOptions();
    } catch (const std::exception& e) {
        host.ShowError(MsgStartupParamsError + std::string(e.what()));
    }
    ws->Settings().Load();
    ws->Online().LoadSettings();
    ws->RegisterStats();
    ws->DrawsBook().Load();
    return ws;
}

std::unique_ptr<Workspace> CommandContext::OpenReadOnly(ConsoleHost& host) const {
    auto ws = std::make_unique<Workspace>(host, DataDir);
    ws->InitGameTables();
    const std::string stakesPath = ws->PathOf(StakesFileName);
    // Without a stakes file the grid is left unrefreshed and opening continues; only a file that
    // exists but fails to open returns null.
    if (FileExists(stakesPath)) {
        try {
            ws->Stakes().File().OpenReadOnly(stakesPath);
        } catch (const Error& e) {
            host.ShowError(MsgStakesReadFailed + std::string(e.what()));
            return nullptr;
        }
        ws->Stakes().RefreshGrid(true, false);
    }
    try {
        ws->LoadViewOptions();
    } catch (const std::exception& e) {
        host.ShowError(MsgStartupParamsError + std::string(e.what()));
    }
    ws->Settings().Load();
    ws->Online().LoadSettings();
    ws->RegisterStats();
    ws->DrawsBook().Load();
    return ws;
}

std::unique_ptr<Workspace> CommandContext::OpenWithList(ConsoleHost& host) const {
    auto ws = OpenWorkspace(host);
    if (!ws) return nullptr;
    // Room for every combination is reserved before Generate fills the list.
    ws->List().Reserve(ws->TotalCombs(), 0);
    ws->List().Generate(false, ws->Settings().GenerateDefaults());
    return ws;
}

// Always returns 2, so a command can write "return c.Refuse(...)"; the usage line is skipped when
// Usage is empty.
int CommandContext::Refuse(const std::string& reason) const {
    Err << "Ошибка: " << reason << "\n";
    if (!Usage.empty()) Err << "Использование: " << Usage << "\n";
    return 2;
}

bool CommandContext::ReadInt(const std::string& name, const std::string& text, int lo, int hi,
                             int& value) const {
    // On any refusal value is left untouched. Example: "7" with range 1..5 prints "n: 7 вне
    // диапазона 1..5".
    int32_t v = 0;
    if (!TryStrToInt(text, v)) {
        Refuse(name + ": \"" + text + "\" не целое число");
        return false;
    }
    if (v < lo || v > hi) {
        Refuse(name + ": " + std::to_string(v) + " вне диапазона " + std::to_string(lo) + ".." +
               std::to_string(hi));
        return false;
    }
    value = v;
    return true;
}

bool CommandContext::ExpectArgs(size_t min, size_t max,
                                const std::vector<std::string>& names) const {
    // Checked in this order: a value-less option first, then option-like leftovers, then the
    // counts, so only the first problem is printed.
    if (!MissingValue.empty()) {
        Refuse(MissingValue + ": не указано значение");
        return false;
    }
    for (const std::string& a : Args)
        if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
            Refuse("неизвестный параметр " + a);
            return false;
        }
    if (Args.size() < min) {
        // The first missing argument's index equals the number present: with Args {"x"} and min 2,
        // names[1] is printed; if names is too short, no name follows the message.
        const size_t missing = Args.size();
        Refuse(MsgMissingParameter + (missing < names.size() ? names[missing] : std::string("")));
        return false;
    }
    if (Args.size() > max) {
        // Args[max] is the first argument beyond the allowed count.
        Refuse("лишний параметр \"" + Args[max] + "\"");
        return false;
    }
    return true;
}

std::string CommandContext::TakeOption(const std::string& name, const std::string& def) {
    // The bound i + 1 < size matches only a name that has a value after it; the first such pair is
    // removed. Example: {"--n", "5", "x"} returns "5" and leaves {"x"}.
    for (size_t i = 0; i + 1 < Args.size(); ++i)
        if (Args[i] == name) {
            std::string v = Args[i + 1];
            Args.erase(Args.begin() + static_cast<std::ptrdiff_t>(i),
                       Args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            return v;
        }
    // A name standing last has no value; it is recorded so ExpectArgs can refuse it later, and def
    // is returned.
    if (!Args.empty() && Args.back() == name) MissingValue = name;
    return def;
}

bool CommandContext::TakeFlag(const std::string& name) {
    // Only the first occurrence is removed; a repeated flag stays in Args and ExpectArgs refuses
    // it as an unknown parameter.
    const auto it = std::find(Args.begin(), Args.end(), name);
    if (it == Args.end()) return false;
    Args.erase(it);
    return true;
}

// Unlike TakeFlag this leaves Args unchanged.
bool CommandContext::HasOption(const std::string& name) const {
    return std::find(Args.begin(), Args.end(), name) != Args.end();
}

namespace {

const std::vector<const std::vector<Command>*>& CommandTables() {
    // Built once; the order fixes both the usage listing and which row wins if two tables share a
    // group and name.
    static const std::vector<const std::vector<Command>*> tables = {
        &DrawsCommands(),    &CombsCommands(),    &ConfigCommands(),     &StatsCommands(),
        &PrefetchCommands(), &ScenarioCommands(), &StakesCommands(),     &RatingsCommands(),
        &DemoCommands(),     &RegularsCommands(), &GraphsCommands(),     &NumberViewsCommands(),
        &LibraryCommands(),  &OnlineCommands(),   &ViewsGraphCommands(), &SystemsCommands(),
        &UpdateCommands(),   &ExportCommands()};
    return tables;
}

void PrintUsage(std::ostream& s) {
    s << "Использование: tessara-cli [--data-dir КАТАЛОГ] [--yes] ГРУППА КОМАНДА [ПАРАМЕТРЫ]\n";
    for (const auto* table : CommandTables())
        for (const Command& c : *table)
            s << "  " << c.Group << " " << c.Name << " " << c.Usage << "\n";
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> rest;
    std::string dataDir;
    bool yes = false;
    // The global flags may stand before the command or anywhere after it.
    for (size_t i = 0; i < args.size(); ++i) {
        // Because flags are taken from anywhere, a command never sees --data-dir, --yes, -y,
        // --help or -h among its own Args.
        if (args[i] == "--data-dir") {
            if (i + 1 >= args.size()) {
                err << "Ошибка: --data-dir: не указан каталог\n";
                return 2;
            }
            dataDir = args[++i];
        } else if (args[i].starts_with("--data-dir=")) {
            // 11 is the length of "--data-dir="; an empty value leaves dataDir empty, so the
            // default folder is used below.
            dataDir = args[i].substr(11);
        } else if (args[i] == "--yes" || args[i] == "-y") {
            yes = true;
        } else if (args[i] == "--help" || args[i] == "-h") {
            // Help ends the run at once with exit code 0, whatever else is on the line.
            PrintUsage(out);
            return 0;
        } else {
            rest.push_back(args[i]);
        }
    }
    if (rest.size() < 2) {
        PrintUsage(err);
        return 2;
    }
    if (dataDir.empty()) dataDir = DefaultDataDir();
    for (const auto* table : CommandTables())
        for (const Command& c : *table)
            if (rest[0] == c.Group && rest[1] == c.Name) {
                // Usage reads "group name usage"; for a row with empty usage the trailing space is
                // trimmed, e.g. "draws list " becomes "draws list".
                CommandContext ctx{{rest.begin() + 2, rest.end()},
                                   out,
                                   err,
                                   dataDir,
                                   yes,
                                   std::string(c.Group) + " " + c.Name + " " + c.Usage,
                                   {}};
                while (!ctx.Usage.empty() && ctx.Usage.back() == ' ') ctx.Usage.pop_back();
                return c.Run(ctx);
            }
    err << "Неизвестная команда: " << rest[0] << " " << rest[1] << "\n";
    PrintUsage(err);
    return 2;
}

}  // namespace tessara::cli
