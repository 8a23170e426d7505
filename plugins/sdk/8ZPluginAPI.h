/*
 * The binary interface between the application and a native plug-in, in
 * plain C11 so that a plug-in built apart from the application needs this
 * header alone. It fixes the entry point a plug-in exports, the global
 * events it receives, the init block, the records of the two callback
 * entries and the selectors this application serves. Every record is
 * packed, in the processor's byte order (little-endian), with pointers and
 * handles of 8 bytes; the static assertions below pin each size and offset.
 */
#ifndef EIGHTZ_PLUGIN_API_H
#define EIGHTZ_PLUGIN_API_H

#include <assert.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The entry point: exported as "EightZPackex" (extended: texts as Unicode
 * blocks, pictures as picture objects) or "EightZPack" (legacy). The
 * selector is a command number of the plug-in (1 and up) or a global event
 * (negative); the parameters are the parameter block of a command (one
 * pointer per parameter), the init block, a process number or null; the
 * data slot is the plug-in's own pointer, passed back on every call; the
 * result slot is 8 bytes. */
typedef void (*EightZPackProc)(int32_t selector, void* params, void** data, int64_t* result);
/* Marks the entry point exported, whatever the plug-in's default visibility. */
#define EIGHTZ_EXPORT __attribute__((visibility("default")))
#define EIGHTZ_ENTRY_EXTENDED "EightZPackex"
#define EIGHTZ_ENTRY_LEGACY "EightZPack"

/* Global events. */
enum {
    PackMsgClientInit = -1,
    PackMsgClientDeInit = -2,
    PackMsgProcessInit = -3,
    PackMsgProcessDeInit = -4,
    PackMsgServerInit = -200,
    PackMsgServerNewClient = -201,
    PackMsgServerKillClient = -202,
    PackMsgServerReadData = -205,
    PackMsgServerWriteData = -206,
    PackMsgServerDisposeData = -207,
    PackMsgServerDeInit = -220
};

/* The plug-in API version a plug-in writes into the init block, and the
 * one from which it receives process events. */
#define EIGHTZ_API_VERSION_PROCESS_EVENTS 0x0650
/* From this version on, a plug-in with the extended entry point draws its
 * areas itself (native drawing) and receives their events; an area of a
 * plug-in that declares less is never called. */
#define EIGHTZ_API_VERSION_NATIVE_DRAWING 0x1400
/* From this version on, such areas may also capture the mouse and receive
 * idle events while they hold it. */
#define EIGHTZ_API_VERSION_MOUSE_CAPTURE 0x1610

#pragma pack(push, 1)

/* A text shared with the application: UTF-16 units in a counted buffer of
 * the application. A plug-in reads fString over fLength units; it changes a
 * text only through the callback services. */
typedef struct EightZInlineString {
    int32_t fLength;
    uint16_t* fString;
    int32_t fMaxLength;
    uint32_t fTag;
} EightZInlineString;

struct parm;
struct parmex;
typedef void (*EightZCallbackProc)(int selector, struct parm* block);
typedef void (*EightZCallbackExProc)(int selector, struct parmex* block);

/* Given with PackMsgClientInit and PackMsgServerInit. */
typedef struct EightZInitBlock {
    int32_t progvers;     /* the application's version word */
    int32_t blockSize;    /* 36 */
    int32_t blockVersion; /* 2 */
    EightZCallbackProc entreeexterne;
    int32_t pluginVersion; /* 0 on entry: the plug-in writes the API version it was built for */
    EightZCallbackExProc entreeexterneex;
    int32_t pluginIndex; /* the plug-in's index in the list, from 1 */
} EightZInitBlock;

/* The short parameter block of the callback entry entreeexterne. */
typedef struct parm {
    int16_t tableNum;
    int16_t fieldNum;
    int32_t recordNum;
    uint8_t flagA;
    uint8_t flagB;
    unsigned char name[256]; /* Pascal string, legacy 8-bit characters */
    void* handle;
    int16_t error;
    int64_t value1;
    int64_t value2;
    int64_t value3;
    int64_t value4;
    unsigned char realValue[10]; /* 80-bit extended, or a double when nativeReals is 1 */
    int16_t dateValue[3];        /* day, month, year */
    int32_t longValue;
    int16_t wordValue;
    unsigned char shortString[82]; /* Pascal string of up to 81 bytes */
    int16_t textLength;
    char** textHandle;
    uint8_t flagC;
    uint8_t nativeReals;
} parm;

/* The extended parameter block of the callback entry entreeexterneex. */
typedef struct parmex {
    uint16_t uniName[256];
    uint16_t uniName2[256];
    EightZInlineString uniText;
    unsigned char reserved[20];
    void* picture;
    void* object;
    void* object2;
    void* object3;
    parm shortBlock;
    int16_t lineCount;
    unsigned char lines[1006];
} parmex;

