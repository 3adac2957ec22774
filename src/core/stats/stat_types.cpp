/*
 * Supplies the group labels and feature letters of statistics, and the merging of the value rows
 * each statistic builds. AddStatDraw merges a row into the first row with an equal key, or appends
 * it. The indexed form finds that row through a TStatDrawIndex, which keeps the positions for one
 * list and takes in appended rows on each Find. The index starts afresh by raising a generation
 * number rather than wiping its tables. The remaining functions sort, summarize and search
 * finished row lists.
 */
#include "stats/stat_types.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "model/format.h"

namespace tessara {

namespace {

// These tables are indexed by group number 0..12; the lookups below return an empty text outside
// that range.
constexpr const char* kGroupIds[StatGroupCount] = {"num", "sum", "dif", "grp", "mtx", "sgm", "seq",
                                                   "rep", "ser", "per", "mov", "vrl", "shr"};
constexpr const char* kGroupCaptions[StatGroupCount] = {
    "Числа тиража",
    "Сумма чисел тиража",
    "Разности между числами тиража",
    "Каналы (группы чисел)",
    "Матрица тиража",
    "Сегменты матрицы тиража",
    "Последовательности чисел в одном тираже",
    "Повторяющиеся числа в нескольких тиражах",
    "Серии (цепочки) значений",
    "Периоды повторения значений",
    "Переходы (изменения) значений между тиражами",
    "Характеристическое число Варлена",
    "Методы шинковки",
};

}  // namespace

std::string FeatureLetters(TStatFeatures f) {
    std::string s;
    const std::pair<TStatFeature, const char*> letters[] = {
        {sfSorted, "S"}, {sfNorm, "N"}, {sfRefDraw, "D"}, {sfPeriod, "P"}, {sfGraph, "G"}};
    for (const auto& [bit, letter] : letters)
        if (f & bit) s += letter;
    return s;
}

const char* StatGroupId(int group) {
    return group >= 0 && group < StatGroupCount ? kGroupIds[group] : "";
}

const char* StatGroupCaption(int group) {
    return group >= 0 && group < StatGroupCount ? kGroupCaptions[group] : "";
}

std::string StatGroupDisplayText(int group) {
    if (group < 0 || group >= StatGroupCount) return "#ERROR#";
    return FormatTemplate("{ %1:s } %0:s",
                          {std::string(kGroupCaptions[group]), std::string(kGroupIds[group])});
}

namespace {

// Counts add up. The smaller nonzero depth, the more recent occurrence, is kept: depths 5 then 2
// leave 2, and 2 then 5 also leave 2, with ties going to the later row. PrevDraw is compared with
// the row before being overwritten: draws 40 then 33 give a gap of 7. A bound of zero counts as
// unset.
void MergeStatDraw(TStatDraw& r, const TStatDraw& row, bool trackPeriods) {
    r.Count += row.Count;
    if (r.Depth == 0 || (row.Depth > 0 && row.Depth <= r.Depth)) {
        r.LastDraw = row.LastDraw;
        r.Depth = row.Depth;
    }
    if (trackPeriods && row.LastDraw > 0 && r.PrevDraw > 0) {
        const int64_t d = std::llabs(static_cast<int64_t>(r.PrevDraw) - row.LastDraw);
        const auto p = static_cast<uint16_t>(d);
        if (p < r.PeriodMin || r.PeriodMin == 0) r.PeriodMin = p;
        if (p > r.PeriodMax || r.PeriodMax == 0) r.PeriodMax = p;
    }
    r.PrevDraw = row.LastDraw;
}

// A new row always starts with Norm 0, the not-computed mark, whatever the incoming row held.
void AppendStatDraw(TStatDrawArray& rows, const TStatDraw& row) {
    rows.push_back(row);
    rows.back().Norm = 0;
}

uint64_t KeyBits(const StatKey& key) {
    uint64_t b = 0;
    std::memcpy(&b, &key, sizeof b);
    return b;
}

// A word-1 key's word, or kNotWord when the key has more than word 1.
constexpr uint32_t kNotWord = 0xFFFFFFFFu;
uint32_t SingleWord(const StatKey& key) {
    return key.w[1] == 0 && key.w[2] == 0 && key.w[3] == 0 ? key.w[0] : kNotWord;
}

// mask is the table size minus one, a power of two. Folding the high half down lets the top bits
// of the product reach the slot.
size_t HashSlot(uint64_t bits, size_t mask) {
    const uint64_t h = bits * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 31)) & mask;
}

}  // namespace

