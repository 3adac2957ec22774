/*
 * Queries a proxy-list web service page by page and extracts host:port entries from its HTML.
 * ProxyPageQuery turns a TProxyFilter into a query string, FetchProxyPage sends it and passes the
 * body to ParseProxyPage, and FindProxies repeats this for successive pages under one overall
 * deadline. The search stops when enough entries are found or a page comes back short. In each
 * table row, the parser builds the host from a reversed quoted part and a base64 part written as
 * \x escapes. The port is read from the row's script and increased by a number taken from a hidden
 * div.
 */
#include "online/proxy_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>

#include "model/error.h"
#include "model/game.h"
#include "online/base64.h"
#include "online/http.h"
#include "online/markers.h"

namespace tessara {

namespace {

// Indexed in the same order as TProxyFilter::Protocols.
constexpr const char* kProtocolNames[4] = {"http", "https", "socks4", "socks5"};

bool ParseInt(std::string_view text, int32_t& value) {
    // from_chars does not accept a leading plus sign, so it is skipped here. Text that is empty
    // after that is rejected.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && p == text.data() + text.size() && !text.empty();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "\x41\x42" -> "AB"; a piece after "\x" without two hexadecimal digits
// gives nothing.
std::string DecodeHexEscapes(std::string_view text) {
    std::string out;
    size_t pos = text.find("\\x");
    while (pos != std::string_view::npos) {
        // Each piece runs up to the next \x, and only its first two characters are used. Example:
        // \x41z\x42 gives AB.
        const size_t next = text.find("\\x", pos + 2);
        const std::string_view piece =
            text.substr(pos + 2, (next == std::string_view::npos ? text.size() : next) - pos - 2);
        if (piece.size() >= 2) {
            const int hi = HexDigit(piece[0]), lo = HexDigit(piece[1]);
            if (hi >= 0 && lo >= 0) out += static_cast<char>(hi * 16 + lo);
        }
        pos = next;
    }
    return out;
}

}  // namespace

std::string ProxyPageQuery(int page, const TProxyFilter& f) {
    std::string q;
    for (int i = 0; i < 4; ++i)
        if (f.Protocols[i]) q = JoinQuery(q, fmt::format("protocol={}", kProtocolNames[i]));
    for (int i = 0; i < 4; ++i)
        if (f.Anonymity[i]) q = JoinQuery(q, fmt::format("anonlvl={}", i + 1));
    for (const std::string& c : f.Countries) q = JoinQuery(q, fmt::format("country={}", c));
    if (f.MinUptime > 0) q = JoinQuery(q, fmt::format("min_uptime={}", f.MinUptime));
    if (f.MaxResponseMs > 0)
        q = JoinQuery(q, fmt::format("max_response_time={}", f.MaxResponseMs / 1000));
    // Page 1 has no offset; page n skips (n - 1) * ProxyPageRows rows.
    if (page > 1) q = JoinQuery(q, fmt::format("offset={}", (page - 1) * ProxyPageRows));
    return q;
}

int ParseProxyPage(std::string_view body, const TProxyFilter& filter,
                   std::vector<std::string>& list) {
    // A page without a table body raises an Error that quotes an excerpt of the page.
    std::string region = ExtractBetween(body, "<tbody>", "</tbody>", TMarkerMode::Raise);
    int32_t base = 0;
    const std::string baseText = ExtractBetween(
        ExtractBetween(body, "<div style=\"display:none\" data-", "</div>", TMarkerMode::Empty),
        "=\"", "\"", TMarkerMode::Empty);
    // A missing or unreadable base counts as 0, so ports are used as they stand.
    if (!ParseInt(baseText, base)) base = 0;

    int rows = 0;
    // Each CutAt leaves region starting at the next <tr>, so the loop ends after the last row.
    while (FindMarker(region, "<tr>") != std::string::npos) {
        const std::string row = CutAt(region, "<tr>");
        // Every row is counted, including rows the port filter rejects, so FindProxies can tell a
        // full page from the last one.
        ++rows;
        const std::string script = ExtractBetween(row, "<script>", "</script>", TMarkerMode::Empty);
        std::string partA =
            ExtractBetween(ExtractBetween(script, "var", "split", TMarkerMode::Empty), "'", "'",
                           TMarkerMode::Empty);
        std::reverse(partA.begin(), partA.end());
        const std::string partB = Base64Decode(
            DecodeHexEscapes(ExtractBetween(script, "atob('", "'", TMarkerMode::Empty)));
        const std::string portText = ExtractBetween(
            ExtractBetween(script, "pp =", ";", TMarkerMode::Empty), " ", "(", TMarkerMode::Empty);
        int32_t port = 0;
        // A row without a readable port fails the whole page with an Error.
        if (!ParseInt(portText, port)) throw Error(fmt::format(MsgNotAnInteger, portText));
        port += base;
        // A filter port of 0 accepts any port.
        if (filter.Port == 0 || filter.Port == port)
            list.push_back(fmt::format("{}{}:{}", partA, partB, port));
    }
    return rows;
}

int FetchProxyPage(const std::string& rootUrl, int page, const TProxyFilter& filter,
                   std::vector<std::string>& list, long timeoutMs) {
    const std::string query = ProxyPageQuery(page, filter);
    HttpRequest r;
    r.Url = query.empty() ? rootUrl : rootUrl + "?" + query;
    r.TotalTimeoutMs = timeoutMs;
    return ParseProxyPage(HttpFetch(r), filter, list);
}

void FindProxies(const std::string& rootUrl, std::vector<std::string>& list,
                 const TProxyFilter& filter, long limitMs,
                 const std::function<void(int page, size_t found)>& progress) {
    // The list is cleared, so it holds only the results of this search.
    list.clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    int page = 1;
    int rows = 0;
    do {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // When time runs out before a request, that is an error only if nothing has been found
        // yet.
        if (left <= 0) {
            if (list.empty())
                throw Error(fmt::format(fmt::runtime(MsgProxySearchLimit), limitMs / 1000));
            break;
        }
        if (progress) progress(page, list.size());
        try {
            // Each request gets only the time left before the overall deadline. page advances
            // after it is used.
            rows = FetchProxyPage(rootUrl, page++, filter, list, static_cast<long>(left));
        } catch (const Error&) {
            // A later page that ran past the limit leaves what was found.
            // (The request's own deadline may come a moment before.)
            if (list.empty() ||
                std::chrono::steady_clock::now() + std::chrono::milliseconds(100) < deadline)
                throw;
            break;
        }
    } while (static_cast<int>(list.size()) < filter.Wanted && rows >= ProxyPageRows);
}

}  // namespace tessara