/* Plug-in areas. A command declared "%Name" owns a rectangle of a form;
 * each time something happens to the area the application calls that
 * command with six parameters: (1) EightZEventRecord*, (2) the area's
 * rectangle in window coordinates (int16 top, left, bottom, right), (3) the
 * bound variable's name, (4) int64_t* the plug-in's private value for the
 * area, kept between calls (-2 leaves the area alone for good), (5)
 * int32_t* starting at 0, written to the area's variable when the private
 * value changes, (6) the object's name. With the extended entry point the
 * two names are EightZInlineString*, otherwise Pascal strings.
 *
 * On this system, the native drawing context handed in `message` with the
 * update (6), print height (28) and print band (29) events is the cairo_t*
 * of the graphic context the application draws with for the call; it is
 * valid only during the call, clipped to the form, in window coordinates.
 * The native window of InitExternalStruct is null when the application runs
 * headless, and the X11 window id under a display. */
typedef struct EightZEventRecord {
    int16_t what;       /* the event code below */
    uint64_t message;   /* argument; most answers come back here */
    uint32_t when;      /* ticks (1/60 s) for input events, else a second argument */
    int16_t whereV;     /* vertical coordinate or third argument */
    int16_t whereH;     /* horizontal coordinate or fourth argument */
    uint16_t modifiers; /* modifier bits of input events; for some events the answer */
} EightZEventRecord;

/* Sent with the advanced initialisation (602, 607) and, in list rows, 16:
 * `message` points at it. */
typedef struct InitExternalStruct {
    int16_t version; /* 0x0606 */
    int16_t fontNumber;
    int16_t justification;
    uint8_t fontSize;
    uint8_t fontStyle;
    int32_t foreColor; /* 0x00RRGGBB */
    int32_t backColor;
    void* properties; /* the area's custom property bytes, or null */
    int32_t propertiesSize;
    uint8_t subMode; /* 0 display, 1 dialog, 2 record input */
    int8_t mode;     /* 0, -1 printing */
    int16_t objectIndex;
    int16_t table; /* -1 for an external window */
    void* lookHandler;
    uint8_t draggable;
    uint8_t droppable;
    int16_t look;
    void* window; /* see above */
    uint8_t reserved[24];
} InitExternalStruct;

/* Event codes of `what`. */
enum {
    areaIdle = 0,
    areaMouseDown = 1,
    areaMouseUp = 2,
    areaKeyDown = 3,
    areaKeyUp = 4,
    areaUpdate = 6,
    areaInit = 16,
    areaDeInit = 17,
    areaMouseMoved = 18,
    areaIsFocusable = 20,
    areaSelect = 21,
    areaDeselect = 22,
    areaResized = 25,
    areaPrintTest = 27,
    areaPrintSize = 28,
    areaPrintBand = 29,
    areaUndo = 30,
    areaCut = 31,
    areaCopy = 32,
    areaPaste = 33,
    areaClear = 34,
    areaSelectAll = 35,
    areaRedo = 36,
    areaScrollWheel = 39,
    areaInstallMenu = 40,
    areaRemoveMenu = 41,
    areaMenuChoice = 42,
    areaActionStates = 43,
    areaRecordChanged = 69,
    areaSave = 70,
    areaPageChanged = 71,
    areaSynchronize = 72,
    areaCanAcceptDrag = 80, /* `message`: the drop information record */
    areaDragOver = 81,      /* `message`: the area's view rectangle */
    areaDrop = 82,          /* `message`: the drop information record */
    areaDragInfo = 83,      /* `message`: the drag information record */
    areaBeforeDrag = 85,    /* `message`: the drag context (opaque) */
    areaShown = 86,
    areaAdvancedInit = 602,
    areaAdvancedInit2 = 607
};

/* The form editor's events, sent only to plug-ins whose manifest has
 * "editorAreaEvents": true (and 603 only with "advancedProperties": true).
 * The rectangle is the area's; the private value starts at 0 on each
 * initialisation (605), and the calls that follow differ by whether the
 * plug-in set it. `message` points at the editor's initialisation record
 * where noted: 80 bytes, version 1632 (16 bits) at 0, the advanced
 * properties' bytes (pointer) at 16 and their length (int32) at 24, the
 * page (int16) at 30, the form's table (int16) at 32, the native window at
 * 46 (null for drawing), the cairo_t* to draw into at 54 (drawing only, at
 * the origin of the area's own bitmap) and 1 at 78 when the area's variable
 * is a "#" token. To accept an edit the plug-in writes a block it owns and
 * its length back at 16 and 24; the editor copies it (a length above 16 MB,
 * or a length with a null block, is refused) and then hands the pointer
 * back (610 or 601) for the plug-in to release. */
