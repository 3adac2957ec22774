// What protects the player's files from damaged disks, kills and races: the
// whole-file save, the size limit of whole-file reads, the stakes file's lock
// and torn tail, the clean-up of a killed save, and files that could not be
// read never being saved over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/workspace.h"
#include "base/ini_file.h"
#include "model/error.h"
#include "model/files.h"
#include "stakes/ratings.h"
#include "stakes_test_support.h"
#include "test_support.h"

namespace tessara {
namespace {

namespace fs = std::filesystem;
using test::RecordingHost;
using test::TempDir;

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

bool HasMessage(const RecordingHost& host, const std::string& part) {
    for (const auto& m : host.Messages)
        if (m.Text.find(part) != std::string::npos) return true;
    return false;
}

TEST(WholeFileSave, KeepsModeRefusesReadOnlyAndNeverWritesThroughALink) {
    TempDir dir;
    // A private file (the configuration holds the proxy password) stays
    // private.
    const std::string secret = dir.File("Tessara_6x42.ini");
    test::WriteBytes(secret, "old");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    WriteFileAtomic(secret, "new");
    EXPECT_EQ(ReadFileBytes(secret), "new");
    EXPECT_EQ(ModeOf(secret), 0600u);

    // A file made read-only is not replaced behind the user's back.
    const std::string frozen = dir.File("frozen.ini");
    test::WriteBytes(frozen, "keep");
    ASSERT_EQ(::chmod(frozen.c_str(), 0444), 0);
    EXPECT_THROW(WriteFileAtomic(frozen, "lost"), Error);
    EXPECT_EQ(ReadFileBytes(frozen), "keep");

    // A link planted at the temporary name is removed, not written through.
    const std::string outside = dir.File("outside.txt");
    test::WriteBytes(outside, "untouched");
    const std::string target = dir.File("target.ini");
    ASSERT_EQ(::symlink(outside.c_str(), (target + AtomicTempSuffix).c_str()), 0);
    WriteFileAtomic(target, "saved");
    EXPECT_EQ(ReadFileBytes(target), "saved");
    EXPECT_EQ(ReadFileBytes(outside), "untouched");
    EXPECT_FALSE(fs::exists(fs::symlink_status(target + AtomicTempSuffix)));
}

TEST(WholeFileRead, RefusesFilesOverTheLimitBeforeReading) {
    TempDir dir;
    const std::string big = dir.File("tessara.frm");
    {
        std::FILE* f = std::fopen(big.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(::ftruncate(::fileno(f), MaxSettingsFileBytes + 1), 0);
        std::fclose(f);
    }
    EXPECT_THROW(IniFile::Load(big), Error);
    EXPECT_THROW(ViewState(big).ReadInteger("TFormMain", "X", 0), Error);
    EXPECT_EQ(ReadFileBytes(big, MaxSettingsFileBytes + 1).size(),
              size_t(MaxSettingsFileBytes + 1));
}

TEST(WholeFileRead, ViewStateFollowsChangesMadeByOthers) {
    TempDir dir;
    const ViewState mine(dir.File("tessara.frm"));
    const ViewState other(dir.File("tessara.frm"));
    EXPECT_EQ(mine.ReadInteger("TFormMain", "X", 7), 7);
    other.WriteInteger("TFormMain", "X", 1);
    EXPECT_EQ(mine.ReadInteger("TFormMain", "X", 7), 1);
    mine.WriteInteger("TFormMain", "Y", 2);
    EXPECT_EQ(other.ReadInteger("TFormMain", "X", 7), 1);
    EXPECT_EQ(other.ReadInteger("TFormMain", "Y", 7), 2);
}

TEST(StakesFileLock, ALockOnAFileReplacedMeanwhileIsNotTaken) {
    TempDir dir;
    const std::string path = dir.File("Tessara_6x42.lsk");
    TStakesFile other;
    {
        TStakesFile seed;
        seed.Open(path);
        seed.Append(test::Stake(5, {1, 2, 3, 4, 5, 6}));
        seed.Append(test::Stake(6, {1, 2, 3, 4, 5, 7}));
    }
    // Between this copy's open and its lock, another copy takes the folder
    // and deletes a stake: a new file is renamed over the path.
    TStakesFile late;
    bool replaced = false;
    late.SetLockHook([&] {
        if (replaced) return;
        replaced = true;
        other.Open(path);
        other.DeleteRange(0, 0);
    });
    EXPECT_THROW(late.Open(path), Error);
    EXPECT_FALSE(late.IsOpen());
    EXPECT_EQ(other.Count(), 1);
    // Once the other copy is gone, the folder opens as usual.
    other.Close();
    late.SetLockHook({});
    late.Open(path);
    EXPECT_EQ(late.Count(), 1);
}

TEST(StakesFileStart, ATornLastRecordIsDroppedAndTheStakesKept) {
    test::StakesWorkspace s;
    for (int i = 0; i < 3; ++i) s.Append(test::Stake(10 + i, {1, 2, 3, 4, 5, 6 + i}));
    s.ws->Stakes().Close();
    const std::string path = s.dir.File(StakesFileName);
    const std::string whole = ReadFileBytes(path);
    TStakeRecord torn = test::Stake(13, {1, 2, 3, 4, 5, 9});
    test::WriteBytes(path, whole + std::string(reinterpret_cast<const char*>(&torn), 256));

    RecordingHost host;
    Workspace ws(host, s.dir.Path());
    ws.InitGameTables();
    ASSERT_TRUE(ws.Stakes().Load());
    EXPECT_EQ(ws.Stakes().Count(), 3);
    EXPECT_EQ(ReadFileBytes(path), whole);
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_NE(host.Messages[0].Text.find("неполной записью (256 байт)"), std::string::npos);
    EXPECT_FALSE(fs::exists(path + ".bak"));
}

TEST(StakesFileStart, LeftoversOfKilledSavesAreRemoved) {
    TempDir dir;
    test::WriteBytes(dir.File("Tessara_6x42.lrt.tmp~"), "half");
    test::WriteBytes(dir.File("Статистика.xlsx.tmp~"), "half");
    test::WriteBytes(dir.File("Tessara_6x42.~tmp"), "half");
    test::WriteBytes(dir.File("keep.tmp"), "mine");
    RecordingHost host;
    Workspace ws(host, dir.Path());
    ws.InitGameTables();
    ASSERT_TRUE(ws.Stakes().Load());
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Tessara_6x42.lsk", "keep.tmp"}));
}

// A file the run could not read: made unreadable for this process whoever
// runs the tests (a folder in its place reads as unreadable even for root).
void MakeUnreadable(const std::string& path) {
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(path.c_str(), 0), 0);
        return;
    }
    fs::rename(path, path + ".aside");
    fs::create_directory(path);
}

TEST(UnreadableFiles, AreNeverSavedOverAndStopWhatWouldRewriteThem) {
    test::StakesWorkspace s;
    const std::string draws = s.dir.File(DrawsFileName);
    const std::string ratings = s.dir.File(RatingsFileName);
    TDrawsArray two = test::MakeDraws(1, 2);
    WriteDrawsFile(draws, two);
    TRatings rows;
    rows.Update(test::CheckedStake(1, "старая строка", 3, 100));
    WriteFileAtomic(ratings, FormatRatingsFile(rows.Rows()));
    s.ws->Stakes().Close();
    MakeUnreadable(draws);
    MakeUnreadable(ratings);

    RecordingHost host;
    Workspace ws(host, s.dir.Path());
    ws.InitGameTables();
    ASSERT_TRUE(ws.Stakes().Load());
    ws.DrawsBook().Load();
    EXPECT_TRUE(HasMessage(host, "Ошибка чтения файла тиражей!"));
    host.Messages.clear();

    // Every change of the archive is refused with one message, the file
    // (here: what stands in its place) left as it was.
    EXPECT_FALSE(ws.DrawsBook().AddCommand(test::MakeDraw(3, {1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(host.Messages.size(), 1u);
    EXPECT_TRUE(HasMessage(host, "Файл тиражей не был прочитан"));
    EXPECT_FALSE(ws.DrawsBook().Save());
    EXPECT_FALSE(ws.DrawsBook().ImportCommand(s.dir.File("none.csv")));

    // The ratings are read before any check; unread, no stake is added.
    host.Messages.clear();
    TStakeRecord stake = test::Stake(3, {1, 2, 3, 4, 5, 6});
    EXPECT_FALSE(ws.Stakes().AddStake(stake, 1));
    EXPECT_TRUE(HasMessage(host, "Файл рейтинга не был прочитан"));
    EXPECT_EQ(ws.Stakes().Count(), 0);
    EXPECT_FALSE(ws.Stakes().Check());
    EXPECT_FALSE(ws.Ratings().Save());
    EXPECT_FALSE(ws.Ratings().Refresh(ws.Stakes().File()));
    if (::geteuid() == 0) {
        EXPECT_TRUE(fs::is_directory(draws));
        EXPECT_TRUE(fs::is_directory(ratings));
    }
}

TEST(Ratings, ACheckAddsToTheRowsOfTheFileEvenWhenNobodyLoadedThem) {
    test::StakesWorkspace s;
    TRatings rows;
    rows.Update(test::CheckedStake(1, "старая строка", 3, 100));
    WriteFileAtomic(s.dir.File(RatingsFileName), FormatRatingsFile(rows.Rows()));
    WriteDrawsFile(s.dir.File(DrawsFileName), test::MakeDraws(1, 5));
    s.ws->DrawsBook().Load();
    s.Append(test::Stake(5, {1, 2, 3, 4, 5, 6}, "новая строка"));
    // As a download does: no one asked for the ratings before the check.
    int checked = 0;
    ASSERT_TRUE(s.ws->Stakes().Check(&checked));
    EXPECT_EQ(checked, 1);
    const TRatingsArray after = ParseRatingsFile(ReadFileBytes(s.dir.File(RatingsFileName)));
    ASSERT_EQ(after.size(), 2u);
}

TEST(Ratings, LoadingDoesNotRewriteTheFile) {
    TempDir dir;
    TRatings rows;
    // Rows of equal value in an order the window's sort would not choose.
    for (const char* name : {"b", "a", "c"}) rows.Update(test::CheckedStake(1, name, 2, 0));
    const std::string bytes = FormatRatingsFile(rows.Rows());
    WriteFileAtomic(dir.File(RatingsFileName), bytes);
    const auto before = fs::last_write_time(dir.File(RatingsFileName));
    for (int run = 0; run < 3; ++run) {
        RecordingHost host;
        Workspace ws(host, dir.Path());
        ws.Ratings().Load();
        EXPECT_EQ(ws.Ratings().List().Count(), 3u);
    }
    EXPECT_EQ(ReadFileBytes(dir.File(RatingsFileName)), bytes);
    EXPECT_EQ(fs::last_write_time(dir.File(RatingsFileName)), before);
}

TEST(StakesAllOrNone, AFailedAppendTakesBackWhatItAdded) {
    test::StakesWorkspace s;
    s.Append(test::Stake(1, {1, 2, 3, 4, 5, 6}));
    const std::string before = s.FileBytes();
    // Two stakes go in, the third fails: none of the three stays.
    EXPECT_FALSE(s.ws->Stakes().AppendOrNone([&] {
        s.Append(test::Stake(2, {1, 2, 3, 4, 5, 7}));
        s.Append(test::Stake(3, {1, 2, 3, 4, 5, 8}));
        return false;
    }));
    EXPECT_EQ(s.FileBytes(), before);
    EXPECT_TRUE(HasMessage(s.host, "Ставки не добавлены"));
    EXPECT_TRUE(s.ws->Stakes().AppendOrNone([&] {
        s.Append(test::Stake(2, {1, 2, 3, 4, 5, 7}));
        return true;
    }));
    EXPECT_EQ(s.ws->Stakes().Count(), 2);
}

TEST(Messages, AnOperationShowsEachErrorOnce) {
    RecordingHost host;
    {
        MessageOnceGuard once(host);
        for (int i = 0; i < 1000; ++i)
            host.ShowError("Ошибка записи журнала: No space left on device!");
        host.ShowError("другая");
    }
    host.ShowError("другая");
    EXPECT_EQ(host.Messages.size(), 3u);
}

}  // namespace
}  // namespace tessara
