/*
 * Counts how often each value of a statistic occurs over the full set of combinations, one file
 * per method. WithFullList swaps the generated full list in through the undo copy and restores it
 * afterwards. CountPrefetch counts either once per code or per combination, and TValueCounts sums
 * and sorts the counts. PrefetchBytes writes little-endian records followed by a trailer holding
 * the least and greatest count. OpenPrefetch reads a file back through ParsePrefetchBytes and
 * rebuilds it when missing or rejected. BuildPrefetchFiles builds many files from one full list.
 */
#include "stats/prefetch.h"

#include <fmt/format.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "base/platform.h"
#include "combs/working_list.h"
#include "model/error.h"
#include "model/files.h"
#include "model/format.h"
#include "stats/custom_stat.h"
#include "stats/parallel_filter.h"
#include "stats/stat_list.h"
#include "stats/stat_source.h"

namespace tessara {

namespace {

// Each record is four 16-bit key words and one 32-bit count; the trailer takes the same size.
constexpr size_t kRecordSize = 12;

// The first word goes into the top bits, so ordering these integers orders keys word by word from
// w[0]. KeyFromBits undoes this.
uint64_t KeyBits(const StatKey& k) {
    return static_cast<uint64_t>(k.w[0]) << 48 | static_cast<uint64_t>(k.w[1]) << 32 |
           static_cast<uint64_t>(k.w[2]) << 16 | k.w[3];
}

StatKey KeyFromBits(uint64_t b) {
    return MakeKey(static_cast<uint16_t>(b >> 48), static_cast<uint16_t>(b >> 32),
                   static_cast<uint16_t>(b >> 16), static_cast<uint16_t>(b));
}

// Values are written low byte first whatever the host's byte order, and the Get functions read
// them back the same way.
void PutU16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void PutI32(std::string& s, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) s += static_cast<char>((u >> (8 * i)) & 0xFF);
}
uint16_t GetU16(const char* p) {
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
}
int32_t GetI32(const char* p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(p[i])) << (8 * i);
    return static_cast<int32_t>(u);
}

// Example: "a/b.dfc" gives "b.dfc"; a path without '/' is returned whole.
std::string BaseFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string PrefetchBytes(const TPrefetchData& data) {
    std::string s;
    s.reserve((data.Records.size() + 1) * kRecordSize);
    for (const TPrefetchRecord& r : data.Records) {
        for (uint16_t w : r.Key.w) PutU16(s, w);
        PutI32(s, r.Count);
    }
    PutI32(s, data.MinCount);
    PutI32(s, data.MaxCount);
    // The trailer's third field is written as 0 and never read back.
    PutI32(s, 0);
    return s;
}

bool ParsePrefetchBytes(const std::string& bytes, TPrefetchData& data) {
    if (bytes.size() < kRecordSize || bytes.size() % kRecordSize != 0) return false;
    // After a false return, data may hold the records read so far.
    data = {};
    const size_t trailer = bytes.size() - kRecordSize;
    for (size_t pos = 0; pos < trailer; pos += kRecordSize) {
        const char* p = bytes.data() + pos;
        data.Records.push_back(
            {MakeKey(GetU16(p), GetU16(p + 2), GetU16(p + 4), GetU16(p + 6)), GetI32(p + 8)});
    }
    data.MinCount = GetI32(bytes.data() + trailer);
    data.MaxCount = GetI32(bytes.data() + trailer + 4);
    // The counts are what the full set of combinations gives: never negative,
    // never past a few dozen values per combination, and the trailer holds
    // their least and greatest. Anything else is a damaged file.
    constexpr int64_t kMaxCount = int64_t{5245786} * 64;
    // The values stand in ascending order, each once, and some value
    // occurs: a file of zeros is no count of anything.
    int32_t least = data.Records.empty() ? 0 : INT32_MAX, most = 0;
    for (size_t i = 0; i < data.Records.size(); ++i) {
        const TPrefetchRecord& r = data.Records[i];
        if (r.Count < 0 || r.Count > kMaxCount) return false;
        // Keys must strictly ascend in KeyBits order, which also rules out duplicates;
        // TValueCounts::Data writes them in that order.
        if (i > 0 && !(KeyBits(data.Records[i - 1].Key) < KeyBits(r.Key))) return false;
        least = std::min(least, r.Count);
        most = std::max(most, r.Count);
    }
    if (!data.Records.empty() && most == 0) return false;
    return data.MinCount == least && data.MaxCount == most;
}

