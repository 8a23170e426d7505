/* A test plug-in whose executable exports no entry point: it loads, and is
 * listed with failure code 1. */
#include "8ZPluginAPI.h"

EIGHTZ_EXPORT int NE_Unrelated(void) { return 1; }
