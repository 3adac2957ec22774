/*
 * Handles the local files of systems: each system is one file in the data folder's Systems folder,
 * and its name carries the ball count, the count of numbers, the block size and an id.
 * SystemFileId reads the id back from such a name. NextMadeSystemId uses these ids to pick a new
 * one, and InstallShippedSystems and the catalogue code use them to tell local files from
 * downloaded ones. LoadSystemFor reads one file's lines as 1-based positions and maps them onto
 * the numbers being played. SystemGameCombinations then keeps, when asked, only the combinations
 * present in a list, using a bitmap indexed by colex rank.
 */
#include "online/system_files.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "base/host.h"
#include "model/encoding.h"
#include "model/error.h"
#include "model/files.h"
#include "model/game.h"

namespace tessara {

namespace {

// The same set of characters as the word splitting in the catalogue code, so a normalised line
// splits into the same words here.
constexpr const char* kSeparators = " *+,-./:;=\\_|~";
constexpr const char* kMsgNoSystem =
    "Система для {} чисел не найдена или не загружена на компьютер!";
constexpr const char* kMsgNoSystemHint =
    "\r\rПеред системной игрой необходимо предварительно загрузить системы на Ваш компьютер через "
    "меню \"Системы\" - \"Загрузить\".";
constexpr const char* kMsgLoadError = "Ошибка загрузки комбинаций системы!\r\r";

std::string SystemsDir(const std::string& dataDir) { return JoinPath(dataDir, SystemsFolder); }

// "6-10-" then anything, "_", anything, ".dat".
bool MatchesPattern(const std::string& name, const std::string& prefix) {
    // The size test asks for room for ".dat" plus at least one more byte, and the search for '_'
    // starts after the prefix and must end before ".dat". For example "6-10-_.dat" matches, while
    // "6-10-3.dat" does not.
    if (name.size() < prefix.size() + 5 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    if (name.compare(name.size() - 4, 4, ".dat") != 0) return false;
    return name.find('_', prefix.size()) < name.size() - 4;
}

}  // namespace

// With the values in the header's example (10 numbers, block 3, id 15) this gives
// "6-10-3_0015.dat". The widths are minimums, so an id such as 2100000000 is written in full.
std::string SystemFileName(const std::string& dataDir, int nums, int olap, int id) {
    return JoinPath(SystemsDir(dataDir),
                    fmt::format("{}-{:02d}-{}_{:04d}.dat", BallsInDraw, nums, olap, id));
}

std::string SystemFilePattern(const std::string& dataDir, int n) {
    // A wildcard text for display; SystemFilesFor does its own matching through MatchesPattern
    // instead.
    return JoinPath(SystemsDir(dataDir), fmt::format("{}-{:02d}-*_*.dat", BallsInDraw, n));
}

// Takes at most six words, so anything after the sixth is ignored. Tab is not a separator, so tabs
// split nothing and are only trimmed from the ends of each word along with CR and LF. For example
// "1,2,3,4,5,6\r" gives 1 to 6, while "1 2 3 4 5" throws. Ranges are not checked here;
// LoadSystemFor checks them against the count of numbers.
std::array<int, 6> ParseSystemLine(const std::string& line) {
    std::array<int, 6> positions{};
    size_t count = 0, pos = 0;
    while (count < positions.size()) {
        pos = line.find_first_not_of(kSeparators, pos);
        if (pos == std::string::npos) break;
        // find_first_of returns npos for the last word; min turns that into the line's length.
        const size_t end = std::min(line.find_first_of(kSeparators, pos), line.size());
        std::string word = line.substr(pos, end - pos);
        word.erase(0, word.find_first_not_of("\t\r\n"));
        word.erase(word.find_last_not_of("\t\r\n") + 1);
        int32_t v = 0;
        if (!TryStrToInt(word, v)) throw Error(fmt::format(MsgNotAnInteger, word));
        positions[count++] = v;
        pos = end;
    }
    if (count < positions.size())
        throw Error(fmt::format("В строке \"{}\" меньше шести позиций", line));
    return positions;
}

int64_t SystemFileId(const std::string& name) {
    // The last underscore is used, so underscores earlier in the name do not matter. The size test
    // requires at least one character between '_' and ".dat".
    const size_t under = name.rfind('_');
    if (under == std::string::npos || name.size() < under + 6 ||
        name.compare(name.size() - 4, 4, ".dat") != 0)
        return -1;
    const std::string digits = name.substr(under + 1, name.size() - 4 - under - 1);
    // Allowing at most ten digits keeps stoll within range: the largest possible value,
    // 9999999999, fits in int64 even though it exceeds int32.
    if (digits.empty() || digits.size() > 10 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoll(digits);
}

std::vector<std::string> SystemFilesFor(const std::string& dataDir, int n) {
    const std::string prefix = fmt::format("{}-{:02d}-", BallsInDraw, n);
    std::vector<std::string> found;
    std::error_code ec;
    // The error_code overload yields no entries when the folder is missing or unreadable, so the
    // result is then empty rather than an exception.
    for (const auto& entry : std::filesystem::directory_iterator(SystemsDir(dataDir), ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && MatchesPattern(name, prefix)) found.push_back(name);
    }
    // Name order, so the default does not depend on the folder's order.
    std::sort(found.begin(), found.end());
    return found;
}

int32_t NextMadeSystemId(const std::string& dataDir) {
    // Every file in the folder is scanned, whatever count it belongs to, so made ids stay unique
    // across counts. Names of another form give -1, and shipped or catalogue ids sit below
    // MadeSystemIdFirst, so neither kind moves next. For example files with ids 2100000000 and
    // 2100000004 give 2100000005.
    int64_t next = MadeSystemIdFirst;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(SystemsDir(dataDir), ec)) {
        const int64_t id = SystemFileId(entry.path().filename().string());
        if (id >= next) next = id + 1;
    }
    // A ten-digit id in a file name can push next beyond 32 bits; this refuses instead of letting
    // the cast wrap.
    if (next > INT32_MAX) throw Error("Номера для новых систем исчерпаны");
    return static_cast<int32_t>(next);
}

std::string SaveMadeSystem(const std::string& dataDir, int nums, int olap,
                           const std::string& text) {
    std::error_code ec;
    // create_directories reports no error when the folder already exists, so ec is set only by a
    // real failure.
    std::filesystem::create_directories(SystemsDir(dataDir), ec);
    if (ec) throw Error(ec.message());
    const std::string path = SystemFileName(dataDir, nums, olap, NextMadeSystemId(dataDir));
    // The text is stored in Windows-1251, the encoding LoadSystemFor converts from when it reads
    // the file back.
    WriteFileAtomic(path, Utf8ToCp1251(text));
    return path;
}

std::string ShippedSystemsDir(const std::string& exeDir) {
    std::error_code ec;
    // For example exeDir "/usr/bin" gives "/usr/share/tessara/systems"; an empty string means the
    // caller has no starter set to install.
    const std::filesystem::path dir =
        std::filesystem::path(exeDir).parent_path() / "share" / "tessara" / "systems";
    return std::filesystem::is_directory(dir, ec) ? dir.string() : std::string();
}

void InstallShippedSystems(const std::string& dataDir, const std::string& shippedDir) {
    std::error_code ec;
    // The copy happens only while the systems folder does not exist at all; once it exists,
    // whatever the user removed is not brought back. exists also answers false on an error, in
    // which case the folder is attempted anyway.
    if (shippedDir.empty() || std::filesystem::exists(SystemsDir(dataDir), ec)) return;
    std::filesystem::create_directories(SystemsDir(dataDir), ec);
    if (ec) return;
    for (const auto& entry : std::filesystem::directory_iterator(shippedDir, ec)) {
        // is_regular_file follows symbolic links, so the separate is_symlink test is what keeps
        // links out. IsLocalSystemId admits every id from ShippedSystemIdFirst upward, made ids
        // included.
        const std::string name = entry.path().filename().string();
        // Only plain system files of the starter set's ids.
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec) ||
            !IsLocalSystemId(SystemFileId(name)))
            continue;
        // Each copy has its own error code, so one failed file does not stop the others, and
        // skip_existing leaves any file already there untouched.
        std::error_code copy;
        std::filesystem::copy_file(entry.path(), JoinPath(SystemsDir(dataDir), name),
                                   std::filesystem::copy_options::skip_existing, copy);
    }
}

