#pragma once

#include "model/draw_archive.h"
#include "model/draws_book.h"

namespace tessara {

// What statistics, filters, value tables, prefetch files and checks read:
// the sound draws of the book (the book itself when none is damaged), with
// the offset and the sort flag. The reference draw is counted in the same
// array the statistics read, so no index can point into the other one.
class TAnalysisArchive {
  public:
    explicit TAnalysisArchive(const TDrawsBook& book);

    // Takes the book's current draws; the owner calls it before it hands
    // the archive out (and points the statistic list at Draws()).
    void Refresh();

    const TDrawArchive& Draws() const { return *current_; }
    int Count() const { return current_->Count(); }
    int High() const { return current_->High(); }
    bool Empty() const { return current_->Empty(); }
    int Offset() const { return book_.Offset(); }
    bool Sorted() const { return book_.Sorted(); }
    // The draw the analysis stands at: offset draws before the last sound
    // one (the first when the offset reaches past it).
    int ReferenceIndex() const { return High() < Offset() ? 0 : High() - Offset(); }

  private:
    const TDrawsBook& book_;
    TDrawArchive sound_;  // the sound draws, while the book holds damaged ones
    const TDrawArchive* current_;
};

}  // namespace tessara
