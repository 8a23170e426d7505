// The form editor's undo records of JSON forms.
// VJSONUndo_JSONProp: the values of a property's keys in an object's JSON,
// recorded when made; run, it first makes its reverse record (the object's
// CreateUndoCommand of the same id), then writes the recorded values back
// (an absent key is removed again) and lets the object reload
// (ApplyUndoCommand). A record its object marks swappable runs in place
// on the undo stack where it can: the values swap with those in the JSON
// and the record is its own reverse.
// VJSONUndo_CreateWidgetCmd: an object added to the document; run, it
// takes the object out again, into a deletion record that redoes it.
// VJSONUndo_File: a file of the form's folder as it was before a change
// (whether it existed, and its bytes); run, the bytes are written back, or
// the file made since is deleted (a method file through the method
// repository), and the record of the state it replaced is given back.
// VJSONUndo_ExternalDependency: the same for a file pasted objects brought.
// VJSONUndo_ObjZOrder, _EntryOrder, _NamedSelectionManager: the z-order,
// entry order or groups of one page as they were; run, they put them back.
// VJSONUndo_ChangePageCmd: the page the user was on; run, it goes back.
// VJSONUndo_InsertPageCmd, _DeletePageCmd: a page inserted or deleted; run,
// it is deleted or inserted again (empty: its objects come back with their
// own records).
// VJSONUndo_DeleteWidgetCmd: an object taken out of its page, kept by the
// record (with the text of its method file when that was deleted too);
// run, the object goes back to the end of its page and the file is
// written again.
// VJSONUndo_ChangeBounds: rectangles of objects; run, they are set back.
// VJSONUndo_NameObjectCmd: an object's name; run, the object is renamed
// back (its method file with it). VJSONUndo_RenameForm: the same for the
// form in its form list.
// Thread rule: the task of the form editor.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formeditor/LayoutObject.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/shared/detail/VUndoLayout.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"

namespace ovak {

class VJsonLayoutObject;
class VJSONLayoutDocument;
class VJSONFormPropsAccessor;
class VJSONLayoutProp;

class VJSONUndo_JSONProp : public VUndoCmd {
public:
    // A record of id over one slot (none: add slots with AddProperty).
    VJSONUndo_JSONProp(VJsonLayoutObject* inObject, ::LayoutObject::ObjectProperty inID, VJSONLayoutProp* inSlot,
                       bool inWriteBack);
    VJSONUndo_JSONProp(VJsonLayoutObject* inObject, ::LayoutObject::ObjectProperty inID, bool inWriteBack);
    // A record of a property of the form itself (no object): the keys of
    // the form's root object, applied through the document.
    VJSONUndo_JSONProp(VJSONLayoutDocument* inDocument, ::LayoutObject::ObjectProperty inID, bool inWriteBack);
    ~VJSONUndo_JSONProp() override;

    // Records the slot's key and a deep copy of what the object's JSON
    // holds under it now (undefined when absent); a key already recorded
    // keeps its first value.
    void AddProperty(const VJSONLayoutProp& inSlot);
    // The same for a slot whose key is none of those recorded already (the
    // caller knows: the geometry's six keys), without looking among them.
    void AddDistinctProperty(const VJSONLayoutProp& inSlot);
    // The same for slots of keys different from one another and from those
    // recorded (the geometry's six keys), the object's JSON looked up once.
    void AddDistinctProperties(std::span<const VJSONLayoutProp* const> inSlots);
    // Room for inCount keys, for a record that knows how many it takes.
    void Reserve(size_t inCount) { fEntries.Reserve(inCount); }
    ::LayoutObject::ObjectProperty GetID() const { return fID; }
    VJsonLayoutObject* GetObject() const { return fObject; }
    VJSONLayoutDocument* GetFormDocument() const { return fFormDocument; }
    size_t CountProperties() const { return fEntries.size(); }
    const VString& GetNthKey(size_t inIndex) const { return *fEntries[inIndex].fKey; }
    const VJSONValue& GetNthValue(size_t inIndex) const { return fEntries[inIndex].fValue; }

