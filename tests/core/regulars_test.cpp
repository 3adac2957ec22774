/*
 * Tests the regular stakes, which are rules that move a six-number combination around the circle
 * of 1 to 42 by a fixed step, one step per stake. The first three tests drive the free functions
 * directly: advancing, taking the base from a draw, and checking the dialog fields. The remaining
 * tests build a workspace through StakesWorkspace and go through TRegulars. They check the record
 * file and its damage handling, adding rules from the list selection, the Test and StakeByRule
 * runs, and hiding, showing and deleting rules. Two further tests cover the journal that keeps the
 * rules file and the stakes file in step, including after a SIGKILL.
 */
#include "stakes/regulars.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "model/error.h"
#include "model/files.h"
#include "stakes_test_support.h"

namespace tessara::test {
namespace {

// Fills the leading slots from the list and leaves the rest zero, so Comb({}) gives an all-zero
// combination.
TCombination Comb(std::initializer_list<int> list) {
    TCombination c{};
    int i = 0;
    for (int x : list) c[i++] = static_cast<uint8_t>(x);
    return c;
}

TEST(RegularStake, AdvanceMovesAroundTheCircle) {
    struct Case {
        const char* name;
        TCombination start;
        int step;
        std::vector<std::string> expected;
    };
    // Each entry of expected is one more advance from the previous state. For step 10 from 1..6,
    // three moves give 11..16, 21..26 and 31..36. The fourth move gives 41, 42, 43, 44, 45, 46,
    // which wraps to 41, 42, 1, 2, 3, 4 and sorts to 1;2;3;4;41;42.
    const Case cases[] = {
        {"wraps past 42 and sorts",
         Comb({1, 2, 3, 4, 5, 6}),
         10,
         {"11;12;13;14;15;16", "21;22;23;24;25;26", "31;32;33;34;35;36", "1;2;3;4;41;42"}},
        {"negative step wraps below 1", Comb({3, 10, 20, 30, 40, 42}), -5, {"5;15;25;35;37;40"}},
        {"a full turn keeps the numbers", Comb({1, 7, 13, 20, 33, 42}), 42, {"1;7;13;20;33;42"}},
        {"a full turn back keeps them too", Comb({1, 7, 13, 20, 33, 42}), -42, {"1;7;13;20;33;42"}},
        {"step 0", Comb({1, 7, 13, 20, 33, 42}), 0, {"1;7;13;20;33;42"}},
        // A step beyond the range (a damaged file) still stays within 1..42.
        {"step from a damaged file", Comb({1, 2, 3, 4, 5, 6}), 85, {"2;3;4;5;6;7"}},
    };
    TDrawArchive archive;
    for (const Case& c : cases) {
        // For step -5, the numbers 3 and 10 become 40 and 5, and the sorted result is
        // 5;15;25;35;37;40. Step 85 acts like 85 mod 42 = 1, so 1..6 becomes 2..7.
        TRegularStake r = MakeRegular("r", false, c.start, c.step);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            AdvanceRegular(archive, 0, r);
            EXPECT_EQ(RegularCombText(RegularCurrent(r)), c.expected[i]) << c.name << " #" << i;
        }
        // Stakes counts one per advance, and RegularStart keeps the first combination whatever the
        // current one is.
        EXPECT_EQ(r.Stakes, static_cast<int>(c.expected.size())) << c.name;
        EXPECT_EQ(RegularCombText(RegularStart(r)), RegularCombText(c.start)) << c.name;
    }
}

// Offset 0 uses draw 11, which sorts to 3;7;11;19;22;40, and step 1 gives 4;8;12;20;23;41. The
// rule's own start and current values play no part.
TEST(RegularStake, FromDrawTakesTheDrawAtTheOffset) {
    TDrawArchive archive;
    archive.Append(MakeDraw(10, {1, 2, 3, 4, 5, 6}));
    archive.Append(MakeDraw(11, {7, 19, 3, 40, 22, 11}));
    TRegularStake r = MakeRegular("r", true, Comb({30, 31, 32, 33, 34, 35}), 1);
    AdvanceRegular(archive, 0, r);
    EXPECT_EQ(RegularCombText(RegularCurrent(r)), "4;8;12;20;23;41");
    // At offset 1 the newest draw is hidden: the base is the one before it,
    // not the combination produced last.
    AdvanceRegular(archive, 1, r);
    EXPECT_EQ(RegularCombText(RegularCurrent(r)), "2;3;4;5;6;7");
    EXPECT_EQ(r.Stakes, 2);
}

TEST(RegularStake, DialogChecksInOrder) {
    const std::vector<std::string> comments = {"Есть", "Другая"};
    struct Case {
        bool editable;
        const char* comb;
        const char* comment;
        TRegularDialogCheck expected;
    };
    // Checks run in this order: the combination text first (six distinct numbers in 1..42, with
    // ',' also accepted), then an empty comment, then a comment already in the list, compared
    // case-sensitively. A non-editable field is not parsed at all.
    const Case cases[] = {
        {true, "6;5,4;3;2;1", "Новая", TRegularDialogCheck::Ok},
        {true, "1;2;3;4;5", "Новая", TRegularDialogCheck::Combination},
        {true, "1;2;3;4;5;6;7", "Новая", TRegularDialogCheck::Combination},
        {true, "1;2;3;4;5;5", "Новая", TRegularDialogCheck::Combination},
        {true, "0;2;3;4;5;6", "Новая", TRegularDialogCheck::Combination},
        {true, "1;2;3;4;5;43", "Новая", TRegularDialogCheck::Combination},
        {true, "1;2;x;4;5;6", "", TRegularDialogCheck::Combination},  // the field comes first
        {true, "1;2;3;4;5;6", "", TRegularDialogCheck::Comment},
        {true, "1;2;3;4;5;6", "Есть", TRegularDialogCheck::Duplicate},
        {true, "1;2;3;4;5;6", "есть", TRegularDialogCheck::Ok},  // exact comparison
        {false, "{...Выделенные комбинации...}", "Новая", TRegularDialogCheck::Ok},
    };
    for (const Case& c : cases) {
        // The start is preset to nines so the test can see whether the check wrote a parsed
        // combination into it.
        TCombination start = Comb({9, 9, 9, 9, 9, 9});
        std::string message;
        EXPECT_EQ(CheckRegularDialog(c.editable, c.comb, c.comment, comments, start, message),
                  c.expected)
            << c.comb << " / " << c.comment;
        // Only an editable Ok result is checked for the start being written, and it comes back
        // sorted.
        if (c.expected == TRegularDialogCheck::Ok && c.editable) {
            EXPECT_EQ(RegularCombText(start), "1;2;3;4;5;6");
        }
        if (c.expected == TRegularDialogCheck::Duplicate) {
            EXPECT_EQ(message,
                      "Запись с таким комментарией уже присутствует в списке!\r"
                      "Выберите другой комментарий.");
        }
    }
}

class RegularsTest : public ::testing::Test {
  protected:
    // Draws 100..130 give the rules a base and targets for offsets. The single reserved
    // combination gives AddRule's selection {0,0} a row to point at.
    void SetUp() override {
        for (const TDrawRecord& d : MakeDraws(100, 130)) s.ws->DrawsBook().Archive().Append(d);
        s.ws->List().Combs().Reserve(1, 1);
    }
    TRegulars& Regs() { return s.ws->Regulars(); }
    std::string File() const { return s.dir.File(RegularsFileName); }
    // As the dialog adds it with one combination selected.
    void AddRule(const std::string& comment, TCombination start, int step, bool fromDraw = false) {
        // The pair {0,0} selects the first list row alone. A single selected row adds the given
        // rule unchanged, as AddFollowsTheSelection shows.
        Regs().Add(MakeRegular(comment, fromDraw, start, step), s.ws->List().Combs(), {{0, 0}});
    }

