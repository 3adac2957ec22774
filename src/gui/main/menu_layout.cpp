/*
 * Describes the main menu and the popup menus of the window's lists as flat lists of command
 * names. Each list is built once from space-separated strings and kept in a function-local static.
 * Sub splices a submenu into a list as an opening "{objectName:Title" entry, its commands and a
 * closing "}", so one list holds the whole nesting. CommandNames strips these markers back out,
 * and MenuPath walks them to name the submenus above a command. Listing joins each command of a
 * CommandTable with its keys and that path into one tab-separated line.
 */
#include "main/menu_layout.h"

#include <QAction>
#include <QHash>

#include "main/command_table.h"
#include "main/gui_texts.h"

namespace menu_layout {

namespace {

// Splits on single blanks and drops the empty pieces that a double, leading or trailing blank
// would leave, so "A  B |" gives A, B and |.
QStringList Split(const char* text) {
    QStringList names;
    for (const QString& name : QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        names << name;
    return names;
}

// Submenus carry titles with blanks, so they are spliced in whole.
QStringList Sub(const char* object, const char* title, const char* names) {
    // Only the opening entry carries the object name and title, which MenuPath later splits at the
    // first colon; e.g. Sub("m", "Язык интерфейса", "Language_ru") gives "{m:Язык интерфейса",
    // "Language_ru" and "}".
    return QStringList{QStringLiteral("{") + QString::fromLatin1(object) + QLatin1Char(':') +
                       QString::fromUtf8(title)} +
           Split(names) + QStringList{QStringLiteral("}")};
}

// The order of the appends is the order of the menu bar, and MenuPath searches in this order. A
// command listed twice, such as StakesCheckLine under both Ставки and Сценарий, is therefore
// reported under the earlier menu.
QList<Menu> BuildMainMenu() {
    QList<Menu> menus;
    menus.append(
        {QStringLiteral("Файл"), Sub("miLanguage", "Язык интерфейса", "Language_ru") +
                                     Split("| EditConfig EditShredding EditProxy | ExitProgram")});
    menus.append({QStringLiteral("Архив тиражей"),
                  Split("DrawsInfo | DrawsDownload") +
                      Sub("mnAutoDownload", "Автозагрузка при запуске программы",
                          "AutoDownload0 AutoDownload1 AutoDownload2") +
                      Split("| DrawsImport DrawsExport DrawsXlsExport | DrawsAdd DrawsEdit "
                            "DrawsDel | DrawsSorted")});
    menus.append({QStringLiteral("Комбинации"),
                  Split("CombsInfo CombsCheckNums CombsFindInDraws | CombsGen CombsDelExists "
                        "CombsDelSelected | CombsCopy CombsPaste CombsSelectAll | CombsOpen "
                        "CombsSave | CombsUndo | CombsXlsExport")});
    menus.append({QStringLiteral("Статистика"),
                  Split("FiltersManager FiltersReset FiltersInfo | DrawsStatExportToExcel | "
                        "AnalyzeRepeats TotalSumCombs")});
    menus.append({QStringLiteral("Ставки"),
                  Split("StakeAdd StakeAddRandom StakeAddSelected StakeAddAll SystemStakeFilter "
                        "SystemStakeAll | StakeDel StakeFilter StakeClear | StakesGraphDraws | "
                        "StakesXlsExport | StakesCheckManual | LogStakes LogStakesDelete "
                        "StakesScroll StakesCheckLine")});
    menus.append({QStringLiteral("Рейтинг"),
                  Split("StakesGraphOverlap StakesGraphProfits RatingsGraphOverlap") +
                      Sub("miRatingsEffMode", TextEfficiencyMenu,
                          "RatingsEffMode0 RatingsEffMode1 RatingsEffMode2") +
                      Split("| RatingsRefresh | RatingsToScript RatingsLuck | RatingsExport "
                            "RatingsXlsExport")});
    menus.append({QStringLiteral("Регуляры"),
                  Split("TablesAdd TablesDel | TablesStakeAdd TablesStakeTest")});
    menus.append({QStringLiteral("Системы"),
                  Split("SystemsOn | SystemsDownload | SystemsRefresh | SystemsAdd SystemsProp "
                        "SystemsDel | SystemsMake SystemsChoose")});
    menus.append({QStringLiteral("Сценарий"),
                  Split("ScriptOpen ScriptSave |") +
                      Sub("miScriptLibrary", "Online-каталог сценариев",
                          "ScriptLibrary ScriptLibraryDownload ScriptLibraryView "
                          "ScriptLibraryUpload ScriptLibraryReplace ScriptLibraryDelete "
                          "ScriptLibraryRates ScriptLibraryRefresh") +
                      Split("| ScriptAdd ScriptEmpty ScriptLoad ScriptClone ScriptEdit ScriptDel "
                            "ScriptClr | ScriptUp ScriptDown | ScriptRun ScriptTest ScriptStop "
                            "ScriptTestLuck | "
                            "LogToggle LogsDelete StakesCheckLine")});
    menus.append({QStringLiteral("Вид"),
                  Split("TabGraps TabCard TabLayout TabWeek TabTables SystemsOn | ViewColorDraws "
                        "ViewColorCombs ViewColorCard ViewColorCardSequences ViewShemaGradient")});
    // There is no maker's site: its eight pages are pages of the help.
    menus.append(
        {QStringLiteral("Справка"),
         Split("GetHelp About | AutoSelfUpdate CheckUpdate | OpenLotoSite |") + HelpPages()});
    return menus;
}

}  // namespace

// Built once on first use; BuildMainMenu also calls it, so the Справка menu and this list share
// one order, with the eight pages after a separator.
const QStringList& HelpPages() {
    static const QStringList names = Split(
        "HelpManual HelpArchive HelpStatistics HelpScenarios HelpStakes HelpSystems "
        "HelpOnline HelpCommandLine");
    return names;
}

// The menus are built at the first call and kept for the life of the program, so references
// returned from here stay valid.
const QList<Menu>& MainMenu() {
    static const QList<Menu> menus = BuildMainMenu();
    return menus;
}

// Each of the nine Popup values has an entry here, so the lookup below finds a list for every
// value the enum declares. The lists use the same "|" separators as the main menu but no submenus.
const QStringList& PopupEntries(Popup popup) {
    static const QHash<int, QStringList> popups = {
        {int(Popup::Draws),
         Split("DrawsInfo | DrawsDownload DrawsImport DrawsExport DrawsXlsExport | DrawsAdd "
               "DrawsEdit DrawsDel | DrawsSorted")},
        {int(Popup::Combs),
         Split("CombsInfo CombsCheckNums CombsFindInDraws | CombsGen CombsDelExists "
               "CombsDelSelected | CombsCopy CombsPaste CombsSelectAll | CombsOpen CombsSave | "
               "CombsUndo | CombsXlsExport | StakeAdd StakeAddRandom StakeAddSelected StakeAddAll "
               "SystemStakeFilter SystemStakeAll | TablesAdd")},
        {int(Popup::StatTable),
         Split("StatFilter_Include StatFilter_Exclude | DrawsStatCalc | DrawsStatExportToExcel | "
               "DrawsStatePrefetchsEnabled")},
        {int(Popup::StatChart), Split("DrawsStatShowTotalLine")},
        {int(Popup::Graphs), Split("DrawsGraphDraw")},
        {int(Popup::Card), Split("CardFilter_Include CardFilter_Exclude | CardXlsExport")},
        {int(Popup::Layout),
         Split("LayoutFilter_Include LayoutFilter_Exclude | LayoutXlsExport | ViewShemaGradient")},
        {int(Popup::WeekTable),
         Split("WeekFilter_Include WeekFilter_Exclude | ViewWeekChartMode ViewWeekChartType")},
        {int(Popup::WeekChart), Split("ViewWeekChartMode ViewWeekChartType")},
    };
    return *popups.find(int(popup));
}

// Keeps every entry that is not "|", "}" or a submenu opening, in order and with duplicates; e.g.
// the Архив тиражей menu yields DrawsInfo, DrawsDownload and AutoDownload0 to AutoDownload2, while
// its submenu title is dropped.
QStringList CommandNames(const QStringList& entries) {
    QStringList names;
    for (const QString& e : entries)
        if (e != QLatin1String("|") && e != QLatin1String("}") && !e.startsWith(QLatin1Char('{')))
            names << e;
    return names;
}

// Keeps a stack of titles: the menu's own title, plus the text after the first colon of each open
// submenu, popped again at its "}". The first match returns the stack joined with " > "; e.g.
// AutoDownload1 gives "Архив тиражей > Автозагрузка при запуске программы". A command found only
// in a popup, such as DrawsStatCalc, gives an empty string.
QString MenuPath(const QString& command) {
    for (const Menu& menu : MainMenu()) {
        QStringList path{menu.Title};
        for (const QString& e : menu.Entries) {
            if (e.startsWith(QLatin1Char('{')))
                path << e.mid(e.indexOf(QLatin1Char(':')) + 1);
            else if (e == QLatin1String("}"))
                path.removeLast();
            else if (e == command)
                return path.join(QStringLiteral(" > "));
        }
    }
    return {};
}

// Walks the names in the order Names gives. Each key is written as portable text with "Return"
// renamed "Enter", so Ctrl+Return is listed as Ctrl+Enter. A command with no keys leaves an empty
// field between two tabs.
QStringList Listing(const CommandTable& commands) {
    QStringList lines;
    for (const QString& name : commands.Names()) {
        const CommandRow* row = commands.Row(name);
        QStringList keys;
        for (const QKeySequence& key : commands.Keys(name))
            keys << key.toString(QKeySequence::PortableText)
                        .replace(QLatin1String("Return"), QLatin1String("Enter"));
        lines << QStringList{name, row->Caption, keys.join(QStringLiteral(", ")), row->Category,
                             MenuPath(name)}
                     .join(QLatin1Char('\t'));
    }
    return lines;
}

}  // namespace menu_layout