    VUndoCmd* Run() override;
    // For a record marked swappable: where every key holds a plain value
    // (or is absent) now as when recorded, the recorded values go back
    // and the record keeps the values they replace, as the reverse record
    // would; false (nothing undone: Run does it) otherwise.
    bool RunInPlace() override;
    // The record is complete and its object would record the same keys
    // for its id again (the reverse of a run is then this record with the
    // values swapped); with inBoundsFirst the object's bounds are written
    // to its keys before each swap, as a new record of geometry does. A
    // key added later takes the mark away.
    void MarkSwappable(bool inBoundsFirst)
    {
        fSwappable = true;
        fBoundsFirst = inBoundsFirst;
    }
    bool IsSwappable() const { return fSwappable; }

    // While the record's run lets the object reload: the value the record
    // has just put under the slot's key (undefined: the key is absent),
    // when every recorded value lies in the JSON as recorded; null
    // otherwise (the slot reads its key).
    // inPlace: the entry looked at first (the caller reloads the slots in
    // the order they were recorded).
    const VJSONValue* GetWrittenValue(const VJSONLayoutProp& inSlot, size_t inPlace = 0) const;
    // The slot reloaded, from the written value when there is one.
    void ReloadSlot(VJSONLayoutProp& ioSlot, VJSONFormPropsAccessor& ioAccessor, size_t inPlace = 0) const;

private:
    VJSONFormPropsAccessor* Accessor() const;

    VJsonLayoutObject* fObject;
    VJSONLayoutDocument* fFormDocument = nullptr;
    ::LayoutObject::ObjectProperty fID;
    bool fWriteBack;
    // Each key with its value when recorded and its place in the object
    // then (-1 absent): a key put back takes that place again, so that the
    // object keeps its order. The key is the slot's own: slots name their
    // keys by the form key constants, which outlive every record, so a
    // record keeps no copy of a name.
    struct Entry {
        const VString* fKey = nullptr;
        VJSONValue fValue;
        int32_t fPosition = -1;
    };
    // The entries in their order: the first ones inside the record, so
    // that the record of a property change (a geometry record keeps six
    // keys) takes no block of its own for them; any more in a vector.
    class Entries {
    public:
        static constexpr size_t kInline = 6;
        size_t size() const { return fCount; }
        Entry& operator[](size_t inIndex) { return inIndex < kInline ? fInline[inIndex] : fMore[inIndex - kInline]; }
        const Entry& operator[](size_t inIndex) const
        {
            return inIndex < kInline ? fInline[inIndex] : fMore[inIndex - kInline];
        }
        void Reserve(size_t inCount)
        {
            if (inCount > kInline)
                fMore.reserve(inCount - kInline);
        }
        // A new last entry of no value, which the caller fills.
        Entry& PushBack()
        {
            Entry& entry = fCount < kInline ? fInline[fCount] : fMore.emplace_back();
            ++fCount;
            return entry;
        }
        void PushBack(Entry&& inEntry)
        {
            if (fCount < kInline)
                fInline[fCount] = std::move(inEntry);
            else
                fMore.push_back(std::move(inEntry));
            ++fCount;
        }

    private:
        Entry fInline[kInline];
        size_t fCount = 0;
        std::vector<Entry> fMore;
    };
    Entries fEntries;
    // How many keys a plain JSON had when the last key was recorded (-1
    // none recorded so).
    VIndex fRecordedCount = -1;
    // Set during the reload that follows a run that wrote every value in
    // place (or found its key absent as recorded).
    bool fValuesInJSON = false;
    // See MarkSwappable.
    bool fSwappable = false;
    bool fBoundsFirst = false;

