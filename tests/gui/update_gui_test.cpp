/*
 * Tests the self-update path of the main window against a local HTTP server that serves a signed
 * update description, a shell-script package and release notes from a temporary folder. init
 * builds, before every slot, an install folder whose a.txt holds "old a", a key pair whose private
 * half signs descriptions, and the server. cleanup stops the server. Describe writes the
 * description with a chosen CRC32 together with its signature, so a slot can offer a package whose
 * checksum does or does not match. The slots cover the help menu's update commands, a start with
 * the server unreachable, a refused package, a successful install that rewrites a.txt, and the
 * start-up search running beside the window.
 */
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

#include "base/config.h"
#include "base/view_keys.h"
#include "gui_test_support.h"
#include "local_server.h"
#include "main/command_table.h"
#include "model/files.h"
#include "online/checksums.h"
#include "online/form_self_update.h"
#include "online/update_commands.h"
#include "online/update_signature.h"
#include "test_support.h"

using tessara::test::Prompts;
using tessara::test::WriteBytes;

class UpdateGuiTest : public QObject {
    Q_OBJECT

  private slots:
    // QtTest calls init before each slot, so every slot starts with a new folder, an unchanged
    // a.txt, fresh keys and a fresh server.
    void init() {
        dir_ = std::make_unique<tessara::test::TempDir>();
        install_ = dir_->File("install");
        std::filesystem::create_directories(install_);
        std::filesystem::create_directories(dir_->File("srv/UpdDescr"));
        WriteBytes(install_ + "/a.txt", "old a");
        // The package is a shell script that writes "new a" into a.txt in the folder it runs in.
        // Reading a.txt afterwards shows whether the install ran.
        WriteBytes(dir_->File("srv/pkg.sh"), "#!/bin/sh\nprintf 'new a' > a.txt\n");
        WriteBytes(dir_->File("srv/UpdDescr/UpdDescr_2.0.0.2.txt"), "Новая вкладка");
        // The maker's key signs the descriptions; the package comes over
        // http from this computer.
        std::filesystem::create_directories(dir_->File("keys"));
        tessara::GenerateUpdateKeys(dir_->File("maker.pem"), dir_->File("keys/maker.pub"));
        server_ = std::make_unique<tessara::test::LocalServer>();
        // The whole srv folder is served at the server root, so srv/pkg.sh is reached as Url() +
        // "/pkg.sh".
        server_->Http().set_mount_point("/", dir_->File("srv"));
        server_->Start();
    }
    // Only the server is stopped here; dir_ and install_ are replaced by the next init.
    void cleanup() { server_.reset(); }

    // The server cannot be reached: a start with AutoUpdates on says nothing.
    void silentStartWithServerDown() {
        // The update URL points at port 1 on this computer, where no server is expected to listen.
        // The slot's only check is that StartMainWindow completes.
        WriteBytes(dir_->File(tessara::ConfigFileName),
                   "[ONLINE]\r\nUpdateUrl=http://127.0.0.1:1/files/autoupdates/Kovra_AU.cfg\r\n");
        std::unique_ptr<MainWindow> window;
        std::unique_ptr<Prompts> prompts;
        tessara::test::StartMainWindow(dir_->Path(), window, prompts);
    }

