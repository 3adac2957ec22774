/*
 * Tests the workspace settings, which are read from a Windows-1251 INI file. Load fills
 * TConfigData and the generate, shredding and proxy settings, and anything absent or unread keeps
 * its default. ApplyConfig writes edited values back and reports which families changed. Each test
 * writes its file through the fixture, then reads it with Load and LoadSettings on a new
 * Workspace. Also covered are the money conversions at 10,000 units per amount, the amount limit
 * that keeps stake costs from overflowing, and the window-state file.
 */
#include "base/config.h"

#include <gtest/gtest.h>

#include "app/workspace.h"
#include "base/view_keys.h"
#include "model/encoding.h"
#include "model/error.h"
#include "model/files.h"
#include "stakes/stake_cost.h"
#include "stakes/stake_record.h"
#include "test_support.h"

namespace tessara {
namespace {

class ConfigTest : public ::testing::Test {
  protected:
    // Test text is written as UTF-8 and stored as Windows-1251 bytes under ConfigFileName, the
    // encoding the loader reads.
    void WriteConfig(const std::string& utf8) {
        test::WriteBytes(dir.File(ConfigFileName), Utf8ToCp1251(utf8));
    }
    // Each test gets a fresh temporary folder, so there is no config file unless WriteConfig made
    // one.
    test::TempDir dir;
    // Records every message the workspace shows, so tests can check that loading stayed silent or
    // failed exactly once.
    test::RecordingHost host;
};

TEST_F(ConfigTest, DefaultsWithoutAFile) {
    Workspace ws(host, dir.Path());
    ws.Settings().Load();
    ws.Online().LoadSettings();
    EXPECT_TRUE(host.Messages.empty());
    const TConfigData& c = ws.Settings().Config();
    EXPECT_EQ(c.MatrixCols, 7);
    // 42 numbers over 7 columns give 6 rows.
    EXPECT_EQ(MatrixRowCount(1, 42, c.MatrixCols), 6);
    EXPECT_EQ(c.ChannelSize, 7);
    EXPECT_EQ(c.Cost, 0);
    EXPECT_EQ(c.MaxStake, 10);
    EXPECT_TRUE(c.Profits.empty());
    EXPECT_EQ(c.Coefs, TCDLCoefs{});
    // TCDLCoefs{} carries a deviation of -1, not zero.
    EXPECT_EQ(c.Coefs.Deviation, -1);
    // By default each of the 42 numbers is in segment 1.
    EXPECT_EQ(c.SegmentsText(), std::string(42, '1'));
    EXPECT_EQ(ws.Settings().Shredding(), TShreddingConfig{});
    EXPECT_EQ(ws.Settings().Shredding().Formulas[2], "(n1+n3+n5)/(n2+n4+n6)");
    EXPECT_EQ(ws.Online().Proxy().Mode, 0);
    EXPECT_EQ(ws.Online().Proxy().Port, 80);
    // Loading only defaults does not create the file.
    EXPECT_FALSE(FileExists(dir.File(ConfigFileName)));
}

TEST_F(ConfigTest, ValuesSegmentsPrizesAndProxyMode) {
    // The comma decimals, the Cyrillic letter, the missing ProxyMode and the missing [CDL] Level
    // each exercise a reading rule checked below.
    WriteConfig(
        "[GLOBAL]\r\nMatrixCols=6\r\nMatrixSegments=123\r\nChannelSize=5\r\n"
        "CombsGenerateMode=2\r\nCombsGenerateParameters=1;2;Ж\r\n"
        "[STAKES]\r\nCost=12,34567\r\nMaxStake=8\r\nProfits=2\r\n"
        "Profit_0_Overlap=3\r\nProfit_0_Profit=100\r\nProfit_1_Overlap=6\r\nProfit_1_Profit="
        "1000000\r\n"
        "[CDL]\r\nCount=0,5\r\nDeviation=-2.25\r\nUsePercents=5\r\n"
        "[SHREDDING]\r\nFormula2=n1*2\r\nFormula2Digits=3\r\n"
        "[PROXY]\r\nProxyServer=proxy.local\r\nProxyPort=3128\r\n");
    Workspace ws(host, dir.Path());
    ws.Settings().Load();
    ws.Online().LoadSettings();
    EXPECT_TRUE(host.Messages.empty());
    const TConfigData& c = ws.Settings().Config();
    EXPECT_EQ(c.MatrixCols, 6);
    EXPECT_EQ(c.ChannelSize, 5);
    // Segments take one digit per number: the three given cover numbers 1 to 3, and the rest stay
    // 1.
    EXPECT_EQ(c.MatrixSegments[0], 1);
    EXPECT_EQ(c.MatrixSegments[1], 2);
    EXPECT_EQ(c.MatrixSegments[2], 3);
    EXPECT_EQ(c.MatrixSegments[3], 1);
    EXPECT_EQ(c.Cost, 123457);  // 12.34567 x 10,000, rounded
    EXPECT_EQ(c.MaxStake, 8);
    // Prizes are stored in units of 1/10,000, so 100 becomes 1,000,000 and 1,000,000 becomes
    // 10,000,000,000.
    EXPECT_EQ(c.Profits, (std::vector<TPrizeRow>{{3, 1000000}, {6, 10000000000}}));
    EXPECT_EQ(c.Coefs.Count, 0.5);
    EXPECT_EQ(c.Coefs.Deviation, -2.25);
    // Level is absent from the file, so it keeps its default of 1.
    EXPECT_EQ(c.Coefs.Level, 1);
    // A nonzero number, here 5, reads as true.
    EXPECT_TRUE(c.Coefs.UsePercents);
    EXPECT_EQ(ws.Settings().GenerateDefaults().Mode, 2);
    EXPECT_EQ(ws.Settings().GenerateDefaults().Parameters, "1;2;Ж");
    EXPECT_EQ(ws.Settings().Shredding().Formulas[1], "n1*2");
    EXPECT_EQ(ws.Settings().Shredding().Digits[1], 3);
    EXPECT_EQ(ws.Online().Proxy().Mode, 2);  // no ProxyMode with a server: manual
    EXPECT_EQ(ws.Online().Proxy().Port, 3128);

    // Saving writes the 42-digit segments, "." amounts, CR LF and Windows-1251.
    TConfigData edited = c;
    edited.ChannelSize = 9;
    // Changing only the channel size flags just the Channel family. ApplyConfig also saves the
    // file, which is checked and read back below.
    const TChangedFamilies changed = ws.Settings().ApplyConfig(edited);
    EXPECT_TRUE(changed.Channel);
    EXPECT_FALSE(changed.Matrix || changed.Segment);
    const std::string bytes = ReadFileBytes(dir.File(ConfigFileName));
    EXPECT_NE(bytes.find("MatrixSegments=123" + std::string(39, '1') + "\r\n"), std::string::npos);
    // 123457 units are written back as 12.3457, with a point although a comma was read.
    EXPECT_NE(bytes.find("Cost=12.3457\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Profit_1_Profit=1000000\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("CombsGenerateParameters=1;2;\xC6\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Count=0.5\r\n"), std::string::npos);
    // The first LF comes right after a CR, so lines end in CR LF.
    EXPECT_EQ(bytes.find('\n', 0), bytes.find("\r\n", 0) + 1);

    Workspace again(host, dir.Path());
    again.Settings().Load();
    // A new workspace reading the saved file gets the edited data back unchanged.
    EXPECT_EQ(again.Settings().Config(), edited);
}

// A line that cannot be parsed ends reading. Values before it stay, while later keys and later
// sections keep their defaults.
TEST_F(ConfigTest, BrokenLineKeepsWhatWasReadBefore) {
    WriteConfig(
        "[GLOBAL]\r\nMatrixCols=5\r\nthis line is broken\r\nChannelSize=9\r\n"
        "[STAKES]\r\nMaxStake=7\r\n");
    Workspace ws(host, dir.Path());
    ws.Settings().Load();
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0].Kind, MessageKind::Error);
    EXPECT_EQ(host.Messages[0].Text,
              "Ошибка чтения файла конфигурации!\r\rСтрока 3: \"this line is broken\"");
    EXPECT_EQ(ws.Settings().Config().MatrixCols, 5);
    // ChannelSize=9 comes after the broken line, so the default 7 stays. MaxStake likewise stays
    // 10.
    EXPECT_EQ(ws.Settings().Config().ChannelSize, 7);
    EXPECT_EQ(ws.Settings().Config().MaxStake, 10);
    // No busy state is left open after the failed load.
    EXPECT_EQ(host.BusyCount(), 0);
}

TEST_F(ConfigTest, UnreadableValueStopsReadingThere) {
    // A value that is not a number also stops reading, so MaxStake in the later section is never
    // read.
    WriteConfig("[GLOBAL]\r\nMatrixCols=6\r\nChannelSize=x\r\n[STAKES]\r\nMaxStake=7\r\n");
    Workspace ws(host, dir.Path());
    ws.Settings().Load();
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_TRUE(host.Messages[0].Text.starts_with("Ошибка чтения файла конфигурации!\r\r"));
    EXPECT_EQ(ws.Settings().Config().MatrixCols, 6);
    EXPECT_EQ(ws.Settings().Config().MaxStake, 10);
    // Geometry the views divide by stays usable whatever the file says.
    WriteConfig("[GLOBAL]\r\nMatrixCols=0\r\nChannelSize=-3\r\n");
    Workspace zero(host, dir.Path());
    zero.Settings().Load();
    // Raw values are kept as read, but the accessors give 1 for both 0 columns and a channel size
    // of -3.
    EXPECT_EQ(zero.Settings().Config().MatrixCols, 0);
    EXPECT_EQ(zero.Settings().MatrixCols(), 1);
    EXPECT_EQ(zero.Settings().ChannelSize(), 1);
}

TEST_F(ConfigTest, ChangedFamiliesAndMoney) {
    TConfigData a, b;
    b.MatrixSegments[41] = 2;
    // Changing one segment digit flags only the Segment family.
    EXPECT_TRUE(ChangedFamilies(a, b).Segment);
    EXPECT_FALSE(ChangedFamilies(a, b).Matrix || ChangedFamilies(a, b).Channel);
    b = a;
    b.MatrixCols = 6;
    EXPECT_TRUE(ChangedFamilies(a, b).Matrix);
    EXPECT_FALSE(ChangedFamilies(a, a).Any());
    // Amounts are scaled by 10,000 and rounded half away from zero: 0.00005 gives 0.5, which
    // rounds to 1, and -1.23456 gives -12345.6, which rounds to -12346.
    EXPECT_EQ(MoneyFromAmount(0.00005), 1);
    EXPECT_EQ(MoneyFromAmount(-1.23456), -12346);
    // FormatMoney keeps two decimals, while FormatMoneyValue drops trailing zeros, showing up to
    // four decimals.
    EXPECT_EQ(FormatMoney(25000), "2.50");
    EXPECT_EQ(FormatMoneyValue(1000000), "100");
    EXPECT_EQ(FormatMoneyValue(1), "0.0001");

    // Amounts past the limit are refused, so that the cost of the largest
    // stake plus a prize always fits (it overflowed with a cost of 9e14).
    for (const char* cost : {"100000000001", "-100000000001", "900000000000000"}) {
        IniFile ini = IniFile::Parse(std::string("[STAKES]\r\nCost=") + cost + "\r\n");
        TConfigData c;
        EXPECT_THROW(ReadConfigSections(ini, c), Error) << cost;
    }
    TConfigData c;
    // A cost and a prize both exactly at the limit are accepted.
    ReadConfigSections(IniFile::Parse("[STAKES]\r\nCost=100000000000\r\nProfits=1\r\n"
                                      "Profit_0_Overlap=6\r\nProfit_0_Profit=-100000000000\r\n"),
                       c);
    // With both values at their limits, StakeCost at the largest stake must give an exact multiple
    // of the limit amount.
    EXPECT_EQ(StakeCost(c, MaxStakeNumbers, 6), -925 * MoneyFromAmount(1e11));
}

TEST_F(ConfigTest, ViewStateKeysAndDefaults) {
    EXPECT_EQ(MainViewDefault("DrawsStatLen"), 1000);
    EXPECT_EQ(MainViewDefault("ColorDraws"), 1);
    EXPECT_EQ(MainViewDefault("Language"), 1049);
    EXPECT_EQ(MainViewDefault("LayoutCompareLen5"), 400);
    const ViewState view(dir.File("tessara.frm"));
    // Before anything is written, the file is absent and the given default is returned.
    EXPECT_EQ(view.ReadInteger(MainWindowSection, "DrawsStatLen", 1000), 1000);
    view.WriteInteger(MainWindowSection, "DrawsStatLen", 500);
    view.WriteInteger("TFormRepeats", "GraphHeight", 90);
    view.WriteBool(MainWindowSection, "SortedDraws", true);
    // Each section ends with a blank line, lines end in CR LF, and true is written as 1.
    EXPECT_EQ(ReadFileBytes(view.Path()),
              "[TFormMain]\r\nDrawsStatLen=500\r\nSortedDraws=1\r\n\r\n"
              "[TFormRepeats]\r\nGraphHeight=90\r\n\r\n");
}

}  // namespace
}  // namespace tessara
