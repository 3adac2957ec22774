/*
 * Builds the value table of one statistic over a sample of draws. ComputeValueTable gathers the
 * rows the statistic yields for each draw of the sample, optionally turns the counts of a prefetch
 * file into norms by one scale factor, and searches the archive after each row's last draw for the
 * next occurrence of its value. It then fills text cells and the numbers behind them, with NaN
 * wherever a dash is shown; SetDifference and SortValueTable both rely on that NaN. RowWeight
 * mixes count, deviation and depth by user coefficients, and the chart series are built last from
 * the same rows.
 */
#include "stats/value_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>

#include "model/format.h"
#include "stats/prefetch.h"
#include "stats/stat_source.h"

namespace tessara {

namespace {

// The key's first eight bytes as an integer; the lookups below treat two keys as equal exactly
// when these bits match.
uint64_t BitsOf(const StatKey& key) {
    uint64_t b = 0;
    std::memcpy(&b, &key, sizeof b);
    return b;
}

// For each row of which, the draw of its value's first occurrence from the
// draw starts[k] on, as TCustomStat::FindNextOccurrence finds it; -1 when
// there is none. The values of a draw do not depend on where the walk
// started, so one walk from the earliest start serves every row.
void FindNextOccurrences(TCustomStat& stat, const TStatDrawArray& rows,
                         const std::vector<size_t>& which, const std::vector<int>& starts,
                         bool sorted, int lastSampleIndex, std::vector<int32_t>& facts) {
    if (which.empty()) return;
    // first starts one past the last archive index and drops to the earliest start among the rows.
    const int high = static_cast<int>(stat.Archive.size()) - 1;
    std::unordered_map<uint64_t, size_t> open;
    open.reserve(which.size());
    int first = high + 1;
    for (size_t k : which) {
        open.emplace(BitsOf(rows[k].Key), k);
        first = std::min(first, starts[k]);
    }
    TStatScratch scratch{};
    TStatDrawArray values;
    TLastValueArray lastValues;
    // The walk ends as soon as every row has its answer, or at the end of the archive.
    for (int i = std::max(first, 0); i <= high && !open.empty(); ++i) {
        values.clear();
        lastValues.clear();
        stat.AddDrawValues(i, lastSampleIndex, sorted, values, scratch, lastValues);
        for (const TStatDraw& r : values) {
            const auto it = open.find(BitsOf(r.Key));
            // A row whose search starts after this draw ignores it: with starts 10 and 15, a match
            // for the second row in draw 12 is skipped, so its answer is draw 15 or later.
            if (it == open.end() || starts[it->second] > i) continue;
            facts[it->second] = r.LastDraw;
            open.erase(it);
        }
    }
}

// The positions of the rows of each key, in row order.
class TRowsByKey {
  public:
    // Every position is kept, so a key shared by several rows lists them all; the pairs sort by
    // key bits, then by position.
    void Index(const TStatDrawArray& rows) {
        byKey_.reserve(rows.size());
        for (size_t k = 0; k < rows.size(); ++k) byKey_.emplace_back(BitsOf(rows[k].Key), k);
        std::sort(byKey_.begin(), byKey_.end());
    }
    // fn(position) for each row with the key.
    template <typename Fn>
    void ForEach(const StatKey& key, Fn fn) const {
        const uint64_t bits = BitsOf(key);
        // lower_bound with position 0 lands on the first pair of the key, since positions are
        // never below 0.
        for (auto p = std::lower_bound(byKey_.begin(), byKey_.end(),
                                       std::pair<uint64_t, size_t>{bits, 0});
             p != byKey_.end() && p->first == bits; ++p)
            fn(p->second);
    }

