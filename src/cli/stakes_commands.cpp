// tessara-cli stakes ... and ratings ...: the stakes file and the ratings
// without a window.
#include <climits>
#include <cstdint>
#include <ostream>

#include "base/messages.h"
#include "cli.h"
#include "model/encoding.h"
#include "model/error.h"
#include "model/files.h"
#include "model/game.h"
#include "stakes/luck.h"
#include "stakes/stake_create.h"
#include "stakes/stakes_file.h"

namespace tessara::cli {

namespace {

// The workspace with the ratings loaded, so that a check adds to them.
std::unique_ptr<Workspace> OpenWithRatings(CommandContext& c, ConsoleHost& host) {
    auto ws = c.OpenWorkspace(host);
    // The ratings are loaded only when the workspace opened; a null workspace is passed back
    // unchanged, and every caller turns it into exit code 1.
    if (ws) ws->Ratings().Load();
    return ws;
}

// Trims the text and parses it as an int32, then accepts it only inside the inclusive range [lo,
// hi]; on any failure value is left untouched. For example, " 3 " with lo 0 and hi 4 gives 3,
// while "5" gives false.
bool ReadIntIn(const std::string& text, int lo, int hi, int& value) {
    int32_t v = 0;
    if (!TryStrToInt(Trim(text), v) || v < lo || v > hi) return false;
    value = v;
    return true;
}

// Exit code 0 needs both a successful operation and no error shown on the host, so an error
// reported along the way turns a reported success into 1.
int Done(const ConsoleHost& host, bool ok) { return ok && !host.ErrorShown() ? 0 : 1; }

// Exit codes follow the file's pattern: 2 for a usage error, 1 when the workspace cannot be opened
// or an error was shown.
int List(CommandContext& c) {
    if (!c.ExpectArgs(0, 0, {})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    // The header is a row-number column followed by every grid caption, all tab-separated.
    c.Out << "Строка";
    for (int col = 0; col < StakesGridColumnCount; ++col) c.Out << '\t' << StakesGridCaption(col);
    c.Out << '\n';
    try {
        ws->Stakes().File().ForEach(0, [&](int64_t i, const TStakeRecord& r) {
            // The walk starts at record 0, but rows are printed from 1, the same numbering that
            // delete --rows accepts.
            c.Out << i + 1;
            for (int col = 0; col < StakesGridColumnCount; ++col)
                c.Out << '\t' << StakesGridCellText(r, col);
            c.Out << '\n';
            return true;
        });
    } catch (const Error& e) {
        // Rows printed before the read error stay on the output; the shown error makes Done return
        // 1 even though it is passed true.
        host.ShowError(MsgStakeRecordReadFailed + std::string(e.what()));
    }
    return Done(host, true);
}

// All options are taken before ExpectArgs, so only the positional numbers argument is left in Args
// when it is counted.
int Add(CommandContext& c) {
    const std::string drawText = c.TakeOption("--draw", "");
    const std::string drawsText = c.TakeOption("--draws", "1");
    // Presence is checked before TakeOption consumes the option, so an explicit empty --comment
    // can be told apart from an absent one.
    const bool hasComment = c.HasOption("--comment");
    const std::string comment = c.TakeOption("--comment", "");
    int draws = 1, draw = 0;
    // --draws must lie in 1..MaxStakeDraws, and --draw is parsed only when given. Exactly one
    // positional argument is expected; any failure here is a usage error, exit 2.
    if (!c.ReadInt("--draws", std::string(Trim(drawsText)), 1, MaxStakeDraws, draws) ||
        (!drawText.empty() &&
         !c.ReadInt("--draw", std::string(Trim(drawText)), 1, INT32_MAX, draw)) ||
        !c.ExpectArgs(1, 1, {"\"n1;n2;...\""}))
        return 2;
    // The limit is counted in UTF-8 characters rather than bytes, so a Cyrillic letter, which
    // takes two bytes, counts once.
    if (Utf8Length(comment) > MaxStakeCommentLength)
        return c.Refuse("--comment: комментарий длиннее " + std::to_string(MaxStakeCommentLength) +
                        " символов");
    ConsoleHost host(c.Err, c.Yes);
    // The stake's sample is the size of the list the window would hold.
    auto ws = c.OpenWithList(host);
    if (!ws) return 1;
    ws->Ratings().Load();
    // The prefilled stake takes its draw from the next draw number and its sample from the count
    // of the opened list.
    const TStakeRecord prefilled = PrefillManualStake(
        ws->DrawsBook().NextDrawNo(), ws->List().Count(), nullptr, ws->Settings().Config());
    TStakeNumbers numbers{};
    std::string message;
    // An explicit comment wins even when empty; otherwise the prefilled stake's own comment is
    // used.
    const std::string text = hasComment ? comment : StakeComment(prefilled);
    // The numbers text is parsed into numbers; any result other than Ok prints the checker's
    // message and exits with 1, not the usage code 2.
    if (CheckStakeDialog(c.Args[0], text, numbers, message) != TStakeDialogCheck::Ok) {
        host.ShowError(message);
        return 1;
    }
    // Without --draw, the stake keeps the prefilled draw, which is the next draw number.
    const TStakeRecord r = ApplyStakeDialog(prefilled, drawText.empty() ? prefilled.Draw : draw,
                                            text, numbers, ws->Settings().Config());
    const bool ok = ws->Stakes().AddStake(r, draws);
    // The grid's status line is printed whether or not the add succeeded.
    c.Out << ws->Stakes().Grid().StatusText << '\n';
    return Done(host, ok);
}

int Check(CommandContext& c) {
    if (!c.ExpectArgs(0, 0, {})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = OpenWithRatings(c, host);
    if (!ws) return 1;
    int checked = 0;
    // Check reports how many stakes it checked through the pointer. The count is printed even when
    // it is 0, and only a shown error makes the exit code 1.
    ws->Stakes().Check(&checked);
    c.Out << "Проверено ставок: " << checked << '\n';
    return Done(host, true);
}

// "=", ">", ">=", "<", "<=" or the mode's number.
bool ReadCondition(const std::string& text, int& mode) {
    // A sign's index is its mode: "=" is 0 and ">=" is 2. The numeric fallback accepts
    // 0..StakeConditionCount-1, so "2" also gives mode 2.
    static const char* const kSigns[StakeConditionCount] = {"=", ">", ">=", "<", "<="};
    for (int i = 0; i < StakeConditionCount; ++i)
        if (text == kSigns[i]) {
            mode = i;
            return true;
        }
    return ReadIntIn(text, 0, StakeConditionCount - 1, mode);
}

int Delete(CommandContext& c) {
    const std::string rows = c.TakeOption("--rows", "");
    const bool byMatches = c.TakeFlag("--matches");
    int first = 0, last = 0, mode = 0, value = 0;
    // The comparison is true when both options are absent (true == true) or both are given (false
    // == false), so exactly one of them is required.
    if (rows.empty() == !byMatches)
        return c.Refuse("нужен один из параметров --rows или --matches");
    if (!rows.empty()) {
        // "3-7" splits into "3" and "7". With no dash, "5" keeps the whole string in a (substr up
        // to npos), and b repeats it, giving the range 5..5.
        const size_t dash = rows.find('-');
        const std::string a = rows.substr(0, dash);
        const std::string b = dash == std::string::npos ? a : rows.substr(dash + 1);
        // The upper bound must be at least the first row, so "7-3" is refused. Both bounds are
        // 1-based.
        if (!c.ReadInt("--rows", std::string(Trim(a)), 1, INT32_MAX, first) ||
            !c.ReadInt("--rows", std::string(Trim(b)), first, INT32_MAX, last) ||
            !c.ExpectArgs(0, 0, {}))
            return 2;
    } else {
        if (!c.ExpectArgs(2, 2, {"УСЛОВИЕ", "ЗНАЧЕНИЕ"})) return 2;
        if (!ReadCondition(c.Args[0], mode))
            return c.Refuse("условие \"" + c.Args[0] + "\" не одно из = > >= < <=");
        // The condition value may range from 0 to BallsInDraw.
        if (!c.ReadInt("ЗНАЧЕНИЕ", c.Args[1], 0, BallsInDraw, value)) return 2;
    }
    ConsoleHost host(c.Err, c.Yes);
    auto ws = OpenWithRatings(c, host);
    if (!ws) return 1;
    // Deleting needs an open stakes file; without one, the delete failure is reported and the exit
    // code is 1.
    if (!ws->Stakes().HasStakes()) {
        host.ShowError(std::string(MsgStakeDeleteFailed) + MsgStakesFileNotOpen);
        return 1;
    }
    // The range can only be checked against the record count after the workspace opens. Since
    // first <= last, checking last is enough.
    if (!rows.empty() && last > ws->Stakes().Count()) {
        c.Err << "Ошибка: в файле ставок " << ws->Stakes().Count() << " записей\n";
        return 1;
    }
    const bool ok = rows.empty() ? ws->Stakes().DeleteMatching(mode, value)
                                 : ws->Stakes().DeleteRows(first - 1, last - 1);
    c.Out << ws->Stakes().Grid().StatusText << '\n';
    return Done(host, ok);
}

int Clear(CommandContext& c) {
    if (!c.ExpectArgs(0, 0, {})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = OpenWithRatings(c, host);
    if (!ws) return 1;
    // With no stakes there is nothing to delete; the status is still printed and the command
    // counts as a success.
    if (!ws->Stakes().HasStakes()) {
        c.Out << ws->Stakes().Grid().StatusText << '\n';
        return Done(host, true);
    }
    const bool ok = ws->Stakes().DeleteAll();
    c.Out << ws->Stakes().Grid().StatusText << '\n';
    return Done(host, ok);
}

// Read without the load's sort-and-save: the rows in the order the window
// shows them, the file untouched.
bool ReadRatingRows(const Workspace& ws, ConsoleHost& host, TRatingsArray& rows) {
    const std::string path = ws.PathOf(RatingsFileName);
    // A missing ratings file is not an error: rows stay as the caller passed them, which is empty
    // in every caller here.
    if (!FileExists(path)) return true;
    try {
        // A parse or read failure is shown on the host and returns false, so callers exit with 1.
        rows = ParseRatingsFile(ReadFileBytes(path));
    } catch (const Error& e) {
        host.ShowError(MsgRatingsReadFailed + std::string(e.what()));
        return false;
    }
    // The sort is done in memory only, by the ratings' saved column and direction; nothing is
    // written back.
    SortRatingRows(rows, ws.Ratings().SortColumn(), ws.Ratings().SortDescending());
    return true;
}

int RatingsList(CommandContext& c) {
    const std::string modeText = c.TakeOption("--mode", "");
    int mode = 0;
    // --mode is read only when given, in 0..2. Otherwise the workspace's effective mode is taken
    // once it is open.
    if ((!modeText.empty() && !c.ReadInt("--mode", modeText, 0, 2, mode)) ||
        !c.ExpectArgs(0, 0, {}))
        return 2;
    ConsoleHost host(c.Err, c.Yes);
    // The workspace opens read-only and its ratings are not loaded; the rows come from
    // ReadRatingRows instead.
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    if (modeText.empty()) mode = ws->Ratings().EffMode();
    TRatingsArray rows;
    if (!ReadRatingRows(*ws, host, rows)) return 1;
    for (int col = 0; col < RatingColumnCount; ++col)
        c.Out << (col > 0 ? "\t" : "") << RatingColumnCaption(col);
    c.Out << '\n';
    for (const TRatingRecord& r : rows) {
        const std::vector<std::string> texts = RatingRowTexts(r, mode);
        for (size_t col = 0; col < texts.size(); ++col)
            c.Out << (col > 0 ? "\t" : "") << texts[col];
        c.Out << '\n';
    }
    return Done(host, true);
}

int RatingsRefreshCommand(CommandContext& c) {
    if (!c.ExpectArgs(0, 0, {})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = OpenWithRatings(c, host);
    if (!ws) return 1;
    // The ratings are refreshed from the stakes file, and the status text is printed whatever the
    // outcome.
    const bool ok = ws->Ratings().Refresh(ws->Stakes().File());
    c.Out << ws->Ratings().StatusText() << '\n';
    return Done(host, ok);
}

int RatingsExport(CommandContext& c) {
    if (!c.ExpectArgs(1, 1, {"ФАЙЛ.csv"})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = OpenWithRatings(c, host);
    if (!ws) return 1;
    // The single argument is the target CSV path.
    return Done(host, ws->Ratings().Export(c.Args[0]));
}

int RatingsLuck(CommandContext& c) {
    TLuckOptions options;
    // The luck options are consumed first, so every positional argument that is left is a rating
    // name; any count of names is allowed.
    if (!TakeLuckOptions(c, options) || !c.ExpectArgs(0, SIZE_MAX, {})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    std::vector<std::string> names = c.Args;
    // With no names given, every rating in the ratings file is used, in displayed order. A missing
    // or empty file leaves no names and ends with MsgLuckNoRows and exit code 1.
    if (names.empty()) {
        TRatingsArray ratings;
        if (!ReadRatingRows(*ws, host, ratings)) return 1;
        for (const TRatingRecord& r : ratings) names.push_back(RatingName(r));
        if (names.empty()) {
            host.ShowError(MsgLuckNoRows);
            return 1;
        }
    }
    std::vector<TLuckRow> rows;
    try {
        // Unlike stakes list, a stakes read error here stops the command before anything is
        // printed.
        rows = LuckRowsFromStakes(ws->Stakes().File(), names);
    } catch (const Error& e) {
        host.ShowError(MsgStakeRecordReadFailed + std::string(e.what()));
        return 1;
    }
    PrintLuckTable(c.Out, LuckTestOf(ws->Settings().Config(), options).JudgeAll(rows));
    return Done(host, true);
}

}  // namespace

bool TakeLuckOptions(CommandContext& c, TLuckOptions& options) {
    // Both options are taken before either is checked, so neither is left among the positional
    // arguments. The defaults are set first, so an absent option keeps them.
    const std::string sims = c.TakeOption("--sims", "");
    const std::string seed = c.TakeOption("--seed", "");
    options.Sims = LuckDefaultSims;
    options.Seed = static_cast<int>(LuckDefaultSeed);
    return (sims.empty() ||
            c.ReadInt("--sims", std::string(Trim(sims)), 1, LuckMaxSims, options.Sims)) &&
           (seed.empty() ||
            c.ReadInt("--seed", std::string(Trim(seed)), 0, INT32_MAX, options.Seed));
}

TLuckTest LuckTestOf(const TConfigData& config, const TLuckOptions& options) {
    TLuckTest test(config);
    test.SetSimulations(options.Sims);
    // The seed coming from TakeLuckOptions is non-negative, so widening it to uint64_t keeps its
    // value.
    test.SetSeed(static_cast<uint64_t>(options.Seed));
    return test;
}

void PrintLuckTable(std::ostream& out, const std::vector<TLuckResult>& results) {
    const auto& captions = LuckColumnCaptions();
    for (size_t col = 0; col < captions.size(); ++col) out << (col ? "\t" : "") << captions[col];
    out << '\n';
    for (const TLuckResult& r : results) {
        const auto texts = LuckRowTexts(r, '.');
        for (size_t col = 0; col < texts.size(); ++col) out << (col ? "\t" : "") << texts[col];
        out << '\n';
    }
}

const std::vector<Command>& StakesCommands() {
    // Each entry is a group, a command name, a usage text and a handler. The static table is built
    // on the first call, and the returned reference stays valid afterwards.
    static const std::vector<Command> commands = {
        {"stakes", "list", "", List},
        {"stakes", "add", "\"n1;n2;...\" [--draw N] [--draws K] [--comment ТЕКСТ]", Add},
        {"stakes", "check", "", Check},
        {"stakes", "delete", "--rows A[-B] | --matches УСЛОВИЕ ЗНАЧЕНИЕ", Delete},
        {"stakes", "clear", "", Clear},
    };
    return commands;
}

const std::vector<Command>& RatingsCommands() {
    static const std::vector<Command> commands = {
        {"ratings", "list", "[--mode 0|1|2]", RatingsList},
        {"ratings", "refresh", "", RatingsRefreshCommand},
        {"ratings", "export", "ФАЙЛ.csv", RatingsExport},
        {"ratings", "luck", "[NAME...] [--sims N] [--seed S]", RatingsLuck},
    };
    return commands;
}

}  // namespace tessara::cli
