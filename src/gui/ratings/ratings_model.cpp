/*
 * Presents the ratings book as a flat table whose texts are built per cell on request. rows_
 * caches the row count and changes only inside Refresh, between beginResetModel and endResetModel,
 * so the views always hold a count they were told about. Each cell's text comes from
 * RatingCellText with the book's current efficiency mode.
 */
#include "ratings/ratings_model.h"

#include "stakes/ratings_book.h"

RatingsModel::RatingsModel(const tessara::TRatingsBook& ratings, QObject* parent)
    : QAbstractTableModel(parent), ratings_(ratings) {}

int RatingsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int RatingsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : tessara::RatingColumnCount;
}

QVariant RatingsModel::data(const QModelIndex& index, int role) const {
    // Checks both rows_ and the book's live count, so a book that shrank before Refresh yields
    // empty cells instead of a bad index.
    if (!index.isValid() || index.row() >= rows_ ||
        static_cast<size_t>(index.row()) >= ratings_.List().Count())
        return {};
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(
                tessara::RatingCellText(ratings_.List()[static_cast<size_t>(index.row())],
                                        index.column(), ratings_.EffMode()));
        case Qt::TextAlignmentRole:
            // Names align left; every other column holds figures and aligns right.
            if (index.column() == 0) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant RatingsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // InitialSortOrderRole sets the order used the first time a header is clicked.
    if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole)
        // Names read best from A, every count and profit best from the top.
        return section == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // Row headers count from 1.
    if (orientation == Qt::Vertical) return section + 1;
    return QString::fromUtf8(tessara::RatingColumnCaption(section));
}

void RatingsModel::Refresh() {
    beginResetModel();
    rows_ = static_cast<int>(ratings_.List().Count());
    endResetModel();
}
