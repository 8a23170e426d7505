// The design lists of a database that forms read: choice lists
// (VEnumManager), help tips (VTipRef, its own header), style sheets (VStyleSheetManager),
// menu bars (VMenuList) and menu trees (VTreeMenuManager). Each database
// has its own lists, registered when the database's design is read; a
// database without them has none (the lookups then find nothing).
// Thread rule: lists are registered and dropped under a lock and read by
// any task; a list is changed only by the task that registers it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VValueBag.h"
#include "designlists/VTipRef.h"
#include "designlists/stylesheets/VStyleSheet.h"
#include "designlists/VTreeMenu.h"
#include "platform/core/VRefPtr.h"
#include "values/VTree.h"

namespace ovak {

class V8ZDatabase;
class V8ZUserLock;
class VFont;
class VGraphicContext;
class VFile;
class VModalDelegate;
class VWindow;
class CPseudoResContainer;

// One entry of a choice list directory: a number and a name.
class VEnumInfo : public VObject, public IRefCountable {
public:
    VEnumInfo(int inNumber, const VString& inName) : fNumber(inNumber), fName(inName) {}
    int GetNumber() const { return fNumber; }
    const VString& GetName() const { return fName; }
    void GetName(VString& outName) const { outName = fName; }
    // "ID" and "Name".
    void SaveToBag(VValueBag& ioBag) const;
    // An entry when the bag has both keys, else null.
    static VEnumInfo* _CreateFromBag(const VValueBag* inBag);

private:
    int fNumber;
    VString fName;
};

// The choice lists of a database: a directory of numbered, named lists
// (names found without regard to case or accents),
// and a change stamp that each save, rename and delete increases (readers
// keep a copy to know when what they show is stale). Changes are made
// under the design lock of the choice lists: the caller's lock when it
// covers them, else one asked for (waiting while another user holds it)
// and given back at the end; without it nothing changes. A database
// without a user-lock manager needs no lock.
// The plain manager keeps its lists in memory only (a database with
// neither project nor resource store, and tests); a project's manager is
// VEnumManager_json, a binary database's VEnumManager_resource.
// Thread rule: one task at a time changes a manager; the registry below
// is locked.
class VEnumManager : public VObject, public IRefCountable {
public:
    explicit VEnumManager(V8ZDatabase* inDatabase = nullptr) : fDatabase(inDatabase) {}

    // The manager registered for the database (retained), or null.
    static VEnumManager* RetainManager(V8ZDatabase* inDatabase);
    static void SetManager(V8ZDatabase* inDatabase, VEnumManager* inManager);

    V8ZDatabase* GetDatabase() const { return fDatabase; }
    int32_t GetStamp() const { return fStamp; }

    // The directory, walked in ascending number order.
    size_t GetCount() const { return fDirectory.size(); }
    // The entry of that number (retained), or null.
    VEnumInfo* Find(int inNumber) const;
    // Clears the name, then gives the name of that number; false when none.
    bool FindByID(int inNumber, VString& outName) const;
    // The lowest-numbered list of that name (names compare exactly); the
    // number is 0 when there is none.
    bool FindByName(const VString& inName, int* outNumber) const;
    // Appends every number in ascending order.
    void GetIDs(std::vector<int>& ioNumbers) const;
    // The numbers and names in number order.
    std::vector<std::pair<int, VString>> GetLists() const;
    // Sets the entry of its number (replacing one with the same number).
    void _AddToMap(VEnumInfo* inInfo);

