/*
 * Drives the main window end to end over a temporary data folder. init writes five fixture draws,
 * StartWindow builds the window with --data-dir pointing there, binds a Prompts recorder to its
 * host and runs the first InitTick, and cleanup tears the three owned objects down. Each slot then
 * reads the draw list's model, the status panels and the command table's actions, and checks the
 * draws file on disk after edits. One slot builds a bare Workspace and DrawsModel under
 * QAbstractItemModelTester, and the last runs the built executable as a separate process.
 */
#include "main/main_window.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "app/workspace.h"
#include "base/versions.h"
#include "draws/draws_model.h"
#include "draws/form_draw.h"
#include "gui_test_support.h"
#include "main/command_table.h"
#include "main/status_panels.h"
#include "model/draw_archive.h"
#include "model/files.h"
#include "model/game.h"
#include "test_support.h"

using namespace tessara;

namespace {

// Draws 101..105, oldest first; 104 keeps its numbers in drawn (unsorted) order.
TDrawsArray FixtureDraws() {
    // The third argument of each MakeDraw is the extra number that follows the six numbers in
    // every row text checked below.
    return {
        test::MakeDraw(101, {1, 2, 3, 4, 5, 6}, 0, "01 марта 2021"),
        test::MakeDraw(102, {7, 8, 9, 10, 11, 12}, 1, "04 марта 2021"),
        test::MakeDraw(103, {13, 14, 15, 16, 17, 18}, 2, "08 марта 2021"),
        test::MakeDraw(104, {33, 7, 41, 2, 18, 25}, 4, "11 марта 2021"),
        test::MakeDraw(105, {19, 20, 21, 22, 23, 24}, 5, "15 марта 2021"),
    };
}

// Defaults to the display role; the colour checks pass Qt::BackgroundRole instead.
QVariant Cell(const QAbstractItemModel* m, int row, int col, int role = Qt::DisplayRole) {
    return m->data(m->index(row, col), role);
}

// Joins every column's display text with single spaces, so draw 105 reads as its number, six
// numbers, the extra number, the sum of the six (19+20+21+22+23+24 = 129) and the date.
QString RowText(const QAbstractItemModel* m, int row) {
    QStringList cells;
    for (int c = 0; c < m->columnCount(); ++c) cells << Cell(m, row, c).toString();
    return cells.join(QLatin1Char(' '));
}

}  // namespace

// Each slot runs between init and cleanup, so every test starts from a fresh folder holding the
// five fixture draws and a newly loaded window.
class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void StartsWithTheArchiveNewestFirst();
    void OffsetMovesTheCurrentRowAndStatus();
    void SortedDrawsShowsSortedNumbersKeepsFile();
    void CommandRulesFollowSelectionAndBusy();
    void AddDrawThroughTheDialog();
    void DeleteSelectedAsksFirst();
    void EmptyFolderStartsEmpty();
    void DrawsModelIsConsistent();
    void HelpAndVersionPrintAndTouchNoFolder();

  private:
    void StartWindow(const std::string& dir);
    QTableView* List() const { return window_->findChild<QTableView*>("lvDraws"); }
    QAction* Action(const char* name) const { return window_->Commands().Action(name); }
    QString Panel(StatusPanels::Panel p) const { return window_->Panels().Text(p); }
    std::string DrawsFile() const { return dir_->File(DrawsFileName); }

    // Owns the temporary data folder; cleanup resets it last, so it outlives the window working in
    // it.
    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<MainWindow> window_;
    // Records each message box as "caption|text" in Seen and answers from Answers; it is bound to
    // one window's host, so it is rebuilt with every window.
    std::unique_ptr<test::Prompts> prompts_;
};

void MainWindowTest::init() {
    dir_ = std::make_unique<test::TempDir>();
    WriteDrawsFile(DrawsFile(), FixtureDraws());
    StartWindow(dir_->Path());
}

void MainWindowTest::cleanup() {
    // Window first, then the recorder bound to its host, then the folder the window works in.
    window_.reset();
    prompts_.reset();
    dir_.reset();
}

