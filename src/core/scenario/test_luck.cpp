/*
 * Groups test stakes into luck rows: row 0, named LuckWholeTestName, takes every stake, and each
 * distinct note gets one row, in the order first met. A stake whose draw is not in the archive, or
 * which has fewer than BallsInDraw numbers, only counts as unchecked, in its own row and in row 0.
 */
#include "scenario/test_luck.h"

#include <unordered_map>

namespace tessara {

std::vector<TLuckRow> LuckRowsOfTest(const TDrawArchive& archive,
                                     const std::vector<TRunStake>& stakes) {
    std::vector<TLuckRow> rows(1);
    rows[0].Name = LuckWholeTestName;
    std::unordered_map<std::string, size_t> byNote;
    for (const TRunStake& s : stakes) {
        // emplace keeps the first index given for a note, so it->second is that note's row whether
        // the note is new or not.
        const auto [it, fresh] = byNote.emplace(s.Note, rows.size());
        if (fresh) {
            rows.emplace_back();
            rows.back().Name = s.Note;
        }
        TLuckRow& row = rows[it->second];
        const int index = archive.FindDrawIndex(s.Draw);
        if (index < 0 || s.Numbers.size() < static_cast<size_t>(BallsInDraw)) {
            ++row.Unchecked;
            ++rows[0].Unchecked;
            continue;
        }
        const TLuckStake stake = LuckStakeFromNumbers(s.Draw, s.Numbers, archive[index].Numbers);
        row.Stakes.push_back(stake);
        rows[0].Stakes.push_back(stake);
    }
    return rows;
}

}  // namespace tessara