enum {
    areaEditorEdit = 600,          /* record; accept with modifiers 0x0600 */
    areaEditorEditDone = 601,      /* `message`: the block written at 16 */
    areaEditorHasProperties = 603, /* answer 603 in `message` for yes */
    areaEditorInit = 605,          /* record; may set the private value */
    areaEditorRelease = 606,
    areaEditorDraw = 607,              /* record, with a private value; answer 102 */
    areaEditorHasPropertiesPriv = 608, /* answer 608 in `message` for yes */
    areaEditorEditPriv = 609,          /* record; accept with modifiers 609 */
    areaEditorEditDonePriv = 610,      /* `message`: the block written at 16 */
    areaEditorDrawClassic = 26,        /* record, no private value: modifiers the
                                        * table, whereV 1 for a "#" variable */
    areaAnswerDrew = 102
};

/* Answers, compared as numbers. */
enum {
    areaAnswerFocusable = 101,  /* to 20, in the low byte of `message` */
    areaAnswerRefuse = 103,     /* to 22 */
    areaAnswerPrintBands = 104, /* to 27 */
    areaAnswerDrawAgain = 112,  /* to an update with `when` 2 */
    areaAnswerEvent = 301,      /* raises the form event "onPluginArea" */
    areaAnswerNoInit = 0x0600,  /* to 602 or 607, in `modifiers`: no event 16 */
    areaAnswerInit2 = 0x0900,   /* to 602: send 607 */
    areaAnswerNoHandler = 4444, /* written by the application: the area has no plug-in */
    areaAnswerOK = 0x4F4B,      /* "OK", in `modifiers` */
    areaAnswerNO = 0x4E4F       /* "NO", in `modifiers` */
};

/* The drop information record (212 bytes) of events 80 and 82: the drop
 * point in global coordinates at offsets 48 (vertical) and 50
 * (horizontal), 16 bits each; the area's own private value at offset 120;
 * the other fields describe the drag's source and target for the
 * callbacks that read them. */
typedef struct EightZDropInfo {
    unsigned char bytes[212];
} EightZDropInfo;

/* The drag information record (26 bytes) of event 83. */
typedef struct EightZDragInfo {
    uint32_t contentKinds; /* 0 when nothing is dragged from a form */
    unsigned char reserved[8];
    int16_t mouseV;
    int16_t mouseH;
    int16_t highlight; /* 0 entered, 1 left, 2 moved over */
    void* dragContext; /* opaque */
} EightZDragInfo;

#pragma pack(pop)

static_assert(sizeof(EightZInlineString) == 20, "inline string record");
static_assert(sizeof(EightZDragInfo) == 26, "drag information record");
static_assert(sizeof(EightZDropInfo) == 212, "drop information record");
static_assert(sizeof(EightZInitBlock) == 36, "init block");
static_assert(offsetof(EightZInitBlock, blockSize) == 4, "init block");
static_assert(offsetof(EightZInitBlock, blockVersion) == 8, "init block");
static_assert(offsetof(EightZInitBlock, entreeexterne) == 12, "init block");
static_assert(offsetof(EightZInitBlock, pluginVersion) == 20, "init block");
static_assert(offsetof(EightZInitBlock, entreeexterneex) == 24, "init block");
static_assert(offsetof(EightZInitBlock, pluginIndex) == 32, "init block");

static_assert(sizeof(EightZEventRecord) == 20, "area event record");
static_assert(offsetof(EightZEventRecord, message) == 2, "area event record");
static_assert(offsetof(EightZEventRecord, when) == 10, "area event record");
static_assert(offsetof(EightZEventRecord, whereV) == 14, "area event record");
static_assert(offsetof(EightZEventRecord, whereH) == 16, "area event record");
static_assert(offsetof(EightZEventRecord, modifiers) == 18, "area event record");
static_assert(sizeof(InitExternalStruct) == 78, "area initialisation record");
static_assert(offsetof(InitExternalStruct, properties) == 16, "area initialisation record");
static_assert(offsetof(InitExternalStruct, subMode) == 28, "area initialisation record");
static_assert(offsetof(InitExternalStruct, objectIndex) == 30, "area initialisation record");
static_assert(offsetof(InitExternalStruct, lookHandler) == 34, "area initialisation record");
static_assert(offsetof(InitExternalStruct, look) == 44, "area initialisation record");
static_assert(offsetof(InitExternalStruct, window) == 46, "area initialisation record");

