/*
 * Registers the systems menu commands in the command table and carries out each one against the
 * workspace's systems catalogue. Every command whose availability depends on the catalogue being
 * switched on gets that condition added to its Enabled rule at registration. Toggle switches the
 * catalogue and calls ApplyEnabled to show or hide the tab and the two game actions. Add and Prop
 * open TFormSystem, and Play goes through PrepareGame, TFormMulti and PlayGame. Download depends
 * on tab_, so it does nothing until tab_ is set.
 */
#include "systems/systems_commands.h"

#include <QAction>

#include "app/workspace.h"
#include "main/command_table.h"
#include "online/systems_catalogue.h"
#include "stakes/form_multi.h"
#include "systems/form_make_system.h"
#include "systems/form_system.h"
#include "systems/systems_tab.h"

namespace {

const QString kCategory = QStringLiteral("Системы");

}  // namespace

SystemsCommands::SystemsCommands(tessara::Workspace& ws, CommandTable& commands,
                                 QWidget* dialogParent, std::function<void(bool, bool)> showTab)
    : ws_(ws), commands_(commands), parent_(dialogParent), showTab_(std::move(showTab)) {
    Register(commands);
}

void SystemsCommands::ApplyEnabled() {
    const bool on = ws_.Systems().Enabled();
    // The second argument is passed as false here and as true only after switching on in Toggle.
    showTab_(on, false);
    // The two game commands are hidden while the catalogue is off, not just disabled; a name the
    // table does not know is skipped.
    for (const char* name : {"SystemStakeAll", "SystemStakeFilter"})
        if (QAction* a = commands_.Action(QString::fromLatin1(name))) a->setVisible(on);
}

void SystemsCommands::Toggle() {
    tessara::SystemsCatalogue& sys = ws_.Systems();
    const bool on = !sys.Enabled();
    {
        tessara::BusyGuard busy(ws_.GetHost(), tessara::StatusPleaseWait);
        sys.SetEnabled(on);
        ApplyEnabled();
    }
    if (on) {
        sys.LoadSystemList();
        showTab_(true, true);
    }
}

void SystemsCommands::Download() {
    if (!tab_) return;
    tessara::SystemsCatalogue& sys = ws_.Systems();
    // Systems are downloaded one at a time in selection order; an id no longer in the catalogue is
    // skipped, and each download is passed a copy of the entry rather than the pointer.
    for (const int32_t id : tab_->SelectedIds()) {
        const tessara::tSystemInfo* s = sys.Find(id);
        if (!s) continue;
        const bool ok = sys.DownloadSystem(tessara::tSystemInfo(*s));
        tab_->Repaint();
        // The first failed download stops the loop, leaving that system and all later ones
        // selected; each successful one is deselected. The table is repainted after every attempt.
        if (!ok) break;
        tab_->Deselect(id);
    }
    commands_.Update();
}

void SystemsCommands::Add() {
    tessara::SystemsCatalogue& sys = ws_.Systems();
    tessara::tSystemData d = sys.NewSystemData();
    if (!TFormSystem::Edit(parent_, ws_.GetHost(), d, false)) return;
    sys.AddSystem(d);
}

void SystemsCommands::Prop() {
    tessara::SystemsCatalogue& sys = ws_.Systems();
    const tessara::tSystemInfo* f = sys.Focused();
    if (!f) return;
    // Systems that are not the user's own open read-only, so Edit returns false and the catalogue
    // is never updated for them.
    const bool mine = sys.IsMine(*f);
    tessara::tSystemData d;
    if (!sys.FocusedSystemData(d)) return;
    if (!TFormSystem::Edit(parent_, ws_.GetHost(), d, !mine) || !mine) return;
    sys.UpdateSystem(d);
}

