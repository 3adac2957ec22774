/*
 * Drives the export commands of a main window started on a temporary data folder that holds two
 * draws, running each one through the command table the way a menu choice would. init builds the
 * folder and the window anew for every test slot and cleanup tears them down, so no slot sees
 * export choices saved by an earlier one. AnswerDialog queues a handler for the next save dialog
 * before a command runs it modally, and the handler records in seenFolder_ the folder the dialog
 * opened in. prompts_ collects every message box the commands raise.
 */
#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "app/workspace.h"
#include "export/export_commands.h"
#include "export/export_file_dialog.h"
#include "export/export_progress.h"
#include "export/workspace_export.h"
#include "gui_test_support.h"
#include "main/command_table.h"
#include "model/draw_archive.h"
#include "model/files.h"
#include "test_support.h"
#include "xlsx_reader.h"

using namespace tessara;

class ExportGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void CommandsWithTheirCaptionsAndRules();
    void SavesThroughTheDialogAndKeepsItsChoices();
    void StopBreaksOffTheCombinationList();

  private:
    QAction* Action(const QString& name) const { return window_->Commands().Action(name); }
    // Accepts the next save dialog with a file name and the check box state.
    void AnswerDialog(const QString& name, bool open);

    // Held by pointer so cleanup can destroy it after the window, which keeps its files in this
    // folder.
    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<test::Prompts> prompts_;
    // Set by a dialog handler while the dialog is open inside Execute, and compared only after
    // Execute returns.
    QString seenFolder_;
};

void ExportGuiTest::init() {
    dir_ = std::make_unique<test::TempDir>();
    // Draws 101 and 102 give the draws export two rows, and the sheet check later expects 102 in
    // A3.
    WriteDrawsFile(dir_->File(DrawsFileName),
                   {test::MakeDraw(101, {1, 2, 3, 4, 5, 6}, 0, "01 марта 2021"),
                    test::MakeDraw(102, {7, 8, 9, 10, 11, 12}, 1, "04 марта 2021")});
    test::StartMainWindow(dir_->Path(), window_, prompts_);
}

void ExportGuiTest::cleanup() {
    // The window goes first: the prompt hook it holds points into prompts_, and it may still write
    // into dir_ as it closes.
    window_.reset();
    prompts_.reset();
    dir_.reset();
}

void ExportGuiTest::AnswerDialog(const QString& name, bool open) {
    test::OnNextModal<ExportFileDialog>([this, name, open](ExportFileDialog* d) {
        seenFolder_ = d->directory().absolutePath();
        d->OpenFileBox()->setChecked(open);
        d->selectFile(name);
        static_cast<QDialog*>(d)->accept();  // the file dialog's own accept checks the name
    });
}

void ExportGuiTest::CommandsWithTheirCaptionsAndRules() {
    const struct {
        const char* Name;
        const char* Caption;
        const char* Category;
        bool Enabled;  // two draws, the full list, no stakes and no rating
    } rows[] = {
        {"DrawsXlsExport", "Экспорт в Microsoft Excel", "Архив тиражей", true},
        {"CombsXlsExport", "Экспорт в Microsoft Excel", "Комбинации", true},
        {"StakesXlsExport", "Экспорт ставок в Microsoft Excel", "Ставки", false},
        {"RatingsXlsExport", "Экспорт рейтинга в Microsoft Excel", "Ставки", false},
        {"DrawsStatExportToExcel", "Экспорт статистики в Microsoft Excel", "Статистика", true},
        {"CardXlsExport", "Экспорт карты тиражей в Microsoft Excel", "Карта", true},
        {"LayoutXlsExport", "Экспорт схемы в Microsoft Excel", "Схема", true},
    };
    // Seven names against seven rows, so the loop below covers every export command.
    QCOMPARE(ExportCommands::Names().size(), 7);
    // Enabled states are recalculated only by Update, so it runs before the states are read.
    window_->Commands().Update();
    for (const auto& r : rows) {
        const QString name = QString::fromLatin1(r.Name);
        QVERIFY2(ExportCommands::Names().contains(name), r.Name);
        const CommandRow* row = window_->Commands().Row(name);
        QVERIFY2(row, r.Name);
        QCOMPARE(row->Caption, QString::fromUtf8(r.Caption));
        QCOMPARE(row->Category, QString::fromUtf8(r.Category));
        QVERIFY2(Action(name)->isEnabled() == r.Enabled, r.Name);
    }
    // Every one waits while the program is busy.
    {
        // Update runs again under the guard, because the actions change state only when the table
        // is updated.
        BusyGuard busy(window_->Host());
        window_->Commands().Update();
        for (const QString& name : ExportCommands::Names()) QVERIFY(!Action(name)->isEnabled());
    }
}

