/*
 * A tab holds the draws table view under a panel of command buttons and an offset spin box. It
 * owns the DrawsModel through Qt parenting and the DrawsCommands through a unique_ptr. Its
 * selection helpers serve DrawsCommands. RefreshList and Repaint push archive changes to the
 * model, and RefreshList also brings the offset box's range and value in line with the book.
 */
#include "draws/draws_tab.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/workspace.h"
#include "draws/draws_commands.h"
#include "draws/draws_model.h"
#include "main/command_table.h"
#include "main/menu_layout.h"

namespace {}  // namespace

DrawsTab::DrawsTab(tessara::Workspace& ws, CommandTable& commands, QWidget* parent)
    : QWidget(parent), ws_(ws), commands_(commands) {
    setObjectName(QStringLiteral("tsDraws"));

    model_ = new DrawsModel(ws_.DrawsBook(), ws_.Settings(), this);
    lvDraws_ = new QTableView(this);
    lvDraws_->setObjectName(QStringLiteral("lvDraws"));
    // A fixed row height set before the model keeps large lists instant.
    QHeaderView* rows = lvDraws_->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font height plus 4 pixels.
    rows->setDefaultSectionSize(lvDraws_->fontMetrics().height() + 4);
    rows->hide();
    lvDraws_->setModel(model_);
    lvDraws_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDraws_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvDraws_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDraws_->setWordWrap(false);
    lvDraws_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Column widths come from the widths of sample digit strings in the view's font.
    QHeaderView* cols = lvDraws_->horizontalHeader();
    cols->setHighlightSections(false);
    // The last column, the date, takes the remaining width.
    cols->setStretchLastSection(true);
    const QFontMetrics fm = lvDraws_->fontMetrics();
    cols->setMinimumSectionSize(fm.horizontalAdvance(QStringLiteral("00")) + 10);
    cols->resizeSection(DrawsModel::ColDrawNo,
                        fm.horizontalAdvance(QStringLiteral("Тираж00")) + 12);
    // The six number columns and the extra ball column share one two-digit width.
    for (int c = DrawsModel::ColFirstNumber; c <= DrawsModel::ColExtraBall; ++c)
        cols->resizeSection(c, fm.horizontalAdvance(QStringLiteral("00")) + 14);
    cols->resizeSection(DrawsModel::ColSum, fm.horizontalAdvance(QStringLiteral("000")) + 14);
    // A double-click runs DrawsInfo by name through the command table instead of calling
    // DrawsCommands directly.
    connect(lvDraws_, &QTableView::doubleClicked, this,
            [this] { commands_.Execute(QStringLiteral("DrawsInfo")); });
    connect(lvDraws_, &QWidget::customContextMenuRequested, this, &DrawsTab::ShowPopup);

    // Created after the view and model exist, because its handlers reach them through this tab.
    drawsCommands_ = std::make_unique<DrawsCommands>(ws_, *this, commands_);

    seDrawsOffset_ = new QSpinBox(this);
    seDrawsOffset_->setObjectName(QStringLiteral("seDrawsOffset"));
    // The range stays 0..0 until RefreshList sets the maximum from the archive size.
    seDrawsOffset_->setRange(0, 0);
    // With keyboard tracking off, typing "12" emits once when editing ends, not first for 1.
    seDrawsOffset_->setKeyboardTracking(false);
    const QString offsetHint =
        QStringLiteral("Смещение относительно последнего загруженного номера тиража");
    seDrawsOffset_->setToolTip(offsetHint);
    seDrawsOffset_->setStatusTip(offsetHint);
    connect(seDrawsOffset_, &QSpinBox::valueChanged, this,
            [this](int value) { ws_.DrawsBook().SetOffset(value); });
    auto* offsetLabel = new QLabel(QStringLiteral("Смещение назад:"), this);
    offsetLabel->setBuddy(seDrawsOffset_);

    auto* panel = new QHBoxLayout;
    panel->setContentsMargins(2, 2, 2, 2);
    panel->addWidget(commands_.MakeButton(QStringLiteral("DrawsDownload"), this));
    panel->addWidget(commands_.MakeButton(QStringLiteral("DrawsAdd"), this));
    panel->addWidget(commands_.MakeButton(QStringLiteral("DrawsDel"), this));
    panel->addStretch(1);
    panel->addWidget(offsetLabel);
    panel->addWidget(seDrawsOffset_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(panel);
    layout->addWidget(lvDraws_, 1);
}

DrawsTab::~DrawsTab() = default;

bool DrawsTab::HasSelection() const { return lvDraws_->selectionModel()->hasSelection(); }

// Returns the smallest top row over all ranges, or -1 when nothing is selected.
int DrawsTab::FirstSelectedRow() const {
    int first = -1;
    for (const QItemSelectionRange& range : lvDraws_->selectionModel()->selection())
        if (first < 0 || range.top() < first) first = range.top();
    return first;
}

std::vector<int> DrawsTab::SelectedRowsBottomUp() const {
    // Ranges, not indexes: a selection of thousands of rows stays cheap.
    std::vector<int> rows;
    for (const QItemSelectionRange& range : lvDraws_->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
    // Sorted descending and deduplicated: ranges 3..5 and 4..6 give 6, 5, 4, 3.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void DrawsTab::ClearSelection() { lvDraws_->clearSelection(); }

void DrawsTab::RefreshList(bool force) {
    model_->Refresh(force);
    // The maximum is count minus one, and never below 0, so an empty archive leaves the range
    // 0..0.
    seDrawsOffset_->setMaximum(std::max(ws_.DrawsBook().Archive().Count() - 1, 0));
    SyncOffset();
}

void DrawsTab::SyncOffset() {
    // Compared first so an unchanged offset leaves the box alone; a changed value emits
    // valueChanged, which passes the same value back to SetOffset.
    if (seDrawsOffset_->value() != ws_.DrawsBook().Offset())
        seDrawsOffset_->setValue(ws_.DrawsBook().Offset());
}

void DrawsTab::Repaint() { model_->Repaint(); }

void DrawsTab::ShowPopup(const QPoint& pos) {
    // Commands are updated before the menu is filled from the draws popup layout.
    commands_.Update();
    QMenu menu(this);
    commands_.FillMenu(&menu, menu_layout::PopupEntries(menu_layout::Popup::Draws));
    // The position arrives in viewport coordinates and is mapped to the screen from the viewport.
    menu.exec(lvDraws_->viewport()->mapToGlobal(pos));
}
