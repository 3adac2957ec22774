/*
 * Creates, checks and reads the fields of fixed-size stake records. Records start zero-filled, so
 * every unused byte is zero. StakeIsDamaged checks that counts and numbers are in range for the
 * record's state. The short-string helpers store text as a length byte followed by a code-page
 * buffer.
 */
#include "stakes/stake_record.h"

#include <algorithm>
#include <cstring>

#include "model/encoding.h"

namespace tessara {

TStakeRecord MakeEmptyStake(uint8_t kind) {
    TStakeRecord r;
    // memset also clears padding bytes, which member initialisation would not.
    std::memset(&r, 0, sizeof r);
    r.Version = StakeVersion;
    r.Kind = kind;
    // -1 marks a stake as unchecked; StakeCost then adds no prize.
    r.Matches.Count = -1;
    return r;
}

TStakeRecord MakeSeparatorStake() {
    TStakeRecord r = MakeEmptyStake(skSeparator);
    r.Draw = -1;
    return r;
}

bool StakeIsDamaged(const TStakeRecord& r) {
    // Separators and records with a negative draw are never reported as damaged.
    if (r.Draw < 0 || r.Kind == skSeparator) return false;
    const auto inRange = [](const TStakeNumbers& list, int count) {
        for (int i = 0; i < count; ++i)
            if (list.Numbers[i] < 1 || list.Numbers[i] > MaxNumber) return false;
        return true;
    };
    if (r.Numbers.Count < 0 || r.Numbers.Count > MaxStakeNumbers ||
        !inRange(r.Numbers, r.Numbers.Count))
        return true;
    // An unchecked stake may hold only -1 or 0 as its match count.
    if (!StakeIsChecked(r)) return r.Matches.Count != -1 && r.Matches.Count != 0;
    for (uint8_t n : r.Result)
        if (n < 1 || n > MaxNumber) return true;
    // A checked stake needs every drawn number in range and a match count no larger than
    // BallsInDraw or its own count of numbers, with each matched number in range.
    return r.Matches.Count < 0 || r.Matches.Count > BallsInDraw ||
           r.Matches.Count > r.Numbers.Count || !inRange(r.Matches, r.Matches.Count);
}

int StakeNumberCount(const TStakeRecord& r) {
    return std::clamp(r.Numbers.Count, 0, MaxStakeNumbers);
}

std::string ShortStringText(uint8_t len, const char* bytes, size_t capacity) {
    return Cp1251ToUtf8(std::string_view(bytes, std::min<size_t>(len, capacity)));
}

void SetShortString(uint8_t& len, char* bytes, size_t capacity, const std::string& utf8) {
    std::string cp = Utf8ToCp1251(utf8);
    // Text longer than the buffer is cut at capacity bytes, and the rest of the buffer is zeroed.
    if (cp.size() > capacity) cp.resize(capacity);
    std::memset(bytes, 0, capacity);
    std::memcpy(bytes, cp.data(), cp.size());
    len = static_cast<uint8_t>(cp.size());
}

std::string StakeComment(const TStakeRecord& r) {
    return ShortStringText(r.CommentLen, r.Comment, sizeof r.Comment);
}

void SetStakeComment(TStakeRecord& r, const std::string& utf8) {
    SetShortString(r.CommentLen, r.Comment, sizeof r.Comment, utf8);
}

}  // namespace tessara
