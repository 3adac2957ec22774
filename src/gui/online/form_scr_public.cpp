/*
 * A modal dialog for a library script's properties (title, author, language, where it applies, who
 * may see it, description), each field seeded from a tScriptData copy held in data_. Edit opens it
 * editable and writes Result back into the caller's record only when the dialog is accepted. View
 * opens the same layout read-only, with OK hidden. On OK, accept first has the library check the
 * title and author, and keeps the dialog open with focus on the offending field until the check
 * passes. Result starts from data_, so fields the form does not show carry over unchanged.
 */
#include "online/form_scr_public.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "online/server_rows.h"

namespace {

// Puts two radio buttons in a titled group box that becomes their parent. Qt's auto-exclusive
// radio buttons only exclude siblings, so each of the two groups below keeps its own checked
// choice.
QGroupBox* TwoChoices(const QString& title, const char* name, QRadioButton* a, QRadioButton* b) {
    auto* box = new QGroupBox(title);
    box->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(box);
    l->addWidget(a);
    l->addWidget(b);
    return box;
}

}  // namespace

TFormScrPublic::TFormScrPublic(tessara::ScriptLibrary& library, const tessara::tScriptData& data,
                               bool readOnly, QWidget* parent)
    : QDialog(parent), library_(library), data_(data) {
    setObjectName(QStringLiteral("FormScrPublic"));
    setWindowTitle(QStringLiteral("Свойства сценария"));

    edTitle_ = new QLineEdit(QString::fromStdString(data.title));
    edTitle_->setObjectName(QStringLiteral("edTitle"));
    edTitle_->setMaxLength(64);
    edTitle_->setToolTip(QStringLiteral("Название сценария"));
    edClName_ = new QLineEdit(QString::fromStdString(data.authorName));
    edClName_->setObjectName(QStringLiteral("edClName"));
    edClName_->setMaxLength(64);
    edClName_->setToolTip(QStringLiteral("Автор сценария"));
    cbClLcid_ = new QComboBox;
    cbClLcid_->setObjectName(QStringLiteral("cbClLcid"));
    cbClLcid_->setToolTip(QStringLiteral("Язык сценария"));
    // Each language carries its Lcid as item data, which Result reads back through currentData.
    for (const tessara::TLanguage& l : tessara::ScriptLanguages())
        cbClLcid_->addItem(QString::fromUtf8(l.Name), l.Lcid);
    // A stored lcid that matches no offered language falls back to the first entry. For example,
    // findData gives -1 and index 0 is chosen.
    const int lang = cbClLcid_->findData(data.lcid);
    cbClLcid_->setCurrentIndex(lang >= 0 ? lang : 0);

    // The application title is put into the caption through arg.
    appOnly_ = new QRadioButton(
        QStringLiteral("Только в \"%1\"").arg(QString::fromLatin1(tessara::ApplicationTitle)));
    appAny_ = new QRadioButton(QStringLiteral("В любом приложении Kovrax"));
    (data.universal ? appAny_ : appOnly_)->setChecked(true);
    viewAll_ = new QRadioButton(QStringLiteral("Сценарий виден всем пользователям"));
    viewMine_ = new QRadioButton(QStringLiteral("Сценарий виден только мне"));
    (data.isPublic ? viewAll_ : viewMine_)->setChecked(true);
    edDescr_ = new QPlainTextEdit(QString::fromStdString(data.description));
    edDescr_->setObjectName(QStringLiteral("edDescr"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Название:"), edTitle_);
    form->addRow(QStringLiteral("Автор:"), edClName_);
    form->addRow(QStringLiteral("Язык:"), cbClLcid_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // The object names give the two groups stable names, separate from their visible titles.
    layout->addWidget(
        TwoChoices(QStringLiteral(" Применяемость "), "rgAppMode", appOnly_, appAny_));
    layout->addWidget(
        TwoChoices(QStringLiteral(" Доступность "), "rgViewMode", viewAll_, viewMine_));
    layout->addWidget(new QLabel(QStringLiteral("Описание:")));
    layout->addWidget(edDescr_, 1);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setToolTip(QStringLiteral("Отправить сценарий на сервер"));
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setToolTip(QStringLiteral("Закрыть окно"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Read-only mode keeps the text readable but uneditable and disables every choice. It hides
    // OK, so only Отмена closes the dialog, and makes Отмена the default so Enter does it.
    if (readOnly) {
        edTitle_->setReadOnly(true);
        edClName_->setReadOnly(true);
        edDescr_->setReadOnly(true);
        for (QWidget* w :
             std::initializer_list<QWidget*>{cbClLcid_, appOnly_, appAny_, viewAll_, viewMine_})
            w->setEnabled(false);
        ok->hide();
        cancel->setDefault(true);
    }
    resize(480, 420);
}

// Builds the edited record on a copy of data_, so values the form has no field for, such as id,
// are kept. Title and author are trimmed; the description is taken exactly as typed.
tessara::tScriptData TFormScrPublic::Result() const {
    tessara::tScriptData d = data_;
    d.title = edTitle_->text().trimmed().toStdString();
    d.authorName = edClName_->text().trimmed().toStdString();
    d.lcid = cbClLcid_->currentData().toInt();
    // The two radio choices are stored as 1 or 0: 1 for any application and for visible to all.
    d.universal = appAny_->isChecked() ? 1 : 0;
    d.isPublic = viewAll_->isChecked() ? 1 : 0;
    d.description = edDescr_->toPlainText().toStdString();
    return d;
}

// Replaces QDialog::accept so OK closes only after CheckPublicFields passes. It is given the
// script id and the raw title and author text. On Title or Author it moves focus to that field and
// returns, leaving the dialog open.
void TFormScrPublic::accept() {
    switch (library_.CheckPublicFields(data_.id, edTitle_->text().toStdString(),
                                       edClName_->text().toStdString())) {
        case tessara::TScrPublicField::Title:
            edTitle_->setFocus();
            return;
        case tessara::TScrPublicField::Author:
            edClName_->setFocus();
            return;
        case tessara::TScrPublicField::None:
            // Only the None result closes the dialog as accepted.
            QDialog::accept();
    }
}

// Returns true and overwrites data only when the user confirmed; on cancel data is left as it was.
bool TFormScrPublic::Edit(QWidget* parent, tessara::ScriptLibrary& library,
                          tessara::tScriptData& data) {
    TFormScrPublic form(library, data, false, parent);
    if (form.exec() != QDialog::Accepted) return false;
    data = form.Result();
    return true;
}

// Shows the properties with no way to change them; whatever the dialog ends with is discarded.
void TFormScrPublic::View(QWidget* parent, tessara::ScriptLibrary& library,
                          const tessara::tScriptData& data) {
    TFormScrPublic form(library, data, true, parent);
    form.exec();
}
