/*
 * Settings dialog with a general page (matrix size, channel width, stake cost and length, weight
 * coefficients, prize table, segment grid) and a page of network addresses. It is filled from
 * copies of the TConfigData and TOnlineConfig, and Result and OnlineResult start from those
 * copies, so fields the dialog does not show pass through unchanged. Values the user left
 * untouched are given back exactly as they came in, even where a widget rounded or clamped them
 * for display. Edit runs the dialog modally and applies both results only when it is accepted.
 */
#include "config/form_config.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "base/host.h"
#include "base/ini_file.h"
#include "base/settings.h"
#include "main/dialog_buttons.h"
#include "main/gui_texts.h"
#include "main/user_locale.h"
#include "model/format.h"
#include "model/game.h"
#include "online/online_client.h"

namespace {

using tessara::TMoney;

// One prize row per count of matching balls, from 0 to BallsInDraw.
constexpr int kPrizeRows = tessara::BallsInDraw + 1;
// %s takes the rejected text; the message text holds no other placeholder.
constexpr const char* kMsgBadSegment =
    "Некорректное значение: %s!\r\rУкажите любое число от 1 до 9";

std::string BadSegmentMessage(const QString& text) {
    std::string msg = kMsgBadSegment;
    // Replaces the first %s with the rejected text.
    msg.replace(msg.find("%s"), 2, text.toStdString());
    return msg;
}

bool ReadInt(const QString& text, int32_t& value) {
    return tessara::TryStrToInt(text.toStdString(), value);
}

bool IsSegmentText(const QString& text) {
    int32_t v = 0;
    return ReadInt(text, v) && v >= 1 && v <= 9;
}

// A cell that does not read as a number counts as segment 1.
uint8_t SegmentFromText(const QString& text) {
    // Any value 0..255 passes through, even 0, which the editor itself would reject; text that
    // does not parse, or a number above 255, gives 1. Example: "" gives 1, "300" gives 1, "7"
    // gives 7.
    int32_t v = 0;
    return ReadInt(text, v) && v >= 0 && v <= 255 ? static_cast<uint8_t>(v) : 1;
}

// Text that does not parse as a number gives a prize of 0.
TMoney ProfitFromText(const QString& text) {
    double amount = 0;
    return tessara::TryParseFloat(text.toStdString(), amount) ? tessara::MoneyFromAmount(amount)
                                                              : 0;
}

// FormatMoney writes the program's own separator, which is swapped for the requested decimal
// point.
QString AmountText(TMoney value, QChar decimalPoint) {
    return QString::fromStdString(tessara::FormatMoney(value))
        .replace(QLatin1Char(tessara::DecimalSeparator()), decimalPoint);
}

QChar DecimalPoint(const QLocale& locale) {
    const QString dp = locale.decimalPoint();
    // Falls back to '.' when the locale reports no decimal point.
    return dp.isEmpty() ? QChar(u'.') : dp.front();
}

// An untouched spin box gives back the original value, even one outside its
// range that the box had to clamp for display.
int32_t KeptOrEdited(int32_t original, const QSpinBox* box) {
    // Example: original 0 in a 1..10 box shows as 1; if the box still reads 1, 0 is returned. A
    // value changed and then set back to the clamped one also counts as untouched.
    return box->value() == std::clamp(original, box->minimum(), box->maximum()) ? original
                                                                                : box->value();
}

// Amount fields take "." as well as "," whatever the locale says.
class AmountSpinBox : public QDoubleSpinBox {
  public:
    using QDoubleSpinBox::QDoubleSpinBox;

