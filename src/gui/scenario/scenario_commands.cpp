/*
 * Adds the scenario tab's commands to a shared command table and carries out their actions on the
 * workspace scenario. Register adds each command with its caption, shortcut, handler, enable test
 * and hint, all scoped to the tab. MenuNames lists the command names in menu order, with "|"
 * entries between groups. Line editing goes through the script-line dialog, with startCount
 * supplying the default excluded-draws count on each call. New and moved lines are selected in the
 * tab afterwards.
 */
#include "scenario/scenario_commands.h"

#include <QAction>
#include <QFileDialog>
#include <QTableView>

#include "app/workspace.h"
#include "main/command_table.h"
#include "main/file_dialogs.h"
#include "model/error.h"
#include "scenario/form_script_line.h"
#include "scenario/scenario_model.h"
#include "scenario/scenario_tab.h"

namespace {

const QString kCategory = QStringLiteral("Сценарий");
const QString kNewLineCaption = QStringLiteral("Создание новой строки");

// Opening and saving share one filter and the lsc suffix; save picks the save variant of the
// shared chooser.
QString ChooseScenarioFile(QWidget* parent, bool save) {
    return ChooseFile(parent, {.Filter = QStringLiteral("Файлы сценариев (*.lsc)"),
                               .Suffix = QStringLiteral("lsc"),
                               .Save = save});
}

}  // namespace

// Detaching the action from its owner widget, adding it to scope and using
// WidgetWithChildrenShortcut makes its shortcut fire only while focus is inside scope.
void ScopeShortcut(QAction* action, QWidget* scope) {
    // An action still attached to the window would match anywhere in it.
    if (auto* owner = qobject_cast<QWidget*>(action->parent())) owner->removeAction(action);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    scope->addAction(action);
}

// Register runs here, so every command exists once the object is built. The registered handlers
// capture this, so the object must outlive the command table entries.
ScenarioCommands::ScenarioCommands(tessara::Workspace& ws, ScenarioTab& tab, CommandTable& commands,
                                   const QComboBox* methods, std::function<int()> startCount)
    : ws_(ws), tab_(tab), methods_(methods), startCount_(std::move(startCount)) {
    Register(commands);
}

const QStringList& ScenarioCommands::MenuNames() {
    static const QStringList names = {
        QStringLiteral("ScriptOpen"),  QStringLiteral("ScriptSave"),  QStringLiteral("|"),
        QStringLiteral("ScriptAdd"),   QStringLiteral("ScriptEmpty"), QStringLiteral("ScriptLoad"),
        QStringLiteral("ScriptClone"), QStringLiteral("ScriptEdit"),  QStringLiteral("ScriptDel"),
        QStringLiteral("ScriptClr"),   QStringLiteral("|"),           QStringLiteral("ScriptUp"),
        QStringLiteral("ScriptDown")};
    return names;
}

void ScenarioCommands::Register(CommandTable& commands) {
    // The command table runs these enable tests later. hasLines needs a non-empty scenario, and
    // lineSelected needs a selected row that is not a separator.
    const auto hasLines = [this] { return !ws_.Scenario().Lines().empty(); };
    const auto lineSelected = [this] { return LineSelected(); };
    const auto add = [&](CommandRow row) {
        row.Category = kCategory;
        // Every command gets the same category and a shortcut scoped to the tab.
        ScopeShortcut(commands.Add(std::move(row)), &tab_);
    };
    add({.Name = QStringLiteral("ScriptOpen"),
         .Caption = QStringLiteral("Открыть"),
         .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_J),
         .Handler = [this] { Open(false); },
         .Hint = QStringLiteral("Загрузить сценарий из файла")});
    add({.Name = QStringLiteral("ScriptSave"),
         .Caption = QStringLiteral("Сохранить"),
         .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_I),
         .Handler = [this] { Save(); },
         .Enabled = hasLines,
         .Hint = QStringLiteral("Сохранить сценарий в файле")});
    add({.Name = QStringLiteral("ScriptAdd"),
         .Caption = QStringLiteral("Добавить фильтры"),
         .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_Insert),
         .Handler = [this] { Add(kNewLineCaption, {}); },
         .Hint = QStringLiteral("Добавить новую команду в сценарий")});
    add({.Name = QStringLiteral("ScriptEmpty"),
         .Caption = QStringLiteral("Добавить разделитель"),
         .Shortcut = QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Insert),
         .Handler = [this] { AppendLine({}); },
         .Enabled = hasLines,
         .Hint = QStringLiteral("Добавить разделитель в сценарий")});
    add({.Name = QStringLiteral("ScriptLoad"),
         .Caption = QStringLiteral("Добавить сценарий"),
         .Handler = [this] { Open(true); },
         .Hint = QStringLiteral("Добавить выбранный сценарий из файла в текущий сценарий")});
    // Opens the new-line dialog filled with the first selected line; the edited copy is appended
    // and the source line stays as it was.
    add({.Name = QStringLiteral("ScriptClone"),
         .Caption = QStringLiteral("Клонировать"),
         .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_K),
         .Handler = [this] { Add(kNewLineCaption, ws_.Scenario().Line(tab_.FirstSelectedRow())); },
         .Enabled = lineSelected,
         .Hint = QStringLiteral(
             "Добавить новую команду в сценарий и скопировать в нее данные из выделенной")});
    add({.Name = QStringLiteral("ScriptEdit"),
         .Caption = QStringLiteral("Изменить"),
         .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_Return),
         .Handler = [this] { Edit(); },
         .Enabled = lineSelected,
         .Hint = QStringLiteral("Редактировать выделенную команду")});
    // Enter of the keypad as well as the main one.
    commands.Action(QStringLiteral("ScriptEdit"))
        ->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // Delete needs only a selection, so separators can be removed, unlike Clone and Edit, which
    // need a line with options.
    add({.Name = QStringLiteral("ScriptDel"),
         .Caption = QStringLiteral("Удалить"),
         .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_Delete),
         .Handler = [this] { Delete(); },
         .Enabled = [this] { return tab_.FirstSelectedRow() >= 0; },
         .Hint = QStringLiteral("Удалить выделенные строки")});
    add({.Name = QStringLiteral("ScriptClr"),
         .Caption = QStringLiteral("Удалить все"),
         .Handler = [this] { ws_.Scenario().Clear(); },
         .Enabled = hasLines,
         .Hint = QStringLiteral("Удалить весь сценарий")});
    // Up needs a selected row below the first, and Down needs one above the last. With three
    // lines, row 1 passes both tests and row 2 passes only Up.
    add({.Name = QStringLiteral("ScriptUp"),
         .Caption = QStringLiteral("Переместить вверх"),
         .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_Up),
         .Handler = [this] { Move(true); },
         .Enabled = [this] { return tab_.FirstSelectedRow() > 0; },
         .Hint = QStringLiteral("Переместить выделенную строку вверх")});
    add({.Name = QStringLiteral("ScriptDown"),
         .Caption = QStringLiteral("Переместить вниз"),
         .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_Down),
         .Handler = [this] { Move(false); },
         .Enabled =
             [this] {
                 const int row = tab_.FirstSelectedRow();
                 return row >= 0 && row + 1 < static_cast<int>(ws_.Scenario().Lines().size());
             },
         .Hint = QStringLiteral("Переместить выделенную строку вниз")});
}

