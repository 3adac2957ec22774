/*
 * Registers the statistics table's commands: two filters over the selected rows, a recalculation
 * and two toggles, each of which forwards to the StatisticsTab. Turning the full-set comparison on
 * first builds the prefetch files behind a modal progress dialog. StatusFollower feeds that dialog
 * with percentages parsed from the host's status texts. The norm columns are then updated and the
 * table is recomputed.
 */
#include "stats/stat_table_commands.h"

#include <QProgressDialog>
#include <QRegularExpression>
#include <functional>

#include "app/workspace.h"
#include "main/command_table.h"
#include "main/gui_host.h"
#include "stats/prefetch.h"
#include "stats/statistics_tab.h"

namespace {

const QString kFilters = QStringLiteral("Фильтры");
const QString kStatistics = QStringLiteral("Статистика");
const QString kBuildingPrefetchs = QString::fromUtf8(tessara::StatusMakingFullSetFiles);

// Stops following the status texts however the build ends.
class StatusFollower {
  public:
    // Installs the status callback on construction and clears it with an empty function on
    // destruction, so it is removed even when the build throws.
    StatusFollower(GuiHost& host, std::function<void(const QString&)> f) : host_(host) {
        host_.OnStatus(std::move(f));
    }
    ~StatusFollower() { host_.OnStatus({}); }
    // Copying is deleted so that only one object clears the callback.
    StatusFollower(const StatusFollower&) = delete;
    StatusFollower& operator=(const StatusFollower&) = delete;

  private:
    GuiHost& host_;
};

}  // namespace

StatTableCommands::StatTableCommands(tessara::Workspace& ws, GuiHost& host, StatisticsTab& tab,
                                     CommandTable& commands)
    : ws_(ws), host_(host), tab_(tab) {
    Register(commands);
}

void StatTableCommands::Register(CommandTable& commands) {
    // Shared by both filter commands: there must be combinations in the list and rows selected in
    // the table.
    const auto canFilter = [this] { return ws_.List().Count() > 0 && tab_.HasSelection(); };
    commands.Add({.Name = QStringLiteral("StatFilter_Include"),
                  .Caption = QStringLiteral("Оставить выделенные"),
                  .Shortcut = QKeySequence(Qt::Key_F7),
                  .Category = kFilters,
                  .Handler = [this] { tab_.FilterSelected(false); },
                  .Enabled = canFilter,
                  .Hint = QStringLiteral(
                      "В списке комбинаций оставить комбинации с выделенными характеристиками")});
    commands.Add({.Name = QStringLiteral("StatFilter_Exclude"),
                  .Caption = QStringLiteral("Удалить выделенные"),
                  .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_F7),
                  .Category = kFilters,
                  .Handler = [this] { tab_.FilterSelected(true); },
                  .Enabled = canFilter,
                  .Hint = QStringLiteral(
                      "Из списка комбинаций удалить комбинации с выделенными характеристиками")});
    commands.Add(
        {.Name = QStringLiteral("DrawsStatCalc"),
         .Caption = QStringLiteral("Обновить"),
         .Category = kStatistics,
         .Handler = [this] { tab_.Refresh(true); },
         .Enabled =
             [this] { return !ws_.DrawsBook().Archive().Empty() && tab_.SelectedStat() >= 0; },
         .Hint = QStringLiteral("Пересчитать статистику по выбранным параметрам")});
    // Checked reads the tab's flag each time the command is updated.
    commands.Add({.Name = QStringLiteral("DrawsStatePrefetchsEnabled"),
                  .Caption = QStringLiteral("Использовать сравнение с полным набором комбинаций"),
                  .Category = kStatistics,
                  .Handler = [this] { TogglePrefetchs(); },
                  .Checked = [this] { return tab_.PrefetchsEnabled(); }});
    commands.Add({.Name = QStringLiteral("DrawsStatShowTotalLine"),
                  .Caption = QStringLiteral("График идеального распределения"),
                  .Category = kStatistics,
                  .Handler = [this] { ToggleTotalLine(); },
                  .Checked = [this] { return tab_.ShowTotalLine(); }});
}

void StatTableCommands::TogglePrefetchs() {
    // The flag is set before the build and before the columns are updated, because
    // UpdateNormColumns and Refresh both read it; the forced refresh recomputes with the new
    // option whatever the key says.
    const bool on = !tab_.PrefetchsEnabled();
    tab_.SetPrefetchsEnabled(on);
    // The files are built only when the comparison is turned on.
    if (on) BuildPrefetchFiles();
    tab_.UpdateNormColumns();
    tab_.Refresh(true);
}

void StatTableCommands::ToggleTotalLine() {
    tab_.SetShowTotalLine(!tab_.ShowTotalLine());
    tab_.Refresh(true);
}

void StatTableCommands::BuildPrefetchFiles() {
    // A null cancel text leaves the dialog without a cancel button.
    QProgressDialog progress(kBuildingPrefetchs, QString(), 0, 100, tab_.window());
    progress.setObjectName(QStringLiteral("FormPrefetchProgress"));
    progress.setWindowTitle(kBuildingPrefetchs);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // With auto-close and auto-reset off, reaching 100 neither hides nor resets the dialog; it
    // closes when it is destroyed at the end of this method.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    // The build reports how far it got in its status texts.
    static const QRegularExpression kDone(QStringLiteral("завершено (\\d+) %"));
    const StatusFollower follower(host_, [&progress](const QString& text) {
        const QRegularExpressionMatch m = kDone.match(text);
        if (m.hasMatch()) progress.setValue(m.captured(1).toInt());
    });
    // The build runs on this thread, and the dialog changes only through the follower's callback.
    tessara::BuildPrefetchFiles(ws_.StatSource(), ws_.List(), false, {}, true);
}
