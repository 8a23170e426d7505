// The base of transfer objects: the bag form of one object, the comment
// stream, the shared dependency registry, the log line of one object and
// the unique-name rule; the transfer list with the envelope and the
// per-kind data, written to the pasteboard and read back with every count
// and size checked against the bytes that remain.
#include "conversion/transfer/detail/V8ZObject.h"

#include <cstring>
#include <limits>

#include "conversion/transfer/VDBMover.h"
#include "methods/VCommentManager.h"
#include "platform/core/VStream.h"
#include "platform/gui/VScrap.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

// The display names of the kinds, indexed as the predicates are tested.
const char* const kKindNames[] = {"",    "Choice List", "Style Sheet", "Filter",         "Picture", "Menu Bar",
                                  "Tip", "Table",       "Form",        "Project Method", "Method",  "String List"};
// The display names of the action types, from 1.
const char* const kActionNames[] = {"Use existing",          "Copy",     "Replace", "Copy (no table)",
                                    "Use existing (logged)", "Use table"};
// The name given to objects that have none.
const char kUnnamed[] = "Untitled";

// Bytes of an entry's bag are at most this many: a bag of three attributes
// is far smaller, so a claimed larger one is damage.
constexpr size_t kMaxEntryBagBytes = 64 * 1024;

}   // namespace

V8ZObject::V8ZObject(const VString& inKind, V8ZDatabase* inDatabase, int32_t inID)
    : fKind(inKind), fID(inID), fDatabase(inDatabase)
{}

V8ZObject::~V8ZObject() { delete fDependencies; }

// Created on first use only: a null fDependencies means that dependencies were neither built nor
// read, and both ToValueBag and FromValueBag rely on that test.
V8ZObjectList* V8ZObject::GetOrCreateDependencies()
{
    if (fDependencies == nullptr)
        fDependencies = new V8ZObjectList;
    return fDependencies;
}

// Writes the object and, by recursion, its dependencies as nested child bags. It can change the
// object: an empty name is replaced for good, and the dependency list may be built here.
void V8ZObject::ToValueBag(VValueBag& ioBag)
{
    if (fName.IsEmpty())
        fName = VString(kUnnamed);
    (void)ioBag.SetString(MoverBagKeys::kind, fKind);
    (void)ioBag.SetLong(MoverBagKeys::id, fID);
    (void)ioBag.SetLong(MoverBagKeys::attributes, fAttributes);
    (void)ioBag.SetString(MoverBagKeys::name, fName);
    // The parent name is written only when there is one, so a reader must accept a bag without it.
    if (!fParentName.IsEmpty())
        (void)ioBag.SetString(MoverBagKeys::parentName, fParentName);
    // Dependencies are built at the last moment, when the bag needs them, and not again once a
    // list exists, even an empty one.
    if (CheckDependencies() && fDependencies == nullptr)
        BuildDependenciesList();
    if (fDependencies == nullptr)
        return;
    for (V8ZObject* dependency : *fDependencies) {
        VRefPtr<VValueBag> child = AdoptRef(new VValueBag);
        dependency->ToValueBag(*child);
        (void)ioBag.AddElement(MoverBagKeys::dependencies, child.Get());
    }
}

// Restores what ToValueBag wrote. Kind, ID, attributes and name are reset before each read, so a
// bag that lacks one of them leaves zero or empty text, not the value the object had before.
void V8ZObject::FromValueBag(const VValueBag& inBag)
{
    fKind.Clear();
    (void)inBag.GetString(MoverBagKeys::kind, fKind);
    fID = 0;
    (void)inBag.GetLong(MoverBagKeys::id, fID);
    // The ID and, below, the name as they came in the bag are kept apart, so they can still be
    // known if fID or fName changes later.
    fSourceID = fID;
    fAttributes = 0;
    (void)inBag.GetLong(MoverBagKeys::attributes, fAttributes);
    fName.Clear();
    (void)inBag.GetString(MoverBagKeys::name, fName);
    fSourceName = fName;
    (void)inBag.GetString(MoverBagKeys::parentName, fParentName);
    const VBagArray* children = inBag.GetElements(MoverBagKeys::dependencies);
    // An object that already has a dependency list keeps it, and the children in the bag are then
    // ignored.
    if (children == nullptr || children->IsEmpty() || fDependencies != nullptr)
        return;
    // The list is made even if every child below turns out to be of an unknown kind; being
    // non-null, it also keeps a later ToValueBag from building dependencies.
    GetOrCreateDependencies();
    for (VIndex i = 1; i <= children->GetCount(); ++i) {
        const VValueBag* child = children->GetNth(i);
        VString kind;
        (void)child->GetString(MoverBagKeys::kind, kind);
        // Children start without a database and with ID 0; the ID comes from their own bag. A kind
        // that NewObject does not know gives null, and that child is skipped while its siblings
        // are still read.
        V8ZObject* object = VDBMover::NewObject(kind, nullptr, 0);
        if (object == nullptr)
            continue;
        // Must come before AddDependency, which looks for an equal object by kind, ID and name;
        // these are set only once the child's bag is read.
        object->FromValueBag(*child);
        if (IsFolder())
            object->SetParentFolder(this);
        AddDependency(object);
    }
}

