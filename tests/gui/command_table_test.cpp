// The window's command table and menus against the written table: every
// command with its caption, key and category, the main menu and the popups in
// their order, keys held by several commands, and the second keys of keys the
// desktop takes for itself.
#include "main/command_table.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "app/workspace.h"
#include "base/view_keys.h"
#include "gui_test_support.h"
#include "main/form_first_run.h"
#include "main/main_window.h"
#include "main/menu_layout.h"
#include "test_support.h"

using namespace tessara;

namespace {

// One row of the written table, read as text. Name is the command's objectName and is converted
// with fromLatin1; Caption and Category are converted with fromUtf8. Key is key-sequence text,
// where an empty string means the command has no key.
struct WrittenCommand {
    const char* Name;
    const char* Caption;
    const char* Key;
    const char* Category;
};

// The reference list. Every row must exist in the window's CommandTable with the same caption,
// category and first key. Some keys sit on several rows (Ctrl+Del, F7, Ctrl+F7, Ctrl+J, Alt+F4),
// and the focus-routing test decides which command gets them. The table may hold further commands
// that are not written here.
const WrittenCommand kTable[] = {
    {"DrawsDownload", "Загрузка", "F3", "Архив тиражей"},
    {"DrawsAdd", "Добавить", "", "Архив тиражей"},
    {"DrawsEdit", "Изменить", "", "Архив тиражей"},
    {"DrawsDel", "Удалить", "", "Архив тиражей"},
    {"DrawsImport", "Импорт из CSV-файла", "", "Архив тиражей"},
    {"DrawsExport", "Экспорт в CSV-файл", "", "Архив тиражей"},
    {"DrawsXlsExport", "Экспорт в Microsoft Excel", "", "Архив тиражей"},
    {"DrawsInfo", "Сведения о тираже", "", "Архив тиражей"},
    {"DrawsSorted", "Упорядочить MIN->MAX", "", "Архив тиражей"},
    {"AutoDownload0", "По запросу (по умолчанию)", "", "Архив тиражей"},
    {"AutoDownload1", "Автоматически", "", "Архив тиражей"},
    {"AutoDownload2", "Отключено", "", "Архив тиражей"},
    {"ExitProgram", "Выход", "Alt+F4", "Файл"},
    {"EditConfig", "Параметры", "", "Файл"},
    {"EditShredding", "Формулы шинковки", "", "Файл"},
    {"EditProxy", "Параметры proxy-сервера", "", "Файл"},
    {"DrawsGraphDraw", "Обновить", "", "Статистика"},
    {"DrawsStatCalc", "Обновить", "", "Статистика"},
    {"DrawsStatExportToExcel", "Экспорт статистики в Microsoft Excel", "", "Статистика"},
    {"DrawsStatShowTotalLine", "График идеального распределения", "", "Статистика"},
    {"DrawsStatePrefetchsEnabled", "Использовать сравнение с полным набором комбинаций", "",
     "Статистика"},
    {"WeekStatCalc", "Обновить", "", "Статистика"},
    {"FiltersManager", "Избранные статистики", "F7", "Статистика"},
    {"FiltersReset", "Все доступные статистики", "Ctrl+F7", "Статистика"},
    {"FiltersInfo", "Описание статистики", "F8", "Статистика"},
    {"CombsGen", "Генерировать", "F2", "Комбинации"},
    {"CombsOpen", "Открыть", "Ctrl+O", "Комбинации"},
    {"CombsSave", "Сохранить", "Ctrl+S", "Комбинации"},
    {"CombsUndo", "Отменить", "Ctrl+Z", "Комбинации"},
    {"CombsDelExists", "Исключить тиражи", "Ctrl+E", "Комбинации"},
    {"CombsDelSelected", "Удалить выделенные", "Ctrl+Del", "Комбинации"},
    {"CombsInfo", "Сведения о комбинации", "", "Комбинации"},
    {"CombsCheckNums", "Количество уникальных номеров", "", "Комбинации"},
    {"CombsXlsExport", "Экспорт в Microsoft Excel", "", "Комбинации"},
    {"CombsFindInDraws", "Проверить по архиву тиражей", "Ctrl+F", "Комбинации"},
    {"CombsCopy", "Копировать в буфер", "Ctrl+C", "Комбинации"},
    {"CombsPaste", "Вставить из буфера", "Ctrl+V", "Комбинации"},
    {"CombsSelectAll", "Выделить все", "Ctrl+A", "Комбинации"},
    {"StatFilter_Include", "Оставить выделенные", "F7", "Фильтры"},
    {"StatFilter_Exclude", "Удалить выделенные", "Ctrl+F7", "Фильтры"},
    {"CardFilter_Include", "Оставить выделенные", "", "Фильтры"},
    {"CardFilter_Exclude", "Удалить выделенные", "", "Фильтры"},
    {"LayoutFilter_Include", "Оставить выделенные", "", "Фильтры"},
    {"LayoutFilter_Exclude", "Удалить выделенные", "", "Фильтры"},
    {"WeekFilter_Include", "Оставить выделенные", "", "Фильтры"},
    {"WeekFilter_Exclude", "Удалить выделенные", "", "Фильтры"},
    {"StakeAdd", "Сделать ставку", "F4", "Ставки"},
    {"StakeAddRandom", "Сделать случайную ставку", "Ctrl+F4", "Ставки"},
    {"StakeAddSelected", "Сделать ставки для выделенных комбинаций", "Alt+F4", "Ставки"},
    {"StakeAddAll", "Сделать ставки для всех комбинаций", "Ctrl+Alt+F4", "Ставки"},
    {"StakeDel", "Удалить ставку", "Ctrl+Del", "Ставки"},
    {"StakeFilter", "Удалить по условию", "Alt+D", "Ставки"},
    {"StakeClear", "Удалить все ставки", "Shift+Ctrl+Del", "Ставки"},
    {"RatingsRefresh", "Обновить рейтинг", "F5", "Ставки"},
    {"StakesGraphDraws", "Суммарный профит по тиражам", "F6", "Ставки"},
    {"StakesGraphOverlap", "График совпадений ставок", "Ctrl+F6", "Ставки"},
    {"StakesGraphProfits", "График профита ставок", "Alt+F6", "Ставки"},
    {"RatingsGraphOverlap", "Количество совпадений", "", "Ставки"},
    {"StakesCheckManual", "Проверить ставки", "Ctrl+F5", "Ставки"},
    {"RatingsExport", "Экспорт рейтинга в CSV-файл", "", "Ставки"},
    {"RatingsToScript", "Добавить в сценарий", "", "Ставки"},
    {"RatingsLuck", "Удача или закономерность...", "", "Ставки"},
    {"LogStakes", "Журналы ставок", "", "Ставки"},
    {"LogStakesDelete", "Удалить журналы ставок", "", "Ставки"},
    {"StakesXlsExport", "Экспорт ставок в Microsoft Excel", "", "Ставки"},
    {"RatingsXlsExport", "Экспорт рейтинга в Microsoft Excel", "", "Ставки"},
    {"StakesScroll", "Прокручивать список при добавлении", "", "Ставки"},
    {"StakesCheckLine", "Проверять ставки после каждой строки сценария", "", "Ставки"},
    {"RatingsEffMode0", "Ожидаемые значения совпадений", "", "Ставки"},
    {"RatingsEffMode1", "Абсолютные значения эффективности", "", "Ставки"},
    {"RatingsEffMode2", "Относительные значения эффективности", "", "Ставки"},
    {"TablesAdd", "Добавить регулярную ставку", "", "Регуляры"},
    {"TablesDel", "Удалить регулярную ставку", "", "Регуляры"},
    {"TablesStakeAdd", "Сделать ставку по регуляру", "", "Регуляры"},
    {"TablesStakeTest", "Тест регуляров", "", "Регуляры"},
    {"OpenLotoSite", "Сайт лотереи", "", "Справка"},
    {"GetHelp", "Справка", "F1", "Справка"},
    {"About", "О программе", "", "Справка"},
    {"ScriptOpen", "Открыть", "Ctrl+J", "Сценарий"},
    {"ScriptSave", "Сохранить", "Ctrl+I", "Сценарий"},
    {"ScriptRun", "Прогноз", "F10", "Сценарий"},
    {"ScriptTest", "Тест", "Ctrl+F10", "Сценарий"},
    {"ScriptStop", "Стоп", "Ctrl+X", "Сценарий"},
    {"ScriptTestLuck", "Удача или закономерность теста...", "", "Сценарий"},
    {"ScriptAdd", "Добавить фильтры", "Ctrl+Ins", "Сценарий"},
    {"ScriptEmpty", "Добавить разделитель", "Ctrl+Alt+Ins", "Сценарий"},
    {"ScriptLoad", "Добавить сценарий", "", "Сценарий"},
    {"ScriptClone", "Клонировать", "Ctrl+K", "Сценарий"},
    {"ScriptEdit", "Изменить", "Ctrl+Enter", "Сценарий"},
    {"ScriptDel", "Удалить", "Ctrl+Del", "Сценарий"},
    {"ScriptClr", "Удалить все", "", "Сценарий"},
    {"ScriptUp", "Переместить вверх", "Ctrl+Up", "Сценарий"},
    {"ScriptDown", "Переместить вниз", "Ctrl+Down", "Сценарий"},
    {"LogToggle", "Журнал выполнения сценария", "", "Сценарий"},
    {"LogsDelete", "Удалить журналы выполнения сценариев", "", "Сценарий"},
    {"AutoSelfUpdate", "Автоматическое обновление", "", "Автообновление"},
    {"CheckUpdate", "Поиск обновлений", "", "Автообновление"},
    {"ViewColorDraws", "Выделять каналы в списке тиражей", "", "Вид"},
    {"ViewColorCombs", "Выделять каналы в списке комбинаций", "", "Вид"},
    {"ViewColorCard", "Выделять каналы в карте тиражей", "", "Вид"},
    {"ViewColorCardSequences", "Выделять последовательности в карте тиражей", "", "Вид"},
    {"ViewShemaGradient", "Градиентная раскраска схемы", "", "Вид"},
    {"ViewWeekChartMode", "График по дням недели", "", "Вид"},
    {"ViewWeekChartType", "График / диаграмма", "", "Вид"},
    {"TabGraps", "Вкладка \"Графики\"", "", "Вид"},
    {"TabCard", "Вкладка \"Карта\"", "", "Вид"},
    {"TabLayout", "Вкладка \"Схема\"", "", "Вид"},
    {"TabWeek", "Вкладка \"Неделя\"", "", "Вид"},
    {"TabTables", "Вкладка \"Регуляры\"", "", "Вид"},
    {"AnalyzeRepeats", "Количество повторов в зависимости от тиража", "", "Расширенная статистика"},
    {"TotalSumCombs", "Распределение сумм тиражей и всех возможных комбинаций", "",
     "Расширенная статистика"},
    {"LayoutCalc", "Обновить", "", "Схема"},
    {"LayoutXlsExport", "Экспорт схемы в Microsoft Excel", "", "Схема"},
    {"LayoutCmpCalc", "Обновить", "", "Схема"},
    {"CardXlsExport", "Экспорт карты тиражей в Microsoft Excel", "", "Карта"},
    {"ScriptLibrary", "Online каталог сценариев", "Ctrl+L", "Библиотека"},
    {"ScriptLibraryRefresh", "Обновить", "", "Библиотека"},
    {"ScriptLibraryDownload", "Скачать из каталога", "", "Библиотека"},
    {"ScriptLibraryUpload", "Опубликовать", "", "Библиотека"},
    {"ScriptLibraryReplace", "Изменить", "", "Библиотека"},
    {"ScriptLibraryDelete", "Удалить", "", "Библиотека"},
    {"ScriptLibraryView", "Свойства сценария", "", "Библиотека"},
    {"ScriptLibraryRates", "Просмотр оценок", "", "Библиотека"},
    {"ScriptLibraryRate0", "Удалить оценку", "", "Библиотека"},
    {"ScriptLibraryRate1", "[ 1 ] - Бесполезно", "", "Библиотека"},
    {"ScriptLibraryRate2", "[ 2 ] - Плохо", "", "Библиотека"},
    {"ScriptLibraryRate3", "[ 3 ] - Удовлетворительно", "", "Библиотека"},
    {"ScriptLibraryRate4", "[ 4 ] - Хорошо", "", "Библиотека"},
    {"ScriptLibraryRate5", "[ 5 ] - Отлично", "", "Библиотека"},
    {"ScriptLibraryHide", "Скрыть сценарий", "", "Библиотека"},
    {"SystemsOn", "Системная игра", "Ctrl+J", "Системы"},
    {"SystemsRefresh", "Обновить", "", "Системы"},
    {"SystemsDownload", "Загрузить", "", "Системы"},
    {"SystemsAdd", "Добавить", "", "Системы"},
    {"SystemsProp", "Свойства", "", "Системы"},
    {"SystemsDel", "Удалить", "", "Системы"},
    {"SystemsMake", "Создать систему...", "", "Системы"},
    {"SystemsChoose", "Выбор системы для игры...", "", "Системы"},
    {"SystemStakeAll", "Cистемная игра по списку системы", "Ctrl+Alt+J", "Системы"},
    {"SystemStakeFilter", "Cистемная игра по списку комбинаций", "Alt+J", "Системы"},
};

// The main menu as written: "|" a separator, "[Title" ... "]" a submenu.
const char* const kMainMenu[][2] = {
    {"Файл", "[Язык_интерфейса Language_ru ] | EditConfig EditShredding EditProxy | ExitProgram"},
    {"Архив тиражей",
     "DrawsInfo | DrawsDownload [Автозагрузка_при_запуске_программы AutoDownload0 AutoDownload1 "
     "AutoDownload2 ] | DrawsImport DrawsExport DrawsXlsExport | DrawsAdd DrawsEdit DrawsDel | "
     "DrawsSorted"},
    {"Комбинации",
     "CombsInfo CombsCheckNums CombsFindInDraws | CombsGen CombsDelExists CombsDelSelected | "
     "CombsCopy CombsPaste CombsSelectAll | CombsOpen CombsSave | CombsUndo | CombsXlsExport"},
    {"Статистика",
     "FiltersManager FiltersReset FiltersInfo | DrawsStatExportToExcel | AnalyzeRepeats "
     "TotalSumCombs"},
    {"Ставки",
     "StakeAdd StakeAddRandom StakeAddSelected StakeAddAll SystemStakeFilter SystemStakeAll | "
     "StakeDel StakeFilter StakeClear | StakesGraphDraws | StakesXlsExport | StakesCheckManual | "
     "LogStakes LogStakesDelete StakesScroll StakesCheckLine"},
    {"Рейтинг",
     "StakesGraphOverlap StakesGraphProfits RatingsGraphOverlap [Эффективность_(столбцы_E0..n) "
     "RatingsEffMode0 RatingsEffMode1 RatingsEffMode2 ] | RatingsRefresh | RatingsToScript "
     "RatingsLuck | "
     "RatingsExport RatingsXlsExport"},
    {"Регуляры", "TablesAdd TablesDel | TablesStakeAdd TablesStakeTest"},
    {"Системы",
     "SystemsOn | SystemsDownload | SystemsRefresh | SystemsAdd SystemsProp SystemsDel | "
     "SystemsMake "
     "SystemsChoose"},
    {"Сценарий",
     "ScriptOpen ScriptSave | [Online-каталог_сценариев ScriptLibrary ScriptLibraryDownload "
     "ScriptLibraryView ScriptLibraryUpload ScriptLibraryReplace ScriptLibraryDelete "
     "ScriptLibraryRates ScriptLibraryRefresh ] | ScriptAdd ScriptEmpty ScriptLoad ScriptClone "
     "ScriptEdit ScriptDel ScriptClr | ScriptUp ScriptDown | ScriptRun ScriptTest ScriptStop "
     "ScriptTestLuck | "
     "LogToggle LogsDelete StakesCheckLine"},
    {"Вид",
     "TabGraps TabCard TabLayout TabWeek TabTables SystemsOn | ViewColorDraws ViewColorCombs "
     "ViewColorCard ViewColorCardSequences ViewShemaGradient"},
    {"Справка",
     "GetHelp About | AutoSelfUpdate CheckUpdate | OpenLotoSite | HelpManual HelpArchive "
     "HelpStatistics HelpScenarios HelpStakes HelpSystems HelpOnline HelpCommandLine"},
};

// Rows are compared by position against the popups array in PopupsInTheWrittenOrder, so their
// order must follow that array. Only the second column is compared; it uses the same word syntax
// as kMainMenu.
const char* const kPopups[][2] = {
    {"lvDraws",
     "DrawsInfo | DrawsDownload DrawsImport DrawsExport DrawsXlsExport | DrawsAdd DrawsEdit "
     "DrawsDel | DrawsSorted"},
    {"lvCombs",
     "CombsInfo CombsCheckNums CombsFindInDraws | CombsGen CombsDelExists CombsDelSelected | "
     "CombsCopy CombsPaste CombsSelectAll | CombsOpen CombsSave | CombsUndo | CombsXlsExport | "
     "StakeAdd StakeAddRandom StakeAddSelected StakeAddAll SystemStakeFilter SystemStakeAll | "
     "TablesAdd"},
    {"lvDrawsStat",
     "StatFilter_Include StatFilter_Exclude | DrawsStatCalc | DrawsStatExportToExcel | "
     "DrawsStatePrefetchsEnabled"},
    {"chart", "DrawsStatShowTotalLine"},
    {"graphs", "DrawsGraphDraw"},
    {"sgCard", "CardFilter_Include CardFilter_Exclude | CardXlsExport"},
    {"sgLayout", "LayoutFilter_Include LayoutFilter_Exclude | LayoutXlsExport | ViewShemaGradient"},
    {"sgWeek", "WeekFilter_Include WeekFilter_Exclude | ViewWeekChartMode ViewWeekChartType"},
    {"crtWeek", "ViewWeekChartMode ViewWeekChartType"},
};

// A menu as the words of kMainMenu; submenu titles with "_" for blanks.
QString MenuWords(const QMenu* menu) {
    // Walks the menu recursively. A separator becomes "|", a plain action becomes its objectName,
    // and a submenu becomes "[Title", then its own words as one word, then "]". For example, a
    // File submenu titled "Язык интерфейса" holding Language_ru gives "[Язык_интерфейса
    // Language_ru ]". An empty submenu leaves an empty word, so "[Title" and "]" are then
    // separated by two blanks.
    QStringList words;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator())
            words << QStringLiteral("|");
        else if (a->menu())
            words << QStringLiteral("[") + QString(a->menu()->title()).replace(' ', '_')
                  << MenuWords(a->menu()) << QStringLiteral("]");
        else
            words << a->objectName();
    }
    // Joining with single blanks is what lets a nested result, once joined, sit between its
    // brackets exactly as the written string spaces it.
    return words.join(' ');
}