std::string PrefetchFileName(const TStatSource& ws, int method) {
    return ws.PathOf(
        fmt::format("Prefetchs/{}_{}.dfc", ProgramName, ws.Stats().Items(method).Code()));
}

namespace {

// The counts of the values, those whose key is a single word in a table and
// the rest in a map.
struct TValueCounts {
    // Keys whose last three words are zero are counted here, indexed by the first word. Seen marks
    // which of them occurred, so a key whose summed count is zero still gets a record.
    std::vector<int64_t> Dense = std::vector<int64_t>(65536, 0);
    std::vector<uint8_t> Seen = std::vector<uint8_t>(65536, 0);
    std::unordered_map<uint64_t, int64_t> Sparse;

    void Add(const TStatDrawArray& values, int64_t times) {
        for (const TStatDraw& v : values) {
            if (v.Key.w[1] == 0 && v.Key.w[2] == 0 && v.Key.w[3] == 0) {
                // times is how many combinations share these values; it is 1 when counting each
                // combination.
                Dense[v.Key.w[0]] += v.Count * times;
                Seen[v.Key.w[0]] = 1;
            } else {
                Sparse[KeyBits(v.Key)] += v.Count * times;
            }
        }
    }
    void Add(const TValueCounts& o) {
        for (size_t w = 0; w < Dense.size(); ++w) {
            Dense[w] += o.Dense[w];
            Seen[w] |= o.Seen[w];
        }
        for (const auto& [bits, count] : o.Sparse) Sparse[bits] += count;
    }
    TPrefetchData Data() const {
        std::vector<std::pair<uint64_t, int64_t>> all(Sparse.begin(), Sparse.end());
        for (uint32_t w = 0; w < 65536; ++w)
            if (Seen[w]) all.emplace_back(static_cast<uint64_t>(w) << 48, Dense[w]);
        std::sort(all.begin(), all.end());
        TPrefetchData data;
        data.MinCount = all.empty() ? 0 : INT32_MAX;
        data.Records.reserve(all.size());
        for (const auto& [bits, count] : all) {
            // Counts are narrowed to 32 bits for the file.
            const auto c = static_cast<int32_t>(count);
            data.Records.push_back({KeyFromBits(bits), c});
            data.MinCount = std::min(data.MinCount, c);
            data.MaxCount = std::max(data.MaxCount, c);
        }
        return data;
    }
};

// Statistics with codes: every combination of one code has the values of
// the first of them, so the values are counted once per code and multiplied.
TPrefetchData CountByCodes(const TStatList& list, int method, const TCombination* combs,
                           int64_t n) {
    auto stat = list.CreateStat(method);
    const auto k = static_cast<size_t>(stat->CodeCount());
    // Lists under 65536 stay on one thread. Each thread writes only its own count and first tables
    // of k entries.
    const int threads = n < (1 << 16) ? 1 : FilterThreads();
    std::vector<std::vector<int64_t>> counts(static_cast<size_t>(threads),
                                             std::vector<int64_t>(k, 0));
    std::vector<std::vector<int64_t>> firsts(static_cast<size_t>(threads),
                                             std::vector<int64_t>(k, -1));
    RunSlices(n, threads, [&](int t, int64_t b, int64_t e) {
        int64_t* count = counts[static_cast<size_t>(t)].data();
        int64_t* first = firsts[static_cast<size_t>(t)].data();
        constexpr int64_t kBlock = 4096;
        // Codes are fetched 4096 at a time into a stack buffer. Each code must be below CodeCount,
        // since it indexes count and first directly.
        uint16_t codes[kBlock];
        for (int64_t i = b; i < e; i += kBlock) {
            const int64_t len = std::min(kBlock, e - i);
            stat->CombCodes(combs + i, len, codes);
            for (int64_t j = 0; j < len; ++j) {
                if (first[codes[j]] < 0) first[codes[j]] = i + j;
                ++count[codes[j]];
            }
        }
    });
    TValueCounts total;
    TStatDrawArray values;
    for (size_t code = 0; code < k; ++code) {
        int64_t count = 0, first = -1;
        for (int t = 0; t < threads; ++t) {
            count += counts[static_cast<size_t>(t)][code];
            const int64_t f = firsts[static_cast<size_t>(t)][code];
            // Slice t covers lower indexes than slice t+1, so the lowest-numbered thread that saw
            // a code holds its earliest index overall.
            if (f >= 0 && first < 0) first = f;
        }
        if (count == 0) continue;
        values.clear();
        // One combination stands for its whole code. Example: if 1,000 combinations share a code
        // whose first yields value 5 with count 2, value 5 gains 2,000.
        stat->AddCombValues(combs[first], values);
        total.Add(values, count);
    }
    return total.Data();
}

// The rest: the values of every combination, a slice on each thread with
// an instance of its own.
TPrefetchData CountByCombinations(const TStatList& list, int method, const TCombination* combs,
                                  int64_t n) {
    // Each thread gets its own statistic instance and counts, and counts[0] absorbs the rest
    // afterwards.
    const int threads = n < (1 << 16) ? 1 : FilterThreads();
    std::vector<std::unique_ptr<TCustomStat>> stats;
    for (int t = 0; t < threads; ++t) stats.push_back(list.CreateStat(method));
    std::vector<TValueCounts> counts(static_cast<size_t>(threads));
    RunSlices(n, threads, [&](int t, int64_t b, int64_t e) {
        TCustomStat& stat = *stats[static_cast<size_t>(t)];
        TValueCounts& c = counts[static_cast<size_t>(t)];
        TStatDrawArray values;
        for (int64_t i = b; i < e; ++i) {
            values.clear();
            stat.AddCombValues(combs[i], values);
            c.Add(values, 1);
        }
    });
    for (int t = 1; t < threads; ++t) counts[0].Add(counts[static_cast<size_t>(t)]);
    return counts[0].Data();
}

// Builds the file of a method from the full list at hand.
void WritePrefetch(const TStatSource& source, int method, const TCombList& full) {
    const std::string path = PrefetchFileName(source, method);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFileAtomic(
        path, PrefetchBytes(CountPrefetch(source.Stats(), method, full.Data(), full.Count())));
}

void ShowBuildError(const TStatSource& source, int method, const std::exception& e) {
    // The save is atomic: a sound older file stays until a whole new one
    // replaces it.
    const std::string path = PrefetchFileName(source, method);
    source.GetHost().ShowError(fmt::format(
        "Ошибка создания файла данных для полного набора вариантов!\r\rИмя файла: {}\r\r{}", path,
        e.what()));
}

// Runs build() with the full list in the working list, which passes through
// the undo copy and comes back whatever happens.
template <typename Build>
bool WithFullList(TWorkingList& list, Build build) {
    // The current list goes to the undo copy before Generate replaces it with the full set. The
    // restore runs after success and after failure alike.
    list.MakeUndoCopy(false);
    try {
        list.Generate(false, TCombsGenerateParams{});
        const bool ok = build(list.Combs());
        list.RestoreUndoCopy(false);
        return ok;
    } catch (...) {
        // A std::exception thrown by this restore is dropped, so the original exception is the one
        // rethrown.
        try {
            list.RestoreUndoCopy(false);
        } catch (const std::exception&) {
        }
        throw;
    }
}

}  // namespace

