/*
 * Covers the online parts of the main window and its dialogs. The download test serves archive
 * pages from a local test::ArchiveServer named in the ini file, starts a MainWindow over a
 * temporary folder and clicks the download tool button; the menu test checks the archive menu and
 * the start-up download choice. The proxy, config and message-box tests build TFormProxy,
 * TFormConfig and GuiHost's message text on their own, with no window. Message boxes are recorded
 * by test::Prompts as "caption|text".
 */
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include "archive_server.h"
#include "config/form_config.h"
#include "gui_test_support.h"
#include "main/command_table.h"
#include "main/gui_host.h"
#include "main/status_panels.h"
#include "model/draw_archive.h"
#include "online/draws_download.h"
#include "online/form_proxy.h"
#include "online/form_wait.h"
#include "test_support.h"

using namespace tessara;

class OnlineGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void DownloadButtonBringsTheArchiveUpToDate();
    void MenusAndStartOption();
    void ProxyDialogFieldsFollowTheChoice();
    void ConfigDialogHasTheAddressesPage();
    void LongMessagesKeepTheBoxOnTheScreen();
};

namespace {

// Looks through the menu bar's top-level actions for an exact text match and returns that action's
// menu, or nullptr when none matches.
QMenu* MenuNamed(QMainWindow& w, const QString& title) {
    for (QAction* a : w.menuBar()->actions())
        if (a->text() == title) return a->menu();
    return nullptr;
}

}  // namespace

