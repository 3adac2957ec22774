#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "online/wheel_check.h"

namespace tessara {

// How long the search for a system may go on.
//
// Every worker follows its own fixed course (its seed is derived from Seed
// and its index) and the smallest wheel wins, the lower index on a tie, so a
// run cut only by Iterations or Patience repeats exactly for the same seed.
// Seconds and Stop cut the courses wherever they happen to be: a run limited
// by time may end with another wheel.
struct TWheelLimits {
    double Seconds = 60;      // 0: no time limit (Iterations or Patience end the run)
    uint64_t Iterations = 0;  // moves of each worker over the whole run; 0: no limit
    uint64_t Patience =
        0;  // moves at one size without success before a worker gives up; 0: by the problem
    unsigned Threads = 2;  // 0: every core
    uint64_t Seed = 1;
    const std::atomic<bool>* Stop = nullptr;
    // The best size so far, called on the calling thread (about ten times a second).
    std::function<void(int)> Progress;
};

// A made system: lines of six 1-based positions, ascending, over Numbers
// positions, that keep "Guarantee if If" (checked).
struct TWheel {
    int Numbers = 0;
    int Guarantee = 0;  // t
    int If = 0;         // m
    std::vector<std::array<int, 6>> Lines;
    bool Construction = false;  // built by a known construction, not searched
    int GreedyLines = 0;        // the size of the greedy start (0 for a construction)
    int LowerBound = 0;         // a proven lower bound of the size (0: none known here)
    TWheelCheck Check;
};

inline constexpr const char* MsgWheelMakeFailed = "Ошибка создания системы!\r\r";

inline constexpr int WheelMinNumbers = 7;
inline constexpr int WheelMaxNumbers = 42;
// Larger systems are no sensible stake and would not fit the search's counters.
inline constexpr int WheelMaxLines = 20000;
inline constexpr double WheelMaxSeconds = 24 * 3600;
inline constexpr unsigned WheelMaxThreads = 64;

// Refuses what no search should start on: numbers outside 7..42, t or m
// outside 1..6, t > m, m > v, limits that are negative, endless or absurd.
// Throws Error with the reason in Russian.
void CheckWheelRequest(int v, int m, int t, const TWheelLimits& limits);

// A system over v numbers keeping "t if m": whenever m of the drawn numbers
// are among the v, some line holds at least t of them. A known construction
// where there is one (the projective plane of order 5 for "2 if 2" on 31,
// the Steiner systems S(5,6,12) and S(3,6,22)), otherwise a greedy start
// improved by annealing. The result is checked by CheckWheel; throws Error on
// bad input or when the limits end the run before any wheel was found.
TWheel GenerateWheel(int v, int m, int t, const TWheelLimits& limits);

// The plain greedy wheel alone (the start of the search), for comparison.
std::vector<std::array<int, 6>> GreedyWheel(int v, int m, int t);

// The known constructions; empty where none is known for (v, m, t).
std::vector<std::array<int, 6>> ConstructedWheel(int v, int m, int t);
std::vector<std::array<int, 6>> ProjectivePlane5();  // 31 lines on 31
std::vector<std::array<int, 6>> SteinerS5612();      // 132 lines on 12
std::vector<std::array<int, 6>> SteinerS3622();      // 77 lines on 22

// The Schönheim bound of covering every t-subset of v by lines of six.
int SchoenheimBound(int v, int t);

// The system's text: one line per combination, positions in two digits
// joined by single spaces, each line ended by CR LF.
std::string WheelText(const std::vector<std::array<int, 6>>& lines);

// "3 если 6".
std::string GuaranteeText(int t, int m);

}  // namespace tessara