    void helpMenuAndToggle() {
        std::unique_ptr<MainWindow> window;
        std::unique_ptr<Prompts> prompts;
        tessara::test::StartMainWindow(dir_->Path(), window, prompts);
        QMenu* help = nullptr;
        for (QAction* a : window->menuBar()->actions())
            if (a->text() == QStringLiteral("Справка")) help = a->menu();
        QVERIFY(help);
        QStringList names;
        for (QAction* a : help->actions()) names << a->objectName();
        // AutoSelfUpdate must be in the help menu with CheckUpdate right after it. When
        // AutoSelfUpdate is last, value(at + 1) gives an empty string, so the comparison fails
        // instead of reading out of range.
        const qsizetype at = names.indexOf(QStringLiteral("AutoSelfUpdate"));
        QVERIFY(at >= 0);
        QCOMPARE(names.value(at + 1), QStringLiteral("CheckUpdate"));
        QAction* autoUpdate = window->Commands().Action(QStringLiteral("AutoSelfUpdate"));
        // Update is needed before isChecked is read, so the action shows the stored setting, which
        // starts out on.
        window->Commands().Update();
        QVERIFY(autoUpdate->isChecked());
        QVERIFY(window->Commands().Execute(QStringLiteral("AutoSelfUpdate")));
        QVERIFY(!autoUpdate->isChecked());
        // The new state is written to the view settings under AutoUpdates. The default argument is
        // true, so a key that was never written would also fail this check.
        QCOMPARE(window->Work().View().ReadBool(tessara::MainWindowSection, "AutoUpdates", true),
                 false);
    }

    void offerInstallAndRefuseForgery() {
        std::unique_ptr<MainWindow> window;
        std::unique_ptr<Prompts> prompts;
        tessara::test::StartMainWindow(dir_->Path(), window, prompts);
        tessara::TOnlineConfig online = window->Work().Online().Settings();
        // UpdateUrl is set to a local file path here, so the description is read straight from
        // srv. The package itself is still fetched from the server through DownloadUrl.
        online.UpdateUrl = dir_->File("srv/Kovra_AU.cfg");
        QVERIFY(window->Work().Online().SetSettings(online));
        tessara::TSelfUpdateOptions options;
        options.InstallDir = install_;
        options.RunningVersion = "1.0.0.1";
        options.KeysDir = dir_->File("keys");
        window->Updates().SetOptions(options);

        // A forged package: refused, the installation unchanged.
        Describe("00000000");
        // The handler clicks Install as soon as the offer opens. The downloaded package then fails
        // the CRC32 check against the description's value, which does not match the file.
        tessara::test::OnNextModal<TFormSelfUpdate>([](TFormSelfUpdate* form) {
            form->findChild<QPushButton*>(QStringLiteral("btInstall"))->click();
        });
        // Check(false) returns 2 for this refused install and 1 for the successful one below. Each
        // recorded prompt is the title, a bar, then the text, and exactly one error prompt is
        // expected.
        QCOMPARE(window->Updates().Check(false), 2);
        QCOMPARE(prompts->Seen.size(), 1);
        QVERIFY2(prompts->Seen[0].startsWith(QStringLiteral("Ошибка|Ошибка установки обновления!")),
                 qPrintable(prompts->Seen[0]));
        QVERIFY(prompts->Seen[0].contains(
            QStringLiteral("Неверная контрольная сумма скачанного файла.")));
        // The refused install leaves a.txt as it was.
        QCOMPARE(QString::fromStdString(tessara::ReadFileBytes(install_ + "/a.txt")),
                 QStringLiteral("old a"));

        // The real one: the dialog shows both versions and the notes.
        prompts->Seen.clear();
        // FileCrc32Hex of the served file makes the description match. Describe also re-signs the
        // new text, so only the checksum differs from the refused case.
        Describe(tessara::FileCrc32Hex(dir_->File("srv/pkg.sh")));
        QStringList shown;
        tessara::test::OnNextModal<TFormSelfUpdate>([&shown](TFormSelfUpdate* form) {
            shown << form->windowTitle();
            for (const char* name : {"edCurrentVersion", "edNewVersion"})
                shown << form->findChild<QLabel*>(QString::fromLatin1(name))->text();
            shown
                << form->findChild<QPlainTextEdit*>(QStringLiteral("edDescription"))->toPlainText();
            // A picture of the offer is saved only when TESSARA_SCREENSHOTS is set; the checks do
            // not depend on it.
            if (const QByteArray dir = qgetenv("TESSARA_SCREENSHOTS"); !dir.isEmpty())
                form->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/self_update.png"));
            form->findChild<QPushButton*>(QStringLiteral("btInstall"))->click();
        });
        QCOMPARE(window->Updates().Check(false), 1);
        // The expected values are, in order: the title, the running version, the offered version
        // and the notes from UpdDescr_2.0.0.2.txt.
        QCOMPARE(shown, (QStringList{"Найдена новая версия программы", "1.0.0.1", "2.0.0.2",
                                     "Новая вкладка"}));
        QCOMPARE(
            prompts->Seen,
            (QStringList{"Информация|Установка обновления \"Вкладки\" успешно выполнена.\n\nДля "
                         "завершения установки необходимо перезапустить программу!"}));
        QCOMPARE(QString::fromStdString(tessara::ReadFileBytes(install_ + "/a.txt")),
                 QStringLiteral("new a"));
        // After a completed install the host is no longer busy.
        QVERIFY(!window->Host().Busy());
    }

