/*
 * Puts the rating's commands into the command table under the stakes' category and builds the
 * rating menu from those rows. Each handler hands its work to the workspace's ratings book:
 * refreshing from the stakes file, CSV export after a save dialog, appending lines to the
 * scenario, or opening a TFormLuck for the chosen rows. The Enabled and Checked lambdas read the
 * workspace each time they are called, so they follow the current state rather than a snapshot.
 * The three efficiency modes are actions in one group parented to the tab.
 */
#include "ratings/ratings_commands.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QMenu>

#include "app/workspace.h"
#include "base/messages.h"
#include "main/command_table.h"
#include "main/file_dialogs.h"
#include "main/gui_texts.h"
#include "model/error.h"
#include "ratings/form_luck.h"
#include "ratings/ratings_tab.h"
#include "stakes/stakes_commands.h"

namespace {

// The stakes' category: the rating sums up stakes.
const QString kCategory = QStringLiteral("Ставки");
const QString kExportCsvCaption = QStringLiteral("Экспорт рейтинга в CSV-файл");

// Indexed by mode 0 to 2, the same number that EffModeName puts into the command name.
const char* const kEffModeCaptions[] = {
    "Ожидаемые значения совпадений",
    "Абсолютные значения эффективности",
    "Относительные значения эффективности",
};

// For example, mode 2 gives "RatingsEffMode2".
QString EffModeName(int mode) { return QStringLiteral("RatingsEffMode%1").arg(mode); }

}  // namespace

RatingsCommands::RatingsCommands(tessara::Workspace& ws, RatingsTab& tab, CommandTable& commands,
                                 std::function<void()> showScenario)
    : ws_(ws), tab_(tab), showScenario_(std::move(showScenario)) {
    Register(commands);
}

void RatingsCommands::FillMenu(QMenu* menu, const CommandTable& commands) {
    commands.FillMenu(menu, RegisteredCommands(commands, {QStringLiteral("StakesGraphOverlap"),
                                                          QStringLiteral("StakesGraphProfits"),
                                                          QStringLiteral("RatingsGraphOverlap")}));
    // The submenu holds exactly the three mode actions registered in Register.
    QMenu* modes = menu->addMenu(QString::fromUtf8(TextEfficiencyMenu));
    modes->setObjectName(QStringLiteral("miRatingsEffMode"));
    for (int mode = 0; mode < 3; ++mode) modes->addAction(commands.Action(EffModeName(mode)));
    menu->addSeparator();
    commands.FillMenu(
        menu, RegisteredCommands(commands,
                                 {QStringLiteral("RatingsRefresh"), QStringLiteral("|"),
                                  QStringLiteral("RatingsToScript"), QStringLiteral("RatingsLuck"),
                                  QStringLiteral("|"), QStringLiteral("RatingsExport"),
                                  QStringLiteral("RatingsXlsExport")}));
}

void RatingsCommands::Register(CommandTable& commands) {
    // Shared by the commands that need at least one rating row.
    const auto hasRows = [this] { return !ws_.Ratings().List().Empty(); };
    // Captures commands by reference, so it is used only while Register runs. Every row gets the
    // stakes' category.
    const auto add = [&](CommandRow row) {
        row.Category = kCategory;
        return commands.Add(std::move(row));
    };
    // Rebuilds the rating from the open stakes file, so it is enabled only while one is open.
    add({.Name = QStringLiteral("RatingsRefresh"),
         .Caption = QStringLiteral("Обновить рейтинг"),
         .Shortcut = QKeySequence(Qt::Key_F5),
         .Handler = [this] { ws_.Ratings().Refresh(ws_.Stakes().File()); },
         .Enabled = [this] { return ws_.Stakes().IsOpen(); }});
    add({.Name = QStringLiteral("RatingsExport"),
         .Caption = kExportCsvCaption,
         .Handler = [this] { Export(); },
         .Enabled = hasRows});
    add({.Name = QStringLiteral("RatingsToScript"),
         .Caption = QStringLiteral("Добавить в сценарий"),
         .Handler = [this] { ToScript(); },
         .Enabled = [this] { return !tab_.SelectedRows().empty(); }});
    add({.Name = QStringLiteral("RatingsLuck"),
         .Caption = QStringLiteral("Удача или закономерность..."),
         .Handler = [this] { Luck(); },
         .Enabled = [this] { return !ws_.Ratings().List().Empty() && ws_.Stakes().IsOpen(); },
         .Hint =
             QStringLiteral("Насколько вероятен результат выделенных строк рейтинга (или всех) при "
                            "случайной игре")});
    // One mode is on at a time: the items show as radio buttons.
    auto* group = new QActionGroup(&tab_);
    for (int mode = 0; mode < 3; ++mode) {
        QAction* action =
            add({.Name = EffModeName(mode),
                 .Caption = QString::fromUtf8(kEffModeCaptions[mode]),
                 .Handler = [this, mode] { ws_.Ratings().SetEffMode(mode); },
                 .Checked = [this, mode] { return ws_.Ratings().EffMode() == mode; }});
        group->addAction(action);
    }
}

QWidget* RatingsCommands::DialogParent() const { return tab_.window(); }

void RatingsCommands::Export() {
    const QString path =
        ChooseFile(DialogParent(), {.Title = QStringLiteral("Экспорт рейтинга в CSV-файл"),
                                    .Filter = QStringLiteral("CSV-файлы (*.csv)"),
                                    .Suffix = QStringLiteral("csv"),
                                    .Save = true});
    // An empty path means the dialog was cancelled, and nothing is written.
    if (!path.isEmpty()) ws_.Ratings().Export(path.toStdString());
}

void RatingsCommands::ToScript() {
    // The book emits each new line through the callback and returns how many were added.
    const int added = ws_.Ratings().ToScript(
        tab_.SelectedRows(), ws_.Stats(),
        [this](const std::string& line) { ws_.Scenario().AppendLine(line); });
    // The scenario is brought up only when something was actually appended.
    if (added > 0 && showScenario_) showScenario_();
}

void RatingsCommands::Luck() {
    // The selected rows, or all of them.
    std::vector<int> rows = tab_.SelectedRows();
    if (rows.empty())
        for (size_t i = 0; i < ws_.Ratings().List().Count(); ++i)
            rows.push_back(static_cast<int>(i));
    std::vector<std::string> names;
    // Indices past the current count are skipped, so a list that shrank under the selection cannot
    // be indexed out of range.
    for (int row : rows)
        if (static_cast<size_t>(row) < ws_.Ratings().List().Count())
            names.push_back(tessara::RatingName(ws_.Ratings().List()[static_cast<size_t>(row)]));
    std::vector<tessara::TLuckRow> luckRows;
    try {
        luckRows = tessara::LuckRowsFromStakes(ws_.Stakes().File(), names);
    } catch (const tessara::Error& e) {
        ws_.GetHost().ShowError(tessara::MsgStakeRecordReadFailed + std::string(e.what()));
        return;
    }
    auto* form = new TFormLuck(ws_.Settings().Config(), std::move(luckRows), DialogParent());
    // The form is not modal and deletes itself on close. Its destructor then stops the simulation.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
}
