// The OpenFX core: the records a plug-in binary and its host exchange, the
// status codes, the generic actions and properties, and the property,
// memory and multi-thread suites. Names, values and slot orders checked
// against the OpenFX 1.4/1.5 public headers (ofxCore.h, ofxProperty.h,
// ofxMemory.h, ofxMultiThread.h); only what lunsen and its test host use.
#pragma once
#include <cstddef>

extern "C" {

typedef int OfxStatus;
typedef double OfxTime;
typedef struct OfxPropertySetStruct* OfxPropertySetHandle;

// What the host hands the plug-in first: its own property set and the
// function that returns its suites by name and version.
typedef struct OfxHost {
    OfxPropertySetHandle host;
    const void* (*fetchSuite)(OfxPropertySetHandle host, const char* suiteName, int suiteVersion);
} OfxHost;
static_assert(sizeof(OfxHost) == 2 * sizeof(void*));

typedef OfxStatus(OfxPluginEntryPoint)(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                                       OfxPropertySetHandle outArgs);

// One plug-in of a binary, as OfxGetPlugin returns it.
typedef struct OfxPlugin {
    const char* pluginApi;
    int apiVersion;
    const char* pluginIdentifier;
    unsigned int pluginVersionMajor;
    unsigned int pluginVersionMinor;
    void (*setHost)(OfxHost* host);
    OfxPluginEntryPoint* mainEntry;
} OfxPlugin;
static_assert(offsetof(OfxPlugin, apiVersion) == sizeof(void*));
static_assert(offsetof(OfxPlugin, pluginIdentifier) == 2 * sizeof(void*));
static_assert(offsetof(OfxPlugin, pluginVersionMajor) == 3 * sizeof(void*));
static_assert(offsetof(OfxPlugin, pluginVersionMinor) == 3 * sizeof(void*) + 4);
static_assert(offsetof(OfxPlugin, setHost) == 4 * sizeof(void*));
static_assert(offsetof(OfxPlugin, mainEntry) == 5 * sizeof(void*));
static_assert(sizeof(OfxPlugin) == 6 * sizeof(void*));

// The two functions every OpenFX binary exports, by these names.
typedef int (*OfxGetNumberOfPluginsFunc)(void);
typedef OfxPlugin* (*OfxGetPluginFunc)(int nth);
#define kOfxGetNumberOfPluginsName "OfxGetNumberOfPlugins"
#define kOfxGetPluginName "OfxGetPlugin"

// Status codes (the image effect API adds kOfxStatErrImageFormat).
#define kOfxStatOK 0
#define kOfxStatFailed 1
#define kOfxStatErrFatal 2
#define kOfxStatErrUnknown 3
#define kOfxStatErrMissingHostFeature 4
#define kOfxStatErrUnsupported 5
#define kOfxStatErrExists 6
#define kOfxStatErrFormat 7
#define kOfxStatErrMemory 8
#define kOfxStatErrBadHandle 9
#define kOfxStatErrBadIndex 10
#define kOfxStatErrValue 11
#define kOfxStatReplyYes 12
#define kOfxStatReplyNo 13
#define kOfxStatReplyDefault 14
#define kOfxStatErrImageFormat 1000

// Generic actions.
#define kOfxActionLoad "OfxActionLoad"
#define kOfxActionDescribe "OfxActionDescribe"
#define kOfxActionUnload "OfxActionUnload"
#define kOfxActionCreateInstance "OfxActionCreateInstance"
#define kOfxActionDestroyInstance "OfxActionDestroyInstance"

// Generic properties.
#define kOfxPropTime "OfxPropTime"
#define kOfxPropInstanceData "OfxPropInstanceData"
#define kOfxPropType "OfxPropType"
#define kOfxPropName "OfxPropName"
#define kOfxPropLabel "OfxPropLabel"
#define kOfxPropShortLabel "OfxPropShortLabel"
#define kOfxPropLongLabel "OfxPropLongLabel"
#define kOfxPropVersion "OfxPropVersion"
#define kOfxPropVersionLabel "OfxPropVersionLabel"
#define kOfxPropPluginDescription "OfxPropPluginDescription"
#define kOfxPluginPropFilePath "OfxPluginPropFilePath"

// Pixel depths (the values of the pixel-depth properties).
#define kOfxBitDepthNone "OfxBitDepthNone"
#define kOfxBitDepthByte "OfxBitDepthByte"
#define kOfxBitDepthShort "OfxBitDepthShort"
#define kOfxBitDepthHalf "OfxBitDepthHalf"
#define kOfxBitDepthFloat "OfxBitDepthFloat"

// Regions: x1 <= x < x2, y1 <= y < y2, y growing upwards.
typedef struct OfxRectI {
    int x1, y1, x2, y2;
} OfxRectI;
typedef struct OfxRectD {
    double x1, y1, x2, y2;
} OfxRectD;
typedef struct OfxPointD {
    double x, y;
} OfxPointD;
typedef struct OfxRangeD {
    double min, max;
} OfxRangeD;
static_assert(sizeof(OfxRectI) == 16 && sizeof(OfxRectD) == 32 && sizeof(OfxPointD) == 16);

// The property suite: typed, indexed values on a property set.
#define kOfxPropertySuite "OfxPropertySuite"
#define kOfxPropertySuiteVersion 1
typedef struct OfxPropertySuiteV1 {
    OfxStatus (*propSetPointer)(OfxPropertySetHandle properties, const char* property, int index, void* value);
    OfxStatus (*propSetString)(OfxPropertySetHandle properties, const char* property, int index, const char* value);
    OfxStatus (*propSetDouble)(OfxPropertySetHandle properties, const char* property, int index, double value);
    OfxStatus (*propSetInt)(OfxPropertySetHandle properties, const char* property, int index, int value);
    OfxStatus (*propSetPointerN)(OfxPropertySetHandle properties, const char* property, int count, void* const* value);
    OfxStatus (*propSetStringN)(OfxPropertySetHandle properties, const char* property, int count,
                                const char* const* value);
    OfxStatus (*propSetDoubleN)(OfxPropertySetHandle properties, const char* property, int count, const double* value);
    OfxStatus (*propSetIntN)(OfxPropertySetHandle properties, const char* property, int count, const int* value);
    OfxStatus (*propGetPointer)(OfxPropertySetHandle properties, const char* property, int index, void** value);
    OfxStatus (*propGetString)(OfxPropertySetHandle properties, const char* property, int index, char** value);
    OfxStatus (*propGetDouble)(OfxPropertySetHandle properties, const char* property, int index, double* value);
    OfxStatus (*propGetInt)(OfxPropertySetHandle properties, const char* property, int index, int* value);
    OfxStatus (*propGetPointerN)(OfxPropertySetHandle properties, const char* property, int count, void** value);
    OfxStatus (*propGetStringN)(OfxPropertySetHandle properties, const char* property, int count, char** value);
    OfxStatus (*propGetDoubleN)(OfxPropertySetHandle properties, const char* property, int count, double* value);
    OfxStatus (*propGetIntN)(OfxPropertySetHandle properties, const char* property, int count, int* value);
    OfxStatus (*propReset)(OfxPropertySetHandle properties, const char* property);
    OfxStatus (*propGetDimension)(OfxPropertySetHandle properties, const char* property, int* count);
} OfxPropertySuiteV1;
static_assert(sizeof(OfxPropertySuiteV1) == 18 * sizeof(void*));
static_assert(offsetof(OfxPropertySuiteV1, propGetPointer) == 8 * sizeof(void*));
static_assert(offsetof(OfxPropertySuiteV1, propGetDimension) == 17 * sizeof(void*));

// The memory suite: host memory for the plug-in.
#define kOfxMemorySuite "OfxMemorySuite"
#define kOfxMemorySuiteVersion 1
typedef struct OfxMemorySuiteV1 {
    OfxStatus (*memoryAlloc)(void* handle, size_t nBytes, void** allocatedData);
    OfxStatus (*memoryFree)(void* allocatedData);
} OfxMemorySuiteV1;
static_assert(sizeof(OfxMemorySuiteV1) == 2 * sizeof(void*));

// The multi-thread suite: the host's threads and mutexes.
#define kOfxMultiThreadSuite "OfxMultiThreadSuite"
#define kOfxMultiThreadSuiteVersion 1
typedef struct OfxMutex* OfxMutexHandle;
typedef void(OfxThreadFunctionV1)(unsigned int threadIndex, unsigned int threadMax, void* customArg);
typedef struct OfxMultiThreadSuiteV1 {
    OfxStatus (*multiThread)(OfxThreadFunctionV1 func, unsigned int nThreads, void* customArg);
    OfxStatus (*multiThreadNumCPUs)(unsigned int* nCPUs);
    OfxStatus (*multiThreadIndex)(unsigned int* threadIndex);
    int (*multiThreadIsSpawnedThread)(void);
    OfxStatus (*mutexCreate)(OfxMutexHandle* mutex, int lockCount);
    OfxStatus (*mutexDestroy)(const OfxMutexHandle mutex);
    OfxStatus (*mutexLock)(const OfxMutexHandle mutex);
    OfxStatus (*mutexUnLock)(const OfxMutexHandle mutex);
    OfxStatus (*mutexTryLock)(const OfxMutexHandle mutex);
} OfxMultiThreadSuiteV1;
static_assert(sizeof(OfxMultiThreadSuiteV1) == 9 * sizeof(void*));
static_assert(offsetof(OfxMultiThreadSuiteV1, mutexCreate) == 4 * sizeof(void*));

}  // extern "C"
