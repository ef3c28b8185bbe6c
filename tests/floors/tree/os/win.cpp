#include <windows.h>
#include "os/os.h"
#include "tests/fixture.h"
