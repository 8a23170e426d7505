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

#pragma pack(pop)

static_assert(sizeof(EightZInlineString) == 20, "inline string record");
static_assert(sizeof(EightZInitBlock) == 36, "init block");
static_assert(offsetof(EightZInitBlock, blockSize) == 4, "init block");
static_assert(offsetof(EightZInitBlock, blockVersion) == 8, "init block");
static_assert(offsetof(EightZInitBlock, entreeexterne) == 12, "init block");
static_assert(offsetof(EightZInitBlock, pluginVersion) == 20, "init block");
static_assert(offsetof(EightZInitBlock, entreeexterneex) == 24, "init block");
static_assert(offsetof(EightZInitBlock, pluginIndex) == 32, "init block");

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

/* Callback selectors served by this application, with the most bytes each
 * writes into a buffer of the plug-in (0: it writes only block fields). */
enum {
    cbProcessNumber = 91,        /* value1: the calling process's number; writes 0 */
    cbDoubleToExtended = 154,    /* short entry: realValue from double to extended; writes 0 */
    cbExtendedToDouble = 155,    /* short entry: realValue from extended to double; writes 0 */
    cbHandles = 434,             /* extended entry: handle services (value1 the operation); writes 0 */
    cbSetSemaphore = 602,        /* take the semaphore in name / uniName (owner value2, 0: the
                                     caller): value1 0 taken, 1 already set; writes 0 */
    cbClearSemaphore = 603,      /* release it; writes 0 */
    cbTestSemaphore = 604,       /* value2: its owner, 0 when not set; writes 0 */
    cbSetSemaphoreTimeout = 605, /* extended entry: take it, waiting up to value2 ticks; writes 0 */
    cbCreateUuid = 656           /* a new UUID, 32 hexadecimal digits: extended entry into uniName
                                     (up to 1022 bytes over uniName and uniName2), short entry
                                     into name (up to 256 bytes) */
};

#ifdef __cplusplus
}
#endif

#endif /* EIGHTZ_PLUGIN_API_H */
