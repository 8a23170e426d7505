// An object library open in the application: the library database (a
// project, a packed project or a binary structure opened as a library
// base), its items (one per form: the objects of the form's page 1, named
// "category;name" or "name"), and the design objects its items depend on,
// each counted by the items that use it. Items are added from a
// pasteboard of form objects, renamed and removed; when the document goes,
// the design objects no form of the library uses any more are deleted.
// Thread rule: the task of the user interface (the Design process).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "platform/graphics/VPictureData.h"
#include "platform/core/VRefPtr.h"

class LayoutObject;
class V8ZDialog;

namespace ovak {

class V8ZDatabase;
class V8ZDatabase_Library;
class VDB8ZTableProxy;
class VFile;
class VScrap;
class VObjectLibDoc;

namespace objlib_detail {
class FormDocument;
}

// The kinds of design objects an item may depend on.
inline constexpr uint32_t kObjLibRes_StyleSheet = FourCC("StlN");
inline constexpr uint32_t kObjLibRes_StringList = FourCC("STR#");
inline constexpr uint32_t kObjLibRes_HelpTip = FourCC("HE8Z");
inline constexpr uint32_t kObjLibRes_Method = FourCC("CC8Z");
inline constexpr uint32_t kObjLibRes_ChoiceList = FourCC("List");
inline constexpr uint32_t kObjLibRes_Picture = FourCC("PICT");
inline constexpr uint32_t kObjLibRes_Filter = FourCC("ST8Z");

// One design object of the library database and the number of listed items
// that use it. An entry whose count is 0 when it goes deletes its design
// object, unless the document found it still used (SetStillUsed).
class VObjectLibResourceEntry : public VObject, public IRefCountable {
public:
    VObjectLibResourceEntry(V8ZDatabase* inDatabase, uint32_t inKind, int32_t inID, const VString* inName);
    ~VObjectLibResourceEntry() override;

    uint32_t GetKind() const { return fKind; }
    int32_t GetID() const { return fID; }
    int32_t GetUseCount() const { return fUseCount; }
    const VString& GetName() const { return fName; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }
    void Retain1() { ++fUseCount; }
    void Release1()
    {
        if (fUseCount > 0)
            --fUseCount;
    }
    // The same dependency: database, kind and id equal, names equal
    // ignoring case and diacritics.
    bool Matches(const V8ZDatabase* inDatabase, uint32_t inKind, int32_t inID, const VString* inName) const;
    // The closing scan found a form that still uses it: nothing is deleted.
    void SetStillUsed(bool inUsed) { fStillUsed = inUsed; }
    // The library database goes before its entries: they delete nothing.
    void ForgetDatabase() { fDatabase = nullptr; }
    // Deletes the design object when its count is 0 and it is not still
    // used; true when something was deleted.
    bool _RemoveUnusedResource();

private:
    uint32_t fKind;
    int32_t fID;
    int32_t fUseCount = 1;
    VString fName;
    V8ZDatabase* fDatabase;
    bool fStillUsed = false;
};

// One item of a library: a form of the library database.
class VObjectLibItem : public VObject, public IRefCountable {
public:
    VObjectLibItem(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inFormID, const VString& inFormName,
                   bool inHasScript);

    const VString& GetDisplayName() const { return fDisplayName; }
    const VString& GetCategory() const { return fCategory; }
    const VString& GetRawName() const { return fRawName; }
    const VString& GetFullName() const { return fFullName; }
    const VString& GetTip() const { return fTip; }
    int32_t GetFormID() const { return fFormID; }
    VDB8ZTableProxy* GetTable() const { return fTable; }
    bool HasScript() const { return fHasScript; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }

    // The translation of ":xliff:" + key in the library's strings; without
    // one, the key itself with inKeepKey, else empty. True when out is not
    // empty.
    bool _LocalizeString(const VString& inKey, VString& outText, bool inKeepKey) const;

    // The item's thumbnail at that size: its preview picture
    // ("Images/Previews/<raw name>.png" of the library), else a preview of
    // its form's page 1; built again only when dirty. outValid is true.
    VRefPtr<VPictureData> GetThumbnail(int32_t inWidth, int32_t inHeight, bool& outValid);
    VPictureData* GetCachedThumbnail() const { return fThumbnail.Get(); }
    bool IsThumbnailDirty() const { return fThumbnailDirty; }
    void SetThumbnailDirty() { fThumbnailDirty = true; }
    // Renamed by the window: the display name changes, the thumbnail is
    // built again.
    void SetDisplayName(const VString& inName)
    {
        fDisplayName = inName;
        fThumbnailDirty = true;
    }
    // Copies the item's objects to the pasteboard; false when its form
    // does not read or holds no object.
    bool CopyToScrap(VScrap& ioScrap) const;

