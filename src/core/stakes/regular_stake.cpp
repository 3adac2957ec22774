/*
 * Builds, advances, shows and stores regular stake rules: fixed-size records with a comment, a
 * start combination, a step and a current combination. AdvanceRegular takes a base combination
 * (the draw at an offset, or the rule's own current one), moves each number by the step around
 * 1..MaxNumber, sorts the result and counts one more stake; MakeRegularStakeRecord then turns the
 * advanced rule into a stake record. The rules file is the raw record array: ParseRegularsFile
 * copies it and refuses it when any record is out of range, and FormatRegularsFile writes the
 * records back byte for byte. CheckRegularDialog validates dialog input before a rule is made.
 */
#include "stakes/regular_stake.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "base/messages.h"
#include "model/encoding.h"
#include "model/error.h"
#include "model/game.h"
#include "stakes/stake_create.h"

namespace tessara {

namespace {

// Only the first BallsInDraw bytes are copied; the rest of the combination stays zero.
TCombination ToComb(const uint8_t* n) {
    TCombination c{};
    std::memcpy(c.n, n, BallsInDraw);
    return c;
}

// One number moved by the step around the circle. Within the step's range
// this is n + step less or plus 42; the final fold keeps a step or a number
// from a damaged file inside 1..42 as well.
uint8_t MoveNumber(int n, int step) {
    // A zero step returns the number untouched, without the final fold, so an out-of-range number
    // stays out of range for IsValidCombination to reject.
    if (step == 0) return static_cast<uint8_t>(n);
    int r = n + step;
    // With 42 numbers, 40 + 5 = 45 gives 3, and 2 - 5 = -3 gives 39.
    if (step > 0 && r > MaxNumber) r -= MaxNumber;
    if (step < 0 && r <= 0) r += MaxNumber;
    // Reached only by a number or step outside the range, e.g. 90 + 3 = 93 gives 51 from the line
    // above, which folds to (50 % 42) + 1 = 9.
    if (r < 1 || r > MaxNumber) r = ((r - 1) % MaxNumber + MaxNumber) % MaxNumber + 1;
    return static_cast<uint8_t>(r);
}

}  // namespace

TRegularStake MakeRegular(const std::string& comment, bool fromDraw, const TCombination& start,
                          int step) {
    TRegularStake r;
    // Zeroes the whole record, so unused comment bytes go to the file as zeros and Stakes starts
    // at 0.
    std::memset(&r, 0, sizeof r);
    SetRegularComment(r, comment);
    r.FromDraw = fromDraw ? 1 : 0;
    std::memcpy(r.Start, start.n, BallsInDraw);
    std::memcpy(r.Current, start.n, BallsInDraw);
    r.Step = step;
    return r;
}

std::string RegularComment(const TRegularStake& r) {
    return ShortStringText(r.CommentLen, r.Comment, sizeof r.Comment);
}

void SetRegularComment(TRegularStake& r, const std::string& utf8) {
    SetShortString(r.CommentLen, r.Comment, sizeof r.Comment, utf8);
}

TCombination RegularStart(const TRegularStake& r) { return ToComb(r.Start); }
TCombination RegularCurrent(const TRegularStake& r) { return ToComb(r.Current); }

void AdvanceRegular(const TDrawArchive& archive, int offset, TRegularStake& rule) {
    // A FromDraw rule reads its base from the archive, so its Start plays no part here.
    const TCombination base =
        rule.FromDraw ? archive.DrawNumbersAtOffset(offset) : RegularCurrent(rule);
    uint8_t next[BallsInDraw];
    for (int i = 0; i < BallsInDraw; ++i) next[i] = MoveNumber(base[i], rule.Step);
    // Moving wraps numbers past the top, so order is restored: 1,2,3,40,41,42 with step 2 becomes
    // 3,4,5,42,1,2, stored as 1,2,3,4,5,42.
    std::sort(next, next + BallsInDraw);
    std::memcpy(rule.Current, next, BallsInDraw);
    // Counts on the record passed in; callers work on a copy and keep it only when the stake is
    // made.
    ++rule.Stakes;
}

const char* RegularColumnCaption(int column) {
    static const char* const kCaptions[RegularColumnCount] = {
        "Комментарий", "Стартовая комбинация", "Шаг", "Текущая комбинация", "Ставок"};
    // Any column outside the captions gives an empty string.
    return column >= 0 && column < RegularColumnCount ? kCaptions[column] : "";
}

// Joined with semicolons, e.g. "1;2;3;4;5;42".
std::string RegularCombText(const TCombination& comb) {
    std::string s;
    for (int i = 0; i < BallsInDraw; ++i) {
        if (i > 0) s += ';';
        s += std::to_string(comb[i]);
    }
    return s;
}

std::string RegularCellText(const TRegularStake& r, int column) {
    switch (column) {
        case 0:
            return RegularComment(r);
        case 1:
            return RegularCombText(RegularStart(r));
        case 2:
            return std::to_string(r.Step);
        case 3:
            return RegularCombText(RegularCurrent(r));
        case 4:
            return std::to_string(r.Stakes);
        default:
            return {};
    }
}

TRegularsArray ParseRegularsFile(std::string_view bytes) {
    // A file whose size is not a whole number of records is refused as a whole, not cut short.
    if (bytes.size() % RegularRecordSize != 0)
        throw Error(fmt::format("Размер файла ({} байт) не кратен размеру записи ({} байт)",
                                bytes.size(), RegularRecordSize));
    TRegularsArray rules(bytes.size() / RegularRecordSize);
    if (!rules.empty()) std::memcpy(rules.data(), bytes.data(), bytes.size());
    // A damaged rule would stake numbers outside the game or step past any
    // draw; the file is refused rather than played.
    for (size_t i = 0; i < rules.size(); ++i) {
        const TRegularStake& r = rules[i];
        bool sound =
            r.FromDraw <= 1 && r.Step >= -MaxNumber && r.Step <= MaxNumber && r.Stakes >= 0;
        // A rule from the previous draw may have no start of its own, and a
        // rule that made nothing yet no current combination.
        const auto allZero = [](const uint8_t* n) {
            return std::all_of(n, n + BallsInDraw, [](uint8_t x) { return x == 0; });
        };
        // Skipped for a FromDraw rule whose start is all zero; otherwise each number must be in
        // 1..MaxNumber and strictly greater than the one before.
        for (int k = 0; sound && !(r.FromDraw && allZero(r.Start)) && k < BallsInDraw; ++k)
            sound = r.Start[k] >= 1 && r.Start[k] <= MaxNumber &&
                    (k == 0 || r.Start[k - 1] < r.Start[k]);
        // An all-zero current combination passes; otherwise only the range is checked, not order
        // or repeats.
        for (int k = 0; sound && !allZero(r.Current) && k < BallsInDraw; ++k)
            sound = r.Current[k] >= 1 && r.Current[k] <= MaxNumber;
        if (!sound)
            throw Error(fmt::format("Запись {} повреждена (числа вне 1..{} или шаг вне -{}..{})",
                                    i + 1, MaxNumber, MaxNumber, MaxNumber));
    }
    return rules;
}

std::string FormatRegularsFile(const TRegularsArray& rules) {
    std::string bytes(rules.size() * RegularRecordSize, '\0');
    if (!rules.empty()) std::memcpy(bytes.data(), rules.data(), bytes.size());
    return bytes;
}

// Checks the combination, then the comment, then duplicates, and reports the first that fails;
// start changes only on Ok, and stays as passed in when the combination is not editable.
TRegularDialogCheck CheckRegularDialog(bool combEditable, std::string_view combText,
                                       const std::string& comment,
                                       const std::vector<std::string>& comments,
                                       TCombination& start, std::string& message) {
    TCombination entered = start;
    if (combEditable) {
        const auto words = SplitListWords(combText);
        bool ok = words.size() == BallsInDraw;
        bool seen[MaxNumber + 1] = {};
        for (size_t i = 0; ok && i < words.size(); ++i) {
            int32_t n = 0;
            // seen rejects a repeated number, so "1;2;2;7;8;9" fails like a word that is not a
            // number.
            ok = TryStrToInt(Trim(words[i]), n) && n >= 1 && n <= MaxNumber && !seen[n];
            if (ok) {
                seen[n] = true;
                entered[static_cast<int>(i)] = static_cast<uint8_t>(n);
            }
        }
        if (!ok) {
            message = MsgIncorrectCombination;
            return TRegularDialogCheck::Combination;
        }
        // Sorted so that the start is ascending, as ParseRegularsFile requires of Start.
        std::sort(entered.n, entered.n + BallsInDraw);
    }
    if (comment.empty()) {
        message = MsgCommentRequired;
        return TRegularDialogCheck::Comment;
    }
    // Exact string comparison: comments that differ only in letter case are not duplicates.
    if (std::find(comments.begin(), comments.end(), comment) != comments.end()) {
        message =
            "Запись с таким комментарией уже присутствует в списке!\rВыберите другой комментарий.";
        return TRegularDialogCheck::Duplicate;
    }
    start = entered;
    message.clear();
    return TRegularDialogCheck::Ok;
}

TStakeRecord MakeRegularStakeRecord(const TRegularStake& advanced, int draw, int64_t sample,
                                    const TConfigData& config) {
    const TCombination comb = RegularCurrent(advanced);
    TStakeRecord r = PrefillManualStake(draw, sample, &comb, config);
    // Kind and comment are set after the prefill, so these values win over whatever it sets.
    r.Kind = skRegular;
    SetStakeComment(r, RegularComment(advanced));
    return r;
}

// Rejects numbers outside 1..MaxNumber and repeats; order is not checked.
bool IsValidCombination(const TCombination& comb) {
    bool seen[MaxNumber + 1] = {};
    for (int i = 0; i < BallsInDraw; ++i) {
        const int n = comb[i];
        if (n < 1 || n > MaxNumber || seen[n]) return false;
        seen[n] = true;
    }
    return true;
}

}  // namespace tessara
