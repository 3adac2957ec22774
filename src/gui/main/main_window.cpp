/*
 * Main window of the program. It owns the workspace and the GUI host the core talks through,
 * builds the command table, both tab panels and the menu, and serves as the callback target for
 * the core's creation, init and shutdown stages. Order matters: commands are registered before the
 * tabs that use them, and tabs are built before the export commands and the menu that refer to
 * them. The creation stage reads data only after all of these exist, and a single-shot timer then
 * drives the init tick. Host change notifications reach OnChange, which refreshes the matching tab
 * and status panel. A close during a scenario run waits for the run to stop, and Shutdown saves
 * the layout once.
 */
#include "main/main_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTableView>
#include <map>

#include "base/ini_file.h"
#include "base/platform.h"
#include "base/view_keys.h"
#include "combs/combs_tab.h"
#include "config/form_config.h"
#include "config/form_shredding.h"
#include "draws/draws_tab.h"
#include "export/export_commands.h"
#include "help/help_commands.h"
#include "main/command_table.h"
#include "main/file_dialogs.h"
#include "main/form_first_run.h"
#include "main/layout_state.h"
#include "main/menu_layout.h"
#include "main/shell_commands.h"
#include "main/status_panels.h"
#include "online/catalogue_loads.h"
#include "online/online_commands.h"
#include "online/script_library_commands.h"
#include "online/script_library_panel.h"
#include "online/update_commands.h"
#include "ratings/ratings_commands.h"
#include "ratings/ratings_tab.h"
#include "regulars/regulars_commands.h"
#include "regulars/regulars_tab.h"
#include "scenario/scenario_commands.h"
#include "scenario/scenario_run_commands.h"
#include "scenario/scenario_tab.h"
#include "stakes/stake_graph_commands.h"
#include "stakes/stakes_commands.h"
#include "stakes/stakes_tab.h"
#include "stats/graphs_tab.h"
#include "stats/stat_selectors.h"
#include "stats/statistics_tab.h"
#include "stats/stats_commands.h"
#include "systems/systems_commands.h"
#include "systems/systems_tab.h"
#include "views/analysis_commands.h"
#include "views/card_tab.h"
#include "views/layout_tab.h"
#include "views/number_views.h"
#include "views/week_tab.h"

namespace {

const QString kCaption = QStringLiteral("Анализ статистики лотереи \"Тессара 6 из 42\"");
constexpr int kInitDelayMs = 100;
// Starting pixel width of the left panel; RestoreLayout may replace it with a stored width.
constexpr int kLeftPanelWidth = 470;

// Pages of the right side; their views join later.
const char* const kRightTabs[] = {"Карта",   "Схема",    "Неделя",  "Ставки",
                                  "Рейтинг", "Регуляры", "Системы", "Сценарий"};
// Compared with tab texts to find the systems index, which is stored because that page is shown
// and hidden by index.
const QString kSystemsTab = QStringLiteral("Системы");

}  // namespace

// switches_ is parsed in the initializer so the data folder choice below can use it.
MainWindow::MainWindow(const std::vector<std::string>& params, QWidget* parent)
    : QMainWindow(parent), switches_(tessara::ParseStartupSwitches(params)) {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(kCaption);
    resize(1200, 760);

    // The host gets its window, panel and callbacks before the workspace is built, since the
    // workspace receives the host.
    panels_ = std::make_unique<StatusPanels>(statusBar());
    host_.SetWindow(this);
    host_.SetMessagePanel(panels_->Label(StatusPanels::Message));
    host_.OnNotify([this](tessara::Change change) { OnChange(change); });
    // The busy flag itself is ignored; each change re-evaluates command states. The check covers
    // calls made before the command table below exists.
    host_.OnBusyChanged([this](bool) {
        if (commands_) commands_->Update();
    });
    host_.OnRefreshViews([this](bool full) { RefreshViews(full); });

    // An empty data folder switch means the default folder.
    const std::string dataDir =
        switches_.DataDir.empty() ? tessara::DefaultDataDir() : switches_.DataDir;
    ws_ = std::make_unique<tessara::Workspace>(host_, dataDir);
    SetDialogFolder(QString::fromStdString(ws_->DataDir()));

    commands_ = new CommandTable(host_, this);
    RegisterCommands();
    BuildTabs();
    exportCommands_ =
        std::make_unique<ExportCommands>(*ws_, *commands_, *statisticsTab_, *numberViews_, this);
    BuildMenu();
    // Second keys and shared-key routing come after the menu, once every command and shortcut
    // exists.
    ShellCommands::AddSecondKeys(*commands_);
    commands_->RouteSharedKeys();

    initTimer_.setSingleShot(true);
    initTimer_.setInterval(kInitDelayMs);
    connect(&initTimer_, &QTimer::timeout, this, &MainWindow::OnInitTimer);

    // created_ later decides whether main shows the window and whether Shutdown saves the layout.
    // View options and enabled states are applied after this stage.
    created_ = tessara::RunCreationStage(*ws_, switches_, *this);
    combsTab_->LoadViewOptions();
    numberViews_->LoadViewOptions();
    systemsCommands_->ApplyEnabled();
    commands_->Update();
}