    // Reads the store again; the plain manager has nothing to read.
    virtual bool Reload() { return true; }
    virtual bool Save() { return true; }
    // True when a list was deleted.
    virtual bool Delete(int inNumber, V8ZUserLock* inLock);
    // Stores the list under the name (a new name makes a new list) and
    // gives its number (-1 when nothing was stored). 0 or an error number.
    virtual int32_t SaveByName(const VTree* inList, const VString& inName, V8ZUserLock* inLock, int* outNumber);
    // Stores the list as the content of an existing list. 0 or an error
    // number (0 also when the number does not exist).
    virtual int32_t SaveByID(const VTree* inList, int inNumber, V8ZUserLock* inLock);
    virtual bool Rename(int inNumber, const VString& inName, V8ZUserLock* inLock);
    // The design lock for an interactive edit, telling the user who holds
    // it when another does; null when it could not be had.
    virtual V8ZUserLock* Lock(const VWindow& inWindow, V8ZUserLock* inLock);
    // A new list (the caller's count) with the list's content, or null.
    virtual VTree* CreateVTreeFromEnum(int inNumber) const;
    // Whether the store cannot be written, and making it writable.
    virtual bool IsLocked() const { return false; }
    virtual bool Unlock(const VWindow& inWindow, bool inFlag) { return false; }
    // For the verification of a resource store (nothing elsewhere).
    virtual void Repair_AddEntry(int inNumber) {}
    virtual bool Repair_SaveEnum() { return true; }

    // Shows the list of that number for data entry to pick from (and, when
    // the list is editable by the user, to edit and save); true when a
    // value was chosen, with its text and item reference (-1 once edited).
    // Defined with the internal dialogs it shows (forms).
    bool DisplayEnumContent(const VWindow& inWindow, int inNumber, VString& outText, int32_t& outItemRef);

    // A list of the plain manager, kept in memory (a copy).
    void SetList(int inNumber, const VString& inName, const VTree& inList);
    // A list known by its number and name whose content cannot be read.
    void SetEntry(int inNumber, const VString& inName);

protected:
    // The design lock for a change: true with the lock to hold (null when
    // the database has no lock manager), false when refused.
    bool _BeginChange(V8ZUserLock* inLock, VRefPtr<V8ZUserLock>& outHeld) const;
    void _Touch() { ++fStamp; }
    void _Forget(int inNumber) { fDirectory.erase(inNumber); }
    bool _Has(int inNumber) const { return fDirectory.count(inNumber) != 0; }
    void _Clear() { fDirectory.clear(); }
    // 1, or the largest number plus 1.
    int _NextNumber() const { return fDirectory.empty() ? 1 : fDirectory.rbegin()->first + 1; }

private:
    V8ZDatabase* fDatabase;   // not owned; null for a manager of legacy data
    std::map<int, VRefPtr<VEnumInfo>> fDirectory;
    std::map<int, VRefPtr<VTree>> fContents;   // the plain manager's lists
    int32_t fStamp = 0;
};

// The choice lists of a project, in its lists file ("lists.json" in its
// sources unless the settings give "listsFile"): one JSON object whose
// properties are the lists (name: list). Numbers are not stored: they are
// given at each load in the file's order, a name keeping the number it had
// at the previous load and a new name taking the counter plus one (the
// counter never goes back while the manager lives). Values that are not
// lists stay in the file untouched and are not numbered. Each change saves
// the whole file; a file changed by someone else since it was read is
// offered for reload instead of being overwritten.
class VEnumManager_json : public VEnumManager {
public:
    // Reads the lists file given (null: the project's). A manager read
    // before gives its names' numbers and its counter to the new one.
    explicit VEnumManager_json(V8ZDatabase* inDatabase, const VFile* inFile = nullptr,
                               const VEnumManager_json* inPrevious = nullptr);
    ~VEnumManager_json() override;

