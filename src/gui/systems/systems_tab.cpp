/*
 * Builds the systems tab: a sortable table view over SystemsModel through a QSortFilterProxyModel,
 * with a toolbar of command buttons above it. The catalogue's focused id is the shared state.
 * FocusChanged writes the current row's id into the catalogue, and Refresh resets the model and
 * then restores the current row from that id. The refreshing_ flag stops Refresh's own current-row
 * changes from being written back. Selection changes, double clicks and the context menu all go
 * through the CommandTable, which updates enabled states and runs commands by name.
 */
#include "systems/systems_tab.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "main/command_table.h"
#include "online/systems_catalogue.h"
#include "systems/systems_model.h"

SystemsTab::SystemsTab(tessara::SystemsCatalogue& systems, CommandTable& commands, QWidget* parent)
    : QWidget(parent), systems_(systems), commands_(commands) {
    setObjectName(QStringLiteral("tsSystems"));
    model_ = new SystemsModel(systems_, this);
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model_);
    // Sorting by SortRole makes the numeric columns compare as numbers.
    proxy_->setSortRole(SystemsModel::SortRole);
    lvSystems_ = new QTableView(this);
    lvSystems_->setObjectName(QStringLiteral("lvSystems"));
    QHeaderView* rows = lvSystems_->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 6 pixels, so the view never measures rows
    // one by one. The vertical header is hidden because rows carry no labels.
    rows->setDefaultSectionSize(lvSystems_->fontMetrics().height() + 6);
    rows->hide();
    lvSystems_->setModel(proxy_);
    lvSystems_->setSortingEnabled(true);
    lvSystems_->sortByColumn(tessara::SystemDefaultSortColumn, Qt::AscendingOrder);
    lvSystems_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSystems_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvSystems_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSystems_->setWordWrap(false);
    lvSystems_->setContextMenuPolicy(Qt::CustomContextMenu);
    lvSystems_->horizontalHeader()->setStretchLastSection(true);
    lvSystems_->horizontalHeader()->setHighlightSections(false);
    const QFontMetrics fm = lvSystems_->fontMetrics();
    // Width of a date column: the width of a sample date-time text plus 16 pixels of padding.
    const int date = fm.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16;
    // One preset width per column. widths is indexed up to SystemColumnCount - 1, so the column
    // count must not exceed the 11 entries here.
    const int widths[] = {220, 120, 50, 40, 80, date, 80, 60, date, 220, 120};
    // Each column gets the larger of its preset width and its caption width plus 24, so captions
    // are never cut. For example, a 70-pixel caption in a 50-pixel column gives a width of 94.
    for (int c = 0; c < tessara::SystemColumnCount; ++c)
        lvSystems_->horizontalHeader()->resizeSection(
            c, std::max(widths[c],
                        fm.horizontalAdvance(
                            model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) +
                            24));
    // Changing the current row moves the catalogue's focus; a selection change only refreshes
    // command states.
    connect(lvSystems_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &SystemsTab::FocusChanged);
    connect(lvSystems_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { commands_.Update(); });
    // A double click runs the properties command.
    connect(lvSystems_, &QAbstractItemView::doubleClicked, this,
            [this] { commands_.Execute(QStringLiteral("SystemsProp")); });
    connect(lvSystems_, &QWidget::customContextMenuRequested, this, &SystemsTab::ShowPopup);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbSystems"));
    bar->setMovable(false);
    bar->setFloatable(false);
    // Each button is made by the command table from a command name, so its caption, icon and
    // enabled state follow that command.
    for (const char* name :
         {"SystemsRefresh", "SystemsDownload", "SystemsAdd", "SystemsProp", "SystemsDel"}) {
        QToolButton* button = commands_.MakeButton(QString::fromLatin1(name), this);
        button->setAutoRaise(false);
        bar->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    // Stretch factor 1 gives the table all the extra height.
    layout->addWidget(lvSystems_, 1);
}

// Built once and shared by every call; the "|" entries sit between groups of command names in the
// list handed to FillMenu.
const QStringList& SystemsTab::MenuNames() {
    static const QStringList names = {QStringLiteral("SystemsOn"),
                                      QStringLiteral("|"),
                                      QStringLiteral("SystemsRefresh"),
                                      QStringLiteral("SystemsDownload"),
                                      QStringLiteral("|"),
                                      QStringLiteral("SystemsAdd"),
                                      QStringLiteral("SystemsProp"),
                                      QStringLiteral("SystemsDel")};
    return names;
}

void SystemsTab::Refresh() {
    // Both the model reset and setCurrentIndex emit currentChanged. While the flag is set,
    // FocusChanged ignores them, so a row that is current only for a moment does not overwrite the
    // catalogue's focus.
    refreshing_ = true;
    model_->Refresh();
    // The focus is read after the reset, and rows are searched in proxy order, which is the sorted
    // order on screen.
    const int32_t id = systems_.FocusedId();
    // Linear scan. If no row has the focused id, the loop selects nothing and no row is scrolled
    // into view.
    for (int r = 0; r < proxy_->rowCount(); ++r) {
        const QModelIndex index = proxy_->index(r, 0);
        if (index.data(SystemsModel::IdRole).toInt() == id) {
            lvSystems_->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            lvSystems_->scrollTo(index);
            break;
        }
    }
    // The flag is cleared before the commands update, so later user moves are written back again.
    refreshing_ = false;
    commands_.Update();
}

void SystemsTab::Repaint() { lvSystems_->viewport()->update(); }

// selectedRows follows the order of selection. Sorting by proxy row gives the top-to-bottom order
// seen on screen.
std::vector<int32_t> SystemsTab::SelectedIds() const {
    QModelIndexList rows = lvSystems_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<int32_t> ids;
    for (const QModelIndex& index : rows) {
        const int32_t id = index.data(SystemsModel::IdRole).toInt();
        // Non-positive ids are skipped, so rows without a positive id are never returned.
        if (id > 0) ids.push_back(id);
    }
    return ids;
}

void SystemsTab::Deselect(int32_t id) {
    // The focused row is never deselected.
    if (id == systems_.FocusedId()) return;
    // Every proxy row is scanned, so any row carrying the id is deselected.
    for (int r = 0; r < proxy_->rowCount(); ++r) {
        const QModelIndex index = proxy_->index(r, 0);
        if (index.data(SystemsModel::IdRole).toInt() != id) continue;
        lvSystems_->selectionModel()->select(
            index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
}

void SystemsTab::FocusChanged() {
    if (refreshing_) return;
    const QModelIndex current = lvSystems_->selectionModel()->currentIndex();
    // When there is no current row, -1 is stored as the focus.
    systems_.SetFocusedId(current.isValid() ? current.data(SystemsModel::IdRole).toInt() : -1);
    commands_.Update();
}

void SystemsTab::ShowPopup(const QPoint& pos) {
    // Commands are updated before the menu is filled, so enabled and checked states are current.
    commands_.Update();
    QMenu menu(this);
    commands_.FillMenu(&menu, MenuNames());
    // For a scroll area, pos arrives in viewport coordinates. exec blocks until the menu closes.
    menu.exec(lvSystems_->viewport()->mapToGlobal(pos));
}
