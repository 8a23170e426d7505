/* A test plug-in that exports only the legacy entry point: it is listed
 * with failure code 8 and disabled, and still receives its init and de-init
 * events, which it logs. */
#include <string.h>

#include "8ZPluginAPI.h"

static char sLog[256];

EIGHTZ_EXPORT const char* LG_GetEventLog(void) { return sLog; }

EIGHTZ_EXPORT void EightZPack(int32_t selector, void* params, void** data, int64_t* result)
{
    (void)data;
    (void)result;
    if (selector == PackMsgClientInit) {
        strcat(sLog, "-1 ");
        ((EightZInitBlock*)params)->pluginVersion = 0x0650;
    } else if (selector < 0 && strlen(sLog) < sizeof sLog - 8) {
        strcat(sLog, selector == PackMsgClientDeInit ? "-2 " : "? ");
    }
}
