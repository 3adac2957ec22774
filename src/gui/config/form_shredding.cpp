/*
 * Builds a dialog with three rows, each pairing a formula line edit with a decimal-places spin box
 * limited to 1..5, seeded from a copy of a TShreddingConfig. Result lays the edits over that copy,
 * so fields the dialog never shows pass through unchanged. Edit runs the dialog modally over the
 * settings' live formulas and hands the result to ApplyShredding only when the dialog is accepted.
 */
#include "config/form_shredding.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "base/settings.h"
#include "main/dialog_buttons.h"

TFormShredding::TFormShredding(const tessara::TShreddingConfig& shredding, QWidget* parent)
    : QDialog(parent), shredding_(shredding) {
    setObjectName(QStringLiteral("TFormShredding"));
    setWindowTitle(QStringLiteral("Методы шинковки"));
    auto* grid = new QGridLayout;
    // i indexes the widget arrays and k the config arrays, so both index types stay exact.
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<size_t>(i);
        edFormula_[i] = new QLineEdit(QString::fromStdString(shredding.Formulas[k]), this);
        edFormula_[i]->setObjectName(QStringLiteral("edFormula%1").arg(i + 1));
        edFormula_[i]->setToolTip(QStringLiteral("Используемая формула"));
        edFormula_[i]->setMinimumWidth(320);
        edDigits_[i] = new QSpinBox(this);
        edDigits_[i]->setObjectName(QStringLiteral("edDigits%1").arg(i + 1));
        edDigits_[i]->setToolTip(QStringLiteral("Количество используемых знаков после запятой"));
        edDigits_[i]->setRange(1, 5);
        // A stored value outside 1..5 is shown at the nearest bound; Result compares against the
        // same clamp to tell whether the box was edited.
        edDigits_[i]->setValue(std::clamp(shredding.Digits[k], 1, 5));
        auto* label = new QLabel(QStringLiteral("Формула %1:").arg(i + 1), this);
        label->setBuddy(edFormula_[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(edFormula_[i], i, 1);
        grid->addWidget(edDigits_[i], i, 2);
    }
    auto* note = new QLabel(QStringLiteral("Используемые переменные:\n"
                                           "n1, n2, n3, ..., nX - числа текущего тиража\n"
                                           "p1, p2, p3, ..., pX - числа предыдущего тиража"),
                            this);

    // Only the OK button's text is set here; the buttons come from the shared helper.
    auto* buttons = OkCancelButtons(this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

tessara::TShreddingConfig TFormShredding::Result() const {
    // Starts from the original copy so every field not shown in the dialog is returned as it was.
    tessara::TShreddingConfig r = shredding_;
    // Formulas are always taken as typed. For places, a stored 7 shows as 5 and stays 7 while the
    // box still reads 5; choosing 3 stores 3.
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<size_t>(i);
        r.Formulas[k] = edFormula_[i]->text().toStdString();
        // Places outside the box's range from a hand-edited file stay unless edited.
        if (edDigits_[i]->value() != std::clamp(shredding_.Digits[k], 1, 5))
            r.Digits[k] = edDigits_[i]->value();
    }
    return r;
}

// Returns false on Cancel without touching the settings, true after the edited formulas are
// applied.
bool TFormShredding::Edit(QWidget* parent, tessara::TSettings& settings) {
    TFormShredding form(settings.Shredding(), parent);
    if (form.exec() != QDialog::Accepted) return false;
    settings.ApplyShredding(form.Result());
    return true;
}