// Shutdown guards itself, so this call does nothing if closeEvent already ran it.
MainWindow::~MainWindow() { Shutdown(); }

void MainWindow::RegisterCommands() {
    commands_->Add({.Name = QStringLiteral("ExitProgram"),
                    .Caption = QStringLiteral("Выход"),
                    .Shortcut = QKeySequence(Qt::ALT | Qt::Key_F4),
                    .Category = QStringLiteral("Файл"),
                    .Handler = [this] { close(); }});
    commands_->Add({.Name = QStringLiteral("EditConfig"),
                    .Caption = QStringLiteral("Параметры"),
                    .Category = QStringLiteral("Файл"),
                    .Handler = [this] { EditConfig(); }});
    commands_->Add({.Name = QStringLiteral("EditShredding"),
                    .Caption = QStringLiteral("Формулы шинковки"),
                    .Category = QStringLiteral("Файл"),
                    .Handler = [this] { EditShredding(); }});
    shellCommands_ = new ShellCommands(*ws_, *commands_, this);
    // Before the tabs: the draws panel carries the download button.
    onlineCommands_ = std::make_unique<OnlineCommands>(*ws_, *commands_, this);
    updateCommands_ = new UpdateCommands(*ws_, *commands_, this, [this] { RestartAfterUpdate(); });
    catalogueLoads_ = new CatalogueLoads(*ws_, this);
    helpCommands_ =
        std::make_unique<HelpCommands>(*commands_, this, [this] { return ActiveHelpPage(); });
}

// With the focus inside the left panel, its current tab is used; with no focus or focus elsewhere,
// the right panel's tab is used. Without a right panel the page is empty.
QString MainWindow::ActiveHelpPage() const {
    QWidget* focus = QApplication::focusWidget();
    QTabWidget* tabs =
        leftTabs_ && focus && leftTabs_->isAncestorOf(focus) ? leftTabs_ : rightTabs_;
    if (!tabs) return {};
    return HelpCommands::PageOfTab(tabs->tabText(tabs->currentIndex()));
}

