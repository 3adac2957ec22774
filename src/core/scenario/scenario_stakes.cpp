// The stakes a scenario run makes from what its filters left.
#include <fmt/format.h>

#include <filesystem>
#include <random>

#include "base/config.h"
#include "base/host.h"
#include "model/draw_archive.h"
#include "model/game.h"
#include "online/system_files.h"
#include "online/systems_catalogue.h"
#include "scenario/run_timing.h"
#include "scenario/scenario_run.h"
#include "stakes/stake_cost.h"
#include "stakes/stake_record.h"
#include "stakes/stakes_file.h"
#include "stats/stat_list.h"

namespace tessara {

namespace {

// The message takes the number of combinations left, then the stake note naming the line and
// filter set.
constexpr const char* kMsgStopped =
    "Выполнение сценария прервано, т.к. после применения всех фильтров в списке комбинаций их "
    "осталось более одной: {}!\r\rФильтры: {}";

// Joins the numbers with ';', so {3,17,25} gives "3;17;25".
std::string NumbersText(const std::vector<uint8_t>& numbers) {
    std::string s;
    for (uint8_t n : numbers) s += (s.empty() ? "" : ";") + std::to_string(n);
    return s;
}

}  // namespace

void TScenarioRunner::MakeScenarioStakes(int mode, TLineContext& ctx) {
    Stopwatch sw(timings_.Stakes);
    log_.Write(fmt::format("{{*}} Добавление ставки, режим: \"{}\"", ResultModeCaption(mode)));
    const int64_t count = ws_.CombsCount();
    // An empty list, or the rmNone mode, only logs the header line and makes no stake or grid
    // refresh.
    if (count == 0 || mode == rmNone) return;
    // In rmStop mode, more than one combination left stops the whole run and warns the user
    // instead of staking.
    if (count > 1 && mode == rmStop) {
        state_.StopRequested = true;
        log_.Write("{!} Сценарий остановлен!");
        ws_.GetHost().ShowMessage(
            MessageKind::Warning,
            fmt::format(kMsgStopped, count,
                        FormatStakeNote(ctx.LineNo, ctx.SetNo, ctx.Comment, ctx.Description)));
        return;
    }
    if (count > 1 && mode == rmSkip) {
        log_.Write("{-} Ставка игнорирована!");
        return;
    }
    // A stop that is already pending, whether requested or caused by an earlier write failure,
    // adds no stake here.
    if (state_.StopRequested) return;
    const TCombList& list = ws_.Combs();
    auto numbersOf = [](const TCombination& c) {
        return std::vector<uint8_t>(c.n, c.n + BallsInDraw);
    };
    // A single remaining combination is staked as it is, whatever the mode.
    if (count == 1) {
        AddScenarioStake(numbersOf(list[0]), false, ctx);
    } else {
        switch (mode) {
            case rmExt: {
                // Takes the distinct numbers across the list. If there are more than the longest
                // allowed stake, random ones are dropped until it fits: 9 numbers with a maximum
                // of 7 means two random erasures. The generator is reseeded from random_device
                // first, so SetRandomSeed does not make this trim repeatable.
                std::vector<uint8_t> numbers = DistinctNumbers(MaxNumber);
                const size_t maxStake = static_cast<size_t>(MaxStakeLength(ws_.Config()));
                if (numbers.size() > maxStake) {
                    random_.seed(std::random_device{}());
                    while (numbers.size() > maxStake)
                        numbers.erase(numbers.begin() +
                                      static_cast<std::ptrdiff_t>(random_() % numbers.size()));
                }
                AddScenarioStake(numbers, false, ctx);
                break;
            }
            case rmRand:
                // Picks one combination uniformly by index, random_() % count.
                AddScenarioStake(
                    numbersOf(list[static_cast<int64_t>(random_() % static_cast<uint64_t>(count))]),
                    false, ctx);
                break;
            case rmFirst:
                AddScenarioStake(numbersOf(list[0]), false, ctx);
                break;
            case rmLast:
                AddScenarioStake(numbersOf(list[count - 1]), false, ctx);
                break;
            case rmAll:
                // Each remaining combination becomes a bulk stake. The stop is polled between
                // stakes, so the first one is always attempted.
                for (int64_t i = 0; i < ws_.CombsCount(); ++i) {
                    if (i > 0 && PollStop()) break;
                    AddScenarioStake(numbersOf(ws_.Combs()[i]), true, ctx);
                }
                break;
            case rmSysA:
            case rmSysC:
                StakeSystem(mode, DistinctNumbers(MaxNumber), ctx);
                break;
            default:
                break;
        }
    }
    // The stakes grid is refreshed once after all the stakes of the line have been added.
    ws_.RefreshStakesGrid(false, true);
}

void TScenarioRunner::StakeSystem(int mode, const std::vector<uint8_t>& numbers,
                                  TLineContext& ctx) {
    std::vector<TCombination> system;
    std::string fileOrMessage;
    const int n = static_cast<int>(numbers.size());
    // On success, fileOrMessage holds the system file's path; on failure it holds the error text,
    // which is logged, and no stake is made.
    if (!LoadSystemFor(ws_.GetHost(), ws_.DataDir(), numbers, system, fileOrMessage,
                       ws_.ChosenSystem(n))) {
        log_.Write(
            fmt::format("{{#}} Системная игра для {} чисел [ОШИБКА]: \"{}\"", n, fileOrMessage));
        return;
    }
    // Only the file's name without folder or extension goes into the log.
    const std::string name = std::filesystem::path(fileOrMessage).stem().string();
    log_.Write(
        mode == rmSysA
            ? fmt::format("{{#}} Системная игра для {} чисел [все система]: загружен файл \"{}\"",
                          n, name)
            : fmt::format(
                  "{{#}} Системная игра для {} чисел [система * комбинации]: загружен файл \"{}\"",
                  n, name));
    const TCombList& list = ws_.Combs();
    // The last argument selects rmSysC, where the system is combined with the list's combinations.
    // The stop is polled after each stake, so at least one is added before the loop can break.
    for (const TCombination& c :
         SystemGameCombinations(system, list.Data(), list.Count(), mode == rmSysC)) {
        AddScenarioStake(std::vector<uint8_t>(c.n, c.n + BallsInDraw), true, ctx);
        if (PollStop()) break;
    }
}

bool TScenarioRunner::AddScenarioStake(const std::vector<uint8_t>& numbers, bool bulk,
                                       TLineContext& ctx) {
    TStakeRecord r = MakeEmptyStake(skScenario);
    r.Draw = ws_.NextDrawNo();
    // Sample records how many combinations were left, clamped to fit in 32 bits.
    r.Sample = static_cast<int32_t>(std::min<int64_t>(ws_.CombsCount(), INT32_MAX));
    // At most MaxStakeNumbers numbers are stored, although the logged text lists them all.
    r.Numbers.Count = static_cast<int32_t>(std::min<size_t>(numbers.size(), MaxStakeNumbers));
    for (int i = 0; i < r.Numbers.Count; ++i)
        r.Numbers.Numbers[i] = numbers[static_cast<size_t>(i)];
    r.Profit = StakeCost(ws_.Config(), r.Numbers.Count, -1);
    const std::string note = FormatStakeNote(ctx.LineNo, ctx.SetNo, ctx.Comment, ctx.Description);
    SetStakeComment(r, note);
    const std::string text = NumbersText(numbers);
    bool added = false;
    // With NewOnly set, a stake already recorded for the same draw and numbers is logged and
    // skipped rather than added again.
    if (ctx.NewOnly && ws_.FindStake(r.Draw, r.Numbers)) {
        log_.Write(fmt::format(
            "{{-}} Ставка на тираж {} не добавлена, так как уже имеется в списке ставок: [{}]",
            r.Draw, text));
    } else if (ws_.CreateStakes(r, 1, bulk)) {
        log_.Write(
            fmt::format("{{+}} Ставка на тираж {} добавлена в список ставок: [{}]", r.Draw, text));
        ++state_.StakesMade;
        madeStakes_.push_back(
            {r.Draw, std::vector<int>(numbers.begin(), numbers.end()), StakeComment(r)});
        added = true;
    } else {
        // The stake could not be written (its message is shown): the run
        // winds down rather than failing once per stake.
        state_.StopRequested = true;
        writeFailed_ = true;
    }
    const int64_t now = NowMs();
    // Non-bulk stakes always refresh the display. Bulk stakes refresh it at most about once every
    // 101 ms, so that long runs of stakes do not redraw on each one.
    if (!bulk || now - ctx.LastRefreshMs >= 101) {
        ctx.LastRefreshMs = now;
        Show();
    }
    return added;
}

}  // namespace tessara
