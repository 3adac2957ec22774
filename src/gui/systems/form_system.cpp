/*
 * Edits or shows one catalogue system in a dialog: the title, description, author and link fields,
 * the combination list with its count of numbers and block, and read-only figures for creation,
 * size and downloads. Edits to the list or to the count of numbers restart a 300 ms timer, and its
 * timeout starts the wheel check on a worker thread. The result returns through the event loop and
 * fills the guarantee table only if no newer check has begun. Leaving the list, pressing OK and
 * loading a file each normalise the list. Edit runs the dialog and, on OK, copies Result back into
 * the caller's data.
 */
#include "systems/form_system.h"

#include <fmt/format.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "base/host.h"
#include "main/file_dialogs.h"
#include "main/gui_texts.h"
#include "model/dates.h"
#include "model/encoding.h"
#include "model/error.h"
#include "model/files.h"
#include "online/script_library.h"
#include "online/system_files.h"
#include "online/wheel_check.h"
#include "systems/wheel_table.h"

namespace {

const QString kSystemFilesFilter = QStringLiteral("Системы (*.dat *.txt);;Все файлы (*)");

// The field is created without a parent; the layout it is added to gives it one. Its value is read
// back through FieldValue, not through a validator.
QLineEdit* NumberField(const char* name, int value) {
    auto* e = new QLineEdit(QString::number(value));
    e->setObjectName(QString::fromLatin1(name));
    e->setMaximumWidth(60);
    return e;
}

QLabel* ValueLabel(const char* name, const QString& text) {
    auto* l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QString DateText(tessara::TDateTime dt) {
    return QString::fromStdString(tessara::FormatScriptDate(dt));
}

// Returns -1 for empty or non-numeric text, so callers can test "typed > 0" or clamp without a
// separate ok flag; e.g. "" gives -1 and "12" gives 12.
int FieldValue(const QLineEdit* e) {
    bool ok = false;
    const int v = e->text().toInt(&ok);
    return ok ? v : -1;
}

}  // namespace

TFormSystem::TFormSystem(tessara::Host& host, const tessara::tSystemData& data, bool readOnly,
                         QWidget* parent)
    : QDialog(parent), host_(host), data_(data), readOnly_(readOnly) {
    setObjectName(QStringLiteral("FormSystem"));
    setWindowTitle(QStringLiteral("Система"));

    edTitle_ = new QLineEdit(QString::fromStdString(data.title));
    edTitle_->setObjectName(QStringLiteral("edTitle"));
    edDescr_ = new QPlainTextEdit(QString::fromStdString(data.description));
    edDescr_->setObjectName(QStringLiteral("edDescr"));
    edDescr_->setMaximumHeight(80);
    edAuthor_ = new QLineEdit(QString::fromStdString(data.author));
    edAuthor_->setObjectName(QStringLiteral("edAuthor"));
    edURL_ = new QLineEdit(QString::fromStdString(data.url));
    edURL_->setObjectName(QStringLiteral("edURL"));
    btnURL_ = new QPushButton(QStringLiteral("Открыть ссылку в браузере"));
    // The link field gives way first; the button keeps its whole caption.
    btnURL_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    btnURL_->setObjectName(QStringLiteral("btnURL"));
    connect(btnURL_, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromUserInput(edURL_->text().trimmed())); });
    // The button follows the link field and is enabled only while the trimmed link is non-empty;
    // the direct call below sets the initial state, since textChanged does not fire for the text
    // given at construction.
    const auto urlState = [this] { btnURL_->setEnabled(!edURL_->text().trimmed().isEmpty()); };
    connect(edURL_, &QLineEdit::textChanged, this, urlState);
    urlState();

    edCombs_ = new QPlainTextEdit(QString::fromStdString(data.clist));
    edCombs_->setObjectName(QStringLiteral("edCombs"));
    edCombs_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edCombs_->setFont(QFont(QStringLiteral("Monospace")));
    edCombs_->setContextMenuPolicy(Qt::CustomContextMenu);
    edCombs_->installEventFilter(this);
    connect(edCombs_, &QWidget::customContextMenuRequested, this, &TFormSystem::ShowCombsMenu);

    edNums_ = NumberField("edNums", data.nums);
    // The combination length is the fixed SystemsClen and is only shown, never edited; Result does
    // not read it back.
    edCLen_ = NumberField("edCLen", tessara::SystemsClen);
    edCLen_->setReadOnly(true);
    edOlap_ = NumberField("edOlap", data.olap);
    // Only these two fields get the digit filter in eventFilter; the length field is read-only and
    // the others take free text.
    for (QLineEdit* e : {edNums_, edOlap_}) e->installEventFilter(this);
    lbCreated_ = ValueLabel("lbCreated", DateText(data.created));
    lbCSize_ = ValueLabel("lbCSize", QString::number(data.csize));
    lbDownloads_ = ValueLabel("lbDownloads", QString::number(data.downloads));
    lbLast_ = ValueLabel("lbLast", DateText(data.lastDownload));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Наименование:"), edTitle_);
    form->addRow(QStringLiteral("Описание:"), edDescr_);
    form->addRow(QStringLiteral("Автор:"), edAuthor_);
    auto* url = new QHBoxLayout;
    url->addWidget(edURL_, 1);
    url->addWidget(btnURL_);
    form->addRow(QStringLiteral("Ссылка:"), url);

    auto* numbers = new QGridLayout;
    int row = 0;
    for (const auto& [caption, w] :
         std::initializer_list<std::pair<const char*, QWidget*>>{{"Числа:", edNums_},
                                                                 {"Длина:", edCLen_},
                                                                 {"Блок:", edOlap_},
                                                                 {"Создана:", lbCreated_},
                                                                 {"Комбинаций:", lbCSize_},
                                                                 {"Загрузок:", lbDownloads_},
                                                                 {"Последняя:", lbLast_}}) {
        numbers->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
        numbers->addWidget(w, row, 1);
        ++row;
    }
    // The stretch after the last row keeps the seven rows packed at the top when the middle area
    // grows taller.
    numbers->setRowStretch(row, 1);

    // The wheel check: rows m = 1..6; the guarantee, then for each t above
    // it the subsets that reach fewer than t of their m on any line.
    sgWheel_ = NewWheelTable();
    lbPositions_ = new QLabel;
    lbPositions_->setObjectName(QStringLiteral("lbPositions"));
    lbPositions_->setWordWrap(true);
    // Single-shot debounce: each keystroke in the list or the count restarts the 300 ms wait, so a
    // burst of typing starts one check, not one per key.
    wheelTimer_.setSingleShot(true);
    wheelTimer_.setInterval(300);
    connect(&wheelTimer_, &QTimer::timeout, this, &TFormSystem::RefreshWheel);
    connect(edCombs_, &QPlainTextEdit::textChanged, this, [this] { wheelTimer_.start(); });
    connect(edNums_, &QLineEdit::textChanged, this, [this] { wheelTimer_.start(); });

    auto* middle = new QHBoxLayout;
    auto* combsBox = new QVBoxLayout;
    combsBox->addWidget(new QLabel(QStringLiteral("Список комбинаций:")));
    combsBox->addWidget(edCombs_, 1);
    middle->addLayout(combsBox, 1);
    middle->addLayout(numbers);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(middle, 1);
    layout->addWidget(new QLabel(QString::fromUtf8(TextGuaranteeCheck)));
    layout->addWidget(sgWheel_);
    layout->addWidget(lbPositions_);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // In read-only mode every editor is locked and OK is hidden; Cancel becomes the default, so
    // Enter closes the dialog and Edit then returns false.
    if (readOnly_) {
        for (QLineEdit* e : {edTitle_, edAuthor_, edURL_, edNums_, edOlap_}) e->setReadOnly(true);
        edDescr_->setReadOnly(true);
        edCombs_->setReadOnly(true);
        ok->hide();
        cancel->setDefault(true);
    }
    resize(760, 720);
    // The first check runs at once rather than after the timer, so the table is filled when the
    // dialog opens.
    RefreshWheel();
}

