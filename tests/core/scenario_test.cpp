/*
 * Tests the scenario layer: script lines, run options, filter items, filter-set generation,
 * scenario file text and rating names. Each test reads or builds a line with the parse and format
 * helpers, then checks that the text round-trips and that the parsed fields hold. Parsing a filter
 * item goes through a registered statistics list, so the shared fixture builds and registers one
 * before any test runs. Generated filter sets are checked both for their order and for the errors
 * raised on bad or oversized input.
 */
#include <gtest/gtest.h>

#include "model/encoding.h"
#include "model/error.h"
#include "scenario/filter_sets.h"
#include "scenario/script_line.h"
#include "stats/stat_list.h"

namespace tessara {
namespace {

// Fixture that owns the statistics list that filter parsing looks method codes up in.
class ScenarioTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so archive, config and shredding exist before stats
    // takes them. Register must run before any Item call can resolve a method code.
    ScenarioTest() : stats(archive, config, shredding) { stats.Register(); }
    // Every filter item in these tests is parsed against the fixture's registered stats.
    TFilterItem Item(const char* text) { return ParseFilterItem(text, stats); }
    TDrawsArray archive;
    TConfigData config;
    TShreddingConfig shredding;
    TStatList stats;
};

// A line holds the options, seven filter slots and a trailing comment. A blank or whitespace
// filter is written as a single space, and a whitespace-only comment is written as nothing.
TEST_F(ScenarioTest, LineFieldsKeepTheirPlaces) {
    const std::string line =
        BuildScriptLine("EXCL:10#EXT#NEX", {"", " ", "TSD1#SUMS:10#LMV:3#SF:1"}, "  ");
    EXPECT_EQ(line, "EXCL:10#EXT#NEX| | |TSD1#SUMS:10#LMV:3#SF:1| | | | |");
    // Slot 1 was written as a space but reads back empty.
    EXPECT_EQ(ScriptLineFilter(line, 1), "");
    EXPECT_EQ(ScriptLineFilter(line, 3), "TSD1#SUMS:10#LMV:3#SF:1");
    EXPECT_EQ(ScriptLineComment(line), "");
    const std::string commented = BuildScriptLine("FULL:0#ALL", {}, "мой комментарий");
    EXPECT_EQ(commented, "FULL:0#ALL| | | | | | | |мой комментарий");
    EXPECT_EQ(ScriptLineComment(commented), "мой комментарий");
    EXPECT_EQ(ScriptLineComment("A|||x|b|c"), "");
    // The fields are A, x, b and c, so filter 2 is "b" and there is no comment field.
    EXPECT_EQ(ScriptLineFilter("A|||x|b|c", 2), "b");  // runs of delimiters count as one
}

// Unknown or missing words fall back to FULL, zero excluded draws and EXT. Words match in any
// case.
TEST_F(ScenarioTest, OptionsReadAndWrite) {
    for (const char* text : {"FULL:0#EXT", "FULL#EXT", "full#ext", "FULLY#XYZ", ""}) {
        const TScriptOptions o = ParseScriptOptions(text);
        EXPECT_EQ(o.StartCombsType, scFull) << text;
        EXPECT_EQ(o.DrawsExclude, 0) << text;
        EXPECT_EQ(o.ResultCombsMode, rmExt) << text;
    }
    // Spaces around words and the unknown "junk" are ignored.
    TScriptOptions o = ParseScriptOptions(" excl:10 # rand # NEX#CLR#junk");
    EXPECT_EQ(o, (TScriptOptions{10, scExcl, rmRand, true, true}));
    // The full form writes CLR before NEX whatever order the input had. The short form drops CLR.
    EXPECT_EQ(FormatScriptOptions(o), "EXCL:10#RAND#CLR#NEX");
    EXPECT_EQ(FormatScriptOptionsShort(o), "EXCL:10#RAND#NEX");
    EXPECT_EQ(DescribeScriptOptions(o),
              "Исключить 10 тиражей; Случайно; Удалить ставки; Только новые ставки");
    o = ParseScriptOptions("CURR:x#NONE");
    // A non-numeric count reads as 0. The short form then omits ":0".
    EXPECT_EQ(FormatScriptOptions(o), "CURR:0#NONE");
    EXPECT_EQ(FormatScriptOptionsShort(o), "CURR#NONE");
    EXPECT_EQ(DescribeScriptOptions(ParseScriptOptions("EXCL:5#EXT")),
              "Исключить 5 тиражей; Расширенная; Все создаваемые ставки");
    // An out-of-range index yields the error marker instead of a caption.
    EXPECT_STREQ(ResultModeCode(10), "# ERROR #");
    EXPECT_STREQ(LevelModeCaption(32), "# ERROR #");
    EXPECT_STREQ(StopModeCaption(6), "Процентному соотношению в списке статистики");
}

// A filter item is fields joined by '#': a prefix of letters and sort digits, the method and its
// draws lengths, the level, the stop mode, and optional coefficients.
TEST_F(ScenarioTest, FilterItemsRoundTrip) {
    TFilterItem i = Item("TSD1#SUMS:10, 20#LMV:3#SF:1");
    EXPECT_TRUE(i.Used);
    EXPECT_EQ(i.MethodCode, "SUMS");
    EXPECT_EQ(i.DrawsLen, "10, 20");
    EXPECT_EQ(i.LevelMode, 1);
    EXPECT_EQ(i.LevelValue, "3");
    EXPECT_EQ(FormatFilterItem(i), "TSD1#SUMS:10, 20#LMV:3#SF:1");

    i = Item("BMF12#nums:5#lmv:3#st:x");
    // In the prefix, uppercase B, M and F set these three flags, and the digits that follow give
    // the sort order.
    EXPECT_TRUE(i.BottomUp && i.MultiSelect && i.KeepSelected);
    EXPECT_EQ(i.SortOrder, 12);
    EXPECT_EQ(i.MethodCode, "NUMS");
    EXPECT_EQ(i.LevelMode, 1);
    EXPECT_EQ(i.StopMode, 4);
    EXPECT_EQ(i.StopValue, 1);  // not an integer
    // A prefix with no digits gets sort order 1.
    EXPECT_EQ(Item("TS#NUMS:5").SortOrder, 1);
    EXPECT_EQ(Item("bmf1#NUMS:5").BottomUp, false);  // letters are case-sensitive

    // An unknown code keeps its word and writes it back unchanged.
    i = Item("TSD1#ZZZZ:10#LNO:#SF:0");
    EXPECT_EQ(i.Method, -1);
    EXPECT_EQ(i.DrawsLen, "");
    EXPECT_EQ(FormatFilterItem(i), "TSD1#ZZZZ:10#LNO:#SF:0");

    // The trailing field is coefficients separated by ':'. A comma is accepted as the decimal
    // mark, giving -1.5, and "abc" reads as 0. On output a point is written and the parsed values
    // replace the originals.
    i = Item("TSD1#NUMS:10#LNO:#SF:0#0.125:-1,5:abc:1:0");
    EXPECT_TRUE(i.Coefs.CDLOverride);
    EXPECT_EQ(i.Coefs.CoefCount, 0.125L);
    EXPECT_EQ(i.Coefs.CoefDeviation, -1.5L);
    EXPECT_EQ(i.Coefs.CoefLevel, 0);
    EXPECT_TRUE(i.Coefs.CoefPercents);
    EXPECT_FALSE(i.Coefs.CoefAbs);
    EXPECT_EQ(FormatFilterItem(i), "TSD1#NUMS:10#LNO:#SF:0#0.125:-1.5:0:1:0");
    EXPECT_FALSE(Item("   ").Used);
    EXPECT_EQ(FormatFilterItem(Item("")), "");
}

TEST_F(ScenarioTest, StakeNoteAndConcreteFilters) {
    // One item with one draws length and one level value gives exactly one set. The formatted
    // record drops the sort digits from the prefix.
    const auto sets = BuildFilterSets({Item("TSD1#SUMS:10#LMV:3#SF:1")});
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(FormatFilterRec(sets[0]), "TSD#SUMS:10#LMV:3#SF:1");
    const std::string description = FormatScriptOptionsShort(ParseScriptOptions("EXCL:10#EXT")) +
                                    " + " + FormatFilterRec(sets[0]);
    // The two numbers are zero-padded to two and three digits, and the description follows " @ ".
    EXPECT_EQ(FormatStakeNote(3, 12, "my comment", description),
              "03.012: my comment @ EXCL:10#EXT + TSD#SUMS:10#LMV:3#SF:1");
    EXPECT_EQ(FormatStakeNote(1, 0, "", "FULL#EXT"), "01.000: @ FULL#EXT");
}

TEST_F(ScenarioTest, FilterSetsInLexicographicOrder) {
    // "1-3;1" expands to 1, 2 and 3, so three draws lengths times three levels gives nine sets in
    // lexicographic order.
    auto sets = BuildFilterSets({Item("TSD1#NUMS:10,20,30#LMV:1-3;1#SF:0")});
    ASSERT_EQ(sets.size(), 9u);
    std::string order;
    for (const auto& s : sets) order += std::to_string(s[0].DrawsLen) + "/" + s[0].LevelValue + " ";
    EXPECT_EQ(order, "10/1 10/2 10/3 20/1 20/2 20/3 30/1 30/2 30/3 ");

    // An LDV list stays one value with its spaces removed, while LevelText keeps the text as
    // typed. WDV splits the same list into three values.
    sets = BuildFilterSets({Item("TSD1#NUMS:5#LDV:1, 2,5#SF:0")});
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0][0].LevelValue, "1,2,5");
    EXPECT_EQ(sets[0][0].LevelText, "1, 2,5");
    EXPECT_EQ(BuildFilterSets({Item("TSD1#NUMS:5#WDV:1,2,5#SF:0")}).size(), 3u);

    // Two items with two lengths each give 2×2 sets. The record keeps unused slots, up to index 6,
    // marked unused.
    sets = BuildFilterSets({Item("TSD1#NUMS:1,2#LNO:#SF:0"), Item("TSD1#SUMS:3,4#LNO:#SF:0")});
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[1][0].DrawsLen, 1);
    EXPECT_EQ(sets[1][1].DrawsLen, 4);  // the last item turns fastest
    EXPECT_FALSE(sets[0][2].Used);
    EXPECT_FALSE(sets[0][6].Used);

    // A sort order names a column of the value table; a draws length is at
    // least one draw. Lines from a catalogue may carry anything.
    for (const char* bad :
         {"TSD1#NUMS:5#LMV:#SF:0", "TSD1#NUMS:1-10#LNO:#SF:0", "TSD1#ZZZ:5#LNO:#SF:0",
          "TSD20#NUMS:10#LNO:#SF:0", "TSD99999#NUMS:10#LNO:#SF:0",
          "TSD-2147483648#NUMS:10#LNO:#SF:0", "TSD-1#NUMS:10#LNO:#SF:0", "TSD1#NUMS:10,0#LNO:#SF:0",
          "TSD1#NUMS:-5#LNO:#SF:0", "TSD1#NUMS:1-2147483647;1#LNO:#SF:0"}) {
        // The constructor validates every item. Reaching ADD_FAILURE means a bad item was
        // accepted.
        try {
            TFilterSetGenerator g({Item(bad)});
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            // The error quotes the item as FormatFilterItem writes it back.
            EXPECT_EQ(std::string(e.what()),
                      "Некорректное описание фильтра: " + FormatFilterItem(Item(bad)) + "!");
        }
    }
}

