// The engine's entry called as another host calls it: plain memory, a host
// of memcpy and heap worlds, no After Effects layer linked at all.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "recording_services.h"

namespace lunsen {
namespace {

using test::MemoryFrame;
using test::RecordingServices;
using Calls = std::vector<std::string>;

constexpr PixelDepth kDepths[] = {PixelDepth::Bits8, PixelDepth::Bits16, PixelDepth::Float32};
constexpr KeyMode kModes[] = {KeyMode::None, KeyMode::Key, KeyMode::Inverted};

EffectSettings Settings(KeyMode mode, int32_t softness = 70) {
    return EffectSettings{10, softness, 0, 255, 255, 255, 0, mode};
}

// A white frame with a black block and a black pixel in one corner, at any
// depth: every kernel finds edges in it, and with the key on (white, exact)
// the keyed copy clears the white pixels' alpha.
void DrawBlocks(MemoryFrame& f) {
    for (int32_t y = 0; y < f.height; ++y) {
        for (int32_t x = 0; x < f.width; ++x) {
            const bool dark = (x >= 3 && x < 6 && y >= 2 && y < 5) || (x == 0 && y == 0);
            uint8_t* p = f.Row(y) + static_cast<size_t>(x) * BytesPerPixel(f.depth);
            for (int c = 0; c < 4; ++c) {
                const bool one = c == 0 || !dark;  // alpha, then red, green, blue
                switch (f.depth) {
                case PixelDepth::Bits8: p[c] = one ? 255 : 0; break;
                case PixelDepth::Bits16: {
                    const uint16_t v = one ? 32768 : 0;
                    std::memcpy(p + 2 * c, &v, 2);
                    break;
                }
                case PixelDepth::Float32: {
                    const float v = one ? 1.0f : 0.0f;
                    std::memcpy(p + 4 * c, &v, 4);
                    break;
                }
                }
            }
        }
    }
}

// A lone black pixel in white at Softness 70: only the pixel changes, to 104.
TEST(EngineEntry, LoneBlackPixelInWhite) {
    MemoryFrame in(PixelDepth::Bits8, 7, 7, 12), out(PixelDepth::Bits8, 7, 7, 4);
    for (int32_t y = 0; y < 7; ++y) std::memset(in.Row(y), 255, 28);
    std::memset(in.Row(3) + 3 * 4 + 1, 0, 3);
    RecordingServices host;
    ASSERT_EQ(RenderFrame(in.View(), out.View(), Settings(KeyMode::None), host), kRenderDone);
    std::vector<uint8_t> expected = in.Pixels();
    for (int c = 1; c < 4; ++c) expected[(3 * 7 + 3) * 4 + c] = 104;
    EXPECT_EQ(out.Pixels(), expected);
    EXPECT_EQ(host.calls, (Calls{"copy", "new 3x9", "dispose"}));  // stride 12: 3 pixels by 7 + 2 rows
}

// Nothing to smooth: the plain kernels return the host's copy and its
// result, the keyed ones (whose copy is their own) return 0; no map is asked
// for, whatever the pixel pointer holds.
TEST(EngineEntry, EmptyFramesAreOnlyCopied) {
    struct Size {
        int32_t width, height;
    };
    for (PixelDepth depth : kDepths) {
        for (KeyMode mode : kModes) {
            for (Size s : {Size{0, 0}, Size{0, 5}, Size{7, 0}}) {
                for (bool nullData : {false, true}) {
                    for (int32_t copyResult : {0, 77}) {
                        MemoryFrame in(depth, s.width, s.height), out(depth, s.width, s.height);
                        FrameView inView = in.View(), outView = out.View();
                        if (nullData) inView.data = outView.data = nullptr;
                        RecordingServices host;
                        host.copyResult = copyResult;
                        const int32_t result = RenderFrame(inView, outView, Settings(mode), host);
                        const std::string where = std::to_string(s.width) + "x" + std::to_string(s.height) + " mode " +
                                                  std::to_string(static_cast<int>(mode));
                        if (mode == KeyMode::None) {
                            EXPECT_EQ(result, copyResult) << where;
                            EXPECT_EQ(host.calls, Calls{"copy"}) << where;
                        } else {
                            EXPECT_EQ(result, kRenderDone) << where;
                            EXPECT_EQ(host.calls, Calls{}) << where;
                        }
                    }
                }
            }
        }
    }
}

// Frames the engine cannot read or write are refused before any host call,
// with nothing written.
TEST(EngineEntry, UnusableFramesAre516WithNothingWritten) {
    enum Fault { NullData, ShortRows, NegativeWidth, NegativeHeight, OtherSize, OtherDepth, NoDepth, NoMode };
    for (PixelDepth depth : kDepths) {
        for (Fault fault :
             {NullData, ShortRows, NegativeWidth, NegativeHeight, OtherSize, OtherDepth, NoDepth, NoMode}) {
            for (bool onInput : {true, false}) {
                MemoryFrame in(depth, 6, 5, 4), out(depth, 6, 5);
                DrawBlocks(in);
                FrameView inView = in.View(), outView = out.View();
                FrameView& bad = onInput ? inView : outView;
                EffectSettings settings = Settings(KeyMode::None);
                switch (fault) {
                case NullData: bad.data = nullptr; break;
                case ShortRows: bad.rowbytes = 6 * BytesPerPixel(depth) - 1; break;
                case NegativeWidth: bad.width = -6; break;
                case NegativeHeight: bad.height = -5; break;
                case OtherSize: bad.height = 4; break;
                case OtherDepth: bad.depth = depth == PixelDepth::Bits8 ? PixelDepth::Bits16 : PixelDepth::Bits8; break;
                case NoDepth: inView.depth = outView.depth = static_cast<PixelDepth>(3); break;
                case NoMode: settings.keyMode = static_cast<KeyMode>(3); break;
                }
                const std::vector<uint8_t> inBefore = in.bytes, outBefore = out.bytes;
                for (KeyMode mode : kModes) {
                    if (fault != NoMode) settings.keyMode = mode;
                    RecordingServices host;
                    EXPECT_EQ(RenderFrame(inView, outView, settings, host), kRenderUnusableFrame)
                        << fault << " " << onInput;
                    EXPECT_EQ(host.calls, Calls{}) << fault;
                    EXPECT_EQ(in.bytes, inBefore);
                    EXPECT_EQ(out.bytes, outBefore);
                }
            }
        }
    }
}

// What the engine asks of its host, in order, and what it returns, when the
// host's copy or world fails or hands back a world it cannot use.
TEST(EngineEntry, HostCallsAndTheirFailures) {
    struct Case {
        const char* name;
        KeyMode mode;
        int32_t softness, copyResult, newResult;
        bool nullScratch;
        int32_t scratchRows;  // -1: as asked
        int32_t result;
        Calls calls;
        bool keyedCopy;  // the copy is the keyed one (else the plain copy)
    };
    const Case cases[] = {
        {"plain", KeyMode::None, 70, 0, 0, false, -1, kRenderDone, {"copy", "new 4x9", "dispose"}, false},
        {"plain, softness 0", KeyMode::None, 0, 0, 0, false, -1, kRenderDone, {"copy"}, false},
        {"plain, copy fails", KeyMode::None, 70, 12, 0, false, -1, 12, {"copy"}, false},
        {"plain, softness 0, copy fails", KeyMode::None, 0, 12, 0, false, -1, 12, {"copy"}, false},
        {"plain, world fails", KeyMode::None, 70, 0, 4, false, -1, 4, {"copy", "new 4x9"}, false},
        {"plain, world without pixels",
         KeyMode::None,
         70,
         0,
         0,
         true,
         -1,
         kRenderOutOfMemory,
         {"copy", "new 4x9", "dispose"},
         false},
        {"plain, world too small",
         KeyMode::None,
         70,
         0,
         0,
         false,
         8,
         kRenderUnusableFrame,
         {"copy", "new 4x9", "dispose"},
         false},
        {"key", KeyMode::Key, 70, 0, 0, false, -1, kRenderDone, {"new 4x9", "dispose"}, true},
        {"key, softness 0", KeyMode::Key, 0, 0, 0, false, -1, kRenderDone, {}, true},
        {"key, world fails", KeyMode::Key, 70, 0, 9, false, -1, 9, {"new 4x9"}, true},
        {"inverted, world too small",
         KeyMode::Inverted,
         70,
         0,
         0,
         false,
         8,
         kRenderUnusableFrame,
         {"new 4x9", "dispose"},
         true},
    };
    for (PixelDepth depth : kDepths) {
        for (const Case& c : cases) {
            MemoryFrame in(depth, 10, 7, 8), out(depth, 10, 7);
            DrawBlocks(in);
            RecordingServices host;
            host.copyResult = c.copyResult;
            host.newResult = c.newResult;
            host.nullScratch = c.nullScratch;
            host.scratchRows = c.scratchRows;
            EXPECT_EQ(RenderFrame(in.View(), out.View(), Settings(c.mode, c.softness), host), c.result) << c.name;
            EXPECT_EQ(host.calls, c.calls) << c.name;
            // Unless the frame was smoothed (or the copy failed), the output
            // holds the copy: the keyed kernels' is what they make at
            // softness 0, the plain one is the input.
            if (c.copyResult != 0 || (c.result == kRenderDone && c.softness != 0)) continue;
            MemoryFrame copy(depth, 10, 7);
            RecordingServices copyHost;
            if (c.keyedCopy) {
                ASSERT_EQ(RenderFrame(in.View(), copy.View(), Settings(c.mode, 0), copyHost), kRenderDone);
                EXPECT_NE(copy.Pixels(), in.Pixels());
            }
            EXPECT_EQ(out.Pixels(), c.keyedCopy ? copy.Pixels() : in.Pixels()) << c.name;
        }
    }
}

// A host whose world call throws: the exception comes through the entry,
// after the keyed copy where there is a key, and nothing is disposed of that
// was never made.
TEST(EngineEntry, AThrowingHostPassesThrough) {
    struct ThrowingHost final : FrameServices {
        RecordingServices memory;
        int32_t CopyFrame(const FrameView& in, const FrameView& out) override { return memory.CopyFrame(in, out); }
        int32_t NewScratchWorld(int32_t, int32_t, ScratchWorld&) override { throw std::runtime_error("refused"); }
        void DisposeScratchWorld(ScratchWorld& world) override { memory.DisposeScratchWorld(world); }
    };
    for (PixelDepth depth : kDepths) {
        for (KeyMode mode : kModes) {
            MemoryFrame in(depth, 10, 7), out(depth, 10, 7), copy(depth, 10, 7);
            DrawBlocks(in);
            ThrowingHost host;
            EXPECT_THROW(RenderFrame(in.View(), out.View(), Settings(mode), host), std::runtime_error);
            EXPECT_EQ(host.memory.calls, mode == KeyMode::None ? Calls{"copy"} : Calls{});
            RecordingServices copyHost;
            ASSERT_EQ(RenderFrame(in.View(), copy.View(), Settings(mode, 0), copyHost), kRenderDone);
            EXPECT_EQ(out.Pixels(), copy.Pixels());
        }
    }
}

// Every depth and key mode smooths (the output is neither the input nor the
// plain copy's), writes no padding and leaves the input as it was.
TEST(EngineEntry, EveryKernelSmoothsWithinThePixels) {
    for (PixelDepth depth : kDepths) {
        for (KeyMode mode : kModes) {
            MemoryFrame in(depth, 10, 7, 12), out(depth, 10, 7, 8), copy(depth, 10, 7);
            DrawBlocks(in);
            const std::vector<uint8_t> inBefore = in.bytes;
            RecordingServices host, copyHost;
            ASSERT_EQ(RenderFrame(in.View(), out.View(), Settings(mode), host), kRenderDone);
            ASSERT_EQ(RenderFrame(in.View(), copy.View(), Settings(mode, 0), copyHost), kRenderDone);
            EXPECT_NE(out.Pixels(), copy.Pixels()) << static_cast<int>(depth) << " " << static_cast<int>(mode);
            EXPECT_EQ(in.bytes, inBefore);
            for (int32_t y = 0; y < 7; ++y)
                for (int32_t b = 10 * BytesPerPixel(depth); b < out.rowbytes; ++b) EXPECT_EQ(out.Row(y)[b], 0xEE);
        }
    }
}

}  // namespace
}  // namespace lunsen