    // The value of a plain object's key where it lies (null when absent),
    // found at the place inNow (the reverse record's entry of the same key,
    // or null) gives when the key is still there.
    static VJSONValue* FindPlainValue(VJSONObject& ioJSON, const Entry& inEntry, const Entry* inNow);
};

class VJSONUndo_CreateWidgetCmd : public VUndoCmd {
public:
    VJSONUndo_CreateWidgetCmd(VJSONLayoutDocument* inDocument, VJsonLayoutObject* inObject);
    VUndoCmd* Run() override;

private:
    VJSONLayoutDocument* fDocument;
    VJsonLayoutObject* fObject;
};

class VJSONUndo_File : public VUndoCmd {
public:
    // inPath relative to the form's folder. A path that is absolute or
    // leaves the folder once normalised is refused with a file error on the
    // task's error stack (IsRefused): such a record changes nothing.
    VJSONUndo_File(VJSONLayoutDocument* inDocument, const VString& inPath);
    VUndoCmd* Run() override;

    bool IsRefused() const { return fRefused; }
    bool Existed() const { return fExisted; }
    const VString& GetPath() const { return fPath; }

protected:
    VJSONLayoutDocument* GetDocument() const { return fDocument; }
    // The record that runs back what this one does, of the same class.
    virtual VJSONUndo_File* NewReverse() const { return new VJSONUndo_File(fDocument, fPath); }
    // A method file that did not exist goes through the method repository
    // (its editor closed); other files are plain files.
    virtual bool IsMethodFileRecord() const { return true; }

private:
    VJSONLayoutDocument* fDocument;
    VString fPath;
    VFilePath fFile;
    bool fRefused = false;
    bool fExisted = false;
    std::string fContent;
};

// A file that pasted objects brought with them (a picture, a style sheet):
// undoing the paste deletes it when the paste made it, or writes back the
// bytes it had; redoing writes the pasted copy again. Always a plain file,
// whatever its extension.
class VJSONUndo_ExternalDependency : public VJSONUndo_File {
public:
    using VJSONUndo_File::VJSONUndo_File;

protected:
    VJSONUndo_File* NewReverse() const override { return new VJSONUndo_ExternalDependency(GetDocument(), GetPath()); }
    bool IsMethodFileRecord() const override { return false; }
};

class VJSONUndo_ObjZOrder : public VUndoCmd {
public:
    // The current page's order.
    explicit VJSONUndo_ObjZOrder(VJSONLayoutDocument* inDocument);
    VUndoCmd* Run() override;

private:
    VJSONLayoutDocument* fDocument;
    int fPage;
    std::vector<::LayoutObject*> fOrder;
};

class VJSONUndo_EntryOrder : public VUndoCmd {
public:
    explicit VJSONUndo_EntryOrder(VJSONLayoutDocument* inDocument);
    VUndoCmd* Run() override;

private:
    VJSONLayoutDocument* fDocument;
    int fPage;
    VJSONLayoutEntryOrder fOrder;
};

class VJSONUndo_NamedSelectionManager : public VUndoCmd {
public:
    explicit VJSONUndo_NamedSelectionManager(VJSONLayoutDocument* inDocument);
    VUndoCmd* Run() override;

private:
    // Groups are shared with the manager: their members are kept apart.
    struct Kept {
        VLayoutNamedSelectionMgr::Group fGroup;
        std::vector<VJsonLayoutObject*> fMembers;
        ::LayoutObject* fMaster = nullptr;
    };
    VJSONLayoutDocument* fDocument;
    int fPage;
    std::vector<Kept> fGroups;
};

class VJSONUndo_ChangePageCmd : public VUndoCmd {
public:
    VJSONUndo_ChangePageCmd(VJSONLayoutDocument* inDocument, int inPage) : fDocument(inDocument), fPage(inPage) {}
    VUndoCmd* Run() override;

private:
    VJSONLayoutDocument* fDocument;
    int fPage;
};

class VJSONUndo_InsertPageCmd : public VUndoCmd {
public:
    VJSONUndo_InsertPageCmd(VJSONLayoutDocument* inDocument, int inPage) : fDocument(inDocument), fPage(inPage) {}
    VUndoCmd* Run() override;

private:
    VJSONLayoutDocument* fDocument;
    int fPage;
};

class VJSONUndo_DeletePageCmd : public VUndoCmd {
public:
    // inJSON: the form's stored object of the page, put back with it.
    VJSONUndo_DeletePageCmd(VJSONLayoutDocument* inDocument, int inPage, VJSONValue inJSON = VJSONValue())
        : fDocument(inDocument), fPage(inPage), fJSON(std::move(inJSON))
    {}
    VUndoCmd* Run() override;

private:
    VJSONLayoutDocument* fDocument;
    int fPage;
    VJSONValue fJSON;
};

class VJSONUndo_DeleteWidgetCmd : public VUndoCmd {
public:
    // inObject is out of the document (owned by the record from now on).
    // inMethodPath/inMethodText: the method file deleted with it, if any.
    VJSONUndo_DeleteWidgetCmd(VJSONLayoutDocument* inDocument, VJsonLayoutObject* inObject, int inPage,
                              const VString& inMethodPath = VString(), const VString& inMethodText = VString());
    ~VJSONUndo_DeleteWidgetCmd() override;
    // The method file of an object held by the deleted one, deleted with it.
    void AddDeletedMethod(VJsonLayoutObject* inOwner, const VString& inMethodPath, const VString& inMethodText);
    VUndoCmd* Run() override;

private:
    struct DeletedMethod {
        VJsonLayoutObject* fOwner;
        VString fPath, fText;
    };
    VJSONLayoutDocument* fDocument;
    VJsonLayoutObject* fObject;
    int fPage;
    // The deleted object's own file first, then those of the objects it
    // holds.
    std::vector<DeletedMethod> fMethods;
    // The object is back in the document: running takes it out again.
    bool fInDocument = false;
};

class VJSONUndo_NameObjectCmd : public VUndoCmd {
public:
    VJSONUndo_NameObjectCmd(VJSONLayoutDocument* inDocument, VJsonLayoutObject* inObject);
    VUndoCmd* Run() override;

private:
    VJSONLayoutDocument* fDocument;
    VJsonLayoutObject* fObject;
    VString fName;
};

// An object's variable name (its data source) as it was; run, the object
// takes it back, and the reverse keeps the name it had.
class VJSONUndo_VarNameCmd : public VUndoCmd {
public:
    explicit VJSONUndo_VarNameCmd(VJsonLayoutObject* inObject);
    VUndoCmd* Run() override;

private:
    VJsonLayoutObject* fObject;
    VString fName;
};

// A named group's name as it was; run, the group takes it back, and the
// reverse keeps the name it had.
class VJSONUndo_RenameNamedSelection : public VUndoCmd {
public:
    explicit VJSONUndo_RenameNamedSelection(VLayoutNamedSelectionMgr::Group inGroup);
    VUndoCmd* Run() override;

private:
    VLayoutNamedSelectionMgr::Group fGroup;
    VString fName;
};

// The form's name as it was; run, the form is renamed back in its list.
class VJSONUndo_RenameForm : public VUndoCmd {
public:
    explicit VJSONUndo_RenameForm(VJSONLayoutDocument* inDocument);
    VUndoCmd* Run() override;

private:
    VJSONLayoutDocument* fDocument;
    VString fName;
};

// A push button's default-button mark as it was; run, it is set back.
class VJSONUndo_DefaultJsonButtonCmd : public VUndoCmd {
public:
    VJSONUndo_DefaultJsonButtonCmd(VJsonLayoutObject* inButton, bool inWasDefault)
        : fButton(inButton), fWasDefault(inWasDefault)
    {}
    VUndoCmd* Run() override;

private:
    VJsonLayoutObject* fButton;
    bool fWasDefault;
};

class VJSONUndo_ChangeBounds : public VUndoCmd {
public:
    VJSONUndo_ChangeBounds(VJSONLayoutDocument* inDocument, VUndoChangeBoundsData inData)
        : fDocument(inDocument), fData(std::move(inData))
    {}
    VUndoCmd* Run() override;

private:
    VJSONLayoutDocument* fDocument;
    VUndoChangeBoundsData fData;
};

}   // namespace ovak