    // Every '.' and ',' is changed in place to the locale's decimal point before the base check,
    // so "1.5" in a comma locale reads as "1,5".
    QValidator::State validate(QString& input, int& pos) const override {
        const QChar dp = DecimalPoint(locale());
        for (QChar& c : input)
            if (c == u'.' || c == u',') c = dp;
        return QDoubleSpinBox::validate(input, pos);
    }
};

// Cell editors that let only the given characters through; editing keys are
// handled by the line edit itself.
class FilteredDelegate : public QStyledItemDelegate {
  public:
    FilteredDelegate(const QString& allowed, QObject* parent)
        : QStyledItemDelegate(parent), allowed_(allowed) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        // Each editor owns its validator, so it is deleted together with the editor.
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setValidator(new QRegularExpressionValidator(allowed_, editor));
        // The editor takes the cell's own alignment when the cell has one.
        const QVariant align = index.data(Qt::TextAlignmentRole);
        if (align.isValid()) editor->setAlignment(Qt::Alignment(align.toInt()));
        return editor;
    }

  private:
    QRegularExpression allowed_;
};

// A segment cell left with anything but 1..9 becomes "1". The complaint is
// posted rather than shown here: a message box would take the focus from the
// editor while the view is still committing it.
class SegmentDelegate : public FilteredDelegate {
  public:
    SegmentDelegate(QWidget* owner, std::function<void(const QString&)> reject)
        : FilteredDelegate(QStringLiteral("[0-9]*"), owner),
          owner_(owner),
          reject_(std::move(reject)) {}

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // The editor is always the QLineEdit made by createEditor.
        const QString text = static_cast<QLineEdit*>(editor)->text();
        if (IsSegmentText(text)) {
            model->setData(index, text);
            return;
        }
        // Anything but 1..9, including an empty cell or "12", is stored as "1" first, and only
        // then reported.
        model->setData(index, QStringLiteral("1"));
        // The lambda holds copies of reject_ and the text, and the queued call runs on owner_ once
        // the current event is done.
        QMetaObject::invokeMethod(
            owner_, [reject = reject_, text] { reject(text); }, Qt::QueuedConnection);
    }

  private:
    QWidget* owner_;
    std::function<void(const QString&)> reject_;
};

// Spin box with a name, a range and a tooltip, but no status tip.
QSpinBox* MakeSpin(QWidget* parent, const char* name, int lo, int hi, const QString& hint) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(lo, hi);
    box->setToolTip(hint);
    return box;
}

QDoubleSpinBox* MakeAmount(QWidget* parent, const char* name, int decimals, double lo,
                           const QString& hint = {}) {
    auto* box = new AmountSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setLocale(NumberLocale());
    box->setDecimals(decimals);
    // Amounts have no practical upper limit; the lower one is given per field.
    box->setRange(lo, 1e12);
    box->setToolTip(hint);
    box->setMinimumWidth(110);
    return box;
}

constexpr int kSegmentCellWidth = 28;
constexpr int kSegmentCellHeight = 22;

}  // namespace

