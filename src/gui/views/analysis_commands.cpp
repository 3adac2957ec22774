/*
 * Registers the two extended-statistics commands and runs them. The repeats command opens a modal
 * dialog over the archive's draws. The sum command computes distribution series under a busy
 * status and then shows them in a graph window. The handlers capture this, so the object must
 * outlive its entries in the command table.
 */
#include "views/analysis_commands.h"

#include <QString>

#include "app/workspace.h"
#include "graph/form_graph.h"
#include "main/command_table.h"
#include "views/form_repeats.h"
#include "views/sum_distribution.h"

namespace {

const QString kCategory = QStringLiteral("Расширенная статистика");

}  // namespace

AnalysisCommands::AnalysisCommands(tessara::Workspace& ws, CommandTable& commands, QWidget* window)
    : ws_(ws), window_(window) {
    // Repeats are enabled only when the archive has draws; the sum command has no Enabled test.
    commands.Add({.Name = QStringLiteral("AnalyzeRepeats"),
                  .Caption = QString::fromUtf8(tessara::RepeatsCaption),
                  .Category = kCategory,
                  .Handler = [this] { AnalyzeRepeats(); },
                  .Enabled = [this] { return !ws_.DrawsBook().Archive().Empty(); }});
    commands.Add({.Name = QStringLiteral("TotalSumCombs"),
                  .Caption = QString::fromUtf8(tessara::SumDistributionCaption),
                  .Category = kCategory,
                  .Handler = [this] { TotalSumCombs(); }});
}

void AnalysisCommands::AnalyzeRepeats() {
    TFormRepeats form(ws_.DrawsBook().Archive().Draws(), ws_.GetHost(), ws_.View(), window_);
    form.Analyze();
    // Analyze runs before exec, so the dialog opens with results already shown.
    form.exec();
}

void AnalysisCommands::TotalSumCombs() {
    std::vector<tessara::TGraphSeries> series;
    {
        // The inner scope ends the busy state before the graph window opens.
        tessara::BusyGuard busy(ws_.GetHost(), tessara::StatusCollectingStats);
        series = tessara::SumDistributionSeries(
            tessara::ComputeSumDistribution(ws_.DrawsBook().Archive().Draws()));
    }
    // Only the actual sums carry markers and value labels; the theoretical
    // curve and the three level lines are plain.
    std::vector<TFormGraph::TLook> looks(series.size(), {false, false});
    // front() needs at least one series, so SumDistributionSeries must return a non-empty list;
    // the first series is the actual sums.
    looks.front() = {true, true};
    TFormGraph::ShowGraph(window_, ws_.View().Path(),
                          QString::fromUtf8(tessara::SumDistributionCaption), series, looks);
}