    // The item's form, read (page 1 current); null when it does not read.
    std::unique_ptr<objlib_detail::FormDocument> OpenForm() const;

private:
    V8ZDatabase* fDatabase;
    VRefPtr<VPictureData> fThumbnail;
    VString fDisplayName, fCategory, fRawName, fFullName, fTip;
    int32_t fFormID;
    VDB8ZTableProxy* fTable;
    bool fThumbnailDirty = true;
    bool fHasScript;
};

class VObjectLibDoc : public VObject, public IRefCountable {
public:
    VObjectLibDoc(const VFile* inFile, bool inReadOnly);
    ~VObjectLibDoc() override;

    // Reads the library when it is not read yet, then brings its window to
    // the front or shows it. False when the library database does not open.
    bool ShowWindow();
    // The library read without a window (what ShowWindow does first).
    [[nodiscard]] bool Read();

    const VString& GetPath() const { return fPath; }
    bool IsModifiable() const { return fModifiable; }
    bool IsStandard() const { return fStandard; }
    bool IsReadOnlyRequest() const { return fReadOnly; }
    V8ZDatabase_Library* GetDatabase() const { return fDatabase.Get(); }
    const std::vector<VRefPtr<VObjectLibItem>>& GetItems() const { return fItems; }
    const std::vector<VString>& GetCategories() const { return fCategories; }
    const std::vector<VRefPtr<VObjectLibResourceEntry>>& GetResourceEntries() const { return fEntries; }
    // The window showing the library (held by the window itself while it
    // shows); null until it is first shown and once it closed.
    V8ZDialog* GetWindow() const { return fWindow; }
    void SetWindow(V8ZDialog* inWindow) { fWindow = inWindow; }
    // What shows a read library in its window (the chooser window installs
    // it); true when shown. Without one, a read library counts as shown.
    using WindowPresenter = bool (*)(VObjectLibDoc* ioDocument);
    static void SetWindowPresenter(WindowPresenter inPresenter) { sPresenter = inPresenter; }

    // A new item made from the pasteboard's form objects; false when the
    // library may not change, the pasteboard holds no form objects for it,
    // or the form cannot be made (nothing is then left in the library).
    bool AddEntry(VScrap* inScrap, VRefPtr<VObjectLibItem>* outItem);
    bool RemoveEntry(const VObjectLibItem& inItem);
    bool RenameEntry(const VObjectLibItem& inItem, const VString& inNewName);

    // ---- Dependencies
    VObjectLibResourceEntry* _FindResEntry(V8ZDatabase* inDatabase, uint32_t inKind, int32_t inID,
                                           const VString* inName) const;
    void _AddResEntry(V8ZDatabase* inDatabase, uint32_t inKind, int32_t inID, const VString* inName);
    static bool _LibraryHasScript(::LayoutObject* inFirst);
    void _ScanDependencies(V8ZDatabase* inDatabase, ::LayoutObject* inFirst);
    void _RemoveEntryDependencies(const VObjectLibItem& inItem);
    void _RemoveObjectDependencies(V8ZDatabase* inDatabase, ::LayoutObject* inFirst);

    // Before the document goes: every form of the library is read again and
    // the entries whose design objects a form still uses are kept.
    void _MarkStillUsedEntries();

private:
    [[nodiscard]] bool _OpenLibrary();
    void _ParseLibrary();
    void _AddEntryToList(objlib_detail::FormDocument& inDocument, const VString& inName, VDB8ZTableProxy* inTable,
                         int32_t inFormID, VRefPtr<VObjectLibItem>* outItem);
    void _RemoveResEntryFromList(int32_t inFormID);
    bool _AddProjectEntry(VScrap& inScrap, VRefPtr<VObjectLibItem>* outItem);
    bool _AddBinaryEntry(VScrap& inScrap, VRefPtr<VObjectLibItem>* outItem);
    void _AddCategory(const VString& inCategory);

    static inline WindowPresenter sPresenter = nullptr;
    V8ZDialog* fWindow = nullptr;
    std::vector<VRefPtr<VObjectLibItem>> fItems;
    std::vector<VRefPtr<VObjectLibResourceEntry>> fEntries;
    bool fModifiable;
    bool fReadOnly;
    bool fStandard;
    VRefPtr<V8ZDatabase_Library> fDatabase;
    VString fPath;
    std::vector<VString> fCategories;
};

}   // namespace ovak
