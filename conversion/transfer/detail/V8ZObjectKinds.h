// The kinds of transfer objects: project, form and trigger methods with
// the table map that renumbers their field references in the target;
// forms with their stored document and form method; tables with their
// engine definition and trigger; choice lists, entry filters, display
// formats, help tips and style sheets. Each writes its payload on copy and
// saves it into a target under its action type.
// Thread rule: as V8ZObject.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "conversion/transfer/detail/V8ZObject.h"
#include "designlists/VTipRef.h"

class LayoutObject;
class V8ZTokens;

namespace ovak {

class VEnumManager;

// The members a kind of transfer object defines for itself: reading its
// payload in the source, writing it into a target, finding and naming
// itself there, and checking a payload it is given.
#define OVAK_TRANSFER_KIND_MEMBERS                                                                                     \
    bool LoadData(VMoverPayload& outPayload) override;                                                                 \
    bool SaveData(V8ZDatabase* inTarget, bool inWithDependencies, bool inFromSameDatabase) override;                   \
    bool AlreadyExists(V8ZDatabase* inTarget) override;                                                                \
    bool GetUniqueName(VString& outName, V8ZDatabase* inTarget) override;                                              \
    bool CheckPayload() const override;

// A kind made from its database and number, with those members, a save
// that can be taken back and the question that names the kind.
#define OVAK_TRANSFER_KIND(Class, Question)                                                                            \
    Class(V8ZDatabase* inDatabase, int32_t inID);                                                                      \
    OVAK_TRANSFER_KIND_MEMBERS                                                                                         \
    bool UndoSave() override;                                                                                          \
    bool Question() const override { return true; }

// A method's tokenized code, its comment and the names of the tables and
// fields it refers to, so that the references designate the target's
// tables and fields of the same names after the paste.
class VAbstract8ZMethod : public V8ZObject {
public:
    using TableMap = std::map<std::pair<int32_t, int32_t>, VString>;

    VAbstract8ZMethod(V8ZDatabase* inDatabase, int32_t inID, const VString& inKind);

    bool LoadData(VMoverPayload& outPayload) override;
    bool SaveData(V8ZDatabase* inTarget, bool inWithDependencies, bool inFromSameDatabase) override;
    bool AlreadyExists(V8ZDatabase*) override { return false; }
    bool GetUniqueName(VString&, V8ZDatabase*) override { return false; }
    bool CheckPayload() const override;
    bool UndoSave() override;
    bool CanDisplayDependencies() const override { return true; }
    bool CheckDependencies() const override;
    void BuildDependenciesList() override;
    virtual bool LoadTableMap();
    // The target number of a source table that the transfer created or
    // stood in for (its references follow it whatever its name).
    void SetTableNumberInTarget(int32_t inSourceTable, int32_t inTargetTable)
    {
        fTablesInTarget[inSourceTable] = inTargetTable;
    }

    const TableMap& GetTableMap() const { return fTableMap; }
    [[nodiscard]] bool SaveTableMapToStream(VStream& ioStream) const;
    [[nodiscard]] bool RestoreTableMapFromStream(VStream& ioStream);
    // Rewrites the table and field references of the method written into
    // the target to the target's tables and fields of the same names.
    bool SaveDependenciesData(V8ZDatabase* inTarget);

protected:
    // The payload's parts, as read and checked by _ReadPayload.
    struct Parts {
        bool fHasRecord = false;
        uint8_t fRecord[76] = {};
        std::vector<uint8_t> fCode;
        size_t fCommentAt = 0;   // offset of the comment stream
    };
    bool _ReadPayload(Parts& outParts) const;
    // The method's own name, for the kinds that keep it in the target.
    bool _OwnName(VString& outName) const
    {
        outName = fName;
        return !outName.IsEmpty();
    }
    void _SaveTableDependencies(V8ZDatabase* inTarget);
    // Points the field references of the tokens at the target's tables and
    // fields of the names the table map gives; true when any changed.
    bool _Renumber(V8ZTokens& ioTokens, V8ZDatabase* inTarget) const;

