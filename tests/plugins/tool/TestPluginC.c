/*
 * A test plug-in in plain C11, built against the plug-in SDK header alone.
 * Its commands take and give every kind of value the tests need (numbers,
 * reals through the callback conversions, dates, times, texts changed in
 * place), and it keeps a log of the global events it receives, which the
 * tests read through CT_GetEventLog.
 */
#include <stdio.h>
#include <string.h>

#include "8ZPluginAPI.h"

static char sLog[2048];
static uint32_t sVersionWord = EIGHTZ_API_VERSION_PROCESS_EVENTS;
static EightZCallbackProc sShortEntry;
static EightZCallbackExProc sExtendedEntry;

static void LogEvent(const char* inText)
{
    const size_t used = strlen(sLog);
    if (used + strlen(inText) + 2 < sizeof sLog) {
        if (used > 0)
            strcat(sLog, " ");
        strcat(sLog, inText);
    }
}

/* The event log: "-1", "-3:<process>", "-4:<process>", "-2", ... */
EIGHTZ_EXPORT const char* CT_GetEventLog(void) { return sLog; }

/* The API version word the next init events write. */
EIGHTZ_EXPORT void CT_SetVersionWord(uint32_t inWord) { sVersionWord = inWord; }

/* Reals of the language arrive as 80-bit extended numbers: the short
 * callback entry converts them (154: double to extended, 155: extended to
 * double), in the block's realValue. */
static double ExtendedToDouble(const unsigned char* inExtended)
{
    parm block;
    double value;
    memset(&block, 0, sizeof block);
    memcpy(block.realValue, inExtended, 10);
    sShortEntry(cbExtendedToDouble, &block);
    memcpy(&value, block.realValue, sizeof value);
    return value;
}

static void DoubleToExtended(double inValue, unsigned char* outExtended)
{
    parm block;
    memset(&block, 0, sizeof block);
    memcpy(block.realValue, &inValue, sizeof inValue);
    sShortEntry(cbDoubleToExtended, &block);
    memcpy(outExtended, block.realValue, 10);
}

static void Upper(EightZInlineString* ioText)
{
    for (int32_t i = 0; i < ioText->fLength; ++i)
        if (ioText->fString[i] >= 'a' && ioText->fString[i] <= 'z')
            ioText->fString[i] = (uint16_t)(ioText->fString[i] - 'a' + 'A');
}

static void Init(EightZInitBlock* ioInit)
{
    char text[96];
    sShortEntry = ioInit->entreeexterne;
    sExtendedEntry = ioInit->entreeexterneex;
    snprintf(text, sizeof text, "-1:%d/%d/%d", (int)ioInit->blockSize, (int)ioInit->blockVersion,
             (int)ioInit->pluginIndex);
    LogEvent(text);
    ioInit->pluginVersion = (int32_t)sVersionWord;
}