    StakesWorkspace s;
};

TEST_F(RegularsTest, FileKeepsTheRecordsByteForByte) {
    AddRule("Шаг 10", Comb({1, 2, 3, 4, 5, 6}), 10);
    AddRule("Прошлый тираж", Comb({}), -3, true);
    const std::string bytes = ReadFileBytes(File());
    // Each added rule rewrites the whole file, so two rules give exactly two fixed-size records.
    // Byte 256 of each record holds the FromDraw flag (0, then 1), and byte 272 holds the low byte
    // of the step.
    ASSERT_EQ(bytes.size(), 2 * RegularRecordSize);
    EXPECT_EQ(static_cast<uint8_t>(bytes[256]), 0);
    EXPECT_EQ(static_cast<uint8_t>(bytes[RegularRecordSize + 256]), 1);
    EXPECT_EQ(static_cast<uint8_t>(bytes[RegularRecordSize + 272]), 0xFD);  // -3, little-endian

    // Showing the tab reloads from the file, so the asserts below read what was parsed back rather
    // than what is still in memory.
    Regs().ShowTab(true);
    ASSERT_EQ(Regs().Count(), 2);
    EXPECT_EQ(RegularComment(Regs()[1]), "Прошлый тираж");
    EXPECT_EQ(RegularCellText(Regs()[0], 1), "1;2;3;4;5;6");
}

TEST_F(RegularsTest, DamagedFileIsReportedAndNeverWrittenOver) {
    // Both fixtures fail on their size: one is shorter than a whole record and the other is
    // longer. The reported message starts with the read error text and includes the number checked
    // below.
    for (const char* name : {"truncated.ltb", "oversized.ltb"}) {
        const std::string original =
            ReadFileBytes(std::string(TESSARA_FIXTURES) + "/regulars/" + name);
        WriteBytes(File(), original);
        s.host.Messages.clear();
        EXPECT_FALSE(Regs().Load()) << name;
        ASSERT_EQ(s.host.Messages.size(), 1u) << name;
        EXPECT_EQ(s.host.Messages[0].Text.rfind(MsgRegularsReadError, 0), 0u) << name;
        EXPECT_NE(s.host.Messages[0].Text.find("280"), std::string::npos) << name;
        EXPECT_EQ(Regs().Count(), 0) << name;

        // Adding a rule now must not replace the file by a one-rule list.
        AddRule("Новая", Comb({1, 2, 3, 4, 5, 6}), 1);
        // After a failed load, saving is refused and the damaged file stays untouched byte for
        // byte, with a write error reported instead.
        EXPECT_EQ(ReadFileBytes(File()), original) << name;
        EXPECT_EQ(s.host.Messages.back().Text.rfind(MsgRegularsWriteError, 0), 0u) << name;
    }
    // Rules whose numbers or step lie outside the game are damage too.
    TRegularStake bad = MakeRegular("Сломанная", false, Comb({1, 2, 3, 4, 5, 6}), 1);
    // Each lambda spoils one field of an otherwise valid rule: a start number of 255, a step of
    // two billion, or a current number of 43. Each is reported as damage to record 1, with the
    // file path in the message.
    for (auto spoil : std::vector<std::function<void(TRegularStake&)>>{
             [](TRegularStake& r) { r.Start[5] = 255; },
             [](TRegularStake& r) { r.Step = 2000000000; },
             [](TRegularStake& r) { r.Current[0] = 43; }}) {
        TRegularStake r = bad;
        spoil(r);
        WriteBytes(File(), FormatRegularsFile({r}));
        s.host.Messages.clear();
        EXPECT_FALSE(Regs().Load());
        ASSERT_EQ(s.host.Messages.size(), 1u);
        EXPECT_NE(s.host.Messages[0].Text.find("Запись 1 повреждена"), std::string::npos);
        EXPECT_NE(s.host.Messages[0].Text.find(File()), std::string::npos);
    }
    // Once the file is mended, loading and saving work again.
    std::filesystem::remove(File());
    // A missing file loads as an empty list, and that load clears the refusal to save.
    EXPECT_TRUE(Regs().Load());
    AddRule("Новая", Comb({1, 2, 3, 4, 5, 6}), 1);
    EXPECT_EQ(ReadFileBytes(File()).size(), RegularRecordSize);
}

TEST_F(RegularsTest, AddFollowsTheSelection) {
    TCombList& combs = s.ws->List().Combs();
    combs.Reserve(10, 3);
    combs[0] = Comb({1, 2, 3, 4, 5, 6});
    combs[1] = Comb({7, 8, 9, 10, 11, 12});
    combs[2] = Comb({13, 14, 15, 16, 17, 18});
    // The proto's comment, start and step of 3 are what every added rule inherits. Only the start,
    // and with it the current combination, may come from the list.
    const TRegularStake proto = MakeRegular("Рег", false, Comb({2, 4, 6, 8, 10, 12}), 3);

    // One selected combination: the proto as the dialog left it.
    Regs().Add(proto, combs, {{1, 1}});
    // Several: one rule per combination, numbered by list position.
    Regs().Add(proto, combs, {{0, 0}, {2, 2}});
    // None, with a fixed start: nothing.
    Regs().Add(proto, combs, {});
    // None, from the previous draw: the proto alone.
    TRegularStake fromDraw = proto;
    fromDraw.FromDraw = 1;
    SetRegularComment(fromDraw, "Тираж");
    Regs().Add(fromDraw, combs, {});

    // Four rules result: one from the single selection, two from the pair of selections, none from
    // the empty selection with a fixed start, and one from the from-draw proto without a
    // selection. The numbered comments use the list position plus one.
    ASSERT_EQ(Regs().Count(), 4);
    const char* expected[][3] = {{"Рег", "2;4;6;8;10;12", "2;4;6;8;10;12"},
                                 {"Рег (1)", "1;2;3;4;5;6", "1;2;3;4;5;6"},
                                 {"Рег (3)", "13;14;15;16;17;18", "13;14;15;16;17;18"},
                                 {"Тираж", "2;4;6;8;10;12", "2;4;6;8;10;12"}};
    for (int i = 0; i < 4; ++i) {
        // Cell columns are 0 comment, 1 start, 2 step, 3 current and 4 stakes made. New rules
        // start with current equal to start and zero stakes.
        EXPECT_EQ(RegularCellText(Regs()[i], 0), expected[i][0]);
        EXPECT_EQ(RegularCellText(Regs()[i], 1), expected[i][1]);
        EXPECT_EQ(RegularCellText(Regs()[i], 3), expected[i][2]);
        EXPECT_EQ(RegularCellText(Regs()[i], 2), "3");
        EXPECT_EQ(RegularCellText(Regs()[i], 4), "0");
    }
}

TEST_F(RegularsTest, TestMakesStakesOffsetByOffsetInRuleOrder) {
    AddRule("A", Comb({1, 2, 3, 4, 5, 6}), 1);
    AddRule("B", Comb({10, 20, 30, 40, 41, 42}), -1);
    AddRule("C (not selected)", Comb({1, 2, 3, 4, 5, 6}), 2);
    s.ws->DrawsBook().SetOffset(5);

    // Runs three offsets, 3 down to 1, over rules 1 and 0 only, and restores the draws offset
    // afterwards. Stakes still come in rule order within each offset.
    ASSERT_TRUE(Regs().Test(RegularsContext(*s.ws), 3, {1, 0}));
    EXPECT_EQ(s.ws->DrawsBook().Offset(), 5);
    ASSERT_EQ(s.ws->Stakes().Count(), 6);
    // Offset 3 targets draw 128 of 100..130, offset 1 draw 130.
    const struct {
        int draw;
        const char* comment;
        const char* numbers;
    } expected[] = {{128, "A", "2;3;4;5;6;7"}, {128, "B", "9;19;29;39;40;41"},
                    {129, "A", "3;4;5;6;7;8"}, {129, "B", "8;18;28;38;39;40"},
                    {130, "A", "4;5;6;7;8;9"}, {130, "B", "7;17;27;37;38;39"}};
    for (int i = 0; i < 6; ++i) {
        const TStakeRecord r = s.At(i);
        EXPECT_EQ(r.Draw, expected[i].draw) << i;
        EXPECT_EQ(r.Kind, skRegular) << i;
        EXPECT_EQ(StakeComment(r), expected[i].comment) << i;
        EXPECT_EQ(FormatStakeNumbers(r.Numbers, ";"), expected[i].numbers) << i;
        EXPECT_TRUE(StakeIsChecked(r)) << i;  // their draws are in the archive
    }
    EXPECT_EQ(Regs()[0].Stakes, 3);
    EXPECT_EQ(Regs()[1].Stakes, 3);
    EXPECT_EQ(Regs()[2].Stakes, 0);
    // The advanced state is saved.
    Regs().Load();
    // Reloading shows that the rules file was saved with the state after the third advance.
    EXPECT_EQ(RegularCellText(Regs()[1], 3), "7;17;27;37;38;39");
}

TEST_F(RegularsTest, FailedTestChangesNothing) {
    AddRule("A", Comb({1, 2, 3, 4, 5, 6}), 1);
    const std::string rules = ReadFileBytes(File());
    s.ws->DrawsBook().SetOffset(2);
    s.ws->Stakes().Close();  // every creation now fails
    // Closing the stakes makes the first creation fail. Test then returns false, restores the
    // offset, and leaves the rule in memory and on disk as it was.
    EXPECT_FALSE(Regs().Test(RegularsContext(*s.ws), 3, {0}));
    EXPECT_EQ(s.ws->DrawsBook().Offset(), 2);
    // Refused before the first stake: the rule keeps its state.
    EXPECT_EQ(Regs()[0].Stakes, 0);
    EXPECT_EQ(ReadFileBytes(File()), rules);
    EXPECT_FALSE(s.host.Messages.empty());
}

// A failure between the stakes and the rules' save takes the stakes back;
// a kill there is put right by the next start.
TEST_F(RegularsTest, RulesAndTheirStakesMoveTogether) {
    AddRule("A", Comb({1, 2, 3, 4, 5, 6}), 1);
    const std::string rules = ReadFileBytes(File());
    // Two cycles advance rule A twice, and its new state is saved, so the rules file differs from
    // the one read before.
    ASSERT_TRUE(Regs().Test(RegularsContext(*s.ws), 2, {0}));
    const int64_t made = s.ws->Stakes().Count();
    ASSERT_GT(made, 0);
    const std::string stakesAfterFirst = s.FileBytes();

    // The rules file cannot be replaced (a folder stands at its temporary
    // name): the second test's stakes go again and the rule stays.
    std::filesystem::create_directory(File() + AtomicTempSuffix);
    s.host.Messages.clear();
    // The folder at the temporary name blocks the atomic replace of the rules file. The stakes
    // from this run are cut back to the first run's bytes, the rule keeps its count of 2, and no
    // journal is left behind.
    EXPECT_FALSE(Regs().Test(RegularsContext(*s.ws), 2, {0}));
    EXPECT_EQ(s.FileBytes(), stakesAfterFirst);
    EXPECT_EQ(Regs()[0].Stakes, 2);
    EXPECT_NE(ReadFileBytes(File()), rules);
    EXPECT_FALSE(std::filesystem::exists(Regs().JournalPath()));
    std::filesystem::remove(File() + AtomicTempSuffix);

    // Killed after its stakes but before the rules' save: the redo record
    // holds the size to go back to.
    const std::string saved = ReadFileBytes(File());
    // The journal is the tag "TSRJRNL1", then the stakes file size as eight little-endian bytes,
    // then one rules record. Here the size is made * StakeRecordSize, the length after the first
    // test.
    std::string journal = "TSRJRNL1";
    const int64_t bytes = made * StakeRecordSize;
    for (int i = 0; i < 8; ++i) journal += static_cast<char>((bytes >> (8 * i)) & 0xFF);
    WriteBytes(Regs().JournalPath(), journal + std::string(RegularRecordSize, '\0'));
    // The stray stake stands for stakes written after the journal. The next load must cut it off.
    s.Append(test::Stake(999, {1, 2, 3, 4, 5, 6}));
    s.ws->Stakes().Close();
    test::RecordingHost host;
    // Loading the stakes in a fresh workspace reads the journal, truncates the stakes file to the
    // recorded size, leaves the rules file as saved, and deletes the journal.
    Workspace ws(host, s.dir.Path());
    ASSERT_TRUE(ws.Stakes().Load());
    EXPECT_EQ(ws.Stakes().Count(), made);
    EXPECT_EQ(ReadFileBytes(File()), saved);
    EXPECT_FALSE(std::filesystem::exists(ws.Regulars().JournalPath()));
}

TEST_F(RegularsTest, StakeByRuleKeepsTheRuleWhenTheDialogIsCancelled) {
    // Prizes are set because the prefilled stake carries a profit figure, which is checked below.
    s.SetPrizes(5, {{6, 1000}});
    AddRule("A", Comb({1, 2, 3, 4, 5, 6}), 10);
    s.ws->DrawsBook().SetOffset(1);
    TStakeRecord seen{};
    // The callback gets the prefilled stake and can change how many draws it covers. Returning
    // false cancels, so the rule keeps its current combination and count and no stake is written.
    EXPECT_FALSE(Regs().StakeByRule(RegularsContext(*s.ws), 0, [&](TStakeRecord& r, int&) {
        seen = r;
        return false;
    }));
    EXPECT_EQ(RegularCellText(Regs()[0], 3), "1;2;3;4;5;6");
    EXPECT_EQ(Regs()[0].Stakes, 0);
    EXPECT_EQ(s.ws->Stakes().Count(), 0);
    // The prefilled stake: the next draw after the offset, the advanced numbers.
    EXPECT_EQ(seen.Draw, 130);
    EXPECT_EQ(seen.Kind, skRegular);
    EXPECT_EQ(FormatStakeNumbers(seen.Numbers, ";"), "11;12;13;14;15;16");
    EXPECT_LT(seen.Profit, 0);

    EXPECT_TRUE(Regs().StakeByRule(RegularsContext(*s.ws), 0, [](TStakeRecord&, int& draws) {
        draws = 2;
        return true;
    }));
    // One call advances the rule once even when the stake spans two draws. The copy for the second
    // draw follows a separator.
    EXPECT_EQ(Regs()[0].Stakes, 1);
    EXPECT_EQ(RegularCellText(Regs()[0], 3), "11;12;13;14;15;16");
    // Two draws: the stake, a separator and its copy for the second draw.
    EXPECT_EQ(s.ws->Stakes().Count(), 3);
}

// Killed at either end of a step of regular stakes, by a test and by a
// stake of one rule: the next start leaves the rules and the stakes
// agreeing, each step counted once or not at all.
TEST(RegularsCrash, KilledAtEitherEndOfAStepLeavesRulesAndStakesAgreeing) {
    // Covers all four cases of how the run is started (Test or StakeByRule) and where it is killed
    // (after the stakes only, or after the rules save). After a restart, the regular stakes in the
    // file must match the rule's count.
    for (const bool byTest : {true, false}) {
        for (const bool afterSave : {false, true}) {
            SCOPED_TRACE(std::string(byTest ? "test" : "stake") +
                         (afterSave ? ", rules saved" : ", stakes only"));
            test::TempDir dir;
            WriteDrawsFile(dir.File(DrawsFileName), MakeDraws(100, 130));
            std::string rulesBefore;
            int64_t stakesBefore = 0;
            {
                // The setup workspace lives in its own scope so that it is destroyed before fork,
                // and the child and the final check reopen the files fresh.
                test::RecordingHost host;
                Workspace ws(host, dir.Path());
                ASSERT_TRUE(ws.Stakes().Load());
                ws.DrawsBook().Load();
                ws.List().Combs().Reserve(1, 1);
                ws.Regulars().Add(MakeRegular("A", false, Comb({1, 2, 3, 4, 5, 6}), 1),
                                  ws.List().Combs(), {{0, 0}});
                // A stake made before the step makes the stakes file non-empty, so a rollback must
                // stop at this size and not at zero.
                ws.Stakes().File().Append(test::Stake(1, {1, 2, 3, 4, 5, 6}));
                rulesBefore = ReadFileBytes(ws.Regulars().Path());
                stakesBefore = ws.Stakes().Count();
            }
            // The child writes one byte to the pipe once it reaches the chosen point, and the
            // parent kills it only after reading that byte.
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(ready[0]);
                test::RecordingHost host;
                Workspace ws(host, dir.Path());
                if (!ws.Stakes().Load()) ::_exit(3);
                ws.DrawsBook().Load();
                ws.List().Combs().Reserve(1, 1);
                if (!ws.Regulars().Load()) ::_exit(3);
                // The hook runs with saved false after the stakes are written and with saved true
                // after the rules are saved. It stops only at the point under test, and pause
                // keeps the child there until SIGKILL.
                ws.Regulars().SetCommitHook([&](bool saved) {
                    if (saved != afterSave) return;
                    (void)!::write(ready[1], "1", 1);
                    ::pause();
                });
                // Exit code 3 means a load failed and 4 means the hook never paused. In both cases
                // the pipe closes without a byte, and the read below fails.
                if (byTest)
                    ws.Regulars().Test(RegularsContext(ws), 5, {0});
                else
                    ws.Regulars().StakeByRule(RegularsContext(ws), 0,
                                              [](TStakeRecord&, int& draws) {
                                                  draws = 3;
                                                  return true;
                                              });
                ::_exit(4);
            }
            ::close(ready[1]);
            char c = 0;
            // Blocks until the child reports that it is paused at the chosen point.
            ASSERT_EQ(::read(ready[0], &c, 1), 1);
            ::close(ready[0]);
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            // Checks that the child really died from the signal and did not exit by itself.
            ASSERT_TRUE(WIFSIGNALED(status));

            test::RecordingHost host;
            Workspace ws(host, dir.Path());
            ASSERT_TRUE(ws.Stakes().Load());
            ASSERT_TRUE(ws.Regulars().Load());
            EXPECT_FALSE(std::filesystem::exists(ws.Regulars().JournalPath()));
            // Each stake of the rule advanced it once: the rule's count of
            // stakes and the stakes in the file agree.
            int64_t ruleStakes = 0;
            ws.Stakes().File().ForEach(0, [&](int64_t, const TStakeRecord& r) {
                if (r.Kind == skRegular) ++ruleStakes;
                return true;
            });
            // A kill after the save keeps everything: Test writes 5 stakes and advances 5 times,
            // while StakeByRule writes 3 draw copies but advances the rule only once. A kill
            // before the save keeps nothing.
            EXPECT_EQ(ruleStakes, afterSave ? (byTest ? 5 : 3) : 0);
            EXPECT_EQ(ws.Regulars()[0].Stakes, afterSave ? (byTest ? 5 : 1) : 0);
            // A kill before the save must also leave the stakes count and the rules bytes exactly
            // as they were before the step.
            if (!afterSave) {
                EXPECT_EQ(ws.Stakes().Count(), stakesBefore);
                EXPECT_EQ(ReadFileBytes(ws.Regulars().Path()), rulesBefore);
            }
        }
    }
}

