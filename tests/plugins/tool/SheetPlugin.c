/*
 * A test spreadsheet plug-in in plain C11, built against the plug-in SDK
 * header alone. Its area command "%_Gridora" gives the areas it
 * initialises the values 5, 6, 7 and so on; its import selector (2000) takes the area's
 * reference and a handle, asks the handle's size through the callback
 * entry and keeps the bytes, which the tests read back.
 */
#include <string.h>

#include "8ZPluginAPI.h"

static EightZCallbackProc sShortEntry;
static char sText[40000];
static int64_t sTextLength = -1;
static int64_t sAreaReference;
static int sImports;
static int64_t sNextReference = 5;

/* The bytes of the last import (sTextLength of them, -1 before any). */
EIGHTZ_EXPORT const char* SP_GetText(void) { return sText; }
EIGHTZ_EXPORT int64_t SP_GetTextLength(void) { return sTextLength; }
EIGHTZ_EXPORT int64_t SP_GetAreaReference(void) { return sAreaReference; }
EIGHTZ_EXPORT int SP_GetImportCount(void) { return sImports; }
EIGHTZ_EXPORT void SP_Clear(void)
{
    sTextLength = -1;
    sAreaReference = 0;
    sImports = 0;
}

static void Import(const int64_t* inArea, char*** inHandle)
{
    ++sImports;
    sAreaReference = inArea != NULL ? *inArea : 0;
    sTextLength = -1;
    if (inHandle == NULL || *inHandle == NULL || sShortEntry == NULL)
        return;
    parm block;
    memset(&block, 0, sizeof block);
    block.handle = *inHandle;
    block.value1 = 4; /* the handle's size */
    sShortEntry(-cbHandles, &block);
    int64_t size = block.value2;
    if (size < 0)
        size = 0;
    if (size > (int64_t)sizeof sText)
        size = (int64_t)sizeof sText;
    memcpy(sText, **inHandle, (size_t)size);
    sTextLength = size;
}

EIGHTZ_EXPORT void EightZPackex(int32_t selector, void* params, void** data, int64_t* result)
{
    void** p = (void**)params;
    (void)data;
    (void)result;
    switch (selector) {
        case PackMsgClientInit:
            ((EightZInitBlock*)params)->pluginVersion = 0x1400;
            sShortEntry = ((EightZInitBlock*)params)->entreeexterne;
            return;
        case 1: { /* %_Gridora */
            EightZEventRecord* event = (EightZEventRecord*)p[0];
            if (event->what == areaAdvancedInit) {
                event->modifiers = areaAnswerNoInit;
                *(int64_t*)p[3] = sNextReference++;
            }
            return;
        }
        case 2000:
            Import((const int64_t*)p[0], (char***)p[1]);
            return;
        default:
            return;
    }
}