// The layout's entries in the same words.
QString LayoutWords(const QStringList& entries) {
    // Layout entries use "{…:Title" to open a submenu and "}" to close it. The title is whatever
    // follows the first ':', with blanks turned to '_'. An entry "{x:A B" becomes "[A_B". Any
    // other entry, command names and "|" alike, is copied as it stands. If an opening entry has no
    // ':', indexOf gives -1 and the whole entry, '{' included, follows the "[".
    QStringList words;
    for (const QString& e : entries) {
        if (e.startsWith('{'))
            words << QStringLiteral("[") + e.mid(e.indexOf(':') + 1).replace(' ', '_');
        else if (e == QLatin1String("}"))
            words << QStringLiteral("]");
        else
            words << e;
    }
    return words.join(' ');
}

}  // namespace

// Qt Test calls init before each test function and cleanup after it, so every test gets its own
// temporary directory and a freshly started window.
class CommandTableTest : public QObject {
    Q_OBJECT

  private slots:
    // A new TempDir for each test keeps settings written by one test, such as FirstRun, out of the
    // next. StartMainWindow fills window_ and prompts_, which the tests then use.
    void init() {
        dir_ = std::make_unique<test::TempDir>();
        test::StartMainWindow(dir_->Path(), window_, prompts_);
    }
    void cleanup() {
        // The window goes first, so it closes while the directory it works in still exists.
        window_.reset();
        dir_.reset();
    }