  private:
    std::vector<std::pair<uint64_t, size_t>> byKey_;
};

// Captions in the order of TValueColumn; ValueColumnCaption indexes this by column.
constexpr const char* kCaptions[ValueColumnCount] = {
    "Значение",    "Количество", "Кол-во в %",  "Норма",    "Отклонение",
    "Откл-ие в %", "Глубина",    "Глубина в %", "Вес",      "Посл. тираж",
    "Период min",  "Период",     "Период max",  "Ожд. ПРД", "Ожд. СТФ",
    "Ожд. КРН",    "Факт",       "+/- ПРД",     "+/- СТФ",  "+/- КРН"};

// The number behind a dash cell; SortValueTable puts these rows last.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

void SetCell(TValueTableRow& r, int col, std::string text, double number) {
    r.Cells[static_cast<size_t>(col)] = std::move(text);
    r.Numbers[static_cast<size_t>(col)] = number;
}
void SetDash(TValueTableRow& r, int col) { SetCell(r, col, "-", kNone); }
void SetInt(TValueTableRow& r, int col, int64_t v) {
    SetCell(r, col, std::to_string(v), static_cast<double>(v));
}

// Expected minus fact, with a plus sign when positive: expected 120 and fact 117 give "+3", fact
// 125 gives "-5". The expected column must already be filled; a dash there, a negative expectation
// or no fact gives a dash.
void SetDifference(TValueTableRow& r, int col, int expectedCol, int64_t fact, bool hasFact) {
    const double expected = r.Numbers[static_cast<size_t>(expectedCol)];
    if (!hasFact || std::isnan(expected) || expected < 0) {
        SetDash(r, col);
        return;
    }
    const int64_t d = static_cast<int64_t>(expected) - fact;
    SetCell(r, col, d > 0 ? "+" + std::to_string(d) : std::to_string(d), static_cast<double>(d));
}

}  // namespace

const char* ValueColumnCaption(int column) {
    // A column outside the table gets an empty caption.
    return column >= 0 && column < ValueColumnCount ? kCaptions[column] : "";
}

// vcLastDraw and every column from vcExpectedPrd through vcDiffKrn.
bool ValueColumnCentred(int column) { return column == vcLastDraw || column >= vcExpectedPrd; }

// A null row gives eleven empty strings; otherwise the cells of the eleven listed columns, in
// TStatValues order, skipping norm, last draw and the expectation columns.
TStatValues RowValues(const TValueTableRow* row) {
    TStatValues v{};
    if (!row) return v;
    static constexpr int kColumns[11] = {
        vcValue,        vcCount,  vcCountPercent, vcDeviation, vcDeviationPercent, vcDepth,
        vcDepthPercent, vcWeight, vcPeriodMin,    vcPeriod,    vcPeriodMax};
    for (size_t i = 0; i < v.size(); ++i) v[i] = row->Cells[static_cast<size_t>(kColumns[i])];
    return v;
}

// Coefs.Count times r, plus Coefs.Deviation times o, plus Coefs.Level times m. Without percents,
// count 30, norm 25, depth 8 and coefficients 1, 2, 3 give 30 + 10 + 24 = 64. With percents, each
// term becomes a share of the total count, of the norm or of the maximum depth, and a zero
// denominator makes it 0.
double RowWeight(const TStatDraw& row, bool hasNorm, const TStatSummary& s, const TCDLCoefs& c) {
    const long double count = row.Count, norm = row.Norm, depth = row.Depth;
    const long double t = hasNorm ? count - norm : 0;
    long double r = count, o = t, m = depth;
    if (c.UsePercents) {
        r = s.TotalCount != 0 ? count * 100 / s.TotalCount : 0;
        o = hasNorm && norm != 0 ? t * 100 / norm : 0;
        m = s.MaxDepth != 0 ? depth * 100 / s.MaxDepth : 0;
    }
    if (c.UseAbsValues) {
        r = std::fabs(r);
        o = std::fabs(o);
        m = std::fabs(m);
    }
    const long double w = static_cast<long double>(c.Count) * r +
                          static_cast<long double>(c.Deviation) * o +
                          static_cast<long double>(c.Level) * m;
    // Checked after narrowing to double, so a sum that is finite only in long double also yields
    // -999.99.
    if (!std::isfinite(static_cast<double>(w))) return -999.99;
    return static_cast<double>(w);
}

TValueTable ComputeValueTable(const TStatSource& ws, int method, const TValueTableOptions& opt) {
    TValueTable table;
    const TDrawArchive& archive = ws.Archive();
    // An empty archive or an unknown method gives the default table, with Last at -1 and no rows.
    if (archive.Empty() || method < 0 || method >= ws.Stats().Count()) return table;
    Host& host = ws.GetHost();
    BusyGuard busy(host, "Анализ тиражей и расчет статистики...");

    auto stat = ws.Stats().CreateStat(method);
    TPrefetchData prefetch;
    // Norms come only when the option is on, the method has norms and its prefetch file opens.
    const bool havePrefetchFile =
        opt.Prefetch && ws.Stats().HasNorm(method) && OpenPrefetch(ws, method, prefetch);

    // With High 999 and SampleLength 1000, offset 0 gives draws 0..999; offset 995 gives draws
    // 0..4, SampleSize 5. An offset past High leaves SampleSize 0 and no rows.
    table.Last = archive.High() - opt.Offset;
    table.First = std::max(0, table.Last - opt.SampleLength + 1);
    table.SampleSize = std::max(0, table.Last - table.First + 1);
    TStatDrawArray rows;
    if (table.First <= table.Last) {
        // The scratch and last-value buffers carry over from draw to draw, so draws are added
        // oldest first.
        stat->FillAllValues(table.Last, rows);
        TStatScratch scratch{};
        TLastValueArray lastValues;
        for (int i = table.First; i <= table.Last; ++i)
            stat->AddDrawValues(i, table.Last, opt.Sorted, rows, scratch, lastValues);
    }
    const TStatSummary s = SummarizeStatDraws(rows);
    table.Summary = s;

    TRowsByKey rowsByKey;
    if (havePrefetchFile && prefetch.MaxCount > 0) {
        rowsByKey.Index(rows);
        // Prefetch counts that are all equal map to the midpoint of the sample's counts: sample
        // counts 20..40 with every prefetch count 10 give (40 + 20) / 2 / 10 = 3. Otherwise sample
        // maximum 40 against prefetch maximum 80 gives 0.5.
        table.Scale = prefetch.MinCount == prefetch.MaxCount
                          ? (static_cast<double>(s.MaxCount) + s.MinCount) / 2.0 / prefetch.MaxCount
                          : static_cast<double>(s.MaxCount) / prefetch.MaxCount;
        table.HasPrefetch = true;
        for (const TPrefetchRecord& rec : prefetch.Records)
            rowsByKey.ForEach(rec.Key, [&](size_t k) {
                // Half-even rounding: a prefetch count of 25 at scale 0.5 gives a norm of 12.
                rows[k].Norm = static_cast<int32_t>(RoundHalfEven(rec.Count * table.Scale));
            });
    }

    // The next occurrence of each value of the sample after its last one,
    // anywhere in the archive: the rows whose search starts at the same draw
    // share one walk over the draws that follow.
    std::vector<int32_t> facts(rows.size(), -1);
    {
        // starts holds the archive index of the draw numbered LastDraw + 1, or -1 when there is
        // none, such as after the newest draw; rows with depth 0 never search.
        std::vector<int> starts(rows.size(), -1);
        // The map keeps the start indexes ascending.
        std::map<int, std::vector<size_t>> byStart;
        for (size_t k = 0; k < rows.size(); ++k) {
            if (rows[k].Depth == 0) continue;
            starts[k] = archive.FindDrawIndex(rows[k].LastDraw + 1);
            if (starts[k] >= 0) byStart[starts[k]].push_back(k);
        }
        if (stat->DrawValuesCarried()) {
            // Values that depend on the draws walked before: each start has a walk of its own.
            for (const auto& [from, members] : byStart)
                FindNextOccurrences(*stat, rows, members, starts, opt.Sorted, table.Last, facts);
        } else {
            // Rows are joined in ascending start order; the single walk begins at the earliest
            // start and skips later-starting rows until their start.
            std::vector<size_t> all;
            for (const auto& [from, members] : byStart)
                all.insert(all.end(), members.begin(), members.end());
            FindNextOccurrences(*stat, rows, all, starts, opt.Sorted, table.Last, facts);
        }
    }

    const int n = table.SampleSize;
    table.Rows.reserve(rows.size());
    for (size_t index = 0; index < rows.size(); ++index) {
        const TStatDraw& row = rows[index];
        TValueTableRow item;
        item.Row = row;
        // Every number starts as NaN; the dash cells below keep it.
        item.Numbers.fill(kNone);
        const int64_t c = row.Count;
        SetCell(item, vcValue, stat->ValueToText(row), kNone);
        SetInt(item, vcCount, c);
        if (s.TotalCount == 0)
            SetDash(item, vcCountPercent);
        else
            SetCell(item, vcCountPercent, FormatFixed(c * 100.0 / s.TotalCount, 5),
                    c * 100.0 / s.TotalCount);
        if (table.HasPrefetch) {
            SetInt(item, vcNorm, row.Norm);
            SetInt(item, vcDeviation, c - row.Norm);
            // A zero norm counts as 100 % deviation when the count is not zero: count 30 against
            // norm 25 gives 20.00000.
            const double p =
                row.Norm != 0 ? (c - row.Norm) * 100.0 / row.Norm : (c != 0 ? 100.0 : 0.0);
            SetCell(item, vcDeviationPercent, FormatFixed(p, 5), p);
        } else {
            SetDash(item, vcNorm);
            SetDash(item, vcDeviation);
            SetDash(item, vcDeviationPercent);
        }
        if (row.Depth == 0) {
            // Rows of depth 0 dash every column from depth on, weight and expectations included.
            for (int col = vcDepth; col < ValueColumnCount; ++col) SetDash(item, col);
            table.Rows.push_back(std::move(item));
            continue;
        }
        SetInt(item, vcDepth, row.Depth);
        const double depthPercent = s.MaxDepth != 0 ? row.Depth * 100.0 / s.MaxDepth : 0;
        SetCell(item, vcDepthPercent, FormatFixed(depthPercent, 2), depthPercent);
        const double w = RowWeight(row, table.HasPrefetch, s, opt.Coefs);
        SetCell(item, vcWeight, FormatFixed(w, 2), w);
        SetInt(item, vcLastDraw, row.LastDraw);
        // With n 1000, count 40 and last draw 4500, the period is 25.0000 and the expected PRD
        // draw 4525. Fewer than two occurrences give dashes.
        if (c < 2) {
            SetDash(item, vcPeriodMin);
            SetDash(item, vcPeriod);
            SetDash(item, vcPeriodMax);
            SetDash(item, vcExpectedPrd);
        } else {
            SetInt(item, vcPeriodMin, row.PeriodMin);
            SetCell(item, vcPeriod, FormatFixed(static_cast<double>(n) / c, 4),
                    static_cast<double>(n) / c);
            SetInt(item, vcPeriodMax, row.PeriodMax);
            SetInt(item, vcExpectedPrd, RoundHalfEven(static_cast<double>(n) / c + row.LastDraw));
        }
        if (c > 0) {
            // (41 × 4500) / 40 = 4612.5 rounds half-even to 4612.
            SetInt(item, vcExpectedStf, RoundHalfEven((c + 1.0) * row.LastDraw / c));
        } else {
            SetDash(item, vcExpectedStf);
        }
        // Defined for any count: count 40 and last draw 4500 give 42 × 4501 / 41 ≈ 4610.78, so
        // 4611; count 0 gives 2 × (LastDraw + 1).
        SetInt(item, vcExpectedKrn, RoundHalfEven((c + 2.0) * (row.LastDraw + 1.0) / (c + 1.0)));
        // A last draw with no successor in the archive has none.
        const int32_t fact = facts[index];
        if (fact < 0)
            SetDash(item, vcFact);
        else
            SetInt(item, vcFact, fact);
        // These read the expectation columns set above, so they must come after them.
        SetDifference(item, vcDiffPrd, vcExpectedPrd, fact, fact >= 0);
        SetDifference(item, vcDiffStf, vcExpectedStf, fact, fact >= 0);
        SetDifference(item, vcDiffKrn, vcExpectedKrn, fact, fact >= 0);
        table.Rows.push_back(std::move(item));
    }

    // The chart.
    if (rows.size() >= 2) {
        TStatDraw probe{};
        // x is the 1-based position of the record in the prefetch file. An ideal point is added
        // per record when ShowTotalLine is on, and an actual point for each sample row with that
        // key, so records absent from the sample have only an ideal point.
        if (table.HasPrefetch) {
            int k = 0;
            for (const TPrefetchRecord& rec : prefetch.Records) {
                ++k;
                probe.Key = rec.Key;
                const std::string label = stat->ValueToText(probe);
                if (opt.ShowTotalLine)
                    table.Ideal.push_back({double(k), rec.Count * table.Scale, label});
                rowsByKey.ForEach(rec.Key, [&](size_t r) {
                    table.Actual.push_back({double(k), double(rows[r].Count), label});
                });
            }
        } else {
            // Without prefetch, a copy ordered by SortStatDraws gives x = 1, 2, … in that order.
            TStatDrawArray sorted = rows;
            SortStatDraws(sorted);
            int k = 0;
            for (const TStatDraw& r : sorted)
                table.Actual.push_back({double(++k), double(r.Count), stat->ValueToText(r)});
        }
    }
    // The table leaves in ascending count order; the stable sort keeps row order among equal
    // counts.
    SortValueTable(table, vcCount, false);
    return table;
}

// Numbers 3, NaN, 1 sort to 1, 3, NaN ascending and to 3, 1, NaN descending. The value column
// compares keys with KeyLess, and a column out of range leaves the rows as they are.
void SortValueTable(TValueTable& table, int column, bool descending) {
    if (column < 0 || column >= ValueColumnCount) return;
    const auto less = [&](const TValueTableRow& a, const TValueTableRow& b) {
        if (column == vcValue)
            return descending ? KeyLess(b.Row.Key, a.Row.Key) : KeyLess(a.Row.Key, b.Row.Key);
        const double x = a.Numbers[static_cast<size_t>(column)],
                     y = b.Numbers[static_cast<size_t>(column)];
        // Dashes go last whichever way the column sorts.
        if (std::isnan(x) || std::isnan(y)) return !std::isnan(x) && std::isnan(y);
        return descending ? y < x : x < y;
    };
    std::stable_sort(table.Rows.begin(), table.Rows.end(), less);
}

}  // namespace tessara
