/*
 * Runs the self-updater end to end against a local HTTP server that serves a signed update
 * description, per-language notes and shell-script packages, and checks the installed files, the
 * user messages, the progress texts and the download counts. The SelfUpdateTest fixture builds an
 * installation folder and a served folder, makes a key pair whose public half sits in the trusted
 * keys folder, and counts requests in a pre-routing handler. A typical test writes a package with
 * Package, publishes a signed description with Describe or Publish, calls Run, then calls Restart
 * so RecoverUpdate settles the journal before the folder is inspected. Snapshot turns a folder
 * into sorted text so that whole states can be compared. Separate helper tests cover journal
 * recovery, build parsing, package address rules, the choice of description address and the
 * progress window's bounds.
 */
#include "online/self_update.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "local_server.h"
#include "model/encoding.h"
#include "model/error.h"
#include "model/files.h"
#include "online/checksums.h"
#include "online/http.h"
#include "online/process.h"
#include "online/update_journal.h"
#include "online/update_signature.h"
#include "test_support.h"

namespace tessara {
namespace {

namespace fs = std::filesystem;
using test::LocalServer;
using test::RecordingHost;
using test::TempDir;
using test::WriteBytes;

// Stores each opened window as its text plus " /" and the step count, and keeps one position per
// window, so tests can read both what was shown and how far each window got.
class RecordingProgress : public TProgressWindow {
  public:
    std::vector<std::string> Texts;
    std::vector<int> Positions;

  protected:
    void Shown(const std::string& text, int steps) override {
        // For example, Shown with "Поиск доступных обновлений..." and 5 stores "Поиск доступных
        // обновлений... /5", which the first test expects.
        Texts.push_back(text + " /" + std::to_string(steps));
        Positions.push_back(0);
    }
    // Overwrites the entry for the latest window, so it relies on Shown having run first and
    // leaves only the final position of each window.
    void Moved(int position) override { Positions.back() = position; }
};

// Hands the updater the recording window and answers every offer with Accept. It logs each offer
// as "current|offered|notes" so one string comparison checks all three.
class TestUi : public TSelfUpdateUi {
  public:
    TProgressWindow& Progress() override { return progress; }
    bool OfferUpdate(const std::string& current, const std::string& offered,
                     const std::string& notes) override {
        Offers.push_back(current + "|" + offered + "|" + notes);
        return Accept;
    }
    RecordingProgress progress;
    std::vector<std::string> Offers;
    // NotesByLanguageName sets this to false, which declines the offer after the notes have been
    // read.
    bool Accept = true;
};

std::string Read(const std::string& path) {
    return FileExists(path) ? ReadFileBytes(path) : "<none>";
}

// Everything under a folder, as "name=content" lines, to compare states.
std::string Snapshot(const std::string& dir) {
    std::vector<std::string> lines;
    // Links are shown as links, never followed.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        // A relative path keeps the text independent of where the temporary folder lives.
        const std::string rel = e.path().lexically_relative(dir).string();
        // The link test must come first, because is_regular_file on a directory entry follows the
        // link and would report the target.
        if (e.is_symlink())
            lines.push_back(rel + " -> " + fs::read_symlink(e.path()).string());
        else
            lines.push_back(e.is_regular_file() ? rel + "=" + ReadFileBytes(e.path().string())
                                                : rel + "/");
    }
    // Iteration order is unspecified, so the lines are sorted. For example, "sub/" sorts before
    // "sub/b.txt".
    std::sort(lines.begin(), lines.end());
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// An installation folder and a server folder with the description, its
// notes and the packages.
class SelfUpdateTest : public ::testing::Test {
  protected:
    // Each test starts from a.txt="old a" and keep.txt="keep". Most tests compare against that
    // pair to prove nothing changed.
    void SetUp() override {
        install_ = dir_.File("install");
        served_ = dir_.File("srv");
        fs::create_directories(install_);
        fs::create_directories(served_ + "/UpdDescr");
        WriteBytes(install_ + "/a.txt", "old a");
        WriteBytes(install_ + "/keep.txt", "keep");
        // Counts every request in hits_, and requests whose path starts with "/pkg" in
        // packageHits_. It then returns Unhandled so the mount point still serves the file. big.sh
        // does not match the prefix.
        server_.Http().set_pre_routing_handler(
            [this](const httplib::Request& req, httplib::Response&) {
                if (req.path.starts_with("/pkg")) ++packageHits_;
                ++hits_;
                return httplib::Server::HandlerResponse::Unhandled;
            });
        // Maps the served folder to the site root, so Url("x") fetches served_/x.
        server_.Http().set_mount_point("/", served_);
        server_.Start();
        // The maker's key pair; the program trusts the public key.
        fs::create_directories(dir_.File("keys"));
        GenerateUpdateKeys(dir_.File("maker.pem"), dir_.File("keys/maker.pub"));
        // Only public keys in this folder are trusted. The other key pair made later lives
        // elsewhere and is refused.
        options_.KeysDir = dir_.File("keys");
        options_.InstallDir = install_;
        // Offers are compared by the build, the last of the four numbers. Build 310 is the bar an
        // offer has to exceed, as NoUpdateCases shows.
        options_.RunningVersion = "2.5.0.310";
        // Long enough for the quick scripts. RefusedPackagesChangeNothing lowers it to 300 so its
        // sleeping package runs out of time.
        options_.RunTimeoutMs = 5000;
        options_.PollMs = 10;
        options_.DeleteRetryMs = 1;
    }

