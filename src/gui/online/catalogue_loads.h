#pragma once

#include <QObject>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "app/workspace.h"
#include "online/script_library.h"
#include "online/systems_catalogue.h"

class QTimer;

// The start-up loads of the online catalogues, run beside the window so it
// stays usable while a slow server answers. The requests are made and the
// results applied on the window's thread; the threads hold only their
// copies of the settings and what they fetch, and end by the request's
// deadline, also when the window has gone meanwhile.
class CatalogueLoads : public QObject {
  public:
    CatalogueLoads(tessara::Workspace& ws, QObject* parent);
    ~CatalogueLoads() override;

    // Starts the loads that are due (the systems only when that catalogue
    // is on); what needs no server is done at once.
    void Start();
    // A result has not been applied yet.
    bool Pending() const { return shared_ != nullptr; }
    // Nothing more is applied (the window shuts down).
    void Cancel();
    // Fetching threads still running, the window's or an earlier one's.
    static int Running() { return running_.load(); }

  private:
    struct TShared {
        std::mutex Lock;
        std::optional<tessara::TScriptListFetch> Library;
        std::optional<tessara::TSystemListFetch> Systems;
    };
    void Poll();

    tessara::Workspace& ws_;
    std::shared_ptr<TShared> shared_;
    std::optional<tessara::TScriptListRequest> library_;
    std::optional<tessara::TSystemListRequest> systems_;
    QTimer* timer_ = nullptr;
    static std::atomic<int> running_;
};
