// The SP basic suite: how every other suite is acquired by name and version.
#pragma once
#include <cstddef>

#include "sdk/pf_basic_types.h"

extern "C" {

typedef A_long SPErr;
enum { kSPNoError = 0 };

typedef struct SPBasicSuite {
    SPErr (*AcquireSuite)(const char* name, A_long version, const void** suite);
    SPErr (*ReleaseSuite)(const char* name, A_long version);
    A_Boolean (*IsEqual)(const char* token1, const char* token2);
    SPErr (*AllocateBlock)(size_t size, void** block);
    SPErr (*FreeBlock)(void* block);
    SPErr (*ReallocateBlock)(void* block, size_t newSize, void** newblock);
    SPErr (*Undefined)(void);
} SPBasicSuite;

}  // extern "C"
