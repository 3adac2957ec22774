/*
 * Builds stake records and a stakes workspace for tests. Stake fills a manual record's draw,
 * numbers and comment. CheckedStake adds the fields that a check fills. StakesWorkspace opens a
 * workspace over a temporary folder, loads its stakes file, and appends or reads records in that
 * file by index.
 */
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "app/workspace.h"
#include "stakes/stake_cost.h"
#include "test_support.h"

namespace tessara::test {

inline TStakeNumbers Numbers(std::initializer_list<int> list) {
    TStakeNumbers n{};
    // Count advances once per value in the given order, so {5, 1} gives Count 2 with 5 first;
    // nothing sorts the numbers.
    for (int x : list) n.Numbers[n.Count++] = static_cast<uint8_t>(x);
    return n;
}

inline TStakeRecord Stake(int draw, std::initializer_list<int> numbers,
                          const std::string& comment = "c", uint8_t kind = skManual) {
    TStakeRecord r = MakeEmptyStake(kind);
    r.Draw = draw;
    r.Numbers = Numbers(numbers);
    SetStakeComment(r, comment);
    return r;
}

// A stake as a check leaves it.
inline TStakeRecord CheckedStake(int draw, const std::string& comment, int matches, TMoney profit) {
    TStakeRecord r = Stake(draw, {1, 2, 3, 4, 5, 6}, comment);
    r.Checked = 1;
    // The result is 1..6, the same as the stake's numbers, so the first `matches` numbers are the
    // matched ones; matches 3 gives 1, 2, 3.
    for (int i = 0; i < 6; ++i) r.Result[i] = static_cast<uint8_t>(i + 1);
    r.Matches.Count = matches;
    for (int i = 0; i < matches; ++i) r.Matches.Numbers[i] = static_cast<uint8_t>(i + 1);
    r.Profit = profit;
    return r;
}

// A workspace on a temporary folder with the stakes file loaded.
class StakesWorkspace {
  public:
    // dir and host are declared before ws, so both exist when ws is built from them, and ws is
    // destroyed before the folder goes.
    StakesWorkspace() : ws(std::make_unique<Workspace>(host, dir.Path())) {
        ws->InitGameTables();
        ws->Stakes().Load();
    }
    // Cost and prize rows (matches, prize), in money units.
    void SetPrizes(double cost, std::initializer_list<std::pair<int, double>> prizes) {
        TConfigData c = ws->Settings().Config();
        c.Cost = MoneyFromAmount(cost);
        // Cleared first so that rows from an earlier call do not stay beside the new ones.
        c.Profits.clear();
        for (auto [m, p] : prizes)
            c.Profits.push_back({static_cast<uint8_t>(m), MoneyFromAmount(p)});
        ws->Settings().ApplyConfig(c);
    }
    void Append(const TStakeRecord& r) { ws->Stakes().File().Append(r); }
    TStakeRecord At(int64_t i) const { return ws->Stakes().File().Read(TStakeOrigin::Begin, i); }
    std::string FileBytes() const { return ws->Stakes().File().ReadAllBytes(); }

    TempDir dir;
    RecordingHost host;
    std::unique_ptr<Workspace> ws;
};

}  // namespace tessara::test
