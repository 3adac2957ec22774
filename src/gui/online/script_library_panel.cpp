/*
 * The catalogue panel: a filter combo and command buttons on a toolbar above a sortable,
 * single-selection table of the library's scripts. The table shows ScriptLibraryModel through a
 * QSortFilterProxyModel sorted by SortRole, so view rows differ from library rows and scripts are
 * matched by IdRole. Focus flows both ways. FocusChanged writes the current row's id into the
 * library. Refresh moves the selection back to the library's focused id after the model reset,
 * with refreshing_ muting FocusChanged meanwhile. The buttons, context menu and double click all
 * run named commands from the command table, and both focus paths end with commands_.Update so
 * enabled and checked states follow.
 */
#include "online/script_library_panel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "main/command_table.h"
#include "online/script_library.h"
#include "online/script_library_model.h"

ScriptLibraryPanel::ScriptLibraryPanel(tessara::ScriptLibrary& library, CommandTable& commands,
                                       QWidget* parent)
    : QWidget(parent), library_(library), commands_(commands) {
    setObjectName(QStringLiteral("pnlOnlineScripts"));

    cbFilter_ = new QComboBox(this);
    cbFilter_->setObjectName(QStringLiteral("cbOnlineScriptsFilter"));
    cbFilter_->setToolTip(QStringLiteral("Фильтр сценариев"));
    for (const std::string& caption : tessara::ScriptFilterCaptions())
        cbFilter_->addItem(QString::fromStdString(caption));
    cbFilter_->setCurrentIndex(library_.FilterIndex());
    // activated fires only on a user's choice, not on the setCurrentIndex calls made here or in
    // Refresh, so restoring the index does not start another refresh.
    connect(cbFilter_, &QComboBox::activated, this, [this](int index) {
        library_.SetFilterIndex(index);
        commands_.Execute(QStringLiteral("ScriptLibraryRefresh"));
    });

    model_ = new ScriptLibraryModel(library_, this);
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model_);
    proxy_->setSortRole(ScriptLibraryModel::SortRole);
    lvOnlineScripts_ = new QTableView(this);
    lvOnlineScripts_->setObjectName(QStringLiteral("lvOnlineScripts"));
    QHeaderView* rows = lvOnlineScripts_->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of one text line plus 6 pixels.
    rows->setDefaultSectionSize(lvOnlineScripts_->fontMetrics().height() + 6);
    rows->hide();
    lvOnlineScripts_->setModel(proxy_);
    lvOnlineScripts_->setSortingEnabled(true);
    lvOnlineScripts_->sortByColumn(tessara::ScriptDefaultSortColumn, Qt::AscendingOrder);
    lvOnlineScripts_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvOnlineScripts_->setSelectionMode(QAbstractItemView::SingleSelection);
    lvOnlineScripts_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvOnlineScripts_->setWordWrap(false);
    lvOnlineScripts_->setContextMenuPolicy(Qt::CustomContextMenu);
    lvOnlineScripts_->horizontalHeader()->setStretchLastSection(true);
    lvOnlineScripts_->horizontalHeader()->setHighlightSections(false);
    const QFontMetrics fm = lvOnlineScripts_->fontMetrics();
    // Both date columns are sized to a sample timestamp plus 16 pixels.
    const int date = fm.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16;
    // Preset widths for the 12 columns in model order; the first adds 44 pixels beside its word to
    // leave room for the folder icon.
    const int widths[] = {fm.horizontalAdvance(QStringLiteral("Общий")) + 44,
                          180,
                          110,
                          100,
                          70,
                          70,
                          date,
                          70,
                          60,
                          90,
                          70,
                          date};
    // Each column gets the larger of its preset width and its header caption plus 24 pixels, so a
    // long caption is not cut.
    for (int c = 0; c < 12; ++c)
        lvOnlineScripts_->horizontalHeader()->resizeSection(
            c, std::max(widths[c],
                        fm.horizontalAdvance(
                            model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) +
                            24));
    // The current index, not the selection, drives the library's focused script.
    connect(lvOnlineScripts_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ScriptLibraryPanel::FocusChanged);
    connect(lvOnlineScripts_, &QAbstractItemView::doubleClicked, this,
            [this] { commands_.Execute(QStringLiteral("ScriptLibraryView")); });
    connect(lvOnlineScripts_, &QWidget::customContextMenuRequested, this,
            &ScriptLibraryPanel::ShowPopup);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbOnlineScripts"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->addWidget(cbFilter_);
    // Buttons are made by the command table from these names, so they share the commands' handlers
    // and enabled state.
    for (const char* name : {"ScriptLibraryRefresh", "ScriptLibraryDownload", "ScriptLibraryUpload",
                             "ScriptLibraryReplace", "ScriptLibraryDelete", "ScriptLibraryView",
                             "ScriptLibraryRates"}) {
        QToolButton* button = commands_.MakeButton(QString::fromLatin1(name), this);
        button->setAutoRaise(false);
        bar->addWidget(button);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(lvOnlineScripts_, 1);
}

