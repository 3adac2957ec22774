/*
 * Presents the scenario's lines as a read-only table. Each row is one line, split at display time
 * into its comment, a description of its options and seven normalised filter columns. Only the row
 * count is stored. shownRows_ is the count the views have been told about. Refresh must run after
 * the lines change, so that it announces added rows, a reset or changed data before the views read
 * the new count. Blank lines show empty text in every column.
 */
#include "scenario/scenario_model.h"

#include "scenario/scenario_script.h"
#include "scenario/script_line.h"
#include "stats/stat_list.h"

namespace {

// Also true for an empty string, since find_first_not_of on it returns npos.
bool IsBlank(const std::string& line) {
    return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

// shownRows_ starts equal to the script's line count, so the first Refresh finds equal counts and
// only emits dataChanged.
ScenarioModel::ScenarioModel(const tessara::TScenarioScript& script,
                             const tessara::TStatList& stats, QObject* parent)
    : QAbstractTableModel(parent),
      script_(script),
      stats_(stats),
      shownRows_(static_cast<int>(script.Lines().size())) {}

// The row count is the one announced, so that the views never see lines
// before the model has told them.
int ScenarioModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

int ScenarioModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ScenarioModel::data(const QModelIndex& index, int role) const {
    // The second bound covers a script that shrank before Refresh ran, when shownRows_ can still
    // exceed the real line count.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount() ||
        index.row() >= static_cast<int>(script_.Lines().size()))
        return {};
    const std::string& line = script_.Lines()[static_cast<size_t>(index.row())];
    if (IsBlank(line)) return QString();
    std::string text;
    if (index.column() == ColComment) {
        text = tessara::ScriptLineComment(line);
    } else if (index.column() == ColOptions) {
        text = tessara::DescribeScriptOptions(
            tessara::ParseScriptOptions(tessara::ScriptLineOptions(line)));
    } else {
        // Maps the column to a 1-based filter number: column ColFirstFilter (2) gives filter 1,
        // and the last column, ColumnCount - 1 = 8, gives filter 7.
        const int n = index.column() - ColFirstFilter + 1;
        text = tessara::FormatFilterItem(
            tessara::ParseFilterItem(tessara::ScriptLineFilter(line, n), stats_));
    }
    return QString::fromStdString(text);
}

QVariant ScenarioModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    if (section == ColComment) return QStringLiteral("Комментарии");
    if (section == ColOptions) return QStringLiteral("Опции");
    // Uses the same 1-based numbering as data, so the header over column 2 names filter 1.
    if (section > ColOptions && section < ColumnCount)
        return QStringLiteral("Фильтр %1").arg(section - ColFirstFilter + 1);
    return {};
}

void ScenarioModel::Refresh() {
    // Edits and moves keep the row count: the selection survives them.
    const int count = static_cast<int>(script_.Lines().size());
    if (count == shownRows_) {
        // With equal counts, the whole table is marked changed and the selection is kept.
        if (count > 0) emit dataChanged(index(0, 0), index(count - 1, ColumnCount - 1));
    } else if (count > shownRows_) {
        // On growth only the new tail is announced: going from 5 to 8 lines inserts rows 5 to 7,
        // so existing rows keep their selection.
        beginInsertRows({}, shownRows_, count - 1);
        shownRows_ = count;
        endInsertRows();
    } else {
        // A shrink resets the whole model, since which rows went is not known here.
        beginResetModel();
        shownRows_ = count;
        endResetModel();
    }
}
