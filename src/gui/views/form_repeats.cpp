/*
 * A dialog for the repeats analysis. Two spin boxes set how many draws to examine and how deep to
 * search. Analyze runs AnalyzeRepeats behind a progress window, then ShowList fills the tree and
 * ShowChart plots the series on axes fitted to the data. Window geometry, column widths, graph
 * height and both lengths are read from the layout file in the constructor and written back in the
 * destructor. An event filter on the spin boxes turns Enter into a recalculation instead of
 * closing the dialog.
 */
#include "views/form_repeats.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <climits>
#include <random>

#include "base/host.h"
#include "base/ini_file.h"
#include "main/gui_texts.h"
#include "main/layout_state.h"
#include "model/game.h"

namespace {

constexpr const char* kSection = "TFormRepeats";
constexpr int kDefaultGraphHeight = 250;
// Starting widths of the four list columns, applied before any saved widths are restored.
constexpr int kColumnWidths[] = {60, 85, 110, 400};

// A progress window over steps that shows itself only when the work takes
// a moment, and moves once per hundredth of the work.
class Progress {
  public:
    // total is clamped to at least 1, so the percentage division never divides by zero and the
    // range is never empty.
    Progress(QWidget* parent, const QString& text, int total)
        : dialog_(text, QString(), 0, std::max(1, total), parent), total_(std::max(1, total)) {
        dialog_.setObjectName(QStringLiteral("FormRepeatsProgress"));
        dialog_.setWindowModality(Qt::WindowModal);
        // The window appears only if the work lasts longer than 300 ms.
        dialog_.setMinimumDuration(300);
        // Without auto close the window stays until the Progress object goes out of scope.
        dialog_.setAutoClose(false);
        dialog_.setValue(0);
    }
    void Step(int done) {
        // Setting the value of a modal progress dialog processes events, so it is done only when
        // the whole percent changes or the work ends. With a total of 2000, that is about every 20
        // steps.
        if (done == total_ || done * 100 / total_ != shown_) {
            shown_ = done * 100 / total_;
            dialog_.setValue(done);
        }
    }

  private:
    QProgressDialog dialog_;
    int total_;
    int shown_ = 0;
};

QSpinBox* MakeLengthBox(const char* name, const QString& hint, int value, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Lengths start at 1; there is no upper limit below INT_MAX.
    box->setRange(1, INT_MAX);
    box->setValue(value);
    // Without keyboard tracking, the value changes only on Enter or focus loss, not on every
    // keystroke.
    box->setKeyboardTracking(false);
    box->setToolTip(hint);
    box->setStatusTip(hint);
    // Wide enough for seven digits plus room for the arrows.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 30);
    return box;
}

QColor RandomColor() {
    std::uniform_int_distribution<int> part(0, 255);
    // Colours come from the shared generator, so they differ from run to run.
    std::mt19937& rng = tessara::RandomGenerator();
    const int r = part(rng), g = part(rng), b = part(rng);
    return QColor(r, g, b);
}

}  // namespace