void MainWindowTest::StartWindow(const std::string& dir) {
    // The old window is destroyed before the new one is made, so only one window exists at a time.
    window_.reset();
    window_ = std::make_unique<MainWindow>(std::vector<std::string>{"--data-dir", dir});
    prompts_ = std::make_unique<test::Prompts>(window_->Host());
    // The window comes up with file commands disabled; only the first InitTick loads the archive
    // and reports Ready, after which DrawsAdd turns on.
    QVERIFY(window_->Created());
    // Nothing may touch the files before they are loaded.
    QVERIFY(!Action("DrawsAdd")->isEnabled());
    QCOMPARE(window_->InitTick(), InitOutcome::Ready);
    QVERIFY(Action("DrawsAdd")->isEnabled());
    // Start-up must show no message box; on failure the recorded texts are printed.
    QVERIFY2(prompts_->Seen.isEmpty(), qPrintable(prompts_->Seen.join('\n')));
}

void MainWindowTest::StartsWithTheArchiveNewestFirst() {
    QVERIFY(window_->windowTitle().endsWith(QStringLiteral(" версия ") +
                                            QString::fromStdString(tessara::ProgramVersion())));
    const QAbstractItemModel* m = List()->model();
    // All five fixture draws, newest first: row 0 is draw 105, row 4 is draw 101, and row 1 keeps
    // draw 104's drawn order with its sum 126.
    QCOMPARE(m->rowCount(), 5);
    QCOMPARE(RowText(m, 0), QStringLiteral("105 19 20 21 22 23 24 5 129 15 марта 2021"));
    QCOMPARE(RowText(m, 1), QStringLiteral("104 33 7 41 2 18 25 4 126 11 марта 2021"));
    QCOMPARE(RowText(m, 4), QStringLiteral("101 1 2 3 4 5 6 0 21 01 марта 2021"));
    QCOMPARE(m->headerData(DrawsModel::ColDate, Qt::Horizontal).toString(),
             QStringLiteral("Дата тиража"));

    QCOMPARE(Panel(StatusPanels::ArchiveSize), QStringLiteral("Архив тиражей: 5"));
    // The next draw is the newest number plus one, 105 + 1; with no offset it has no known result,
    // so its panel is empty.
    QCOMPARE(Panel(StatusPanels::NextDraw), QStringLiteral("Следующий тираж: 106"));
    QCOMPARE(Panel(StatusPanels::NextDrawResult), QString());
    // The offset can hide all draws but one: five draws give a maximum of 4.
    QCOMPARE(window_->findChild<QSpinBox*>("seDrawsOffset")->maximum(), 4);

    const auto* right = window_->findChild<QTabWidget*>("pcRight");
    // Every tab shows by default, the systems tab included.
    for (int i = 0; i < right->count(); ++i)
        QVERIFY2(right->isTabVisible(i), qPrintable(right->tabText(i)));
}

