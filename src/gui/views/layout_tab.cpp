/*
 * Builds the tab that lays out a scheme of drawn numbers in a grid, plus a panel of compare lists
 * below it. The constructor makes the widgets and registers the tab's commands. LoadViewOptions
 * restores the lengths, the gradient flag and the splitter height from the view state.
 * RefreshLayout and RefreshLayoutCompare rebuild their parts only when a key made from the
 * archive, the offset and the length changes, or when forced. The grid's selection feeds the
 * include and exclude filters through SelectedNumbers. The spin boxes, the gradient toggle and the
 * splitter write back to the view state unless loading_ is set.
 */
#include "views/layout_tab.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <climits>

#include "app/workspace.h"
#include "base/view_keys.h"
#include "main/command_table.h"
#include "main/gui_texts.h"
#include "main/menu_layout.h"
#include "views/number_filter.h"

namespace {

constexpr const char* kBusyText = "Построение схемы выпадения номеров...";
constexpr int kCountColumnWidth = 50;
constexpr int kDrawColumnWidth = 40;
// View-state keys for the compare lengths, indexed in step with edLayoutCmp_ and lvLayoutCmp_. The
// lambda in MakeLengthBox keeps the pointer, so these must stay static strings.
const char* const kCompareKeys[LayoutTab::CompareLists] = {"LayoutCompareLen1", "LayoutCompareLen2",
                                                           "LayoutCompareLen3", "LayoutCompareLen4",
                                                           "LayoutCompareLen5"};

// Treats both the main Return key and the keypad Enter key as Enter.
bool IsEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

LayoutTab::LayoutTab(tessara::Workspace& ws, CommandTable& commands, TabShownFn shown,
                     QWidget* parent)
    : QWidget(parent), ws_(ws), commands_(commands), shown_(std::move(shown)) {
    setObjectName(QStringLiteral("tsLayout"));
    // Commands are added before the MakeButton calls below name them. Their lambdas touch
    // sgLayout_ only when invoked, so it may still be unset at this point.
    Register(commands_);
    const QString hint = QString::fromUtf8(TextDrawsLengthHint);

    edLayoutLen_ = MakeLengthBox(QStringLiteral("edLayoutLen"), hint, "LayoutLen");
    auto* panel = new QHBoxLayout;
    panel->setContentsMargins(2, 2, 2, 2);
    panel->addWidget(new QLabel(QStringLiteral("Построение схемы выпадения номеров"), this));
    panel->addStretch(1);
    panel->addWidget(edLayoutLen_);
    panel->addWidget(commands_.MakeButton(QStringLiteral("LayoutCalc"), this));

    sgLayout_ = new QTableWidget(this);
    sgLayout_->setObjectName(QStringLiteral("sgLayout"));
    sgLayout_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgLayout_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    sgLayout_->setWordWrap(false);
    sgLayout_->setContextMenuPolicy(Qt::CustomContextMenu);
    sgLayout_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sgLayout_->horizontalHeader()->setDefaultSectionSize(kDrawColumnWidth);
    sgLayout_->horizontalHeader()->setMinimumSectionSize(kDrawColumnWidth);
    sgLayout_->horizontalHeader()->setHighlightSections(false);
    sgLayout_->verticalHeader()->setFixedWidth(kCountColumnWidth);
    sgLayout_->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    sgLayout_->verticalHeader()->setHighlightSections(false);
    sgLayout_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are four pixels taller than a line of text, and the fixed resize mode stops the user
    // from changing this.
    sgLayout_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    connect(sgLayout_, &QWidget::customContextMenuRequested, this, &LayoutTab::ShowPopup);

    auto* compare = new QWidget(this);
    compare->setObjectName(QStringLiteral("pnLayoutCompare"));
    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    // Each pass builds one column of the compare panel: a length box on top and a two-column list
    // under it. The first list column is sized to its header text plus a margin.
    for (int i = 0; i < CompareLists; ++i) {
        const QString n = QString::number(i + 1);
        edLayoutCmp_[static_cast<size_t>(i)] = MakeLengthBox(
            QStringLiteral("edLayoutCmp") + n,
            QStringLiteral("Количество тиражей, использующихся для расчета статистики в списке ") +
                n,
            kCompareKeys[i]);
        auto* list = new QTreeWidget(compare);
        list->setObjectName(QStringLiteral("lvLayoutCmp") + n);
        list->setRootIsDecorated(false);
        list->setColumnCount(2);
        list->setHeaderLabels({QStringLiteral("Кол-во"), QString()});
        list->header()->resizeSection(
            0, fontMetrics().horizontalAdvance(QStringLiteral("Кол-во")) + 16);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        lvLayoutCmp_[static_cast<size_t>(i)] = list;
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(edLayoutCmp_[static_cast<size_t>(i)]);
        column->addWidget(list, 1);
        columns->addLayout(column, 1);
    }
    auto* compareLayout = new QVBoxLayout(compare);
    compareLayout->setContentsMargins(2, 2, 2, 2);
    auto* comparePanel = new QHBoxLayout;
    comparePanel->addWidget(new QLabel(QStringLiteral("Сравнение количества выпадений"), compare));
    comparePanel->addStretch(1);
    comparePanel->addWidget(commands_.MakeButton(QStringLiteral("LayoutCmpCalc"), compare));
    compareLayout->addLayout(comparePanel);
    compareLayout->addLayout(columns, 1);

    // With stretch 0 on the compare panel, window resizes go to the grid and the panel keeps its
    // height. The grid starts at twice the default panel height.
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("splitterLayout"));
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(sgLayout_);
    splitter_->addWidget(compare);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    const int height = tessara::MainViewDefault("LayoutCompareHeight");
    splitter_->setSizes({2 * height, height});
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        // Only the lower pane's height is stored. While loading_ is set, the setSizes call in
        // LoadViewOptions does not write back the value it just read.
        if (!loading_) WriteViewInteger(ws_, "LayoutCompareHeight", splitter_->sizes().value(1));
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(panel);
    layout->addWidget(splitter_, 1);
}

