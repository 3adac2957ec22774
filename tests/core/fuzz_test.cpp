// Every file reader is fed damaged versions of a sound file: bytes flipped,
// cut, doubled, replaced by boundary numbers and control characters. None
// may crash, hang or trip a sanitizer; each must give a value or its Error.
// A reader added later gets one row in the table below.
//
// The run is bounded: a fixed seed and a fixed number of mutants per reader,
// so a failure repeats. TESSARA_FUZZ_ITERATIONS and TESSARA_FUZZ_SEED run it
// longer or elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/workspace.h"
#include "base/config.h"
#include "base/ini_file.h"
#include "combs/comb_list.h"
#include "model/draw_archive.h"
#include "model/draws_csv.h"
#include "model/error.h"
#include "model/files.h"
#include "model/game.h"
#include "online/system_files.h"
#include "scenario/filter_sets.h"
#include "scenario/script_line.h"
#include "stakes/check_journal.h"
#include "stakes/ratings.h"
#include "stakes/stakes_grid.h"
#include "stakes_test_support.h"
#include "stats/families/math_parser.h"
#include "stats/prefetch.h"
#include "stats/stat_list.h"
#include "stats/value_table.h"
#include "test_support.h"

namespace tessara {
namespace {

// Returns def when the variable is unset or empty; otherwise strtoull reads it in base 10, so text
// with no leading digits gives 0 and a run of zero mutants.
size_t EnvNumber(const char* name, size_t def) {
    const char* v = std::getenv(name);
    return v && *v ? static_cast<size_t>(std::strtoull(v, nullptr, 10)) : def;
}

// One damaged copy of a sound input.
class Mutator {
  public:
    // mt19937 is deterministic, so one seed always gives the same sequence of mutants and a
    // failing input can be reproduced.
    explicit Mutator(unsigned seed) : rng_(seed) {}

    // Copies the sound input and applies 1 to 4 edits. Each edit works on the result of the one
    // before it, so a later edit may land inside a piece an earlier one inserted.
    std::string Mutate(const std::string& sound) {
        std::string s = sound;
        const int edits = 1 + static_cast<int>(Below(4));
        for (int e = 0; e < edits; ++e) {
            // A position in [0, size-1], or 0 for an empty string, so every edit kind below can
            // use it without reading past the end.
            const size_t at = s.empty() ? 0 : Below(s.size());
            // One of eight edit kinds is chosen per edit; the default branch covers kinds 7 and
            // up.
            switch (Below(8)) {
                case 0:  // flip a bit
                    if (!s.empty()) s[at] = static_cast<char>(s[at] ^ (1 << Below(8)));
                    break;
                case 1:  // a byte of any value
                    if (!s.empty()) s[at] = static_cast<char>(Below(256));
                    break;
                case 2:  // cut
                    // Keeps only the first at bytes. For example, size 10 with at 0 leaves an
                    // empty string, and an empty string stays empty.
                    s.resize(at);
                    break;
                case 3:  // a piece doubled
                    if (!s.empty())
                        s.insert(at, s.substr(at, 1 + Below(std::min<size_t>(64, s.size() - at))));
                    break;
                case 4:  // a piece removed
                    // The length is 1 to min(16, size - at), so erase never runs past the end.
                    if (!s.empty()) s.erase(at, 1 + Below(std::min<size_t>(16, s.size() - at)));
                    break;
                case 5:  // a boundary text
                    // Inserts a separator or number token at the chosen position without
                    // overwriting anything.
                    s.insert(at, kTokens[Below(std::size(kTokens))]);
                    break;
                case 6:  // a boundary integer written over four bytes
                    if (s.size() >= 4) {
                        const int32_t v = kInts[Below(std::size(kInts))];
                        // The start lies in [0, size - 4], so all four bytes fit. The integer is
                        // copied in host byte order, overwriting the bytes and leaving the length
                        // unchanged.
                        std::memcpy(&s[Below(s.size() - 3)], &v, 4);
                    }
                    break;
                default:  // a long run of one byte
                    // Inserts a run of 1 to 4096 copies of one byte value. This is long enough to
                    // cross line-length or field-size limits in text readers.
                    s.insert(at, std::string(1 + Below(4096), static_cast<char>(Below(256))));
            }
        }
        return s;
    }

  private:
    // Returns 0 for n == 0 instead of taking a modulo by zero.
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng_() % n); }

