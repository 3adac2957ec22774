/*
 * Stores what a loop left in the loop's own form and turns codes into bits over the parent only
 * when AsBits is first called.
 */
#include "scenario/live_set.h"

namespace tessara {

void TLiveSet::FromSteps(const TStepList& steps) {
    kind_ = steps.AliveInParent(parent_, bits_) ? TKind::Bits : TKind::None;
}

void TLiveSet::FromCodes(const TCodeCounts& counts, const TCodeCounts::TAlive& alive) {
    kind_ = TKind::Codes;
    counts_ = &counts;
    codes_ = alive;
}

TStepSource TLiveSet::AsBits() {
    TStepSource source;
    if (kind_ == TKind::Codes)
        kind_ = counts_->AliveInParent(codes_, parent_, bits_) ? TKind::Bits : TKind::None;
    if (kind_ == TKind::Bits) {
        source = parent_;
        source.Alive = &bits_;
    }
    return source;
}

}  // namespace tessara
