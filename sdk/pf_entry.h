// Everything of the host API in one include.
#pragma once
#include "sdk/pf_basic_types.h"
#include "sdk/pf_in_out.h"
#include "sdk/pf_params.h"
#include "sdk/pf_smart_render.h"
#include "sdk/pf_suites.h"
#include "sdk/pf_world.h"
#include "sdk/sp_basic_suite.h"
