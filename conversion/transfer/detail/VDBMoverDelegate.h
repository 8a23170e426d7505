// The transfer dialog: when a paste brings objects that the target has
// already, the developer chooses on the built-in form "MOV_ObjectList"
// which objects are handled (page 1) and, for each one handled, what
// happens to it and under which name it is created (page 2). Each row's
// action menu depends on the object's kind and on whether the target has
// an object of its name; names proposed for copies are unique in the
// target and among the rows; names in conflict keep the dialog open with
// an alert. Validated, the objects carry their action types and names into
// the saves of the paste.
// The rows are the dialog's arrays, one element per row (VDBMoverArrays);
// a row finds its object through the key in its key array. The window
// side keeps the cell of the last event in the attributes "row" and
// "column" of the page 2 list box, and asks the action and alternate-name
// menus of a row through LBActionsCallBack and LBAlternateObjectsCallBack.
// Thread rule: the design process that pastes; one dialog at a time (the
// list box callbacks reach the open dialog's delegate through sCurrent).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "conversion/transfer/detail/V8ZObject.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase;
class VValueBag;

// The row arrays of a page: the elements of one row, for one object.
class VDBMoverArrays {
public:
    struct Row {
        VString fName;
        VString fKind;
        bool fHandled = false;
        int32_t fPosition = 0;
        VString fAlternate;
        int32_t fKey = 0;
        int32_t fColor = 0;
        int32_t fStyle = 0;
    };

    // Binds the arrays to the dialog's variables and empties them.
    void Init(V8ZDialog* inDialog);
    int32_t GetCount() const;
    void Append(const Row& inRow);
    // Row inRow (from 1); false when there is none.
    bool GetRow(int32_t inRow, Row& outRow) const;
    int32_t GetKey(int32_t inRow) const;
    bool GetHandled(int32_t inRow) const;
    void SetHandled(int32_t inRow, bool inHandled);
    int32_t GetPosition(int32_t inRow) const;
    void SetPosition(int32_t inRow, int32_t inPosition);
    VString GetAlternate(int32_t inRow) const;
    void SetAlternate(int32_t inRow, const VString& inName);
    VString GetName(int32_t inRow) const;
    VString GetKind(int32_t inRow) const;
    // Empties the colour and style arrays, for a check to refill them.
    void ClearMarks();
    void AppendMarks(int32_t inColor, int32_t inStyle);
    // Sorts every array by the names, ascending (the list box's sort).
    void SortByNames();

    static const char* const kNames;
    static const char* const kKinds;
    static const char* const kHandled;
    static const char* const kPositions;
    static const char* const kAlternates;
    static const char* const kKeys;
    static const char* const kColors;
    static const char* const kStyles;

private:
    V8ZDialog* fDialog = nullptr;
};

// Names of the target's objects, sorted as names compare (case aside).
struct VMoverNameLess {
    bool operator()(const VString& inA, const VString& inB) const
    {
        return inA.CompareToString(inB, false) == CR_SMALLER;
    }
};
using VMoverNameSet = std::set<VString, VMoverNameLess>;

class VDBMoverDelegate : public VObject, public I8ZDialogDelegate {
public:
    VDBMoverDelegate(V8ZDatabase* inDatabase, V8ZObjectList* inList, VValueBag* inBag);
    ~VDBMoverDelegate() override;
    VDBMoverDelegate(const VDBMoverDelegate&) = delete;
    VDBMoverDelegate& operator=(const VDBMoverDelegate&) = delete;

    // Shows the dialog over the flat list of the paste's objects; true when
    // validated. outShown (when given) tells whether the dialog could be
    // made at all: without the built-in form the paste keeps its defaults.
    static bool Show(V8ZDatabase* inDatabase, V8ZObjectList* inList, VValueBag* inBag, bool* outMade = nullptr);
    // Whether the last dialog was cancelled; answers once (the flag clears).
    static bool WasCanceled();
    static void SetCanceled(bool inCanceled) { sCanceled = inCanceled; }

    // The menus of a row of page 2: the actions it offers, and the names of
    // the target's objects of its kind when its action uses one of them
    // (outOffered true). A null list is made; the caller owns it.
    static void LBActionsCallBack(int32_t inRow, std::vector<VString>*& ioList, bool& outOffered);
    static void LBAlternateObjectsCallBack(int32_t inRow, std::vector<VString>*& ioList, bool& outOffered);

    static bool _IsObjectDependent(const V8ZObjectList& inList, const V8ZObject* inObject, int32_t inLevel);

    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    bool DoDialogCanValidate(V8ZDialog* inDialog) override;
    void DoDialogValidated(V8ZDialog* inDialog) override;
    void DoObjectDataChanged(V8ZDialog* inDialog, VFormObject* inObject) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inObjectName) override;

    // Position in a row's action menu <-> action type, for that object.
    int32_t _GetActionType(V8ZObject& inObject, int32_t inPosition);
    int32_t _GetIndexFromActionType(V8ZObject& inObject, int32_t inActionType);
    // The entries of the object's action menu.
    void _SetActionTypes(V8ZObject& inObject, std::vector<VString>& ioList);
    // Whether the target has objects of the kind to stand in (kind name).
    bool _ShowAlternateObjectsArrays(const VString& inKind) const;
    bool _FindInAlternateObjectNames(V8ZObject& inObject, const VString& inName);
    // The object of a row's key, or null.
    V8ZObject* GetObjectOfKey(int32_t inKey) const;
    static const std::vector<VString>& GetActionNames() { return sActionNames; }

    static constexpr const char* kFormName = "MOV_ObjectList";

private:
    struct VSavedOptions {
        VString fAlternateName;
        int32_t fAction = 0;
        bool fHandled = false;
    };

    void _InitAlternateObjectsArrays();
    void _InitPageVariables(int32_t inPage);
    void _ProcessObject(int32_t inPosition, VDBMoverArrays& ioArrays, V8ZObject& inObject, bool inNotHandled,
                        bool& ioSomeDependent, bool& ioSomeExisting);
    VString _GetUniqueName(V8ZObject& inObject, int32_t inRow, const VString& inName);
    bool _ListBoxSetup();
    void _SetListBoxSortColumn(int32_t inPage);
    void _UpdateObjectActionType();
    void _UpdateLBValues(int32_t inRow, int32_t inPosition);
    void _LBActionsCallBack(int32_t inRow, std::vector<VString>*& ioList, bool& outOffered);
    void _LBAlternateObjectsCallBack(int32_t inRow, std::vector<VString>*& ioList, bool& outOffered);
    const VMoverNameSet* _SetOfKind(const V8ZObject& inObject) const;
    int32_t _KeyOf(V8ZObject* inObject);
    bool _Exists(V8ZObject& inObject);
    int32_t _RowOfAlternate(const VString& inName) const;

    std::map<V8ZObject*, VSavedOptions> fSavedOptions;
    std::map<int32_t, V8ZObject*> fObjectByKey;
    std::map<V8ZObject*, int32_t> fObjectKeys;
    VValueBag* fBag = nullptr;
    V8ZDialog* fDialog = nullptr;
    bool fAlertShown = false;
    V8ZObjectList* fList = nullptr;
    V8ZDatabase* fDatabase = nullptr;
    VMoverNameSet fLists, fStyleSheets, fFilters, fPictures, fPictureFiles, fTips, fMenuBars, fTables;
    VDBMoverArrays fArrays;
    int32_t fPage = 1;

    static std::vector<VString> sActionNames;
    static VDBMoverDelegate* sCurrent;
    static bool sCanceled;
};

}   // namespace ovak
