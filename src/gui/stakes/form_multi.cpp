/*
 * Dialog for a multi-stake: draw number, comment and number of draws. Edit is the entry point. It
 * fills the fields from the caller's values, runs the dialog modally and writes back only on OK.
 * accept runs the core's multi-stake check on the comment and keeps the dialog open while the
 * check fails.
 */
#include "stakes/form_multi.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

#include "base/host.h"
#include "main/dialog_buttons.h"
#include "main/gui_texts.h"
#include "stakes/stake_create.h"

TFormMulti::TFormMulti(tessara::Host& host, QWidget* parent) : QDialog(parent), host_(host) {
    setObjectName(QStringLiteral("FormMulti"));
    setWindowTitle(QStringLiteral("Добавление мультиставки"));

    edDrawNumber_ = new QSpinBox(this);
    edDrawNumber_->setObjectName(QStringLiteral("edDrawNumber"));
    // The draw number runs from 1 up to int's maximum, and the draw count from 1 to MaxStakeDraws.
    edDrawNumber_->setRange(1, std::numeric_limits<int>::max());

    edComment_ = new QLineEdit(this);
    edComment_->setObjectName(QStringLiteral("edComment"));
    // The length limit comes from the core, so typed comments cannot exceed what the stake record
    // takes.
    edComment_->setMaxLength(tessara::MaxStakeCommentLength);

    edDrawsCount_ = new QSpinBox(this);
    edDrawsCount_->setObjectName(QStringLiteral("edDrawsCount"));
    edDrawsCount_->setRange(1, tessara::MaxStakeDraws);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Номер тиража:"), edDrawNumber_);
    fields->addRow(QString::fromUtf8(TextStakeComment), edComment_);
    fields->addRow(QStringLiteral("Кол-во тиражей:"), edDrawsCount_);

    auto* buttons = OkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // The minimum width is fifty digit widths of the dialog's font.
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 50);
}

void TFormMulti::SetValues(int draw, const std::string& comment, int drawCount) {
    edDrawNumber_->setValue(draw);
    edComment_->setText(QString::fromStdString(comment));
    edDrawsCount_->setValue(drawCount);
}

int TFormMulti::Draw() const { return edDrawNumber_->value(); }

std::string TFormMulti::Comment() const { return edComment_->text().toStdString(); }

int TFormMulti::DrawsCount() const { return edDrawsCount_->value(); }

void TFormMulti::accept() {
    std::string message;
    // On failure, the check's message is shown, focus returns to the comment and the dialog stays
    // open.
    if (!tessara::CheckMultiStakeDialog(Comment(), message)) {
        host_.ShowError(message);
        edComment_->setFocus();
        return;
    }
    QDialog::accept();
}

bool TFormMulti::Edit(QWidget* parent, tessara::Host& host, int& draw, std::string& comment,
                      int& drawCount) {
    TFormMulti form(host, parent);
    form.SetValues(draw, comment, drawCount);
    // On cancel, the reference arguments keep the caller's values.
    if (form.exec() != QDialog::Accepted) return false;
    draw = form.Draw();
    comment = form.Comment();
    drawCount = form.DrawsCount();
    return true;
}
