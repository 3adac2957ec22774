/*
 * Turns the rows selected in a value table into one filtering step on the working list.
 * ApplyStatFilter first takes the undo copy. FilterBySelectedRows joins the row texts for the log,
 * creates a statistic instance when none is given, and shows any error through the host.
 * FilterCombsStep hands FilterStep a callback that loads the draws and runs the statistic's
 * FilterCombs.
 */
#include "stats/filter.h"

#include "base/messages.h"
#include "model/error.h"
#include "stats/families/numbers.h"

namespace tessara {

void FilterCombsStep(TWorkingList& list, const TAnalysisArchive& archive, TCustomStat& stat,
                     const TStatDrawArray& selected, bool exclude, const std::string& caption,
                     const std::string& valuesText) {
    // The reference draw indexes the draws the statistics read.
    const int ref = archive.ReferenceIndex();
    const bool sorted = archive.Sorted();
    list.FilterStep({exclude, caption, valuesText, true},
                    [&](const TCombination* from, int64_t count, TCombination* to) {
                        // Draws are loaded inside the callback, just before FilterCombs uses them,
                        // from the reference index and sort order read above.
                        stat.LoadDraws(-1, ref, sorted);
                        return stat.FilterCombs(from, count, to, selected, ref, sorted, exclude);
                    });
}

bool FilterBySelectedRows(TWorkingList& list, const TStatSource& source, TCustomStat* stat,
                          int method, const TStatDrawArray& selected,
                          const std::vector<std::string>& texts, bool exclude,
                          const std::string& caption) {
    Host& host = source.GetHost();
    BusyGuard busy(host, StatusFilteringCombs);
    if (selected.empty()) return true;
    std::string valuesText;
    // Example: texts {"3", "7"} become "3; 7".
    for (const auto& t : texts) valuesText += (valuesText.empty() ? "" : "; ") + t;
    try {
        // own keeps a created instance alive until the step has run.
        std::unique_ptr<TCustomStat> own;
        if (!stat) {
            // Made over the draws the analysis reads.
            own = source.Stats().CreateSelectedStat(method, "cbDrawsStat");
            stat = own.get();
        }
        FilterCombsStep(list, source.Analysis(), *stat, selected, exclude, caption, valuesText);
        return true;
    } catch (const std::exception& e) {
        host.ShowError(e.what());
        host.Notify(Change::List);
        return false;
    }
}

bool ApplyStatFilter(TWorkingList& list, const TStatSource& source, int method,
                     const TStatDrawArray& selected, const std::vector<std::string>& texts,
                     bool exclude, const std::string& caption) {
    // Without an undo copy no filtering starts and the command reports failure.
    if (!list.TakeUndoCopyCommand()) return false;
    return FilterBySelectedRows(list, source, nullptr, method, selected, texts, exclude, caption);
}

}  // namespace tessara
