/*
 * Serves the draw card grid on demand. Each cell calls CardCellText and CardCellColor with
 * coordinates shifted by one, so the card's row 0 and column 0 become the headers. rows_ is a copy
 * of the archive's count taken by Refresh, and data() also checks the live count. Repaint signals
 * that every cell and the vertical header must be redrawn without resetting the model.
 */
#include "views/card_model.h"

#include <QColor>

#include "base/settings.h"
#include "model/draws_book.h"

CardModel::CardModel(const tessara::TDrawsBook& draws, const tessara::TSettings& settings,
                     QObject* parent)
    : QAbstractTableModel(parent), draws_(draws), settings_(settings) {}

int CardModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int CardModel::columnCount(const QModelIndex& parent) const {
    // The card's column 0 is the vertical header, so the model has one column fewer than the card.
    return parent.isValid() ? 0 : tessara::CardColumnCount - 1;
}

QVariant CardModel::data(const QModelIndex& index, int role) const {
    // Rows at or beyond the archive's current count return nothing, which covers an archive that
    // shrank before Refresh ran.
    if (!index.isValid() || index.row() >= draws_.Archive().Count()) return {};
    const int row = GridRow(index.row());
    const int column = GridColumn(index.column());
    const tessara::TDrawsArray& draws = draws_.Archive().Draws();
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(tessara::CardCellText(draws, row, column));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignTop);
        case Qt::BackgroundRole: {
            // A copy of the options gets the channel size from the settings at paint time, so a
            // settings change shows on the next repaint without touching options_.
            tessara::TCardOptions o = options_;
            o.ChannelSize = settings_.ChannelSize();
            if (const auto c = tessara::CardCellColor(draws, row, column, o))
                return QColor(c->r, c->g, c->b);
            return {};
        }
        case Qt::ForegroundRole:
            // The painted backgrounds are light whatever the palette is.
            if (column <= tessara::MaxNumber && (options_.ColorCard || options_.ColorCardSequences))
                return QColor(Qt::black);
            return {};
        default:
            return {};
    }
}

QVariant CardModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Draw numbers in the vertical header are right-aligned.
    if (role == Qt::TextAlignmentRole && orientation == Qt::Vertical)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    const tessara::TDrawsArray& draws = draws_.Archive().Draws();
    // Column captions come from the card's row 0.
    if (orientation == Qt::Horizontal)
        return QString::fromStdString(tessara::CardCellText(draws, 0, GridColumn(section)));
    if (section >= draws_.Archive().Count()) return {};
    // Row captions come from the card's column 0 of that row.
    return QString::fromStdString(tessara::CardCellText(draws, GridRow(section), 0));
}

void CardModel::Refresh(bool force) {
    const int count = draws_.Archive().Count();
    // A changed count resets the model, which redraws everything anyway, so force is not
    // consulted.
    if (count != rows_) {
        beginResetModel();
        rows_ = count;
        endResetModel();
        return;
    }
    if (force) Repaint();
}

void CardModel::Repaint() {
    // The range covers every cell. An empty grid skips dataChanged, because index(-1, …) would be
    // invalid.
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
    // The header range is clamped at 0 so that an empty grid still gives a valid range.
    emit headerDataChanged(Qt::Vertical, 0, std::max(rows_ - 1, 0));
}