void MainWindow::BuildTabs() {
    // Created without a parent; the splitter at the end of this method takes it.
    leftTabs_ = new QTabWidget;
    leftTabs_->setObjectName(QStringLiteral("pcLeft"));
    drawsTab_ = new DrawsTab(*ws_, *commands_, leftTabs_);
    leftTabs_->addTab(drawsTab_, QStringLiteral("Архив тиражей"));
    combsTab_ = new CombsTab(*ws_, *commands_, leftTabs_);
    leftTabs_->addTab(combsTab_, QStringLiteral("Комбинации"));

    rightTabs_ = new QTabWidget;
    rightTabs_->setObjectName(QStringLiteral("pcRight"));
    statSelectors_ = std::make_unique<StatSelectors>(*ws_);
    statsCommands_ = std::make_unique<StatsCommands>(*ws_, *statSelectors_, *commands_, this);
    statisticsTab_ = new StatisticsTab(*ws_, host_, *statSelectors_, *commands_);
    rightTabs_->addTab(statisticsTab_, QStringLiteral("Статистика"));
    graphsTab_ = new GraphsTab(*ws_, *statSelectors_, *commands_);
    rightTabs_->addTab(graphsTab_, QStringLiteral("Графики"));
    commands_->Add({.Name = QStringLiteral("TabGraps"),
                    .Caption = QStringLiteral("Вкладка \"Графики\""),
                    .Category = QStringLiteral("Вид"),
                    .Handler = [this] { ShowGraphsTab(!graphsTab_->Shown(), true); },
                    .Checked = [this] { return graphsTab_->Shown(); }});
    analysisCommands_ = std::make_unique<AnalysisCommands>(*ws_, *commands_, this);
    // The excluded draws are fetched through a lambda, so the scenario tab reads the current value
    // at each call.
    scenarioTab_ = new ScenarioTab(*ws_, *commands_, statSelectors_->StatBox(),
                                   [this] { return combsTab_->ExcludeDraws(); });
    // For the length of a run the run commands lock parts of the window through LockForRun.
    runCommands_ = std::make_unique<ScenarioRunCommands>(
        *ws_, host_, *scenarioTab_, *commands_, [this](bool locked) { LockForRun(locked); });
    scenarioTab_->AddRunButtons();
    // The online scenario catalogue under the scenario lines.
    libraryCommands_ = std::make_unique<ScriptLibraryCommands>(ws_->Library(), *commands_, this);
    libraryPanel_ = new ScriptLibraryPanel(ws_->Library(), *commands_);
    libraryCommands_->SetPanel(libraryPanel_);
    scenarioTab_->AddBottomPanel(libraryPanel_, ws_->Library().PanelHeight());
    libraryPanel_->setVisible(ws_->Library().PanelOn());
    // Debounces splitter drags: the panel height is stored 500 ms after the last move, not on
    // every move.
    libraryHeightTimer_.setSingleShot(true);
    libraryHeightTimer_.setInterval(500);
    connect(&libraryHeightTimer_, &QTimer::timeout, this,
            [this] { ws_->Library().SetPanelHeight(libraryPanel_->height()); });
    connect(scenarioTab_->Splitter(), &QSplitter::splitterMoved, this,
            [this] { libraryHeightTimer_.start(); });
    // Ctrl+Del deletes combinations or scenario lines, whichever has the focus.
    ScopeShortcut(commands_->Action(QStringLiteral("CombsDelSelected")), combsTab_);
    stakesTab_ = new StakesTab(*ws_, *commands_, *combsTab_);
    // The callback switches the right panel to the scenario page.
    ratingsTab_ =
        new RatingsTab(*ws_, *commands_, [this] { rightTabs_->setCurrentWidget(scenarioTab_); });
    graphCommands_ = std::make_unique<StakeGraphCommands>(
        ws_->Stakes(), ws_->Ratings(), ws_->GetHost(), ws_->View(), *ratingsTab_, *commands_, this);
    regularsTab_ =
        new RegularsTab(*ws_, *commands_, *combsTab_, [this](bool on) { ShowRegularsTab(on); });
    numberViews_ = std::make_unique<NumberViews>(*ws_, *commands_, rightTabs_);
    // The callback uses systemsTab_, which the loop below sets, so it gives the right tab only
    // after BuildTabs ends.
    systemsCommands_ =
        std::make_unique<SystemsCommands>(*ws_, *commands_, this, [this](bool on, bool activate) {
            rightTabs_->setTabVisible(systemsTab_, on);
            if (on && activate) rightTabs_->setCurrentIndex(systemsTab_);
        });
    systemsPage_ = new SystemsTab(ws_->Systems(), *commands_);
    systemsCommands_->SetTab(systemsPage_);
    // kRightTabs fixes the order of the pages, and this map supplies them by caption. A caption
    // missing from the map gets an empty placeholder widget.
    const std::map<QString, QWidget*> built = {{QStringLiteral("Карта"), numberViews_->Card()},
                                               {QStringLiteral("Схема"), numberViews_->Layout()},
                                               {QStringLiteral("Неделя"), numberViews_->Week()},
                                               {QStringLiteral("Ставки"), stakesTab_},
                                               {QStringLiteral("Рейтинг"), ratingsTab_},
                                               {QStringLiteral("Регуляры"), regularsTab_},
                                               {QStringLiteral("Сценарий"), scenarioTab_},
                                               {kSystemsTab, systemsPage_}};
    for (const char* caption : kRightTabs) {
        const auto it = built.find(QString::fromUtf8(caption));
        QWidget* page = it != built.end() ? it->second : new QWidget;
        const int index = rightTabs_->addTab(page, QString::fromUtf8(caption));
        if (rightTabs_->tabText(index) == kSystemsTab) systemsTab_ = index;
    }
    // A view shown again recomputes only when its inputs changed meanwhile.
    connect(rightTabs_, &QTabWidget::currentChanged, this, [this] { RefreshViews(false); });

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitterMain"));
    splitter->addWidget(leftTabs_);
    splitter->addWidget(rightTabs_);
    // Only the right side takes the extra width when the window grows.
    splitter->setStretchFactor(1, 1);
    // width() is 1200 after the resize in the constructor, so the right side starts at 730 pixels.
    splitter->setSizes({kLeftPanelWidth, width() - kLeftPanelWidth});
    setCentralWidget(splitter);
}

