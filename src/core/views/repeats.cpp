/*
 * For each recent draw, counts how many earlier draws share each number of matches with it, then
 * turns those counts into chart series. AnalyzeRepeats walks the window from the newest draw back
 * and compares each draw with up to `deep` draws before it. Comparisons with the same match count
 * for one draw are merged into one row. RepeatsSeries reads those rows in reverse, so every series
 * gets its points oldest first. Both functions report progress through the optional callback.
 */
#include "views/repeats.h"

#include <algorithm>

#include "model/format.h"
#include "model/game.h"

namespace tessara {

TRepeatsAnalysis AnalyzeRepeats(const TDrawsArray& draws, int length, int deep,
                                const TProgressFn& progress) {
    TRepeatsAnalysis a;
    const int last = static_cast<int>(draws.size()) - 1;
    if (last < 0 || length < 1 || deep < 1) return a;
    // first is clamped at 0, so a length longer than the archive covers all of it: with 10 draws
    // and length 100, last is 9, first is 0 and total is 10.
    const int first = std::max(0, last - length + 1);
    const int total = last - first + 1;
    for (int p = last; p >= first; --p) {
        // The rows of the current draw start here, so the search for a row with the same match
        // count never reaches the rows of a newer draw.
        const size_t start = a.Rows.size();
        const TDrawRecord& newer = draws[static_cast<size_t>(p)];
        // The earliest draws have fewer than `deep` predecessors: with p = 50 and deep = 100, stop
        // is 0 and only 50 draws are compared.
        const int stop = std::max(0, p - deep);
        for (int q = p - 1; q >= stop; --q) {
            const TDrawRecord& older = draws[static_cast<size_t>(q)];
            const int m = CountDrawMatches(newer, older);
            // MaxMatches is updated before zero matches are skipped, so it stays 0 only when no
            // compared pair shares a number.
            a.MaxMatches = std::max(a.MaxMatches, m);
            // Draws sharing no number with the newer one get no row.
            if (m <= 0) continue;
            const auto it =
                std::find_if(a.Rows.begin() + static_cast<std::ptrdiff_t>(start), a.Rows.end(),
                             [m](const TRepeatsRow& r) { return r.Matches == m; });
            if (it == a.Rows.end()) {
                a.Rows.push_back({newer.DrawNo, m, 1, std::to_string(older.DrawNo)});
            } else {
                ++it->Repeats;
                it->Draws += ' ';
                it->Draws += std::to_string(older.DrawNo);
            }
        }
        if (progress) progress(last - p + 1, total);
    }
    return a;
}

std::vector<TGraphSeries> RepeatsSeries(const TRepeatsAnalysis& analysis,
                                        const TProgressFn& progress) {
    std::vector<TGraphSeries> series;
    // Series m sits at index m - 1, which is how the rows below find their series.
    for (int m = 1; m <= analysis.MaxMatches; ++m)
        series.push_back({FormatTemplate("Совпадений: %d", {int64_t{m}}), -1, {}});
    const int total = static_cast<int>(analysis.Rows.size());
    int done = 0;
    // Rows are stored newest draw first; reverse iteration puts the points oldest first.
    for (auto it = analysis.Rows.rbegin(); it != analysis.Rows.rend(); ++it) {
        // Counts outside 1..MaxMatches cannot come from AnalyzeRepeats; rows
        // put together by hand must not index past the series.
        if (it->Matches >= 1 && it->Matches <= analysis.MaxMatches)
            series[static_cast<size_t>(it->Matches - 1)].Points.push_back(
                {static_cast<double>(it->DrawNo), static_cast<double>(it->Repeats),
                 std::to_string(it->DrawNo)});
        if (progress) progress(++done, total);
    }
    return series;
}

}  // namespace tessara