// Makes a length box that accepts 1 to INT_MAX and starts from the built-in default for key.
// Because keyboard tracking is off, valueChanged fires only when the value is committed, not on
// every typed digit. Each committed value is written under key unless loading_ is set.
QSpinBox* LayoutTab::MakeLengthBox(const QString& name, const QString& hint, const char* key) {
    auto* box = new QSpinBox(this);
    box->setObjectName(name);
    box->setRange(1, INT_MAX);
    box->setValue(tessara::MainViewDefault(key));
    box->setKeyboardTracking(false);
    box->setToolTip(hint);
    box->setStatusTip(hint);
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 30);
    // This tab's eventFilter catches Enter in the box and triggers a refresh.
    box->installEventFilter(this);
    connect(box, &QSpinBox::valueChanged, this, [this, key](int value) {
        if (!loading_) WriteViewInteger(ws_, key, value);
    });
    return box;
}

void LayoutTab::Register(CommandTable& commands) {
    // Both Refresh commands need the tab to be shown and a non-empty archive.
    const auto ready = [this] { return shown_() && !ws_.DrawsBook().Archive().Empty(); };
    commands.Add({.Name = QStringLiteral("LayoutCalc"),
                  .Caption = QStringLiteral("Обновить"),
                  .Category = QStringLiteral("Схема"),
                  .Handler = [this] { RefreshLayout(true); },
                  .Enabled = ready});
    commands.Add({.Name = QStringLiteral("LayoutCmpCalc"),
                  .Caption = QStringLiteral("Обновить"),
                  .Category = QStringLiteral("Схема"),
                  .Handler = [this] { RefreshLayoutCompare(true); },
                  .Enabled = ready});
    commands.Add({.Name = QStringLiteral("ViewShemaGradient"),
                  .Caption = QStringLiteral("Градиентная раскраска схемы"),
                  .Category = QStringLiteral("Вид"),
                  .Handler =
                      [this] {
                          // Toggling only recolours the existing cells; the scheme is not rebuilt.
                          gradient_ = !gradient_;
                          WriteViewBool(ws_, "LayoutGradient", gradient_);
                          Repaint();
                      },
                  .Enabled = shown_,
                  .Checked = [this] { return gradient_; }});
    const auto canFilter = [this] {
        // Filtering also needs a non-empty list and at least one selected grid cell.
        return ws_.List().Count() > 0 && shown_() && sgLayout_->selectionModel()->hasSelection();
    };
    commands.Add({.Name = QStringLiteral("LayoutFilter_Include"),
                  .Caption = QStringLiteral("Оставить выделенные"),
                  .Category = QStringLiteral("Фильтры"),
                  .Handler = [this] { Filter(false); },
                  .Enabled = canFilter,
                  .Hint = QString::fromUtf8(HintKeepSelectedValues)});
    commands.Add({.Name = QStringLiteral("LayoutFilter_Exclude"),
                  .Caption = QStringLiteral("Удалить выделенные"),
                  .Category = QStringLiteral("Фильтры"),
                  .Handler = [this] { Filter(true); },
                  .Enabled = canFilter,
                  .Hint = QString::fromUtf8(HintRemoveSelectedValues)});
}

