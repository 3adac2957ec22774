/*
 * Builds stake records for the manual stake dialog: it prefills a new stake, checks the typed
 * numbers and comment, and applies the result. CheckStakeDialog parses the numbers and sorts them
 * into the caller's list, but only when everything passes. ApplyStakeDialog then writes the draw,
 * comment and numbers onto the prefilled record and sets a fresh cost.
 */
#include "stakes/stake_create.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "base/messages.h"
#include "model/draw_archive.h"
#include "model/encoding.h"
#include "model/game.h"
#include "stakes/stake_cost.h"

namespace tessara {

TStakeRecord PrefillManualStake(int draw, int64_t sample, const TCombination* comb,
                                const TConfigData& config) {
    TStakeRecord r = MakeEmptyStake(skManual);
    r.Draw = draw;
    // The sample is clamped so that it fits the 32-bit field.
    r.Sample = static_cast<int32_t>(std::min<int64_t>(sample, INT32_MAX));
    SetStakeComment(r, ManualStakeComment);
    if (comb) r.Numbers = CombToStakeNumbers(*comb);
    // A match count of -1 makes StakeCost return only the ticket cost, a negative profit.
    r.Profit = StakeCost(config, StakeNumberCount(r), -1);
    return r;
}

TStakeDialogCheck CheckStakeDialog(std::string_view numbersText, std::string_view comment,
                                   TStakeNumbers& numbers, std::string& message) {
    const auto words = SplitListWords(numbersText);
    TStakeNumbers list{};
    // The word count is checked before any parsing. Each word must then be an integer from 1 to
    // MaxNumber not seen before, so one duplicate fails the whole list.
    bool ok = words.size() >= MinDialogStake && words.size() <= MaxDialogStake;
    bool seen[MaxNumber + 1] = {};
    for (size_t i = 0; ok && i < words.size(); ++i) {
        int32_t n = 0;
        ok = TryStrToInt(Trim(words[i]), n) && n >= 1 && n <= MaxNumber && !seen[n];
        if (ok) {
            seen[n] = true;
            list.Numbers[list.Count++] = static_cast<uint8_t>(n);
        }
    }
    if (!ok) {
        message = std::string(MsgIncorrectCombination) + "\r\r" +
                  NumberListFault(numbersText, MinDialogStake, MaxDialogStake);
        return TStakeDialogCheck::Numbers;
    }
    if (!CheckMultiStakeDialog(comment, message)) return TStakeDialogCheck::Comment;
    SortStakeNumbers(list);
    // numbers is written only when both checks pass; after a failure it keeps its old value and
    // message describes the fault.
    numbers = list;
    message.clear();
    return TStakeDialogCheck::Ok;
}

bool CheckMultiStakeDialog(std::string_view comment, std::string& message) {
    if (!comment.empty()) return true;
    message = MsgCommentRequired;
    return false;
}

int64_t StakeNumbersSum(std::string_view numbersText) {
    int64_t sum = 0;
    // Words that are not integers add 0 to the sum.
    for (std::string_view w : SplitListWords(numbersText)) sum += StrToIntDef(Trim(w), 0);
    return sum;
}

TStakeRecord ApplyStakeDialog(const TStakeRecord& prefilled, int draw, const std::string& comment,
                              const TStakeNumbers& numbers, const TConfigData& config) {
    TStakeRecord r = prefilled;
    r.Draw = draw;
    SetStakeComment(r, comment);
    r.Numbers = numbers;
    r.Profit = StakeCost(config, StakeNumberCount(r), -1);
    return r;
}

}  // namespace tessara