TFormConfig::TFormConfig(const tessara::TConfigData& config, tessara::Host& host, QWidget* parent,
                         const tessara::TOnlineConfig& online)
    : QDialog(parent), config_(config), host_(host), online_(online) {
    setObjectName(QStringLiteral("FormConfig"));
    setWindowTitle(QStringLiteral("Параметры системы"));

    // Columns range from 1 to MaxNumber; the row count is derived from it and shown read-only.
    edMatrixCol_ =
        MakeSpin(this, "edMatrixCol", 1, tessara::MaxNumber, QStringLiteral("Количество столбцов"));
    edMatrixRow_ =
        MakeSpin(this, "edMatrixRow", 1, tessara::MaxNumber, QStringLiteral("Количество строк"));
    edMatrixRow_->setReadOnly(true);
    edMatrixRow_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edMatrixRow_->setFocusPolicy(Qt::NoFocus);
    edChannelSize_ =
        MakeSpin(this, "edChannelSize", 3, tessara::MaxNumber, QStringLiteral("Ширина канала"));
    edCost_ = MakeAmount(this, "edCost", 2, 0, QStringLiteral("Стоимость одной ставки"));
    // An extended stake may have 7 to 10 numbers.
    edStakeMaxLen_ = MakeSpin(this, "edStakeMaxLen", 7, 10,
                              QStringLiteral("Максимально допустимая расширенная ставка"));

    edProfits_ = new QTableWidget(kPrizeRows, 2, this);
    edProfits_->setObjectName(QStringLiteral("edProfits"));
    edProfits_->setHorizontalHeaderLabels(
        {QStringLiteral("Совпадений"), QStringLiteral("Сумма выигрыша")});
    edProfits_->verticalHeader()->hide();
    edProfits_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    edProfits_->verticalHeader()->setDefaultSectionSize(kSegmentCellHeight);
    edProfits_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    edProfits_->horizontalHeader()->setStretchLastSection(true);
    edProfits_->setSelectionMode(QAbstractItemView::SingleSelection);
    edProfits_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the prize column gets a filtered editor; the match-count items are made non-editable in
    // FillProfits.
    edProfits_->setItemDelegateForColumn(
        1, new FilteredDelegate(QStringLiteral("[0-9.,]*"), edProfits_));
    edProfits_->setMinimumWidth(220);
    // The height fits the header and every prize row exactly, since the vertical scroll bar is
    // off.
    edProfits_->setFixedHeight(edProfits_->horizontalHeader()->sizeHint().height() +
                               kPrizeRows * kSegmentCellHeight + 2 * edProfits_->frameWidth());

    // The weight coefficients may be negative, down to -1e12.
    edCoefCount_ = MakeAmount(this, "edCoefCount", 4, -1e12);
    edCoefDeviation_ = MakeAmount(this, "edCoefDeviation", 4, -1e12);
    edCoefLevel_ = MakeAmount(this, "edCoefLevel", 4, -1e12);
    cbCoefPercents_ = new QCheckBox(QString::fromUtf8(TextCoefPercents), this);
    cbCoefPercents_->setObjectName(QStringLiteral("cbCoefPercents"));
    cbCoefAbs_ = new QCheckBox(QString::fromUtf8(TextCoefAbsolute), this);
    cbCoefAbs_->setObjectName(QStringLiteral("cbCoefAbs"));

    sgSegments_ = new QTableWidget(this);
    sgSegments_->setObjectName(QStringLiteral("sgSegments"));
    sgSegments_->horizontalHeader()->hide();
    sgSegments_->verticalHeader()->hide();
    sgSegments_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgSegments_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgSegments_->horizontalHeader()->setDefaultSectionSize(kSegmentCellWidth);
    sgSegments_->verticalHeader()->setDefaultSectionSize(kSegmentCellHeight);
    sgSegments_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every segment cell uses SegmentDelegate, which reports rejected text through
    // SegmentRejected.
    sgSegments_->setItemDelegate(
        new SegmentDelegate(this, [this](const QString& text) { SegmentRejected(text); }));
    // Tall enough for at least six segment rows.
    sgSegments_->setMinimumHeight(6 * kSegmentCellHeight + 2 * sgSegments_->frameWidth() + 2);

    // The matrix size reads "columns x rows" on one line.
    auto* matrixRow = new QHBoxLayout;
    matrixRow->addWidget(edMatrixCol_);
    matrixRow->addWidget(new QLabel(QStringLiteral("x"), this));
    matrixRow->addWidget(edMatrixRow_);
    matrixRow->addStretch(1);

    auto* form = new QFormLayout;
    // The caption is the buddy of the given field even when the row shows a layout; the matrix
    // row's buddy is the column box.
    const auto addRow = [&](const QString& label, QWidget* field, QLayout* fieldLayout) {
        auto* caption = new QLabel(label, this);
        caption->setBuddy(field);
        if (fieldLayout)
            form->addRow(caption, fieldLayout);
        else
            form->addRow(caption, field);
    };
    addRow(QStringLiteral("Размер матрицы:"), edMatrixCol_, matrixRow);
    addRow(QStringLiteral("Размер канала:"), edChannelSize_, nullptr);
    addRow(QStringLiteral("Стоимость ставки:"), edCost_, nullptr);
    addRow(QStringLiteral("Расширенная ставка:"), edStakeMaxLen_, nullptr);

    auto* coefs = new QGroupBox(QStringLiteral(" Коэффициенты для поля \"Вес\" "), this);
    auto* coefForm = new QFormLayout;
    coefForm->addRow(QStringLiteral("Количество:"), edCoefCount_);
    coefForm->addRow(QStringLiteral("Отклонение:"), edCoefDeviation_);
    coefForm->addRow(QStringLiteral("Глубина:"), edCoefLevel_);
    auto* coefLayout = new QVBoxLayout(coefs);
    coefLayout->addLayout(coefForm);
    coefLayout->addWidget(cbCoefPercents_);
    coefLayout->addWidget(cbCoefAbs_);

    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(coefs);
    left->addStretch(1);

    auto* profitsLabel = new QLabel(QStringLiteral("Размеры выигрышей:"), this);
    profitsLabel->setBuddy(edProfits_);
    auto* right = new QVBoxLayout;
    right->addWidget(profitsLabel);
    right->addWidget(edProfits_);
    right->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addSpacing(12);
    top->addLayout(right, 1);

    auto* segmentsLabel = new QLabel(QStringLiteral("Сегменты матрицы:"), this);
    segmentsLabel->setBuddy(sgSegments_);

    auto* buttons = OkCancelButtons(this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));

    auto* general = new QWidget(this);
    auto* layout = new QVBoxLayout(general);
    layout->addLayout(top);
    layout->addWidget(segmentsLabel);
    layout->addWidget(sgSegments_, 1);

    // The addresses of the online services and who the catalogue requests
    // name; the installation identifier is made by the program.
    auto* addresses = new QWidget(this);
    auto* addressForm = new QFormLayout(addresses);
    const auto addressField = [&](const char* name, const QString& label, const std::string& value,
                                  const QString& hint) {
        auto* edit = new QLineEdit(QString::fromStdString(value), addresses);
        edit->setObjectName(QLatin1String(name));
        edit->setToolTip(hint);
        addressForm->addRow(label, edit);
        return edit;
    };
    edDrawsSite_ = addressField("edDrawsSite", QStringLiteral("Сайт лотереи:"), online_.DrawsSite,
                                QStringLiteral("Адрес сайта с архивом тиражей"));
    edProxyListUrl_ =
        addressField("edProxyListUrl", QStringLiteral("Список proxy-серверов:"),
                     online_.ProxyListUrl, QStringLiteral("Адрес службы списков proxy-серверов"));
    edServerUrl_ =
        addressField("edServerUrl", QStringLiteral("Сервер каталогов:"), online_.ServerUrl,
                     QStringLiteral("Адрес сервера online-каталогов, например http://host:8642"));
    edUpdateUrl_ =
        addressField("edUpdateUrl", QStringLiteral("Описание обновлений:"), online_.UpdateUrl,
                     QStringLiteral("Адрес или путь к файлу описания обновлений; пусто: "
                                    "описание на сервере каталогов"));
    edUserName_ = addressField("edUserName", QStringLiteral("Имя пользователя:"), online_.UserName,
                               QStringLiteral("Имя автора в online-каталогах"));
    edUserMail_ = addressField("edUserMail", QStringLiteral("E-mail:"), online_.UserMail,
                               QStringLiteral("Адрес электронной почты пользователя"));
    QLineEdit* installId =
        addressField("edInstallId", QStringLiteral("Код установки:"), online_.InstallId,
                     QStringLiteral("Идентификатор этой установки программы"));
    // The installation code is shown but cannot be edited, and OnlineResult keeps online_'s value
    // for it.
    installId->setReadOnly(true);

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pcConfig"));
    pages->addTab(general, QStringLiteral("Общие"));
    pages->addTab(addresses, QStringLiteral("Сетевые адреса"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(pages, 1);
    outer->addWidget(buttons);

    // Fill before connecting, so that the start values are not edits.
    edMatrixCol_->setValue(config_.MatrixCols);
    // The row count follows from the column count for numbers 1..MaxNumber.
    edMatrixRow_->setValue(tessara::MatrixRowCount(1, tessara::MaxNumber, edMatrixCol_->value()));
    edChannelSize_->setValue(config_.ChannelSize);
    // Cost is kept in units of 1/MoneyScale and shown as an amount.
    edCost_->setValue(static_cast<double>(config_.Cost) / tessara::MoneyScale);
    edStakeMaxLen_->setValue(config_.MaxStake);
    edCoefCount_->setValue(config_.Coefs.Count);
    edCoefDeviation_->setValue(config_.Coefs.Deviation);
    edCoefLevel_->setValue(config_.Coefs.Level);
    cbCoefPercents_->setChecked(config_.Coefs.UsePercents);
    cbCoefAbs_->setChecked(config_.Coefs.UseAbsValues);
    // The values are recorded after setValue, so after any rounding to the box's decimals and
    // clamping; Result treats only a difference from them as an edit, and an untouched box returns
    // the stored amount.
    costShown_ = edCost_->value();
    coefShown_[0] = edCoefCount_->value();
    coefShown_[1] = edCoefDeviation_->value();
    coefShown_[2] = edCoefLevel_->value();
    FillProfits();
    QStringList segments;
    // The segment texts are listed in number order: index n-1 holds number n.
    for (uint8_t s : config_.MatrixSegments) segments << QString::number(s);
    LayoutSegments(edMatrixCol_->value(), segments);

    // On a column change the grid is rebuilt from SegmentTexts, which reads the cells by number,
    // so each number keeps its segment in the new layout.
    connect(edMatrixCol_, &QSpinBox::valueChanged, this, [this](int cols) {
        edMatrixRow_->setValue(tessara::MatrixRowCount(1, tessara::MaxNumber, cols));
        LayoutSegments(cols, SegmentTexts());
    });
}

QString TFormConfig::PrizeRowText(int row, TMoney profit, QChar decimalPoint) {
    // Example: row 3 becomes "3=" followed by the amount with the given decimal point.
    return QString::number(row) + u'=' + AmountText(profit, decimalPoint);
}

// Row i shows the prize at index i of Profits, or 0 when the list is shorter; amounts are written
// with the program's own separator.
void TFormConfig::FillProfits() {
    const QChar dp = QLatin1Char(tessara::DecimalSeparator());
    for (int i = 0; i < kPrizeRows; ++i) {
        const TMoney profit =
            i < static_cast<int>(config_.Profits.size()) ? config_.Profits[i].Profit : 0;
        auto* name = new QTableWidgetItem(QString::number(i));
        name->setFlags(Qt::ItemIsEnabled);
        name->setTextAlignment(Qt::AlignCenter);
        edProfits_->setItem(i, 0, name);
        auto* value = new QTableWidgetItem(AmountText(profit, dp));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edProfits_->setItem(i, 1, value);
    }
}

void TFormConfig::LayoutSegments(int cols, const QStringList& values) {
    // rows * cols may exceed MaxNumber; those extra cells get no text and no flags, so they cannot
    // be selected or edited.
    const int rows = tessara::MatrixRowCount(1, tessara::MaxNumber, cols);
    // clear deletes the old items, so the values must have been read out before the call, as the
    // column handler does.
    sgSegments_->clear();
    sgSegments_->setColumnCount(cols);
    sgSegments_->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int n = tessara::MatrixNumberAt(1, r, c, cols);
            auto* cell = new QTableWidgetItem;
            if (n <= tessara::MaxNumber) {
                // A number without a given value shows segment "1".
                cell->setText(values.value(n - 1, QStringLiteral("1")));
                cell->setTextAlignment(Qt::AlignCenter);
                cell->setToolTip(QString::number(n));
            } else {
                cell->setFlags(Qt::NoItemFlags);
            }
            sgSegments_->setItem(r, c, cell);
        }
    }
    // Starts editing from the top-left cell.
    sgSegments_->setCurrentCell(0, 0);
}

