/*
 * Builds and fills the read-only guarantee table of a wheeling check. NewWheelTable makes a
 * MaxM-row, 8-column grid with captions, a tooltip and a fixed height. ClearWheelTable puts an
 * empty item in every cell. ShowWheelCheck clears the grid, then writes the subset count, the
 * guarantee and the uncovered counts for each m the check has. Each cell must hold an item before
 * its text is set, so both NewWheelTable and ShowWheelCheck clear first.
 */
#include "systems/wheel_table.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStringList>
#include <QTableWidget>

#include "online/wheel_check.h"

QTableWidget* NewWheelTable() {
    // The columns are two fixed ones plus one "< t" column for each t up to MaxM; 8 columns fit
    // that layout only when MaxM is 6.
    auto* table = new QTableWidget(tessara::TWheelCheck::MaxM, 8);
    table->setObjectName(QStringLiteral("sgWheel"));
    QStringList heads = {QStringLiteral("Подмножеств"), QStringLiteral("Гарантия")};
    // Column 1 + t holds "< t", so t = 1 lands in column 2.
    for (int t = 1; t <= tessara::TWheelCheck::MaxM; ++t) heads << QStringLiteral("< %1").arg(t);
    table->setHorizontalHeaderLabels(heads);
    QStringList rows;
    for (int m = 1; m <= tessara::TWheelCheck::MaxM; ++m) rows << QStringLiteral("%1 из n").arg(m);
    table->setVerticalHeaderLabels(rows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // All six rows in view: the table is read at a glance, never scrolled.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is the font height plus 6 pixels, the value used again by the fixed-height
    // sum below.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Height = header + MaxM rows + both frame edges + the height of a horizontal scroll bar, so
    // every row stays visible even when that bar appears.
    table->setFixedHeight(
        table->horizontalHeader()->sizeHint().height() +
        tessara::TWheelCheck::MaxM * table->verticalHeader()->defaultSectionSize() +
        2 * table->frameWidth() + table->horizontalScrollBar()->sizeHint().height());
    table->setToolTip(QStringLiteral(
        "Гарантия: сколько из любых m выбранных позиций всегда найдётся на одной строке системы.\n"
        "\"< t\": сколько наборов из m позиций (и какая их доля) не дают t совпадений ни на одной "
        "строке."));
    ClearWheelTable(table);
    return table;
}

void ClearWheelTable(QTableWidget* table) {
    // A fresh item replaces whatever a cell held, so item(r, c) is never null afterwards and old
    // text is gone.
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c) table->setItem(r, c, new QTableWidgetItem);
}

void ShowWheelCheck(QTableWidget* table, QLabel* positions, const tessara::TWheelCheck* check) {
    ClearWheelTable(table);
    if (positions) positions->clear();
    // A null check leaves both the table and the label empty.
    if (!check) return;
    const tessara::TWheelCheck& w = *check;
    for (int m = 1; m <= tessara::TWheelCheck::MaxM; ++m) {
        // Rows for m values the check lacks stay blank.
        if (!w.Has(m)) continue;
        const int r = m - 1;
        // Only the columns for t above the guarantee g are filled. For example, m = 5 and g = 3
        // fill t = 4 and t = 5, which are columns 5 and 6.
        const int g = w.Guarantee(m);
        table->item(r, 0)->setText(QString::number(static_cast<qulonglong>(w.Subsets[m])));
        table->item(r, 1)->setText(QStringLiteral("%1 из %2").arg(g).arg(m));
        for (int t = g + 1; t <= m; ++t)
            table->item(r, 1 + t)->setText(QStringLiteral("%1 (%2%)")
                                               .arg(static_cast<qulonglong>(w.Holes(m, t)))
                                               .arg(100.0 * w.HoleShare(m, t), 0, 'f', 2));
    }
    if (!positions) return;
    QStringList counts;
    // Positions are numbered from 1 and padded to two digits, so index 0 with a count of 17 prints
    // "01:17".
    for (size_t p = 0; p < w.PositionCounts.size(); ++p)
        counts
            << QStringLiteral("%1:%2").arg(p + 1, 2, 10, QLatin1Char('0')).arg(w.PositionCounts[p]);
    positions->setText(QStringLiteral("Позиции (n = %1): ").arg(w.Positions) +
                       counts.join(QLatin1Char(' ')));
}
