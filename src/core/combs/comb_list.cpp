/*
 * Builds, reads, writes and filters lists of six-number combinations held in TCombList, a buffer
 * with a separate count and capacity that is regrown by copying. GenerateCombinations enumerates
 * every increasing six of 1..42, optionally filtered by a number set that ParseMyNumbers builds;
 * GenerateWarning checks the same text beforehand. Text lists are read line by line through
 * ParseCombsListLine and written as "n;n;n;n;n;n" CRLF lines, while clipboard text uses spaces and
 * two-digit numbers. RemoveDrawnCombs drops combinations whose number set equals a drawn mask,
 * either by binary search in a sorted list or through a hashed bit filter.
 */
#include "combs/comb_list.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "model/encoding.h"
#include "model/files.h"
#include "model/game.h"
#include "stats/parallel_filter.h"

namespace tessara {

void TCombList::Reserve(int64_t capacity, int64_t count) {
    // Reserve never shrinks the buffer, but count is always set. Entries past the old count hold
    // whatever the buffer had, and the caller must fill them.
    if (capacity > Capacity()) {
        // Reserving exactly: the full list never needs more room.
        auto grown = MakeLargeArray<TCombination>(static_cast<size_t>(capacity));
        if (count_ > 0)
            std::memcpy(grown.get(), buf_.get(),
                        static_cast<size_t>(std::min(count_, capacity)) * sizeof(TCombination));
        buf_ = std::move(grown);
        capacity_ = capacity;
    }
    count_ = count;
}

void TCombList::Clear() {
    buf_.reset();
    capacity_ = 0;
    count_ = 0;
}

void TCombList::Grow(int64_t minimum) {
    // Grow in large steps: a list read from a file can pass the usual size.
    const int64_t target = std::max<int64_t>(minimum, Capacity() + Capacity() / 2 + 1024);
    auto grown = MakeLargeArray<TCombination>(static_cast<size_t>(target));
    if (count_ > 0)
        std::memcpy(grown.get(), buf_.get(), static_cast<size_t>(count_) * sizeof(TCombination));
    buf_ = std::move(grown);
    capacity_ = target;
}

void TCombList::CopyFrom(const TCombList& other) {
    // Reserving with count 0 skips copying the old contents, which are overwritten next.
    if (other.Capacity() > Capacity()) Reserve(other.Capacity(), 0);
    if (other.count_ > 0)
        std::memcpy(buf_.get(), other.buf_.get(),
                    static_cast<size_t>(other.count_) * sizeof(TCombination));
    count_ = other.count_;
}

const char* GenerateModeCaption(int mode) {
    switch (mode) {
        case 0:
            return "Полный список (все возможные для данного лото варианты)";
        case 1:
            return "Мои числа - должно присутствовать любое из указанных";
        case 2:
            return "Мои числа - комбинации только из списка указанных";
        case 3:
            return "Мои числа - исключить комбинации с любым из указанных";
        case 4:
            return "Загрузить список из заранее подготовленного CSV-файла";
        default:
            return "";
    }
}

namespace {

// Words at "," and ";", runs of separators counting as one.
template <typename F>
int ForEachWord(std::string_view text, F f) {
    int count = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ',' || text[pos] == ';')) ++pos;
        if (pos >= text.size()) break;
        size_t end = pos;
        while (end < text.size() && text[end] != ',' && text[end] != ';') ++end;
        // Runs of separators are skipped, but a word of only spaces between two separators is
        // still passed, trimmed to empty, and counted.
        f(count++, Trim(text.substr(pos, end - pos)));
        pos = end;
    }
    return count;
}

}  // namespace

TNumberSet ParseMyNumbers(std::string_view text) {
    TNumberSet set{};
    ForEachWord(text, [&](int, std::string_view w) {
        // A word that is not a number reads as 0 and marks entry 0; values above 255 are ignored.
        // "5, 7;x" marks 5, 7 and 0.
        const int32_t v = StrToIntDef(w, 0);
        if (v >= 0 && v <= 255) set[static_cast<size_t>(v)] = true;
    });
    return set;
}