bool LoadSystemFor(Host& host, const std::string& dataDir, const std::vector<uint8_t>& numbers,
                   std::vector<TCombination>& combinations, std::string& fileOrMessage,
                   const std::string& chosen) {
    combinations.clear();
    const int n = static_cast<int>(numbers.size());
    const std::vector<std::string> found = SystemFilesFor(dataDir, n);
    if (found.empty()) {
        fileOrMessage = fmt::format(kMsgNoSystem, n);
        host.ShowError(fileOrMessage + kMsgNoSystemHint);
        return false;
    }
    // chosen must equal one of the listed names exactly; anything else, including a name stored
    // for a file that is gone, falls back to the first name in sort order.
    const bool take =
        !chosen.empty() && std::find(found.begin(), found.end(), chosen) != found.end();
    fileOrMessage = JoinPath(SystemsDir(dataDir), take ? chosen : found.front());
    try {
        // The file is read as Windows-1251 bytes and converted to UTF-8 before it is split into
        // lines.
        for (const std::string& raw : SplitLines(Cp1251ToUtf8(ReadFileBytes(fileOrMessage)))) {
            // A blank line (the end of a hand-edited file) holds no combination.
            if (raw.find_first_not_of(" \t") == std::string::npos) continue;
            const std::array<int, 6> p = ParseSystemLine(raw);
            TCombination c{};
            for (size_t i = 0; i < p.size(); ++i) {
                // Positions are 1-based indexes into numbers. For example with n = 10, the line "1
                // 2 3 4 5 10" takes numbers[0] to numbers[4] and numbers[9]. A 0 or an 11 is
                // refused, and so is a position repeated within the line.
                if (p[i] < 1 || p[i] > n)
                    throw Error(fmt::format("Позиция {} вне списка из {} чисел", p[i], n));
                // A stake of one number twice is no combination.
                for (size_t j = 0; j < i; ++j)
                    if (p[j] == p[i])
                        throw Error(
                            fmt::format("Позиция {} повторяется в строке \"{}\"", p[i], raw));
                c.n[i] = numbers[static_cast<size_t>(p[i] - 1)];
            }
            combinations.push_back(c);
        }
        // A file holding only blank lines is refused, so a successful load always returns at least
        // one combination.
        if (combinations.empty()) throw Error("Файл системы не содержит комбинаций");
    } catch (const std::exception& e) {
        // Any partly read combinations are dropped, so the caller sees either the whole system or
        // nothing. On this path fileOrMessage still holds the file's path.
        combinations.clear();
        host.ShowError(kMsgLoadError + fmt::format("{}\r\rИмя файла: {}", e.what(), fileOrMessage));
        return false;
    }
    return true;
}

