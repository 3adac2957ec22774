/*
 * Registers seven Excel export commands in the command table and sends each one through one shared
 * save routine. Each handler gives Export a suggested file name, a lambda that builds the sheet,
 * and whether to show a progress window. Export asks for the target file and stores the chosen
 * folder and the open-after-save choice. Only then does it build the sheet and write it. Each
 * Enabled predicate checks the workspace data that its command would export. Names returns the
 * same seven command names that Register adds.
 */
#include "export/export_commands.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QSpinBox>
#include <QUrl>
#include <memory>

#include "app/workspace.h"
#include "export/export_file_dialog.h"
#include "export/export_progress.h"
#include "export/workspace_export.h"
#include "main/command_table.h"
#include "main/gui_texts.h"
#include "model/error.h"
#include "stats/stat_list.h"
#include "stats/statistics_tab.h"
#include "stats/value_table_model.h"
#include "views/layout_tab.h"
#include "views/number_views.h"

namespace {

// The caption of every save dialog that Export opens, whichever command started it.
const QString kDialogCaption = QString::fromUtf8(TextExcelExport);

// Turns a UTF-8 name into a suggested file name, for example "Карта" becomes "Карта.xlsx".
QString Xlsx(const char* name) { return QString::fromUtf8(name) + QStringLiteral(".xlsx"); }

}  // namespace

ExportCommands::ExportCommands(tessara::Workspace& ws, CommandTable& commands, StatisticsTab& stats,
                               NumberViews& views, QWidget* window)
    : ws_(ws), stats_(stats), views_(views), window_(window) {
    // The commands are registered as soon as the object exists. Every handler and predicate
    // captures this, so the object has to outlive any use of them by the command table.
    Register(commands);
}

QStringList ExportCommands::Names() {
    return {QStringLiteral("DrawsXlsExport"),         QStringLiteral("CombsXlsExport"),
            QStringLiteral("DrawsStatExportToExcel"), QStringLiteral("CardXlsExport"),
            QStringLiteral("LayoutXlsExport"),        QStringLiteral("StakesXlsExport"),
            QStringLiteral("RatingsXlsExport")};
}

void ExportCommands::Register(CommandTable& commands) {
    // Shared by the draw archive, card and layout commands, which need at least one archive draw.
    const auto hasDraws = [this] { return !ws_.DrawsBook().Archive().Empty(); };
    commands.Add({.Name = QStringLiteral("DrawsXlsExport"),
                  .Caption = QString::fromUtf8(TextExcelExport),
                  .Category = QStringLiteral("Архив тиражей"),
                  .Handler =
                      [this] {
                          // The builder runs only after the user accepts the save dialog, so a
                          // cancelled dialog builds no sheet. The false means no progress window.
                          Export(
                              Xlsx("Архив тиражей"),
                              [this] {
                                  return tessara::WorkspaceDrawsSheet(ws_.DrawsBook(),
                                                                      ws_.Settings());
                              },
                              false);
                      },
                  .Enabled = hasDraws,
                  .Hint = QStringLiteral("Сохранить архив тиражей в книгу Microsoft Excel")});
    commands.Add({.Name = QStringLiteral("CombsXlsExport"),
                  .Caption = QString::fromUtf8(TextExcelExport),
                  .Category = QStringLiteral("Комбинации"),
                  .Handler =
                      [this] {
                          Export(
                              Xlsx("Комбинации"),
                              [this] {
                                  // The combination list is always written with the progress
                                  // window, because of the true below.
                                  return tessara::WorkspaceCombsSheet(ws_.List(), ws_.View(),
                                                                      ws_.Settings());
                              },
                              true);
                      },
                  .Enabled = [this] { return ws_.List().Count() > 0; },
                  .Hint = QStringLiteral("Сохранить список комбинаций в книгу Microsoft Excel")});
    commands.Add({.Name = QStringLiteral("StakesXlsExport"),
                  .Caption = QStringLiteral("Экспорт ставок в Microsoft Excel"),
                  .Category = QStringLiteral("Ставки"),
                  .Handler =
                      [this] {
                          // The stake count is read when the command runs. Files with 50000 stakes
                          // or more get the progress window, and smaller ones are written without
                          // it.
                          Export(
                              Xlsx("Ставки"),
                              [this] { return tessara::WorkspaceStakesSheet(ws_.Stakes().File()); },
                              ws_.Stakes().File().Count() >= 50000);
                      },
                  .Enabled = [this] { return ws_.Stakes().File().HasStakes(); },
                  .Hint = QStringLiteral("Сохранить список ставок в книгу Microsoft Excel")});
    commands.Add({.Name = QStringLiteral("RatingsXlsExport"),
                  .Caption = QStringLiteral("Экспорт рейтинга в Microsoft Excel"),
                  .Category = QStringLiteral("Ставки"),
                  .Handler =
                      [this] {
                          Export(
                              Xlsx("Рейтинг"),
                              [this] {
                                  return tessara::WorkspaceRatingsSheet(ws_.Ratings().List(),
                                                                        ws_.Ratings().EffMode());
                              },
                              false);
                      },
                  .Enabled = [this] { return !ws_.Ratings().List().Empty(); },
                  .Hint = QStringLiteral("Сохранить рейтинг в книгу Microsoft Excel")});
    // This checks the model as it is now. ExportStats refreshes the model first and checks the row
    // count again, because the refresh can leave it empty.
    commands.Add({.Name = QStringLiteral("DrawsStatExportToExcel"),
                  .Caption = QStringLiteral("Экспорт статистики в Microsoft Excel"),
                  .Category = QStringLiteral("Статистика"),
                  .Handler = [this] { ExportStats(); },
                  .Enabled = [this] { return stats_.Model()->rowCount() > 0; },
                  .Hint = QStringLiteral("Сохранить таблицу статистики в книгу Microsoft Excel")});
    commands.Add({.Name = QStringLiteral("CardXlsExport"),
                  .Caption = QStringLiteral("Экспорт карты тиражей в Microsoft Excel"),
                  .Category = QStringLiteral("Карта"),
                  .Handler =
                      [this] {
                          Export(
                              Xlsx("Карта"),
                              [this] {
                                  return tessara::WorkspaceCardSheet(ws_.DrawsBook(), ws_.View(),
                                                                     ws_.Settings());
                              },
                              false);
                      },
                  .Enabled = hasDraws,
                  .Hint = QStringLiteral("Сохранить карту тиражей в книгу Microsoft Excel")});
    commands.Add(
        {.Name = QStringLiteral("LayoutXlsExport"),
         .Caption = QStringLiteral("Экспорт схемы в Microsoft Excel"),
         .Category = QStringLiteral("Схема"),
         .Handler = [this] { ExportLayout(); },
         .Enabled = hasDraws,
         .Hint = QStringLiteral("Сохранить схему выпадения номеров в книгу Microsoft Excel")});
}

