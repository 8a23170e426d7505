// Calls into plug-ins: the global events (the life of the database and of
// each process) sent to one plug-in or all, the calls of plug-in commands
// with their parameter block and 8-byte result slot, and the plug-in
// context that a callback reads to know which plug-in is calling.
// Thread rule: calls run on the calling process's task. Global events other
// than the init and de-init ones, and commands not declared thread-safe,
// run only on the main task or in cooperative processes.
#pragma once

#include <cstddef>
#include <cstdint>

class calcblock;
class VDBLanguageContext;
struct parm;
struct parmex;

namespace ovak {

class V8ZLoadedPluginList;
class V8ZDatabase;
class V8ZDatabase_application;
class VFilePath;
class VString;
class VResourceChain;

// The global events (the same numbers as plugins/sdk/8ZPluginAPI.h).
enum : int32_t {
    kPluginMsg_ClientInit = -1,
    kPluginMsg_ClientDeInit = -2,
    kPluginMsg_ProcessInit = -3,
    kPluginMsg_ProcessDeInit = -4,
    kPluginMsg_ServerInit = -200,
    kPluginMsg_ServerKillClient = -202,
};

// The application version word of the init block.
constexpr int32_t kPluginApplicationVersion = 0x1900;

// The plug-in call a task is inside of, innermost first: constructing one
// makes it the task's current context, destroying it restores the one it
// hides.
class V8ZPluginContext {
public:
    V8ZPluginContext(int32_t inPluginIndex, VDBLanguageContext* inLanguageContext)
        : fPluginIndex(inPluginIndex), fLanguageContext(inLanguageContext), fPrevious(tCurrent)
    {
        tCurrent = this;
    }
    ~V8ZPluginContext() { tCurrent = fPrevious; }
    V8ZPluginContext(const V8ZPluginContext&) = delete;
    V8ZPluginContext& operator=(const V8ZPluginContext&) = delete;

    // The calling task's innermost context, or null outside plug-in calls.
    static V8ZPluginContext* GetCurrent() { return tCurrent; }

    int32_t fPluginIndex;
    VDBLanguageContext* fLanguageContext;
    // The execution block of the command call (null for events and areas).
    calcblock* fBlock = nullptr;
    // The plug-in area whose event the call handles (the area object, opaque
    // here), null for other calls. Values kept for the plug-in during an
    // area's call are not purged until it ends.
    void* fArea = nullptr;
    V8ZPluginContext* fPrevious;

