// The keeper of the values converted for plug-ins: a variable read by a
// plug-in whose form differs from the variable's own (8-bit texts, picture
// handles, legacy pointer records, 10-byte reals) gets a new payload that
// neither the variable nor the plug-in owns. The keeper holds it under the
// variable's name with the variable's change stamp, hands it out again
// while the variable is unchanged, replaces it in place when the variable
// changed (an array keeps its handle), and frees it at a purge.
// One keeper per language process (made on the process's first request,
// destroyed when it ends) and one for the interprocess variables.
// Thread rule: a process keeper is used by its own process only; the
// interprocess keeper and the table of process keepers are locked.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "values/ChampVar.h"

namespace ovak {

class PluginCV_GarbageCollector : public VObject {
public:
    struct _PluginCV {
        bool unicodeForm = false;         // the payload is in the extended form
        bool temporary = false;           // a partial purge may free it
        uint32_t stamp = 0;               // the variable's change stamp when made
        champvar_template<256> value{};   // the keeper owns its payload
    };

    PluginCV_GarbageCollector() = default;
    ~PluginCV_GarbageCollector() override;
    PluginCV_GarbageCollector(const PluginCV_GarbageCollector&) = delete;
    PluginCV_GarbageCollector& operator=(const PluginCV_GarbageCollector&) = delete;

    // Scope 2: the interprocess keeper (made on the first request); any
    // other scope: the current process's (the process of the plug-in call
    // the task is in), made on its first request; null when no language
    // process is current.
    static PluginCV_GarbageCollector* GetGarbageCollector(int inScope);
    // The keeper of a process when it has one (null otherwise), and its end.
    static PluginCV_GarbageCollector* GetProcessCollector(int32_t inProcess, bool inCreate);
    static void ForgetProcess(int32_t inProcess);

    // Notes that inCell holds a converted payload of the variable.
    void Collect(const unsigned char* inPascalName, champvar_template<256>* ioCell, bool inUnicodeForm,
                 uint32_t inStamp, bool inTemporary);
    void Collect(const VString& inName, champvar_template<256>* ioCell, bool inUnicodeForm, uint32_t inStamp,
                 bool inTemporary);
    [[nodiscard]] bool Find(const VString& inName, _PluginCV** outEntry);
    // The first entry, in name order, holding the cell's payload.
    [[nodiscard]] bool Find(const champvar_template<256>& inCell, _PluginCV** outEntry);
    // Forgets the first entry holding the cell's payload, which is not freed.
    void Remove(const champvar_template<256>& inCell);
    // Frees every entry (inAll) or the temporary ones, unless purges are
    // locked.
    void Purge(bool inAll);
    int32_t Count() const { return int32_t(fEntries.size()); }

    static void EffaceChampVar_Now(champvar_template<256>* ioCell, bool inUnicodeForm);
    static void _copy2cv(const champvar_template<256>* inSource, champvar_template<256>* outTarget, bool inUnicodeForm);

    // While non-zero, Purge does nothing (a plug-in area handles an event).
    static std::atomic<int32_t> sLockPurgeCount;

    // Purges are held off while a plug-in call that may keep values runs on
    // this thread: a plug-in area's event (its plug-in context names the
    // area) or a call under a PurgeLock. A purge can only free what a keeper
    // holds, so the shared count rises at the first value a keeper hands out
    // during such a call (Find by name, Collect) and falls when the last of
    // them on the thread ends; a call that is handed no kept value, such as
    // an idle event, touches only this thread's state. Every process is a
    // thread of its own.
    class PurgeLock {
    public:
        PurgeLock() : fOuterDepth(tLockDepth) { tLockDepth = fOuterDepth + 1; }
        ~PurgeLock()
        {
            tLockDepth = fOuterDepth;
            if (fOuterDepth == 0 && tLockRaised) [[unlikely]]
                EndHold();
        }
        PurgeLock(const PurgeLock&) = delete;
        PurgeLock& operator=(const PurgeLock&) = delete;

    private:
        int32_t fOuterDepth;   // the depth of the locks around this one
    };
    // Made before an area's call, gone after it: the end of the area call's
    // hold (its plug-in context is gone by then).
    class AreaCallHold {
    public:
        AreaCallHold() = default;
        ~AreaCallHold()
        {
            if (tLockRaised) [[unlikely]]
                EndHold();
        }
        AreaCallHold(const AreaCallHold&) = delete;
        AreaCallHold& operator=(const AreaCallHold&) = delete;
    };
    // Raises the shared count for this thread's running call that holds
    // purges, if there is one and it has not yet done so; called before a
    // kept value is handed out.
    static void HoldPurgesForCall()
    {
        if (!tLockRaised && (tLockDepth > 0 || IsAreaCallUnderWay())) {
            tLockRaised = true;
            ++sLockPurgeCount;
        }
    }

private:
    // An area's call runs on this thread (its plug-in context is alive).
    static bool IsAreaCallUnderWay();
    // The shared count falls once no lock and no area call of this thread
    // holds purges any more.
    static void EndHold();

    // The initial-exec model: every library is linked into the executable.
    [[gnu::tls_model("initial-exec")]] static constinit inline thread_local int32_t tLockDepth = 0;
    [[gnu::tls_model("initial-exec")]] static constinit inline thread_local bool tLockRaised = false;

    // Exact names in the order of their UTF-16 units.
    struct NameLess {
        bool operator()(const VString& inA, const VString& inB) const;
    };
    std::map<VString, _PluginCV, NameLess> fEntries;
};

// The purge of the idle turns: the temporary entries of the current
// process's keeper and of the interprocess keeper.
void plugins_PurgeIdleValues();

}   // namespace ovak