static_assert(sizeof(parm) == 424, "short block");
static_assert(offsetof(parm, fieldNum) == 2, "short block");
static_assert(offsetof(parm, recordNum) == 4, "short block");
static_assert(offsetof(parm, flagA) == 8, "short block");
static_assert(offsetof(parm, flagB) == 9, "short block");
static_assert(offsetof(parm, name) == 10, "short block");
static_assert(offsetof(parm, handle) == 266, "short block");
static_assert(offsetof(parm, error) == 274, "short block");
static_assert(offsetof(parm, value1) == 276, "short block");
static_assert(offsetof(parm, value2) == 284, "short block");
static_assert(offsetof(parm, value3) == 292, "short block");
static_assert(offsetof(parm, value4) == 300, "short block");
static_assert(offsetof(parm, realValue) == 308, "short block");
static_assert(offsetof(parm, dateValue) == 318, "short block");
static_assert(offsetof(parm, longValue) == 324, "short block");
static_assert(offsetof(parm, wordValue) == 328, "short block");
static_assert(offsetof(parm, shortString) == 330, "short block");
static_assert(offsetof(parm, textLength) == 412, "short block");
static_assert(offsetof(parm, textHandle) == 414, "short block");
static_assert(offsetof(parm, flagC) == 422, "short block");
static_assert(offsetof(parm, nativeReals) == 423, "short block");

static_assert(sizeof(parmex) == 2528, "extended block");
static_assert(offsetof(parmex, uniName2) == 512, "extended block");
static_assert(offsetof(parmex, uniText) == 1024, "extended block");
static_assert(offsetof(parmex, picture) == 1064, "extended block");
static_assert(offsetof(parmex, object) == 1072, "extended block");
static_assert(offsetof(parmex, object2) == 1080, "extended block");
static_assert(offsetof(parmex, object3) == 1088, "extended block");
static_assert(offsetof(parmex, shortBlock) == 1096, "extended block");
static_assert(offsetof(parmex, shortBlock) + offsetof(parm, error) == 1370, "extended block");
static_assert(offsetof(parmex, shortBlock) + offsetof(parm, nativeReals) == 1519, "extended block");
static_assert(offsetof(parmex, lineCount) == 1520, "extended block");

/* The callback selectors, by the names of the application's tables. The
 * services this application serves so far carry a note; each of them writes
 * only fields of the block, except where the note gives the most bytes it
 * writes into a buffer of the plug-in. Every other selector answers error
 * -1 ("service not available"). */