// The identity used for removing duplicates: kind, database, ID and name. Attributes, parent name,
// payload and dependencies are not compared, so objects differing only in those count as the same.
bool V8ZObject::operator==(const V8ZObject& inOther) const
{
    return fKind == inOther.fKind && fDatabase == inOther.fDatabase && fID == inOther.fID && fName == inOther.fName;
}

// Takes over ioObject and may delete it in favour of an equal object registered earlier. The
// caller's pointer is updated through the reference; any other copy of the old pointer must not be
// used afterwards.
void V8ZObject::AddDependency(V8ZObject*& ioObject)
{
    std::vector<V8ZObject*>& shared = VDBMover::sSharedObjects;
    V8ZObject* registered = nullptr;
    for (V8ZObject* candidate : shared) {
        // The pointer test keeps an object that is already registered from matching itself, which
        // would delete it just before it is listed.
        if (candidate != ioObject && *candidate == *ioObject) {
            registered = candidate;
            break;
        }
    }
    if (registered != nullptr) {
        delete ioObject;
        ioObject = registered;
    } else {
        shared.push_back(ioObject);
    }
    // After a match this is the registered object, so one pointer can stand in the dependency
    // lists of several parents.
    GetOrCreateDependencies()->push_back(ioObject);
}

VString V8ZObject::GetKindName() const
{
    // Index 0 is the empty name, kept when no predicate answers true.
    int index = 0;
    // The first true predicate wins, so the order matters: an object that is both a project method
    // and a script is named "Project Method", since that test comes first. Filters and formats
    // share one name. A new kind needs its index here and its text at the same place in the table.
    if (IsList())
        index = 1;
    else if (IsStyleSheet())
        index = 2;
    else if (IsFilter() || IsFormat())
        index = 3;
    else if (IsPicture())
        index = 4;
    else if (IsMenuBar())
        index = 5;
    else if (IsTip())
        index = 6;
    else if (IsTable())
        index = 7;
    else if (IsLayout())
        index = 8;
    else if (IsProjectMethod())
        index = 9;
    else if (IsScript())
        index = 10;
    else if (IsSTRSharp())
        index = 11;
    return VString(kKindNames[index]);
}

void V8ZObject::GetActionTypeName(VString& outName) const
{
    const int32_t type = int32_t(fActionType);
    outName.Clear();
    // Action types count from 1 and the table from 0: type 4 takes entry 3, "Copy (no table)". A
    // type outside the table leaves the text empty.
    if (type >= 1 && type <= int32_t(std::size(kActionNames)))
        outName = VString(kActionNames[type - 1]);
}

// Writes one record: the type, the byte count, then the comment as RTF bytes. Without a database
// or a comment the record is still written, with count 0, so the stream keeps its shape. False
// means that a write failed, not that there was no comment.
bool V8ZObject::ExportCommentToStream(uint32_t inType, int32_t inID, VStream& ioStream) const
{
    std::string bytes;
    if (fDatabase != nullptr) {
        VRefPtr<VComment> comment = AdoptRef(VCommentManager::LoadObjectComment(fDatabase, inType, inID, true, 0));
        if (comment) {
            VString text;
            comment->Export(text, VComment::kFormat_RTF);
            bytes = text.ToStdString();
        }
    }
    // The count is stored as a signed 32-bit number; a text too long for it is written as no
    // comment rather than with a wrong count.
    if (bytes.size() > size_t(std::numeric_limits<int32_t>::max()))
        bytes.clear();
    if (ioStream.PutLong(int32_t(inType)) != VE_OK || ioStream.PutLong(int32_t(bytes.size())) != VE_OK)
        return false;
    return bytes.empty() || ioStream.PutData(bytes.data(), bytes.size()) == VE_OK;
}