    // The area of the innermost area call under way on the calling task,
    // through the calls it made since; null outside area calls.
    static void* GetAreaInCall()
    {
        for (const V8ZPluginContext* context = tCurrent; context != nullptr; context = context->fPrevious)
            if (context->fArea != nullptr)
                return context->fArea;
        return nullptr;
    }

private:
    // The initial-exec model: every library is linked into the executable.
    [[gnu::tls_model("initial-exec")]] static constinit inline thread_local V8ZPluginContext* tCurrent = nullptr;
};

// Sends a global event to plug-in inIndex (from 1), or to all of them for
// 0: first to last, except the de-init event, last to first. The answer is
// the last answer other than -1, else -1.
int32_t callpacks(const V8ZLoadedPluginList& inList, int32_t inSelector, int32_t inIndex, int64_t inValue);
// One plug-in: the delivery rules, the call, and for the init events the
// version flags from the word the plug-in wrote. -1 when not delivered.
int32_t CallOnePack(const V8ZLoadedPluginList& inList, int32_t inSelector, int32_t inIndex, int64_t inValue);

// Runs plug-in command inCommand of the table with a parameter block and a
// result slot. False when nothing was called: no such command, a command
// not declared thread-safe in a preemptive process (error -10530 with
// "name (plug-in)"), or a plug-in that is not enabled or that the user may
// not use (the not-loaded error -9949 with the failure message, unless the
// call is quiet).
// The callback entries whose addresses the init block hands to plug-ins
// (plugins/V8ZPluginCallbacks.cpp); the blocks are those of the SDK header.
void entreeexterne(int inSelector, parm* ioBlock);
void entreeexterneex(int inSelector, parmex* ioBlock);

// The text of a token handle's bytes, rendered as the detokenizing callback
// renders it for plug-ins (Unicode text, real names). False when the bytes
// are not a token line that checks.
[[nodiscard]] bool plugins_DetokenizeBytes(const void* inTokens, size_t inLength, VString& outText);

// Calls plug-in inIndex (from 1) of a list with a selector of its own and
// a parameter block, as its commands are called (an enabled plug-in that
// the user may use), in the language context of inBlock. False when
// nothing was called.
bool plugins_CallPluginSelector(const V8ZLoadedPluginList& inList, calcblock* inBlock, int32_t inIndex,
                                int32_t inSelector, void** inParameters, int64_t* ioResult);

[[nodiscard]] bool mycallext(const V8ZLoadedPluginList& inList, calcblock* inBlock, int32_t inCommand,
                             void** inParameters, int32_t inCount, int64_t* ioResult, bool inQuiet);

// Sends one area event, outside a running form, to the area command of the
// application's plug-in list named inAreaKind: the six parameters of an
// area call (the event record, the rectangle top, left, bottom, right, the
// text, the private value, an int32 and the object's name). The plug-in may
// change the record and the private value, which the caller reads back.
// False, with nothing sent, when there is no such command or its plug-in
// is not loaded, and when the private value is -2 (the plug-in asked to be
// left alone).
[[nodiscard]] bool CallUserFromStruct(const VString& inAreaKind, const int16_t inRect[4], const VString& inText,
                                      int64_t& ioPrivate, void* ioEvent, const VString& inObjectName);

// What only the application knows, for the system callbacks: whether it
// runs in user mode, its preferences file (false when it has none) and its
// chain of resource files. The application installs it when it starts; a
// null member answers no, none and an empty chain. Any task may read it.
struct V8ZPluginApplicationFacts {
    bool (*fIsInUserMode)() = nullptr;
    bool (*fGetPreferencesFile)(VFilePath& outFile) = nullptr;
    const VResourceChain* (*fGetResourceChain)() = nullptr;
    // Asks the application to quit without a message, unless it already is.
    void (*fQuitAsynchronously)() = nullptr;
};
void plugins_SetApplicationFacts(const V8ZPluginApplicationFacts& inFacts);

// The external windows of plug-ins, which the plug-in areas install: opens
// one for an area command with its classic rectangle (top, left, bottom,
// right) and title and answers the reference of its area (0 for none);
// closes the calling process's window of a reference (false for none).
struct V8ZPluginWindowServices {
    int64_t (*fOpen)(const VString& inKind, const int16_t inRect[4], const VString& inTitle) = nullptr;
    bool (*fClose)(int64_t inReference) = nullptr;
};
void plugins_SetWindowServices(const V8ZPluginWindowServices& inServices);

// Makes the default forms of a table a plug-in added, as the form wizard
// does when a table is new (it follows the preference for automatic form
// creation and may ask). Installed by the application; without it a new
// table starts without forms.
using VPluginDefaultFormsMaker = void (*)(V8ZDatabase* inDatabase, int16_t inTable);
void plugins_SetDefaultFormsMaker(VPluginDefaultFormsMaker inMaker);
VPluginDefaultFormsMaker plugins_GetDefaultFormsMaker();

// Callback services that the layers above serve (the internal dialogs of
// plug-ins, over the forms): added under the names of their selector rows,
// before the first plug-in calls back. A short service works on the short
// block; an extended one on the extended block (inExtended false when a
// short row runs it on its work block). Either may be null.
using VPluginShortService = void (*)(int inSelector, parm& ioBlock);
using VPluginExtendedService = void (*)(int inSelector, parmex& ioBlock, bool inExtended);
void plugins_AddCallbackService(const char* inRowName, VPluginShortService inShort, VPluginExtendedService inExtended);

// The init event to every plug-in of the database, once its late
// initialisation runs; installed as the opening chain's hook.
bool plugins_SendClientInit(V8ZDatabase_application& ioDatabase);
// The process events to every plug-in of the application database: a
// process got its language context (inStarting), or one that has a context
// closes. Installed as the processes' hook.
void plugins_SendProcessEvent(bool inStarting, int32_t inProcess);
// The de-init event to every plug-in, last to first, when the database
// closes; the plug-ins themselves go with the database's list.
void UnloadPlugins(V8ZDatabase_application& ioDatabase);

}   // namespace ovak