    TableMap fTableMap;
    std::map<int32_t, int32_t> fTablesInTarget;
    V8ZDatabase* fWrittenInto = nullptr;   // where the last save created the method
};

class V8ZProjectMethod : public VAbstract8ZMethod {
public:
    V8ZProjectMethod(V8ZDatabase* inDatabase, int32_t inID);
    bool AlreadyExists(V8ZDatabase* inTarget) override;
    bool GetUniqueName(VString& outName, V8ZDatabase* inTarget) override;
    bool IsProjectMethod() const override { return true; }
    bool CanBeUsedByGroupManager() const override { return true; }
};

// A form method or an object method: created under a new number.
class V8ZMethod : public VAbstract8ZMethod {
public:
    V8ZMethod(V8ZDatabase* inDatabase, int32_t inID)
        : VAbstract8ZMethod(inDatabase, inID, VString(DBMOVER_SCRAP_KIND_METHOD))
    {}
    bool GetUniqueName(VString& outName, V8ZDatabase*) override { return _OwnName(outName); }
    bool IsScript() const override { return true; }
    bool IsFormMethod() const override { return true; }
};

// A table's trigger: it travels as its table's dependency and is written
// by the table's save, into the trigger of the table created.
class V8ZTrigger : public VAbstract8ZMethod {
public:
    V8ZTrigger(V8ZDatabase* inDatabase, int32_t inID)
        : VAbstract8ZMethod(inDatabase, inID, VString(DBMOVER_SCRAP_KIND_TRIGGER))
    {}
    bool GetUniqueName(VString& outName, V8ZDatabase*) override { return _OwnName(outName); }
    bool SaveData(V8ZDatabase* inTarget, bool inWithDependencies, bool inFromSameDatabase) override;
    bool UndoSave() override;
    bool IsTrigger() const override { return true; }
    // Writes the code as the trigger of the target's table inTable.
    bool SaveAsTriggerOf(V8ZDatabase* inTarget, int16_t inTable);
};

// A table of the structure: its engine definition as a bag in the payload,
// and its trigger as a dependency. Pasted, a new table is created under a
// unique name with a fresh UUID, moved in the structure editor, with
// long-integer fields in place of subtables.
class V8ZTable : public V8ZObject {
public:
    OVAK_TRANSFER_KIND(V8ZTable, IsTable)
    void ToValueBag(VValueBag& ioBag) override;
    void FromValueBag(const VValueBag& inBag) override;
    bool CanDisplayDependencies() const override { return true; }
    bool CheckDependencies() const override { return fTriggerID != 0; }
    void BuildDependenciesList() override;
    bool CanBeUsedByGroupManager() const override { return true; }

private:
    int32_t fTriggerID = 0;
};

// A choice list: its tree as a bag in the payload.
class V8ZList : public V8ZObject {
public:
    OVAK_TRANSFER_KIND(V8ZList, IsList)
    bool CanDisplayDependencies() const override { return true; }
};

// A menu bar: the bar and the menus its items open, as the menu list packs
// them, in the payload. Pasted, it is imported under a unique name (or
// replaces, or stands in for, the target's bar of that name).
class V8ZMBar : public V8ZObject {
public:
    OVAK_TRANSFER_KIND(V8ZMBar, IsMenuBar)
    bool CanDisplayDependencies() const override { return true; }
};

// A form of a binary database: its list record, its stored document and
// its comment. Pasted, it goes into the target table of the same name (a
// project form when the target has none) under a unique name.
class V8ZForm : public V8ZObject {
public:
    OVAK_TRANSFER_KIND(V8ZForm, IsLayout)
    void ToValueBag(VValueBag& ioBag) override;
    void FromValueBag(const VValueBag& inBag) override;
    bool CanDisplayDependencies() const override { return true; }
    bool CheckDependencies() const override;
    void BuildDependenciesList() override;
    bool CanBeUsedByGroupManager() const override { return true; }
    int32_t GetTableNumber() const { return fTable; }

private:
    struct Parts;
    bool _ReadPayload(Parts& outParts) const;

