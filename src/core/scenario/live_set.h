#pragma once

#include <cstdint>
#include <vector>

#include "scenario/code_counts.h"
#include "scenario/step_list.h"

namespace tessara {

// What a counted filtering has left alive of the list it read, remembered
// for the next filter of the run so that it need not read the new working
// list from scratch.
//
// A loop keeps what is alive in its own form while it runs: the codes kept
// (one byte per code of a one-value statistic, a step is a pass over a few
// hundred counts) or a bitmap over the list (a step is a few word
// operations over the value planes). Either form turned into the other per
// step would cost a pass over the whole list, so both stay. This class is
// the one place where they meet: it takes what a loop made in the loop's
// form and gives it out in the one form a later filter reads, bits over the
// start list it was made from, converting the codes only when asked.
class TLiveSet {
  public:
    // The working list changed otherwise: nothing is known.
    void Forget() { kind_ = TKind::None; }
    // The working list is what the steps left of their list.
    void FromSteps(const TStepList& steps);
    // The working list is the combinations of the codes alive of the list
    // counts was counted for; counts must stay as it is while they are
    // remembered (Forget before counting anew).
    void FromCodes(const TCodeCounts& counts, const TCodeCounts::TAlive& alive);
    // What is known is codes of the counts last counted.
    bool HoldsCodes() const { return kind_ == TKind::Codes; }
    bool Known() const { return kind_ != TKind::None; }
    // The working list as bits over the start list it was made from; an
    // empty source when that list is not kept under a key.
    TStepSource AsBits();

  private:
    enum class TKind { None, Bits, Codes };
    TKind kind_ = TKind::None;
    TStepSource parent_;
    std::vector<uint64_t> bits_;
    const TCodeCounts* counts_ = nullptr;
    TCodeCounts::TAlive codes_;  // the codes kept, till the bits are asked for
};

}  // namespace tessara
