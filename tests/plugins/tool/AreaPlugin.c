/*
 * A test area plug-in in plain C11, built against the plug-in SDK header
 * and cairo alone. Its area command logs every event record it receives
 * (idle and synchronisation events are only counted) and draws with cairo into the native
 * context of the update event: the area's rectangle in blue, and a white
 * bar whose width grows with the keys typed. It answers 101 to the
 * focusable question, 301 to a mouse down and 0x0600 to the advanced
 * initialisation (no classic event follows) and enables cut and copy
 * alone among the editing actions; it sets its private value
 * to 7 at the initialisation, and to -2 (leave me alone) when its menu
 * item 99 is chosen (items 61 and 62 start and end a full-screen run of
 * the area through 661). When asked to (AP_WatchVariables), it registers two
 * variable notifiers at the focusable question and logs each notification
 * with the ids it gives ("notify:11,12"). It acknowledges a change of
 * the current record (69, logged with the object index) and logs the save
 * (70 with its flag); it keeps the table number of its last initialisation
 * record, counts the idle calls of a mouse capture apart, and reports the
 * interface version a test sets (0x1610 makes its areas capture the
 * mouse). A shift-click gives the editing actions' states to the menus
 * through 307; asked to (AP_AnswerActionsBy307), it answers the action
 * states question through 307 too instead of writing the record. A second
 * area command does nothing at all.
 */
#include <cairo.h>
#include <stdio.h>
#include <string.h>

#include "8ZPluginAPI.h"

static char sLog[4096];
static int sIdleCount;
static int sKeysTyped;
static int sSynchronizeCount;
static int sMoveCount;
static char sLastMove[32];
static int sCaptureIdleCount;
static int sLastInitTable = -100;
static int sInterfaceVersion = 0x1400;

static void LogEvent(const char* inText)
{
    const size_t used = strlen(sLog);
    if (used + strlen(inText) + 2 < sizeof sLog) {
        if (used > 0)
            strcat(sLog, " ");
        strcat(sLog, inText);
    }
}

/* The events received, in order: "602:606:1 20 21 40 1 2 3:97 ...". */
EIGHTZ_EXPORT const char* AP_GetEventLog(void) { return sLog; }
EIGHTZ_EXPORT int AP_GetIdleCount(void) { return sIdleCount; }
EIGHTZ_EXPORT int AP_GetSynchronizeCount(void) { return sSynchronizeCount; }
/* How many mouse moves the area heard, and the last one's position "h,v". */
EIGHTZ_EXPORT int AP_GetMoveCount(void) { return sMoveCount; }
EIGHTZ_EXPORT const char* AP_GetLastMove(void) { return sLastMove; }
EIGHTZ_EXPORT void AP_ClearEventLog(void)
{
    sLog[0] = 0;
    sIdleCount = 0;
    sKeysTyped = 0;
    sSynchronizeCount = 0;
    sMoveCount = 0;
    sLastMove[0] = 0;
    sCaptureIdleCount = 0;
}

/* What 616 said of the last key down: "char:option,control,shift:code". */
static char sLastKeyService[64];
EIGHTZ_EXPORT const char* AP_GetLastKeyService(void) { return sLastKeyService; }

/* The table number of the last initialisation record (-100 before any). */
EIGHTZ_EXPORT int AP_GetLastInitTable(void) { return sLastInitTable; }
/* The idle calls of a mouse capture (message 1) heard so far. */
EIGHTZ_EXPORT int AP_GetCaptureIdleCount(void) { return sCaptureIdleCount; }
/* The interface version the next client initialisation reports: 0x1610 and
 * above make areas capture the mouse. */
EIGHTZ_EXPORT void AP_SetInterfaceVersion(int inVersion) { sInterfaceVersion = inVersion; }

static EightZCallbackProc sShortEntry;

/* The editing actions' bits a shift-click gives the menus (307), and those
 * the action states question is answered with through 307 (-1: the record
 * is written instead). */
static int sClickActions = 0x91;
static int sAnsweredActions = -1;
EIGHTZ_EXPORT void AP_AnswerActionsBy307(int inClickMask, int inAnswerMask)
{
    sClickActions = inClickMask;
    sAnsweredActions = inAnswerMask;
}

