// The plug-in reads the host's records at the offsets of the host's own SDK
// headers (64-bit Windows). The relay below hands it in_data, the utility
// callbacks and the smart render records written byte by byte from those
// offsets, not from the plug-in's declarations, with a trap in every slot it
// has no business calling; a whole instance life must then behave exactly as
// with the simulated host's own records.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "hostrt/trap_slots.h"
#include "render_test_support.h"

namespace lunsen {
namespace {

using hostrt::SlotOwner;
using hostsim::World;
using testing::DrawStaircase;
using testing::HostWithIni;

// T is deduced from the plug-in's own field, so the number of bytes written is the width the
// plug-in declares, while the offset comes from the host's layout. memcpy is used because the
// target is a plain byte buffer. A write past N records a fatal failure and returns from this
// helper only; the caller goes on with its next field.
template <size_t N, class T>
void Put(std::array<unsigned char, N>& bytes, size_t offset, const T& value) {
    ASSERT_LE(offset + sizeof value, N);
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Each 8-byte slot gets a trap that knows its owner and index, 552 / 8 = 69 of them for the
// utility callbacks. Fill first and Put afterwards, or the traps would overwrite the real entries.
template <size_t N>
void FillWithTraps(std::array<unsigned char, N>& bytes, SlotOwner owner) {
    for (size_t slot = 0; slot < N / 8; ++slot) Put(bytes, slot * 8, hostrt::TrapFor(owner, slot));
}

class SdkLayoutRelay {
public:
    // Both Lay calls read the host's record through `in`, so they have to come before `in` is
    // pointed at the buffer. The buffers are members and are rebuilt for every command.
    void operator()(PF_Cmd cmd, PF_InData*& in, void*& extra) {
        LayUtils(*in->utils);
        LayInData(*in);
        in = reinterpret_cast<PF_InData*>(in_.data());
        // The type of `extra` depends on the command, so the cast is valid only under this test.
        // Every other command keeps the host's own `extra`.
        if (cmd == PF_Cmd_SMART_RENDER) {
            LaySmartRender(*static_cast<PF_SmartRenderExtra*>(extra));
            extra = smart_extra_.data();
        }
    }

private:
    // A callback that is not listed here stays a trap. `copy` is one of them, so a render that
    // called it in this relay would stop the run.
    void LayUtils(const PF_UtilCallbacks& from) {
        FillWithTraps(utils_, SlotOwner::UtilCallbacks);
        Put(utils_, 160, from.host_new_handle);
        Put(utils_, 168, from.host_lock_handle);
        Put(utils_, 176, from.host_unlock_handle);
        Put(utils_, 184, from.host_dispose_handle);
        // The ansi table is embedded by value, so its offsets count from the start of the whole
        // record.
        Put(utils_, 328, from.ansi.sprintf);
        Put(utils_, 336, from.ansi.strcpy);
        Put(utils_, 432, from.get_platform_data);
        Put(utils_, 440, from.host_get_handle_size);
        Put(utils_, 528, from.get_pixel_data8);
        Put(utils_, 536, from.get_pixel_data16);
        // This slot holds a number, not a function, so it must not keep part of a trap's address.
        Put(utils_, 544, A_long{0});
    }

    // The traps cover the whole record, data fields included, so each field the plug-in reads has
    // to be written below. What stays trapped is bytes 40 to 175, slots 5 to 21, behind the five
    // interact callbacks.
    void LayInData(const PF_InData& from) {
        in_.fill(0);
        FillWithTraps(in_, SlotOwner::InteractCallbacks);
        Put(in_, 0, from.inter.checkout_param);
        Put(in_, 8, from.inter.checkin_param);
        Put(in_, 16, from.inter.add_param);
        Put(in_, 24, from.inter.abort);
        Put(in_, 32, from.inter.progress);
        Put(in_, 176, utils_.data());
        Put(in_, 184, from.effect_ref);
        Put(in_, 192, from.quality);
        Put(in_, 196, from.version);
        Put(in_, 200, from.serial_num);
        Put(in_, 204, from.appl_id);
        Put(in_, 208, from.num_params);
        // Nothing is taken from the host's record for this gap between 208 + 4 and 216; zero
        // replaces half of a trap's address.
        Put(in_, 212, A_long{0});
        Put(in_, 216, from.what_cpu);
        Put(in_, 220, from.what_fpu);
        Put(in_, 224, from.current_time);
        Put(in_, 228, from.time_step);
        Put(in_, 232, from.total_time);
        Put(in_, 236, from.local_time_step);
        Put(in_, 240, from.time_scale);
        Put(in_, 244, from.field);
        Put(in_, 248, from.shutter_angle);
        Put(in_, 252, from.width);
        Put(in_, 256, from.height);
        // Four 32-bit edges, 16 bytes, which end exactly where output_origin_x starts at 276.
        Put(in_, 260, from.extent_hint);
        Put(in_, 276, from.output_origin_x);
        Put(in_, 280, from.output_origin_y);
        // The two downsample factors and the pixel aspect ratio take 8 bytes each: 284, 292, 300,
        // then in_flags at 308.
        Put(in_, 284, from.downsample_x);
        Put(in_, 292, from.downsample_y);
        Put(in_, 300, from.pixel_aspect_ratio);
        Put(in_, 308, from.in_flags);
        Put(in_, 312, from.global_data);
        Put(in_, 320, from.sequence_data);
        Put(in_, 328, from.frame_data);
        // Six 8-byte slots, (384 - 336) / 8, become zero so that none of them reads as a trap's
        // address.
        for (size_t offset = 336; offset < 384; offset += 8) Put(in_, offset, uint64_t{0});
        Put(in_, 384, from.pica_basicP);
        Put(in_, 392, from.pre_effect_source_origin_x);
        Put(in_, 396, from.pre_effect_source_origin_y);
        Put(in_, 400, from.shutter_phase);
        Put(in_, 404, A_long{0});
    }

    // Two records are linked here: the outer one holds the address of the input record and the
    // host's own `cb` pointer, so the callbacks behind `cb` are not laid out again. The input
    // record holds data only and is therefore zeroed, not trapped.
    void LaySmartRender(const PF_SmartRenderExtra& from) {
        smart_input_.fill(0);
        Put(smart_input_, 0, from.input->output_request);  // 44 bytes
        Put(smart_input_, 44, from.input->bitdepth);
        Put(smart_input_, 48, from.input->pre_render_data);
        Put(smart_input_, 56, from.input->gpu_data);
        Put(smart_input_, 64, from.input->what_gpu);
        Put(smart_input_, 68, from.input->device_index);
        Put(smart_extra_, 0, smart_input_.data());
        Put(smart_extra_, 8, from.cb);
    }

    // A byte array has an alignment of 1, yet the plug-in reads pointers from these buffers, hence
    // alignas(8). The sizes are those of the records; the last field of in_ ends at 404 + 4 = 408.
    alignas(8) std::array<unsigned char, 408> in_{};
    alignas(8) std::array<unsigned char, 552> utils_{};
    alignas(8) std::array<unsigned char, 72> smart_input_{};
    alignas(8) std::array<unsigned char, 16> smart_extra_{};
};

// What one instance does from global setup to setdown: the results of every
// command, the pixels of every render and the host's suite log.
struct LifeRecord {
    std::vector<PF_Err> results;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<std::string> acquired;
    std::string aboutText;
    // Kept apart from `results`, where every entry has to be PF_Err_NONE.
    PF_Err failure = PF_Err_NONE;
    std::string failureText;
    int badCalls = 0;
};

// Both variants run the same commands in the same order; only the relay differs. A full life
// yields 11 results and 5 frames: three smart renders and two classic ones.
LifeRecord LiveOneInstance(bool byte_laid) {
    HostWithIni h;
    hostsim::Host& host = h.host;
    SdkLayoutRelay relay;
    if (byte_laid) host.relayRecords(std::ref(relay));
    LifeRecord life;
    life.results.push_back(host.globalSetup());
    life.results.push_back(host.paramsSetup());
    life.results.push_back(host.sequenceSetup());
    life.results.push_back(host.updateParamsUI());
    for (effect::PixelDepth depth :
         {effect::PixelDepth::Bits8, effect::PixelDepth::Bits16, effect::PixelDepth::Float32}) {
        World input(depth, 11, 9);
        DrawStaircase(input);
        World smart(depth, 11, 9), classic(depth, 11, 9);
        life.results.push_back(host.smartRender(input, smart));
        life.frames.push_back(smart.pixelBytes());
        // The classic command rejects float worlds, which would put an error among the results.
        if (depth != effect::PixelDepth::Float32) {
            life.results.push_back(host.render(input, classic));
            life.frames.push_back(classic.pixelBytes());
        }
    }
    life.results.push_back(host.about());
    // Read at once, since the message buffer is reset before the refused render below.
    life.aboutText = host.outData().return_msg;
    // A refused suite: the failure is reported through the utilities' sprintf.
    host.refuseSuite(kPFWorldSuite, kPFWorldSuiteVersion2);
    World input(effect::PixelDepth::Bits8, 11, 9), output(effect::PixelDepth::Bits8, 11, 9);
    // Without the reset, the text read after the failure could be the one left by about().
    host.resetOutData();
    life.failure = host.smartRender(input, output);
    life.failureText = host.outData().return_msg;
    // The refusal has to end here so that the setdown runs in a working host and its result counts
    // with the others.
    host.clearFaults();
    life.results.push_back(host.sequenceSetdown());
    // Taken after the setdown, so the log covers the suites requested over the whole life.
    life.acquired = host.acquireLog();
    life.badCalls = host.badCalls();
    return life;
}

TEST(HostLayout, RecordsLaidOutByTheHostsOffsetsBehaveAsTheSimulatedHostsOwn) {
    const LifeRecord own = LiveOneInstance(false);
    const LifeRecord laid = LiveOneInstance(true);
    EXPECT_EQ(laid.results, own.results);
    // Equality alone would also hold if both lives failed in the same way, so the host's own life
    // has to succeed, and its failure text and about text must not be empty.
    for (PF_Err err : own.results) EXPECT_EQ(err, PF_Err_NONE);
    EXPECT_NE(own.failure, PF_Err_NONE);
    EXPECT_EQ(laid.failure, own.failure);
    EXPECT_FALSE(own.failureText.empty());
    EXPECT_EQ(laid.failureText, own.failureText);
    // The loop indexes both lists by the length of one, so a difference in length has to end the
    // test first.
    ASSERT_EQ(laid.frames.size(), own.frames.size());
    for (size_t i = 0; i < own.frames.size(); ++i) EXPECT_EQ(laid.frames[i], own.frames[i]) << i;
    EXPECT_EQ(laid.aboutText, own.aboutText);
    EXPECT_FALSE(own.aboutText.empty());
    EXPECT_EQ(laid.acquired, own.acquired);
    EXPECT_EQ(laid.badCalls, 0);
}

// The traps themselves: a call through a slot the host leaves empty stops the
// run and names the slot.
TEST(HostLayoutDeathTest, AnEmptySlotNamesItselfAndAborts) {
    // EXPECT_DEATH runs its statement in a child process, so the abort does not end this test. The
    // byte in each message is the slot times 8, counted from the start of the record: 5 gives 40,
    // 46 gives 368 and 43 gives 344, also for members of nested tables. The brackets are escaped
    // because the text is matched as a regular expression.
    HostWithIni h;
    const PF_InData& in = h.host.inData();
    auto call = [](void* slot) { reinterpret_cast<void (*)()>(slot)(); };
    EXPECT_DEATH(call(in.inter.register_ui), "slot 5 \\(byte 40\\) of in_data->inter");
    EXPECT_DEATH(call(in.utils->colorCB[0]), "slot 46 \\(byte 368\\) of in_data->utils");
    EXPECT_DEATH(call(in.utils->ansi.asin), "slot 43 \\(byte 344\\) of in_data->utils");
}

}  // namespace
}  // namespace lunsen