EIGHTZ_EXPORT void EightZPackex(int32_t selector, void* params, void** data, int64_t* result)
{
    void** p = (void**)params;
    char text[64];
    (void)data;
    switch (selector) {
        case PackMsgClientInit:
            Init((EightZInitBlock*)params);
            return;
        case PackMsgClientDeInit:
            LogEvent("-2");
            return;
        case PackMsgProcessInit:
        case PackMsgProcessDeInit:
            snprintf(text, sizeof text, "%d:%ld", (int)selector, (long)(intptr_t)params);
            LogEvent(text);
            return;
        case 1: /* CT_Add(&L):L */
            *(int32_t*)result = *(int32_t*)p[0] + 1;
            return;
        case 2: { /* CT_Bump(&I;&B;&L;&8;&N;&R;&H;&D): each changed in place */
            int16_t* date = (int16_t*)p[7];
            unsigned char* n = (unsigned char*)p[4];
            unsigned char* r = (unsigned char*)p[5];
            *(int16_t*)p[0] += 1;
            *(int16_t*)p[1] = (int16_t) !*(int16_t*)p[1];
            *(int32_t*)p[2] += 1;
            *(double*)p[3] *= 2;
            DoubleToExtended(ExtendedToDouble(n) * 2, n);
            DoubleToExtended(ExtendedToDouble(r) + 0.5, r);
            *(int32_t*)p[6] += 60;
            date[2] += 1; /* day, month, year: a year later */
            return;
        }
        case 3: { /* CT_Texts(&S;&T;&U):L: upper-cases each, answers the sum of their lengths */
            int32_t sum = 0;
            for (int i = 0; i < 3; ++i) {
                EightZInlineString* t = (EightZInlineString*)p[i];
                Upper(t);
                sum += t->fLength;
            }
            *(int32_t*)result = sum;
            return;
        }
        case 4: /* CT_Half(&8):8 */
            **(double**)result = *(double*)p[0] / 2;
            return;
        case 5: /* CT_Third(&N):N */
            DoubleToExtended(ExtendedToDouble((unsigned char*)p[0]) / 3, *(unsigned char**)result);
            return;
        case 6: /* CT_Word(&I):I */
            *(int32_t*)result = *(int16_t*)p[0] * 3;
            return;
        case 7: { /* CT_Tomorrow(&D):D */
            int16_t* out = *(int16_t**)result;
            const int16_t* in = (const int16_t*)p[0];
            out[0] = (int16_t)(in[0] + 1);
            out[1] = in[1];
            out[2] = in[2];
            return;
        }
        case 8: /* CT_Later(&H):H */
            *(int32_t*)result = *(int32_t*)p[0] + 3600;
            return;
        case 9: { /* CT_Process:L: the process number through both callback entries */
            parm shortBlock;
            parmex extendedBlock;
            memset(&shortBlock, 0, sizeof shortBlock);
            memset(&extendedBlock, 0, sizeof extendedBlock);
            sShortEntry(cbProcessNumber, &shortBlock);
            sExtendedEntry(cbProcessNumber, &extendedBlock);
            *(int32_t*)result = shortBlock.value1 == extendedBlock.shortBlock.value1 ? (int32_t)shortBlock.value1 : -99;
            return;
        }
        case 10: { /* CT_Callback(&L;&L):L: the error the extended (0) or short (1) entry gives a selector */
            parmex block;
            memset(&block, 0, sizeof block);
            if (*(int32_t*)p[1] == 0)
                sExtendedEntry(*(int32_t*)p[0], &block);
            else
                sShortEntry(*(int32_t*)p[0], &block.shortBlock);
            *(int32_t*)result = block.shortBlock.error;
            return;
        }
        case 11: { /* CT_Handles:L: allocates 10 bytes, resizes to 100, reads the size, disposes */
            parmex block;
            int64_t size;
            memset(&block, 0, sizeof block);
            block.shortBlock.value1 = 1;
            block.shortBlock.value2 = 10;
            sExtendedEntry(cbHandles, &block);
            if (block.shortBlock.handle == NULL) {
                *(int32_t*)result = -1;
                return;
            }
            ((char**)block.shortBlock.handle)[0][9] = 'x';
            block.shortBlock.value1 = 3;
            block.shortBlock.value2 = 100;
            sExtendedEntry(cbHandles, &block);
            if (block.shortBlock.error != 0 || ((char**)block.shortBlock.handle)[0][9] != 'x') {
                *(int32_t*)result = -2;
                return;
            }
            block.shortBlock.value1 = 4;
            sExtendedEntry(cbHandles, &block);
            size = block.shortBlock.value2;
            block.shortBlock.value1 = 2;
            sExtendedEntry(cbHandles, &block);
            *(int32_t*)result = (int32_t)size;
            return;
        }
        case 12: { /* CT_Semaphore(&T;&L;&L):L: takes (0), clears (1) or tests (2) the named semaphore;
                      the answer is value1 (take) or value2 (test), the third parameter the error */
            parmex block;
            const EightZInlineString* name = (const EightZInlineString*)p[0];
            const int32_t op = *(int32_t*)p[1];
            const int32_t units = name->fLength < 255 ? name->fLength : 255;
            memset(&block, 0, sizeof block);
            memcpy(block.uniName, name->fString, (size_t)units * 2);
            sExtendedEntry(op == 0 ? cbSetSemaphore : op == 1 ? cbClearSemaphore : cbTestSemaphore, &block);
            *(int32_t*)p[2] = block.shortBlock.error;
            *(int32_t*)result = (int32_t)(op == 2 ? block.shortBlock.value2 : block.shortBlock.value1);
            return;
        }
        case 13: { /* CT_Uuid(&T): a new UUID written over the text's units, in place */
            parmex block;
            EightZInlineString* text = (EightZInlineString*)p[0];
            memset(&block, 0, sizeof block);
            sExtendedEntry(cbCreateUuid, &block);
            for (int32_t i = 0; i < text->fLength && block.uniName[i] != 0; ++i)
                text->fString[i] = block.uniName[i];
            return;
        }
        default:
            return;
    }
}
