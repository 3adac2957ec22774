#include "scenario/start_lists.h"

namespace tessara {

void TStartLists::KeepFull(const TCombList& list, const TCombsGenerateParams& params) {
    fullList_ = list;
    full_ = params;
    fullKey_ = NewListKey();
}

void TStartLists::KeepExcl(const TCombList& list, int offset, int draws) {
    exclList_ = list;
    exclKey_ = NewListKey();
    exclFrom_ = 0;
    exclOffset_ = offset;
    exclDraws_ = draws;
}

void TStartLists::MakeExcl(TCombList& list, int offset, int draws,
                           const std::vector<uint64_t>& drawn) {
    exclList_.Reserve(fullList_.Capacity(), 0);
    exclList_.SetCount(
        RemoveDrawnCombs(fullList_.Data(), fullList_.Count(), exclList_.Data(), drawn, true));
    exclKey_ = NewListKey();
    exclFrom_ = fullKey_;
    Lend(list, exclList_);
    exclOffset_ = offset;
    exclDraws_ = draws;
}

void TStartLists::Lend(TCombList& list, TCombList& kept) {
    lentCount_ = kept.Count();
    swap(list, kept);
    // The list's own buffer waits in the kept one's place.
    lent_ = &kept;
    lentData_ = list.Data();
}

TStepSource TStartLists::SourceOf(const TCombList& list) const {
    TStepSource source;
    if (!lent_ || list.Data() != lentData_ || list.Count() != lentCount_) return source;
    if (lent_ == &fullList_) {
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

void TStartLists::Reclaim(TCombList& list, TCombList& undo, bool undoOnly) {
    if (!lent_) return;
    if (undo.Data() == lentData_) {
        swap(undo, *lent_);
        undo.SetCount(0);
    } else if (list.Data() == lentData_) {
        if (undoOnly) return;  // only read from where it is
        swap(list, *lent_);
        list.SetCount(0);
    } else {
        // Not held by the lists any more: nothing is kept in its place.
        if (lent_ == &fullList_) {
            full_.reset();
            fullKey_ = 0;
        } else {
            exclOffset_ = exclDraws_ = -1;
            exclKey_ = 0;
        }
        lent_->SetCount(0);
        lent_ = nullptr;
        lentData_ = nullptr;
        return;
    }
    lent_->SetCount(lentCount_);
    lent_ = nullptr;
    lentData_ = nullptr;
}

void TStartLists::Release() {
    lent_ = nullptr;
    lentData_ = nullptr;
    fullList_.Clear();
    exclList_.Clear();
    full_.reset();
    exclOffset_ = exclDraws_ = -1;
}

}  // namespace tessara
