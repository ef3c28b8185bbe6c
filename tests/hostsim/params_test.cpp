// The parameter array: add_param during PARAMS_SETUP, checkout with current
// values, PF_UpdateParamUI, and the classic render's input layer.
#include <gtest/gtest.h>

#include <cstring>

#include "suite_access.h"

namespace {
using hostsim::Host;
using hostsim::World;
using hostsim_test::Acquire;
using hostsim_test::NoopEntry;
using lunsen::effect::PixelDepth;

// Small fake effects run against the simulated host, and the tests check the parameter array it
// keeps for them. ThreeParams fills the array during the setup command, with Slider building its
// first entry; the tests then change values by id and read them back by index through the
// callbacks. Index 0 is the input layer, so ids and indices differ: id 3 sits at index 2. Setup
// has to run before an added parameter can be set or checked out.
PF_ParamDef Slider(A_long id, A_long value) {
    PF_ParamDef def{};
    def.param_type = PF_Param_SLIDER;
    def.uu.id = id;
    def.u.sd.value = def.u.sd.dephault = value;
    std::strcpy(def.name, "slider");
    return def;
}

// Adds a slider (id 1), a checkbox (id 3) and a colour (id 4).
PF_Err ThreeParams(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef**, PF_LayerDef*, void*) {
    if (cmd != PF_Cmd_PARAMS_SETUP) return PF_Err_NONE;
    PF_ParamDef def = Slider(1, 10);
    // The index -1 appends, so the order of these calls fixes the indices 1, 2 and 3. A refused
    // add returns at once and leaves num_params unset.
    if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &def)) return err;
    // Starts from zero again, or the slider's name and its value in u would be carried into the
    // checkbox.
    def = PF_ParamDef{};
    def.param_type = PF_Param_CHECKBOX;
    def.uu.id = 3;
    if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &def)) return err;
    def = PF_ParamDef{};
    def.param_type = PF_Param_COLOR;
    def.uu.id = 4;
    // The order is alpha, red, green, blue.
    def.u.cd.value = PF_Pixel{255, 1, 2, 3};
    if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &def)) return err;
    // Counts the input layer as well as the three added parameters.
    out->num_params = 4;
    return PF_Err_NONE;
}

TEST(Params, SetupRecordsTheAddedParametersAfterTheInputLayer) {
    Host host(ThreeParams);
    ASSERT_EQ(host.paramsSetup(), PF_Err_NONE);
    ASSERT_EQ(host.params().size(), 4u);
    EXPECT_EQ(host.params()[0].param_type, PF_Param_LAYER);
    EXPECT_EQ(host.params()[1].u.sd.value, 10);
    EXPECT_EQ(host.paramIndexById(1), 1);
    EXPECT_EQ(host.paramIndexById(3), 2);
    EXPECT_EQ(host.paramIndexById(4), 3);
    // An unknown id gives -1, because 0 would name the input layer.
    EXPECT_EQ(host.paramIndexById(99), -1);
    EXPECT_EQ(host.inData().num_params, 4);
    EXPECT_EQ(host.outData().num_params, 4);

    // A second setup starts again from the input layer.
    ASSERT_EQ(host.paramsSetup(), PF_Err_NONE);
    // Appending to the old array would give 7 here.
    EXPECT_EQ(host.params().size(), 4u);

    PF_ParamDef** array = host.paramArray();
    // The array points at the host's own records, not at copies, and a null pointer follows the
    // last of the four.
    EXPECT_EQ(array[1], &host.params()[1]);
    EXPECT_EQ(array[4], nullptr);
}

TEST(Params, SettersChangeCurrentValuesByIdAndCheckoutReturnsThem) {
    Host host(ThreeParams);
    ASSERT_EQ(host.paramsSetup(), PF_Err_NONE);
    host.setSlider(1, 77);
    host.setCheckbox(3, true);
    host.setColor(4, 10, 20, 30);
    // The id exists, but the setter also checks the type.
    EXPECT_THROW(host.setSlider(3, 1), std::invalid_argument);  // a checkbox
    EXPECT_THROW(host.setCheckbox(42, true), std::invalid_argument);

    host.setTime(48, 2, 24);
    PF_InData& in = host.inData();
    PF_ParamDef def{};
    // Checkout takes an index where the setters take an id: 1, 2 and 3 here reach ids 1, 3 and 4.
    ASSERT_EQ(in.inter.checkout_param(in.effect_ref, 1, 48, 2, 24, &def), PF_Err_NONE);
    EXPECT_EQ(def.u.sd.value, 77);
    ASSERT_EQ(in.inter.checkout_param(in.effect_ref, 2, 48, 2, 24, &def), PF_Err_NONE);
    EXPECT_EQ(def.u.bd.value, 1);
    ASSERT_EQ(in.inter.checkout_param(in.effect_ref, 3, 48, 2, 24, &def), PF_Err_NONE);
    A_u_long word = 0;
    std::memcpy(&word, &def.u.cd.value, 4);
    // The bytes in memory are FF 0A 14 1E, that is alpha 255, then 10, 20 and 30; read as a
    // little-endian word they give 0x1E140AFF.
    EXPECT_EQ(word, 0x1E140AFFu) << "alpha in the low byte, then red, green, blue";
    EXPECT_EQ(in.inter.checkin_param(in.effect_ref, &def), PF_Err_NONE);

    EXPECT_EQ(in.inter.checkout_param(in.effect_ref, 4, 0, 1, 1, &def), PF_Err_INVALID_INDEX);
    EXPECT_EQ(in.inter.checkout_param(in.effect_ref, -1, 0, 1, 1, &def), PF_Err_INVALID_INDEX);
    // The two refused checkouts are not counted, yet they are in the log, hence 3 here and 5
    // below.
    EXPECT_EQ(host.paramCheckouts(), 3);
    EXPECT_EQ(host.paramCheckins(), 1);
    ASSERT_EQ(host.paramCheckoutLog().size(), 5u);
    EXPECT_EQ(host.paramCheckoutLog()[0].whatTime, 48);
    EXPECT_EQ(host.paramCheckoutLog()[0].timeStep, 2);
    EXPECT_EQ(host.paramCheckoutLog()[0].timeScale, 24u);
}

