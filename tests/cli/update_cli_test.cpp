#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "base/versions.h"
#include "cli.h"
#include "local_server.h"
#include "model/files.h"
#include "online/checksums.h"
#include "online/update_journal.h"
#include "test_support.h"

extern char** environ;

namespace tessara {
namespace {

namespace fs = std::filesystem;
using test::WriteBytes;

std::pair<int, std::string> Cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = cli::RunCli(args, out, err);
    return {code, out.str() + err.str()};
}

// Everything under a folder as "name=content" lines; links shown, never
// followed.
std::string Snapshot(const std::string& dir) {
    std::vector<std::string> lines;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string rel = e.path().lexically_relative(dir).string();
        if (e.is_symlink())
            lines.push_back(rel + " -> " + fs::read_symlink(e.path()).string());
        else if (e.is_regular_file())
            lines.push_back(rel + "=" + ReadFileBytes(e.path().string()));
        else
            lines.push_back(rel + "/");
    }
    std::sort(lines.begin(), lines.end());
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// A portable installation whose update-keys folder trusts the key made by
// `update keygen`, a local server with the package and the description,
// signed by `update sign`.
class UpdateCliTest : public ::testing::Test {
  protected:
    UpdateCliTest() {
        install = dir.File("install");
        srv = dir.File("srv");
        fs::create_directories(install + "/update-keys");
        fs::create_directories(srv + "/UpdDescr");
        WriteBytes(install + "/a.txt", "old a");
        WriteBytes(srv + "/pkg.sh", "#!/bin/sh\nprintf 'new a' > a.txt\n");
        // Text files have CR LF line ends.
        WriteBytes(srv + "/UpdDescr/UpdDescr_RUS_9.9.9.999.txt",
                   "Новые отчёты\r\nБыстрее поиск\r\n");
        auto [code, out] =
            Cli({"update", "keygen", dir.File("maker.pem"), install + "/update-keys/maker.pub"});
        EXPECT_EQ(code, 0) << out;
        server.Http().set_mount_point("/", srv);
        server.Start();
    }
    // Signs the description the way a maker does.
    void Publish(const std::string& text) {
        WriteBytes(srv + "/Kovra_AU.cfg", text);
        auto [code, out] =
            Cli({"update", "sign", "--key", dir.File("maker.pem"), srv + "/Kovra_AU.cfg"});
        ASSERT_EQ(code, 0) << out;
        ASSERT_EQ(out, srv + "/Kovra_AU.cfg.sig\n");
    }
    void Describe(const std::string& ver, const std::string& crc, const std::string& extra = {}) {
        Publish("[tessara]\r\nVerId=" + ver + "\r\nDescription=Выпуск\r\nDownloadUrl=" +
                server.Url() + "/pkg.sh\r\nOriginalFileName=setup.sh\r\nChecksumCRC32=" + crc +
                "\r\nChecksumSHA256=" + FileSha256Hex(srv + "/pkg.sh") + "\r\n" + extra);
    }
    std::pair<int, std::string> Run(std::vector<std::string> args, bool withDescription = true) {
        args.insert(args.begin(), {"--data-dir", dir.Path(), "update"});
        if (withDescription)
            args.insert(args.end(),
                        {"--description", srv + "/Kovra_AU.cfg", "--install-dir", install});
        return Cli(args);
    }
    test::TempDir dir;
    std::string install, srv;
    test::LocalServer server;
};

TEST_F(UpdateCliTest, CheckPrintsVersionsAndNotes) {
    Describe("9.9.9.999", "");
    auto [code, out] = Run({"check"});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out,
              "Текущая версия программы:\t" + ProgramVersion() +
                  "\nНовая версия программы:\t9.9.9.999\nОписание версии:\nНовые отчёты\nБыстрее "
                  "поиск\n");
    EXPECT_EQ(ReadFileBytes(install + "/a.txt"), "old a");

    Describe("0.0.0.0", "");
    std::tie(code, out) = Run({"check"});
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("Обновлений не найдено!"), std::string::npos) << out;

    // Without an address in the configuration nothing is checked.
    std::tie(code, out) = Run({"check"}, false);
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("UpdateUrl"), std::string::npos) << out;
    std::tie(code, out) = Run({"check", "--install-dir"}, false);
    EXPECT_EQ(code, 2);
}