namespace {

// Colex rank of a sorted combination of 1-based numbers.
uint32_t CombRank(TCombination c) {
    // Sorting a copy first, so the rank does not depend on the order of the numbers. The rank is
    // the sum of C(c_i − 1, i + 1) over positions 0 to 5. For example {1,2,3,4,5,6} gives 0 and
    // {1,2,3,4,5,7} gives C(6,6) = 1, which makes ranks dense from 0 for numbers from 1 up.
    std::sort(std::begin(c.n), std::end(c.n));
    // After step i the running value is C(n − k + i, i), so each division is exact. When k > n the
    // result is 0, and that also covers a number 0, where n is −1.
    auto binom = [](int n, int k) -> uint32_t {
        if (k > n) return 0;
        uint64_t r = 1;
        for (int i = 1; i <= k; ++i)
            r = r * static_cast<uint64_t>(n - k + i) / static_cast<uint64_t>(i);
        return static_cast<uint32_t>(r);
    };
    uint32_t rank = 0;
    for (int i = 0; i < BallsInDraw; ++i) rank += binom(c.n[i] - 1, i + 1);
    return rank;
}

}  // namespace

std::vector<TCombination> SystemGameCombinations(const std::vector<TCombination>& system,
                                                 const TCombination* list, int64_t count,
                                                 bool inListOnly) {
    std::vector<bool> inList;
    if (inListOnly) {
        // One flag per possible combination, indexed by rank, so each test is a single lookup.
        // Ranks outside the bitmap are ignored when marking and count as absent when testing.
        inList.assign(Binomial(MaxNumber, BallsInDraw), false);
        for (int64_t i = 0; i < count; ++i) {
            const uint32_t r = CombRank(list[i]);
            if (r < inList.size()) inList[r] = true;
        }
    }
    std::vector<TCombination> out;
    for (TCombination c : system) {
        // Each combination is sorted before it is kept, so stakes come out sorted in every mode
        // and not only in the filtered one.
        std::sort(std::begin(c.n), std::end(c.n));
        if (inListOnly) {
            const uint32_t r = CombRank(c);
            if (r >= inList.size() || !inList[r]) continue;
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace tessara
