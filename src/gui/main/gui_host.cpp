/*
 * Implements the core's host interface for the desktop program. Core texts become Qt strings with
 * "\r" turned into line breaks. Messages and yes/no questions go either to modal message boxes or,
 * when a prompt hook is set, to the hook alone. Status texts update the panel and the status
 * callback, then pump events. While throttled, ProcessEvents and Notify share a clock and a bit
 * mask: event processing is rate-limited, and changes collect until a timed flush or until
 * throttling is switched off.
 */
#include "main/gui_host.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Builds from pointer and length, so the view need not be null-terminated.
QString ToQString(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Warning and Attention share one icon; the trailing NoIcon covers values outside the listed
// enumerators.
QMessageBox::Icon IconOf(tessara::MessageKind kind) {
    switch (kind) {
        case tessara::MessageKind::Error:
            return QMessageBox::Critical;
        case tessara::MessageKind::Information:
            return QMessageBox::Information;
        case tessara::MessageKind::Warning:
        case tessara::MessageKind::Attention:
            return QMessageBox::Warning;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

QString GuiHost::MessageText(const std::string& text) {
    return QString::fromStdString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// The character cut comes before the line cut, so both limits hold. For example, 30 lines of 10
// characters (329 with breaks) pass the 1200 cap but exceed 25 lines, so only 25 lines are shown.
// Because shown is then shorter than whole, the ellipsis and the details are added.
GuiHost::BoxText GuiHost::MessageBoxText(const std::string& text) {
    constexpr qsizetype kMaxChars = 1200, kMaxLines = 25, kMaxWord = 80, kMaxDetails = 65536;
    const QString whole = MessageText(text);
    BoxText box;
    QString shown = whole.left(kMaxChars);
    const QStringList lines = shown.split(QLatin1Char('\n'));
    if (lines.size() > kMaxLines) shown = lines.mid(0, kMaxLines).join(QLatin1Char('\n'));
    // A word longer than a line (a page's markup) is broken, so the box
    // keeps a sane width.
    QString broken;
    qsizetype run = 0;
    for (const QChar ch : shown) {
        // run counts consecutive non-space characters, and a break goes in before the 81st. For
        // example, a 200-character word becomes lines of 80, 80 and 40.
        run = ch.isSpace() ? 0 : run + 1;
        if (run > kMaxWord) {
            broken += QLatin1Char('\n');
            run = 1;
        }
        broken += ch;
    }
    box.Text = broken;
    // Inserted breaks change only broken, and the test compares shown with whole, so breaking
    // words alone never adds details.
    if (shown.size() < whole.size()) {
        box.Text += QStringLiteral("\n…");
        // The details hold the whole text from its start, not just the cut-off rest, capped at
        // 65536 characters.
        box.Details = whole.left(kMaxDetails);
        if (whole.size() > kMaxDetails) box.Details += QStringLiteral("\n…");
    }
    return box;
}

namespace {

void SetBoxText(QMessageBox& box, const std::string& text) {
    const GuiHost::BoxText t = GuiHost::MessageBoxText(text);
    // Plain text keeps any markup in a core message from being rendered.
    box.setTextFormat(Qt::PlainText);
    box.setText(t.Text);
    if (!t.Details.isEmpty()) box.setDetailedText(t.Details);
}

}  // namespace

void GuiHost::ShowStatus(const std::string& text) {
    // The panel gets the raw text, so "\r" is not converted here.
    if (messagePanel_) messagePanel_->setText(QString::fromStdString(text));
    if (onStatus_) onStatus_(QString::fromStdString(text));
    // Pumping after each status lets the panel repaint during long work; under throttling the call
    // may return without processing.
    ProcessEvents();
}

void GuiHost::ShowMessage(tessara::MessageKind kind, const std::string& text) {
    const QString caption = ToQString(tessara::MessageCaption(kind));
    // With a hook set, no box is built and the hook's return value is ignored.
    if (promptHook_) {
        promptHook_(caption, MessageText(text));
        return;
    }
    QMessageBox box(IconOf(kind), caption, QString(), QMessageBox::Ok, window_);
    SetBoxText(box, text);
    box.exec();
}

bool GuiHost::Confirm(const std::string& text) {
    return Ask(QMessageBox::Question, ToQString(tessara::ConfirmationCaption), text);
}

bool GuiHost::ConfirmError(const std::string& text) {
    return Ask(QMessageBox::Critical,
               ToQString(tessara::MessageCaption(tessara::MessageKind::Error)), text);
}

bool GuiHost::Ask(int icon, const QString& caption, const std::string& text) {
    // Here the hook's return value is the answer, so a test decides Yes or No.
    if (promptHook_) return promptHook_(caption, MessageText(text));
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), caption, QString(),
                    QMessageBox::Yes | QMessageBox::No, window_);
    SetBoxText(box, text);
    // No translations of the standard buttons ship with the program.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    // No is the default, so Enter alone does not confirm; any result other than Yes counts as No.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

namespace {
constexpr qint64 kEventsEveryMs = 100;
constexpr qint64 kViewsEveryMs = 500;
constexpr qint64 kForcedGapMs = 2;
}  // namespace

void GuiHost::SetRunThrottled(bool on) {
    if (on == throttled_) return;
    throttled_ = on;
    if (on) {
        clock_.start();
        // The stamps restart at zero with the clock, so calls in the first 100 ms return without
        // processing.
        lastEvents_ = lastFlush_ = 0;
        forceEvents_ = false;
    } else {
        // Switching off delivers every change collected while throttled, so no view misses one.
        FlushChanges();
    }
}

void GuiHost::FlushChanges() {
    const unsigned pending = pendingChanges_;
    pendingChanges_ = 0;
    if (throttled_) lastFlush_ = clock_.elapsed();
    // The loop runs while any bit at or above c remains. For example, pending = 0b1010 calls
    // onNotify_ for changes 1 and 3, in ascending order. The field is cleared first, so changes
    // notified from a callback while throttled wait for the next flush.
    for (unsigned c = 0; pending >> c; ++c)
        if ((pending >> c) & 1u && onNotify_) onNotify_(static_cast<tessara::Change>(c));
}

void GuiHost::ProcessEvents() {
    if (throttled_) {
        const qint64 now = clock_.elapsed();
        // A forced call still leaves the timers a moment to come due.
        const qint64 gap = forceEvents_ ? kForcedGapMs : kEventsEveryMs;
        // For example, with the last pass at 1000 ms, an ordinary call at 1050 returns and one at
        // 1100 runs. After ForceNextEvents a call at 1002 runs. The forced flag stays set until a
        // call gets through.
        if (now - lastEvents_ < gap) return;
        forceEvents_ = false;
        lastEvents_ = now;
        // Views follow at most every 500 ms and only when a change is pending, checked only on
        // calls that pass the event gap.
        if (pendingChanges_ && now - lastFlush_ >= kViewsEveryMs) FlushChanges();
    }
    // The user cannot start anything from here: input waits until the work ends.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(userInput_ ? QEventLoop::AllEvents
                                                   : QEventLoop::ExcludeUserInputEvents);
}

void GuiHost::Notify(tessara::Change change) {
    if (throttled_) {
        // Each change kind is one bit, named by its enum value, so repeats of a kind merge into
        // one delivery. The value must be below the bit width of unsigned.
        pendingChanges_ |= 1u << static_cast<unsigned>(change);
        return;
    }
    if (onNotify_) onNotify_(change);
}

void GuiHost::RefreshViews(bool full) {
    if (onRefreshViews_) onRefreshViews_(full);
}

void GuiHost::BusyChanged(bool busy) {
    // The cursor is touched only under a QApplication. Set and restore must pair, since Qt keeps
    // override cursors on a stack.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    if (onBusyChanged_) onBusyChanged_(busy);
}
