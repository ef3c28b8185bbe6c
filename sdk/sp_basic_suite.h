// The SP basic suite: how every other suite is acquired by name and version.
// Layout checked against the After Effects 17.1 SDK headers (64-bit Windows).
#pragma once
#include <cstddef>
#include <cstdint>

#include "sdk/pf_basic_types.h"

extern "C" {

typedef int32_t SPErr;
enum { kSPNoError = 0 };

// A Windows BOOL: 32 bits.
typedef int32_t SPBoolean;

typedef struct SPBasicSuite {
    SPErr (*AcquireSuite)(const char* name, int32_t version, const void** suite);
    SPErr (*ReleaseSuite)(const char* name, int32_t version);
    SPBoolean (*IsEqual)(const char* token1, const char* token2);
    SPErr (*AllocateBlock)(size_t size, void** block);
    SPErr (*FreeBlock)(void* block);
    SPErr (*ReallocateBlock)(void* block, size_t newSize, void** newblock);
    SPErr (*Undefined)(void);
} SPBasicSuite;
static_assert(sizeof(SPBasicSuite) == 56);
static_assert(offsetof(SPBasicSuite, AcquireSuite) == 0);
static_assert(offsetof(SPBasicSuite, ReleaseSuite) == 8);
static_assert(offsetof(SPBasicSuite, IsEqual) == 16);
static_assert(offsetof(SPBasicSuite, Undefined) == 48);

}  // extern "C"
