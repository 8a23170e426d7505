// User forms: the copies of a binary form that end users may change in the
// running application. Each copy is a "FO8Z" resource of the store of
// users' data (the main store's user store); the copies of a form are
// listed in a "FO8U" resource of that store whose ID is the form's own
// "FO8Z" ID. A copy counts only while its user-edit stamp ("Vers") equals
// its form's: a form given a new stamp leaves its older copies out of
// lists and lookups until they are made again.
// "FO8U" stored form, in the writing machine's byte order: version (32
// bits, 1), count (32 bits), then per entry the copy's "FO8Z" ID (16
// bits), the length L of the name field (16 bits, the name's length + 1)
// and L bytes: the name as a Pascal string of the Mac character set, at
// most 31 characters. A first value above 0xFFFFFF means the other order.
// Thread rule: called by the process running the user form commands; the
// stores lock their own data.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/VString.h"

class VCurrentForm;

namespace ovak {

class IDBResourceStore;

// Result codes of the user form operations.
enum : int32_t {
    kUserForm_NotHostDatabase = -9750,
    kUserForm_CopyFailed = -9752,
    kUserForm_NoName = -9755,
    kUserForm_NoUserStore = -9756,
    kUserForm_Unknown = -9757,
    kUserForm_Exists = -9758,
};

class VUserFormHelper {
public:
    // One entry of a list: the copy's "FO8Z" ID and its name as a Pascal
    // string (length byte, then at most 31 characters).
    struct Entry {
        int16_t id = 0;
        uint8_t name[32] = {0};
    };
    using UserForms = std::vector<Entry>;

    static constexpr uint32_t kListType = 0x464F3855;   // "FO8U"

    // The list of the stored bytes; false when the bytes are no list: a
    // version above 1, a count larger than the data, an entry whose name
    // field is longer than 32 bytes or runs past the data.
    [[nodiscard]] static bool DecodeUserForms(const uint8_t* inData, size_t inSize, UserForms& outList);
    // The stored bytes of a list, in this machine's order.
    static std::vector<uint8_t> EncodeUserForms(const UserForms& inList);
    // The ID of the entry of that name (the current collation's equality),
    // 0 for none. A name given as text is cut to 31 characters first.
    static int16_t FindByName(const UserForms& inList, const VString& inName);
    // A name as the list keeps it: a Pascal string of at most 31
    // characters of the Mac character set.
    static void NameToPascal(const VString& inName, uint8_t (&outName)[32]);

    // The user-edit stamp of a stored form ("Vers"), 0 when it has none
    // or the bytes are no stored form.
    static int32_t GetLayoutVersion(const uint8_t* inData, size_t inSize);

    // The ID of the valid user form of that name of the form inFormID of
    // the main store, or 0. With inCreate, one that is missing is made
    // from the form, and one whose stamp differs is made again.
    static int32_t GetUserFormID(IDBResourceStore* inMain, int32_t inFormID, const VString& inName, bool inCreate);
    // Deletes a user form: its copy, and its entry (the list itself when it
    // was the only one). True when a shorter list was stored.
    static bool RemoveForm(IDBResourceStore* inMain, int32_t inFormID, const VString& inName);
    // Calls inCallback with the name of each valid user form of the form,
    // in the list's order; 0, or kUserForm_NoUserStore.
    static int32_t ListUserForms(IDBResourceStore* inMain, int32_t inFormID,
                                 const std::function<void(const VString&)>& inCallback);

    // The operations of the language: the form designated (its database,
    // its "FO8Z" ID) and the user form's name it carries. A result code.
    static int32_t CreateUserForm(const VCurrentForm& inForm);
    static int32_t DeleteUserForm(const VCurrentForm& inForm);
};

}   // namespace ovak
