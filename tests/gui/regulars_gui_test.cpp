/*
 * Exercises the regular-stake rules through the main window over four draws, 101 to 104. Rules are
 * added through the TFormTable dialog, driven by test::OnNextModal handlers that fill and accept
 * it; stakes come from TFormStake, a test over several draws from TFormTestCnt, and graphs open in
 * TFormGraph, whose series SeriesOf reduces to "name:count" strings. Checks read the rule,
 * combination and rating tables, the workspace's stake file and the rules file on disk. The
 * screenshot slot runs only when TESSARA_SCREENSHOTS names a folder.
 */
#include <QAbstractItemModelTester>
#include <QAction>
#include <QChart>
#include <QCheckBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "app/workspace.h"
#include "graph/form_graph.h"
#include "gui_test_support.h"
#include "main/command_table.h"
#include "main/main_window.h"
#include "model/draw_archive.h"
#include "model/files.h"
#include "regulars/form_table.h"
#include "regulars/regulars_model.h"
#include "scenario/form_test_count.h"
#include "stakes/form_stake.h"
#include "stakes/stake_graphs.h"
#include "test_support.h"

using namespace tessara;

namespace {

// Display text of every column of a row, kept as a list so tests can compare a slice with mid() or
// at().
QStringList RowTexts(const QAbstractItemModel* m, int row) {
    QStringList cells;
    for (int c = 0; c < m->columnCount(); ++c) cells << m->data(m->index(row, c)).toString();
    return cells;
}

// The titles and point counts of a graph window's series.
QStringList SeriesOf(TFormGraph* form) {
    QStringList out;
    // Each series is read as a QLineSeries to take its point count.
    for (QAbstractSeries* s : form->Chart()->series())
        out << QStringLiteral("%1:%2").arg(s->name()).arg(static_cast<QLineSeries*>(s)->count());
    return out;
}

}  // namespace

// init writes four draws and starts a window, so each slot begins from a fresh folder with no
// rules and no stakes.
class RegularsGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void AddFromTheSelectedCombinationAndFromTheDraw();
    void StakeByRuleAndTheTest();
    void HidingTheTabEmptiesTheList();
    void StakeGraphsOpenOrSayWhy();
    void Screenshots();

  private:
    Workspace& Work() { return window_->Work(); }
    QTableView* Tables() const { return window_->findChild<QTableView*>("lvTables"); }
    QTableView* Combs() const { return window_->findChild<QTableView*>("lvCombs"); }
    QTableView* Ratings() const { return window_->findChild<QTableView*>("lvRatings"); }
    QTabWidget* Right() const { return window_->findChild<QTabWidget*>("pcRight"); }
    bool Execute(const char* name) { return window_->Commands().Execute(name); }
    // Runs Update first, since command rules are otherwise applied only when the program is idle.
    bool Enabled(const char* name) {
        window_->Commands().Update();
        return window_->Commands().Action(name)->isEnabled();
    }
    // The add dialog filled and accepted.
    void AddRule(const QString& comment, int step, bool fromDraw);
    // Two rules, tested over three draws: six checked stakes.
    void MakeTestedStakes();

    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<test::Prompts> prompts_;
};

void RegularsGuiTest::init() {
    dir_ = std::make_unique<test::TempDir>();
    // Draw 104 keeps its numbers in drawn order.
    WriteDrawsFile(dir_->File(DrawsFileName), {test::MakeDraw(101, {1, 2, 3, 4, 5, 6}),
                                               test::MakeDraw(102, {8, 9, 10, 11, 12, 13}),
                                               test::MakeDraw(103, {20, 21, 22, 30, 31, 32}),
                                               test::MakeDraw(104, {7, 19, 3, 40, 22, 11})});
    test::StartMainWindow(dir_->Path(), window_, prompts_);
}

void RegularsGuiTest::cleanup() {
    window_.reset();
    prompts_.reset();
    dir_.reset();
}

void RegularsGuiTest::AddRule(const QString& comment, int step, bool fromDraw) {
    // The handler runs when TFormTable opens modally inside Execute, so the comment, the step and,
    // when fromDraw, the last-draw start are set before TablesAdd returns.
    test::OnNextModal<TFormTable>([&](TFormTable* form) {
        form->findChild<QLineEdit*>("edComment")->setText(comment);
        form->findChild<QSpinBox*>("edStep")->setValue(step);
        if (fromDraw) form->findChild<QRadioButton*>("rbUseLastDraw")->setChecked(true);
        form->accept();
    });
    QVERIFY(Execute("TablesAdd"));
}

