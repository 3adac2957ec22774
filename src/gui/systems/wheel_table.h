#pragma once

class QLabel;
class QTableWidget;

namespace tessara {
struct TWheelCheck;
}

// The guarantee table of a system: rows m = 1..6, the count of m-subsets,
// the guarantee, then for each t above it the subsets that reach fewer than
// t of their m on any line. Shared by the system dialog and the making of
// systems.
QTableWidget* NewWheelTable();
// Empties the cells.
void ClearWheelTable(QTableWidget* table);
// Fills the table from a check and, when given, the label with how often
// each position is played; null empties them.
void ShowWheelCheck(QTableWidget* table, QLabel* positions, const tessara::TWheelCheck* check);
