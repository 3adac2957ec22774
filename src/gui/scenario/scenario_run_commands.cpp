/*
 * Connects the scenario runner to the GUI. It registers the forecast, test, stop, luck and log
 * commands in the command table. It starts runs on the workspace's scenario lines. As the runner's
 * observer, it mirrors progress into the scenario tab's status panels and selection. A start needs
 * an idle runner, at least one scenario line and a non-empty draws archive. lastWasTest_ records
 * whether the latest run was a test, and it gates the luck form on that run's stakes. Each start,
 * stop or lock change calls commands_.Update, so the enabled states follow the runner.
 */
#include "scenario/scenario_run_commands.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>

#include "app/workspace.h"
#include "main/command_table.h"
#include "main/gui_host.h"
#include "ratings/form_luck.h"
#include "scenario/form_test_count.h"
#include "scenario/scenario_commands.h"
#include "scenario/scenario_tab.h"
#include "scenario/test_luck.h"

namespace {
const QString kCategory = QStringLiteral("Сценарий");
}

// The runner is given this object as its observer, so RunLocked, RunStateChanged and LineSelected
// are called from it.
ScenarioRunCommands::ScenarioRunCommands(tessara::Workspace& ws, GuiHost& host, ScenarioTab& tab,
                                         CommandTable& commands, std::function<void(bool)> lock)
    : ws_(ws),
      host_(host),
      tab_(tab),
      commands_(commands),
      lock_(std::move(lock)),
      runner_(std::make_unique<tessara::TScenarioRunner>(tessara::ScenarioAreas(ws), this)) {
    // A log path is opened as a local file with the desktop's default handler.
    runner_->Log().Viewer = [](const std::string& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    };
    // Called once runner_ exists, because the registered enabled and checked callbacks dereference
    // it.
    Register(commands);
}

ScenarioRunCommands::~ScenarioRunCommands() = default;

const QStringList& ScenarioRunCommands::MenuNames() {
    // A function-local static, so the list is built once and the returned reference stays valid.
    static const QStringList names = {
        QStringLiteral("ScriptRun"),  QStringLiteral("ScriptTest"),
        QStringLiteral("ScriptStop"), QStringLiteral("ScriptTestLuck"),
        QStringLiteral("|"),          QStringLiteral("LogToggle"),
        QStringLiteral("LogsDelete")};
    return names;
}

bool ScenarioRunCommands::CanStart() const {
    return !Running() && !ws_.Scenario().Lines().empty() && !ws_.DrawsBook().Archive().Empty();
}

void ScenarioRunCommands::Register(CommandTable& commands) {
    // Shared by both log commands, which are enabled only while no run is active.
    const auto idle = [this] { return !Running(); };
    commands.Add({.Name = QStringLiteral("ScriptRun"),
                  .Caption = QStringLiteral("Прогноз"),
                  .Shortcut = QKeySequence(Qt::Key_F10),
                  .Category = kCategory,
                  .Handler = [this] { Run(); },
                  .Enabled = [this] { return CanStart(); },
                  .Hint = QStringLiteral("Выполнить сценарий для текущего тиража и смещения")});
    commands.Add(
        {.Name = QStringLiteral("ScriptTest"),
         .Caption = QStringLiteral("Тест"),
         .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_F10),
         .Category = kCategory,
         .Handler = [this] { Test(); },
         .Enabled = [this] { return CanStart(); },
         .Hint = QStringLiteral("Тестирование сценария на основе результатов предыдуших тиражей")});
    commands.Add({.Name = QStringLiteral("ScriptStop"),
                  .Caption = QStringLiteral("Стоп"),
                  .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_X),
                  .Category = kCategory,
                  .Handler = [this] { AskStop(); },
                  .Enabled = [this] { return runner_->CanStop(); },
                  .WhileBusy = true});
    // Offered only after a test rather than a forecast, once idle and when that run left stakes to
    // measure.
    commands.Add(
        {.Name = QStringLiteral("ScriptTestLuck"),
         .Caption = QStringLiteral("Удача или закономерность теста..."),
         .Category = kCategory,
         .Handler = [this] { TestLuck(); },
         .Enabled =
             [this] { return lastWasTest_ && !Running() && !runner_->StakesOfRun().empty(); },
         .Hint =
             QStringLiteral("Насколько вероятен результат последнего теста, целиком и по строкам, "
                            "при случайной игре")});
    commands.Add({.Name = QStringLiteral("LogToggle"),
                  .Caption = QStringLiteral("Журнал выполнения сценария"),
                  .Category = kCategory,
                  .Handler = [this] { runner_->Log().SetEnabled(!runner_->Log().Enabled()); },
                  .Enabled = idle,
                  .Checked = [this] { return runner_->Log().Enabled(); }});
    commands.Add({.Name = QStringLiteral("LogsDelete"),
                  .Caption = QStringLiteral("Удалить журналы выполнения сценариев"),
                  .Category = kCategory,
                  .Handler = [this] { runner_->Log().DeleteAll(); },
                  .Enabled = idle});
}

