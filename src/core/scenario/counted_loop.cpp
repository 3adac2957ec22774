/*
 * On its first Want each loop reads the working list once, coding and counting it or starting its
 * step list; every later Want only works out what the row would leave and stores that size for
 * Left, while Take commits it.
 */
#include "scenario/counted_loop.h"

#include "stats/custom_stat.h"
#include "stats/value_columns.h"

namespace tessara {

TCodesLoop::TCodesLoop(TCodeCounts& counts, TValueColumns& columns, TCustomStat& stat, int method,
                       bool numbers, bool exclude, const TStepSource& source)
    : counts_(counts),
      columns_(columns),
      stat_(stat),
      method_(method),
      numbers_(numbers),
      exclude_(exclude),
      source_(source),
      wanted_(static_cast<size_t>(stat.CodeCount()), 0) {}

void TCodesLoop::Want(const TCombList& list, const TStatDraw& row, int ref, bool sorted) {
    if (!counted_) {
        // A column is made once a long list is to be coded; the codes of a
        // start list are kept with it instead.
        if (source_.Key == 0 && list.Count() >= (int64_t{1} << 20))
            columns_.Prepare(method_, stat_);
        counts_.Count(list, stat_, method_, columns_, numbers_, source_);
        counted_ = true;
        alive_ = counts_.AllAlive();
        // next_ starts as a copy so it has the same size as alive_.
        next_ = alive_;
    }
    stat_.WantedCodes({row}, ref, sorted, wanted_.data());
    for (size_t v = 0; v < alive_.size(); ++v)
        next_[v] = alive_[v] && (wanted_[v] != 0) != exclude_;
    left_ = counts_.Total(next_);
}

void TStepsLoop::Want(const TCombList& list, const TStatDraw& row, int ref, bool sorted) {
    if (!started_) {
        steps_.Start(list, stat_, source_);
        started_ = true;
    }
    left_ = steps_.Left(row, ref, sorted, exclude_);
}

}  // namespace tessara
