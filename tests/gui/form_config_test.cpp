/*
 * Tests the settings form and the shredding-formula form: how config values appear in the settings
 * form's fields and grids, what Result gives back from them, and how the static Edit calls save
 * only on accept. The cell tests type through real cell editors with TypeIntoCell, so validation
 * and complaints take the same path as a user's keystrokes, and RecordingHost collects the
 * complaints. initTestCase sets the Russian locale first, which makes ',' the shown separator.
 * UserLocaleDecidesTheSeparator switches the locale and sets it back to Russian before it returns.
 */
#include "config/form_config.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include "app/workspace.h"
#include "config/form_shredding.h"
#include "gui_test_support.h"
#include "main/user_locale.h"
#include "model/encoding.h"
#include "model/format.h"
#include "model/game.h"
#include "stakes/ratings.h"
#include "test_support.h"

using namespace tessara;

namespace {

// Scales an amount to TMoney and truncates it, giving the stored value the comparisons expect,
// such as Money(25.5).
constexpr TMoney Money(double amount) { return static_cast<TMoney>(amount * MoneyScale); }

// Types into a cell through its editor and leaves it with Enter, as a user
// would. The view commits on a later turn of the event loop and the complaint,
// if any, comes after that, so both are waited for.
void TypeIntoCell(QTableWidget* grid, int row, int col, const QString& keys) {
    // editItem opens the cell's line editor as a child of the grid, and findChild picks up that
    // editor.
    grid->setCurrentCell(row, col);
    grid->editItem(grid->item(row, col));
    // The QPointer turns null once the view deletes the editor on commit, and QTRY_VERIFY polls
    // for exactly that.
    QPointer<QLineEdit> editor = grid->findChild<QLineEdit*>();
    QVERIFY(editor);
    // The editor is cleared first so the keys replace the cell's text instead of adding to it.
    editor->clear();
    QTest::keyClicks(editor, keys);
    QTest::keyClick(editor, Qt::Key_Enter);
    QTRY_VERIFY(editor.isNull());
    QCoreApplication::sendPostedEvents();
}

QString Cell(const QTableWidget* grid, int row, int col) {
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? item->text() : QStringLiteral("<none>");
}

}  // namespace

class FormConfigTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void PrizeRowsShowSevenRowsAndReadBack();
    void SegmentCellChecksLeftText_data();
    void SegmentCellChecksLeftText();
    void ColumnCountRelaysSegments();
    void ResultTakesEditsAndKeepsUntouchedValues();
    void EditAppliesOnOkOnly();
    void ShreddingFormulasApplyOnOk();
    void UserLocaleDecidesTheSeparator();
};

void FormConfigTest::initTestCase() {
    // The users' locale: "," is the decimal separator.
    ApplyUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
}

void FormConfigTest::UserLocaleDecidesTheSeparator() {
    // With these values the row should show 6 / 2 = 3 with three decimals and -21 / 2 = -10.5 with
    // two, so one line covers both formats.
    TRatingRecord row{};
    SetShortString(row.NameLen, row.Name, sizeof row.Name, "Тест");
    row.Stakes = 2;
    row.Matched = 6;
    row.Profit = MoneyFromAmount(-21);
    const struct {
        QLocale user;
        char separator;
        const char* csvRow;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), '.', "\"Тест\";2;6;3.000;-21.00;-10.50"},
        {QLocale(QLocale::German, QLocale::Germany), ',', "\"Тест\";2;6;3,000;-21,00;-10,50"},
    };
    for (const auto& c : cases) {
        ApplyUserLocale(c.user);
        QCOMPARE(DecimalSeparator(), c.separator);
        // The interface stays Russian whatever the user's numbers are.
        QCOMPARE(QLocale().language(), QLocale::Russian);
        // RatingsCsvText's output goes through Cp1251ToUtf8 so it can be searched with the UTF-8
        // literal of each case.
        const std::string csv = Cp1251ToUtf8(RatingsCsvText({row}));
        // The leading CR LF and the trailing ';' make the match start at the beginning of a row
        // and require more fields after the sixth.
        QVERIFY2(csv.find(std::string("\r\n") + c.csvRow + ";") != std::string::npos, csv.c_str());
        QCOMPARE(NumberLocale().decimalPoint(), QString(QLatin1Char(c.separator)));
    }
    // Sets back the Russian locale from initTestCase, so any slot run after this one sees ','
    // again.
    ApplyUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
}