// Dialogs are parented to the top-level window that holds the tab.
QWidget* ScenarioCommands::DialogParent() const { return tab_.window(); }

bool ScenarioCommands::LineSelected() const {
    const int row = tab_.FirstSelectedRow();
    if (row < 0 || row >= static_cast<int>(ws_.Scenario().Lines().size())) return false;
    // A separator shows no options.
    const QModelIndex options = tab_.Model()->index(row, ScenarioModel::ColOptions);
    return !options.data().toString().isEmpty();
}

// append chooses between adding the file's lines to the scenario and replacing them. The result is
// saved as the current scenario at once, while Save writes only to the chosen file.
void ScenarioCommands::Open(bool append) {
    const QString path = ChooseScenarioFile(DialogParent(), false);
    if (path.isEmpty()) return;
    ws_.Scenario().LoadFile(path.toStdString(), append);
    ws_.Scenario().SaveCurrent();
}

void ScenarioCommands::Save() {
    const QString path = ChooseScenarioFile(DialogParent(), true);
    if (!path.isEmpty()) ws_.Scenario().SaveFile(path.toStdString());
}

void ScenarioCommands::AppendLine(const std::string& line) {
    // The selection is cleared first so that only the appended row, whose index AppendLine
    // returns, ends up selected.
    tab_.ClearSelection();
    tab_.SelectRow(ws_.Scenario().AppendLine(line));
}

void ScenarioCommands::Add(const QString& title, const std::string& source) {
    std::string line = source;
    // startCount is called each time so the dialog gets the current default. An empty source gives
    // a blank form, and a cancelled dialog appends nothing.
    if (TFormScriptLine::Edit(DialogParent(), ws_, methods_, title, startCount_(), line))
        AppendLine(line);
}

void ScenarioCommands::Edit() {
    const int row = tab_.FirstSelectedRow();
    // Errors raised while reading or replacing the line are shown to the user instead of leaving
    // the command handler.
    try {
        std::string line = ws_.Scenario().Line(row);
        if (TFormScriptLine::Edit(DialogParent(), ws_, methods_,
                                  QStringLiteral("Редактирование строки"), startCount_(), line))
            ws_.Scenario().ReplaceLine(row, line);
    } catch (const tessara::Error& e) {
        ws_.GetHost().ShowError(e.what());
    }
}

void ScenarioCommands::Delete() {
    // The selection is cleared only when DeleteLines reports that lines were removed.
    if (ws_.Scenario().DeleteLines(tab_.SelectedRows())) tab_.ClearSelection();
}

void ScenarioCommands::Move(bool up) {
    const int row = tab_.FirstSelectedRow();
    if (row < 0) return;
    // MoveLine returns the line's new row, and selecting it keeps the selection on the moved line,
    // so repeated moves carry the same line further.
    tab_.SelectRow(ws_.Scenario().MoveLine(row, up));
}
