// Commands that must not cost the player their data: refused arguments
// change no file, and a download keeps the ratings it adds to.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "cli.h"
#include "model/draw_archive.h"
#include "model/files.h"
#include "stakes/ratings.h"
#include "test_support.h"

namespace tessara {
namespace {

struct Result {
    int code;
    std::string out, err;
};

class SafetyCliTest : public ::testing::Test {
  protected:
    Result Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--data-dir", dir.Path()});
        std::ostringstream out, err;
        const int code = cli::RunCli(args, out, err);
        return {code, out.str(), err.str()};
    }
    std::string Bytes(const char* name) const {
        const std::string path = dir.File(name);
        return FileExists(path) ? ReadFileBytes(path) : std::string("<none>");
    }
    test::TempDir dir;
};

TEST_F(SafetyCliTest, OutOfRangeSettingsAreRefusedWithoutTouchingTheFile) {
    ASSERT_EQ(Run({"config", "set", "GLOBAL", "MatrixCols", "6"}).code, 0);
    const std::string before = Bytes("Tessara_6x42.ini");
    const struct {
        const char *section, *key, *value, *says;
    } cases[] = {
        {"GLOBAL", "MatrixCols", "0", "значение 0 вне диапазона 1..42"},
        {"GLOBAL", "ChannelSize", "-2147483648", "вне диапазона 3..42"},
        {"PROXY", "ProxyPort", "-1", "вне диапазона 1..65535"},
        {"PROXY", "ProxyMode", "7", "вне диапазона 0..2"},
        {"STAKES", "Profit_3_Overlap", "9", "вне диапазона 0..6"},
        {"STAKES", "Cost", "-5", "вне диапазона"},
    };
    for (const auto& c : cases) {
        const Result r = Run({"config", "set", c.section, c.key, c.value});
        EXPECT_EQ(r.code, 2) << c.key << " " << c.value;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(Bytes("Tessara_6x42.ini"), before);
    EXPECT_EQ(Run({"draws", "download", "--retry", "2000000000"}).code, 2);
}

TEST_F(SafetyCliTest, ADownloadThatFailsKeepsTheRatingsItChecksInto) {
    ASSERT_EQ(Run({"draws", "add", "7;19;3;40;22;11;1", "--no-date"}).code, 0);
    ASSERT_EQ(Run({"stakes", "add", "7;19;3;1;2;4", "--draw", "1", "--comment", "Первая"}).code, 0);
    ASSERT_EQ(Run({"stakes", "add", "7;19;3;1;2;5", "--draw", "2", "--comment", "Вторая"}).code, 0);
    ASSERT_EQ(ParseRatingsFile(Bytes(RatingsFileName)).size(), 1u);
    ASSERT_EQ(Run({"draws", "add", "1;2;3;4;5;6;0", "--no-date"}).code, 0);
    // The site cannot be reached; the stakes on the draw typed in are still
    // checked, into the rows the file holds.
    const Result r = Run({"draws", "download", "--site", "http://127.0.0.1:1"});
    EXPECT_EQ(r.code, 1);
    const TRatingsArray rows = ParseRatingsFile(Bytes(RatingsFileName));
    ASSERT_EQ(rows.size(), 2u);
}

// A damaged draw is left out of every analysis, filters and scenario
// lines included: with the first record broken, the statistics that look at
// the previous draw give what the archive without that record gives.
TEST_F(SafetyCliTest, ADamagedDrawGivesTheResultsOfTheArchiveWithoutIt) {
    const std::string sample = ReadFileBytes(std::string(TESSARA_SAMPLE_DIR) + "/" + DrawsFileName);
    std::string damaged = sample;
    damaged[4] = 0;  // the first draw's first number
    const std::string withDamage = dir.File("damaged"), without = dir.File("without");
    std::filesystem::create_directories(withDamage);
    std::filesystem::create_directories(without);
    test::WriteBytes(withDamage + "/" + DrawsFileName, damaged);
    test::WriteBytes(without + "/" + DrawsFileName, sample.substr(sizeof(TDrawRecord)));
    const auto run = [](const std::string& data, std::vector<std::string> args) {
        args.insert(args.begin(), {"--data-dir", data});
        std::ostringstream out, err;
        const int code = cli::RunCli(args, out, err);
        return std::to_string(code) + "\n" + out.str();
    };
    const struct {
        const char *code, *value;
    } filters[] = {{"RPC2", "2"},  {"RPC3", "1"},   {"RPO1", "2"},
                   {"PRC+1", "2"}, {"PRC2O2", "2"}, {"PRB2", "2"}};
    for (const auto& f : filters) {
        const std::vector<std::string> args = {"combs", "filter", f.code,  "--values",
                                               f.value, "--keep", "--len", "100"};
        const std::string expected = run(without, args);
        EXPECT_EQ(expected.rfind("0\nКомбинаций: ", 0), 0u) << expected;
        EXPECT_EQ(expected.find("Комбинаций: 0\n"), std::string::npos) << f.code;
        EXPECT_EQ(run(withDamage, args), expected) << f.code;
    }
    test::WriteBytes(dir.File("rpc2.lsc"),
                     "FULL:0#FIRST|TMF1#RPC2:100#LVA:2#SF:0| | | | | | |\r\n");
    const std::vector<std::string> forecast = {"scenario", "run", dir.File("rpc2.lsc")};
    EXPECT_EQ(run(withDamage, forecast), run(without, forecast));
}

// A small disk of its own, where the system lets the tests mount one.
class SmallDisk {
  public:
    explicit SmallDisk(const std::string& path) : path_(path) {
        std::filesystem::create_directories(path);
        mounted_ =
            ::geteuid() == 0 && ::mount("tessara-test", path.c_str(), "tmpfs", 0, "size=96k") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }

  private:
    std::string path_;
    bool mounted_ = false;
};

size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
        ++n;
    return n;
}

TEST_F(SafetyCliTest, AFullDiskStopsARunWithOneMessagePerFileAndLosesNoStake) {
    SmallDisk disk(dir.File("disk"));
    if (!disk.Mounted()) GTEST_SKIP() << "no small disk can be mounted here";
    const std::string data = dir.File("disk");
    TDrawsArray draws;
    for (int no = 1; no <= 12; ++no)
        draws.push_back(test::MakeDraw(no, {no, no + 1, no + 2, 30, 31, 32}));
    WriteDrawsFile(data + "/" + DrawsFileName, draws);
    test::WriteBytes(dir.File("s.lsc"), "FULL:0#ALL| | | | | | | |all\r\n");
    std::ostringstream out, err;
    const int code =
        cli::RunCli({"--data-dir", data, "--yes", "scenario", "run", dir.File("s.lsc")}, out, err);
    EXPECT_NE(code, 0);
    // The disk filled up in the middle of a stake: the run stopped there
    // and said so once, not once per stake.
    EXPECT_EQ(CountOf(err.str(), "Ошибка добавления записи в файл ставок!"), 1u) << err.str();
    EXPECT_EQ(CountOf(err.str(), "Сценарий остановлен: ставку не удалось записать"), 1u)
        << err.str();
    const uintmax_t size = std::filesystem::file_size(data + "/" + StakesFileName);
    ASSERT_GT(size, 0u);

    // The next start keeps every whole stake (dropping only a torn one).
    std::ostringstream out2, err2;
    ASSERT_EQ(cli::RunCli({"--data-dir", data, "stakes", "check"}, out2, err2), 0) << err2.str();
    EXPECT_EQ(std::filesystem::file_size(data + "/" + StakesFileName), size - size % 320);
    EXPECT_EQ(err2.str().find("устаревшей версии"), std::string::npos) << err2.str();
}

}  // namespace
}  // namespace tessara
