/*
 * Exercises the scenario tab of the main window with Qt Test. Each test gets a fresh window,
 * started over a temporary folder that holds a file of two draws, and fills the workspace's
 * scenario with script lines. It then drives the table, the command table, the line and filter
 * editors, and the forecast, test and stop commands. Dialogs are answered by callbacks that
 * test::OnNextModal registers before the command that opens them. Confirmation prompts take their
 * replies from prompts_->Answers in order and leave their texts in prompts_->Seen. Results are
 * read back from the table model, the status panels, the workspace and the scenario file on disk.
 */
#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "app/workspace.h"
#include "gui_test_support.h"
#include "main/command_table.h"
#include "main/main_window.h"
#include "model/draw_archive.h"
#include "model/files.h"
#include "ratings/form_luck.h"
#include "scenario/form_filter.h"
#include "scenario/form_script_line.h"
#include "scenario/form_test_count.h"
#include "scenario/scenario_model.h"
#include "scenario/scenario_tab.h"
#include "scenario/script_line.h"
#include "test_support.h"

using namespace tessara;

namespace {

// Builds a script line with only one of the seven filter slots filled and the others empty. filter
// counts from 1, so it must lie in 1..7; for example, Line("full", 7, text, "") puts text in
// filters[6]. The options and comment go to BuildScriptLine as given, in lower case or with
// padding, which lets tests check how the table normalises them.
std::string Line(const std::string& options, int filter, const std::string& text,
                 const std::string& comment) {
    std::array<std::string, 7> filters{};
    filters[static_cast<size_t>(filter - 1)] = text;
    return BuildScriptLine(options, filters, comment);
}

// Reads the display text of every column of one row, so a whole row can be compared in one
// QCOMPARE. A cell with no data comes back as an empty string.
QStringList RowCells(const QAbstractItemModel* m, int row) {
    QStringList cells;
    for (int c = 0; c < m->columnCount(); ++c) cells << m->data(m->index(row, c)).toString();
    return cells;
}

}  // namespace

// Each private slot is one test. Qt Test calls init before every one of them and cleanup after, so
// no window, folder or prompt state carries over from one test to the next.
class ScenarioGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void TableShowsNormalisedLines();
    void AddThroughTheLineEditorIsSaved();
    void DoubleClickEditsTheLine();
    void CommandsFollowTheSelection();
    void DeleteSelectedRows();
    void FilterEditorChecks_data();
    void FilterEditorChecks();
    void FilterEditorFillsAndWritesBack();
    void DoubleClickInAFilterFieldEditsThatFilter();
    void RunTestAndStopThroughTheCommands();
    void EveryButtonShowsInTheDefaultWindow();

  private:
    void SetLines(const std::vector<std::string>& lines);
    void SelectRows(std::initializer_list<int> rows);
    // These lookups search under window_ on every call, so they work only between init and
    // cleanup. An object name that is not found yields a null pointer.
    ScenarioTab* Tab() const { return window_->findChild<ScenarioTab*>(); }
    QTableView* List() const { return window_->findChild<QTableView*>("lvScript"); }
    QAction* Action(const char* name) const { return window_->Commands().Action(name); }
    const QComboBox* Methods() const { return window_->findChild<QComboBox*>("cbDrawsStat"); }
    Workspace& Work() const { return window_->Work(); }

    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<MainWindow> window_;
    // Filled by test::StartMainWindow together with window_. A test queues replies in Answers
    // before a command that asks a question, and reads the texts that were shown from Seen
    // afterwards.
    std::unique_ptr<test::Prompts> prompts_;
};

void ScenarioGuiTest::init() {
    dir_ = std::make_unique<test::TempDir>();
    // Draws 101 and 102 are written before the window starts, so the workspace opens with them
    // already in its archive.
    WriteDrawsFile(dir_->File(DrawsFileName), {test::MakeDraw(101, {1, 2, 3, 4, 5, 6}),
                                               test::MakeDraw(102, {7, 8, 9, 10, 11, 12})});
    test::StartMainWindow(dir_->Path(), window_, prompts_);
}

