/*
 * Registers the graph commands for stakes and rating rows in the command table. Each handler
 * passes Show a builder that makes a graph from the stakes file or from the selected rating rows.
 * Show runs the builder under a busy status and reports a tessara::Error through the host. It
 * opens the modal graph form only when a graph was built. Rating rows are found by the ratings
 * tab's selected row numbers, which index the ratings book list.
 */
#include "stakes/stake_graph_commands.h"

#include <QAction>
#include <optional>

#include "base/host.h"
#include "base/ini_file.h"
#include "graph/form_graph.h"
#include "main/command_table.h"
#include "model/error.h"
#include "ratings/ratings_tab.h"
#include "stakes/ratings_book.h"
#include "stakes/stake_graphs.h"
#include "stakes/stakes_book.h"

namespace {

const QString kDrawsHint = QStringLiteral("График суммарного профита ставок по тиражам");
const QString kOverlapHint =
    QStringLiteral("График количества совпадений для всех ставок по тиражам");
const QString kProfitsHint = QStringLiteral("График профита для всех ставок по тиражам");
const QString kRatingsHint =
    QStringLiteral("График количества совпадений для выделенных строк рейтинга");

}  // namespace

StakeGraphCommands::StakeGraphCommands(const tessara::TStakesBook& stakes,
                                       const tessara::TRatingsBook& rows, tessara::Host& host,
                                       const tessara::ViewState& view, RatingsTab& ratings,
                                       CommandTable& commands, QWidget* window)
    : stakes_(stakes), rows_(rows), host_(host), view_(view), ratings_(ratings), window_(window) {
    Register(commands);
}

// Rows at or past the list's count are skipped, so a selection that outlasts a shorter list gives
// fewer names, possibly none.
std::vector<std::string> StakeGraphCommands::SelectedNames() const {
    std::vector<std::string> names;
    for (int row : ratings_.SelectedRows())
        if (static_cast<size_t>(row) < rows_.List().Count())
            names.push_back(tessara::RatingName(rows_.List()[static_cast<size_t>(row)]));
    return names;
}

// Build is any callable whose result can be assigned to an optional TStakeGraph.
template <typename Build>
void StakeGraphCommands::Show(const QString& caption, Build&& build) {
    std::optional<tessara::TStakeGraph> graph;
    {
        // The inner scope ends the busy guard before the form opens, so the busy state covers only
        // the building.
        tessara::BusyGuard busy(host_, tessara::StatusMakingGraphs);
        try {
            graph = build();
        } catch (const tessara::Error& e) {
            host_.ShowError(e.what());
        }
    }
    // After a caught error, graph is still empty and no form is shown.
    if (!graph) return;
    TFormGraph form(view_.Path(), window_);
    form.SetCaption(caption);
    // Each series is added with its own flags for points and marks.
    for (const tessara::TStakeGraphSeries& s : *graph) form.AddSeries(s, s.ShowPoints, s.ShowMarks);
    form.exec();
}

void StakeGraphCommands::Register(CommandTable& commands) {
    // Shared by the three commands that need a selected rating row.
    const auto rowsSelected = [this] { return !ratings_.SelectedRows().empty(); };
    // The draws graph needs stakes only, not a selection.
    commands.Add(
        {.Name = QStringLiteral("StakesGraphDraws"),
         .Caption = QStringLiteral("Суммарный профит по тиражам"),
         .Shortcut = QKeySequence(Qt::Key_F6),
         .Category = QStringLiteral("Ставки"),
         .Handler =
             [this] { Show(kDrawsHint, [this] { return StakesDrawsGraph(stakes_.File()); }); },
         .Enabled = [this] { return stakes_.HasStakes(); },
         .Hint = kDrawsHint});
    commands.Add({.Name = QStringLiteral("StakesGraphOverlap"),
                  .Caption = QStringLiteral("График совпадений ставок"),
                  .Shortcut = QKeySequence(Qt::CTRL | Qt::Key_F6),
                  .Category = QStringLiteral("Ставки"),
                  .Handler =
                      [this] {
                          Show(kOverlapHint, [this] {
                              // The overlap and profits graphs call the same builder and differ
                              // only in the last argument: false here, true for profits.
                              return StakesMatchesGraph(stakes_.File(), SelectedNames(), false);
                          });
                      },
                  .Enabled = [this, rowsSelected] { return stakes_.HasStakes() && rowsSelected(); },
                  .Hint = kOverlapHint});
    commands.Add({.Name = QStringLiteral("StakesGraphProfits"),
                  .Caption = QStringLiteral("График профита ставок"),
                  .Shortcut = QKeySequence(Qt::ALT | Qt::Key_F6),
                  .Category = QStringLiteral("Ставки"),
                  .Handler =
                      [this] {
                          Show(kProfitsHint, [this] {
                              return StakesMatchesGraph(stakes_.File(), SelectedNames(), true);
                          });
                      },
                  .Enabled = [this, rowsSelected] { return stakes_.HasStakes() && rowsSelected(); },
                  .Hint = kProfitsHint});
    commands.Add({.Name = QStringLiteral("RatingsGraphOverlap"),
                  .Caption = QStringLiteral("Количество совпадений"),
                  .Category = QStringLiteral("Ставки"),
                  .Handler =
                      [this] {
                          Show(kRatingsHint, [this] {
                              // Copies the selected records, skipping out-of-range rows. This
                              // graph needs only a selection, not stakes.
                              std::vector<tessara::TRatingRecord> rows;
                              for (int row : ratings_.SelectedRows())
                                  if (static_cast<size_t>(row) < rows_.List().Count())
                                      rows.push_back(rows_.List()[static_cast<size_t>(row)]);
                              return RatingsMatchesGraph(rows);
                          });
                      },
                  .Enabled = rowsSelected,
                  .Hint = kRatingsHint});
}