// This is a linear search whose cost grows with the list; the indexed overload avoids that cost.
void AddStatDraw(TStatDrawArray& rows, const TStatDraw& row, bool trackPeriods) {
    for (TStatDraw& r : rows)
        if (r.Key == row.Key) {
            MergeStatDraw(r, row, trackPeriods);
            return;
        }
    AppendStatDraw(rows, row);
}

void AddStatDraw(TStatDrawArray& rows, const TStatDraw& row, bool trackPeriods,
                 TStatDrawIndex& index) {
    const int64_t at = index.Find(rows, row.Key);
    if (at >= 0)
        MergeStatDraw(rows[static_cast<size_t>(at)], row, trackPeriods);
    else
        AppendStatDraw(rows, row);
}

// Raising the generation makes every entry stale at once. The generation must fit the 32 high bits
// of an entry, so at 2^32 it wraps to 1 and the tables are zeroed. Zero is never a current entry,
// because generations start at 1.
void TStatDrawIndex::Clear() {
    rows_ = nullptr;
    taken_ = 0;
    hashUsed_ = 0;
    if (++generation_ < (uint64_t{1} << 32)) return;
    // Every generation used: the entries are wiped once.
    generation_ = 1;
    std::fill(direct_.begin(), direct_.end(), 0);
    std::fill(hashRows_.begin(), hashRows_.end(), 0);
}

int64_t TStatDrawIndex::Find(const TStatDrawArray& rows, const StatKey& key) {
    // Another list, or a list shorter than the rows already taken, invalidates the stored
    // positions.
    if (&rows != rows_ || rows.size() < taken_) {
        Clear();
        rows_ = &rows;
    }
    // Nothing is indexed until a list has grown past kShort rows. Once it has, every row is taken
    // in and later calls keep the index.
    if (taken_ == 0 && rows.size() <= kShort) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].Key == key) return static_cast<int64_t>(i);
        return -1;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        Take(rows);
        int64_t at = -1;
        // Words below kDirect index the table directly. kNotWord and larger words go to the hash,
        // which is probed until a free or stale slot is found.
        if (const uint32_t w = SingleWord(key); w < kDirect) {
            if (Current(direct_[w])) at = static_cast<int64_t>(direct_[w] & 0xFFFFFFFFu) - 1;
        } else {
            const uint64_t bits = KeyBits(key);
            const size_t mask = hashKeys_.size() - 1;
            for (size_t slot = HashSlot(bits, mask); Current(hashRows_[slot]);
                 slot = (slot + 1) & mask)
                if (hashKeys_[slot] == bits) {
                    at = static_cast<int64_t>(hashRows_[slot] & 0xFFFFFFFFu) - 1;
                    break;
                }
        }
        // A position past a change it could not see: it starts afresh, once.
        if (at < 0 || rows[static_cast<size_t>(at)].Key == key) return at;
        Clear();
        rows_ = &rows;
    }
    // This scan is reached only when the rebuilt index still disagrees with the rows.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Key == key) return static_cast<int64_t>(i);
    return -1;
}

// The tables are allocated on first use: 1024 direct entries and a 64-slot hash. Rows from taken_
// to the end are added, so each row is indexed once per generation.
void TStatDrawIndex::Take(const TStatDrawArray& rows) {
    if (direct_.empty()) direct_.assign(kDirect, 0);
    if (hashKeys_.empty()) {
        hashKeys_.assign(64, 0);
        hashRows_.assign(64, 0);
    }
    for (; taken_ < rows.size(); ++taken_) {
        const StatKey& key = rows[taken_].Key;
        if (const uint32_t w = SingleWord(key); w < kDirect) {
            // The first row of a key is the one merged into.
            if (!Current(direct_[w])) direct_[w] = Entry(taken_);
            continue;
        }
        Insert(KeyBits(key), taken_);
    }
}