bool TFormSystem::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the list tidies it as a click elsewhere would; in read-only mode the text is left
    // exactly as loaded.
    if (watched == edCombs_ && event->type() == QEvent::FocusOut && !readOnly_) Normalise();
    // Only key presses are filtered here; paste through the context menu or drag and drop still
    // reaches the field, which is why FieldValue and accept still handle non-numeric or
    // out-of-range text.
    if ((watched == edNums_ || watched == edOlap_) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool digit = text.size() == 1 && text[0].isDigit();
        const bool passes = digit || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                            key->key() == Qt::Key_Escape || key->key() == Qt::Key_Backspace ||
                            key->key() == Qt::Key_Delete || key->key() == Qt::Key_Left ||
                            key->key() == Qt::Key_Right || key->key() == Qt::Key_Home ||
                            key->key() == Qt::Key_End || key->key() == Qt::Key_Tab ||
                            key->key() == Qt::Key_Backtab || key->matches(QKeySequence::Copy) ||
                            key->matches(QKeySequence::SelectAll);
        // Any other key, including Ctrl+V and letters, is swallowed with a beep; returning true
        // stops the field from seeing it.
        if (!passes) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs the same normalisation as Normalise without touching the editor and reports whether it
// would change the text; accept uses it to avoid overwriting a count of numbers the user typed.
bool TFormSystem::CombsTidy() const {
    std::vector<std::string> lines;
    for (const QString& l : edCombs_->toPlainText().split(QLatin1Char('\n')))
        lines.push_back(l.toStdString());
    QStringList out;
    for (const std::string& l : tessara::NormaliseSystemCombs(lines).Lines)
        out << QString::fromStdString(l);
    return out.join(QLatin1Char('\n')) == edCombs_->toPlainText();
}

void TFormSystem::Normalise() {
    std::vector<std::string> lines;
    for (const QString& l : edCombs_->toPlainText().split(QLatin1Char('\n')))
        lines.push_back(l.toStdString());
    const tessara::TNormalisedCombs r = tessara::NormaliseSystemCombs(lines);
    QStringList out;
    for (const std::string& l : r.Lines) out << QString::fromStdString(l);
    const QString text = out.join(QLatin1Char('\n'));
    // The text is replaced only when it differs, because setPlainText resets the cursor and emits
    // textChanged, which would restart the wheel timer for nothing.
    if (text != edCombs_->toPlainText()) edCombs_->setPlainText(text);
    // The count of numbers and the combination count are always overwritten from the normalised
    // list, even when the text itself did not change.
    edNums_->setText(QString::number(r.Nums));
    lbCSize_->setText(QString::number(static_cast<qlonglong>(r.Lines.size())));
}

void TFormSystem::ShowCombsMenu(const QPoint& pos) {
    QMenu menu(this);
    // Copy takes the selection if there is one, otherwise the whole list; selectedText marks line
    // breaks with U+2029, which is turned back into '\n' for the clipboard.
    QAction* copy = menu.addAction(QStringLiteral("Копировать в буфер обмена"), this, [this] {
        QString sel = edCombs_->textCursor().selectedText();
        QApplication::clipboard()->setText(sel.isEmpty()
                                               ? edCombs_->toPlainText()
                                               : sel.replace(QChar(0x2029), QLatin1Char('\n')));
    });
    QAction* paste = menu.addAction(QStringLiteral("Вставить из буфера обмена"), this,
                                    [this] { edCombs_->paste(); });
    menu.addAction(QStringLiteral("Выделить все"), this, [this] { edCombs_->selectAll(); });
    menu.addSeparator();
    QAction* load =
        menu.addAction(QStringLiteral("Загрузить из файла"), this, &TFormSystem::LoadCombs);
    menu.addAction(QStringLiteral("Сохранить в файле"), this, &TFormSystem::SaveCombs);
    // Copy needs some text, while paste and load would change the list and are disabled in
    // read-only mode; save only reads the list and stays enabled.
    copy->setEnabled(!edCombs_->toPlainText().isEmpty());
    paste->setEnabled(!readOnly_);
    load->setEnabled(!readOnly_);
    // The signal's pos is in viewport coordinates for a scroll area, so it is mapped from the
    // viewport, not from the editor, to place the menu at the cursor.
    menu.exec(edCombs_->viewport()->mapToGlobal(pos));
}

void TFormSystem::LoadCombs() {
    const QString path = ChooseFile(
        this, {.Title = QStringLiteral("Загрузить из файла"), .Filter = kSystemFilesFilter});
    if (path.isEmpty()) return;
    try {
        // The file is read as raw bytes in CP1251 and converted to UTF-8 for the editor; the
        // normalisation then updates the count of numbers and the combination count. setPlainText
        // also starts the wheel timer through textChanged.
        edCombs_->setPlainText(QString::fromStdString(
            tessara::Cp1251ToUtf8(tessara::ReadFileBytes(path.toStdString()))));
        Normalise();
    } catch (const tessara::Error& e) {
        host_.ShowError(fmt::format(tessara::MsgReadFileFailed, path.toStdString(), e.what()));
    }
}

void TFormSystem::SaveCombs() {
    const QString path = ChooseFile(
        this,
        {.Title = QStringLiteral("Сохранить в файле"), .Filter = kSystemFilesFilter, .Save = true});
    if (path.isEmpty()) return;
    std::string text;
    // The file is written in CP1251 with CRLF after every line, the last one included; empty lines
    // are dropped, but lines of spaces are kept because the test is not trimmed.
    for (const QString& l : edCombs_->toPlainText().split(QLatin1Char('\n')))
        if (!l.isEmpty()) text += tessara::Utf8ToCp1251(l.toStdString()) + "\r\n";
    try {
        tessara::WriteFileAtomic(path.toStdString(), text);
    } catch (const tessara::Error& e) {
        host_.ShowError(fmt::format(tessara::MsgWriteFileFailed, path.toStdString(), e.what()));
    }
}

// The worker captures this, so the destructor must stop and join it before the members it reads
// are destroyed.
TFormSystem::~TFormSystem() { StopWheel(); }

// Setting the shared flag asks a running CheckWheel to end early; the join then waits for it.
// Resetting the pointer leaves the next RefreshWheel to create a fresh flag.
void TFormSystem::StopWheel() {
    if (wheelStop_) wheelStop_->store(true);
    if (wheelThread_.joinable()) wheelThread_.join();
    wheelStop_.reset();
}

void TFormSystem::RefreshWheel() {
    // Any check still running is stopped and joined first, so at most one worker exists and
    // wheelThread_ can be reassigned without terminating.
    StopWheel();
    // Only the lines that read as six positions count; the rest waits for
    // the normalisation.
    std::vector<std::array<int, 6>> lines;
    int largest = 0;
    for (const QString& l : edCombs_->toPlainText().split(QLatin1Char('\n'))) {
        if (l.trimmed().isEmpty()) continue;
        try {
            const std::array<int, 6> p = tessara::ParseSystemLine(l.toStdString());
            // Lines that fail to parse or hold a position below 1 are skipped without a message,
            // so a half-typed line does not blank the table.
            if (*std::min_element(p.begin(), p.end()) < 1) continue;
            largest = std::max(largest, *std::max_element(p.begin(), p.end()));
            lines.push_back(p);
        } catch (const tessara::Error&) {
        }
    }
    const int typed = FieldValue(edNums_);
    // The check covers the largest position used or a typed count of numbers from 1 to 64,
    // whichever is larger; e.g. positions up to 45 with 49 typed give n = 49, and with 70 typed
    // the typed value is ignored, giving 45.
    const int n = std::max(largest, typed > 0 && typed <= 64 ? typed : 0);
    // The table is cleared before the early return, so an empty list or a position above 64 leaves
    // no stale result on screen.
    ShowWheelCheck(sgWheel_, lbPositions_, nullptr);
    if (lines.empty() || n < 1 || n > 64) return;
    // A system of thousands of lines over many positions takes seconds: the
    // check runs beside the dialog, and a newer text stops an older check.
    lbPositions_->setText(QStringLiteral("Проверка гарантии системы..."));
    // Each check gets a new generation number; a result already queued from an older check is
    // dropped in the callback below, since the stop flag alone cannot recall it.
    const int generation = ++wheelGeneration_;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    wheelStop_ = stop;
    wheelThread_ = std::thread([this, lines = std::move(lines), n, stop, generation] {
        // The result is held by a shared_ptr so the queued lambda can own it after the worker
        // ends; a tessara::Error turns it into null, which ShowWheel shows as an empty check.
        auto result = std::make_shared<tessara::TWheelCheck>();
        try {
            *result = tessara::CheckWheel(lines, n, 0, stop.get());
        } catch (const tessara::Error&) {
            result.reset();
        }
        // A stopped check posts nothing; the dialog is either closing or has already started a
        // newer check.
        if (stop->load()) return;
        // With this as the context object, the lambda runs on the GUI thread, and Qt does not
        // deliver it if the dialog is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, result, generation] {
                if (generation == wheelGeneration_) ShowWheel(result.get());
            },
            Qt::QueuedConnection);
    });
}

