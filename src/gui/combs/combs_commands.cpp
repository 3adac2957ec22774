/*
 * Registers the combination-list commands in the command table and carries them out against the
 * workspace's working list and the combinations tab. Each command pairs a handler with optional
 * Enabled or Checked predicates, which are evaluated from the list, the draw archive and the tab's
 * selection. Whether the clipboard holds text is cached and refreshed on each clipboard change, so
 * the Paste predicate never reads the clipboard. Dialogs are parented to the tab's window. Most
 * handlers hand their work to command methods of the working list or the draws book.
 */
#include "combs/combs_commands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "app/workspace.h"
#include "base/messages.h"
#include "combs/combs_tab.h"
#include "combs/form_gen_combs.h"
#include "draws/form_info.h"
#include "main/command_table.h"
#include "model/error.h"

namespace {

const QString kCategory = QStringLiteral("Комбинации");

bool ClipboardHasText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

}  // namespace

CombsCommands::CombsCommands(tessara::Workspace& ws, CombsTab& tab, CommandTable& commands)
    : ws_(ws), tab_(tab) {
    Register(commands);
    clipboardHasText_ = ClipboardHasText();
    // The connection's context is the tab, so it ends when the tab is destroyed; until then the
    // lambda writes through this.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &tab_,
                     [this] { clipboardHasText_ = ClipboardHasText(); });
}

void CombsCommands::Register(CommandTable& commands) {
    // These predicates are shared by several commands and read the current state each time they
    // are called.
    const auto notEmpty = [this] { return ws_.List().Count() > 0; };
    const auto selected = [this] { return tab_.HasSelection(); };
    commands.Add({.Name = QStringLiteral("CombsGen"),
                  .Caption = QStringLiteral("Генерировать"),
                  .Shortcut = QKeySequence(Qt::Key_F2),
                  .Category = kCategory,
                  .Handler = [this] { Generate(); },
                  .Hint = QStringLiteral("Перегенерировать список комбинаций")});
    commands.Add({.Name = QStringLiteral("CombsOpen"),
                  .Caption = QStringLiteral("Открыть"),
                  .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_O),
                  .Category = kCategory,
                  .Handler = [this] { Open(); }});
    commands.Add({.Name = QStringLiteral("CombsSave"),
                  .Caption = QStringLiteral("Сохранить"),
                  .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_S),
                  .Category = kCategory,
                  .Handler = [this] { Save(); },
                  .Enabled = notEmpty});
    commands.Add({.Name = QStringLiteral("CombsUndo"),
                  .Caption = QStringLiteral("Отменить"),
                  .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_Z),
                  .Category = kCategory,
                  .Handler = [this] { ws_.List().UndoCommand(); },
                  .Enabled = [this] { return ws_.List().UndoCount() > 0; }});
    commands.Add({.Name = QStringLiteral("CombsCopy"),
                  .Caption = QStringLiteral("Копировать в буфер"),
                  .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_C),
                  .Category = kCategory,
                  .Handler = [this] { Copy(); },
                  .Enabled = notEmpty});
    commands.Add({.Name = QStringLiteral("CombsPaste"),
                  .Caption = QStringLiteral("Вставить из буфера"),
                  .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_V),
                  .Category = kCategory,
                  .Handler = [this] { Paste(); },
                  .Enabled = [this] { return clipboardHasText_; }});
    commands.Add({.Name = QStringLiteral("CombsDelExists"),
                  .Caption = QStringLiteral("Исключить тиражи"),
                  .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_E),
                  .Category = kCategory,
                  .Handler =
                      [this] {
                          // The number of draws to exclude comes from the tab, and the masks of
                          // that many latest draws come from the archive. Enabled guarantees n > 0
                          // and a non-empty archive.
                          const int n = tab_.ExcludeDraws();
                          ws_.List().ExcludeLastDrawsCommand(n, ws_.DrawsBook().LastDrawMasks(n));
                      },
                  .Enabled =
                      [this] {
                          return ws_.List().Count() > 0 && !ws_.DrawsBook().Archive().Empty() &&
                                 tab_.ExcludeDraws() > 0;
                      }});
    commands.Add({.Name = QStringLiteral("CombsDelSelected"),
                  .Caption = QStringLiteral("Удалить выделенные"),
                  .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_Delete),
                  .Category = kCategory,
                  .Handler = [this] { DeleteSelected(); },
                  .Enabled = [this] { return ws_.List().Count() > 0 && tab_.HasSelection(); }});
    commands.Add({.Name = QStringLiteral("CombsCheckNums"),
                  .Caption = QStringLiteral("Количество уникальных номеров"),
                  .Category = kCategory,
                  .Handler = [this] { ws_.List().ShowDistinctNumbersCommand(); }});
    commands.Add({.Name = QStringLiteral("CombsFindInDraws"),
                  .Caption = QStringLiteral("Проверить по архиву тиражей"),
                  .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_F),
                  .Category = kCategory,
                  .Handler = [this] { FindInDraws(); },
                  .Enabled = selected});
    commands.Add({.Name = QStringLiteral("CombsInfo"),
                  .Caption = QStringLiteral("Сведения о комбинации"),
                  .Category = kCategory,
                  .Handler = [this] { Info(); },
                  .Enabled = selected});
    commands.Add({.Name = QStringLiteral("CombsSelectAll"),
                  .Caption = QStringLiteral("Выделить все"),
                  .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_A),
                  .Category = kCategory,
                  .Handler = [this] { tab_.SelectAll(); },
                  .Enabled = notEmpty});
    commands.Add({.Name = QStringLiteral("ViewColorCombs"),
                  .Caption = QStringLiteral("Выделять каналы в списке комбинаций"),
                  .Category = QStringLiteral("Вид"),
                  .Handler = [this] { tab_.SetColorCombs(!tab_.ColorCombs()); },
                  .Checked = [this] { return tab_.ColorCombs(); }});
}