    // Line ends, field separators, brackets, numbers at and beyond the 32-bit limits, and several
    // raw byte sequences and float-like texts.
    static constexpr const char* kTokens[] = {"\r\n",
                                              "\n",
                                              "\r",
                                              "\0",
                                              ";",
                                              ",",
                                              "-",
                                              "#",
                                              "|",
                                              ":",
                                              "=",
                                              "[",
                                              "]",
                                              "\"",
                                              "(",
                                              ")",
                                              "2147483647",
                                              "-2147483648",
                                              "4294967296",
                                              "99999999999999999999",
                                              "0",
                                              "-1",
                                              "255",
                                              "43",
                                              "1-2147483647;1",
                                              "\xEF\xBB\xBF",
                                              "\xC0\xAF",
                                              "\xFF\xFE",
                                              "e999",
                                              "1e-400",
                                              "$FFFFFFFF"};
    // 32-bit boundary values for binary fields, including game-range numbers such as 42 and 43.
    static constexpr int32_t kInts[] = {0, -1, 1, 42, 43, 255, 65535, 65536, 2147483647, INT32_MIN};
    std::mt19937 rng_;
};

// One row per reader. Name labels failures through SCOPED_TRACE, Seeds holds sound inputs, and
// Read must return normally on any bytes. An exception Read does not catch itself fails the test.
struct TReader {
    const char* Name;
    std::vector<std::string> Seeds;
    std::function<void(const std::string&)> Read;
};

// The in-memory byte image of the records, used as the sound seed for the draws-file reader.
std::string DrawsBytes(const TDrawsArray& draws) {
    return std::string(reinterpret_cast<const char*>(draws.data()),
                       draws.size() * sizeof(TDrawRecord));
}

// Concatenates whole records. The stake reader later cuts the bytes back into sizeof(TStakeRecord)
// slices.
std::string StakeBytes(std::initializer_list<TStakeRecord> records) {
    std::string s;
    for (const TStakeRecord& r : records) s.append(reinterpret_cast<const char*>(&r), sizeof r);
    return s;
}

