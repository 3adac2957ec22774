/*
 * Presents the systems catalogue as a read-only table for Qt views. Row and column counts come
 * straight from the catalogue. data() turns each entry into display text, tooltips, an icon,
 * alignment, an id or a sort key, depending on the role. Row icons are painted once for each
 * downloaded/owner pair and kept in icons_. Refresh() resets the model so that views and proxies
 * reread everything after the catalogue changes.
 */
#include "systems/systems_model.h"

#include <QPainter>
#include <QPixmap>

#include "online/systems_catalogue.h"

SystemsModel::SystemsModel(const tessara::SystemsCatalogue& systems, QObject* parent)
    : QAbstractTableModel(parent), systems_(systems) {}

int SystemsModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: only the invisible root has rows, so any valid parent reports zero.
    return parent.isValid() ? 0 : static_cast<int>(systems_.Entries().size());
}

int SystemsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : tessara::SystemColumnCount;
}

QIcon SystemsModel::RowIcon(bool downloaded, int owner) const {
    // The reference into the cache lets a freshly painted icon be stored in place. owner must be
    // 0, 1 or 2, because it indexes both the cache and colours.
    QIcon& icon = icons_[downloaded ? 1 : 0][owner];
    // Each of the six downloaded/owner combinations is painted only on its first request.
    if (!icon.isNull()) return icon;
    static const QColor colours[3] = {QColor(0x2e, 0x9d, 0x3a), QColor(0x2a, 0x6f, 0xc9),
                                      QColor(0x8a, 0x8a, 0x8a)};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colours[owner], 2));
    // A downloaded system gets a square filled with the owner colour; any other system gets a
    // white square outlined in that colour.
    p.setBrush(downloaded ? QBrush(colours[owner]) : QBrush(Qt::white));
    p.drawRoundedRect(QRectF(2, 2, 12, 12), 2, 2);
    // A white tick is drawn over the filled square, from (5,8) to (7,11) to (11,5) in the 16×16
    // pixmap.
    if (downloaded) {
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(5, 8), QPointF(7, 11));
        p.drawLine(QPointF(7, 11), QPointF(11, 5));
    }
    icon = QIcon(pm);
    return icon;
}

QVariant SystemsModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes left over from before a reset as well as invalid ones, since the catalogue
    // may have shrunk.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const tessara::tSystemInfo& s = systems_.Entries()[static_cast<size_t>(index.row())];
    // The download state is looked up once and shared by the display text, the icon and the sort
    // key.
    const bool downloaded = systems_.IsDownloaded(s);
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(tessara::SystemCellText(s, downloaded, index.column()));
        case Qt::ToolTipRole:
            // Only columns 0 and 9 show the description as a tooltip.
            if (index.column() == 0 || index.column() == 9)
                return QString::fromStdString(s.description);
            return {};
        case Qt::DecorationRole:
            // Only column 0 carries an icon, and only for entries with a positive id. The owner
            // index is 0 for the user's own systems, 2 when both mail and author are empty, and 1
            // otherwise.
            if (index.column() != 0 || s.id <= 0) return {};
            // The server tells an author's e-mail to the author only: another
            // member's system is known by its author's name.
            return RowIcon(downloaded, systems_.IsMine(s)                   ? 0
                                       : s.mail.empty() && s.author.empty() ? 2
                                                                            : 1);
        case Qt::TextAlignmentRole:
            // Columns 2, 3, 4 and 7 are right-aligned.
            if ((index.column() >= 2 && index.column() <= 4) || index.column() == 7)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        // IdRole lets the tab map proxy rows back to catalogue ids whatever the sort order.
        case IdRole:
            return s.id;
        case SortRole:
            // Numeric and date columns sort by their raw values, so the proxy compares them as
            // numbers and not as text: 9 sorts before 10, not after it.
            switch (index.column()) {
                case 2:
                    return s.nums;
                case 3:
                    return s.olap;
                case 4:
                    return s.csize;
                case 5:
                    return s.created;
                case 7:
                    return s.downloads;
                case 8:
                    return s.lastDownload;
                default:
                    // Every other column sorts by the same text it displays.
                    return QString::fromStdString(
                        tessara::SystemCellText(s, downloaded, index.column()));
            }
        default:
            return {};
    }
}

QVariant SystemsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= tessara::SystemColumnCount)
        return {};
    // section has already been checked against the column count, so it indexes the captions
    // safely.
    return QString::fromStdString(tessara::SystemColumnCaptions()[static_cast<size_t>(section)]);
}

void SystemsModel::Refresh() {
    // An immediate begin/end reset pair makes attached views and the proxy drop their cached rows
    // and reread the counts and data.
    beginResetModel();
    endResetModel();
}