// loading_ stays true while the stored values are pushed into the widgets, so their change signals
// do not write the same values back. The splitter total is the current height, but at least three
// times the stored panel height. Example: stored 100 with a 250-pixel splitter gives total 300 and
// sizes 200 and 100; with 500 pixels it gives 400 and 100.
void LayoutTab::LoadViewOptions() {
    loading_ = true;
    edLayoutLen_->setValue(ReadViewInteger(ws_, "LayoutLen"));
    for (int i = 0; i < CompareLists; ++i)
        edLayoutCmp_[static_cast<size_t>(i)]->setValue(ReadViewInteger(ws_, kCompareKeys[i]));
    gradient_ = ReadViewBool(ws_, "LayoutGradient");
    const int height = ReadViewInteger(ws_, "LayoutCompareHeight");
    const int total = std::max(splitter_->height(), 3 * height);
    splitter_->setSizes({total - height, height});
    loading_ = false;
    Repaint();
}

// The key holds the archive count, the offset, the box length and a digest of the draws. An
// unforced call with an unchanged key returns without rebuilding. The Calc button forces a
// rebuild; Enter in the box does not.
void LayoutTab::RefreshLayout(bool force) {
    const tessara::TWindowKey key{ws_.DrawsBook().Archive().Count(), ws_.DrawsBook().Offset(),
                                  edLayoutLen_->value(),
                                  tessara::ArchiveDigest(ws_.DrawsBook().Archive().Draws())};
    if (!force && key == layoutKey_) return;
    layoutKey_ = key;
    tessara::BusyGuard busy(ws_.GetHost(), kBusyText);
    const tessara::TLayoutScheme s = tessara::BuildLayoutScheme(
        ws_.DrawsBook().Archive().Draws(), ws_.DrawsBook().Offset(), key.Length,
        ws_.DrawsBook().Archive().NextDrawResultSet(ws_.DrawsBook().Offset()));
    // The grid always keeps at least one row and one column. An empty scheme therefore shows a
    // single blank cell rather than a zero-sized table.
    sgLayout_->clear();
    sgLayout_->setRowCount(std::max<int>(static_cast<int>(s.Counts.size()), 1));
    sgLayout_->setColumnCount(std::max<int>(static_cast<int>(s.LastDraws.size()), 1));
    QStringList rows, columns;
    for (int32_t c : s.Counts) rows << QString::number(c);
    for (int32_t d : s.LastDraws) columns << QString::number(d);
    sgLayout_->setVerticalHeaderLabels(rows.isEmpty() ? QStringList{QString()} : rows);
    sgLayout_->setHorizontalHeaderLabels(columns.isEmpty() ? QStringList{QString()} : columns);
    QHeaderView* header = sgLayout_->horizontalHeader();
    // Every column is reset to the base width before the loop below widens it, so widths from an
    // earlier scheme do not linger.
    for (int c = 0; c < sgLayout_->columnCount(); ++c) header->resizeSection(c, kDrawColumnWidth);
    const QFontMetrics fm = sgLayout_->fontMetrics();
    for (size_t r = 0; r < s.Cells.size(); ++r)
        for (size_t c = 0; c < s.Cells[r].size(); ++c) {
            const QString text = QString::fromStdString(s.Cells[r][c]);
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
            sgLayout_->setItem(static_cast<int>(r), static_cast<int>(c), item);
            // A column whose text grows wider than it is widened to fit.
            const int width = fm.horizontalAdvance(text) + 10;
            if (width > header->sectionSize(static_cast<int>(c)))
                header->resizeSection(static_cast<int>(c), width);
        }
    Repaint();
}