QStringList TFormConfig::SegmentTexts() const {
    const int cols = sgSegments_->columnCount();
    QStringList texts;
    for (int n = 1; n <= tessara::MaxNumber; ++n) {
        // MatrixPosition returns the column first, then the row.
        const auto [c, r] = tessara::MatrixPosition(1, cols, n);
        const QTableWidgetItem* cell = sgSegments_->item(r, c);
        // Returns exactly MaxNumber texts; a missing cell gives an empty string, which
        // SegmentFromText turns into 1.
        texts << (cell ? cell->text() : QString());
    }
    return texts;
}

void TFormConfig::SegmentRejected(const QString& text) {
    host_.ShowMessage(tessara::MessageKind::Error, BadSegmentMessage(text));
}

tessara::TConfigData TFormConfig::Result() const {
    // Starts from the incoming data, so fields without a widget keep their values.
    tessara::TConfigData r = config_;
    r.MatrixCols = KeptOrEdited(config_.MatrixCols, edMatrixCol_);
    r.ChannelSize = KeptOrEdited(config_.ChannelSize, edChannelSize_);
    r.MaxStake = KeptOrEdited(config_.MaxStake, edStakeMaxLen_);
    // Exact comparison with the shown value: a box left alone keeps the stored amount, not its
    // rounding.
    if (edCost_->value() != costShown_) r.Cost = tessara::MoneyFromAmount(edCost_->value());
    if (edCoefCount_->value() != coefShown_[0]) r.Coefs.Count = edCoefCount_->value();
    if (edCoefDeviation_->value() != coefShown_[1]) r.Coefs.Deviation = edCoefDeviation_->value();
    if (edCoefLevel_->value() != coefShown_[2]) r.Coefs.Level = edCoefLevel_->value();
    // The check boxes are always taken as shown.
    r.Coefs.UsePercents = cbCoefPercents_->isChecked();
    r.Coefs.UseAbsValues = cbCoefAbs_->isChecked();

    // Profits is rebuilt with exactly kPrizeRows entries, whatever count it came with.
    r.Profits.clear();
    for (int i = 0; i < kPrizeRows; ++i) {
        int32_t overlap = 0;
        // The match column is not editable, so it reads back the row number; text that does not
        // parse gives 0.
        if (!ReadInt(edProfits_->item(i, 0)->text(), overlap)) overlap = 0;
        r.Profits.push_back(
            {static_cast<uint8_t>(overlap), ProfitFromText(edProfits_->item(i, 1)->text())});
    }

    const QStringList segments = SegmentTexts();
    // Each number's cell text becomes its segment; empty or unreadable text gives 1.
    for (int i = 0; i < tessara::MaxNumber; ++i)
        r.MatrixSegments[static_cast<size_t>(i)] = SegmentFromText(segments[i]);
    return r;
}

tessara::TOnlineConfig TFormConfig::OnlineResult() const {
    // Every address and name field is trimmed; the installation code and any other fields keep
    // online_'s values.
    tessara::TOnlineConfig o = online_;
    o.DrawsSite = edDrawsSite_->text().trimmed().toStdString();
    o.ProxyListUrl = edProxyListUrl_->text().trimmed().toStdString();
    o.ServerUrl = edServerUrl_->text().trimmed().toStdString();
    o.UpdateUrl = edUpdateUrl_->text().trimmed().toStdString();
    o.UserName = edUserName_->text().trimmed().toStdString();
    o.UserMail = edUserMail_->text().trimmed().toStdString();
    return o;
}

bool TFormConfig::Edit(QWidget* parent, tessara::TSettings& settings, tessara::OnlineClient& online,
                       tessara::Host& host) {
    TFormConfig form(settings.Config(), host, parent, online.Settings());
    // A cancelled dialog changes nothing and returns false.
    if (form.exec() != QDialog::Accepted) return false;
    settings.ApplyConfig(form.Result());
    const tessara::TOnlineConfig edited = form.OnlineResult();
    // The online settings are replaced only when they differ from the current ones.
    if (!(edited == online.Settings())) online.SetSettings(edited);
    return true;
}
