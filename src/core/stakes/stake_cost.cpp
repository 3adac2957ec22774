/*
 * Works out a stake's money result from the configured ticket cost and prize table, and formats
 * numbers and money for display.
 */
#include "stakes/stake_cost.h"

#include <algorithm>

#include "model/format.h"
#include "model/game.h"
#include "stakes/stake_record.h"

namespace tessara {

TMoney StakeCost(const TConfigData& config, int count, int matches) {
    // A stake of more numbers than BallsInDraw costs one ticket per combination of BallsInDraw of
    // them; any smaller count costs one ticket.
    const int64_t tickets = count <= BallsInDraw ? 1 : Binomial(count, BallsInDraw);
    const TMoney base = -(tickets * config.Cost);
    // A negative match count returns the cost alone; otherwise the first prize row with that
    // overlap is added.
    if (matches >= 0)
        for (const TPrizeRow& row : config.Profits)
            if (row.Overlap == matches) return base + row.Profit;
    return base;
}

int MaxStakeLength(const TConfigData& config) {
    return std::clamp(config.MaxStake, BallsInDraw, MaxStakeNumbers);
}

std::string FormatShownNumber(double value, int decimals) {
    std::string s = FormatFixed(value, decimals);
    // Drops the sign of a value that rounds to all zeros, so -0.00 shows as 0.00.
    if (!s.empty() && s[0] == '-' && s.find_first_of("123456789") == std::string::npos)
        s.erase(0, 1);
    return s;
}

std::string FormatShownMoney(TMoney value) {
    return FormatShownNumber(static_cast<double>(value) / MoneyScale, 2);
}

}  // namespace tessara
