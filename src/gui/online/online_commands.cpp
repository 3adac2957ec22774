/*
 * Registers the online commands of the main window: the draws download on F3, a three-way choice
 * of what happens at start-up, and the proxy settings. The constructor creates the wait window and
 * hands it to the workspace's online client; the destructor hands null back before wait_ deletes
 * that window. The start-up choice is read lazily from the view settings and cached in
 * downloadOnStart_, where a negative value means it has not been read yet.
 */
#include "online/online_commands.h"

#include <QActionGroup>
#include <QMenu>

#include "app/workspace.h"
#include "main/command_table.h"
#include "main/gui_texts.h"
#include "model/error.h"
#include "online/draws_download.h"
#include "online/form_proxy.h"
#include "online/form_wait.h"

namespace {

const QString kDrawsCategory = QStringLiteral("Архив тиражей");

struct AutoDownloadRow {
    const char* Name;
    const char* Caption;
    const char* Hint;
};
// The row index is the value stored in the settings: 0 asks at start-up, 1 downloads
// automatically, 2 disables the download.
const AutoDownloadRow kAutoDownload[] = {
    {"AutoDownload0", "По запросу (по умолчанию)",
     "Спрашивать при запуске программы, загружать ли новые тиражи"},
    {"AutoDownload1", "Автоматически", "Автоматическая загрузка тиражей при запуске программы"},
    {"AutoDownload2", "Отключено", "Без автоматической загрузки при запуске программы"},
};

}  // namespace

OnlineCommands::OnlineCommands(tessara::Workspace& ws, CommandTable& commands, QWidget* window)
    : ws_(ws), commands_(commands), window_(window), wait_(std::make_unique<TFormWait>(window)) {
    ws_.Online().SetWaitWindow(wait_.get());
    commands.Add({.Name = QStringLiteral("DrawsDownload"),
                  .Caption = QStringLiteral("Загрузка"),
                  .Shortcut = QKeySequence(Qt::Key_F3),
                  .Category = kDrawsCategory,
                  .Handler = [this] { ws_.DrawsDownload(); },
                  .Hint = QStringLiteral("Загрузка архива тиражей с сайта лотереи")});
    // One choice at a time: the items show as radio buttons.
    auto* group = new QActionGroup(window);
    // Each command captures its own value. Its Checked test compares that value with the cached
    // setting, so the item matching the stored value shows as selected in the action group.
    for (int value = 0; value < 3; ++value) {
        const AutoDownloadRow& row = kAutoDownload[value];
        group->addAction(
            commands.Add({.Name = QString::fromLatin1(row.Name),
                          .Caption = QString::fromUtf8(row.Caption),
                          .Category = kDrawsCategory,
                          .Handler = [this, value] { SetDownloadOnStart(value); },
                          .Checked = [this, value] { return DownloadOnStart() == value; },
                          .Hint = QString::fromUtf8(row.Hint)}));
    }
    commands.Add({.Name = QStringLiteral("EditProxy"),
                  .Caption = QString::fromUtf8(TextProxySettings),
                  .Category = QStringLiteral("Файл"),
                  .Handler = [this] { TFormProxy::Edit(window_, ws_); }});
}

// Clears the wait window given to the online client in the constructor, before the wait_ member
// deletes it.
OnlineCommands::~OnlineCommands() { ws_.Online().SetWaitWindow(nullptr); }

int OnlineCommands::DownloadOnStart() const {
    // The setting is read only once. A read error is treated as 0, the default, and that 0 is
    // cached too, so the read is not retried.
    if (downloadOnStart_ < 0) {
        try {
            downloadOnStart_ =
                ws_.View().ReadInteger(tessara::MainWindowSection, tessara::DownloadOnStartKey, 0);
        } catch (const tessara::Error&) {
            downloadOnStart_ = 0;
        }
    }
    return downloadOnStart_;
}

// The cache changes only after the write succeeds. A failed write leaves the previous choice
// checked and the host shows the error.
void OnlineCommands::SetDownloadOnStart(int value) {
    try {
        ws_.View().WriteInteger(tessara::MainWindowSection, tessara::DownloadOnStartKey, value);
        downloadOnStart_ = value;
    } catch (const tessara::Error& e) {
        ws_.GetHost().ShowError(e.what());
    }
}
