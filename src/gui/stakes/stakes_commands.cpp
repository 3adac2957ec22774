/*
 * Registers the stake commands in the command table and runs them. Each row's handler opens a
 * dialog where one is needed and then hands the work to the workspace's stakes book. Each row's
 * Enabled or Checked lambda is polled to keep its action in step with the open file, the
 * combination list and the grid selection. Combinations are read from the workspace list, and
 * their selection comes from the combinations tab; the stake selection comes from the stakes tab.
 * MenuNames builds the menu from the rows that are actually registered.
 */
#include "stakes/stakes_commands.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QTableView>
#include <random>

#include "app/workspace.h"
#include "combs/combs_tab.h"
#include "main/command_table.h"
#include "model/game.h"
#include "scenario/scenario_commands.h"
#include "stakes/form_multi.h"
#include "stakes/form_stake.h"
#include "stakes/form_stake_filter.h"
#include "stakes/stake_create.h"
#include "stakes/stakes_tab.h"

namespace {

// Every row added through the add helper in Register gets this category.
const QString kCategory = QStringLiteral("Ставки");
const QString kAddSelected = QStringLiteral("StakeAddSelected");
// Kept as a key combination so that it can serve as the row's shortcut and then be scoped to the
// combination list in Register.
const QKeyCombination kAddSelectedKey(Qt::AltModifier, Qt::Key_F4);

}  // namespace

// Separators are held back as a pending flag and written only before the next registered name. For
// example, {"A","|","B","|","C"} with B unregistered gives {"A","|","C"}: the second "|" only sets
// the flag again.
QStringList RegisteredCommands(const CommandTable& commands, const QStringList& names) {
    QStringList out;
    bool pendingSeparator = false;
    for (const QString& name : names) {
        if (name == QLatin1String("|")) {
            // A separator before any kept name leaves the flag false, so a leading "|" disappears.
            // Repeated separators collapse into one, because the flag is set rather than counted.
            pendingSeparator = !out.isEmpty();
        } else if (commands.Action(name)) {
            // The pending separator is emitted only when a registered name follows it, so a
            // trailing "|" is never written.
            if (pendingSeparator) out << QStringLiteral("|");
            pendingSeparator = false;
            out << name;
        }
    }
    return out;
}

StakesCommands::StakesCommands(tessara::Workspace& ws, StakesTab& tab, CombsTab& combs,
                               CommandTable& commands)
    : ws_(ws), tab_(tab), combs_(combs) {
    Register(commands);
}

StakesCommands::~StakesCommands() = default;

// The list is built once, but it is filtered on every call, so a command registered later shows up
// in the next menu built.
QStringList StakesCommands::MenuNames(const CommandTable& commands) {
    static const QStringList names = {
        QStringLiteral("StakeAdd"),
        QStringLiteral("StakeAddRandom"),
        QStringLiteral("StakeAddSelected"),
        QStringLiteral("StakeAddAll"),
        QStringLiteral("SystemStakeFilter"),
        QStringLiteral("SystemStakeAll"),
        QStringLiteral("|"),
        QStringLiteral("StakeDel"),
        QStringLiteral("StakeFilter"),
        QStringLiteral("StakeClear"),
        QStringLiteral("|"),
        QStringLiteral("StakesGraphDraws"),
        QStringLiteral("|"),
        QStringLiteral("StakesXlsExport"),
        QStringLiteral("|"),
        QStringLiteral("StakesCheckManual"),
        QStringLiteral("|"),
        QStringLiteral("LogStakes"),
        QStringLiteral("LogStakesDelete"),
        QStringLiteral("StakesScroll"),
        QStringLiteral("StakesCheckLine"),
    };
    return RegisteredCommands(commands, names);
}

