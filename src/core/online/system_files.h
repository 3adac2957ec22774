#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/records.h"

namespace tessara {

class Host;

// Systems (wheels) live one per file in this folder beside the program.
inline constexpr const char* SystemsFolder = "Systems";

// Ids of systems that did not come from the catalogue. The catalogue counts
// its ids up from 1, so these sit at the top of the 32-bit range, where no
// catalogue reaches: the shipped starter set at ShippedSystemIdFirst +
// v * 100 + t * 10 + m (for "t if m" on v numbers), systems made on this
// computer from MadeSystemIdFirst upwards.
inline constexpr int32_t ShippedSystemIdFirst = 2'000'000'000;
inline constexpr int32_t MadeSystemIdFirst = 2'100'000'000;
inline bool IsLocalSystemId(int64_t id) { return id >= ShippedSystemIdFirst; }

// "6-10-3_0015.dat" in the systems folder of dataDir.
std::string SystemFileName(const std::string& dataDir, int nums, int olap, int id);
// The pattern of the files of systems over n numbers: "6-10-*_*.dat".
std::string SystemFilePattern(const std::string& dataDir, int n);

// The id in a system file's name ("6-10-3_0015.dat" gives 15); -1 when the
// name is not of that form.
int64_t SystemFileId(const std::string& name);
// The names (without folder) of the local files of systems for n numbers,
// in name order: the first is the one played unless another is chosen.
std::vector<std::string> SystemFilesFor(const std::string& dataDir, int n);
// One above the largest made id in the folder (MadeSystemIdFirst at first).
int32_t NextMadeSystemId(const std::string& dataDir);
// Writes a system's text (UTF-8, CR LF lines) as a new local file for nums
// numbers with block olap under the next made id; the folder is made when
// missing. Returns the path; throws Error.
std::string SaveMadeSystem(const std::string& dataDir, int nums, int olap, const std::string& text);

// The starter set installed with the program (PREFIX/share/tessara/systems
// beside PREFIX/bin); empty when there is none.
std::string ShippedSystemsDir(const std::string& exeDir);
// A data folder without a systems folder gets the starter set: a fresh
// installation plays systems offline, and systems the user deleted later
// stay deleted. Failures are left unsaid (the game then says what is missing).
void InstallShippedSystems(const std::string& dataDir, const std::string& shippedDir);

// Positions of one line of a system's text: the first six words, split at
// any of " *+,-./:;=\_|~". Throws Error when there are fewer than six or one
// is not an integer.
std::array<int, 6> ParseSystemLine(const std::string& line);

// The combinations of the local system for numbers.size() numbers, each
// system line's positions mapped onto the numbers (unsorted). On failure the
// host shows the message and fileOrMessage holds the short reason; on
// success it holds the file's path. chosen names the file to play among
// several for the same count (ignored when it is not there): the first in
// name order otherwise.
bool LoadSystemFor(Host& host, const std::string& dataDir, const std::vector<uint8_t>& numbers,
                   std::vector<TCombination>& combinations, std::string& fileOrMessage,
                   const std::string& chosen = {});

// The system's combinations as the system game stakes them: each sorted,
// in file order, and with inListOnly only those that are also among the
// count combinations of list.
std::vector<TCombination> SystemGameCombinations(const std::vector<TCombination>& system,
                                                 const TCombination* list, int64_t count,
                                                 bool inListOnly);

}  // namespace tessara