/* The record 394/395 name a form with: its second 8-byte word. Once a test
 * sets it, the keys "h" and "v" make that form resizable or fixed in that
 * direction (as the test asks) and log "394:" or "395:" with the error. */
static const void* sResizeRecord[2];
static int sResizeOn;
static int sResizeSet;
EIGHTZ_EXPORT void AP_SetResizeForm(int inSet, const void* inForm, int inResizable)
{
    sResizeSet = inSet;
    sResizeRecord[1] = inForm;
    sResizeOn = inResizable;
}

static int16_t EditActions(int inMask)
{
    parm block;
    memset(&block, 0, sizeof block);
    block.value1 = inMask;
    sShortEntry(cbEditActions, &block);
    return block.error;
}

static EightZCallbackExProc sExtendedEntry;
static char sWatched[2][32];
static int32_t sWatchIDs[2];
static int sWatchCount;

/* The variables the next focusable question registers notifiers for. */
EIGHTZ_EXPORT void AP_WatchVariables(const char* inFirst, int32_t inFirstID, const char* inSecond, int32_t inSecondID)
{
    snprintf(sWatched[0], sizeof sWatched[0], "%s", inFirst);
    snprintf(sWatched[1], sizeof sWatched[1], "%s", inSecond);
    sWatchIDs[0] = inFirstID;
    sWatchIDs[1] = inSecondID;
    sWatchCount = 2;
}

static void Notified(int64_t inAreaData, const int32_t* inIDs, int32_t inCount)
{
    char text[96];
    int used = snprintf(text, sizeof text, "notify:%lld:", (long long)inAreaData);
    for (int32_t i = 0; i < inCount && used < (int)sizeof text - 12; ++i)
        used += snprintf(text + used, sizeof text - (size_t)used, i == 0 ? "%d" : ",%d", (int)inIDs[i]);
    LogEvent(text);
}

static void Watch(int64_t inAreaData)
{
    for (int i = 0; i < sWatchCount && sShortEntry != NULL; ++i) {
        parm block;
        memset(&block, 0, sizeof block);
        block.name[0] = (unsigned char)strlen(sWatched[i]);
        memcpy(block.name + 1, sWatched[i], block.name[0]);
        block.value1 = (int64_t)(intptr_t)&Notified;
        block.value2 = sWatchIDs[i];
        block.handle = (void*)(intptr_t)inAreaData;
        sShortEntry(-cbWatchVariable, &block);
        if (block.error != 0)
            LogEvent("watch:refused");
    }
    sWatchCount = 0;
}

typedef struct AreaRect {
    int16_t top, left, bottom, right;
} AreaRect;

static void Draw(cairo_t* ioCairo, const AreaRect* inRect)
{
    const double width = inRect->right - inRect->left, height = inRect->bottom - inRect->top;
    cairo_save(ioCairo);
    cairo_rectangle(ioCairo, inRect->left, inRect->top, width, height);
    cairo_set_source_rgb(ioCairo, 0, 0, 1);
    cairo_fill(ioCairo);
    if (sKeysTyped > 0) {
        double bar = 10.0 * sKeysTyped;
        if (bar > width)
            bar = width;
        cairo_rectangle(ioCairo, inRect->left, inRect->top, bar, 10);
        cairo_set_source_rgb(ioCairo, 1, 1, 1);
        cairo_fill(ioCairo);
    }
    cairo_restore(ioCairo);
}

/* Printing by bands, when asked to (AP_PrintByBands): the area answers 104
 * to the print test and wants the given height in all, less what its bands
 * printed so far; each band writes "PLUGIN BAND n" at its top with cairo
 * and is logged with its top and height ("29:top:height"). A whole print
 * starts the count again. */
static int sBandTotal;
static int sBandPrinted;
static int sBandCount;

EIGHTZ_EXPORT void AP_PrintByBands(int inTotal)
{
    sBandTotal = inTotal;
    sBandPrinted = 0;
    sBandCount = 0;
}

