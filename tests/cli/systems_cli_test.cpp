// The systems commands against tessara-server on a free port: one data folder
// publishes a system, another lists, downloads, checks and plays it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli.h"
#include "server_support.h"
#include "test_support.h"

namespace tessara {
namespace {

struct Result {
    int code;
    std::string out, err;
};

// An empty dir leaves out --data-dir, for commands that only read the file they are given.
Result RunCli(const std::string& dir, std::vector<std::string> args) {
    if (!dir.empty()) args.insert(args.begin(), {"--data-dir", dir});
    std::ostringstream out, err;
    const int code = cli::RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

// Points a data folder at the server under a user name and mail. A failed ASSERT here only returns
// from this helper, so the caller goes on.
void SetIdentity(const std::string& dir, const std::string& url, const std::string& name,
                 const std::string& mail) {
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"ServerUrl", url},
                                     {"UserName", name},
                                     {"UserMail", mail}}) {
        const Result r = RunCli(dir, {"config", "set", "ONLINE", key, value});
        ASSERT_EQ(r.code, 0) << r.err;
    }
}

TEST(SystemsCli, PublishListDownloadCheckAndPlay) {
    // anna publishes and boris fetches, each with a separate data folder against the same server.
    test::RunningServer server;
    test::TempDir anna, boris;
    SetIdentity(anna.Path(), server.Url(), "Анна", "anna@x.org");
    SetIdentity(boris.Path(), server.Url(), "Борис", "boris@x.org");

    // Any separators; the line of three positions is tidied away.
    test::WriteBytes(anna.File("ten.txt"),
                     "1,2,3,4,5,6\n05-06-07-08-09-10\n 1 2 3\n01 02 03 07 08 09\n1 4 7 8 9 10\n");
    // The printed 1 is the id the server gives the published system. Four lines of six over ten
    // numbers remain.
    Result r = RunCli(anna.Path(), {"systems", "add", anna.File("ten.txt"), "--title", "Десятка",
                                    "--descr", "Четыре строки", "--olap", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1\n");

    r = RunCli(boris.Path(), {"systems", "list"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The columns are id, title, author, 10 numbers, the --olap value 2 and 4 lines.
    EXPECT_NE(r.out.find("\n1\tДесятка\tАнна\t10\t2\t4\t"), std::string::npos) << r.out;
    r = RunCli(boris.Path(), {"systems", "download", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The file name holds 6, the count of numbers, the --olap value and the id padded to four
    // digits.
    EXPECT_EQ(r.out, boris.Path() + "/Systems/6-10-2_0001.dat\n");

    // The pair 2, 10 is on no line; any six of the ten keep four on one line.
    r = RunCli("", {"systems", "check", boris.Path() + "/Systems/6-10-2_0001.dat"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "1\t1\t0\t0.0000%\n2\t1\t2\t4.4444%\n3\t2\t49\t40.8333%\n4\t3\t152\t72.3810%\n"
              "5\t3\t45\t17.8571%\n6\t4\t118\t56.1905%\n\n"
              "01\t3\n02\t2\n03\t2\n04\t2\n05\t2\n06\t2\n07\t3\n08\t3\n09\t3\n10\t2\n");

    ASSERT_EQ(RunCli(boris.Path(), {"combs", "generate", "--mode", "2", "--params",
                                    "3;7;11;15;19;23;27;31;35;40", "--out", boris.File("ten.lcv")})
                  .code,
              0);
    r = RunCli(boris.Path(), {"systems", "play", "--in-list", "--list", boris.File("ten.lcv")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Системная игра для 10 чисел [комбинации]: 6-10-2_0001\nСоздано ставок: 4\n");
    r = RunCli(boris.Path(), {"stakes", "list"});
    EXPECT_NE(r.out.find("\tСистема\t3;7;11;15;19;23\t210\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\tСистема\t3;15;27;31;35;40\t210\t"), std::string::npos) << r.out;
}

// A system made on the command line lands in the systems folder under a
// local id, is chosen over another for the same count and is played.
TEST(SystemsCli, MakeChooseAndPlay) {
    test::TempDir dir;
    Result r =
        RunCli(dir.Path(), {"systems", "make", "--numbers", "12", "--guarantee", "5", "--if", "5"});
    ASSERT_EQ(r.code, 0) << r.err;
    // A system made locally gets 2100000000 as the id in its file name.
    const std::string made = dir.Path() + "/Systems/6-12-5_2100000000.dat";
    EXPECT_EQ(
        r.out.rfind("Система «5 если 5» на 12 чисел: 132 комбинаций (построение)\n" + made + "\n\n",
                    0),
        0u)
        << r.out;
    // The guarantee table of systems check, row by row.
    EXPECT_NE(r.out.find("\n5\t5\t0\t0.0000%\n6\t5\t792\t85.7143%\n\n01\t66\n"), std::string::npos)
        << r.out;
    // check on the made file prints exactly what make printed after its first blank line.
    EXPECT_EQ(RunCli("", {"systems", "check", made}).out, r.out.substr(r.out.find("\n\n") + 2));

    // --out writes that file instead of one in the systems folder.
    r = RunCli(dir.Path(), {"systems", "make", "--numbers", "7", "--guarantee", "5", "--if", "6",
                            "--seconds", "5", "--seed", "3", "--out", dir.File("seven.txt")});
    ASSERT_EQ(r.code, 0) << r.err;
    // With --out the printed path is that file, and one combination covers 7 numbers for 5 if 6.
    EXPECT_EQ(
        r.out.rfind("Система «5 если 6» на 7 чисел: 1 комбинаций\n" + dir.File("seven.txt") + "\n",
                    0),
        0u)
        << r.out;

    // A second 12-number system, with CR LF ends. local marks the chosen file with a star, and at
    // first that is this one.
    test::WriteBytes(dir.File("Systems/6-12-2_0005.dat"), "01 02 03 04 05 06\r\n");
    r = RunCli(dir.Path(), {"systems", "local", "12"});
    EXPECT_EQ(r.out, "*\t6-12-2_0005.dat\n\t6-12-5_2100000000.dat\n");
    ASSERT_EQ(RunCli(dir.Path(), {"systems", "choose", "12", "6-12-5_2100000000.dat"}).code, 0);
    r = RunCli(dir.Path(), {"systems", "local", "12"});
    EXPECT_EQ(r.out, "\t6-12-2_0005.dat\n*\t6-12-5_2100000000.dat\n");
    // A file not in the systems folder cannot be chosen, so the exit code is 1.
    r = RunCli(dir.Path(), {"systems", "choose", "12", "6-12-9_0001.dat"});
    EXPECT_EQ(r.code, 1);

    ASSERT_EQ(RunCli(dir.Path(), {"combs", "generate", "--mode", "2", "--params",
                                  "1;2;3;4;5;6;7;8;9;10;11;12", "--out", dir.File("twelve.lcv")})
                  .code,
              0);
    // --whole plays every line of the chosen system, which gives 132 stakes.
    r = RunCli(dir.Path(), {"systems", "play", "--whole", "--list", dir.File("twelve.lcv")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "Системная игра для 12 чисел [вся система]: 6-12-5_2100000000\nСоздано ставок: 132\n");
}

TEST(SystemsCli, MakeRefusesBadRequests) {
    test::TempDir dir;
    const struct {
        std::vector<std::string> Args;
        int Code;
        const char* Err;
    } cases[] = {
        {{"--numbers", "15", "--guarantee", "4", "--if", "3"}, 1, "Ошибка создания системы!"},
        {{"--numbers", "5", "--guarantee", "3", "--if", "3"}, 1, "от 7 до 42"},
        {{"--numbers", "15", "--guarantee", "3", "--if", "6", "--seconds", "-5"},
         1,
         "Недопустимое время поиска"},
        {{"--numbers", "15", "--guarantee", "3", "--if", "6", "--seconds", "много"},
         2,
         "--seconds"},
        {{"--numbers", "15", "--guarantee", "3"}, 2, "--if"},
        {{"--numbers", "x", "--guarantee", "3", "--if", "3"}, 2, "--numbers"},
    };
    // Code 1 is the maker refusing the request, and code 2 is the command line refusing an
    // argument. Only part of err is matched, and no case creates the Systems folder.
    for (const auto& c : cases) {
        std::vector<std::string> args = {"systems", "make"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const Result r = RunCli(dir.Path(), args);
        EXPECT_EQ(r.code, c.Code) << c.Err;
        EXPECT_NE(r.err.find(c.Err), std::string::npos) << r.err;
    }
    // Nothing was written.
    EXPECT_FALSE(std::filesystem::exists(dir.File("Systems")));
}

}  // namespace
}  // namespace tessara
