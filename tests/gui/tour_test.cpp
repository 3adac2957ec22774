// Pictures of the main window after a scenario test on the demo data, for a
// person to look at: runs only with TESSARA_SCREENSHOTS=DIR and writes the
// PNG files there.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/workspace.h"
#include "export/export_file_dialog.h"
#include "gui_test_support.h"
#include "help/form_help.h"
#include "main/command_table.h"
#include "main/form_about.h"
#include "main/form_first_run.h"
#include "main/main_window.h"
#include "main/menu_layout.h"
#include "main/user_locale.h"
#include "scenario/form_test_count.h"
#include "stakes/stake_create.h"
#include "stats/stat_list.h"
#include "test_support.h"

using namespace tessara;

// TourTest has three slots, and each builds its own main window on a fresh temporary data
// directory and saves pictures there. Each slot skips when TESSARA_SCREENSHOTS is unset, so an
// ordinary run writes nothing and passes.
class TourTest : public QObject {
    Q_OBJECT

  private slots:
    void MainTabsAfterATest();
    void EveryMainMenu();
    void PopupsHelpAndDialogs();
};

// The demo archive with the demo scenario as the current one.
void CopyDemoData(const test::TempDir& dir) {
    // TESSARA_SAMPLE_DIR expands to a path string. copy_file without options throws if the target
    // already exists, which a freshly built TempDir rules out.
    const std::string sample = TESSARA_SAMPLE_DIR;
    std::filesystem::copy_file(sample + "/Tessara_6x42.ldr", dir.File(DrawsFileName));
    // The demo scenario is stored under the archive's base name Tessara_6x42 with the .lss
    // extension, not under its own name.
    std::filesystem::copy_file(sample + "/Tessara_demo.lsc", dir.File("Tessara_6x42.lss"));
}

// Starts the window on the demo data, answers the test-count dialog, runs ScriptTest, then saves
// one picture per visible tab of pcRight.
void TourTest::MainTabsAfterATest() {
    const QString out = qEnvironmentVariable("TESSARA_SCREENSHOTS");
    // QSKIP leaves the slot at once, so no window is built and no output directory is made when
    // the variable is empty.
    if (out.isEmpty()) QSKIP("set TESSARA_SCREENSHOTS=DIR to take the pictures");
    test::TempDir dir;
    CopyDemoData(dir);
    // The window gets a command line that points its data directory at the temporary copy, so only
    // the copied files are read and written.
    MainWindow window(std::vector<std::string>{"--data-dir", dir.Path()});
    // Prompts is attached to the window's host before InitTick, so messages shown during start-up
    // are recorded in Seen as well. Seen is printed to the log at the end.
    test::Prompts prompts(window.Host());
    // Nothing is resized or shown unless start-up reports Ready; any other outcome fails the slot
    // here.
    QCOMPARE(window.InitTick(), InitOutcome::Ready);
    window.resize(1600, 1000);
    window.show();
    // qEnvironmentVariableIntValue gives 0 when TESSARA_TOUR_CYCLES is unset or not a number, and
    // the lambda turns anything not above zero into 2. For example, unset gives 2, "5" gives 5 and
    // "-3" gives 2.
    const int cycles = qEnvironmentVariableIntValue("TESSARA_TOUR_CYCLES");
    // The handler is set up before ScriptTest runs, since the count dialog is opened during that
    // call. It fills edTestCount and accepts the dialog.
    test::OnNextModal<TFormTestCnt>([cycles](TFormTestCnt* form) {
        form->findChild<QSpinBox*>("edTestCount")->setValue(cycles > 0 ? cycles : 2);
        form->accept();
    });
    auto* right = window.findChild<QTabWidget*>("pcRight");
    // The last right-hand tab is brought to the front before the run, so ScriptTest runs with that
    // page shown.
    right->setCurrentIndex(right->count() - 1);
    QVERIFY(window.Commands().Execute(QStringLiteral("ScriptTest")));
    QDir().mkpath(out);
    // Hidden tabs are skipped, but the file name keeps the tab's own index. Numbers can therefore
    // have gaps, for example tab0.png and tab2.png when tab 1 is hidden.
    for (int i = 0; i < right->count(); ++i) {
        if (!right->isTabVisible(i)) continue;
        right->setCurrentIndex(i);
        // processEvents lets the newly selected page lay out and paint before the window is
        // grabbed.
        QCoreApplication::processEvents();
        const QString name = QStringLiteral("%1/tab%2.png").arg(out).arg(i);
        QVERIFY(window.grab().save(name));
    }
    // The recorded prompts go to the log, so a reader can match any message to the pictures.
    qInfo() << prompts.Seen;
}

