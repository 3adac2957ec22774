/*
 * Tests for searching proxy lists and for proxy settings. The page query builder and the row
 * parser are checked on their own. FindProxies is then run against a local HTTP server that serves
 * pages with a fixed number of rows, counted by offset. The server records every offset it is
 * asked for, so the tests can tell which pages were fetched. The last tests cover reading the
 * PROXY ini section and turning the dialog choice into a TProxy.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "base/config.h"
#include "base/ini_file.h"
#include "local_server.h"
#include "model/error.h"
#include "online/online_client.h"
#include "online/proxy_list.h"
#include "proxy_pages.h"

namespace tessara {
namespace {

// Filter used by the searches: HTTP and HTTPS proxies with at least 75 uptime, a 10 ms response
// limit and 30 wanted.
TProxyFilter SearchFilter() {
    TProxyFilter f;
    f.Protocols[TProxyFilter::Http] = f.Protocols[TProxyFilter::Https] = true;
    f.MinUptime = 75;
    f.MaxResponseMs = 10;
    f.Wanted = 30;
    return f;
}

TEST(ProxyList, QueryOfAPage) {
    // Page 3 asks for offset (3 - 1) * 15 = 30. The 10 ms limit becomes max_response_time=0, so
    // the limit is given in whole seconds and rounded down.
    EXPECT_EQ(ProxyPageQuery(3, SearchFilter()),
              "protocol=http&protocol=https&min_uptime=75&max_response_time=0&offset=30");
    TProxyFilter f;
    // A default filter on page 1 adds no parameters and no offset.
    EXPECT_EQ(ProxyPageQuery(1, f), "");
    f.Protocols[TProxyFilter::Socks5] = true;
    // Anonymity flags 0 and 3 are sent as levels 1 and 4, and 2500 ms becomes 2 seconds.
    f.Anonymity[0] = f.Anonymity[3] = true;
    f.Countries = {"RU", "DE"};
    f.MaxResponseMs = 2500;
    EXPECT_EQ(ProxyPageQuery(2, f),
              "protocol=socks5&anonlvl=1&anonlvl=4&country=RU&country=DE&max_response_time=2&"
              "offset=15");
}

TEST(ProxyList, RowsDecodeToHostAndPort) {
    std::vector<std::string> list;
    TProxyFilter f;
    const std::string page = test::ProxyPage({{"10.20.30.40", 8080}, {"proxy.example", 3128}});
    // The return value counts rows read, and each kept row is added as "host:port".
    EXPECT_EQ(ParseProxyPage(page, f, list), 2);
    EXPECT_EQ(list, (std::vector<std::string>{"10.20.30.40:8080", "proxy.example:3128"}));

    // A wanted port filters the entries, every row still counts.
    list.clear();
    f.Port = 3128;
    EXPECT_EQ(ParseProxyPage(page, f, list), 2);
    EXPECT_EQ(list, (std::vector<std::string>{"proxy.example:3128"}));

    // No list start: no rows; no list end or a broken port: an error.
    EXPECT_EQ(ParseProxyPage("<html>nothing</html>", f, list), 0);
    EXPECT_THROW(ParseProxyPage("<tbody><tr>", f, list), Error);
    std::string broken = page;
    // Puts a non-digit into the port expression of the page so that the port can no longer be
    // read.
    broken.replace(broken.find("pp = base+ "), 14, "pp = base+ x7");
    EXPECT_THROW(ParseProxyPage(broken, f, list), Error);
}

// A proxy-list service whose pages each hold a given number of rows.
class ProxyListServer {
  public:
    explicit ProxyListServer(std::vector<int> rowsPerPage) : rows_(std::move(rowsPerPage)) {
        // The handler runs on the server's threads, so the recorded offsets are guarded by the
        // mutex. The page index is offset / 15, and a missing offset means page 0.
        server_.Http().Get("/", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            queries_.push_back(req.has_param("offset") ? req.get_param_value("offset") : "");
            const size_t page =
                req.has_param("offset") ? std::stoul(req.get_param_value("offset")) / 15 : 0;
            std::vector<std::pair<std::string, int>> proxies;
            // A negative count: a page that dribbles in a byte at a time.
            if (page < rows_.size() && rows_[page] < 0) {
                // Sends 25 single spaces 100 ms apart, about 2.5 s in all. It stops as soon as a
                // write fails, that is, once the client has gone.
                res.set_chunked_content_provider("text/html", [](size_t, httplib::DataSink& sink) {
                    for (int i = 0; i < 25; ++i) {
                        if (!sink.write(" ", 1)) return false;
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    }
                    sink.done();
                    return true;
                });
                return;
            }
            // A page past the configured list gets zero rows. The ports are 8000 plus the page
            // index.
            for (int i = 0; page < rows_.size() && i < rows_[page]; ++i)
                proxies.push_back({"10.0.0." + std::to_string(i), 8000 + static_cast<int>(page)});
            res.set_content(test::ProxyPage(proxies), "text/html");
        });
        server_.Start();
    }
    std::string Url() const { return server_.Url() + "/"; }
    std::vector<std::string> Offsets() {
        std::lock_guard lock(mutex_);
        return queries_;
    }

  private:
    test::LocalServer server_;
    std::vector<int> rows_;
    std::mutex mutex_;
    // Offsets of every request in arrival order; an empty string stands for a request without an
    // offset.
    std::vector<std::string> queries_;
};

TEST(ProxyList, SearchPagesWhileFullAndShortOfWanted) {
    struct Case {
        std::vector<int> rows;
        size_t listed;
        std::vector<std::string> offsets;
    };
    // The search goes on only while each page is full at 15 rows and fewer than 30 have been
    // found: 15 + 14 stops on the short page, and 15 + 15 stops at the wanted count.
    const Case cases[] = {
        {{15, 14, 15}, 29, {"", "15"}},      // a page of 14 rows ends it
        {{15, 15, 15, 15}, 30, {"", "15"}},  // 30 wanted and listed
        {{0}, 0, {""}},
    };
    for (const Case& c : cases) {
        ProxyListServer service(c.rows);
        // The stale entry must vanish, so FindProxies replaces the list rather than appending to
        // it.
        std::vector<std::string> list = {"stale:1"};
        FindProxies(service.Url(), list, SearchFilter());
        EXPECT_EQ(list.size(), c.listed);
        EXPECT_EQ(service.Offsets(), c.offsets);
    }
}

// The search ends by its overall limit, with what it found by then, and
// tells its progress page by page.
TEST(ProxyList, SearchEndsByItsOverallLimit) {
    ProxyListServer service({15, -1});
    std::vector<std::string> list;
    std::vector<std::string> progress;
    // The 1500 ms limit runs out during the 2.5 s second page. Progress is reported before each
    // page with the count found so far.
    FindProxies(service.Url(), list, SearchFilter(), 1500, [&](int page, size_t found) {
        progress.push_back(std::to_string(page) + ":" + std::to_string(found));
    });
    EXPECT_EQ(list.size(), 15u);
    EXPECT_EQ(progress, (std::vector<std::string>{"1:0", "2:15"}));

    test::SilentPort silent;
    // A port that never answers ends the search with an Error, and the list is left empty.
    EXPECT_THROW(FindProxies(silent.Url(), list, SearchFilter(), 1000), Error);
    EXPECT_TRUE(list.empty());
}

TEST(ProxySettings, ServerWithoutModeMeansManual) {
    struct Case {
        const char* ini;
        int mode;
    };
    const Case cases[] = {
        {"[PROXY]\r\nProxyServer=10.0.0.1\r\n", 2},
        {"[PROXY]\r\nProxyPort=8080\r\n", 0},
        {"[PROXY]\r\nProxyServer=10.0.0.1\r\nProxyMode=1\r\n", 1},
    };
    for (const Case& c : cases) {
        TProxy p;
        ReadProxySection(IniFile::Parse(c.ini), p);
        EXPECT_EQ(p.Mode, c.mode) << c.ini;
        EXPECT_TRUE(p.Saved);
    }
}

TEST(ProxySettings, DialogResultByChoice) {
    TProxy saved;
    saved.Mode = 1;
    saved.Server = "found.proxy";
    saved.Port = 3128;
    struct Case {
        int choice;
        uint8_t mode;
        const char* server;
        int32_t port;
    };
    const Case cases[] = {
        {0, 0, "typed", 8080},  // no proxy: the fields stay as typed
        {1, 1, "", 0},          // automatic: whatever was saved is cleared
        {2, 2, "typed", 8080},
    };
    for (const Case& c : cases) {
        // Choice 1 drops the server, port and user, whatever was saved. The other choices take the
        // typed values, and the result is marked as not saved.
        const TProxy p = ProxyDialogResult(saved, c.choice, "typed", 8080, "u", "w");
        EXPECT_EQ(p.Mode, c.mode);
        EXPECT_EQ(p.Server, c.server);
        EXPECT_EQ(p.Port, c.port);
        EXPECT_FALSE(p.Saved);
        EXPECT_EQ(p.Username.empty(), c.choice == 1);
    }
}

}  // namespace
}  // namespace tessara