    void EveryWrittenCommandWithCaptionKeyAndCategory();
    void MainMenuInTheWrittenOrder();
    void PopupsInTheWrittenOrder();
    void SharedKeysReachTheCommandOfTheFocusedList();
    void DesktopKeysHaveASecondKeyShownInTheMenu();
    void ListingHasEveryCommand();
    void FirstRunDialogUntilTicked();

  private:
    // Holds the workspace files for the current test and outlives the window.
    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<test::Prompts> prompts_;
};

// Runs in two passes. The first pass only collects missing names, so one failure lists every one
// of them. The second pass dereferences each row without a check and relies on the first pass
// having passed.
void CommandTableTest::EveryWrittenCommandWithCaptionKeyAndCategory() {
    const CommandTable& commands = window_->Commands();
    QStringList missing;
    for (const WrittenCommand& w : kTable)
        if (!commands.Row(QString::fromLatin1(w.Name))) missing << QString::fromLatin1(w.Name);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(' ')));
    for (const WrittenCommand& w : kTable) {
        const QString name = QString::fromLatin1(w.Name);
        const CommandRow* row = commands.Row(name);
        // Captions must match exactly, while category mismatches are collected as "Name:
        // category". The missing list is reused for them; it is empty at this point because of the
        // check above.
        QCOMPARE(row->Caption, QString::fromUtf8(w.Caption));
        if (row->Category != QString::fromUtf8(w.Category))
            missing << name + QStringLiteral(": ") + row->Category;
        const QList<QKeySequence> keys = commands.Keys(name);
        // A row written without a key must have no key sequence at all. Otherwise only the first
        // key is compared, because desktop keys carry a second one.
        if (*w.Key == 0) {
            QVERIFY2(keys.isEmpty(), w.Name);
        } else {
            QVERIFY2(!keys.isEmpty(), w.Name);
            // The written Enter is the main keyboard's, which Qt calls Return.
            QString key = QString::fromLatin1(w.Key);
            // For example, "Ctrl+Enter" becomes "Ctrl+Return". Qt's "Enter" names the keypad key.
            key.replace(QStringLiteral("Enter"), QStringLiteral("Return"));
            QCOMPARE(keys.first(), QKeySequence(key));
        }
    }
    // All category mismatches are reported in one message, joined by "; ".
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
    // Every command, written or our own, says in the status bar what it does.
    QStringList silent;
    // Walks every command in the table, not only the written ones. A hint of blanks only counts as
    // no hint.
    for (const QString& name : commands.Names())
        if (commands.Row(name)->Hint.trimmed().isEmpty()) silent << name;
    QVERIFY2(silent.isEmpty(), qPrintable(QStringLiteral("no hint: ") + silent.join(' ')));
}

