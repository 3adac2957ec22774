/*
 * Builds the combinations tab: a grid of combinations over CombsModel, with the filter log grid
 * over FilterLogModel below it in a vertical splitter, and above them a tool bar of command
 * buttons plus a spin box for how many of the latest draws to exclude. Both models read the
 * workspace's list on demand and keep only a row count, so Refresh must follow any change to the
 * list, while Repaint only redraws rows. Commands run through the CommandTable by name, and
 * CombsCommands receives the tab itself, which exposes HasSelection, FirstSelectedRow and
 * SelectedRanges. View options are read from the workspace's view state with write-back suppressed
 * while loading; later edits are written back at once.
 */
#include "combs/combs_tab.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "base/ini_file.h"
#include "base/messages.h"
#include "base/view_keys.h"
#include "combs/combs_commands.h"
#include "combs/combs_model.h"
#include "combs/filter_log_model.h"
#include "main/command_table.h"
#include "main/menu_layout.h"
#include "model/error.h"

namespace {

// Upper bound of the exclude spin box, whose range is 0..kExcludeMax.
constexpr int kExcludeMax = 99999;

// Makes a read-only grid that selects whole rows, hides the row header and stretches its last
// column; both grids of the tab come from here, and the combination grid turns the stretch off
// again afterwards.
QTableView* MakeGrid(const QString& name, QWidget* parent) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    // A fixed row height set before the model keeps millions of rows instant.
    QHeaderView* rows = grid->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    rows->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

}  // namespace

