/*
 * Registers the commands of the regular stakes and the "View" toggle of their tab, and lists the
 * menu's command names. Each handler gathers what the regulars book needs: the combinations
 * selected in the combs tab, the selected or focused rows of the regulars tab, or a count from a
 * dialog. It then calls the book, passing a callback wherever the book needs the stake edit
 * dialog. The commands of the regulars themselves are enabled only while their tab is visible.
 */
#include "regulars/regulars_commands.h"

#include <QAction>
#include <QTableView>

#include "app/workspace.h"
#include "combs/combs_tab.h"
#include "main/command_table.h"
#include "regulars/form_table.h"
#include "regulars/regulars_tab.h"
#include "scenario/form_test_count.h"
#include "stakes/form_stake.h"

namespace {

const QString kCategory = QStringLiteral("Регуляры");

}  // namespace

RegularsCommands::RegularsCommands(tessara::Workspace& ws, RegularsTab& tab, CombsTab& combs,
                                   CommandTable& commands, std::function<void(bool)> showTab)
    : ws_(ws), tab_(tab), combs_(combs), showTab_(std::move(showTab)) {
    Register(commands);
}

QStringList RegularsCommands::MenuNames() {
    return {QStringLiteral("TablesAdd"), QStringLiteral("TablesDel"), QStringLiteral("|"),
            QStringLiteral("TablesStakeAdd"), QStringLiteral("TablesStakeTest")};
}

void RegularsCommands::Register(CommandTable& commands) {
    // Both lambdas read the workspace each time, so disabling follows hiding the tab.
    const auto visible = [this] { return ws_.Regulars().TabVisible(); };
    const auto selected = [this] {
        return ws_.Regulars().TabVisible() && !tab_.SelectedRows().empty();
    };
    const auto add = [&](CommandRow row) {
        // Rows that set their own category keep it; TabTables files itself under "Вид".
        if (row.Category.isEmpty()) row.Category = kCategory;
        return commands.Add(std::move(row));
    };
    add({.Name = QStringLiteral("TablesAdd"),
         .Caption = QStringLiteral("Добавить регулярную ставку"),
         .Handler = [this] { Add(); },
         .Enabled = visible,
         .Hint = QStringLiteral("Добавить регулярную табличную ставку")});
    add({.Name = QStringLiteral("TablesDel"),
         .Caption = QStringLiteral("Удалить регулярную ставку"),
         .Handler = [this] { Delete(); },
         .Enabled = selected,
         .Hint = QStringLiteral("Удалить выделенные регулярные табличные ставки")});
    add({.Name = QStringLiteral("TablesStakeAdd"),
         .Caption = QStringLiteral("Сделать ставку по регуляру"),
         .Handler = [this] { StakeAdd(); },
         .Enabled = [this] { return ws_.Regulars().TabVisible() && tab_.FocusedRow() >= 0; },
         .Hint = QStringLiteral("Создать ставку по выделенному регуляру")});
    add({.Name = QStringLiteral("TablesStakeTest"),
         .Caption = QStringLiteral("Тест регуляров"),
         .Handler = [this] { StakeTest(); },
         .Enabled = selected,
         .Hint = QStringLiteral("Тестирование регулярных ставок")});
    add({.Name = QStringLiteral("TabTables"),
         .Caption = QStringLiteral("Вкладка \"Регуляры\""),
         .Category = QStringLiteral("Вид"),
         .Handler = [this] { ToggleTab(); },
         .Checked = [this] { return ws_.Regulars().TabVisible(); },
         .Hint = QStringLiteral("Скрыть / показать вкладку \"Регулярные ставки\"")});
}

QWidget* RegularsCommands::DialogParent() const { return tab_.window(); }

void RegularsCommands::Add() {
    const tessara::TRowRanges rows = combs_.SelectedRanges();
    int64_t count = 0;
    // Ranges are inclusive; for example, {(3,5),(9,9)} counts 3 + 1 = 4 rows.
    for (const auto& [first, last] : rows) count += last - first + 1;
    // A fixed start is offered only for exactly one selected row that is still inside the list.
    const tessara::TCombination* single = count == 1 && rows[0].first < ws_.List().Count()
                                              ? &ws_.List().Combs()[rows[0].first]
                                              : nullptr;
    TFormTable form(ws_.GetHost(), ws_.Regulars().Comments(), single, DialogParent());
    if (form.exec() != QDialog::Accepted) return;
    // All selected ranges go to the book together with the rule.
    ws_.Regulars().Add(form.Rule(), ws_.List().Combs(), rows);
}

void RegularsCommands::Delete() {
    // The selection is cleared only when the book reports that it deleted something.
    if (ws_.Regulars().Delete(tab_.SelectedRows())) tab_.List()->clearSelection();
}

void RegularsCommands::StakeAdd() {
    const int row = tab_.FocusedRow();
    if (row < 0) return;
    // The book calls back into the stake edit dialog with the stake it made and its draw count.
    ws_.Regulars().StakeByRule(tessara::RegularsContext(ws_), row,
                               [this](tessara::TStakeRecord& stake, int& draws) {
                                   return TFormStake::Edit(DialogParent(), ws_.GetHost(),
                                                           ws_.Settings().Config(), stake, draws);
                               });
}

void RegularsCommands::StakeTest() {
    const std::vector<int> rows = tab_.SelectedRows();
    if (rows.empty()) return;
    // Up to the archive's draw count minus 1 tests can be chosen. A result of zero or less stops
    // here without testing.
    const int count =
        TFormTestCnt::AskTestCount(DialogParent(), ws_.DrawsBook().Archive().Count() - 1);
    if (count <= 0) return;
    ws_.Regulars().Test(tessara::RegularsContext(ws_), count, rows);
}

void RegularsCommands::ToggleTab() {
    const bool on = !ws_.Regulars().TabVisible();
    // The page shows first, so the list loads into a visible tab.
    if (showTab_) showTab_(on);
    ws_.Regulars().ShowTab(on);
}
