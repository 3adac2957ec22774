/*
 * Builds the weekday tab: a grid with one row per weekday and one column per number, and a chart
 * below it. RefreshWeek computes stats_ over the chosen length and colours the grid. Moving the
 * current cell redraws the chart for that cell's number and day, using the mode and type flags set
 * by the view commands. A rebuild is skipped when a key made from the archive, the offset and the
 * length has not changed, unless forced. Options are written to the view state unless loading_ is
 * set.
 */
#include "views/week_tab.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>

#include "app/workspace.h"
#include "base/view_keys.h"
#include "main/command_table.h"
#include "main/gui_texts.h"
#include "main/menu_layout.h"
#include "views/number_filter.h"
#include "views/week_chart.h"

namespace {

constexpr const char* kBusyText = "Построение статистики по дням недели...";

}  // namespace

WeekTab::WeekTab(tessara::Workspace& ws, CommandTable& commands, TabShownFn shown, QWidget* parent)
    : QWidget(parent), ws_(ws), commands_(commands), shown_(std::move(shown)) {
    setObjectName(QStringLiteral("tsWeek"));
    Register(commands_);

    edWeekLen_ = new QSpinBox(this);
    edWeekLen_->setObjectName(QStringLiteral("edWeekLen"));
    edWeekLen_->setRange(1, INT_MAX);
    edWeekLen_->setValue(tessara::MainViewDefault("WeekLen"));
    edWeekLen_->setKeyboardTracking(false);
    const QString hint = QString::fromUtf8(TextDrawsLengthHint);
    edWeekLen_->setToolTip(hint);
    edWeekLen_->setStatusTip(hint);
    edWeekLen_->setMinimumWidth(
        edWeekLen_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 30);
    edWeekLen_->installEventFilter(this);
    // Because keyboard tracking is off, the length is written only when committed. loading_ keeps
    // LoadViewOptions from writing back what it reads.
    connect(edWeekLen_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!loading_) WriteViewInteger(ws_, "WeekLen", value);
    });
    auto* panel = new QHBoxLayout;
    panel->setContentsMargins(2, 2, 2, 2);
    panel->addWidget(
        new QLabel(QStringLiteral("Статистика выпадения номеров по дням недели"), this));
    panel->addStretch(1);
    panel->addWidget(edWeekLen_);
    panel->addWidget(commands_.MakeButton(QStringLiteral("WeekStatCalc"), this));

    sgWeek_ = new QTableWidget(tessara::DaysInWeek, tessara::MaxNumber, this);
    sgWeek_->setObjectName(QStringLiteral("sgWeek"));
    sgWeek_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgWeek_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    sgWeek_->setWordWrap(false);
    sgWeek_->setContextMenuPolicy(Qt::CustomContextMenu);
    const QFontMetrics fm = sgWeek_->fontMetrics();
    QHeaderView* cols = sgWeek_->horizontalHeader();
    cols->setSectionResizeMode(QHeaderView::Fixed);
    cols->setMinimumSectionSize(4);
    cols->setDefaultSectionSize(fm.horizontalAdvance(QStringLiteral("000")) + 8);
    cols->setHighlightSections(false);
    sgWeek_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgWeek_->verticalHeader()->setDefaultSectionSize(fm.height() + 4);
    sgWeek_->verticalHeader()->setHighlightSections(false);
    QStringList numbers, days;
    for (int n = 1; n <= tessara::MaxNumber; ++n) numbers << QString::number(n);
    for (int d = 1; d <= tessara::DaysInWeek; ++d)
        days << QString::fromUtf8(tessara::WeekdayShortName(d));
    sgWeek_->setHorizontalHeaderLabels(numbers);
    sgWeek_->setVerticalHeaderLabels(days);
    // Every cell gets an item up front, so RefreshWeek can call item() without a null check.
    for (int r = 0; r < tessara::DaysInWeek; ++r)
        for (int c = 0; c < tessara::MaxNumber; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
            sgWeek_->setItem(r, c, item);
        }
    connect(sgWeek_, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { DrawWeekChart(column + 1, row + 1); });
    connect(sgWeek_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        ShowPopup(sgWeek_->viewport(), pos,
                  menu_layout::PopupEntries(menu_layout::Popup::WeekTable));
    });

    crtWeek_ = new WeekChart(this);
    connect(crtWeek_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        ShowPopup(crtWeek_, pos, menu_layout::PopupEntries(menu_layout::Popup::WeekChart));
    });

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("splitterWeek"));
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(sgWeek_);
    splitter_->addWidget(crtWeek_);
    // The chart keeps its height; the grid takes what the window adds.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    const int height = tessara::MainViewDefault("WeekHeight");
    // The grid starts at three times the default chart height; the splitter later stores only the
    // chart's height.
    splitter_->setSizes({3 * height, height});
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        if (!loading_) WriteViewInteger(ws_, "WeekHeight", splitter_->sizes().value(1));
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(panel);
    layout->addWidget(splitter_, 1);
}