    // False when the file does not parse or is not an object (the lists
    // are then empty; the content is an empty object).
    bool Reload() override;
    bool Save() override;
    bool Delete(int inNumber, V8ZUserLock* inLock) override;
    // Answers 0; the number is -1 when the store is locked or the lock
    // refused.
    int32_t SaveByName(const VTree* inList, const VString& inName, V8ZUserLock* inLock, int* outNumber) override;
    int32_t SaveByID(const VTree* inList, int inNumber, V8ZUserLock* inLock) override;
    // False for a name another list has (it would take that list's place).
    bool Rename(int inNumber, const VString& inName, V8ZUserLock* inLock) override;
    // An empty list for a number whose property is absent.
    VTree* CreateVTreeFromEnum(int inNumber) const override;
    // The file cannot be written (it exists and is read-only, or it does
    // not exist and the project cannot be written, or there is no file).
    bool IsLocked() const override;
    // Gives the owner of an existing read-only file the right to write it;
    // true when it can be written afterwards.
    bool Unlock(const VWindow& inWindow, bool inFlag) override;

    const VJSONValue& GetContent() const { return fContent; }

private:
    VFile* _RetainFile() const;

    VFile* fFile = nullptr;   // retained; null: asked of the project each time
    VJSONValue fContent;
    std::map<std::string, int> fNameNumbers;   // by UTF-8 name, from the last load
    int fCounter = 0;
    VModalDelegate* fPrompt;   // owned
};

// The choice lists of a binary database, in its resource store: the
// directory is 'LE8Z' number 0, a value bag holding one "Enum" element per
// list ("ID", "Name") in number order; each list is its 'List' resource of
// its number: the tag "TREE", the version 1 and the byte count n (32-bit
// big-endian each), then n bytes of the list's value bag. A list stored
// without the tag is in the legacy item-record form. Lists are read from
// the store when asked for.
class VEnumManager_resource : public VEnumManager {
public:
    static constexpr uint32_t kDirectoryType = 0x4C45385A;   // 'LE8Z'
    static constexpr uint32_t kListType = 0x4C697374;        // 'List'
    static constexpr size_t kLegacyRecordSize = 34;
    static constexpr size_t kLegacyHeaderSize = 6;

    // The lists of the database's first resource store (none stored, or no
    // store: no lists); null when the directory cannot be read.
    static VEnumManager_resource* Create(V8ZDatabase* inDatabase);
    // A manager without database filled from a legacy directory handle (a
    // 16-bit count, then from offset 6 one 34-byte record per list: a
    // length byte, up to 31 name bytes in the legacy character set, the
    // 16-bit number at offset 32; native byte order). Only the records the
    // handle holds are read; null without a handle.
    static VEnumManager_resource* CreateFromOldData(char** inHandle);
    // The stored form of a list, and the list of a stored form (null when
    // it is not one: another version, a count past the end).
    static std::vector<uint8_t> MakeListResource(const VTree& inList);
    static VTree* CreateListFromResource(const void* inData, size_t inSize, V8ZDatabase* inDatabase);
    // The directory bag.
    void SaveToBag(VValueBag& ioBag) const;

    bool Reload() override;
    bool Save() override { return _WriteDirectory() == 0; }
    bool Delete(int inNumber, V8ZUserLock* inLock) override;
    int32_t SaveByName(const VTree* inList, const VString& inName, V8ZUserLock* inLock, int* outNumber) override;
    int32_t SaveByID(const VTree* inList, int inNumber, V8ZUserLock* inLock) override;
    bool Rename(int inNumber, const VString& inName, V8ZUserLock* inLock) override;
    VTree* CreateVTreeFromEnum(int inNumber) const override;
    // A 'List' resource the directory lacks gets the entry
    // "__recovered_<number>" (in memory); the verification saves the
    // directory once afterwards.
    void Repair_AddEntry(int inNumber) override;
    bool Repair_SaveEnum() override { return Save(); }

private:
    explicit VEnumManager_resource(V8ZDatabase* inDatabase) : VEnumManager(inDatabase) {}
    CPseudoResContainer* _Store() const;
    bool _Load();
    int32_t _WriteDirectory();
};

// The numbers of a database's choice lists in ascending order, taken when
// made: later changes of the directory do not reach it.
class VEnumIterator : public VObject {
public:
    explicit VEnumIterator(V8ZDatabase* inDatabase);
    bool IsValid() const { return fAt < fNumbers.size(); }
    int GetNumber() const { return IsValid() ? fNumbers[fAt] : 0; }
    void Next() { ++fAt; }
    size_t GetCount() const { return fNumbers.size(); }

private:
    std::vector<int> fNumbers;
    size_t fAt = 0;
};

// The style sheets of a database by ID (for drawing) and by name (for
// editing, kept in name order with names compared without case; two may
// share a name). The manager turns a style sheet ID into a font and a line
// height; unknown IDs fall back to the standard font in 12 points.
class VStyleSheetManager : public VObject, public IRefCountable {
public:
    static VStyleSheetManager* RetainManager(V8ZDatabase* inDatabase);
    static void SetManager(V8ZDatabase* inDatabase, VStyleSheetManager* inManager);

