#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/config.h"
#include "combs/comb_list.h"
#include "scenario/step_list.h"

namespace tessara {

// The start lists a run asks for again and again: the full list of the
// generation settings, and that list without the latest draws. Each is made
// once and owned here under a list key while it is unchanged, so that what
// is worked out for it (codes, planes) is kept with it.
//
// A list at hand is lent to the working list, not copied into it (a copy
// costs 30 MB per filter set): the working list's buffer and the kept one
// trade places, and the cache records the loan (which list, where it is
// now, its count). The working list hands it on to its undo copy and gives
// it back only through the calls below, so the cache always knows where its
// list is without looking at buffers.
class TStartLists {
  public:
    TStartLists() = default;
    TStartLists(const TStartLists&) = delete;
    TStartLists& operator=(const TStartLists&) = delete;

    // The full list of these settings is at hand.
    bool HasFull(const TCombsGenerateParams& params) const { return full_ && *full_ == params; }
    bool HasAnyFull() const { return full_.has_value(); }
    // The list without the latest draws of (offset, draws) is at hand.
    bool HasExcl(int offset, int draws) const {
        return exclOffset_ == offset && exclDraws_ == draws;
    }

    // A copy of the list just generated, kept as the full list of params.
    void KeepFull(const TCombList& list, const TCombsGenerateParams& params);
    // A copy of list, kept as the list without the latest draws.
    void KeepExcl(const TCombList& list, int offset, int draws);
    // The full list (generated, so in lexicographic order) less the drawn
    // combinations (masks), copied from it in runs and lent to list (any
    // loan taken back first).
    void MakeExcl(TCombList& list, TCombList& undo, int offset, int draws,
                  const std::vector<uint64_t>& drawn);
    // The list without draws is made anew when next asked for.
    void ForgetExcl() { exclOffset_ = exclDraws_ = -1; }

    // Lends a kept list to the working list list, whose undo copy is undo;
    // any loan comes back first.
    void LendFull(TCombList& list, TCombList& undo) { Lend(list, undo, TLoan::Full); }
    void LendExcl(TCombList& list, TCombList& undo) { Lend(list, undo, TLoan::Excl); }
    // The working list becomes its undo copy for a filtering that rewrites
    // the whole list from it: a loan held by the undo copy comes back first,
    // and one held by the list goes with it into the undo copy.
    void MoveListToUndo(TCombList& list, TCombList& undo);
    // Takes the loan back from whichever of the two holds it, before the
    // list is made anew.
    void TakeBack(TCombList& list, TCombList& undo);
    // The key (and parent) of the working list while it holds a loan as
    // lent; empty otherwise.
    TStepSource SourceOf() const;

    // Lets the memory go; a list lent to the working list stays there, no
    // longer a loan.
    void Release();

  private:
    enum class TLoan { None, Full, Excl };
    enum class TPlace { List, Undo };
    void Lend(TCombList& list, TCombList& undo, TLoan which);
    TCombList& Kept(TLoan which) { return which == TLoan::Full ? fullList_ : exclList_; }
    void Return(TCombList& holder);

    TCombList fullList_, exclList_;
    std::optional<TCombsGenerateParams> full_;
    int exclOffset_ = -1, exclDraws_ = -1;
    // The list without the latest draws is the full one of key exclFrom_
    // less those draws (0: made otherwise).
    uint64_t fullKey_ = 0, exclKey_ = 0, exclFrom_ = 0;
    // The list out on loan, where it is, and its count (a dropped undo copy
    // keeps its buffer but not its count).
    TLoan loan_ = TLoan::None;
    TPlace place_ = TPlace::List;
    int64_t loanCount_ = 0;
};

}  // namespace tessara
