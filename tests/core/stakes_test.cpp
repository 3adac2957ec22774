/*
 * Exercises the stakes book, which holds fixed-size stake records in one file (the sizes below
 * count 320 bytes per record). Tests cover stake cost, outdated or damaged files, appending with
 * separators, reads and writes by index, search, deletion by condition or by rows through a
 * temporary copy, checking against the draw archive and ratings, dialog rules, grid state and
 * logs. Crash tests fork a child, stop it through a hook, signal the parent through a pipe, and
 * kill it with SIGKILL. The next opening of the folder must find every stake kept and counted
 * once.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>

#include "model/encoding.h"
#include "model/error.h"
#include "model/files.h"
#include "stakes/check_journal.h"
#include "stakes/stake_check.h"
#include "stakes/stake_create.h"
#include "stakes/stake_logs.h"
#include "stakes_test_support.h"

namespace tessara {
namespace {

using test::CheckedStake;
using test::Numbers;
using test::Stake;

// Copies the whole object representation, so records compare byte for byte, fields and padding
// alike.
std::string Bytes(const TStakeRecord& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// Joins a gtest fixture to StakesWorkspace, which supplies ws, dir, host and the Append, At and
// FileBytes helpers used below.
class StakesTest : public ::testing::Test, public test::StakesWorkspace {};

// With a cost of 5: six numbers and 3 matches win 25 - 5 = 20; with two rows for 3 matches only
// the first one counts. Seven numbers are C(7,6) = 7 tickets costing 35, so 4 matches give 250 -
// 35 = 215. Five numbers still cost one ticket. A config without prizes loses 7 * 5 = 35.
TEST(StakeCost, TicketsAndTheFirstPrizeRow) {
    TConfigData c;
    c.Cost = MoneyFromAmount(5);
    c.Profits = {{3, MoneyFromAmount(25)}, {4, MoneyFromAmount(250)}, {3, MoneyFromAmount(1000)}};
    TConfigData none;
    none.Cost = MoneyFromAmount(5);
    const struct {
        const TConfigData& config;
        int count, matches;
        double amount;
    } cases[] = {
        {c, 6, 3, 20},      {c, 6, 2, -5},     {c, 7, 4, 215},  // one prize, 7 tickets
        {c, 10, -1, -1050},                                     // C(10,6) = 210 tickets
        {c, 5, -1, -5},     {none, 7, 3, -35},
    };
    for (const auto& t : cases)
        EXPECT_EQ(StakeCost(t.config, t.count, t.matches), MoneyFromAmount(t.amount))
            << t.count << " numbers, " << t.matches << " matches";
}

TEST_F(StakesTest, OutdatedFilesAreEmptiedButKeptAside) {
    // Closes the fixture's workspace so that each case can write the file and open a fresh
    // Workspace on it.
    ws.reset();
    const std::string stakes = dir.File(StakesFileName);
    const struct {
        const char* fixture;
        const char* backup;
    } cases[] = {{"stakes/version1.lsk", "Tessara_6x42.lsk.bak"},
                 {"stakes/version1.lsk", "Tessara_6x42.lsk.bak2"}};
    // Both cases load the same old file. The first keeps a copy under the first backup name, and
    // the second, finding that name taken, uses the next one.
    for (const auto& c : cases) {
        const std::string original = ReadFileBytes(std::string(TESSARA_FIXTURES) + "/" + c.fixture);
        test::WriteBytes(stakes, original);
        test::RecordingHost h;
        Workspace w(h, dir.Path());
        ASSERT_TRUE(w.Stakes().Load()) << c.fixture;
        ASSERT_EQ(h.Messages.size(), 1u);
        EXPECT_EQ(h.Messages[0].Kind, MessageKind::Warning);
        EXPECT_EQ(
            h.Messages[0].Text,
            "Обнаружен файл ставок устаревшей версии - имеющиеся в файле ставки будут удалены!");
        EXPECT_FALSE(w.Stakes().HasStakes());
        EXPECT_EQ(std::filesystem::file_size(stakes), 0u);
        EXPECT_EQ(w.Stakes().Grid().StatusText, "Ставок: 0");
        // An earlier copy is never overwritten.
        EXPECT_EQ(ReadFileBytes(dir.File(c.backup)), original) << c.fixture;
    }
    // A sound file is left alone.
    test::WriteBytes(stakes, Bytes(Stake(1, {1, 2, 3, 4, 5, 6})));
    {
        // A file of one sound record loads quietly with a count of 1.
        test::RecordingHost h;
        Workspace w(h, dir.Path());
        ASSERT_TRUE(w.Stakes().Load());
        EXPECT_TRUE(h.Messages.empty());
        EXPECT_EQ(w.Stakes().Count(), 1);
    }
    // Sound records with a stray byte after them are no older version: the
    // records stay, the byte goes.
    const std::string stray =
        ReadFileBytes(std::string(TESSARA_FIXTURES) + "/stakes/stray_byte.lsk");
    // The fixture holds one 320-byte record and one extra byte. Loading warns once, keeps the
    // record and cuts the file back to 320 bytes.
    test::WriteBytes(stakes, stray);
    test::RecordingHost h;
    Workspace w(h, dir.Path());
    ASSERT_TRUE(w.Stakes().Load());
    ASSERT_EQ(h.Messages.size(), 1u);
    EXPECT_EQ(h.Messages[0].Kind, MessageKind::Warning);
    EXPECT_EQ(w.Stakes().Count(), 1);
    EXPECT_EQ(ReadFileBytes(stakes), stray.substr(0, 320));
}

// Appending for several draws writes one copy per draw (10, 11, 12) with separators between them.
// A leading separator is added only when the file ends with a stake; after a separator or in an
// empty file there is none. With one draw a single copy is written.
TEST_F(StakesTest, StakesForSeveralDrawsGetSeparators) {
    const struct {
        const char* name;
        std::vector<TStakeRecord> before;
        int drawCount;
        std::vector<int> draws;  // of the records appended
    } cases[] = {
        {"after a stake", {Stake(7, {1, 2, 3, 4, 5, 6})}, 3, {-1, 10, -1, 11, -1, 12}},
        {"after a separator",
         {Stake(7, {1, 2, 3, 4, 5, 6}), MakeSeparatorStake()},
         3,
         {10, -1, 11, -1, 12}},
        {"into an empty file", {}, 3, {10, -1, 11, -1, 12}},
        {"for one draw", {Stake(7, {1, 2, 3, 4, 5, 6})}, 1, {10}},
    };
    for (const auto& c : cases) {
        ws->Stakes().File().Truncate();
        for (const auto& r : c.before) Append(r);
        const TStakeRecord stake = Stake(10, {3, 7, 15, 22, 30, 41}, "три тиража");
        ASSERT_TRUE(ws->Stakes().Append(stake, c.drawCount)) << c.name;
        ASSERT_EQ(ws->Stakes().Count(), static_cast<int64_t>(c.before.size() + c.draws.size()))
            << c.name;
        for (size_t i = 0; i < c.draws.size(); ++i) {
            const TStakeRecord r = At(static_cast<int64_t>(c.before.size() + i));
            if (c.draws[i] < 0) {
                EXPECT_EQ(Bytes(r), Bytes(MakeSeparatorStake())) << c.name << " record " << i;
            } else {
                // Each copy equals the appended stake with only its draw changed.
                TStakeRecord expected = stake;
                expected.Draw = c.draws[i];
                EXPECT_EQ(Bytes(r), Bytes(expected)) << c.name << " record " << i;
            }
        }
    }
    EXPECT_TRUE(host.Messages.empty());
    const TStakeRecord sep = MakeSeparatorStake();
    EXPECT_EQ(sep.Version, 2);
    EXPECT_EQ(sep.Draw, -1);
    EXPECT_EQ(sep.Matches.Count, -1);
}

TEST_F(StakesTest, CheckedStakeIsNotAppendedAndReadsPastTheEndFail) {
    Append(Stake(1, {1, 2, 3, 4, 5, 6}));
    Append(Stake(2, {1, 2, 3, 4, 5, 7}));
    const std::string before = FileBytes();
    // A checked stake is refused at the end of the file: the bytes stay the same and one error
    // message is reported.
    EXPECT_FALSE(ws->Stakes().Append(CheckedStake(3, "x", 2, 0), 1));
    EXPECT_EQ(FileBytes(), before);
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0].Text,
              "Ошибка добавления записи в файл ставок!\r\rДобавление в конец файла уже проверенной "
              "ставки!");

    TStakeRecord r = Stake(9, {9, 9, 9, 9, 9, 9});
    // Reading index 2 of a two-record file fails, zeroes r and reports the index.
    EXPECT_FALSE(ws->Stakes().Read(TStakeOrigin::Begin, 2, r));
    EXPECT_EQ(Bytes(r), std::string(sizeof r, '\0'));
    EXPECT_EQ(
        host.Messages.back().Text,
        "Ошибка чтения записи из файла ставок!\r\rЗапись со индексом 2 в файле данных не найдена!");
    EXPECT_FALSE(ws->Stakes().Write(TStakeOrigin::Begin, 3, r));  // beyond the end, not at it

    // The kept copy of the last read never hides a write.
    ASSERT_TRUE(ws->Stakes().Read(TStakeOrigin::End, -1, r));
    EXPECT_EQ(r.Draw, 2);
    r.Draw = 22;
    ASSERT_TRUE(ws->Stakes().Write(TStakeOrigin::Begin, 1, r));
    ASSERT_TRUE(ws->Stakes().Read(TStakeOrigin::End, -1, r));
    EXPECT_EQ(r.Draw, 22);
}

// Order of numbers does not matter, but the size must: a set of six does not find the seven-number
// stake. The draw must match too.
TEST_F(StakesTest, FindStakeComparesSets) {
    Append(Stake(5, {6, 5, 4, 3, 2, 1}));
    Append(Stake(6, {1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(ws->Stakes().Find(5, Numbers({1, 2, 3, 4, 5, 6})));
    EXPECT_FALSE(ws->Stakes().Find(6, Numbers({1, 2, 3, 4, 5, 6})));
    EXPECT_TRUE(ws->Stakes().Find(6, Numbers({7, 6, 5, 4, 3, 2, 1})));
    EXPECT_FALSE(ws->Stakes().Find(7, Numbers({1, 2, 3, 4, 5, 6})));
}

// Separators survive every mode. Both mode 3 with 1 and mode 4 with 0 drop the unchecked stake and
// the 0-match one, while mode 7 leaves only the separator.
TEST_F(StakesTest, DeletionByCondition) {
    // A separator, an unchecked stake and stakes with 0, 1 and 3 matches.
    const std::vector<TStakeRecord> records = {
        MakeSeparatorStake(), Stake(9, {1, 2, 3, 4, 5, 6}), CheckedStake(1, "a", 0, 0),
        CheckedStake(1, "b", 1, 0), CheckedStake(1, "c", 3, 0)};
    const struct {
        int mode, value;
        std::vector<int> kept;  // indices of the records above
    } cases[] = {
        {3, 1, {0, 3, 4}},  // "Менее [ < ]" 1: unchecked and 0 matches go
        {0, 1, {0, 1, 2, 4}}, {1, 0, {0, 1, 2}}, {2, 1, {0, 1, 2}},
        {4, 0, {0, 3, 4}},    {7, 0, {0}},  // an unknown mode keeps separators only
    };
    for (const auto& c : cases) {
        ws->Stakes().File().Truncate();
        for (const auto& r : records) Append(r);
        ASSERT_TRUE(ws->Stakes().EraseMatching(c.mode, c.value)) << StakeConditionCaption(c.mode);
        std::string expected;
        for (int i : c.kept) expected += Bytes(records[static_cast<size_t>(i)]);
        EXPECT_EQ(FileBytes(), expected) << "mode " << c.mode << " value " << c.value;
    }
    // No temporary file remains after any of the rewrites above.
    EXPECT_STREQ(StakeConditionCaption(3), "Менее [ < ]");
    EXPECT_FALSE(std::filesystem::exists(dir.File("Tessara_6x42.~tmp")));
    EXPECT_TRUE(host.Messages.empty());
}

TEST_F(StakesTest, DeletionOfRowsKeepsTheFolderLocked) {
    for (int i = 1; i <= 5; ++i) Append(Stake(i, {1, 2, 3, 4, 5, 6}));
    // The range is inclusive: rows 1..2 (draws 2 and 3) go, leaving 1, 4, 5.
    ASSERT_TRUE(ws->Stakes().EraseRows(1, 2));
    ASSERT_EQ(ws->Stakes().Count(), 3);
    EXPECT_EQ(At(0).Draw, 1);
    EXPECT_EQ(At(1).Draw, 4);
    EXPECT_EQ(At(2).Draw, 5);
    // The renamed file is the one held: another copy cannot take it, and
    // writes reach the file on disk.
    InstanceLock other;
    EXPECT_THROW(other.Acquire(dir.File(StakesFileName)), Error);
    Append(Stake(6, {1, 2, 3, 4, 5, 6}));
    // After the rewrite, the fourth record lands in the locked file on disk: 4 * 320 bytes.
    EXPECT_EQ(std::filesystem::file_size(dir.File(StakesFileName)), 4u * 320u);

    // The command asks first; No keeps everything.
    EXPECT_FALSE(ws->Stakes().DeleteRows(0, 1));
    EXPECT_EQ(host.Questions.back(),
              "Удалить все выделенные записи (всего будет удалено 2 записи(ей))?");
    EXPECT_EQ(ws->Stakes().Count(), 4);
    host.Answers = {true};
    // A Yes deletes all four rows. A further EraseRows then fails with the message below.
    EXPECT_TRUE(ws->Stakes().DeleteRows(0, 3));
    EXPECT_FALSE(ws->Stakes().HasStakes());
    EXPECT_FALSE(ws->Stakes().EraseRows(0, 0));
    EXPECT_EQ(host.Messages.back().Text,
              "Ошибка удаления записи из файла ставок!\r\rФайл ставок не открыт!");
}

// A process that dies while it writes the temporary file of a deletion
// loses no stake: the stakes file is replaced only by a complete copy.
TEST(StakesCrash, KilledDuringADeletionLosesNothing) {
    // The parent first writes 600 stakes and keeps their bytes. The child erases rows 10..20 (11
    // records) and is stopped once the temporary copy is complete. The temporary file then holds
    // 600 - 11 = 589 records. After SIGKILL, the stakes file must still be the original.
    test::TempDir dir;
    std::string original;
    {
        test::RecordingHost host;
        Workspace ws(host, dir.Path());
        ASSERT_TRUE(ws.Stakes().Load());
        for (int i = 1; i <= 600; ++i) ws.Stakes().File().Append(Stake(i, {1, 2, 3, 4, 5, 6}));
        original = ws.Stakes().File().ReadAllBytes();
        ws.Stakes().Close();
    }
    // The parent blocks on this pipe until the child reaches the hook, so the kill never lands
    // before the copy exists.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips atexit handlers and static destructors in the child. The exit codes only show up
    // if the child is not stopped at the hook, and WIFSIGNALED then fails.
    if (child == 0) {
        ::close(ready[0]);
        test::RecordingHost host;
        Workspace ws(host, dir.Path());
        if (!ws.Stakes().Load()) ::_exit(3);
        // Stopped, until killed, once the copy is complete.
        ws.Stakes().File().SetRewriteHook([&](int64_t, bool complete) {
            if (!complete) return;
            (void)!::write(ready[1], "1", 1);
            ::pause();
        });
        ws.Stakes().EraseRows(10, 20);
        ::_exit(4);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const std::string temp = dir.File("Tessara_6x42.~tmp");
    EXPECT_EQ(std::filesystem::file_size(temp), 589u * 320u);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The original is intact, loading reports nothing, and the next erase overwrites and then
    // removes the leftover temporary file.
    EXPECT_EQ(ReadFileBytes(dir.File(StakesFileName)), original);
    test::RecordingHost host;
    Workspace ws(host, dir.Path());
    ASSERT_TRUE(ws.Stakes().Load());
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_EQ(ws.Stakes().Count(), 600);
    // The next deletion replaces the leftover temporary file.
    ASSERT_TRUE(ws.Stakes().EraseRows(10, 20));
    EXPECT_EQ(ws.Stakes().Count(), 589);
    EXPECT_FALSE(std::filesystem::exists(temp));
}

// A check killed anywhere leaves the stakes file and the ratings consistent
// after the next start: every checked stake is counted exactly once.
class StakesCheckCrash : public ::testing::Test {
  protected:
    // 300 stakes spread over draws 1..50 with three comments, enough for several hook positions
    // and a measurable run.
    static constexpr int kStakes = 300;

    // Writes unchecked stakes with no draws and no ratings, so each kill starts from the same
    // state.
    void SetUp() override {
        test::RecordingHost host;
        Workspace ws(host, dir.Path());
        ASSERT_TRUE(ws.Stakes().Load());
        for (int i = 0; i < kStakes; ++i)
            ws.Stakes().File().Append(
                Stake(1 + i % 50, {1 + i % 7, 9, 17, 25, 33, 41}, kComments[i % 3]));
        ws.Stakes().Close();
    }

    // Opens the folder as a program does at start-up and checks what it
    // finds there.
    void Open(test::RecordingHost& host, std::unique_ptr<Workspace>& ws) {
        // Draws 1..50 are added before Load, so every stake's draw is in the archive for the
        // checks that follow.
        ws = std::make_unique<Workspace>(host, dir.Path());
        for (const TDrawRecord& d : test::MakeDraws(1, 50)) ws->DrawsBook().Archive().Append(d);
        ASSERT_TRUE(ws->Stakes().Load());
        ws->Ratings().Load();
    }

    // Runs the check in a child that stops at the hook's count (or, with -1,
    // runs free and is killed after delayUs), then kills it.
    void KillDuringCheck(int64_t stopAt, int delayUs) {
        // With stopAt >= 0, the child signals from the check hook when the written count equals
        // stopAt and pauses there. With -1 it signals just before Check, and the parent kills it
        // after delayUs. The pause after Check keeps even a finished child alive, so it always
        // dies by the signal.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            test::RecordingHost host;
            std::unique_ptr<Workspace> ws;
            Open(host, ws);
            ws->Stakes().SetCheckHook([&](int64_t written) {
                if (written != stopAt) return;
                (void)!::write(ready[1], "1", 1);
                ::pause();
            });
            if (stopAt < 0) (void)!::write(ready[1], "1", 1);
            ws->Stakes().Check();
            ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        if (delayUs > 0) ::usleep(static_cast<useconds_t>(delayUs));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    // Checked stakes per comment in the file equal the ratings' counts.
    void ExpectConsistent(const Workspace& ws, int* checked) {
        // Counts checked records per comment in the file and adds up Stakes per rating name,
        // converted from CP1251. The two maps must be equal, and checked receives the total.
        std::map<std::string, uint32_t> stakes;
        ws.Stakes().File().ForEach(0, [&](int64_t, const TStakeRecord& r) {
            if (r.Checked) ++stakes[StakeComment(r)];
            return true;
        });
        std::map<std::string, uint32_t> rated;
        for (const TRatingRecord& r : ws.Ratings().List().Rows())
            rated[Cp1251ToUtf8(RatingName(r))] += r.Stakes;
        EXPECT_EQ(rated, stakes);
        *checked = 0;
        for (const auto& [name, n] : stakes) *checked += static_cast<int>(n);
    }

    static constexpr const char* kComments[3] = {"a", "b", "c"};
    test::TempDir dir;
};

// First a full check is timed in microseconds, and the files are then removed and rewritten by
// SetUp. Kills at fixed hook counts come next, then 16 at random delays. After each kill, opening
// must report nothing and leave no journal, and the counts must agree. A further Check must bring
// all 300 in.
TEST_F(StakesCheckCrash, KilledAnywhereCountsEveryStakeOnce) {
    // Where the kill lands: after the redo record, after some of the writes
    // in place, after all of them, then at random moments of the whole run.
    // The random moments spread over the time a whole check takes here.
    int span = 0;
    {
        test::RecordingHost host;
        std::unique_ptr<Workspace> ws;
        Open(host, ws);
        const auto start = std::chrono::steady_clock::now();
        ws->Stakes().Check();
        span = static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::steady_clock::now() - start)
                                    .count());
        ws->Stakes().Close();
        std::filesystem::remove(dir.File(RatingsFileName));
        std::filesystem::remove(dir.File(StakesFileName));
        SetUp();
    }
    std::vector<std::pair<int64_t, int>> kills = {{0, 0}, {1, 0}, {kStakes / 2, 0}, {kStakes, 0}};
    std::srand(static_cast<unsigned>(::getpid()));
    // For example, a span of 8000 us draws delays in 0..10000 us, so some kills land after the
    // check has ended. Seeding from the pid varies the delays between runs.
    for (int i = 0; i < 16; ++i) kills.push_back({-1, std::rand() % (span + span / 4 + 1)});
    for (const auto& [stopAt, delay] : kills) {
        SCOPED_TRACE(::testing::Message() << "stop at " << stopAt << ", delay " << delay);
        KillDuringCheck(stopAt, delay);
        {
            test::RecordingHost host;
            std::unique_ptr<Workspace> ws;
            Open(host, ws);
            EXPECT_TRUE(host.Messages.empty());
            EXPECT_FALSE(FileExists(dir.File(CheckJournalFileName)));
            int checked = 0;
            ExpectConsistent(*ws, &checked);
            if (stopAt >= 0) {
                // A hook stop happens only after the redo record is written, so the replay on
                // opening has already counted every stake.
                EXPECT_EQ(checked, kStakes);  // the redo record was complete
            }
            ws->Stakes().Check();
            ExpectConsistent(*ws, &checked);
            EXPECT_EQ(checked, kStakes);
            // Back to unchecked stakes and no ratings for the next kill.
            ws->Stakes().Close();
        }
        std::filesystem::remove(dir.File(RatingsFileName));
        std::filesystem::remove(dir.File(StakesFileName));
        SetUp();
    }
}

// The hook throws while the copy without row 0 is being written. The error text follows the fixed
// prefix of the message, the file keeps its bytes, and the temporary file is gone. With the hook
// cleared the same erase succeeds, leaving 299 records.
TEST_F(StakesTest, FailedRewriteLeavesTheFileAsItWas) {
    for (int i = 1; i <= 300; ++i) Append(Stake(i, {1, 2, 3, 4, 5, 6}));
    const std::string before = FileBytes();
    ws->Stakes().File().SetRewriteHook([](int64_t written, bool) {
        if (written == 299) throw Error("Нет места на диске");
    });
    EXPECT_FALSE(ws->Stakes().EraseRows(0, 0));
    EXPECT_EQ(host.Messages.back().Text,
              "Ошибка удаления записи из файла ставок!\r\rНет места на диске");
    EXPECT_EQ(ReadFileBytes(dir.File(StakesFileName)), before);
    EXPECT_FALSE(std::filesystem::exists(dir.File("Tessara_6x42.~tmp")));
    ws->Stakes().File().SetRewriteHook(nullptr);
    ASSERT_TRUE(ws->Stakes().EraseRows(0, 0));
    EXPECT_EQ(ws->Stakes().Count(), 299);
}

// Cost 5, and prizes of 25 for 3 matches and 250 for 4. Against draw 1, the stake matches 3, 7 and
// 22, so its profit is 25 - 5 = 20.00. The stake for draw 2 waits for its draw, and the
// five-number stake is never checked, so only one stake counts.
TEST_F(StakesTest, CheckingFillsResultMatchesProfitAndRating) {
    SetPrizes(5, {{3, 25}, {4, 250}});
    ws->DrawsBook().Archive().Append(test::MakeDraw(1, {7, 19, 3, 40, 22, 11}, 4));
    Append(Stake(1, {3, 7, 15, 22, 30, 41}, "Тест"));
    Append(MakeSeparatorStake());
    Append(Stake(2, {3, 7, 15, 22, 30, 41}, "Тест"));  // its draw is not in
    Append(Stake(1, {3, 7, 15, 22, 30}, "пять"));      // never checked
    int checked = 0;
    ASSERT_TRUE(ws->Stakes().Check(&checked));
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(host.Messages.empty());

    const TStakeRecord r = At(0);
    EXPECT_EQ(r.Checked, 1);
    const struct {
        int column;
        const char* text;
    } cells[] = {{0, "1"}, {1, "Вручную"}, {2, "3;7;15;22;30;41"}, {4, "7;19;3;40;22;11"},
                 {5, "3"}, {6, "3 7 22"},  {7, "20.00"},           {8, "Тест"}};
    // Column 4 keeps the draw's own order, while column 6 lists the matched numbers in ascending
    // order.
    for (const auto& c : cells) EXPECT_EQ(StakesGridCellText(r, c.column), c.text) << c.column;
    EXPECT_EQ(StakeOutcome(r), TStakeOutcome::Profit);
    // Each number of the draw carries a flag telling whether the stake holds it.
    const auto numbers = StakesGridNumbers(r, 4);
    ASSERT_EQ(numbers.size(), 6u);
    EXPECT_TRUE(numbers[0].Matched);   // 7
    EXPECT_FALSE(numbers[1].Matched);  // 19

    // The unchecked ones keep their state and show their cost.
    EXPECT_EQ(At(2).Checked, 0);
    EXPECT_EQ(At(2).Matches.Count, -1);
    EXPECT_EQ(StakesGridCellText(At(2), 4), "");
    EXPECT_EQ(StakesGridCellText(At(3), 7), "0.00");  // cost not filled in by hand here
    EXPECT_EQ(StakesGridCellText(At(1), 0), "");      // separator
    ASSERT_EQ(ws->Ratings().List().Count(), 1u);
    EXPECT_EQ(ws->Ratings().List()[0].Hits[3], 1u);
    EXPECT_TRUE(FileExists(dir.File(RatingsFileName)));
    EXPECT_NE(std::find(host.Statuses.begin(), host.Statuses.end(),
                        "Проверка результатов ставок ( завершено 100 % )..."),
              host.Statuses.end());

    // A second pass finds nothing; a stake whose draw is missing stays.
    EXPECT_FALSE(ws->Stakes().Check());
    EXPECT_EQ(ws->Ratings().List()[0].Stakes, 1u);
}

TEST_F(StakesTest, PrefillAndStakeDialogRules) {
    SetPrizes(5, {});
    ws->DrawsBook().Archive().Append(test::MakeDraw(41, {1, 2, 3, 4, 5, 6}));
    ws->DrawsBook().Archive().Append(test::MakeDraw(42, {1, 2, 3, 4, 5, 7}));
    const TCombination comb{{4, 8, 15, 16, 23, 42}};
    // The draw after 41 and 42 is 43, and the cost of one ticket goes into Profit as -5.
    const TStakeRecord r = PrefillManualStake(ws->DrawsBook().NextDrawNo(), ws->List().Count(),
                                              &comb, ws->Settings().Config());
    EXPECT_EQ(r.Kind, skManual);
    EXPECT_EQ(r.Draw, 43);
    EXPECT_EQ(StakeComment(r), "Ставка \"вручную\"");
    EXPECT_EQ(FormatStakeNumbers(r.Numbers, ";"), "4;8;15;16;23;42");
    EXPECT_EQ(r.Profit, MoneyFromAmount(-5));
    EXPECT_EQ(StakesGridCellText(r, 7), "-5.00");

    // A count outside 6..10, a number outside 1..42, a repeat or a non-number fails on the
    // numbers, each with its own detail after a fixed first line. An empty comment fails on the
    // comment. Commas, semicolons and blanks all separate numbers, which come back sorted.
    const struct {
        const char* numbers;
        const char* comment;
        TStakeDialogCheck result;
        const char* fault = "";
    } cases[] = {
        {"1;2;3;4;5", "c", TStakeDialogCheck::Numbers, "нужно от 6 до 10 чисел, введено 5"},
        {"1;2;3;4;5;6;7;8;9;10;11", "c", TStakeDialogCheck::Numbers,
         "нужно от 6 до 10 чисел, введено 11"},
        {"1;2;3;4;5;43", "c", TStakeDialogCheck::Numbers, "число 43 вне диапазона 1..42"},
        {"1;2;3;4;5;5", "c", TStakeDialogCheck::Numbers, "число 5 повторяется"},
        {"1;2;3;4;5;x", "c", TStakeDialogCheck::Numbers, "\"x\" не число"},
        {"1;2;3;4;5;6", "", TStakeDialogCheck::Comment},
        {"10, 9;8;7;6;5;4;3;2;1", "c", TStakeDialogCheck::Ok},
    };
    for (const auto& c : cases) {
        TStakeNumbers n{};
        std::string message;
        EXPECT_EQ(CheckStakeDialog(c.numbers, c.comment, n, message), c.result) << c.numbers;
        if (c.result == TStakeDialogCheck::Numbers) {
            EXPECT_EQ(message, std::string("Введена некорректная комбинация!\r\r") + c.fault);
        }
        if (c.result == TStakeDialogCheck::Comment) {
            EXPECT_EQ(message, "Необходимо ввести комментарий!");
        }
        if (c.result == TStakeDialogCheck::Ok) {
            EXPECT_EQ(FormatStakeNumbers(n, ";"), "1;2;3;4;5;6;7;8;9;10");
            // The cost follows the numbers as finally typed: 210 tickets.
            EXPECT_EQ(ApplyStakeDialog(r, 50, "c", n, ws->Settings().Config()).Profit,
                      MoneyFromAmount(-1050));
        }
    }
    // Text that is not a number is skipped: 1 + 2 + 4 = 7.
    EXPECT_EQ(StakeNumbersSum("1;2;x;4,"), 7);
}

TEST_F(StakesTest, GridRowsFollowTheFile) {
    // Both empty and with one stake the grid shows one row.
    EXPECT_EQ(ws->Stakes().Grid().Rows, 1);
    EXPECT_EQ(ws->Stakes().Grid().Selected, 0);
    EXPECT_EQ(ws->Stakes().Grid().StatusText, "Ставок: 0");
    ASSERT_TRUE(ws->Stakes().AddStake(Stake(5, {1, 2, 3, 4, 5, 6}), 1));
    EXPECT_EQ(ws->Stakes().Grid().Rows, 1);
    EXPECT_EQ(ws->Stakes().Grid().Selected, 0);
    EXPECT_EQ(ws->Stakes().Grid().StatusText, "Ставок: 1");
    // Bulk creation without scrolling leaves the rows for the final refresh.
    ws->Stakes().SetScrollEnabled(false);
    // Two draws after a stake append separator, 6, separator, 7. Only the refresh shows all 5
    // rows, and row 4 holds draw 7.
    ASSERT_TRUE(ws->Stakes().AppendShown(Stake(6, {1, 2, 3, 4, 5, 6}), 2, true));
    EXPECT_EQ(ws->Stakes().Grid().Rows, 1);
    ws->Stakes().RefreshGrid(true, false);
    EXPECT_EQ(ws->Stakes().Grid().Rows, 5);
    EXPECT_EQ(ws->Stakes().Grid().StatusText, "Ставок: 5");
    EXPECT_EQ(ws->Stakes().AtRow(4).Draw, 7);
    // A row past the end gives an empty record and no message.
    EXPECT_EQ(ws->Stakes().AtRow(5).Draw, 0);  // past the end: an empty row, no message
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_EQ(host.Changes.back(), Change::Stakes);
    EXPECT_EQ(host.BusyCount(), 0);
}

// Unchecked stakes and separators are not counted. The start lands just past the last record of
// the next older checked draw, so for one draw it is the separator at index 3. When 9 are asked,
// the 3 that exist are found from index 0.
TEST_F(StakesTest, LastCheckedDraws) {
    // Checked draws 1, 1, 2, then a separator, 3 and an unchecked 4.
    for (auto r :
         {CheckedStake(1, "a", 1, 0), CheckedStake(1, "a", 2, 0), CheckedStake(2, "a", 0, 0),
          MakeSeparatorStake(), CheckedStake(3, "a", 0, 0), Stake(4, {1, 2, 3, 4, 5, 6})})
        Append(r);
    const struct {
        int n, found;
        int64_t start;
    } cases[] = {{1, 1, 3}, {2, 2, 2}, {3, 3, 0}, {9, 3, 0}};
    for (const auto& c : cases) {
        int64_t start = -1;
        EXPECT_EQ(ws->Stakes().SeekLastCheckedDraws(c.n, start), c.found) << c.n;
        EXPECT_EQ(start, c.start) << c.n;
    }
}

TEST(StakeLogs, LineAndSizeLimit) {
    TStakeRecord r = Stake(1234, {3, 7, 15, 22, 30, 41}, "Тест");
    r.Checked = 1;
    r.Sample = 5245786;
    const uint8_t result[6] = {7, 19, 3, 40, 22, 11};
    std::memcpy(r.Result, result, 6);
    r.Matches = Numbers({3, 7, 22});
    r.Profit = MoneyFromAmount(20);
    std::tm tm{};
    // The stamp in the expected line comes from these fields; tm_year counts from 1900 and tm_mon
    // from zero.
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 9;
    tm.tm_min = 7;
    tm.tm_sec = 3;
    const std::string line =
        "2024.03.05 09:07:03: Тираж № 1234. Ставка: \"Тест\" [3;7;15;22;30;41] {5245786}. "
        "Результаты тиража: [7;19;3;40;22;11]. Совпадений: 3. Профит: 20.00.";
    EXPECT_EQ(StakeLogLine(r, tm), line);

    // The threshold is inclusive: the size given is still kept, one byte more calls for a reset.
    EXPECT_FALSE(StakeLogNeedsReset(268435456));
    EXPECT_TRUE(StakeLogNeedsReset(268435457));

    test::TempDir dir;
    test::RecordingHost host;
    // The number in the log name is the stake's match count, 3 here.
    const std::string path = dir.File("Tessara_6x42-3.log");
    // The file holds the line in CP1251 with CRLF.
    const std::string crlf = Utf8ToCp1251(line) + "\r\n";
    test::WriteBytes(path, std::string(100, 'x'));
    WriteStakeLog(host, dir.Path(), r, tm, 100);  // at the limit: appended
    EXPECT_EQ(ReadFileBytes(path), std::string(100, 'x') + crlf);
    test::WriteBytes(path, std::string(101, 'x'));
    WriteStakeLog(host, dir.Path(), r, tm, 100);  // past it: started anew
    EXPECT_EQ(ReadFileBytes(path), crlf);
    EXPECT_TRUE(host.Messages.empty());
}

TEST_F(StakesTest, LogsOnlyWhenEnabledAndTheirDeletion) {
    // The first stake matches 3 numbers but is checked while logging is off, so no log appears and
    // deleting logs reports none found.
    ws->DrawsBook().Archive().Append(test::MakeDraw(1, {1, 2, 3, 40, 41, 42}));
    Append(Stake(1, {1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(ws->Stakes().Check());
    EXPECT_TRUE(FindStakeLogs(dir.Path()).empty());
    EXPECT_FALSE(ws->Stakes().DeleteLogs());
    EXPECT_EQ(host.Messages.back().Text, "Файлы журналов не найдены!");

    ws->Stakes().SetLogEnabled(true);
    EXPECT_TRUE(ws->View().ReadBool(MainWindowSection, "StakesLogEnabled", false));
    // These match 2 and 0 numbers. With logging on, the logs ending in -2 and -0 exist, and
    // FindStakeLogs lists them in ascending order.
    Append(Stake(1, {1, 2, 7, 8, 9, 10}));
    Append(Stake(1, {11, 12, 13, 14, 15, 16}));
    ASSERT_TRUE(ws->Stakes().Check());
    EXPECT_EQ(
        FindStakeLogs(dir.Path()),
        (std::vector<std::string>{dir.File("Tessara_6x42-0.log"), dir.File("Tessara_6x42-2.log")}));
    EXPECT_TRUE(ws->Stakes().DeleteLogs());
    EXPECT_EQ(host.Messages.back().Kind, MessageKind::Information);
    EXPECT_TRUE(FindStakeLogs(dir.Path()).empty());
}

// The book stands on its own pieces: a check reads the draws its source
// gives at that moment and adds to the ratings book, which saves them.
TEST(StakesBook, ChecksAgainstTheDrawsItIsGivenWithoutAWorkspace) {
    // TStakesBook gets the archive through a function read at check time. The first Check finds no
    // draw, while the draw appended later is seen by the next one. The ratings book writes its
    // file, which must equal FormatRatingsFile of its rows.
    test::TempDir dir;
    test::RecordingHost host;
    const ViewState view(dir.File("tessara.frm"));
    const TConfigData config;
    TDrawArchive archive;
    TRegulars regulars(host, view, dir.File(RegularsFileName));
    TRatingsBook ratings(host, view, dir.File(RatingsFileName));
    TStakesBook book(
        host, dir.Path(), view, config, [&]() -> const TDrawArchive& { return archive; }, ratings,
        regulars);
    ASSERT_TRUE(book.Load());
    ASSERT_TRUE(book.Append(Stake(1, {1, 2, 3, 4, 5, 6}, "a"), 1));
    EXPECT_FALSE(book.Check());
    archive.Append(test::MakeDraw(1, {1, 2, 3, 10, 11, 12}));
    int checked = 0;
    ASSERT_TRUE(book.Check(&checked));
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(book.AtRow(0).Matches.Count, 3);
    ASSERT_EQ(ratings.List().Count(), 1u);
    EXPECT_EQ(ratings.List()[0].Hits[3], 1u);
    EXPECT_EQ(ReadFileBytes(ratings.Path()), FormatRatingsFile(ratings.List().Rows()));
    EXPECT_TRUE(host.Messages.empty());
}

}  // namespace
}  // namespace tessara
