/*
 * Dialogs to build a wheel (a "system") and to choose which saved one is played for each count of
 * numbers. Start checks the request, makes a shared TRun and starts a thread that calls
 * GenerateWheel under a time limit. A 100 ms timer runs Poll, which reads the run's atomics to
 * show progress and the best size so far, and calls Finish once done is set. Finish joins the
 * thread and takes the wheel or the error under the lock. Stop, reject and the destructor set the
 * stop flag, and reject and the destructor then join the thread. A finished wheel can be saved,
 * which also chooses it for its count, or published to the catalogue after editing.
 */
#include "systems/form_make_system.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>

#include "app/workspace.h"
#include "base/host.h"
#include "main/gui_texts.h"
#include "model/error.h"
#include "online/system_files.h"
#include "online/systems_catalogue.h"
#include "online/wheel_make.h"
#include "systems/form_system.h"
#include "systems/wheel_table.h"

// What the search thread and the dialog share; the thread never touches a widget.
struct TFormMakeSystem::TRun {
    // The generator reads stop through limits.Stop, the Progress callback writes best, and the
    // thread sets done last of all.
    std::atomic<bool> stop{false};
    std::atomic<int> best{0};
    std::atomic<bool> done{false};
    // Guards wheel and error, which the thread writes and Finish reads.
    std::mutex lock;
    std::unique_ptr<tessara::TWheel> wheel;
    std::string error;
    // Set before the thread starts and afterwards only read, by Poll.
    std::chrono::steady_clock::time_point started;
    int seconds = 0;
};

namespace {

// Builds a caption from the guarantee text and the count of numbers; it is used both for the
// result label and for the published title.
QString Title(int v, int t, int m) {
    return QStringLiteral("Система «%1» на %2 чисел")
        .arg(QString::fromStdString(tessara::GuaranteeText(t, m)))
        .arg(v);
}

}  // namespace