// Sorts the inclusive (first, last) ranges and joins those that overlap or touch, so the result is
// ascending and disjoint. Example: {(5,7),(0,2),(3,3),(10,12)} sorts to (0,2),(3,3),(5,7),(10,12);
// 3 <= 2+1 gives (0,3), 5 <= 3+1 gives (0,7), 10 > 7+1 starts a new range, giving {(0,7),(10,12)}.
// Empty input gives an empty result.
tessara::TRowRanges MergeRowRanges(tessara::TRowRanges ranges) {
    std::sort(ranges.begin(), ranges.end());
    tessara::TRowRanges merged;
    for (const auto& range : ranges) {
        // The +1 joins ranges that merely touch; std::max keeps a range lying wholly inside the
        // previous one from shortening it.
        if (!merged.empty() && range.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    return merged;
}

CombsTab::CombsTab(tessara::Workspace& ws, CommandTable& commands, QWidget* parent)
    : QWidget(parent), ws_(ws), commands_(commands) {
    setObjectName(QStringLiteral("tsCombs"));

    // The model holds references to the workspace's list and settings, so the workspace must
    // outlive the tab.
    model_ = new CombsModel(ws_.List(), ws_.Settings(), this);
    lvCombs_ = MakeGrid(QStringLiteral("lvCombs"), this);
    lvCombs_->setModel(model_);
    // The headers read the selection only to highlight sections, and asking
    // whether a whole column is selected walks every row: after selecting all
    // that costs most of a second, so they get an empty selection of their own.
    auto* headersSelection = new QItemSelectionModel(model_, this);
    lvCombs_->horizontalHeader()->setSelectionModel(headersSelection);
    lvCombs_->verticalHeader()->setSelectionModel(headersSelection);
    // Extended selection allows several separate blocks of rows; SelectedRanges merges whatever
    // ranges the selection model holds.
    lvCombs_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvCombs_->setContextMenuPolicy(Qt::CustomContextMenu);
    const QFontMetrics fm = lvCombs_->fontMetrics();
    QHeaderView* cols = lvCombs_->horizontalHeader();
    // Column widths are measured in the grid's font from digit strings: seven digits for the
    // index, two for each number, three for the sum, plus padding.
    cols->setMinimumSectionSize(fm.horizontalAdvance(QStringLiteral("00")) + 10);
    cols->resizeSection(CombsModel::ColIndex, fm.horizontalAdvance(QStringLiteral("0000000")) + 12);
    // One column per number of a combination, from ColFirstNumber up to the column before ColSum.
    for (int c = CombsModel::ColFirstNumber; c < CombsModel::ColSum; ++c)
        cols->resizeSection(c, fm.horizontalAdvance(QStringLiteral("00")) + 14);
    // The sum keeps a narrow column rather than stretching over the free room.
    cols->setStretchLastSection(false);
    cols->resizeSection(CombsModel::ColSum, fm.horizontalAdvance(QStringLiteral("000")) + 14);
    connect(lvCombs_, &QWidget::customContextMenuRequested, this, &CombsTab::ShowPopup);
    // A double click makes a stake of the combination.
    connect(lvCombs_, &QAbstractItemView::doubleClicked, this,
            [this] { commands_.Execute(QStringLiteral("StakeAdd")); });

    logModel_ = new FilterLogModel(ws_.List(), this);
    lvFilters_ = MakeGrid(QStringLiteral("lvFilters"), this);
    lvFilters_->setModel(logModel_);
    lvFilters_->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFilters_->setIconSize(QSize(16, 16));
    // Room for the icon and the longest caption of the list's own steps.
    QHeaderView* logCols = lvFilters_->horizontalHeader();
    logCols->resizeSection(FilterLogModel::ColCaption,
                           fm.horizontalAdvance(QString::fromUtf8(tessara::CaptionUndoLast)) + 36);
    // The value column fits its own header caption plus padding.
    logCols->resizeSection(FilterLogModel::ColValue,
                           fm.horizontalAdvance(QStringLiteral("Значения")) + 40);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("splitterCombs"));
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(lvCombs_);
    splitter_->addWidget(lvFilters_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    // The window's layout state resizes the log later; this is its default.
    const int logHeight = tessara::MainViewDefault("FiltersHeight");
    // The list gets four parts of the height to the log's one.
    splitter_->setSizes({4 * logHeight, logHeight});

    edCombsExclude_ = new QSpinBox(this);
    edCombsExclude_->setObjectName(QStringLiteral("edCombsExclude"));
    edCombsExclude_->setRange(0, kExcludeMax);
    // With keyboard tracking off, valueChanged fires only when the value is committed, so typing a
    // multi-digit count writes the view state once, not once per digit.
    edCombsExclude_->setKeyboardTracking(false);
    const QString excludeHint =
        QStringLiteral("Исключить указанное количество последних тиражей из списка комбинаций");
    edCombsExclude_->setToolTip(excludeHint);
    edCombsExclude_->setStatusTip(excludeHint);
    // The tab filters the box's key presses so that Enter runs the delete command (see
    // eventFilter).
    edCombsExclude_->installEventFilter(this);
    connect(edCombsExclude_, &QSpinBox::valueChanged, this, &CombsTab::ExcludeChanged);

    // Made after the grids and the exclude box exist; it is given the tab and the command table.
    combsCommands_ = std::make_unique<CombsCommands>(ws_, *this, commands_);

    // The panel's buttons carry shorter captions than the menu items.
    commands_.Action(QStringLiteral("CombsGen"))->setIconText(QStringLiteral("Новый"));
    commands_.Action(QStringLiteral("CombsDelExists"))->setIconText(QStringLiteral("[-] Тиражи"));
    // A tool bar, so that a narrow left panel moves what does not fit into
    // its overflow menu instead of forcing the panel's width.
    auto* panel = new QToolBar(this);
    panel->setObjectName(QStringLiteral("tbCombs"));
    panel->setMovable(false);
    panel->setFloatable(false);
    // Each button comes from the command table for the named command, so its caption, state and
    // action follow that command.
    const auto addButton = [&](const char* name) {
        QToolButton* button = commands_.MakeButton(QString::fromLatin1(name), this);
        panel->addWidget(button);
        // Framed like the buttons of the draws tab, not flat as in a tool bar.
        button->setAutoRaise(false);
    };
    for (const char* name : {"CombsGen", "CombsOpen", "CombsSave", "CombsUndo"}) addButton(name);
    // An expanding blank widget pushes the exclude box and the delete button to the far end of the
    // bar.
    auto* stretch = new QWidget(panel);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    panel->addWidget(stretch);
    panel->addWidget(edCombsExclude_);
    addButton("CombsDelExists");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(splitter_, 1);
}

CombsTab::~CombsTab() = default;

bool CombsTab::HasSelection() const { return lvCombs_->selectionModel()->hasSelection(); }

// Returns the topmost row over all selected ranges, or -1 when nothing is selected; the ranges are
// scanned because their order is not relied on.
int CombsTab::FirstSelectedRow() const {
    int first = -1;
    for (const QItemSelectionRange& range : lvCombs_->selectionModel()->selection())
        if (first < 0 || range.top() < first) first = range.top();
    return first;
}

// Each selection range gives its inclusive top and bottom rows; several ranges can cover adjacent
// or overlapping rows, so the list is merged into ascending, disjoint ranges.
tessara::TRowRanges CombsTab::SelectedRanges() const {
    tessara::TRowRanges ranges;
    for (const QItemSelectionRange& range : lvCombs_->selectionModel()->selection())
        ranges.emplace_back(range.top(), range.bottom());
    return MergeRowRanges(std::move(ranges));
}

void CombsTab::SelectAll() {
    // Selecting every row of a large list can take a while, so the host is held busy with the wait
    // status for the duration of the call.
    tessara::BusyGuard busy(ws_.GetHost(), tessara::StatusPleaseWait);
    lvCombs_->selectAll();
}

void CombsTab::ClearSelection() { lvCombs_->clearSelection(); }

// The combination model takes the list's new count, the log is rebuilt, and the log scrolls to its
// newest step.
void CombsTab::Refresh() {
    model_->Refresh();
    logModel_->Refresh();
    lvFilters_->scrollToBottom();
}

void CombsTab::Repaint() { model_->Repaint(); }

// loadingOptions_ stops ExcludeChanged from writing back the value that setValue is loading; it is
// cleared after the try block, so a read failure does not leave writes suppressed.
void CombsTab::LoadViewOptions() {
    loadingOptions_ = true;
    try {
        const tessara::ViewState& view = ws_.View();
        edCombsExclude_->setValue(view.ReadInteger(tessara::MainWindowSection, "DrawsExclude",
                                                   tessara::MainViewDefault("DrawsExclude")));
        model_->SetColorCombs(view.ReadBool(tessara::MainWindowSection, "ColorCombs",
                                            tessara::MainViewDefault("ColorCombs") != 0));
    } catch (const tessara::Error&) {
        // The start-up has already reported the unreadable file; defaults stay.
    }
    loadingOptions_ = false;
}

int CombsTab::ExcludeDraws() const { return edCombsExclude_->value(); }

// Stores every committed change of the exclude count, except while options load; a failed write is
// shown by the host rather than thrown.
void CombsTab::ExcludeChanged(int value) {
    if (loadingOptions_) return;
    try {
        ws_.View().WriteInteger(tessara::MainWindowSection, "DrawsExclude", value);
    } catch (const tessara::Error& e) {
        ws_.GetHost().ShowError(e.what());
    }
}

bool CombsTab::ColorCombs() const { return model_->ColorCombs(); }

// The grid's colouring changes at once and the choice is stored in the view state under
// ColorCombs.
void CombsTab::SetColorCombs(bool on) {
    model_->SetColorCombs(on);
    ws_.View().WriteBool(tessara::MainWindowSection, "ColorCombs", on);
}

bool CombsTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edCombsExclude_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter only acts on text the box accepts; otherwise the key goes on to the default
        // handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            edCombsExclude_->hasAcceptableInput()) {
            // interpretText commits the typed text first, since keyboard tracking is off, so
            // CombsDelExists sees the new count; returning true swallows the key.
            edCombsExclude_->interpretText();
            commands_.Execute(QStringLiteral("CombsDelExists"));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CombsTab::ShowPopup(const QPoint& pos) {
    // The command table is updated before the menu is filled, so the entries reflect the current
    // state.
    commands_.Update();
    QMenu menu(this);
    commands_.FillMenu(&menu, menu_layout::PopupEntries(menu_layout::Popup::Combs));
    // The request position is in the viewport's coordinates, so it is mapped from the viewport to
    // the screen.
    menu.exec(lvCombs_->viewport()->mapToGlobal(pos));
}