void FormConfigTest::PrizeRowsShowSevenRowsAndReadBack() {
    // The number and the amount are joined with '=', and '.' is used unless a separator is passed.
    // The raw value 12345 shows as 1.23, two decimals of a finer value.
    QCOMPARE(TFormConfig::PrizeRowText(0, Money(100)), QStringLiteral("0=100.00"));
    QCOMPARE(TFormConfig::PrizeRowText(6, 12345), QStringLiteral("6=1.23"));
    QCOMPARE(TFormConfig::PrizeRowText(3, Money(1000000), u','), QStringLiteral("3=1000000,00"));

    TConfigData config;
    // The two stored pairs fill the first two rows in their order. Row numbers come from position,
    // so Result reports them as 0 and 1.
    config.Profits = {{3, Money(100)}, {6, Money(1000000)}};
    test::RecordingHost host;
    TFormConfig form(config, host);
    auto* grid = form.findChild<QTableWidget*>("edProfits");
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 7);
    // Amounts show with ',' under the Russian locale, and the five rows without a stored pair show
    // 0,00.
    const QStringList shown = {"100,00", "1000000,00", "0,00", "0,00", "0,00", "0,00", "0,00"};
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(Cell(grid, i, 0), QString::number(i));
        QCOMPARE(Cell(grid, i, 1), shown[i]);
    }

    // Letters never reach the value; either separator reads as decimal.
    TypeIntoCell(grid, 2, 1, QStringLiteral("2x5.5"));
    // The typed '.' stays as typed; only the letter was dropped.
    QCOMPARE(Cell(grid, 2, 1), QStringLiteral("25.5"));
    TypeIntoCell(grid, 3, 1, QStringLiteral("7,25"));
    // setText goes around the editor, so no complaint is raised for this text, and Result reads it
    // as 0.
    grid->item(4, 1)->setText(QStringLiteral("1.2.3"));  // not a number: 0

    const TConfigData r = form.Result();
    const std::vector<TPrizeRow> expected = {
        {0, Money(100)}, {1, Money(1000000)}, {2, Money(25.5)}, {3, Money(7.25)}, {4, 0}, {5, 0},
        {6, 0}};
    QVERIFY(r.Profits == expected);
    // None of the edits above produced a complaint.
    QVERIFY(host.Messages.empty());
}

void FormConfigTest::SegmentCellChecksLeftText_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("complaint");  // the rejected text, or none
    // The emptied row expects a complaint whose rejected text is empty, while the rows given
    // QString() expect none; the test tells the two apart with isNull.
    QTest::newRow("zero") << "0"
                          << "1"
                          << "0";
    QTest::newRow("two digits") << "12"
                                << "1"
                                << "12";
    QTest::newRow("emptied") << ""
                             << "1"
                             << "";
    // The letters never reach the cell, so a7b becomes 7, which is within 1 to 9.
    QTest::newRow("letters filtered") << "a7b"
                                      << "7" << QString();
    QTest::newRow("nine") << "9"
                          << "9" << QString();
}

void FormConfigTest::SegmentCellChecksLeftText() {
    QFETCH(QString, keys);
    QFETCH(QString, cell);
    QFETCH(QString, complaint);
    TConfigData config;
    config.MatrixSegments[9] = 4;  // number 10: row 1, column 2 of seven
    test::RecordingHost host;
    TFormConfig form(config, host);
    form.show();
    auto* grid = form.findChild<QTableWidget*>("sgSegments");
    QCOMPARE(Cell(grid, 1, 2), QStringLiteral("4"));

    TypeIntoCell(grid, 1, 2, keys);
    // A rejected value leaves the cell at 1, not at the 4 it held before the edit.
    QCOMPARE(Cell(grid, 1, 2), cell);
    if (complaint.isNull()) {
        QVERIFY(host.Messages.empty());
    } else {
        QCOMPARE(host.Messages.size(), size_t(1));
        QCOMPARE(host.Messages[0].Kind, MessageKind::Error);
        QCOMPARE(QString::fromStdString(host.Messages[0].Text),
                 QStringLiteral("Некорректное значение: ") + complaint +
                     QStringLiteral("!\r\rУкажите любое число от 1 до 9"));
    }
    // Result reads the cell back into index 9, so the stored value matches whatever the grid now
    // shows.
    QCOMPARE(int(form.Result().MatrixSegments[9]), cell.toInt());
}