    // Registers the sheet under the ID (null takes the ID's sheet out).
    void SetStyleSheet(int inID, VStyleSheet* inSheet);
    // Not retained: valid while the manager holds the sheet. Null when none.
    VStyleSheet* GetStyleSheetById(int inID) const;
    // The first sheet of that name in name order, or null.
    VStyleSheet* GetStyleSheetByName(const VString& inName) const;
    bool FindStyleId(int32_t inID) const { return fSheets.count(inID) != 0; }
    // Every style sheet by id, in the order of the ids.
    const std::map<int, VRefPtr<VStyleSheet>>& GetStyleSheets() const { return fSheets; }
    void GetOrderedStyleSheets(std::vector<VRefPtr<VStyleSheet>>& outSheets) const { outSheets = fByName; }
    // The names in name order, each once.
    void GetOrderedStyleNames(std::vector<VString>& outNames) const;

    // The font of a sheet for this platform: true for a sheet of that ID;
    // otherwise (and always for -1) the standard font's name, 12, 0.
    bool GetStyleInfo(int32_t inID, VString& outFontName, int16_t* outSize, int16_t* outFace) const;
    // The sheet's font (its face combined with inExtraFace) at its size
    // times inScale (0: unscaled) at 72 dpi, retained; null without a name.
    VFont* RetainVFont(int32_t inID, uint32_t inExtraFace, double inScale) const;
    // Sets the sheet's font into the context, scaled by the printer scale
    // when the context prints.
    void SetupStyle(VGraphicContext& ioContext, int32_t inID, uint32_t inExtraFace) const;
    // The line height of the sheet's unscaled font, 12 without a font.
    int16_t GetStyleSheetHeight(int32_t inID, VGraphicContext* inContext) const;

    // The design lock of the style sheets for this user (asking the user
    // when another holds it); null when it could not be had.
    V8ZUserLock* Lock(V8ZUserLock* inExisting) const;

    // The manager bag: one "stylesheet" element per sheet in ID order.
    void LoadFromBag(const VValueBag& inBag);
    void SaveToBag(VValueBag& ioBag) const;

    // The database whose sheets these are (null: none said).
    virtual V8ZDatabase* GetDatabase() const { return nullptr; }
    // Reads the sheets again from where they are kept; false when nothing
    // was read.
    virtual bool Reload() { return false; }
    // Gives a missing ID a default sheet; false where sheets are not kept.
    virtual bool RepairMissingStyleSheet(int32_t inID) { return false; }

    // Converts the byte order of a legacy style sheet resource ('Stlx',
    // 'Styl': a 16-bit count and entry size, then entries of 376 bytes
    // with a block count, or of 238 bytes in older data): the header, and
    // each entry's ID and block count. Bytes whose size fits neither entry
    // layout are left as they are, and no entry is walked past inSize.
    static bool SwapStyleSheets(bool inToNative, int32_t inSize, void* ioData);