TFormMakeSystem::TFormMakeSystem(tessara::Workspace& ws, QWidget* parent)
    : QDialog(parent), ws_(ws) {
    setWindowTitle(QStringLiteral("Создать систему"));
    auto spin = [](const char* name, int lo, int hi, int value) {
        auto* s = new QSpinBox;
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(lo, hi);
        s->setValue(value);
        return s;
    };
    // Defaults: 15 numbers, a guarantee of 3 if 6, and a 60-second search.
    seNumbers_ = spin("seNumbers", tessara::WheelMinNumbers, tessara::WheelMaxNumbers, 15);
    seGuarantee_ = spin("seGuarantee", 1, 6, 3);
    seIf_ = spin("seIf", 1, 6, 6);
    seSeconds_ = spin("seSeconds", 1, 3600, 60);
    seSeconds_->setSuffix(QStringLiteral(" с"));

    auto* guarantee = new QHBoxLayout;
    guarantee->addWidget(seGuarantee_);
    guarantee->addWidget(new QLabel(QStringLiteral("если")));
    guarantee->addWidget(seIf_);
    guarantee->addStretch(1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Количество чисел:"), seNumbers_);
    form->addRow(QStringLiteral("Гарантия:"), guarantee);
    form->addRow(QStringLiteral("Время поиска:"), seSeconds_);

    pbProgress_ = new QProgressBar;
    pbProgress_->setObjectName(QStringLiteral("pbProgress"));
    pbProgress_->setRange(0, 100);
    pbProgress_->setValue(0);
    lbBest_ = new QLabel;
    lbBest_->setObjectName(QStringLiteral("lbBest"));
    lbResult_ = new QLabel;
    lbResult_->setObjectName(QStringLiteral("lbResult"));
    lbResult_->setWordWrap(true);
    sgWheel_ = NewWheelTable();

    btnStart_ = new QPushButton(QStringLiteral("Создать"));
    btnStart_->setObjectName(QStringLiteral("btnStart"));
    btnStop_ = new QPushButton(QStringLiteral("Стоп"));
    btnStop_->setObjectName(QStringLiteral("btnStop"));
    btnSave_ = new QPushButton(QStringLiteral("Сохранить"));
    btnSave_->setObjectName(QStringLiteral("btnSave"));
    btnPublish_ = new QPushButton(QStringLiteral("Опубликовать..."));
    btnPublish_->setObjectName(QStringLiteral("btnPublish"));
    auto* close = new QPushButton(QStringLiteral("Закрыть"));
    connect(btnStart_, &QPushButton::clicked, this, &TFormMakeSystem::Start);
    connect(btnStop_, &QPushButton::clicked, this, &TFormMakeSystem::Stop);
    connect(btnSave_, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnPublish_, &QPushButton::clicked, this, &TFormMakeSystem::Publish);
    connect(close, &QPushButton::clicked, this, &TFormMakeSystem::reject);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnStart_, btnStop_, btnSave_, btnPublish_}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* progress = new QHBoxLayout;
    progress->addWidget(pbProgress_, 1);
    progress->addWidget(lbBest_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(progress);
    layout->addWidget(lbResult_);
    layout->addWidget(new QLabel(QString::fromUtf8(TextGuaranteeCheck)));
    layout->addWidget(sgWheel_);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // The timer runs only from Start until Finish or reject.
    poll_.setInterval(100);
    connect(&poll_, &QTimer::timeout, this, &TFormMakeSystem::Poll);
    UpdateButtons();
    resize(640, 420);
}

TFormMakeSystem::~TFormMakeSystem() {
    // join waits for the thread; the stop flag first asks it to end early.
    if (run_) run_->stop = true;
    if (worker_.joinable()) worker_.join();
}

void TFormMakeSystem::UpdateButtons() {
    const bool running = Running();
    for (QSpinBox* s : {seNumbers_, seGuarantee_, seIf_, seSeconds_}) s->setEnabled(!running);
    btnStart_->setEnabled(!running);
    btnStop_->setEnabled(running);
    // Save is offered only for a result that has not yet been saved; Publish is offered for any
    // result.
    btnSave_->setEnabled(!running && result_ && !saved_);
    btnPublish_->setEnabled(!running && result_ != nullptr);
}

void TFormMakeSystem::Start() {
    if (Running()) return;
    const int v = seNumbers_->value(), t = seGuarantee_->value(), m = seIf_->value();
    tessara::TWheelLimits limits;
    limits.Seconds = seSeconds_->value();
    // Bad choices are refused here, before a thread is started.
    try {
        // A rejected request returns here before any state changes or a thread starts.
        tessara::CheckWheelRequest(v, m, t, limits);
    } catch (const tessara::Error& e) {
        ws_.GetHost().ShowError(std::string(tessara::MsgWheelMakeFailed) + e.what());
        return;
    }
    // The previous result and its check table are dropped before the new search.
    result_.reset();
    saved_ = false;
    ShowWheelCheck(sgWheel_, nullptr, nullptr);
    lbResult_->clear();
    lbBest_->setText(QStringLiteral("Поиск..."));
    pbProgress_->setValue(0);
    // The dialog and the thread both hold the run, so the thread's copy stays valid even after
    // run_ is reset.
    auto run = std::make_shared<TRun>();
    run->started = std::chrono::steady_clock::now();
    run->seconds = seSeconds_->value();
    run_ = run;
    // Points into the run's atomic, which lives as long as the thread's copy of the run.
    limits.Stop = &run->stop;
    // Called on the worker thread, so it only writes the atomic.
    limits.Progress = [run](int size) { run->best = size; };
    worker_ = std::thread([run, v, m, t, limits] {
        try {
            auto w = std::make_unique<tessara::TWheel>(tessara::GenerateWheel(v, m, t, limits));
            std::lock_guard<std::mutex> hold(run->lock);
            run->wheel = std::move(w);
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> hold(run->lock);
            run->error = e.what();
        }
        // done is set after the result or error has been stored, so once Poll sees it, Finish
        // always finds one of them.
        run->done = true;
    });
    poll_.start();
    UpdateButtons();
}

void TFormMakeSystem::Stop() {
    // Only a request: the search returns what it has, and Poll then sees done.
    if (run_) run_->stop = true;
}

void TFormMakeSystem::Poll() {
    if (!run_) return;
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - run_->started;
    pbProgress_->setValue(
        std::min(100, static_cast<int>(100 * spent.count() / std::max(1, run_->seconds))));
    if (const int best = run_->best; best > 0)
        lbBest_->setText(QStringLiteral("Лучший размер: %1").arg(best));
    if (run_->done) Finish();
}

void TFormMakeSystem::Finish() {
    poll_.stop();
    // Returns at once in practice, since setting done is the thread's last step.
    worker_.join();
    std::string error;
    {
        std::lock_guard<std::mutex> hold(run_->lock);
        // If the search threw, wheel is null and error holds the text.
        result_ = std::move(run_->wheel);
        error = run_->error;
    }
    // With run_ cleared, Poll, Stop and reject no longer touch this run.
    run_.reset();
    pbProgress_->setValue(100);
    UpdateButtons();
    if (!result_) {
        lbBest_->clear();
        ws_.GetHost().ShowError(std::string(tessara::MsgWheelMakeFailed) + error);
        return;
    }
    const tessara::TWheel& w = *result_;
    lbBest_->setText(QStringLiteral("Лучший размер: %1").arg(w.Lines.size()));
    QString text =
        Title(w.Numbers, w.Guarantee, w.If) + QStringLiteral(": %1 комбинаций").arg(w.Lines.size());
    // A known construction is noted as such; otherwise the label shows the size that the greedy
    // choice reached.
    if (w.Construction)
        text += QStringLiteral(" (известное построение)");
    else
        text += QStringLiteral(" (жадный выбор дал %1)").arg(w.GreedyLines);
    if (w.LowerBound > 0) text += QStringLiteral(" (нижняя граница: %1)").arg(w.LowerBound);
    lbResult_->setText(text);
    ShowWheelCheck(sgWheel_, nullptr, &w.Check);
}

QString TFormMakeSystem::Save() {
    // Returns an empty path when there is nothing to save or saving fails.
    if (!result_) return {};
    const tessara::TWheel& w = *result_;
    std::string path;
    try {
        path = tessara::SaveMadeSystem(ws_.DataDir(), w.Numbers, w.Guarantee,
                                       tessara::WheelText(w.Lines));
    } catch (const tessara::Error& e) {
        ws_.GetHost().ShowError(std::string("Ошибка сохранения системы!\r\r") + e.what());
        return {};
    }
    saved_ = true;
    // The system just made is the one to play for its count.
    ws_.Systems().ChooseSystem(w.Numbers, std::filesystem::path(path).filename().string());
    UpdateButtons();
    ws_.GetHost().ShowMessage(tessara::MessageKind::Information,
                              "Система сохранена в файле \"" + path +
                                  "\" и будет использована в системной игре для " +
                                  std::to_string(w.Numbers) + " чисел.");
    return QString::fromStdString(path);
}

void TFormMakeSystem::Publish() {
    if (!result_) return;
    const tessara::TWheel& w = *result_;
    tessara::SystemsCatalogue& sys = ws_.Systems();
    // Nothing is published unless RequireServer returns true.
    if (!sys.RequireServer()) return;
    tessara::tSystemData d = sys.NewSystemData();
    d.title = Title(w.Numbers, w.Guarantee, w.If).toStdString();
    d.description = "Гарантия «" + tessara::GuaranteeText(w.Guarantee, w.If) + "», " +
                    std::to_string(w.Lines.size()) + " комбинаций, проверена.";
    d.nums = static_cast<uint8_t>(w.Numbers);
    // olap is capped at 5, so a guarantee of 6 is stored as 5.
    d.olap = static_cast<uint8_t>(std::min(w.Guarantee, 5));
    std::string text = tessara::WheelText(w.Lines);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    d.clist = text;
    d.csize = static_cast<int32_t>(w.Lines.size());
    // Cancelling the edit dialog stops before the system is added.
    if (!TFormSystem::Edit(this, ws_.GetHost(), d, false)) return;
    sys.AddSystem(d);
}

void TFormMakeSystem::reject() {
    // Closing stops a running search first.
    if (run_) run_->stop = true;
    // Waits for the stopped thread, so the dialog never closes while it still runs.
    if (worker_.joinable()) worker_.join();
    poll_.stop();
    run_.reset();
    QDialog::reject();
}

void TFormMakeSystem::Run(tessara::Workspace& ws, QWidget* parent) {
    // Runs modally; the dialog lives on the stack.
    TFormMakeSystem form(ws, parent);
    form.exec();
}

TFormSystemChoice::TFormSystemChoice(tessara::Workspace& ws, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Выбор системы для игры"));
    auto* seCount = new QSpinBox;
    seCount->setObjectName(QStringLiteral("seCount"));
    seCount->setRange(tessara::WheelMinNumbers, tessara::WheelMaxNumbers);
    auto* cbSystem = new QComboBox;
    cbSystem->setObjectName(QStringLiteral("cbSystem"));
    cbSystem->setMinimumContentsLength(28);
    // Lists the files for count n and selects the chosen one, or the first; the box is enabled
    // only when there are two or more files.
    auto fill = [&ws, cbSystem](int n) {
        cbSystem->clear();
        const std::vector<std::string> files = tessara::SystemFilesFor(ws.DataDir(), n);
        const std::string chosen = ws.Systems().ChosenSystem(n);
        for (const std::string& f : files) cbSystem->addItem(QString::fromStdString(f));
        const auto at = std::find(files.begin(), files.end(), chosen);
        cbSystem->setCurrentIndex(at == files.end() ? 0 : static_cast<int>(at - files.begin()));
        cbSystem->setEnabled(files.size() > 1);
        // The placeholder is added after the box has been disabled, so OK never saves it.
        if (files.empty()) cbSystem->addItem(QStringLiteral("нет систем"));
    };
    // Start at the first count with a choice to make.
    int first = tessara::WheelMinNumbers;
    // If no count has more than one file, the dialog starts at WheelMinNumbers.
    for (int n = tessara::WheelMinNumbers; n <= tessara::WheelMaxNumbers; ++n)
        if (tessara::SystemFilesFor(ws.DataDir(), n).size() > 1) {
            first = n;
            break;
        }
    seCount->setValue(first);
    fill(first);
    // qOverload picks the int overload of valueChanged.
    connect(seCount, qOverload<int>(&QSpinBox::valueChanged), this, fill);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Количество чисел:"), seCount);
    form->addRow(QStringLiteral("Система для игры:"), cbSystem);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("btnOk"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this, &ws, seCount, cbSystem] {
        // Saves only when the box is enabled, that is, when the count has more than one file to
        // choose from.
        if (cbSystem->isEnabled())
            ws.Systems().ChooseSystem(seCount->value(), cbSystem->currentText().toStdString());
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TFormSystemChoice::Run(tessara::Workspace& ws, QWidget* parent) {
    TFormSystemChoice form(ws, parent);
    form.exec();
}