void RegularsGuiTest::AddFromTheSelectedCombinationAndFromTheDraw() {
    QAbstractItemModelTester tester(Tables()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Row 1 of the full list is 1;2;3;4;5;7.
    Combs()->selectRow(1);
    bool checked = false;
    test::OnNextModal<TFormTable>([&](TFormTable* form) {
        // With one combination selected, the start field holds it and is editable, and the comment
        // has a default text.
        auto* field = form->findChild<QLineEdit*>("edCombStart");
        QCOMPARE(field->text(), QStringLiteral("1;2;3;4;5;7"));
        QVERIFY(field->isEnabled());
        QCOMPARE(form->findChild<QLineEdit*>("edComment")->text(),
                 QStringLiteral("Регулярная ставка"));
        // Choosing the last draw as start disables the field; choosing the own combination enables
        // it again.
        form->findChild<QRadioButton*>("rbUseLastDraw")->setChecked(true);
        QVERIFY(!field->isEnabled());
        form->findChild<QRadioButton*>("rbUseMyComb")->setChecked(true);
        // Five numbers are not a valid combination, so accept shows an error and keeps the dialog
        // open.
        field->setText(QStringLiteral("1;2;3;4;5"));
        form->accept();
        // Refused: the dialog stays with the focus on the field.
        QVERIFY(form->isVisible());
        QCOMPARE(prompts_->Seen.last(), QStringLiteral("Ошибка|Введена некорректная комбинация!"));
        // A valid start given unsorted; the rule later lists it sorted as 1;2;3;4;5;40.
        field->setText(QStringLiteral("40;2;3;4;5;1"));
        form->findChild<QSpinBox*>("edStep")->setValue(10);
        form->accept();
        QVERIFY(!form->isVisible());
        checked = true;
    });
    QVERIFY(Execute("TablesAdd"));
    // checked proves the handler ran to its end.
    QVERIFY(checked);

    // Several selected: the field stands for them and stays closed; the
    // comment is already taken.
    Combs()->selectionModel()->select(Combs()->model()->index(2, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    test::OnNextModal<TFormTable>([&](TFormTable* form) {
        auto* field = form->findChild<QLineEdit*>("edCombStart");
        QCOMPARE(field->text(), QStringLiteral("{...Выделенные комбинации...}"));
        QVERIFY(!field->isEnabled());
        form->accept();
        // The default comment is already taken by the first rule, so accept is refused with an
        // error until the comment changes.
        QVERIFY(form->isVisible());
        QVERIFY(prompts_->Seen.last().startsWith(
            QStringLiteral("Ошибка|Запись с таким комментарией уже присутствует в списке!")));
        form->findChild<QLineEdit*>("edComment")->setText(QStringLiteral("Пара"));
        form->accept();
    });
    QVERIFY(Execute("TablesAdd"));
    Combs()->clearSelection();
    AddRule(QStringLiteral("Тираж"), 1, true);

    // Columns as checked here: comment, start combination, step, current combination and a stake
    // count starting at 0.
    const QAbstractItemModel* m = Tables()->model();
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Стартовая комбинация"));
    QCOMPARE(m->rowCount(), 4);
    QCOMPARE(RowTexts(m, 0),
             (QStringList{"Регулярная ставка", "1;2;3;4;5;40", "10", "1;2;3;4;5;40", "0"}));
    // The two selected combinations became one rule each, named with the comment and their 1-based
    // row in the combinations list: rows 1 and 2 give (2) and (3).
    QCOMPARE(RowTexts(m, 1).at(0), QStringLiteral("Пара (2)"));
    QCOMPARE(RowTexts(m, 2), (QStringList{"Пара (3)", "1;2;3;4;5;8", "1", "1;2;3;4;5;8", "0"}));
    // The draw-based rule shows a start of six zeros and step 1.
    QCOMPARE(RowTexts(m, 3).mid(0, 3), (QStringList{"Тираж", "0;0;0;0;0;0", "1"}));
    // The rules file holds one fixed-size record per rule.
    QCOMPARE(ReadFileBytes(dir_->File(RegularsFileName)).size(), 4 * RegularRecordSize);
}

void RegularsGuiTest::StakeByRuleAndTheTest() {
    Combs()->selectRow(0);
    // Rule 0 starts at 1;2;3;4;5;6 with step 10; rule 1 starts from the last draw.
    AddRule(QStringLiteral("Шаг"), 10, false);
    Combs()->clearSelection();
    AddRule(QStringLiteral("Тираж"), 1, true);
    // Staking needs a current rule, and the fresh list has none.
    QVERIFY(!Enabled("TablesStakeAdd"));
    Tables()->setCurrentIndex(Tables()->model()->index(0, 0));
    QVERIFY(Enabled("TablesStakeAdd"));

    // Cancelled: the rule is as it was, nothing is staked.
    test::OnNextModal<TFormStake>([](TFormStake* form) { form->reject(); });
    QVERIFY(Execute("TablesStakeAdd"));
    QCOMPARE(RowTexts(Tables()->model(), 0).mid(3), (QStringList{"1;2;3;4;5;6", "0"}));
    QCOMPARE(Work().Stakes().Count(), 0);

    test::OnNextModal<TFormStake>([](TFormStake* form) {
        // The proposed stake is the current combination moved by the step: 1..6 plus 10 each gives
        // 11..16.
        QCOMPARE(form->findChild<QLineEdit*>("edStakeData")->text(),
                 QStringLiteral("11;12;13;14;15;16"));
        form->accept();
    });
    Tables()->setCurrentIndex(Tables()->model()->index(0, 0));
    QVERIFY(Execute("TablesStakeAdd"));
    // Accepting advances the rule to the staked combination and its count to 1; the stake is for
    // draw 105, the one after the newest.
    QCOMPARE(RowTexts(Tables()->model(), 0).mid(3), (QStringList{"11;12;13;14;15;16", "1"}));
    QCOMPARE(Work().Stakes().Count(), 1);
    QCOMPARE(Work().Stakes().File().Read(TStakeOrigin::Begin, 0).Draw, 105);

    // Both rules over three draws: the dialog offers at most the archive less one.
    Tables()->selectAll();
    test::OnNextModal<TFormTestCnt>([](TFormTestCnt* form) {
        auto* count = form->findChild<QSpinBox*>("edTestCount");
        // Four draws less one gives a maximum of 3.
        QCOMPARE(count->maximum(), 3);
        count->setValue(3);
        form->accept();
    });
    QVERIFY(Execute("TablesStakeTest"));
    // Seven stakes: the one made by hand plus two rules times three draws.
    QCOMPARE(Work().Stakes().Count(), 7);
    // The offset is back at 0 once the test is done.
    QCOMPARE(Work().DrawsBook().Offset(), 0);
    // Rule 0's count reaches 4 (1 + 3) and rule 1's reaches 3.
    QCOMPARE(RowTexts(Tables()->model(), 0).mid(3), (QStringList{"1;2;3;4;41;42", "4"}));
    QCOMPARE(RowTexts(Tables()->model(), 1).at(4), QStringLiteral("3"));
    // Checked at once, and in the rating under the rules' comments.
    QVERIFY(StakeIsChecked(Work().Stakes().File().Read(TStakeOrigin::End, -1)));
    // One rating row per rule.
    QCOMPARE(Ratings()->model()->rowCount(), 2);
}

void RegularsGuiTest::HidingTheTabEmptiesTheList() {
    Combs()->selectRow(0);
    AddRule(QStringLiteral("Шаг"), 10, false);
    // The tab index is taken once and reused after the restart below.
    const int page = Right()->indexOf(Tables()->parentWidget());
    QVERIFY(Right()->isTabVisible(page));
    // TabTables toggles the tab; hiding it empties the list and disables adding, but the rules
    // file keeps its one record.
    QVERIFY(Execute("TabTables"));
    QVERIFY(!Right()->isTabVisible(page));
    QCOMPARE(Tables()->model()->rowCount(), 0);
    QVERIFY(!Enabled("TablesAdd"));
    QCOMPARE(ReadFileBytes(dir_->File(RegularsFileName)).size(), RegularRecordSize);

    // The choice outlives the program.
    test::StartMainWindow(dir_->Path(), window_, prompts_);
    // The new window reads the hidden state back and still lists nothing.
    QVERIFY(!Right()->isTabVisible(Right()->indexOf(Tables()->parentWidget())));
    QCOMPARE(Tables()->model()->rowCount(), 0);
    // Showing the tab again makes it the current page and loads the one stored rule.
    QVERIFY(Execute("TabTables"));
    QVERIFY(Right()->isTabVisible(page));
    QCOMPARE(Right()->currentIndex(), page);
    QCOMPARE(Tables()->model()->rowCount(), 1);
}

void RegularsGuiTest::MakeTestedStakes() {
    Combs()->selectRow(0);
    AddRule(QStringLiteral("Шаг"), 10, false);
    Combs()->clearSelection();
    AddRule(QStringLiteral("Тираж"), 1, true);
    // Runs rules 0 and 1 over three draws directly on the workspace, without the count dialog.
    QVERIFY(Work().Regulars().Test(RegularsContext(Work()), 3, {0, 1}));
}

void RegularsGuiTest::StakeGraphsOpenOrSayWhy() {
    // Without stakes the profit graph is disabled; with only separators it says why.
    QVERIFY(!Enabled("StakesGraphDraws"));
    // With only separator records in the stake list, the graph command runs but shows the
    // MsgGraphNeedsDraws error as its only message.
    Work().Stakes().AppendSeparator();
    Work().Stakes().File().Append(MakeSeparatorStake());
    prompts_->Seen.clear();
    QVERIFY(Execute("StakesGraphDraws"));
    QCOMPARE(prompts_->Seen, QStringList{QStringLiteral("Ошибка|") + MsgGraphNeedsDraws});
    // Truncate empties the stake file before the real stakes are made.
    Work().Stakes().File().Truncate();

    MakeTestedStakes();
    QStringList seen;
    test::OnNextModal<TFormGraph>([&](TFormGraph* form) {
        seen << form->windowTitle() << SeriesOf(form);
        form->accept();
    });
    QVERIFY(Execute("StakesGraphDraws"));
    // The title, then three series of 3 points each.
    QCOMPARE(seen, (QStringList{"График суммарного профита ставок по тиражам",
                                "Суммарный профит ставок по тиражу:3", "Среднее значение:3",
                                "Накопленное значение:3"}));

    // The overlap graph also needs a selection in the rating.
    QVERIFY(!Enabled("StakesGraphOverlap"));
    Ratings()->selectAll();
    for (const char* name : {"StakesGraphOverlap", "StakesGraphProfits"}) {
        seen.clear();
        test::OnNextModal<TFormGraph>([&](TFormGraph* form) {
            seen << SeriesOf(form);
            form->accept();
        });
        QVERIFY(Execute(name));
        // Sorting makes the check independent of series order; each rule gives a series of 3
        // points named by its comment.
        seen.sort();
        QCOMPARE(seen, (QStringList{"Тираж:3", "Шаг:3"}));
    }
    // A double click on the rating opens the graph of its rows.
    seen.clear();
    test::OnNextModal<TFormGraph>([&](TFormGraph* form) {
        seen << form->windowTitle() << SeriesOf(form).first();
        form->accept();
    });
    // The signal is emitted directly, so no real click is needed.
    emit Ratings()->doubleClicked(Ratings()->model()->index(0, 0));
    QCOMPARE(seen, (QStringList{"График количества совпадений для выделенных строк рейтинга",
                                "Нормальные значения:7"}));
}

void RegularsGuiTest::Screenshots() {
    const QString out = qEnvironmentVariable("TESSARA_SCREENSHOTS");
    if (out.isEmpty()) QSKIP("set TESSARA_SCREENSHOTS=DIR to take the pictures");
    QDir().mkpath(out);
    // A ticket costs 5, two matches pay 10, three 25.
    TConfigData config = Work().Settings().Config();
    // Amounts are scaled by MoneyScale.
    config.Cost = 5 * MoneyScale;
    config.Profits = {{2, 10 * MoneyScale}, {3, 25 * MoneyScale}};
    Work().Settings().ApplyConfig(config);
    MakeTestedStakes();
    // Row 5 of the combinations list is the start of a rule with a negative step.
    Combs()->selectRow(5);
    AddRule(QStringLiteral("Минус пять"), -5, false);
    window_->resize(1400, 800);
    window_->show();
    // Waits until the window is on screen, so grab captures a painted window.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    Right()->setCurrentWidget(Tables()->parentWidget());
    Tables()->selectRow(1);
    // Pending events are processed so the tab switch and the selection are painted before the
    // grab.
    QCoreApplication::processEvents();
    QVERIFY(window_->grab().save(out + "/regulars_tab.png"));
    Ratings()->selectAll();
    for (const char* name :
         {"StakesGraphDraws", "StakesGraphOverlap", "StakesGraphProfits", "RatingsGraphOverlap"}) {
        test::OnNextModal<TFormGraph>([&](TFormGraph* form) {
            form->resize(900, 560);
            // The short wait lets the resized chart lay itself out before it is grabbed.
            QTest::qWait(200);
            form->grab().save(out + "/" + name + ".png");
            form->accept();
        });
        QVERIFY(Execute(name));
    }
}

QTEST_MAIN(RegularsGuiTest)
#include "regulars_gui_test.moc"