    // A sheet in place of the one of its ID (false for null), and the
    // first sheet of an ID taken out of the name order.
    bool _RegisterStyleSheet(VStyleSheet* inSheet);
    void _RemoveFromMapByName(int32_t inID);

protected:
    void _ClearStyleSheets()
    {
        fSheets.clear();
        fByName.clear();
    }
    // 1 for an empty manager, else the largest ID plus 1.
    int32_t _NextID() const { return fSheets.empty() ? 1 : fSheets.rbegin()->first + 1; }

private:
    std::map<int, VRefPtr<VStyleSheet>> fSheets;
    std::vector<VRefPtr<VStyleSheet>> fByName;
};

// The style sheets of a binary database, in its resource store: 'StlN'
// number 128 holding the manager bag. A built-in dialog database reads
// them, without writing, from its resource chain; older structures held
// them in the legacy 'Stlx' form, read once and converted.
class VStyleSheetManager_resource : public VStyleSheetManager {
public:
    static constexpr uint32_t kResourceType = 0x53746C4E;   // 'StlN'
    static constexpr uint32_t kLegacyResourceType = 0x53746C78;   // 'Stlx'
    static constexpr int32_t kResourceID = 128;

    explicit VStyleSheetManager_resource(V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}
    V8ZDatabase* GetDatabase() const override { return fDatabase; }

    // Reads the sheets of the store. A store without the resource gets an
    // empty one; when no sheet was read, the default sheet (ID 0,
    // "default", the default font and size) is made and saved (a store
    // that cannot be written keeps it in memory only). True.
    bool InitFromPseudoResource();
    // A built-in dialog database: 'StlN' of the base rounded down to a
    // multiple of 3000 in its resource chain, else the legacy 'Stlx' of
    // that number. Nothing is made or written. False when neither is found.
    bool InitFromResource(int16_t inBase);
    // Reads a legacy 'Stlx' handle (native byte order): its entries as
    // 376-byte entries, only the whole ones the handle holds; an ID met
    // again gets the largest ID plus 1 (written back into the handle).
    // Null: the default sheet. The handle's entry size becomes 376.
    bool InitFromOldHandle(char** ioHandle);
    bool Reload() override;
    bool SaveToPseudoResource();

    bool CreateDefaultStyleSheet();
    // Each saves the store; a new sheet takes 1 or the largest ID plus 1.
    bool AddStyleSheet(const VStyleSheet_mutable& inDescription, int32_t* outNewID);
    bool UpdateStyleSheet(int32_t inID, const VStyleSheet_mutable& inDescription);
    bool RenameStyleSheet(int32_t inID, const VString& inName);
    // These two leave the saving to the caller.
    void DeleteOneStyleSheet(int32_t inID);
    VStyleSheet* CreateAndRetainNewStyleSheet(const VString& inName);
    // A default sheet named "Missing_" and the ID, saved.
    bool RepairMissingStyleSheet(int32_t inID) override;

private:
    V8ZDatabase* fDatabase;   // not owned
};

// The style sheet manager of a project: no sheets (a project's forms name
// their styles in their own style files), nothing to reload.
class VStyleSheetManager_void : public VStyleSheetManager {
public:
    explicit VStyleSheetManager_void(V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}
    V8ZDatabase* GetDatabase() const override { return fDatabase; }
    bool Reload() override { return false; }

private:
    V8ZDatabase* fDatabase;   // not owned
};

// The menu bars of a database by name: each gives the reference of its menu.
// The list also stores single menus and bars into a binary database's
// store, writes a project's menus file, and packs and imports one bar with
// the menus it opens (what the menu editor and the transfer of a bar from
// one database to another ask). Changes to the store are made only while
// the list is not locked: a binary database's list is unlocked while its
// reader holds the menus design lock (LoadMenuList), a project's while its
// menus file can be written.
class VMenuList;

// The numbers in use for the menu bars and menus of one database, shared by
// every menu list of that database, so that numbers drawn through any of
// them are unique for the database.
class VIdMenuManger : public VObject, public IRefCountable {
public:
    // The keeper of the database (retained): the one the database's lists
    // hold, else a new one. Without a database, a keeper of its own.
    static VIdMenuManger* RetainFor(V8ZDatabase* inDatabase);
    // Gives a list's hold back (nulls ioKeeper); the database's keeper goes
    // with the last list holding it.
    static void ReleaseFor(V8ZDatabase* inDatabase, VRefPtr<VIdMenuManger>& ioKeeper);
    VIdMenuManger(const VIdMenuManger&) = delete;
    VIdMenuManger& operator=(const VIdMenuManger&) = delete;