TEST_F(UpdateCliTest, InstallOnlyWithYesAndOnlyAMatchingPackage) {
    Describe("9.9.9.999", "00000000");
    auto [code, out] = Run({"install", "--yes"});
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("Неверная контрольная сумма скачанного файла."), std::string::npos) << out;
    EXPECT_EQ(ReadFileBytes(install + "/a.txt"), "old a");

    Describe("9.9.9.999", FileCrc32Hex(srv + "/pkg.sh"));
    std::tie(code, out) = Run({"install"});
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("Новые отчёты"), std::string::npos) << out;
    EXPECT_EQ(ReadFileBytes(install + "/a.txt"), "old a");

    std::tie(code, out) = Run({"install", "--yes"});
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(ReadFileBytes(install + "/a.txt"), "new a");
    EXPECT_NE(out.find("Установка обновления \"Выпуск\" успешно выполнена."), std::string::npos)
        << out;
    // The backup stays until the next start, which deletes it.
    EXPECT_TRUE(FileExists(install + "/a.txt.~1"));
    std::tie(code, out) = Run({"check"});
    EXPECT_FALSE(FileExists(install + "/a.txt.~1"));
    EXPECT_FALSE(FileExists(install + "/" + UpdateJournalFile));
}

TEST_F(UpdateCliTest, KeysAreMadeOnceAndASignatureCoversEveryByte) {
    // A key pair is never overwritten, and the private key is its owner's.
    auto [code, out] = Cli({"update", "keygen", dir.File("maker.pem"), dir.File("second.pub")});
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("Ошибка создания ключей подписи обновлений!"), std::string::npos) << out;
    EXPECT_FALSE(FileExists(dir.File("second.pub")));
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("maker.pem").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::tie(code, out) = Cli({"update", "sign", srv + "/Kovra_AU.cfg"});
    EXPECT_EQ(code, 2);
    std::tie(code, out) =
        Cli({"update", "sign", "--key", install + "/update-keys/maker.pub", srv + "/UpdDescr"});
    EXPECT_EQ(code, 1);

    // One byte changed after signing: refused, nothing fetched past it.
    Describe("9.9.9.999", "");
    std::string text = ReadFileBytes(srv + "/Kovra_AU.cfg");
    text[text.find("9.9.9.999")] = '8';
    WriteBytes(srv + "/Kovra_AU.cfg", text);
    std::tie(code, out) = Run({"install", "--yes"});
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("не подписано ни одним из доверенных ключей"), std::string::npos) << out;
    EXPECT_EQ(Snapshot(install), "a.txt=old a\nupdate-keys/\nupdate-keys/maker.pub=" +
                                     ReadFileBytes(install + "/update-keys/maker.pub") + "\n");
}

// Processes whose current folder lies in dir (the package and what it
// started run in the work folder).
int ProcessesIn(const std::string& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc")) {
        std::error_code ec;
        const fs::path cwd = fs::read_symlink(e.path() / "cwd", ec);
        if (!ec && cwd.string().starts_with(dir)) ++n;
    }
    return n;
}