void MainWindowTest::OffsetMovesTheCurrentRowAndStatus() {
    // Setting the spin box is enough; the workspace's draw book follows it.
    window_->findChild<QSpinBox*>("seDrawsOffset")->setValue(2);
    QCOMPARE(window_->Work().DrawsBook().Offset(), 2);
    // Draw 103 is now the last known one; 104 is the next, already drawn.
    QCOMPARE(Panel(StatusPanels::NextDraw), QStringLiteral("Следующий тираж: 104"));
    QCOMPARE(Panel(StatusPanels::NextDrawResult), QStringLiteral("33;7;41;2;18;25"));

    const QAbstractItemModel* m = List()->model();
    // Row 2 of the newest-first list is draw 103, the last one left by the offset; its cells take
    // this colour while row 0 stays white.
    const QColor offsetRow(255, 170, 170);
    QCOMPARE(Cell(m, 2, DrawsModel::ColDrawNo, Qt::BackgroundRole).value<QColor>(), offsetRow);
    QCOMPARE(Cell(m, 2, DrawsModel::ColDate, Qt::BackgroundRole).value<QColor>(), offsetRow);
    QCOMPARE(Cell(m, 0, DrawsModel::ColDrawNo, Qt::BackgroundRole).value<QColor>(),
             QColor(Qt::white));
    // Number cells take the colour of their group.
    const TColor c = NumberGroupColor(33, window_->Work().Settings().ChannelSize());
    // Row 1, first number column, is draw 104's 33, the same value passed to NumberGroupColor.
    QCOMPARE(Cell(m, 1, DrawsModel::ColFirstNumber, Qt::BackgroundRole).value<QColor>(),
             QColor(c.r, c.g, c.b));

    // Without channel colours only the current row is painted.
    window_->Commands().Execute("ViewColorDraws");
    // ViewColorDraws toggles colouring off; row 0's number cell then has no background at all,
    // while row 2 keeps the offset colour.
    QVERIFY(!window_->Work().DrawsBook().Colored());
    QVERIFY(!Cell(m, 0, DrawsModel::ColFirstNumber, Qt::BackgroundRole).isValid());
    QCOMPARE(Cell(m, 2, DrawsModel::ColFirstNumber, Qt::BackgroundRole).value<QColor>(), offsetRow);
}

void MainWindowTest::SortedDrawsShowsSortedNumbersKeepsFile() {
    // The file bytes are captured to prove that sorting only changes what the list shows.
    const std::string before = ReadFileBytes(DrawsFile());
    QVERIFY(window_->Commands().Execute("DrawsSorted"));
    QVERIFY(Action("DrawsSorted")->isChecked());
    // Draw 104 now lists 2 7 18 25 33 41; the extra number, the sum 126 and the date are
    // unchanged.
    QCOMPARE(RowText(List()->model(), 1),
             QStringLiteral("104 2 7 18 25 33 41 4 126 11 марта 2021"));
    QCOMPARE(ReadFileBytes(DrawsFile()), before);

    // A second execution unchecks the toggle and restores the drawn order, with 33 back in the
    // first number column.
    QVERIFY(window_->Commands().Execute("DrawsSorted"));
    QVERIFY(!Action("DrawsSorted")->isChecked());
    QCOMPARE(Cell(List()->model(), 1, DrawsModel::ColFirstNumber).toInt(), 33);
}

void MainWindowTest::CommandRulesFollowSelectionAndBusy() {
    QAction* edit = Action("DrawsEdit");
    // With nothing selected, editing and deleting are off, while adding and exporting a non-empty
    // archive are on.
    QVERIFY(!edit->isEnabled());
    QVERIFY(!Action("DrawsDel")->isEnabled());
    QVERIFY(Action("DrawsAdd")->isEnabled());
    QVERIFY(Action("DrawsExport")->isEnabled());

    // Rules are evaluated when the program is idle, not on each click.
    List()->selectRow(1);
    QTRY_VERIFY(edit->isEnabled());
    QVERIFY(Action("DrawsDel")->isEnabled());
    QVERIFY(Action("DrawsInfo")->isEnabled());

    // While the host is busy the listed commands, ExitProgram included, turn off, and Execute
    // refuses to run a command, returning false.
    window_->Host().BeginBusy();
    QTRY_VERIFY(!Action("DrawsAdd")->isEnabled());
    QVERIFY(!edit->isEnabled());
    QVERIFY(!Action("ExitProgram")->isEnabled());
    QVERIFY(!window_->Commands().Execute("DrawsAdd"));
    window_->Host().EndBusy();
    // EndBusy restores them only at the next idle pass, hence another QTRY_VERIFY.
    QTRY_VERIFY(Action("DrawsAdd")->isEnabled());
}

