/*
 * Dialog for one stake. Edit creates it over a prefilled record. SetStake fills the fields and
 * keeps the whole record in stake_. The sum field is recomputed on every edit of the numbers.
 * accept first runs the core's check on the numbers and comment, then checks both spin boxes, and
 * only then builds the stored record with ApplyStakeDialog. Edit copies stake_ and the draw count
 * back to the caller only after OK.
 */
#include "stakes/form_stake.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

#include "main/dialog_buttons.h"
#include "main/gui_texts.h"
#include "model/game.h"
#include "stakes/stake_create.h"

namespace {

// Gives the same text as both the tooltip and the status-bar tip.
void SetHint(QWidget* w, const QString& hint) {
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

// A spin box whose text is not a number of its range (a typed "0" leaves
// value() at the last good number) is refused with what was typed.
bool SpinBoxAccepted(QSpinBox* box, const char* message, tessara::Host& host) {
    // Text that parses within the box's range passes with no message.
    if (box->hasAcceptableInput()) return true;
    const QString typed = box->cleanText().trimmed();
    // The message is the caller's text, two carriage returns, then the range and what was typed. A
    // typed "0" in the draw count box names the range 1 to MaxStakeDraws and shows "0".
    host.ShowError(std::string(message) + "\r\r" + "нужно число от " +
                   std::to_string(box->minimum()) + " до " + std::to_string(box->maximum()) +
                   ", введено \"" + typed.toStdString() + "\"");
    box->setFocus();
    // Focus and a full selection let the user retype the value at once.
    box->selectAll();
    return false;
}

}  // namespace

TFormStake::TFormStake(tessara::Host& host, const tessara::TConfigData& config, QWidget* parent)
    : QDialog(parent), host_(host), config_(config) {
    setObjectName(QStringLiteral("FormStake"));
    setWindowTitle(QStringLiteral("Добавление ставки"));

    edDrawNumber_ = new QSpinBox(this);
    edDrawNumber_->setObjectName(QStringLiteral("edDrawNumber"));
    edDrawNumber_->setRange(1, std::numeric_limits<int>::max());
    SetHint(edDrawNumber_, QStringLiteral("Номер первого тиража"));

    edStakeData_ = new QLineEdit(this);
    edStakeData_->setObjectName(QStringLiteral("edStakeData"));
    SetHint(edStakeData_, QString::fromUtf8(TextNumbersHint));
    // textChanged fires on every edit, including SetStake's setText, so the sum always matches the
    // field.
    connect(edStakeData_, &QLineEdit::textChanged, this, &TFormStake::UpdateSum);

    edComment_ = new QLineEdit(this);
    edComment_->setObjectName(QStringLiteral("edComment"));
    edComment_->setMaxLength(tessara::MaxStakeCommentLength);

    edDrawsCount_ = new QSpinBox(this);
    edDrawsCount_->setObjectName(QStringLiteral("edDrawsCount"));
    edDrawsCount_->setRange(1, tessara::MaxStakeDraws);
    SetHint(edDrawsCount_, QStringLiteral("Количество тиражей, на которые нужно сделать ставку "
                                          "(начиная с указанного)"));

    edStakeSum_ = new QLineEdit(this);
    edStakeSum_->setObjectName(QStringLiteral("edStakeSum"));
    // The sum is derived only, so it is read-only and skipped by focus.
    edStakeSum_->setReadOnly(true);
    edStakeSum_->setFocusPolicy(Qt::NoFocus);
    SetHint(edStakeSum_, QStringLiteral("Сумма введенных чисел"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Номер тиража:"), edDrawNumber_);
    fields->addRow(QStringLiteral("Ставка:"), edStakeData_);
    fields->addRow(QString::fromUtf8(TextStakeComment), edComment_);
    fields->addRow(QStringLiteral("Кол-во тиражей:"), edDrawsCount_);
    fields->addRow(QStringLiteral("Сумма:"), edStakeSum_);

    auto* buttons = OkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // Room for ten two-digit numbers and a long comment.
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 60);
    // Sets the sum for the still-empty numbers field.
    UpdateSum();
}

void TFormStake::SetStake(const tessara::TStakeRecord& record) {
    stake_ = record;
    edDrawNumber_->setValue(record.Draw);
    // Numbers are shown joined by ";".
    edStakeData_->setText(QString::fromStdString(tessara::FormatStakeNumbers(record.Numbers, ";")));
    edComment_->setText(QString::fromStdString(tessara::StakeComment(record)));
    // The draw count always starts at 1, whatever the record holds.
    edDrawsCount_->setValue(1);
}

int TFormStake::DrawsCount() const { return edDrawsCount_->value(); }

void TFormStake::UpdateSum() {
    edStakeSum_->setText(
        QString::number(tessara::StakeNumbersSum(edStakeData_->text().toStdString())));
}

void TFormStake::accept() {
    tessara::TStakeNumbers numbers{};
    std::string message;
    const std::string comment = edComment_->text().toStdString();
    // Each failure shows the check's message, focuses the field at fault and keeps the dialog
    // open. numbers is used only after Ok.
    switch (
        tessara::CheckStakeDialog(edStakeData_->text().toStdString(), comment, numbers, message)) {
        case tessara::TStakeDialogCheck::Numbers:
            host_.ShowError(message);
            edStakeData_->setFocus();
            return;
        case tessara::TStakeDialogCheck::Comment:
            host_.ShowError(message);
            edComment_->setFocus();
            return;
        case tessara::TStakeDialogCheck::Ok:
            break;
    }
    // The spin boxes are checked only once the numbers and comment pass, the draw number first.
    if (!SpinBoxAccepted(edDrawNumber_, "Некорректный номер тиража!", host_) ||
        !SpinBoxAccepted(edDrawsCount_, "Некорректное количество тиражей!", host_))
        return;
    // stake_ is rebuilt from the record given to SetStake plus the draw number, comment, parsed
    // numbers and config. The draw count is not part of it and is read through DrawsCount.
    stake_ = tessara::ApplyStakeDialog(stake_, edDrawNumber_->value(), comment, numbers, config_);
    QDialog::accept();
}

bool TFormStake::Edit(QWidget* parent, tessara::Host& host, const tessara::TConfigData& config,
                      tessara::TStakeRecord& record, int& drawCount) {
    TFormStake form(host, config, parent);
    form.SetStake(record);
    // On cancel, record and drawCount keep the caller's values.
    if (form.exec() != QDialog::Accepted) return false;
    record = form.Stake();
    drawCount = form.DrawsCount();
    return true;
}