void FormConfigTest::ColumnCountRelaysSegments() {
    TConfigData config;
    // Numbers after the ninth keep 1, as the expected SegmentsText below shows. Index 41 sets
    // number 42, the last one.
    config.MatrixSegments = ParseSegmentsText("123456789");
    config.MatrixSegments[41] = 5;
    test::RecordingHost host;
    TFormConfig form(config, host);
    auto* cols = form.findChild<QSpinBox*>("edMatrixCol");
    auto* rows = form.findChild<QSpinBox*>("edMatrixRow");
    auto* grid = form.findChild<QTableWidget*>("sgSegments");
    // Forty-two numbers in seven columns make six rows.
    QCOMPARE(rows->value(), 6);
    QCOMPARE(Cell(grid, 1, 0), QStringLiteral("8"));  // number 8 under number 1
    // An edit made before the re-lay moves with its number.
    TypeIntoCell(grid, 0, 1, QStringLiteral("6"));  // number 2

    // Five columns need ceil(42 / 5) = 9 rows. Number n moves to row (n - 1) / 5 and column (n -
    // 1) % 5.
    cols->setValue(5);
    QCOMPARE(rows->value(), 9);
    QCOMPARE(grid->columnCount(), 5);
    QCOMPARE(grid->rowCount(), 9);
    QCOMPARE(Cell(grid, 1, 2), QStringLiteral("8"));  // number 8 = 1 + 2 + 1 * 5
    QCOMPARE(Cell(grid, 0, 1), QStringLiteral("6"));
    QCOMPARE(Cell(grid, 8, 1), QStringLiteral("5"));  // number 42
    // Cells past number 42 take no part.
    QCOMPARE(grid->item(8, 2)->flags(), Qt::NoItemFlags);
    QCOMPARE(grid->item(8, 2)->text(), QString());
    QVERIFY(grid->item(8, 1)->flags() & Qt::ItemIsEditable);

    const TConfigData r = form.Result();
    QCOMPARE(r.MatrixCols, 5);
    // The nine digits with the typed 6 in second place, then 32 ones, then 5 for number 42: 42
    // characters in all.
    QCOMPARE(QString::fromStdString(r.SegmentsText()),
             QStringLiteral("163456789111111111111111111111111111111115"));
}

void FormConfigTest::ResultTakesEditsAndKeepsUntouchedValues() {
    TConfigData config;
    config.Cost = 123456;  // 12.3456: finer than the field shows
    config.MaxStake = 12;  // outside the field's range, as a hand-edited file may hold
    config.Coefs = {0.12345, -1, 1, false, true};
    test::RecordingHost host;
    {
        TFormConfig form(config, host);
        // The field shows 10 for the stored 12, yet Result must still give back 12 while the field
        // is left untouched.
        QCOMPARE(form.findChild<QSpinBox*>("edStakeMaxLen")->value(), 10);
        TConfigData r = form.Result();
        QCOMPARE(r.Profits.size(), size_t(7));  // OK always writes seven prize rows
        // Profits are copied over before the comparison, so every other field must equal the
        // config exactly.
        r.Profits = config.Profits;
        QVERIFY(r == config);
    }
    TFormConfig form(config, host);
    // Each edited field must reach Result, while MatrixCols, which is never touched, keeps its
    // loaded value.
    form.findChild<QSpinBox*>("edChannelSize")->setValue(10);
    form.findChild<QDoubleSpinBox*>("edCost")->setValue(2.5);
    form.findChild<QSpinBox*>("edStakeMaxLen")->setValue(8);
    form.findChild<QDoubleSpinBox*>("edCoefDeviation")->setValue(-0.75);
    form.findChild<QCheckBox*>("cbCoefPercents")->setChecked(true);
    form.findChild<QCheckBox*>("cbCoefAbs")->setChecked(false);

    const TConfigData r = form.Result();
    QCOMPARE(r.ChannelSize, 10);
    QCOMPARE(r.Cost, Money(2.5));
    QCOMPARE(r.MaxStake, 8);
    QVERIFY(r.Coefs == (TCDLCoefs{0.12345, -0.75, 1, true, false}));
    QCOMPARE(r.MatrixCols, config.MatrixCols);
}

