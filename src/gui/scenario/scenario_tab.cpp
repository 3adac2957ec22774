/*
 * Builds the scenario tab: a wrapping button row, a read-only table of the scenario lines over
 * ScenarioModel, a status bar of label panels, and a vertical splitter that can take a bottom
 * panel. The tab owns the ScenarioCommands object. Its buttons and its context menu are made from
 * the shared command table by name. Refresh must run after the workspace's lines change: the model
 * announces its rows first, then the line-count panel is updated. The selection helpers take and
 * return model row numbers.
 */
#include "scenario/scenario_tab.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "app/workspace.h"
#include "main/command_table.h"
#include "main/flow_layout.h"
#include "scenario/scenario_commands.h"
#include "scenario/scenario_model.h"

ScenarioTab::ScenarioTab(tessara::Workspace& ws, CommandTable& commands, const QComboBox* methods,
                         std::function<int()> startCount, QWidget* parent)
    : QWidget(parent), ws_(ws), commands_(commands) {
    setObjectName(QStringLiteral("tsScript"));

    model_ = new ScenarioModel(ws_.Scenario(), ws_.Stats(), this);
    lvScript_ = new QTableView(this);
    lvScript_->setObjectName(QStringLiteral("lvScript"));
    QHeaderView* rows = lvScript_->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Every row gets a fixed height of font height plus 4 pixels, and the row header is hidden.
    rows->setDefaultSectionSize(lvScript_->fontMetrics().height() + 4);
    rows->hide();
    lvScript_->setModel(model_);
    lvScript_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvScript_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvScript_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvScript_->setWordWrap(false);
    lvScript_->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* cols = lvScript_->horizontalHeader();
    cols->setHighlightSections(false);
    const QFontMetrics fm = lvScript_->fontMetrics();
    // The comment column gets twenty digit widths. The options and filter columns fit a sample
    // text plus 12 pixels of padding.
    cols->resizeSection(ScenarioModel::ColComment, fm.horizontalAdvance(QLatin1Char('0')) * 20);
    cols->resizeSection(
        ScenarioModel::ColOptions,
        fm.horizontalAdvance(QStringLiteral(
            "Исключить 10 тиражей; Расширенная; Удалить ставки; Все создаваемые ставки")) +
            12);
    for (int c = ScenarioModel::ColFirstFilter; c < ScenarioModel::ColumnCount; ++c)
        cols->resizeSection(
            c, fm.horizontalAdvance(QStringLiteral("TSD1#SUMS:10, 20#LMV:3#SF:1")) + 12);
    connect(lvScript_, &QWidget::customContextMenuRequested, this, &ScenarioTab::ShowPopup);
    // A double-click runs the same named edit command as the edit button.
    connect(lvScript_, &QAbstractItemView::doubleClicked, this,
            [this] { commands_.Execute(QStringLiteral("ScriptEdit")); });

    sbScript_ = new QStatusBar(this);
    sbScript_->setObjectName(QStringLiteral("sbScript"));
    sbScript_->setSizeGripEnabled(false);
    for (int i = 0; i < PanelCount; ++i) {
        auto* label = new QLabel(sbScript_);
        label->setObjectName(QStringLiteral("sbScriptPanel%1").arg(i));
        // Each panel is at least as wide as a sample line-count text plus 8 pixels. panels_[i] is
        // status panel i.
        label->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("Строк: 00000")) + 8);
        // The last panel takes the free room (the run's messages).
        sbScript_->addWidget(label, i + 1 == PanelCount ? 1 : 0);
        panels_[static_cast<size_t>(i)] = label;
    }

    // Made before AddButtons, which builds its buttons from named commands in the table.
    scenarioCommands_ =
        std::make_unique<ScenarioCommands>(ws_, *this, commands_, methods, std::move(startCount));

    // The buttons wrap into a second row rather than hide when the tab is
    // narrow.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("tbScript"));
    buttons_ = new FlowLayout(panel);
    AddButtons({"ScriptOpen", "ScriptSave", "ScriptAdd", "ScriptEdit", "ScriptDel", "ScriptUp",
                "ScriptDown"});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    // The lines above, the online catalogue panel (when added) below.
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("splitterScript"));
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(lvScript_);
    layout->addWidget(splitter_, 1);
    layout->addWidget(sbScript_);
    // Sets the line-count panel. The model's count already matches the script, so it only emits
    // dataChanged.
    Refresh();
}

ScenarioTab::~ScenarioTab() = default;

void ScenarioTab::AddBottomPanel(QWidget* panel, int height) {
    splitter_->addWidget(panel);
    // The table (index 0) takes any extra height while the new panel (index 1) keeps its size.
    // With a 500 pixel splitter and a height of 150, the sizes are 350 and 150. The table never
    // starts below 100.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    splitter_->setSizes({std::max(100, splitter_->height() - height), height});
}

void ScenarioTab::AddButtons(std::initializer_list<const char*> names) {
    QWidget* panel = buttons_->parentWidget();
    for (const char* name : names) {
        // Each button comes from the command table by name and is parented to the panel that holds
        // the flow layout.
        QToolButton* button = commands_.MakeButton(QString::fromLatin1(name), panel);
        button->setAutoRaise(false);
        buttons_->addWidget(button);
    }
}

// Appends the run buttons after the editing buttons already in the flow layout.
void ScenarioTab::AddRunButtons() { AddButtons({"ScriptRun", "ScriptTest", "ScriptStop"}); }

int ScenarioTab::FirstSelectedRow() const {
    const std::vector<int> rows = SelectedRows();
    return rows.empty() ? -1 : rows.front();
}

std::vector<int> ScenarioTab::SelectedRows() const {
    // A set merges overlapping ranges and sorts the result: ranges 4-5 and 1-2 give 1, 2, 4, 5. So
    // FirstSelectedRow is the smallest selected row, not the current one.
    std::set<int> rows;
    for (const QItemSelectionRange& range : lvScript_->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r) rows.insert(r);
    return {rows.begin(), rows.end()};
}

void ScenarioTab::SelectRow(int row) {
    // Rows outside the model are ignored without a change to the selection.
    if (row < 0 || row >= model_->rowCount()) return;
    const QModelIndex index = model_->index(row, 0);
    // Replaces the selection with the whole row, makes it current, then scrolls it into view.
    lvScript_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lvScript_->scrollTo(index);
}

void ScenarioTab::ClearSelection() { lvScript_->clearSelection(); }

void ScenarioTab::Refresh() {
    // The model is refreshed before the count panel, so the views learn of row changes first.
    model_->Refresh();
    panels_[0]->setText(QStringLiteral("Строк: %1").arg(ws_.Scenario().Lines().size()));
}

void ScenarioTab::ShowPopup(const QPoint& pos) {
    // Updated before the menu is filled, so its items carry the current enabled and checked
    // states.
    commands_.Update();
    QMenu menu(this);
    commands_.FillMenu(&menu, ScenarioCommands::MenuNames());
    // The request position is in viewport coordinates, so it is mapped to global coordinates for
    // the popup.
    menu.exec(lvScript_->viewport()->mapToGlobal(pos));
}