    // Takes the numbers in use, once (again when forced): in a project the
    // own numbers of the list's bars and the numbers of its menus; in a
    // binary database those of the bars of the stored bar list and of every
    // stored menu.
    void Notify_Load(const VMenuList& inList, bool inForce);
    // The first number from inStart that is not in use, which stays taken
    // from then on.
    static int32_t _GetFreeId(std::vector<int32_t>& ioNumbers, int32_t inStart);
    std::vector<int32_t>& MenuBarNumbers() { return fBarNumbers; }
    std::vector<int32_t>& MenuNumbers() { return fMenuNumbers; }

private:
    explicit VIdMenuManger(V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}

    V8ZDatabase* fDatabase;   // not owned
    bool fLoaded = false;
    std::vector<int32_t> fBarNumbers, fMenuNumbers;
};

class VMenuList : public VObject, public IRefCountable {
public:
    explicit VMenuList(V8ZDatabase* inDatabase = nullptr);
    VMenuList(const VMenuList&) = delete;
    VMenuList& operator=(const VMenuList&) = delete;
    ~VMenuList() override;
    static VMenuList* RetainMenuList(V8ZDatabase* inDatabase);
    static void SetMenuList(V8ZDatabase* inDatabase, VMenuList* inList);

    V8ZDatabase* GetDatabase() const { return fDatabase; }
    void SetMenuBar(const VString& inName, const VString& inReference);
    // A stored menu (one the bars' items open), kept under its reference.
    void AddMenu(const VString& inReference)
    {
        if (!HasMenu(inReference))
            fMenus.push_back(inReference);
    }
    bool HasMenu(const VString& inReference) const;
    // The menu reference of a menu bar by name, empty when none.
    VString FindMenuBar(const VString& inName) const;
    // The menu references of every bar and stored menu.
    std::vector<VString> GetMenuReferences() const;
    // The bars' references in bar order.
    std::vector<VString> GetMenuBarReferences() const;
    // The bars' names in bar order.
    std::vector<VString> GetMenuBarNames() const;
    // The stored menus' references (the bars' left out).
    const std::vector<VString>& GetStoredMenuReferences() const { return fMenus; }
    // The menu reference of the bar whose menu has that ID, empty when none.
    VString GetTreeMenuRefFrom8ZID(int inID) const;
    // The menu reference of the stored menu of that number, empty when none.
    VString GetTreeMenuRefFromDistantID(int inID) const;
    // The menu reference of the bar of that resource number, empty when none.
    VString GetTreeMenuRefFromResourceID(int inID) const;
    // Lists a menu or a bar (a bar under its name), or takes a bar out.
    void RegisterMenu(const VString& inReference) { AddMenu(inReference); }
    void RegisterMenuBar(const VString& inName, const VString& inReference) { SetMenuBar(inName, inReference); }
    void UnRegisterMenuBar(const VString& inReference);

    // In a project: the menus file cannot be written (it exists and is
    // read-only, or it does not exist and the project cannot be written).
    // In a binary database: the list was read without the menus lock.
    bool IsLocked() const;
    void SetLocked(bool inLocked) { fLocked = inLocked; }
    // In a project, gives the owner of an existing read-only menus file
    // the right to write it (what the developer asks by the editor's read
    // only sign); true when the file can be written afterwards.
    bool Unlock();