// Reads one record of ExportCommentToStream and stores it as the comment of inID, which may differ
// from the ID it was exported from. False also covers a record with count 0, so it does not by
// itself mean damage.
bool V8ZObject::ImportCommentFromStream(VStream& ioStream, uint32_t inType, int32_t inID)
{
    const uint32_t type = uint32_t(ioStream.GetLong());
    if (ioStream.GetLastError() != VE_OK || type != inType)
        return false;
    const int32_t count = ioStream.GetLong();
    // Tested before the buffer is made, so a damaged count cannot ask for more memory than the
    // stream has bytes left.
    if (ioStream.GetLastError() != VE_OK || count <= 0 || count > ioStream.GetRemaining())
        return false;
    std::string bytes(size_t(count), '\0');
    // The bytes are read before the database is tested, so the stream stands after the record even
    // when there is no database to store it in.
    if (ioStream.GetData(bytes.data(), bytes.size()) != VE_OK || fDatabase == nullptr)
        return false;
    VRefPtr<VComment> comment = AdoptRef(VCommentManager::LoadObjectComment(fDatabase, inType, inID, false, 0));
    if (!comment)
        return false;
    VString text;
    text.FromStdString(bytes);
    comment->Import(text, VComment::kFormat_RTF);
    return comment->Save();
}

// ---------------------------------------------------------------------------
// Shared routines

int32_t _GetCountForKind(const V8ZObjectList& inList, const VString& inKind, bool inRecursive)
{
    // An object listed under two parents counts twice in the recursive count.
    // mover_PopulateEntries also writes it twice, and the two must agree because the count
    // precedes the entries in the stream.
    int32_t count = 0;
    for (const V8ZObject* object : inList) {
        if (object->GetKind() == inKind)
            ++count;
        if (inRecursive && object->GetDependencies() != nullptr)
            count += _GetCountForKind(*object->GetDependencies(), inKind, true);
    }
    return count;
}

V8ZObject* _FindInV8ZObjectList(const V8ZObjectList& inList, const VString& inKind, const VString& inName, int32_t inID,
                                const V8ZObject* inStop)
{
    // Searches depth first, each object before its dependencies, so the first of several matches
    // in that order is returned.
    for (V8ZObject* object : inList) {
        if (object == inStop)
            return nullptr;
        // Unlike operator==, this ignores the database, so dependencies read from a bag, which are
        // created without one, can be found too.
        if (object->GetKind() == inKind && object->GetID() == inID && object->GetName() == inName)
            return object;
        if (object->GetDependencies() != nullptr) {
            if (V8ZObject* found = _FindInV8ZObjectList(*object->GetDependencies(), inKind, inName, inID, inStop))
                return found;
        }
    }
    return nullptr;
}

void GetAvailableScrapKind(const V8ZObjectList& inList, std::vector<VString>& ioKinds)
{
    // Appends to ioKinds without clearing it, each kind once in the order first met; the recursion
    // relies on this to share one list over all levels.
    for (const V8ZObject* object : inList) {
        bool known = false;
        for (const VString& kind : ioKinds)
            known = known || kind.EqualToStringRaw(object->GetKind());
        if (!known)
            ioKinds.push_back(object->GetKind());
        if (object->GetDependencies() != nullptr)
            GetAvailableScrapKind(*object->GetDependencies(), ioKinds);
    }
}

void _AppendNumericValueToString(VString& ioName, int32_t inNumber, int32_t inLimit, int32_t inWidth)
{
    // Numbers below 1 add nothing, which lets a first candidate name be used unchanged.
    if (inNumber < 1)
        return;
    std::string digits = std::to_string(inNumber);
    // Pads with leading zeros up to the width: 7 with width 3 gives "007". A width that is not
    // below the limit is ignored, as the digits alone would fill the name.
    if (inWidth > 0 && inWidth < inLimit && int32_t(digits.size()) < inWidth)
        digits.insert(0, size_t(inWidth) - digits.size(), '0');
    std::string legacy;
    // The limit is measured in bytes of the Mac encoding when the name converts to it, otherwise
    // in the string's own length.
    const int32_t length = ioName.ToBlock(legacy, VTC_MacOSAnsi) ? int32_t(legacy.size()) : int32_t(ioName.GetLength());
    if (length + int32_t(digits.size()) > inLimit) {
        // The name is shortened so that the digits always stay whole, with one place left spare.
        // With limit 10, "Customers" and 12 need 11 places, so 7 characters are kept and the
        // result is "Custome12".
        const int32_t keep = inLimit - int32_t(digits.size()) - 1;
        ioName.Truncate(keep > 0 ? keep : 0);
    }
    ioName.AppendString(VString(digits.c_str()));
}

