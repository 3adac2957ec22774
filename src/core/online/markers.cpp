/*
 * Finds markers in page text and pulls out the cleaned piece between them. Locate is the shared
 * search: it finds the start marker with FindMarker, looks for the end marker only after it, and
 * lets TMarkerMode decide what a missing end means. ExtractBetween only reads. CutBetween and
 * CutAt also erase what they consumed from the front of the caller's string, so repeated calls
 * walk through a page. Every piece passes through CleanPiece, and MessageExcerpt keeps failure
 * messages short even for huge pages.
 */
#include "online/markers.h"

#include <fmt/format.h>

#include <cstring>

#include "model/error.h"

namespace tessara {

std::string MessageExcerpt(std::string_view text) {
    if (text.size() <= MaxExcerptBytes) return std::string(text);
    // Cut at a character's start, so the message stays valid UTF-8.
    size_t n = MaxExcerptBytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return std::string(text.substr(0, n)) + "…";
}

namespace {

// Only ASCII A to Z are folded; any other byte, including each byte of a multi-byte UTF-8 letter,
// must match exactly.
inline char LowerLatin(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The piece is [pieceBegin, pieceEnd). ok is false when start is absent, or when the end is absent
// in Empty mode.
struct Found {
    size_t pieceBegin = 0;
    size_t pieceEnd = 0;
    size_t consumed = 0;  // everything up to here goes when cutting
    bool ok = false;
};

Found Locate(std::string_view text, std::string_view start, std::string_view end,
             TMarkerMode mode) {
    Found f;
    const size_t s = FindMarker(text, start);
    if (s == std::string_view::npos) return f;
    f.pieceBegin = s + start.size();
    // An empty end marker takes everything after start and consumes the whole text.
    if (end.empty()) {
        f.pieceEnd = f.consumed = text.size();
        f.ok = true;
        return f;
    }
    // The end is searched from just after start, so with equal markers such as "'" and "'" the
    // start is never taken as its own end.
    const size_t e = FindMarker(text, end, f.pieceBegin);
    if (e != std::string_view::npos) {
        f.pieceEnd = e;
        f.consumed = e + end.size();
        f.ok = true;
        return f;
    }
    switch (mode) {
        case TMarkerMode::Raise:
            // The excerpt fills field {0}, start fills {1} and end fills {2} of
            // MsgMarkersNotFound.
            throw Error(
                fmt::format(fmt::runtime(MsgMarkersNotFound), MessageExcerpt(text), start, end));
        case TMarkerMode::Empty:
            return f;
        case TMarkerMode::Rest:
            f.pieceEnd = f.consumed = text.size();
            f.ok = true;
            return f;
    }
    return f;
}

}  // namespace

size_t FindMarker(std::string_view text, std::string_view needle, size_t from) {
    // An empty needle matches at from itself, so an empty start marker yields a piece beginning at
    // position 0.
    if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
    // Written as a subtraction so that from plus the needle size cannot overflow. This also
    // rejects from == text.size().
    if (from >= text.size() || needle.size() > text.size() - from) return std::string_view::npos;
    const char first = LowerLatin(needle[0]);
    const bool letter = first >= 'a' && first <= 'z';
    const char* base = text.data();
    // The last position where the whole needle still fits, so base[i + k] below never reads past
    // the text.
    const size_t last = text.size() - needle.size();
    size_t i = from;
    while (i <= last) {
        // memchr can look for only one byte, so it is used when the first needle character is not
        // a folded letter; a letter is matched in either case one byte at a time.
        if (!letter) {
            // Markers mostly begin with "<" or a quote: memchr skips ahead fast.
            const void* p = std::memchr(base + i, first, last - i + 1);
            if (!p) return std::string_view::npos;
            i = static_cast<size_t>(static_cast<const char*>(p) - base);
        } else if (LowerLatin(base[i]) != first) {
            ++i;
            continue;
        }
        size_t k = 1;
        while (k < needle.size() && LowerLatin(base[i + k]) == LowerLatin(needle[k])) ++k;
        if (k == needle.size()) return i;
        ++i;
    }
    return std::string_view::npos;
}

std::string CleanPiece(std::string_view piece) {
    size_t b = 0, e = piece.size();
    while (b < e && static_cast<unsigned char>(piece[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(piece[e - 1]) <= ' ') --e;
    piece = piece.substr(b, e - b);
    // Pieces that are unquoted, or are a lone quote character, come back trimmed but otherwise
    // unchanged.
    if (piece.size() < 2 || piece.front() != '"' || piece.back() != '"') return std::string(piece);
    // A quoted value: doubled quotes inside stand for one, a lone one goes.
    const std::string_view inner = piece.substr(1, piece.size() - 2);
    std::string out;
    out.reserve(inner.size());
    // Example: the inner text a""b"c becomes a"bc, because a doubled quote gives one and a single
    // quote is dropped.
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '"') {
            out += inner[i];
        } else if (i + 1 < inner.size() && inner[i + 1] == '"') {
            out += '"';
            ++i;
        }
    }
    return out;
}

std::string ExtractBetween(std::string_view text, std::string_view start, std::string_view end,
                           TMarkerMode mode) {
    const Found f = Locate(text, start, end, mode);
    if (!f.ok) return std::string();
    return CleanPiece(text.substr(f.pieceBegin, f.pieceEnd - f.pieceBegin));
}

std::string CutBetween(std::string& text, std::string_view start, std::string_view end,
                       TMarkerMode mode) {
    const Found f = Locate(text, start, end, mode);
    if (!f.ok) return std::string();
    std::string piece =
        CleanPiece(std::string_view(text).substr(f.pieceBegin, f.pieceEnd - f.pieceBegin));
    // In Rest mode, or with an empty end marker, consumed equals the text size, so the text
    // becomes empty.
    text.erase(0, f.consumed);
    return piece;
}

std::string CutAt(std::string& text, std::string_view marker) {
    const size_t s = FindMarker(text, marker);
    if (s == std::string::npos) return std::string();
    const size_t begin = s + marker.size();
    // FindMarker finds an empty marker again at begin. Without this guard the piece would be empty
    // and the text would never shrink, so an empty marker takes the whole rest.
    size_t next = marker.empty() ? std::string::npos : FindMarker(text, marker, begin);
    if (next == std::string::npos) next = text.size();
    std::string piece = CleanPiece(std::string_view(text).substr(begin, next - begin));
    // The next marker is kept, so the following CutAt finds it at position 0. ParseProxyPage
    // relies on this to loop over table rows.
    text.erase(0, next);
    return piece;
}

}  // namespace tessara