// Fills any missing cell with an empty item so every cell gets a colour. LayoutCellColor receives
// a 1-based cell position and totals one above the counts. Example: in a 3-by-4 grid, the top-left
// cell is passed as 1, 1 with totals 4 and 5.
void LayoutTab::Repaint() {
    const int rows = sgLayout_->rowCount() + 1;
    const int columns = sgLayout_->columnCount() + 1;
    for (int r = 0; r < sgLayout_->rowCount(); ++r)
        for (int c = 0; c < sgLayout_->columnCount(); ++c) {
            QTableWidgetItem* item = sgLayout_->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
                sgLayout_->setItem(r, c, item);
            }
            const tessara::TColor color = tessara::LayoutCellColor(
                item->text().toStdString(), r + 1, c + 1, rows, columns, gradient_);
            item->setBackground(QColor(color.r, color.g, color.b));
            item->setForeground(QColor(Qt::black));
        }
}

// The key's length is 0 because each list has its own length, which is not in the key. Enter in a
// compare box therefore forces the refresh.
void LayoutTab::RefreshLayoutCompare(bool force) {
    const tessara::TWindowKey key{ws_.DrawsBook().Archive().Count(), ws_.DrawsBook().Offset(), 0,
                                  tessara::ArchiveDigest(ws_.DrawsBook().Archive().Draws())};
    if (!force && key == compareKey_) return;
    compareKey_ = key;
    tessara::BusyGuard busy(ws_.GetHost(), kBusyText);
    for (int i = 0; i < CompareLists; ++i) {
        QTreeWidget* list = lvLayoutCmp_[static_cast<size_t>(i)];
        list->clear();
        const tessara::TLayoutCompareList data =
            tessara::BuildLayoutCompare(ws_.DrawsBook().Archive().Draws(), ws_.DrawsBook().Offset(),
                                        edLayoutCmp_[static_cast<size_t>(i)]->value());
        // With an empty archive the list stays cleared and its caption is left untouched.
        if (ws_.DrawsBook().Archive().Empty()) continue;
        list->headerItem()->setText(1, QString::fromStdString(data.Caption));
        for (const auto& [count, numbers] : data.Rows) {
            auto* item = new QTreeWidgetItem(
                list, {QString::number(count), QString::fromStdString(numbers)});
            item->setTextAlignment(0, Qt::AlignCenter);
            // The numbers text can be wider than its column, so it is repeated as a tooltip.
            item->setToolTip(1, item->text(1));
        }
    }
}

// Merges all selected ranges into one bounding rectangle with columns as x and rows as y. It then
// walks that rectangle column by column, passing each non-empty cell's text to
// AppendLayoutCellNumbers. With no selection the rectangle stays null and the result is empty.
std::vector<int> LayoutTab::SelectedNumbers() const {
    QRect rect;
    for (const QTableWidgetSelectionRange& r : sgLayout_->selectedRanges())
        rect |= QRect(QPoint(r.leftColumn(), r.topRow()), QPoint(r.rightColumn(), r.bottomRow()));
    std::vector<int> numbers;
    if (rect.isNull()) return numbers;
    for (int c = rect.left(); c <= rect.right(); ++c)
        for (int r = rect.top(); r <= rect.bottom(); ++r) {
            const QTableWidgetItem* item = sgLayout_->item(r, c);
            if (item && !item->text().isEmpty())
                tessara::AppendLayoutCellNumbers(item->text().toStdString(), numbers);
        }
    return numbers;
}

void LayoutTab::Filter(bool removes) {
    tessara::ApplyNumberFilter(ws_.List(), SelectedNumbers(), removes, tessara::LayoutCaption);
}

bool LayoutTab::eventFilter(QObject* watched, QEvent* event) {
    if (IsEnter(event)) {
        auto* box = qobject_cast<QSpinBox*>(watched);
        // interpretText commits the typed text so value() reflects it before the refresh.
        // Returning true consumes the key so it goes no further. The length box refreshes unforced
        // because its length is part of the key; compare boxes must force.
        if (box && box->hasAcceptableInput()) {
            box->interpretText();
            if (box == edLayoutLen_)
                RefreshLayout(false);
            else
                RefreshLayoutCompare(true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LayoutTab::ShowPopup(const QPoint& pos) {
    commands_.Update();
    QMenu menu(this);
    commands_.FillMenu(&menu, menu_layout::PopupEntries(menu_layout::Popup::Layout));
    // For a scroll area, the context-menu position is in viewport coordinates, so it is mapped
    // from the viewport.
    menu.exec(sgLayout_->viewport()->mapToGlobal(pos));
}