void MainWindow::BuildMenu() {
    // Each menu is filled from the command table, and aboutToShow re-evaluates command states just
    // before it opens.
    for (const menu_layout::Menu& layout : menu_layout::MainMenu()) {
        QMenu* menu = menuBar()->addMenu(layout.Title);
        commands_->FillMenu(menu, layout.Entries);
        connect(menu, &QMenu::aboutToShow, commands_, &CommandTable::Update);
    }
}

// force only affects the draws list; the three draws status panels are rewritten either way.
void MainWindow::RefreshDrawsStatus(bool force) {
    drawsTab_->RefreshList(force);
    panels_->SetText(StatusPanels::ArchiveSize,
                     QString::fromStdString(ws_->DrawsBook().StatusText()));
    panels_->SetText(StatusPanels::NextDraw,
                     QString::fromStdString(ws_->DrawsBook().NextDrawStatusText()));
    panels_->SetText(StatusPanels::NextDrawResult,
                     QString::fromStdString(ws_->DrawsBook().NextDrawResultText()));
}

// Gets one change per call from the host, either at once or in a batch flushed after throttling.
// Archive forces the draws list to reload, while Offset refreshes it without force and repaints.
void MainWindow::OnChange(tessara::Change change) {
    switch (change) {
        case tessara::Change::Archive:
            RefreshDrawsStatus(true);
            break;
        case tessara::Change::Offset:
            RefreshDrawsStatus(false);
            drawsTab_->Repaint();
            break;
        case tessara::Change::List:
            combsTab_->Refresh();
            panels_->SetText(StatusPanels::CombsCount,
                             QString::fromStdString(ws_->List().StatusText()));
            break;
        case tessara::Change::Stakes:
            if (stakesTab_) stakesTab_->Refresh();
            panels_->SetText(StatusPanels::StakesCount,
                             QString::fromStdString(ws_->Stakes().Grid().StatusText));
            break;
        case tessara::Change::Ratings:
            if (ratingsTab_) ratingsTab_->Refresh();
            panels_->SetText(StatusPanels::RatingCount,
                             QString::fromStdString(ws_->Ratings().StatusText()));
            break;
        case tessara::Change::Scenario:
            if (scenarioTab_) scenarioTab_->Refresh();
            break;
        case tessara::Change::Library:
            if (libraryPanel_) libraryPanel_->Refresh();
            break;
        case tessara::Change::Systems:
            if (systemsPage_) systemsPage_->Refresh();
            break;
        case tessara::Change::Options:
            drawsTab_->Repaint();
            commands_->Update();
            break;
        default:
            break;
    }
}

void MainWindow::ShowFirstRunDialog() {
    // The dialog is the last step of loading: everything is read, so the
    // commands are ready and its buttons into the help work.
    commands_->SetReady(true);
    const QStringList& pages = menu_layout::HelpPages();
    // HelpPages must not be empty: its first entry is the guide button and the rest are page
    // buttons. The flag is written only when the user ticked the box.
    if (!TFormFirstRun::Run(*commands_, pages.constFirst(), pages.mid(1), this)) return;
    try {
        // A failed write is reported through the host, and the window carries on.
        ws_->View().WriteBool(tessara::MainWindowSection, "FirstRun", false);
    } catch (const std::exception& e) {
        host_.ShowError(e.what());
    }
}

// Hides by the index stored in BuildTabs.
void MainWindow::HideSystemsTab() { rightTabs_->setTabVisible(systemsTab_, false); }

void MainWindow::StartInitTimer() { initTimer_.start(); }

void MainWindow::SetupStakesGrid() {
    ws_->Stakes().ResetGrid();
    stakesTab_->ResetColumns();
}

void MainWindow::SetupRatingsSorting() { ratingsTab_->Refresh(); }