void ScenarioRunCommands::Run() {
    if (!CanStart()) return;
    // Cleared before the forecast, so the luck command no longer refers to an earlier test's
    // stakes.
    lastWasTest_ = false;
    runner_->Forecast(ws_.Scenario().Lines());
    commands_.Update();
}

void ScenarioRunCommands::Test() {
    if (!CanStart()) return;
    // The count asked for is bounded by what the archive allows. A result of zero or less starts
    // nothing and leaves lastWasTest_ unchanged.
    const int count = TFormTestCnt::AskTestCount(
        tab_.window(), tessara::TScenarioRunner::MaxTestCount(ws_.DrawsBook().Archive()));
    if (count <= 0) return;
    lastWasTest_ = true;
    runner_->Test(ws_.Scenario().Lines(), count);
    commands_.Update();
}

void ScenarioRunCommands::TestLuck() {
    // Parented to the tab's window and deleted on close, so the form stays modeless and no pointer
    // to it is kept.
    auto* form = new TFormLuck(
        ws_.Settings().Config(),
        tessara::LuckRowsOfTest(ws_.DrawsBook().Archive(), runner_->StakesOfRun()), tab_.window());
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
}

bool ScenarioRunCommands::AskStop() {
    // With nothing to stop, the result is true, as for an accepted stop.
    if (!runner_->CanStop()) return true;
    if (!host_.Confirm("Остановить выполнение сценария?")) return false;
    // This only requests the stop, and the run ends later. The update refreshes the commands'
    // enabled states meanwhile.
    runner_->RequestStop();
    commands_.Update();
    return true;
}

void ScenarioRunCommands::RunLocked(bool locked) {
    host_.SetUserInputAllowed(locked);
    host_.SetRunThrottled(locked);
    // lock_ may be empty, in which case it is skipped. The flag goes to the host first, then to
    // the callback.
    if (lock_) lock_(locked);
    commands_.Update();
}

void ScenarioRunCommands::RunStateChanged(const tessara::TRunState& s) {
    // Panels 1 to 3 show the cycle, line and stake counts, and panel 4 the runner's message. Panel
    // 0 is not touched here.
    tab_.Panel(1)->setText(QStringLiteral("Цикл: %1").arg(s.CycleNo));
    tab_.Panel(2)->setText(QStringLiteral("Строка: %1").arg(s.LineNo));
    tab_.Panel(3)->setText(QStringLiteral("Ставок: %1").arg(s.StakesMade));
    tab_.Panel(4)->setText(QString::fromStdString(s.Text));
    // A new cycle or line is shown at once; the other panels follow with
    // the next events.
    if (s.CycleNo != shownCycle_ || s.LineNo != shownLine_) host_.ForceNextEvents();
    shownCycle_ = s.CycleNo;
    shownLine_ = s.LineNo;
}

void ScenarioRunCommands::LineSelected(int index) {
    // A negative index clears the selection. Any other index goes to SelectRow, which ignores rows
    // past the model's count.
    if (index < 0)
        tab_.ClearSelection();
    else
        tab_.SelectRow(index);
}