void ExportCommands::ExportStats() {
    // The table as the tab shows it: brought up to date first, in its sort order.
    stats_.Refresh(false);
    const int method = stats_.SelectedStat();
    // Checked after Refresh and SelectedStat, so a table emptied by the refresh exports nothing
    // and opens no dialog.
    if (stats_.Model()->rowCount() == 0) return;
    // With no selected statistic (method below 0) the code is empty and no item is looked up.
    const QString code =
        method >= 0 ? QString::fromStdString(ws_.Stats().Items(method).Code()) : QString();
    Export(
        QStringLiteral("Статистика %1.xlsx").arg(code).trimmed(),
        [this, method] {
            return tessara::WorkspaceStatsSheet(ws_.StatSource(), method, stats_.Model()->Table(),
                                                stats_.PrefetchsEnabled());
        },
        false);
}

void ExportCommands::ExportLayout() {
    LayoutTab* layout = views_.Layout();
    // The length and gradient are read now, before the dialog opens, and captured by value. The
    // sheet therefore uses the tab's settings as they were when the command ran.
    const int length = layout->LengthBox()->value();
    const bool gradient = layout->Gradient();
    Export(
        Xlsx("Схема"),
        [this, length, gradient] {
            return tessara::WorkspaceLayoutSheet(ws_.DrawsBook(), length, gradient);
        },
        false);
}

// The save routine shared by all seven commands. It loads the saved export settings, asks for a
// path, stores the new settings, builds the sheet and writes it as a one-sheet workbook.
// Afterwards it either reports a cancelled write or opens the file.
void ExportCommands::Export(const QString& fileName, const std::function<tessara::TSheet()>& build,
                            bool progressWindow) {
    // Gives the folder and the open-file choice from the view state, used as the dialog's starting
    // values.
    tessara::TExportParams params = tessara::LoadExportParams(ws_.View(), ws_.DataDir());
    ExportFileDialog dialog(window_, kDialogCaption, QString::fromStdString(params.Folder),
                            fileName, params.OpenFile);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString path = dialog.FilePath();
    // An empty path returns before anything is saved, just like a cancelled dialog.
    if (path.isEmpty()) return;
    // The stored folder is the chosen file's folder, for example /home/u/out.xlsx is stored as
    // /home/u.
    params.Folder = QFileInfo(path).absolutePath().toStdString();
    params.OpenFile = dialog.OpenFile();
    // If the settings cannot be saved, an error is shown but the export still goes on.
    try {
        tessara::SaveExportParams(ws_.View(), params);
    } catch (const tessara::Error& e) {
        ws_.GetHost().ShowError(e.what());
    }

    const tessara::TSheet sheet = build();
    tessara::TXlsxOptions options;
    std::unique_ptr<ExportProgress> progress;
    if (progressWindow) {
        progress = std::make_unique<ExportProgress>(window_);
        // Both callbacks capture progress by reference. They stay valid because progress is reset
        // only after ExportSheets has returned.
        options.Progress = [&progress](int64_t written, int64_t total) {
            progress->SetProgress(written, total);
        };
        options.Cancelled = [&progress] { return progress->Stopped(); };
    }
    const int outcome = tessara::ExportSheets(ws_.GetHost(), path.toStdString(), {sheet}, options);
    // The progress window is destroyed before any message or file opening, so it never covers
    // them.
    progress.reset();
    // Outcome 0 shows the notice that the export was stopped and nothing was saved. Outcome 1
    // opens the file if the user asked for that. Any other outcome does nothing here.
    if (outcome == 0)
        ws_.GetHost().ShowMessage(tessara::MessageKind::Information,
                                  "Экспорт прерван, файл не сохранен.");
    if (outcome == 1 && params.OpenFile) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
