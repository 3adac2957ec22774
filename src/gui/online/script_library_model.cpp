/*
 * A read-only table model over the library's entry list: rows come from Entries, and cell text and
 * headers from the library's formatting functions. It holds no copy of the entries, so Refresh
 * only signals a full reset after the library's list has changed. Besides text it supplies a
 * folder icon, right alignment for numeric columns, the script id under IdRole and a raw sort key
 * under SortRole for the panel's proxy model.
 */
#include "online/script_library_model.h"

#include <QApplication>
#include <QStyle>

#include "online/script_library.h"

ScriptLibraryModel::ScriptLibraryModel(const tessara::ScriptLibrary& library, QObject* parent)
    : QAbstractTableModel(parent), library_(library) {}

int ScriptLibraryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(library_.Entries().size());
}

int ScriptLibraryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : tessara::ScriptColumnCount;
}

QVariant ScriptLibraryModel::data(const QModelIndex& index, int role) const {
    // A row at or past the current entry count returns an empty value instead of indexing past the
    // list.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const tessara::tScriptInfo& s = library_.Entries()[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(tessara::ScriptCellText(s, index.column()));
        case Qt::DecorationRole:
            // Public entries show an open folder, private ones a closed one.
            if (index.column() == 0)
                return QApplication::style()->standardIcon(s.isPublic ? QStyle::SP_DirOpenIcon
                                                                      : QStyle::SP_DirClosedIcon);
            return {};
        case Qt::TextAlignmentRole:
            // Columns 7 to 10 are the numeric ones (average rating, rating count, own rating,
            // downloads, as the SortRole cases show).
            if (index.column() >= 7 && index.column() <= 10)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        case IdRole:
            return s.id;
        case SortRole:
            // Numeric and date columns sort by their raw values, so 10 downloads sort after 9
            // instead of between 1 and 2 as text would. Columns 6 and 11 sort by created and
            // lastDownload. All other columns sort by their display text.
            switch (index.column()) {
                case 7:
                    return s.ratingAvg;
                case 8:
                    return s.ratingCount;
                case 9:
                    return s.myRating;
                case 10:
                    return s.downloads;
                case 6:
                    return s.created;
                case 11:
                    return s.lastDownload;
                default:
                    return QString::fromStdString(tessara::ScriptCellText(s, index.column()));
            }
        default:
            return {};
    }
}

QVariant ScriptLibraryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= tessara::ScriptColumnCount)
        return {};
    return QString::fromStdString(tessara::ScriptColumnCaptions()[static_cast<size_t>(section)]);
}

// The reset pair is empty because the data already changed inside the library; attached views
// simply re-read every row.
void ScriptLibraryModel::Refresh() {
    beginResetModel();
    endResetModel();
}
