/*
 * A modal dialog showing a text, a step gauge and an optional cancel button for work driven
 * through the progress-window interface. It pumps the event loop on each change, so it repaints
 * while the caller keeps the thread busy.
 */
#include "online/form_progress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFormProgress::TFormProgress(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormProgress"));
    setWindowTitle(QStringLiteral("Подождите..."));
    // CustomizeWindowHint with only the title hint leaves the title bar without close, minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    lbText_ = new QLabel(this);
    lbText_->setObjectName(QStringLiteral("lbText"));
    lbText_->setMinimumWidth(360);
    lbText_->setWordWrap(true);
    pbSteps_ = new QProgressBar(this);
    pbSteps_->setObjectName(QStringLiteral("pbSteps"));
    btCancel_ = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel_->setObjectName(QStringLiteral("btCancel"));
    btCancel_->setVisible(false);
    connect(btCancel_, &QPushButton::clicked, this, [this] { Cancel(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbText_);
    layout->addWidget(pbSteps_);
    layout->addWidget(btCancel_, 0, Qt::AlignRight);
}

void TFormProgress::Shown(const std::string& text, int steps) {
    lbText_->setText(QString::fromStdString(text));
    // A step count of zero gives the range 0 to 0, which the bar shows as a busy indicator instead
    // of a percentage.
    pbSteps_->setRange(0, steps);
    pbSteps_->setValue(0);
    adjustSize();
    show();
    QApplication::processEvents();
}

void TFormProgress::Moved(int position) {
    pbSteps_->setValue(position);
    QApplication::processEvents();
}

void TFormProgress::Hidden() { hide(); }

// adjustSize lets the dialog grow or shrink as the button appears or goes.
void TFormProgress::CancelShown(bool on) {
    btCancel_->setVisible(on);
    adjustSize();
}

// The window is modal: of the user's input only its own button gets through.
void TFormProgress::Poll() { QApplication::processEvents(); }
