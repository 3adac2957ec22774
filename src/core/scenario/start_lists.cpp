/*
 * Keeps the full start list and the list without the latest draws, and lends either to a working
 * list by swapping buffers instead of copying them. Every lend, move to the undo copy and
 * take-back goes through Lend, Return, MoveListToUndo and TakeBack. These keep loan_, place_ and
 * loanCount_ in step with whichever list really holds the buffer. SourceOf reads that state to
 * give the list's key and, for a list that MakeExcl made from the current full list, its parent.
 */
#include "scenario/start_lists.h"

#include <utility>

namespace tessara {

void TStartLists::KeepFull(const TCombList& list, const TCombsGenerateParams& params) {
    fullList_ = list;
    full_ = params;
    // A fresh key leaves exclFrom_ at the old full key, so a list made from the previous full list
    // no longer gets a parent in SourceOf.
    fullKey_ = NewListKey();
}

void TStartLists::KeepExcl(const TCombList& list, int offset, int draws) {
    exclList_ = list;
    exclKey_ = NewListKey();
    exclFrom_ = 0;
    exclOffset_ = offset;
    exclDraws_ = draws;
}

void TStartLists::MakeExcl(TCombList& list, TCombList& undo, int offset, int draws,
                           const std::vector<uint64_t>& drawn) {
    // Taking the loan back first puts the full list's own buffer into fullList_ again, since that
    // buffer may be out on loan.
    TakeBack(list, undo);
    exclList_.Reserve(fullList_.Capacity(), 0);
    exclList_.SetCount(
        RemoveDrawnCombs(fullList_.Data(), fullList_.Count(), exclList_.Data(), drawn, true));
    exclKey_ = NewListKey();
    exclFrom_ = fullKey_;
    Lend(list, undo, TLoan::Excl);
    exclOffset_ = offset;
    exclDraws_ = draws;
}

void TStartLists::Lend(TCombList& list, TCombList& undo, TLoan which) {
    TakeBack(list, undo);
    TCombList& kept = Kept(which);
    loanCount_ = kept.Count();
    // The working list's own buffer waits in the kept one's place.
    swap(list, kept);
    loan_ = which;
    place_ = TPlace::List;
}

void TStartLists::Return(TCombList& holder) {
    TCombList& kept = Kept(loan_);
    swap(holder, kept);
    holder.SetCount(0);
    // The holder may have changed the count while it held the buffer, so the count saved at
    // lending is put back.
    kept.SetCount(loanCount_);
    loan_ = TLoan::None;
}

void TStartLists::MoveListToUndo(TCombList& list, TCombList& undo) {
    if (loan_ != TLoan::None && place_ == TPlace::Undo) Return(undo);
    swap(list, undo);
    if (loan_ != TLoan::None) place_ = TPlace::Undo;
}

void TStartLists::TakeBack(TCombList& list, TCombList& undo) {
    if (loan_ == TLoan::None) return;
    Return(place_ == TPlace::List ? list : undo);
}

TStepSource TStartLists::SourceOf() const {
    TStepSource source;
    // Only a list held by the working list itself has a source; a loan moved to the undo copy
    // gives none.
    if (loan_ == TLoan::None || place_ != TPlace::List) return source;
    if (loan_ == TLoan::Full) {
        source.Key = fullKey_;
    } else {
        source.Key = exclKey_;
        if (exclFrom_ != 0 && exclFrom_ == fullKey_ && full_) {
            source.ParentData = fullList_.Data();
            source.ParentCount = fullList_.Count();
            source.ParentKey = fullKey_;
        }
    }
    return source;
}

void TStartLists::Release() {
    loan_ = TLoan::None;
    fullList_.Clear();
    exclList_.Clear();
    full_.reset();
    fullKey_ = exclKey_ = exclFrom_ = 0;
    exclOffset_ = exclDraws_ = -1;
}

}  // namespace tessara
