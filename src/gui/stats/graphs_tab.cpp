/*
 * Shows one chart of a statistic over the most recent draws, with a panel above it to pick the
 * graph kind from the shared selectors box, the number of draws, and whether point labels show.
 * RefreshGraphs builds a key from the archive size, the offset, the length and the selected
 * method. It recomputes only when that key changes or a refresh is forced, and RefreshView
 * postpones the work while the tab is hidden by keeping a stale flag. ShowGraph turns the computed
 * graph into three line series on two axes that the constructor makes once, and ClearChart removes
 * the series again. Each change of the length is written to the view options, except while
 * LoadViewOptions is setting it.
 */
#include "stats/graphs_tab.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/workspace.h"
#include "base/ini_file.h"
#include "base/view_keys.h"
#include "main/command_table.h"
#include "main/menu_layout.h"
#include "model/error.h"
#include "stats/stat_selectors.h"

namespace {

// Name under which the draw command is registered; the constructor looks it up again by this name
// to make the panel's button.
const QString kDrawCommand = QStringLiteral("DrawsGraphDraw");

// Unpacks a 0xRRGGBB integer: 0x12AB40 gives red 0x12, green 0xAB and blue 0x40, and the masks
// drop any bits above the lowest 24.
QColor ColorOf(int64_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Copies the title, points and colour of a computed series into a new series; the chart takes
// ownership once ShowGraph adds it.
QLineSeries* MakeLine(const tessara::TGraphSeries& s, int width) {
    auto* series = new QLineSeries;
    series->setName(QString::fromStdString(s.Title));
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(s.Points.size()));
    for (const tessara::TGraphPoint& p : s.Points) points << QPointF(p.X, p.Y);
    // All points go in with one call rather than one append per point.
    series->replace(points);
    QPen pen(ColorOf(s.Color));
    pen.setWidth(width);
    series->setPen(pen);
    return series;
}

// The markers of the value line: small points with a magenta outline.
QImage MarkerImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 255));
    return image;
}

}  // namespace

GraphsTab::GraphsTab(tessara::Workspace& ws, StatSelectors& selectors, CommandTable& commands,
                     QWidget* parent)
    : QWidget(parent), ws_(ws), selectors_(selectors), commands_(commands) {
    setObjectName(QStringLiteral("tsDrawsGraph"));

    // The handler forces a recompute even when the key has not changed, and the rule allows the
    // command only with a non-empty archive and a selected graph kind.
    commands_.Add({.Name = kDrawCommand,
                   .Caption = QStringLiteral("Обновить"),
                   .Category = QStringLiteral("Статистика"),
                   .Handler = [this] { RefreshGraphs(true); },
                   .Enabled =
                       [this] {
                           return !ws_.DrawsBook().Archive().Empty() &&
                                  selectors_.SelectedGraph() >= 0;
                       },
                   .Hint = QStringLiteral("Построить графики по выбранным параметрам")});

    QComboBox* box = selectors.GraphBox();
    auto* label = new QLabel(QStringLiteral("Вид графика:"), this);
    label->setBuddy(box);

    edDrawsGraphLen_ = new QSpinBox(this);
    edDrawsGraphLen_->setObjectName(QStringLiteral("edDrawsGraphLen"));
    // The lower bound of 1 keeps the length from ever being zero.
    edDrawsGraphLen_->setRange(1, INT_MAX);
    edDrawsGraphLen_->setValue(tessara::MainViewDefault("DrawsGraphLen"));
    // Without keyboard tracking, valueChanged fires only when an edit is finished or the arrows
    // are used, so LengthChanged writes the option once per edit rather than once per digit.
    edDrawsGraphLen_->setKeyboardTracking(false);
    edDrawsGraphLen_->setMinimumWidth(
        edDrawsGraphLen_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 30);
    const QString lengthHint =
        QStringLiteral("Количество тиражей, использующихся для построения графиков");
    edDrawsGraphLen_->setToolTip(lengthHint);
    edDrawsGraphLen_->setStatusTip(lengthHint);
    // Lets eventFilter catch Return and Enter in the box.
    edDrawsGraphLen_->installEventFilter(this);
    connect(edDrawsGraphLen_, &QSpinBox::valueChanged, this, &GraphsTab::LengthChanged);

    cbDrawsGraphShowMarks_ = new QCheckBox(QStringLiteral("Отображать метки на графике"), this);
    cbDrawsGraphShowMarks_->setObjectName(QStringLiteral("cbDrawsGraphShowMarks"));
    connect(cbDrawsGraphShowMarks_, &QCheckBox::toggled, this, &GraphsTab::ShowMarks);

    QToolButton* draw = commands_.MakeButton(kDrawCommand, this);

    auto* panel = new QHBoxLayout;
    panel->setContentsMargins(2, 2, 2, 2);
    panel->addWidget(label);
    panel->addWidget(box, 1);
    panel->addWidget(edDrawsGraphLen_);
    panel->addWidget(cbDrawsGraphShowMarks_);
    panel->addWidget(draw);

    crtDrawsGraph_ = new QChartView(this);
    crtDrawsGraph_->setObjectName(QStringLiteral("crtDrawsGraph"));
    crtDrawsGraph_->setRenderHint(QPainter::Antialiasing);
    crtDrawsGraph_->setContextMenuPolicy(Qt::CustomContextMenu);
    QChart* chart = crtDrawsGraph_->chart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    chart->legend()->setAlignment(Qt::AlignBottom);
    connect(crtDrawsGraph_, &QWidget::customContextMenuRequested, this, &GraphsTab::ShowPopup);
    // The axes stay for the life of the tab; each drawing only sets their ranges.
    xAxis_ = new QValueAxis(chart);
    xAxis_->setLabelFormat(QStringLiteral("%d"));
    yAxis_ = new QValueAxis(chart);
    yAxis_->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(xAxis_, Qt::AlignBottom);
    chart->addAxis(yAxis_, Qt::AlignLeft);
    // Starts with hidden axes, no series and a null values_.
    ClearChart();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(panel);
    layout->addWidget(crtDrawsGraph_, 1);

    // A change of graph kind refreshes without forcing, so it recomputes only if the key differs.
    connect(box, &QComboBox::currentIndexChanged, this, [this] { RefreshGraphs(false); });
}

