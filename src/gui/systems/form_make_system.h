#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tessara {
class Workspace;
struct TWheel;
}  // namespace tessara

// "Создать систему": the count of numbers, the guarantee "t if m" and the
// time limit; the search runs on its own thread while the dialog shows the
// best size so far and can stop it; the result's guarantee table, then
// saving into the systems folder (where the system game finds it) or
// publishing to the catalogue.
class TFormMakeSystem : public QDialog {
    Q_OBJECT
  public:
    TFormMakeSystem(tessara::Workspace& ws, QWidget* parent = nullptr);
    ~TFormMakeSystem() override;

    void Start();
    void Stop();
    // Saves the result; the path, empty after a failure (shown).
    QString Save();
    void Publish();
    bool Running() const { return worker_.joinable(); }
    const tessara::TWheel* Result() const { return result_.get(); }

    static void Run(tessara::Workspace& ws, QWidget* parent);

  protected:
    void reject() override;

  private:
    struct TRun;
    void Poll();
    void Finish();
    void UpdateButtons();

    tessara::Workspace& ws_;
    QSpinBox* seNumbers_;
    QSpinBox* seGuarantee_;
    QSpinBox* seIf_;
    QSpinBox* seSeconds_;
    QProgressBar* pbProgress_;
    QLabel* lbBest_;
    QLabel* lbResult_;
    QTableWidget* sgWheel_;
    QPushButton* btnStart_;
    QPushButton* btnStop_;
    QPushButton* btnSave_;
    QPushButton* btnPublish_;
    QTimer poll_;
    std::shared_ptr<TRun> run_;
    std::thread worker_;
    std::unique_ptr<tessara::TWheel> result_;
    bool saved_ = false;
};

// Where several local systems serve the same count of numbers: which one the
// system game plays.
class TFormSystemChoice : public QDialog {
    Q_OBJECT
  public:
    TFormSystemChoice(tessara::Workspace& ws, QWidget* parent = nullptr);
    static void Run(tessara::Workspace& ws, QWidget* parent);
};