void StakesCommands::Register(CommandTable& commands) {
    // These predicates are polled for the actions' enabled state. hasCombs also needs at least one
    // combination, because the random and all-combinations commands need a row to take.
    const auto fileOpen = [this] { return ws_.Stakes().IsOpen(); };
    const auto hasCombs = [this] { return ws_.Stakes().IsOpen() && ws_.List().Count() > 0; };
    const auto hasStakes = [this] { return ws_.Stakes().HasStakes(); };
    // Captures commands by reference; this is valid because it is used only inside Register. It
    // returns the action that commands.Add creates.
    const auto add = [&](CommandRow row) {
        row.Category = kCategory;
        return commands.Add(std::move(row));
    };
    add({.Name = QStringLiteral("StakeAdd"),
         .Caption = QStringLiteral("Сделать ставку"),
         .Shortcut = QKeySequence(Qt::Key_F4),
         .Handler = [this] { AddStake(false); },
         .Enabled = fileOpen});
    add({.Name = QStringLiteral("StakeAddRandom"),
         .Caption = QStringLiteral("Сделать случайную ставку"),
         .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_F4),
         .Handler = [this] { AddStake(true); },
         .Enabled = hasCombs});
    QAction* addSelected =
        add({.Name = kAddSelected,
             .Caption = QStringLiteral("Сделать ставки для выделенных комбинаций"),
             .Shortcut = QKeySequence(kAddSelectedKey),
             .Handler = [this] { AddStakes(false); },
             .Enabled = [this] { return ws_.Stakes().IsOpen() && combs_.HasSelection(); }});
    // Alt+F4 also closes the program: in the combination list it makes the
    // stakes (the window routes keys held by several commands).
    if (auto* owner = qobject_cast<QWidget*>(addSelected->parent()))
        owner->removeAction(addSelected);
    // With a widget-scoped shortcut, Alt+F4 runs this command only while the combination list
    // added below has the focus.
    addSelected->setShortcutContext(Qt::WidgetShortcut);
    combs_.List()->addAction(addSelected);
    add({.Name = QStringLiteral("StakeAddAll"),
         .Caption = QStringLiteral("Сделать ставки для всех комбинаций"),
         .Shortcut = QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F4),
         .Handler = [this] { AddStakes(true); },
         .Enabled = hasCombs});
    // Ctrl+Del deletes in the list that has the focus.
    ScopeShortcut(
        add({.Name = QStringLiteral("StakeDel"),
             .Caption = QStringLiteral("Удалить ставку"),
             .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_Delete),
             .Handler = [this] { Delete(); },
             .Enabled =
                 [this] { return ws_.Stakes().HasStakes() && tab_.SelectedRows().first >= 0; }}),
        &tab_);
    add({.Name = QStringLiteral("StakeFilter"),
         .Caption = QStringLiteral("Удалить по условию"),
         .Shortcut = QKeySequence(Qt::ALT | Qt::Key_D),
         .Handler = [this] { DeleteByCondition(); },
         .Enabled = hasStakes});
    // Clears the whole book at once, with no confirmation dialog.
    add({.Name = QStringLiteral("StakeClear"),
         .Caption = QStringLiteral("Удалить все ставки"),
         .Shortcut = QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Delete),
         .Handler = [this] { ws_.Stakes().DeleteAll(); },
         .Enabled = hasStakes});
    add({.Name = QStringLiteral("StakesCheckManual"),
         .Caption = QStringLiteral("Проверить ставки"),
         .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_F5),
         .Handler = [this] { ws_.Stakes().CheckAll(); },
         .Enabled = hasStakes});
    // Each toggle flips the book's flag, and its Checked lambda reads the flag back, so the menu's
    // check mark always shows the book's state.
    add({.Name = QStringLiteral("LogStakes"),
         .Caption = QStringLiteral("Журналы ставок"),
         .Handler = [this] { ws_.Stakes().SetLogEnabled(!ws_.Stakes().LogEnabled()); },
         .Checked = [this] { return ws_.Stakes().LogEnabled(); }});
    add({.Name = QStringLiteral("LogStakesDelete"),
         .Caption = QStringLiteral("Удалить журналы ставок"),
         .Handler = [this] { ws_.Stakes().DeleteLogs(); }});
    add({.Name = QStringLiteral("StakesScroll"),
         .Caption = QStringLiteral("Прокручивать список при добавлении"),
         .Handler = [this] { ws_.Stakes().SetScrollEnabled(!ws_.Stakes().ScrollEnabled()); },
         .Checked = [this] { return ws_.Stakes().ScrollEnabled(); }});
    add({.Name = QStringLiteral("StakesCheckLine"),
         .Caption = QStringLiteral("Проверять ставки после каждой строки сценария"),
         .Handler = [this] { ws_.Stakes().SetCheckOnLine(!ws_.Stakes().CheckOnLine()); },
         .Checked = [this] { return ws_.Stakes().CheckOnLine(); }});
}