// Each menu of the main window, submenus open beside it, on the demo data.
void TourTest::EveryMainMenu() {
    const QString out = qEnvironmentVariable("TESSARA_SCREENSHOTS");
    if (out.isEmpty()) QSKIP("set TESSARA_SCREENSHOTS=DIR to take the pictures");
    test::TempDir dir;
    // Only the archive is copied here, without the demo scenario that CopyDemoData adds.
    std::filesystem::copy_file(std::string(TESSARA_SAMPLE_DIR) + "/Tessara_6x42.ldr",
                               dir.File(DrawsFileName));
    MainWindow window(std::vector<std::string>{"--data-dir", dir.Path()});
    test::Prompts prompts(window.Host());
    QCOMPARE(window.InitTick(), InitOutcome::Ready);
    window.show();
    QDir().mkpath(out);
    int index = 0;
    // index follows the menu bar's order, which gives menu0.png, menu1.png and so on.
    for (QAction* title : window.menuBar()->actions()) {
        QMenu* menu = title->menu();
        // Update runs before each popup, so the enabled and checked states of the commands in the
        // picture match the current data.
        window.Commands().Update();
        // The menu opens at the screen's top-left corner; grab captures the menu widget alone, so
        // the position does not show in the file.
        menu->popup(QPoint(0, 0));
        QCoreApplication::processEvents();
        QVERIFY(menu->grab().save(QStringLiteral("%1/menu%2.png").arg(out).arg(index)));
        int sub = 0;
        // Only actions that open a submenu are grabbed, and sub counts those alone. menu2_0.png is
        // the first submenu of the third menu, wherever that submenu sits in the list.
        for (QAction* a : menu->actions())
            if (a->menu()) {
                a->menu()->popup(QPoint(0, 0));
                QCoreApplication::processEvents();
                QVERIFY(a->menu()->grab().save(
                    QStringLiteral("%1/menu%2_%3.png").arg(out).arg(index).arg(sub++)));
                // Each submenu is hidden before the next one opens, and the top menu is hidden
                // after all of its submenus, so at most one menu and one submenu are open at a
                // time.
                a->menu()->hide();
            }
        menu->hide();
        ++index;
    }
}

