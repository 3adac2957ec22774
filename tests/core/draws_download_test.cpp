/*
 * Tests the download of draws from an archive site. A local ArchiveServer serves generated result
 * pages, an OnlineClient configured through a temporary ini file fetches them, and DownloadDraws
 * merges the new draws into an in-memory TDrawArchive. The DownloadTest fixture sends every run
 * through Run, whose save callback snapshots the draw numbers, so tests can count the saves and
 * see what each one held. RecordingHost stands in for the user: Questions collects what is asked
 * and the Answers queue supplies the replies. The last tests go through the Workspace command, the
 * startup stages and the page parser directly.
 */
#include "online/draws_download.h"

#include <gtest/gtest.h>

#include <atomic>

#include "app/startup.h"
#include "archive_server.h"
#include "base/ini_file.h"
#include "model/files.h"
#include "proxy_pages.h"
#include "stakes_test_support.h"
#include "test_support.h"

namespace tessara {
namespace {

using test::ArchivePage;
using test::Descending;

// Draw numbers in the archive's stored order, used both to compare contents and to snapshot each
// save.
std::vector<int> Numbers(const TDrawArchive& a) {
    std::vector<int> v;
    for (const TDrawRecord& d : a.Draws()) v.push_back(d.DrawNo);
    return v;
}

// Inclusive run from first to last; it is empty when first is greater than last.
std::vector<int> Range(int first, int last) {
    std::vector<int> v;
    for (int n = first; n <= last; ++n) v.push_back(n);
    return v;
}

// One download over a local site, the archive in memory and a counter of
// the saves.
class DownloadTest : public ::testing::Test {
  protected:
    // The client keeps its settings in an ini file inside the temporary folder, and the proxy test
    // reads that file back to see which proxy was kept.
    DownloadTest() : client(host, dir.File("Tessara_6x42.ini")) {
        // The silent-server test below expects its question to mention "1 seconds", so these
        // limits bear on that test.
        client.SetTimeouts(2000, 1000);
        SetSite(site.Url());
    }
    // Replaces the whole online configuration, so a call without proxyList clears any list address
    // set before. An ASSERT inside this void helper ends only the helper, not the test.
    void SetSite(const std::string& url, const std::string& proxyList = {}) {
        TOnlineConfig c;
        c.DrawsSite = url;
        c.ProxyListUrl = proxyList;
        ASSERT_TRUE(client.SetSettings(c));
    }
    // Resets the archive to exactly the draws first..last as MakeDraws builds them.
    void SetArchive(int first, int last) {
        archive.Clear();
        for (const TDrawRecord& d : test::MakeDraws(first, last)) archive.Append(d);
    }
    // Runs one download against the site configured now. The save callback snapshots the archive
    // and reports success, and the tests read the returned count as the number of draws added.
    int Run() {
        TDrawsDownload d{client, host, archive, client.Settings().DrawsSite, [this] {
                             saved.push_back(Numbers(archive));
                             return true;
                         }};
        return DownloadDraws(d);
    }