TFormRepeats::TFormRepeats(const tessara::TDrawsArray& draws, tessara::Host& host,
                           const tessara::ViewState& view, QWidget* parent)
    : QDialog(parent), draws_(draws), host_(host), view_(view) {
    setObjectName(QStringLiteral("FormRepeats"));
    setWindowTitle(QString::fromUtf8(tessara::RepeatsCaption));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(820, 640);

    edDrawsLen_ = MakeLengthBox("edDrawsLen", QString::fromUtf8(TextDrawsLengthHint),
                                tessara::RepeatsDefaultLength, this);
    edDeep_ = MakeLengthBox(
        "edDeep",
        QStringLiteral("Количество тиражей, просматриваемых \"в глубину\" для поиска совпадений"),
        tessara::RepeatsDefaultDeep, this);
    // Both boxes pass their key presses through eventFilter.
    for (QSpinBox* box : {edDrawsLen_, edDeep_}) box->installEventFilter(this);
    auto* lengthLabel = new QLabel(QStringLiteral("Тиражей:"), this);
    lengthLabel->setBuddy(edDrawsLen_);
    auto* deepLabel = new QLabel(QStringLiteral("Глубина:"), this);
    deepLabel->setBuddy(edDeep_);
    auto* calc = new QPushButton(QStringLiteral("Рассчитать"), this);
    calc->setObjectName(QStringLiteral("btnCalc"));
    // Not an auto-default button, so Enter in the dialog does not press it.
    calc->setAutoDefault(false);
    connect(calc, &QPushButton::clicked, this, &TFormRepeats::Analyze);

    auto* panel = new QHBoxLayout;
    panel->addWidget(lengthLabel);
    panel->addWidget(edDrawsLen_);
    panel->addSpacing(8);
    panel->addWidget(deepLabel);
    panel->addWidget(edDeep_);
    panel->addSpacing(8);
    panel->addWidget(calc);
    panel->addStretch(1);

    lvList_ = new QTreeWidget(this);
    lvList_->setObjectName(QStringLiteral("lvList"));
    QStringList captions;
    for (const char* c : tessara::RepeatsColumns) captions << QString::fromUtf8(c);
    lvList_->setHeaderLabels(captions);
    lvList_->setRootIsDecorated(false);
    lvList_->setUniformRowHeights(true);
    lvList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvList_->header()->setStretchLastSection(true);
    // Only the four known columns get preset widths; the last one also stretches.
    for (int c = 0; c < 4; ++c) lvList_->header()->resizeSection(c, kColumnWidths[c]);

    crtGraph_ = new QChartView(this);
    crtGraph_->setObjectName(QStringLiteral("crtGraph"));
    crtGraph_->setRenderHint(QPainter::Antialiasing);
    QChart* chart = crtGraph_->chart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    chart->legend()->setAlignment(Qt::AlignBottom);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("splitterRepeats"));
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(lvList_);
    splitter_->addWidget(crtGraph_);
    // Extra height goes to the list, and the graph keeps its size.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panel);
    layout->addWidget(splitter_, 1);

    // State is loaded only after every widget it restores exists.
    LoadState();
}

TFormRepeats::~TFormRepeats() { SaveState(); }

void TFormRepeats::LoadState() {
    int graphHeight = kDefaultGraphHeight;
    try {
        const LayoutState layout(view_.Path(), kSection);
        layout.RestoreGeometry(this);
        layout.RestoreColumns(lvList_);
        // If reading throws partway through, values read before the failure are kept and the rest
        // keep their defaults.
        graphHeight = layout.ReadInteger("GraphHeight", kDefaultGraphHeight);
        edDrawsLen_->setValue(layout.ReadInteger("DrawsLength", tessara::RepeatsDefaultLength));
        edDeep_->setValue(layout.ReadInteger("DrawsDeep", tessara::RepeatsDefaultDeep));
    } catch (const std::exception&) {
        // An unreadable file was reported at start-up; the window opens with
        // its defaults.
    }
    // The graph height is clamped to 50–4000 pixels, and the list gets the rest but never less
    // than 100. A 640-pixel window with a 250-pixel graph gives 390 and 250.
    graphHeight = std::clamp(graphHeight, 50, 4000);
    splitter_->setSizes({std::max(100, height() - graphHeight), graphHeight});
}

void TFormRepeats::SaveState() {
    try {
        LayoutState layout(view_.Path(), kSection);
        layout.StoreGeometry(this);
        layout.StoreColumns(lvList_);
        const QList<int> sizes = splitter_->sizes();
        // The graph height is stored only while the splitter has both panes and the graph has a
        // positive size.
        if (sizes.size() == 2 && sizes[1] > 0) layout.WriteInteger("GraphHeight", sizes[1]);
        layout.WriteInteger("DrawsLength", edDrawsLen_->value());
        layout.WriteInteger("DrawsDeep", edDeep_->value());
        layout.Save();
    } catch (const std::exception&) {
        // The window is going away; sizes that cannot be kept are not worth
        // a message.
    }
}

// Returns the dialog itself once it is visible or when it has no parent; otherwise returns its
// parent window.
QWidget* TFormRepeats::ProgressParent() {
    // The first analysis runs before the window is shown.
    return isVisible() || !parentWidget() ? this : parentWidget();
}