// 400 mutants per reader with seed 17 unless the environment sets other values.
TEST(Fuzz, EveryReaderSurvivesDamagedInput) {
    const size_t iterations = EnvNumber("TESSARA_FUZZ_ITERATIONS", 400);
    const unsigned seed = static_cast<unsigned>(EnvNumber("TESSARA_FUZZ_SEED", 17));

    TDrawsArray draws = test::MakeDraws(1, 12);
    TConfigData config;
    TShreddingConfig shredding;
    // The statistic list over 12 draws is shared by the INI reader (favourites) and the scenario
    // reader (filter items).
    TStatList stats(draws, config, shredding);
    stats.Register();

    test::TempDir dir;
    // One path is reused: the draws-file reader overwrites it with each mutant before reading.
    const std::string file = dir.File("input");

    TRatings ratings;
    ratings.Update(test::CheckedStake(1, "Тест", 3, MoneyFromAmount(20)));
    TStakeRecord unchecked = test::Stake(2, {1, 2, 3, 4, 5, 6, 7}, "b");
    TCheckJournal journal;
    journal.Entries.push_back({3, unchecked, test::CheckedStake(2, "b", 2, -5)});
    // The ratings and journal exist only to produce sound seeds through their own formatters.
    journal.Ratings = FormatRatingsFile(ratings.Rows());

    const std::vector<TReader> readers = {
        {"INI file and configuration",
         {"; "
          "c\r\n[GLOBAL]\r\nMatrixCols=7\r\nMatrixSegments=111\r\nChannelSize=6\r\n[STAKES]"
          "\r\nCost=5\r\n"
          "Profits=1\r\nProfit_0_Overlap=3\r\nProfit_0_Profit=25\r\n[SHREDDING]\r\nFormula1=(n1+n2)"
          "/n3\r\n"
          "[FILTERS]\r\nFavorites=NUMS,SUM2\r\n"},
         [&](const std::string& bytes) {
             // Parsing itself must not throw. Only the section readers are allowed to raise Error.
             const IniFile ini = IniFile::Parse(bytes);
             TConfigData c;
             TShreddingConfig sh;
             TCombsGenerateParams gen;
             TProxy proxy;
             try {
                 ReadGenerateDefaults(ini, gen);
                 ReadConfigSections(ini, c);
                 ReadShreddingSection(ini, sh);
                 ReadProxySection(ini, proxy);
             } catch (const Error&) {
             }
             // Formulas are evaluated even after an Error above, because sh keeps whatever was
             // read before the throw.
             for (const std::string& f : sh.Formulas) {
                 try {
                     EvaluateExpression(f);
                 } catch (const TRxParserError&) {
                 }
             }
             stats.SetFavouritesText(ini.ReadString("FILTERS", "Favorites", ""));
         }},
        {"draws CSV",
         {ExportDrawsCsvText(draws),
          "\xEF\xBB\xBF"
          "1;\"05 марта 2021\";1;2;3;4;5;6;0\r\n\"\";7;8;9;10;11;12;1"},
         [&](const std::string& bytes) {
             TDrawArchive a;
             ImportDrawsCsvText(a, bytes);
             // The import may drop damaged rows, but every draw it keeps must pass DrawIsDamaged.
             for (const TDrawRecord& d : a.Draws()) EXPECT_FALSE(DrawIsDamaged(d));
         }},
        {"draws file",
         {DrawsBytes(draws)},
         [&](const std::string& bytes) {
             test::WriteBytes(file, bytes);
             TDrawArchive a;
             try {
                 ReadDrawsFile(file, a.Draws());
             } catch (const Error&) {
             }
             // Only the sound subset is checked for damage. The archive lookups after it are
             // called just to show they survive the damaged archive, and their results are
             // ignored.
             const TDrawArchive sound = a.SoundDraws();
             for (const TDrawRecord& d : sound.Draws()) EXPECT_FALSE(DrawIsDamaged(d));
             a.NextDrawNo(0);
             for (const TDrawRecord& d : sound.Draws()) sound.FindDrawIndex(d.DrawNo);
         }},
        {"ratings file",
         {FormatRatingsFile(ratings.Rows())},
         [&](const std::string& bytes) {
             for (const TRatingRecord& r : ParseRatingsFile(bytes))
                 for (int mode = 0; mode <= 2; ++mode) RatingRowTexts(r, mode);
         }},
        {"stake records",
         {StakeBytes({test::CheckedStake(1, "Тест", 3, 20), MakeSeparatorStake(), unchecked})},
         [&](const std::string& bytes) {
             TRatings rows;
             // Only whole records are read; trailing bytes are ignored. For example, 2.5 records'
             // worth of bytes gives two iterations.
             for (size_t pos = 0; pos + sizeof(TStakeRecord) <= bytes.size();
                  pos += sizeof(TStakeRecord)) {
                 TStakeRecord r;
                 std::memcpy(&r, bytes.data() + pos, sizeof r);
                 for (int c = 0; c < StakesGridColumnCount; ++c) StakesGridCellText(r, c);
                 StakesGridNumbers(r, 2);
                 StakesGridNumbers(r, 4);
                 rows.Update(r);
             }
         }},
        {"redo record of a check",
         {FormatCheckJournal(journal)},
         [&](const std::string& bytes) {
             try {
                 ParseCheckJournal(bytes);
             } catch (const Error&) {
             }
         }},
        {"prefetch file",
         {std::string(
             "\x01\0\0\0\0\0\0\0\x05\0\0\0\x02\0\0\0\0\0\0\0\x07\0\0\0\x05\0\0\0\x07\0\0\0\0\0\0\0",
             36)},
         [&](const std::string& bytes) {
             TPrefetchData data;
             // A failed parse is allowed. A successful one must give no negative counts.
             if (!ParsePrefetchBytes(bytes, data)) return;
             for (const TPrefetchRecord& r : data.Records) EXPECT_GE(r.Count, 0);
         }},
        {"scenario file",
         {FormatScenarioText({"FULL:0#FIRST|TSD1#NUMS:10,20#LMV:1-3;1#SF:0|BMF12#SUMS:5#LDV:1,2#SC:"
                              "3#1:0.5:2:1:0| | | "
                              "| | |мой",
                              "EXCL:5#EXT#CLR#NEX|TSD20#NUMS:10#LNO:#SF:0| | | | | | |"})},
         [&](const std::string& bytes) {
             for (const std::string& line : ParseScenarioText(bytes)) {
                 DescribeScriptOptions(ParseScriptOptions(ScriptLineOptions(line)));
                 std::vector<TFilterItem> items;
                 // Filter slots 1 to MaxLineFilters are parsed and formatted even when a slot is
                 // unused. Only used items go into the set generator.
                 for (int n = 1; n <= MaxLineFilters; ++n) {
                     TFilterItem item = ParseFilterItem(ScriptLineFilter(line, n), stats);
                     FormatFilterItem(item);
                     if (item.Used) items.push_back(std::move(item));
                 }
                 try {
                     TFilterSetGenerator sets(items);
                     TFilterRec rec;
                     // At most three filter sets are taken per line, so a line that expands into
                     // many sets keeps each mutant quick.
                     for (int k = 0; k < 3 && sets.Next(rec); ++k) FormatFilterRec(rec);
                 } catch (const Error&) {
                 }
                 RatingNameToScriptLine(line, stats);
             }
         }},
        {"combination list file",
         {"1 2 3 4 5 6\r\n7 8 9 10 11 12\r\n"},
         [&](const std::string& bytes) {
             TCombList list;
             // The input is capped at 4096 bytes, since a doubled piece or a long run can make a
             // mutant much larger than the seed.
             list.Reserve(1024, 0);
             try {
                 AppendCombsListText(list, bytes.substr(0, 4096));
             } catch (const Error&) {
             }
         }},
        {"system file line",
         {"1 2 3 4 5 6", "1*2+3,4-5.6"},
         [&](const std::string& bytes) {
             try {
                 ParseSystemLine(bytes);
             } catch (const Error&) {
             }
         }},
        {"value lists",
         {"1-10;3", "5;7;9", "-5--1;2"},
         [&](const std::string& bytes) { EXPECT_LE(ParseIntList(bytes).size(), MaxIntListSize); }},
    };

    // One Mutator serves all readers in table order. Appending a reader at the end leaves the
    // mutants of the earlier readers unchanged.
    Mutator mutator(seed);
    for (const TReader& reader : readers) {
        SCOPED_TRACE(reader.Name);
        // The sound seeds are read first, then mutants of the seeds in turn: with three seeds,
        // iterations 0, 1, 2, 3 use seeds 0, 1, 2, 0.
        for (const std::string& s : reader.Seeds) reader.Read(s);
        for (size_t i = 0; i < iterations; ++i) {
            const std::string& sound = reader.Seeds[i % reader.Seeds.size()];
            reader.Read(mutator.Mutate(sound));
        }
    }
}