    test::TempDir dir;
    test::RecordingHost host;
    test::ArchiveServer site;
    // Declared after dir and host because its constructor uses both, and members are built in
    // declaration order.
    OnlineClient client;
    TDrawArchive archive;
    // One entry per call of the save callback, holding the draw numbers at that moment.
    std::vector<std::vector<int>> saved;
};

TEST_F(DownloadTest, TakesTheNewDrawsOfOnePageOldestFirstAndSavesOnce) {
    // The archive ends at 812 and the page lists 818 down to 809, so 813..818 are new. The page's
    // overlap with 809..812 ends the paging after a single request.
    SetArchive(1, 812);
    site.SetPage(1, ArchivePage(Descending(818, 809)));
    EXPECT_EQ(Run(), 6);
    EXPECT_EQ(Numbers(archive), Range(1, 818));
    EXPECT_EQ(saved.size(), 1u);
    EXPECT_EQ(site.Requests(), std::vector<int>{1});
    // The draw as the page shows it.
    const TDrawRecord& d = archive[archive.High()];
    // For draw 818, a is 818 % 36 + 1 = 27, so the expected balls are 27, 28, 29, 30, 31 and 33.
    const int a = 818 % 36 + 1;
    EXPECT_EQ(std::vector<int>(d.Numbers, d.Numbers + 6),
              (std::vector<int>{a, a + 1, a + 2, a + 3, a + 4, a + 6}));
    EXPECT_EQ(d.ExtraBall, 8);
    EXPECT_EQ(DrawDateText(d), "7 января 2026, 2");  // cut to 16 characters
    // A successful download asks the user nothing.
    EXPECT_TRUE(host.Questions.empty());
}

TEST_F(DownloadTest, PagingPassesAndStartingPoints) {
    struct Case {
        const char* name;
        int archiveLast;  // 0: empty archive
        std::vector<std::vector<int>> pages;
        int added;
        std::vector<int> requests;
        size_t saves;
    };
    const Case cases[] = {
        // Twelve over two pages: saved, and a second pass finds nothing.
        {"twelve", 800, {Descending(812, 807), Descending(806, 799)}, 12, {1, 2, 1}, 1},
        // An empty archive starts from 471, nothing older.
        {"empty", 0, {Descending(476, 465)}, 6, {1}, 1},
        // The same draw listed twice is taken once.
        {"twice", 812, {{815, 814, 814, 813, 812}}, 3, {1}, 1},
        // Nothing new: no save.
        {"current", 812, {Descending(812, 803)}, 0, {1}, 0},
    };
    // Each case gets its own server, so its request log holds only that case's requests, and
    // SetSite points the client at it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ArchiveServer local;
        SetSite(local.Url());
        for (size_t p = 0; p < c.pages.size(); ++p)
            local.SetPage(static_cast<int>(p + 1), ArchivePage(c.pages[p]));
        // The archive then holds the 21 draws archiveLast-20..archiveLast. For "twelve" that is
        // 780..800, so page 2, which reaches 799, closes the gap 801..812.
        if (c.archiveLast > 0)
            SetArchive(c.archiveLast - 20, c.archiveLast);
        else
            archive.Clear();
        saved.clear();
        const int before = archive.Count();
        EXPECT_EQ(Run(), c.added);
        EXPECT_EQ(archive.Count(), before + c.added);
        // For "twelve", the log {1, 2, 1} is one pass over both pages, then a second pass that
        // finds nothing new on page 1.
        EXPECT_EQ(local.Requests(), c.requests);
        EXPECT_EQ(saved.size(), c.saves);
        if (!archive.Empty() && c.added > 0) {
            // Afterwards the newest draw is the first one listed on page 1, which is that page's
            // highest number.
            EXPECT_EQ(archive[archive.High()].DrawNo, c.pages[0][0]);
        }
    }
    // The empty archive begins exactly at the first downloaded draw.
    test::ArchiveServer local;
    SetSite(local.Url());
    local.SetPage(1, ArchivePage(Descending(473, 460)));
    archive.Clear();
    EXPECT_EQ(Run(), 3);
    EXPECT_EQ(Numbers(archive), Range(471, 473));
}

TEST_F(DownloadTest, GzipEncodedPagesAreRead) {
    // This is the same merge as with a plain page, but the page is served gzip-encoded; 813 and
    // 814 are added.
    SetArchive(1, 812);
    site.SetGzip(true);
    site.SetPage(1, ArchivePage(Descending(814, 810)));
    EXPECT_EQ(Run(), 2);
}

TEST_F(DownloadTest, AFailedPassKeepsEarlierPassesAndDropsItsOwnDraws) {
    // The first page collects, the second fails: nothing of the pass stays.
    SetArchive(1, 800);
    site.SetPage(1, ArchivePage(Descending(812, 807)));
    site.SetPage(2, ArchivePage(Descending(806, 799)));
    site.FailRequest(2);
    // The six draws from page 1 are dropped together with the failed pass, so nothing is added and
    // nothing is saved.
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(archive.Count(), 800);
    EXPECT_TRUE(saved.empty());
    // With no answers queued, the error is asked about once and the download then ends.
    ASSERT_EQ(host.Questions.size(), 1u);
    EXPECT_NE(host.Questions[0].find("Ошибка загрузки архива тиражей с сайта: \""),
              std::string::npos);
    // The question carries the server's 500 status.
    EXPECT_NE(host.Questions[0].find("500"), std::string::npos) << host.Questions[0];

    // A first pass saved, the second fails: the first one's draws stay.
    saved.clear();
    host.Questions.clear();
    test::ArchiveServer local;
    SetSite(local.Url());
    local.SetPage(1, ArchivePage(Descending(822, 813)));
    local.SetPage(2, ArchivePage(Descending(812, 801)));
    local.FailRequest(2);  // pass 1: page 1 ok (10 draws), pass 2: page 1 fails
    SetArchive(1, 812);
    // Pass 1 adds 813..822 and saves them, and the failing pass 2 leaves them in place.
    EXPECT_EQ(Run(), 10);
    EXPECT_EQ(Numbers(archive), Range(1, 822));
    EXPECT_EQ(saved.size(), 1u);
    EXPECT_EQ(host.Questions.size(), 1u);  // answered No
}

TEST_F(DownloadTest, BrokenPagesAbortThePassWithTheirMessage) {
    struct Case {
        std::string page;
        std::string inQuestion;
    };
    // Passing false to ArchivePage leaves out the page's end marker.
    const std::string noEnd = ArchivePage(Descending(812, 811), false);
    // A page of 60 MB without its end marker: the message quotes its first
    // 2 KB only.
    std::string huge = "<div class=\"ml-content\">" + std::string(60'000'000, 'x');
    // For the huge page, the expected quote is its first 2048 characters followed by an ellipsis.
    // The size check below keeps each question here under 3000 characters.
    const Case cases[] = {
        {noEnd,
         "Не удалось найти пару идентификаторов \"<div class=\"ml-content\">\" - "
         "\"<ul class=\"s-paginator text-center\"\" в тексте\r\r[" +
             noEnd + "]!"},
        {huge,
         "Не удалось найти пару идентификаторов \"<div class=\"ml-content\">\" - "
         "\"<ul class=\"s-paginator text-center\"\" в тексте\r\r[" +
             huge.substr(0, 2048) + "…]!"},
        {"<div class=\"ml-content\"><div class=\"row mb20\">unfinished"
         "<ul class=\"s-paginator text-center\"",
         "\"</strong></div>\""},
    };
    for (const Case& c : cases) {
        SetArchive(1, 812);
        site.SetPage(1, c.page);
        host.Questions.clear();
        host.Answers = {true};  // one retry, then No
        saved.clear();
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(archive.Count(), 812);
        EXPECT_TRUE(saved.empty());
        // The Yes retry meets the same broken page, which gives the second question; the first one
        // carries the message.
        ASSERT_EQ(host.Questions.size(), 2u);
        EXPECT_NE(host.Questions[0].find(c.inQuestion), std::string::npos)
            << host.Questions[0].substr(0, 4096);
        // This bounds the quoted page text, which matters most for the 60 MB case.
        EXPECT_LT(host.Questions[0].size(), 3000u);
    }
}

// A draw the site cannot have held yet is refused with the whole page, and
// named: one numbered far beyond the archive's newest, or dated in the
// future.
TEST_F(DownloadTest, ImplausibleDrawsRefuseTheirPage) {
    // A valid block for draw 2001 whose first "2026" becomes "2099", which gives it a date in the
    // future.
    std::string future = test::ArchiveBlock(2001);
    future.replace(future.find("2026"), 4, "2099");
    // The start and end markers the parser looks for, wrapped around the lone block.
    const std::string head = "<div class=\"ml-content\">\n",
                      tail = "<ul class=\"s-paginator text-center\"";
    struct Case {
        const char* Name;
        std::string Page;
        std::string Named;  // empty: accepted
    } cases[] = {
        {"2147483646 after 2000", ArchivePage({2147483646, 2001}),
         "Тираж № 2147483646 на сайте отстоит от последнего тиража архива (№ 2000) больше чем на "
         "100 тиражей: страница 1 отклонена"},
        {"101 ahead", ArchivePage({2101, 2001}), "Тираж № 2101"},
        {"dated 2099", head + future + tail, "Тираж № 2001 на сайте датирован будущим числом"},
        {"100 ahead", ArchivePage({2100, 2000}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The archive is 1..2000 each time, so the newest draw is 2000 and the limit lies 100
        // draws past it.
        SetArchive(1, 2000);
        site.SetPage(1, c.Page);
        host.Questions.clear();
        saved.clear();
        // The "100 ahead" case: 2100 is exactly 100 past 2000 and is taken. The archive grows to
        // 2001 draws even though 2001..2099 are not on the page.
        if (c.Named.empty()) {
            EXPECT_EQ(Run(), 1);
            EXPECT_EQ(archive.Count(), 2001);
            continue;
        }
        // A refused page adds none of its draws, including the plausible one, and nothing is
        // saved.
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(archive.Count(), 2000);
        EXPECT_TRUE(saved.empty());
        ASSERT_EQ(host.Questions.size(), 1u);
        EXPECT_NE(host.Questions[0].find(c.Named), std::string::npos) << host.Questions[0];
    }
    // An empty archive takes every draw listed, however high.
    archive.Clear();
    // With no newest draw there is nothing to compare against, so both 5000 and 4999 are taken.
    site.SetPage(1, ArchivePage({5000, 4999}));
    EXPECT_EQ(Run(), 2);
}

TEST_F(DownloadTest, AServerThatNeverAnswersEndsWithTheTimeout) {
    // SilentPort supplies a port that never answers, so only the client's timeout ends the
    // request.
    test::SilentPort silent;
    SetSite("http://127.0.0.1:" + std::to_string(silent.Port()));
    SetArchive(1, 10);
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(host.Questions.size(), 1u);
    EXPECT_NE(host.Questions[0].find("1 seconds"), std::string::npos) << host.Questions[0];
}

TEST_F(DownloadTest, DeadFoundProxiesAreSkippedSilentlyThenTheUserIsAsked) {
    test::ForwardProxy live("", "");
    // Two ports from DeadPort, used as proxies that fail to connect.
    const std::string dead1 = "127.0.0.1:" + std::to_string(test::DeadPort());
    const std::string dead2 = "127.0.0.1:" + std::to_string(test::DeadPort());
    // The list service offers the live proxy once asked again.
    test::LocalServer list;
    // Each request to the list service returns a page offering only the live proxy. live is
    // declared before list, so it outlives the handler that reads its port.
    list.Http().Get("/", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(test::ProxyPage({{"127.0.0.1", live.Port()}}), "text/html");
    });
    list.Start();
    // The second argument is the proxy list address that is searched once the found proxies run
    // out.
    SetSite(site.Url(), list.Url() + "/");

    struct Case {
        std::vector<std::string> found;
        std::deque<bool> answers;
        size_t questions;
        int added;
    };
    const Case cases[] = {
        // The first dies, the second carries the download: no question.
        {{dead1, "127.0.0.1:" + std::to_string(live.Port())}, {}, 0, 2},
        // Three dead: two silent retries, the question, Yes searches anew.
        {{dead1, dead2, dead1}, {true}, 1, 2},
        // ... and No gives up.
        {{dead1, dead2, dead1}, {false}, 1, 0},
    };
    for (const Case& c : cases) {
        // Mode 1 with a ready Found list makes the client try these addresses, in the order the
        // first case relies on, before it searches.
        TProxy p;
        p.Mode = 1;
        p.Found = c.found;
        client.SetProxy(p);
        // Whenever a proxy gets through, the archive and the page give two new draws, 813 and 814.
        SetArchive(1, 812);
        site.SetPage(1, ArchivePage(Descending(814, 810)));
        host.Questions.clear();
        host.Answers = c.answers;
        EXPECT_EQ(Run(), c.added);
        EXPECT_EQ(host.Questions.size(), c.questions);
        EXPECT_TRUE(client.Proxy().Found.empty());  // forgotten after every download
        // The proxy that worked is remembered for the next start.
        if (c.added > 0) {
            const IniFile ini = IniFile::Load(dir.File("Tessara_6x42.ini"));
            EXPECT_EQ(ini.ReadInteger("PROXY", "ProxyMode", -1), 1);
            EXPECT_EQ(ini.ReadString("PROXY", "ProxyServer", ""), "127.0.0.1");
            EXPECT_EQ(ini.ReadInteger("PROXY", "ProxyPort", 0), live.Port());
        }
    }
    // Cases one and two each downloaded through the live proxy.
    EXPECT_GE(live.Forwarded(), 2);

    // A proxy through which forged draws came is not kept.
    TProxy p;
    p.Mode = 1;
    p.Found = {"127.0.0.1:" + std::to_string(live.Port())};
    client.SetProxy(p);
    SetArchive(1, 812);
    // The live proxy delivers a page with an implausible draw, which is refused with one question.
    // After this, the PROXY entry read back names no server.
    site.SetPage(1, ArchivePage({2147483646, 813}));
    host.Questions.clear();
    host.Answers = {};
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(host.Questions.size(), 1u);
    EXPECT_EQ(IniFile::Load(dir.File("Tessara_6x42.ini")).ReadString("PROXY", "ProxyServer", ""),
              "");
}

// The automatic search serves https addresses only (and this computer's):
// a plain address elsewhere goes direct, found proxies untouched.
TEST_F(DownloadTest, APlainAddressGoesDirectInTheAutomaticMode) {
    test::LocalServer list;
    // Atomic because the handler runs on the server's thread while the test reads the count.
    std::atomic<int> asked{0};
    list.Http().Get("/", [&](const httplib::Request&, httplib::Response& res) {
        ++asked;
        res.set_content(test::ProxyPage({}), "text/html");
    });
    list.Start();
    // A plain http address on localhost, with a list service available and a dead proxy in Found.
    SetSite("http://localhost:" + std::to_string(site.Port()), list.Url() + "/");
    TProxy p;
    p.Mode = 1;
    p.Found = {"127.0.0.1:" + std::to_string(test::DeadPort())};
    client.SetProxy(p);
    SetArchive(1, 812);
    site.SetPage(1, ArchivePage(Descending(814, 810)));
    // The download succeeds directly: no question is asked, the list is never requested, and no
    // proxy server is chosen.
    EXPECT_EQ(Run(), 2);
    EXPECT_TRUE(host.Questions.empty());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(client.Proxy().Server, "");
}

TEST(DrawsDownloadCommand, ChecksTheStakesAndNeedsASite) {
    // StakesWorkspace supplies the workspace with a recording host and stake helpers.
    test::StakesWorkspace sw;
    Workspace& ws = *sw.ws;
    // With no site configured, the command returns -1 and shows exactly one message.
    EXPECT_EQ(ws.DrawsDownload(), -1);
    ASSERT_EQ(sw.host.Messages.size(), 1u);
    EXPECT_EQ(sw.host.Messages[0].Text, MsgNoDrawsSite);

    // The archive is 1..5 and the page lists 7..1, so draws 6 and 7 are new.
    for (const TDrawRecord& d : test::MakeDraws(1, 5)) ws.DrawsBook().Archive().Append(d);
    test::ArchiveServer site;
    site.SetPage(1, ArchivePage(Descending(7, 1)));
    TOnlineConfig c;
    // The site address is accepted with a trailing slash.
    c.DrawsSite = site.Url() + "/";
    ASSERT_TRUE(ws.Online().SetSettings(c));
    // A stake on draw 7, which the download brings in, so the stake gets checked.
    sw.Append(test::Stake(7, {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ws.DrawsDownload(), 2);
    EXPECT_EQ(ws.DrawsBook().Archive().Count(), 7);
    EXPECT_EQ(sw.At(0).Checked, 1);
    // The draws file on disk holds all seven draws, so the command also saved the archive.
    TDrawsArray onDisk;
    ReadDrawsFile(ws.PathOf(DrawsFileName), onDisk);
    EXPECT_EQ(onDisk.size(), 7u);
}

}  // namespace
}  // namespace tessara

namespace tessara {
namespace {

// Each case builds a fresh data folder with draws 1..20 and the start option in the view state,
// and the site, when set, offers 21..23. The table shows that option 0 asks (Yes gives 23 draws,
// No keeps 20), 1 downloads without asking and 2 skips the download. "loadonly" downloads despite
// option 2 and makes the init tick return Exit.
TEST(StartupDownload, FollowsTheOptionAndLoadOnlyEnds) {
    test::ArchiveServer site;
    site.SetPage(1, ArchivePage(Descending(23, 15)));
    struct Case {
        std::vector<std::string> params;
        int option;
        bool withSite;
        std::deque<bool> answers;
        size_t questions;
        int draws;
        InitOutcome outcome;
    };
    const Case cases[] = {
        {{}, 0, true, {true}, 1, 23, InitOutcome::Ready},
        {{}, 0, true, {false}, 1, 20, InitOutcome::Ready},
        {{}, 1, true, {}, 0, 23, InitOutcome::Ready},
        {{}, 2, true, {}, 0, 20, InitOutcome::Ready},
        {{}, 0, false, {}, 0, 20, InitOutcome::Ready},  // no site: not even a question
        {{"loadonly"}, 2, true, {}, 0, 23, InitOutcome::Exit},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        WriteDrawsFile(dir.File(DrawsFileName), test::MakeDraws(1, 20));
        ViewState(dir.File("tessara.frm"))
            .WriteInteger(MainWindowSection, DownloadOnStartKey, c.option);
        // Without this ini file no site is configured, and option 0 then asks nothing.
        if (c.withSite) {
            IniFile ini;
            ini.WriteString("ONLINE", "DrawsSite", site.Url());
            ini.Save(dir.File("Tessara_6x42.ini"));
        }
        test::RecordingHost host;
        host.Answers = c.answers;
        StartupHooks hooks;
        Workspace ws(host, dir.Path());
        const TStartupSwitches s = ParseStartupSwitches(c.params);
        // The creation stage must succeed before the init tick, and the init tick is where these
        // cases see the download happen.
        ASSERT_TRUE(RunCreationStage(ws, s, hooks));
        EXPECT_EQ(RunInitTick(ws, s, hooks), c.outcome);
        EXPECT_EQ(host.Questions.size(), c.questions);
        EXPECT_EQ(ws.DrawsBook().Archive().Count(), c.draws);
        // Across all six cases there are only questions, never a message.
        EXPECT_TRUE(host.Messages.empty());
    }
}

}  // namespace
}  // namespace tessara

namespace tessara {
namespace {

// The results text is replaced: the non-number, 300 and -1 all come out as 0, while 5, 42 and 7
// stay. The extra ball 12 also becomes 0.
TEST(ArchivePage, ValuesThatAreNoBallsOfTheGameBecomeZero) {
    std::string page = ArchivePage({900});
    // The offset just past the results label, where the ball list starts; the replacement runs up
    // to the next closing div.
    const size_t at = page.find("Результаты:</span>") + std::string("Результаты:</span>").size();
    page.replace(at, page.find("</div>", at) - at, " 5, x, 300, -1, 42, 7 + тессабол: 12");
    TDrawsArray collected;
    // ParseArchivePage returns the number of draws collected, which is one here.
    ASSERT_EQ(ParseArchivePage(page, 1, collected), 1);
    const TDrawRecord& d = collected[0];
    EXPECT_EQ(std::vector<int>(d.Numbers, d.Numbers + 6), (std::vector<int>{5, 0, 0, 0, 42, 7}));
    EXPECT_EQ(d.ExtraBall, 0);
}

}  // namespace
}  // namespace tessara
