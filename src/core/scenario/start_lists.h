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
// once and kept here under a list key while it is unchanged, so that what
// is worked out for it (codes, planes) is kept with it.
//
// A list at hand is lent to the working list, not copied into it (a copy
// costs 30 MB per filter set): the two buffers trade places. It is taken
// back before anything writes into the buffer that holds it.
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
    // combinations (masks), copied from it in runs and lent to list.
    void MakeExcl(TCombList& list, int offset, int draws, const std::vector<uint64_t>& drawn);
    // The list without draws is made anew when next asked for.
    void ForgetExcl() { exclOffset_ = exclDraws_ = -1; }

    // The lists trade buffers with the working list.
    void LendFull(TCombList& list) { Lend(list, fullList_); }
    void LendExcl(TCombList& list) { Lend(list, exclList_); }
    // Takes a lent list back from the working list or its undo copy
    // (undoOnly: from the undo copy only, when the list itself is about to
    // be read); a list no longer held by either is forgotten.
    void Reclaim(TCombList& list, TCombList& undo, bool undoOnly);
    // The key (and parent) of list when it is a lent start list, unchanged.
    TStepSource SourceOf(const TCombList& list) const;

    // Lets the memory go; a list lent to the working list stays there.
    void Release();

  private:
    void Lend(TCombList& list, TCombList& kept);

    TCombList fullList_, exclList_;
    std::optional<TCombsGenerateParams> full_;
    int exclOffset_ = -1, exclDraws_ = -1;
    // The list without the latest draws is the full one of key exclFrom_
    // less those draws (0: made otherwise).
    uint64_t fullKey_ = 0, exclKey_ = 0, exclFrom_ = 0;
    // The list lent, and the buffer and count it was lent with.
    TCombList* lent_ = nullptr;
    const TCombination* lentData_ = nullptr;
    int64_t lentCount_ = 0;
};

}  // namespace tessara
