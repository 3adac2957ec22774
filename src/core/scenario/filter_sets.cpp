/*
 * Expands each filter item's draws lengths and, for expanded level modes, its levels into a count
 * of choices, and walks their product with an odometer so that Next fills one TFilterRec per
 * combination of choices. The constructor checks and parses every item and works out the product,
 * saturating, before any set is produced; Fill reads only the odometer and the parsed choices.
 */
#include "scenario/filter_sets.h"

#include <fmt/format.h>

#include <limits>

#include "model/error.h"
#include "model/game.h"
#include "stats/value_table.h"

namespace tessara {

namespace {

// Lines also come from other players' catalogues: every field that the run
// uses as an index or a length must be in its range before anything runs.
bool FieldsInRange(const TFilterItem& item, const TIntArray& draws) {
    // SortOrder indexes the value columns and both modes index their mode tables, so an
    // out-of-range value is refused here rather than read later.
    if (item.SortOrder < 0 || item.SortOrder >= ValueColumnCount) return false;
    if (item.LevelMode >= LevelModeCount || item.StopMode >= StopModeCount) return false;
    for (int32_t d : draws)
        if (d < 1) return false;
    return true;
}

}  // namespace

TFilterSetGenerator::TFilterSetGenerator(const std::vector<TFilterItem>& items) : items_(items) {
    // No items give zero sets rather than one empty set.
    count_ = items_.empty() ? 0 : 1;
    for (const TFilterItem& item : items_) {
        TChoices c{&item, ParseIntList(item.DrawsLen), {}, {}};
        // Levels are parsed only when a level mode is set; mode 0 has none, and an unparsable list
        // for a set mode is refused below.
        const TIntArray levels = item.LevelMode != 0 ? ParseIntList(item.LevelValue) : TIntArray{};
        if (c.Draws.empty() || (item.LevelMode != 0 && levels.empty()) ||
            !FieldsInRange(item, c.Draws))
            throw Error(fmt::format("Некорректное описание фильтра: {}!", FormatFilterItem(item)));
        // Expanded modes give one choice per level; other modes keep all levels as one text,
        // rejoined with commas for a list mode.
        if (IsExpandedLevelMode(item.LevelMode))
            c.Levels = levels;
        else
            c.JoinedLevels = IsListLevelMode(item.LevelMode) && !levels.empty()
                                 ? JoinIntList(levels, ",")
                                 : item.LevelValue;
        const uint64_t size = c.Size();
        // Saturating multiply: Size is at least 1 because Draws is not empty, and if count_
        // exceeds max / size the product would overflow, so the count stays at the largest 64-bit
        // value.
        count_ = count_ > std::numeric_limits<uint64_t>::max() / size
                     ? std::numeric_limits<uint64_t>::max()
                     : count_ * size;
        choices_.push_back(std::move(c));
    }
    if (count_ > MaxFilterSets)
        throw Error(fmt::format(
            "Вы задали слишком много вариантов фильтров - программа не сможет обработать их все!\r"
            "Пожалуйста, уменьшите в каждом из фильтров количество вариантов длины выборки и "
            "глубины, "
            "а затем повторите попытку.\r\rВариантов фильтров: {}{}, допустимо не более {}.",
            count_ == std::numeric_limits<uint64_t>::max() ? "более " : "", count_, MaxFilterSets));
    // Digit d runs from 0 to Size() - 1 of item d.
    odometer_.assign(choices_.size(), 0);
}

void TFilterSetGenerator::Fill(TFilterRec& rec) const {
    rec = TFilterRec{};
    for (size_t d = 0; d < choices_.size(); ++d) {
        const TChoices& c = choices_[d];
        const TFilterItem& item = *c.Item;
        const uint64_t levels = c.Levels.empty() ? 1 : c.Levels.size();
        TFilterPart& p = rec[d];
        p.Used = item.Used;
        p.Method = item.Method;
        p.MethodCode = item.MethodCode;
        // The digit splits as draws index = digit / levels and level index = digit % levels; with
        // 2 draws lengths and 3 levels, digit 4 gives draws[1] and level[1].
        p.DrawsLen = c.Draws[static_cast<size_t>(odometer_[d] / levels)];
        p.SortOrder = item.SortOrder;
        p.BottomUp = item.BottomUp;
        p.MultiSelect = item.MultiSelect;
        p.KeepSelected = item.KeepSelected;
        p.LevelMode = item.LevelMode;
        if (!c.Levels.empty()) {
            p.LevelValue = p.LevelText =
                std::to_string(c.Levels[static_cast<size_t>(odometer_[d] % levels)]);
        } else {
            p.LevelValue = c.JoinedLevels;
            p.LevelText = item.LevelValue;
        }
        p.Coefs = item.Coefs;
        p.StopMode = item.StopMode;
        p.StopValue = item.StopValue;
    }
}

bool TFilterSetGenerator::Next(TFilterRec& rec) {
    if (produced_ >= count_) return false;
    // The first call uses the all-zero odometer as it stands.
    if (produced_ > 0) {
        // Advance the odometer: the last item turns fastest.
        for (size_t d = choices_.size(); d-- > 0;) {
            // Carry: a digit that reaches its item's size wraps to 0 and the item before it
            // advances.
            if (++odometer_[d] < choices_[d].Size()) break;
            odometer_[d] = 0;
        }
    }
    Fill(rec);
    ++produced_;
    return true;
}

std::vector<TFilterRec> BuildFilterSets(const std::vector<TFilterItem>& items) {
    TFilterSetGenerator g(items);
    std::vector<TFilterRec> sets;
    TFilterRec rec;
    while (g.Next(rec)) sets.push_back(rec);
    return sets;
}

}  // namespace tessara