    std::string Url(const std::string& path) const { return server_.Url() + "/" + path; }

    // A package: a shell script run in the work folder.
    void Package(const std::string& name, const std::string& script) {
        // The shebang makes the served file an executable sh script once it is run under
        // OriginalFileName.
        WriteBytes(served_ + "/" + name, "#!/bin/sh\n" + script);
    }
    // The description for the executable "tessara" with the given keys,
    // signed by the maker.
    void Describe(const std::string& section, const std::string& global = {}) {
        // The lines are CRLF-terminated. Global keys such as DeleteBefore or ExecBefore go before
        // the executable's own section and apply alongside its keys.
        Publish("[GlobalOptions]\r\n" + global + "[tessara]\r\n" + section);
    }
    void Publish(const std::string& description) {
        // The description must be published together with a detached signature. The signature goes
        // under the same name plus ".sig", with a trailing newline, and is made with the maker's
        // private key.
        WriteBytes(served_ + "/Kovra_AU.cfg", description);
        WriteBytes(served_ + "/Kovra_AU.cfg.sig",
                   SignUpdateBytes(dir_.File("maker.pem"), description) + "\n");
    }
    // The offer names the package by its SHA-256 unless extra names one.
    std::string Offer(const std::string& ver, const std::string& pkg,
                      const std::string& extra = {}) {
        std::string sha;
        // If extra already names a SHA-256, no default is added, so tests can supply a wrong,
        // short or empty digest.
        if (extra.find("ChecksumSHA256=") == std::string::npos)
            sha = "ChecksumSHA256=" +
                  (FileExists(served_ + "/" + pkg) ? FileSha256Hex(served_ + "/" + pkg)
                                                   : std::string(64, '0')) +
                  "\r\n";
        // The Description value is the release title that appears in the success message.
        // OriginalFileName is the name under which the package is run.
        return "VerId=" + ver + "\r\nDescription=Весенний выпуск\r\nDownloadUrl=" + Url(pkg) +
               "\r\nOriginalFileName=setup.sh\r\n" + sha + extra;
    }
    // The installation's next start settles it: the backups of a completed
    // installation go.
    void Restart() { RecoverUpdate(install_); }

    int Run(bool silent = false) {
        // A fresh updater per run, so no state carries between runs. The tests expect 0 for no
        // update or a declined offer, 1 for an installed update and 2 for any error.
        SelfUpdater updater(host_, ui_, options_);
        return updater.SelfUpdate(Url("Kovra_AU.cfg"), silent);
    }
    std::string Texts() const {
        std::string s;
        // Joins all messages with "\n" so a single expectation covers both their count and their
        // text.
        for (const auto& m : host_.Messages) s += m.Text + "\n";
        return s;
    }

