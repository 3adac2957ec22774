#include "online/wheel_make.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>

#include "base/thread_pool.h"
#include "model/error.h"

namespace tessara {

namespace {

using TLines = std::vector<std::array<int, 6>>;

constexpr int kLine = 6;

uint64_t Binomial(int n, int k) {
    if (k < 0 || k > n) return 0;
    uint64_t r = 1;
    for (int i = 1; i <= k; ++i)
        r = r * static_cast<uint64_t>(n - k + i) / static_cast<uint64_t>(i);
    return r;
}

uint64_t Bit(int p) { return uint64_t{1} << p; }

int Lowest(uint64_t mask) { return std::countr_zero(mask); }

// The p-th set bit of mask (p from 0).
int NthBit(uint64_t mask, int p) {
    for (; p > 0; --p) mask &= mask - 1;
    return Lowest(mask);
}

std::array<int, 6> MaskLine(uint64_t mask) {
    std::array<int, 6> line{};
    for (size_t i = 0; i < line.size(); ++i) {
        line[i] = Lowest(mask) + 1;
        mask &= mask - 1;
    }
    return line;
}

TLines MaskLines(const std::vector<uint64_t>& masks) {
    TLines lines;
    lines.reserve(masks.size());
    for (const uint64_t m : masks) lines.push_back(MaskLine(m));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// All k-subsets of pool as masks (into out, cleared first).
void Subsets(uint64_t pool, int k, std::vector<uint64_t>& out) {
    out.clear();
    int points[64];
    int n = 0;
    for (uint64_t m = pool; m; m &= m - 1) points[n++] = Lowest(m);
    if (k < 0 || k > n) return;
    if (k == 0) {
        out.push_back(0);
        return;
    }
    int idx[kLine + 1];
    for (int i = 0; i < k; ++i) idx[i] = i;
    for (;;) {
        uint64_t s = 0;
        for (int i = 0; i < k; ++i) s |= Bit(points[idx[i]]);
        out.push_back(s);
        int i = k - 1;
        while (i >= 0 && idx[i] == n - k + i) --i;
        if (i < 0) break;
        ++idx[i];
        for (int j = i + 1; j < k; ++j) idx[j] = idx[j - 1] + 1;
    }
}

// The m-subsets of the v numbers, ranked in colex order.
struct TProblem {
    int v = 0, m = 0, t = 0;
    uint32_t count = 0;
    uint64_t all = 0;
    std::array<std::array<uint32_t, kLine + 1>, 64> binom{};

    TProblem(int v_, int m_, int t_) : v(v_), m(m_), t(t_) {
        for (int n = 0; n < 64; ++n)
            for (int k = 0; k <= kLine; ++k)
                binom[static_cast<size_t>(n)][static_cast<size_t>(k)] =
                    static_cast<uint32_t>(Binomial(n, k));
        count = static_cast<uint32_t>(Binomial(v, m));
        all = v >= 64 ? ~uint64_t{0} : Bit(v) - 1;
    }
    uint32_t Rank(uint64_t mask) const {
        uint32_t r = 0;
        size_t i = 1;
        for (; mask; mask &= mask - 1) r += binom[static_cast<size_t>(Lowest(mask))][i++];
        return r;
    }
    uint64_t Unrank(uint32_t r) const {
        uint64_t mask = 0;
        int p = v - 1;
        for (int i = m; i >= 1; --i) {
            while (binom[static_cast<size_t>(p)][static_cast<size_t>(i)] > r) --p;
            r -= binom[static_cast<size_t>(p)][static_cast<size_t>(i)];
            mask |= Bit(p);
            --p;
        }
        return mask;
    }
};

// Cover counts of every m-subset (how many lines hold t or more of it) and
// the set of those no line covers, kept up to date line by line.
class TCover {
  public:
    explicit TCover(const TProblem& p) : p_(p), count_(p.count, 0), where_(p.count, kNone) {
        uncovered_.reserve(p.count);
        for (uint32_t r = 0; r < p.count; ++r) Uncover(r);
    }

    const TProblem& Problem() const { return p_; }
    size_t Uncovered() const { return uncovered_.size(); }
    uint32_t UncoveredAt(size_t i) const { return uncovered_[i]; }
    uint16_t Count(uint32_t r) const { return count_[r]; }

    // Every m-subset that line covers, by rank (k = common points).
    template <class F>
    void ForCovered(uint64_t line, F&& f) {
        for (int k = p_.t; k <= std::min(p_.m, kLine); ++k) {
            Subsets(line, k, inner_);
            Subsets(p_.all & ~line, p_.m - k, outer_);
            for (const uint64_t a : inner_)
                for (const uint64_t b : outer_) f(p_.Rank(a | b));
        }
    }
    // Every subset uncovered again, then the lines added.
    void Reset(const std::vector<uint64_t>& lines) {
        std::fill(count_.begin(), count_.end(), 0);
        uncovered_.clear();
        for (uint32_t r = 0; r < p_.count; ++r) Uncover(r);
        for (const uint64_t l : lines) AddLine(l);
    }
    void AddLine(uint64_t line) {
        ForCovered(line, [&](uint32_t r) { Inc(r); });
    }
    void RemoveLine(uint64_t line) {
        ForCovered(line, [&](uint32_t r) { Dec(r); });
    }
    // How many uncovered subsets the line would cover.
    uint64_t Gain(uint64_t line) {
        uint64_t g = 0;
        ForCovered(line, [&](uint32_t r) { g += count_[r] == 0; });
        return g;
    }
    void Inc(uint32_t r) {
        if (count_[r]++ == 0) Cover(r);
    }
    void Dec(uint32_t r) {
        if (--count_[r] == 0) Uncover(r);
    }

  private:
    static constexpr uint32_t kNone = ~uint32_t{0};
    void Uncover(uint32_t r) {
        where_[r] = static_cast<uint32_t>(uncovered_.size());
        uncovered_.push_back(r);
    }
    void Cover(uint32_t r) {
        const uint32_t at = where_[r];
        const uint32_t last = uncovered_.back();
        uncovered_[at] = last;
        where_[last] = at;
        uncovered_.pop_back();
        where_[r] = kNone;
    }

    const TProblem& p_;
    std::vector<uint16_t> count_;
    std::vector<uint32_t> where_;
    std::vector<uint32_t> uncovered_;
    std::vector<uint64_t> inner_, outer_;
};

// The greedy: while a subset is uncovered, take the first one (by rank) and
// add the line through its first t numbers that covers most of what is
// still uncovered, among all such lines or a fixed sample of them when they
// are too many to score.
std::vector<uint64_t> Greedy(const TProblem& p, const std::atomic<bool>* stop) {
    TCover cover(p);
    std::vector<uint64_t> lines;
    std::mt19937_64 rng(0x5eed);
    std::vector<uint64_t> rest;
    // Cost of scoring one line, to keep a step near a few million visits.
    uint64_t score = 0;
    for (int k = p.t; k <= std::min(p.m, kLine); ++k)
        score += Binomial(kLine, k) * Binomial(p.v - kLine, p.m - k);
    const uint64_t budget = std::clamp<uint64_t>(4'000'000 / std::max<uint64_t>(score, 1), 4, 1000);
    uint32_t first = 0;
    while (cover.Uncovered() > 0) {
        if (stop && stop->load(std::memory_order_relaxed)) return {};
        if (static_cast<int>(lines.size()) >= WheelMaxLines)
            throw Error(fmt::format("Система получается длиннее {} строк", WheelMaxLines));
        while (cover.Count(first) > 0) ++first;
        const uint64_t s = p.Unrank(first);
        uint64_t base = 0;
        {
            uint64_t m = s;
            for (int i = 0; i < p.t; ++i, m &= m - 1) base |= m & (~m + 1);
        }
        // Lines through base: its t numbers and 6 - t of the others; when
        // the base is short of 6 and the others fewer, every other number.
        const int need = std::min(kLine - p.t, p.v - p.t);
        Subsets(p.all & ~base, need, rest);
        uint64_t bestLine = 0, bestGain = 0;
        auto consider = [&](uint64_t line) {
            const uint64_t g = cover.Gain(line);
            if (g > bestGain) {
                bestGain = g;
                bestLine = line;
            }
        };
        if (rest.size() <= budget) {
            for (const uint64_t r : rest) consider(base | r);
        } else {
            for (uint64_t i = 0; i < budget; ++i) consider(base | rest[rng() % rest.size()]);
        }
        lines.push_back(bestLine);
        cover.AddLine(bestLine);
    }
    return lines;
}

// One annealer: a fixed number of lines, the cost the count of uncovered
// subsets; a move swaps one number of one line for another.
class TAnnealer {
  public:
    TAnnealer(const TProblem& p, const std::vector<uint64_t>& start, uint64_t seed)
        : p_(p), cover_(p), lines_(start), rng_(seed) {
        for (const uint64_t l : lines_) cover_.AddLine(l);
    }

    // Runs until the stop flag, the move budget or the patience ends it, or
    // the lower bound is reached. best holds the smallest wheel found.
    void Run(uint64_t iterations, uint64_t patience, int lowerBound, const std::atomic<bool>& stop,
             std::atomic<int>& reached) {
        best_ = lines_;
        reached.store(static_cast<int>(best_.size()), std::memory_order_relaxed);
        const int floor = std::max(lowerBound, 1);
        if (static_cast<int>(lines_.size()) <= floor) return;
        // Far above the best size one line at a time takes long: a step of a
        // fortieth of the lines at first, halved whenever it fails.
        int step = std::max(1, static_cast<int>(lines_.size()) / 40);
        auto drop = [&] {
            const int k = std::min(step, static_cast<int>(lines_.size()) - floor);
            for (int i = 0; i < k; ++i) DropLine();
        };
        drop();
        const uint64_t cycle = std::clamp<uint64_t>(patience / 6, 5000, 2'000'000);
        double temperature = kHot;
        uint64_t moves = 0, stale = 0;
        std::vector<uint64_t> inner, outer;
        std::vector<uint32_t> lost, gained;
        std::vector<size_t> candidates;
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (;;) {
            if (cover_.Uncovered() == 0) {
                best_ = lines_;
                reached.store(static_cast<int>(best_.size()), std::memory_order_relaxed);
                if (static_cast<int>(lines_.size()) <= floor) return;
                drop();
                stale = 0;
                continue;
            }
            if (iterations && moves >= iterations) return;
            if (step > 1 && stale >= patience / 4) {
                // Back to the best wheel and a smaller step.
                step = std::max(1, step / 2);
                lines_ = best_;
                cover_.Reset(lines_);
                drop();
                stale = 0;
                continue;
            }
            if (stale >= patience) return;
            if ((moves & 255) == 0 && stop.load(std::memory_order_relaxed)) return;
            ++moves;
            // Cooling from kHot to kCold over a cycle, then again from hot.
            if ((stale & 63) == 0) {
                const double phase =
                    static_cast<double>(stale % cycle) / static_cast<double>(cycle);
                temperature = kHot * std::pow(kCold / kHot, phase);
            }
            ++stale;

            // An uncovered subset and a line that comes closest to it.
            const uint64_t s = p_.Unrank(cover_.UncoveredAt(rng_() % cover_.Uncovered()));
            int most = -1;
            candidates.clear();
            for (size_t i = 0; i < lines_.size(); ++i) {
                const int c = std::popcount(lines_[i] & s);
                if (c > most) {
                    most = c;
                    candidates.clear();
                }
                if (c == most) candidates.push_back(i);
            }
            const size_t li = candidates[rng_() % candidates.size()];
            const uint64_t line = lines_[li];
            const uint64_t outs = line & ~s, ins = s & ~line;
            const int x =
                NthBit(outs, static_cast<int>(rng_() % static_cast<uint64_t>(std::popcount(outs))));
            const int y =
                NthBit(ins, static_cast<int>(rng_() % static_cast<uint64_t>(std::popcount(ins))));

            // Only subsets meeting the line in exactly t numbers, x or y among
            // them, change: those with x lose it, those with y gain it.
            Subsets(line & ~Bit(x), p_.t - 1, inner);
            Subsets(p_.all & ~line & ~Bit(y), p_.m - p_.t, outer);
            lost.clear();
            gained.clear();
            int64_t delta = 0;
            for (const uint64_t a : inner)
                for (const uint64_t b : outer) {
                    const uint32_t rl = p_.Rank(a | b | Bit(x));
                    const uint32_t rg = p_.Rank(a | b | Bit(y));
                    delta += cover_.Count(rl) == 1;
                    delta -= cover_.Count(rg) == 0;
                    lost.push_back(rl);
                    gained.push_back(rg);
                }
            if (delta > 0 && unit(rng_) >= std::exp(-static_cast<double>(delta) / temperature))
                continue;
            for (const uint32_t r : gained) cover_.Inc(r);
            for (const uint32_t r : lost) cover_.Dec(r);
            lines_[li] = (line & ~Bit(x)) | Bit(y);
        }
    }

    const std::vector<uint64_t>& Best() const { return best_; }

  private:
    // A move worse by one is taken half the time when hot, almost never when cold.
    static constexpr double kHot = 0.5;
    static constexpr double kCold = 0.05;

    void DropLine() {
        // The line that alone covers the fewest subsets leaves the least to mend.
        size_t i = 0;
        uint64_t fewest = UINT64_MAX;
        for (size_t k = 0; k < lines_.size(); ++k) {
            uint64_t alone = 0;
            cover_.ForCovered(lines_[k], [&](uint32_t r) { alone += cover_.Count(r) == 1; });
            if (alone < fewest || (alone == fewest && rng_() % 2)) {
                fewest = alone;
                i = k;
            }
        }
        cover_.RemoveLine(lines_[i]);
        lines_[i] = lines_.back();
        lines_.pop_back();
    }

    const TProblem& p_;
    TCover cover_;
    std::vector<uint64_t> lines_;
    std::vector<uint64_t> best_;
    std::mt19937_64 rng_;
};

uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

void CheckKept(const TWheel& w) {
    if (w.Check.Guarantee(w.If) < w.Guarantee)
        throw Error(fmt::format("Проверка системы не подтвердила гарантию «{}»",
                                GuaranteeText(w.Guarantee, w.If)));
}

// GF(q) arithmetic for a prime q.
int Mod(int a, int q) { return ((a % q) + q) % q; }

}  // namespace

std::string GuaranteeText(int t, int m) { return fmt::format("{} если {}", t, m); }

void CheckWheelRequest(int v, int m, int t, const TWheelLimits& limits) {
    if (v < WheelMinNumbers || v > WheelMaxNumbers)
        throw Error(fmt::format("Количество чисел системы должно быть от {} до {}, а указано {}",
                                WheelMinNumbers, WheelMaxNumbers, v));
    if (t < 1 || t > kLine || m < 1 || m > kLine)
        throw Error(fmt::format("Гарантия «{}» невозможна: оба числа должны быть от 1 до 6",
                                GuaranteeText(t, m)));
    if (t > m)
        throw Error(fmt::format(
            "Гарантия «{}» невозможна: совпасть не может больше чисел ({}), чем угадано ({})",
            GuaranteeText(t, m), t, m));
    if (m > v)
        throw Error(fmt::format("Гарантия «{}» невозможна: угадать {} чисел из {} нельзя",
                                GuaranteeText(t, m), m, v));
    if (!(limits.Seconds >= 0) || limits.Seconds > WheelMaxSeconds)
        throw Error(fmt::format("Недопустимое время поиска: {} с (допустимо от 0 до {})",
                                limits.Seconds, static_cast<int>(WheelMaxSeconds)));
    if (limits.Seconds == 0 && limits.Iterations == 0 && limits.Patience == 0 && !limits.Stop)
        throw Error("Время поиска должно быть больше нуля");
    if (limits.Threads > WheelMaxThreads)
        throw Error(fmt::format("Недопустимое число потоков поиска: {} (допустимо до {})",
                                limits.Threads, WheelMaxThreads));
    if (m == t && SchoenheimBound(v, t) > WheelMaxLines)
        throw Error(fmt::format(
            "Система «{}» на {} чисел содержит не меньше {} строк, больше допустимых {}",
            GuaranteeText(t, m), v, SchoenheimBound(v, t), WheelMaxLines));
}

int SchoenheimBound(int v, int t) {
    // L(v, k, t) = ceil(v / k * L(v - 1, k - 1, t - 1)), L(., ., 0) = 1.
    uint64_t bound = 1;
    for (int i = t - 1; i >= 0; --i) {
        const uint64_t n = static_cast<uint64_t>(v - i), k = static_cast<uint64_t>(kLine - i);
        bound = (n * bound + k - 1) / k;
    }
    return static_cast<int>(std::min<uint64_t>(bound, std::numeric_limits<int>::max()));
}

std::vector<std::array<int, 6>> ProjectivePlane5() {
    // Points and lines of PG(2,5): the nonzero vectors of GF(5)^3 up to a
    // factor, written with the first nonzero coordinate 1; a line is the
    // set of points orthogonal to one such vector.
    constexpr int q = 5;
    std::vector<std::array<int, 3>> points;
    for (int a = 0; a < q; ++a)
        for (int b = 0; b < q; ++b)
            for (int c = 0; c < q; ++c) {
                const int lead = a ? a : (b ? b : c);
                if (lead == 1) points.push_back({a, b, c});
            }
    TLines lines;
    for (const auto& u : points) {
        std::array<int, 6> line{};
        size_t k = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const auto& x = points[i];
            if (Mod(u[0] * x[0] + u[1] * x[1] + u[2] * x[2], q) == 0 && k < line.size())
                line[k++] = static_cast<int>(i) + 1;
        }
        if (k == line.size()) lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::array<int, 6>> SteinerS5612() {
    // The extended ternary Golay code: the quadratic-residue code of length
    // 11 over GF(3) (generator x^5 + x^4 - x^3 + x^2 - 1) with a parity
    // position; the supports of its words of weight 6 are the 132 blocks.
    constexpr int q = 3, n = 11;
    const std::array<int, 6> g = {Mod(-1, q), 0, 1, Mod(-1, q), 1, 1};  // x^0 .. x^5
    std::vector<uint64_t> supports;
    for (int msg = 0; msg < 729; ++msg) {
        std::array<int, 12> word{};
        int code = msg;
        for (int i = 0; i < 6; ++i, code /= q) {
            const int c = code % q;
            for (int j = 0; j < 6; ++j)
                word[static_cast<size_t>((i + j) % n)] += c * g[static_cast<size_t>(j)];
        }
        int sum = 0;
        for (int i = 0; i < n; ++i) {
            word[static_cast<size_t>(i)] = Mod(word[static_cast<size_t>(i)], q);
            sum += word[static_cast<size_t>(i)];
        }
        word[11] = Mod(-sum, q);
        uint64_t support = 0;
        for (int i = 0; i < 12; ++i)
            if (word[static_cast<size_t>(i)]) support |= Bit(i);
        if (std::popcount(support) == kLine) supports.push_back(support);
    }
    std::sort(supports.begin(), supports.end());
    supports.erase(std::unique(supports.begin(), supports.end()), supports.end());
    return MaskLines(supports);
}

std::vector<std::array<int, 6>> SteinerS3622() {
    // The extended binary Golay code (the cyclic code of length 23 with
    // generator x^11 + x^10 + x^6 + x^5 + x^4 + x^2 + 1, and a parity bit):
    // its 759 octads form S(5,8,24); those through positions 23 and 24,
    // without them, are the 77 blocks of S(3,6,22).
    constexpr uint32_t g =
        (1u << 11) | (1u << 10) | (1u << 6) | (1u << 5) | (1u << 4) | (1u << 2) | 1u;
    std::vector<uint64_t> blocks;
    for (uint32_t msg = 0; msg < 4096; ++msg) {
        uint32_t word = 0;
        for (int i = 0; i < 12; ++i)
            if (msg >> i & 1) word ^= g << i;
        if (std::popcount(word) % 2) word |= 1u << 23;
        const uint32_t ends = (1u << 22) | (1u << 23);
        if (std::popcount(word) == 8 && (word & ends) == ends) blocks.push_back(word & ~ends);
    }
    return MaskLines(blocks);
}

std::vector<std::array<int, 6>> ConstructedWheel(int v, int m, int t) {
    if (v == 31 && m == 2 && t == 2) return ProjectivePlane5();
    if (v == 12 && m == 5 && t == 5) return SteinerS5612();
    if (v == 22 && m == 3 && t == 3) return SteinerS3622();
    return {};
}

std::vector<std::array<int, 6>> GreedyWheel(int v, int m, int t) {
    CheckWheelRequest(v, m, t, TWheelLimits{});
    const TProblem p(v, m, t);
    return MaskLines(Greedy(p, nullptr));
}

TWheel GenerateWheel(int v, int m, int t, const TWheelLimits& limits) {
    CheckWheelRequest(v, m, t, limits);
    TWheel w;
    w.Numbers = v;
    w.Guarantee = t;
    w.If = m;
    w.LowerBound = m == t ? SchoenheimBound(v, t) : 0;
    const unsigned threads =
        limits.Threads ? limits.Threads : std::max(1u, std::thread::hardware_concurrency());

    w.Lines = ConstructedWheel(v, m, t);
    if (!w.Lines.empty()) {
        w.Construction = true;
        if (limits.Progress) limits.Progress(static_cast<int>(w.Lines.size()));
        w.Check = CheckWheel(w.Lines, v, threads);
        CheckKept(w);
        return w;
    }

    const TProblem p(v, m, t);
    std::atomic<bool> stop{false};
    const auto started = std::chrono::steady_clock::now();
    auto outOfTime = [&] {
        if (limits.Stop && limits.Stop->load()) return true;
        if (limits.Seconds <= 0) return false;
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
        return spent.count() >= limits.Seconds;
    };

    // The greedy runs on its own thread so that time and the stop flag reach it.
    std::vector<uint64_t> greedy;
    std::exception_ptr failure;
    {
        TThreadPool::TBatch worker = TThreadPool::Shared().Start(1, [&](int) {
            try {
                greedy = Greedy(p, &stop);
            } catch (...) {
                failure = std::current_exception();
            }
        });
        while (!worker.Done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (outOfTime()) stop = true;
        }
        worker.Wait();
    }
    if (failure) std::rethrow_exception(failure);
    if (greedy.empty()) throw Error("Поиск остановлен раньше, чем найдена первая система");
    w.GreedyLines = static_cast<int>(greedy.size());
    if (limits.Progress) limits.Progress(w.GreedyLines);

    const uint64_t subsetsPerMove =
        std::max<uint64_t>(1, Binomial(kLine - 1, t - 1) * Binomial(v - kLine - 1, m - t));
    // Enough moves at one size to have tried each line against most of what
    // it could cover, within reason.
    const uint64_t patience =
        limits.Patience ? limits.Patience
                        : std::clamp<uint64_t>(200'000'000 / subsetsPerMove, 200'000, 20'000'000);
    std::vector<std::unique_ptr<TAnnealer>> annealers;
    std::vector<std::atomic<int>> reached(threads);
    for (unsigned i = 0; i < threads; ++i) {
        annealers.push_back(
            std::make_unique<TAnnealer>(p, greedy, Mix(limits.Seed * 1000003u + i)));
        reached[i] = w.GreedyLines;
    }
    TThreadPool::TBatch pool = TThreadPool::Shared().Start(static_cast<int>(threads), [&](int i) {
        const auto k = static_cast<size_t>(i);
        annealers[k]->Run(limits.Iterations, patience, w.LowerBound, stop, reached[k]);
    });
    int shown = w.GreedyLines;
    while (!pool.Done()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (outOfTime()) stop = true;
        int best = w.GreedyLines;
        for (auto& r : reached) best = std::min(best, r.load());
        if (best != shown && limits.Progress) limits.Progress(best);
        shown = best;
    }
    pool.Wait();

    size_t pick = 0;
    for (size_t i = 1; i < annealers.size(); ++i)
        if (annealers[i]->Best().size() < annealers[pick]->Best().size()) pick = i;
    w.Lines = MaskLines(annealers[pick]->Best());
    if (limits.Progress && static_cast<int>(w.Lines.size()) != shown)
        limits.Progress(static_cast<int>(w.Lines.size()));
    w.Check = CheckWheel(w.Lines, v, threads);
    CheckKept(w);
    return w;
}

std::string WheelText(const std::vector<std::array<int, 6>>& lines) {
    std::string text;
    text.reserve(lines.size() * 19);
    for (const auto& line : lines)
        text += fmt::format("{:02d} {:02d} {:02d} {:02d} {:02d} {:02d}\r\n", line[0], line[1],
                            line[2], line[3], line[4], line[5]);
    return text;
}

}  // namespace tessara
