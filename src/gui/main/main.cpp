/*
 * Entry point of the desktop program. Help and version switches are answered from argv before any
 * Qt object exists. A command listing starts the application, offscreen unless a platform is
 * already set, and prints the table of a window built over a temporary folder. Otherwise the
 * program applies the locale and translations, recovers an interrupted update and passes the
 * remaining arguments to the main window. It runs the event loop only if the window reports that
 * it was created.
 */
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/platform.h"
#include "base/versions.h"
#include "main/command_table.h"
#include "main/main_window.h"
#include "main/menu_layout.h"
#include "main/user_locale.h"
#include "online/update_journal.h"

namespace {

// Only an exact, case-sensitive match anywhere after the program name counts, so "--help=x" does
// not match.
bool HasSwitch(int argc, char* argv[], const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

// The command table without opening a window: the window is built on an
// empty temporary folder, never shown, so no data folder is touched.
int ListCommands() {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fputs("Не удалось создать временную папку\n", stderr);
        return 1;
    }
    // window is declared after dir and destroyed first, so the folder outlives the window that
    // uses it.
    MainWindow window({"--data-dir", dir.path().toStdString()});
    for (const QString& line : menu_layout::Listing(window.Commands()))
        std::printf("%s\n", line.toUtf8().constData());
    return 0;
}

constexpr const char* kUsage =
    "Использование: tessara [--data-dir КАТАЛОГ] [restart | loadonly | fullrecreate | "
    "fullrefresh]\n"
    "\n"
    "  --data-dir КАТАЛОГ  папка данных (по умолчанию папка программы)\n"
    "  restart             запуск после перезапуска программы\n"
    "  loadonly            загрузить новые тиражи и закончить работу\n"
    "  fullrecreate        заново создать все файлы предварительной выборки и закончить\n"
    "  fullrefresh         создать недостающие файлы предварительной выборки и закончить\n"
    "  --list-commands     напечатать таблицу команд окна\n"
    "  --version           напечатать версию программы\n"
    "  --help, -h          напечатать эту справку\n"
    "\n"
    "Перед ключами restart, loadonly, fullrecreate и fullrefresh можно ставить -, --, / или \\.\n";

}  // namespace

int main(int argc, char* argv[]) {
    // Answered before anything else, so that asking touches no folder and
    // needs no display.
    if (HasSwitch(argc, argv, "--help") || HasSwitch(argc, argv, "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (HasSwitch(argc, argv, "--version")) {
        std::printf("tessara %s\n", tessara::ProgramVersion().c_str());
        return 0;
    }
    const bool listCommands = HasSwitch(argc, argv, "--list-commands");
    // Set before QApplication is constructed, since the platform plugin is chosen then; a value
    // the user already set is left alone.
    if (listCommands && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tessara"));
    ApplyUserLocale(QLocale::system());
    InstallQtTranslations();
    // The listing returns before update recovery, so it never changes the installation.
    if (listCommands) return ListCommands();

    // An update a kill interrupted is finished or undone before anything
    // else runs from this installation.
    const tessara::TUpdateRecovery recovery = tessara::RecoverUpdate(tessara::ExecutableDir());
    if (!recovery.Message.empty())
        QMessageBox::information(nullptr, QStringLiteral("Информация"),
                                 QString::fromStdString(recovery.Message));

    // Arguments come from QApplication::arguments, after Qt has taken its own options; index 0,
    // the program, is skipped.
    std::vector<std::string> params;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) params.push_back(args[i].toStdString());

    MainWindow window(params);
    // A window that was not created ends the program with 0 and never enters the event loop.
    if (!window.Created()) return 0;
    window.show();
    return app.exec();
}