    TempDir dir_;
    std::string install_, served_;
    LocalServer server_;
    // Atomic because the handler runs on the server's side while the test body reads and resets
    // the counts.
    std::atomic<int> hits_{0}, packageHits_{0};
    RecordingHost host_;
    TestUi ui_;
    TSelfUpdateOptions options_;
};

TEST_F(SelfUpdateTest, InstallsCheckedPackageFromServerOrFolder) {
    Package("pkg.sh", "printf 'new a' > a.txt\nmkdir sub\nprintf 'b' > sub/b.txt\n");
    const std::string pkg = served_ + "/pkg.sh";
    const std::string crc = FileCrc32Hex(pkg), sha = FileSha256Hex(pkg);
    WriteBytes(served_ + "/UpdDescr/UpdDescr_RUS_2.6.0.311.txt", "Исправлены ошибки");

    // Once from the web server, once with the description as a file path.
    for (const bool web : {true, false}) {
        SCOPED_TRACE(web ? "web" : "path");
        // The first pass installed the update, so files, messages, offers and progress texts are
        // reset before the second pass.
        WriteBytes(install_ + "/a.txt", "old a");
        fs::remove_all(install_ + "/sub");
        host_.Messages.clear();
        ui_.Offers.clear();
        ui_.progress.Texts.clear();
        // Published without a [GlobalOptions] section and with both checksums, both correct.
        Publish("[tessara]\r\nVerId=2.6.0.311\r\nDescription=Весенний выпуск\r\nDownloadUrl=" +
                Url("pkg.sh") + "\r\nOriginalFileName=setup.sh\r\nChecksumCRC32=" + crc +
                "\r\nChecksumSHA256=" + sha + "\r\n");
        SelfUpdater updater(host_, ui_, options_);
        // The second pass passes a file path instead of a URL. Only the description is read from
        // the path; the package is still fetched from DownloadUrl.
        EXPECT_EQ(updater.SelfUpdate(web ? Url("Kovra_AU.cfg") : served_ + "/Kovra_AU.cfg", false),
                  1)
            << Texts();
        // The backups and the journal wait for the new version's start.
        EXPECT_EQ(Read(install_ + "/a.txt.~1"), "old a");
        // The journal is still present here. Only Restart lets it finish and remove backups such
        // as a.txt.~1.
        EXPECT_TRUE(FileExists(install_ + "/" + UpdateJournalFile));
        Restart();
        EXPECT_EQ(Read(install_ + "/a.txt"), "new a");
        EXPECT_EQ(Read(install_ + "/sub/b.txt"), "b");
        EXPECT_EQ(Read(install_ + "/keep.txt"), "keep");
        // Only the installed files remain: no work folder, description,
        // notes, package or moved-aside copies.
        EXPECT_EQ(Snapshot(install_), "a.txt=new a\nkeep.txt=keep\nsub/\nsub/b.txt=b\n");
        ASSERT_EQ(ui_.Offers.size(), 1u);
        // The notes come from the served UpdDescr file for the offered version, not from the
        // Description key.
        EXPECT_EQ(ui_.Offers[0], "2.5.0.310|2.6.0.311|Исправлены ошибки");
        ASSERT_EQ(host_.Messages.size(), 1u);
        EXPECT_EQ(host_.Messages[0].Text,
                  "Установка обновления \"Весенний выпуск\" успешно выполнена.\r\rДля завершения "
                  "установки необходимо перезапустить программу!");
        // Two windows: the search with 5 steps, then the installation with 14 steps, named by the
        // offered version.
        EXPECT_EQ(ui_.progress.Texts, (std::vector<std::string>{
                                          "Поиск доступных обновлений... /5",
                                          "Загрузка и установка обновления \"2.6.0.311\"... /14"}));
        // The installation window reached its last step before closing.
        EXPECT_EQ(ui_.progress.Positions.back(), 14);
        // Both the window and the host's busy state are released before SelfUpdate returns.
        EXPECT_FALSE(ui_.progress.IsOpen());
        EXPECT_FALSE(host_.Busy());
    }
}

// A package larger than a page may be (the program with its libraries) is
// written to disk as it arrives; only MaxPackageBytes limits it.
TEST_F(SelfUpdateTest, InstallsAPackageLargerThanAPage) {
    // Everything after "exit 0" is one shell comment, so the padding never runs.
    std::string script = "#!/bin/sh\nprintf 'big' > a.txt\nexit 0\n#";
    // Pads the script to MaxBodyBytes + 1 bytes, one byte over that limit, to show the package
    // limit is separate from the page limit.
    script.resize(static_cast<size_t>(MaxBodyBytes) + 1, '#');
    WriteBytes(served_ + "/big.sh", script);
    // Adds a CRC32 next to the default SHA-256, and both must match.
    Describe(Offer("2.6.0.311", "big.sh",
                   "ChecksumCRC32=" + FileCrc32Hex(served_ + "/big.sh") + "\r\n"));
    EXPECT_EQ(Run(), 1) << Texts();
    EXPECT_EQ(Read(install_ + "/a.txt"), "big");
    // Clears the backups and journal of the first install so the second run starts from plain
    // files.
    Restart();

    // The same package now exceeds the configured 1000 bytes. The snapshot after the refusal shows
    // no backup, journal or work folder left.
    options_.MaxPackageBytes = 1000;
    WriteBytes(install_ + "/a.txt", "old a");
    host_.Messages.clear();
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(Texts(),
              "Ошибка установки обновления!\r\rОтвет сервера превышает допустимый размер "
              "(1000 байт)\n");
    EXPECT_EQ(Snapshot(install_), "a.txt=old a\nkeep.txt=keep\n");
}

TEST_F(SelfUpdateTest, NoUpdateCases) {
    Package("pkg.sh", "printf x > x.txt\n");
    // Every case must end with code 0, the same message and no offer, without the package being
    // fetched.
    struct Case {
        const char* Name;
        std::string Section;
    } cases[] = {
        // The running build 310 is not below 305, whatever the other words say.
        {"older build", Offer("2.6.0.305", "pkg.sh")},
        {"same build", Offer("1.0.0.310", "pkg.sh")},
        {"no package", "VerId=2.6.0.311\r\nDownloadUrl=\r\n"},
        {"no version", "DownloadUrl=" + Url("pkg.sh") + "\r\n"},
        {"no section", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Planted before every run: a backup-style "~1" name should be removed, while "~buff" must
        // survive.
        WriteBytes(install_ + "/old.~1", "left");
        WriteBytes(install_ + "/tessara.~buff", "buffer");
        host_.Messages.clear();
        Describe(c.Section);
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(Texts(), "Обновлений не найдено!\n");
        EXPECT_TRUE(ui_.Offers.empty());
        // Leftovers of an earlier installation go; the buffer is the user's.
        EXPECT_FALSE(FileExists(install_ + "/old.~1"));
        EXPECT_EQ(Read(install_ + "/tessara.~buff"), "buffer");
        EXPECT_FALSE(FileExists(install_ + "/SelfUpdates.inf"));
        host_.Messages.clear();
        // A silent check with nothing to offer returns the same code and shows no message.
        EXPECT_EQ(Run(true), 0);
        EXPECT_TRUE(host_.Messages.empty());
    }
    // No case ever requests a package.
    EXPECT_EQ(packageHits_, 0);
}

TEST_F(SelfUpdateTest, NotesByLanguageName) {
    Describe(Offer("2.6.0.311", "pkg.sh"));
    ui_.Accept = false;
    // Notes are looked up by language abbreviation, then by numeric code, then by the version
    // alone. Without a language, the language files are not used, so the only served file yields
    // the placeholder.
    struct Case {
        const char* File;  // served notes, empty for none
        bool Language;
        const char* Notes;
    } cases[] = {
        {"UpdDescr_RUS_2.6.0.311.txt", true, "по аббревиатуре"},
        {"UpdDescr_1049_2.6.0.311.txt", true, "по номеру"},
        {"UpdDescr_2.6.0.311.txt", true, "общие"},
        {"UpdDescr_RUS_2.6.0.311.txt", false, "< Описание обновления не доступно >"},
        {"", true, "< Описание обновления не доступно >"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        // Recreated for each case so exactly one notes file, or none, is served.
        fs::remove_all(served_ + "/UpdDescr");
        fs::create_directories(served_ + "/UpdDescr");
        // The notes in the code page of the server's text files.
        if (*c.File) WriteBytes(served_ + "/UpdDescr/" + c.File, Utf8ToCp1251(c.Notes));
        // nullptr means no language is set.
        options_.Language = c.Language ? &RussianLanguage : nullptr;
        ui_.Offers.clear();
        host_.Messages.clear();
        // Declining installs nothing and says nothing.
        EXPECT_EQ(Run(), 0);
        ASSERT_EQ(ui_.Offers.size(), 1u);
        EXPECT_EQ(ui_.Offers[0], std::string("2.5.0.310|2.6.0.311|") + c.Notes);
        EXPECT_TRUE(host_.Messages.empty());
        EXPECT_EQ(Snapshot(install_), "a.txt=old a\nkeep.txt=keep\n");
    }
}

TEST_F(SelfUpdateTest, RefusedPackagesChangeNothing) {
    Package("pkg.sh", "printf 'new a' > a.txt\n");
    Package("pkg_slow.sh", "printf 'new a' > a.txt\nsleep 30\n");
    Package("pkg_fail.sh", "printf 'new a' > a.txt\nexit 3\n");
    Package("pkg_empty.sh", "true\n");
    // Taken before pkg.sh is rewritten on the next line, so it is the digest of the earlier
    // content and can never match what is served.
    const std::string sha_changed = FileSha256Hex(served_ + "/pkg.sh");
    Package("pkg.sh", "printf 'new A' > a.txt\n");
    const std::string crc = FileCrc32Hex(served_ + "/pkg.sh");
    std::string lower = crc;
    // Converts the hexadecimal CRC to lower case to show its case does not matter.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // 300 ms is far below the 30-second sleep of pkg_slow.sh, so that run must time out.
    options_.RunTimeoutMs = 300;
    struct Case {
        const char* Name;
        std::string Section;
        std::string Cause;
        // The counts show failed checks and fetch errors lead to three package requests, while
        // failures after a good download lead to one.
        int Downloads;
    } cases[] = {
        {"wrong crc", Offer("2.6.0.311", "pkg.sh", "ChecksumCRC32=1A2B3C4D\r\n"),
         "Неверная контрольная сумма скачанного файла.", 3},
        {"lower-case crc, forged sha",
         Offer("2.6.0.311", "pkg.sh",
               "ChecksumCRC32=" + lower + "\r\nChecksumSHA256=" + std::string(64, '0') + "\r\n"),
         "Неверная контрольная сумма скачанного файла.", 3},
        // The package changed on the server after the description was signed.
        {"changed package byte",
         Offer("2.6.0.311", "pkg.sh", "ChecksumSHA256=" + sha_changed + "\r\n"),
         "Неверная контрольная сумма скачанного файла.", 3},
        {"missing package", Offer("2.6.0.311", "pkg_none.sh"), "404", 3},
        {"runs too long", Offer("2.6.0.311", "pkg_slow.sh"),
         "Ожидание завершения процесса (файла) \"setup.sh\" прервано в связи с превышением времени "
         "ожидания!",
         1},
        {"exits non-zero", Offer("2.6.0.311", "pkg_fail.sh"), "\"setup.sh\" завершился с кодом 3",
         1},
        {"makes nothing", Offer("2.6.0.311", "pkg_empty.sh"),
         "Файл \"" + install_ + "/SelfUpdate/*.*\" не найден!", 1},
        {"name outside the folder",
         "VerId=2.6.0.311\r\nDownloadUrl=" + Url("pkg.sh") +
             "\r\nOriginalFileName=../setup.sh\r\n"
             "ChecksumSHA256=" +
             FileSha256Hex(served_ + "/pkg.sh") + "\r\n",
         "Недопустимое имя файла в описании обновления: \"../setup.sh\"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        host_.Messages.clear();
        // Reset for each case so the download count belongs to this case alone.
        packageHits_ = 0;
        Describe(c.Section);
        EXPECT_EQ(Run(), 2);
        ASSERT_EQ(host_.Messages.size(), 1u);
        EXPECT_EQ(host_.Messages[0].Kind, MessageKind::Error);
        EXPECT_TRUE(host_.Messages[0].Text.starts_with("Ошибка установки обновления!\r\r"))
            << host_.Messages[0].Text;
        EXPECT_NE(host_.Messages[0].Text.find(c.Cause), std::string::npos)
            << host_.Messages[0].Text;
        EXPECT_EQ(packageHits_, c.Downloads);
        // Every refusal leaves the installation exactly as before, with no backups or journal.
        EXPECT_EQ(Snapshot(install_), "a.txt=old a\nkeep.txt=keep\n");
        EXPECT_FALSE(host_.Busy());
    }
    // The lower-case CRC on its own is accepted.
    Describe(Offer("2.6.0.311", "pkg.sh", "ChecksumCRC32=" + lower + "\r\n"));
    EXPECT_EQ(Run(), 1) << Texts();
    EXPECT_EQ(Read(install_ + "/a.txt"), "new A");
}

// Whoever serves the description must not run code here: a description
// without the maker's signature, or one that would fetch its package from
// an unsafe place or without a digest, is refused at the search, before
// anything past the description (and its signature) is downloaded.
TEST_F(SelfUpdateTest, UnsignedOrUnsafeDescriptionsAreRefusedAtTheSearch) {
    Package("pkg.sh", "printf 'new a' > a.txt\n");
    fs::create_directories(dir_.File("other"));
    // A valid key pair kept outside the trusted folder, to produce signatures that verify against
    // no trusted key.
    GenerateUpdateKeys(dir_.File("other.pem"), dir_.File("other/other.pub"));
    const std::string good = "[tessara]\r\n" + Offer("2.6.0.311", "pkg.sh");
    // Builds a section without a Description key, with any address and digest line.
    const auto offerWith = [&](const std::string& url, const std::string& sha) {
        return "[tessara]\r\nVerId=2.6.0.311\r\nDownloadUrl=" + url +
               "\r\nOriginalFileName=setup.sh\r\n" + sha;
    };
    const std::string sha = "ChecksumSHA256=" + FileSha256Hex(served_ + "/pkg.sh") + "\r\n";
    struct Case {
        const char* Name;
        std::string Description;
        std::string Signature;  // "sign" signs with the maker's key; empty: no file
        std::string Cause;
    } cases[] = {
        {"signed by a stranger", good, SignUpdateBytes(dir_.File("other.pem"), good),
         "не подписано ни одним из доверенных ключей папки \"" + dir_.File("keys") + "\""},
        {"changed after signing", good + "ExecAfter=setup.sh\r\n",
         SignUpdateBytes(dir_.File("maker.pem"), good),
         "не подписано ни одним из доверенных ключей"},
        {"no signature", good, "",
         "Не удалось получить подпись описания обновления \"" + Url("Kovra_AU.cfg.sig") + "\""},
        {"damaged signature", good, "AAAA", "повреждена: ожидаются 64 байта в Base64"},
        {"plain http elsewhere", offerWith("http://updates.example/pkg.sh", sha), "sign",
         "Адрес пакета обновления \"http://updates.example/pkg.sh\" отклонён"},
        {"a name resolving to anything", offerWith("http://localhost:1/pkg.sh", sha), "sign",
         "отклонён"},
        {"local path", offerWith(served_ + "/pkg.sh", sha), "sign", "отклонён"},
        {"no digest", offerWith(Url("pkg.sh"), ""), "sign", "нет контрольной суммы пакета SHA-256"},
        {"short digest", offerWith(Url("pkg.sh"), sha.substr(0, 40) + "\r\n"), "sign",
         "нет контрольной суммы пакета SHA-256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(served_ + "/Kovra_AU.cfg", c.Description);
        // Removed each time so the "no signature" case really finds no file, and a stale signature
        // cannot pass.
        fs::remove(served_ + "/Kovra_AU.cfg.sig");
        if (!c.Signature.empty())
            WriteBytes(served_ + "/Kovra_AU.cfg.sig",
                       c.Signature == "sign"
                           ? SignUpdateBytes(dir_.File("maker.pem"), c.Description)
                           : c.Signature);
        host_.Messages.clear();
        ui_.Offers.clear();
        packageHits_ = 0;
        EXPECT_EQ(Run(), 2);
        ASSERT_EQ(host_.Messages.size(), 1u);
        EXPECT_TRUE(host_.Messages[0].Text.starts_with("Ошибка поиска обновлений!\r\r"))
            << host_.Messages[0].Text;
        EXPECT_NE(host_.Messages[0].Text.find(c.Cause), std::string::npos)
            << host_.Messages[0].Text;
        EXPECT_TRUE(ui_.Offers.empty());
        // Refusal happens before any package request.
        EXPECT_EQ(packageHits_, 0);
        EXPECT_EQ(Snapshot(install_), "a.txt=old a\nkeep.txt=keep\n");
    }
    // No trusted key at all: nothing can be checked, so nothing is believed.
    Publish(good);
    // This folder is never created, so no key is found.
    options_.KeysDir = dir_.File("nokeys");
    host_.Messages.clear();
    EXPECT_EQ(Run(), 2);
    EXPECT_NE(Texts().find("нет ни одного ключа для проверки обновлений"), std::string::npos)
        << Texts();
    // The keys of the installation: "update-keys" beside a portable copy,
    // PREFIX/share/tessara/update-keys for an installed one.
    EXPECT_EQ(TrustedKeysDir(install_), install_ + "/update-keys");
    fs::create_directories(dir_.File("prefix/bin"));
    fs::create_directories(dir_.File("prefix/share/tessara"));
    EXPECT_EQ(TrustedKeysDir(dir_.File("prefix/bin")),
              dir_.File("prefix/share/tessara/update-keys"));
}

// No link is followed and nothing outside the installation is touched: a
// link of the package is recreated as a link when it points inside the
// installation; one pointing outside refuses the whole package.
TEST_F(SelfUpdateTest, LinksInThePackageAndTheInstallation) {
    const std::string outside = dir_.File("outside");
    fs::create_directories(outside);
    WriteBytes(outside + "/secret.txt", "secret");
    // Taken first, so the test can check that neither the install nor the refusals change anything
    // under the outside folder.
    const auto outsideBefore = Snapshot(outside);
    // The installation's own link to a file outside is replaced, never
    // written through.
    fs::create_symlink(outside + "/secret.txt", install_ + "/conf.txt");
    // So is its link to a folder outside, where the package has a folder.
    fs::create_symlink(outside, install_ + "/out");
    Package("pkg.sh",
            "printf 'lib' > libfoo.so.1\nln -s libfoo.so.1 libfoo.so\nmkdir sub\n"
            "ln -s ../a.txt sub/a_link\nprintf 'new conf' > conf.txt\n"
            "mkdir out\nprintf n > out/new.txt\nprintf s > secret.txt\n");
    Describe(Offer("2.6.0.311", "pkg.sh"));
    EXPECT_EQ(Run(), 1) << Texts();
    Restart();
    EXPECT_EQ(fs::read_symlink(install_ + "/libfoo.so"), "libfoo.so.1");
    EXPECT_EQ(fs::read_symlink(install_ + "/sub/a_link"), "../a.txt");
    EXPECT_FALSE(fs::is_symlink(install_ + "/conf.txt"));
    EXPECT_EQ(Read(install_ + "/conf.txt"), "new conf");
    // The folder link was replaced by a real folder, so out/new.txt lands inside the installation
    // and not in the outside folder.
    EXPECT_FALSE(fs::is_symlink(install_ + "/out"));
    EXPECT_EQ(Read(install_ + "/out/new.txt"), "n");
    EXPECT_EQ(Snapshot(outside), outsideBefore);

    struct Case {
        const char* Name;
        std::string Script;
        std::string Cause;
    } cases[] = {
        {"relative link out", "printf x > a.txt\nln -s ../../outside/secret.txt evil\n",
         "\"evil\" -> \"../../outside/secret.txt\", которая указывает за пределы папки программы"},
        {"absolute link", "printf x > a.txt\nln -s " + outside + "/secret.txt evil\n",
         "за пределы"},
        {"deep link out", "printf x > a.txt\nmkdir -p d/e\nln -s ../../../x d/e/evil\n",
         "за пределы"},
        {"a fifo", "printf x > a.txt\nmkfifo pipe\n", "ни файлом, ни папкой, ни ссылкой"},
    };
    // Taken after the successful install and Restart, so each refusal must leave that state
    // untouched.
    const std::string before = Snapshot(install_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        host_.Messages.clear();
        Package("pkg.sh", c.Script);
        Describe(Offer("2.6.0." + std::to_string(312), "pkg.sh"));
        EXPECT_EQ(Run(), 2);
        EXPECT_NE(Texts().find(c.Cause), std::string::npos) << Texts();
        EXPECT_EQ(Snapshot(install_), before);
        EXPECT_EQ(Snapshot(outside), outsideBefore);
        // A refused package leaves no journal for the next start to act on.
        EXPECT_FALSE(FileExists(install_ + "/" + UpdateJournalFile));
    }
}

TEST_F(SelfUpdateTest, ListsRunAndDeleteAroundTheCopy) {
    WriteBytes(install_ + "/old_global.txt", "1");
    WriteBytes(install_ + "/old_own.txt", "2");
    WriteBytes(install_ + "/stale_global.txt", "3");
    WriteBytes(install_ + "/stale_own.txt", "4");
    // pre.sh sees the old a.txt and leaves its finding in the work folder
    // (so it is copied); post.sh sees the new one and writes beside it.
    Package("pkg.sh",
            "printf 'new a' > a.txt\n"
            "printf '#!/bin/sh\\ncat ../a.txt > pre.txt\\n' > pre.sh\n"
            "printf '#!/bin/sh\\ncat ../a.txt > ../post.txt\\n' > post.sh\n");
    // Lists are separated by ';', and spaces around entries are allowed. Missing entries such as
    // missing.txt and absent.sh are skipped without failing the run.
    Describe(Offer("2.6.0.311", "pkg.sh",
                   "DeleteBefore=old_own.txt\r\nExecAfter=post.sh;absent.sh\r\nDeleteAfter=stale_"
                   "own.txt\r\n"),
             "DeleteBefore=old_global.txt; "
             "missing.txt\r\nExecBefore=pre.sh\r\nDeleteAfter=stale_global.txt\r\n");
    EXPECT_EQ(Run(), 1) << Texts();
    Restart();
    // The old_ and stale_ files from both the global and own lists are gone. pre.txt holds the old
    // a.txt because ExecBefore ran in the work folder before the copy, and its output was copied.
    // post.txt holds the new one because ExecAfter ran after the copy.
    EXPECT_EQ(Snapshot(install_),
              "a.txt=new a\nkeep.txt=keep\npost.sh=#!/bin/sh\ncat ../a.txt > ../post.txt\n\n"
              "post.txt=new a\npre.sh=#!/bin/sh\ncat ../a.txt > pre.txt\n\npre.txt=old a\n");
}

TEST_F(SelfUpdateTest, FailureAfterTheFirstReplacementPutsEverythingBack) {
    // With ".~1" appended, the backup name becomes 257 bytes, longer than a common 255-byte name
    // limit.
    const std::string longName(254, 'z');
    WriteBytes(install_ + "/" + longName, "old z");
    struct Case {
        const char* Name;
        std::string Script;
        std::string Extra;
        std::string Global;
    } cases[] = {
        // A name of 254 bytes cannot be moved aside (its backup name is too
        // long), and it comes after a.txt was already replaced.
        {"copy fails midway", "printf 'new a' > a.txt\nprintf z > " + longName + "\n", "", ""},
        {"after step fails",
         "printf 'new a' > a.txt\nprintf 'new k' > keep.txt\nprintf '#!/bin/sh\\nexit 1\\n' > "
         "post.sh\n",
         "ExecAfter=post.sh\r\nDeleteAfter=gone.txt\r\n", "DeleteBefore=sub\r\n"},
    };
    // sub is a file here, so DeleteBefore=sub has a real file to remove and later restore.
    WriteBytes(install_ + "/sub", "a file");
    WriteBytes(install_ + "/gone.txt", "g");
    const std::string before = Snapshot(install_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        host_.Messages.clear();
        Package("pkg.sh", c.Script);
        Describe(Offer("2.6.0.311", "pkg.sh", c.Extra), c.Global);
        EXPECT_EQ(Run(), 2);
        ASSERT_EQ(host_.Messages.size(), 1u);
        EXPECT_TRUE(host_.Messages[0].Text.starts_with("Ошибка установки обновления!\r\r"));
        // Includes the 254-byte file, so a failed rollback of any entry would show.
        EXPECT_EQ(Snapshot(install_), before);
    }
}

TEST_F(SelfUpdateTest, SearchFailures) {
    Describe(Offer("2.6.0.311", "pkg.sh"));
    // A folder the program may not write to is refused before anything is
    // fetched, naming the folder.
    options_.InstallDir = dir_.File("absent");
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(Texts(), "Ошибка поиска обновлений!\r\rНет прав на запись в папку программы \"" +
                           dir_.File("absent") +
                           "\": обновление может установить только пользователь, которому она "
                           "доступна для записи.\n");
    EXPECT_EQ(hits_, 0);
    options_.InstallDir = install_;

    // An unreachable server: told when asked, silent at start-up.
    server_.Stop();
    host_.Messages.clear();
    EXPECT_EQ(Run(), 2);
    ASSERT_EQ(host_.Messages.size(), 1u);
    EXPECT_TRUE(host_.Messages[0].Text.starts_with("Ошибка поиска обновлений!\r\r"));
    host_.Messages.clear();
    // A silent check hides a search failure but still returns 2.
    EXPECT_EQ(Run(true), 2);
    EXPECT_TRUE(host_.Messages.empty());
    EXPECT_EQ(Snapshot(install_), "a.txt=old a\nkeep.txt=keep\n");

    // A second progress window is refused, and said even in a silent check.
    ui_.progress.Open("другое", 3);
    EXPECT_EQ(Run(true), 2);
    // This error is reported even though the check is silent, and the host is not left busy.
    EXPECT_EQ(Texts(),
              "Ошибка системы самообновления программы!\r\rОкно индикатора уже создано!\n");
    EXPECT_FALSE(host_.Busy());
}

// A journal left by a kill, settled by the next start: undone unless every
// new file was written and verified, else finished; the backups of a
// finished installation go, and so does a work folder.
TEST(SelfUpdateHelpers, TheNextStartSettlesALeftJournal) {
    struct Case {
        const char* Name;
        std::string Journal;
        TUpdateRecovery::Kind What;
        std::string After;
    } cases[] = {
        {"copy unfinished",
         "BEGIN\t2.0\nPLAN\tnotes.txt\nASIDE\ta.txt\ta.txt.~1\nNEW\ta.txt\nDIR\tsub\n",
         TUpdateRecovery::RolledBack, "a.txt=old\nnotes.txt=notes\n"},
        {"every file verified",
         "BEGIN\t2.0\nPLAN\tnotes.txt\nASIDE\ta.txt\ta.txt.~1\nNEW\ta.txt\nCOPIED\n",
         TUpdateRecovery::Finished, "a.txt=new\n"},
        {"complete", "BEGIN\t2.0\nASIDE\ta.txt\ta.txt.~1\nNEW\ta.txt\nCOPIED\nDONE\n",
         TUpdateRecovery::Confirmed, "a.txt=new\nnotes.txt=notes\n"},
        // A record cut by the kill was never acted on.
        {"cut record", "BEGIN\t2.0\nASIDE\ta.txt\ta.txt.~1\nNEW\ta.t", TUpdateRecovery::RolledBack,
         "a.txt=old\nnotes.txt=notes\n"},
        {"only the work folder", "", TUpdateRecovery::Nothing,
         "a.txt.~1=old\na.txt=new\nnotes.txt=notes\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const std::string install = dir.Path();
        WriteBytes(install + "/a.txt", "new");
        WriteBytes(install + "/a.txt.~1", "old");
        WriteBytes(install + "/notes.txt", "notes");
        // The folder exists only for the journal that records it, so rollback has it to remove.
        if (c.Journal.find("DIR\tsub") != std::string::npos)
            fs::create_directories(install + "/sub");
        // A half-written work folder is planted in every case and is gone from every expected
        // state.
        fs::create_directories(install + "/SelfUpdate/x");
        WriteBytes(install + "/SelfUpdate/x/pkg", "half");
        if (!c.Journal.empty()) WriteBytes(install + "/" + UpdateJournalFile, c.Journal);
        const TUpdateRecovery r = RecoverUpdate(install);
        EXPECT_EQ(r.What, c.What);
        EXPECT_EQ(Snapshot(install), c.After);
        // The first call consumes the journal, so a second call finds nothing to do.
        EXPECT_EQ(RecoverUpdate(install).What, TUpdateRecovery::Nothing);
    }
}

TEST(SelfUpdateHelpers, VersionBuildAndAddress) {
    const std::pair<const char*, int64_t> builds[] = {
        {"2.5.0.310", 310}, {"2,6-0_305", 305}, {"1.2.3", 0}, {"1.2.3.x", 0}, {"", 0},
        {"1.2.3.4.5", 4}};
    for (const auto& [text, build] : builds) EXPECT_EQ(VersionBuild(text), build) << text;

    // https is allowed for any host. Plain http is allowed only for a literal loopback address,
    // such as 127.x.x.x or [::1]. Host names, lookalike hosts, a user-info trick, paths, file:,
    // ftp: and an empty host are refused.
    const std::pair<const char*, bool> urls[] = {{"https://updates.example/p.upd", true},
                                                 {"HTTPS://updates.example/p", true},
                                                 {"http://127.0.0.1:8080/p.upd", true},
                                                 {"http://127.1.2.3/p", true},
                                                 {"http://[::1]:80/p", true},
                                                 {"http://updates.example/p.upd", false},
                                                 {"http://localhost/p", false},
                                                 {"http://127.0.0.1.evil.example/p", false},
                                                 {"http://127.0.0.1@evil.example/p", false},
                                                 {"/srv/p.upd", false},
                                                 {"file:///srv/p.upd", false},
                                                 {"ftp://127.0.0.1/p", false},
                                                 {"https://", false}};
    for (const auto& [url, allowed] : urls) EXPECT_EQ(IsAllowedPackageUrl(url), allowed) << url;

    TOnlineConfig online;
    EXPECT_EQ(UpdateDescriptionUrl(online), "");
    // The trailing slash of the server address does not double, so the description sits under
    // files/autoupdates.
    online.ServerUrl = "https://server.example/";
    EXPECT_EQ(UpdateDescriptionUrl(online),
              "https://server.example/files/autoupdates/Kovra_AU.cfg");
    // An explicit UpdateUrl takes precedence over ServerUrl, even when it is a local path.
    online.UpdateUrl = "/srv/updates/Kovra_AU.cfg";
    EXPECT_EQ(UpdateDescriptionUrl(online), "/srv/updates/Kovra_AU.cfg");

    RecordingHost host;
    TestUi ui;
    // With neither address configured, the free SelfUpdate returns 2, and the message mentions
    // UpdateUrl. A silent call returns 2 without a message.
    EXPECT_EQ(SelfUpdate(TOnlineConfig{}, false, host, ui, {}), 2);
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_NE(host.Messages[0].Text.find("UpdateUrl"), std::string::npos);
    host.Messages.clear();
    EXPECT_EQ(SelfUpdate(TOnlineConfig{}, true, host, ui, {}), 2);
    EXPECT_TRUE(host.Messages.empty());
}

TEST(SelfUpdateHelpers, ProgressWindowStaysWithinItsSteps) {
    RecordingProgress p;
    p.Open("шаги", 2);
    // Five steps in a two-step window stop at 2.
    for (int i = 0; i < 5; ++i) p.Step();
    EXPECT_EQ(p.Position(), 2);
    // A second Open while one is open throws, and Close allows reopening from position 0.
    EXPECT_THROW(p.Open("второе", 1), Error);
    p.Close();
    p.Open("снова", 1);
    EXPECT_EQ(p.Position(), 0);
}

}  // namespace
}  // namespace tessara
