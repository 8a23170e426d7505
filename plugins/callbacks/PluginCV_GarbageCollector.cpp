// The keeper of the values converted for plug-ins.
#include "plugins/callbacks/PluginCV_GarbageCollector.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "plugins/V8ZPluginCalls.h"
#include "values/LegacyForms.h"
#include "toolbox/VInlineString.h"
#include "values/ProcessNumbers8Z.h"

namespace ovak {

// Keeps converted payloads alive from the moment a plug-in receives them until a purge.
// GetGarbageCollector picks the keeper, Find looks an entry up by name or by payload, and Collect
// stores a payload or replaces the old one and makes the caller's cell match what is kept. Find by
// name and Collect raise the shared purge count before the value leaves the keeper, and Purge
// gives up while that count is not zero. Erasing an entry does not free its payload, so code that
// drops one must free the value first or leave it to the caller.
std::atomic<int32_t> PluginCV_GarbageCollector::sLockPurgeCount{0};

namespace {

using Cell = champvar_template<256>;

// The strides are not multiples of 8: the handle of text 1 starts at 10 + 2 = 12, so handles are
// read with memcpy and not through a cast pointer.
constexpr int32_t kStrArrayElement = 10;   // a text array's element: length, handle
constexpr int32_t kUniArrayElement = 20;   // an inline string
constexpr int32_t kPictArrayElement = 8;   // a picture array's element: the object or handle

std::mutex& KeeperTableLock()
{
    static std::mutex sLock;
    return sLock;
}
// The map has no lock of its own; callers hold KeeperTableLock for as long as they use the
// reference.
std::map<int32_t, std::unique_ptr<PluginCV_GarbageCollector>>& ProcessKeepers()
{
    static std::map<int32_t, std::unique_ptr<PluginCV_GarbageCollector>> sKeepers;
    return sKeepers;
}
// The interprocess keeper, made on first request and never destroyed.
PluginCV_GarbageCollector* sSuperGlobCollector = nullptr;

// Frees the elements of a kept array, its own handle kept.
void FreeArrayElements(Cell& ioArray, bool inUnicodeForm)
{
    char** handle = cv_ArrayHandle(ioArray);
    if (handle == nullptr)
        return;
    const int32_t count = cv_ArrayCount(ioArray);
    const int32_t size = GetHandleSize(handle);
    switch (ioArray.fKind) {
        case CV_StrArray:
            // Element 0 is not in the count, so i runs up to count itself. The size test stops at
            // the last whole element: with count 3, a 40-byte handle gives elements 0 to 3 and a
            // 35-byte one only 0 to 2.
            for (int32_t i = 0; i <= count && (i + 1) * kStrArrayElement <= size; ++i) {
                char** text = nullptr;
                std::memcpy(&text, *handle + i * kStrArrayElement + 2, sizeof text);
                if (text != nullptr)
                    effhandle(text);
                // The slot is cleared so that a second pass over the same handle finds null and
                // frees nothing twice.
                std::memset(*handle + i * kStrArrayElement + 2, 0, sizeof text);
            }
            break;
        case CV_PictArray:
            for (int32_t i = 0; i <= count && (i + 1) * kPictArrayElement <= size; ++i) {
                void* element = nullptr;
                std::memcpy(&element, *handle + i * kPictArrayElement, sizeof element);
                if (element == nullptr)
                    continue;
                // Converted picture arrays hold handles: the extended form
                // never converts pictures.
                if (!inUnicodeForm)
                    effhandle(static_cast<char**>(element));
                std::memset(*handle + i * kPictArrayElement, 0, sizeof element);
            }
            break;
        case CV_StrUnicodeArray:
            for (int32_t i = 0; i <= count && (i + 1) * kUniArrayElement <= size; ++i) {
                auto* text = reinterpret_cast<VInlineString*>(*handle + i * kUniArrayElement);
                text->ReleaseBuffer();
                text->fLength = 0;
                text->fString = nullptr;
                text->fMaxLength = 0;
            }
            break;
        // CV_StrFixArray ends here: it is a kept kind, but nothing is freed element by element for
        // it.
        default:
            break;
    }
}

bool IsKeptArrayKind(uint8_t inKind)
{
    return inKind == CV_StrArray || inKind == CV_PictArray || inKind == CV_StrFixArray || inKind == CV_StrUnicodeArray;
}

}   // namespace

bool PluginCV_GarbageCollector::NameLess::operator()(const VString& inA, const VString& inB) const
{
    // Units are compared as they are, so names that differ only in case are two entries, and a
    // name sorts before any longer name that begins with it.
    return std::lexicographical_compare(inA.GetCPointer(), inA.GetCPointer() + inA.GetLength(), inB.GetCPointer(),
                                        inB.GetCPointer() + inB.GetLength());
}

PluginCV_GarbageCollector::~PluginCV_GarbageCollector()
{
    // Everything goes, locked or not.
    for (auto& [name, entry] : fEntries)
        EffaceChampVar_Now(&entry.value, entry.unicodeForm);
    fEntries.clear();
}

PluginCV_GarbageCollector* PluginCV_GarbageCollector::GetGarbageCollector(int inScope)
{
    if (inScope == 2) {
        // The lock covers both the test and the creation, so two threads asking at once get the
        // same keeper.
        const std::lock_guard<std::mutex> lock(KeeperTableLock());
        if (sSuperGlobCollector == nullptr)
            sSuperGlobCollector = new PluginCV_GarbageCollector();
        return sSuperGlobCollector;
    }
    // The process is the one whose language context the plug-in call runs
    // in; without such a call no language process is current.
    const V8ZPluginContext* call = V8ZPluginContext::GetCurrent();
    if (call == nullptr || call->fLanguageContext == nullptr)
        return nullptr;
    return GetProcessCollector(processid(), true);
}

PluginCV_GarbageCollector* PluginCV_GarbageCollector::GetProcessCollector(int32_t inProcess, bool inCreate)
{
    const std::lock_guard<std::mutex> lock(KeeperTableLock());
    auto& keepers = ProcessKeepers();
    auto found = keepers.find(inProcess);
    if (found != keepers.end())
        return found->second.get();
    if (!inCreate)
        return nullptr;
    // The map holds pointers, so the address returned stays good while other processes are added,
    // until ForgetProcess removes this one.
    return keepers.emplace(inProcess, std::make_unique<PluginCV_GarbageCollector>()).first->second.get();
}

void PluginCV_GarbageCollector::ForgetProcess(int32_t inProcess)
{
    // Declared outside the locked block so that the keeper's destructor, which frees every entry,
    // runs after the table lock is released.
    std::unique_ptr<PluginCV_GarbageCollector> gone;
    {
        const std::lock_guard<std::mutex> lock(KeeperTableLock());
        auto found = ProcessKeepers().find(inProcess);
        if (found == ProcessKeepers().end())
            return;
        gone = std::move(found->second);
        ProcessKeepers().erase(found);
    }
}

void PluginCV_GarbageCollector::Collect(const unsigned char* inPascalName, Cell* ioCell, bool inUnicodeForm,
                                        uint32_t inStamp, bool inTemporary)
{
    VString name;
    if (!MacStringToVString(inPascalName + 1, inPascalName[0], name))
        name.Clear();
    Collect(name, ioCell, inUnicodeForm, inStamp, inTemporary);
}

void PluginCV_GarbageCollector::Collect(const VString& inName, Cell* ioCell, bool inUnicodeForm, uint32_t inStamp,
                                        bool inTemporary)
{
    // The hold comes before any change, so a purge started by another thread's turn sees the
    // raised count before this value is handed out.
    HoldPurgesForCall();
    auto found = fEntries.find(inName);
    if (found == fEntries.end()) {
        _PluginCV entry;
        entry.unicodeForm = inUnicodeForm;
        entry.temporary = inTemporary;
        entry.stamp = inStamp;
        BuildEmptyCV(CV_Undefined, 0, &entry.value);
        _copy2cv(ioCell, &entry.value, inUnicodeForm);
        fEntries.emplace(inName, entry);
        return;
    }
    _PluginCV& entry = found->second;
    // A cell that already names the kept payload must stop here, because the steps below free the
    // old payload before taking the new one.
    if (EqualCVReferences(*ioCell, entry.value) || ioCell->fKind != entry.value.fKind)
        return;
    if (IsKeptArrayKind(ioCell->fKind) && cv_ArrayHandle(entry.value) != nullptr &&
        cv_ArrayHandle(*ioCell) != nullptr) {
        // The plug-in keeps seeing the same array handle: its elements and
        // count change.
        FreeArrayElements(entry.value, inUnicodeForm);
        char** own = cv_ArrayHandle(entry.value);
        char** fresh = cv_ArrayHandle(*ioCell);
        const int32_t size = GetHandleSize(fresh);
        // Resizing may move the block, so both handles are dereferenced only afterwards. The byte
        // copy moves the element handles into the kept array, which is why only the outer fresh
        // handle is freed next.
        if (sethsize(own, size) == 0) {
            std::memcpy(*own, *fresh, size_t(size));
            effhandle(fresh);
            cv_SetArrayCount(entry.value, cv_ArrayCount(*ioCell));
            cv_Set<int16_t>(entry.value, kCVOffArrayCurrent, cv_Get<int16_t>(*ioCell, kCVOffArrayCurrent));
            // The copy goes from the entry to the caller here: the caller's own handle has just
            // been freed, and its cell must name the lasting one.
            copy2cv(&entry.value, ioCell);
        }
    } else {
        EffaceChampVar_Now(&entry.value, inUnicodeForm);
        _copy2cv(ioCell, &entry.value, inUnicodeForm);
    }
    entry.unicodeForm = inUnicodeForm;
    entry.stamp = inStamp;
    // The flag only ever goes from true to false, so a later temporary request cannot expose to
    // partial purges a value that was once collected as lasting.
    if (!inTemporary)
        entry.temporary = false;
}

bool PluginCV_GarbageCollector::Find(const VString& inName, _PluginCV** outEntry)
{
    HoldPurgesForCall();
    auto found = fEntries.find(inName);
    if (found == fEntries.end())
        return false;
    *outEntry = &found->second;
    return true;
}

// Walks all entries, since the map is ordered by name and not by payload. Unlike the lookup by
// name, it does not raise the purge count.
bool PluginCV_GarbageCollector::Find(const Cell& inCell, _PluginCV** outEntry)
{
    for (auto& [name, entry] : fEntries)
        if (EqualCVReferences(inCell, entry.value)) {
            *outEntry = &entry;
            return true;
        }
    return false;
}

void PluginCV_GarbageCollector::Remove(const Cell& inCell)
{
    for (auto it = fEntries.begin(); it != fEntries.end(); ++it)
        if (EqualCVReferences(inCell, it->second.value)) {
            // Only the entry goes; from here on the caller answers for the payload.
            fEntries.erase(it);
            return;
        }
}

bool PluginCV_GarbageCollector::IsAreaCallUnderWay() { return V8ZPluginContext::GetAreaInCall() != nullptr; }

void PluginCV_GarbageCollector::EndHold()
{
    // Only the thread that raised the count lowers it, and only once. When a PurgeLock ends inside
    // an area's call, the area context is still alive, so this returns and the enclosing
    // AreaCallHold lowers the count later.
    if (!tLockRaised || tLockDepth > 0 || IsAreaCallUnderWay())
        return;
    tLockRaised = false;
    --sLockPurgeCount;
}

void PluginCV_GarbageCollector::Purge(bool inAll)
{
    // The count is shared by all threads, so one holding call stops purges in every keeper. A
    // refused purge is not remembered; the entries wait for a later one.
    if (fEntries.empty() || sLockPurgeCount.load() != 0)
        return;
    for (auto it = fEntries.begin(); it != fEntries.end();) {
        if (inAll || it->second.temporary) {
            EffaceChampVar_Now(&it->second.value, it->second.unicodeForm);
            it = fEntries.erase(it);
        } else {
            ++it;
        }
    }
}

void PluginCV_GarbageCollector::EffaceChampVar_Now(Cell* ioCell, bool inUnicodeForm)
{
    if (inUnicodeForm) {
        effcv(ioCell);
        return;
    }
    // In the short form a picture payload is a plain handle and not a picture object, so these two
    // kinds are freed by hand and only the rest goes to effcv.
    switch (ioCell->fKind) {
        case CV_PictArray: {
            FreeArrayElements(*ioCell, false);
            if (char** handle = cv_ArrayHandle(*ioCell))
                effhandle(handle);
            cv_SetArrayCount(*ioCell, 0);
            cv_SetArrayHandle(*ioCell, nullptr);
            return;
        }
        case CV_Picture: {
            char** handle = cv_Get<char**>(*ioCell, kCVOffPayload);
            if (handle != nullptr)
                effhandle(handle);
            cv_Set<char**>(*ioCell, kCVOffPayload, nullptr);
            cv_Set<int32_t>(*ioCell, kCVOffPicHandleSize, 0);
            return;
        }
        default:
            effcv(ioCell);
            return;
    }
}

void PluginCV_GarbageCollector::_copy2cv(const Cell* inSource, Cell* outTarget, bool inUnicodeForm)
{
    if (!inUnicodeForm && inSource->fKind == CV_Picture) {
        // Only the handle and its size are copied, so both cells name one handle afterwards and
        // the caller decides which of them owns it.
        outTarget->fKind = CV_Picture;
        cv_Set<char**>(*outTarget, kCVOffPayload, cv_Get<char**>(*inSource, kCVOffPayload));
        cv_Set<int32_t>(*outTarget, kCVOffPicHandleSize, cv_Get<int32_t>(*inSource, kCVOffPicHandleSize));
        return;
    }
    copy2cv(inSource, outTarget);
}

void plugins_PurgeIdleValues()
{
    const int32_t process = processid();
    // Creation is refused here so that an idle turn does not make a keeper for a process that
    // never converted a value.
    if (PluginCV_GarbageCollector* keeper = PluginCV_GarbageCollector::GetProcessCollector(process, false))
        keeper->Purge(false);
    // The interprocess keeper's temporary entries go at the same turn: it is
    // used only under the cooperative scheduler, which this turn holds.
    if (PluginCV_GarbageCollector* shared = PluginCV_GarbageCollector::GetGarbageCollector(2))
        shared->Purge(false);
}

}   // namespace ovak