void OnlineGuiTest::DownloadButtonBringsTheArchiveUpToDate() {
    test::TempDir dir;
    // The archive holds draws 1..812 and the single served page lists 818 down to 809, so 809..812
    // overlap and 813..818 are new.
    WriteDrawsFile(dir.File(DrawsFileName), test::MakeDraws(1, 812));
    test::ArchiveServer site;
    site.SetPage(1, test::ArchivePage(test::Descending(818, 809)));
    {
        IniFile ini;
        // With a site set in the ini, start-up asks whether to download.
        ini.WriteString("ONLINE", "DrawsSite", site.Url());
        ini.Save(dir.File("Tessara_6x42.ini"));
        // Asked at start-up, answered No below.
    }
    auto window = std::make_unique<MainWindow>(std::vector<std::string>{"--data-dir", dir.Path()});
    test::Prompts prompts(window->Host());
    // Start-up shows exactly that one question, and the archive still has 812 draws, so nothing
    // was downloaded.
    QCOMPARE(window->InitTick(), InitOutcome::Ready);
    QCOMPARE(prompts.Seen, QStringList{QStringLiteral("Подтверждение|") +
                                       GuiHost::MessageText(MsgAskDownloadDraws)});
    QCOMPARE(window->Work().DrawsBook().Archive().Count(), 812);

    // The wait window tells each step while the download runs.
    auto* wait = window->findChild<TFormWait*>(QStringLiteral("FormWait"));
    QVERIFY(wait);
    QStringList waitTexts;
    // The status callback samples the wait window's text on each status message, but only while
    // the window is shown.
    window->Host().OnStatus([&](const QString&) {
        if (wait->isVisible()) waitTexts << wait->Text();
    });
    auto* button = window->findChild<QToolButton*>(QStringLiteral("btnDrawsDownload"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Загрузка"));
    // Update applies the command rules now, instead of waiting for an idle pass, so the button's
    // action is enabled before the click.
    window->Commands().Update();
    QTest::mouseClick(button, Qt::LeftButton);
    // The click runs the whole download before returning: six new draws give 818, the panel
    // follows, and the wait window is hidden again.
    QCOMPARE(window->Work().DrawsBook().Archive().Count(), 818);
    QCOMPARE(window->Panels().Text(StatusPanels::ArchiveSize),
             QStringLiteral("Архив тиражей: 818"));
    QVERIFY(!wait->isVisible());
    QVERIFY(waitTexts.contains(QStringLiteral("Загрузка архива тиражей...")));
    // No message box appeared beyond the start-up question.
    QCOMPARE(prompts.Seen.size(), 1);
    QCOMPARE(window->Commands().Action(QStringLiteral("DrawsDownload"))->shortcut(),
             QKeySequence(Qt::Key_F3));
}

void OnlineGuiTest::MenusAndStartOption() {
    test::TempDir dir;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<test::Prompts> prompts;
    // The folder has no files, so no site is set for the download below.
    test::StartMainWindow(dir.Path(), window, prompts);
    CommandTable& commands = window->Commands();

    QMenu* draws = MenuNamed(*window, QStringLiteral("Архив тиражей"));
    QVERIFY(draws);
    QVERIFY(draws->actions().contains(commands.Action(QStringLiteral("DrawsDownload"))));
    auto* sub = draws->findChild<QMenu*>(QStringLiteral("mnAutoDownload"));
    QVERIFY(sub);
    QCOMPARE(sub->title(), QStringLiteral("Автозагрузка при запуске программы"));
    // The start-up download submenu has three actions, AutoDownload0..2, of which Update checks
    // exactly one.
    QCOMPARE(sub->actions().size(), 3);
    QVERIFY(MenuNamed(*window, QStringLiteral("Файл"))
                ->actions()
                .contains(commands.Action(QStringLiteral("EditProxy"))));

    // One of the three carries the check mark, and the choice is stored at once.
    commands.Update();
    QVERIFY(commands.Action(QStringLiteral("AutoDownload0"))->isChecked());
    QVERIFY(commands.Execute(QStringLiteral("AutoDownload2")));
    commands.Update();
    QVERIFY(!commands.Action(QStringLiteral("AutoDownload0"))->isChecked());
    QVERIFY(commands.Action(QStringLiteral("AutoDownload2"))->isChecked());
    // The choice is written to the view settings at once; the default -1 tells a missing key apart
    // from any of the three values.
    QCOMPARE(window->Work().View().ReadInteger(MainWindowSection, DownloadOnStartKey, -1), 2);

    // Without a site the download says where to set it.
    QVERIFY(commands.Execute(QStringLiteral("DrawsDownload")));
    // The missing site is reported as an error box and no download is tried.
    QCOMPARE(prompts->Seen,
             QStringList{QStringLiteral("Ошибка|") + GuiHost::MessageText(MsgNoDrawsSite)});
}

void OnlineGuiTest::ProxyDialogFieldsFollowTheChoice() {
    TProxy saved;
    saved.Mode = 1;
    saved.Server = "found.proxy";
    saved.Port = 0;  // as the automatic choice leaves it
    // Mode 1 is the automatic choice: rbAuto is checked and the server field disabled, and the
    // saved port 0 shows as 80.
    TFormProxy form(saved);
    auto* server = form.findChild<QLineEdit*>(QStringLiteral("edServer"));
    auto* port = form.findChild<QSpinBox*>(QStringLiteral("edPort"));
    QVERIFY(form.findChild<QRadioButton*>(QStringLiteral("rbAuto"))->isChecked());
    QVERIFY(!server->isEnabled());
    QCOMPARE(port->value(), 80);
    // Clicking rbManual enables both fields; Result then reports mode 2 with the server text
    // trimmed of spaces and the new port.
    QTest::mouseClick(form.findChild<QRadioButton*>(QStringLiteral("rbManual")), Qt::LeftButton);
    QVERIFY(server->isEnabled() && port->isEnabled());
    server->setText(QStringLiteral(" 10.1.1.1 "));
    port->setValue(3128);
    TProxy r = form.Result();
    QCOMPARE(int(r.Mode), 2);
    QCOMPARE(r.Server, std::string("10.1.1.1"));
    QCOMPARE(r.Port, 3128);
    // Back on automatic, Result drops the typed server and reports mode 1.
    QTest::mouseClick(form.findChild<QRadioButton*>(QStringLiteral("rbAuto")), Qt::LeftButton);
    QVERIFY(!server->isEnabled());
    r = form.Result();
    QCOMPARE(int(r.Mode), 1);
    QVERIFY(r.Server.empty());
}

void OnlineGuiTest::ConfigDialogHasTheAddressesPage() {
    test::RecordingHost host;
    TOnlineConfig online;
    online.DrawsSite = "https://site.example";
    // Built from default config data, a recording host, a null third argument and the online
    // addresses; the second tab holds the network addresses.
    TFormConfig form(TConfigData{}, host, nullptr, online);
    auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("pcConfig"));
    QVERIFY(tabs);
    QCOMPARE(tabs->tabText(1), QStringLiteral("Сетевые адреса"));
    auto* site = form.findChild<QLineEdit*>(QStringLiteral("edDrawsSite"));
    QCOMPARE(site->text(), QStringLiteral("https://site.example"));
    form.findChild<QLineEdit*>(QStringLiteral("edProxyListUrl"))
        ->setText(QStringLiteral(" http://proxies.example/ "));
    // OnlineResult keeps the untouched site and trims the edited proxy-list address.
    const TOnlineConfig r = form.OnlineResult();
    QCOMPARE(r.DrawsSite, online.DrawsSite);
    QCOMPARE(r.ProxyListUrl, std::string("http://proxies.example/"));
}

// A page of 60 KB without spaces in a message: the box shows its beginning
// in lines of sane width, the rest scrolls under the details.
void OnlineGuiTest::LongMessagesKeepTheBoxOnTheScreen() {
    const std::string page(60000, 'x');
    // The pair of \r in the message becomes two line breaks in the box text.
    const GuiHost::BoxText box = GuiHost::MessageBoxText("Ошибка загрузки\r\r" + page);
    // The box text is only a wrapped start of the message: under 1500 characters, no line over 80.
    QVERIFY(box.Text.size() < 1500);
    for (const QString& line : box.Text.split(QLatin1Char('\n'))) QVERIFY(line.size() <= 80);
    QVERIFY(box.Text.startsWith(QStringLiteral("Ошибка загрузки\n\nxxx")));
    // Details keep the whole message: a 15-character heading, two \r and the 60000-character page
    // make 60017.
    QCOMPARE(box.Details.size(), qsizetype(60000 + 17));
    // A short message is shown as is, with no details.
    const GuiHost::BoxText shortBox = GuiHost::MessageBoxText("Обновлений не найдено!");
    QCOMPARE(shortBox.Text, QStringLiteral("Обновлений не найдено!"));
    QVERIFY(shortBox.Details.isEmpty());
}

QTEST_MAIN(OnlineGuiTest)
#include "online_gui_test.moc"