TEST(Params, AddParamOutsideParamsSetupIsRefused) {
    auto effect = [](PF_Cmd cmd, PF_InData* in, PF_OutData*, PF_ParamDef**, PF_LayerDef*, void*) -> PF_Err {
        if (cmd != PF_Cmd_SEQUENCE_SETUP) return PF_Err_NONE;
        PF_ParamDef def = Slider(1, 1);
        return in->inter.add_param(in->effect_ref, -1, &def);
    };
    Host host(effect);
    EXPECT_EQ(host.sequenceSetup(), PF_Err_BAD_CALLBACK_PARAM);
    // Only the input layer, which is there even without a setup.
    EXPECT_EQ(host.params().size(), 1u);
    EXPECT_EQ(host.badCalls(), 1);
}

TEST(Params, UpdateParamUIRecordsAndAppliesTheFlags) {
    Host host(ThreeParams);
    ASSERT_EQ(host.paramsSetup(), PF_Err_NONE);
    auto* utils = Acquire<PF_ParamUtilsSuite3>(host.inData(), kPFParamUtilsSuite, 3);
    // Editing a copy shows that the call itself changes the host's record.
    PF_ParamDef copy = host.params()[2];
    copy.ui_flags = PF_PUI_DISABLED;
    EXPECT_EQ(utils->PF_UpdateParamUI(host.inData().effect_ref, 2, &copy), PF_Err_NONE);
    EXPECT_EQ(host.params()[2].ui_flags, PF_PUI_DISABLED);
    EXPECT_EQ(utils->PF_UpdateParamUI(host.inData().effect_ref, 9, &copy), PF_Err_INVALID_INDEX);
    using Update = std::pair<int, PF_ParamUIFlags>;
    // The update for index 9 is recorded although it was refused.
    EXPECT_EQ(host.uiUpdates(), (std::vector<Update>{{2, PF_PUI_DISABLED}, {9, PF_PUI_DISABLED}}));
}

TEST(Params, ForeignEffectRefIsRefused) {
    auto effect = [](PF_Cmd cmd, PF_InData* in, PF_OutData*, PF_ParamDef**, PF_LayerDef*, void*) -> PF_Err {
        if (cmd != PF_Cmd_UPDATE_PARAMS_UI) return PF_Err_NONE;
        PF_ParamDef def{};
        // The address of a local is a non-null pointer that cannot equal the host's own
        // effect_ref.
        int token = 0;
        return in->inter.checkout_param(reinterpret_cast<PF_ProgPtr>(&token), 0, 0, 1, 1, &def);
    };
    Host host(effect);
    EXPECT_EQ(host.updateParamsUI(), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(host.badCalls(), 1);
}

TEST(ClassicRender, InputLayerIsACopyOfTheInputRecordThatTheHostStillKnows) {
    struct Seen {
        void* layerData = nullptr;
        PF_PixelFormat format = 0;
        PF_LayerDef* output = nullptr;
        A_long width = 0;
    };
    // A static thread_local variable needs no capture, so the lambda below still converts to a
    // plain function pointer.
    static thread_local Seen seen;
    auto effect = [](PF_Cmd cmd, PF_InData* in, PF_OutData*, PF_ParamDef** params, PF_LayerDef* output,
                     void*) -> PF_Err {
        if (cmd != PF_Cmd_RENDER) return PF_Err_NONE;
        seen.layerData = params[0]->u.ld.data;
        seen.output = output;
        seen.width = in->width;
        auto* worlds = Acquire<PF_WorldSuite2>(*in, kPFWorldSuite, 2);
        // Asks with the address of the copied record, so the host has to recognise the world by
        // something other than the record's address.
        PF_Err err = worlds->PF_GetPixelFormat(&params[0]->u.ld, &seen.format);
        in->pica_basicP->ReleaseSuite(kPFWorldSuite, 2);
        return err;
    };
    Host host(effect);
    // Six 16-bit pixels take 48 bytes, so rows of 64 bytes carry padding.
    World input(PixelDepth::Bits16, 6, 2, 64), output(PixelDepth::Bits16, 6, 2);
    ASSERT_EQ(host.render(input, output), PF_Err_NONE);
    EXPECT_EQ(seen.layerData, input.def()->data);
    EXPECT_EQ(seen.format, PF_PixelFormat_ARGB64);
    // Unlike the input, the output is handed over as the very record the test owns.
    EXPECT_EQ(seen.output, output.def());
    EXPECT_EQ(seen.width, 6);
    EXPECT_TRUE(host.allSuitesReleased());
}

}  // namespace