void FormConfigTest::EditAppliesOnOkOnly() {
    test::TempDir dir;
    test::RecordingHost host;
    Workspace ws(host, dir.Path());
    // A copy taken before either dialog, used to show that the rejected edit changed nothing.
    const TConfigData before = ws.Settings().Config();

    test::OnNextModal<TFormConfig>([](TFormConfig* form) {
        form->findChild<QSpinBox*>("edChannelSize")->setValue(12);
        form->reject();
    });
    // Edit returns false on reject, and the value the handler set must not be saved.
    QVERIFY(!TFormConfig::Edit(nullptr, ws.Settings(), ws.Online(), ws.GetHost()));
    QVERIFY(ws.Settings().Config() == before);

    test::OnNextModal<TFormConfig>([](TFormConfig* form) {
        form->findChild<QSpinBox*>("edChannelSize")->setValue(12);
        form->accept();
    });
    // On accept, Edit returns true and saves seven prize rows along with the edit.
    QVERIFY(TFormConfig::Edit(nullptr, ws.Settings(), ws.Online(), ws.GetHost()));
    QCOMPARE(ws.Settings().Config().ChannelSize, 12);
    QCOMPARE(ws.Settings().Config().Profits.size(), size_t(7));
    // A second workspace on the same folder loads from disk, so this checks the file rather than
    // memory.
    Workspace reread(host, dir.Path());
    reread.Settings().Load();
    QCOMPARE(reread.Settings().Config().ChannelSize, 12);
}

void FormConfigTest::ShreddingFormulasApplyOnOk() {
    test::TempDir dir;
    test::RecordingHost host;
    Workspace ws(host, dir.Path());
    ws.Settings().Load();
    // Registering the stats lets the shredding method SHR2 be looked up below.
    ws.RegisterStats();
    test::OnNextModal<TFormShredding>([](TFormShredding* form) {
        // Formula 1 shows its default text when the form opens.
        QCOMPARE(form->findChild<QLineEdit*>("edFormula1")->text(),
                 QStringLiteral("(n1+n2+n3)/(n4+n5+n6)"));
        form->findChild<QLineEdit*>("edFormula2")->setText(QStringLiteral("n1/7"));
        form->findChild<QSpinBox*>("edDigits2")->setValue(4);
        form->accept();
    });
    QVERIFY(TFormShredding::Edit(nullptr, ws.Settings()));
    // Index 1 holds the second formula and its digits, while index 0 stays as it was.
    QCOMPARE(ws.Settings().Shredding().Formulas[1], std::string("n1/7"));
    QCOMPARE(ws.Settings().Shredding().Digits[1], 4);
    QCOMPARE(ws.Settings().Shredding().Formulas[0], std::string("(n1+n2+n3)/(n4+n5+n6)"));
    // The method's caption shows the new formula at once, and the file has it.
    const int m = ws.Stats().FindMethod("SHR2");
    QVERIFY(m >= 0);
    // ListCaption already shows the new formula, with no reload in between.
    QVERIFY(ws.Stats().ListCaption(m, true).find("n1/7") != std::string::npos);
    Workspace reread(host, dir.Path());
    reread.Settings().Load();
    QCOMPARE(reread.Settings().Shredding().Formulas[1], std::string("n1/7"));
    QCOMPARE(reread.Settings().Shredding().Digits[1], 4);
}

QTEST_MAIN(FormConfigTest)
#include "form_config_test.moc"
