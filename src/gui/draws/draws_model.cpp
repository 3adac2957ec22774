/*
 * A table model shows the draw archive without storing anything per row. rows_ counts the rows the
 * view has been told about. ListRow maps a view row to an archive list row, and data formats each
 * cell from RowDraw on demand using the current sorted flag. Refresh and Repaint are how archive
 * changes reach the view.
 */
#include "draws/draws_model.h"

#include <QColor>

#include "base/settings.h"
#include "model/draws_book.h"
#include "model/game.h"

namespace {

// Background of the row at the book's offset.
const QColor kOffsetRowColor(255, 170, 170);

}  // namespace

DrawsModel::DrawsModel(const tessara::TDrawsBook& draws, const tessara::TSettings& settings,
                       QObject* parent)
    : QAbstractTableModel(parent), draws_(draws), settings_(settings) {}

int DrawsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DrawsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

int DrawsModel::ListRow(int row) const {
    // Example: the archive holds 12 draws and rows_ is still 10. Row 0 maps to list row 2 and row
    // 9 to 11, so list rows 0 and 1 stay hidden until Refresh. If the archive shrank below rows_,
    // low rows go negative and give -1.
    const int listRow = row + draws_.Archive().Count() - rows_;
    return listRow >= 0 && listRow < draws_.Archive().Count() ? listRow : -1;
}

QVariant DrawsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = ListRow(index.row());
    const int col = index.column();
    if (row < 0) return {};
    switch (role) {
        case Qt::DisplayRole: {
            // The record is fetched again on every call; nothing is cached.
            const tessara::TDrawRecord d = draws_.Archive().RowDraw(row, draws_.Sorted());
            if (col == ColDrawNo) return d.DrawNo;
            // Columns 1..6 map to Numbers[0..5].
            if (col < ColExtraBall) return d.Numbers[col - ColFirstNumber];
            if (col == ColExtraBall) return d.ExtraBall;
            if (col == ColSum) {
                int sum = 0;
                // The sum covers every entry of Numbers.
                for (uint8_t n : d.Numbers) sum += n;
                return sum;
            }
            // The only column left is ColDate.
            return QString::fromStdString(tessara::DrawDateText(d));
        }
        case Qt::TextAlignmentRole:
            if (col == ColDate) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
            if (col == ColDrawNo) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant::fromValue(Qt::AlignCenter);
        case Qt::BackgroundRole: {
            // When colouring is on, number cells take their channel group colour, and this wins
            // over the offset row colour.
            if (draws_.Colored() && col >= ColFirstNumber && col < ColExtraBall) {
                const tessara::TDrawRecord d = draws_.Archive().RowDraw(row, draws_.Sorted());
                const tessara::TColor c = tessara::NumberGroupColor(d.Numbers[col - ColFirstNumber],
                                                                    settings_.ChannelSize());
                return QColor(c.r, c.g, c.b);
            }
            if (row == draws_.Offset()) return kOffsetRowColor;
            if (draws_.Colored()) return QColor(Qt::white);
            return {};
        }
        case Qt::ForegroundRole:
            // The painted backgrounds are light whatever the palette is.
            if (draws_.Colored() || row == draws_.Offset()) return QColor(Qt::black);
            return {};
        default:
            return {};
    }
}

QVariant DrawsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical) return section + 1;
    if (section == ColDrawNo) return QStringLiteral("Тираж");
    if (section < ColExtraBall) return QString::number(section - ColFirstNumber + 1);
    if (section == ColExtraBall) return QStringLiteral("E");
    if (section == ColSum) return QStringLiteral("S");
    if (section == ColDate) return QStringLiteral("Дата тиража");
    return {};
}

// Example: rows_ 10 and count 12 inserts rows 0..1 and then repaints all rows. A smaller count
// resets the model and returns, since the reset already redraws. An equal count repaints only when
// forced.
void DrawsModel::Refresh(bool force) {
    const int count = draws_.Archive().Count();
    if (count > rows_) {
        // The inserted rows go on top; once rows_ equals count, row r maps to list row r.
        beginInsertRows({}, 0, count - rows_ - 1);
        rows_ = count;
        endInsertRows();
    } else if (count < rows_) {
        beginResetModel();
        rows_ = count;
        endResetModel();
        return;
    } else if (!force) {
        return;
    }
    Repaint();
}

void DrawsModel::Repaint() {
    // A single dataChanged covers the whole table. An empty model is skipped because index(-1, …)
    // would be invalid.
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, ColumnCount - 1));
}
