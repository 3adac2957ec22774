/*
 * Packs a journal of stake-record rewrites, together with a ratings blob, into one checksummed
 * byte image, reads that image back with bounds checks, and replays it onto a stakes file. The
 * layout is the magic bytes, the entry count, the entries (index, record before, record after),
 * the ratings length and bytes, and an FNV-1a trailer over everything before it. ApplyCheckJournal
 * checks every entry before it writes any, so a file whose records match neither state is left
 * untouched. Records are copied as raw bytes, so the image follows the in-memory layout of
 * TStakeRecord and the host byte order.
 */
#include "stakes/check_journal.h"

#include <cstring>

#include "model/error.h"
#include "stakes/stakes_file.h"

namespace tessara {

namespace {

constexpr char kMagic[8] = {'T', 'S', 'C', 'H', 'K', 'J', '0', '1'};
constexpr const char* kDamaged = "Файл незавершенной проверки ставок поврежден!";

// FNV-1a over everything before the trailer: a record cut or changed on the
// disk is never replayed.
uint32_t Checksum(std::string_view bytes) {
    uint32_t h = 2166136261u;
    for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
    return h;
}

template <typename T>
void Put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <typename T>
T Take(std::string_view bytes, size_t& pos) {
    // The remaining length is compared rather than pos plus size, so the check cannot overflow;
    // callers keep pos at or below bytes.size().
    if (bytes.size() - pos < sizeof(T)) throw Error(kDamaged);
    T v;
    std::memcpy(&v, bytes.data() + pos, sizeof v);
    pos += sizeof v;
    return v;
}

}  // namespace

std::string FormatCheckJournal(const TCheckJournal& journal) {
    std::string out(kMagic, sizeof kMagic);
    Put(out, static_cast<uint64_t>(journal.Entries.size()));
    for (const TCheckJournalEntry& e : journal.Entries) {
        Put(out, e.Index);
        Put(out, e.Before);
        Put(out, e.After);
    }
    Put(out, static_cast<uint64_t>(journal.Ratings.size()));
    out += journal.Ratings;
    Put(out, Checksum(out));
    return out;
}

TCheckJournal ParseCheckJournal(std::string_view bytes) {
    // The smallest valid image is the magic, two counts and the trailer: an empty journal with
    // empty ratings is exactly 8 + 8 + 8 + 4 = 28 bytes.
    if (bytes.size() < sizeof kMagic + 2 * sizeof(uint64_t) + sizeof(uint32_t) ||
        std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        throw Error(kDamaged);
    const std::string_view body = bytes.substr(0, bytes.size() - sizeof(uint32_t));
    size_t trailer = body.size();
    // The trailer is read from the full bytes at the body's end, and the checksum is verified
    // before any field is trusted.
    if (Take<uint32_t>(bytes, trailer) != Checksum(body)) throw Error(kDamaged);
    size_t pos = sizeof kMagic;
    const uint64_t count = Take<uint64_t>(body, pos);
    constexpr size_t kEntry = sizeof(int64_t) + 2 * sizeof(TStakeRecord);
    // The count is bounded by the bytes left divided by the entry size before resize, so a
    // corrupted huge count is rejected instead of being allocated.
    if (count > (body.size() - pos) / kEntry) throw Error(kDamaged);
    TCheckJournal j;
    j.Entries.resize(static_cast<size_t>(count));
    for (TCheckJournalEntry& e : j.Entries) {
        e.Index = Take<int64_t>(body, pos);
        e.Before = Take<TStakeRecord>(body, pos);
        e.After = Take<TStakeRecord>(body, pos);
        // Negative indices are rejected here; indices past the end are caught later in
        // ApplyCheckJournal against the file's own count.
        if (e.Index < 0) throw Error(kDamaged);
    }
    const uint64_t ratings = Take<uint64_t>(body, pos);
    // The ratings length must equal exactly what is left of the body; extra or missing bytes mean
    // damage.
    if (ratings != body.size() - pos) throw Error(kDamaged);
    j.Ratings.assign(body.substr(pos));
    return j;
}

bool ApplyCheckJournal(TStakesFile& file, const TCheckJournal& journal) {
    const int64_t count = file.Count();
    for (const TCheckJournalEntry& e : journal.Entries) {
        // Any bad entry returns false before the first write, leaving the file as it was.
        if (e.Index >= count) return false;
        const TStakeRecord now = file.Read(TStakeOrigin::Begin, e.Index);
        // A record equal to After means that write already landed before an interruption, so
        // replaying is repeatable; equal to Before means it is still pending; anything else means
        // the file changed under the journal.
        if (std::memcmp(&now, &e.Before, sizeof now) != 0 &&
            std::memcmp(&now, &e.After, sizeof now) != 0)
            return false;
    }
    for (const TCheckJournalEntry& e : journal.Entries)
        file.Write(TStakeOrigin::Begin, e.Index, e.After);
    // Synced once, after every entry has been written.
    file.Sync();
    return true;
}

}  // namespace tessara