void MainWindow::RestoreTabsVisibility() {
    // true applies only if the read throws; otherwise the stored value or the view default is
    // used.
    bool tables = true;
    try {
        tables = ws_->View().ReadBool(tessara::MainWindowSection, "TabTables",
                                      tessara::MainViewDefault("TabTables"));
    } catch (const std::exception&) {
        // An unreadable view-state file is reported when the options load.
    }
    // The workspace flag and the regulars tab follow the same value.
    ws_->Regulars().SetTabVisible(tables);
    rightTabs_->setTabVisible(rightTabs_->indexOf(regularsTab_), tables);
    // Starts from the view default, so a failed read leaves that default. Passing byUser as false
    // means nothing is written back and the current tab stays.
    bool graphs = tessara::MainViewDefault("TabGraphs") != 0;
    try {
        graphs = ws_->View().ReadBool(tessara::MainWindowSection, "TabGraphs", graphs);
    } catch (const std::exception&) {
        // An unreadable view-state file is reported when the options load.
    }
    ShowGraphsTab(graphs, false);
}

void MainWindow::ShowRegularsTab(bool on) {
    const int index = rightTabs_->indexOf(regularsTab_);
    rightTabs_->setTabVisible(index, on);
    if (on) rightTabs_->setCurrentIndex(index);
}

void MainWindow::RestoreLayout() {
    // Splitters and lists are found by object name, so renaming one breaks restore and save alike.
    const LayoutState layout(ws_->View().Path(), tessara::MainWindowSection);
    layout.RestoreGeometry(this);
    layout.RestorePane(findChild<QSplitter*>(QStringLiteral("splitterMain")), 0, "LeftPanelWidth");
    layout.RestorePane(findChild<QSplitter*>(QStringLiteral("splitterCombs")), 1, "FiltersHeight");
    layout.RestorePane(findChild<QSplitter*>(QStringLiteral("splitterDrawsStat")), 1,
                       "DrawsStatHeight");
    for (const QString& name : LayoutState::MainLists())
        if (auto* list = findChild<QAbstractItemView*>(name)) layout.RestoreColumns(list);
}

// Uses the same names and keys as RestoreLayout; Save writes once, after every value is collected.
void MainWindow::SaveLayout() {
    try {
        LayoutState layout(ws_->View().Path(), tessara::MainWindowSection);
        layout.StoreGeometry(this);
        const auto splitter = [this](const char* name) {
            return findChild<QSplitter*>(QString::fromLatin1(name));
        };
        layout.StorePane(splitter("splitterMain"), 0, "LeftPanelWidth");
        layout.StorePane(splitter("splitterCombs"), 1, "FiltersHeight");
        layout.StorePane(splitter("splitterDrawsStat"), 1, "DrawsStatHeight");
        for (const QString& name : LayoutState::MainLists())
            if (auto* list = findChild<QAbstractItemView*>(name)) layout.StoreColumns(list);
        layout.Save();
    } catch (const std::exception&) {
        // The window is going away: a layout that cannot be kept is not worth
        // a message the user can no longer act on.
    }
}

void MainWindow::ResetStatisticsTab() {
    statSelectors_->Refill(false, false);
    statisticsTab_->LoadViewOptions();
    graphsTab_->LoadViewOptions();
}

// The TabGraps command toggles through Shown(), so SetShown runs even when hiding. Only a change
// by the user is saved, brings the tab forward and redraws it.
void MainWindow::ShowGraphsTab(bool on, bool byUser) {
    graphsTab_->SetShown(on);
    rightTabs_->setTabVisible(rightTabs_->indexOf(graphsTab_), on);
    if (!byUser) return;
    try {
        ws_->View().WriteBool(tessara::MainWindowSection, "TabGraphs", on);
    } catch (const std::exception& e) {
        host_.ShowError(e.what());
    }
    if (!on) return;
    rightTabs_->setCurrentWidget(graphsTab_);
    graphsTab_->RefreshGraphs(true);
}

// Returns until BuildTabs has made the statistics tab. Each tab is told whether it is the current
// page.
void MainWindow::RefreshViews(bool full) {
    if (!statisticsTab_) return;
    statisticsTab_->RefreshView(rightTabs_->currentWidget() == statisticsTab_, full);
    graphsTab_->RefreshView(rightTabs_->currentWidget() == graphsTab_, full);
    if (numberViews_) numberViews_->RefreshViews(full);
}