void MainWindowTest::AddDrawThroughTheDialog() {
    QString caption;
    int proposed = 0;
    // The handler runs when the next TFormDraw opens modally inside Execute: it records the
    // caption and the proposed number, then types six numbers plus the extra one and accepts.
    test::OnNextModal<TFormDraw>([&](TFormDraw* form) {
        caption = form->windowTitle();
        proposed = form->findChild<QSpinBox*>("edDrawNumber")->value();
        form->findChild<QLineEdit*>("edDrawData")->setText("33;7;41;2;18;25;4");
        form->accept();
    });
    QVERIFY(window_->Commands().Execute("DrawsAdd"));
    QCOMPARE(caption, QStringLiteral("Введите данные следующего тиража"));
    // The proposed number is the newest draw plus one: 105 + 1 = 106.
    QCOMPARE(proposed, 106);

    QCOMPARE(List()->model()->rowCount(), 6);
    // The new draw shows first, with sum 33+7+41+2+18+25 = 126; the date part is not checked.
    QVERIFY(RowText(List()->model(), 0).startsWith(QStringLiteral("106 33 7 41 2 18 25 4 126 ")));
    QCOMPARE(Panel(StatusPanels::ArchiveSize), QStringLiteral("Архив тиражей: 6"));
    QCOMPARE(Panel(StatusPanels::NextDraw), QStringLiteral("Следующий тираж: 107"));
    // Six draws now allow an offset of at most 5.
    QCOMPARE(window_->findChild<QSpinBox*>("seDrawsOffset")->maximum(), 5);
    // The file holds one fixed-size record per draw, so six draws make exactly six records.
    QCOMPARE(ReadFileBytes(DrawsFile()).size(), 6 * sizeof(TDrawRecord));
}

