#pragma once

#include <string>
#include <vector>

namespace tessara {

// The installation of an update as a journal on disk: every step is written
// (and flushed to the disk) before it is taken, so that a kill at any moment
// leaves enough to put the installation back, or to finish it, at the next
// start of either program. The journal lives in the installation folder and
// is locked while an installation runs.

inline constexpr const char* UpdateJournalFile = "SelfUpdate.journal";

inline constexpr const char* MsgUpdateLinkOutside =
    "Пакет обновления содержит ссылку \"{}\" -> \"{}\", которая указывает за пределы папки "
    "программы: пакет отклонён";
inline constexpr const char* MsgUpdateOddFile =
    "Пакет обновления содержит \"{}\", который не является ни файлом, ни папкой, ни ссылкой: "
    "пакет отклонён";
inline constexpr const char* MsgUpdateLinkInPath =
    "\"{}\" в папке программы является ссылкой или файлом, а не папкой: обновление не "
    "записывает файлы через ссылки";
inline constexpr const char* MsgUpdateBusy =
    "В папке программы \"{}\" уже выполняется установка обновления";
inline constexpr const char* MsgUpdateUnconfirmed =
    "Предыдущее обновление установлено, но программа ещё не перезапускалась: перезапустите "
    "программу перед установкой следующего обновления";
inline constexpr const char* MsgUpdateVerifyFailed =
    "Записанный файл \"{}\" не совпадает с файлом пакета";
inline constexpr const char* MsgUpdateRolledBack =
    "Установка обновления {} была прервана: восстановлена прежняя версия программы.";
inline constexpr const char* MsgUpdateFinished =
    "Установка обновления {} была прервана после записи всех файлов: установка завершена.";

// What the start of a program did about an earlier installation.
struct TUpdateRecovery {
    enum Kind {
        Nothing,     // no installation was left
        Busy,        // another program is installing right now
        RolledBack,  // an interrupted installation was undone
        Finished,    // an interrupted installation was completed
        Confirmed,   // a completed installation started: its backups went
    } What = Nothing;
    std::string Version;
    // The message for the user (empty for Nothing, Busy and Confirmed).
    std::string Message;
};

// Run first by every start of either program (and before an update search
// or installation): finishes or rolls back an installation left unfinished
// (rolled back unless every new file was written and verified), deletes the
// backups of a completed one, and removes a work folder left by a kill.
// Never throws; what cannot be done is left for the next start.
TUpdateRecovery RecoverUpdate(const std::string& installDir);

// One installation, step by step. Every path is relative to the
// installation folder; no link is followed and nothing outside the folder
// is touched.
class TInstallJournal {
  public:
    // Takes the journal's lock. Throws Error when another installation runs,
    // or when an installed update still waits for its first start.
    explicit TInstallJournal(std::string installDir);
    ~TInstallJournal();
    TInstallJournal(const TInstallJournal&) = delete;
    TInstallJournal& operator=(const TInstallJournal&) = delete;

    // The first record: the version and the files the end will delete.
    void Begin(const std::string& version, const std::vector<std::string>& deleteAfter);
    // Moves an existing file, link or folder aside to "name.~N".
    void MoveAside(const std::string& rel);
    // Copies the work folder into the installation: folders are made, files
    // replaced (the old one moved aside) and read back, links recreated as
    // links. Checks every entry first: a link that leads outside the
    // installation, or anything but a file, folder or link, refuses the
    // whole package before anything is changed.
    void CopyTree(const std::string& workDir);
    // Every new file was written and verified: from here an interrupted
    // installation is finished rather than undone.
    void Copied();
    // The installation is complete; its backups stay until the next start.
    void Done();
    // Undoes every step taken (after a failure).
    void Rollback();

  private:
    void Append(const std::string& line);
    std::string Abs(const std::string& rel) const;
    void EnsureFolders(const std::string& relDir);

    std::string dir_;
    std::string path_;
    int fd_ = -1;
    std::vector<std::string> records_;
};

}  // namespace tessara
