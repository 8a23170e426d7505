/*
 * A test area plug-in in plain C11 for the form editor's events: it logs
 * each editor event it receives ("605 603 600:3 601"), and what it does is
 * set by EA_Configure: whether it keeps a private value at the
 * initialisation, answers the advanced properties' question, draws (a red
 * fill of the whole bitmap through cairo), and accepts an edit with a block
 * of a given length (filled with 'a', 'b', ...), or with a null block, or
 * with a length it does not have. EA_GetLastRecord gives the last
 * initialisation record it was handed.
 */
#include <cairo.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "8ZPluginAPI.h"

static char sLog[2048];
static int sKeepPrivate, sAnswerQuestion, sDraw, sAccept, sEditLength, sNullBlock, sClaimedLength;
static int sReleasedBlocks;
/* The last initialisation record received (605, 607, 26, 600, 609). */
static unsigned char sRecord[80];

static void LogEvent(const char* inText)
{
    const size_t used = strlen(sLog);
    if (used + strlen(inText) + 2 < sizeof sLog) {
        if (used > 0)
            strcat(sLog, " ");
        strcat(sLog, inText);
    }
}

EIGHTZ_EXPORT const char* EA_GetEventLog(void) { return sLog; }
EIGHTZ_EXPORT int EA_GetReleasedBlocks(void) { return sReleasedBlocks; }
EIGHTZ_EXPORT void EA_GetLastRecord(unsigned char* outRecord) { memcpy(outRecord, sRecord, sizeof sRecord); }

/* inClaimedLength, when not 0, is the length written back instead of the
 * block's own. */
EIGHTZ_EXPORT void EA_Configure(int inKeepPrivate, int inAnswerQuestion, int inDraw, int inAccept, int inEditLength,
                                int inNullBlock, int inClaimedLength)
{
    sLog[0] = 0;
    sReleasedBlocks = 0;
    memset(sRecord, 0, sizeof sRecord);
    sKeepPrivate = inKeepPrivate;
    sAnswerQuestion = inAnswerQuestion;
    sDraw = inDraw;
    sAccept = inAccept;
    sEditLength = inEditLength;
    sNullBlock = inNullBlock;
    sClaimedLength = inClaimedLength;
}

static void Get(const unsigned char* inRecord, size_t inOffset, void* outValue, size_t inSize)
{
    memcpy(outValue, inRecord + inOffset, inSize);
}

static void Area(EightZEventRecord* ioEvent, int64_t* ioPrivate)
{
    char text[160];
    unsigned char* record = (unsigned char*)(uintptr_t)ioEvent->message;
    switch (ioEvent->what) {
        case areaEditorInit:
        case areaEditorDraw:
        case areaEditorDrawClassic:
        case areaEditorEdit:
        case areaEditorEditPriv:
            memcpy(sRecord, record, sizeof sRecord);
            break;
        default:
            break;
    }
    switch (ioEvent->what) {
        case areaEditorInit: {
            int16_t version = 0;
            int32_t length = 0;
            void* bytes = NULL;
            Get(record, 0, &version, sizeof version);
            Get(record, 16, &bytes, sizeof bytes);
            Get(record, 24, &length, sizeof length);
            /* The bytes the editor holds, as text, so that a test sees them. */
            snprintf(text, sizeof text, "605:%d:%d:%.*s", (int)version, (int)length, length > 16 ? 16 : (int)length,
                     bytes != NULL ? (const char*)bytes : "");
            LogEvent(text);
            if (sKeepPrivate)
                *ioPrivate = 5;
            return;
        }
        case areaEditorRelease:
            LogEvent("606");
            return;
        case areaEditorDraw:
        case areaEditorDrawClassic: {
            void* native = NULL;
            void* window = NULL;
            Get(record, 54, &native, sizeof native);
            Get(record, 46, &window, sizeof window);
            snprintf(text, sizeof text, "%d:%s:%s:%u:%d", (int)ioEvent->what, native != NULL ? "cairo" : "null",
                     window != NULL ? "window" : "nowindow", (unsigned)ioEvent->modifiers, (int)ioEvent->whereV);
            LogEvent(text);
            if (sDraw && native != NULL) {
                cairo_t* cr = (cairo_t*)native;
                cairo_set_source_rgb(cr, 1, 0, 0);
                cairo_paint(cr);
                ioEvent->message = areaAnswerDrew;
            }
            return;
        }
        case areaEditorHasProperties:
        case areaEditorHasPropertiesPriv:
            snprintf(text, sizeof text, "%d", (int)ioEvent->what);
            LogEvent(text);
            if (sAnswerQuestion)
                ioEvent->message = (uint64_t)ioEvent->what;
            return;
        case areaEditorEdit:
        case areaEditorEditPriv: {
            int32_t length = 0;
            Get(record, 24, &length, sizeof length);
            snprintf(text, sizeof text, "%d:%d", (int)ioEvent->what, (int)length);
            LogEvent(text);
            if (!sAccept)
                return;
            char* block = NULL;
            if (!sNullBlock && sEditLength > 0) {
                block = malloc((size_t)sEditLength);
                for (int i = 0; i < sEditLength; ++i)
                    block[i] = (char)('a' + i % 26);
            }
            const int32_t written = sClaimedLength != 0 ? sClaimedLength : sEditLength;
            memcpy(record + 16, &block, sizeof block);
            memcpy(record + 24, &written, sizeof written);
            ioEvent->modifiers = ioEvent->what == areaEditorEdit ? areaAnswerNoInit : areaEditorEditPriv;
            return;
        }
        case areaEditorEditDone:
        case areaEditorEditDonePriv: {
            void* block = (void*)(uintptr_t)ioEvent->message;
            snprintf(text, sizeof text, "%d:%s", (int)ioEvent->what, block != NULL ? "block" : "none");
            LogEvent(text);
            if (block != NULL) {
                free(block);
                ++sReleasedBlocks;
            }
            return;
        }
        default:
            snprintf(text, sizeof text, "%d", (int)ioEvent->what);
            LogEvent(text);
            return;
    }
}

EIGHTZ_EXPORT void EightZPackex(int32_t selector, void* params, void** data, int64_t* result)
{
    void** p = (void**)params;
    (void)data;
    (void)result;
    switch (selector) {
        case PackMsgClientInit:
            ((EightZInitBlock*)params)->pluginVersion = 0x1400;
            return;
        case 1: /* %EA_Area */
            Area((EightZEventRecord*)p[0], (int64_t*)p[3]);
            return;
        default:
            return;
    }
}