// When Edit returns false, nothing is repainted or refilled.
void MainWindow::EditConfig() {
    if (!TFormConfig::Edit(this, ws_->Settings(), ws_->Online(), ws_->GetHost())) return;
    // New channel widths recolour the lists; changed families were
    // registered anew while the configuration was applied.
    drawsTab_->Repaint();
    combsTab_->Repaint();
    statSelectors_->Refill(false, true);
}

void MainWindow::EditShredding() {
    if (!TFormShredding::Edit(this, ws_->Settings())) return;
    // The formulas are part of the captions of the shredding methods.
    statSelectors_->Refill(false, true);
}

void MainWindow::SetVersionCaption(const std::string& version) {
    // The title becomes the fixed caption followed by the version.
    setWindowTitle(kCaption + QStringLiteral(" версия ") + QString::fromStdString(version));
}

// Stopping first keeps a pending timeout from running the tick again. The window is marked
// initialized and the commands ready whatever the outcome.
tessara::InitOutcome MainWindow::InitTick() {
    initTimer_.stop();
    const tessara::InitOutcome outcome = tessara::RunInitTick(*ws_, switches_, *this);
    initialized_ = true;
    commands_->SetReady(true);
    return outcome;
}

void MainWindow::OnInitTimer() {
    // Ready keeps the window open. Restart closes it only when the new process started, and stays
    // open otherwise. Exit closes the window and ends the event loop.
    switch (InitTick()) {
        case tessara::InitOutcome::Ready:
            return;
        case tessara::InitOutcome::Restart:
            if (!RestartProgram()) return;
            break;
        case tessara::InitOutcome::Exit:
            break;
    }
    close();
    QCoreApplication::exit(0);
}

int MainWindow::AutoSelfUpdate() { return updateCommands_->CheckOnStart(); }

// Always true: the loads go on in the background after this call returns.
bool MainWindow::LoadCataloguesBeside() {
    catalogueLoads_->Start();
    return true;
}

void MainWindow::RestartAfterUpdate() {
    if (!RestartProgram()) return;
    close();
    QCoreApplication::exit(0);
}

// The new process gets "restart" and the same data folder, with the program's folder as working
// directory. On failure the error is shown and false keeps the window open.
bool MainWindow::RestartProgram() {
    QStringList args{QStringLiteral("restart")};
    if (!switches_.DataDir.empty())
        args << QStringLiteral("--data-dir") << QString::fromStdString(switches_.DataDir);
    QProcess process;
    process.setProgram(QString::fromStdString(tessara::ExecutablePath()));
    process.setArguments(args);
    process.setWorkingDirectory(QString::fromStdString(tessara::ExecutableDir()));
    if (process.startDetached()) return true;
    host_.ShowError(tessara::MsgInitError + process.errorString().toStdString());
    return false;
}

bool MainWindow::event(QEvent* e) {
    // Hints go to the message panel, not over the whole status bar, and never
    // replace a progress text.
    if (e->type() == QEvent::StatusTip) {
        // Hints are dropped while the host is busy. The event is still consumed, so the status bar
        // never shows it itself.
        if (!host_.Busy())
            panels_->SetText(StatusPanels::Message, static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // A running scenario winds down first; the window closes when it has.
    if (runCommands_ && runCommands_->Running()) {
        // Only a stop request is sent here; closePending_ lets LockForRun close the window once
        // the run unlocks it.
        runCommands_->Runner().RequestStop();
        closePending_ = true;
        e->ignore();
        return;
    }
    Shutdown();
    e->accept();
}

void MainWindow::LockForRun(bool locked) {
    for (int i = 0; i < leftTabs_->count(); ++i) leftTabs_->setTabEnabled(i, !locked);
    rightTabs_->setTabEnabled(rightTabs_->indexOf(statisticsTab_), !locked);
    scenarioTab_->List()->setEnabled(!locked);
    // The close is queued rather than called directly, so it happens after the unlock has
    // returned.
    if (!locked && closePending_) QTimer::singleShot(0, this, &QWidget::close);
}

void MainWindow::Shutdown() {
    // Runs once, from closeEvent or the destructor. The layout is saved only if creation
    // succeeded.
    if (shutDown_) return;
    shutDown_ = true;
    initTimer_.stop();
    if (catalogueLoads_) catalogueLoads_->Cancel();
    if (created_) SaveLayout();
    tessara::RunShutdown(*ws_);
}
