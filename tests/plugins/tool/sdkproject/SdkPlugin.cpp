// A plug-in in C++ against the SDK header alone: one command that doubles
// a longint.
#include "8ZPluginAPI.h"

extern "C" EIGHTZ_EXPORT void EightZPackex(int32_t selector, void* params, void** data, int64_t* result)
{
    (void)data;
    if (selector == PackMsgClientInit) {
        static_cast<EightZInitBlock*>(params)->pluginVersion = EIGHTZ_API_VERSION_PROCESS_EVENTS;
        return;
    }
    if (selector == 1) {
        void** block = static_cast<void**>(params);
        *reinterpret_cast<int32_t*>(result) = *static_cast<int32_t*>(block[0]) * 2;
    }
}
