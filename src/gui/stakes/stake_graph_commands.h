#pragma once

#include <QString>
#include <string>
#include <vector>

class CommandTable;
class RatingsTab;
class QWidget;

namespace tessara {
class Host;
class TRatingsBook;
class TStakesBook;
class ViewState;
}  // namespace tessara

// The four stake graphs: their rows in the command table. Each collects its
// data in the core and shows it in the graph window; a failure shows the
// core's message and opens no window.
class StakeGraphCommands {
  public:
    // The graphs read the stakes and the rating rows; the graph window keeps
    // its layout in the view state.
    StakeGraphCommands(const tessara::TStakesBook& stakes, const tessara::TRatingsBook& rows,
                       tessara::Host& host, const tessara::ViewState& view, RatingsTab& ratings,
                       CommandTable& commands, QWidget* window);

  private:
    void Register(CommandTable& commands);
    // What the rating rows selected in the view are called, in view order.
    std::vector<std::string> SelectedNames() const;
    template <typename Build>
    void Show(const QString& caption, Build&& build);

    const tessara::TStakesBook& stakes_;
    const tessara::TRatingsBook& rows_;
    tessara::Host& host_;
    const tessara::ViewState& view_;
    RatingsTab& ratings_;
    QWidget* window_;
};