void TFormRepeats::Analyze() {
    tessara::BusyGuard busy(host_);
    // Both values are read once, before any progress window can process events.
    const int length = edDrawsLen_->value(), deep = edDeep_->value();
    {
        // The progress total is the number of draws actually examined: with a length of 500 over
        // 300 draws, it is 300.
        const int total = std::min<int>(length, static_cast<int>(draws_.size()));
        Progress progress(ProgressParent(), QString::fromUtf8(tessara::StatusCollectingStats),
                          total);
        // The callback ignores its second argument and reports only the steps done.
        analysis_ = tessara::AnalyzeRepeats(draws_, length, deep,
                                            [&](int done, int) { progress.Step(done); });
    }
    ShowList();
    ShowChart();
}

void TFormRepeats::ShowList() {
    // Updates are off while the tree is cleared and filled, so it repaints once.
    lvList_->setUpdatesEnabled(false);
    lvList_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(analysis_.Rows.size()));
    for (const tessara::TRepeatsRow& r : analysis_.Rows) {
        auto* item = new QTreeWidgetItem(
            QStringList{QString::number(r.DrawNo), QString::number(r.Matches),
                        QString::number(r.Repeats), QString::fromStdString(r.Draws)});
        // The first three columns hold numbers and are right-aligned.
        for (int c = 0; c < 3; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    lvList_->addTopLevelItems(items);
    lvList_->setUpdatesEnabled(true);
}

void TFormRepeats::ShowChart() {
    QChart* chart = crtGraph_->chart();
    // removeAllSeries deletes the old series. Removed axes are given back to the caller, so they
    // are deleted by hand.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    std::vector<tessara::TGraphSeries> series;
    {
        Progress progress(ProgressParent(), QString::fromUtf8(tessara::MsgRepeatsCharting),
                          static_cast<int>(analysis_.Rows.size()));
        series = tessara::RepeatsSeries(analysis_, [&](int done, int) { progress.Step(done); });
    }
    // With no series, the chart stays empty and has no axes.
    if (series.empty()) return;

    // One pass finds the x range and the top y over every point. top starts at 0, so the y axis
    // always includes 0.
    double x0 = 0, x1 = 0, top = 0;
    bool first = true;
    for (const tessara::TGraphSeries& s : series)
        for (const tessara::TGraphPoint& p : s.Points) {
            x0 = first ? p.X : std::min(x0, p.X);
            x1 = first ? p.X : std::max(x1, p.X);
            top = std::max(top, p.Y);
            first = false;
        }
    auto* xAxis = new QValueAxis;
    xAxis->setLabelFormat(QStringLiteral("%d"));
    // A single x value is widened by one: points all at x = 7 give a range of 7 to 8.
    xAxis->setRange(x0, x1 > x0 ? x1 : x0 + 1);
    auto* yAxis = new QValueAxis;
    yAxis->setLabelFormat(QStringLiteral("%d"));
    // y runs from 0 to top + 1, and applyNiceNumbers then rounds the ends.
    yAxis->setRange(0, top > 0 ? top + 1 : 1);
    yAxis->applyNiceNumbers();
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);

    for (const tessara::TGraphSeries& s : series) {
        // Filled before it joins the chart, so the chart draws it once.
        auto* line = new QLineSeries;
        line->setName(QString::fromStdString(s.Title));
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(s.Points.size()));
        for (const tessara::TGraphPoint& p : s.Points) points << QPointF(p.X, p.Y);
        line->replace(points);
        // The line and its markers get separate random colours on every chart.
        line->setColor(RandomColor());
        line->setPointsVisible(true);
        line->setMarkerSize(2);
        QImage marker(2, 2, QImage::Format_ARGB32);
        marker.fill(RandomColor());
        line->setLightMarker(marker);
        line->setPointLabelsVisible(false);
        chart->addSeries(line);
        // Axes are attached after addSeries, once the series belongs to the chart.
        line->attachAxis(xAxis);
        line->attachAxis(yAxis);
    }
}

bool TFormRepeats::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QSpinBox*>(watched);
    if (box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // For invalid text, Enter is swallowed without recalculating.
            if (box->hasAcceptableInput()) {
                // interpretText commits the typed text, which keyboard tracking being off would
                // otherwise delay until focus loss.
                box->interpretText();
                Analyze();
            }
            return true;  // Enter never closes the window
        }
    }
    return QDialog::eventFilter(watched, event);
}
