/*
 * The rating's tab: a table view over RatingsModel, plus the RatingsCommands it owns. The header's
 * sort mark mirrors the sort stored in the ratings book. A user's click on a header goes back to
 * the book through SortChanged, and Refresh then pushes the book's state into the model and the
 * header. The popup menu is rebuilt from the command table each time it opens.
 */
#include "ratings/ratings_tab.h"

#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "app/workspace.h"
#include "main/command_table.h"
#include "ratings/ratings_commands.h"
#include "ratings/ratings_model.h"
#include "stakes/ratings.h"

RatingsTab::RatingsTab(tessara::Workspace& ws, CommandTable& commands,
                       std::function<void()> showScenario, QWidget* parent)
    : QWidget(parent), ws_(ws), commands_(commands) {
    setObjectName(QStringLiteral("tsRatings"));

    model_ = new RatingsModel(ws_.Ratings(), this);
    lvRatings_ = new QTableView(this);
    lvRatings_->setObjectName(QStringLiteral("lvRatings"));
    QHeaderView* rows = lvRatings_->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height of one text line plus 4 pixels.
    rows->setDefaultSectionSize(lvRatings_->fontMetrics().height() + 4);
    rows->hide();
    lvRatings_->setModel(model_);
    lvRatings_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvRatings_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvRatings_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvRatings_->setWordWrap(false);
    lvRatings_->setShowGrid(false);
    lvRatings_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvRatings_, &QWidget::customContextMenuRequested, this, &RatingsTab::ShowPopup);
    // The graph of the selected rows, once that command is there.
    connect(lvRatings_, &QAbstractItemView::doubleClicked, this,
            [this] { commands_.Execute(QStringLiteral("RatingsGraphOverlap")); });

    QHeaderView* cols = lvRatings_->horizontalHeader();
    cols->setHighlightSections(false);
    cols->setStretchLastSection(false);
    cols->setSectionsClickable(true);
    cols->setSortIndicatorShown(true);
    const QFontMetrics fm = lvRatings_->fontMetrics();
    const int digit = fm.horizontalAdvance(QLatin1Char('0'));
    // Room for the caption with its sort mark, and for the values a column
    // takes: counts, averages, amounts, hits, efficiencies.
    cols->resizeSection(0, digit * 40);
    for (int c = 1; c < tessara::RatingColumnCount; ++c) {
        const int text = fm.horizontalAdvance(QString::fromUtf8(tessara::RatingColumnCaption(c)));
        // Width in digits by column: 1 to 3 take 8, 4 and 5 take 12, 6 to 12 take 7, and later
        // columns take 12. A column is never narrower than its caption plus 24. For example, a
        // 100-pixel caption in column 2 with 7-pixel digits gets max(124, 56) = 124.
        const int digits = c <= 3 ? 8 : c <= 5 ? 12 : c <= 12 ? 7 : 12;
        cols->resizeSection(c, std::max(text + 24, digit * digits));
    }
    connect(cols, &QHeaderView::sortIndicatorChanged, this, &RatingsTab::SortChanged);

    // Given *this, which it uses as the parent of its action group and asks for the selection.
    ratingsCommands_ =
        std::make_unique<RatingsCommands>(ws_, *this, commands_, std::move(showScenario));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lvRatings_);
    // Loads the current rows and the sort mark once the view is built.
    Refresh();
}

RatingsTab::~RatingsTab() = default;

std::vector<int> RatingsTab::SelectedRows() const {
    // The set merges overlapping selection ranges and sorts them, so each row appears once, in
    // ascending order.
    std::set<int> rows;
    for (const QItemSelectionRange& range : lvRatings_->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r) rows.insert(r);
    return {rows.begin(), rows.end()};
}

void RatingsTab::Refresh() {
    model_->Refresh();
    // setSortIndicator emits sortIndicatorChanged. Without this flag, SortChanged would sort the
    // book again just to mirror its own state.
    syncingSort_ = true;
    lvRatings_->horizontalHeader()->setSortIndicator(
        ws_.Ratings().SortColumn(),
        ws_.Ratings().SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    syncingSort_ = false;
}

void RatingsTab::SortChanged(int column, Qt::SortOrder order) {
    if (syncingSort_) return;
    ws_.Ratings().Sort(column, order == Qt::DescendingOrder);
}

void RatingsTab::ShowPopup(const QPoint& pos) {
    // Brings the enabled and checked states up to date before the menu copies them.
    commands_.Update();
    QMenu menu(this);
    RatingsCommands::FillMenu(&menu, commands_);
    menu.exec(lvRatings_->viewport()->mapToGlobal(pos));
}