TPrefetchData CountPrefetch(const TStatList& list, int method, const TCombination* combs, int64_t n,
                            bool byCodes) {
    // A throwaway instance is made only to ask whether codes hold the values. Counting by codes
    // needs both that and byCodes.
    if (byCodes && list.CreateStat(method)->CodeHoldsValues())
        return CountByCodes(list, method, combs, n);
    return CountByCombinations(list, method, combs, n);
}

bool BuildPrefetch(const TStatSource& source, TWorkingList& list, int method) {
    BusyGuard busy(source.GetHost(), fmt::format(StatusMakingPrefetch,
                                                 BaseFileName(PrefetchFileName(source, method))));
    try {
        return WithFullList(list, [&](const TCombList& full) {
            WritePrefetch(source, method, full);
            return true;
        });
    } catch (const std::exception& e) {
        ShowBuildError(source, method, e);
        return false;
    }
}

bool OpenPrefetch(const TStatSource& ws, int method, TPrefetchData& data) {
    const std::string path = PrefetchFileName(ws, method);
    try {
        // A missing, empty or damaged file is built anew; a damaged one is
        // named first (an empty one is what an interrupted first build
        // leaves).
        const bool present = FileExists(path);
        if (!present || !ParsePrefetchBytes(ReadFileBytes(path), data)) {
            if (present && std::filesystem::file_size(path) > 0)
                ws.GetHost().ShowMessage(MessageKind::Warning,
                                         fmt::format("Файл данных для полного набора вариантов "
                                                     "поврежден и будет создан заново.\r\r"
                                                     "Имя файла: {}",
                                                     path));
            // After a rebuild the file is parsed again; a second rejection becomes an Error and is
            // shown below.
            if (!ws.BuildPrefetch(method)) return false;
            if (!ParsePrefetchBytes(ReadFileBytes(path), data))
                throw Error("Неверный размер файла");
        }
        return true;
    } catch (const Error& e) {
        ws.GetHost().ShowError(fmt::format(
            "Ошибка открытия файла данных для полного набора вариантов!\r\rИмя файла: {}\r\r{}",
            path, e.what()));
        return false;
    }
}