static void PrintBand(EightZEventRecord* ioEvent, const AreaRect* inRect)
{
    char text[96];
    const int height = inRect->bottom - inRect->top;
    snprintf(text, sizeof text, "29:%d:%d", (int)inRect->top, height);
    LogEvent(text);
    cairo_t* cr = (cairo_t*)(uintptr_t)ioEvent->message;
    if (cr != NULL) {
        snprintf(text, sizeof text, "PLUGIN BAND %d", ++sBandCount);
        cairo_save(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 10);
        cairo_move_to(cr, inRect->left + 2, inRect->top + 12);
        cairo_show_text(cr, text);
        cairo_restore(cr);
    }
    sBandPrinted += height;
    if (sBandPrinted >= sBandTotal)
        sBandPrinted = 0;
}

/* Drags: 80 and 82 are logged with the area's private value the drop
 * information carries ("80:7"), 83 with its highlight action ("83:0");
 * AP_RefuseDrags makes 80 answer "NO". */
static int sRefuseDrags;
EIGHTZ_EXPORT void AP_RefuseDrags(int inRefuse) { sRefuseDrags = inRefuse; }

/* The drag services, when asked to (AP_UseDragServices): at each "can
 * accept" question the area sets its drop signatures from the test's text
 * array (540), reads them back into the test's cell (541), keeps drag
 * action 1 and reads it back (542, 543), asks whether it takes the drag
 * (544, answering "NO" when not), reads the drag's pasteboard (631, then
 * whether it holds plain text), its content (632, into the test's second
 * cell) and its action, sets action 0x101 and reads it again (633, 634),
 * and hands 631 an address that is no drag context. Each result is
 * logged ("540:0 541:0 543:0:1 544:1 631:0:text ..."). */
static void* sDropSignatures;
static void* sSignatureCell;
static void* sContentCell;
static int sDragServices;
EIGHTZ_EXPORT void AP_UseDragServices(void* inDropSignatures, void* inSignatureCell, void* inContentCell)
{
    sDropSignatures = inDropSignatures;
    sSignatureCell = inSignatureCell;
    sContentCell = inContentCell;
    sDragServices = inSignatureCell != NULL;
}

static int64_t ShortService(int inSelector, int64_t inAreaData, int64_t inValue2, void* inHandle, int64_t* outValue2,
                            int64_t* outValue3)
{
    parm block;
    memset(&block, 0, sizeof block);
    block.value1 = inAreaData;
    block.value2 = inValue2;
    block.handle = inHandle;
    sShortEntry(-inSelector, &block);
    if (outValue2 != NULL)
        *outValue2 = block.value2;
    if (outValue3 != NULL)
        *outValue3 = block.value3;
    return block.error;
}

static int16_t ContextService(int inSelector, void* inContext, int64_t* ioValue2, void* inHandle, void** outObject2)
{
    static parmex block;
    memset(&block, 0, sizeof block);
    block.object = inContext;
    block.shortBlock.value2 = ioValue2 != NULL ? *ioValue2 : 0;
    block.shortBlock.handle = inHandle;
    sExtendedEntry(inSelector, &block);
    if (ioValue2 != NULL)
        *ioValue2 = block.shortBlock.value2;
    if (outObject2 != NULL)
        *outObject2 = block.object2;
    return block.shortBlock.error;
}