namespace {

// Brings the page that holds widget forward in every tab control above it.
void ShowPageOf(QWidget* widget) {
    // Walks from the widget up through its parents. When a parent is a QStackedWidget whose own
    // parent is a QTabWidget, w is that tab's page and gets selected. Going on to the top brings
    // every enclosing tab level forward, not just the nearest.
    for (QWidget* w = widget; w && w->parentWidget(); w = w->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
}

// Saves the popup or modal window that the next call opens, then closes it.
void GrabNext(const QString& file) {
    // The timer has to be started before the call that opens the window, because exec, a modal box
    // or a menu runs its own event loop until closed. 300 ms later that loop runs this lambda,
    // which saves and closes the window and so lets the call return. Popups are looked for before
    // modal windows.
    QTimer::singleShot(300, [file] {
        QWidget* w = QApplication::activePopupWidget();
        if (!w) w = QApplication::activeModalWidget();
        // When nothing is open, the file is not written and a warning names it; the slot carries
        // on.
        if (!w) {
            qWarning() << "nothing open for" << file;
            return;
        }
        w->grab().save(file);
        // Closing the widget ends its event loop, so the blocking call that opened it can return.
        w->close();
    });
}

}  // namespace

// The popup menus of the lists, the help on every tab and on a few
// statistics, and the dialogs of the shell: about, first run, export, a
// question, a line edit's own menu.
void TourTest::PopupsHelpAndDialogs() {
    const QString out = qEnvironmentVariable("TESSARA_SCREENSHOTS");
    if (out.isEmpty()) QSKIP("set TESSARA_SCREENSHOTS=DIR to take the pictures");
    // As the program starts: Qt's own texts in Russian.
    ApplyUserLocale(QLocale::system());
    InstallQtTranslations();
    test::TempDir dir;
    CopyDemoData(dir);
    MainWindow window(std::vector<std::string>{"--data-dir", dir.Path()});
    test::Prompts prompts(window.Host());
    QCOMPARE(window.InitTick(), InitOutcome::Ready);
    window.resize(1600, 1000);
    window.show();
    // The window is exposed and made active so that key-driven commands and the context menus
    // below act on it.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    QDir().mkpath(out);
    // Two stakes, so that the stakes and ratings lists have rows.
    for (int64_t row : {0, 1000})
        window.Work().Stakes().AddStake(
            PrefillManualStake(window.Work().DrawsBook().NextDrawNo(), window.Work().List().Count(),
                               &window.Work().List().Combs()[row],
                               window.Work().Settings().Config()),
            1);

    // These are the object names of the lists, grids and charts whose context menus are grabbed. A
    // name that is not found is reported and skipped rather than failing the slot.
    const char* const lists[] = {"lvDraws",       "lvCombs",         "lvDrawsStat", "chDrawsStat",
                                 "crtDrawsGraph", "sgCard",          "sgLayout",    "sgWeek",
                                 "crtWeek",       "sgStakes",        "lvRatings",   "lvTables",
                                 "lvScript",      "lvOnlineScripts", "lvSystems"};
    for (const char* name : lists) {
        auto* w = window.findChild<QWidget*>(QString::fromLatin1(name));
        if (!w) {
            qWarning() << "no" << name;
            continue;
        }
        // The page holding the widget is brought forward first, so the widget is on screen when
        // its menu appears.
        ShowPageOf(w);
        QCoreApplication::processEvents();
        // GrabNext is armed before the signal, since the handler may open its menu with exec and
        // block until the timer closes it.
        GrabNext(QStringLiteral("%1/popup_%2.png").arg(out, QString::fromLatin1(name)));
        // Emitting customContextMenuRequested calls the widget's handler the way a right-click at
        // (30, 30) in widget coordinates would, with no real mouse event.
        emit w->customContextMenuRequested(QPoint(30, 30));
        QCoreApplication::processEvents();
    }

    // F1 on every tab of both sides.
    for (const char* side : {"pcLeft", "pcRight"}) {
        // Each visible tab of pcLeft and pcRight gets one help picture, named
        // help_<side>_<index>.png.
        auto* tabs = window.findChild<QTabWidget*>(QString::fromLatin1(side));
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i)) continue;
            tabs->setCurrentIndex(i);
            // The key is pressed in the main window, not in the help.
            QApplication::setActiveWindow(&window);
            // The focus goes to the first item view found on the page, or to the tab control when
            // the page has none, and GetHelp then runs in that state.
            QWidget* list = tabs->currentWidget()->findChild<QAbstractItemView*>();
            (list ? list : tabs)->setFocus();
            QCoreApplication::processEvents();
            QVERIFY(window.Commands().Execute(QStringLiteral("GetHelp")));
            // The help window is looked up among the main window's children by its object name
            // FormHelp after each command.
            auto* help = window.findChild<TFormHelp*>(QStringLiteral("FormHelp"));
            QCoreApplication::processEvents();
            help->grab().save(QStringLiteral("%1/help_%2_%3.png").arg(out, side).arg(i));
        }
    }
    // F8 on a few statistics.
    auto* box = window.findChild<QComboBox*>(QStringLiteral("cbDrawsStat"));
    // Each statistic code is mapped to its method id, and that id is looked up among the data of
    // cbDrawsStat's items. findData gives -1 when the statistic is not in the box, and such a code
    // is warned about and skipped.
    for (const char* code : {"NUMS", "POS3", "SHR1", "PRC+1"}) {
        const int method = window.Work().Stats().FindMethod(code);
        const int index = box->findData(method);
        if (index < 0) {
            qWarning() << "not a favourite:" << code;
            continue;
        }
        box->setCurrentIndex(index);
        // FiltersInfo fills the same FormHelp window with the help for the statistic just selected
        // in cbDrawsStat.
        QVERIFY(window.Commands().Execute(QStringLiteral("FiltersInfo")));
        auto* help = window.findChild<TFormHelp*>(QStringLiteral("FormHelp"));
        QCoreApplication::processEvents();
        help->grab().save(QStringLiteral("%1/f8_%2.png").arg(out, QString::fromLatin1(code)));
    }
    // The help window stays open through both loops and is closed once here, before the dialogs.
    window.findChild<TFormHelp*>(QStringLiteral("FormHelp"))->close();

    // Each GrabNext is armed just before the blocking call it is meant for: About, the first-run
    // form, the export dialog's exec and QMessageBox::question. Each of these runs until the timer
    // closes it.
    GrabNext(out + QStringLiteral("/about.png"));
    QVERIFY(window.Commands().Execute(QStringLiteral("About")));
    // The first help page and the remaining ones (mid(1)) are passed to the first-run form as
    // separate arguments.
    const QStringList& pages = menu_layout::HelpPages();
    GrabNext(out + QStringLiteral("/first_run.png"));
    TFormFirstRun::Run(window.Commands(), pages.constFirst(), pages.mid(1), &window);
    GrabNext(out + QStringLiteral("/export_dialog.png"));
    ExportFileDialog(&window, QStringLiteral("Экспорт в Microsoft Excel"),
                     QString::fromStdString(dir.Path()), QStringLiteral("Архив тиражей.xlsx"), true)
        .exec();
    GrabNext(out + QStringLiteral("/question.png"));
    QMessageBox::question(&window, QStringLiteral("Подтверждение"),
                          QStringLiteral("Удалить выделенную запись?"));
    // The edit is a separate top-level widget with its whole text selected, so Qt's standard menu
    // shows the entries that need a selection, such as Cut and Copy, enabled.
    QLineEdit edit(QStringLiteral("текст"));
    edit.show();
    edit.selectAll();
    GrabNext(out + QStringLiteral("/line_edit_menu.png"));
    // The event carries the point in edit coordinates and the matching global position, as a
    // right-click at (5, 5) inside the edit would.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                edit.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&edit, &menuEvent);
    // QLineEdit opens its standard menu with popup, which does not block. Waiting 600 ms, longer
    // than GrabNext's 300, keeps the event loop running until the menu is saved, before the edit
    // and window are destroyed.
    QTest::qWait(600);
}

// QTEST_MAIN supplies main, which creates the application object the widgets need and runs the
// private slots in declaration order.
QTEST_MAIN(TourTest)
#include "tour_test.moc"
