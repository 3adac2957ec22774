/*
 * Registers the self-update commands and runs the update checks. A manual check goes through
 * SelfUpdate with this object on the user side, which supplies Progress and OfferUpdate. The
 * start-up check runs FindUpdate on a detached thread that fills a shared TBackgroundSearch record
 * under its lock. A 200 ms timer on the GUI thread polls that record and, once the search is done
 * and the window is free, installs the offer through SelfUpdater. On either path a result of 1
 * calls restart_, if one was given.
 */
#include "online/update_commands.h"

#include <QApplication>
#include <QTimer>
#include <thread>

#include "base/platform.h"
#include "base/view_keys.h"
#include "main/command_table.h"
#include "model/error.h"
#include "online/form_progress.h"
#include "online/form_self_update.h"

UpdateCommands::UpdateCommands(tessara::Workspace& ws, CommandTable& commands, QWidget* window,
                               std::function<void()> restart)
    : QObject(window), ws_(ws), window_(window), restart_(std::move(restart)) {
    options_.InstallDir = tessara::ExecutableDir();
    commands.Add({.Name = QStringLiteral("AutoSelfUpdate"),
                  .Caption = QStringLiteral("Автоматическое обновление"),
                  .Category = QStringLiteral("Автообновление"),
                  .Handler = [this] { SetAutoUpdates(!AutoUpdatesOn()); },
                  .Checked = [this] { return AutoUpdatesOn(); },
                  .Hint = QStringLiteral("Автоматическое обновление программы при запуске")});
    commands.Add({.Name = QStringLiteral("CheckUpdate"),
                  .Caption = QStringLiteral("Поиск обновлений"),
                  .Category = QStringLiteral("Автообновление"),
                  .Handler =
                      [this] {
                          // Only a result of 1 from the manual check leads to the restart
                          // callback.
                          if (Check(false) == 1 && restart_) restart_();
                      },
                  .Hint = QStringLiteral("Искать обновления программы через интернет")});
}

UpdateCommands::~UpdateCommands() = default;

int UpdateCommands::CheckOnStart() {
    const std::string address = tessara::UpdateDescriptionUrl(ws_.Online().Settings());
    // Returns 0 without starting anything when no description address is set or a search is still
    // held in search_, so at most one background search runs at a time.
    if (address.empty() || search_) return 0;
    auto search = std::make_shared<TBackgroundSearch>();
    // A copy of the options with the package timeout converted from seconds to milliseconds; for
    // example 30 becomes 30000.
    tessara::TSelfUpdateOptions options = options_;
    options.PackageTimeoutMs = static_cast<long>(ws_.Online().Settings().PackageTimeout) * 1000;
    // The thread holds only the shared record: a window closed meanwhile
    // leaves it to end by its deadlines. A failure stays silent, as the
    // start-up check does.
    std::thread([search, address, options] {
        tessara::TUpdateOffer offer;
        bool found = false;
        // An exception derived from std::exception counts as no update found.
        try {
            offer = tessara::FindUpdate(address, options);
            found = offer.Found;
        } catch (const std::exception&) {
            found = false;
        }
        // The three fields are written together under the lock after the work ends, so PollSearch
        // sees Done only with Offer and Found already set.
        std::lock_guard lock(search->Lock);
        search->Offer = std::move(offer);
        search->Found = found;
        search->Done = true;
    }).detach();
    search_ = search;
    // The timer is created on the first start-up check and reused by later ones.
    if (!searchTimer_) {
        searchTimer_ = new QTimer(this);
        searchTimer_->setInterval(200);
        connect(searchTimer_, &QTimer::timeout, this, [this] { PollSearch(); });
    }
    searchTimer_->start();
    return 0;
}

void UpdateCommands::PollSearch() {
    if (!search_) return;
    tessara::TUpdateOffer offer;
    {
        std::lock_guard lock(search_->Lock);
        // While the thread is still working this returns and the timer keeps firing.
        if (!search_->Done) return;
        // The offer waits while the window is busy with something else.
        if (search_->Found && (ws_.GetHost().Busy() || QApplication::activeModalWidget())) return;
        // The offer is copied out inside the lock, so the install below runs without holding it.
        if (search_->Found) offer = search_->Offer;
    }
    // Dropping the record and stopping the timer ends this search, so a later CheckOnStart may
    // start a new one.
    search_.reset();
    searchTimer_->stop();
    // No offer, or a failed search, ends here silently.
    if (!offer.Found) return;
    tessara::TSelfUpdateOptions options = options_;
    options.PackageTimeoutMs = static_cast<long>(ws_.Online().Settings().PackageTimeout) * 1000;
    // SelfUpdater is given this object, which provides Progress and OfferUpdate, as in the manual
    // check.
    tessara::SelfUpdater updater(ws_.GetHost(), *this, options);
    if (updater.InstallOffer(offer) == 1 && restart_) restart_();
}

int UpdateCommands::Check(bool silent) {
    return tessara::SelfUpdate(ws_.Online().Settings(), silent, ws_.GetHost(), *this, options_);
}

tessara::TProgressWindow& UpdateCommands::Progress() {
    // The progress window is created on first use and kept for later checks.
    if (!progress_) progress_ = std::make_unique<TFormProgress>(window_);
    return *progress_;
}

bool UpdateCommands::OfferUpdate(const std::string& current, const std::string& offered,
                                 const std::string& notes) {
    TFormSelfUpdate form(current, offered, notes, window_);
    return form.exec() == QDialog::Accepted;
}

bool UpdateCommands::AutoUpdatesOn() const {
    // A read error falls back to the default value of the AutoUpdates key.
    try {
        return ws_.View().ReadBool(tessara::MainWindowSection, "AutoUpdates",
                                   tessara::MainViewDefault("AutoUpdates"));
    } catch (const std::exception&) {
        return tessara::MainViewDefault("AutoUpdates") != 0;
    }
}

void UpdateCommands::SetAutoUpdates(bool on) {
    // A write error is shown by the host; the command's checked state comes from reading the value
    // back through AutoUpdatesOn.
    try {
        ws_.View().WriteBool(tessara::MainWindowSection, "AutoUpdates", on);
    } catch (const tessara::Error& e) {
        ws_.GetHost().ShowError(e.what());
    }
}