void ExportGuiTest::SavesThroughTheDialogAndKeepsItsChoices() {
    const std::string out = dir_->File("out");
    // mkpath creates the target folder first, so the dialog can select a file inside it.
    QVERIFY(QDir().mkpath(QString::fromStdString(out)));
    // The first export starts in the data folder.
    AnswerDialog(QString::fromStdString(out + "/Тиражи"), false);
    QVERIFY(window_->Commands().Execute(QStringLiteral("DrawsXlsExport")));
    // No export has stored a folder yet, so the dialog opens in the data folder itself.
    QCOMPARE(seenFolder_, QString::fromStdString(dir_->Path()));
    // An empty Seen shows the export raised no message box, and the join prints any that did
    // appear.
    QVERIFY2(prompts_->Seen.isEmpty(), qPrintable(prompts_->Seen.join('\n')));
    // The suffix is added; the sheet is the draws list.
    const test::XlsxFile file(out + "/Тиражи.xlsx");
    QCOMPARE(QString::fromStdString(file.SheetAt(0).Text("A1")), QStringLiteral("Архив тиражей"));
    // A3 holds 102, the later of the two draws written in init.
    QCOMPARE(QString::fromStdString(file.SheetAt(0).Text("A3")), QStringLiteral("102"));
    // Read back from the data folder's view state: the chosen folder and the cleared box were both
    // stored by the export.
    const TExportParams saved = LoadExportParams(window_->Work().View(), window_->Work().DataDir());
    QCOMPARE(saved.Folder, out);
    QVERIFY(!saved.OpenFile);

    // The next one starts where the last one saved, with the box as left.
    test::OnNextModal<ExportFileDialog>([this](ExportFileDialog* d) {
        seenFolder_ = d->directory().absolutePath();
        QVERIFY(!d->OpenFile());
        d->reject();
    });
    window_->Commands().Execute(QStringLiteral("CardXlsExport"));
    QCOMPARE(seenFolder_, QString::fromStdString(out));
    QVERIFY(!FileExists(out + "/Карта.xlsx"));
}

void ExportGuiTest::StopBreaksOffTheCombinationList() {
    // Over a million combinations keep the export running long enough for its progress dialog to
    // be stopped.
    QVERIFY(window_->Work().List().Count() > 1000000);
    AnswerDialog(QString::fromStdString(dir_->File("c.xlsx")), false);
    // Queued after AnswerDialog, so the save dialog is answered first and then the progress
    // dialog's Stop button is clicked.
    test::OnNextModal<ExportProgress>([](ExportProgress* p) { p->StopButton()->click(); });
    QVERIFY(window_->Commands().Execute(QStringLiteral("CombsXlsExport")));
    QCOMPARE(prompts_->Seen,
             QStringList{QStringLiteral("Информация|Экспорт прерван, файл не сохранен.")});
    // After the stop, neither the target file nor the temporary file beside it is left behind.
    QVERIFY(!FileExists(dir_->File("c.xlsx")));
    QVERIFY(!FileExists(dir_->File("c.xlsx.tmp~")));
}

QTEST_MAIN(ExportGuiTest)
#include "export_gui_test.moc"