    // A new number for a menu (from 32000) or a menu bar (from 1), above
    // none of the numbers in use; each number drawn stays taken.
    int32_t GetNewMenuId();
    int32_t GetNewMenuBarId();

    // The stored menus and bars of a binary database, one at a time. Each
    // does nothing while the list is locked or when no menu is kept under
    // the reference. Without a store, adding and deleting only register
    // and unregister.
    // A menu: its 'MEN8' resource, numbered by its menu number.
    void AddMenuResource(const VString& inReference);
    void WriteMenuResource(const VString& inReference);
    void DeleteMenuResource(const VString& inReference);
    // A bar: its 'BA8Z' resource (named with the bar's name) and its number
    // in the bar list; number 0 stands for the bar's resource number.
    void AddMenuBarResource(const VString& inReference, int32_t inNumber);
    void WriteMenuBarResource(const VString& inReference);
    void DeleteMenuBarResource(const VString& inReference);

    // The reload prompt of a project's menus file (made at the first ask):
    // it carries the file's stamp as last read or written.
    VModalDelegate* GetReloadPrompt();
    // Writes the project's menus file: {"bars": [...], "menus": [...]} in
    // the given orders. False when the database has no project, when the
    // file changed on disk since it was read or written and the developer
    // chose to reload it, or when it could not be written.
    bool SaveToJSON(const std::vector<VRefPtr<VTreeMenu>>& inBars, const std::vector<VRefPtr<VTreeMenu>>& inMenus);

    // Packs the bar kept under the reference for the transfer to another
    // database: a "MenuBar" element with the bar's bag, then a "Menu"
    // element for each item whose linked menu is found, in item order
    // (only the menus the bar opens directly).
    void SaveToBag(const VString& inReference, VValueBag& ioBag) const;
    // Stores a packed bar and its menus in this binary database under new
    // numbers (the items are pointed at their menus' new numbers), the bar
    // appended to the bar list; the new bar's number goes to outNumber.
    // Only a locked list imports, under the menus lock (the caller's lock
    // when it holds it). The list shows the bar after a reload. False when
    // nothing was stored.
    bool ImportMenuBar(const VValueBag& inBag, int32_t* outNumber, V8ZUserLock* inLock);

private:
    void _AddMenuResource(const VTreeMenu& inMenu);
    int32_t _AddMenuBarResource(const VTreeMenu& inBar, int32_t inNumber);

