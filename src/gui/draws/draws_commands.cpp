/*
 * Registers the draws-archive commands in a CommandTable: add, edit, delete, info, sort toggle,
 * CSV import and export, and channel colouring. Each handler is a lambda bound to this object.
 * Handlers read the selection from DrawsTab, turn view rows into archive list rows through the
 * model, and make every change through the DrawsBook command methods. The object keeps references
 * to the workspace and the tab, so it must not outlive either.
 */
#include "draws/draws_commands.h"

#include <QFileDialog>
#include <QTableView>

#include "app/workspace.h"
#include "draws/draws_model.h"
#include "draws/draws_tab.h"
#include "draws/form_draw.h"
#include "draws/form_info.h"
#include "main/command_table.h"
#include "main/file_dialogs.h"

namespace {

// Shared category for every archive command; only the colouring toggle goes under "Вид".
const QString kCategory = QStringLiteral("Архив тиражей");
// Used as the title by both Add and Edit.
const QString kNextDrawCaption = QStringLiteral("Введите данные следующего тиража");

}  // namespace

DrawsCommands::DrawsCommands(tessara::Workspace& ws, DrawsTab& tab, CommandTable& commands)
    : ws_(ws), tab_(tab) {
    Register(commands);
}

void DrawsCommands::Register(CommandTable& commands) {
    // Edit, Delete and Info are enabled only while the view has a selection.
    const auto selected = [this] { return tab_.HasSelection(); };
    commands.Add({.Name = QStringLiteral("DrawsAdd"),
                  .Caption = QStringLiteral("Добавить"),
                  .Category = kCategory,
                  .Handler = [this] { Add(); }});
    commands.Add({.Name = QStringLiteral("DrawsEdit"),
                  .Caption = QStringLiteral("Изменить"),
                  .Category = kCategory,
                  .Handler = [this] { Edit(); },
                  .Enabled = selected});
    commands.Add({.Name = QStringLiteral("DrawsDel"),
                  .Caption = QStringLiteral("Удалить"),
                  .Category = kCategory,
                  .Handler = [this] { Delete(); },
                  .Enabled = selected});
    commands.Add({.Name = QStringLiteral("DrawsInfo"),
                  .Caption = QStringLiteral("Сведения о тираже"),
                  .Category = kCategory,
                  .Handler = [this] { Info(); },
                  .Enabled = selected});
    commands.Add(
        {.Name = QStringLiteral("DrawsSorted"),
         .Caption = QStringLiteral("Упорядочить MIN->MAX"),
         .Category = kCategory,
         .Handler = [this] { ws_.DrawsBook().SetSorted(!ws_.DrawsBook().Sorted()); },
         .Checked = [this] { return ws_.DrawsBook().Sorted(); },
         .Hint = QStringLiteral("Упорядочить числа внутри тиража от меньшего к большему")});
    commands.Add({.Name = QStringLiteral("DrawsImport"),
                  .Caption = QStringLiteral("Импорт из CSV-файла"),
                  .Category = kCategory,
                  .Handler = [this] { Import(); },
                  .Hint = QStringLiteral("Импорт списка тиражей из CSV-файла")});
    commands.Add({.Name = QStringLiteral("DrawsExport"),
                  .Caption = QStringLiteral("Экспорт в CSV-файл"),
                  .Category = kCategory,
                  .Handler = [this] { Export(); },
                  .Enabled = [this] { return !ws_.DrawsBook().Archive().Empty(); },
                  .Hint = QStringLiteral("Экспорт списка тиражей в CSV-файл")});
    commands.Add({.Name = QStringLiteral("ViewColorDraws"),
                  .Caption = QStringLiteral("Выделять каналы в списке тиражей"),
                  .Category = QStringLiteral("Вид"),
                  .Handler = [this] { ws_.DrawsBook().SetColored(!ws_.DrawsBook().Colored()); },
                  .Checked = [this] { return ws_.DrawsBook().Colored(); }});
}

// Dialogs are parented to the tab's top-level window.
QWidget* DrawsCommands::DialogParent() const { return tab_.window(); }

