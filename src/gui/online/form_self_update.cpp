/*
 * A modal dialog that offers a program update. It shows the current and offered version strings,
 * the offered one in bold, and the release notes in a read-only text box. Установить maps to
 * accept and Отказаться to reject. A caller reads the choice from exec's result, as
 * UpdateCommands::OfferUpdate does by comparing it with QDialog::Accepted.
 */
#include "online/form_self_update.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormSelfUpdate::TFormSelfUpdate(const std::string& current, const std::string& offered,
                                 const std::string& notes, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FormSelfUpdate"));
    setWindowTitle(QStringLiteral("Найдена новая версия программы"));
    auto* versions = new QFormLayout;
    auto* edCurrent = new QLabel(QString::fromStdString(current), this);
    edCurrent->setObjectName(QStringLiteral("edCurrentVersion"));
    auto* edNew = new QLabel(QString::fromStdString(offered), this);
    edNew->setObjectName(QStringLiteral("edNewVersion"));
    // The font is copied from the label and only its weight is changed, so the new version keeps
    // the label's family and size.
    QFont bold = edNew->font();
    bold.setBold(true);
    edNew->setFont(bold);
    versions->addRow(QStringLiteral("Текущая версия программы:"), edCurrent);
    versions->addRow(QStringLiteral("Новая версия программы:"), edNew);

    auto* edNotes = new QPlainTextEdit(QString::fromStdString(notes), this);
    edNotes->setObjectName(QStringLiteral("edDescription"));
    edNotes->setReadOnly(true);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* install =
        buttons->addButton(QStringLiteral("Установить"), QDialogButtonBox::AcceptRole);
    install->setObjectName(QStringLiteral("btInstall"));
    install->setToolTip(QStringLiteral("Установить это обновление"));
    // Установить is the default button, so Enter accepts the update.
    install->setDefault(true);
    QPushButton* decline =
        buttons->addButton(QStringLiteral("Отказаться"), QDialogButtonBox::RejectRole);
    decline->setObjectName(QStringLiteral("btDecline"));
    decline->setToolTip(QStringLiteral("Отказаться от обновления"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(versions);
    layout->addWidget(new QLabel(QStringLiteral("Описание версии:"), this));
    layout->addWidget(edNotes, 1);
    layout->addWidget(buttons);
    resize(520, 380);
}
