// The help tips of a database: named texts that form objects and list box
// headers and footers show as their help message, through a tip reference
// (VTipRef) by name, by number or to a localized string. The plain manager
// holds no tips (the built-in dialogs' database); a project keeps its tips
// in its tips file, one JSON object whose properties are the tips (name:
// text), numbered when the file is read (VTipsManager_json). Each database
// has its manager, registered when its design is read. A binary database
// keeps its tips in its resource store (VTipsManager_resource).
// Thread rule: registered and dropped under the registry's lock; a manager
// is read and edited by the task that holds the tips lock (the design
// editors) or read by any task between edits.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

class VDBLanguageContext;

namespace ovak {

class CPseudoResContainer;
class V8ZDatabase;
class VModalDelegate;
class VWindow;
class V8ZUserLock;
class VTipRef;

class VTipsManager : public VObject, public IRefCountable {
public:
    explicit VTipsManager(V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}

    // The manager registered for the database (retained), or null.
    static VTipsManager* RetainManager(const V8ZDatabase* inDatabase);
    // Registers the database's manager (retained); null drops it.
    static void SetManager(const V8ZDatabase* inDatabase, VTipsManager* inManager);

    V8ZDatabase* GetDatabase() const { return fDatabase; }
    // Counts the creations, renamings and removals and every save and
    // reload of a tips file (1 when made).
    int32_t GetChangeCount() const { return fChangeCount; }

    // The tips by number; the plain manager has none. Edits take the
    // caller's design lock (unused by the file kind) and answer whether
    // they were made; CreateOldTip gives the tip's number (-1: none).
    virtual int32_t GetOldTipsCount(bool inReload) { return 0; }
    virtual bool SetOldTipName(int32_t inNumber, const VString& inName, V8ZUserLock* inLock) { return false; }
    virtual bool SetOldTipText(int32_t inNumber, const VString& inText, V8ZUserLock* inLock) { return false; }
    virtual int32_t CreateOldTip(const VString& inName, const VString& inText, V8ZUserLock* inLock) { return -1; }
    virtual bool RemoveOldTip(int32_t inNumber, V8ZUserLock* inLock) { return false; }
    // Checks the stored tips (with inRepair, mends them); each problem is
    // listed as (name, number). The plain manager and a project's have
    // nothing to check: true.
    virtual bool SanityCheck(bool inRepair, std::vector<std::pair<VString, int32_t>>& outProblems)
    {
        outProblems.clear();
        return true;
    }
    // Whether the tips cannot be edited now, and making them editable.
    virtual bool IsLocked() const { return false; }
    virtual bool Unlock(const VWindow& inWindow, bool inFlag) { return false; }
    // The text and the name of a tip by number (outputs emptied when none).
    virtual bool DoGetOldTipText(int32_t inNumber, VString& outText, bool inFlag) const { return false; }
    virtual bool DoGetOldTipName(int32_t inNumber, VString& outName) const
    {
        outName.Clear();
        return false;
    }
    // A tip by name: no manager keeps texts by name, so a reference by name
    // shows its name.
    virtual bool DoGetTipText(const VString& inName, VString& outText) const { return false; }
    // Every tip's name and number, in the manager's order.
    virtual void DoGetOldTipsList(std::vector<VString>& outNames, std::vector<int32_t>& outNumbers) const
    {
        outNames.clear();
        outNumbers.clear();
    }

    // The name a reference shows: its name (by name), ":list,index" for a
    // localized string, the tip's name (by number); false when empty.
    bool GetRawName(const VTipRef& inTip, VString& outName) const;
    // The help text of a reference: a name starting with ":" localized by
    // the database's localization manager, else the name itself; for any
    // other reference the tip's text of its number (or the ":" name of a
    // localized string), then localized in the language context. False
    // when the text is empty.
    bool GetHelpText(const VTipRef& inTip, VString& outText, VDBLanguageContext* inContext) const;

protected:
    void _Changed() { ++fChangeCount; }

private:
    V8ZDatabase* fDatabase;   // not owned
    int32_t fChangeCount = 1;
};

// The tips of a project, from its tips file ("tips.json" in its sources
// unless its settings name another file). Tips are numbered 1, 2, ... in the
// file's order when it is first read; a name keeps its number across
// reloads while the application runs. Each edit saves the file.
class VTipsManager_json : public VTipsManager {
public:
    // Reads the tips file of the database's project.
    explicit VTipsManager_json(V8ZDatabase* inDatabase);
    ~VTipsManager_json() override;

