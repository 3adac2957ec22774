#pragma once

#include <string>
#include <vector>

#include "combs/working_list.h"
#include "model/analysis_archive.h"
#include "stats/custom_stat.h"
#include "stats/stat_source.h"

namespace tessara {

class Workspace;

// The filtering step over the undo copy (which holds the list before the
// command): keeps the combinations that carry one of the selected values,
// or with exclude removes them, in their order, and logs the step. An empty
// undo copy changes nothing and logs nothing.
// The statistic reads the draws of archive, from its reference draw.
void FilterCombsStep(TWorkingList& list, const TAnalysisArchive& archive, TCustomStat& stat,
                     const TStatDrawArray& selected, bool exclude, const std::string& caption,
                     const std::string& valuesText);

// Filters by rows of a value table. With no instance given, one of the
// method is created for the step. Nothing happens for an empty selection.
// The caller has taken the undo copy. False after an error (shown).
bool FilterBySelectedRows(TWorkingList& list, const TStatSource& source, TCustomStat* stat,
                          int method, const TStatDrawArray& selected,
                          const std::vector<std::string>& texts, bool exclude,
                          const std::string& caption);
// The whole command: the undo copy with its status, then the filter.
bool ApplyStatFilter(TWorkingList& list, const TStatSource& source, int method,
                     const TStatDrawArray& selected, const std::vector<std::string>& texts,
                     bool exclude, const std::string& caption);

inline constexpr const char* MsgNoFilterValues = "В выделенном диапазоне нет значений для фильтра!";

}  // namespace tessara