enum {
    cbCreateRecord = 1,
    cbSaveRecord = 2,
    cbNextRecord = 3,
    cbPreviousRecord = 4,
    cbGotoSelectedRecord = 5,
    cbRecordsInSelection = 6,
    cbDeleteSelection = 7,
    cbFirstRecord = 8,
    cbCountTables = 9,
    cbCountFields = 10,
    cbTableName = 11,
    cbFieldAttributes = 12,
    cbSort = 13,
    cbQuery = 14,
    cbBeforeSelection = 15,
    cbEndSelection = 16,
    cbGetFieldValue = 17,
    cbSetFieldValue = 18,
    cbGetVariable = 19,
    cbSetVariable = 20,
    cbCurrentPluginId = 23,
    cbPackRecord = 26,
    cbUnpackRecord = 27,
    cbCreateSet = 28,
    cbUseSet = 29,
    cbExecute = 30,
    cbExecuteFunction = 31,
    cbCountSelected = 36,
    cbIsReadOnly = 40,
    cbSetReadOnly = 41,
    cbReloadRecord = 42,
    cbRelateOne = 43,
    cbRelateMany = 44,
    cbFirstFormPage = 45,
    cbObsoleteError = 46,
    cbFormatNumber = 47,
    cbPopupMenuFiles = 48,
    cbPopupMenuAll = 49,
    cbFieldName = 50,
    cbSelectedRecordNumber = 51,
    cbEnvironment = 56, /* the environment word: flags in value1 and the handle slot, stored big-endian */
    cbShowProgress = 57,
    cbCompareStrings = 60,
    cbEvaluateNumber = 61,
    cbPluginById = 64,
    cbRequestFormRefresh = 65,
    cbSetWindowTitle = 66,
    cbOpenExternalWindow = 67,
    cbCloseExternalWindow = 68,
    cbRecordNumber = 73,
    cbAddToSet = 74,
    cbCreateEmptySet = 75,
    cbDeleteSet = 76,
    cbCurrentFormPage = 80,
    cbTokenize = 82,
    cbExecuteLine = 83,
    cbExecuteTokens = 84,
    cbNewProcess = 85, /* a process running the procedure at handle (tag MACH in value1); value1: its number */
    cbFreezeProcess = 87,
    cbResumeProcess = 88,
    cbDelayProcess = 89,
    cbWindowProcess = 90,
    cbProcessNumber = 91, /* value1: the calling process's number */
    cbSetWindowProcess = 92,
    cbYield = 93,
    cbProcessState = 94, /* name, state (-100: gone) and processor ticks of process value1 */
    cbProcessCounts = 95,
    cbGotoRecord = 96,
    cbBringProcessToFront = 97,
    cbReadServerFile = 100, /* a remote client only: -1 on a local database */
    cbWriteServerFile = 101,
    cbServerModuleGet = 102,
    cbServerModulePut = 103,
    cbUserList = 112, /* the user names: short entry a new handle of 32-byte slots, extended the value cell at handle */
    cbObsoleteQuery = 113,
    cbPreferences = 115, /* extended entry: the preferences file's path in uniText */
    cbPreferencesFile = 115,
    cbDetokenize = 116,
    cbFindMethod = 117,
    cbCallMethod = 118,
    cbObsoleteTimer = 119,
    cbYieldNow = 122,
    cbGetInterprocessVariable = 125,
    cbSetInterprocessVariable = 126,
    cbFileExists = 127,
    cbPrintData = 130, /* the print job under way: value1 its print settings, value2 their paper, value3 the
                          job, opaque objects that stay the job's (0 without a job) */
    cbRelations = 131,
    cbPaletteWindows = 134,
    cbCallForms = 135,
    cbQuitApplication = 136,
    cbGroupList = 145,
    cbEndTrap = 147,
    cbTrapAndYieldNow = 148,
    cbRealSize = 153,
    cbDoubleToExtended = 154, /* short entry: realValue from double to extended */
    cbExtendedToDouble = 155, /* short entry: realValue from extended to double */
    cbArrayRealsToExtended = 156,
    cbArrayRealsToDouble = 157,
    cbNewProcessNative = 158, /* as 85 */
    cbNativeWindow = 161,
    cbSwapTokens = 162,
    cbObsoleteMinus1 = 164,
    cbPostEvent = 165,
    cbSubselectionToArray = 166,
    cbAddFile = 167,
    cbObsoleteMinus2 = 168,
    cbPluginInfo = 169,
    cbWebServerInfo = 174,
    cbWebContext = 176,
    cbWebTimeout = 177,
    cbToolbarInfo = 178,
    cbShowHideToolbar = 179,
    /* 180: during an event of an area, with the mouse button down, the
     * press at (value3, value4), window coordinates, drags the area once the
     * mouse moves; longValue goes with the reference on the drag's
     * pasteboard. The drag goes on after the call (the area hears 85 when it
     * starts), so recordNum is 0. */
    cbDragAndDrop = 180,
    cbSetSpellerEntry = 183,
    cbGetSpellerEntry = 184,
    cbDetokenizeAlt = 185,
    cbDialNewEmpty = 200,
    cbDialNew = 201,
    cbDialClose = 202,
    cbDialModal = 203,
    cbDialSetEnable = 204,
    cbDialGetVariable = 205,
    cbDialSetVariable = 206,
    cbDialGetLong = 207,
    cbDialSetLong = 208,
    cbDialGetReal = 209,
    cbDialSetReal = 210,
    cbDialGetString = 211,
    cbDialSetString = 212,
    cbDialSetPicture = 213,
    cbDialVariableSelected = 214,
    cbDialGetArrayReal = 217,
    cbDialGetArrayString = 218,
    cbDialGetArrayLong = 219,
    cbAboutBox = 220,
    cbDialSetExternalArea = 221,
    cbDialGetVariableRect = 222,
    cbDialArrayFromResource = 223,
    cbDialArrayFromFileList = 224,
    cbDialArrayFromFieldList = 225,
    cbDialMarkVariables = 226,
    cbDialRestoreVariables = 227,
    cbDialNewStringArray80 = 228,
    cbDialSetArrayString = 229,
    cbDialSetDate = 230,
    cbDialGetDate = 231,
    cbDialShowHideVariable = 232,
    cbDialGotoPage = 233,
    cbDialCurrentPage = 234,
    cbDialNewFieldList = 235,
    cbDialDisposeHList = 236,
    cbDialDragInfo = 237,
    cbDialGetFieldListItem = 238,
    cbDialNewLongArray = 239,
    cbDialSetArrayLong = 240,
    cbDialArrayFromText = 241,
    cbDialArraySize = 242,
    cbDialDeleteArrayElements = 243,
    cbDialRedrawArea = 244,
    cbDialNewPictureArray = 245,
    cbDialSetArrayPicture = 246,
    cbFormulaEditor = 248,
    cbAlert = 249,
    cbConfirm = 250,
    cbDialSetEnterable = 251,
    cbDialSetMin = 252,
    cbDialSetMax = 253,
    cbPictureToGif = 254,
    cbCheckStack = 255,
    cbTipsEnabled = 256,
    cbEnableTips = 257,
    cbSetRecordReal = 258,
    cbGetRecordReal = 259,
    cbDialSetThreeState = 260,
    cbDialFromWindow = 261,
    cbWindowFromDial = 262,
    cbDialSetFieldListItem = 263,
    cbOpenUrl = 264,
    cbObsoleteWord = 300,
    cbIsVirtualStructure = 301,
    cbFromVirtualTable = 302,
    cbFromVirtualField = 303,
    cbCreateTip = 305,
    cbGotoArea = 306,
    /* value1: bits 0-7 enable undo, redo, cut, copy, paste, clear, select
     * all and duplicate in the menus; during event 43 they are the answer */
    cbEditActions = 307,
    cbDialSetText = 308,
    cbDialGetText = 309,
    cbCreateResource = 310,
    cbDeleteResource = 311,
    cbGetResource = 312,
    cbGetIndexedResource = 313,
    cbLoadResource = 314,
    cbDetachResource = 315,
    cbWriteResource = 316,
    cbCountResources = 317,
    cbResourceInfo = 318,
    cbSetResourceName = 319,
    cbResourceFileStamp = 320,
    cbResourceFileInfo = 321,
    cbResourceFileCall = 322,
    cbResourceFileReady = 323,
    cbResourceIdList = 324,
    cbResourceNameList = 325,
    cbResourceTypeList = 326,
    cbDialNewRealArray = 327,
    cbDialSetArrayReal = 328,
    cbDialSetEntryFilter = 329,
    cbDialSetDisplayFormat = 330,
    cbDialNewStringArray = 331,
    cbDialSetArrayText = 332,
    cbDialGetArrayText = 333,
    cbApplicationPath = 335, /* extended entry: the application's path in uniText */
    cbDialCloseAlt = 336,
    cbDialShowHideObject = 337,
    cbDialSetTime = 338,
    cbDialGetTime = 339,
    cbDialSetObjectTitle = 340,
    cbOpenDatabase = 342,
    cbCloseResourceFile = 343,
    cbCreateEmptyDatabase = 346,
    cbResourceFileNumbers = 347,
    cbCreateRelation = 351,
    cbFieldRelationTarget = 353,
    cbCopyNamedSelection = 354,
    cbUseNamedSelection = 355,
    cbClearNamedSelection = 356,
    cbPaletteWindowsKind = 357,
    cbDialOpenPalette = 358,
    cbDialClosePalette = 359,
    cbPaletteEvent = 360,
    cbNextEvent = 361,
    cbClearEvent = 362,
    cbDialCloseWindow = 363,
    cbNewNativeWindow = 379,
    cbDisposeWindow = 380,
    cbDialEventWithProc = 381,
    cbToVirtualTable = 382,
    cbToVirtualField = 383,
    cbDialEventComplete = 385,
    cbUniqueResourceId = 392,
    cbDialSetVariableRect = 393,
    /* value1: a record whose second 8-byte word is a form the calling
     * process shows (any other changes nothing); value2: resizable or not */
    cbAreaResizableH = 394,
    cbAreaResizableV = 395,
    cbDialWindowLimits = 396,
    cbDialSetWindowSize = 397,
    cbDialFindArrayLong = 398,
    cbDialFindArrayReal = 399,
    cbCurrentUserId = 400,
    cbDateTimeFunctions = 401,
    cbUserName = 403, /* the current user's name in uniName */
    cbDialLastObject = 405,
    cbDialSetObjectParms = 406,
    cbRequest = 407,
    cbSwapWindowKinds = 408,
    cbDialStartTimer = 409,
    cbClearValue = 410,
    cbClearVariable = 410,
    cbStructurePath = 411, /* uniText (short entry: name) */
    cbRelateOneSelection = 412,
    cbRelateManySelection = 413,
    cbIsProcessDying = 414,
    cbDialGotoVariable = 416,
    cbResourceTimeStamp = 417,
    cbSetKeyboardFocusable = 418,
    cbWindowFocusState = 419,
    cbKeyboardFocus = 420,
    cbSetKeyboardFocus = 421,
    cbWindowFocusState2 = 422,
    cbAskProcEdition = 423,
    cbConvertText = 424,
    cbDialogValidate = 425,
    cbRovEzidiz = 427, /* a folder's path in uniText (short entry: name) */
    cbDialHighlightText = 428,
    cbResetBlock = 433,
    cbHandles = 434, /* extended entry: handle services (value1 the operation) */
    cbNetworkInterfaces = 437,
    cbResizeArray = 438,
    cbTouchResourceFile = 439,
    cbBackupCompress = 441, /* writes at most value4 bytes at value3 (compress) or value2 at value1 */
    cbExportMethods = 442,
    cbDialGetEnable = 447,
    cbDialCloseKeepWindow = 448,
    cbDialNewEmptyInContext = 449,
    cbWatchVariable = 500,
    cbWatchField = 501,
    cbWatchSelection = 502,
    cbRemoveNotifier = 503,
    cbSelectionToArray = 504,
    cbLanguageSymbol = 505,
    cbCommandId = 506,
    cbCommandName = 507,
    cbMethodId = 508,
    cbMethodName = 509,
    cbStatistics = 510,
    cbRedrawVariable = 511,
    cbRedrawFieldObjects = 512,
    cbGetPointer = 513,
    cbSetVariableKind = 514,
    cbDialEditedText = 515,
    cbDialFindArrayString = 516,
    cbDialHListCount = 517,
    cbSortArrays = 518,
    cbReportLoadFromDialog = 519,
    cbReportLoadFromData = 520,
    cbReportDelete = 521,
    cbReportRunSylk = 522,
    cbDefaultTable = 523,
    cbReportNew = 526,
    cbReportAddField = 527,
    cbDialHListCurrent = 528,
    cbDialSetHListCurrent = 529,
    cbQuickReportSet = 530,
    cbCenturyPivot = 531,
    cbNormalizeVariableName = 532,
    cbCanAccessTable = 533,
    cbCurrentMode = 535, /* value1: 1 user mode, 2 otherwise, 0 from the structure process */
    cbAutoRelations = 537,
    cbSyncNotifier = 539,
    cbSetDragSignatures = 540, /* area value1: drag (value2 1) or drop (2) signatures from the text array at handle */
    cbGetDragSignatures = 541, /* ... appended to the cell at handle, made a text array */
    cbSetAreaDragAction = 542, /* area value1: its kept drag action from value2 */
    cbGetAreaDragAction = 543, /* ... into value2 */
    cbCanAcceptDrag = 544,     /* value3 1: area value1 takes the drag context in value2 */
    cbAreaPointer = 545,
    cbAreaCapabilities = 546,
    cbSystemFolderPath = 551, /* extended entry: folder kind value1's path in uniText */
    cbServerDialog = 552,
    cbSortDialogArrays = 553,
    cbDatabaseParameter = 554, /* sets database parameter 13 to value1 */
    cbFieldValueOfRecord = 559,
    cbObsoleteHandleError = 561,
    cbGetCurrentPrinter = 563,
    cbSetCurrentPrinter = 564,
    cbPriorityEvent = 567,
    cbGetPointerValue = 585,
    cbSetPointerValue = 586,
    cbDialNewDateArray = 587,
    cbDialSetArrayDate = 588,
    cbDialNewBooleanArray = 589,
    cbDialSetArrayBoolean = 590,
    cbObsoleteMemory = 593,
    cbDialGetArrayBoolean = 594,
    cbLegacyCharsetData = 595,
    cbAreaFlag = 597,
    cbSetWindowHidden = 600,
    cbSetSemaphore = 602,        /* take the semaphore in name / uniName (owner value2, 0: the
                                           caller): value1 0 taken, 1 already set */
    cbClearSemaphore = 603,      /* release it */
    cbTestSemaphore = 604,       /* value2: its owner, 0 when not set */
    cbSetSemaphoreTimeout = 605, /* extended entry: take it, waiting up to value2 ticks */
    cbFileMd5 = 606,
    cbDialSetPictureValue = 607,
    cbDialSetArrayPictureValue = 609,
    cbUnicodeBuffer = 611, /* compares value3 units at value1 with value4 at value2 */
    cbTextFromString = 612,
    cbTextAndUnicodeMode = 613,
    cbReleaseText = 614,
    cbValueToText = 615,
    /* 616: the key of the area event under way. `longValue` is the legacy
     * code of keys that type no character: Home 138, End 139, Page up 140,
     * Page down 141, the arrows 142 (left), 143 (right), 144 (up) and 145
     * (down), Backspace 149, Delete 150, Help 151, Escape 153, F1 to F12
     * 158 to 169; Tab 9, Return 13 and Space 32; -1 for any other key. */
    cbAreaKeyEvent = 616,
    /* Pictures. `picture` holds a picture object that these services made
     * or that the application lent (a picture field read, a picture
     * parameter); any other pointer, or one deleted with 620, is refused
     * with error -1. A legacy picture handle holds a picture file's bytes. */
    cbPictureFromData = 617,        /* value1 bytes at object into a new picture */
    cbNativePictureForScreen = 618, /* handle: a cairo_surface_t* (an ARGB32 image surface) of the
                                       picture at its own size; destroy it with cairo_surface_destroy */
    cbPictureForPrinting = 619,     /* handle: the picture drawn for printing, as PNG bytes */
    cbDeletePicture = 620,
    cbPasteboardHasData = 621,
    cbPasteboardGetData = 622,
    cbPasteboardDataSize = 623,
    cbPasteboardPutData = 624,
    cbEngineObjectOpen = 625,
    cbEngineObjectRelease = 626,
    cbEngineObjectRun = 627,
    cbEngineObjectApply = 628,
    cbEngineObjectList = 629,
    /* 631-634, extended entry: `object` is the drag context a drag event
     * gave (valid only during that event). 631: its pasteboard in object2;
     * 632: its signatures into the cell at handle, its content kinds in
     * value2; 633, 634: its action read into, set from value2 (low two
     * bits: 1 move, 2 copy). */
    cbDragPasteboard = 631,
    cbDragContent = 632,
    cbGetDragAction = 633,
    cbSetDragAction = 634,
    cbAreaVariableValue = 635,
    cbRunCommand = 636,
    cbLocalizeString = 637,
    cbPasteboardPicture = 638,
    cbPictureToHandle = 639,
    cbPictureReadData = 640,
    cbPictureSize = 641,
    cbDrawPicture = 642, /* into the cairo_t* at object, in the rectangle value1 (left), value2 (top),
                            value3 (width), value4 (height); longValue the display mode (1 truncated top
                            left, 2 truncated centred, 3 tiled, 4 proportional top left, 5 scaled to
                            fit, 6 proportional centred, 7 shrunk top left, 8 shrunk centred; other
                            values 1); flagA: the context's y axis goes up (drawn upside down in
                            place); flagB: drawn for printing */
    cbPictureToPict = 643,
    cbPictureFromHandle = 644,
    cbRetainPictureValue = 645,
    cbPasteboardPutPicture = 646,
    cbSetPictureExtraData = 647,
    cbGetPictureExtraData = 648,
    cbPictureForRtf = 649, /* uniName: the MIME type of the bytes (image/png or image/jpeg) */
    /* 650 and 678 lend the event under way in object3 (678 only for the
     * calling process's own number; none for another); give it back with
     * 651, which takes only events lent this way. */
    cbCurrentEvent = 650,
    cbReleaseEvent = 651,
    /* 653: `object` is the web area's viewer, an opaque reference valid
     * while its form is open. */
    cbWebAreaReference = 653,
    cbPictureValueOrCopy = 654,
    cbCreateElementsFromXml = 655,
    cbCreateUuid = 656, /* a new UUID, 32 hexadecimal digits, into uniName (short entry: name) */
    cbBagToXml = 657,
    cbRegisterDropArea = 658,
    cbUnregisterDropArea = 659,
    cbAreaFullScreen = 661,
    cbPointerValueProperties = 662,
    cbRunInMainProcessEx = 663, /* calls the procedure at object with object2 on the main task */
    cbPublicPasteboard = 664,
    cbClearPasteboard = 665,
    cbMemory = 666,
    cbPluginResourceFiles = 667,
    cbEncodePictureToFile = 668, /* uniName2: the MIME type of the format, uniText: the file's path */
    cbRunCommandNoBlock = 669,
    cbCallMethodNative = 670,
    cbPictureData = 671, /* value1: the representation, from 0 (the forms of a picture in the
                            application's own container, else the picture itself); uniText: its
                            extensions, then its MIME types, separated by ";" */
    cbConvertToCharSet = 673,
    cbConvertFromCharSet = 674,
    cbConvertCharSet = 675,
    cbClearPicture = 676,
    cbCopyVariableValue = 677,
    cbProcessEvent = 678,
    cbObsoleteFlag = 683,
    cbSelectWindow = 684,
    cbRunInMainProcess = 687, /* short entry: as 663 with value1 and value2 */
    cbShowWindow = 688,
    cbHideWindow = 689,
    cbBringWindowToFront = 690,
    cbSetWindowPosition = 691,
    cbSetWindowSize = 692,
    cbDefaultPrintSettings = 693,
    cbTokenizeUnicode = 697,
    cbDetokenizeUnicode = 698,
    cbColorPicker = 699,
    cbClearHandle = 700,
    cbObjectSet = 701,
    cbObjectGet = 702,
    cbCopyValue = 703,
    cbTableNumberByName = 711,
    cbFieldNumberByName = 712,
    cbIsDeprecatedPicture = 713,
    cbAreaInvalidate = 714,
    cbAreaWindowSize = 715,
    cbAreaUpdate = 716,
    cbCountFieldsVisible = 717,
    cbAreaOption = 718,
    cbObjectCall = 720
};

/* The function a change notifier calls (500 to 502: its address in value1,
 * the area's private value in handle): the area's private value, the ids of
 * the notifiers that changed and their count, once per synchronisation. */
typedef void (*EightZNotifyProc)(int64_t areaData, const int32_t* ids, int32_t count);

/* A dialog's palette procedure (358: its address in value2, the dialog in
 * value1): the dialog and an event offered to the palettes (360), or an
 * idle turn (what 18, the other fields 0); non-zero when it took the event.
 * The record is the procedure's only for the call. */
typedef int32_t (*EightZPaletteProc)(int64_t dialog, EightZEventRecord* event);

/* 636 (a language command, number in value1) and 720 (a member of the
 * object or collection of cell 1, named by cell 2): `object` holds a
 * handle (434) whose bytes are the addresses of value2 value cells of the
 * language, `object2` the address of the result cell. 67 opens an external
 * window: the area command's name in shortString, the title in name, the
 * classic rectangle (top, left, bottom, right) in the 8 bytes of value1;
 * handle receives the private value the plug-in gave the window's area at
 * its initialisation (0: no window). 68 closes the window of that value. */

#ifdef __cplusplus
}
#endif

#endif /* EIGHTZ_PLUGIN_API_H */
