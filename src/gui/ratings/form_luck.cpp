#include "ratings/form_luck.h"

#include <QChart>
#include <QChartView>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QAreaSeries>
#include <QPen>
#include <QProgressBar>
#include <QSplitter>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

#include "model/format.h"

namespace {

constexpr int kBins = 40;

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TFormLuck::TFormLuck(const tessara::TConfigData& config, std::vector<tessara::TLuckRow> rows,
                     QWidget* parent)
    : QDialog(parent), total_(rows.size()) {
    setObjectName(QStringLiteral("TFormLuck"));
    setWindowTitle(QStringLiteral("Удача или закономерность"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1000, 640);

    lbStatus_ = new QLabel(this);
    lbStatus_->setObjectName(QStringLiteral("lbLuckStatus"));
    lbStatus_->setWordWrap(true);
    pbLuck_ = new QProgressBar(this);
    pbLuck_->setObjectName(QStringLiteral("pbLuck"));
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
    sgLuck_->horizontalHeader()->setStretchLastSection(true);
    connect(sgLuck_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { ShowChart(row); });

    chart_ = new QChart;
    chart_->setObjectName(QStringLiteral("chLuck"));
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chartView_ = new QChartView(chart_, this);
    chartView_->setObjectName(QStringLiteral("chvLuck"));
    chartView_->setRenderHint(QPainter::Antialiasing);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(sgLuck_);
    split->addWidget(chartView_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbStatus_);
    layout->addWidget(pbLuck_);
    layout->addWidget(split, 1);
    layout->addWidget(buttons);

    connect(this, &TFormLuck::RowDone, this, &TFormLuck::ShowProgress, Qt::QueuedConnection);
    connect(this, &TFormLuck::AllDone, this, &TFormLuck::ShowResults, Qt::QueuedConnection);
    ShowProgress(0);

    // The work owns copies of all it reads; the window only takes the results
    // when the worker says it is done.
    worker_ = std::thread([this, config, rows = std::move(rows)] {
        tessara::TLuckTest test(config);
        test.SetKeepSimulated(true);
        test.SetCancel(&cancel_);
        auto results = test.JudgeAll(rows, [this](size_t done) { emit RowDone(static_cast<int>(done)); });
        if (cancel_) return;
        results_ = std::move(results);
        emit AllDone();
    });
}

TFormLuck::~TFormLuck() { Stop(); }

void TFormLuck::Stop() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

void TFormLuck::ShowProgress(int done) {
    if (finished_) return;
    lbStatus_->setText(QStringLiteral("Моделирование случайной игры: %1 из %2 строк (%3 розыгрышей на строку)...")
                           .arg(done)
                           .arg(total_)
                           .arg(tessara::LuckDefaultSims));
    pbLuck_->setValue(done);
}

void TFormLuck::ShowResults() {
    if (worker_.joinable()) worker_.join();
    finished_ = true;
    pbLuck_->hide();
    lbStatus_->setText(QStringLiteral(
        "p — доля случайных игр тем же числом ставок на те же тиражи, сыгравших не хуже; "
        "p (Холм) учитывает, что строк много. Ожидаемый профит зависит только от количества чисел в "
        "ставках, а не от того, какие числа выбраны."));
    const char sep = tessara::DecimalSeparator();
    sgLuck_->setRowCount(static_cast<int>(results_.size()));
    for (size_t i = 0; i < results_.size(); ++i) {
        const auto texts = tessara::LuckRowTexts(results_[i], sep);
        for (size_t c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(Q(texts[c]));
            if (c > 0 && c + 1 < texts.size()) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            sgLuck_->setItem(static_cast<int>(i), static_cast<int>(c), item);
        }
    }
    sgLuck_->resizeColumnsToContents();
    if (!results_.empty()) sgLuck_->setCurrentCell(0, 0);
}

void TFormLuck::ShowChart(int row) {
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
    chart_->removeAllSeries();
    if (row < 0 || static_cast<size_t>(row) >= results_.size()) return;
    const tessara::TLuckResult& r = results_[static_cast<size_t>(row)];
    chart_->setTitle(Q(r.Name));
    if (!r.Judged()) return;

    const auto bins = tessara::LuckHistogram(r, kBins);
    auto* upper = new QLineSeries;
    double top = 0;
    for (const tessara::TLuckBin& b : bins) {
        upper->append(b.Profit, b.Share);
        top = std::max(top, b.Share);
    }
    auto* area = new QAreaSeries(upper);
    upper->setParent(area);
    area->setName(QStringLiteral("Случайная игра, % розыгрышей"));
    area->setColor(QColor(120, 160, 220));
    area->setBorderColor(QColor(40, 80, 160));
    const double observed = static_cast<double>(r.Observed) / tessara::MoneyScale;
    auto* mark = new QLineSeries;
    mark->setName(QStringLiteral("Фактический профит"));
    mark->append(observed, 0);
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
    axisX->setLabelFormat(QStringLiteral("%g"));
    axisY->setLabelFormat(QStringLiteral("%g"));
    double lo = bins.empty() ? observed : bins.front().Profit, hi = bins.empty() ? observed : bins.back().Profit;
    lo = std::min(lo, observed);
    hi = std::max(hi, observed);
    const double pad = hi > lo ? (hi - lo) * 0.05 : 1;
    axisX->setRange(lo - pad, hi + pad);
    axisY->setRange(0, (top > 0 ? top : 1) * 1.1);
    chart_->addAxis(axisX, Qt::AlignBottom);
    chart_->addAxis(axisY, Qt::AlignLeft);
    for (QAbstractSeries* s : chart_->series()) {
        s->attachAxis(axisX);
        s->attachAxis(axisY);
    }
}
