/*
 * Builds a modal dialog whose buttons each stand for a named command from the command table.
 * Clicking a button records that name and accepts the dialog. Run creates the dialog, waits in
 * exec(), reads the check box and only then executes the chosen command. The returned flag tells
 * the caller whether the user ticked the box.
 */
#include "main/form_first_run.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "main/command_table.h"

// Update runs first so the enabled state is current. The button is enabled only if the table has
// an action for the name and that action is enabled, so a name with no action gives a disabled
// button.
QPushButton* TFormFirstRun::CommandButton(const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QStringLiteral("btn") + name);
    commands_.Update();
    const QAction* action = commands_.Action(name);
    button->setEnabled(action && action->isEnabled());
    // The help opens once the dialog is gone: a modal dialog would keep the
    // help window from taking input.
    connect(button, &QPushButton::clicked, this, [this, name] {
        // accept() ends exec() at once, so at most one name is ever recorded.
        chosen_ = name;
        accept();
    });
    return button;
}

TFormFirstRun::TFormFirstRun(CommandTable& commands, const QString& guide, const QStringList& pages,
                             QWidget* parent)
    : QDialog(parent), commands_(commands) {
    setObjectName(QStringLiteral("FormFirstRun"));
    setWindowTitle(QStringLiteral("Справочная информация"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("Если Вы запускаете программу в первый раз, рекомендуем "
                                           "Вам ознакомится со справочной инфомацией:"),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addWidget(
        CommandButton(guide, QStringLiteral("Открыть файл встроенной справочной системы")));
    // Pages with no row in the table are skipped without notice. The guide button above is added
    // even when its name has no row, and it is then disabled.
    for (const QString& name : pages) {
        const CommandRow* row = commands.Row(name);
        if (row) layout->addWidget(CommandButton(name, row->Caption));
    }
    cbDontShow_ = new QCheckBox(QStringLiteral("Больше не показывать данный диалог"), this);
    cbDontShow_->setObjectName(QStringLiteral("cbDontShow"));
    layout->addWidget(cbDontShow_);
    // Close maps to reject and leaves chosen_ empty, so Run executes nothing but still reports the
    // check box.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool TFormFirstRun::DontShowAgain() const { return cbDontShow_->isChecked(); }

bool TFormFirstRun::Run(CommandTable& commands, const QString& guide, const QStringList& pages,
                        QWidget* parent) {
    TFormFirstRun form(commands, guide, pages, parent);
    form.exec();
    // The check box state is read before Execute and is returned whether or not a command was
    // chosen.
    const bool dontShow = form.DontShowAgain();
    if (!form.chosen_.isEmpty()) commands.Execute(form.chosen_);
    return dontShow;
}
