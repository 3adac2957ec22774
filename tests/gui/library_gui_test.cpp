/*
 * Tests the online script library panel against a local test server. One test fills the server
 * from two workspaces, then drives the panel of a main window through its commands: download,
 * publish, rate and hide. Along the way it checks that each command's enabled state follows the
 * focused row. The other test checks that the two catalogue loads started at start-up run on
 * threads while the window keeps working, first against a port that never answers and then against
 * the running server. RowOf and Focus find and focus rows by title, as a user's click would.
 */
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "app/workspace.h"
#include "gui_test_support.h"
#include "local_server.h"
#include "main/command_table.h"
#include "online/form_scr_public.h"
#include "online/http.h"
#include "online/script_library.h"
#include "online/server_rows.h"
#include "online/systems_catalogue.h"
#include "server_support.h"
#include "test_support.h"

using namespace tessara;
using namespace tessara::test;

class LibraryGuiTest : public QObject {
    Q_OBJECT
  private slots:
    void PanelListsDownloadsPublishesAndRates();
    void StartupLoadsRunBesideTheWindow();
};

namespace {

// Looks for the title in column 1 of the view's model and returns its row, or -1 when no row
// carries it.
int RowOf(QTableView* view, const QString& title) {
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (view->model()->index(r, 1).data().toString() == title) return r;
    return -1;
}

// Makes the row current and selected, which decides the enabled states the commands report
// afterwards.
void Focus(QTableView* view, int row) {
    view->selectionModel()->setCurrentIndex(
        view->model()->index(row, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace

void LibraryGuiTest::PanelListsDownloadsPublishesAndRates() {
    RunningServer server;
    TempDir annaDir, borisDir;
    const std::vector<std::string> lines = {"строка Анны 1", "строка Анны 2"};
    {
        RecordingHost host;
        Workspace anna(host, annaDir.Path());
        TOnlineConfig c;
        c.ServerUrl = server.Url();
        c.UserName = "Анна";
        c.UserMail = "anna@x.org";
        c.InstallId = "hw-anna";
        QVERIFY(anna.Online().SetSettings(c));
        QVERIFY(anna.Scenario().ReplaceAll(lines));
        tScriptData d = anna.Library().NewScriptData();
        d.title = "Сценарий Анны";
        QVERIFY(anna.Library().Publish(d));
        // An entry made with another program: listed, never downloadable here.
        httplib::Client http("127.0.0.1", server.Port());
        auto res = http.Post("/scripts/scr_putscript.php",
                             httplib::Params{{"del_mode", "0"},
                                             {"scr_id", "-1"},
                                             {"scr_uniapps", "0"},
                                             {"scr_title", "Чужая программа"},
                                             {"scr_script", "x"},
                                             {"appid", "{other}"},
                                             {"hwdid", "hw-other"},
                                             {"cl_name", "Вера"},
                                             {"cl_mail", "vera@x.org"}});
        // A reply carrying id_scripts shows the server stored the foreign entry.
        QVERIFY(res && res->body.find("id_scripts") != std::string::npos);
    }
    {
        RecordingHost host;
        Workspace boris(host, borisDir.Path());
        TOnlineConfig c;
        c.ServerUrl = server.Url();
        c.UserName = "Борис";
        c.UserMail = "boris@x.org";
        QVERIFY(boris.Online().SetSettings(c));
    }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<Prompts> prompts;
    StartMainWindow(borisDir.Path(), window, prompts);
    window->resize(1400, 900);
    auto* list = window->findChild<QTableView*>(QStringLiteral("lvOnlineScripts"));
    QVERIFY(list);
    QCOMPARE(list->model()->rowCount(), 2);  // loaded at start-up
    CommandTable& commands = window->Commands();
    // Update runs before each read, because enabled states are recalculated only there.
    auto enabled = [&](const char* name) {
        commands.Update();
        return commands.Action(QString::fromLatin1(name))->isEnabled();
    };

    Focus(list, RowOf(list, QStringLiteral("Чужая программа")));
    QVERIFY(!enabled("ScriptLibraryDownload"));
    QVERIFY(enabled("ScriptLibraryView"));
    Focus(list, RowOf(list, QStringLiteral("Сценарий Анны")));
    QVERIFY(enabled("ScriptLibraryDownload"));
    QVERIFY(!enabled("ScriptLibraryDelete"));
    QVERIFY(!enabled("ScriptLibraryUpload"));  // Boris has no lines yet
    QVERIFY(commands.Execute(QStringLiteral("ScriptLibraryDownload")));
    // The download replaces the scenario lines with the published ones.
    QCOMPARE(window->Work().Scenario().Lines(), lines);
    QVERIFY(enabled("ScriptLibraryUpload"));

    // Publishing under a taken title keeps the dialog open; a new one passes.
    bool stayedOpen = false;
    // Both accepts run inside this handler. The first, with a taken title that differs only in
    // case, leaves the dialog visible; the second, with a new title, closes it.
    OnNextModal<TFormScrPublic>([&](TFormScrPublic* form) {
        auto* title = form->findChild<QLineEdit*>(QStringLiteral("edTitle"));
        title->setText(QStringLiteral("сценарий анны"));
        form->accept();
        stayedOpen = form->isVisible();
        title->setText(QStringLiteral("Сценарий Бориса"));
        form->accept();
    });
    QVERIFY(commands.Execute(QStringLiteral("ScriptLibraryUpload")));
    QVERIFY(stayedOpen);
    QVERIFY(prompts->Seen.join(QLatin1Char('\n'))
                .contains(QStringLiteral("Сценарий с таким названием уже существует!")));
    // The two rows from the setup plus the newly published one.
    QCOMPARE(list->model()->rowCount(), 3);
    QVERIFY(RowOf(list, QStringLiteral("Сценарий Бориса")) >= 0);
    QVERIFY(enabled("ScriptLibraryDelete"));  // the new entry is focused and his own

    Focus(list, RowOf(list, QStringLiteral("Сценарий Анны")));
    // The rating command asks for a text first, and this handler answers it.
    OnNextModal<QInputDialog>([](QInputDialog* d) {
        d->setTextValue(QStringLiteral("Полезный"));
        d->accept();
    });
    QVERIFY(commands.Execute(QStringLiteral("ScriptLibraryRate4")));
    const int anna = RowOf(list, QStringLiteral("Сценарий Анны"));
    QCOMPARE(list->model()->index(anna, 9).data().toString(), QStringLiteral("4"));
    QCOMPARE(list->model()->index(anna, 8).data().toString(), QStringLiteral("1"));
    QVERIFY(commands.Action(QStringLiteral("ScriptLibraryRate4"))->isChecked());

    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("pcRight"));
    // The tab is chosen by its text rather than by a fixed index.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("Сценарий")) tabs->setCurrentIndex(i);
    // The window is shown and grabbed only when TESSARA_SHOT names a file to save into.
    if (const char* shot = std::getenv("TESSARA_SHOT")) {
        window->show();
        QTest::qWait(200);
        window->grab().save(QString::fromLocal8Bit(shot));
    }

    // Hiding takes it out of the default list.
    QVERIFY(commands.Execute(QStringLiteral("ScriptLibraryHide")));
    // -1 means the hidden entry no longer has a row in the list.
    QCOMPARE(RowOf(list, QStringLiteral("Сценарий Анны")), -1);
}

// Start-up hands both catalogue loads to threads: the window serves its
// events and runs its menu commands while the server stays silent, their
// failures come as a load at start-up gives them once the deadline ends the
// requests, and a window closed meanwhile leaves the threads to end alone.
// From a server that answers, the rows arrive after start-up.
void LibraryGuiTest::StartupLoadsRunBesideTheWindow() {
    SilentPort silent;
    RunningServer server;
    TempDir dir;
    // Writes settings into dir through a short-lived workspace. A script is published only when
    // pointing at the running server, so the silent port has nothing to list.
    auto point = [&](const std::string& url) {
        RecordingHost host;
        Workspace ws(host, dir.Path());
        TOnlineConfig c;
        c.ServerUrl = url;
        c.UserName = "Анна";
        c.UserMail = "anna@x.org";
        c.InstallId = "hw-anna";
        // A small request timeout keeps the failing loads short.
        c.RequestTimeout = 2;
        QVERIFY(ws.Online().SetSettings(c));
        QVERIFY(ws.Scenario().ReplaceAll({"строка"}));
        if (url == server.Url()) {
            tScriptData d = ws.Library().NewScriptData();
            d.title = "Сценарий Анны";
            QVERIFY(ws.Library().Publish(d));
        }
    };
    point(silent.Url());
    // On the first pass the window stays open until the loads fail; on the second it is closed
    // while they still run.
    for (const bool closeEarly : {false, true}) {
        // Each pass starts with no loads left over from the one before, so the count of two below
        // belongs to this window only.
        QTRY_COMPARE_WITH_TIMEOUT(CatalogueLoads::Running(), 0, 20000);
        auto window =
            std::make_unique<MainWindow>(std::vector<std::string>{"--data-dir", dir.Path()});
        Prompts prompts(window->Host());
        QCOMPARE(window->InitTick(), InitOutcome::Ready);
        QVERIFY(window->Catalogues().Pending());
        // Both loads are running on threads even though InitTick has already returned Ready.
        QCOMPARE(CatalogueLoads::Running(), 2);
        bool fired = false;
        // A zero-delay timer fires only if the event loop keeps turning while the loads are
        // pending.
        QTimer::singleShot(0, window.get(), [&fired] { fired = true; });
        QTRY_VERIFY(fired);
        bool opened = false;
        OnNextModal<QDialog>([&opened](QDialog*) { opened = true; });
        QVERIFY(window->Commands().Execute(QStringLiteral("EditConfig")));  // "Файл → Параметры"
        // The modal dialog opened, and OnNextModal cancelled it, while the loads were still
        // running.
        QVERIFY(opened);
        QVERIFY(window->Catalogues().Pending());
        if (closeEarly) {
            window.reset();
            // With the window gone, the threads still end on their own and raise no message.
            QTRY_COMPARE_WITH_TIMEOUT(CatalogueLoads::Running(), 0, 20000);
            QVERIFY(prompts.Seen.isEmpty());
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!window->Catalogues().Pending(), 20000);
        // One failure message for each load, in this order, each ending with the timeout text
        // after a blank line.
        QCOMPARE(prompts.Seen.size(), 2);
        const QString timeout = QStringLiteral("\n\n") + QString::fromUtf8(MsgNetTimeout);
        QVERIFY2(
            prompts.Seen[0].startsWith(QStringLiteral("Ошибка|") +
                                       GuiHost::MessageText(MsgListFailed).trimmed() + timeout),
            qPrintable(prompts.Seen[0]));
        QVERIFY2(prompts.Seen[1].startsWith(QStringLiteral("Ошибка|") +
                                            GuiHost::MessageText(MsgSystemListFailed).trimmed() +
                                            timeout),
                 qPrintable(prompts.Seen[1]));
        // The failed load leaves the library with no entries.
        QCOMPARE(window->Work().Library().Entries().size(), 0u);
    }
    // The close-early pass ends with break, so this waits for its threads before the next window
    // starts.
    QTRY_COMPARE_WITH_TIMEOUT(CatalogueLoads::Running(), 0, 20000);

    point(server.Url());
    auto window = std::make_unique<MainWindow>(std::vector<std::string>{"--data-dir", dir.Path()});
    Prompts prompts(window->Host());
    QCOMPARE(window->InitTick(), InitOutcome::Ready);
    auto* list = window->findChild<QTableView*>(QStringLiteral("lvOnlineScripts"));
    QVERIFY(list);
    // The list starts empty and fills once the load from the running server arrives after
    // start-up.
    QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), 1, 20000);
    QCOMPARE(RowOf(list, QStringLiteral("Сценарий Анны")), 0);
    QTRY_VERIFY(!window->Catalogues().Pending());
    // A successful load raises no message.
    QVERIFY2(prompts.Seen.isEmpty(), qPrintable(prompts.Seen.join(QLatin1Char('\n'))));
}

QTEST_MAIN(LibraryGuiTest)
#include "library_gui_test.moc"