void GraphsTab::RefreshGraphs(bool force) {
    // While shown_ is false, nothing is computed and key_ keeps the last drawn state.
    if (!shown_) return;
    // The kind is keyed by its method rather than its place in the box, which
    // moves when the favourites change.
    const int method = selectors_.SelectedGraph();
    const tessara::TDrawGraphKey key{ws_.DrawsBook().Archive().Count(), ws_.DrawsBook().Offset(),
                                     edDrawsGraphLen_->value(), method};
    // Growing the archive from 500 to 501 draws changes the count in the key, so an unforced call
    // still recomputes.
    if (!force && key == key_) return;
    key_ = key;
    // The chart is cleared before the checks, so having no kind selected or an empty archive
    // leaves the chart empty.
    ClearChart();
    if (method < 0 || ws_.DrawsBook().Archive().Empty()) return;

    // The busy state with its status message is held for the length of the computation.
    tessara::BusyGuard busy(ws_.GetHost(), tessara::MsgDrawGraphStatus);
    try {
        // Counts each computation started.
        ++computations_;
        // The box's current caption is passed along with the method number.
        ShowGraph(tessara::ComputeDrawGraph(ws_.Stats(), method, edDrawsGraphLen_->value(),
                                            ws_.DrawsBook().Offset(), ws_.DrawsBook().Sorted(),
                                            selectors_.GraphBox()->currentText().toStdString()));
    } catch (const std::exception& e) {
        // The chart stays empty after an error, and because key_ was already updated, only a
        // forced refresh tries the same settings again.
        ws_.GetHost().ShowError(e.what());
    }
}

void GraphsTab::RefreshView(bool visible, bool full) {
    if (!visible) {
        // Remembers that a full refresh was asked for while hidden; a later visible call with full
        // false then forces it.
        stale_ = stale_ || full;
        return;
    }
    RefreshGraphs(full || stale_);
    stale_ = false;
}

void GraphsTab::ClearChart() {
    // removeAllSeries also deletes the series, so values_ must not be used after this.
    crtDrawsGraph_->chart()->removeAllSeries();
    xAxis_->setVisible(false);
    yAxis_->setVisible(false);
    values_ = nullptr;
}

