/*
 * A table model that shows the working list's combinations in place, without copying them: a
 * running-number column, one column per number and a sum column. The row count is cached in rows_
 * and changes only in Refresh. Refresh resets the model when the count differs and otherwise only
 * repaints. SetColorCombs toggles the per-number group colours.
 */
#include "combs/combs_model.h"

#include <QColor>
#include <limits>

#include "base/settings.h"
#include "combs/working_list.h"
#include "model/game.h"

CombsModel::CombsModel(const tessara::TWorkingList& list, const tessara::TSettings& settings,
                       QObject* parent)
    : QAbstractTableModel(parent), list_(list), settings_(settings) {}

// A flat table: only the invisible root has rows.
int CombsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int CombsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CombsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row();
    const int col = index.column();
    // The core changes the list before it tells the model: rows past its end
    // stay empty until then.
    if (row >= list_.Count()) return {};
    // Number columns run from ColFirstNumber up to, but not including, ColSum.
    const bool numberCell = col >= ColFirstNumber && col < ColSum;
    switch (role) {
        case Qt::DisplayRole: {
            // The index column shows the 1-based row number.
            if (col == ColIndex) return row + 1;
            const tessara::TCombination& c = list_.Combs()[row];
            if (numberCell) return c[col - ColFirstNumber];
            // The sum column is recomputed on every request rather than stored.
            int sum = 0;
            for (uint8_t n : c.n) sum += n;
            return sum;
        }
        case Qt::TextAlignmentRole:
            if (col == ColIndex) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant::fromValue(Qt::AlignCenter);
        case Qt::BackgroundRole: {
            if (!colorCombs_) return {};
            // With colouring on, the index and sum cells get plain white.
            if (!numberCell) return QColor(Qt::white);
            const tessara::TColor c = tessara::NumberGroupColor(
                list_.Combs()[row][col - ColFirstNumber], settings_.ChannelSize());
            return QColor(c.r, c.g, c.b);
        }
        case Qt::ForegroundRole:
            // The painted backgrounds are light whatever the palette is.
            if (colorCombs_) return QColor(Qt::black);
            return {};
        default:
            return {};
    }
}

QVariant CombsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical) return section + 1;
    if (section == ColIndex) return QStringLiteral("№ п.п.");
    // Number columns are titled 1, 2, ... by their position.
    if (section < ColSum) return QString::number(section - ColFirstNumber + 1);
    if (section == ColSum) return QStringLiteral("S");
    return {};
}

void CombsModel::Refresh() {
    // A view addresses rows with int; the list never holds that many.
    const int count =
        static_cast<int>(std::min<int64_t>(list_.Count(), std::numeric_limits<int>::max()));
    // An unchanged count only repaints, so the view keeps its selection and scroll position, which
    // a reset would drop.
    if (count == rows_) {
        Repaint();
        return;
    }
    beginResetModel();
    rows_ = count;
    endResetModel();
}

void CombsModel::Repaint() {
    // With no rows, index(-1, 0) would be invalid, so nothing is emitted.
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, ColumnCount - 1));
}

void CombsModel::SetColorCombs(bool on) {
    // An unchanged setting does not trigger a repaint.
    if (colorCombs_ == on) return;
    colorCombs_ = on;
    Repaint();
}
