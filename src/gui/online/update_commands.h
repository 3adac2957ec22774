#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

#include "app/workspace.h"
#include "online/self_update.h"

class CommandTable;
class QTimer;
class QWidget;
class TFormProgress;

// The commands CheckUpdate and AutoSelfUpdate of the "Справка" menu and the
// silent check at start-up. An installed update restarts the program
// through restart.
class UpdateCommands : public QObject, private tessara::TSelfUpdateUi {
    Q_OBJECT
  public:
    UpdateCommands(tessara::Workspace& ws, CommandTable& commands, QWidget* window,
                   std::function<void()> restart);
    ~UpdateCommands() override;

    // SelfUpdate of the configured address: 0, 1 (installed) or 2.
    int Check(bool silent);
    // The start-up check, when AutoUpdates is on: the search runs beside
    // the window, which stays usable; an offer found is shown once the
    // window is not busy, and an installed update restarts the program.
    // Returns 0 at once.
    int CheckOnStart();
    // The start-up search is still running.
    bool Searching() const { return search_ != nullptr; }
    // Tests point the updater at their own installation.
    void SetOptions(const tessara::TSelfUpdateOptions& options) { options_ = options; }

  private:
    tessara::TProgressWindow& Progress() override;
    bool OfferUpdate(const std::string& current, const std::string& offered,
                     const std::string& notes) override;
    bool AutoUpdatesOn() const;
    void SetAutoUpdates(bool on);

    tessara::Workspace& ws_;
    QWidget* window_;
    std::function<void()> restart_;
    std::unique_ptr<TFormProgress> progress_;
    tessara::TSelfUpdateOptions options_;
    // What the search beside the window hands back; the window's timer
    // looks at it (nothing else crosses the threads).
    struct TBackgroundSearch {
        std::mutex Lock;
        bool Done = false;
        bool Found = false;
        tessara::TUpdateOffer Offer;
    };
    std::shared_ptr<TBackgroundSearch> search_;
    QTimer* searchTimer_ = nullptr;
    void PollSearch();
};
