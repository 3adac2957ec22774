/*
 * Lottery arithmetic for draws of six numbers out of 42, as MinSum and MaxSum fix them, plus the
 * small list, parsing and text helpers the model uses. Combinatorics in long double build the
 * match table. Membership, matching and shift helpers work on the six-byte TCombination and
 * TDrawRecord arrays, while TStakeNumbers carries up to 12 numbers with a Count that every reader
 * here clamps to 0..12. One shared Mersenne Twister serves all randomness, and integer reading
 * accepts only a sign and decimal digits within 32 bits.
 */
#include "model/game.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "model/encoding.h"
#include "model/error.h"

namespace tessara {

namespace {

// Nineteen light colours, one per number group; NumberGroupColor reuses them from group 20 on.
constexpr TColor kGroupPalette[19] = {
    {170, 255, 170}, {255, 255, 170}, {170, 255, 255}, {255, 170, 170}, {170, 170, 255},
    {255, 213, 170}, {213, 170, 255}, {212, 212, 212}, {170, 213, 255}, {255, 170, 213},
    {213, 255, 213}, {255, 255, 213}, {213, 255, 255}, {255, 213, 213}, {213, 213, 255},
    {255, 234, 213}, {234, 213, 255}, {233, 233, 233}, {213, 234, 255},
};

// Lottery numbers are 1..42; callers skip bytes outside that range.
bool InRange(uint8_t n) { return n >= 1 && n <= MaxNumber; }

// An element moves only past elements that less puts after it, so equal elements keep their order.
template <typename T, typename Less>
void InsertionSort(T* a, int n, Less less) {
    for (int i = 1; i < n; ++i) {
        T v = a[i];
        int j = i - 1;
        while (j >= 0 && less(v, a[j])) {
            a[j + 1] = a[j];
            --j;
        }
        a[j + 1] = v;
    }
}

}  // namespace

// Values below 2 give 1; long double keeps 42! (about 1.4e51) in range, though not exactly.
long double Factorial(int n) {
    long double r = 1;
    for (int i = 2; i <= n; ++i) r *= i;
    return r;
}

long double RisingProduct(long double a, int count) {
    long double r = 1;
    for (int i = 0; i < count; ++i) r *= a + i;
    return r;
}

long double FallingProduct(long double a, int count) {
    long double r = 1;
    for (int i = 0; i < count; ++i) r *= a - i;
    return r;
}

// Returns 1 for k >= n; otherwise n!/((n-k)! k!) is rounded to the nearest integer to absorb long
// double error, so Binomial(42, 6) gives 5245786.
uint32_t Binomial(int n, int k) {
    if (k >= n) return 1;
    return static_cast<uint32_t>(std::llroundl(Factorial(n) / (Factorial(n - k) * Factorial(k))));
}

// C(k, m) times C(n - k, k - m): m of the k drawn numbers are matched and the rest come from the n
// - k others. For 42, 6 and 3 this is 20 × 7140 = 142800; m = 6 gives 1.
uint32_t CombsWithMatches(int n, int k, int m) {
    if (m >= n) return 1;
    const long double r =
        FallingProduct(k, m) / Factorial(m) * FallingProduct(n - k, k - m) / Factorial(k - m);
    return static_cast<uint32_t>(std::llroundl(r));
}

TMatchTable MakeMatchTable() {
    TMatchTable t;
    // The seven counts sum to the total, so the probabilities sum to 1; three matches come out
    // near 0.0272.
    const long double total = Binomial(MaxNumber, BallsInDraw);
    for (int k = 0; k <= BallsInDraw; ++k) {
        t.Counts[k] = CombsWithMatches(MaxNumber, BallsInDraw, k);
        t.Probabilities[k] = t.Counts[k] / total;
    }
    return t;
}

int32_t MatrixRowCount(int first, int last, int cols) {
    // With a nonzero first the rows hold first..last; with first 0 the count is last/cols rounded
    // up, so 42 in 7 columns gives 6 rows.
    return first != 0 ? CeilDiv(last - first + 1, cols) : CeilDiv(last, cols);
}

std::pair<int, int> MatrixPosition(int first, int cols, int n) {
    // Zero-based and counted from first: with first 1 and 7 columns, 9 lands at column 1, row 1.
    return {(n - first) % cols, (n - first) / cols};
}

TColor NumberGroupColor(int n, int size) {
    if (n < 1 || n > MaxNumber) return {255, 0, 0};
    int g = NumberGroup(n, size);
    // One wrap only: group 20 takes the first colour again.
    if (g >= 20) g -= 19;
    return kGroupPalette[g - 1];
}

// A single wrap: 40 + 5 gives 3 and 2 - 5 gives 39; a result still outside 1..42 after one wrap is
// returned as it is.
int ShiftNumber(int n, int d) {
    if (d == 0) return n;
    const int s = n + d;
    if (d > 0 && s > MaxNumber) return s - MaxNumber;
    if (d < 0 && s <= 0) return s + MaxNumber;
    return s;
}

TCombination ShiftCombination(const TCombination& comb, int d) {
    TCombination r;
    for (int i = 0; i < BallsInDraw; ++i) r.n[i] = static_cast<uint8_t>(ShiftNumber(comb.n[i], d));
    return r;
}

bool DrawHasNumber(int n, const TDrawRecord& draw) {
    for (uint8_t x : draw.Numbers)
        if (x == n) return true;
    return false;
}

bool CombHasNumber(int n, const TCombination& comb) {
    for (uint8_t x : comb.n)
        if (x == n) return true;
    return false;
}

bool DrawHasGroup(int g, const TDrawRecord& draw, int size) {
    for (uint8_t x : draw.Numbers)
        if (NumberGroup(x, size) == g) return true;
    return false;
}

// map is indexed by number - 1, so a number outside 1..42 is never looked up.
bool DrawHasMappedValue(int v, const TDrawRecord& draw, const uint8_t* map) {
    for (uint8_t x : draw.Numbers)
        if (InRange(x) && map[x - 1] == v) return true;
    return false;
}

bool ByteArrayHas(uint8_t b, const TByteArray& arr) {
    for (uint8_t x : arr)
        if (x == b) return true;
    return false;
}

// The linear search keeps the array free of duplicates; ByteArrayAppend skips that check.
void ByteArrayAddUnique(uint8_t b, TByteArray& arr) {
    if (!ByteArrayHas(b, arr)) arr.push_back(b);
}

void ByteArrayAppend(uint8_t b, TByteArray& arr) { arr.push_back(b); }

TStakeNumbers MatchedNumbers(const TDrawRecord& draw, const TStakeNumbers& stake) {
    TStakeNumbers r{};
    // Count comes from stored data and is clamped to the array's 12 slots.
    const int count = std::clamp(stake.Count, 0, 12);
    // Collects the draw numbers found among the stake's numbers, then sorts them ascending; at
    // most 12 are kept.
    for (uint8_t x : draw.Numbers)
        for (int j = 0; j < count; ++j)
            if (stake.Numbers[j] == x && r.Count < 12) r.Numbers[r.Count++] = x;
    SortStakeNumbers(r);
    return r;
}

// Equal counts, and every number of a found in b; order does not matter.
bool SameNumbers(const TStakeNumbers& a, const TStakeNumbers& b) {
    if (a.Count != b.Count) return false;
    const int count = std::clamp(a.Count, 0, 12);
    for (int i = 0; i < count; ++i) {
        bool found = false;
        for (int j = 0; j < count && !found; ++j) found = a.Numbers[i] == b.Numbers[j];
        if (!found) return false;
    }
    return true;
}

TStakeNumbers CombToStakeNumbers(const TCombination& comb) {
    TStakeNumbers r{};
    r.Count = BallsInDraw;
    std::memcpy(r.Numbers, comb.n, BallsInDraw);
    return r;
}

TCombination DrawToComb(const TDrawRecord& draw) {
    TCombination r;
    std::memcpy(r.n, draw.Numbers, BallsInDraw);
    return r;
}

int CountDistinctNumbers(const TCombination* combs, int64_t n) {
    return static_cast<int>(CollectDistinctNumbers(combs, n).size());
}

TByteArray CollectDistinctNumbers(const TCombination* combs, int64_t n, size_t limit) {
    TByteArray r;
    if (n <= 0 || limit == 0) return r;
    // The numbers seen so far as bits: a combination with none new is
    // passed over at a glance, which is most of a long list.
    uint64_t seen = 0;
    // Bits 1..42 of a 64-bit word mark the numbers seen, so a combination that adds no new bit is
    // skipped without the per-number loop.
    for (int64_t i = 0; i < n; ++i) {
        uint64_t bits = 0;
        for (uint8_t x : combs[i].n)
            if (InRange(x)) bits |= uint64_t{1} << x;
        if ((bits & ~seen) == 0) continue;
        for (uint8_t x : combs[i].n) {
            if (!InRange(x) || (seen >> x & 1) != 0) continue;
            seen |= uint64_t{1} << x;
            r.push_back(x);
            // Stops early at the limit or once all 42 are found, as no later combination can add
            // more.
            if (r.size() >= limit || r.size() == MaxNumber) return r;
        }
    }
    return r;
}

TStakeNumbers RandomNumberSubset(const TCombination* combs, int64_t n, int limit) {
    TStakeNumbers r{};
    if (n <= 0) return r;
    // The numbers come in order of first appearance. When there are more than limit, the shared
    // generator is reseeded from the clock and random numbers are dropped until limit remain; the
    // survivors keep their order.
    limit = std::clamp(limit, 0, 12);
    TByteArray numbers = CollectDistinctNumbers(combs, n);
    if (static_cast<int>(numbers.size()) > limit) {
        RandomizeFromClock();
        while (static_cast<int>(numbers.size()) > limit) {
            std::uniform_int_distribution<size_t> pick(0, numbers.size() - 1);
            numbers.erase(numbers.begin() + static_cast<std::ptrdiff_t>(pick(RandomGenerator())));
        }
    }
    r.Count = static_cast<int32_t>(numbers.size());
    std::copy(numbers.begin(), numbers.end(), r.Numbers);
    return r;
}

std::mt19937& RandomGenerator() {
    // Seeded with 5489, the std::mt19937 default, so until a reseed the sequence repeats from run
    // to run.
    static std::mt19937 generator(5489u);
    return generator;
}

void RandomizeFromClock() {
    // The clock's tick count is cut to the generator's 32-bit seed type; this reseeds the
    // generator for every user of it.
    RandomGenerator().seed(static_cast<std::mt19937::result_type>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

void SortCombination(TCombination& comb) {
    InsertionSort(comb.n, BallsInDraw, [](uint8_t a, uint8_t b) { return a < b; });
}

void SortDrawNumbers(TDrawRecord& draw) {
    InsertionSort(draw.Numbers, BallsInDraw, [](uint8_t a, uint8_t b) { return a < b; });
}

void SortStakeNumbers(TStakeNumbers& list) {
    InsertionSort(list.Numbers, std::clamp(list.Count, 0, 12),
                  [](uint8_t a, uint8_t b) { return a < b; });
}

void SortIntArrayDesc(TIntArray& arr) {
    InsertionSort(arr.data(), static_cast<int>(arr.size()),
                  [](int32_t a, int32_t b) { return a > b; });
}

void AddStatSimple(TStatSimpleArray& arr, int32_t key, int32_t add) {
    for (auto& e : arr)
        if (e.Key == key) {
            // An existing key grows only by a positive add; a new key is stored with add as given,
            // zero or negative included.
            if (add > 0) e.Count += add;
            return;
        }
    arr.push_back({key, add});
}

void SortStatSimple(TStatSimpleArray& arr) {
    if (arr.size() < 2) return;
    InsertionSort(arr.data(), static_cast<int>(arr.size()),
                  [](const TStatSimple& a, const TStatSimple& b) { return a.Key < b.Key; });
}

// An optional sign, then one or more digits. Empty text, a lone sign, spaces or any other byte
// make it fail and leave value unchanged.
bool TryStrToInt(std::string_view text, int32_t& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        // The bound 2^31 lets "-2147483648" through and keeps long digit strings from overflowing
        // int64; the check below then refuses "+2147483648".
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}

int32_t StrToIntDef(std::string_view text, int32_t def) {
    int32_t v;
    return TryStrToInt(text, v) ? v : def;
}

std::string FormatCombination(const TCombination& comb) {
    return fmt::format("{};{};{};{};{};{}", comb.n[0], comb.n[1], comb.n[2], comb.n[3], comb.n[4],
                       comb.n[5]);
}

std::string FormatCombinationPadded(const TCombination& comb) {
    return fmt::format("{:02} {:02} {:02} {:02} {:02} {:02}", comb.n[0], comb.n[1], comb.n[2],
                       comb.n[3], comb.n[4], comb.n[5]);
}

TCombination ParseCombination(std::string_view text) {
    static constexpr std::string_view kSeparators = "\t ,-.:;|";
    std::string_view words[BallsInDraw];
    int count = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && kSeparators.find(text[pos]) != std::string_view::npos) ++pos;
        if (pos >= text.size()) break;
        size_t end = pos;
        while (end < text.size() && kSeparators.find(text[end]) == std::string_view::npos) ++end;
        if (count < BallsInDraw) words[count] = text.substr(pos, end - pos);
        ++count;
        pos = end;
    }
    if (count != BallsInDraw) throw Error(fmt::format("Некорректная комбинация: \"{}\"!", text));
    TCombination r;
    for (int i = 0; i < BallsInDraw; ++i)
        r.n[i] = static_cast<uint8_t>(StrToIntDef(Trim(words[i]), 0) & 0xFF);
    return r;
}

std::string FormatStakeNumbers(const TStakeNumbers& list, std::string_view sep) {
    std::string r;
    const int count = std::clamp(list.Count, 0, 12);
    for (int i = 0; i < count; ++i) {
        if (i > 0) r += sep;
        r += std::to_string(list.Numbers[i]);
    }
    return r;
}

std::string FormatDrawNumbers(const TDrawRecord& draw) {
    return FormatCombination(DrawToComb(draw));
}

std::string FormatDrawInfo(const TDrawRecord& draw) {
    return fmt::format("Тираж № {} от {}, значения: {} e:{}", draw.DrawNo, DrawDateText(draw),
                       FormatDrawNumbers(draw), draw.ExtraBall);
}

std::string StakeKindName(int kind) {
    switch (kind) {
        case 1:
            return "Вручную";
        case 2:
            return "Регуляр";
        case 3:
            return "Сценарий";
        case 4:
            return "Система";
        default:
            // Only kinds 1 to 4 have names; any other kind gives an empty string.
            return {};
    }
}

std::vector<std::string_view> SplitListWords(std::string_view text) {
    std::vector<std::string_view> words;
    size_t pos = 0;
    while (true) {
        const size_t end = text.find_first_of(",;", pos);
        // npos as the length takes the rest of the text for the last word.
        words.push_back(text.substr(pos, end == std::string_view::npos ? end : end - pos));
        if (end == std::string_view::npos) return words;
        pos = end + 1;
    }
}

TIntArray ParseIntList(std::string_view text) {
    // A list first: words at "," and ";".
    {
        TIntArray list;
        bool ok = true;
        for (const std::string_view word : SplitListWords(text)) {
            int32_t v;
            if (!TryStrToInt(Trim(word), v)) {
                ok = false;
                break;
            }
            // Too many values refuse the whole list rather than cutting it short.
            if (list.size() >= MaxIntListSize) return {};
            list.push_back(v);
        }
        // If any word is not an integer, the text is read as a range instead; "1-10;3" fails as a
        // list because "1-10" is not a number.
        if (ok && !list.empty()) return list;
    }
    // Then a range: from-to;step.
    const size_t hyphen = text.size() > 1 ? text.find('-', 1) : std::string_view::npos;
    if (hyphen == std::string_view::npos) return {};
    const size_t sep = text.find_first_of(";,", hyphen + 1);
    if (sep == std::string_view::npos) return {};
    int32_t from, to, step;
    if (!TryStrToInt(Trim(text.substr(0, hyphen)), from) ||
        !TryStrToInt(Trim(text.substr(hyphen + 1, sep - hyphen - 1)), to) ||
        !TryStrToInt(Trim(text.substr(sep + 1)), step) || step == 0)
        return {};
    // "1-10;3" gives (10 - 1) / 3 + 1 = 4 values: 1, 4, 7, 10. "10-1;-3" gives 10, 7, 4, 1. A step
    // pointing away from to makes the count below 1 and the list empty.
    const int64_t count = (static_cast<int64_t>(to) - from) / step + 1;
    TIntArray r;
    if (count < 1 || count > static_cast<int64_t>(MaxIntListSize)) return r;
    r.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) r.push_back(static_cast<int32_t>(from + i * step));
    return r;
}

std::string JoinIntList(const TIntArray& list, std::string_view sep) {
    std::string r;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) r += sep;
        r += std::to_string(list[i]);
    }
    return r;
}

std::string DrawDateText(const TDrawRecord& draw) {
    // DrawDateLen is stored data and may exceed the field, so it is clamped before the CP1251
    // bytes are decoded.
    const size_t len = std::min<size_t>(draw.DrawDateLen, sizeof draw.DrawDate);
    return Cp1251ToUtf8(std::string_view(draw.DrawDate, len));
}

void SetDrawDateText(TDrawRecord& draw, const std::string& utf8) {
    std::string bytes = Utf8ToCp1251(utf8);
    if (bytes.size() > sizeof draw.DrawDate) bytes.resize(sizeof draw.DrawDate);
    // The field is zeroed first, so no bytes of a longer old date remain past the new length.
    std::memset(draw.DrawDate, 0, sizeof draw.DrawDate);
    std::memcpy(draw.DrawDate, bytes.data(), bytes.size());
    draw.DrawDateLen = static_cast<uint8_t>(bytes.size());
}

}  // namespace tessara
