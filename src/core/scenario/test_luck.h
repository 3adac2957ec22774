#pragma once

#include <vector>

#include "model/draw_archive.h"
#include "scenario/scenario_run.h"
#include "stakes/luck.h"

namespace tessara {

// The stakes a test made, as rows for the luck test: first the test as a
// whole (LuckWholeTestName), then one row per stake note in the order the
// notes first appear. Each stake is matched against its draw in the
// archive; stakes whose draw is not there yet, or with fewer than six
// numbers, are left out.
std::vector<TLuckRow> LuckRowsOfTest(const TDrawArchive& archive,
                                     const std::vector<TRunStake>& stakes);

}  // namespace tessara