/* The services above; 1 when the area takes the drag. */
static int UseDragServices(EightZEventRecord* ioEvent, const unsigned char* inInfo, int64_t inAreaData)
{
    char text[96];
    void* context = NULL;
    int64_t value = 0, taken = 0;
    memcpy(&context, inInfo + 98, sizeof context);
    if (sDropSignatures != NULL) {
        snprintf(text, sizeof text, "540:%d",
                 (int)ShortService(cbSetDragSignatures, inAreaData, 2, sDropSignatures, NULL, NULL));
        LogEvent(text);
    }
    snprintf(text, sizeof text, "541:%d",
             (int)ShortService(cbGetDragSignatures, inAreaData, 2, sSignatureCell, NULL, NULL));
    LogEvent(text);
    (void)ShortService(cbSetAreaDragAction, inAreaData, 1, NULL, NULL, NULL);
    const int64_t error = ShortService(cbGetAreaDragAction, inAreaData, 0, NULL, &value, NULL);
    snprintf(text, sizeof text, "543:%d:%lld", (int)error, (long long)value);
    LogEvent(text);
    (void)ShortService(cbCanAcceptDrag, inAreaData, (int64_t)(intptr_t)context, NULL, NULL, &taken);
    snprintf(text, sizeof text, "544:%lld", (long long)taken);
    LogEvent(text);

    void* pasteboard = NULL;
    const int16_t found = ContextService(cbDragPasteboard, context, NULL, NULL, &pasteboard);
    static parmex has;
    memset(&has, 0, sizeof has);
    has.object = pasteboard;
    const char* kind = "public.utf8-plain-text";
    for (size_t i = 0; kind[i] != 0; ++i)
        has.uniName[i] = (uint16_t)kind[i];
    sExtendedEntry(cbPasteboardHasData, &has);
    snprintf(text, sizeof text, "631:%d:%s", (int)found, has.shortBlock.value2 == 1 ? "text" : "none");
    LogEvent(text);
    value = 0;
    const int16_t content = ContextService(cbDragContent, context, &value, sContentCell, NULL);
    snprintf(text, sizeof text, "632:%d:%lld", (int)content, (long long)value);
    LogEvent(text);
    value = 0;
    (void)ContextService(cbGetDragAction, context, &value, NULL, NULL);
    int64_t set = 0x101;
    const int16_t setError = ContextService(cbSetDragAction, context, &set, NULL, NULL);
    int64_t after = 0;
    (void)ContextService(cbGetDragAction, context, &after, NULL, NULL);
    snprintf(text, sizeof text, "633:%lld 634:%d 633:%lld", (long long)value, (int)setError, (long long)after);
    LogEvent(text);
    /* An address that is no drag context: refused, nothing written. */
    void* stranger = &has;
    const int16_t refused = ContextService(cbDragPasteboard, &has, NULL, NULL, &stranger);
    snprintf(text, sizeof text, "631:%d:%s", (int)refused, stranger == NULL ? "null" : "set");
    LogEvent(text);
    (void)ioEvent;
    return taken == 1;
}

/* The rectangle of the last call, "top,left,bottom,right". */
static AreaRect sLastRect;
EIGHTZ_EXPORT const char* AP_GetLastRect(void)
{
    static char text[48];
    snprintf(text, sizeof text, "%d,%d,%d,%d", (int)sLastRect.top, (int)sLastRect.left, (int)sLastRect.bottom,
             (int)sLastRect.right);
    return text;
}