QWidget* CombsCommands::DialogParent() const { return tab_.window(); }

void CombsCommands::Generate() {
    TFormGenCombs form(ws_.Settings().GenerateDefaults(), DialogParent());
    if (form.exec() != QDialog::Accepted) return;
    const tessara::TCombsGenerateParams params = form.Params();
    // The new list replaces the working one for good (generation empties
    // the undo copy): a surprise in the parameters is asked about first.
    const std::string warning = tessara::GenerateWarning(params.Mode, params.Parameters);
    // Declining the question leaves both the list and the saved defaults unchanged.
    if (!warning.empty() && !ws_.GetHost().Confirm(warning + "\r\rСгенерировать список?")) return;
    // Defaults are stored only after the user has confirmed, so a cancelled generation saves
    // nothing.
    if (form.SaveAsDefaults()) ws_.Settings().SetGenerateDefaults(params);
    try {
        // If the undo copy cannot be taken, the error is shown and the list is not regenerated.
        ws_.List().MakeUndoCopy(true);
    } catch (const tessara::Error& e) {
        ws_.GetHost().ShowError(e.what());
        return;
    }
    ws_.List().Generate(true, params);
}

void CombsCommands::Open() {
    const QString path = ChooseCombsFile(DialogParent(), false);
    // An empty path is ignored and the list is left alone.
    if (!path.isEmpty()) ws_.List().OpenFileCommand(path.toStdString());
}

void CombsCommands::Save() {
    const QString path = ChooseCombsFile(DialogParent(), true);
    if (!path.isEmpty()) ws_.List().SaveFileCommand(path.toStdString());
}

void CombsCommands::Copy() {
    // The busy state lasts while the text is built and copied, and ends with the scope.
    tessara::BusyGuard busy(ws_.GetHost(), tessara::StatusPleaseWait);
    const std::string text = ws_.List().ClipboardText(tab_.SelectedRanges());
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void CombsCommands::Paste() {
    const QString text = QGuiApplication::clipboard()->text();
    ws_.List().PasteCommand(text.toStdString());
}

void CombsCommands::DeleteSelected() {
    // The selection is cleared only when rows were deleted, since the old ranges would otherwise
    // point at other combinations.
    if (ws_.List().DeleteRowsCommand(tab_.SelectedRanges())) tab_.ClearSelection();
}

void CombsCommands::FindInDraws() {
    // FirstSelectedRow may be negative or stale, so it is checked against the list size before
    // indexing.
    const int row = tab_.FirstSelectedRow();
    if (row >= 0 && row < ws_.List().Count())
        ws_.DrawsBook().ShowCombCommand(ws_.List().Combs()[row]);
}

void CombsCommands::Info() {
    const int row = tab_.FirstSelectedRow();
    if (row < 0 || row >= ws_.List().Count()) return;
    const tessara::TCombination& comb = ws_.List().Combs()[row];
    // A combination has no draw number or date: its statistic rows are
    // those it would have as the next draw after the visible archive.
    std::vector<std::pair<QString, QString>> values;
    {
        // The block limits the busy state to the computation, so it ends before the modal dialog
        // opens.
        tessara::BusyGuard busy(ws_.GetHost());
        values = TFormInfo::CombGraphValues(
            ws_.Stats(), comb, ws_.DrawsBook().Archive().Count() - ws_.DrawsBook().Offset(),
            ws_.DrawsBook().Sorted());
    }
    TFormInfo form(ws_.Settings().ChannelSize(), ws_.Settings().MatrixCols(), DialogParent());
    form.AddProperties(values);
    // The combination's numbers are copied into a vector for the dialog.
    form.SetNumbers(std::vector<int>(std::begin(comb.n), std::end(comb.n)));
    form.exec();
}