// ---------------------------------------------------------------------------
// The list

V8ZObject* V8ZObjectList::AddOnce(V8ZObject* inObject)
{
    // Takes over inObject. When an equal object is listed, the new one is deleted and the listed
    // one returned, so callers must go on with the result. Only this list is searched, not the
    // shared registry.
    for (V8ZObject* listed : *this) {
        if (listed != inObject && *listed == *inObject) {
            delete inObject;
            return listed;
        }
    }
    push_back(inObject);
    return inObject;
}

void V8ZObjectList::Clear()
{
    // The objects are deleted, not just dropped from the list, so pointers obtained from it are
    // dead afterwards.
    for (V8ZObject* object : *this)
        delete object;
    clear();
}

void V8ZObjectList::ToValueBag(V8ZDatabase* inDatabase, VValueBag& ioBag) const
{
    VDBMover::PopulateBag(inDatabase, ioBag);
    for (V8ZObject* object : *this) {
        VRefPtr<VValueBag> child = AdoptRef(new VValueBag);
        object->ToValueBag(*child);
        (void)ioBag.AddElement(MoverBagKeys::objects, child.Get());
    }
}

void V8ZObjectList::FromValueBag(const VValueBag& inBag)
{
    // Reading replaces the content: the old objects go even if the bag turns out to hold none.
    if (!empty())
        Clear();
    const VBagArray* objects = inBag.GetElements(MoverBagKeys::objects);
    if (objects == nullptr)
        return;
    VString uuid;
    (void)inBag.GetString(MoverBagKeys::source_database_uuid, uuid);
    V8ZDatabase* source = VDBMover::FindSourceDatabase(uuid);
    for (VIndex i = 1; i <= objects->GetCount(); ++i) {
        const VValueBag* child = objects->GetNth(i);
        VString kind;
        (void)child->GetString(MoverBagKeys::kind, kind);
        // Listed objects get the source database found by its UUID, while their dependencies are
        // created without one in V8ZObject::FromValueBag.
        V8ZObject* object = VDBMover::NewObject(kind, source, 0);
        if (object == nullptr)
            continue;
        // Filled before AddOnce, whose comparison needs the ID and name.
        object->FromValueBag(*child);
        (void)AddOnce(object);
    }
}

namespace {

void mover_PopulateEntries(const V8ZObjectList& inList, const VString& inKind, VStream& ioStream)
{
    // The copy holds the same object pointers; the walk stays valid if the original list changes
    // while LoadData runs or other tasks get their turn.
    const V8ZObjectList copy(inList);
    for (V8ZObject* object : copy) {
        if (object->GetKind() == inKind) {
            // Data is loaded into a local payload, so it is released after each entry and the
            // object's own payload is not used. An object that yields no bytes still gets an
            // entry, with size 0, because the count has already been written.
            VMoverPayload payload;
            (void)object->LoadData(payload);
            VValueBag bag;
            (void)bag.SetLong(MoverBagKeys::id, object->GetID());
            (void)bag.SetString(MoverBagKeys::name, object->GetName());
            (void)bag.SetLong(MoverBagKeys::size, int32_t(payload.GetDataSize()));
            if (bag.WriteToStream(&ioStream) == VE_OK && payload.GetDataSize() > 0)
                (void)ioStream.PutData(payload.GetDataPtr(), payload.GetDataSize());
        }
        // Branches without an object of this kind are left out early. The recursion writes
        // dependencies right after their parent, in one flat run of entries.
        if (object->GetDependencies() != nullptr && _GetCountForKind(*object->GetDependencies(), inKind, true) > 0)
            mover_PopulateEntries(*object->GetDependencies(), inKind, ioStream);
        VTaskMgr::Yield();
    }
}

}   // namespace