std::string GenerateWarning(int mode, std::string_view myNumbers) {
    // Only the modes from gmAnyOfMine through gmNoneOfMine get a warning; other modes get an empty
    // text.
    if (mode < gmAnyOfMine || mode > gmNoneOfMine) return {};
    std::string outside;
    bool seen[MaxNumber + 1] = {};
    int inside = 0;
    ForEachWord(myNumbers, [&](int, std::string_view w) {
        const std::string_view t = Trim(w);
        if (t.empty()) return;
        int32_t v = 0;
        if (TryStrToInt(t, v) && v >= 1 && v <= MaxNumber) {
            // A repeated number counts once toward inside.
            if (!seen[v]) ++inside;
            seen[v] = true;
        } else {
            outside += (outside.empty() ? "" : ", ") + std::string(t);
        }
    });
    std::string text;
    if (!outside.empty())
        text = "Числа вне диапазона 1.." + std::to_string(MaxNumber) +
               " не войдут в комбинации: " + outside + ".";
    // The list is empty when no chosen number is in range (any-of), when fewer distinct numbers
    // than a draw are chosen (only-mine), or when fewer than a draw are left unchosen (none-of).
    // With BallsInDraw six, only-mine with "1,2,3,4,5" gets the warning.
    const bool empty = mode == gmAnyOfMine  ? inside == 0
                       : mode == gmOnlyMine ? inside < BallsInDraw
                                            : MaxNumber - inside < BallsInDraw;
    if (empty) text += std::string(text.empty() ? "" : "\r\r") + "Список комбинаций будет пуст.";
    return text;
}

void GenerateCombinations(TCombList& list, int mode, const TNumberSet& mine) {
    TCombination c;
    // The bounds 1..42 are fixed here, and the loops yield every increasing six in lexicographic
    // order. RemoveDrawnCombs' sorted search relies on that order.
    for (int a = 1; a <= 37; ++a)
        for (int b = a + 1; b <= 38; ++b)
            for (int d = b + 1; d <= 39; ++d)
                for (int e = d + 1; e <= 40; ++e)
                    for (int f = e + 1; f <= 41; ++f)
                        for (int g = f + 1; g <= 42; ++g) {
                            c.n[0] = static_cast<uint8_t>(a);
                            c.n[1] = static_cast<uint8_t>(b);
                            c.n[2] = static_cast<uint8_t>(d);
                            c.n[3] = static_cast<uint8_t>(e);
                            c.n[4] = static_cast<uint8_t>(f);
                            c.n[5] = static_cast<uint8_t>(g);
                            bool keep = true;
                            // Any other mode keeps every combination. in counts how many of the
                            // six numbers are in mine: mode 1 keeps at least one, mode 2 all six,
                            // mode 3 none.
                            if (mode >= 1 && mode <= 3) {
                                int in = 0;
                                for (uint8_t x : c.n) in += mine[x];
                                keep = mode == 1 ? in > 0 : mode == 2 ? in == BallsInDraw : in == 0;
                            }
                            if (keep) list.Append(c);
                        }
}

namespace {

// The usual form of a line, "n;n;n;n;n;n" with numbers of one to three
// digits and no leading zero, read directly; false for anything else.
bool ParsePlainLine(std::string_view line, TCombination& comb) {
    const char* p = line.data();
    const char* const end = p + line.size();
    TCombination c{};
    for (int k = 0; k < BallsInDraw; ++k) {
        if (k > 0) {
            if (p == end || *p != ';') return false;
            ++p;
        }
        const char* const first = p;
        int v = 0;
        while (p != end && *p >= '0' && *p <= '9' && p - first < 4) v = v * 10 + (*p++ - '0');
        const auto digits = p - first;
        // A number with a leading zero such as "07" is refused here and left to the general
        // reader; a lone "0" passes.
        if (digits == 0 || digits > 3 || (digits > 1 && *first == '0')) return false;
        c.n[k] = static_cast<uint8_t>(v & 0xFF);
    }
    if (p != end) return false;
    comb = c;
    return true;
}

}  // namespace

bool ParseCombsListLine(std::string_view line, TCombination& comb) {
    // The general reader accepts spaces, mixed commas and semicolons, and leading zeros, but needs
    // exactly BallsInDraw words; a word that is not a number becomes 0. "01, 2;3;4;5;6" is
    // accepted.
    if (ParsePlainLine(line, comb)) return true;
    TCombination c{};
    const int words = ForEachWord(line, [&](int i, std::string_view w) {
        if (i < BallsInDraw) c.n[i] = static_cast<uint8_t>(StrToIntDef(w, 0) & 0xFF);
    });
    if (words != BallsInDraw) return false;
    comb = c;
    return true;
}