void BuildPrefetchFiles(const TStatSource& source, TWorkingList& working, bool force,
                        const std::set<int>& groups, bool prefetchEnabled) {
    if (!force && !prefetchEnabled) return;
    Host& host = source.GetHost();
    BusyGuard busy(host);
    const TStatList& list = source.Stats();
    std::vector<int> wanted;
    for (int i = 0; i < list.Count(); ++i) {
        if (!list.HasNorm(i)) continue;
        const std::string path = PrefetchFileName(source, i);
        // An existing non-empty file is rebuilt only when its class's group is in groups. A
        // missing or empty file is always built for a method with a norm.
        const bool present = FileExists(path) && std::filesystem::file_size(path) > 0;
        if (present && !groups.contains(list.Items(i).Class->Group)) continue;
        wanted.push_back(i);
    }
    // One full list serves every file.
    const std::string text = StatusMakingFullSetFiles;
    const auto status = [&](int i) {
        // Example: with 40 methods, index 9 shows 25 %.
        host.ShowStatus(text +
                        FormatTemplate(" ( завершено %.0f %% )", {(i + 1) * 100.0 / list.Count()}));
    };
    size_t next = 0;
    const auto buildWanted = [&](const TCombList& full) {
        for (int i = 0; i < list.Count(); ++i) {
            status(i);
            // wanted ascends like i, so next walks it in one pass. A method that is not wanted
            // only advances the status.
            if (next >= wanted.size() || wanted[next] != i) continue;
            ++next;
            BusyGuard file(
                host, fmt::format(StatusMakingPrefetch, BaseFileName(PrefetchFileName(source, i))));
            // A failure in one file is shown, and the loop goes on to the next.
            try {
                WritePrefetch(source, i, full);
            } catch (const std::exception& e) {
                ShowBuildError(source, i, e);
            }
        }
        return true;
    };
    try {
        // With nothing to build, no full list is generated; the status still runs to 100 %.
        if (wanted.empty()) {
            for (int i = 0; i < list.Count(); ++i) status(i);
        } else {
            WithFullList(working, buildWanted);
        }
    } catch (const std::exception& e) {
        // The full list could not be made, or the working list not put back:
        // the files still wanted, or else the last one built, fail.
        if (next >= wanted.size()) next = wanted.size() - 1;
        for (; next < wanted.size(); ++next) ShowBuildError(source, wanted[next], e);
    }
    host.ShowStatus(std::string());
}

}  // namespace tessara