static void Area(EightZEventRecord* ioEvent, const AreaRect* inRect, int64_t* ioPrivate)
{
    char text[96];
    if (inRect != NULL)
        sLastRect = *inRect;
    switch (ioEvent->what) {
        case areaIdle:
            if (ioEvent->message == 1)
                ++sCaptureIdleCount;
            else
                ++sIdleCount;
            return;
        case areaAdvancedInit: {
            const InitExternalStruct* init = (const InitExternalStruct*)(uintptr_t)ioEvent->message;
            snprintf(text, sizeof text, "602:%x:%d:%s", init != NULL ? (unsigned)init->version : 0u,
                     init != NULL ? (int)init->subMode : -1,
                     init != NULL && init->window == NULL ? "nowindow" : "window");
            LogEvent(text);
            if (init != NULL)
                sLastInitTable = init->table;
            ioEvent->modifiers = areaAnswerNoInit;
            *ioPrivate = 7;
            return;
        }
        case areaIsFocusable:
            LogEvent("20");
            ioEvent->message = areaAnswerFocusable;
            Watch(*ioPrivate);
            return;
        case areaRecordChanged:
            /* Acknowledged: the record the area shows is the current one. */
            snprintf(text, sizeof text, "69:%u", (unsigned)ioEvent->when);
            LogEvent(text);
            ioEvent->modifiers = 1;
            return;
        case areaSave:
            snprintf(text, sizeof text, "70:%u", (unsigned)ioEvent->when);
            LogEvent(text);
            return;
        case areaMouseDown:
            snprintf(text, sizeof text, "1:%d,%d", (int)ioEvent->whereH, (int)ioEvent->whereV);
            LogEvent(text);
            ioEvent->message = areaAnswerEvent;
            /* Pressed with the option key, the area starts a drag (180)
             * with its private value as the reference's extra value. */
            if ((ioEvent->modifiers & 0x0800) != 0 && sShortEntry != NULL) {
                parm drag;
                memset(&drag, 0, sizeof drag);
                drag.value3 = ioEvent->whereH;
                drag.value4 = ioEvent->whereV;
                drag.longValue = (int32_t)*ioPrivate;
                sShortEntry(cbDragAndDrop, &drag);
                snprintf(text, sizeof text, "180:%d", (int)drag.error);
                LogEvent(text);
            }
            if ((ioEvent->modifiers & 0x0200) != 0 && sShortEntry != NULL) {
                snprintf(text, sizeof text, "307:%d", (int)EditActions(sClickActions));
                LogEvent(text);
            }
            return;
        case areaKeyDown:
        case areaKeyUp:
            snprintf(text, sizeof text, "%d:%u:%d", (int)ioEvent->what, (unsigned)(ioEvent->message >> 16),
                     (int)ioEvent->whereH);
            LogEvent(text);
            if (ioEvent->what == areaKeyDown && sResizeSet && sShortEntry != NULL &&
                ((ioEvent->message >> 16) == 'h' || (ioEvent->message >> 16) == 'v')) {
                parm block;
                memset(&block, 0, sizeof block);
                block.value1 = (int64_t)(intptr_t)sResizeRecord;
                block.value2 = sResizeOn;
                const int selector = (ioEvent->message >> 16) == 'h' ? cbAreaResizableH : cbAreaResizableV;
                sShortEntry(selector, &block);
                snprintf(text, sizeof text, "%d:%d", selector, (int)block.error);
                LogEvent(text);
            }
            if (ioEvent->what == areaKeyDown) {
                ++sKeysTyped;
                if (sExtendedEntry != NULL) {
                    parmex key;
                    memset(&key, 0, sizeof key);
                    sExtendedEntry(cbAreaKeyEvent, &key);
                    snprintf(sLastKeyService, sizeof sLastKeyService, "%lld:%lld,%lld,%lld:%d:%lld",
                             (long long)key.shortBlock.value1, (long long)key.shortBlock.value2,
                             (long long)key.shortBlock.value3, (long long)key.shortBlock.value4,
                             (int)key.shortBlock.longValue, (long long)key.shortBlock.flagA);
                }
            }
            return;
        case areaMouseMoved:
            /* Moves are counted and the last position kept, not logged. */
            ++sMoveCount;
            snprintf(sLastMove, sizeof sLastMove, "%d,%d", (int)ioEvent->whereH, (int)ioEvent->whereV);
            return;
        case areaScrollWheel:
            snprintf(text, sizeof text, "39:%lld:%x", (long long)(int64_t)ioEvent->message,
                     (unsigned)ioEvent->modifiers);
            LogEvent(text);
            return;
        case areaUpdate:
            if (ioEvent->message != 0) {
                LogEvent("6");
                Draw((cairo_t*)(uintptr_t)ioEvent->message, inRect);
            } else {
                LogEvent("6:null");
            }
            return;
        case areaShown:
            snprintf(text, sizeof text, "86:%d", (int)ioEvent->whereV);
            LogEvent(text);
            return;
        case areaSynchronize:
            /* Synchronisations come after every event: counted, not logged. */
            ++sSynchronizeCount;
            return;
        case areaActionStates:
            /* Cut and copy enabled, the other editing actions not. */
            LogEvent("43");
            if (sAnsweredActions >= 0 && sShortEntry != NULL)
                (void)EditActions(sAnsweredActions);
            else
                ioEvent->when = 0x0C;
            return;
        case areaMenuChoice:
            /* Item 99 asks to be left alone from now on. */
            snprintf(text, sizeof text, "42:%lld", (long long)(int64_t)ioEvent->message);
            LogEvent(text);
            if ((int64_t)ioEvent->message == 99)
                *ioPrivate = -2;
            /* Item 71 asks for the size of the area's window (715) and logs
             * it, item 72 redraws the area at once (714). */
            if ((int64_t)ioEvent->message == 71 || (int64_t)ioEvent->message == 72) {
                int16_t rect[4] = {-1, -1, -1, -1};
                parm block;
                memset(&block, 0, sizeof block);
                block.handle = (void*)(intptr_t)*ioPrivate;
                if ((int64_t)ioEvent->message == 71) {
                    block.value1 = (int64_t)(intptr_t)rect;
                    sShortEntry(cbAreaWindowSize, &block);
                    snprintf(text, sizeof text, "715:%d,%d,%d,%d", rect[0], rect[1], rect[2], rect[3]);
                } else {
                    block.value1 = 1;
                    sShortEntry(cbAreaInvalidate, &block);
                    snprintf(text, sizeof text, "714:%d", (int)block.error);
                }
                LogEvent(text);
            }
            /* Item 73 asks for the pointer to the area's variable (545)
             * and logs the variable's name the pointer record holds. */
            if ((int64_t)ioEvent->message == 73) {
                unsigned char record[42];
                parm block;
                memset(record, 0, sizeof record);
                memset(&block, 0, sizeof block);
                block.value1 = (int64_t)*ioPrivate;
                block.handle = record;
                sShortEntry(cbAreaPointer, &block);
                snprintf(text, sizeof text, "545:%d:%d:%.*s", (int)block.error, record[0],
                         record[2] < 31 ? record[2] : 31, (const char*)record + 3);
                LogEvent(text);
            }
            /* Item 74 logs what the area took from its command (546);
             * items 75 and 76 take the focus from the area and give it
             * back (597). */
            if ((int64_t)ioEvent->message == 74) {
                parm block;
                memset(&block, 0, sizeof block);
                block.handle = (void*)(intptr_t)*ioPrivate;
                sShortEntry(cbAreaCapabilities, &block);
                snprintf(text, sizeof text, "546:%d:%lld,%lld,%lld,%lld", (int)block.error, (long long)block.value1,
                         (long long)block.value2, (long long)block.value3, (long long)block.value4);
                LogEvent(text);
            }
            if ((int64_t)ioEvent->message == 75 || (int64_t)ioEvent->message == 76) {
                parm block;
                memset(&block, 0, sizeof block);
                block.handle = (void*)(intptr_t)*ioPrivate;
                block.flagA = (int64_t)ioEvent->message == 76 ? 1 : 0;
                sShortEntry(cbAreaFlag, &block);
                snprintf(text, sizeof text, "597:%d", (int)block.error);
                LogEvent(text);
            }
            /* Item 77 asks for the form to show its values again once the
             * call returns (65). */
            if ((int64_t)ioEvent->message == 77) {
                parm block;
                memset(&block, 0, sizeof block);
                sShortEntry(cbRequestFormRefresh, &block);
            }
            /* Item 78 sets the area's option (718); item 79 asks for the web
             * area "web", the area itself and "nothing" (653). */
            if ((int64_t)ioEvent->message == 78 && sExtendedEntry != NULL) {
                parmex block;
                memset(&block, 0, sizeof block);
                block.object = (void*)(intptr_t)*ioPrivate;
                block.shortBlock.value1 = 5;
                sExtendedEntry(cbAreaOption, &block);
                snprintf(text, sizeof text, "718:%d", (int)block.shortBlock.error);
                LogEvent(text);
            }
            if ((int64_t)ioEvent->message == 79 && sExtendedEntry != NULL) {
                const char* names[] = {"web", "area", "nothing"};
                for (int n = 0; n < 3; ++n) {
                    parmex block;
                    memset(&block, 0, sizeof block);
                    for (size_t i = 0; names[n][i] != 0; ++i)
                        block.uniName[i] = (uint16_t)names[n][i];
                    sExtendedEntry(cbWebAreaReference, &block);
                    snprintf(text, sizeof text, "653:%d:%s", (int)block.shortBlock.error,
                             block.object != NULL ? "ref" : "none");
                    LogEvent(text);
                }
            }
            /* Item 80 turns palette mode on (134); items 800 to 815 set it
             * from the window kind item - 800 (357). Item 81 has the
             * objects of field 1 of table 1 drawn again (512). */
            if ((int64_t)ioEvent->message == 80 ||
                ((int64_t)ioEvent->message >= 800 && (int64_t)ioEvent->message <= 815)) {
                parm block;
                memset(&block, 0, sizeof block);
                block.value1 = (int64_t)ioEvent->message - 800;
                sShortEntry((int64_t)ioEvent->message == 80 ? cbPaletteWindows : cbPaletteWindowsKind, &block);
                snprintf(text, sizeof text, "%d:%d", (int64_t)ioEvent->message == 80 ? 134 : 357, (int)block.error);
                LogEvent(text);
            }
            if ((int64_t)ioEvent->message == 81) {
                parm block;
                memset(&block, 0, sizeof block);
                block.tableNum = 1;
                block.fieldNum = 1;
                sShortEntry(cbRedrawFieldObjects, &block);
                snprintf(text, sizeof text, "512:%d", (int)block.error);
                LogEvent(text);
            }
            /* Items 61 and 62 start and end a full-screen run of the area. */
            if (((int64_t)ioEvent->message == 61 || (int64_t)ioEvent->message == 62) && sExtendedEntry != NULL) {
                parmex block;
                memset(&block, 0, sizeof block);
                block.object = (void*)(intptr_t)*ioPrivate;
                block.shortBlock.value1 = (int64_t)ioEvent->message == 61 ? 1 : 0;
                sExtendedEntry(cbAreaFullScreen, &block);
                snprintf(text, sizeof text, "661:%d", (int)block.shortBlock.error);
                LogEvent(text);
            }
            return;
        case areaCanAcceptDrag:
        case areaDrop: {
            const unsigned char* info = (const unsigned char*)(uintptr_t)ioEvent->message;
            long long data = 0;
            if (info != NULL) {
                int64_t value;
                memcpy(&value, info + 120, sizeof value);
                data = (long long)value;
            }
            snprintf(text, sizeof text, "%d:%lld", (int)ioEvent->what, data);
            LogEvent(text);
            if (ioEvent->what == areaCanAcceptDrag && sDragServices && info != NULL && sShortEntry != NULL &&
                sExtendedEntry != NULL && !UseDragServices(ioEvent, info, *ioPrivate))
                ioEvent->modifiers = areaAnswerNO;
            if (ioEvent->what == areaCanAcceptDrag && sRefuseDrags)
                ioEvent->modifiers = areaAnswerNO;
            return;
        }
        case areaDragInfo: {
            const EightZDragInfo* drag = (const EightZDragInfo*)(uintptr_t)ioEvent->message;
            snprintf(text, sizeof text, "83:%d", drag != NULL ? (int)drag->highlight : -1);
            LogEvent(text);
            return;
        }
        case areaPrintTest:
            LogEvent("27");
            if (sBandTotal > 0)
                ioEvent->message = areaAnswerPrintBands;
            return;
        case areaPrintSize:
            snprintf(text, sizeof text, "28:%s", ioEvent->message != 0 ? "cairo" : "null");
            LogEvent(text);
            if (sBandTotal > 0)
                ioEvent->message = (uint64_t)(sBandTotal - sBandPrinted);
            return;
        case areaPrintBand:
            PrintBand(ioEvent, inRect);
            return;
        case areaDeInit:
            snprintf(text, sizeof text, "17:%u", (unsigned)ioEvent->message);
            LogEvent(text);
            return;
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
            /* The interface version of areas that draw with a native context. */
            ((EightZInitBlock*)params)->pluginVersion = sInterfaceVersion;
            sShortEntry = ((EightZInitBlock*)params)->entreeexterne;
            sExtendedEntry = ((EightZInitBlock*)params)->entreeexterneex;
            return;
        case 1: /* %AP_Area */
            Area((EightZEventRecord*)p[0], (const AreaRect*)p[1], (int64_t*)p[3]);
            return;
        case 2: /* %AP_Quiet: an area that does nothing, for the benchmarks */
            return;
        default:
            return;
    }
}
