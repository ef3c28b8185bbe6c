// The OpenFX image effect API: its plug-in API name, the effect, clip and
// image handles and properties, the image effect actions and the image
// effect suite. Names, values and slot order checked against the OpenFX
// 1.4/1.5 public header ofxImageEffect.h; only what lunsen and its test
// host use.
#pragma once
#include "adapters/ofx/api/ofx_core.h"
#include "adapters/ofx/api/ofx_param.h"

extern "C" {

// OfxPlugin carries this string and version in pluginApi and apiVersion, so a host can tell an
// image effect from plug-ins of another API before it calls the entry point.
#define kOfxImageEffectPluginApi "OfxImageEffectPluginAPI"
#define kOfxImageEffectPluginApiVersion 1

// The structs behind these handles have no definition here, so a handle can only be passed back to
// the suite. Their tags differ, so the compiler refuses a clip where an effect is expected; only
// the untyped handle of mainEntry needs a cast.
typedef struct OfxImageEffectStruct* OfxImageEffectHandle;
typedef struct OfxImageClipStruct* OfxImageClipHandle;
typedef struct OfxImageMemoryStruct* OfxImageMemoryHandle;

// Actions.
#define kOfxImageEffectActionDescribeInContext "OfxImageEffectActionDescribeInContext"
#define kOfxImageEffectActionGetClipPreferences "OfxImageEffectActionGetClipPreferences"
#define kOfxImageEffectActionRender "OfxImageEffectActionRender"
#define kOfxImageEffectActionGetRegionOfDefinition "OfxImageEffectActionGetRegionOfDefinition"
#define kOfxImageEffectActionGetRegionsOfInterest "OfxImageEffectActionGetRegionsOfInterest"
#define kOfxImageEffectActionIsIdentity "OfxImageEffectActionIsIdentity"

// Contexts.
#define kOfxImageEffectContextFilter "OfxImageEffectContextFilter"
#define kOfxImageEffectContextGeneral "OfxImageEffectContextGeneral"

// Clip names every filter has.
#define kOfxImageEffectOutputClipName "Output"
#define kOfxImageEffectSimpleSourceClipName "Source"

// Components.
#define kOfxImageComponentNone "OfxImageComponentNone"
#define kOfxImageComponentRGBA "OfxImageComponentRGBA"
#define kOfxImageComponentRGB "OfxImageComponentRGB"
#define kOfxImageComponentAlpha "OfxImageComponentAlpha"

// Premultiplication states.
#define kOfxImageOpaque "OfxImageOpaque"
// The macro names and their texts differ here ("Alpha" comes only in the text). Plug-in and host
// compare the text, so it must not be rebuilt from the macro name.
#define kOfxImagePreMultiplied "OfxImageAlphaPremultiplied"
#define kOfxImageUnPreMultiplied "OfxImageAlphaUnPremultiplied"

// Render thread safety values.
#define kOfxImageEffectRenderUnsafe "OfxImageEffectRenderUnsafe"
#define kOfxImageEffectRenderInstanceSafe "OfxImageEffectRenderInstanceSafe"
#define kOfxImageEffectRenderFullySafe "OfxImageEffectRenderFullySafe"

// Object types.
#define kOfxTypeImageEffectHost "OfxTypeImageEffectHost"
#define kOfxTypeImageEffect "OfxTypeImageEffect"
#define kOfxTypeImageEffectInstance "OfxTypeImageEffectInstance"
#define kOfxTypeClip "OfxTypeClip"
#define kOfxTypeImage "OfxTypeImage"

// Properties of the effect (descriptor and instance).
#define kOfxImageEffectPropSupportedContexts "OfxImageEffectPropSupportedContexts"
#define kOfxImageEffectPropSupportedPixelDepths "OfxImageEffectPropSupportedPixelDepths"
#define kOfxImageEffectPropSupportedComponents "OfxImageEffectPropSupportedComponents"
#define kOfxImageEffectPropSupportsTiles "OfxImageEffectPropSupportsTiles"
#define kOfxImageEffectPropSupportsMultiResolution "OfxImageEffectPropSupportsMultiResolution"
// The text has no "Supports", unlike its macro name; a text with the word added would name another
// property.
#define kOfxImageEffectPropSupportsMultipleClipDepths "OfxImageEffectPropMultipleClipDepths"
#define kOfxImageEffectPropTemporalClipAccess "OfxImageEffectPropTemporalClipAccess"
#define kOfxImageEffectPluginRenderThreadSafety "OfxImageEffectPluginRenderThreadSafety"
#define kOfxImageEffectPluginPropHostFrameThreading "OfxImageEffectPluginPropHostFrameThreading"
#define kOfxImageEffectPluginPropSingleInstance "OfxImageEffectPluginPropSingleInstance"
#define kOfxImageEffectPluginPropGrouping "OfxImageEffectPluginPropGrouping"
#define kOfxImageEffectPropContext "OfxImageEffectPropContext"

// Properties of clips and images.
#define kOfxImageEffectPropPixelDepth "OfxImageEffectPropPixelDepth"
#define kOfxImageEffectPropComponents "OfxImageEffectPropComponents"
#define kOfxImageEffectPropPreMultiplication "OfxImageEffectPropPreMultiplication"
#define kOfxImageClipPropConnected "OfxImageClipPropConnected"
#define kOfxImageClipPropOptional "OfxImageClipPropOptional"
// Points at the pixel at (x1, y1) of the bounds, the bottom left one, not at the lowest address of
// the memory.
#define kOfxImagePropData "OfxImagePropData"
#define kOfxImagePropBounds "OfxImagePropBounds"
// Signed: the step from one row to the row above it. A byte RGBA image 1920 pixels wide, stored
// top row first without padding, has -7680.
#define kOfxImagePropRowBytes "OfxImagePropRowBytes"

// Properties of the render action's arguments.
#define kOfxImageEffectPropRenderWindow "OfxImageEffectPropRenderWindow"
#define kOfxImageEffectPropRenderScale "OfxImageEffectPropRenderScale"
#define kOfxImageEffectPropFieldToRender "OfxImageEffectPropFieldToRender"

// The image effect suite.
#define kOfxImageEffectSuite "OfxImageEffectSuite"
#define kOfxImageEffectSuiteVersion 1
// Both sides call through slot positions, so the order is a binary contract: a member added,
// dropped or moved makes each later call land in another function.
typedef struct OfxImageEffectSuiteV1 {
    OfxStatus (*getPropertySet)(OfxImageEffectHandle imageEffect, OfxPropertySetHandle* propHandle);
    OfxStatus (*getParamSet)(OfxImageEffectHandle imageEffect, OfxParamSetHandle* paramSet);
    OfxStatus (*clipDefine)(OfxImageEffectHandle imageEffect, const char* name, OfxPropertySetHandle* propertySet);
    // The property set is an extra result; a caller that needs only the clip handle passes null
    // for it.
    OfxStatus (*clipGetHandle)(OfxImageEffectHandle imageEffect, const char* name, OfxImageClipHandle* clip,
                               OfxPropertySetHandle* propertySet);
    OfxStatus (*clipGetPropertySet)(OfxImageClipHandle clip, OfxPropertySetHandle* propHandle);
    // A null region leaves the choice of area to the host. The image comes back as a property set,
    // which the caller must hand to clipReleaseImage once it has finished with the pixels.
    OfxStatus (*clipGetImage)(OfxImageClipHandle clip, OfxTime time, const OfxRectD* region,
                              OfxPropertySetHandle* imageHandle);
    OfxStatus (*clipReleaseImage)(OfxPropertySetHandle imageHandle);
    OfxStatus (*clipGetRegionOfDefinition)(OfxImageClipHandle clip, OfxTime time, OfxRectD* bounds);
    // Gives a plain int and no OfxStatus: non-zero asks the plug-in to stop rendering, so it must
    // not be compared with kOfxStatOK.
    int (*abort)(OfxImageEffectHandle imageEffect);
    // Yields a handle, not an address; the memory is reached through the pointer that
    // imageMemoryLock returns.
    OfxStatus (*imageMemoryAlloc)(OfxImageEffectHandle instanceHandle, size_t nBytes,
                                  OfxImageMemoryHandle* memoryHandle);
    OfxStatus (*imageMemoryFree)(OfxImageMemoryHandle memoryHandle);
    OfxStatus (*imageMemoryLock)(OfxImageMemoryHandle memoryHandle, void** returnedPtr);
    OfxStatus (*imageMemoryUnlock)(OfxImageMemoryHandle memoryHandle);
} OfxImageEffectSuiteV1;
static_assert(sizeof(OfxImageEffectSuiteV1) == 13 * sizeof(void*));
// The total size would still match if two slots changed places, so two offsets are pinned as well:
// with 8-byte pointers clipGetImage is at 40 and abort at 64, of 104 bytes.
static_assert(offsetof(OfxImageEffectSuiteV1, clipGetImage) == 5 * sizeof(void*));
static_assert(offsetof(OfxImageEffectSuiteV1, abort) == 8 * sizeof(void*));

}  // extern "C"