int64_t CountTextLines(std::string_view text) {
    int64_t n = 0;
    ForEachTextLine(text, [&](std::string_view) { ++n; });
    return n;
}

void AppendCombsListText(TCombList& list, std::string_view text,
                         const std::function<void(size_t read)>& progress) {
    // One combination per line at most, and a line of one takes at least
    // eleven characters: the buffer grows once, and the lines are counted
    // only when the room at hand might not do.
    int64_t most = static_cast<int64_t>(text.size() / 11) + 1;
    // A 1100-byte text gives at most 101 lines. The lines are counted only when the list lacks
    // room for that bound, and the smaller number is then reserved.
    if (list.Count() + most > list.Capacity()) most = std::min<int64_t>(CountTextLines(text), most);
    list.Reserve(list.Count() + most, list.Count());
    // Progress is reported with the byte offset of a line start about every hundredth of the text.
    // Without a callback, next is SIZE_MAX, so it never fires.
    const size_t step = std::max<size_t>(text.size() / 100, 1);
    size_t next = progress ? 0 : SIZE_MAX;
    TCombination c;
    ForEachTextLine(text, [&](std::string_view line) {
        const size_t at = static_cast<size_t>(line.data() - text.data());
        if (at >= next) {
            progress(at);
            next = at + step;
        }
        if (ParseCombsListLine(line, c)) list.Append(c);
    });
}

namespace {

// The decimal digits of a byte, written in place.
char* PutNumber(char* p, uint8_t v, bool twoDigits) {
    // Leading digits are written only when needed, unless twoDigits is set: 7 gives "7", or "07"
    // with twoDigits, and 123 gives "123".
    if (v >= 100) *p++ = static_cast<char>('0' + v / 100);
    if (v >= 10 || twoDigits) *p++ = static_cast<char>('0' + v / 10 % 10);
    *p++ = static_cast<char>('0' + v % 10);
    return p;
}

}  // namespace

std::string FormatCombsListText(const TCombList& list) {
    std::string out;
    AppendCombsListText(out, list.Data(), list.Count());
    return out;
}

char* FormatCombsListLines(char* p, const TCombination* combs, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        for (int k = 0; k < BallsInDraw; ++k) {
            if (k > 0) *p++ = ';';
            p = PutNumber(p, combs[i].n[k], false);
        }
        *p++ = '\r';
        *p++ = '\n';
    }
    return p;
}

void AppendCombsListText(std::string& out, const TCombination* combs, int64_t n) {
    const size_t start = out.size();
    // Room for the longest possible line is reserved per combination, then the string is cut back
    // to what was written.
    out.resize(start + static_cast<size_t>(n) * CombsListLineMax);
    char* p = FormatCombsListLines(out.data() + start, combs, n);
    out.resize(static_cast<size_t>(p - out.data()));
}

void AppendClipboardText(std::string& out, const TCombination* combs, int64_t n) {
    const size_t start = out.size();
    // 25 bytes covers the longest clipboard line: six numbers of up to three digits, five spaces
    // and CRLF.
    out.resize(start + static_cast<size_t>(n) * 25);
    char* p = out.data() + start;
    for (int64_t i = 0; i < n; ++i) {
        for (int k = 0; k < BallsInDraw; ++k) {
            if (k > 0) *p++ = ' ';
            p = PutNumber(p, combs[i].n[k], true);
        }
        *p++ = '\r';
        *p++ = '\n';
    }
    out.resize(static_cast<size_t>(p - out.data()));
}

std::string FormatClipboardLine(const TCombination& c) {
    std::string s;
    AppendClipboardText(s, &c, 1);
    return s;
}

std::string CombsBufferBytes(const TCombList& list) {
    // The combinations' bytes are copied exactly as they are held in memory.
    return std::string(reinterpret_cast<const char*>(list.Data()),
                       static_cast<size_t>(list.Count()) * sizeof(TCombination));
}