void DrawsCommands::Add() {
    tessara::TDrawRecord draw{};
    // The new record is zero-initialised except for the draw number proposed by the archive.
    draw.DrawNo = ws_.DrawsBook().Archive().NextDrawNo(0);
    TFormDraw form(ws_.GetHost(), DialogParent());
    form.setWindowTitle(kNextDrawCaption);
    form.SetShowDates(true);
    form.SetDraw(draw);
    // The record reaches AddCommand only on OK; Cancel leaves the archive unchanged.
    if (form.exec() == QDialog::Accepted) ws_.DrawsBook().AddCommand(form.Draw());
}

// Returns -1 when nothing is selected, or when the model maps the first selected row outside the
// archive.
int DrawsCommands::SelectedListRow() const {
    const int row = tab_.FirstSelectedRow();
    return row < 0 ? -1 : tab_.Model()->ListRow(row);
}

void DrawsCommands::Edit() {
    const int row = SelectedListRow();
    if (row < 0) return;
    // The list row becomes an archive index, which is used both to load the form and to tell
    // ReplaceCommand which draw to replace.
    const int index = ws_.DrawsBook().Archive().RowToIndex(row);
    TFormDraw form(ws_.GetHost(), DialogParent());
    form.setWindowTitle(kNextDrawCaption);
    form.SetShowDates(true);
    form.SetDraw(ws_.DrawsBook().Archive()[index]);
    if (form.exec() == QDialog::Accepted) ws_.DrawsBook().ReplaceCommand(index, form.Draw());
}

void DrawsCommands::Delete() {
    std::vector<int> numbers;
    // Rows arrive bottom-up with no duplicates. Rows the model maps to -1 are skipped. Draws are
    // passed by number, read unsorted, rather than by row.
    for (int row : tab_.SelectedRowsBottomUp()) {
        const int listRow = tab_.Model()->ListRow(row);
        if (listRow >= 0)
            numbers.push_back(ws_.DrawsBook().Archive().RowDraw(listRow, false).DrawNo);
    }
    // The selection is cleared only when DeleteCommand reports success.
    if (ws_.DrawsBook().DeleteCommand(numbers)) tab_.ClearSelection();
}

void DrawsCommands::Info() {
    const int row = SelectedListRow();
    if (row < 0) return;
    // The draw is read with the current sorted flag, so the numbers match what the list shows.
    const tessara::TDrawRecord draw =
        ws_.DrawsBook().Archive().RowDraw(row, ws_.DrawsBook().Sorted());
    std::vector<std::pair<QString, QString>> values;
    {
        // The busy state covers only the statistics pass; it ends before the dialog opens.
        tessara::BusyGuard busy(ws_.GetHost());
        values = TFormInfo::DrawGraphValues(ws_.Stats(), ws_.DrawsBook().Archive().RowToIndex(row),
                                            ws_.DrawsBook().Sorted());
    }
    TFormInfo form(ws_.Settings().ChannelSize(), ws_.Settings().MatrixCols(), DialogParent());
    form.AddProperty(QStringLiteral("Номер тиража:"), QString::number(draw.DrawNo));
    form.AddProperty(QStringLiteral("Дата тиража:"),
                     QString::fromStdString(tessara::DrawDateText(draw)));
    form.AddProperties(values);
    // The draw's numbers are copied into ints for the card.
    form.SetNumbers(std::vector<int>(std::begin(draw.Numbers), std::end(draw.Numbers)));
    form.exec();
}

QString DrawsCommands::ChooseCsvFile(bool save) const {
    return ChooseFile(DialogParent(), {.Filter = QStringLiteral("Файлы тиражей (*.csv)"),
                                       .Suffix = QStringLiteral("csv"),
                                       .Save = save});
}

void DrawsCommands::Import() {
    // An empty path means the file dialog was cancelled, and then nothing is imported.
    const QString path = ChooseCsvFile(false);
    if (!path.isEmpty()) ws_.DrawsBook().ImportCommand(path.toStdString());
}

void DrawsCommands::Export() {
    const QString path = ChooseCsvFile(true);
    if (!path.isEmpty()) ws_.DrawsBook().ExportCommand(path.toStdString());
}