void TFormSystem::ShowWheel(const tessara::TWheelCheck* check) {
    ShowWheelCheck(sgWheel_, lbPositions_, check);
}

// Starts from the loaded data, so fields the dialog does not show are returned unchanged. Title,
// author and link are trimmed, while the description is kept as typed.
tessara::tSystemData TFormSystem::Result() const {
    tessara::tSystemData d = data_;
    d.title = edTitle_->text().trimmed().toStdString();
    d.description = edDescr_->toPlainText().toStdString();
    d.author = edAuthor_->text().trimmed().toStdString();
    d.url = edURL_->text().trimmed().toStdString();
    // An invalid count becomes -1 and then 0 through the clamp; a typed 300 becomes 255. accept
    // replaces such out-of-range values before the field check.
    d.nums = static_cast<uint8_t>(std::clamp(FieldValue(edNums_), 0, 255));
    d.olap = static_cast<uint8_t>(std::clamp(FieldValue(edOlap_), 0, 255));
    QStringList lines;
    // Blank lines are dropped; the rest are joined with CRLF and no trailing break, and csize
    // becomes their count.
    for (const QString& l : edCombs_->toPlainText().split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty()) lines << l;
    d.clist = lines.join(QStringLiteral("\r\n")).toStdString();
    d.csize = static_cast<int32_t>(lines.size());
    // A system never saved before gets the current time as its creation date; an existing date is
    // kept.
    if (d.created <= 0) d.created = tessara::Now();
    return d;
}