namespace {

uint64_t NumberMask(const uint8_t* n) {
    uint64_t m = 0;
    // Each number sets one bit, so every ordering of the same six gives one mask; & 63 keeps the
    // shift within the word.
    for (int k = 0; k < BallsInDraw; ++k) m |= uint64_t{1} << (n[k] & 63);
    return m;
}

}  // namespace

int64_t RemoveDrawnCombs(const TCombination* src, int64_t n, TCombination* dst,
                         const std::vector<uint64_t>& drawn, bool lexicographic) {
    if (lexicographic) {
        // The one combination of each mask: its numbers in increasing order,
        // when they are six of 1..42.
        std::vector<int64_t> places;
        for (uint64_t m : drawn) {
            // A mask is used only if it has exactly BallsInDraw bits, no bit 0 and no bit above
            // MaxNumber. Any other mask cannot match a generated combination.
            if (std::popcount(m) != BallsInDraw || (m & 1) != 0 || (m >> (MaxNumber + 1)) != 0)
                continue;
            TCombination c;
            int k = 0;
            for (uint64_t b = m; b; b &= b - 1)
                c.n[k++] = static_cast<uint8_t>(std::countr_zero(b));
            // The search assumes src is sorted in memcmp order over the numbers, as
            // GenerateCombinations produces.
            const TCombination* at =
                std::lower_bound(src, src + n, c, [](const TCombination& a, const TCombination& b) {
                    return std::memcmp(a.n, b.n, BallsInDraw) < 0;
                });
            if (at != src + n && std::memcmp(at->n, c.n, BallsInDraw) == 0)
                places.push_back(at - src);
        }
        std::sort(places.begin(), places.end());
        // A mask drawn twice removes its combination only once.
        places.erase(std::unique(places.begin(), places.end()), places.end());
        // n is added as a sentinel, so the run after the last removed place is copied too.
        places.push_back(n);
        // The runs between the places, copied in order; into a separate
        // buffer the two halves of the list are copied at once.
        const auto copyRuns = [&](int64_t lo, int64_t hi) {
            int64_t kept = 0, from = 0;
            for (int64_t p : places) {
                // Each pass copies only the part of every run inside [lo, hi), at the position
                // that part has in the whole output. With places {2,5,8} and n 8, src[0..1] go to
                // dst[0], src[3..4] to dst[2] and src[6..7] to dst[4]. The pass with lo 4 writes
                // src[4] to dst[3].
                const int64_t b = std::max(from, lo), e = std::min(p, hi);
                if (e > b)
                    std::memmove(dst + kept + (b - from), src + b,
                                 static_cast<size_t>(e - b) * sizeof(TCombination));
                kept += p - from;
                from = p + 1;
                if (from >= hi) break;
            }
        };
        // The two halves are copied in parallel only when the buffers do not overlap. The single
        // pass uses memmove, which also covers dst equal to src.
        const bool apart = dst + n <= src || src + n <= dst;
        if (apart && n >= TESSARA_FILTER_THREADS_MINIMUM && FilterThreads() > 1) {
            TThreadPool::Shared().ForEach(2, [&](int half) {
                if (half == 0)
                    copyRuns(0, n / 2);
                else
                    copyRuns(n / 2, n);
            });
        } else {
            copyRuns(0, n);
        }
        // places holds the sentinel as well, so one fewer than its size was removed.
        return n - static_cast<int64_t>(places.size()) + 1;
    }
    // A bit per hashed mask answers "not drawn" for nearly every combination
    // without a search.
    constexpr int kHashBits = 12;
    const auto hashOf = [](uint64_t m) {
        return static_cast<size_t>((m * 0x9E3779B97F4A7C15ull) >> (64 - kHashBits));
    };
    // 4096 filter bits are stored in 64 words.
    std::vector<uint64_t> maybe((size_t{1} << kHashBits) / 64, 0);
    for (uint64_t m : drawn) maybe[hashOf(m) / 64] |= uint64_t{1} << (hashOf(m) % 64);
    return FilterWithThreads(src, n, dst, true, [&](const TCombination& c) {
        const uint64_t m = NumberMask(c.n);
        const size_t h = hashOf(m);
        // A set filter bit only means a combination may have been drawn; the binary search then
        // decides, and it needs drawn sorted.
        return (maybe[h / 64] >> (h % 64) & 1) != 0 &&
               std::binary_search(drawn.begin(), drawn.end(), m);
    });
}

}  // namespace tessara
