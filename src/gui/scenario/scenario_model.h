#pragma once

#include <QAbstractTableModel>

namespace tessara {
class TScenarioScript;
class TStatList;
}  // namespace tessara

// The rows of the scenario table, read from the scenario's lines when shown:
// comment, options description and the seven filters normalised.
class ScenarioModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { ColComment, ColOptions, ColFirstFilter, ColumnCount = ColFirstFilter + 7 };

    ScenarioModel(const tessara::TScenarioScript& script, const tessara::TStatList& stats,
                  QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The lines changed.
    void Refresh();

  private:
    const tessara::TScenarioScript& script_;
    const tessara::TStatList& stats_;
    int shownRows_;
};
