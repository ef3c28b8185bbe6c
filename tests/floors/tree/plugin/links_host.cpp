#include "host/entry_point.h"
#include <vector>
