/*
 * Exercises the statistics parts of the main window: the method selectors, the favourites manager,
 * the help pages, the config editor and the draw info window. Before each test, init writes three
 * draws into a fresh temporary data directory and opens a MainWindow on it. Each test runs
 * commands through window_->Commands().Execute. Modal windows are answered by handlers queued with
 * test::OnNextModal before the command that opens them. Results are read back from the combo
 * boxes, the statistics registry and the favourites file reloaded from disk.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "app/workspace.h"
#include "base/ini_file.h"
#include "config/form_config.h"
#include "draws/form_info.h"
#include "gui_test_support.h"
#include "help/form_help.h"
#include "main/command_table.h"
#include "main/main_window.h"
#include "model/draw_archive.h"
#include "model/game.h"
#include "stats/form_filters.h"
#include "test_support.h"

using namespace tessara;

namespace {

// Draws 101..103; 101 keeps its numbers in drawn (unsorted) order and, as the
// oldest, is the last row of the list.
TDrawsArray FixtureDraws() {
    // For draw 101 the six numbers sum to 33+7+41+2+18+25 = 126. Two of them, 2 and 18, are even.
    // The smallest is 2. DrawsInfoListsGraphValues checks these values.
    return {
        test::MakeDraw(101, {33, 7, 41, 2, 18, 25}, 4, "01 марта 2021"),
        test::MakeDraw(102, {1, 2, 3, 4, 5, 6}, 0, "04 марта 2021"),
        test::MakeDraw(103, {19, 20, 21, 22, 23, 24}, 5, "08 марта 2021"),
    };
}

// Texts are collected in box order, so comparing with a QStringList checks both the entries and
// their order.
QStringList Entries(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

// Walks every node of the tvFilters tree, children included, and returns the first node whose
// UserRole data equals the method index. Returns nullptr when no node carries that index.
QTreeWidgetItem* MethodNode(TFormFilters* form, int method) {
    for (QTreeWidgetItemIterator it(form->findChild<QTreeWidget*>("tvFilters")); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == method) return *it;
    return nullptr;
}

// Looks the action up by object name inside the form, so tests drive the manager exactly as its
// menu and toolbar would.
void Trigger(TFormFilters* form, const char* action) {
    form->findChild<QAction*>(QString::fromLatin1(action))->trigger();
}

}  // namespace

// Qt runs init before and cleanup after every private slot, so each test starts with a new
// directory, window and prompt recorder.
class StatsGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void SelectorsListTheFavouriteMethods();
    void ManagerTicksChooseTheFavourites();
    void ManagerNamesAndOptions();
    void ResetAsksThenMakesAllFavourite();
    void DescriptionOfTheSelectedMethod();
    void EditConfigWritesTheFileAndKeepsSelection();
    void DrawsInfoListsGraphValues();

  private:
    Workspace& Work() const { return window_->Work(); }
    TStatList& Stats() const { return window_->Work().Stats(); }
    // Maps a method code such as "NUMS" to its registry index, which the tree nodes and combo
    // items carry as data.
    int Method(const char* code) const { return Stats().FindMethod(code); }
    QString Caption(const char* code) const {
        // Uses the same ListCaption(..., true) form that SelectorsListTheFavouriteMethods compares
        // against the combo texts.
        return QString::fromStdString(Stats().ListCaption(Method(code), true));
    }
    QComboBox* StatBox() const { return window_->findChild<QComboBox*>("cbDrawsStat"); }
    QComboBox* GraphBox() const { return window_->findChild<QComboBox*>("cbDrawsGraphType"); }
    // Reloads the file from disk on every call, so a test sees what the manager wrote when it was
    // accepted.
    IniFile FavouritesFile() const { return IniFile::Load(Work().FavouritesFile()); }
    // Runs the manager with work done on the open window; work decides OK or Cancel.
    void RunManager(std::function<void(TFormFilters*)> work) {
        // The handler is queued before Execute so that it is in place when the manager opens
        // modally.
        test::OnNextModal<TFormFilters>(std::move(work));
        QVERIFY(window_->Commands().Execute("FiltersManager"));
    }

    // Destroyed last in cleanup, after the window that works on files inside it.
    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<test::Prompts> prompts_;
};

void StatsGuiTest::init() {
    dir_ = std::make_unique<test::TempDir>();
    // The draws file must exist before the window is built, because the window is pointed at this
    // directory through --data-dir.
    WriteDrawsFile(dir_->File(DrawsFileName), FixtureDraws());
    window_ = std::make_unique<MainWindow>(std::vector<std::string>{"--data-dir", dir_->Path()});
    prompts_ = std::make_unique<test::Prompts>(window_->Host());
    // Any outcome other than Ready fails init, and the test is skipped.
    QCOMPARE(window_->InitTick(), InitOutcome::Ready);
}

void StatsGuiTest::cleanup() {
    window_.reset();
    prompts_.reset();
    dir_.reset();
}

void StatsGuiTest::SelectorsListTheFavouriteMethods() {
    // Every listed method in registry order, each carrying its index; the
    // graph list only the methods with a graph.
    QStringList stats, graphs;
    QList<int> statMethods, graphMethods;
    // Builds the expected lists from the registry itself, so the test follows whatever methods are
    // registered.
    for (int i = 0; i < Stats().Count(); ++i) {
        if (!Stats().IsListed(i)) continue;
        const QString caption = QString::fromStdString(Stats().ListCaption(i, true));
        stats << caption;
        statMethods << i;
        if (Stats().HasGraph(i)) {
            graphs << caption;
            graphMethods << i;
        }
    }
    // Makes sure the graph list really filters something; if it did not, the two comparisons below
    // could not tell the lists apart.
    QVERIFY(graphs.size() < stats.size());
    QCOMPARE(Entries(StatBox()), stats);
    QCOMPARE(Entries(GraphBox()), graphs);
    // Item data holds the method index; later tests rely on it through findData.
    for (int i = 0; i < StatBox()->count(); ++i)
        QCOMPARE(StatBox()->itemData(i).toInt(), statMethods[i]);
    for (int i = 0; i < GraphBox()->count(); ++i)
        QCOMPARE(GraphBox()->itemData(i).toInt(), graphMethods[i]);
    // With group names shown, the caption carries a group prefix; ManagerNamesAndOptions checks
    // the form without it.
    QCOMPARE(StatBox()->itemText(0), QStringLiteral("{ num } Числа тиража [ N ]"));
    QCOMPARE(StatBox()->currentIndex(), 0);
    QCOMPARE(GraphBox()->currentIndex(), 0);
}

void StatsGuiTest::ManagerTicksChooseTheFavourites() {
    // A fresh workspace treats every method as a favourite, so this is the full list.
    const QStringList all = Entries(StatBox());

    // Cancel leaves everything as it was.
    RunManager([](TFormFilters* form) {
        // Even a reset is discarded when the manager is rejected.
        Trigger(form, "acResetAll");
        form->reject();
    });
    QCOMPARE(Entries(StatBox()), all);

    // A non-zero index, used to show that accepting new favourites moves the selection back to 0.
    StatBox()->setCurrentIndex(3);
    RunManager([this](TFormFilters* form) {
        QCOMPARE(form->windowTitle(),
                 QStringLiteral("Менеджер избранных методов расчета статистики"));
        QCOMPARE(form->findChild<QLabel*>("lbCount")->text(),
                 QStringLiteral("всего %1 методов").arg(Stats().Count()));
        // Resetting clears every tick, so only NUMS and EVEN end up chosen.
        Trigger(form, "acResetAll");
        MethodNode(form, Method("NUMS"))->setCheckState(0, Qt::Checked);
        MethodNode(form, Method("EVEN"))->setCheckState(0, Qt::Checked);
        form->accept();
    });
    QCOMPARE(Entries(StatBox()), QStringList({Caption("NUMS"), Caption("EVEN")}));
    // Only EVEN appears in the graph list, so NUMS has no graph.
    QCOMPARE(Entries(GraphBox()), QStringList{Caption("EVEN")});
    QCOMPARE(StatBox()->currentIndex(), 0);
    // Favourites are stored as codes joined by commas in registry order.
    QCOMPARE(FavouritesFile().ReadString("FILTERS", "Favorites", ""), "NUMS,EVEN");

    // The tree shows the favourites; a group command ticks a whole group.
    RunManager([this](TFormFilters* form) {
        QCOMPARE(MethodNode(form, Method("EVEN"))->checkState(0), Qt::Checked);
        QCOMPARE(MethodNode(form, Method("DIGS"))->checkState(0), Qt::Unchecked);
        // SUME becomes the current node, and acSelectGroup ticks every method of its group.
        form->findChild<QTreeWidget*>("tvFilters")
            ->setCurrentItem(MethodNode(form, Method("SUME")));
        Trigger(form, "acSelectGroup");
        form->accept();
    });
    // SUMS and S2T3 are ticked through SUME's group, NUMS stays ticked from before, and DIGS stays
    // out.
    QVERIFY(Stats().IsFavourite(Method("SUMS")));
    QVERIFY(Stats().IsFavourite(Method("S2T3")));
    QVERIFY(Stats().IsFavourite(Method("NUMS")));
    QVERIFY(!Stats().IsFavourite(Method("DIGS")));

    // Nothing ticked means everything is a favourite again.
    RunManager([](TFormFilters* form) {
        Trigger(form, "acResetAll");
        form->accept();
    });
    QVERIFY(Stats().AllFavourites);
    QCOMPARE(Entries(StatBox()), all);
    // The "?" default tells a missing key apart from one written empty; an empty value is expected
    // here.
    QCOMPARE(FavouritesFile().ReadString("FILTERS", "Favorites", "?"), "");
}

void StatsGuiTest::ManagerNamesAndOptions() {
    struct Case {
        const char* Code;
        QString Typed;  // empty: "Вернуть" after renaming
        std::string Stored;
    };
    const Case cases[] = {
        {"NUMS", QStringLiteral("ЧИСЛА ТИРАЖА"), ""},  // the caption in another case
        {"EVEN", QStringLiteral("Чёт"), "Чёт"},
        {"SUMS", QString(), ""},
    };
    // Each case renames one method through the input dialog and then checks the stored name.
    RunManager([&](TFormFilters* form) {
        auto* tree = form->findChild<QTreeWidget*>("tvFilters");
        for (const Case& c : cases) {
            QTreeWidgetItem* node = MethodNode(form, Method(c.Code));
            tree->setCurrentItem(node);
            QString title, prompt;
            test::OnNextModal<QInputDialog>([&](QInputDialog* dialog) {
                title = dialog->windowTitle();
                prompt = dialog->labelText();
                // An empty Typed value enters a placeholder, so that acRestoreName has a rename to
                // undo.
                dialog->setTextValue(c.Typed.isEmpty() ? QStringLiteral("Другое") : c.Typed);
                dialog->accept();
            });
            Trigger(form, "acRename");
            QCOMPARE(title, QStringLiteral("Переименование"));
            QCOMPARE(prompt, QStringLiteral("Введите наименование фильтра:"));
            // Restoring after the rename leaves no user name, as for SUMS.
            if (c.Typed.isEmpty()) Trigger(form, "acRestoreName");
        }
        // Ordered sorts the selector alphabetically. ShowGroupName off drops the group prefix, as
        // the "Числа тиража [ N ]" check below shows.
        form->findChild<QCheckBox*>("cbOrdered")->setChecked(true);
        form->findChild<QCheckBox*>("cbShowGroupName")->setChecked(false);
        form->accept();
    });
    const IniFile file = FavouritesFile();
    for (const Case& c : cases) {
        QCOMPARE(Stats().Items(Method(c.Code)).UserName, c.Stored);
        // A key in the names section exists only for methods whose stored name is not empty.
        QCOMPARE(file.HasKey(TStatList::NamesSection(), c.Code), !c.Stored.empty());
    }
    QVERIFY(file.ReadBool("FILTERS", "Ordered", false));
    QVERIFY(!file.ReadBool("FILTERS", "ShowGroupName", true));

    const QStringList shown = Entries(StatBox());
    QVERIFY(shown.contains(QStringLiteral("Чёт [ NG ]")));
    QVERIFY(shown.contains(QStringLiteral("Числа тиража [ N ]")));
    // Compares neighbours pairwise with locale rules; a failure prints the entry that broke the
    // order.
    for (int i = 1; i < shown.size(); ++i)
        QVERIFY2(QString::localeAwareCompare(shown[i - 1], shown[i]) <= 0, qPrintable(shown[i]));
}

void StatsGuiTest::ResetAsksThenMakesAllFavourite() {
    // Leaving only DIGS ticked gives a one-entry selector, so the effect of a reset can be seen.
    RunManager([this](TFormFilters* form) {
        Trigger(form, "acResetAll");
        MethodNode(form, Method("DIGS"))->setCheckState(0, Qt::Checked);
        form->accept();
    });
    QCOMPARE(StatBox()->count(), 1);
    const QString question =
        QStringLiteral("Подтверждение|Вы действительно хотите сбросить список избранных фильтров?");

    // Answers are used in order; false declines the confirmation.
    prompts_->Answers = {false};
    QVERIFY(window_->Commands().Execute("FiltersReset"));
    // Each prompt is recorded as its caption and text joined by "|".
    QCOMPARE(prompts_->Seen, QStringList{question});
    // Declining keeps the single favourite.
    QCOMPARE(StatBox()->count(), 1);

    prompts_->Answers = {true};
    QVERIFY(window_->Commands().Execute("FiltersReset"));
    QVERIFY(Stats().AllFavourites);
    QVERIFY(StatBox()->count() > 1);
    QCOMPARE(FavouritesFile().ReadString("FILTERS", "Favorites", "?"), "");
}

void StatsGuiTest::DescriptionOfTheSelectedMethod() {
    QAction* info = window_->Commands().Action("FiltersInfo");
    // With no selection, FiltersInfo must turn disabled. QTRY_VERIFY polls until the state has
    // updated.
    StatBox()->setCurrentIndex(-1);
    QTRY_VERIFY(!info->isEnabled());
    // F8 opens the help window on the page of the statistic chosen: every
    // position of POSx, and the extra ball, share one page.
    const struct {
        const char* code;
        const char* page;
    } cases[] = {{"NUMS", "Filters_1049_NUMS.htm"},
                 {"POS3", "Filters_1049_POSx.htm"},
                 {"POE1", "Filters_1049_POSx.htm"},
                 {"PRV+1", "Filters_1049_PRV+1.htm"}};
    TFormHelp* first = nullptr;
    for (const auto& c : cases) {
        // findData finds the combo row by the method index stored as item data.
        StatBox()->setCurrentIndex(StatBox()->findData(Method(c.code)));
        QTRY_VERIFY(info->isEnabled());
        QVERIFY(window_->Commands().Execute("FiltersInfo"));
        // The help window is looked for only among the main window's direct children.
        auto* help = window_->findChild<TFormHelp*>("FormHelp", Qt::FindDirectChildrenOnly);
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->Page(), QString::fromLatin1(c.page));
        QVERIFY(TFormHelp::HasPage(help->Page()));
        // One window, reused.
        if (!first) first = help;
        QCOMPARE(help, first);
    }
    // After four lookups, exactly one help window exists.
    QCOMPARE(window_->findChildren<TFormHelp*>().size(), 1);

    // The manager, a modal window itself, shows the page in a modal window.
    QString page;
    RunManager([&](TFormFilters* form) {
        form->findChild<QTreeWidget*>("tvFilters")
            ->setCurrentItem(MethodNode(form, Method("SUM2")));
        // Inside the modal manager the help opens as its own modal window, so it is caught by a
        // handler instead of findChild.
        test::OnNextModal<TFormHelp>([&](TFormHelp* help) { page = help->Page(); });
        Trigger(form, "acDescription");
        form->reject();
    });
    QCOMPARE(page, QStringLiteral("Filters_1049_SUM2.htm"));
}

void StatsGuiTest::EditConfigWritesTheFileAndKeepsSelection() {
    // Index 2 is selected first, to check that saving the config does not reset the selection.
    StatBox()->setCurrentIndex(2);
    test::OnNextModal<TFormConfig>([](TFormConfig* form) {
        form->findChild<QSpinBox*>("edChannelSize")->setValue(10);
        form->accept();
    });
    QVERIFY(window_->Commands().Execute("EditConfig"));

    // The config is written into the temporary data directory and read back from there.
    const IniFile config = IniFile::Load(dir_->File(ConfigFileName));
    QCOMPARE(config.ReadInteger("GLOBAL", "ChannelSize", 0), 10);
    // The running settings pick up the new value as well, not only the file.
    QCOMPARE(Work().Settings().Config().ChannelSize, 10);
    QCOMPARE(StatBox()->currentIndex(), 2);
    // The draws list shows the new channel colours: 33 in row 2 (draw 101).
    const QAbstractItemModel* draws = window_->findChild<QTableView*>("lvDraws")->model();
    // The expected colour comes from the same helper with the new size of 10. Cell (2, 1) is draw
    // 101's first shown number, 33.
    const TColor c = NumberGroupColor(33, 10);
    QCOMPARE(draws->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(c.r, c.g, c.b));
}

void StatsGuiTest::DrawsInfoListsGraphValues() {
    // Draw 101 (row 2, index 0): drawn as 33 7 41 2 18 25, extra ball 4.
    struct Case {
        bool Sorted;
        QString Pos1;
    };
    // Two passes: the first with numbers in drawn order, where POS1 is 33; the second sorted,
    // where POS1 is 2.
    for (const Case& c : {Case{false, "33"}, Case{true, "2"}}) {
        // Toggles only when the current state differs, so the command flips the book between the
        // passes.
        if (Work().DrawsBook().Sorted() != c.Sorted) window_->Commands().Execute("DrawsSorted");
        // Draws are listed newest first, so row 2 is draw 101.
        window_->findChild<QTableView*>("lvDraws")->selectRow(2);
        QMap<QString, QString> values;
        QStringList names;
        test::OnNextModal<TFormInfo>([&](TFormInfo* form) {
            auto* props = form->findChild<QTreeWidget*>("lvProps");
            for (int i = 0; i < props->topLevelItemCount(); ++i) {
                names << props->topLevelItem(i)->text(0);
                values[props->topLevelItem(i)->text(0)] = props->topLevelItem(i)->text(1);
            }
        });
        QVERIFY(window_->Commands().Execute("DrawsInfo"));

        // Expected order: the two header rows, then every listed method with a graph in registry
        // order.
        QStringList expected = {QStringLiteral("Номер тиража:"), QStringLiteral("Дата тиража:")};
        for (int i = 0; i < Stats().Count(); ++i)
            if (Stats().HasGraph(i) && Stats().IsListed(i))
                expected << QString::fromStdString(Stats().Items(i).DisplayName());
        QCOMPARE(names, expected);
        QCOMPARE(values[QStringLiteral("Номер тиража:")], QStringLiteral("101"));
        const auto valueOf = [&](const char* code) {
            return values[QString::fromStdString(Stats().Items(Method(code)).DisplayName())];
        };
        QCOMPARE(valueOf("POS1"), c.Pos1);
        // 33+7+41+2+18+25 = 126.
        QCOMPARE(valueOf("SUMS"), QStringLiteral("126"));
        // Only 2 and 18 are even.
        QCOMPARE(valueOf("EVEN"), QStringLiteral("2"));
        // POE1 shows the extra ball, 4.
        QCOMPARE(valueOf("POE1"), QStringLiteral("4"));
    }
}

// Generates main(), which creates the application and runs every private slot. The moc include is
// needed because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(StatsGuiTest)
#include "stats_gui_test.moc"
