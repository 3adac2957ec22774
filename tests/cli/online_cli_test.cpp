/*
 * Runs the CLI's online commands in-process against servers on this machine: bringing the draw
 * archive up to date from a test::ArchiveServer whose pages and failing requests each test sets,
 * retrying, stopping at an overall deadline against a slow site, and storing proxy settings. The
 * fixture gives every test a fresh data directory and archive server; Run points each command at
 * that directory, so settings and files persist between the calls of one test. ArchiveCount reads
 * the draws file directly to see what a command left on disk.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "archive_server.h"
#include "cli.h"
#include "model/draw_archive.h"
#include "model/files.h"
#include "test_support.h"

namespace tessara {
namespace {

struct Result {
    int code;
    std::string out, err;
};

class OnlineCliTest : public ::testing::Test {
  protected:
    Result Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--data-dir", dir.Path()});
        std::ostringstream out, err;
        const int code = cli::RunCli(args, out, err);
        return {code, out.str(), err.str()};
    }
    // Counts the records in the draws file itself, independent of what the command printed.
    int ArchiveCount() {
        TDrawsArray draws;
        ReadDrawsFile(dir.File(DrawsFileName), draws);
        return static_cast<int>(draws.size());
    }
    test::TempDir dir;
    test::ArchiveServer site;
};

TEST_F(OnlineCliTest, DownloadBringsTheArchiveUpToDateAndChecksTheStakes) {
    // The archive holds draws 1..812 and the page lists 818 down to 809; the overlap 809..812 is
    // skipped, so 813..818 make the "6" and the total of 818 expected below.
    WriteDrawsFile(dir.File(DrawsFileName), test::MakeDraws(1, 812));
    site.SetPage(1, test::ArchivePage(test::Descending(818, 809)));
    // A stake on a draw that is still to come.
    ASSERT_EQ(Run({"stakes", "add", "1;2;3;4;5;6", "--draw", "815"}).code, 0);

    // With neither --site nor a configured DrawsSite the command fails with 1 and names the
    // missing setting.
    Result r = Run({"draws", "download"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("DrawsSite"), std::string::npos) << r.err;

    r = Run({"draws", "download", "--site", site.Url()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Добавлено тиражей: 6\n");
    EXPECT_EQ(ArchiveCount(), 818);
    r = Run({"stakes", "list"});
    // Checked against the downloaded result of draw 815.
    EXPECT_NE(r.out.find("\t815\tВручную\t1;2;3;4;5;6\t"), std::string::npos) << r.out;
    // The same stake row must also show draw 815's result and 0 matched numbers.
    EXPECT_NE(r.out.find("\t24;25;26;27;28;30\t0\t"), std::string::npos) << r.out;

    // The site set once in the configuration serves every later run.
    ASSERT_EQ(Run({"config", "set", "ONLINE", "DrawsSite", site.Url()}).code, 0);
    // The page now reaches 819 while the archive ends at 818, hence exactly one new draw.
    site.SetPage(1, test::ArchivePage(test::Descending(819, 810)));
    r = Run({"draws", "download"});
    EXPECT_EQ(r.out, "Добавлено тиражей: 1\n");
}

// Requests 1 to 3 fail. With "--retry 1" only two are made, both failing, and the prompt is
// answered Yes then No; the request counter carries over, so with "--retry 3" the third fails and
// the fourth succeeds.
TEST_F(OnlineCliTest, RetriesAsAllowedThenFails) {
    site.FailRequest(1);
    site.FailRequest(2);
    site.FailRequest(3);
    site.SetPage(1, test::ArchivePage(test::Descending(475, 470)));
    Result r = Run({"draws", "download", "--site", site.Url(), "--retry", "1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(site.Requests().size(), 2u);
    EXPECT_NE(r.err.find("Повторить попытку? Да"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Повторить попытку? Нет"), std::string::npos);
    r = Run({"draws", "download", "--site", site.Url(), "--retry", "3"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Добавлено тиражей: 5\n");
    // A negative retry count is an argument error, code 2, unlike 1 for a failed download.
    EXPECT_EQ(Run({"draws", "download", "--retry", "-1"}).code, 2);
}

// A site that sends 3 bytes a second: the download ends at the configured
// overall deadline with the Russian message, and the archive stays.
TEST_F(OnlineCliTest, ASlowSiteEndsAtTheDeadline) {
    WriteDrawsFile(dir.File(DrawsFileName), test::MakeDraws(1, 812));
    // A hand-written handler instead of ArchiveServer: each page answer sends "<p>" once a second
    // for up to 30 seconds.
    test::LocalServer slow;
    std::atomic<bool> stop{false};
    slow.Http().Get(
        R"(/ru/tessara/archive/page/(\d+))", [&](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/html", [&](size_t, httplib::DataSink& sink) {
                // Checking stop on each pass lets the handler end soon after the test sets it,
                // instead of streaming on for the full 30 seconds.
                for (int i = 0; i < 30 && !stop; ++i) {
                    // A false write means the client has hung up, so the provider gives up.
                    if (!sink.write("<p>", 3)) return false;
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                }
                sink.done();
                return true;
            });
        });
    slow.Start();
    // Bytes keep arriving every second, so only a limit on the whole request can end the download
    // after about two seconds.
    ASSERT_EQ(Run({"config", "set", "ONLINE", "RequestTimeout", "2"}).code, 0);
    const Result r = Run({"draws", "download", "--site", slow.Url()});
    stop = true;
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(
        r.err.find("Ошибка загрузки архива тиражей с сайта: \"Превышено время ожидания ответа "
                   "сервера: "),
        std::string::npos)
        << r.err;
    // The failed download must leave all 812 draws in place.
    EXPECT_EQ(ArchiveCount(), 812);
}

TEST_F(OnlineCliTest, ProxySetAndShow) {
    // Manual mode with every field filled; the show below prints the password only as asterisks.
    Result r = Run({"proxy", "set", "--mode", "2", "--server", "10.0.0.1", "--port", "3128",
                    "--user", "u", "--password", "secret"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = Run({"proxy", "show"});
    EXPECT_EQ(r.out,
              "Свойство\tЗначение\n"
              "Режим:\t2 (Ручной выбор proxy-сервера:)\n"
              "Имя или адрес сервера:\t10.0.0.1\n"
              "Порт:\t3128\n"
              "Имя пользователя:\tu\n"
              "Пароль:\t********\n");
    // The automatic search forgets the proxy saved before.
    ASSERT_EQ(Run({"proxy", "set", "--mode", "1"}).code, 0);
    r = Run({"proxy", "show"});
    EXPECT_NE(r.out.find("Имя или адрес сервера:\t\n"), std::string::npos) << r.out;
    // Mode 2 needs a server, mode 3 is outside the accepted modes, and port 70000 is above 65535;
    // each is refused as an argument error.
    EXPECT_EQ(Run({"proxy", "set", "--mode", "2"}).code, 2);  // manual needs a server
    EXPECT_EQ(Run({"proxy", "set", "--mode", "3"}).code, 2);
    EXPECT_EQ(Run({"proxy", "set", "--mode", "2", "--server", "h", "--port", "70000"}).code, 2);
}

}  // namespace
}  // namespace tessara