// The menu bar must match kMainMenu row for row: first the count, which also keeps kMainMenu[i] in
// range, then each title and its words. Some entries, such as Language_ru and the Help… commands,
// are not rows of kTable. SystemsOn and StakesCheckLine each appear in two menus.
void CommandTableTest::MainMenuInTheWrittenOrder() {
    const QList<QAction*> menus = window_->menuBar()->actions();
    QCOMPARE(menus.size(), qsizetype(std::size(kMainMenu)));
    for (int i = 0; i < menus.size(); ++i) {
        QCOMPARE(menus[i]->text(), QString::fromUtf8(kMainMenu[i][0]));
        QCOMPARE(MenuWords(menus[i]->menu()), QString::fromUtf8(kMainMenu[i][1]));
    }
}

// Checks menu_layout's popup entries rather than built QMenus. It then requires every command
// named there to have an action in the window's table, so a layout naming an unknown command fails
// with that name.
void CommandTableTest::PopupsInTheWrittenOrder() {
    using menu_layout::Popup;
    // The order must follow the rows of kPopups, because both are indexed by i.
    const Popup popups[] = {Popup::Draws,     Popup::Combs,     Popup::StatTable,
                            Popup::StatChart, Popup::Graphs,    Popup::Card,
                            Popup::Layout,    Popup::WeekTable, Popup::WeekChart};
    for (size_t i = 0; i < std::size(popups); ++i) {
        const QStringList entries = menu_layout::PopupEntries(popups[i]);
        QCOMPARE(LayoutWords(entries), QString::fromUtf8(kPopups[i][1]));
        for (const QString& name : menu_layout::CommandNames(entries))
            QVERIFY2(window_->Commands().Action(name), qPrintable(name));
    }
}