void MainWindowTest::DeleteSelectedAsksFirst() {
    auto* list = List();
    // Rows 0 and 2: draws 105 and 103.
    list->selectionModel()->select(list->model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->selectionModel()->select(list->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Prompts record caption and text joined by '|'; DeleteRowsQuestion(2) supplies the text for
    // two rows.
    const QString question =
        QStringLiteral("Подтверждение|") + GuiHost::MessageText(DeleteRowsQuestion(2));

    // Answering No still runs the command, but deletes nothing and leaves the selection as it was.
    prompts_->Answers = {false};
    QVERIFY(window_->Commands().Execute("DrawsDel"));
    QCOMPARE(prompts_->Seen, QStringList{question});
    QCOMPARE(list->model()->rowCount(), 5);
    QVERIFY(list->selectionModel()->hasSelection());

    // Answering Yes shows the question a second time, removes both rows and clears the selection,
    // so draws 104 and 102 move up.
    prompts_->Answers = {true};
    QVERIFY(window_->Commands().Execute("DrawsDel"));
    QCOMPARE(prompts_->Seen.size(), 2);
    QCOMPARE(list->model()->rowCount(), 3);
    QVERIFY(!list->selectionModel()->hasSelection());
    QCOMPARE(Cell(list->model(), 0, 0).toInt(), 104);
    QCOMPARE(Cell(list->model(), 1, 0).toInt(), 102);
    QCOMPARE(Panel(StatusPanels::ArchiveSize), QStringLiteral("Архив тиражей: 3"));

    // The file is stored oldest first, so with 101, 102 and 104 left, the newest, 104, sits at
    // index 2.
    TDrawsArray saved;
    ReadDrawsFile(DrawsFile(), saved);
    QCOMPARE(saved.size(), size_t{3});
    QCOMPARE(saved[2].DrawNo, 104);
}

void MainWindowTest::EmptyFolderStartsEmpty() {
    test::TempDir empty;
    // Replaces the fixture window with one over a folder without a draws file; StartWindow still
    // expects Ready and no messages.
    StartWindow(empty.Path());
    QCOMPARE(List()->model()->rowCount(), 0);
    // Nothing was loaded, so the panels keep their initial texts.
    QCOMPARE(Panel(StatusPanels::ArchiveSize), QStringLiteral("Архив тиражей: 0"));
    QCOMPARE(Panel(StatusPanels::NextDraw), QStringLiteral("Следующий тираж: 0"));
    QCOMPARE(window_->findChild<QSpinBox*>("seDrawsOffset")->maximum(), 0);
    // An empty archive has nothing to export.
    QVERIFY(!Action("DrawsExport")->isEnabled());

    int proposed = 0;
    test::OnNextModal<TFormDraw>([&](TFormDraw* form) {
        proposed = form->findChild<QSpinBox*>("edDrawNumber")->value();
        form->reject();
    });
    QVERIFY(window_->Commands().Execute("DrawsAdd"));
    // Even with no draws the dialog proposes draw 1, though the panel above reads 0.
    QCOMPARE(proposed, 1);
    // Cancelling the dialog must not create the draws file.
    QVERIFY(!FileExists(empty.File(DrawsFileName)));
    // The window goes before the local folder it works in is destroyed at the end of this scope.
    window_.reset();
}

void MainWindowTest::DrawsModelIsConsistent() {
    // Its own workspace, so the tester sees every change from the first load.
    window_.reset();
    test::TempDir dir;
    WriteDrawsFile(dir.File(DrawsFileName), FixtureDraws());
    // A bare GuiHost with its own Prompts recorder answers the delete question below.
    GuiHost host;
    test::Prompts prompts(host);
    Workspace ws(host, dir.Path());
    DrawsModel model(ws.DrawsBook(), ws.Settings());
    // Attached before Load, the tester checks every signal the model emits from the first refresh
    // on and reports failures through QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    ws.DrawsBook().Load();
    // Refresh is called by hand after each change to the book; the model learns of nothing
    // otherwise, as the last check shows.
    model.Refresh(false);
    QCOMPARE(model.rowCount(), 5);
    // Adding 106 puts it at row 0 and pushes 101 to row 5.
    ws.DrawsBook().AddCommand(test::MakeDraw(106, {1, 2, 3, 4, 5, 7}));
    model.Refresh(true);
    QCOMPARE(model.data(model.index(0, 0)).toInt(), 106);
    QCOMPARE(model.data(model.index(5, 0)).toInt(), 101);
    prompts.Answers = {true};
    // DeleteCommand takes draw numbers, not rows, and asks first; the Yes answer lets it remove
    // both, leaving 4 rows.
    QVERIFY(ws.DrawsBook().DeleteCommand({106, 101}));
    model.Refresh(true);
    QCOMPARE(model.rowCount(), 4);
    // Rows past the archive's end read as empty until the model hears of it.
    ws.DrawsBook().Clear();
    QVERIFY(!model.data(model.index(0, 0)).isValid());
}

// Asking the program for its help or version prints and ends: no window,
// no data folder made or written, the program's own folder left alone.
void MainWindowTest::HelpAndVersionPrintAndTouchNoFolder() {
    // TESSARA_GUI_EXE names the program's path; the folder it lives in is listed before and after,
    // hidden entries included.
    const QString exe = QStringLiteral(TESSARA_GUI_EXE);
    const QDir exeDir = QFileInfo(exe).absoluteDir();
    const QStringList before =
        exeDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // A fresh temporary folder is the working directory, and named points at a sub-folder of it
    // that does not exist yet.
    test::TempDir cwd;
    const QString named = QString::fromStdString(cwd.File("new"));
    // Four argument lists: both help spellings, the version, and help combined with a data folder
    // that must not be created.
    for (const QStringList& args :
         {QStringList{"--help"}, QStringList{"-h"}, QStringList{"--version"},
          QStringList{"--data-dir", named, "--help"}}) {
        QProcess p;
        p.setWorkingDirectory(QString::fromStdString(cwd.Path()));
        p.start(exe, args);
        // Each run gets 20 seconds and must exit with code 0.
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Version output is exactly the program name, its version and a newline; every help form
        // starts with the usage line and mentions --data-dir.
        if (args.contains("--version"))
            QCOMPARE(out,
                     QStringLiteral("tessara %1\n").arg(QString::fromStdString(ProgramVersion())));
        else
            QVERIFY2(out.startsWith(QStringLiteral("Использование: tessara")) &&
                         out.contains("--data-dir"),
                     qPrintable(out));
    }
    // No run may add or remove anything beside the executable or in the working folder, so "new"
    // was never made.
    QCOMPARE(exeDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QVERIFY(QDir(QString::fromStdString(cwd.Path()))
                .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