bool WaitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// kill -9 of the installer at fixed points and at random moments: the next
// start leaves the old or the new installation whole, nothing outside it
// changed, and nothing the package started outlives the installer.
TEST_F(UpdateCliTest, AKilledInstallationIsFinishedOrUndoneAtTheNextStart) {
    const std::string outside = dir.File("outside");
    fs::create_directories(outside);
    WriteBytes(outside + "/mine.txt", "mine");
    fs::remove(install + "/a.txt");
    WriteBytes(install + "/tessara-cli", "old cli");
    WriteBytes(install + "/tessara", "old gui");
    WriteBytes(install + "/notes.txt", "notes");
    fs::create_directories(install + "/lib");
    WriteBytes(install + "/lib/libx.so.1", "old lib");
    fs::create_symlink("libx.so.1", install + "/lib/libx.so");
    const std::string old = Snapshot(install), outsideBefore = Snapshot(outside);
    const std::string data = dir.File("data");
    fs::create_directories(data);
    const std::string dataBefore = Snapshot(data);
    const std::string pristine = dir.File("pristine");
    fs::copy(install, pristine, fs::copy_options::recursive | fs::copy_options::copy_symlinks);

    // The package: the two programs, a library with its link, and enough
    // files that the copy takes a while. A fixed point is a file in the
    // folder ctl: the script that finds its point kills its grandparent,
    // the installer (its parent is the installer's supervisor).
    const std::string ctl = dir.File("ctl");
    fs::create_directories(ctl);
    const std::string kill = "kill -9 $(awk '{print $4}' /proc/$PPID/stat)";
    WriteBytes(
        srv + "/pkg.sh",
        "#!/bin/sh\n[ -e " + ctl + "/run ] && { sleep 30 & " + kill +
            "; wait; }\n"
            "printf 'new cli' > tessara-cli\nprintf 'new gui' > tessara\nmkdir lib files\n"
            "printf 'new lib' > lib/libx.so.2\nln -s libx.so.2 lib/libx.so\n"
            "i=0; while [ $i -lt 40 ]; do printf \"file $i\" > files/f$i.txt; i=$((i+1)); done\n"
            "cat > pre.sh <<'X'\n#!/bin/sh\n[ -e " +
            ctl + "/before ] && { sleep 30 & " + kill +
            "; wait; }\nexit 0\nX\n"
            "cat > post.sh <<'X'\n#!/bin/sh\n[ -e " +
            ctl + "/after ] && " + kill + "\nexit 0\nX\n");
    Describe("9.9.9.999", "",
             "DeleteBefore=tessara-cli;tessara\r\nExecBefore=pre.sh\r\nExecAfter=post.sh\r\n"
             "DeleteAfter=notes.txt\r\n");
    const auto package = [&](const std::string& point) {
        fs::remove_all(ctl);
        fs::create_directories(ctl);
        if (!point.empty()) WriteBytes(ctl + "/" + point, "");
    };
    const auto restore = [&] {
        fs::remove_all(install);
        fs::copy(pristine, install, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    };
    // The installer as a process of its own.
    const auto start = [&] {
        std::vector<std::string> args = {
            TESSARA_CLI, "--data-dir",    data,    "--yes",         "update",
            "install",   "--install-dir", install, "--description", srv + "/Kovra_AU.cfg"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    };
    const std::string work = install + "/SelfUpdate";
    // The next start, then the checks; "old" or "new" for the state found.
    const auto settle = [&](const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(WaitUntil([&] { return ProcessesIn(work) == 0; }))
            << "the package outlived the installer";
        auto [code, out] = Run({"check"});
        EXPECT_EQ(code, 0) << out;
        const std::string now = Snapshot(install);
        EXPECT_EQ(Snapshot(outside), outsideBefore);
        EXPECT_EQ(Snapshot(data), dataBefore);
        return now == old ? std::string("old") : now;
    };

    // The whole installation, once, gives the new state and its duration.
    package("");
    auto t0 = std::chrono::steady_clock::now();
    int status = 0;
    ASSERT_EQ(waitpid(start(), &status, 0) > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    const auto duration = std::chrono::steady_clock::now() - t0;
    const std::string fresh = settle("uninterrupted");
    ASSERT_NE(fresh, "old");
    EXPECT_EQ(ReadFileBytes(install + "/tessara-cli"), "new cli");
    EXPECT_EQ(fs::read_symlink(install + "/lib/libx.so"), "libx.so.2");
    EXPECT_FALSE(FileExists(install + "/notes.txt"));

    struct Point {
        const char* Name;
        const char* Expected;
    } points[] = {
        {"run", "old"},     // while the package runs, before any change
        {"before", "old"},  // the programs moved aside, nothing copied: undone
        {"after", "new"},   // every new file written and verified: finished
    };
    for (const Point& p : points) {
        restore();
        package(p.Name);
        const pid_t pid = start();
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << p.Name;
        const std::string state = settle(p.Name);
        EXPECT_EQ(state == "old"   ? "old"
                  : state == fresh ? "new"
                                   : state,
                  std::string(p.Expected))
            << p.Name;
    }

    // Random moments over the whole installation.
    package("");
    std::mt19937 random(33);
    const auto span =
        std::chrono::duration_cast<std::chrono::microseconds>(duration).count() * 12 / 10;
    int olds = 0, news = 0;
    for (int i = 0; i < 20; ++i) {
        restore();
        const auto delay = std::uniform_int_distribution<long>(0, span)(random);
        const pid_t pid = start();
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        const std::string state = settle("random moment " + std::to_string(delay) + " us");
        if (state == "old")
            ++olds;
        else if (state == fresh)
            ++news;
        else
            ADD_FAILURE() << "after a kill at " << delay << " us:\n" << state;
    }
    EXPECT_EQ(olds + news, 20);
}

}  // namespace
}  // namespace tessara