// For each case, the test brings the widget's page forward, gives the widget the focus and asks
// RouteTarget which command the key reaches. For example, Ctrl+Del reaches CombsDelSelected in
// lvCombs, StakeDel in sgStakes, ScriptDel in lvScript and nothing in lvDraws. It finishes with
// one real key press that goes through Qt's own shortcut handling.
void CommandTableTest::SharedKeysReachTheCommandOfTheFocusedList() {
    // The window must be shown and exposed, because focus only moves to widgets of a visible
    // window.
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    const CommandTable& commands = window_->Commands();
    struct Case {
        const char* Focus;  // objectName of the widget with the focus
        const char* Key;
        const char* Target;  // "" when no command takes the key there
    };
    const Case cases[] = {
        {"lvCombs", "Ctrl+Del", "CombsDelSelected"},
        {"sgStakes", "Ctrl+Del", "StakeDel"},
        {"lvScript", "Ctrl+Del", "ScriptDel"},
        {"lvDraws", "Ctrl+Del", ""},
        {"lvDrawsStat", "F7", "StatFilter_Include"},
        {"lvDraws", "F7", "FiltersManager"},
        {"lvDrawsStat", "Ctrl+F7", "StatFilter_Exclude"},
        {"lvCombs", "Ctrl+F7", "FiltersReset"},
        {"lvScript", "Ctrl+J", "ScriptOpen"},
        {"lvDraws", "Ctrl+J", "SystemsOn"},
        {"lvCombs", "Alt+F4", "StakeAddSelected"},
        {"lvDraws", "Alt+F4", "ExitProgram"},
    };
    for (const Case& c : cases) {
        auto* widget = window_->findChild<QWidget*>(QString::fromLatin1(c.Focus));
        // Stops with the name if findChild finds nothing. The walk below climbs the parents: a
        // QTabWidget keeps its pages in a QStackedWidget, so any ancestor whose parent is such a
        // stack inside a tab widget is a page and is made current, at every level of nesting.
        QVERIFY2(widget, c.Focus);
        // The page of the widget comes forward, as a click on it would do.
        for (QWidget* w = widget; w && w->parentWidget(); w = w->parentWidget())
            if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
                if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                    tabs->setCurrentWidget(w);
        widget->setFocus();
        // Delivers the focus change before routing is asked, since the answer depends on which
        // widget holds the focus.
        QApplication::processEvents();
        QCOMPARE(commands.RouteTarget(QKeySequence(QString::fromLatin1(c.Key))),
                 QString::fromLatin1(c.Target));
    }
    // A real key press: Ctrl+Del in the combination list deletes its
    // selected row.
    auto* combs = window_->findChild<QTableView*>(QStringLiteral("lvCombs"));
    // The routing loop may have left another page current, so pcLeft is turned to page 1 before
    // the real key press.
    window_->findChild<QTabWidget*>(QStringLiteral("pcLeft"))->setCurrentIndex(1);
    // Window shortcuts fire only in the active window, so activation is awaited before sending the
    // key.
    QApplication::setActiveWindow(window_.get());
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    combs->setFocus();
    combs->selectRow(0);
    // selectRow(0) needs at least one combination. Checking that the count is above zero makes
    // sure the delete below has something to remove.
    const int before = window_->Work().List().Count();
    QVERIFY(before > 0);
    // A real key event, not RouteTarget, so this also covers the shortcut wiring. Exactly the one
    // selected row must go.
    QTest::keyClick(combs, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(window_->Work().List().Count(), before - 1);
}

// Each command here has a first key that the desktop may take: Alt+F4, Ctrl+Alt+F4 or Alt+F6. Each
// must have exactly two keys, with the listed second key, and the menu text must show both keys.
void CommandTableTest::DesktopKeysHaveASecondKeyShownInTheMenu() {
    const struct {
        const char* Name;
        const char* Second;
    } cases[] = {{"ExitProgram", "Ctrl+Q"},
                 {"StakeAddSelected", "Shift+F4"},
                 {"StakeAddAll", "Ctrl+Shift+F4"},
                 {"StakesGraphProfits", "Shift+F6"}};
    for (const auto& c : cases) {
        const QList<QKeySequence> keys = window_->Commands().Keys(QString::fromLatin1(c.Name));
        QCOMPARE(keys.size(), 2);
        QCOMPARE(keys[1], QKeySequence(QString::fromLatin1(c.Second)));
        // The menu shows the text after the tab as the keys.
        const QString text = window_->Commands().Action(QString::fromLatin1(c.Name))->text();
        // The menu text ends with both keys in native text, joined by ", ". For ExitProgram that
        // is the same "Alt+F4, Ctrl+Q" that Listing prints.
        QVERIFY2(text.endsWith(keys[0].toString(QKeySequence::NativeText) + QStringLiteral(", ") +
                               keys[1].toString(QKeySequence::NativeText)),
                 qPrintable(text));
    }
}

void CommandTableTest::ListingHasEveryCommand() {
    // Listing gives one line per command, so its size must equal Names(). Fields are
    // tab-separated: name, caption, keys joined by ", ", category, then the main-menu path with "
    // > " before a submenu title.
    const QStringList lines = menu_layout::Listing(window_->Commands());
    QCOMPARE(lines.size(), window_->Commands().Names().size());
    // AutoDownload1 has no key, so its key field is empty, which shows as two tabs. Its path runs
    // into the submenu, with blanks in the title.
    QVERIFY(lines.contains(QStringLiteral(
        "AutoDownload1\tАвтоматически\t\tАрхив тиражей\tАрхив тиражей > Автозагрузка при запуске "
        "программы")));
    QVERIFY(lines.contains(QStringLiteral("ExitProgram\tВыход\tAlt+F4, Ctrl+Q\tФайл\tФайл")));
    // StatFilter_Include is not in any main menu, only in the lvDrawsStat popup, so its path field
    // is empty.
    QVERIFY(
        lines.contains(QStringLiteral("StatFilter_Include\tОставить выделенные\tF7\tФильтры\t")));
    // The main keyboard's Enter goes by the name on its key, in the list and
    // in the menus.
    QVERIFY(lines.contains(QStringLiteral("ScriptEdit\tИзменить\tCtrl+Enter\tСценарий\tСценарий")));
    // Although the key is stored as Ctrl+Return, the action text shows "Ctrl+Enter" after the tab.
    QVERIFY(window_->Commands()
                .Action(QStringLiteral("ScriptEdit"))
                ->text()
                .endsWith(QStringLiteral("\tCtrl+Enter")));
}

// The first-run dialog shows while FirstRun is on, at the end of loading
// with its buttons into the help working; ticking "Больше не показывать
// данный диалог" switches it off.
void CommandTableTest::FirstRunDialogUntilTicked() {
    // The window from init is dropped so that a new one can start on the same directory with
    // FirstRun set.
    window_.reset();
    {
        // A Workspace on the same directory writes FirstRun. The block closes so it is destroyed
        // before the new window reads the directory.
        test::RecordingHost host;
        Workspace ws(host, dir_->Path());
        ws.View().WriteBool(MainWindowSection, "FirstRun", true);
    }
    QStringList buttons;
    // The handler runs on the next modal TFormFirstRun, which shows while StartMainWindow loads.
    // It records enabled buttons whose names start with "btn", ticks cbDontShow, and closes the
    // dialog by rejecting it, so the tick must be kept even without OK.
    test::OnNextModal<TFormFirstRun>([&buttons](TFormFirstRun* form) {
        for (const QPushButton* b : form->findChildren<QPushButton*>())
            if (b->objectName().startsWith(QStringLiteral("btn")) && b->isEnabled())
                buttons << b->objectName();
        form->findChild<QCheckBox*>(QStringLiteral("cbDontShow"))->setChecked(true);
        form->reject();
    });
    test::StartMainWindow(dir_->Path(), window_, prompts_);
    // Eight help buttons must be enabled, in findChildren order with btnHelpManual first.
    QCOMPARE(buttons.size(), 8);
    QCOMPARE(buttons.first(), QStringLiteral("btnHelpManual"));
    // The default is true, so a missing key would fail the check. Only a stored false passes.
    QVERIFY(!window_->Work().View().ReadBool(MainWindowSection, "FirstRun", true));
}

QTEST_MAIN(CommandTableTest)
#include "command_table_test.moc"