void TStatDrawIndex::Insert(uint64_t bits, size_t position) {
    // Keeps the load at half or less. With 64 slots the 32nd key fits (32*2 = 64), but the 33rd
    // gives 66 > 64 and doubles the table first. Duplicate bits return early, keeping the first
    // row.
    if ((hashUsed_ + 1) * 2 > hashKeys_.size()) Grow();
    const size_t mask = hashKeys_.size() - 1;
    size_t slot = HashSlot(bits, mask);
    for (; Current(hashRows_[slot]); slot = (slot + 1) & mask)
        if (hashKeys_[slot] == bits) return;
    hashKeys_[slot] = bits;
    hashRows_[slot] = Entry(position);
    ++hashUsed_;
}

// Only current entries move. In the fresh tables zero marks a free slot, so probing tests entries
// for zero rather than for the generation.
void TStatDrawIndex::Grow() {
    std::vector<uint64_t> keys(hashKeys_.size() * 2, 0);
    std::vector<uint64_t> entries(hashRows_.size() * 2, 0);
    const size_t mask = keys.size() - 1;
    for (size_t i = 0; i < hashKeys_.size(); ++i) {
        if (!Current(hashRows_[i])) continue;
        size_t slot = HashSlot(hashKeys_[i], mask);
        while (entries[slot] != 0) slot = (slot + 1) & mask;
        keys[slot] = hashKeys_[i];
        entries[slot] = hashRows_[i];
    }
    hashKeys_ = std::move(keys);
    hashRows_ = std::move(entries);
}

int32_t UpdateLastValue(int32_t drawNo, const StatKey& key, TLastValueArray& list) {
    for (TLastValue& e : list)
        if (e.Key == key) {
            const int32_t d = drawNo - e.DrawNo;
            e.DrawNo = drawNo;
            return d;
        }
    list.push_back({drawNo, key});
    return -1;
}

void SortStatDraws(TStatDrawArray& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TStatDraw& a, const TStatDraw& b) { return KeyLess(a.Key, b.Key); });
}

// An empty list gives MinCount INT32_MAX, with MaxCount, MaxDepth and the total all 0. Rows with
// counts 3 and 5 give 3, 5 and a total of 8.
TStatSummary SummarizeStatDraws(const TStatDrawArray& rows) {
    TStatSummary s{std::numeric_limits<int32_t>::max(), 0, 0, 0};
    for (const TStatDraw& r : rows) {
        if (r.Count < s.MinCount) s.MinCount = r.Count;
        if (r.Count > s.MaxCount) s.MaxCount = r.Count;
        if (r.Depth > s.MaxDepth) s.MaxDepth = r.Depth;
        s.TotalCount += r.Count;
    }
    return s;
}

bool RowsHaveKey(const TStatDrawArray& rows, uint16_t w1, uint16_t w2, uint16_t w3, uint16_t w4) {
    for (const TStatDraw& r : rows)
        if (r.Key.w[0] == w1 && r.Key.w[1] == w2 && r.Key.w[2] == w3 && r.Key.w[3] == w4)
            return true;
    return false;
}

// n is 1-based, so n = 2 tests w[1]. RowsHaveByte and RowsHaveInt follow the same rule within
// their own bounds.
bool RowsHaveWord(const TStatDrawArray& rows, int n, uint16_t v) {
    if (n < 1 || n > 4) return false;
    for (const TStatDraw& r : rows)
        if (r.Key.w[n - 1] == v) return true;
    return false;
}

bool RowsHaveByte(const TStatDrawArray& rows, int n, uint8_t v) {
    if (n < 1 || n > 8) return false;
    for (const TStatDraw& r : rows)
        if (r.Key.b[n - 1] == v) return true;
    return false;
}

bool RowsHaveInt(const TStatDrawArray& rows, int n, int32_t v) {
    if (n < 1 || n > 2) return false;
    for (const TStatDraw& r : rows)
        if (r.Key.i[n - 1] == v) return true;
    return false;
}

// Tests words 1 and 3, w[0] and w[2], and ignores the other two.
bool RowsHaveWordPair(const TStatDrawArray& rows, uint16_t a, uint16_t b) {
    for (const TStatDraw& r : rows)
        if (r.Key.w[0] == a && r.Key.w[2] == b) return true;
    return false;
}

}  // namespace tessara
