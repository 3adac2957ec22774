/*
 * Shows how likely the chosen rows' results are under random play, without blocking the window
 * while the simulations run. The constructor lays out a status line, a progress bar, a table and a
 * chart, then starts one worker std::thread that runs TLuckTest::JudgeAll over its own copies of
 * the config and rows. The worker reports each finished row through RowDone and the end of the run
 * through AllDone. Both signals reach ShowProgress and ShowResults on the dialog's thread.
 * ShowResults fills the table and selects its first row, which calls ShowChart. Stop, called from
 * the destructor, raises cancel_ and joins the worker, so the thread never outlives the dialog it
 * points into.
 */
#include "ratings/form_luck.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPen>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "model/format.h"

namespace {

// Number of bars asked of LuckHistogram for every chart.
constexpr int kBins = 40;
// Upper limit in pixels for the name column once the columns are sized to their contents.
constexpr int kNameWidth = 320;

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// total_ is read from rows in the initializer list, before the worker's lambda moves rows away, so
// the progress range and texts keep the full count.
TFormLuck::TFormLuck(const tessara::TConfigData& config, std::vector<tessara::TLuckRow> rows,
                     QWidget* parent)
    : QDialog(parent), total_(rows.size()) {
    setObjectName(QStringLiteral("TFormLuck"));
    setWindowTitle(QStringLiteral("Удача или закономерность"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // Wide enough for the whole table where the screen allows it.
    const QRect avail =
        parent && parent->screen() ? parent->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    // Keeps a 40-pixel margin inside the available screen area. For example, 1366x768 available
    // gives min(1400, 1326) by min(800, 728), so 1326x728. With no parent screen, the 1280x800
    // fallback gives 1240x760.
    resize(std::min(1400, avail.width() - 40), std::min(800, avail.height() - 40));

    lbStatus_ = new QLabel(this);
    lbStatus_->setObjectName(QStringLiteral("lbLuckStatus"));
    lbStatus_->setWordWrap(true);
    pbLuck_ = new QProgressBar(this);
    pbLuck_->setObjectName(QStringLiteral("pbLuck"));
    // The bar's range is the row count, so the done count carried by RowDone can be set as its
    // value directly.
    pbLuck_->setRange(0, static_cast<int>(total_));

    const auto& captions = tessara::LuckColumnCaptions();
    sgLuck_ = new QTableWidget(0, static_cast<int>(captions.size()), this);
    sgLuck_->setObjectName(QStringLiteral("sgLuck"));
    QStringList headers;
    for (const std::string& c : captions) headers << Q(c);
    sgLuck_->setHorizontalHeaderLabels(headers);
    sgLuck_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgLuck_->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgLuck_->setSelectionMode(QAbstractItemView::SingleSelection);
    sgLuck_->verticalHeader()->setVisible(false);
    sgLuck_->setWordWrap(false);
    sgLuck_->horizontalHeader()->setStretchLastSection(true);
    // The chart follows the current row. When the current cell is cleared, the row argument is -1,
    // and ShowChart then leaves the chart empty.
    connect(sgLuck_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { ShowChart(row); });

    // Created without a parent; the QChartView built next takes ownership of it.
    chart_ = new QChart;
    chart_->setObjectName(QStringLiteral("chLuck"));
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chartView_ = new QChartView(chart_, this);
    chartView_->setObjectName(QStringLiteral("chvLuck"));
    chartView_->setRenderHint(QPainter::Antialiasing);

    // The chosen row's verdict in words, above its chart.
    lbVerdict_ = new QLabel(this);
    lbVerdict_->setObjectName(QStringLiteral("lbLuckVerdict"));
    lbVerdict_->setWordWrap(true);
    QFont bold = lbVerdict_->font();
    bold.setBold(true);
    lbVerdict_->setFont(bold);
    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(lbVerdict_);
    lowerLayout->addWidget(chartView_, 1);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(sgLuck_);
    split->addWidget(lower);
    split->setChildrenCollapsible(false);
    sgLuck_->setMinimumHeight(120);
    chartView_->setMinimumHeight(220);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    // Splits the height set by resize above in the same 2:3 ratio as the stretch factors. For
    // example, a height of 760 gives 304 for the table and 456 for the chart.
    split->setSizes({height() * 2 / 5, height() * 3 / 5});

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbStatus_);
    layout->addWidget(pbLuck_);
    layout->addWidget(split, 1);
    layout->addWidget(buttons);

    // Queued connections because the signals are emitted on the worker thread. The slots therefore
    // run on the dialog's thread, where touching the widgets is allowed.
    connect(this, &TFormLuck::RowDone, this, &TFormLuck::ShowProgress, Qt::QueuedConnection);
    connect(this, &TFormLuck::AllDone, this, &TFormLuck::ShowResults, Qt::QueuedConnection);
    // Shows "0 of N" before the first row is done.
    ShowProgress(0);

    // The work owns copies of all it reads; the window only takes the results
    // when the worker says it is done.
    worker_ = std::thread([this, config, rows = std::move(rows)] {
        tessara::TLuckTest test(config);
        test.SetKeepSimulated(true);
        // Hands the test the same flag that Stop raises.
        test.SetCancel(&cancel_);
        auto results =
            test.JudgeAll(rows, [this](size_t done) { emit RowDone(static_cast<int>(done)); });
        // After cancellation the partial results are dropped, and neither results_ nor AllDone is
        // touched.
        if (cancel_) return;
        // results_ is written only here, before AllDone is emitted. The dialog reads it only after
        // ShowResults has joined the worker.
        results_ = std::move(results);
        emit AllDone();
    });
}

// Joining here must happen before the members the worker uses are destroyed.
TFormLuck::~TFormLuck() { Stop(); }

// Also waits when the worker has already finished; joinable stays true until a join, including the
// one in ShowResults.
void TFormLuck::Stop() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

void TFormLuck::ShowProgress(int done) {
    // Ignores progress that is still queued once the results are on screen.
    if (finished_) return;
    lbStatus_->setText(
        QStringLiteral("Моделирование случайной игры: %1 из %2 строк (%3 розыгрышей на строку)...")
            .arg(done)
            .arg(total_)
            .arg(tessara::LuckDefaultSims));
    pbLuck_->setValue(done);
}

void TFormLuck::ShowResults() {
    // AllDone is the worker's last act, so this join returns as soon as its thread ends. After the
    // join, results_ is complete.
    if (worker_.joinable()) worker_.join();
    finished_ = true;
    pbLuck_->hide();
    lbStatus_->setText(QStringLiteral(
        "p — доля случайных игр тем же числом ставок на те же тиражи, сыгравших не хуже; "
        "p (Холм) учитывает, что строк много. Ожидаемый профит зависит только от количества чисел "
        "в "
        "ставках, а не от того, какие числа выбраны."));
    // The same decimal separator is used for the table texts and, later, for the verdict.
    const char sep = tessara::DecimalSeparator();
    sgLuck_->setRowCount(static_cast<int>(results_.size()));
    for (size_t i = 0; i < results_.size(); ++i) {
        const auto texts = tessara::LuckRowTexts(results_[i], sep);
        for (size_t c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(Q(texts[c]));
            // The first and last columns stay left-aligned; the ones between hold numbers and are
            // right-aligned. With 10 texts, columns 1 to 8 are aligned right.
            if (c > 0 && c + 1 < texts.size())
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            sgLuck_->setItem(static_cast<int>(i), static_cast<int>(c), item);
        }
    }
    sgLuck_->resizeColumnsToContents();
    // Notes of scenario lines are long: the name column keeps to a readable
    // width and shows the whole text in its tooltip.
    sgLuck_->setColumnWidth(0, std::min(sgLuck_->columnWidth(0), kNameWidth));
    for (int i = 0; i < sgLuck_->rowCount(); ++i)
        if (auto* item = sgLuck_->item(i, 0)) item->setToolTip(item->text());
    // Making the first cell current emits currentCellChanged, which draws that row's chart.
    if (!results_.empty()) sgLuck_->setCurrentCell(0, 0);
}

void TFormLuck::ShowChart(int row) {
    // removeAxis returns ownership of the axis to the caller, so each axis is deleted here.
    // removeAllSeries deletes the series itself.
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
    chart_->removeAllSeries();
    lbVerdict_->clear();
    // Any row outside results_, including -1, leaves the chart and the verdict empty.
    if (row < 0 || static_cast<size_t>(row) >= results_.size()) return;
    const tessara::TLuckResult& r = results_[static_cast<size_t>(row)];
    // The title is cut with an ellipsis to the view width minus 40, and never to less than 200
    // pixels.
    chart_->setTitle(fontMetrics().elidedText(Q(r.Name), Qt::ElideRight,
                                              std::max(200, chartView_->width() - 40)));
    // A row that could not be judged shows only its message and has no chart.
    if (!r.Judged()) {
        lbVerdict_->setText(Q(r.Message));
        return;
    }
    const char sep = tessara::DecimalSeparator();
    QString verdict = Q(tessara::LuckSentence(r.P, r.Sims, sep));
    // Upper-cases the first letter, because the sentence starts the label.
    verdict[0] = verdict[0].toUpper();
    // With more than one row, adds the p that allows for the number of rows, taken from the ninth
    // text of that row's table texts.
    if (results_.size() > 1)
        verdict += QStringLiteral("; с учетом числа строк (%1) — p = %2")
                       .arg(results_.size())
                       .arg(Q(tessara::LuckRowTexts(r, sep)[8]));
    lbVerdict_->setText(verdict + QLatin1Char('.'));

    const auto bins = tessara::LuckHistogram(r, kBins);
    // Bars as one outline over the axis.
    auto* upper = new QLineSeries;
    double top = 0;
    for (const tessara::TLuckBin& b : bins) {
        upper->append(b.Left, 0);
        upper->append(b.Left, b.Share);
        upper->append(b.Right, b.Share);
        upper->append(b.Right, 0);
        top = std::max(top, b.Share);
    }
    auto* area = new QAreaSeries(upper);
    // Parenting the line to the area deletes it together with the area.
    upper->setParent(area);
    area->setName(QStringLiteral("Случайная игра, % розыгрышей"));
    area->setColor(QColor(120, 160, 220));
    area->setBorderColor(QColor(40, 80, 160));
    // Observed is a scaled money amount; dividing by MoneyScale puts it on the same profit axis as
    // the bins.
    const double observed = static_cast<double>(r.Observed) / tessara::MoneyScale;
    auto* mark = new QLineSeries;
    mark->setName(QStringLiteral("Фактический профит"));
    mark->append(observed, 0);
    // A vertical line from 0 to the highest bar. It falls back to height 1 when no bar has a
    // share.
    mark->append(observed, top > 0 ? top : 1);
    QPen pen(QColor(200, 0, 0));
    pen.setWidth(3);
    mark->setPen(pen);
    chart_->addSeries(area);
    chart_->addSeries(mark);

    auto* axisX = new QValueAxis;
    auto* axisY = new QValueAxis;
    axisX->setTitleText(QStringLiteral("Профит"));
    axisY->setTitleText(QStringLiteral("%"));
    axisX->setLabelFormat(QStringLiteral("%.0f"));
    axisY->setLabelFormat(QStringLiteral("%.1f"));
    // The x range covers all bins and the observed profit, with 5% padding on each side. For
    // example, bins from -100 to 300 and an observed profit of 400 give lo -100, hi 400 and pad
    // 25, so the range is -125 to 425.
    double lo = bins.empty() ? observed : bins.front().Left,
           hi = bins.empty() ? observed : bins.back().Right;
    lo = std::min(lo, observed);
    hi = std::max(hi, observed);
    // When the range collapses to one point, a fixed pad of 1 keeps it non-empty.
    const double pad = hi > lo ? (hi - lo) * 0.05 : 1;
    axisX->setRange(lo - pad, hi + pad);
    axisY->setRange(0, (top > 0 ? top : 1) * 1.1);
    axisX->applyNiceNumbers();
    axisY->applyNiceNumbers();
    chart_->addAxis(axisX, Qt::AlignBottom);
    chart_->addAxis(axisY, Qt::AlignLeft);
    // Both series share both axes, so the mark lines up with the bars.
    for (QAbstractSeries* s : chart_->series()) {
        s->attachAxis(axisX);
        s->attachAxis(axisY);
    }
}
