/*
 * A modal progress window for long sheet writes. The writer's progress callback calls SetProgress,
 * which shows the window on its first call, limits how often it repaints, and processes events so
 * that Stop can be pressed. The writer's cancel callback reads the flag that Stop sets.
 */
#include "export/export_progress.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "main/gui_texts.h"

namespace {

// The shortest gap, in milliseconds, between two updates of the text and bar.
constexpr qint64 kRepaintMs = 50;

}  // namespace

ExportProgress::ExportProgress(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormExportProgress"));
    setWindowTitle(QString::fromUtf8(TextExcelExport));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    lbText_ = new QLabel(this);
    lbText_->setObjectName(QStringLiteral("lbText"));
    lbText_->setMinimumWidth(360);
    pbExport_ = new QProgressBar(this);
    pbExport_->setObjectName(QStringLiteral("pbExport"));
    pbExport_->setRange(0, 100);
    btStop_ = new QPushButton(QStringLiteral("Стоп"), this);
    btStop_->setObjectName(QStringLiteral("btStop"));
    // Stop only sets the flag and disables the button. The write stops when the writer next asks
    // whether it was cancelled.
    connect(btStop_, &QPushButton::clicked, this, [this] {
        stopped_ = true;
        btStop_->setEnabled(false);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbText_);
    layout->addWidget(pbExport_);
    layout->addWidget(btStop_, 0, Qt::AlignRight);
}

void ExportProgress::SetProgress(int64_t written, int64_t total) {
    // Updates within 50 ms of the last shown one are skipped. The final call, where written is not
    // below total, is always shown so that the saving text appears.
    if (shown_.isValid() && shown_.elapsed() < kRepaintMs && written < total) return;
    if (!isVisible()) {
        adjustSize();
        show();
    }
    shown_.start();
    const QLocale locale;
    lbText_->setText(written < total ? QStringLiteral("Записано строк: %1 из %2")
                                           .arg(locale.toString(qlonglong(written)),
                                                locale.toString(qlonglong(total)))
                                     : QStringLiteral("Сохранение файла..."));
    // Percent done, for example 250 of 1000 rows gives 25. A total of 0 gives 100 and avoids a
    // division by zero.
    pbExport_->setValue(total > 0 ? static_cast<int>(written * 100 / total) : 100);
    // Lets the button be pressed; the window is modal, so nothing else takes input.
    QApplication::processEvents();
}

// Escape and closing the window act like Stop, so the window stays until its owner destroys it.
void ExportProgress::reject() { btStop_->click(); }
