// Equality (bit for bit for floats) and printing of the host's pixels, so
// that gtest finds them by argument lookup in the global namespace.
#pragma once
#include <cstring>
#include <ostream>

#include "sdk/pf_world.h"

inline bool operator==(const PF_Pixel& a, const PF_Pixel& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool operator==(const PF_Pixel16& a, const PF_Pixel16& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool operator==(const PF_PixelFloat& a, const PF_PixelFloat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline void PrintTo(const PF_Pixel& p, std::ostream* os) {
    *os << "{" << int(p.alpha) << "," << int(p.red) << "," << int(p.green) << "," << int(p.blue) << "}";
}
inline void PrintTo(const PF_Pixel16& p, std::ostream* os) {
    *os << "{" << p.alpha << "," << p.red << "," << p.green << "," << p.blue << "}";
}
inline void PrintTo(const PF_PixelFloat& p, std::ostream* os) {
    *os << "{" << p.alpha << "," << p.red << "," << p.green << "," << p.blue << "}";
}
