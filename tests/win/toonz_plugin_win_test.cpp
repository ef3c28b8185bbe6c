// lunsen.plugin as the Toonz hosts load it on Windows (LoadLibrary), under
// wine: the probe list and the parameter pages read through the hosts'
// packed layouts, and whole frames and tiles of both depths from the Toonz
// test host equal the shared renderer's premultiplied smoothing of the same
// frame (the native tests compare that with lunsen render and tcomposer).
#include <gtest/gtest.h>

#include "adapters/effect_controls.h"
#include "toonz_test_host.h"
#include "toonz_test_picture.h"
#include "win_test_support.h"

namespace lunsen::adapters::toonz::testing {
namespace {

TEST(WinToonzPlugin, FramesAndTilesOfBothDepths) {
    Plugin plugin(wintest::WindowsPath(LUNSEN_TOONZ_PLUGIN).c_str());
    ASSERT_EQ(plugin.Error(), "");
    EXPECT_STREQ(plugin.Probe().id, "lunsen");
    Node node;
    ASSERT_TRUE(plugin.MakeNode(node));
    size_t described = 0;
    for (const effect::Control& c : effect::kControls) described += c.paramName != nullptr;
    EXPECT_EQ(node.params.size(), described);
    for (int element : {kTile32P, kTile64P}) {
        SCOPED_TRACE(element == kTile64P ? "16-bit" : "8-bit");
        const Picture picture = MakePicture(element);
        node.upstream = &picture;
        const PixelRect frame = Outward(Box(picture));
        const std::vector<uint16_t> expected = SmoothedAlone(picture, frame, kDefaultSettings);
        ASSERT_FALSE(expected.empty());
        const toonz_rendering_setting_t rs =
            RenderSettings(toonz_affine_t{1, 0, 0, 0, 1, 0}, Box(picture), element == kTile64P ? 64 : 32);
        EXPECT_EQ(TileRgba(Host::Instance().Render(plugin, node, rs, 0, element, frame)), expected);
        for (const PixelRect& t : Tiles(frame, 48, 32))
            EXPECT_EQ(TileRgba(Host::Instance().Render(plugin, node, rs, 0, element, t)), Cut(expected, picture, t));
    }
    EXPECT_EQ(Host::Instance().OpenTiles(), 0);
    EXPECT_EQ(Host::Instance().OpenLocks(), 0);
}

}  // namespace
}  // namespace lunsen::adapters::toonz::testing
