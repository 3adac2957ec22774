#include "model/analysis_archive.h"

namespace tessara {

TAnalysisArchive::TAnalysisArchive(const TDrawsBook& book)
    : book_(book), current_(&book.Archive()) {}

void TAnalysisArchive::Refresh() {
    const TDrawArchive& archive = book_.Archive();
    if (!archive.HasDamagedDraws()) {
        current_ = &archive;
    } else {
        // Assigned into the same object, so that what holds it stays valid.
        sound_.Draws() = archive.SoundDraws().Draws();
        current_ = &sound_;
    }
}

}  // namespace tessara
