#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessara {

// What the automatic proxy search asks of the public proxy-list service.
struct TProxyFilter {
    enum Protocol { Http, Https, Socks4, Socks5 };
    bool Protocols[4] = {false, false, false, false};
    bool Anonymity[4] = {false, false, false, false};  // levels 1..4
    std::vector<std::string> Countries;
    int32_t MinUptime = 0;
    int32_t MaxResponseMs = 0;
    int32_t Port = 0;  // 0: any
    int32_t Wanted = 0;
};

inline constexpr const char* MsgProxySearchLimit =
    "Поиск proxy-серверов прерван: превышено общее время поиска ({} с)";

// Rows a full page of the service holds: a shorter page is the last one.
inline constexpr int ProxyPageRows = 15;

// The three ways to a proxy, as the settings name them.
inline constexpr const char* CaptionNoProxy = "Не использовать proxy-сервер";
inline constexpr const char* CaptionAutoProxy = "Автоматический поиск сервера (возможны задержки)";
inline constexpr const char* CaptionManualProxy = "Ручной выбор proxy-сервера:";

// The query of one page of the service.
std::string ProxyPageQuery(int page, const TProxyFilter& filter);
// Reads the entries ("host:port") of a page into list; the number of rows
// on the page. Throws Error for a page without its list end or a row with a
// malformed port.
int ParseProxyPage(std::string_view body, const TProxyFilter& filter,
                   std::vector<std::string>& list);

// One page from the service at rootUrl (following redirects), ending by
// its deadline.
int FetchProxyPage(const std::string& rootUrl, int page, const TProxyFilter& filter,
                   std::vector<std::string>& list, long timeoutMs = 30000);
// Pages until enough proxies are listed or a page is not full, within
// limitMs overall: at the limit the search ends with what it found (an
// Error when that is nothing). progress is told of each page and the
// proxies found so far.
void FindProxies(const std::string& rootUrl, std::vector<std::string>& list,
                 const TProxyFilter& filter, long limitMs = 30000,
                 const std::function<void(int page, size_t found)>& progress = {});

}  // namespace tessara
