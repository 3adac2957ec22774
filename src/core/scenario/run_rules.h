#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "scenario/script_line.h"
#include "stats/value_table.h"

namespace tessara {

// The rules a scenario line's filter applies to the rows of its value
// table: which rows it selects (the level) and where its loop ends (the
// stop). They read the rows as the table shows them, text.

// The columns of a value-table row as the engine reads them.
enum TRowColumn {
    cValue,
    cCount,
    cCountPct,
    cDev,
    cDevPct,
    cDepth,
    cDepthPct,
    cWeight,
    cPrdMin,
    cPrd,
    cPrdMax
};

// The level test of one value-table row (number: the value as a plain
// integer, 0 otherwise). Throws Error for a list element or a column text
// that does not convert.
bool LevelMatches(const TFilterPart& part, const TStatValues& values, int32_t number);

// Whether the loop stops before this row: step is the number of rows
// applied so far, count the combinations left, maxStake the longest stake
// allowed, and distinct(limit) the distinct numbers left counted up to
// limit (asked only by the rule that needs them).
bool StopRuleHit(const TFilterPart& part, const TStatValues& values, int step, bool multi,
                 int64_t count, int maxStake, const std::function<int(size_t)>& distinct);

}  // namespace tessara
