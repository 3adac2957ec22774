/*
 * Feeds the filter log grid from the working list's log, one row per entry, showing its caption
 * with an icon, its value and its count. The model stores only the row count taken at the last
 * Refresh; data reads the entry from the list on every call and checks the row against the log's
 * current size. The three icons are painted in code on first use and then shared by all rows.
 */
#include "combs/filter_log_model.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace {

// Side of each icon in pixels.
constexpr int kIconSize = 16;

// A coloured disc with a white mark; drawn here so that no icon files ship.
QIcon DrawIcon(const QColor& disc, tessara::TLogIcon mark) {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    // The disc is inset by one pixel, giving a 14-pixel circle centred in the 16-pixel square.
    p.drawEllipse(QRectF(1, 1, kIconSize - 2, kIconSize - 2));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::white);
    // c is the centre, 8; the plus and minus strokes run from 4.5 to 11.5 on each axis.
    const double c = kIconSize / 2.0;
    switch (mark) {
        case tessara::TLogIcon::Include:
            p.drawLine(QPointF(4.5, c), QPointF(kIconSize - 4.5, c));
            p.drawLine(QPointF(c, 4.5), QPointF(c, kIconSize - 4.5));
            break;
        case tessara::TLogIcon::Exclude:
            p.drawLine(QPointF(4.5, c), QPointF(kIconSize - 4.5, c));
            break;
        case tessara::TLogIcon::Undo:
            // An arrow pointing back.
            p.setPen(Qt::NoPen);
            // A filled triangle with its tip at (4, 8) and its base at x = 8.5 from y 4 to 12,
            // followed by a shaft out to x = 12.
            p.drawPolygon(QPolygonF({QPointF(4, c), QPointF(8.5, 4), QPointF(8.5, 12)}));
            p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, c), QPointF(12, c));
            break;
    }
    return QIcon(pixmap);
}

}  // namespace

FilterLogModel::FilterLogModel(const tessara::TWorkingList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

int FilterLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int FilterLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QIcon FilterLogModel::Icon(tessara::TLogIcon icon) {
    // Function-local statics are painted once, on the first call, and reused after that; painting
    // a QPixmap needs the GUI application to exist by then.
    static const QIcon include = DrawIcon(QColor(40, 150, 60), tessara::TLogIcon::Include);
    static const QIcon exclude = DrawIcon(QColor(200, 50, 40), tessara::TLogIcon::Exclude);
    static const QIcon undo = DrawIcon(QColor(50, 100, 200), tessara::TLogIcon::Undo);
    switch (icon) {
        case tessara::TLogIcon::Include:
            return include;
        case tessara::TLogIcon::Exclude:
            return exclude;
        case tessara::TLogIcon::Undo:
            return undo;
    }
    // Reached only for a value outside the three enumerators; it gives an empty icon.
    return {};
}

QVariant FilterLogModel::data(const QModelIndex& index, int role) const {
    const auto& log = list_.Log();
    // rows_ can differ from the log's size until the next Refresh, so the row is checked against
    // the log before it is read.
    if (!index.isValid() || index.row() >= static_cast<int>(log.size())) return {};
    const tessara::TFilterLogEntry& entry = log[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case ColCaption:
                    return QString::fromStdString(entry.Caption);
                case ColValue:
                    return QString::fromStdString(entry.Value);
                case ColCount:
                    return QString::number(entry.Count);
                default:
                    return {};
            }
        case Qt::DecorationRole:
            if (index.column() == ColCaption) return Icon(entry.Icon);
            return {};
        case Qt::TextAlignmentRole:
            // Counts are right-aligned; every other column is left-aligned.
            if (index.column() == ColCount)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant FilterLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Everything but horizontal display text goes to the base class, which numbers vertical
    // sections.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
        case ColCaption:
            return QStringLiteral("Примененные фильтры");
        case ColValue:
            return QStringLiteral("Значения");
        case ColCount:
            return QStringLiteral("Комбинаций");
        default:
            return {};
    }
}

// A full reset on every change, which the short log keeps cheap.
void FilterLogModel::Refresh() {
    beginResetModel();
    rows_ = static_cast<int>(list_.Log().size());
    endResetModel();
}