void GraphsTab::ShowGraph(const tessara::TDrawGraph& g) {
    // An empty values series draws nothing and leaves the axes hidden.
    if (g.Values.Points.empty()) return;
    QChart* chart = crtDrawsGraph_->chart();
    // The values line is 2 px wide; the mean and mode lines are 1 px.
    values_ = MakeLine(g.Values, 2);
    values_->setPointsVisible(true);
    values_->setMarkerSize(2);
    values_->setLightMarker(MarkerImage(2));
    // Each label shows its point's y value.
    values_->setPointLabelsFormat(QStringLiteral("@yPoint"));
    values_->setPointLabelsColor(ColorOf(g.Values.Color));
    values_->setPointLabelsClipping(false);
    values_->setPointLabelsVisible(cbDrawsGraphShowMarks_->isChecked());
    QLineSeries* mean = MakeLine(g.MeanLine, 1);
    QLineSeries* mode = MakeLine(g.ModeLine, 1);

    // The y range covers the points of all three series, so the mean and mode lines stay inside it
    // as well.
    double low = 0, high = 0;
    bool first = true;
    for (const auto* s : {&g.Values, &g.MeanLine, &g.ModeLine})
        for (const tessara::TGraphPoint& p : s->Points) {
            low = first ? p.Y : std::min(low, p.Y);
            high = first ? p.Y : std::max(high, p.Y);
            first = false;
        }
    const double x0 = g.Values.Points.front().X, x1 = g.Values.Points.back().X;
    // A single point or non-increasing x still gets a range one unit wide: x0 = x1 = 7 gives 7 to
    // 8.
    xAxis_->setRange(x0, x1 > x0 ? x1 : x0 + 1);
    // Some room above and below, so that the value labels stay inside; whole
    // steps, since the values are integers.
    const double pad = std::max(1.0, (high - low) * 0.08);
    // With low 10 and high 60, the pad is max(1, 4) = 4 and the range is 6 to 64; with low = high
    // = 5, the pad is 1 and the range is 4 to 6.
    yAxis_->setRange(std::floor(low - pad), std::ceil(high + pad));
    // Nice numbers may widen the range further so that the ticks fall on round steps.
    yAxis_->applyNiceNumbers();
    for (QLineSeries* s : {values_, mean, mode}) {
        // The series must be in the chart before attachAxis can bind it to the chart's axes.
        chart->addSeries(s);
        s->attachAxis(xAxis_);
        s->attachAxis(yAxis_);
    }
    xAxis_->setVisible(true);
    yAxis_->setVisible(true);
}

void GraphsTab::ShowMarks(bool on) {
    // Only the current values line changes; each new drawing reads the checkbox in ShowGraph.
    if (values_) values_->setPointLabelsVisible(on);
}

void GraphsTab::LoadViewOptions() {
    // Keeps LengthChanged from writing back the value that is being read.
    loadingOptions_ = true;
    try {
        edDrawsGraphLen_->setValue(
            ws_.View().ReadInteger(tessara::MainWindowSection, "DrawsGraphLen",
                                   tessara::MainViewDefault("DrawsGraphLen")));
    } catch (const tessara::Error&) {
        // The start-up has already reported the unreadable file; the default stays.
    }
    loadingOptions_ = false;
}

void GraphsTab::LengthChanged(int value) {
    if (loadingOptions_) return;
    try {
        ws_.View().WriteInteger(tessara::MainWindowSection, "DrawsGraphLen", value);
    } catch (const tessara::Error& e) {
        ws_.GetHost().ShowError(e.what());
    }
}

bool GraphsTab::eventFilter(QObject* watched, QEvent* event) {
    // Only Return or Enter on the length box with acceptable text is handled: interpretText
    // commits the typed text so that value() is current before the unforced refresh.
    if (watched == edDrawsGraphLen_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            edDrawsGraphLen_->hasAcceptableInput()) {
            edDrawsGraphLen_->interpretText();
            RefreshGraphs(false);
            // Returning true consumes the key, so the box's default handling never sees it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GraphsTab::ShowPopup(const QPoint& pos) {
    // Updates the commands before the menu is filled so that enabled and checked states are
    // current.
    commands_.Update();
    QMenu menu(this);
    commands_.FillMenu(&menu, menu_layout::PopupEntries(menu_layout::Popup::Graphs));
    // exec blocks until the menu closes; the menu lives on the stack.
    menu.exec(crtDrawsGraph_->mapToGlobal(pos));
}