void WeekTab::Register(CommandTable& commands) {
    commands.Add({.Name = QStringLiteral("WeekStatCalc"),
                  .Caption = QStringLiteral("Обновить"),
                  .Category = QStringLiteral("Статистика"),
                  .Handler = [this] { RefreshWeek(true); },
                  .Enabled = [this] { return shown_() && !ws_.DrawsBook().Archive().Empty(); }});
    commands.Add({.Name = QStringLiteral("ViewWeekChartMode"),
                  .Caption = QStringLiteral("График по дням недели"),
                  .Category = QStringLiteral("Вид"),
                  .Handler =
                      [this] {
                          // chartMode_ alternates between 1 and 0. Any other value is treated as
                          // 0, and LoadViewOptions normalises stored values the same way.
                          chartMode_ = chartMode_ == 1 ? 0 : 1;
                          WriteViewInteger(ws_, "WeekChartMode", chartMode_);
                          DrawCurrentChart();
                      },
                  .Enabled = shown_,
                  .Checked = [this] { return chartMode_ == 1; }});
    commands.Add({.Name = QStringLiteral("ViewWeekChartType"),
                  .Caption = QStringLiteral("График / диаграмма"),
                  .Category = QStringLiteral("Вид"),
                  .Handler =
                      [this] {
                          chartType_ = !chartType_;
                          WriteViewBool(ws_, "WeekChartType", chartType_);
                          DrawCurrentChart();
                      },
                  .Enabled = shown_,
                  .Checked = [this] { return chartType_; }});
    // Unlike the layout tab, no selection is required; an empty selection yields no numbers.
    const auto canFilter = [this] { return ws_.List().Count() > 0 && shown_(); };
    commands.Add({.Name = QStringLiteral("WeekFilter_Include"),
                  .Caption = QStringLiteral("Оставить выделенные"),
                  .Category = QStringLiteral("Фильтры"),
                  .Handler = [this] { Filter(false); },
                  .Enabled = canFilter,
                  .Hint = QString::fromUtf8(HintKeepSelectedValues)});
    commands.Add({.Name = QStringLiteral("WeekFilter_Exclude"),
                  .Caption = QStringLiteral("Удалить выделенные"),
                  .Category = QStringLiteral("Фильтры"),
                  .Handler = [this] { Filter(true); },
                  .Enabled = canFilter,
                  .Hint = QString::fromUtf8(HintRemoveSelectedValues)});
}

void WeekTab::LoadViewOptions() {
    loading_ = true;
    edWeekLen_->setValue(ReadViewInteger(ws_, "WeekLen"));
    chartMode_ = ReadViewInteger(ws_, "WeekChartMode") == 1 ? 1 : 0;
    chartType_ = ReadViewBool(ws_, "WeekChartType");
    const int height = ReadViewInteger(ws_, "WeekHeight");
    // Example: stored height 120 with a 300-pixel splitter gives total 360 and sizes 240 and 120.
    const int total = std::max(splitter_->height(), 3 * height);
    splitter_->setSizes({total - height, height});
    loading_ = false;
}