    V8ZDatabase* fDatabase;   // not owned
    std::vector<std::pair<VString, VString>> fBars;
    std::vector<VString> fMenus;
    bool fLocked = true;
    VRefPtr<VIdMenuManger> fNumbers;     // shared by the database's lists
    VModalDelegate* fPrompt = nullptr;   // owned
};

// Reads a database's menu bars and menus into a new list (as
// ReloadMenuBars does) for their editor. Unless inReadOnly, the menus
// design lock is taken first and given to the caller (null when it could
// not be had); a binary database whose bar list is in the older layout is
// then emptied of its stored bars and menus. Mode 1 of the reload reads
// without the lock, mode 2 with it, any other as the current list is.
V8ZUserLock* LoadMenuList(V8ZDatabase* inDatabase, bool inReadOnly);
V8ZUserLock* ReloadMenuList(V8ZDatabase* inDatabase, int32_t inMode);
// Whether a binary database's bar list is in the older layout (a missing
// list is not).
bool IsOldMenuBarList(V8ZDatabase* inDatabase);

// The design lists of a project, read from its files when the database
// opens: the choice lists file (one object, each property a list in the
// JSON form of VTree, numbered 1, 2, ... in the file's order) and the
// menus file (each menu bar of its "bars" array by its "name" and "id").
// A missing or unreadable file, or an entry of the wrong kind, gives no
// list; the lists read before stay. Either file may be null.
void LoadProjectDesignLists(V8ZDatabase* inDatabase, const VFile* inListsFile, const VFile* inMenusFile);
// The design managers every database gets when it opens: its help tips (a
// project's tips file, VTipsManager_json; the plain manager, with no tips,
// for any other) and, for a project, its style sheet manager
// (VStyleSheetManager_void). They replace those registered before.
void InitDesignManagers(V8ZDatabase* inDatabase);
// Saves a list as the database's choice list of that name, under the
// design lock (making the database's manager when it has none). False when
// nothing was saved: a lists file that cannot be written, a lock refused,
// a store write that failed.
bool SaveChoiceList(V8ZDatabase* inDatabase, const VString& inName, const VTree& inList);

// Reads a database's choice lists (its project's lists file, or a binary
// database's store) or its style sheets (a binary database's store) again,
// and registers the new manager in place of the old one, so that a reader
// holding the old one keeps it whole: what a notice of changed lists from
// the server asks. False when there is nothing to read them from, or the
// store's directory does not read (the old lists stay).
bool ReloadChoiceLists(V8ZDatabase* inDatabase);
bool ReloadStyleSheets(V8ZDatabase* inDatabase);
// A database's menu bars, read again from its project's menus file or its
// store; false when it has neither.
bool ReloadMenuBars(V8ZDatabase* inDatabase);

// The menu bars of a binary database, in its resource store: the bar list
// 'LIBA' (its first resource: a 32-bit count N, then N 32-bit bar numbers,
// in bar order) and one 'BA8Z' resource per bar, numbered by the list,
// named with the bar's name and holding the bar's value bag (its
// "CustomData" element may name its picture, "8Z_menu_bar_picture"). Each
// bar becomes the database's menu bar of that number. A list in the older
// layout (under 3 bytes, or whose size does not match its count) gives no
// bar; a listed bar whose resource is missing or holds no bag is an
// unnamed bar. Each bar's items are read from its bag. The menus ('MEN8',
// a menu's value bag each, numbered by the bag or else by the resource)
// are kept too, and an item linking to a menu by number opens it as its
// submenu; a link that would make a menu its own submenu, directly or
// not, opens nothing. Without the bar list, neither bars nor menus are
// read.
constexpr uint32_t kMenuBarListType = 0x4C494241;   // 'LIBA'
constexpr uint32_t kMenuBarType = 0x4241385A;       // 'BA8Z'
constexpr uint32_t kMenuType = 0x4D454E38;          // 'MEN8'
// False when the database has no store.
bool LoadResourceMenuBars(V8ZDatabase* inDatabase);
// The bar numbers of a stored bar list, false when it is in the older
// layout.
bool ReadMenuBarList(const void* inData, size_t inSize, std::vector<int32_t>& outNumbers);

// One warning line in the application's log about a design list or menu
// (inName names it, empty for none): damaged stored lists, cyclic links.
void DesignLists_LogWarning(const std::string& inText, const VString& inName);
// Makes the list readers tell of each damaged list they read with such a
// line (called once at start-up).
void InstallDamagedListLog();

// Drops the design lists and managers of a database that closes.
void DropDesignLists(V8ZDatabase* inDatabase);

// The design lists of a database opened beside the host (a component or a
// library database): a project's choice lists and filters from its files
// (not its menu bars: only the host's menus run), then the design managers
// above. Installed as the library's design hooks with DropDesignLists by
// InstallLibraryDesignHooks, at start-up.
void InitDesignListsBesideHost(V8ZDatabase* inDatabase);
void InstallLibraryDesignHooks();
// Gives each built-in dialogs' base, as it opens, a style sheet manager
// read from its resources ('StlN' 0; none there: no sheets, so every
// lookup answers the standard font in 12 points), dropped as it closes.
void InstallDialogDesignHooks();

}  // namespace ovak
