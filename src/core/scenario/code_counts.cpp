/*
 * Codes each combination of a list by a one-value statistic, counts the codes per filtering slice
 * and, on request, which numbers each code's combinations hold, so that a loop can judge any set
 * of alive codes from counts alone. Count picks a column through ColumnFor (one kept under a key,
 * or the parent's column when the list is that parent less a few positions), then subtracts the
 * removed positions into counts_ and numbers_. Total and DistinctNumbers read those, Apply writes
 * the kept combinations using the slice counts that Fill recorded, and AliveInParent gives the
 * same result as bits over the parent. Count must come first: column_ points into kept_ or own_.
 */
#include "scenario/code_counts.h"

#include <algorithm>
#include <bit>

#include "base/thread_pool.h"
#include "stats/custom_stat.h"
#include "stats/parallel_filter.h"
#include "stats/value_columns.h"

namespace tessara {

namespace {

// The filtering threads for n items; short lists stay on this thread.
template <typename Part>
int RunSlices(int64_t n, Part part, int64_t minimum = TESSARA_FILTER_THREADS_MINIMUM) {
    // Lists shorter than minimum run as one slice; the slices chosen here become Slices, which
    // Apply later follows.
    return tessara::RunSlices(n, n < minimum ? 1 : FilterThreads(), part);
}

// The numbers of a combination are 1..MaxNumber (lists are checked when
// they are read), counted in 64 places per code.
constexpr int kNumberPlaces = 64;

}  // namespace

void TCodeCounts::Fill(TColumn& c, const TCustomStat& stat, int method,
                       const TValueColumns& columns) {
    const auto k = static_cast<size_t>(stat.CodeCount());
    // Codes 0..255 fit a byte: k = 256 is stored in Narrow, k = 257 needs Wide.
    const bool narrow = k <= 256;
    const auto n = static_cast<size_t>(c.Count);
    if (narrow) {
        // The other vector is emptied because Code, AliveInParent and Apply tell the width by
        // whether Narrow is empty; the kept one only grows, so a buffer from an earlier fill is
        // reused.
        c.Wide = {};
        if (c.Narrow.size() < n) c.Narrow.resize(n);
    } else {
        c.Narrow = {};
        if (c.Wide.size() < n) c.Wide.resize(n);
    }
    const int threads = FilterThreads();
    // One count array per possible thread, so slices never write the same counter; they are merged
    // after the run.
    std::vector<std::vector<int64_t>> counts(static_cast<size_t>(threads),
                                             std::vector<int64_t>(k, 0));
    const TCombination* src = c.Data;
    // Each slice records its bounds so that Apply can place the output of the same slices.
    c.Slices.assign(static_cast<size_t>(threads), {0, 0});
    const int used = RunSlices(c.Count, [&](int t, int64_t b, int64_t e) {
        c.Slices[static_cast<size_t>(t)] = {b, e};
        int64_t* count = counts[static_cast<size_t>(t)].data();
        constexpr int64_t kBlock = 4096;
        uint16_t block[kBlock];
        for (int64_t i = b; i < e; i += kBlock) {
            const int64_t len = std::min(kBlock, e - i);
            // Narrow codes are produced into a stack block and then narrowed; wide codes are
            // written straight into Wide at their positions.
            uint16_t* codes = narrow ? block : c.Wide.data() + i;
            columns.Codes(method, stat, src + i, len, codes);
            for (int64_t j = 0; j < len; ++j) ++count[codes[j]];
            if (narrow)
                for (int64_t j = 0; j < len; ++j)
                    c.Narrow[static_cast<size_t>(i + j)] = static_cast<uint8_t>(codes[j]);
        }
    });
    c.Counts.assign(k, 0);
    // Only the first used arrays were written, so only those are summed.
    for (int t = 0; t < used; ++t)
        for (size_t v = 0; v < k; ++v) c.Counts[v] += counts[static_cast<size_t>(t)][v];
    // The per-slice counts are kept because Apply needs each slice's kept count to know where its
    // output starts.
    counts.resize(static_cast<size_t>(used));
    c.SliceCounts = std::move(counts);
    c.Slices.resize(static_cast<size_t>(used));
    c.Method = method;
    // Numbers belong to an earlier fill now, so FillNumbers must run again when numbers are asked
    // for.
    c.HasNumbers = false;
}

// Builds a table of 64 places per code, counting how often each number occurs among that code's
// combinations; for example code 3 and number 17 land at 3 * 64 + 17 = 209.
void TCodeCounts::FillNumbers(TColumn& c, int codes) {
    const size_t size = static_cast<size_t>(codes) * kNumberPlaces;
    const int threads = FilterThreads();
    std::vector<std::vector<int32_t>> parts(static_cast<size_t>(threads),
                                            std::vector<int32_t>(size, 0));
    const TCombination* src = c.Data;
    const int used = RunSlices(c.Count, [&](int t, int64_t b, int64_t e) {
        int32_t* n = parts[static_cast<size_t>(t)].data();
        for (int64_t i = b; i < e; ++i) {
            int32_t* row = n + static_cast<size_t>(c.Code(i)) * kNumberPlaces;
            for (uint8_t x : src[i].n) ++row[x & (kNumberPlaces - 1)];
        }
    });
    c.Numbers.assign(size, 0);
    for (int t = 0; t < used; ++t)
        for (size_t i = 0; i < size; ++i) c.Numbers[i] += parts[static_cast<size_t>(t)][i];
    c.HasNumbers = true;
}

TCodeCounts::TColumn& TCodeCounts::ColumnFor(const TCombination* data, int64_t count,
                                             const TCustomStat& stat, int method,
                                             const TValueColumns& columns, uint64_t key) {
    // Key 0 means the list is not kept: own_ is recounted on every call.
    TColumn* slot = &own_;
    if (key != 0) {
        // A key names one list for good (see NewListKey).
        for (TColumn& c : kept_)
            if (c.Key == key && c.Method == method) {
                // A hit with the same key and method is reused without a pass; only Data is
                // refreshed, and Used marks it as the most recent.
                c.Used = ++clock_;
                c.Data = data;
                return c;
            }
        // On a miss the least recently used of the kept slots is overwritten.
        slot = &kept_[0];
        for (TColumn& c : kept_)
            if (c.Used < slot->Used) slot = &c;
    }
    // The key is cleared during Fill, so a Fill that throws leaves no slot answering to the old or
    // the new key.
    slot->Key = 0;
    slot->Data = data;
    slot->Count = count;
    Fill(*slot, stat, method, columns);
    slot->Key = key;
    slot->Used = ++clock_;
    return *slot;
}

void TCodeCounts::Count(const TCombList& list, const TCustomStat& stat, int method,
                        const TValueColumns& columns, bool numbers, const TStepSource& source) {
    const int k = stat.CodeCount();
    // When the list is found to be the parent less some positions (listed in removed_), the
    // parent's column is used and the difference is subtracted below.
    if (source.Key != 0 && FindRemovedFromParent(list.Data(), list.Count(), source, removed_)) {
        column_ = &ColumnFor(source.ParentData, source.ParentCount, stat, method, columns,
                             source.ParentKey);
    } else {
        removed_.clear();
        column_ = &ColumnFor(list.Data(), list.Count(), stat, method, columns, source.Key);
    }
    // Numbers are counted lazily, once per column, and only when a stop rule needs them.
    if (numbers && !column_->HasNumbers) FillNumbers(*column_, k);
    // The counts of the list: those of the column less what it lacks.
    counts_ = column_->Counts;
    // For example, if the column holds 10 combinations of code 2 and two removed positions have
    // code 2, counts_ shows 8.
    for (int64_t r : removed_) --counts_[column_->Code(r)];
    numbers_.assign(numbers ? static_cast<size_t>(k) : 0, TNumberMask{});
    if (!numbers) return;
    // Works on a copy so the kept column still describes the whole parent.
    std::vector<int32_t> held = column_->Numbers;
    for (int64_t r : removed_) {
        int32_t* row = held.data() + static_cast<size_t>(column_->Code(r)) * kNumberPlaces;
        for (uint8_t x : column_->Data[r].n) --row[x & (kNumberPlaces - 1)];
    }
    for (size_t v = 0; v < static_cast<size_t>(k); ++v)
        for (int x = 0; x < kNumberPlaces; ++x)
            if (held[v * kNumberPlaces + static_cast<size_t>(x)] > 0)
                numbers_[v][static_cast<size_t>(x >> 6)] |= uint64_t{1} << (x & 63);
}

bool TCodeCounts::AliveInParent(const TAlive& alive, TStepSource& parent,
                                std::vector<uint64_t>& bits) const {
    // Only a column kept under a key can be named as a parent by a later filter.
    if (!column_ || column_->Key == 0) return false;
    const TColumn& c = *column_;
    parent = {0, c.Data, c.Count, c.Key, nullptr};
    // One bit per position, rounded up: 130 combinations need 3 words.
    const int64_t words = (c.Count + 63) / 64;
    bits.resize(static_cast<size_t>(words));
    const uint8_t* keep = alive.data();
    uint64_t* out = bits.data();
    // Word by word: the slices never share one.
    RunSlices(
        words,
        [&](int, int64_t b, int64_t e) {
            for (int64_t w = b; w < e; ++w) {
                const int64_t first = w * 64;
                // The last word may be partial: with 130 combinations, word 2 starts at 128 and
                // covers 2 positions.
                const int len = static_cast<int>(std::min<int64_t>(64, c.Count - first));
                uint64_t word = 0;
                if (c.Narrow.empty())
                    for (int j = 0; j < len; ++j)
                        word |= uint64_t{keep[c.Wide[static_cast<size_t>(first + j)]]} << j;
                else
                    for (int j = 0; j < len; ++j)
                        word |= uint64_t{keep[c.Narrow[static_cast<size_t>(first + j)]]} << j;
                out[w] = word;
            }
        },
        TESSARA_FILTER_THREADS_MINIMUM / 64);
    // Removed positions are cleared so the bits describe the list itself, not the whole parent.
    for (int64_t r : removed_) bits[static_cast<size_t>(r / 64)] &= ~(uint64_t{1} << (r % 64));
    return true;
}

int64_t TCodeCounts::Total(const TAlive& alive) const {
    int64_t total = 0;
    for (size_t v = 0; v < counts_.size(); ++v) total += alive[v] ? counts_[v] : 0;
    return total;
}

int TCodeCounts::DistinctNumbers(const TAlive& alive, int limit) const {
    TNumberMask all{};
    for (size_t v = 0; v < numbers_.size(); ++v)
        if (alive[v] && counts_[v] > 0)
            for (size_t w = 0; w < 4; ++w) all[w] |= numbers_[v][w];
    int n = 0;
    for (uint64_t w : all) n += std::popcount(w);
    return std::min(n, limit);
}

namespace {

// The combinations of src whose code is kept, less those at the positions
// removed (sorted), into dst in order.
// The combinations of one slice [b, e) of src whose code is kept, less
// those at the positions removed (sorted), into dst; expected: how many
// that is. few: few are kept, and a branch copies them; otherwise every
// combination is written to the next free place, which advances only for
// those kept, up to the last one expected (the place after it belongs to
// the next slice).
template <typename Code>
void ApplySlice(const TCombination* src, int64_t b, int64_t e, const Code* codes,
                const uint8_t* keep, const std::vector<int64_t>& removed, bool few,
                int64_t expected, TCombination* dst) {
    // r starts at the first removed position not before b, which the sorted order of removed
    // allows.
    auto r = std::lower_bound(removed.begin(), removed.end(), b);
    int64_t kept = 0;
    for (int64_t i = b; i < e && kept < expected;) {
        // The run goes up to the next removed position inside the slice, or to e.
        const int64_t stop = r != removed.end() && *r < e ? *r : e;
        if (few) {
            for (; i < stop; ++i)
                if (keep[codes[i]]) dst[kept++] = src[i];
        }
        // Branch-free copy: each combination is written and kept advances only when its code is
        // alive; stopping at expected keeps it from writing into the first place of the next
        // slice.
        for (; i < stop && kept < expected; ++i) {
            dst[kept] = src[i];
            kept += keep[codes[i]];
        }
        // Steps over the removed position and moves to the next one.
        if (i == stop && stop < e) {
            ++i;  // removed
            ++r;
        }
    }
}

}  // namespace

int64_t TCodeCounts::Apply(TCombination* dst, const TAlive& alive) {
    const TColumn& c = *column_;
    const uint8_t* keep = alive.data();
    // Where each slice's combinations go, from the counts of the slices
    // that the codes were counted in.
    const size_t slices = c.Slices.size();
    // at[t] is where slice t starts in dst; kept counts of 5 and 7 for two slices give at = {0, 5,
    // 12}.
    std::vector<int64_t> at(slices + 1, 0);
    for (size_t t = 0; t < slices; ++t) {
        int64_t kept = 0;
        const std::vector<int64_t>& counts = c.SliceCounts[t];
        for (size_t v = 0; v < counts.size(); ++v) kept += keep[v] ? counts[v] : 0;
        at[t + 1] = at[t] + kept;
    }
    for (int64_t r : removed_) {
        // A removed combination whose code is dead was never counted as kept, so nothing changes.
        if (!keep[c.Code(r)]) continue;
        // The slice that holds r, and every one after it, keeps one less.
        size_t t = 0;
        while (t < slices && c.Slices[t].second <= r) ++t;
        // The removed combination was counted as kept in slice t, so slice t shrinks by one and
        // every later start moves back by one.
        for (size_t k = t + 1; k <= slices; ++k) --at[k];
    }
    const int64_t total = at.back();
    // Under one in eight kept, the branching copy is used in place of writing every combination.
    const bool few = total * 8 < c.Count;
    TThreadPool::Shared().ForEach(static_cast<int>(slices), [&](int slice) {
        const auto t = static_cast<size_t>(slice);
        const auto [b, e] = c.Slices[t];
        // Slices with no range are skipped.
        if (b >= e) return;
        TCombination* out = dst + at[t];
        const int64_t expected = at[t + 1] - at[t];
        if (c.Narrow.empty())
            ApplySlice(c.Data, b, e, c.Wide.data(), keep, removed_, few, expected, out);
        else
            ApplySlice(c.Data, b, e, c.Narrow.data(), keep, removed_, few, expected, out);
    });
    return total;
}

void TCodeCounts::Clear() {
    // Kept columns are reset too, so any later Count recounts.
    for (TColumn& c : kept_) c = TColumn{};
    own_ = TColumn{};
    column_ = nullptr;
    removed_ = {};
    counts_ = {};
    numbers_ = {};
}

}  // namespace tessara
