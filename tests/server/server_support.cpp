/*
 * Runs a catalogue server on its own thread until destruction, which stops it before joining.
 */
#include "server_support.h"

#include <stdexcept>

namespace tessara::test {

// dir_ is declared before root_, so the temporary folder exists when an empty root falls back to
// it.
RunningServer::RunningServer(const std::string& root, const server::TServerOptions& options,
                             const std::string& host)
    : root_(root.empty() ? dir_.Path() : root), host_(host) {
    server_ = std::make_unique<server::TCatalogueServer>(root_, options);
    port_ = server_->Bind(host_, 0);
    if (port_ <= 0) throw std::runtime_error("no free port");
    thread_ = std::thread([this] { server_->Run(); });
}

RunningServer::~RunningServer() {
    server_->Stop();
    thread_.join();
}

}  // namespace tessara::test
