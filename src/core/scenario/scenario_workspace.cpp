// The scenario engine's one door into the Workspace.
#include "scenario/scenario_workspace.h"

#include "app/workspace.h"
#include "stats/filter.h"

namespace tessara {

// Most members forward to the wrapped Workspace with the same arguments and return its result as
// it comes. The wrapper holds only a reference, so the Workspace must outlive it.
Host& TScenarioWorkspace::GetHost() { return ws_.GetHost(); }
const std::string& TScenarioWorkspace::DataDir() const { return ws_.DataDir(); }
const ViewState& TScenarioWorkspace::View() const { return ws_.View(); }

const TDrawArchive& TScenarioWorkspace::Archive() const { return ws_.Archive(); }
// Unlike Archive, this accessor is non-const, so the engine needs a non-const wrapper to reach the
// analysis archive.
const TAnalysisArchive& TScenarioWorkspace::AnalysisArchive() { return ws_.AnalysisArchive(); }
int TScenarioWorkspace::DrawsOffset() const { return ws_.DrawsOffset(); }
void TScenarioWorkspace::SetDrawsOffset(int offset) { ws_.SetDrawsOffset(offset); }
bool TScenarioWorkspace::SortedDraws() const { return ws_.SortedDraws(); }
int TScenarioWorkspace::NextDrawNo() const { return ws_.NextDrawNo(); }
std::vector<uint64_t> TScenarioWorkspace::LastDrawMasks(int n) const {
    return ws_.LastDrawMasks(n);
}

const TConfigData& TScenarioWorkspace::Config() const { return ws_.Config(); }
TStatList& TScenarioWorkspace::Stats() { return ws_.Stats(); }
TStatSource TScenarioWorkspace::StatSource() { return ws_.StatSource(); }
bool TScenarioWorkspace::PrefetchsEnabled() const { return ws_.PrefetchsEnabled(); }

TCombList& TScenarioWorkspace::Combs() { return ws_.Combs(); }
const TCombList& TScenarioWorkspace::Combs() const { return ws_.Combs(); }
TCombList& TScenarioWorkspace::Undo() { return ws_.Undo(); }
int64_t TScenarioWorkspace::CombsCount() const { return ws_.CombsCount(); }
const TCombsGenerateParams& TScenarioWorkspace::GenerateDefaults() const {
    return ws_.GenerateDefaults();
}
// The interactive flag and the parameters pass through unchanged. The boolean result is whatever
// the Workspace's generation reports.
bool TScenarioWorkspace::GenerateCombs(bool interactive, const TCombsGenerateParams& params) {
    return ws_.GenerateCombs(interactive, params);
}
void TScenarioWorkspace::MoveListToUndo() { ws_.MoveListToUndo(); }
void TScenarioWorkspace::RestoreUndoCopy(bool showStatus) { ws_.RestoreUndoCopy(showStatus); }
void TScenarioWorkspace::DropUndo() { ws_.DropUndo(); }
void TScenarioWorkspace::RemoveLastDraws(int n) { ws_.RemoveLastDraws(n); }
void TScenarioWorkspace::DeleteCombsBuffer() { ws_.DeleteCombsBuffer(); }
// The count default of -1 is declared in the header and is forwarded as given.
void TScenarioWorkspace::AddFilterLogEntry(bool removes, const std::string& caption,
                                           const std::string& value, int64_t count) {
    ws_.AddFilterLogEntry(removes, caption, value, count);
}
void TScenarioWorkspace::AddUndoLogEntry(int64_t count) { ws_.AddUndoLogEntry(count); }
void TScenarioWorkspace::ClearFilterLog() { ws_.ClearFilterLog(); }
bool TScenarioWorkspace::FilterBySelectedRows(TCustomStat* stat, int method,
                                              const TStatDrawArray& selected,
                                              const std::vector<std::string>& texts, bool exclude,
                                              const std::string& caption) {
    // The tessara:: qualification selects the namespace-level filter function, which takes the
    // whole Workspace. Without it, class-scope lookup would find this member of the same name and
    // hide that function.
    return tessara::FilterBySelectedRows(ws_, stat, method, selected, texts, exclude, caption);
}
std::string TScenarioWorkspace::RemovingDrawsStatus(int n) {
    // Static, so it needs no wrapped Workspace. It forwards to Workspace's own static status text
    // for removing n draws.
    return Workspace::RemovingDrawsStatus(n);
}
// Static as well. It hands out Workspace's static caption pointer directly.
const char* TScenarioWorkspace::LastDrawsCaption() { return Workspace::LastDrawsCaption; }

bool TScenarioWorkspace::StakesWritable() { return ws_.StakesWritable(); }
bool TScenarioWorkspace::StakesCheckOnLine() const { return ws_.StakesCheckOnLine(); }
TStakesFile& TScenarioWorkspace::StakesFile() { return ws_.StakesFile(); }
bool TScenarioWorkspace::ReopenStakesFile() { return ws_.ReopenStakesFile(); }
void TScenarioWorkspace::RefreshStakesGrid(bool refresh, bool scrollToLast) {
    ws_.RefreshStakesGrid(refresh, scrollToLast);
}
bool TScenarioWorkspace::CheckStakesAndUpdate() { return ws_.CheckStakesAndUpdate(); }
void TScenarioWorkspace::AppendSeparator() { ws_.AppendSeparator(); }
bool TScenarioWorkspace::FindStake(int draw, const TStakeNumbers& numbers) const {
    return ws_.FindStake(draw, numbers);
}
bool TScenarioWorkspace::CreateStakes(const TStakeRecord& record, int drawCount, bool bulk) {
    return ws_.CreateStakes(record, drawCount, bulk);
}
// This one does not call the Workspace directly. It goes through the Workspace's Systems object to
// get the chosen system n.
std::string TScenarioWorkspace::ChosenSystem(int n) const { return ws_.Systems().ChosenSystem(n); }

}  // namespace tessara