void TFormSystem::accept() {
    // OK leaves the editor as a click elsewhere does; a list already tidy
    // keeps the count of numbers the user typed after leaving it.
    if (!readOnly_ && !CombsTidy()) Normalise();
    tessara::tSystemData d = Result();
    // Out-of-range typed values must be refused, not wrapped into a byte.
    const int nums = FieldValue(edNums_), olap = FieldValue(edOlap_);
    // The count of numbers falls to 0 and the block to 255, instead of the clamped values Result
    // gives; e.g. a typed count of 300 reaches the check as 0, not 255.
    if (nums < 0 || nums > 255) d.nums = 0;
    if (olap < 0 || olap > 255) d.olap = 255;
    std::string message;
    // CheckSystemFields names the first field it finds wrong and fills message; None accepts the
    // dialog. Any other field keeps the dialog open, shows the warning and moves focus to that
    // field.
    const tessara::TSystemField field = tessara::CheckSystemFields(d, message);
    QWidget* focus = nullptr;
    switch (field) {
        case tessara::TSystemField::None:
            QDialog::accept();
            return;
        case tessara::TSystemField::Title:
            focus = edTitle_;
            break;
        case tessara::TSystemField::Nums:
            focus = edNums_;
            break;
        case tessara::TSystemField::Olap:
            focus = edOlap_;
            break;
        case tessara::TSystemField::Author:
            focus = edAuthor_;
            break;
        case tessara::TSystemField::Descr:
            focus = edDescr_;
            break;
        case tessara::TSystemField::Combs:
            focus = edCombs_;
            break;
    }
    host_.ShowMessage(tessara::MessageKind::Warning, message);
    if (focus) focus->setFocus();
}

// Returns true only when the dialog was accepted and was editable; in read-only mode data is never
// changed, even if the dialog is somehow accepted.
bool TFormSystem::Edit(QWidget* parent, tessara::Host& host, tessara::tSystemData& data,
                       bool readOnly) {
    TFormSystem form(host, data, readOnly, parent);
    if (form.exec() != QDialog::Accepted) return false;
    if (!readOnly) data = form.Result();
    return !readOnly;
}