void V8ZObjectList::PopulateData(const VString& inKind, VMoverPayload& outBuffer) const
{
    // The buffer is the total count followed by the entries. If the stream cannot be opened,
    // outBuffer keeps what it held.
    VPtrStream stream;
    if (stream.OpenWriting() != VE_OK)
        return;
    (void)stream.PutLong(_GetCountForKind(*this, inKind, true));
    mover_PopulateEntries(*this, inKind, stream);
    (void)stream.CloseWriting();
    outBuffer.Clear();
    (void)outBuffer.AddData(stream.GetDataPtr(), stream.GetDataSize());
}

void V8ZObjectList::PutData(VScrap* inScrap) const
{
    if (empty())
        return;
    // Each kind goes to the pasteboard as its own item, with the kind as the item's type; GetData
    // asks for the same types again.
    std::vector<VString> kinds;
    GetAvailableScrapKind(*this, kinds);
    for (const VString& kind : kinds)
        PutData(kind, inScrap);
}

void V8ZObjectList::PutData(const VString& inKind, VScrap* inScrap) const
{
    // A null scrap stands for the public pasteboard, here and in GetData.
    VScrap& scrap = inScrap != nullptr ? *inScrap : VScrap::GetPublicScrap();
    VMoverPayload data;
    PopulateData(inKind, data);
    if (!data.IsEmpty())
        (void)scrap.PutData(inKind, data.GetDataPtr(), data.GetDataSize());
}

void V8ZObjectList::GetData(const VScrap* inScrap)
{
    // Only fills payloads of objects already in the list, so FromValueBag has to run first; an
    // empty list has nothing to match.
    if (empty())
        return;
    const VScrap& scrap = inScrap != nullptr ? *inScrap : VScrap::GetPublicScrap();
    std::vector<VString> kinds;
    GetAvailableScrapKind(*this, kinds);
    for (const VString& kind : kinds) {
        std::vector<uint8_t> bytes;
        // A kind that is absent from the pasteboard is passed over, and its objects keep the
        // payload they have.
        if (!scrap.GetData(kind, bytes) || bytes.empty())
            continue;
        (void)ReadKindData(kind, bytes.data(), bytes.size());
    }
}

bool V8ZObjectList::ReadKindData(const VString& inKind, const void* inData, size_t inSize)
{
    VConstPtrStream stream(inData, inSize);
    if (stream.OpenReading() != VE_OK)
        return false;
    const int32_t count = stream.GetLong();
    if (stream.GetLastError() != VE_OK)
        return false;
    bool ok = true;
    for (int32_t i = 0; i < count; ++i) {
        // Each entry takes at least a few bytes: a count beyond what remains
        // ends the reading at the first entry that does not fit.
        if (stream.GetRemaining() <= 0) {
            ok = false;
            break;
        }
        VValueBag bag;
        const int64_t before = stream.GetPos();
        // The bag carries no separate length, so its size is taken from how far the stream moved
        // while reading it.
        if (bag.ReadFromStream(&stream) != VE_OK || stream.GetPos() - before > int64_t(kMaxEntryBagBytes)) {
            ok = false;
            break;
        }
        int32_t id = 0, size = 0;
        VString name;
        (void)bag.GetLong(MoverBagKeys::id, id);
        (void)bag.GetString(MoverBagKeys::name, name);
        (void)bag.GetLong(MoverBagKeys::size, size);
        // Must hold before the pointer below is formed, since the bytes are then taken straight
        // from inData. Comparing in 64 bits avoids narrowing the remaining size.
        if (size < 0 || int64_t(size) > stream.GetRemaining()) {
            ok = false;
            break;
        }
        if (size > 0) {
            const uint8_t* at = static_cast<const uint8_t*>(inData) + stream.GetPos();
            // An entry that matches no object is not an error: its bytes are skipped and reading
            // goes on.
            V8ZObject* object = _FindInV8ZObjectList(*this, inKind, name, id, nullptr);
            if (object != nullptr) {
                // Cleared first so that the new bytes replace the old ones. An entry of size 0
                // does not get here and leaves the payload as it was.
                object->GetPayload().Clear();
                if (!object->GetPayload().AddData(at, VSize(size))) {
                    ok = false;
                    break;
                }
            }
            // The bytes were copied without moving the stream, so it is moved past them by hand:
            // 40 bytes at position 100 put the next bag at 140.
            if (stream.SetPos(stream.GetPos() + size) != VE_OK) {
                ok = false;
                break;
            }
        }
        VTaskMgr::Yield();
    }
    (void)stream.CloseReading();
    // On false, the objects filled before the failing entry keep their new payload; nothing is
    // rolled back.
    return ok;
}

}   // namespace ovak
