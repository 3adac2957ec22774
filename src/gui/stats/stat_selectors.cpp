/*
 * Owns the two combo boxes that pick a statistic and a graph kind, and fills both from the
 * workspace's statistics list. Refill keeps only entries that are available, listed and favourite,
 * puts those with a graph into the graph box as well, and stores each entry's method index as item
 * data. SelectedMethod reads that data back, so callers get method indices rather than box
 * positions.
 */
#include "stats/stat_selectors.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <algorithm>
#include <vector>

#include "app/workspace.h"
#include "main/gui_texts.h"

namespace {

// Method is the index into the statistics list and is stored as the item's data.
struct Entry {
    QString Caption;
    int Method;
};

QComboBox* MakeBox(const QString& name, const QString& hint) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setToolTip(hint);
    box->setStatusTip(hint);
    // Captions are long; the box takes the width it gets instead of the
    // width of its longest entry.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(20);
    box->setMaxVisibleItems(30);
    return box;
}

// Entries come by value because they are sorted here; the stable, locale-aware sort keeps list
// order for equal captions.
void Fill(QComboBox* box, std::vector<Entry> entries, bool ordered, bool keepSelection) {
    const int previous = box->currentIndex();
    if (ordered)
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return QString::localeAwareCompare(a.Caption, b.Caption) < 0;
        });
    box->setUpdatesEnabled(false);
    {
        // Listeners hear only of the final selection, not of every entry.
        const QSignalBlocker blocker(box);
        // The box is cleared and refilled with its signals blocked.
        box->clear();
        for (const Entry& e : entries) box->addItem(e.Caption, e.Method);
    }
    // The selection is kept by position, not by method.
    const int wanted = keepSelection ? previous : 0;
    // If the old position is gone, for example index 3 with only 2 entries left, no index is set
    // here.
    if (wanted >= 0 && wanted < box->count()) box->setCurrentIndex(wanted);
    box->setUpdatesEnabled(true);
}

}  // namespace

StatSelectors::StatSelectors(tessara::Workspace& ws)
    : ws_(ws),
      cbDrawsStat_(MakeBox(QStringLiteral("cbDrawsStat"), QString::fromUtf8(TextStatKind))),
      cbDrawsGraphType_(
          MakeBox(QStringLiteral("cbDrawsGraphType"), QStringLiteral("Тип графика"))) {}

void StatSelectors::Refill(bool reregister, bool keepSelection) {
    // Re-registers the statistics before reading the list, so the boxes match the new
    // registration.
    if (reregister) ws_.ReregisterStats();
    const tessara::TStatList& stats = ws_.Stats();
    std::vector<Entry> statEntries, graphEntries;
    for (int i = 0; i < stats.Count(); ++i) {
        if (!stats.IsAvailable(i) || !stats.IsListed(i) || !stats.IsFavourite(i)) continue;
        const Entry e{QString::fromStdString(stats.ListCaption(i, true)), i};
        statEntries.push_back(e);
        if (stats.HasGraph(i)) graphEntries.push_back(e);
    }
    Fill(cbDrawsStat_, std::move(statEntries), stats.Ordered, keepSelection);
    Fill(cbDrawsGraphType_, std::move(graphEntries), stats.Ordered, keepSelection);
}

int StatSelectors::SelectedMethod(const QComboBox* box) {
    if (!box || box->currentIndex() < 0) return -1;
    bool ok = false;
    // Data that is not an integer gives -1, the same as having no current item.
    const int method = box->currentData().toInt(&ok);
    return ok ? method : -1;
}
