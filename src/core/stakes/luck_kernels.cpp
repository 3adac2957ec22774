/*
 * The inner loops of the luck test. The match count of a stake in a simulation is the popcount of
 * the draw mask ANDed with the stake mask, and the prize table is indexed by that count. Pair
 * overlaps are tallied by size and common numbers for the covariance sum. On GCC for x86-64 every
 * function is built twice, and the loader picks the popcount variant when the processor supports
 * it.
 */
#include "stakes/luck_kernels.h"

// The default x86-64 target has no popcount instruction; a second variant
// with it is chosen at load time where the processor has one.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define TESSARA_POPCNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define TESSARA_POPCNT_CLONES
#endif

namespace tessara::luck {

TESSARA_POPCNT_CLONES
void AddStakeToSims(const uint64_t* draws, size_t n, uint64_t mask, const int64_t* prize,
                    int64_t* sums, int32_t* hits) {
    for (size_t i = 0; i < n; ++i) {
        const int m = __builtin_popcountll(draws[i] & mask);
        sums[i] += prize[m];
        // The hit threshold is written as a literal 3 here, not taken from LuckHitMatches, so the
        // two must be changed together.
        hits[i] += m >= 3 ? 1 : 0;
    }
}

TESSARA_POPCNT_CLONES
void AddFourStakesToSims(const uint64_t* draws, size_t n, const uint64_t* masks,
                         const int64_t* prize, int64_t* sums, int32_t* hits) {
    // The masks are held in locals, so each draw is loaded once for four popcounts.
    const uint64_t a = masks[0], b = masks[1], c = masks[2], d = masks[3];
    for (size_t i = 0; i < n; ++i) {
        const uint64_t x = draws[i];
        const int ma = __builtin_popcountll(x & a), mb = __builtin_popcountll(x & b);
        const int mc = __builtin_popcountll(x & c), md = __builtin_popcountll(x & d);
        sums[i] += prize[ma] + prize[mb] + prize[mc] + prize[md];
        hits[i] += (ma >= 3 ? 1 : 0) + (mb >= 3 ? 1 : 0) + (mc >= 3 ? 1 : 0) + (md >= 3 ? 1 : 0);
    }
}

TESSARA_POPCNT_CLONES
void CountPairOverlaps(const uint64_t* masks, size_t n, int64_t (*hist)[13][13]) {
    for (size_t i = 0; i < n; ++i) {
        const uint64_t a = masks[i];
        const int ka = __builtin_popcountll(a);
        for (size_t j = i + 1; j < n; ++j) {
            const uint64_t b = masks[j];
            const int kb = __builtin_popcountll(b);
            const int common = __builtin_popcountll(a & b);
            // The smaller size comes first, so the pairs (6,8) and (8,6) fall in one cell. Indices
            // go up to 12 only: masks must hold twelve numbers or fewer, and the caller provides a
            // zeroed table.
            if (ka <= kb)
                ++hist[ka][kb][common];
            else
                ++hist[kb][ka][common];
        }
    }
}

}  // namespace tessara::luck
