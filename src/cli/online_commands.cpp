// tessara-cli draws download and proxy ...: the draw download and the proxy
// settings without the window.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <thread>

#include "cli.h"
#include "model/game.h"
#include "online/online_client.h"
#include "online/proxy_list.h"

namespace tessara::cli {

namespace {

// More tries than this only hammer a site that is down.
constexpr int MaxDownloadRetries = 100;

// Answers the retry question of the download Yes as many times as allowed.
class DownloadHost : public ConsoleHost {
  public:
    // retries is the number of Yes answers left before the host starts answering No.
    DownloadHost(std::ostream& err, bool yes, int retries)
        : ConsoleHost(err, yes), err_(err), retries_(retries) {}
    // Each call uses up one retry and answers Yes while any remain. Once none are left it answers
    // No and marks the download failed, and the answer is echoed after the message.
    bool ConfirmError(const std::string& text) override {
        const bool again = retries_ > 0;
        if (again) --retries_;
        // After the first No no retries remain, so every later call answers No and the flag stays
        // true.
        failed_ = !again;
        err_ << MessageCaption(MessageKind::Error) << ": " << ConsoleText(text) << " "
             << (again ? "Да" : "Нет") << "\n";
        // A site that fails at once is not asked again at once: the pause
        // grows with each try, up to a few seconds.
        if (again)
            std::this_thread::sleep_for(std::chrono::milliseconds(250 * std::min(++tries_, 12)));
        return again;
    }
    bool GaveUp() const { return failed_; }

  private:
    std::ostream& err_;
    int retries_;
    int tries_ = 0;
    bool failed_ = false;
};

int Download(CommandContext& c) {
    const std::string site = c.TakeOption("--site", "");
    // The default of "0" means no retries unless --retry is given.
    const std::string retryText = c.TakeOption("--retry", "0");
    int retries = 0;
    if (!c.Args.empty()) {
        c.Err << "Использование: draws download [--site URL] [--retry N]\n";
        return 2;
    }
    // The number of retries must lie in 0..MaxDownloadRetries, that is 0..100.
    if (!c.ReadInt("--retry", retryText, 0, MaxDownloadRetries, retries)) return 2;
    DownloadHost host(c.Err, c.Yes, retries);
    auto ws = c.OpenWorkspace(host);
    if (!ws) return 1;
    // --site replaces only the draws site in a copy of the current settings, and the copy is then
    // set back.
    if (!site.empty()) {
        TOnlineConfig settings = ws->Online().Settings();
        settings.DrawsSite = site;
        ws->Online().SetSettings(settings, false);
    }
    const int added = ws->DrawsDownload();
    // A negative count means the download failed.
    if (added < 0) return 1;
    c.Out << "Добавлено тиражей: " << added << "\n";
    // Draws may have been added, yet a refused retry or an error the host showed still gives exit
    // 1.
    return host.GaveUp() || host.ErrorShown() ? 1 : 0;
}

// Mode 1 is the automatic proxy and 2 the manual one; 0 and any other value show the no-proxy
// caption.
const char* ModeCaption(int mode) {
    switch (mode) {
        case 1:
            return CaptionAutoProxy;
        case 2:
            return CaptionManualProxy;
        default:
            return CaptionNoProxy;
    }
}

int ProxyShow(CommandContext& c) {
    if (!c.Args.empty()) {
        c.Err << "Использование: proxy show\n";
        return 2;
    }
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenWorkspace(host);
    if (!ws) return 1;
    const TProxy& p = ws->Online().Proxy();
    // The password is never printed: a set one shows as asterisks and an empty one as an empty
    // cell.
    c.Out << "Свойство\tЗначение\n"
          << "Режим:\t" << int(p.Mode) << " (" << ModeCaption(p.Mode) << ")\n"
          << "Имя или адрес сервера:\t" << p.Server << "\n"
          << "Порт:\t" << p.Port << "\n"
          << "Имя пользователя:\t" << p.Username << "\n"
          << "Пароль:\t" << (p.Password.empty() ? "" : "********") << "\n";
    return host.ErrorShown() ? 1 : 0;
}

int ProxySet(CommandContext& c) {
    const char* usage =
        "Использование: proxy set --mode 0|1|2 [--server HOST] [--port P] [--user U] "
        "[--password W]\n";
    const std::string modeText = c.TakeOption("--mode", "");
    const bool hasServer = c.HasOption("--server");
    const std::string server = c.TakeOption("--server", "");
    const bool hasPort = c.HasOption("--port");
    const std::string portText = c.TakeOption("--port", "");
    const bool hasUser = c.HasOption("--user");
    const std::string user = c.TakeOption("--user", "");
    const bool hasPassword = c.HasOption("--password");
    const std::string password = c.TakeOption("--password", "");
    int32_t mode = -1, port = 0;
    // --mode is required: without it the text is empty, TryStrToInt fails and the usage line is
    // printed. A --port that does not parse gives usage as well.
    if (!c.Args.empty() || !TryStrToInt(modeText, mode) || mode < 0 || mode > 2 ||
        (hasPort && !TryStrToInt(portText, port))) {
        c.Err << usage;
        return 2;
    }
    // The port range is checked separately so that the message names the allowed range.
    if (hasPort && (port < 1 || port > 65535)) {
        c.Err << "Ошибка: порт должен быть от 1 до 65535\n";
        return 2;
    }
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenWorkspace(host);
    if (!ws) return 1;
    const TProxy& now = ws->Online().Proxy();
    // Options left out keep what the dialog would show.
    const std::string newServer = hasServer ? server : now.Server;
    // Manual mode needs a server, taken either from --server or from the current settings.
    if (mode == 2 && newServer.empty()) {
        c.Err << "Ошибка: для ручного выбора нужен --server\n";
        return 2;
    }
    // A stored port outside 1..65535 is shown as 80, so a stored 0 becomes 80 when --port is left
    // out.
    const int32_t shownPort = now.Port >= 1 && now.Port <= 65535 ? now.Port : 80;
    // Each field left out keeps its current value; only the mode is always taken from the command.
    ws->Online().SetProxy(ProxyDialogResult(now, mode, newServer, hasPort ? port : shownPort,
                                            hasUser ? user : now.Username,
                                            hasPassword ? password : now.Password));
    return host.ErrorShown() ? 1 : 0;
}

}  // namespace

const std::vector<Command>& OnlineCommands() {
    static const std::vector<Command> commands = {
        {"draws", "download", "[--site URL] [--retry N]", Download},
        {"proxy", "show", "", ProxyShow},
        {"proxy", "set", "--mode 0|1|2 [--server HOST] [--port P] [--user U] [--password W]",
         ProxySet},
    };
    return commands;
}

}  // namespace tessara::cli
