// Document kinds and their registry (identifier -> kind, searched by
// extension in registration order).
#include "platform/core/VFileKind.h"
#include "platform/core/VFileKindManager.h"

#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

// Keeps the document kinds in one locked list and answers lookups by identifier, by extension and
// by four-character type. Registration order matters, because an extension lookup returns the
// first kind that matches. A type lookup goes through a fixed table to an extension and from there
// into the same registry. The manager functions only adapt their input and pass it to the registry
// functions, which take the lock themselves.
struct KindRegistry {
    std::mutex fMutex;
    std::vector<VRefPtr<VFileKind>> fKinds;
};

KindRegistry& Registry()
{
    // A function-local static is built on first use, so kinds can be registered even while other
    // static objects are being set up.
    static KindRegistry sRegistry;
    return sRegistry;
}

// Caller holds the registry lock.
VFileKind* FindLocked(const VString& inID)
{
    for (auto& k : Registry().fKinds)
        if (k->GetID().EqualToStringRaw(inID))
            return k.Get();
    return nullptr;
}

}  // namespace

VFileKind::VFileKind(const VString& inID, const VString& inDescription, const std::vector<VString>& inExtensions,
                     const std::vector<VString>& inParentIDs)
    : fID(inID), fDescription(inDescription), fExtensions(inExtensions), fParentIDs(inParentIDs)
{
}

VFileKind::~VFileKind() = default;

void VFileKind::GetPreferredExtension(VString& outExtension) const
{
    if (fExtensions.empty())
        outExtension.Clear();
    else
        outExtension = fExtensions.front();
}

bool VFileKind::HasExtension(const VString& inExtension) const
{
    for (const VString& e : fExtensions)
        if (e.EqualToString(inExtension, false))
            return true;
    return false;
}

bool VFileKind::ConformsTo(const VString& inKindID) const
{
    // The own identifier is tested before the registry is consulted, so a kind matches itself even
    // when it is not registered.
    if (fID.EqualToStringRaw(inKindID))
        return true;
    // Walk the parents breadth first; the visited list stops cycles.
    std::vector<VString> pending = fParentIDs, seen;
    // The lock is held for the whole walk because FindLocked relies on it. The mutex is not
    // recursive, so RetainKind must not be called in here.
    std::lock_guard<std::mutex> lock(Registry().fMutex);
    while (!pending.empty()) {
        // Identifiers come off the end, so the parents added last are tried first. The answer does
        // not depend on this order, as the walk goes on until a match or until nothing is pending.
        VString id = pending.back();
        pending.pop_back();
        if (id.EqualToStringRaw(inKindID))
            return true;
        bool known = false;
        for (const VString& s : seen)
            known = known || s.EqualToStringRaw(id);
        if (known)
            continue;
        seen.push_back(id);
        // A parent that is not registered has still been compared by identifier above; only its
        // own parents stay unknown.
        if (VFileKind* parent = FindLocked(id))
            pending.insert(pending.end(), parent->fParentIDs.begin(), parent->fParentIDs.end());
    }
    return false;
}

void VFileKind::RegisterKind(VFileKind* inKind)
{
    if (inKind == nullptr)
        return;
    std::lock_guard<std::mutex> lock(Registry().fMutex);
    for (auto& k : Registry().fKinds)
        if (k->GetID().EqualToStringRaw(inKind->GetID())) {
            // The new kind takes the slot of the old one, so its rank in extension lookups does
            // not change.
            k = inKind;
            return;
        }
    Registry().fKinds.emplace_back(inKind);
}

void VFileKind::UnregisterKind(const VString& inKindID)
{
    std::lock_guard<std::mutex> lock(Registry().fMutex);
    auto& kinds = Registry().fKinds;
    for (auto it = kinds.begin(); it != kinds.end(); ++it)
        if ((*it)->GetID().EqualToStringRaw(inKindID)) {
            kinds.erase(it);
            return;
        }
}

VFileKind* VFileKind::RetainKind(const VString& inKindID)
{
    std::lock_guard<std::mutex> lock(Registry().fMutex);
    return RetainRefCountable(FindLocked(inKindID));
}

VFileKind* VFileKind::RetainKindForExtension(const VString& inExtension)
{
    if (inExtension.IsEmpty())
        return nullptr;
    std::lock_guard<std::mutex> lock(Registry().fMutex);
    for (auto& k : Registry().fKinds)
        if (k->HasExtension(inExtension))
            return k.Retain();
    return nullptr;
}

}  // namespace ovak

namespace ovak {

namespace {

struct OsKindRow {
    const char* fType;
    const char* fExtension;
};
// The OS types of the documents the language names by type.
constexpr OsKindRow kOsKinds[] = {
    {"TEXT", "txt"}, {"JSON", "json"}, {"XML ", "xml"},  {"HTML", "html"}, {"PDF ", "pdf"},  {"PNGf", "png"},
    {"JPEG", "jpg"}, {"GIFf", "gif"},  {"TIFF", "tif"},  {"BMPf", "bmp"},  {"svg ", "svg"},  {"ZIP ", "zip"},
    {"CSV ", "csv"}, {"RTF ", "rtf"},  {"utxt", "txt"},  {"BINA", "bin"},
};

OsType filekind_Type(const char* inType)
{
    // The first character lands in the highest byte: "TEXT" gives 0x54455854. The casts to uint8_t
    // keep a char above 127 from spreading its sign bit over the other bytes.
    return (OsType(uint8_t(inType[0])) << 24) | (OsType(uint8_t(inType[1])) << 16) | (OsType(uint8_t(inType[2])) << 8) |
           OsType(uint8_t(inType[3]));
}

std::string filekind_Lower(const VString& inText)
{
    std::string s = inText.ToStdString();
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

}  // namespace

VFileKind* VFileKindManager::RetainFileKind(const VString& inKindID) { return VFileKind::RetainKind(inKindID); }

VFileKind* VFileKindManager::RetainFirstFileKindMatchingWithExtension(const VString& inExtension)
{
    std::string ext = inExtension.ToStdString();
    // One leading '.' is dropped, so ".json" and "json" find the same kind; a lone "." is left as
    // it is and looked up like that.
    if (ext.size() > 1 && ext.front() == '.')
        ext.erase(ext.begin());
    return VFileKind::RetainKindForExtension(VString(ext.c_str()));
}

VFileKind* VFileKindManager::RetainFirstFileKindMatchingWithOsKind(OsType inType)
{
    const VString ext = GetExtensionOfOsKind(inType);
    return ext.IsEmpty() ? nullptr : VFileKind::RetainKindForExtension(ext);
}

VString VFileKindManager::GetExtensionOfOsKind(OsType inType)
{
    // Several types may share an extension: both "TEXT" and "utxt" lead to "txt".
    for (const OsKindRow& row : kOsKinds)
        if (filekind_Type(row.fType) == inType)
            return VString(row.fExtension);
    return VString();
}

OsType VFileKindManager::GetOsKindOfExtension(const VString& inExtension)
{
    std::string ext = filekind_Lower(inExtension);
    if (!ext.empty() && ext.front() == '.')
        ext.erase(ext.begin());
    // The first row wins, so "txt" gives "TEXT" and not "utxt". The table is in lower case, hence
    // the lowering above: ".PDF" becomes "pdf" and finds "PDF ".
    for (const OsKindRow& row : kOsKinds)
        if (ext == row.fExtension)
            return filekind_Type(row.fType);
    return 0;
}

}  // namespace ovak
