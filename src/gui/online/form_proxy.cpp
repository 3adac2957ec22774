/*
 * A dialog for the connection's proxy: three exclusive radio buttons choose no proxy, automatic or
 * manual, and the server, port and credential fields are enabled only for manual. Edit opens it on
 * the workspace's current proxy and, on OK, stores Result through SetProxy. Result turns the
 * choice into mode 0, 1 or 2 and hands it, with the fields and the original settings, to
 * ProxyDialogResult.
 */
#include "online/form_proxy.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/workspace.h"
#include "main/dialog_buttons.h"
#include "main/gui_texts.h"
#include "online/online_client.h"
#include "online/proxy_list.h"

namespace {

// The hint serves as both placeholder and tooltip; the server field passes none, so it shows
// neither.
QLineEdit* MakeField(QWidget* parent, const char* name, const QString& hint = {}) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setPlaceholderText(hint);
    field->setToolTip(hint);
    return field;
}

}  // namespace

TFormProxy::TFormProxy(const tessara::TProxy& proxy, QWidget* parent)
    : QDialog(parent), proxy_(proxy) {
    setObjectName(QStringLiteral("FormProxy"));
    setWindowTitle(QString::fromUtf8(TextProxySettings));

    rbNone_ = new QRadioButton(QString::fromUtf8(tessara::CaptionNoProxy), this);
    rbNone_->setObjectName(QStringLiteral("rbNone"));
    rbAuto_ = new QRadioButton(QString::fromUtf8(tessara::CaptionAutoProxy), this);
    rbAuto_->setObjectName(QStringLiteral("rbAuto"));
    rbManual_ = new QRadioButton(QString::fromUtf8(tessara::CaptionManualProxy), this);
    rbManual_->setObjectName(QStringLiteral("rbManual"));

    edServer_ = MakeField(this, "edServer");
    edPort_ = new QSpinBox(this);
    edPort_->setObjectName(QStringLiteral("edPort"));
    edPort_->setRange(1, 65535);
    edUsername_ =
        MakeField(this, "edUsername", QStringLiteral("Имя пользователя (не обязательно)"));
    edPassword_ = MakeField(this, "edPassword", QStringLiteral("Пароль (не обязательно)"));
    edPassword_->setEchoMode(QLineEdit::Password);

    auto* fields = new QFormLayout;
    fields->setContentsMargins(24, 0, 0, 0);
    fields->addRow(QStringLiteral("Имя или адрес сервера:"), edServer_);
    fields->addRow(QStringLiteral("Порт:"), edPort_);
    fields->addRow(QStringLiteral("Имя пользователя:"), edUsername_);
    fields->addRow(QStringLiteral("Пароль:"), edPassword_);

    auto* buttons = OkCancelButtons(this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rbNone_);
    layout->addWidget(rbAuto_);
    layout->addWidget(rbManual_);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    // Mode 1 is automatic and 2 is manual; any other stored value, 0 included, shows as no proxy.
    if (proxy.Mode == 1)
        rbAuto_->setChecked(true);
    else if (proxy.Mode == 2)
        rbManual_->setChecked(true);
    else
        rbNone_->setChecked(true);
    edServer_->setText(QString::fromStdString(proxy.Server));
    // The spin box accepts only 1 to 65535, so a stored port outside that range, e.g. 0, is shown
    // as 80.
    edPort_->setValue(proxy.Port >= 1 && proxy.Port <= 65535 ? proxy.Port : 80);
    edUsername_->setText(QString::fromStdString(proxy.Username));
    edPassword_->setText(QString::fromStdString(proxy.Password));
    // Sets the enabled state for the loaded mode; the clicked signals connected next fire only on
    // user clicks, not on the setChecked above.
    UpdateFields();
    for (QRadioButton* b : {rbNone_, rbAuto_, rbManual_})
        connect(b, &QRadioButton::clicked, this, &TFormProxy::UpdateFields);
}

void TFormProxy::UpdateFields() {
    const bool manual = rbManual_->isChecked();
    // Disabled fields keep their text, so Result still passes the manual values when another mode
    // is chosen.
    for (QWidget* w : std::initializer_list<QWidget*>{edServer_, edPort_, edUsername_, edPassword_})
        w->setEnabled(manual);
}

tessara::TProxy TFormProxy::Result() const {
    // The constructor checks one button, and buttons sharing one parent are auto-exclusive, so
    // exactly one is checked. This mapping mirrors the constructor, with automatic as the
    // remaining case.
    const int choice = rbManual_->isChecked() ? 2 : rbNone_->isChecked() ? 0 : 1;
    // Only the server is trimmed; the user name and password go as typed.
    return tessara::ProxyDialogResult(proxy_, choice, edServer_->text().trimmed().toStdString(),
                                      edPort_->value(), edUsername_->text().toStdString(),
                                      edPassword_->text().toStdString());
}

// Returns false and leaves the settings alone when the dialog is cancelled or closed.
bool TFormProxy::Edit(QWidget* parent, tessara::Workspace& ws) {
    TFormProxy form(ws.Online().Proxy(), parent);
    if (form.exec() != QDialog::Accepted) return false;
    ws.Online().SetProxy(form.Result());
    return true;
}
