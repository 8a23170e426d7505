// User forms: the "FO8U" lists of the copies of binary forms in the store
// of users' data, and the copies themselves, made, refreshed, listed and
// deleted by the language's user form commands.
#include "forms/binary/VUserFormHelper.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VCurrentForm.h"
#include "database/VFormList.h"
#include "platform/core/VBlob.h"
#include "platform/mac/IFFChunks.h"
#include "platform/mac/MacRoman.h"
#include "values/TextCollation.h"

namespace ovak {

namespace {

// Keeps each user's copies of a form in the user store, with one list per form, stored under the
// form's own ID, that pairs copy IDs with names. GetUserFormID is the centre: it finds a copy by
// name, compares its stamp with that of the form in the main store, and on request makes or
// refreshes the copy. Creating and deleting go through it, and RemoveForm takes away both the copy
// and its list entry. The lists are decoded, changed and stored back whole; nothing is cached
// between calls.
constexpr uint32_t kUserForms_Version = 1;
constexpr size_t kUserForms_NameField = 32;

uint32_t uf_Long(const uint8_t* inData, bool inSwap)
{
    uint32_t v = 0;
    // Copied rather than read through a cast pointer, since names of varying length can leave the
    // entries at odd offsets.
    std::memcpy(&v, inData, 4);
    return inSwap ? __builtin_bswap32(v) : v;
}

uint16_t uf_Word(const uint8_t* inData, bool inSwap)
{
    uint16_t v = 0;
    std::memcpy(&v, inData, 2);
    return inSwap ? __builtin_bswap16(v) : v;
}

// The bytes of a resource, empty when it is missing.
bool uf_Read(IDBResourceStore* inStore, uint32_t inType, int32_t inID, std::vector<uint8_t>& outBytes)
{
    outBytes.clear();
    if (inStore == nullptr || !inStore->FindID(inType, inID))
        return false;
    VBlobWithPtr blob;
    // The flag is received but not passed on: the bytes stay as stored, and DecodeUserForms and
    // GetLayoutVersion each work out the byte order from the data.
    bool swap = false;
    if (inStore->GetResBlob(inType, inID, false, blob, &swap) != 0)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(blob.GetDataPtr());
    try {
        outBytes.assign(bytes, bytes + blob.GetSize());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The user-edit stamp of a form of the store, 0 without one.
int32_t uf_Stamp(IDBResourceStore* inStore, int32_t inID)
{
    std::vector<uint8_t> bytes;
    if (!uf_Read(inStore, kFormResourceTypeFO8Z, inID, bytes))
        return 0;
    return VUserFormHelper::GetLayoutVersion(bytes.data(), bytes.size());
}

bool uf_ReadList(IDBResourceStore* inUsers, int32_t inFormID, VUserFormHelper::UserForms& outList)
{
    std::vector<uint8_t> bytes;
    outList.clear();
    return uf_Read(inUsers, VUserFormHelper::kListType, inFormID, bytes) &&
           VUserFormHelper::DecodeUserForms(bytes.data(), bytes.size(), outList);
}

bool uf_StoreList(IDBResourceStore* inUsers, int32_t inFormID, const VUserFormHelper::UserForms& inList)
{
    const std::vector<uint8_t> bytes = VUserFormHelper::EncodeUserForms(inList);
    return inUsers->AddResData(bytes.data(), int32_t(bytes.size()), VUserFormHelper::kListType, inFormID, nullptr,
                               nullptr, true) == 0;
}

// Copies the form of the main store into the user store under that ID.
bool uf_Copy(IDBResourceStore* inMain, IDBResourceStore* inUsers, int32_t inFormID, int32_t inCopyID)
{
    std::vector<uint8_t> bytes;
    // The bytes are copied unchanged, so the copy carries the same stamp as the form and counts as
    // current until the form's stamp changes.
    if (!uf_Read(inMain, kFormResourceTypeFO8Z, inFormID, bytes))
        return false;
    return inUsers->AddResData(bytes.data(), int32_t(bytes.size()), kFormResourceTypeFO8Z, inCopyID, nullptr, nullptr,
                               true) == 0;
}

VString uf_NameText(const uint8_t (&inName)[32])
{
    VString name;
    // The field holds a length byte and 31 characters, so a larger stored length is cut to stay
    // inside it.
    if (inName[0] > 0 && !MacStringToVString(inName + 1, std::min<int>(inName[0], 31), name))
        name.Clear();
    return name;
}

}   // namespace

void VUserFormHelper::NameToPascal(const VString& inName, uint8_t (&outName)[32])
{
    unsigned char bytes[256] = {0};
    // The whole name is converted first, in a buffer with room for a full Pascal string, and cut
    // to 31 bytes afterwards. A name that does not convert becomes empty.
    if (!VStringToMacPString(inName, bytes, sizeof bytes))
        bytes[0] = 0;
    std::memset(outName, 0, sizeof outName);
    outName[0] = std::min<uint8_t>(bytes[0], 31);
    std::memcpy(outName + 1, bytes + 1, outName[0]);
}

bool VUserFormHelper::DecodeUserForms(const uint8_t* inData, size_t inSize, UserForms& outList)
{
    outList.clear();
    if (inData == nullptr || inSize < 8)
        return false;
    const uint32_t first = uf_Long(inData, false);
    // The version is a small number, so a set top byte means the other byte order: 1 written by
    // such a machine reads here as 0x01000000, above 0xFFFFFF.
    const bool swap = first > 0xFFFFFF;
    if (uf_Long(inData, swap) > kUserForms_Version)
        return false;
    const uint32_t count = uf_Long(inData + 4, swap);
    // Each entry takes four bytes at least: a count beyond that is damage.
    if (count > (inSize - 8) / 4)
        return false;
    UserForms list;
    list.reserve(count);
    size_t at = 8;
    for (uint32_t i = 0; i < count; ++i) {
        // The position never passes inSize, because each advance is checked first; the unsigned
        // subtraction therefore cannot wrap.
        if (inSize - at < 4)
            return false;
        Entry entry;
        entry.id = int16_t(uf_Word(inData + at, swap));
        const uint16_t length = uf_Word(inData + at + 2, swap);
        at += 4;
        // A longer field would not fit the entry, and the entries after it
        // could not be found: the list is refused whole.
        if (length > kUserForms_NameField || inSize - at < length)
            return false;
        std::memcpy(entry.name, inData + at, length);
        // The field length counts the name's length byte, so a field of 4 holds 3 characters at
        // most, and a stored length of 9 there is cut to 3. An empty field gives an empty name.
        entry.name[0] = std::min<uint8_t>(entry.name[0], uint8_t(length > 0 ? length - 1 : 0));
        at += length;
        list.push_back(entry);
    }
    // outList is filled only once every entry has been read; a refused list leaves it empty.
    outList.swap(list);
    return true;
}

std::vector<uint8_t> VUserFormHelper::EncodeUserForms(const UserForms& inList)
{
    std::vector<uint8_t> out;
    auto put = [&out](const void* inBytes, size_t inSize) {
        const auto* b = static_cast<const uint8_t*>(inBytes);
        out.insert(out.end(), b, b + inSize);
    };
    // Numbers go out in this machine's order, which DecodeUserForms recognises from the version.
    const uint32_t head[2] = {kUserForms_Version, uint32_t(inList.size())};
    put(head, sizeof head);
    for (const Entry& e : inList) {
        const uint8_t length = std::min<uint8_t>(e.name[0], 31);
        // The length byte is counted too: a name of 3 characters has a field of 4 and an entry of
        // 8 bytes. DecodeUserForms relies on this.
        const uint16_t field = uint16_t(length + 1);
        put(&e.id, 2);
        put(&field, 2);
        put(&length, 1);
        put(e.name + 1, length);
    }
    return out;
}

int16_t VUserFormHelper::FindByName(const UserForms& inList, const VString& inName)
{
    uint8_t name[32];
    // The name is cut just as stored names are, so a name longer than 31 bytes still finds its
    // entry. Names that agree in their first 31 bytes therefore share one.
    NameToPascal(inName, name);
    for (const Entry& e : inList)
        if (CompareString8Z(e.name + 1, name + 1, e.name[0], name[0], false) == 0)
            return e.id;
    return 0;
}

int32_t VUserFormHelper::GetLayoutVersion(const uint8_t* inData, size_t inSize)
{
    if (inData == nullptr || inSize < 12)
        return 0;
    // "FORM" documents are big-endian, "MROF" ones little-endian: tags,
    // sizes and values alike.
    bool little = false;
    if (std::memcmp(inData, "MROF", 4) == 0)
        little = true;
    else if (std::memcmp(inData, "FORM", 4) != 0)
        return 0;
    auto number = [little](const uint8_t* inAt) {
        return little ? uint32_t(inAt[0]) | uint32_t(inAt[1]) << 8 | uint32_t(inAt[2]) << 16 | uint32_t(inAt[3]) << 24
                      : uint32_t(inAt[3]) | uint32_t(inAt[2]) << 8 | uint32_t(inAt[1]) << 16 | uint32_t(inAt[0]) << 24;
    };
    // Tags are read through number() as well, so one constant matches in both byte orders.
    const uint32_t vers = uint32_t(IFF_MakeID("Vers"));
    // The stored size does not count the first 8 bytes. The smaller of the two ends is used, so a
    // size larger than the data does not lead past it.
    const size_t limit = std::min<size_t>(inSize, size_t(8) + number(inData + 4));
    // The form's own chunks, after its kind.
    size_t at = 12;
    // limit is tested first, since limit - 8 would wrap for a smaller value.
    while (limit >= 8 && at <= limit - 8) {
        const uint32_t id = number(inData + at);
        const uint32_t size = number(inData + at + 4);
        at += 8;
        if (size > limit - at)
            return 0;
        // The stamp is the four bytes after the chunk's first two, hence at least 6 bytes.
        if (id == vers)
            return size >= 6 ? int32_t(number(inData + at + 2)) : 0;
        // Chunks are padded to an even length: one of 5 bytes advances by 6.
        at += size + (size & 1);
    }
    return 0;
}

int32_t VUserFormHelper::GetUserFormID(IDBResourceStore* inMain, int32_t inFormID, const VString& inName, bool inCreate)
{
    IDBResourceStore* users = inMain != nullptr ? inMain->GetUserStore() : nullptr;
    if (users == nullptr)
        return 0;
    UserForms list;
    // When creating, a missing list simply starts empty.
    if (!uf_ReadList(users, inFormID, list) && !inCreate)
        return 0;
    if (const int16_t id = FindByName(list, inName); id != 0) {
        // Two forms without a stamp both give 0 and count as equal.
        if (uf_Stamp(inMain, inFormID) == uf_Stamp(users, id))
            return id;
        if (!inCreate)
            return 0;
        // The form changed since the copy was made: it is made again.
        if (!inMain->FindID(kFormResourceTypeFO8Z, inFormID))
            return id;
        // The copy is replaced under the ID it has, so the list needs no change.
        return uf_Copy(inMain, users, inFormID, id) ? id : 0;
    }
    if (!inCreate)
        return 0;
    int16_t err = 0;
    const int32_t id = users->UniqueID32(kFormResourceTypeFO8Z, &err);
    // List entries keep the ID in 16 bits; one outside that range could not be found again.
    if (id == 0 || id > INT16_MAX || id < INT16_MIN)
        return 0;
    // With no form to copy, the ID is returned with neither a copy nor a list entry behind it.
    // CreateUserForm tells this case apart with FindID.
    if (!inMain->FindID(kFormResourceTypeFO8Z, inFormID))
        return id;
    // The copy comes before the list entry, so a failed copy leaves the stored list as it was.
    if (!uf_Copy(inMain, users, inFormID, id))
        return 0;
    Entry entry;
    entry.id = int16_t(id);
    NameToPascal(inName, entry.name);
    try {
        list.push_back(entry);
    } catch (const std::bad_alloc&) {
        (void)users->RemoveResource(kFormResourceTypeFO8Z, id);   // no list entry names it
        return 0;
    }
    return uf_StoreList(users, inFormID, list) ? id : 0;
}

bool VUserFormHelper::RemoveForm(IDBResourceStore* inMain, int32_t inFormID, const VString& inName)
{
    IDBResourceStore* users = inMain != nullptr ? inMain->GetUserStore() : nullptr;
    UserForms list;
    if (users == nullptr || !uf_ReadList(users, inFormID, list) || list.empty())
        return false;
    const int16_t id = FindByName(list, inName);
    if (id == 0)
        return false;
    (void)users->RemoveResource(kFormResourceTypeFO8Z, id);   // a copy already gone is no error
    // The list resource itself goes with its last entry, rather than staying behind empty.
    if (list.size() == 1) {
        (void)users->RemoveResource(kListType, inFormID);   // nothing is left to list
        return false;
    }
    // The ID came from this same list, so find_if always finds an entry to erase.
    list.erase(std::find_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; }));
    return uf_StoreList(users, inFormID, list);
}

int32_t VUserFormHelper::ListUserForms(IDBResourceStore* inMain, int32_t inFormID,
                                       const std::function<void(const VString&)>& inCallback)
{
    IDBResourceStore* users = inMain != nullptr ? inMain->GetUserStore() : nullptr;
    if (users == nullptr)
        return kUserForm_NoUserStore;
    const int32_t stamp = uf_Stamp(inMain, inFormID);
    UserForms list;
    if (!uf_ReadList(users, inFormID, list))
        return 0;
    // Only copies whose stamp equals the form's are reported; outdated ones stay in the store but
    // are passed over.
    for (const Entry& e : list)
        if (uf_Stamp(users, e.id) == stamp)
            inCallback(uf_NameText(e.name));
    return 0;
}

int32_t VUserFormHelper::CreateUserForm(const VCurrentForm& inForm)
{
    V8ZDatabase* database = inForm.GetDatabase();
    if (database == nullptr || database != db_GetHostDatabase())
        return kUserForm_NotHostDatabase;
    const VString& name = inForm.GetUserFormName();
    if (name.IsEmpty())
        return kUserForm_NoName;
    IDBResourceStore* main = database->GetFirstResourceStore();
    const int32_t formID = inForm.GetResourceID();
    // An outdated copy gives 0 here as well, so it does not count as existing and the next call
    // makes it again.
    if (GetUserFormID(main, formID, name, false) != 0)
        return kUserForm_Exists;
    const int32_t id = GetUserFormID(main, formID, name, true);
    IDBResourceStore* users = main != nullptr ? main->GetUserStore() : nullptr;
    if (users == nullptr)
        return kUserForm_NoUserStore;
    // An ID alone is not enough, since GetUserFormID can return one without having made a copy.
    if (id == 0 || !users->FindID(kFormResourceTypeFO8Z, id))
        return kUserForm_CopyFailed;
    int16_t err = 0;
    char** copy = users->GetRes(kFormResourceTypeFO8Z, id, &err);
    if (copy == nullptr || users->WriteResource(copy) != 0)
        return kUserForm_CopyFailed;
    return 0;
}

int32_t VUserFormHelper::DeleteUserForm(const VCurrentForm& inForm)
{
    V8ZDatabase* database = inForm.GetDatabase();
    const VString& name = inForm.GetUserFormName();
    // A null database leaves main null, for which GetUserFormID gives 0, so that case ends as an
    // unknown form.
    IDBResourceStore* main = database != nullptr ? database->GetFirstResourceStore() : nullptr;
    if (name.IsEmpty() || GetUserFormID(main, inForm.GetResourceID(), name, false) == 0)
        return kUserForm_Unknown;
    (void)RemoveForm(main, inForm.GetResourceID(), name);   // false also when the list went with its last entry
    return 0;
}

}   // namespace ovak