// Seven items of ten lengths each give 10^7 sets. Count is a product, and Next builds one record
// at a time.
TEST_F(ScenarioTest, MillionsOfSetsCostNothingUpFront) {
    std::vector<TFilterItem> items;
    for (int i = 0; i < 7; ++i) items.push_back(Item("TSD1#NUMS:1-10;1#SF:0"));
    TFilterSetGenerator g(items);
    EXPECT_EQ(g.Count(), 10000000ull);  // 10^7
    TFilterRec rec;
    // The first Next yields the first combination. The second advances only the last item.
    ASSERT_TRUE(g.Next(rec));
    EXPECT_EQ(rec[6].DrawsLen, 1);
    ASSERT_TRUE(g.Next(rec));
    EXPECT_EQ(rec[6].DrawsLen, 2);
    EXPECT_EQ(rec[0].DrawsLen, 1);
}

TEST_F(ScenarioTest, TooManySetsAreRefusedBeforeTheRun) {
    // 100^7 sets, and a product past 2^64: the count saturates and the line is
    // refused with the too-many message.
    for (const char* level : {"1-10;1", "1-100000;1"}) {
        std::vector<TFilterItem> items;
        const std::string text = std::string("TSD1#NUMS:1-10;1#LMV:") + level + "#SF:0";
        for (int i = 0; i < 7; ++i) items.push_back(Item(text.c_str()));
        try {
            TFilterSetGenerator g(items);
            ADD_FAILURE() << level;
        } catch (const Error& e) {
            // rfind with position 0 checks only that the message starts with this text.
            EXPECT_EQ(std::string(e.what()).rfind("Вы задали слишком много вариантов фильтров", 0),
                      0u);
        }
    }
}

