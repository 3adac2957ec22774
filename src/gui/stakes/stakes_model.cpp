/*
 * Serves the stakes grid to a Qt view straight from the stakes book. Text, alignment, colours and
 * number lists are computed per cell from the record at that row, and the model itself stores only
 * a row count. Refresh brings that count to the book's grid state through insert or remove
 * notifications, then repaints every cell, since any row may now hold a different record.
 */
#include "stakes/stakes_model.h"

#include <QColor>
#include <algorithm>
#include <limits>

#include "stakes/stakes_book.h"
#include "stakes/stakes_grid.h"

namespace {

// Copies only the red, green and blue components; the colour is always opaque.
QColor ToQColor(const tessara::TColor& c) { return QColor(c.r, c.g, c.b); }

}  // namespace

StakesModel::StakesModel(const tessara::TStakesBook& stakes, QObject* parent)
    : QAbstractTableModel(parent), stakes_(stakes) {}

// In a flat table only the invisible root has children.
int StakesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int StakesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StakesModel::data(const QModelIndex& index, int role) const {
    // Rows past the count the view was last told about return no data.
    if (!index.isValid() || index.row() >= rows_) return {};
    const int col = index.column();
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(
                tessara::StakesGridCellText(stakes_.AtRow(index.row()), col));
        case Qt::TextAlignmentRole:
            if (col == ColProfit) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            if (col == ColComment) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
            return QVariant::fromValue(Qt::AlignCenter);
        // Kinds without a colour return nothing, which leaves the view's default background.
        case Qt::BackgroundRole: {
            const auto color = tessara::StakeKindColor(stakes_.AtRow(index.row()).Kind);
            if (!color) return {};
            return ToQColor(*color);
        }
        case Qt::ForegroundRole: {
            const tessara::TStakeRecord r = stakes_.AtRow(index.row());
            // This covers the match count, matched and profit columns: green marks a profit and
            // red a loss, while an unchecked stake falls through to the kind rule below.
            if (col >= ColMatchCount && col <= ColProfit) {
                switch (tessara::StakeOutcome(r)) {
                    case tessara::TStakeOutcome::Profit:
                        return QColor(0, 128, 0);
                    case tessara::TStakeOutcome::Loss:
                        return QColor(255, 0, 0);
                    case tessara::TStakeOutcome::Unchecked:
                        break;
                }
            }
            // The kind backgrounds are light whatever the palette is.
            if (tessara::StakeKindColor(r.Kind)) return QColor(Qt::black);
            return {};
        }
        // Only the numbers and result columns answer; each entry is a two-item list [text,
        // matched].
        case NumbersRole: {
            if (col != ColNumbers && col != ColResult) return {};
            QVariantList numbers;
            for (const auto& n : tessara::StakesGridNumbers(stakes_.AtRow(index.row()), col))
                numbers << QVariant(QVariantList{QString::fromStdString(n.Text), n.Matched});
            return numbers;
        }
        default:
            return {};
    }
}

QVariant StakesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The comment's caption stays in sight at the start of its wide column.
    if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal && section == ColComment)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // Row captions count from 1.
    if (orientation == Qt::Vertical) return section + 1;
    return QString::fromUtf8(tessara::StakesGridCaption(section));
}

void StakesModel::Refresh() {
    // A view addresses rows with int; a stakes file of that many records
    // would hold 687 GB.
    const int rows = static_cast<int>(
        std::clamp<int64_t>(stakes_.Grid().Rows, 1, std::numeric_limits<int>::max()));
    // Growth inserts only the new tail rows, and shrinking removes only the tail; the repaint that
    // follows covers rows whose records changed.
    if (rows > rows_) {
        // Appended stakes keep the selection and the scroll position.
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    Repaint();
}

void StakesModel::Repaint() {
    // Signals the whole grid as changed, since any shown row may hold another record; with no rows
    // there is nothing to signal.
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, ColumnCount - 1));
}
