// Straight and premultiplied colour, for front ends whose frames or files
// hold premultiplied colour (EXR, OpenFX hosts that say so, the Toonz
// hosts): the engine works on straight colour, so such frames are divided
// by alpha before it and multiplied after. Pixels here have alpha last
// (red, green, blue, alpha or blue, green, red, alpha: the colour channels
// are treated alike). Integer samples round to nearest and clamp; a pixel of
// alpha 0 or full alpha is left as it is by the division.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace lunsen::effect {

// Full alpha of each sample type as the front ends hold them.
template <class T>
struct SampleRange;
template <>
struct SampleRange<uint8_t> {
    static constexpr uint32_t kMax = 255;
};
template <>
struct SampleRange<uint16_t> {
    static constexpr uint32_t kMax = 65535;
};

// Multiplies the colour of `pixels` four-sample pixels by their alpha.
template <class T>
void Premultiply(T* samples, size_t pixels) {
    constexpr uint32_t kMax = SampleRange<T>::kMax;
    for (size_t i = 0; i < pixels * 4; i += 4) {
        const uint32_t a = samples[i + 3];
        for (size_t c = 0; c < 3; ++c) samples[i + c] = static_cast<T>((samples[i + c] * a + kMax / 2) / kMax);
    }
}
inline void Premultiply(float* samples, size_t pixels) {
    for (size_t i = 0; i < pixels * 4; i += 4)
        for (size_t c = 0; c < 3; ++c) samples[i + c] *= samples[i + 3];
}

// Divides the colour of `pixels` four-sample pixels by their alpha.
template <class T>
void Unpremultiply(T* samples, size_t pixels) {
    constexpr uint32_t kMax = SampleRange<T>::kMax;
    for (size_t i = 0; i < pixels * 4; i += 4) {
        const uint32_t a = samples[i + 3];
        if (a == 0 || a == kMax) continue;
        for (size_t c = 0; c < 3; ++c) {
            const uint32_t v = (samples[i + c] * kMax + a / 2) / a;
            samples[i + c] = static_cast<T>(std::min(v, kMax));
        }
    }
}
inline void Unpremultiply(float* samples, size_t pixels) {
    for (size_t i = 0; i < pixels * 4; i += 4) {
        const float a = samples[i + 3];
        if (!(a > 0.0f) || a == 1.0f) continue;
        for (size_t c = 0; c < 3; ++c) samples[i + c] /= a;
    }
}

}  // namespace lunsen::effect
