#pragma once

#include <cstddef>
#include <cstdint>

namespace tessara::luck {

// The hot loops of the luck test, built for the processor at hand where the
// compiler can pick a variant with a popcount instruction.

// For one stake against the random draws of n simulations: adds the prize of
// its matches to each simulation's sum and counts it when it matched three
// or more.
void AddStakeToSims(const uint64_t* draws, size_t n, uint64_t mask, const int64_t* prize,
                    int64_t* sums, int32_t* hits);

// The same for four stakes at once: one pass over the simulations.
void AddFourStakesToSims(const uint64_t* draws, size_t n, const uint64_t* masks,
                         const int64_t* prize, int64_t* sums, int32_t* hits);

// The overlaps of every pair of stakes on one draw, counted by the numbers of
// the two stakes and their common numbers: hist[k1][k2][common] with
// k1 <= k2 (counts of numbers 0..12).
void CountPairOverlaps(const uint64_t* masks, size_t n, int64_t (*hist)[13][13]);

}  // namespace tessara::luck