// The whole start of a data folder, with every file it reads damaged: the
// workspace loads what it can, shows its messages, and computes a table.
TEST(Fuzz, DamagedDataFolderStarts) {
    // A twentieth of the per-reader count, 20 runs by default, because each run loads a whole
    // folder. The seed plus one gives a different sequence from the first test.
    const size_t iterations = EnvNumber("TESSARA_FUZZ_ITERATIONS", 400) / 20;
    Mutator mutator(static_cast<unsigned>(EnvNumber("TESSARA_FUZZ_SEED", 17)) + 1);
    const std::string drawsBytes = DrawsBytes(test::MakeDraws(1, 30));
    const std::string config = "[GLOBAL]\r\nMatrixCols=7\r\n[STAKES]\r\nCost=5\r\n";
    const std::string stakes =
        StakeBytes({test::CheckedStake(1, "a", 3, 20), test::Stake(30, {1, 2, 3, 4, 5, 6}, "b")});
    for (size_t i = 0; i < iterations; ++i) {
        // A fresh folder each run, so no file is left over from the previous mutant.
        test::TempDir dir;
        test::WriteBytes(dir.File(DrawsFileName), mutator.Mutate(drawsBytes));
        test::WriteBytes(dir.File(ConfigFileName), mutator.Mutate(config));
        test::WriteBytes(dir.File(StakesFileName), mutator.Mutate(stakes));
        test::RecordingHost host;
        // Every prepared host answer is false.
        host.Answers = {false, false, false, false};
        Workspace ws(host, dir.Path());
        ws.InitGameTables();
        ws.Settings().Load();
        ws.RegisterStats();
        // If the stakes fail to load, the rest of this run is skipped and the next mutant starts.
        if (!ws.Stakes().Load()) continue;
        ws.DrawsBook().Load();
        ws.Ratings().Load();
        ws.Stakes().Check();
        TValueTableOptions options;
        options.SampleLength = 20;
        // Computes a 20-draw table of the NUMS statistic over whatever draws and settings were
        // loaded.
        ComputeValueTable(ws.StatSource(), ws.Stats().FindMethod("NUMS"), options);
        ws.Stakes().Close();
    }
}

}  // namespace
}  // namespace tessara