// Dialogs are parented to the tab's top-level window.
QWidget* StakesCommands::DialogParent() const { return tab_.window(); }

// In random mode the row is drawn uniformly from 0 to count-1 (count 10 gives 0..9). Otherwise it
// is the first selected combination, which may be -1. A row outside the list gives a null
// combination, so the stake is prefilled without numbers. The stake is added only if the form is
// accepted.
void StakesCommands::AddStake(bool random) {
    const int64_t count = ws_.List().Count();
    int64_t row = -1;
    if (random) {
        if (count == 0) return;
        row = std::uniform_int_distribution<int64_t>(0, count - 1)(tessara::RandomGenerator());
    } else {
        row = combs_.FirstSelectedRow();
    }
    const tessara::TCombination* comb =
        row >= 0 && row < count ? &ws_.List().Combs()[row] : nullptr;
    tessara::TStakeRecord record = tessara::PrefillManualStake(
        ws_.DrawsBook().NextDrawNo(), ws_.List().Count(), comb, ws_.Settings().Config());
    // Starts at one draw; the form may change it before the stake is added for that many draws.
    int drawCount = 1;
    if (TFormStake::Edit(DialogParent(), ws_.GetHost(), ws_.Settings().Config(), record, drawCount))
        ws_.Stakes().AddStake(record, drawCount);
}

// The multi-stake form edits the draw, the comment and the draw count; cancelling it adds nothing.
// With all set, one range spans the list, e.g. 500 combinations give {0, 499}. The Empty check
// keeps Count()-1 from becoming -1.
void StakesCommands::AddStakes(bool all) {
    int draw = ws_.DrawsBook().NextDrawNo();
    std::string comment = tessara::ManualStakeComment;
    int drawCount = 1;
    if (!TFormMulti::Edit(DialogParent(), ws_.GetHost(), draw, comment, drawCount)) return;
    const tessara::TCombList& combs = ws_.List().Combs();
    if (all) {
        if (!combs.Empty())
            ws_.Stakes().AddStakesForCombs(combs, {{0, combs.Count() - 1}}, draw, drawCount,
                                           comment);
        return;
    }
    // The ranges come from the combinations tab, and that selection is cleared once the stakes are
    // added; the all path leaves the selection as it is.
    const tessara::TRowRanges rows = combs_.SelectedRanges();
    ws_.Stakes().AddStakesForCombs(combs, rows, draw, drawCount, comment);
    combs_.ClearSelection();
}

// The stakes tab allows only one contiguous selection, so a single first..last range covers it;
// first is -1 when nothing is selected.
void StakesCommands::Delete() {
    const auto [first, last] = tab_.SelectedRows();
    if (first >= 0) ws_.Stakes().DeleteRows(first, last);
}

// Mode and value start at zero and are filled by the filter dialog; rows are deleted only when it
// is accepted.
void StakesCommands::DeleteByCondition() {
    int mode = 0, value = 0;
    if (TFormStakeFilter::Edit(DialogParent(), mode, value))
        ws_.Stakes().DeleteMatching(mode, value);
}