TEST_F(ScenarioTest, ScenarioFilesKeepLinesUnchanged) {
    const std::vector<std::string> lines = {"FULL:0#EXT| | | | | | | |Ж", "", "  "};
    // Every line, the last included, ends in CRLF, and non-ASCII text is written as single bytes.
    const std::string bytes = FormatScenarioText(lines);
    EXPECT_EQ(bytes, "FULL:0#EXT| | | | | | | |\xC6\r\n\r\n  \r\n");
    EXPECT_EQ(ParseScenarioText(bytes), lines);
    // A file saved by an editor in UTF-8, with or without its mark, reads
    // as the same lines, not as mojibake.
    const std::string utf8 = "FULL:0#EXT| | | | | | | |Ж\r\n\r\n  \r\n";
    // The parser also accepts UTF-8 input, with or without the byte-order mark, and returns the
    // same lines.
    EXPECT_EQ(ParseScenarioText(utf8), lines);
    EXPECT_EQ(ParseScenarioText("\xEF\xBB\xBF" + utf8), lines);
}

}  // namespace
}  // namespace tessara

namespace tessara {
namespace {

TEST_F(ScenarioTest, FilterEditorChecks) {
    // Each case holds editor inputs and the first check expected to fail, or Ok.
    const struct {
        const char* draws;
        int level;
        const char* levelValue;
        bool numeric, multi;
        int stop;
        TFilterCheck expected;
    } cases[] = {
        {"0", 0, "", true, false, 0, TFilterCheck::DrawsLen},
        {"", 0, "", true, false, 0, TFilterCheck::DrawsLen},
        {"abc", 0, "", true, false, 0, TFilterCheck::DrawsLen},
        {"10-1;2", 0, "", true, false, 0, TFilterCheck::DrawsLen},
        {"0, 5", 0, "", true, false, 0, TFilterCheck::Ok},
        {"5", 31, "1,2", false, false, 0, TFilterCheck::LevelMode},
        {"5", 31, "1,2", true, false, 0, TFilterCheck::Ok},
        {"5", 1, "", true, false, 0, TFilterCheck::LevelValue},
        {"5", 0, "", true, true, 1, TFilterCheck::StopMode},
        {"5", 0, "", true, true, 2, TFilterCheck::StopMode},
        {"5", 0, "", true, true, 0, TFilterCheck::Ok},
    };
    for (const auto& c : cases) {
        std::string message;
        EXPECT_EQ(
            CheckFilterEditor(c.draws, c.level, c.levelValue, c.numeric, c.multi, c.stop, message),
            c.expected)
            << c.draws << " " << c.level;
        // Only the draws-length failure is checked for its message text.
        if (c.expected == TFilterCheck::DrawsLen) {
            EXPECT_EQ(message, "Введен некорректный диапазон значений!");
        }
    }
}

// A rating name is "number: comment @ options + filter + …". The filters fill slots in order, and
// the part before " @ " becomes the line's comment.
TEST_F(ScenarioTest, RatingNamesBecomeLines) {
    EXPECT_EQ(
        RatingNameToScriptLine(
            "03.012: мой @ EXCL:10#EXT + TSD#SUMS:10#LMV:3#SF:1 + TSD#NUMS:5#LNO:#SF:0", stats),
        "EXCL:10#EXT|TSD#SUMS:10#LMV:3#SF:1|TSD#NUMS:5#LNO:#SF:0| | | | | |03.012: мой");
    // A name without " @ ", or with options but no filter, gives an empty line.
    EXPECT_EQ(RatingNameToScriptLine("просто имя", stats), "");
    EXPECT_EQ(RatingNameToScriptLine("FULL#EXT", stats), "");  // no filter
}

}  // namespace
}  // namespace tessara