    // The start-up search runs beside the window: the call returns at once,
    // the window keeps serving its events, and the offer comes when found.
    void startupSearchRunsBesideTheWindow() {
        std::unique_ptr<MainWindow> window;
        std::unique_ptr<Prompts> prompts;
        tessara::test::StartMainWindow(dir_->Path(), window, prompts);
        tessara::TOnlineConfig online = window->Work().Online().Settings();
        // This time the description comes over HTTP from the server.
        online.UpdateUrl = server_->Url() + "/Kovra_AU.cfg";
        QVERIFY(window->Work().Online().SetSettings(online));
        tessara::TSelfUpdateOptions options;
        options.InstallDir = install_;
        options.RunningVersion = "1.0.0.1";
        options.KeysDir = dir_->File("keys");
        window->Updates().SetOptions(options);
        Describe(tessara::FileCrc32Hex(dir_->File("srv/pkg.sh")));

        QString offered;
        // The handler records the offered version and does not click Install, so the offer is
        // declined.
        tessara::test::OnNextModal<TFormSelfUpdate>([&offered](TFormSelfUpdate* form) {
            offered = form->findChild<QLabel*>(QStringLiteral("edNewVersion"))->text();
        });
        // CheckOnStart returns 0 at once while Searching is still true. QTRY_COMPARE_WITH_TIMEOUT
        // keeps the event loop running for up to 20 s until the offer has been seen, and
        // QTRY_VERIFY then waits until the search has finished.
        QCOMPARE(window->Updates().CheckOnStart(), 0);
        QVERIFY(window->Updates().Searching());
        QTRY_COMPARE_WITH_TIMEOUT(offered, QStringLiteral("2.0.0.2"), 20000);
        QTRY_VERIFY(!window->Updates().Searching());
        // Declined: nothing installed, nothing said.
        QCOMPARE(QString::fromStdString(tessara::ReadFileBytes(install_ + "/a.txt")),
                 QStringLiteral("old a"));
        QVERIFY(prompts->Seen.isEmpty());
    }

  private:
    void Describe(const std::string& crc) {
        const std::string text =
            "[tessara]\r\nVerId=2.0.0.2\r\nDescription=Вкладки\r\nDownloadUrl=" + server_->Url() +
            "/pkg.sh\r\nOriginalFileName=setup.sh\r\nChecksumCRC32=" + crc +
            "\r\nChecksumSHA256=" + tessara::FileSha256Hex(dir_->File("srv/pkg.sh")) + "\r\n";
        WriteBytes(dir_->File("srv/Kovra_AU.cfg"), text);
        WriteBytes(dir_->File("srv/Kovra_AU.cfg.sig"),
                   tessara::SignUpdateBytes(dir_->File("maker.pem"), text));
    }
    // Held by pointer so that each init can replace the whole temporary tree.
    std::unique_ptr<tessara::test::TempDir> dir_;
    std::unique_ptr<tessara::test::LocalServer> server_;
    // Path of the install folder inside dir_, used as InstallDir and for reading a.txt.
    std::string install_;
};

QTEST_MAIN(UpdateGuiTest)
#include "update_gui_test.moc"
