// tessara-cli update ...: the self-update of an installation from the
// update description, without the window.
#include <ostream>
#include <string>

#include "base/ini_file.h"
#include "base/platform.h"
#include "cli.h"
#include "model/error.h"
#include "model/files.h"
#include "online/self_update.h"
#include "online/update_journal.h"
#include "online/update_signature.h"

namespace tessara::cli {

namespace {

// The console shows no gauge; the offer is printed and installed only when
// --yes answers the question.
class ConsoleUpdateUi : public TSelfUpdateUi {
  public:
    // Keeps references to the output stream and the host, not copies, so both must outlive this
    // object; Check and Install build it on the stack next to them.
    ConsoleUpdateUi(std::ostream& out, Host& host) : out_(out), host_(host) {}
    TProgressWindow& Progress() override { return progress_; }
    // Called by the updater once it has found an update: prints the versions and notes, and
    // returns the host's confirmation as the decision whether to install.
    bool OfferUpdate(const std::string& current, const std::string& offered,
                     const std::string& notes) override {
        PrintOffer(out_, current, offered, notes);
        return host_.Confirm("Установить это обновление?");
    }
    // Static, so Check can print the same lines without an updater asking. Trailing newlines of
    // the converted notes are dropped so the block ends with exactly one; notes "Fixes\n\n" print
    // as "Описание версии:\nFixes\n", and empty notes omit the heading.
    static void PrintOffer(std::ostream& out, const std::string& current,
                           const std::string& offered, const std::string& notes) {
        out << "Текущая версия программы:\t" << current << "\n"
            << "Новая версия программы:\t" << offered << "\n";
        std::string text = ConsoleText(notes);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        if (!text.empty()) out << "Описание версии:\n" << text << "\n";
    }

  private:
    // Owned here and handed to the updater through Progress(); nothing in this file draws it.
    TProgressWindow progress_;
    std::ostream& out_;
    Host& host_;
};

// Address is the description URL or file; Options carries the installation folder the updater
// works on.
struct UpdateArgs {
    std::string Address;
    TSelfUpdateOptions Options;
};

// The options of both commands; false (after the refusal) on a bad line.
bool ReadUpdateArgs(CommandContext& c, ConsoleHost& host, UpdateArgs& a) {
    // Options are taken before ExpectArgs so that only positional leftovers are counted; here none
    // are allowed.
    a.Address = c.TakeOption("--description", "");
    a.Options.InstallDir = c.TakeOption("--install-dir", "");
    if (!c.ExpectArgs(0, 0, {})) return false;
    // Without --install-dir the installation is the folder of the running executable.
    if (a.Options.InstallDir.empty()) a.Options.InstallDir = ExecutableDir();
    // An installation a kill interrupted is settled before anything else.
    const TUpdateRecovery recovery = RecoverUpdate(a.Options.InstallDir);
    // The recovery outcome is shown as information and does not stop the command.
    if (!recovery.Message.empty()) host.ShowMessage(MessageKind::Information, recovery.Message);
    // With no --description the address comes from the online section of the data folder's
    // configuration file; a read error or an empty derived address ends with an error.
    if (a.Address.empty()) {
        TOnlineConfig online;
        try {
            ReadOnlineSection(IniFile::Load(JoinPath(c.DataDir, ConfigFileName)), online);
        } catch (const Error& e) {
            host.ShowError(MsgConfigRead + std::string(e.what()));
            return false;
        }
        a.Address = UpdateDescriptionUrl(online);
        if (a.Address.empty()) {
            host.ShowError(MsgNoUpdateUrl);
            return false;
        }
    }
    return true;
}

int Check(CommandContext& c) {
    ConsoleHost host(c.Err, c.Yes);
    UpdateArgs a;
    // A false result after an error message gives exit code 1; a false result without one (a
    // refused command line) gives 2.
    if (!ReadUpdateArgs(c, host, a)) return host.ErrorShown() ? 1 : 2;
    ConsoleUpdateUi ui(c.Out, host);
    SelfUpdater updater(host, ui, a.Options);
    // A search result of 2 is a failure. Result 1 prints the offer with its notes; any other
    // result prints both versions without notes.
    const int found = updater.Search(a.Address, false);
    if (found == 2) return 1;
    const TUpdateOffer& offer = updater.Offer();
    ConsoleUpdateUi::PrintOffer(c.Out, offer.RunningVersion, offer.Data.VerId,
                                found == 1 ? offer.Notes : std::string());
    return 0;
}

int Install(CommandContext& c) {
    ConsoleHost host(c.Err, c.Yes);
    UpdateArgs a;
    if (!ReadUpdateArgs(c, host, a)) return host.ErrorShown() ? 1 : 2;
    ConsoleUpdateUi ui(c.Out, host);
    SelfUpdater updater(host, ui, a.Options);
    // Confirmation goes through OfferUpdate, so --yes decides; result 2 maps to exit code 1 and
    // every other result to 0.
    return updater.SelfUpdate(a.Address, false) == 2 ? 1 : 0;
}

int KeyGen(CommandContext& c) {
    // Exactly two positional arguments, the private key path and then the public key path; they
    // are checked before any host exists.
    if (!c.ExpectArgs(2, 2, {"ЗАКРЫТЫЙ.pem", "ОТКРЫТЫЙ.pub"})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    try {
        // A failure is reported with the library's message and exits with 1; success echoes both
        // paths.
        GenerateUpdateKeys(c.Args[0], c.Args[1]);
    } catch (const Error& e) {
        host.ShowError(std::string("Ошибка создания ключей подписи обновлений!\r\r") + e.what());
        return 1;
    }
    c.Out << "Закрытый ключ:\t" << c.Args[0] << "\nОткрытый ключ:\t" << c.Args[1] << "\n";
    return 0;
}

int Sign(CommandContext& c) {
    // --key is required and taken before the argument count is checked; Refuse's own return value
    // becomes the exit code.
    const std::string key = c.TakeOption("--key", "");
    if (key.empty()) return c.Refuse("не указан закрытый ключ (--key ЗАКРЫТЫЙ.pem)");
    if (!c.ExpectArgs(1, 1, {"ОПИСАНИЕ"})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    const std::string description = c.Args[0];
    // The signature is written beside the description, under its name plus SignatureSuffix, with a
    // trailing newline.
    const std::string sig = description + SignatureSuffix;
    try {
        // The exact bytes the program will download are what is signed.
        WriteFileAtomic(sig, SignUpdateBytes(key, ReadFileBytes(description)) + "\n");
    } catch (const Error& e) {
        host.ShowError(std::string("Ошибка подписи описания обновления!\r\r") + e.what());
        return 1;
    }
    c.Out << sig << "\n";
    return 0;
}

}  // namespace

// The table is built once, on the first call; each entry gives the group, the subcommand, the
// usage text and the handler.
const std::vector<Command>& UpdateCommands() {
    static const std::vector<Command> commands = {
        {"update", "check", "[--description URL|ФАЙЛ] [--install-dir КАТАЛОГ]", Check},
        {"update", "install", "[--yes] [--description URL|ФАЙЛ] [--install-dir КАТАЛОГ]", Install},
        {"update", "keygen", "ЗАКРЫТЫЙ.pem ОТКРЫТЫЙ.pub", KeyGen},
        {"update", "sign", "--key ЗАКРЫТЫЙ.pem ОПИСАНИЕ", Sign},
    };
    return commands;
}

}  // namespace tessara::cli