void ScenarioGuiTest::cleanup() {
    // The window goes first, then the prompts, and the folder the window works in is removed last.
    window_.reset();
    prompts_.reset();
    dir_.reset();
}

void ScenarioGuiTest::SetLines(const std::vector<std::string>& lines) {
    // Lines go straight into the workspace's scenario without going through the commands. The
    // selection is cleared afterwards, so each test picks its rows itself.
    for (const std::string& line : lines) Work().Scenario().AppendLine(line);
    Tab()->ClearSelection();
}

void ScenarioGuiTest::SelectRows(std::initializer_list<int> rows) {
    // Clearing first makes the call replace the selection rather than add to it; then whole rows
    // are selected in the given order. The command table is updated last, so the actions' enabled
    // states match the new selection before a test checks them.
    Tab()->ClearSelection();
    for (int r : rows)
        List()->selectionModel()->select(List()->model()->index(r, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window_->Commands().Update();
}

void ScenarioGuiTest::TableShowsNormalisedLines() {
    // The tester checks the model's indexes and signals for consistency for as long as it lives,
    // which is the whole test.
    QAbstractItemModelTester tester(Tab()->Model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(Tab()->Panel(0)->text(), QStringLiteral("Строк: 0"));
    // Four lines: one with options and filter 3, an empty one, one of blanks only, and one whose
    // filter 7 mixes valid, unknown and malformed parts.
    SetLines({Line("EXCL:5#ext#NEX", 3, "tsd#sums:10, 20#lmv:3", "  first "), "", "   ",
              Line("full", 7, "BMF2#NOSUCH:5#XYZ#sc:x#0,5:abc:2:1:0", "")});

    const QAbstractItemModel* m = List()->model();
    // Blank lines stay as rows, so there are 4 rows, and the line-count panel follows.
    QCOMPARE(m->rowCount(), 4);
    QCOMPARE(Tab()->Panel(0)->text(), QStringLiteral("Строк: 4"));
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Комментарии"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Опции"));
    QCOMPARE(m->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Фильтр 7"));
    // Nine columns: comment, options, then filters 1..7 at columns 2..8, so filter 3 shows in
    // column 4. The comment is trimmed, the options are shown as words, and the filter text is
    // shown in its normalised form.
    QCOMPARE(RowCells(m, 0),
             (QStringList{"first", "Исключить 5 тиражей; Расширенная; Только новые ставки", "", "",
                          "TSD1#SUMS:10, 20#LMV:3#SF:0", "", "", "", ""}));
    // Separators, also one of blanks only, show nothing at all.
    QCOMPARE(RowCells(m, 1), QStringList(9, QString()));
    QCOMPARE(RowCells(m, 2), QStringList(9, QString()));
    // An unknown code keeps its word; the rest is normalised.
    QCOMPARE(RowCells(m, 3).mid(1),
             (QStringList{"Исходный список; Расширенная; Все создаваемые ставки", "", "", "", "",
                          "", "", "BMF2#NOSUCH:5#LNO:#SC:1#0.5:0:2:1:0"}));
}

void ScenarioGuiTest::AddThroughTheLineEditorIsSaved() {
    SetLines({Line("FULL:0#EXT", 1, "TSD1#SUMS:10#LMV:3#SF:1", "old")});
    // Sets the combination tab's exclusion count, which the editor for a new line takes as its
    // starting count (checked as 7 below).
    window_->findChild<QSpinBox*>("edCombsExclude")->setValue(7);
    QString title;
    // Registered before Execute, because the dialog is modal and the callback has to run while it
    // is open. title is captured inside and compared only after the dialog has closed.
    test::OnNextModal<TFormScriptLine>([&](TFormScriptLine* form) {
        title = form->windowTitle();
        // A new line starts empty, with the combination tab's count.
        QCOMPARE(form->findChild<QSpinBox*>("edStartCount")->value(), 7);
        QCOMPARE(form->findChild<QComboBox*>("cbStartCombs")->currentIndex(), 0);
        QCOMPARE(form->findChild<QComboBox*>("cbResultMode")->count(), 10);
        QVERIFY(form->findChild<QLineEdit*>("edFilter1")->text().isEmpty());
        QCOMPARE(form->focusWidget(), form->findChild<QLineEdit*>("edComment"));
        form->findChild<QComboBox*>("cbStartCombs")->setCurrentIndex(scExcl);
        form->findChild<QComboBox*>("cbResultMode")->setCurrentIndex(rmRand);
        form->findChild<QCheckBox*>("chClearStakes")->setChecked(true);
        // Texts are kept as typed, not normalised.
        form->findChild<QLineEdit*>("edFilter2")->setText("tsd#sums:10#lmv:3");
        form->findChild<QLineEdit*>("edComment")->setText("new one");
        form->accept();
    });
    // Execute returns only after the dialog closes, so the scenario can be checked straight after
    // it.
    QVERIFY(window_->Commands().Execute("ScriptAdd"));
    QCOMPARE(title, QStringLiteral("Создание новой строки"));

    // The options come from the chosen entries and the checkbox, then filter 1 is blank, filter 2
    // is exactly as typed, the remaining filters are blank, and the comment comes last.
    const std::string added = "EXCL:7#RAND#CLR| |tsd#sums:10#lmv:3| | | | | |new one";
    QCOMPARE(Work().Scenario().Lines().size(), size_t{2});
    QCOMPARE(Work().Scenario().Lines().back(), added);
    // The appended line becomes the selected row. The scenario file on disk already holds it, as
    // read back below.
    QCOMPARE(Tab()->SelectedRows(), std::vector<int>{1});
    const auto saved = ParseScenarioText(ReadFileBytes(dir_->File(CurrentScenarioFileName)));
    QCOMPARE(saved.back(), added);
}

void ScenarioGuiTest::DoubleClickEditsTheLine() {
    SetLines({"", Line("EXCL:5#LAST#NEX", 1, "tsd#sums:10, 20#lmv:3", "note")});
    // The window must be shown with the scenario tab current, so the table has a real geometry for
    // visualRect and the mouse events land on the cell.
    window_->findChild<QTabWidget*>("pcRight")->setCurrentWidget(Tab());
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Row 1, column 1 is the options cell of the second line; row 0 is a separator.
    const QRect cell = List()->visualRect(List()->model()->index(1, 1));
    test::OnNextModal<TFormScriptLine>([&](TFormScriptLine* form) {
        QCOMPARE(form->windowTitle(), QStringLiteral("Редактирование строки"));
        QCOMPARE(form->findChild<QComboBox*>("cbStartCombs")->currentIndex(), int{scExcl});
        QCOMPARE(form->findChild<QSpinBox*>("edStartCount")->value(), 5);
        QCOMPARE(form->findChild<QComboBox*>("cbResultMode")->currentIndex(), int{rmLast});
        QVERIFY(form->findChild<QCheckBox*>("chNewOnly")->isChecked());
        QVERIFY(!form->findChild<QCheckBox*>("chClearStakes")->isChecked());
        QCOMPARE(form->findChild<QLineEdit*>("edFilter1")->text(),
                 QStringLiteral("tsd#sums:10, 20#lmv:3"));
        form->findChild<QLineEdit*>("edComment")->setText("changed");
        form->accept();
    });
    // The double click selects the row first, then edits it.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, cell.center());
    // Only the comment changed; the options and filter 1 come back as they were.
    QCOMPARE(Work().Scenario().Lines()[1],
             "EXCL:5#LAST#NEX|tsd#sums:10, 20#lmv:3| | | | | | |changed");
    QCOMPARE(Tab()->SelectedRows(), std::vector<int>{1});
}

void ScenarioGuiTest::CommandsFollowTheSelection() {
    // With an empty scenario there is nothing to save, empty, clear, delete or edit, while adding
    // and opening stay available.
    for (const char* name : {"ScriptSave", "ScriptEmpty", "ScriptClr", "ScriptDel", "ScriptEdit"})
        QVERIFY2(!Action(name)->isEnabled(), name);
    QVERIFY(Action("ScriptAdd")->isEnabled());
    QVERIFY(Action("ScriptOpen")->isEnabled());

    const std::string a = Line("FULL:0#EXT", 1, "TSD1#SUMS:10#LMV:3#SF:1", "a");
    const std::string c = Line("FULL:0#EXT", 1, "TSD1#SUMS:20#LMV:3#SF:1", "c");
    SetLines({a, "", c});
    // Once lines exist, saving, appending a separator and clearing are enabled even with no row
    // selected.
    for (const char* name : {"ScriptSave", "ScriptEmpty", "ScriptClr"})
        QVERIFY2(Action(name)->isEnabled(), name);

    // A separator can be deleted but not edited or cloned.
    SelectRows({1});  // a separator
    QVERIFY(!Action("ScriptEdit")->isEnabled());
    QVERIFY(!Action("ScriptClone")->isEnabled());
    QVERIFY(Action("ScriptDel")->isEnabled());

    // Up is disabled and Down enabled, so row 0, the topmost of the two, is the one judged.
    // Because it holds a line, Edit and Clone are enabled.
    SelectRows({2, 0});  // the first selected row counts
    QVERIFY(Action("ScriptEdit")->isEnabled());
    QVERIFY(Action("ScriptClone")->isEnabled());
    QVERIFY(!Action("ScriptUp")->isEnabled());
    QVERIFY(Action("ScriptDown")->isEnabled());

    // Row 2 is the last line, so it can move up but not down.
    SelectRows({2});
    QVERIFY(!Action("ScriptDown")->isEnabled());
    QVERIFY(Action("ScriptUp")->isEnabled());

    // Moves the separator. Up from row 1 gives "", a, c with row 0 selected; two Downs then carry
    // it to row 2, giving a, c, "". Each time the selection follows the moved line.
    SelectRows({1});
    QVERIFY(window_->Commands().Execute("ScriptUp"));
    QCOMPARE(Work().Scenario().Lines(), (std::vector<std::string>{"", a, c}));
    QCOMPARE(Tab()->SelectedRows(), std::vector<int>{0});
    QVERIFY(window_->Commands().Execute("ScriptDown"));
    QVERIFY(window_->Commands().Execute("ScriptDown"));
    QCOMPARE(Work().Scenario().Lines(), (std::vector<std::string>{a, c, ""}));
    QCOMPARE(Tab()->SelectedRows(), std::vector<int>{2});

    // A clone is appended at the end; the original stays.
    SelectRows({1});
    // The clone dialog is accepted unchanged, so the copy equals c.
    test::OnNextModal<TFormScriptLine>([](TFormScriptLine* form) { form->accept(); });
    QVERIFY(window_->Commands().Execute("ScriptClone"));
    QCOMPARE(Work().Scenario().Lines(), (std::vector<std::string>{a, c, "", c}));
    QCOMPARE(Tab()->SelectedRows(), std::vector<int>{3});

    // A separator is appended after the clone and is selected as row 4.
    QVERIFY(window_->Commands().Execute("ScriptEmpty"));
    QCOMPARE(Work().Scenario().Lines().back(), "");
    QCOMPARE(Tab()->SelectedRows(), std::vector<int>{4});
}

void ScenarioGuiTest::DeleteSelectedRows() {
    SetLines({"1", "2", "3", "4", "5"});
    SelectRows({3, 1});
    // Replies are used in order: the first ScriptDel is answered no and deletes nothing, and the
    // second is answered yes.
    prompts_->Answers = {false, true};
    QVERIFY(window_->Commands().Execute("ScriptDel"));  // answered no
    QCOMPARE(Work().Scenario().Lines().size(), size_t{5});
    // Rows 3 and 1 hold "4" and "2", so "1", "3" and "5" remain. The prompt counts the 2 selected
    // rows.
    QVERIFY(window_->Commands().Execute("ScriptDel"));
    QCOMPARE(prompts_->Seen.last(),
             QStringLiteral("Подтверждение|Удалить все выделенные записи (всего будет удалено 2 "
                            "записи(ей))?"));
    const std::vector<std::string> left{"1", "3", "5"};
    QCOMPARE(Work().Scenario().Lines(), left);
    QCOMPARE(Tab()->Panel(0)->text(), QStringLiteral("Строк: 3"));
    // Nothing stays selected after the deletion, and the saved file already matches the remaining
    // lines.
    QVERIFY(Tab()->SelectedRows().empty());
    QCOMPARE(ParseScenarioText(ReadFileBytes(dir_->File(CurrentScenarioFileName))), left);
}

void ScenarioGuiTest::FilterEditorChecks_data() {
    // Each row sets the draws-length text, the level mode and list, multi-select and the stop
    // mode. It also names the widget expected to hold focus when the form refuses.
    QTest::addColumn<QString>("drawsLen");
    QTest::addColumn<int>("levelMode");
    QTest::addColumn<QString>("levelValue");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<int>("stopMode");
    QTest::addColumn<QString>("focus");  // empty: accepted

    const QString draws = QStringLiteral("edFilterDrawsLen");
    // Each bad draws-length text is refused with focus on that field. A data row needs a non-empty
    // name, so the empty text is named "empty".
    for (const char* bad : {"0", "", "abc", "10-1;2"})
        QTest::newRow(*bad ? bad : "empty") << bad << 0 << "" << false << 0 << draws;
    // A list of two lengths is accepted.
    QTest::newRow("0, 5") << "0, 5" << 0 << "" << false << 0 << "";
    // Level mode 1 needs a level list. Without one the level field takes focus; with "1-3;1" the
    // form accepts.
    QTest::newRow("no level list") << "10" << 1 << "" << false << 0 << "edFilterLevelValue";
    QTest::newRow("level list") << "10" << 1 << "1-3;1" << false << 0 << "";
    // With multi-select on, stop mode 1 is refused with focus on the stop-mode box, while stop
    // mode 0 is accepted.
    QTest::newRow("multi, stop by combinations")
        << "10" << 0 << "" << true << 1 << "cbFilterStopMode";
    QTest::newRow("multi, all rows") << "10" << 0 << "" << true << 0 << "";
}

void ScenarioGuiTest::FilterEditorChecks() {
    QFETCH(QString, drawsLen);
    QFETCH(int, levelMode);
    QFETCH(QString, levelValue);
    QFETCH(bool, multi);
    QFETCH(int, stopMode);
    QFETCH(QString, focus);

    // The form is built directly and never shown. accept() runs its checks, and the result and
    // focus are read from the form afterwards.
    TFormFilter form(Work(), Methods());
    form.findChild<QLineEdit*>("edFilterDrawsLen")->setText(drawsLen);
    form.findChild<QComboBox*>("cbFilterLevelMode")->setCurrentIndex(levelMode);
    form.findChild<QLineEdit*>("edFilterLevelValue")->setText(levelValue);
    form.findChild<QCheckBox*>("chFilterMultiSelect")->setChecked(multi);
    form.findChild<QComboBox*>("cbFilterStopMode")->setCurrentIndex(stopMode);
    form.accept();
    // Acceptance means no prompt at all. Refusal means exactly one error prompt and focus on the
    // named field.
    if (focus.isEmpty()) {
        QCOMPARE(form.result(), int{QDialog::Accepted});
        QVERIFY(prompts_->Seen.isEmpty());
    } else {
        QCOMPARE(form.result(), int{QDialog::Rejected});
        QCOMPARE(prompts_->Seen.size(), 1);
        QVERIFY(prompts_->Seen[0].startsWith(QStringLiteral("Ошибка|")));
        QCOMPARE(form.focusWidget()->objectName(), focus);
    }
}

void ScenarioGuiTest::FilterEditorFillsAndWritesBack() {
    const TCDLCoefs global = Work().Settings().Config().Coefs;
    // Non-zero globals let the checks below tell coefficients copied from the settings apart from
    // the zeros of a new filter.
    QVERIFY(global.Deviation != 0 || global.Level != 0);  // tells them from zeros

    // Reads count, deviation and level, in that order.
    const auto coefs = [](const TFormFilter& form) {
        return QList<double>{form.findChild<QDoubleSpinBox*>("edFilterCoefCount")->value(),
                             form.findChild<QDoubleSpinBox*>("edFilterCoefDeviation")->value(),
                             form.findChild<QDoubleSpinBox*>("edFilterCoefLevel")->value()};
    };
    {  // a new filter: the statistics tab's choices, zero coefficients
        TFormFilter form(Work(), Methods());
        // An empty text parses to a new filter. Its type follows the statistics tab's method box,
        // its draws length is 1000 and its sort order is entry 1.
        form.SetItem(ParseFilterItem("", Work().Stats()));
        QCOMPARE(form.findChild<QComboBox*>("cbFilterType")->currentData(),
                 Methods()->currentData());
        QCOMPARE(form.findChild<QLineEdit*>("edFilterDrawsLen")->text(), QStringLiteral("1000"));
        QCOMPARE(form.findChild<QComboBox*>("cbFilterSortOrder")->currentIndex(), 1);
        QCOMPARE(coefs(form), (QList<double>{0, 0, 0}));
        QVERIFY(!form.findChild<QCheckBox*>("chFilterCDLOverride")->isEnabled());
    }
    {  // no override: the global coefficients, the box usable on a "Вес" mode
        TFormFilter form(Work(), Methods());
        // A WMV level mode with no override shows the global coefficients. The override box is
        // enabled, but the count field stays disabled until the box is checked.
        form.SetItem(ParseFilterItem("TSD1#SUMS:10#WMV:3#SF:1", Work().Stats()));
        QCOMPARE(coefs(form), (QList<double>{global.Count, global.Deviation, global.Level}));
        QVERIFY(form.findChild<QCheckBox*>("chFilterCDLOverride")->isEnabled());
        QVERIFY(!form.findChild<QDoubleSpinBox*>("edFilterCoefCount")->isEnabled());
        form.findChild<QCheckBox*>("chFilterCDLOverride")->setChecked(true);
        QVERIFY(form.findChild<QDoubleSpinBox*>("edFilterCoefCount")->isEnabled());
        QVERIFY(form.findChild<QCheckBox*>("chFilterCoefAbs")->isEnabled());
        // Switching the level mode to entry 1 disables both the override box and the count field
        // again.
        form.findChild<QComboBox*>("cbFilterLevelMode")->setCurrentIndex(1);
        QVERIFY(!form.findChild<QCheckBox*>("chFilterCDLOverride")->isEnabled());
        QVERIFY(!form.findChild<QDoubleSpinBox*>("edFilterCoefCount")->isEnabled());
    }
    {  // every field survives a round trip
        // A text that sets every field must format back to exactly itself after passing through
        // SetItem and Item.
        const std::string text = "BMF2#SUMS:10, 20#WDV:1-5;2#SP:7#0.5:2:-3.25:1:0";
        TFormFilter form(Work(), Methods());
        form.SetItem(ParseFilterItem(text, Work().Stats()));
        QCOMPARE(FormatFilterItem(form.Item()), text);
    }
}

void ScenarioGuiTest::DoubleClickInAFilterFieldEditsThatFilter() {
    // The line editor is built directly and never shown, and only filter 6 is filled.
    TFormScriptLine form(Work(), Methods());
    form.SetLine(0, Line("FULL:0#EXT", 6, "tsd#sums:10#lmv:3", ""));
    QString shown;
    // The filter editor opened by the double click should show that field's draws length, 10. The
    // test changes it to 20 and accepts.
    test::OnNextModal<TFormFilter>([&](TFormFilter* filter) {
        shown = filter->findChild<QLineEdit*>("edFilterDrawsLen")->text();
        filter->findChild<QLineEdit*>("edFilterDrawsLen")->setText("20");
        filter->accept();
    });
    auto* field = form.findChild<QLineEdit*>("edFilter6");
    QTest::mouseDClick(field, Qt::LeftButton);
    QCOMPARE(shown, QStringLiteral("10"));
    // The field receives the edited filter in normalised form, and no other filter field is
    // touched.
    QCOMPARE(field->text(), QStringLiteral("TSD1#SUMS:20#LMV:3#SF:1"));
    for (const char* other : {"edFilter1", "edFilter5", "edFilter7"})
        QVERIFY(form.findChild<QLineEdit*>(other)->text().isEmpty());
}

void ScenarioGuiTest::RunTestAndStopThroughTheCommands() {
    // Draws 103..110 are pushed straight into the archive, giving ten draws in all.
    for (int no = 103; no <= 110; ++no)
        Work().DrawsBook().Archive().Draws().push_back(
            test::MakeDraw(no, {no - 100, 10, 20, 30, 40, 41}));
    // One line with no filters.
    SetLines({"FULL:0#FIRST| | | | | | | |"});
    window_->Commands().Update();
    QVERIFY(Action("ScriptRun")->isEnabled());
    QVERIFY(!Action("ScriptStop")->isEnabled());

    QVERIFY(window_->Commands().Execute(QStringLiteral("ScriptRun")));
    // The forecast makes one stake.
    QCOMPARE(Work().Stakes().Count(), int64_t(1));
    // A forecast's stakes wait for their draw: nothing to judge against chance.
    window_->Commands().Update();
    // That stake waits for a draw, so the luck test stays disabled.
    QVERIFY(!Action("ScriptTestLuck")->isEnabled());
    QCOMPARE(Tab()->Panel(3)->text(), QStringLiteral("Ставок: 1"));
    QCOMPARE(Tab()->Panel(4)->text(), QStringLiteral("Сценарий завершен!"));

    // A test of five cycles, stopped by the command in the middle of cycle 2.
    test::OnNextModal<TFormTestCnt>([](TFormTestCnt* form) {
        // With ten draws in the archive the cycle count is capped at 9; the test asks for 5.
        QCOMPARE(form->findChild<QSpinBox*>("edTestCount")->maximum(), 9);
        form->findChild<QSpinBox*>("edTestCount")->setValue(5);
        form->accept();
    });
    // The single yes answers the stop confirmation.
    prompts_->Answers = {true};
    bool lockedWhileRunning = false;
    QTimer clicker;
    clicker.setInterval(1);
    connect(&clicker, &QTimer::timeout, this, [&] {
        if (Tab()->Panel(1)->text() != QStringLiteral("Цикл: 2") ||
            Tab()->Panel(2)->text() != QStringLiteral("Строка: 1"))
            return;
        const auto* left = window_->findChild<QTabWidget*>("pcLeft");
        // Records, at the moment of stopping, whether the script list and the first two left tabs
        // are disabled.
        lockedWhileRunning =
            !List()->isEnabled() && !left->isTabEnabled(0) && !left->isTabEnabled(1);
        QVERIFY(window_->Commands().Execute(QStringLiteral("ScriptStop")));
        // The timer is stopped here, so the stop command runs only once.
        clicker.stop();
    });
    clicker.start();
    QVERIFY(window_->Commands().Execute(QStringLiteral("ScriptTest")));
    QVERIFY(lockedWhileRunning);
    QVERIFY(
        prompts_->Seen.contains(QStringLiteral("Подтверждение|Остановить выполнение сценария?")));
    // After the stop the draws book is left at offset 4, and the scenario reports itself finished.
    QCOMPARE(Work().DrawsBook().Offset(), 4);
    QCOMPARE(Tab()->Panel(4)->text(), QStringLiteral("Сценарий завершен!"));
    QVERIFY(List()->isEnabled());
    window_->Commands().Update();
    // Once stopped, Stop is disabled and Run is available again.
    QVERIFY(!Action("ScriptStop")->isEnabled());
    QVERIFY(Action("ScriptRun")->isEnabled());

    // The stakes of the test against chance: the test as a whole first.
    QVERIFY(Action("ScriptTestLuck")->isEnabled());
    QVERIFY(window_->Commands().Execute(QStringLiteral("ScriptTestLuck")));
    TFormLuck* form = nullptr;
    // The luck form is not modal, so it is found among the visible top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TFormLuck*>(w); f && f->isVisible()) form = f;
    QVERIFY(form);
    // The form finishes its work after it is shown; the test waits up to 30 seconds for it.
    QTRY_VERIFY_WITH_TIMEOUT(form->Finished(), 30000);
    auto* table = form->findChild<QTableWidget*>("sgLuck");
    QVERIFY(table->rowCount() >= 2);
    // Row 0 of the table is the test as a whole; at least one more row follows it.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Тест целиком"));
    QVERIFY(form->Results()[0].Judged());
    form->close();
}

void ScenarioGuiTest::EveryButtonShowsInTheDefaultWindow() {
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    auto* right = window_->findChild<QTabWidget*>("pcRight");
    right->setCurrentWidget(Tab());
    // Lets the tab switch and the layout settle before any geometry is read.
    QCoreApplication::processEvents();
    const auto* panel = Tab()->findChild<QWidget*>("tbScript");
    QVERIFY(panel);
    // Nothing hides behind an overflow: every button lies whole inside the
    // panel, none over another, and the panel sits above the list.
    QList<QRect> placed;
    // Each command must have a visible button named "btn" plus the command name. The button must
    // lie inside the panel, overlap no button checked before it, and be bound to that command's
    // action.
    for (const char* name : {"ScriptOpen", "ScriptSave", "ScriptAdd", "ScriptEdit", "ScriptDel",
                             "ScriptUp", "ScriptDown", "ScriptRun", "ScriptTest", "ScriptStop"}) {
        const auto* button =
            panel->findChild<QToolButton*>(QStringLiteral("btn") + QLatin1String(name));
        QVERIFY2(button, name);
        QVERIFY2(button->isVisible(), name);
        QVERIFY2(panel->rect().contains(button->geometry()), name);
        for (const QRect& other : placed) QVERIFY2(!other.intersects(button->geometry()), name);
        placed << button->geometry();
        QCOMPARE(button->defaultAction(), Action(name));
    }
    QCOMPARE(panel->findChild<QToolButton*>("btnScriptRun")->text(), QStringLiteral("Прогноз"));
    QCOMPARE(panel->findChild<QToolButton*>("btnScriptTest")->text(), QStringLiteral("Тест"));
    QCOMPARE(panel->findChild<QToolButton*>("btnScriptStop")->text(), QStringLiteral("Стоп"));
    // The panel's bottom edge must lie above the list's top-left corner, mapped into the panel's
    // parent.
    QVERIFY(panel->geometry().bottom() < List()->mapTo(panel->parentWidget(), QPoint(0, 0)).y());

    // The forecast button runs the forecast.
    SetLines({"FULL:0#FIRST| | | | | | | |"});
    window_->Commands().Update();
    // A real mouse click on the button runs the forecast, which makes one stake.
    QTest::mouseClick(panel->findChild<QToolButton*>("btnScriptRun"), Qt::LeftButton);
    QCOMPARE(Work().Stakes().Count(), int64_t(1));
}

// QTEST_MAIN builds the application and runs the slots. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(ScenarioGuiTest)
#include "scenario_test.moc"
