/*
 * Keeps the draw archive as a vector of fixed-size records, oldest first, and supplies the shared
 * checks on it. FindDrawIndex, the offset helpers and RowDraw all count from the newest record, so
 * offset 0 and row 0 both mean the last element. DrawIsDamaged is the one rule for a usable
 * record: SoundDraws, HasDamagedDraws and callers elsewhere apply it. The file functions move the
 * records as raw bytes, and the dialog parsers turn "n1;…;n6;extra" text into a record or a
 * message.
 */
#include "model/draw_archive.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/encoding.h"
#include "model/error.h"
#include "model/files.h"
#include "model/game.h"

namespace tessara {

// Returns the first index found, not a unique one: when a number occurs twice, the first or last
// check or the walk decides which copy is returned.
int TDrawArchive::FindDrawIndex(int drawNo) const {
    if (draws_.empty()) return -1;
    const int high = High();
    const int first = draws_.front().DrawNo;
    const int last = draws_.back().DrawNo;
    if (drawNo == first) return 0;
    if (drawNo == last) return high;
    // A proportional first probe, then a walk towards the number.
    const double span = static_cast<double>(last) - first + 1;
    int probe = high;
    // With numbers 1..100 stored without gaps, searching 50 gives span 100 and p = 100 * 49 / 100
    // = 49, whose record is draw 50. A zero span gives a non-finite p, and probe then stays at the
    // newest record.
    const double p = Count() * ((static_cast<double>(drawNo) - first) / span);
    if (std::isfinite(p) && std::trunc(p) >= 0 && std::trunc(p) <= high)
        probe = static_cast<int>(std::trunc(p));
    if (draws_[probe].DrawNo == drawNo) return probe;
    // The walk only goes one way from the probe. It relies on numbers rising with index and stops
    // at either end of the archive.
    const int step = drawNo > draws_[probe].DrawNo ? 1 : -1;
    for (int i = probe + step; i >= 0 && i <= high; i += step)
        if (draws_[i].DrawNo == drawNo) return i;
    // The full scan, newest first, still finds numbers stored out of order, which the directed
    // walk can step past.
    for (int i = high; i >= 0; --i)
        if (draws_[i].DrawNo == drawNo) return i;
    return -1;
}

bool DrawIsDamaged(const TDrawRecord& draw) {
    // Zeroed records, such as those left by a failed read, have DrawNo 0 and so always count as
    // damaged.
    if (draw.DrawNo < 1 || draw.DrawNo > MaxDrawNo || draw.ExtraBall > MaxExtraBall) return true;
    for (int i = 0; i < BallsInDraw; ++i) {
        if (draw.Numbers[i] < 1 || draw.Numbers[i] > MaxNumber) return true;
        // Duplicate check against the earlier numbers only, so each pair is tested once.
        for (int j = 0; j < i; ++j)
            if (draw.Numbers[j] == draw.Numbers[i]) return true;
    }
    return false;
}

// The offset counts back from the newest draw. An empty archive proposes draw 1, and an offset
// outside the archive gives -1.
int TDrawArchive::NextDrawNo(int offset) const {
    if (draws_.empty()) return 1;
    if (offset < 0 || offset >= Count()) return -1;
    // Widened to 64 bits so that the number after INT32_MAX is caught as -1 rather than wrapping
    // around.
    const int64_t next = int64_t{draws_[High() - offset].DrawNo} + 1;
    return next >= 1 && next <= INT32_MAX ? static_cast<int>(next) : -1;
}

bool TDrawArchive::HasDamagedDraws() const {
    return std::any_of(draws_.begin(), draws_.end(), DrawIsDamaged);
}

TDrawArchive TDrawArchive::SoundDraws() const {
    TDrawArchive sound;
    for (const TDrawRecord& d : draws_)
        if (!DrawIsDamaged(d)) sound.Append(d);
    return sound;
}

TCombination TDrawArchive::DrawNumbersAtOffset(int offset) const {
    if (offset < 0 || offset >= Count()) return TCombination{};
    return DrawToComb(draws_[High() - offset]);
}

// The text of the draw just after the one at the offset. With offset 1 that is the newest draw,
// and offset 0 has no later draw, so it gives empty text.
std::string TDrawArchive::NextDrawResultText(int offset) const {
    if (draws_.empty() || offset <= 0 || offset >= Count()) return {};
    return FormatDrawNumbers(draws_[High() - offset + 1]);
}

TByteSet TDrawArchive::NextDrawResultSet(int offset) const {
    TByteSet set{};
    if (draws_.empty() || offset <= 0 || offset >= Count()) return set;
    // Marks each drawn number as an index into the set. Only the six main numbers are marked; the
    // extra ball is not.
    for (uint8_t n : draws_[High() - offset + 1].Numbers) set[n] = true;
    return set;
}

void TDrawArchive::DeleteDrawAt(int index) {
    if (index < 0 || index > High()) throw Error(fmt::format(MsgRecordNotFound, index));
    draws_.erase(draws_.begin() + index);
}

// The stored record keeps its drawn order; sorting applies only to the returned copy.
TDrawRecord TDrawArchive::RowDraw(int row, bool sorted) const {
    TDrawRecord d = draws_[static_cast<size_t>(RowToIndex(row))];
    if (sorted) SortDrawNumbers(d);
    return d;
}

void ReadDrawsFile(const std::string& path, TDrawsArray& draws) {
    draws.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Error(ErrnoText(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throw Error(ErrnoText(err));
    }
    // A trailing fragment shorter than one record is dropped by the integer division, so a
    // 100-byte file of 30-byte records yields 3 records.
    const size_t count = static_cast<size_t>(st.st_size) / sizeof(TDrawRecord);
    draws.assign(count, TDrawRecord{});
    const size_t bytes = count * sizeof(TDrawRecord);
    auto* out = reinterpret_cast<char*>(draws.data());
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::read(fd, out + done, bytes - done);
        // A read interrupted by a signal is retried with the same remaining length.
        if (n < 0 && errno == EINTR) continue;
        // A zero return means the file ended before its stat size, for example because it shrank
        // while being read; this gets its own message because errno does not apply.
        if (n <= 0) {
            const int err = n < 0 ? errno : 0;
            ::close(fd);
            // Keep whole records read so far; the rest stays zeroed.
            const size_t whole = done / sizeof(TDrawRecord) * sizeof(TDrawRecord);
            // Any half-filled record is zeroed as well, so every kept record is either whole or
            // all zero, and the zero ones count as damaged.
            std::memset(out + whole, 0, bytes - whole);
            throw Error(err ? ErrnoText(err) : "Неожиданный конец файла");
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

void WriteDrawsFile(const std::string& path, const TDrawsArray& draws) {
    // Writes the records as their in-memory bytes, the same layout ReadDrawsFile expects.
    WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(draws.data()),
                                           draws.size() * sizeof(TDrawRecord)));
}

namespace {

// The first fault of the numbers among words, which are read into numbers.
std::string NumbersFault(const std::vector<std::string_view>& words, size_t count, int* numbers) {
    // Numbers are written to the output only up to the first fault, so on failure the caller's
    // array is only partly set.
    for (size_t i = 0; i < count; ++i) {
        const std::string_view w = Trim(words[i]);
        int32_t n = 0;
        if (!TryStrToInt(w, n)) return "\"" + std::string(w) + "\" не число";
        if (n < 1 || n > MaxNumber)
            return "число " + std::to_string(n) + " вне диапазона 1.." + std::to_string(MaxNumber);
        for (size_t j = 0; j < i; ++j)
            if (numbers[j] == n) return "число " + std::to_string(n) + " повторяется";
        numbers[i] = n;
    }
    return {};
}

// With equal bounds the message names one count (6); otherwise it names a range (from 1 to 10).
std::string CountFault(int minCount, int maxCount, size_t typed) {
    const std::string wanted =
        minCount == maxCount ? std::to_string(minCount)
                             : "от " + std::to_string(minCount) + " до " + std::to_string(maxCount);
    return "нужно " + wanted + " чисел, введено " + std::to_string(typed);
}

std::string ReadDrawData(std::string_view text, int* numbers, int& extra) {
    const auto words = SplitListWords(text);
    // A blank text splits into one empty word, which is reported as 0 words typed rather than 1.
    if (words.size() != BallsInDraw + 1)
        return "нужно " + std::to_string(BallsInDraw) + " чисел и дополнительный шар, введено " +
               std::to_string(words.size() == 1 && Trim(words[0]).empty() ? 0 : words.size());
    if (std::string fault = NumbersFault(words, BallsInDraw, numbers); !fault.empty()) return fault;
    const std::string_view w = Trim(words[BallsInDraw]);
    int32_t e = 0;
    if (!TryStrToInt(w, e)) return "дополнительный шар \"" + std::string(w) + "\" не число";
    if (e < 0 || e > MaxExtraBall)
        return "дополнительный шар " + std::to_string(e) + " вне диапазона 0.." +
               std::to_string(MaxExtraBall);
    // The extra ball is stored only after every check has passed; the numbers may already be
    // partly written.
    extra = e;
    return {};
}

}  // namespace

// Leaves DrawNo and the date untouched. On failure the record stays unchanged, since everything is
// parsed into locals first. The narrowing to bytes is safe because of the range checks.
bool CheckDrawData(std::string_view text, TDrawRecord& draw) {
    int numbers[BallsInDraw];
    int extra = 0;
    if (!ReadDrawData(text, numbers, extra).empty()) return false;
    for (int i = 0; i < BallsInDraw; ++i) draw.Numbers[i] = static_cast<uint8_t>(numbers[i]);
    draw.ExtraBall = static_cast<uint8_t>(extra);
    return true;
}

std::string DrawDataFault(std::string_view text) {
    int numbers[BallsInDraw];
    int extra = 0;
    return ReadDrawData(text, numbers, extra);
}

std::string NumberListFault(std::string_view text, int minCount, int maxCount) {
    const auto words = SplitListWords(text);
    // The same blank-text rule as in ReadDrawData: one empty word counts as nothing typed.
    const size_t typed = words.size() == 1 && Trim(words[0]).empty() ? 0 : words.size();
    if (typed < static_cast<size_t>(minCount) || typed > static_cast<size_t>(maxCount))
        return CountFault(minCount, maxCount, typed);
    std::vector<int> numbers(words.size());
    return NumbersFault(words, words.size(), numbers.data());
}

std::string DrawDataText(const TDrawRecord& draw) {
    return FormatDrawNumbers(draw) + ";" + std::to_string(draw.ExtraBall);
}

}  // namespace tessara
