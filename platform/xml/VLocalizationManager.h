// The toolbox localization manager: the localized texts of one dialect read
// from XLIFF files (through the XLIFF store, which the application's own
// manager uses too), found by resource name or form-object key, by string
// group and index, or as a named group; and the list of localization
// folders (the folders holding the localized string files, in search order).
// Thread rule: lookups from any task; loading and updating take the store's
// lock; the folder list is guarded by a lock of its own.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/core/VFolder.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VFile;
class VXliffStore;

// A string of a numbered group: the group's number and the string's index
// in it, from 1.
struct STRSharpCodes {
    int32_t fID = 0;
    int32_t fIndex = 0;
    STRSharpCodes() = default;
    STRSharpCodes(int32_t inID, int32_t inIndex) : fID(inID), fIndex(inIndex) {}
};

class VLocalizationManager : public VObject, public IRefCountable {
public:
    // For US English (1033).
    VLocalizationManager();
    // For a dialect (a Windows language code: 1036 French, 1033 US English).
    // Only files in its language, or naming none, give it texts.
    explicit VLocalizationManager(uint32_t inDialect);
    ~VLocalizationManager() override;

    uint32_t GetDialect() const { return fDialect; }

    // Adds the strings of one XLIFF file; a text already known keeps its
    // first value, so the file loaded first wins. A file of another language
    // loads with VE_OK and adds nothing. inSilent: a failure leaves nothing
    // on the task's error stack.
    [[nodiscard]] VError LoadFile(const VFile* inFile, bool inSilent);
    // Adds every ".xlf" file of a folder and remembers the folder for
    // UpdateIfNeeded.
    [[nodiscard]] VError ScanAndLoadFolder(const VFolder* inFolder, bool inSilent);
    // Reads everything again when a loaded file changed or a scanned folder
    // gained or lost a file.
    void UpdateIfNeeded();

    // A resource name, or a form-object key (table, form and object names
    // joined by "#}[{@"); names compare exactly.
    bool LocalizeStringWithKey(const VString& inKey, VString& outText) const;
    bool LocalizeStringWithSTRSharpCodes(const STRSharpCodes& inCodes, VString& outText) const;
    // The strings of a named group in file order; false when none.
    bool GetOrderedStringsOfGroup(const VString& inGroupName, std::vector<VString>& outStrings) const;

    // The first localization folder, or null when the list is empty or its
    // first entry is null. No count is added: retain it to keep it.
    VFolder* GetLocalizationFolder() const;
    // Adds a folder at the end of the list (a null entry is kept as given).
    void AppendLocalizationFolder(VFolder* inFolder);
    std::vector<VRefPtr<VFolder>> GetLocalizationFolders() const;
    void ClearLocalizationFolders();

private:
    const uint32_t fDialect;
    VRefPtr<VXliffStore> fStore;
    mutable std::mutex fMutex;
    std::vector<VRefPtr<VFolder>> fFolders;
};

}   // namespace ovak
