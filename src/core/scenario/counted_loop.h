#pragma once

#include <cstdint>
#include <vector>

#include "combs/comb_list.h"
#include "scenario/code_counts.h"
#include "scenario/step_list.h"
#include "stats/stat_types.h"

namespace tessara {

class TCustomStat;
class TValueColumns;

// What is alive in a single-select loop that counts the list instead of
// filtering it row by row. Each step asks what keeping (or removing) one
// row's combinations would leave; a step that leaves something is taken, one
// that would empty the list costs nothing to undo; the list itself is
// rewritten once, with what is left, when the loop is over.
class TCountedLoop {
  public:
    virtual ~TCountedLoop() = default;
    // Whether the distinct numbers of what is alive are known yet (the list
    // is read on the first step).
    virtual bool KnowsNumbers() const = 0;
    // What a step by row would leave of what is alive; list is the working
    // list (read on the first step). The statistic has loaded its draws.
    virtual void Want(const TCombList& list, const TStatDraw& row, int ref, bool sorted) = 0;
    virtual int64_t Left() const = 0;
    // The step of the last Want stays.
    virtual void Take() = 0;
    // The distinct numbers of what is alive, counted up to limit.
    virtual int DistinctNumbers(int limit) const = 0;
    // The combinations alive, in order, into dst; how many.
    virtual int64_t Apply(TCombination* dst) const = 0;
    // The codes alive, for a loop over codes; nullptr otherwise.
    virtual const TCodeCounts::TAlive* AliveCodes() const { return nullptr; }
};

// A loop over the codes of a one-value statistic: what is alive is a set
// of codes, and each step is worked out from their counts.
class TCodesLoop final : public TCountedLoop {
  public:
    // numbers: the distinct numbers will be asked for (a stop rule needs
    // them).
    TCodesLoop(TCodeCounts& counts, TValueColumns& columns, TCustomStat& stat, int method,
               bool numbers, bool exclude, const TStepSource& source);
    bool KnowsNumbers() const override { return counted_; }
    void Want(const TCombList& list, const TStatDraw& row, int ref, bool sorted) override;
    int64_t Left() const override { return left_; }
    void Take() override { alive_.swap(next_); }
    int DistinctNumbers(int limit) const override { return counts_.DistinctNumbers(alive_, limit); }
    int64_t Apply(TCombination* dst) const override { return counts_.Apply(dst, alive_); }
    const TCodeCounts::TAlive* AliveCodes() const override { return &alive_; }

  private:
    TCodeCounts& counts_;
    TValueColumns& columns_;
    TCustomStat& stat_;
    int method_;
    bool numbers_, exclude_, counted_ = false;
    TStepSource source_;
    TCodeCounts::TAlive alive_, next_;
    std::vector<uint8_t> wanted_;
    int64_t left_ = 0;
};

// A loop over a statistic with several values per combination: what is
// alive is a step list.
class TStepsLoop final : public TCountedLoop {
  public:
    TStepsLoop(TStepList& steps, TCustomStat& stat, bool exclude, const TStepSource& source)
        : steps_(steps), stat_(stat), exclude_(exclude), source_(source) {}
    bool KnowsNumbers() const override { return started_; }
    void Want(const TCombList& list, const TStatDraw& row, int ref, bool sorted) override;
    int64_t Left() const override { return left_; }
    void Take() override { steps_.Take(); }
    int DistinctNumbers(int limit) const override { return steps_.DistinctNumbers(limit); }
    int64_t Apply(TCombination* dst) const override { return steps_.Apply(dst); }

  private:
    TStepList& steps_;
    TCustomStat& stat_;
    bool exclude_, started_ = false;
    TStepSource source_;
    int64_t left_ = 0;
};

}  // namespace tessara
