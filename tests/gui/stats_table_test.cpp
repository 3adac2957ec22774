/*
 * Drives the main window's draws-statistics tab with Qt Test and checks what it shows against
 * ComputeValueTable, run directly on the same workspace inputs. init writes a draws file into a
 * fresh temporary data folder, starts MainWindow on it with --data-dir, waits until InitTick
 * reports Ready, and shows the window. cleanup tears things down in the order window, prompts,
 * folder, so the window closes before its data is deleted. The tests cover the header texts,
 * alignment, sorting by header clicks, F7 and Ctrl+F7 filtering from selected rows, recomputation
 * when the inputs change, the full-set columns with the chart's second line, and the model's own
 * consistency. Each check reads a column as a string list, either from the view's model or from an
 * expected table, so both sides compare with QCOMPARE.
 */
#include <QAbstractItemModelTester>
#include <QAction>
#include <QChart>
#include <QComboBox>
#include <QHeaderView>
#include <QLineSeries>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <cmath>
#include <memory>
#include <set>

#include "app/workspace.h"
#include "base/ini_file.h"
#include "gui_test_support.h"
#include "main/command_table.h"
#include "main/main_window.h"
#include "main/status_panels.h"
#include "model/draw_archive.h"
#include "model/game.h"
#include "stats/filter.h"
#include "stats/form_filters.h"
#include "stats/prefetch.h"
#include "stats/stat_chart.h"
#include "stats/value_table.h"
#include "stats/value_table_model.h"
#include "test_support.h"

using namespace tessara;

namespace {

// Every number occurs in this many of the 5,245,786 combinations.
constexpr int32_t kNumberShare = 749398;

// Reads the display text of one column in the model's current row order, so after a sort it
// follows the sorted rows.
QStringList Column(const QAbstractItemModel* m, int column) {
    QStringList texts;
    for (int r = 0; r < m->rowCount(); ++r) texts << m->index(r, column).data().toString();
    return texts;
}

// Takes the same column from a computed table by indexing each row's Cells; column must be below
// the cell count of every row.
QStringList Column(const TValueTable& t, int column) {
    QStringList texts;
    for (const TValueTableRow& row : t.Rows)
        texts << QString::fromStdString(row.Cells[static_cast<size_t>(column)]);
    return texts;
}

// Adds the first BallsInDraw numbers of a combination, which reproduces the value the SUMS
// statistic groups it under.
int SumOfSix(const TCombination& c) {
    int sum = 0;
    for (int k = 0; k < BallsInDraw; ++k) sum += c[k];
    return sum;
}

}  // namespace

class StatsTableTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void NumbersTableShowsTheCoreTexts();
    void HeaderClicksSortTheTable();
    void SelectedRowsFilterTheCombinationList();
    void TableFollowsItsInputsWhileVisible();
    void FullSetComparisonAndIdealLine();
    void ModelIsConsistent();

  private:
    Workspace& Work() const { return window_->Work(); }
    // The index found for a statistic code is both the item data stored in the stat combo box and
    // the method argument to ComputeValueTable.
    int Method(const char* code) const { return Work().Stats().FindMethod(code); }
    QTableView* Table() const { return window_->findChild<QTableView*>("lvDrawsStat"); }
    // The static_cast assumes the view's model is the ValueTableModel itself, with no proxy model
    // in between.
    const ValueTableModel* Model() const {
        return static_cast<const ValueTableModel*>(Table()->model());
    }
    QComboBox* StatBox() const { return window_->findChild<QComboBox*>("cbDrawsStat"); }
    QTabWidget* RightTabs() const { return window_->findChild<QTabWidget*>("pcRight"); }
    QList<QAbstractSeries*> Series() const {
        return window_->findChild<StatChart*>("chDrawsStat")->chart()->series();
    }
    // Selects by item data, then checks that the combo box took it; if findData returns -1, the
    // selection is cleared and the compare fails.
    void SelectMethod(const char* code) {
        StatBox()->setCurrentIndex(StatBox()->findData(Method(code)));
        QCOMPARE(StatBox()->currentData().toInt(), Method(code));
    }
    // The table the core computes for the tab's current inputs.
    TValueTable Expected(const char* code, int length, bool prefetch = false) {
        // The options copy the tab's own inputs, namely the draws book offset and the configured
        // coefficients. The result therefore matches the view only when it is computed after the
        // view has recomputed.
        TValueTableOptions o;
        o.SampleLength = length;
        o.Offset = Work().DrawsBook().Offset();
        o.Prefetch = prefetch;
        o.Coefs = Work().Settings().Config().Coefs;
        return ComputeValueTable(Work().StatSource(), Method(code), o);
    }

    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<test::Prompts> prompts_;
};