void WeekTab::RefreshWeek(bool force) {
    const tessara::TWindowKey key{ws_.DrawsBook().Archive().Count(), ws_.DrawsBook().Offset(),
                                  edWeekLen_->value(),
                                  tessara::ArchiveDigest(ws_.DrawsBook().Archive().Draws())};
    // An unforced call skips the rebuild when the archive count, offset, length and digest all
    // match the last run.
    if (!force && key == key_) return;
    key_ = key;
    {
        tessara::BusyGuard busy(ws_.GetHost(), kBusyText);
        stats_ = tessara::ComputeWeekStats(ws_.DrawsBook().Archive().Draws(),
                                           ws_.DrawsBook().Offset(), key.Length);
        for (int d = 1; d <= tessara::DaysInWeek; ++d)
            for (int n = 1; n <= tessara::MaxNumber; ++n) {
                QTableWidgetItem* item = sgWeek_->item(d - 1, n - 1);
                // stats_.Count is indexed by 1-based number, then 1-based day. A zero count leaves
                // the cell blank.
                const int32_t v = stats_.Count[n][d];
                item->setText(v > 0 ? QString::number(v) : QString());
                if (const auto c = tessara::WeekCellColor(v, stats_.Largest)) {
                    item->setBackground(QColor(c->r, c->g, c->b));
                    item->setForeground(QColor(Qt::black));
                } else {
                    // When WeekCellColor gives no colour, both roles are cleared so the cell goes
                    // back to the table's default colours instead of keeping an earlier run's
                    // colour.
                    item->setData(Qt::BackgroundRole, QVariant());
                    item->setData(Qt::ForegroundRole, QVariant());
                }
            }
    }
    // Without a current cell, currentRow and currentColumn are -1 and the chart would get 0 for
    // both. NoUpdate sets cell 0,0 as current without changing the selection.
    if (sgWeek_->currentRow() < 0) sgWeek_->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
    DrawCurrentChart();
}

void WeekTab::DrawCurrentChart() {
    DrawWeekChart(sgWeek_->currentColumn() + 1, sgWeek_->currentRow() + 1);
}

void WeekTab::DrawWeekChart(int column, int row) {
    tessara::BusyGuard busy(ws_.GetHost(), kBusyText);
    crtWeek_->Show(tessara::WeekChartPoints(stats_, chartMode_, column, row), chartType_);
}

// Only the selected columns count; rows are ignored. left and right become the 1-based span of all
// selected columns. Example: columns 2 to 4 give WeekSelectionNumbers(3, 5). With no selection,
// left stays above right and the result is empty.
std::vector<int> WeekTab::SelectedNumbers() const {
    int left = INT_MAX, right = INT_MIN;
    for (const QTableWidgetSelectionRange& r : sgWeek_->selectedRanges()) {
        left = std::min(left, r.leftColumn() + 1);
        right = std::max(right, r.rightColumn() + 1);
    }
    return left > right ? std::vector<int>{} : tessara::WeekSelectionNumbers(left, right);
}

void WeekTab::Filter(bool removes) {
    tessara::ApplyNumberFilter(ws_.List(), SelectedNumbers(), removes, tessara::WeekCaption);
}

bool WeekTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edWeekLen_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && edWeekLen_->hasAcceptableInput()) {
            edWeekLen_->interpretText();
            // Unforced, because the length is part of the key: Enter with an unchanged value and
            // archive does nothing.
            RefreshWeek(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Callers pass the viewport for the grid and the chart itself for the chart, matching where each
// reports its context-menu position.
void WeekTab::ShowPopup(QWidget* on, const QPoint& pos, const QStringList& names) {
    commands_.Update();
    QMenu menu(this);
    commands_.FillMenu(&menu, names);
    menu.exec(on->mapToGlobal(pos));
}