    int32_t fTable = 0;
    int32_t fMethodID = 0;
    int32_t fMenuBar = 0;
    int32_t fWrittenTable = 0;
    int32_t fWrittenMethod = 0;                      // the form method the save created, 0 none
    std::vector<V8ZObject*> fWrittenObjectMethods;   // the object methods and filters it saved
};

// An entry filter: its name and text as a bag in the payload. A display
// format is a filter of its own kind, kept by the same manager.
class V8ZFilter : public V8ZObject {
public:
    V8ZFilter(const VString& inKind, V8ZDatabase* inDatabase, int32_t inID);
    OVAK_TRANSFER_KIND_MEMBERS
    bool UndoSave() override;
    bool IsFilter() const override { return true; }
};

class V8ZFormat : public V8ZFilter {
public:
    V8ZFormat(V8ZDatabase* inDatabase, int32_t inID)
        : V8ZFilter(VString(DBMOVER_SCRAP_KIND_TOOLBOX_FORMAT), inDatabase, inID)
    {}
    bool IsFormat() const override { return true; }
};

// A style sheet: its bag form in the payload. Replacing updates the
// target's sheet of that name in place.
class V8ZStyleSheet : public V8ZObject {
public:
    OVAK_TRANSFER_KIND(V8ZStyleSheet, IsStyleSheet)

private:
    bool fUpdated = false;   // the save updated a sheet of the target: no undo
};

// A picture of the picture library: the picture in its stream form in the
// payload. (Pictures of the Resources folder do not travel.)
class V8ZPict : public V8ZObject {
public:
    OVAK_TRANSFER_KIND(V8ZPict, IsPicture)
};

// A folder of the Explorer (a group of the group manager): its number and
// name in the payload, and the tables, forms, project methods and folders
// it holds as its dependencies, which the paste files into the target's
// folder of that number when the target has one of that name (no folder
// is created in the target: the others go to the top level).
class V8ZFolder : public V8ZObject {
public:
    V8ZFolder(V8ZDatabase* inDatabase, int32_t inID);
    OVAK_TRANSFER_KIND_MEMBERS
    bool CanDisplayDependencies() const override { return true; }
    bool CheckDependencies() const override;
    void BuildDependenciesList() override;
    bool IsFolder() const override { return true; }
    bool CanBeUsedByGroupManager() const override { return true; }
};

// Files a saved table, form, project method or folder into the target's
// folder that its parent folder names, when the target has a folder of
// that number and name.
void mover_FileInParentFolder(V8ZDatabase* inTarget, V8ZObject& inSaved);

// A field of a table, named "[Table]Field": it travels with the form
// objects that show it, and the target's field of those names stands in
// for it (nothing is written). Without a field of that name, the target
// table's field of the same number does, or its last field.
class V8ZField : public V8ZObject {
public:
    V8ZField(V8ZDatabase* inDatabase, int32_t inTable, int32_t inField);
    void ToValueBag(VValueBag& ioBag) override;
    void FromValueBag(const VValueBag& inBag) override;
    bool LoadData(VMoverPayload&) override { return false; }
    bool SaveData(V8ZDatabase* inTarget, bool inWithDependencies, bool inFromSameDatabase) override;
    bool AlreadyExists(V8ZDatabase* inTarget) override;
    bool GetUniqueName(VString& outName, V8ZDatabase*) override
    {
        outName = fName;
        return !outName.IsEmpty();
    }
    bool IsField() const override { return true; }
    int32_t GetTableNumber() const { return fTable; }
    int32_t GetSourceTable() const { return fSourceTable; }

private:
    int32_t fTable = 0;
    int32_t fSourceTable = 0;
};

// A picture file of the database's Resources folder, named by its path
// inside that folder: the file's bytes in the payload. The path is
// normalised, and a file outside the Resources folder (through "..", a
// full path or a link) is neither read in the source nor written in the
// target.
class V8ZPictureFile : public V8ZObject {
public:
    V8ZPictureFile(V8ZDatabase* inDatabase, const VString& inPath);
    OVAK_TRANSFER_KIND_MEMBERS
    bool UndoSave() override;
    bool IsPicture() const override { return true; }

    // The normalised form of a path inside a Resources folder ("/" between
    // its parts; ":" accepted as the legacy separator); false for a path
    // that is empty, full, or climbs out with "..".
    static bool NormalisePath(const VString& inPath, std::string& outRelative);
    // The file of that path in the database's Resources folder (created
    // when inCreateFolder); false when the path or a link on the way
    // leaves the folder.
    static bool ResolvePath(V8ZDatabase* inDatabase, const VString& inPath, bool inCreateFolder, std::string& outFile);

private:
    std::string fWrittenFile;   // the file the last save created
};

// A help tip: its name and text as a bag in the payload.
class V8ZTip : public V8ZObject {
public:
    OVAK_TRANSFER_KIND(V8ZTip, IsTip)
    // The tip a form object's reference designates (kept, retained): named
    // after the reference's raw name, its first ":xliff:" made "X_", then
    // its first ":" "L_" and its first "," "_" (the tip's name of its
    // number when it has none); its text is the reference's help text.
    V8ZTip(V8ZDatabase* inDatabase, VTipRef* inTip);

private:
    VRefPtr<VTipRef> fTipRef;
};

// The names of a database's design objects of the kinds that can stand in
// for pasted ones, for the transfer dialog (each list as the database
// gives it; duplicates possible).
struct VMoverTargetNames {
    std::vector<VString> fLists, fStyleSheets, fFilters, fPictures, fPictureFiles, fTips, fMenuBars, fTables;
};
void mover_CollectTargetNames(V8ZDatabase* inDatabase, VMoverTargetNames& outNames);

// Form objects copied in a form editor: the design objects they use
// (filters, display formats, tips, choice lists, library pictures, style
// sheets of inDatabase) appended once each to ioList; and, after those
// were saved in a target (or stood in for by its own), the pasted chain
// pointed at their numbers and names there.
void mover_CollectLayoutDependencies(const std::vector<::LayoutObject*>& inObjects, V8ZDatabase* inDatabase,
                                     V8ZObjectList& ioList);
void mover_RewriteLayoutReferences(::LayoutObject* inFirst, const std::vector<V8ZObject*>& inSaved);

// The choice list manager of a database (retained), or null.
VEnumManager* mover_RetainListManager(V8ZDatabase* inDatabase);

// The kinds are declared: their macros are of no use to the files that
// include them.
#undef OVAK_TRANSFER_KIND
#undef OVAK_TRANSFER_KIND_MEMBERS

}   // namespace ovak
