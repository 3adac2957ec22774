/*
 * The draw card tab: a table view over CardModel plus the colouring and filter commands. A
 * selection is read as one rectangle in model coordinates, converted to card grid coordinates, and
 * passed to CardSelectionNumbers. The resulting numbers go to ApplyNumberFilter on the workspace
 * list. The colouring flags live in the model's options; commands toggle and store them, and
 * LoadViewOptions reads them back. The shown_ callback limits every command to when the tab is
 * shown.
 */
#include "views/card_tab.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

#include "app/workspace.h"
#include "main/command_table.h"
#include "main/gui_texts.h"
#include "main/menu_layout.h"
#include "views/card_model.h"
#include "views/number_filter.h"

namespace {

// The bounding rectangle of the selection in model coordinates; the grid
// selects one rectangle at a time.
QRect SelectionRect(const QItemSelectionModel* selection) {
    QRect rect;
    // Starting from a null rectangle, each selection range is united in, so an empty selection
    // stays null.
    for (const QItemSelectionRange& r : selection->selection())
        rect |= QRect(QPoint(r.left(), r.top()), QPoint(r.right(), r.bottom()));
    return rect;
}

}  // namespace

CardTab::CardTab(tessara::Workspace& ws, CommandTable& commands, TabShownFn shown, QWidget* parent)
    : QWidget(parent), ws_(ws), commands_(commands), shown_(std::move(shown)) {
    setObjectName(QStringLiteral("tsCard"));
    model_ = new CardModel(ws_.DrawsBook(), ws_.Settings(), this);
    sgCard_ = new QTableView(this);
    sgCard_->setObjectName(QStringLiteral("sgCard"));
    const QFontMetrics fm = sgCard_->fontMetrics();
    // A fixed row height set before the model keeps the whole archive instant.
    QHeaderView* rows = sgCard_->verticalHeader();
    // Fixed row heights of the font height plus 4 pixels let the view place rows by arithmetic
    // instead of measuring each one.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fm.height() + 4);
    // As wide as the draw number column of the draws list.
    rows->setFixedWidth(fm.horizontalAdvance(QStringLiteral("0000000")) + 12);
    QHeaderView* cols = sgCard_->horizontalHeader();
    cols->setSectionResizeMode(QHeaderView::Fixed);
    cols->setMinimumSectionSize(4);
    // Each number column fits two digits plus 8 pixels.
    cols->setDefaultSectionSize(fm.horizontalAdvance(QStringLiteral("00")) + 8);
    cols->setHighlightSections(false);
    rows->setHighlightSections(false);
    sgCard_->setModel(model_);
    // ContiguousSelection keeps the selection to a single rectangle, which SelectionRect relies
    // on.
    sgCard_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    sgCard_->setSelectionBehavior(QAbstractItemView::SelectItems);
    sgCard_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgCard_->setWordWrap(false);
    sgCard_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sgCard_, &QWidget::customContextMenuRequested, this, &CardTab::ShowPopup);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sgCard_);
    Register(commands_);
}

void CardTab::Register(CommandTable& commands) {
    const QString view = QStringLiteral("Вид");
    const QString filters = QStringLiteral("Фильтры");
    // The handlers and Checked tests hold o by reference. o lives in model_, which this tab owns,
    // so the reference stays valid as long as the tab.
    tessara::TCardOptions& o = model_->Options();
    commands.Add({.Name = QStringLiteral("ViewColorCard"),
                  .Caption = QStringLiteral("Выделять каналы в карте тиражей"),
                  .Category = view,
                  .Handler = [this, &o] { SetOption(o.ColorCard, "ColorCard"); },
                  .Enabled = shown_,
                  .Checked = [&o] { return o.ColorCard; }});
    commands.Add({.Name = QStringLiteral("ViewColorCardSequences"),
                  .Caption = QStringLiteral("Выделять последовательности в карте тиражей"),
                  .Category = view,
                  .Handler = [this, &o] { SetOption(o.ColorCardSequences, "ColorCardSequences"); },
                  .Enabled = shown_,
                  .Checked = [&o] { return o.ColorCardSequences; }});
    // Filtering needs a non-empty list, a shown tab and a selection lying entirely in the number
    // columns.
    const auto canFilter = [this] {
        return ws_.List().Count() > 0 && shown_() && SelectionInNumbers();
    };
    commands.Add({.Name = QStringLiteral("CardFilter_Include"),
                  .Caption = QStringLiteral("Оставить выделенные"),
                  .Category = filters,
                  .Handler = [this] { Filter(false); },
                  .Enabled = canFilter,
                  .Hint = QString::fromUtf8(HintKeepSelectedValues)});
    commands.Add({.Name = QStringLiteral("CardFilter_Exclude"),
                  .Caption = QStringLiteral("Удалить выделенные"),
                  .Category = filters,
                  .Handler = [this] { Filter(true); },
                  .Enabled = canFilter,
                  .Hint = QString::fromUtf8(HintRemoveSelectedValues)});
}

void CardTab::RefreshCard(bool force) {
    // An unforced call with an unchanged count returns before the busy guard, so the busy status
    // appears only when there is work to do.
    if (!force && model_->rowCount() == ws_.DrawsBook().Archive().Count()) return;
    tessara::BusyGuard busy(ws_.GetHost(), "Обновление карты тиражей...");
    model_->Refresh(force);
}

void CardTab::LoadViewOptions() {
    model_->Options().ColorCard = ReadViewBool(ws_, "ColorCard");
    model_->Options().ColorCardSequences = ReadViewBool(ws_, "ColorCardSequences");
    model_->Repaint();
}

void CardTab::SetOption(bool& option, const char* key) {
    // The option is toggled, stored and then repainted, so the change shows at once and survives a
    // restart.
    option = !option;
    WriteViewBool(ws_, key, option);
    model_->Repaint();
}

bool CardTab::SelectionInNumbers() const {
    const QRect rect = SelectionRect(sgCard_->selectionModel());
    // A null rectangle means nothing is selected.
    if (rect.isNull()) return false;
    // GridColumn adds one, so model columns 0 to MaxNumber - 1 pass and the extra-ball column
    // beyond them fails. For example, with 42 numbers, model columns 0–41 map to card columns
    // 1–42.
    return CardModel::GridColumn(rect.left()) >= 1 &&
           CardModel::GridColumn(rect.right()) <= tessara::MaxNumber;
}

std::vector<int> CardTab::SelectedNumbers() const {
    const QRect rect = SelectionRect(sgCard_->selectionModel());
    if (rect.isNull()) return {};
    return tessara::CardSelectionNumbers(
        ws_.DrawsBook().Archive().Draws(), CardModel::GridRow(rect.top()),
        CardModel::GridColumn(rect.left()), CardModel::GridRow(rect.bottom()),
        CardModel::GridColumn(rect.right()));
}

void CardTab::Filter(bool removes) {
    // removes chooses between removing the selected numbers and keeping only them.
    tessara::ApplyNumberFilter(ws_.List(), SelectedNumbers(), removes, tessara::CardCaption);
}

void CardTab::ShowPopup(const QPoint& pos) {
    commands_.Update();
    QMenu menu(this);
    // The popup entries come from the shared menu layout for the card.
    commands_.FillMenu(&menu, menu_layout::PopupEntries(menu_layout::Popup::Card));
    menu.exec(sgCard_->viewport()->mapToGlobal(pos));
}
