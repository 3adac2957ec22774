#pragma once

#include <string>
#include <vector>

#include "export/sheet.h"
#include "export/xlsx_writer.h"
#include "stats/value_table.h"

namespace tessara {

class Host;
class TDrawsBook;
class TRatings;
class TSettings;
class TStakesFile;
class TStatSource;
class TWorkingList;
class ViewState;

// The saved export parameters, kept in the main window's section of the
// view-state file: the folder of the last export (the data folder until
// then, or when that folder is gone) and whether the file is opened after
// saving.
struct TExportParams {
    std::string Folder;
    bool OpenFile = true;
};
TExportParams LoadExportParams(const ViewState& view, const std::string& dataDir);
// Throws Error when the view-state file cannot be written.
void SaveExportParams(const ViewState& view, const TExportParams& params);

// The grids of the workspace as the window shows them, with the view
// options of the view-state file.
TSheet WorkspaceDrawsSheet(const TDrawsBook& draws, const TSettings& settings);
TSheet WorkspaceCombsSheet(const TWorkingList& list, const ViewState& view,
                           const TSettings& settings);
TSheet WorkspaceStakesSheet(const TStakesFile& stakes);
TSheet WorkspaceRatingsSheet(const TRatings& ratings, int effMode);
TSheet WorkspaceCardSheet(const TDrawsBook& draws, const ViewState& view,
                          const TSettings& settings);
// The scheme over the length draws up to the draws offset.
TSheet WorkspaceLayoutSheet(const TDrawsBook& draws, int length, bool gradient);
// A computed value table of method (its rows in their present order),
// titled with the tab, the statistic and the draws of the sample (in the
// draws the table was computed over).
TSheet WorkspaceStatsSheet(const TStatSource& source, int method, const TValueTable& table,
                           bool norms);

// Writes the sheets with the busy state and progress in the status bar.
// The outcome: 1 written, 0 cancelled, -1 failed (the message was shown).
int ExportSheets(Host& host, const std::string& path, const std::vector<TSheet>& sheets,
                 TXlsxOptions options = {});

}  // namespace tessara
