/*
 * Gives the scenario engine its view of the program's areas as one-line forwards to the parts held
 * in p_. Draw queries go to the draws book, list and filter-history changes go to the working
 * list, options go to the settings, and stake actions go to the stakes book. No state lives here
 * beyond the references, so each call reaches the owner's current state. The analysis archive and
 * the statistic source come through functions in TParts and are fetched anew each time.
 */
#include "scenario/scenario_areas.h"

#include "base/settings.h"
#include "combs/working_list.h"
#include "model/analysis_archive.h"
#include "model/draws_book.h"
#include "online/systems_catalogue.h"
#include "stakes/stakes_book.h"
#include "stats/filter.h"

namespace tessara {

const TDrawArchive& TScenarioAreas::Archive() const { return p_.Draws.Archive(); }
int TScenarioAreas::DrawsOffset() const { return p_.Draws.Offset(); }
void TScenarioAreas::SetDrawsOffset(int offset) { p_.Draws.SetOffset(offset); }
bool TScenarioAreas::SortedDraws() const { return p_.Draws.Sorted(); }
int TScenarioAreas::NextDrawNo() const { return p_.Draws.NextDrawNo(); }
std::vector<uint64_t> TScenarioAreas::LastDrawMasks(int n) const {
    return p_.Draws.LastDrawMasks(n);
}

const TConfigData& TScenarioAreas::Config() const { return p_.Settings.Config(); }
bool TScenarioAreas::PrefetchsEnabled() const { return p_.Settings.PrefetchsEnabled(); }

TCombList& TScenarioAreas::Combs() { return p_.List.Combs(); }
const TCombList& TScenarioAreas::Combs() const { return p_.List.Combs(); }
TCombList& TScenarioAreas::Undo() { return p_.List.Undo(); }
int64_t TScenarioAreas::CombsCount() const { return p_.List.Count(); }
const TCombsGenerateParams& TScenarioAreas::GenerateDefaults() const {
    return p_.Settings.GenerateDefaults();
}
bool TScenarioAreas::GenerateCombs(bool interactive, const TCombsGenerateParams& params) {
    return p_.List.Generate(interactive, params);
}
void TScenarioAreas::RestoreUndoCopy(bool showStatus) { p_.List.RestoreUndoCopy(showStatus); }
void TScenarioAreas::DropUndo() { p_.List.DropUndo(); }
// The working list gets n together with the masks of the last n draws, read from the draws book at
// the time of the call.
void TScenarioAreas::RemoveLastDraws(int n) {
    p_.List.RemoveLastDraws(n, p_.Draws.LastDrawMasks(n));
}
void TScenarioAreas::DeleteCombsBuffer() { p_.List.DeleteBuffer(); }
void TScenarioAreas::AddFilterLogEntry(bool removes, const std::string& caption,
                                       const std::string& value, int64_t count) {
    p_.List.AddLogEntry(removes, caption, value, count);
}
void TScenarioAreas::AddUndoLogEntry(int64_t count) { p_.List.AddUndoLogEntry(count); }
void TScenarioAreas::ClearFilterLog() { p_.List.ClearLog(); }
// Calls the free function of the same name with the working list and a statistic source built by
// p_.Source() for this call.
bool TScenarioAreas::FilterBySelectedRows(TCustomStat* stat, int method,
                                          const TStatDrawArray& selected,
                                          const std::vector<std::string>& texts, bool exclude,
                                          const std::string& caption) {
    return tessara::FilterBySelectedRows(p_.List, p_.Source(), stat, method, selected, texts,
                                         exclude, caption);
}
// Static: the status text and the caption come from TWorkingList itself rather than from a held
// part.
std::string TScenarioAreas::RemovingDrawsStatus(int n) {
    return TWorkingList::RemovingDrawsStatus(n);
}
const char* TScenarioAreas::LastDrawsCaption() { return TWorkingList::LastDrawsCaption; }

bool TScenarioAreas::StakesWritable() { return p_.Stakes.Writable(); }
bool TScenarioAreas::StakesCheckOnLine() const { return p_.Stakes.CheckOnLine(); }
TStakesFile& TScenarioAreas::StakesFile() { return p_.Stakes.File(); }
bool TScenarioAreas::ReopenStakesFile() { return p_.Stakes.Reopen(); }
void TScenarioAreas::RefreshStakesGrid(bool refresh, bool scrollToLast) {
    p_.Stakes.RefreshGrid(refresh, scrollToLast);
}
bool TScenarioAreas::CheckStakesAndUpdate() { return p_.Stakes.Check(); }
void TScenarioAreas::AppendSeparator() { p_.Stakes.AppendSeparator(); }
bool TScenarioAreas::FindStake(int draw, const TStakeNumbers& numbers) const {
    return p_.Stakes.Find(draw, numbers);
}
// Forwards to the stakes book's AppendShown with the record, draw count and bulk flag unchanged.
bool TScenarioAreas::CreateStakes(const TStakeRecord& record, int drawCount, bool bulk) {
    return p_.Stakes.AppendShown(record, drawCount, bulk);
}
std::string TScenarioAreas::ChosenSystem(int n) const { return p_.Systems.ChosenSystem(n); }

}  // namespace tessara
