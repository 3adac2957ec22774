/*
 * Keeps the PROXY and ONLINE configuration sections in memory, writes them back to the ini file,
 * and prepares each request of the main client. MainClientGet calls ApplyProxy to choose the
 * connection: direct, the manual proxy, or, in the automatic mode, the first entry of a searched
 * list. After a failed attempt, DropFailedProxy removes that entry so the caller can retry.
 * Configuration I/O errors and proxy-choice errors are shown through host_ rather than thrown,
 * while HttpFetch errors propagate. When a wait window is set, it receives the status texts and is
 * polled for cancellation during transfers.
 */
#include "online/online_client.h"

#include <fmt/format.h>

#include <charconv>

#include "base/settings.h"
#include "model/encoding.h"
#include "model/error.h"
#include "model/game.h"
#include "online/proxy_list.h"

namespace tessara {

namespace {

constexpr const char* kSavingStatus = StatusSavingConfig;

std::string WaitDetail(const std::string& detail) {
    return std::string(WaitDownloading) + "\r\r" + detail;
}

}  // namespace

// Any choice other than 0 or 2 counts as automatic. The record always comes back unsaved, so
// SetProxy or SaveProxyIfChanged writes it.
TProxy ProxyDialogResult(const TProxy& current, int choice, const std::string& server, int32_t port,
                         const std::string& username, const std::string& password) {
    TProxy p = current;
    p.Server = server;
    p.Port = port;
    p.Username = username;
    p.Password = password;
    p.Saved = false;
    if (choice == 2) {
        p.Mode = 2;
    } else if (choice == 0) {
        p.Mode = 0;
    } else {
        p.Mode = 1;
        p.Server.clear();
        p.Port = 0;
        p.Username.clear();
        p.Password.clear();
    }
    return p;
}

OnlineClient::OnlineClient(Host& host, std::string configPath)
    : host_(host), configPath_(std::move(configPath)) {}

void OnlineClient::LoadSettings() {
    BusyGuard busy(host_, MsgConfigLoading);
    try {
        std::string broken;
        ReadSettings(ReadIniUpToBrokenLine(configPath_, broken));
    } catch (const Error& e) {
        host_.ShowError(MsgConfigRead + std::string(e.what()));
    }
}

void OnlineClient::ReadSettings(const IniFile& ini) {
    ReadOnlineSection(ini, settings_);
    ReadProxySection(ini, proxy_);
}

// Saved becomes true only after the file is written. A failed write therefore leaves the record
// marked, and the next SaveProxyIfChanged tries again.
bool OnlineClient::SaveProxySettings(bool showStatus) {
    BusyGuard busy(host_);
    if (showStatus) host_.ShowStatus(kSavingStatus);
    bool ok = true;
    try {
        IniFile ini = IniFile::Load(configPath_);
        WriteProxySection(ini, proxy_);
        ini.Save(configPath_);
        proxy_.Saved = true;
    } catch (const Error& e) {
        host_.ShowError(MsgConfigWrite + std::string(e.what()));
        ok = false;
    }
    // The catch block does not return, so the status text is cleared after both success and
    // failure.
    if (showStatus) host_.ShowStatus(std::string());
    return ok;
}

void OnlineClient::SaveProxyIfChanged() {
    if (!proxy_.Saved) SaveProxySettings(false);
}

void OnlineClient::SetProxy(const TProxy& proxy) {
    proxy_ = proxy;
    // SaveProxySettings writes in any case; marking the record unsaved first keeps it flagged if
    // that write fails.
    proxy_.Saved = false;
    SaveProxySettings(true);
}

bool OnlineClient::SetSettings(const TOnlineConfig& settings, bool save) {
    // Session-only settings: nothing is written, and the change cannot fail.
    if (!save) {
        settings_ = settings;
        return true;
    }
    BusyGuard busy(host_, kSavingStatus);
    try {
        IniFile ini = IniFile::Load(configPath_);
        WriteOnlineSection(ini, settings);
        ini.Save(configPath_);
        // The in-memory settings are replaced only after the file write succeeds, so a failed save
        // also keeps the old addresses in use.
        settings_ = settings;
        return true;
    } catch (const Error& e) {
        host_.ShowError(MsgConfigWrite + std::string(e.what()));
        return false;
    }
}

void OnlineClient::SetWaitText(const std::string& text) {
    if (wait_) wait_->SetText(text);
}

long OnlineClient::PageTimeoutMs() const {
    // Example: a RequestTimeout of 30 gives 30000 ms, unless SetTimeouts was given a positive
    // totalMs.
    return totalMs_ > 0 ? totalMs_ : static_cast<long>(settings_.RequestTimeout) * 1000;
}

void OnlineClient::SearchProxies(const std::string&) {
    SetWaitText(WaitDetail("Поиск proxy-серверов"));
    if (settings_.ProxyListUrl.empty()) throw Error(MsgNoProxyListUrl);
    // Only https goes through a proxy found this way: a stranger's proxy
    // cannot forge what it cannot read.
    TProxyFilter filter;
    filter.Protocols[TProxyFilter::Https] = true;
    filter.MinUptime = 75;
    filter.MaxResponseMs = 10;
    filter.Wanted = 30;
    // Recorded so that DropFailedProxy can hold the later silent retries to the same
    // ProxySearchTimeout as the search itself.
    searchStart_ = std::chrono::steady_clock::now();
    const long limitMs = static_cast<long>(settings_.ProxySearchTimeout) * 1000;
    FindProxies(settings_.ProxyListUrl, proxy_.Found, filter, limitMs,
                [this](int page, size_t found) {
                    SetWaitText(WaitDetail(
                        fmt::format("Поиск proxy-серверов: страница {}, найдено {}", page, found)));
                    // Host events are processed between pages so the interface keeps responding
                    // during the search.
                    host_.ProcessEvents();
                });
    if (proxy_.Found.empty()) throw Error(MsgNoProxyFound);
}

bool OnlineClient::ApplyProxy(const std::string& url) {
    // Reset on every call, so a proxy from an earlier request never carries over into a direct
    // one.
    current_ = HttpProxy();
    // A plain address (other than this computer's) goes direct in the
    // automatic mode: nothing a stranger's proxy hands back over it could be
    // trusted.
    if (proxy_.Mode == 1 && !IsSecureUrl(url) && !IsLoopbackHttpUrl(url)) {
        SetWaitText(WaitDownloading);
        return true;
    }
    // The automatic mode with no chosen server searches a list only when none is left over, then
    // takes its first entry.
    if (proxy_.Mode == 1 && proxy_.Server.empty()) {
        if (proxy_.Found.empty()) {
            try {
                SearchProxies(url);
            } catch (const Error& e) {
                host_.ShowError(MsgProxyListFailed + std::string(e.what()));
                return false;
            }
        }
        try {
            const std::string& entry = proxy_.Found.front();
            // Entries have the form host:port. Without a colon the port text is empty, and the
            // parse below rejects it.
            const size_t colon = entry.find(':');
            const std::string server(Trim(std::string_view(entry).substr(0, colon)));
            const std::string_view portText = colon == std::string::npos
                                                  ? std::string_view()
                                                  : Trim(std::string_view(entry).substr(colon + 1));
            int32_t port = 0;
            const auto [p, ec] =
                std::from_chars(portText.data(), portText.data() + portText.size(), port);
            // from_chars stops at the first non-digit, so checking that it reached the end rejects
            // text such as 8080x.
            if (portText.empty() || ec != std::errc() || p != portText.data() + portText.size())
                throw Error(fmt::format(MsgNotAnInteger, portText));
            proxy_.Server = server;
            proxy_.Port = port;
            proxy_.Username.clear();
            proxy_.Password.clear();
            // The picked proxy is marked unsaved, so SaveProxyIfChanged writes it to the file.
            proxy_.Saved = false;
        } catch (const Error& e) {
            host_.ShowError(MsgProxyPickFailed + std::string(e.what()));
            return false;
        }
    }
    // Mode 0 leaves current_ empty, which means a direct connection.
    if (proxy_.Mode == 2 || (proxy_.Mode == 1 && !proxy_.Server.empty()))
        current_ = {proxy_.Server, proxy_.Port, proxy_.Username, proxy_.Password};
    if (proxy_.Mode != 0 && !proxy_.Server.empty())
        SetWaitText(WaitDetail(
            fmt::format("Попытка {}, proxy {} : {}", attempt_, proxy_.Server, proxy_.Port)));
    else
        SetWaitText(WaitDownloading);
    return true;
}

bool OnlineClient::DropFailedProxy() {
    // Only the automatic mode retries silently; in the other modes the caller stops after a
    // failure.
    if (proxy_.Mode != 1) return false;
    proxy_.Server.clear();
    proxy_.Port = 0;
    proxy_.Username.clear();
    proxy_.Password.clear();
    proxy_.Saved = false;
    // The front entry is the one ApplyProxy took for the attempt that just failed.
    if (!proxy_.Found.empty()) proxy_.Found.erase(proxy_.Found.begin());
    // The silent tries end with the search's overall limit; then the user
    // decides, and a new attempt searches afresh.
    if (!proxy_.Found.empty() && searchStart_ != std::chrono::steady_clock::time_point{} &&
        std::chrono::steady_clock::now() - searchStart_ >
            std::chrono::seconds(settings_.ProxySearchTimeout)) {
        proxy_.Found.clear();
        return false;
    }
    return !proxy_.Found.empty();
}

std::string OnlineClient::MainClientGet(const std::string& url) {
    if (!ApplyProxy(url)) return std::string();
    HttpRequest r;
    r.Url = url;
    r.Proxy = current_;
    r.ConnectTimeoutMs = connectMs_;
    r.ReadTimeoutMs = readMs_;
    r.TotalTimeoutMs = PageTimeoutMs();
    if (wait_) {
        // shown starts at the clock's epoch so the first call polls at once. Later polls are at
        // least 100 ms apart, while the cancel check runs on every call.
        r.Progress = [this, shown = std::chrono::steady_clock::time_point{}](int64_t,
                                                                             int64_t) mutable {
            const auto now = std::chrono::steady_clock::now();
            if (now - shown >= std::chrono::milliseconds(100)) {
                shown = now;
                wait_->Poll();
            }
            // Returning false asks HttpFetch to end the transfer, which lets the window's cancel
            // stop a download.
            return !wait_->Cancelled();
        };
    }
    return HttpFetch(r);
}

}  // namespace tessara
