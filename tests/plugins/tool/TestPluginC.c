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

/* A dialog palette's procedure (358): each call logs the event code; it
 * takes key downs (3) only. */
static char sPaletteLog[256];
static int64_t sPaletteDialog;
EIGHTZ_EXPORT const char* CT_PaletteLog(void) { return sPaletteLog; }
EIGHTZ_EXPORT int64_t CT_PaletteDialog(void) { return sPaletteDialog; }
EIGHTZ_EXPORT int32_t CT_PaletteProc(int64_t inDialog, EightZEventRecord* inEvent)
{
    size_t used = strlen(sPaletteLog);
    sPaletteDialog = inDialog;
    if (used + 8 < sizeof sPaletteLog)
        snprintf(sPaletteLog + used, sizeof sPaletteLog - used, "%d ", (int)inEvent->what);
    return inEvent->what == 3;
}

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

/* The texts of the record commands: a language text as a Pascal string of
 * 7-bit characters, and back over a text's units in place. */
static void TextToPascal(const EightZInlineString* inText, unsigned char* outPascal, int inMost)
{
    int n = inText->fLength < inMost ? inText->fLength : inMost;
    outPascal[0] = (unsigned char)n;
    for (int i = 0; i < n; ++i)
        outPascal[i + 1] = (unsigned char)inText->fString[i];
}

static void BytesToText(const unsigned char* inBytes, int32_t inCount, EightZInlineString* ioText)
{
    int32_t i = 0;
    for (; i < ioText->fLength && i < inCount; ++i)
        ioText->fString[i] = inBytes[i];
    for (; i < ioText->fLength; ++i)
        ioText->fString[i] = '.';
}

static void UnitsToText(const uint16_t* inUnits, int32_t inCount, EightZInlineString* ioText)
{
    int32_t i = 0;
    for (; i < ioText->fLength && i < inCount; ++i)
        ioText->fString[i] = inUnits[i];
    for (; i < ioText->fLength; ++i)
        ioText->fString[i] = '.';
}

static int32_t UnitCount(const uint16_t* inUnits, int32_t inMost)
{
    int32_t n = 0;
    while (n < inMost && inUnits[n] != 0)
        ++n;
    return n;
}

/* A handle of the application through 434, with the bytes given. */
static char** NewHandleWith(const void* inBytes, int64_t inSize)
{
    parmex block;
    memset(&block, 0, sizeof block);
    block.shortBlock.value1 = 1;
    block.shortBlock.value2 = inSize;
    sExtendedEntry(cbHandles, &block);
    if (block.shortBlock.handle != NULL && inBytes != NULL && inSize > 0)
        memcpy(*(char**)block.shortBlock.handle, inBytes, (size_t)inSize);
    return (char**)block.shortBlock.handle;
}

static void HandleCall(int64_t inOperation, char** inHandle, int64_t inSize, int64_t* outSize)
{
    parmex block;
    memset(&block, 0, sizeof block);
    block.shortBlock.value1 = inOperation;
    block.shortBlock.value2 = inSize;
    block.shortBlock.handle = inHandle;
    sExtendedEntry(cbHandles, &block);
    if (outSize != NULL)
        *outSize = block.shortBlock.value2;
}

/* One callback with a block filled from the command's parameters, through
 * the extended entry (form 0) or the short one (form 1, doubles as reals). */
static void CallForm(int inSelector, int inForm, parmex* ioBlock)
{
    if (inForm == 0)
        sExtendedEntry(inSelector, ioBlock);
    else
        sShortEntry(-inSelector, &ioBlock->shortBlock);
}

static char** sPacked;
static char** sArrays;

/* The arrays the last CT_Arrays call received, handed to the caller. */
EIGHTZ_EXPORT char** CT_TakeArrays(void)
{
    char** arrays = sArrays;
    sArrays = NULL;
    return arrays;
}

/* A language value cell: the kind, a spare byte, the payload. A Unicode
 * text (33) holds an inline string at offset 2; a legacy text (2) its
 * length (16 bits) at 2 and its handle at 4; a long integer (9) at 2. */
typedef struct CTCell {
    unsigned char fBytes[260];
} CTCell;

static const void* sLastPayload;
static char** sOrder;

/* The payload of the last variable read: a text's buffer or handle. */
EIGHTZ_EXPORT const void* CT_LastPayload(void) { return sLastPayload; }

/* The order handle the last sort filled, handed to the caller. */
EIGHTZ_EXPORT char** CT_TakeOrder(void)
{
    char** order = sOrder;
    sOrder = NULL;
    return order;
}

static void NameToBlock(const EightZInlineString* inName, int inForm, parmex* ioBlock)
{
    if (inForm == 0) {
        int32_t units = inName->fLength < 255 ? inName->fLength : 255;
        if (units > 0)
            memcpy(ioBlock->uniName, inName->fString, (size_t)units * 2);
    } else {
        TextToPascal(inName, ioBlock->shortBlock.name, 255);
    }
}