// Built once on first use and shared. The order is the context menu order, with ratings listed
// from 5 down to removal, then hiding and the rates list.
const QStringList& ScriptLibraryPanel::MenuNames() {
    static const QStringList names = {QStringLiteral("ScriptLibraryDownload"),
                                      QStringLiteral("ScriptLibraryView"),
                                      QStringLiteral("|"),
                                      QStringLiteral("ScriptLibraryUpload"),
                                      QStringLiteral("ScriptLibraryReplace"),
                                      QStringLiteral("ScriptLibraryDelete"),
                                      QStringLiteral("|"),
                                      QStringLiteral("ScriptLibraryRate5"),
                                      QStringLiteral("ScriptLibraryRate4"),
                                      QStringLiteral("ScriptLibraryRate3"),
                                      QStringLiteral("ScriptLibraryRate2"),
                                      QStringLiteral("ScriptLibraryRate1"),
                                      QStringLiteral("ScriptLibraryRate0"),
                                      QStringLiteral("ScriptLibraryHide"),
                                      QStringLiteral("ScriptLibraryRates"),
                                      QStringLiteral("|"),
                                      QStringLiteral("ScriptLibraryRefresh")};
    return names;
}

// refreshing_ is set first because the model reset and the re-selection both emit currentChanged.
// Without it, FocusChanged would overwrite the library's focused id, for example with -1 after the
// reset.
void ScriptLibraryPanel::Refresh() {
    refreshing_ = true;
    model_->Refresh();
    cbFilter_->setCurrentIndex(library_.FilterIndex());
    const int32_t id = library_.FocusedId();
    // A linear scan of the proxy rows for the focused id. If none matches (an id of -1, or a
    // script not in the list), the table is left with no selection.
    for (int r = 0; r < proxy_->rowCount(); ++r) {
        const QModelIndex index = proxy_->index(r, 0);
        if (index.data(ScriptLibraryModel::IdRole).toInt() == id) {
            lvOnlineScripts_->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            lvOnlineScripts_->scrollTo(index);
            break;
        }
    }
    refreshing_ = false;
    commands_.Update();
}

void ScriptLibraryPanel::FocusChanged() {
    if (refreshing_) return;
    const QModelIndex current = lvOnlineScripts_->selectionModel()->currentIndex();
    // An invalid current index stores -1 as the focused id.
    library_.SetFocusedId(current.isValid() ? current.data(ScriptLibraryModel::IdRole).toInt()
                                            : -1);
    commands_.Update();
}

// Update runs before the menu is filled so its items show current enabled and checked states. pos
// is in the table's viewport coordinates and is mapped to the screen for exec.
void ScriptLibraryPanel::ShowPopup(const QPoint& pos) {
    commands_.Update();
    QMenu menu(this);
    commands_.FillMenu(&menu, MenuNames());
    menu.exec(lvOnlineScripts_->viewport()->mapToGlobal(pos));
}
