#pragma once

#include <QDialog>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "stakes/luck.h"

class QChart;
class QChartView;
class QLabel;
class QProgressBar;
class QTableWidget;

// "Удача или закономерность": rating rows or the lines of a test against
// chance. The simulations run on their own threads while the window shows
// their progress, so the main window stays usable; the table then gives
// each row's figures and the chart the simulated profits of the chosen row
// with its observed profit marked. Closing the window stops the work.
class TFormLuck : public QDialog {
    Q_OBJECT
  public:
    TFormLuck(const tessara::TConfigData& config, std::vector<tessara::TLuckRow> rows,
              QWidget* parent = nullptr);
    ~TFormLuck() override;

    // Done when every row is judged (tests wait for it).
    bool Finished() const { return finished_; }
    const std::vector<tessara::TLuckResult>& Results() const { return results_; }
    QChart* Chart() const { return chart_; }

  signals:
    void RowDone(int done);
    void AllDone();

  private:
    void ShowProgress(int done);
    void ShowResults();
    void ShowChart(int row);
    void Stop();

    size_t total_;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
    std::vector<tessara::TLuckResult> results_;
    bool finished_ = false;

    QLabel* lbStatus_;
    QLabel* lbVerdict_;
    QProgressBar* pbLuck_;
    QTableWidget* sgLuck_;
    QChart* chart_;
    QChartView* chartView_;
};