void StatsTableTest::init() {
    dir_ = std::make_unique<test::TempDir>();
    // The counting test later expects 30 draws in all at the default length, so this file sets the
    // size of every sample used here.
    WriteDrawsFile(dir_->File(DrawsFileName), test::MakeDraws(101, 130));
    window_ = std::make_unique<MainWindow>(std::vector<std::string>{"--data-dir", dir_->Path()});
    prompts_ = std::make_unique<test::Prompts>(window_->Host());
    // Start-up must finish with Ready so that the first statistic is already computed before any
    // test reads the table.
    QCOMPARE(window_->InitTick(), InitOutcome::Ready);
    window_->show();
    // Waiting for exposure gives the header real geometry for mouse clicks. It also makes the
    // statistics tab visible, and the tab only recomputes while visible.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void StatsTableTest::cleanup() {
    window_.reset();
    prompts_.reset();
    dir_.reset();
}

void StatsTableTest::NumbersTableShowsTheCoreTexts() {
    // The start-up computed the first statistic, the numbers, over the default length.
    QCOMPARE(StatBox()->currentData().toInt(), Method("NUMS"));
    // A length of 1000 is more than the draws on file, so the expected table covers the whole
    // history.
    const TValueTable expected = Expected("NUMS", 1000);
    // There is one row per number, so the chart below has the same 42 points.
    QCOMPARE(Model()->rowCount(), 42);
    for (int c = 0; c < ValueColumnCount; ++c) {
        QCOMPARE(Model()->headerData(c, Qt::Horizontal).toString(),
                 QString::fromUtf8(ValueColumnCaption(c)));
        QCOMPARE(Column(Model(), c), Column(expected, c));
        // Without the full-set comparison its three columns are out of sight.
        QCOMPARE(Table()->horizontalHeader()->isSectionHidden(c), IsNormColumn(c));
    }
    // Only the horizontal part of the alignment flags is compared, because the role's value can
    // also carry vertical flags.
    const auto alignment = [this](int column) {
        return Model()->index(0, column).data(Qt::TextAlignmentRole).toInt() &
               Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(alignment(vcValue), int(Qt::AlignLeft));
    QCOMPARE(alignment(vcCount), int(Qt::AlignRight));
    QCOMPARE(alignment(vcLastDraw), int(Qt::AlignHCenter));

    // One line of the observed counts, a point per value.
    const QList<QAbstractSeries*> series = Series();
    QCOMPARE(series.size(), 1);
    QCOMPARE(series[0]->name(), QStringLiteral("Фактические данные"));
    QCOMPARE(static_cast<QLineSeries*>(series[0])->count(), 42);
}

void StatsTableTest::HeaderClicksSortTheTable() {
    QHeaderView* header = Table()->horizontalHeader();
    TValueTable expected = Expected("NUMS", 1000);
    // The view starts sorted on the count column, ascending, before any click.
    QCOMPARE(header->sortIndicatorSection(), int(vcCount));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

    // A first click sorts a column upwards, another click reverses it.
    struct Case {
        int Column;
        bool Descending;
    };
    // The first click on vcValue sorts ascending and the second descending; one click on vcDepth
    // then gives ascending. expected is re-sorted in place on each pass, so it carries the same
    // prior order into each sort as the model does.
    for (const Case c : {Case{vcValue, false}, Case{vcValue, true}, Case{vcDepth, false}}) {
        // Clicking 5 pixels inside the section's left edge, at mid-height, hits that section
        // rather than a neighbour or a resize handle.
        const QPoint at(header->sectionViewportPosition(c.Column) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        SortValueTable(expected, c.Column, c.Descending);
        QCOMPARE(Column(Model(), vcValue), Column(expected, vcValue));
    }

    // A new computation comes in the chosen order.
    QVERIFY(window_->Commands().Execute("DrawsStatCalc"));
    TValueTable fresh = Expected("NUMS", 1000);
    SortValueTable(fresh, vcDepth, false);
    QCOMPARE(Column(Model(), vcValue), Column(fresh, vcValue));
}

void StatsTableTest::SelectedRowsFilterTheCombinationList() {
    // Under SUMS each row's key holds a sum of six numbers in w[0], which is read below.
    SelectMethod("SUMS");
    QAction* include = window_->Commands().Action("StatFilter_Include");
    // Update re-evaluates action states; with no row selected, the include filter must be
    // disabled.
    window_->Commands().Update();
    QVERIFY(!include->isEnabled());

    // Two rows with their sums; F7 in the table keeps the combinations with them.
    std::set<int> sums;
    QStringList texts;
    // Rows 0 and 2 are added as whole rows. Their texts are gathered in that order and joined with
    // "; ", as the filter log records them.
    for (int row : {0, 2}) {
        Table()->selectionModel()->select(Model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sums.insert(Model()->Row(row).Row.Key.w[0]);
        texts << Model()->index(row, vcValue).data().toString();
    }
    window_->Commands().Update();
    QVERIFY(include->isEnabled());
    Table()->setFocus();
    // The full count is taken before filtering, to check both the include and the exclude result
    // against it.
    const int64_t total = Work().List().Count();
    QTest::keyClick(Table(), Qt::Key_F7);

    // Undo() gives the list saved before the last filter. The number of its combinations whose sum
    // is one of the selected ones predicts the filtered count.
    const TCombList& before = Work().List().Undo();
    QCOMPARE(before.Count(), total);
    int64_t kept = 0;
    for (int64_t i = 0; i < before.Count(); ++i) kept += sums.count(SumOfSix(before[i]));
    QVERIFY(kept > 0);
    QCOMPARE(Work().List().Count(), kept);
    QCOMPARE(window_->Panels().Text(StatusPanels::CombsCount),
             QStringLiteral("Комбинаций: %1").arg(kept));
    // The log entry must name the statistic as the combo box shows it, the selected values, the
    // count kept and the include icon.
    const TFilterLogEntry& entry = Work().List().Log().back();
    QCOMPARE(QString::fromStdString(entry.Caption), StatBox()->currentText());
    QCOMPARE(QString::fromStdString(entry.Value), texts.join(QStringLiteral("; ")));
    QCOMPARE(entry.Count, kept);
    QCOMPARE(entry.Icon, TLogIcon::Include);

    // Undo brings the whole list back; Ctrl+F7 then removes the same values.
    QVERIFY(window_->Commands().Execute("CombsUndo"));
    QCOMPARE(Work().List().Count(), total);
    QTest::keyClick(Table(), Qt::Key_F7, Qt::ControlModifier);
    QCOMPARE(Work().List().Count(), total - kept);
    QCOMPARE(Work().List().Log().back().Icon, TLogIcon::Exclude);
    QCOMPARE(QString::fromStdString(Work().List().Log().back().Value),
             texts.join(QStringLiteral("; ")));

    // Outside the table F7 still opens the favourites.
    bool opened = false;
    // OnNextModal catches the next TFormFilters dialog. F7 with focus on the draws table opens it
    // and leaves the list untouched.
    test::OnNextModal<TFormFilters>([&](TFormFilters*) { opened = true; });
    auto* draws = window_->findChild<QTableView*>("lvDraws");
    draws->setFocus();
    QTest::keyClick(draws, Qt::Key_F7);
    QVERIFY(opened);
    QCOMPARE(Work().List().Count(), total - kept);
}

void StatsTableTest::TableFollowsItsInputsWhileVisible() {
    // Every drawn ball is counted once, so a sample of n draws sums to n * BallsInDraw; for
    // example 10 draws give 10 * BallsInDraw.
    const auto counted = [this] {
        int sum = 0;
        for (const QString& text : Column(Model(), vcCount)) sum += text.toInt();
        return sum;
    };
    // Counts as shown when any vcFact cell is only digits. At offset 0 no draw follows the sample,
    // so no cell qualifies.
    const auto factShown = [this] {
        return !Column(Model(), vcFact)
                    .filter(QRegularExpression(QStringLiteral("^\\d+$")))
                    .isEmpty();
    };
    QCOMPARE(counted(), 30 * BallsInDraw);
    QVERIFY(!factShown());  // nothing follows the newest draw

    // Enter in the length box recomputes over that many draws.
    auto* length = window_->findChild<QSpinBox*>("edDrawsStatLen");
    // The text is replaced and confirmed with Return; the new length must also be saved as
    // DrawsStatLen in the view settings file.
    length->setFocus();
    length->selectAll();
    QTest::keyClicks(length, QStringLiteral("10"));
    QTest::keyClick(length, Qt::Key_Return);
    QCOMPARE(counted(), 10 * BallsInDraw);
    QCOMPARE(IniFile::Load(Work().View().Path()).ReadInteger(MainWindowSection, "DrawsStatLen", 0),
             10);

    // Looking back shows where each value came next.
    Work().DrawsBook().SetOffset(5);
    QCOMPARE(Column(Model(), vcFact), Column(Expected("NUMS", 10), vcFact));
    QVERIFY(factShown());

    // A hidden tab waits until it is shown again.
    RightTabs()->setCurrentIndex(1);
    const QStringList atFive = Column(Model(), vcLastDraw);
    Work().DrawsBook().SetOffset(12);
    QCOMPARE(Column(Model(), vcLastDraw), atFive);
    RightTabs()->setCurrentIndex(0);
    QCOMPARE(Column(Model(), vcLastDraw), Column(Expected("NUMS", 10), vcLastDraw));
}

void StatsTableTest::FullSetComparisonAndIdealLine() {
    // Present files are not built again, so stand-ins keep this quick: the
    // real counts for the numbers, a single value for every other statistic.
    for (int i = 0; i < Work().Stats().Count(); ++i) {
        // Only statistics with a norm get a prefetch file. NUMS gets a record for each number from
        // 1 to MaxNumber, and the others get a single record for value 1.
        if (!Work().Stats().HasNorm(i)) continue;
        TPrefetchData data;
        const bool numbers = i == Method("NUMS");
        for (int n = 1; n <= (numbers ? MaxNumber : 1); ++n)
            data.Records.push_back({MakeKey(static_cast<uint16_t>(n)), kNumberShare});
        // Setting MinCount equal to MaxCount gives every value the same full-set share,
        // kNumberShare.
        data.MinCount = data.MaxCount = kNumberShare;
        const std::string path = PrefetchFileName(Work().StatSource(), i);
        // The prefetch folder is created first, so the bytes can be written where PrefetchFileName
        // says.
        QVERIFY(QDir().mkpath(QFileInfo(QString::fromStdString(path)).path()));
        test::WriteBytes(path, PrefetchBytes(data));
    }
    QHeaderView* header = Table()->horizontalHeader();
    // The command toggles prefetch on; the three full-set columns then appear, each 80 pixels
    // wide.
    QVERIFY(window_->Commands().Execute("DrawsStatePrefetchsEnabled"));
    QVERIFY(Work().Settings().PrefetchsEnabled());
    QVERIFY(window_->Commands().Action("DrawsStatePrefetchsEnabled")->isChecked());
    for (int c : {vcNorm, vcDeviation, vcDeviationPercent}) {
        QVERIFY(!header->isSectionHidden(c));
        QCOMPARE(header->sectionSize(c), 80);
    }
    // Every number is equally frequent in the full set: the norm lies midway.
    const TValueTable expected = Expected("NUMS", 1000, true);
    QVERIFY(expected.HasPrefetch);
    QCOMPARE(Column(Model(), vcNorm), Column(expected, vcNorm));
    // With equal shares the first row's norm must lie within 0.5 of the midpoint of the observed
    // minimum and maximum counts. For example, min 3 and max 8 give 5.5, so the norm must be 5 or
    // 6.
    const double midway = (expected.Summary.MinCount + expected.Summary.MaxCount) / 2.0;
    QVERIFY(std::abs(Model()->index(0, vcNorm).data().toInt() - midway) <= 0.5);
    QCOMPARE(Series().size(), 2);
    QCOMPARE(Series()[1]->name(), QStringLiteral("Все возможные комбинации"));

    // The ideal line can be left out of the chart; the table stays as it was.
    QVERIFY(window_->Commands().Execute("DrawsStatShowTotalLine"));
    QCOMPARE(Series().size(), 1);
    QCOMPARE(Column(Model(), vcNorm), Column(expected, vcNorm));
    QVERIFY(
        !IniFile::Load(Work().View().Path()).ReadBool(MainWindowSection, "ShowTotalLine", true));

    // A second toggle turns prefetch off: vcNorm is hidden again and its cells read "-".
    QVERIFY(window_->Commands().Execute("DrawsStatePrefetchsEnabled"));
    QVERIFY(header->isSectionHidden(vcNorm));
    QCOMPARE(Model()->index(0, vcNorm).data().toString(), QStringLiteral("-"));
}

void StatsTableTest::ModelIsConsistent() {
    // The tester watches the model for the rest of the test and turns any broken invariant into a
    // QtTest failure.
    QAbstractItemModelTester tester(Table()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The selection stays on its value when the rows move.
    Table()->selectRow(3);
    const QString value = Model()->index(3, vcValue).data().toString();
    // Sorting by weight moves the rows; the one selected row must still be the one with the same
    // value.
    Table()->sortByColumn(vcWeight, Qt::DescendingOrder);
    const QModelIndexList selected = Table()->selectionModel()->selectedRows(vcValue);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected[0].data().toString(), value);

    SelectMethod("SUMS");
    QVERIFY(window_->Commands().Execute("DrawsStatCalc"));
    // With the draws cleared, DrawsStatCalc is disabled, and a forced refresh leaves the model
    // with no rows.
    Work().DrawsBook().Clear();
    window_->Commands().Update();
    QVERIFY(!window_->Commands().Action("DrawsStatCalc")->isEnabled());
    window_->RefreshViews(true);
    QCOMPARE(Model()->rowCount(), 0);
}

QTEST_MAIN(StatsTableTest)
#include "stats_table_test.moc"
