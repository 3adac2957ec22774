/*
 * Counts how often each number was drawn on each weekday over the view's window of draws. From
 * those counts it derives cell colours, chart points and the numbers of a selection.
 * ComputeWeekStats fills a table indexed [number][day] with days 1..DaysInWeek and records its
 * largest value in Largest. WeekCellColor scales against Largest.
 */
#include "views/week_stats.h"

#include <algorithm>
#include <cmath>

#include "model/dates.h"
#include "model/error.h"

namespace tessara {

TWeekStats ComputeWeekStats(const TDrawsArray& draws, int offset, int length) {
    TWeekStats s;
    const TDrawWindow window = ViewWindow(static_cast<int>(draws.size()), offset, length);
    for (int i = window.First; i <= window.Last; ++i) {
        const TDrawRecord& d = draws[static_cast<size_t>(i)];
        TDateTime date = 0;
        // A draw whose date text cannot be read is skipped instead of failing the whole table.
        try {
            date = TextToDrawDate(DrawDateText(d));
        } catch (const Error&) {
            continue;
        }
        if (date <= 0) continue;
        const int day = DayOfTheWeek(date);
        for (uint8_t n : d.Numbers)
            if (n >= 1 && n <= MaxNumber) ++s.Count[n][static_cast<size_t>(day)];
    }
    for (int n = 1; n <= MaxNumber; ++n)
        for (int day = 1; day <= DaysInWeek; ++day)
            s.Largest = std::max(s.Largest, s.Count[n][day]);
    return s;
}

const char* WeekdayShortName(int day) {
    static const char* const names[] = {"", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};
    return day >= 1 && day <= DaysInWeek ? names[day] : "";
}

std::optional<TColor> WeekCellColor(int32_t v, int32_t largest) {
    if (largest <= 0 || v <= 0) return std::nullopt;
    // Zero is white and the largest count pure red: v = largest / 2 gives 255 - 127.5, rounded to
    // 128, so the colour is (255, 128, 128).
    const long gb = std::clamp(std::lround(255.0 - 255.0 * v / largest), 0L, 255L);
    return TColor{255, static_cast<uint8_t>(gb), static_cast<uint8_t>(gb)};
}

std::vector<TWeekChartPoint> WeekChartPoints(const TWeekStats& stats, int mode, int column,
                                             int row) {
    std::vector<TWeekChartPoint> points;
    const bool numberColumn = column >= 1 && column <= MaxNumber;
    const bool dayRow = row >= 1 && row <= DaysInWeek;
    // Mode 1 charts one number over the weekdays; any other mode charts one weekday over all
    // numbers. An out-of-range column or row still yields the full axis, with zero values.
    if (mode == 1) {
        for (int day = 1; day <= DaysInWeek; ++day)
            points.push_back(
                {day, numberColumn ? stats.Count[column][day] : 0, WeekdayShortName(day)});
    } else {
        for (int n = 1; n <= MaxNumber; ++n)
            points.push_back(
                {n, dayRow ? stats.Count[n][static_cast<size_t>(row)] : 0, std::to_string(n)});
    }
    return points;
}

std::vector<int> WeekSelectionNumbers(int left, int right) {
    std::vector<int> numbers;
    // Columns are clamped to 1..MaxNumber, and a column index equals its number: left 0 and right
    // 3 give 1, 2, 3.
    for (int column = std::max(left, 1); column <= std::min(right, MaxNumber); ++column)
        numbers.push_back(column);
    return numbers;
}

}  // namespace tessara
