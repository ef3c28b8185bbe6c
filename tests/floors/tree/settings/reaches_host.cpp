#include "settings/param_table.h"
#include "hostbase/suite_cache.h"
#include "version/lunsen_version.h"
  #  include "host/about.h"