    // Reads the tips file again: a missing or unreadable file, or one that
    // is not a JSON object, leaves the tips as they were (an empty object
    // the first time).
    void Reload();
    // Writes the tips into the tips file; false when there is no file to
    // write, the write failed, or the file was changed by someone else
    // since it was read and the developer chose to reload it (the change
    // stays in memory for the next save).
    bool Save();

    int32_t GetOldTipsCount(bool inReload) override { return int32_t(fNames.size()); }
    bool SetOldTipName(int32_t inNumber, const VString& inName, V8ZUserLock* inLock) override;
    bool SetOldTipText(int32_t inNumber, const VString& inText, V8ZUserLock* inLock) override;
    int32_t CreateOldTip(const VString& inName, const VString& inText, V8ZUserLock* inLock) override;
    bool RemoveOldTip(int32_t inNumber, V8ZUserLock* inLock) override;
    // Locked when the file cannot be written: it exists and is read-only,
    // or it does not exist and the project cannot be written.
    bool IsLocked() const override;
    // Gives the owner of an existing read-only file the right to write it;
    // true when it can be written afterwards.
    bool Unlock(const VWindow& inWindow, bool inFlag) override;
    bool DoGetOldTipText(int32_t inNumber, VString& outText, bool inFlag) const override;
    bool DoGetOldTipName(int32_t inNumber, VString& outName) const override;
    // In ascending order of number.
    void DoGetOldTipsList(std::vector<VString>& outNames, std::vector<int32_t>& outNumbers) const override;

private:
    VJSONObject* _Tips() const { return fContent.GetObject(); }

    VJSONValue fContent;                       // an object after the first reload
    std::map<int32_t, VString> fNames;         // by number
    std::map<std::string, int32_t> fNumbers;   // by UTF-8 name
    int32_t fLastNumber = 0;
    VModalDelegate* fPrompt;   // owned: the reload prompt of the tips file
};

// The tips of a binary database, in its resource store: the index, 'LiHe'
// number 0, holds one 18-byte record per tip in list order (a name length
// byte 0 to 15, 15 name bytes in the legacy character set, the 16-bit tip
// number), and each tip's text is its 'HE8Z' resource of the tip's number
// (a length byte and up to 255 bytes in the legacy set; a resource of no
// bytes is an empty text). Names are cut to 15 bytes, texts to 255, and
// compared byte for byte. Edits take the tips design lock.
class VTipsManager_resource : public VTipsManager {
public:
    static constexpr uint32_t kIndexType = 0x4C694865;   // 'LiHe'
    static constexpr uint32_t kTextType = 0x4845385A;    // 'HE8Z'
    static constexpr size_t kRecordSize = 18;

    // Reads the index of the database's first resource store.
    explicit VTipsManager_resource(V8ZDatabase* inDatabase);

    int32_t GetOldTipsCount(bool inReload) override;
    bool SetOldTipName(int32_t inNumber, const VString& inName, V8ZUserLock* inLock) override;
    bool SetOldTipText(int32_t inNumber, const VString& inText, V8ZUserLock* inLock) override;
    // A tip of that name gets the new text and keeps its number; else a new
    // tip is made. Its number, or 0 when nothing was made.
    int32_t CreateOldTip(const VString& inName, const VString& inText, V8ZUserLock* inLock) override;
    bool RemoveOldTip(int32_t inNumber, V8ZUserLock* inLock) override;
    bool DoGetOldTipText(int32_t inNumber, VString& outText, bool inFlag) const override;
    bool DoGetOldTipName(int32_t inNumber, VString& outName) const override;
    void DoGetOldTipsList(std::vector<VString>& outNames, std::vector<int32_t>& outNumbers) const override;

    // The number of the first tip of that name (cut to 15 bytes), 0 if none.
    int32_t GetOldTipID(const VString& inName) const;
    // Checks the index (with inRepair, mends it: a missing index is made
    // empty, a record whose number came before is removed). Each problem is
    // listed as (name, number). True when no number appears twice.
    bool SanityCheck(bool inRepair, std::vector<std::pair<VString, int32_t>>& outProblems) override;

private:
    CPseudoResContainer* _Store() const;
    // Reads the index again; false when there is none.
    bool _FetchIndex() const;
    bool _WriteIndex();
    // The tips lock (the caller's when it covers the tips), the index read
    // again; null when refused.
    V8ZUserLock* _BeginEdition(V8ZUserLock* inLock);
    // The offset of the first record of that number, or npos.
    size_t _Find(int32_t inNumber) const;
    bool _SetText(int32_t inNumber, const VString& inText);

    mutable std::vector<uint8_t> fIndex;
    mutable bool fHasIndex = false;
};

}   // namespace ovak