static char** sTokens;

/* The token handle the last CT_Token call made, handed to the caller. */
EIGHTZ_EXPORT char** CT_TakeTokens(void)
{
    char** tokens = sTokens;
    sTokens = NULL;
    return tokens;
}

/* A value cell's text over a text parameter: texts (33 and 2), long
 * integers and reals (doubles, or 10-byte reals when asked). */
static void CellToText(const CTCell* inCell, int inTenByteReals, EightZInlineString* ioText)
{
    char number[32];
    if (inCell->fBytes[0] == 33) {
        EightZInlineString text;
        memcpy(&text, inCell->fBytes + 2, sizeof text);
        UnitsToText(text.fString, text.fLength, ioText);
    } else if (inCell->fBytes[0] == 2) {
        char** handle;
        int64_t size = 0;
        memcpy(&handle, inCell->fBytes + 4, sizeof handle);
        if (handle != NULL) {
            HandleCall(4, handle, 0, &size);
            BytesToText((const unsigned char*)*handle, (int32_t)size, ioText);
        }
    } else if (inCell->fBytes[0] == 9 || inCell->fBytes[0] == 1) {
        if (inCell->fBytes[0] == 9) {
            int32_t value;
            memcpy(&value, inCell->fBytes + 2, 4);
            snprintf(number, sizeof number, "%d", (int)value);
        } else {
            double value;
            if (inTenByteReals)
                value = ExtendedToDouble(inCell->fBytes + 2);
            else
                memcpy(&value, inCell->fBytes + 2, sizeof value);
            snprintf(number, sizeof number, "%g", value);
        }
        BytesToText((const unsigned char*)number, (int32_t)strlen(number), ioText);
    }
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
            if (units > 0)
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
        case 21: { /* CT_Db(&L;&L;&L;&L;&L;&L;&T;&R):L: selector, form (0 extended, 1 short), table, field,
                      value1, a second number (recordNum, longValue, wordValue and value2 in; the field's value or
                      recordNum out), a text (names and text values in and out, in place) and a real; the
                      answer is the error */
            parmex block;
            const int32_t selector = *(int32_t*)p[0];
            const int form = *(int32_t*)p[1];
            const int32_t second = *(int32_t*)p[5];
            EightZInlineString* text = (EightZInlineString*)p[6];
            const int32_t units = text->fLength < 255 ? text->fLength : 255;
            char** textHandle = NULL;
            int32_t kind;
            memset(&block, 0, sizeof block);
            block.shortBlock.tableNum = (int16_t) * (int32_t*)p[2];
            block.shortBlock.fieldNum = (int16_t) * (int32_t*)p[3];
            block.shortBlock.value1 = *(int32_t*)p[4];
            block.shortBlock.recordNum = second;
            block.shortBlock.longValue = second;
            block.shortBlock.wordValue = (int16_t)second;
            block.shortBlock.value2 = second;
            block.shortBlock.dateValue[0] = (int16_t)(second % 100);
            block.shortBlock.dateValue[1] = (int16_t)(second / 100 % 100);
            block.shortBlock.dateValue[2] = (int16_t)(second / 10000);
            memcpy(block.shortBlock.realValue, p[7], sizeof(double));
            if (form == 0) {
                if (units > 0) /* an empty text may have no buffer */
                    memcpy(block.uniName, text->fString, (size_t)units * 2);
                block.uniText.fLength = text->fLength;
                block.uniText.fString = text->fString;
            } else {
                TextToPascal(text, block.shortBlock.name, 255);
                TextToPascal(text, block.shortBlock.shortString, 81);
            }
            if (selector == cbSetFieldValue) { /* the bytes of text and BLOB fields in a handle */
                unsigned char bytes[256];
                TextToPascal(text, bytes, 255);
                textHandle = NewHandleWith(bytes + 1, bytes[0]);
                block.shortBlock.textHandle = textHandle;
            }
            CallForm(selector, form, &block);
            if (textHandle != NULL)
                HandleCall(2, textHandle, 0, NULL); /* the plug-in's own */
            *(int32_t*)p[4] = (int32_t)block.shortBlock.value1;
            memcpy(p[7], block.shortBlock.realValue, sizeof(double));
            kind = (int32_t)block.shortBlock.value1;
            if (selector == cbRecordNumber)
                *(int32_t*)p[5] = block.shortBlock.recordNum;
            if (selector == cbGetFieldValue || selector == cbFieldValueOfRecord) {
                if (kind == 9 || kind == 11)
                    *(int32_t*)p[5] = block.shortBlock.longValue;
                else if (kind == 8)
                    *(int32_t*)p[5] = block.shortBlock.wordValue;
                else if (kind == 6)
                    *(int32_t*)p[5] = ((unsigned char*)&block.shortBlock.wordValue)[0];
                else if (kind == 4)
                    *(int32_t*)p[5] = block.shortBlock.dateValue[0] + 100 * block.shortBlock.dateValue[1] +
                                      10000 * block.shortBlock.dateValue[2];
                else if (kind == 0 || kind == 2 || kind == 24 || kind == 30) {
                    if (form == 0 && kind != 30) {
                        UnitsToText(block.uniText.fString, block.uniText.fLength, text);
                        sExtendedEntry(cbReleaseText, &block);
                    } else if (kind == 0 || kind == 24)
                        BytesToText(block.shortBlock.shortString + 1, block.shortBlock.shortString[0], text);
                    else if (block.shortBlock.textHandle != NULL) {
                        int64_t size = 0;
                        HandleCall(4, block.shortBlock.textHandle, 0, &size);
                        BytesToText((const unsigned char*)*block.shortBlock.textHandle, (int32_t)size, text);
                        *(int32_t*)p[5] = block.shortBlock.textLength;
                    }
                }
            }
            if (selector == cbTableName || selector == cbFieldAttributes || selector == cbRelations) {
                if (form == 0)
                    UnitsToText(block.uniName, UnitCount(block.uniName, 256), text);
                else
                    BytesToText(block.shortBlock.name + 1, block.shortBlock.name[0], text);
                if (selector != cbRelations)
                    *(int32_t*)p[5] = (int32_t)block.shortBlock.value2;
            }
            *(int32_t*)result = block.shortBlock.error;
            return;
        }
        case 22: { /* CT_Walk(&L;&L;&L;&L):N: table, real field, alpha field, form: walks the selection with
                      8 and 3, sums the real field with 17, writes "W<n>" into the alpha field with 18 and saves
                      with 2; the answer is the sum, -1 on the first error */
            parmex block;
            const int16_t table = (int16_t) * (int32_t*)p[0];
            const int16_t realField = (int16_t) * (int32_t*)p[1];
            const int16_t textField = (int16_t) * (int32_t*)p[2];
            const int form = *(int32_t*)p[3];
            double sum = 0;
            int32_t n = 0;
            memset(&block, 0, sizeof block);
            block.shortBlock.tableNum = table;
            CallForm(cbFirstRecord, form, &block);
            for (;;) {
                char label[16];
                uint16_t units[16];
                double value;
                int length;
                block.shortBlock.tableNum = table;
                CallForm(cbEndSelection, form, &block);
                if (block.shortBlock.error != 0 || block.shortBlock.value1 != 0)
                    break;
                block.shortBlock.fieldNum = realField;
                CallForm(cbGetFieldValue, form, &block);
                if (block.shortBlock.error != 0) {
                    sum = -1;
                    break;
                }
                memcpy(&value, block.shortBlock.realValue, sizeof value);
                sum += value;
                length = snprintf(label, sizeof label, "W%d", (int)++n);
                for (int i = 0; i < length; ++i)
                    units[i] = (uint16_t)label[i];
                block.shortBlock.fieldNum = textField;
                block.uniText.fLength = length;
                block.uniText.fString = units;
                block.shortBlock.shortString[0] = (unsigned char)length;
                memcpy(block.shortBlock.shortString + 1, label, (size_t)length);
                CallForm(cbSetFieldValue, form, &block);
                block.uniText.fLength = 0;
                block.uniText.fString = NULL;
                if (block.shortBlock.error != 0) {
                    sum = -1;
                    break;
                }
                CallForm(cbSaveRecord, form, &block);
                CallForm(cbNextRecord, form, &block);
            }
            DoubleToExtended(sum, *(unsigned char**)result);
            return;
        }
        case 23: { /* CT_Query(&L;&L;&L;&L;&L;&8;&L;&L;&T):L: table, form, line count, then a line on a real
                      field (field, comparison, value) and a line "and" on an alpha field (field, comparison,
                      text); the answer is the error */
            parmex block;
            uint16_t units[64];
            const EightZInlineString* text = (const EightZInlineString*)p[8];
            const int form = *(int32_t*)p[1];
            const int32_t count = *(int32_t*)p[2];
            const uint16_t* pointer = units;
            unsigned char* first = block.lines;
            unsigned char* second = block.lines + 50;
            int16_t number;
            memset(&block, 0, sizeof block);
            memset(units, 0, sizeof units);
            for (int32_t i = 0; i < text->fLength && i < 63; ++i)
                units[i] = text->fString[i];
            block.shortBlock.tableNum = (int16_t) * (int32_t*)p[0];
            block.lineCount = (int16_t)count;
            number = (int16_t) * (int32_t*)p[3];
            memcpy(first + 2, &number, 2);
            first[6] = (unsigned char)*(int32_t*)p[4];
            memcpy(first + 8, p[5], sizeof(double));
            second[0] = 1;
            number = (int16_t) * (int32_t*)p[6];
            memcpy(second + 2, &number, 2);
            second[6] = (unsigned char)*(int32_t*)p[7];
            if (form == 0)
                memcpy(second + 8, &pointer, sizeof pointer);
            else
                TextToPascal(text, second + 8, 60); /* the application keeps what its area holds */
            CallForm(cbQuery, form, &block);
            *(int32_t*)result = block.shortBlock.error;
            return;
        }
        case 24: { /* CT_Arrays(&L;&L;&L;&L;&L;&L;&L):L: table, three fields, first record, count, form: the
                      selection into arrays (504), kept for CT_TakeArrays; the answer is the error */
            parmex block;
            int16_t pairs[8];
            unsigned char request[16];
            const int16_t* address = pairs;
            const int32_t firstRecord = *(int32_t*)p[4];
            const int32_t count = *(int32_t*)p[5];
            memset(&block, 0, sizeof block);
            pairs[0] = (int16_t) * (int32_t*)p[0];
            pairs[1] = 3;
            for (int i = 0; i < 3; ++i) {
                pairs[2 + 2 * i] = pairs[0];
                pairs[3 + 2 * i] = (int16_t) * (int32_t*)p[1 + i];
            }
            memcpy(request, &firstRecord, 4);
            memcpy(request + 4, &count, 4);
            memcpy(request + 8, &address, sizeof address);
            block.shortBlock.handle = request;
            CallForm(cbSelectionToArray, *(int32_t*)p[6], &block);
            sArrays = (char**)block.shortBlock.handle;
            *(int32_t*)result = block.shortBlock.error;
            return;
        }
        case 25: { /* CT_Pack(&L;&L;&L):L: table, operation (0 pack and keep, 1 unpack the kept bytes less the
                      last n), n; the answer is the packed size or the error */
            parm block;
            const int32_t op = *(int32_t*)p[1];
            memset(&block, 0, sizeof block);
            block.tableNum = (int16_t) * (int32_t*)p[0];
            if (op == 0) {
                int64_t size = 0;
                if (sPacked != NULL)
                    HandleCall(2, sPacked, 0, NULL);
                sShortEntry(cbPackRecord, &block);
                sPacked = (char**)block.handle;
                if (block.error != 0 || sPacked == NULL) {
                    *(int32_t*)result = block.error != 0 ? block.error : -9999;
                    return;
                }
                HandleCall(4, sPacked, 0, &size);
                *(int32_t*)result = (int32_t)size;
                return;
            } else {
                int64_t size = 0;
                char** copy;
                if (sPacked == NULL) {
                    *(int32_t*)result = -9999;
                    return;
                }
                HandleCall(4, sPacked, 0, &size);
                size -= *(int32_t*)p[2];
                copy = NewHandleWith(*sPacked, size > 0 ? size : 0);
                block.handle = copy;
                sShortEntry(cbUnpackRecord, &block);
                HandleCall(2, copy, 0, NULL);
                *(int32_t*)result = block.error;
                return;
            }
        }
        case 26: { /* CT_GetVar(&L;&L;&T;&T):L: a variable read (19 or 125) through the extended entry (form 0),
                      the short one with doubles (1) or with 10-byte reals (2); the text of a text value (or the
                      number of a number) over the fourth parameter; the answer is the kind, or the error - 1000 */
            parmex block;
            CTCell cell;
            char number[32];
            const int32_t selector = *(int32_t*)p[0];
            const int form = *(int32_t*)p[1];
            EightZInlineString* out = (EightZInlineString*)p[3];
            memset(&block, 0, sizeof block);
            memset(&cell, 0, sizeof cell);
            cell.fBytes[0] = 5;
            NameToBlock((const EightZInlineString*)p[2], form == 0 ? 0 : 1, &block);
            block.shortBlock.handle = &cell;
            if (form == 0)
                sExtendedEntry(selector, &block);
            else
                sShortEntry(form == 1 ? -selector : selector, &block.shortBlock);
            if (block.shortBlock.error != 0) {
                *(int32_t*)result = block.shortBlock.error - 1000;
                return;
            }
            sLastPayload = NULL;
            if (cell.fBytes[0] == 33) {
                EightZInlineString text;
                memcpy(&text, cell.fBytes + 2, sizeof text);
                sLastPayload = text.fString;
                UnitsToText(text.fString, text.fLength, out);
            } else if (cell.fBytes[0] == 2) {
                char** handle;
                int16_t length;
                int64_t size = 0;
                memcpy(&length, cell.fBytes + 2, 2);
                memcpy(&handle, cell.fBytes + 4, sizeof handle);
                sLastPayload = handle;
                if (handle != NULL) {
                    HandleCall(4, handle, 0, &size);
                    BytesToText((const unsigned char*)*handle, (int32_t)size, out);
                }
            } else if (cell.fBytes[0] == 9) {
                int32_t value;
                memcpy(&value, cell.fBytes + 2, 4);
                snprintf(number, sizeof number, "%d", (int)value);
                BytesToText((const unsigned char*)number, (int32_t)strlen(number), out);
            } else if (cell.fBytes[0] == 1) {
                double value;
                if (form == 2)
                    value = ExtendedToDouble(cell.fBytes + 2);
                else
                    memcpy(&value, cell.fBytes + 2, sizeof value);
                snprintf(number, sizeof number, "%g", value);
                BytesToText((const unsigned char*)number, (int32_t)strlen(number), out);
            }
            *(int32_t*)result = cell.fBytes[0];
            return;
        }
        case 27: { /* CT_SetVar(&L;&L;&T;&T;&L):L: a variable written (20 or 126): a legacy text handle of the
                      fourth parameter through the short entry (form 1), else the long integer; the answer is
                      the error */
            parmex block;
            CTCell cell;
            const int32_t selector = *(int32_t*)p[0];
            const int form = *(int32_t*)p[1];
            const EightZInlineString* value = (const EightZInlineString*)p[3];
            memset(&block, 0, sizeof block);
            memset(&cell, 0, sizeof cell);
            NameToBlock((const EightZInlineString*)p[2], form, &block);
            if (form == 1 && value->fLength > 0) {
                unsigned char bytes[256];
                char** handle;
                int16_t length;
                TextToPascal(value, bytes, 255);
                handle = NewHandleWith(bytes + 1, bytes[0]);
                length = bytes[0];
                cell.fBytes[0] = 2;
                memcpy(cell.fBytes + 2, &length, 2);
                memcpy(cell.fBytes + 4, &handle, sizeof handle);
            } else {
                cell.fBytes[0] = 9;
                memcpy(cell.fBytes + 2, p[4], 4);
            }
            block.shortBlock.handle = &cell;
            if (form == 0)
                sExtendedEntry(selector, &block);
            else
                sShortEntry(-selector, &block.shortBlock);
            *(int32_t*)result = block.shortBlock.error;
            return;
        }
        case 28: { /* CT_SortArrays(&T;&L;&T;&L;&L):L: two arrays named with their directions (0 carried, 1 up,
                      5 down), then when the fifth is 1 a line receiving the order (CT_TakeOrder); the answer
                      is the error */
            parmex block;
            memset(&block, 0, sizeof block);
            for (int i = 0; i < 2; ++i) {
                unsigned char* line = block.lines + 50 * i;
                const int16_t scope = 1;
                memcpy(line + 2, &scope, 2);
                line[6] = (unsigned char)*(int32_t*)p[1 + 2 * i];
                TextToPascal((const EightZInlineString*)p[2 * i], line + 8, 41);
            }
            block.lineCount = 2;
            if (*(int32_t*)p[4] == 1) {
                unsigned char* line = block.lines + 100;
                const int16_t scope = -1;
                if (sOrder != NULL)
                    HandleCall(2, sOrder, 0, NULL);
                sOrder = NewHandleWith(NULL, 0);
                memcpy(line + 2, &scope, 2);
                memcpy(line + 8, &sOrder, sizeof sOrder);
                block.lineCount = 3;
            }
            sShortEntry(cbSortArrays, &block.shortBlock);
            *(int32_t*)result = block.shortBlock.error;
            return;
        }
        case 29: { /* CT_Token(&T;&L;&T):L: the text tokenized (82) and rendered back (185 extended, 116 short)
                      over the third parameter; the handle is kept for CT_TakeTokens; the answer is the error */
            parmex block;
            const EightZInlineString* text = (const EightZInlineString*)p[0];
            const int form = *(int32_t*)p[1];
            EightZInlineString* out = (EightZInlineString*)p[2];
            memset(&block, 0, sizeof block);
            if (form == 0) {
                block.uniText.fLength = text->fLength;
                block.uniText.fString = text->fString;
                sExtendedEntry(cbTokenize, &block);
            } else {
                unsigned char bytes[256];
                TextToPascal(text, bytes, 255);
                block.shortBlock.handle = NewHandleWith(bytes + 1, bytes[0]);
                sShortEntry(cbTokenize, &block.shortBlock);
                HandleCall(2, (char**)block.shortBlock.handle, 0, NULL);
            }
            if (sTokens != NULL)
                HandleCall(2, sTokens, 0, NULL);
            sTokens = (char**)(intptr_t)block.shortBlock.value1;
            if (sTokens == NULL) {
                *(int32_t*)result = -9999;
                return;
            }
            memset(&block, 0, sizeof block);
            block.shortBlock.value1 = (int64_t)(intptr_t)sTokens;
            if (form == 0) {
                sExtendedEntry(cbDetokenizeAlt, &block);
                UnitsToText(block.uniText.fString, block.uniText.fLength, out);
                /* The text handed over is the plug-in's to give back. */
                sExtendedEntry(cbReleaseText, &block);
            } else {
                int64_t size = 0;
                sShortEntry(cbDetokenize, &block.shortBlock);
                if (block.shortBlock.handle != NULL) {
                    HandleCall(4, (char**)block.shortBlock.handle, 0, &size);
                    BytesToText((const unsigned char*)*(char**)block.shortBlock.handle, (int32_t)size, out);
                    HandleCall(2, (char**)block.shortBlock.handle, 0, NULL);
                }
            }
            *(int32_t*)result = block.shortBlock.error;
            return;
        }
        case 30: { /* CT_Exec(&T;&L;&T):L: the formula text run (31) through the extended entry (form 0) or the
                      short one with 10-byte reals (form 1), its result over the third parameter; the answer is
                      the result's kind, or the error - 1000 */
            parmex block;
            CTCell cell;
            const EightZInlineString* text = (const EightZInlineString*)p[0];
            const int form = *(int32_t*)p[1];
            char** handle = NULL;
            memset(&block, 0, sizeof block);
            memset(&cell, 0, sizeof cell);
            block.shortBlock.value1 = (int64_t)(intptr_t)&cell;
            if (form == 0) {
                block.uniText.fLength = text->fLength;
                block.uniText.fString = text->fString;
                sExtendedEntry(cbExecuteFunction, &block);
            } else {
                unsigned char bytes[256];
                TextToPascal(text, bytes, 255);
                handle = NewHandleWith(bytes + 1, bytes[0]);
                block.shortBlock.handle = handle;
                sShortEntry(cbExecuteFunction, &block.shortBlock);
                HandleCall(2, handle, 0, NULL);
            }
            if (block.shortBlock.error != 0) {
                *(int32_t*)result = block.shortBlock.error - 1000;
                return;
            }
            CellToText(&cell, form == 1, (EightZInlineString*)p[2]);
            *(int32_t*)result = cell.fBytes[0];
            return;
        }
        case 31: { /* CT_CallMethod(&T;&L;&T;&T):L: the project method named by the first parameter called by
                      name (670) with a long integer (the second) and a text (the third, as a legacy text
                      handle); $0 over the fourth; the answer is $0's kind */
            parmex block;
            CTCell* cells;
            char** array;
            char** text;
            unsigned char bytes[256];
            int16_t length;
            int kind;
            memset(&block, 0, sizeof block);
            NameToBlock((const EightZInlineString*)p[0], 0, &block);
            array = NewHandleWith(NULL, 3 * (int64_t)sizeof(CTCell));
            cells = (CTCell*)*array;
            memset(cells, 0, 3 * sizeof(CTCell));
            cells[0].fBytes[0] = 5;
            cells[1].fBytes[0] = 9;
            memcpy(cells[1].fBytes + 2, p[1], 4);
            TextToPascal((const EightZInlineString*)p[2], bytes, 255);
            text = NewHandleWith(bytes + 1, bytes[0]);
            length = bytes[0];
            cells[2].fBytes[0] = 2;
            memcpy(cells[2].fBytes + 2, &length, 2);
            memcpy(cells[2].fBytes + 4, &text, sizeof text);
            block.shortBlock.handle = array;
            block.shortBlock.value2 = 2;
            sExtendedEntry(cbCallMethodNative, &block);
            cells = (CTCell*)*array;
            CellToText(&cells[0], 0, (EightZInlineString*)p[3]);
            kind = cells[0].fBytes[0];
            HandleCall(2, text, 0, NULL); /* the plug-in's: the call converted a copy */
            HandleCall(2, array, 0, NULL);
            *(int32_t*)result = kind;
            return;
        }
        case 32: { /* CT_ReadLoop(&T;&L):L: the named variable read n times (19, extended entry) into one
                      cell, as a plug-in reading a variable in a loop; the answer is the last kind */
            parmex block;
            CTCell cell;
            const int32_t count = *(int32_t*)p[1];
            memset(&block, 0, sizeof block);
            memset(&cell, 0, sizeof cell);
            NameToBlock((const EightZInlineString*)p[0], 0, &block);
            for (int32_t i = 0; i < count; ++i) {
                block.shortBlock.handle = &cell;
                sExtendedEntry(cbGetVariable, &block);
            }
            *(int32_t*)result = cell.fBytes[0];
            return;
        }
        case 33: { /* CT_AddTable(&T;&L;&L):L: a table of that name with three fields ("Title" alpha 30,
                      "Price" real, "Count" long integer, "Count" unique) through 167 (form 0 extended, 1
                      short), the handle cut by the third parameter's bytes; the answer is the new table's
                      number, or the error - 1000 */
            parmex block;
            static const struct {
                const char* fName;
                unsigned char fType;
                int16_t fLength;
                unsigned char fAttributes;
            } kFields[] = {{"Title", 0, 30, 0x0C}, {"Price", 1, 0, 0x0C}, {"Count", 9, 0, 0x4C}};
            unsigned char records[2 + 3 * 66];
            const int form = *(int32_t*)p[1];
            const int16_t count = 3;
            char** handle;
            memset(records, 0, sizeof records);
            memcpy(records, &count, 2);
            for (int i = 0; i < 3; ++i) {
                unsigned char* record = records + 2 + 66 * i;
                record[0] = (unsigned char)strlen(kFields[i].fName);
                memcpy(record + 1, kFields[i].fName, record[0]);
                record[32] = kFields[i].fType;
                memcpy(record + 34, &kFields[i].fLength, 2);
                record[49] = kFields[i].fAttributes;
            }
            handle = NewHandleWith(records, (int64_t)sizeof records - *(int32_t*)p[2]);
            memset(&block, 0, sizeof block);
            NameToBlock((const EightZInlineString*)p[0], form, &block);
            block.shortBlock.handle = handle;
            if (form == 0)
                sExtendedEntry(cbAddFile, &block);
            else
                sShortEntry(cbAddFile, &block.shortBlock);
            HandleCall(2, handle, 0, NULL);
            *(int32_t*)result = block.shortBlock.error != 0 ? block.shortBlock.error - 1000 : block.shortBlock.tableNum;
            return;
        }
        case 34: { /* CT_Dialog(&T;&L;&T):L: through the short entry, the dialog "PlugAsk" of the plug-in's own
                      database: "vName" set to "Ann", the array "aItems" filled from the first text cut by the
                      second parameter's mode, the modal loop run until the dialog closes (20 turns at most),
                      then "vName|last object|accepted|array size|first element" written over the third text;
                      the answer is 0, or the step that failed */
            parm block;
            int16_t rect[4] = {0, 0, 0, 0};
            const EightZInlineString* source = (const EightZInlineString*)p[0];
            EightZInlineString* out = (EightZInlineString*)p[2];
            char bytes[1024];
            char report[600];
            unsigned char name[256], last[82], first[256];
            int64_t dialog, size;
            int accepted = 0, turns = 0, n = source->fLength < 1024 ? source->fLength : 1024;
            char** text;
            memset(&block, 0, sizeof block);
            strcpy((char*)block.name, "PlugAsk");
            block.shortString[0] = 10;
            memcpy(block.shortString + 1, "Plug title", 10);
            block.value2 = (int64_t)(intptr_t)rect;
            block.wordValue = 1;
            block.value3 = 5;
            sShortEntry(cbDialNew, &block);
            if (block.error != 0 || block.value1 == 0) {
                *(int32_t*)result = 1;
                return;
            }
            dialog = block.value1;
            memset(&block, 0, sizeof block);
            block.value1 = dialog;
            strcpy((char*)block.shortString, "vName");
            block.name[0] = 3;
            memcpy(block.name + 1, "Ann", 3);
            sShortEntry(cbDialSetString, &block);
            for (int i = 0; i < n; ++i)
                bytes[i] = (char)source->fString[i];
            text = NewHandleWith(bytes, n);
            memset(&block, 0, sizeof block);
            block.value1 = dialog;
            strcpy((char*)block.shortString, "aItems");
            block.handle = text;
            block.value2 = *(int32_t*)p[1];
            sShortEntry(cbDialArrayFromText, &block);
            HandleCall(2, text, 0, NULL);
            do {
                memset(&block, 0, sizeof block);
                block.value1 = dialog;
                sShortEntry(cbDialModal, &block);
                if (block.error != 0) {
                    *(int32_t*)result = 2;
                    return;
                }
                memcpy(last, block.shortString, sizeof last);
                accepted = block.flagA;
            } while (block.flagB == 0 && ++turns < 20);
            memset(&block, 0, sizeof block);
            block.value1 = dialog;
            strcpy((char*)block.shortString, "vName");
            sShortEntry(cbDialGetString, &block);
            memcpy(name, block.name, sizeof name);
            memset(&block, 0, sizeof block);
            block.value1 = dialog;
            strcpy((char*)block.shortString, "aItems");
            sShortEntry(cbDialArraySize, &block);
            size = block.value2;
            block.value2 = 1;
            sShortEntry(cbDialGetArrayString, &block);
            memcpy(first, block.name, sizeof first);
            memset(&block, 0, sizeof block);
            block.value1 = dialog;
            sShortEntry(cbDialLastObject, &block);
            if (block.name[0] != last[0] || memcmp(block.name + 1, last + 1, last[0]) != 0) {
                *(int32_t*)result = 3;
                return;
            }
            memset(&block, 0, sizeof block);
            block.value1 = dialog;
            sShortEntry(cbDialClose, &block);
            /* A closed dialog is no longer served. */
            sShortEntry(cbDialClose, &block);
            if (block.error == 0) {
                *(int32_t*)result = 4;
                return;
            }
            snprintf(report, sizeof report, "%.*s|%.*s|%d|%d|%.*s", name[0], (const char*)name + 1, last[0],
                     (const char*)last + 1, accepted, (int)size, first[0], (const char*)first + 1);
            n = (int)strlen(report);
            for (int i = 0; i < out->fLength; ++i)
                out->fString[i] = i < n ? (uint16_t)(unsigned char)report[i] : '.';
            *(int32_t*)result = 0;
            return;
        }
        case 35: { /* CT_VarPicture(&T;&T;&L):L: the picture services on a variable's own picture. Operation 1:
                      the PNG file at the second text made a picture (617) and written into the variable named by
                      the first (20); 2: the variable read (19, extended entry) and its picture measured (641); 3:
                      the picture last read measured again without reading; 4: that picture deleted (620); 5: it
                      encoded as PNG into the file at the second text (668). The answer: width * 100 + height for
                      a size, the value1 of 668, else the error (- 1000 for 19 and 20), -999 for a file not read */
            static void* sVarPicture;
            parmex block;
            CTCell cell;
            const EightZInlineString* path = (const EightZInlineString*)p[1];
            char file[256];
            int n = path->fLength < 255 ? path->fLength : 255;
            const int32_t operation = *(int32_t*)p[2];
            for (int i = 0; i < n; ++i)
                file[i] = (char)path->fString[i];
            file[n] = 0;
            memset(&block, 0, sizeof block);
            memset(&cell, 0, sizeof cell);
            if (operation == 1) {
                unsigned char bytes[4096];
                size_t size;
                FILE* in = fopen(file, "rb");
                if (in == NULL) {
                    *(int32_t*)result = -999;
                    return;
                }
                size = fread(bytes, 1, sizeof bytes, in);
                fclose(in);
                block.object = bytes;
                block.shortBlock.value1 = (int64_t)size;
                sExtendedEntry(cbPictureFromData, &block);
                if (block.shortBlock.error != 0) {
                    *(int32_t*)result = block.shortBlock.error;
                    return;
                }
                cell.fBytes[0] = 10;
                memcpy(cell.fBytes + 2, &block.picture, sizeof block.picture);
                memset(&block, 0, sizeof block);
                NameToBlock((const EightZInlineString*)p[0], 0, &block);
                block.shortBlock.handle = &cell;
                sExtendedEntry(cbSetVariable, &block);
                *(int32_t*)result = block.shortBlock.error == 0 ? 0 : block.shortBlock.error - 1000;
                return;
            }
            if (operation == 2) {
                cell.fBytes[0] = 5;
                NameToBlock((const EightZInlineString*)p[0], 0, &block);
                block.shortBlock.handle = &cell;
                sExtendedEntry(cbGetVariable, &block);
                if (block.shortBlock.error != 0 || cell.fBytes[0] != 10) {
                    *(int32_t*)result = block.shortBlock.error - 1000;
                    return;
                }
                memcpy(&sVarPicture, cell.fBytes + 2, sizeof sVarPicture);
                memset(&block, 0, sizeof block);
            }
            block.picture = sVarPicture;
            if (operation == 2 || operation == 3) {
                sExtendedEntry(cbPictureSize, &block);
                *(int32_t*)result = block.shortBlock.error != 0
                                        ? block.shortBlock.error
                                        : (int32_t)(block.shortBlock.value1 * 100 + block.shortBlock.value2);
            } else if (operation == 4) {
                sExtendedEntry(cbDeletePicture, &block);
                /* A refused deletion leaves the slot as it was. */
                *(int32_t*)result =
                    block.shortBlock.error != 0 && block.picture != sVarPicture ? 7777 : block.shortBlock.error;
            } else if (operation == 5) {
                static const char kPng[] = "image/png";
                uint16_t units[256];
                for (int i = 0; i <= n; ++i)
                    units[i] = (uint16_t)(unsigned char)file[i];
                block.uniText.fString = units;
                block.uniText.fLength = n;
                for (size_t i = 0; i < sizeof kPng; ++i)
                    block.uniName2[i] = (uint16_t)kPng[i];
                block.shortBlock.value1 = 99;
                sExtendedEntry(cbEncodePictureToFile, &block);
                *(int32_t*)result = (int32_t)block.shortBlock.value1;
            }
            return;
        }
        default:
            return;
    }
}
