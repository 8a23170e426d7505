/*
 * A test plug-in in plain C11, built against the plug-in SDK header alone.
 * Its commands take and give every kind of value the tests need (numbers,
 * reals through the callback conversions, dates, times, texts changed in
 * place), and it keeps a log of the global events it receives, which the
 * tests read through CT_GetEventLog.
 */
#include <stdio.h>
#include <string.h>
#include <threads.h>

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

/* What the procedure given to run in main process (663) saw: whether it
 * ran, on which thread, with which argument. */
static volatile int sMainRuns;
static thrd_t sMainThread;
static void* sMainArgument;
static int sMainToken;

static void MainProcedure(void* inArgument)
{
    sMainThread = thrd_current();
    sMainArgument = inArgument;
    ++sMainRuns;
}

/* 1 when the last run-in-main procedure ran on the calling thread. */
EIGHTZ_EXPORT int CT_MainProcedureRanHere(void) { return sMainRuns > 0 && thrd_equal(sMainThread, thrd_current()); }

/* The body of the processes the plug-in starts (85): it counts its runs
 * and keeps the process number it sees. */
static volatile int sProcessRuns;
static volatile int32_t sProcessNumber;

static void ProcessBody(void)
{
    parm block;
    memset(&block, 0, sizeof block);
    sShortEntry(-cbProcessNumber, &block);
    sProcessNumber = (int32_t)block.value1;
    ++sProcessRuns;
}

EIGHTZ_EXPORT int CT_ProcessRuns(void) { return sProcessRuns; }
EIGHTZ_EXPORT int32_t CT_ProcessNumber(void) { return sProcessNumber; }

/* A UTF-16 field written over a text parameter's units, in place, with
 * '.' for the units it does not fill. */
static void FieldToText(const uint16_t* inField, EightZInlineString* ioText)
{
    int32_t i = 0;
    for (; i < ioText->fLength && inField[i] != 0; ++i)
        ioText->fString[i] = inField[i];
    for (; i < ioText->fLength; ++i)
        ioText->fString[i] = '.';
}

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
        case 15: { /* CT_RunInMain:L: runs MainProcedure in the main process (663); the answer is the error,
                      else 1 when it ran on another thread than the caller's, 2 on the same one, 0 not at all */
            parmex block;
            void (*procedure)(void*) = MainProcedure;
            const int before = sMainRuns;
            memset(&block, 0, sizeof block);
            memcpy(&block.object, &procedure, sizeof procedure);
            block.object2 = &sMainToken;
            sExtendedEntry(cbRunInMainProcessEx, &block);
            if (block.shortBlock.error != 0)
                *(int32_t*)result = block.shortBlock.error;
            else if (sMainRuns == before || sMainArgument != &sMainToken)
                *(int32_t*)result = 0;
            else
                *(int32_t*)result = thrd_equal(sMainThread, thrd_current()) ? 2 : 1;
            return;
        }
        case 16: { /* CT_NewProcess(&L;&L):L: starts ProcessBody in a new process under the tag (85); the
                      second parameter gets the error, the answer is the process number */
            parmex block;
            void (*body)(void) = ProcessBody;
            static const uint16_t kName[] = {'C', 'T', ' ', 'w', 'o', 'r', 'k', 'e', 'r', 0};
            memset(&block, 0, sizeof block);
            block.shortBlock.value1 = *(int32_t*)p[0];
            memcpy(&block.shortBlock.handle, &body, sizeof body);
            block.shortBlock.value3 = -65536; /* the size counts, not its sign */
            memcpy(block.uniName2, kName, sizeof kName);
            sExtendedEntry(cbNewProcess, &block);
            *(int32_t*)p[1] = block.shortBlock.error;
            *(int32_t*)result = (int32_t)block.shortBlock.value1;
            return;
        }
        case 17: { /* CT_Environment(&L;&T):L: the environment word (56) through the short entry: the first
                      parameter gets value1 as stored, the text the database name; the answer is the last
                      byte of the handle slot */
            parm block;
            parmex names;
            EightZInlineString* text = (EightZInlineString*)p[1];
            memset(&block, 0, sizeof block);
            memset(&names, 0, sizeof names);
            sShortEntry(cbEnvironment, &block);
            *(int32_t*)p[0] = (int32_t)block.value1;
            for (int i = 0; i < block.name[0] && i < 255; ++i)
                names.uniName[i] = block.name[i + 1];
            FieldToText(names.uniName, text);
            *(int32_t*)result = ((unsigned char*)&block.handle)[7];
            return;
        }
        case 18: { /* CT_Compare(&T;&T;&L):L: compares the two texts (611), as a pattern when the third is 1 */
            parmex block;
            const EightZInlineString* a = (const EightZInlineString*)p[0];
            const EightZInlineString* b = (const EightZInlineString*)p[1];
            memset(&block, 0, sizeof block);
            block.shortBlock.value1 = (int64_t)(intptr_t)a->fString;
            block.shortBlock.value2 = (int64_t)(intptr_t)b->fString;
            block.shortBlock.value3 = a->fLength;
            block.shortBlock.value4 = b->fLength;
            block.shortBlock.flagA = (uint8_t)(*(int32_t*)p[2] == 1);
            sExtendedEntry(cbUnicodeBuffer, &block);
            *(int32_t*)result = (int32_t)block.shortBlock.value1;
            return;
        }
        case 19: { /* CT_Users(&T;&L):L: the user list through the short entry (112): the names joined by
                      "," over the text, the second set's count into the second parameter; the answer is
                      the first set's count */
            parm block;
            parmex names;
            EightZInlineString* text = (EightZInlineString*)p[0];
            int32_t used = 0;
            memset(&block, 0, sizeof block);
            memset(&names, 0, sizeof names);
            sShortEntry(cbUserList, &block);
            if (block.error != 0 || block.handle == NULL) {
                *(int32_t*)result = -1000 + block.error;
                return;
            }
            for (int64_t n = 0; n < block.value1 + block.value2; ++n) {
                const unsigned char* slot = (const unsigned char*)*(char**)block.handle + n * 32;
                if (n > 0 && used < 255)
                    names.uniName[used++] = ',';
                for (int i = 0; i < slot[0] && used < 255; ++i)
                    names.uniName[used++] = slot[i + 1];
            }
            FieldToText(names.uniName, text);
            *(int32_t*)p[1] = (int32_t)block.value2;
            *(int32_t*)result = (int32_t)block.value1;
            names.shortBlock.value1 = 2; /* the plug-in owns the handle: disposed through 434 */
            names.shortBlock.handle = block.handle;
            sExtendedEntry(cbHandles, &names);
            return;
        }
        case 20: { /* CT_UserName(&T): the current user's name (403) over the text */
            parmex block;
            memset(&block, 0, sizeof block);
            sExtendedEntry(cbUserName, &block);
            FieldToText(block.uniName, (EightZInlineString*)p[0]);
            return;
        }
        default:
            return;
    }
}
