// Arrangements of flags around a cell, as constants the passes test and the
// quiet-cell test (engine/quiet_cells.h) derives its word masks from: cell
// offsets, single flag tests, and the patterns built of them. Each test is
// expanded in place (the patterns are template arguments), so it costs one
// map byte and one bit.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/flag_reads.h"

namespace lunsen {

// A cell offset: columns right, rows down.
struct Offset {
    int8_t dx, dy;
};

struct FlagAt {
    int8_t dx, dy;
    uint8_t flag;
};

// Flags that must be set, then flags that must be clear.
struct CornerPattern {
    std::array<FlagAt, 7> set;
    int8_t setCount;
    std::array<FlagAt, 3> clear;
    int8_t targetDx, targetDy;
};

// A test whose flag must be set or clear; patterns of these interleave
// set and clear tests, in the order tested.
struct FlagTest {
    int8_t dx, dy;
    uint8_t flag;
    bool set;  // the flag must be set (else clear)
};
struct OrderedPattern {
    std::array<FlagTest, 6> tests;
    int8_t count;
    int8_t targetDx, targetDy;
};

// One flag of a pattern (rows two and three above may lie above the map:
// At reads those as clear).
template <FlagAt T, class F>
bool Test(const F& f, int32_t x, int32_t y) {
    return At<T.dx, T.dy>(f, x, y, T.flag);
}
template <FlagTest T, class F>
bool Passes(const F& f, int32_t x, int32_t y) {
    return At<T.dx, T.dy>(f, x, y, T.flag) == T.set;
}

// The pattern's tests in order; the first that fails ends them.
template <CornerPattern P, class F, size_t... S, size_t... C>
bool Matches(const F& f, int32_t x, int32_t y, std::index_sequence<S...>, std::index_sequence<C...>) {
    return (Test<P.set[S]>(f, x, y) && ...) && (!Test<P.clear[C]>(f, x, y) && ...);
}
template <OrderedPattern P, class F, size_t... T>
bool Matches(const F& f, int32_t x, int32_t y, std::index_sequence<T...>) {
    return (Passes<P.tests[T]>(f, x, y) && ...);
}

// Every test of a list (a std::array of FlagTest), in order.
template <auto kTests, class F, size_t... T>
bool AllPass(const F& f, int32_t x, int32_t y, std::index_sequence<T...>) {
    return (Passes<kTests[T]>(f, x, y) && ...);
}
template <auto kTests, class F>
bool AllPass(const F& f, int32_t x, int32_t y) {
    return AllPass<kTests>(f, x, y, std::make_index_sequence<kTests.size()>());
}

}  // namespace lunsen
