// tessara-cli draws ...: the draw archive without a window.
#include <fmt/format.h>

#include <climits>
#include <cstdint>
#include <ostream>

#include "cli.h"
#include "model/dates.h"
#include "model/error.h"
#include "model/game.h"

namespace tessara::cli {

namespace {

constexpr const char* kDateFlagsClash = "--date и --no-date не совместимы";

// Header columns: E is the extra ball and S is the sum of the six main numbers, with the extra
// ball excluded.
constexpr const char* kListHeader = "Тираж\t1\t2\t3\t4\t5\t6\tE\tS\tДата тиража";

// The date option: a date text, "" for none; the draw dialog always stores
// the form it writes itself.
bool ReadDateOption(const std::string& text, std::string& dateText, std::ostream& err) {
    try {
        // Parsing the text and formatting it again means a date accepted in any form
        // TextToDrawDate reads is stored in the single form DrawDateToText writes.
        dateText = DrawDateToText(TextToDrawDate(text));
        return true;
    } catch (const Error& e) {
        err << MessageCaption(MessageKind::Error) << ": " << e.what() << "\n";
        return false;
    }
}

void PrintDrawRow(std::ostream& out, const TDrawRecord& d) {
    int sum = 0;
    out << d.DrawNo;
    for (uint8_t n : d.Numbers) {
        out << '\t' << int(n);
        sum += n;
    }
    // Columns: draw number, six numbers, extra ball, sum, date text.
    out << '\t' << int(d.ExtraBall) << '\t' << sum << '\t' << DrawDateText(d) << '\n';
}

int List(CommandContext& c) {
    const std::string limitText = c.TakeOption("--limit", "");
    const bool sortedFlag = c.TakeFlag("--sorted");
    const bool unsortedFlag = c.TakeFlag("--unsorted");
    int limit = -1;
    if (!limitText.empty() && !c.ReadInt("--limit", limitText, 0, INT32_MAX, limit)) return 2;
    if (sortedFlag && unsortedFlag) return c.Refuse("--sorted и --unsorted не совместимы");
    if (!c.ExpectArgs(0, 0, {})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    // --sorted always wins. Otherwise the archive's own sorted setting applies unless --unsorted
    // turns it off.
    const bool sorted = sortedFlag || (ws->DrawsBook().Sorted() && !unsortedFlag);
    const TDrawArchive& a = ws->DrawsBook().Archive();
    c.Out << kListHeader << '\n';
    // For example, --limit 5 on 3 draws prints 3 rows, and no --limit prints all of them.
    const int rows = limit < 0 ? a.Count() : std::min(limit, a.Count());
    for (int r = 0; r < rows; ++r) PrintDrawRow(c.Out, a.RowDraw(r, sorted));
    // An error shown by the host while opening turns the exit code into 1 even though rows were
    // printed.
    return host.ErrorShown() ? 1 : 0;
}

int Add(CommandContext& c) {
    const bool noDate = c.TakeFlag("--no-date");
    const std::string numberText = c.TakeOption("--number", "");
    // Asked before taking, so an empty --date still counts as given and is parsed, rather than
    // falling through to today's date.
    const bool hasDate = c.HasOption("--date");
    const std::string dateOption = c.TakeOption("--date", "");
    int number = 0;
    // A draw number given with --number must be at least 1.
    if (!numberText.empty() && !c.ReadInt("--number", numberText, 1, INT32_MAX, number)) return 2;
    if (noDate && hasDate) return c.Refuse(kDateFlagsClash);
    if (!c.ExpectArgs(1, 1, {"\"n1;n2;n3;n4;n5;n6;e\""})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenWorkspace(host);
    if (!ws) return 1;
    TDrawRecord draw{};
    // Without --number, the draw takes the archive's next draw number.
    draw.DrawNo = numberText.empty() ? ws->DrawsBook().Archive().NextDrawNo(0) : number;
    // DrawDataFault validates the text before CheckDrawData copies the numbers into the record, so
    // a bad text never reaches the draw.
    if (const std::string fault = DrawDataFault(c.Args[0]); !fault.empty()) {
        host.ShowError(std::string(MsgIncorrectCombination) + "\r\r" + fault);
        return 1;
    }
    CheckDrawData(c.Args[0], draw);
    std::string date;
    // --date sets the parsed date, --no-date leaves the date empty, and with neither the current
    // date is stored.
    if (hasDate) {
        if (!ReadDateOption(dateOption, date, c.Err)) return 1;
    } else if (!noDate) {
        date = DrawDateToText(Now());
    }
    SetDrawDateText(draw, date);
    if (!ws->DrawsBook().AddCommand(draw)) return 1;
    c.Out << FormatDrawInfo(draw) << '\n';
    return 0;
}

int Edit(CommandContext& c) {
    const bool noDate = c.TakeFlag("--no-date");
    const bool hasDate = c.HasOption("--date");
    const std::string dateOption = c.TakeOption("--date", "");
    int drawNo;
    if (noDate && hasDate) return c.Refuse(kDateFlagsClash);
    if (!c.ExpectArgs(2, 2, {"НОМЕР", "\"n1;n2;n3;n4;n5;n6;e\""}) ||
        !c.ReadInt("НОМЕР", c.Args[0], 1, INT32_MAX, drawNo))
        return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenWorkspace(host);
    if (!ws) return 1;
    // The draw is looked up by its draw number, not by its position in the archive.
    const int index = ws->DrawsBook().Archive().FindDrawIndex(drawNo);
    if (index < 0) {
        c.Err << fmt::format(MsgDrawNotInArchive, drawNo);
        return 1;
    }
    // The existing record is copied, so the fields the command does not change, such as the date,
    // keep their stored values.
    TDrawRecord draw = ws->DrawsBook().Archive()[index];
    if (const std::string fault = DrawDataFault(c.Args[1]); !fault.empty()) {
        host.ShowError(std::string(MsgIncorrectCombination) + "\r\r" + fault);
        return 1;
    }
    CheckDrawData(c.Args[1], draw);
    // The date changes only when asked. --no-date clears it, because date stays empty when --date
    // is absent.
    if (hasDate || noDate) {
        std::string date;
        if (hasDate && !ReadDateOption(dateOption, date, c.Err)) return 1;
        SetDrawDateText(draw, date);
    }
    if (!ws->DrawsBook().ReplaceCommand(index, draw)) return 1;
    c.Out << FormatDrawInfo(draw) << '\n';
    return 0;
}

int Delete(CommandContext& c) {
    std::vector<int> numbers;
    // One or more draw numbers are required, with no upper limit.
    if (!c.ExpectArgs(1, SIZE_MAX, {"НОМЕР"})) return 2;
    for (const std::string& a : c.Args) {
        int n;
        if (!c.ReadInt("НОМЕР", a, 1, INT32_MAX, n)) return 2;
        numbers.push_back(n);
    }
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenWorkspace(host);
    if (!ws) return 1;
    // Every number is checked before DeleteCommand runs, so one missing draw leaves the archive
    // untouched.
    for (int n : numbers)
        if (ws->DrawsBook().Archive().FindDrawIndex(n) < 0) {
            c.Err << fmt::format(MsgDrawNotInArchive, n);
            return 1;
        }
    return ws->DrawsBook().DeleteCommand(numbers) ? 0 : 1;
}

int Import(CommandContext& c) {
    if (!c.ExpectArgs(1, 1, {"ФАЙЛ.csv"})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenWorkspace(host);
    if (!ws) return 1;
    const int before = ws->DrawsBook().Archive().Count();
    if (!ws->DrawsBook().ImportCommand(c.Args[0])) return 1;
    // The number added is the count difference. For example, 100 before and 112 after prints 12.
    c.Out << "Добавлено тиражей: " << ws->DrawsBook().Archive().Count() - before << '\n';
    return 0;
}

int Export(CommandContext& c) {
    if (!c.ExpectArgs(1, 1, {"ФАЙЛ.csv"})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    // An empty archive is refused before any output file is written.
    if (ws->DrawsBook().Archive().Empty()) {
        c.Err << MsgArchiveEmpty;
        return 1;
    }
    return ws->DrawsBook().ExportCommand(c.Args[0]) ? 0 : 1;
}

int Info(CommandContext& c) {
    const bool sortedFlag = c.TakeFlag("--sorted");
    int drawNo;
    if (!c.ExpectArgs(1, 1, {"НОМЕР"}) || !c.ReadInt("НОМЕР", c.Args[0], 1, INT32_MAX, drawNo))
        return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    const int index = ws->DrawsBook().Archive().FindDrawIndex(drawNo);
    if (index < 0) {
        c.Err << fmt::format(MsgDrawNotInArchive, drawNo);
        return 1;
    }
    TDrawRecord d = ws->DrawsBook().Archive()[index];
    // The numbers are sorted only for display; the archive record itself is not modified.
    if (sortedFlag || ws->DrawsBook().Sorted()) SortDrawNumbers(d);
    c.Out << "Свойство\tЗначение\n";
    c.Out << "Номер тиража:\t" << d.DrawNo << '\n';
    c.Out << "Дата тиража:\t" << DrawDateText(d) << '\n';
    c.Out << "Числа:\t" << FormatDrawNumbers(d) << '\n';
    c.Out << "Дополнительный шар:\t" << int(d.ExtraBall) << '\n';
    return 0;
}

int Next(CommandContext& c) {
    const std::string offsetText = c.TakeOption("--offset", "0");
    int offset;
    if (!c.ReadInt("--offset", offsetText, 0, INT32_MAX, offset) || !c.ExpectArgs(0, 0, {}))
        return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    // Offset 0 is always accepted, even on an empty archive. With 50 draws, 1..49 are also
    // accepted and 50 is refused. The message's upper bound is clamped to 0 for an empty archive.
    if (offset > 0 && offset >= ws->DrawsBook().Archive().Count())
        return c.Refuse("--offset: " + std::to_string(offset) + " вне диапазона 0.." +
                        std::to_string(std::max(ws->DrawsBook().Archive().Count() - 1, 0)));
    c.Out << ws->DrawsBook().Archive().NextDrawNo(offset) << '\n';
    return 0;
}

}  // namespace

const std::vector<Command>& DrawsCommands() {
    static const std::vector<Command> commands = {
        {"draws", "list", "[--limit N] [--sorted|--unsorted]", List},
        {"draws", "add", "\"n1;n2;n3;n4;n5;n6;e\" [--number N] [--date ДАТА | --no-date]", Add},
        {"draws", "edit", "НОМЕР \"n1;n2;n3;n4;n5;n6;e\" [--date ДАТА | --no-date]", Edit},
        {"draws", "delete", "НОМЕР [НОМЕР ...]", Delete},
        {"draws", "import", "ФАЙЛ.csv", Import},
        {"draws", "export", "ФАЙЛ.csv", Export},
        {"draws", "info", "НОМЕР [--sorted]", Info},
        {"draws", "next", "[--offset K]", Next},
    };
    return commands;
}

}  // namespace tessara::cli