TEST(RegularsNoDraws, RuleWithoutItsDrawMakesNoStake) {
    // From the previous draw with an empty archive there is no base: the
    // move would give six equal numbers, which is never staked.
    StakesWorkspace s;
    // Add needs a list, but with an empty selection and a from-draw rule it adds the proto alone.
    s.ws->List().Combs().Reserve(1, 1);
    TRegulars& regs = s.ws->Regulars();
    regs.Add(MakeRegular("Тираж", true, TCombination{}, 1), s.ws->List().Combs(), {});
    bool asked = false;
    EXPECT_FALSE(regs.StakeByRule(RegularsContext(*s.ws), 0,
                                  [&](TStakeRecord&, int&) { return asked = true; }));
    // Without a base draw the check fails before the dialog callback is ever called, and an error
    // message is shown.
    EXPECT_FALSE(asked);
    EXPECT_EQ(regs[0].Stakes, 0);
    EXPECT_EQ(s.ws->Stakes().Count(), 0);
    ASSERT_FALSE(s.host.Messages.empty());
    EXPECT_EQ(s.host.Messages.back().Kind, MessageKind::Error);
}

TEST_F(RegularsTest, HidingEmptiesWithoutSavingAndShowingReloads) {
    AddRule("A", Comb({1, 2, 3, 4, 5, 6}), 1);
    const std::string saved = ReadFileBytes(File());
    // Hiding the tab empties the list in memory, and the rules on disk stay as they were.
    Regs().ShowTab(false);
    EXPECT_EQ(Regs().Count(), 0);
    EXPECT_EQ(ReadFileBytes(File()), saved);
    // While hidden nothing is written.
    EXPECT_TRUE(Regs().Save());
    // A save while hidden reports success but writes nothing, so the empty in-memory list cannot
    // overwrite the file.
    EXPECT_EQ(ReadFileBytes(File()), saved);
    // The defaults passed to ReadBool are the opposite of the expected values, so each check
    // passes only if the tab state was actually written to the view settings.
    EXPECT_FALSE(s.ws->View().ReadBool(MainWindowSection, "TabTables", true));
    Regs().ShowTab(true);
    EXPECT_EQ(Regs().Count(), 1);
    EXPECT_TRUE(s.ws->View().ReadBool(MainWindowSection, "TabTables", false));
}

TEST_F(RegularsTest, DeleteAsksAndRemovesFromTheLast) {
    for (const char* c : {"A", "B", "C", "D"}) AddRule(c, Comb({1, 2, 3, 4, 5, 6}), 1);
    // With no prepared answers the host answers No, so nothing is removed.
    EXPECT_FALSE(Regs().Delete({0, 2}));  // answered No
    EXPECT_EQ(Regs().Count(), 4);
    s.host.Answers = {true};
    // The indices are given out of order and still remove A and C, leaving B and D.
    EXPECT_TRUE(Regs().Delete({2, 0}));
    ASSERT_EQ(Regs().Count(), 2);
    EXPECT_EQ(RegularComment(Regs()[0]), "B");
    EXPECT_EQ(RegularComment(Regs()[1]), "D");
    // Index 2 is past the end once two rules remain.
    EXPECT_THROW(Regs().DeleteRegular(2), Error);
}

}  // namespace
}  // namespace tessara::test