void SystemsCommands::Play(bool inList) {
    tessara::SystemsCatalogue& sys = ws_.Systems();
    tessara::TSystemGamePlan plan;
    if (!sys.PrepareGame(
            inList ? tessara::TSystemGameMode::InList : tessara::TSystemGameMode::Whole, plan))
        return;
    int draw = plan.Draw;
    // The draw count starts at 1 and, like the draw and the comment, may be changed in the
    // multi-stake dialog before the game is played.
    int drawCount = 1;
    std::string comment = plan.Comment;
    if (!TFormMulti::Edit(parent_, ws_.GetHost(), draw, comment, drawCount)) return;
    sys.PlayGame(plan, draw, drawCount, comment);
}

void SystemsCommands::Register(CommandTable& commands) {
    tessara::SystemsCatalogue& sys = ws_.Systems();
    // Commands get the systems category unless they name their own; those with needsTab enabled
    // only while the catalogue is on, combined with their own rule if they have one.
    const auto add = [&](CommandRow row, bool needsTab = true) {
        if (row.Category.isEmpty()) row.Category = kCategory;
        if (needsTab) {
            auto rule = row.Enabled;
            // The command's own rule is copied into the new lambda; capturing row.Enabled itself
            // would make the lambda call itself.
            row.Enabled = [&sys, rule] { return sys.Enabled() && (!rule || rule()); };
        }
        commands.Add(std::move(row));
    };
    // The switch passes false so it stays enabled while the catalogue is off; its check mark
    // follows Enabled.
    add({.Name = QStringLiteral("SystemsOn"),
         .Caption = QStringLiteral("Системная игра"),
         .Shortcut = QKeySequence(QStringLiteral("Ctrl+J")),
         .Handler = [this] { Toggle(); },
         .Checked = [&sys] { return sys.Enabled(); }},
        false);
    add({.Name = QStringLiteral("SystemsRefresh"),
         .Caption = QStringLiteral("Обновить"),
         .Handler = [&sys] { sys.LoadSystemList(); }});
    add({.Name = QStringLiteral("SystemsDownload"),
         .Caption = QStringLiteral("Загрузить"),
         .Handler = [this] { Download(); },
         .Enabled = [this] { return tab_ && !tab_->SelectedIds().empty(); }});
    add({.Name = QStringLiteral("SystemsAdd"),
         .Caption = QStringLiteral("Добавить"),
         .Handler = [this] { Add(); }});
    add({.Name = QStringLiteral("SystemsProp"),
         .Caption = QStringLiteral("Свойства"),
         .Handler = [this] { Prop(); },
         .Enabled = [&sys] { return sys.Focused() != nullptr; }});
    add({.Name = QStringLiteral("SystemsDel"),
         .Caption = QStringLiteral("Удалить"),
         .Handler = [&sys] { sys.DeleteFocused(); },
         .Enabled = [&sys] { return sys.CanDelete(); }});
    // Making systems and choosing the one to play need no catalogue.
    add({.Name = QStringLiteral("SystemsMake"),
         .Caption = QStringLiteral("Создать систему..."),
         .Handler = [this] { TFormMakeSystem::Run(ws_, parent_); }},
        false);
    add({.Name = QStringLiteral("SystemsChoose"),
         .Caption = QStringLiteral("Выбор системы для игры..."),
         .Handler = [this] { TFormSystemChoice::Run(ws_, parent_); }},
        false);
    // The game commands live in the stakes menu and the list's popup.
    add({.Name = QStringLiteral("SystemStakeAll"),
         .Caption = QStringLiteral("Cистемная игра по списку системы"),
         .Shortcut = QKeySequence(QStringLiteral("Ctrl+Alt+J")),
         .Handler = [this] { Play(false); },
         .Enabled = [&sys] { return sys.CanPlay(); }});
    add({.Name = QStringLiteral("SystemStakeFilter"),
         .Caption = QStringLiteral("Cистемная игра по списку комбинаций"),
         .Shortcut = QKeySequence(QStringLiteral("Alt+J")),
         .Handler = [this] { Play(true); },
         .Enabled = [&sys] { return sys.CanPlay(); }});
}
