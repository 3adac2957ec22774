#include "online/catalogue_loads.h"

#include <QApplication>
#include <QTimer>
#include <thread>

std::atomic<int> CatalogueLoads::running_{0};

namespace {

// Runs fetch on a thread of its own and leaves its result in the shared
// record; an unexpected exception becomes the failure's text.
template <class Result, class Request, class Fetch, class Shared, class Slot>
void StartFetch(std::atomic<int>& running, const Request& request, Fetch fetch,
                const std::shared_ptr<Shared>& shared, Slot slot) {
    ++running;
    std::thread([&running, request, fetch, shared, slot] {
        Result result;
        try {
            result = fetch(request);
        } catch (const std::exception& e) {
            result = Result{};
            result.Error = e.what();
        }
        {
            std::lock_guard lock(shared->Lock);
            (shared.get()->*slot) = std::move(result);
        }
        --running;
    }).detach();
}

}  // namespace

CatalogueLoads::CatalogueLoads(tessara::Workspace& ws, QObject* parent)
    : QObject(parent), ws_(ws) {}

CatalogueLoads::~CatalogueLoads() = default;

void CatalogueLoads::Start() {
    if (shared_) return;
    library_ = ws_.Library().BeginStartupRefresh();
    systems_.reset();
    if (ws_.Systems().Enabled()) systems_ = ws_.Systems().BeginStartupList();
    if (!library_ && !systems_) return;
    auto shared = std::make_shared<TShared>();
    if (library_)
        StartFetch<tessara::TScriptListFetch>(running_, *library_, &tessara::FetchScriptList,
                                              shared, &TShared::Library);
    if (systems_)
        StartFetch<tessara::TSystemListFetch>(running_, *systems_, &tessara::FetchSystemList,
                                              shared, &TShared::Systems);
    shared_ = shared;
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setInterval(100);
        connect(timer_, &QTimer::timeout, this, [this] { Poll(); });
    }
    timer_->start();
}

void CatalogueLoads::Cancel() {
    if (timer_) timer_->stop();
    shared_.reset();
    library_.reset();
    systems_.reset();
}

void CatalogueLoads::Poll() {
    if (!shared_) return;
    // The entries change under no dialog and no running command: the
    // results wait for the window to be free. A message box of a result
    // counts as a dialog, so a poll never runs inside another.
    if (ws_.GetHost().Busy() || QApplication::activeModalWidget()) return;
    // In the order start-up gives them: the scenarios first.
    if (library_) {
        std::optional<tessara::TScriptListFetch> result;
        {
            std::lock_guard lock(shared_->Lock);
            result.swap(shared_->Library);
        }
        if (!result) return;
        const tessara::TScriptListRequest request = std::move(*library_);
        library_.reset();
        ws_.Library().ApplyStartupRefresh(request, std::move(*result));
        if (!shared_) return;
    }
    if (systems_) {
        std::optional<tessara::TSystemListFetch> result;
        {
            std::lock_guard lock(shared_->Lock);
            result.swap(shared_->Systems);
        }
        if (!result) return;
        const tessara::TSystemListRequest request = std::move(*systems_);
        systems_.reset();
        ws_.Systems().ApplyStartupList(request, std::move(*result));
    }
    Cancel();
}
