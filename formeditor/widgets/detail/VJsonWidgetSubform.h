// The subform of a project form in the editor ("subform"): the form it
// shows by name ("detailForm", else "listForm"), of the table "table" names
// by name or number (none: a project form), loaded as a second document
// whose parent is the host's (a binary database's form from its stored
// document) and drawn as a preview inside the widget; a
// form that is, or contains, one of the documents showing it is never
// loaded. A form dropped from the Explorer becomes its form in one undo
// step; the list-form properties are offered only with a table and a list
// form.
// While the subform's page is open the inner form has a view of its own,
// at the subform's bounds, belonging to the host form's view: the inner
// form's objects open their pages in it.
// Thread rule: the task of the form editor.
#pragma once

#include <memory>

#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"
#include "platform/gui/VFrame.h"

class VIFFLayoutContent;

namespace ovak {

class V8ZDatabase;
class VDB8ZTableProxy;
class VFormInfo;
class VGraphicContext;

// What the subforms of both editors draw around and instead of their inner
// form.
namespace subformdrawing {
// The message a subform shows when it has no inner form: a detail-only
// subform 47 of list 8021 when its detail form does not exist (else none);
// a list subform without a table, or of the host form's own table, 46; any
// other 47 when the form it names (the list form, or the detail form when
// no list form is named) does not exist in its table. 0: no message.
int NoFormMessage(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, VDB8ZTableProxy* inHostTable, bool inDetailOnly,
                  const VString& inListForm, const VString& inDetailForm);
// The message (none for 0) in the rectangle in the message font of the
// database (of its settings; the default message font without a database),
// outlined when asked.
void DrawNoFormMessage(VGraphicContext& ioContext, const VRect& inBox, int inMessage, bool inOutline,
                       V8ZDatabase* inDatabase);
// The flat scroll bars just outside the right and bottom edges, one
// scroll-bar width wide; the rectangle widened to cover them.
Rect DrawFakeScrollBars(VGraphicContext& ioContext, const Rect& inRect, bool inVertical, bool inHorizontal);
}   // namespace subformdrawing

// The view of a subform's inner form in the editor. It is not put into the
// editor's tree of views (the editor paints every object and takes every
// press): it knows the host form's view it belongs to and the document it
// shows; the subform draws the preview.
class VJsonSubformView : public VFrame {
public:
    VJsonSubformView(const VRect& inBounds, VView* inHost) : VFrame(inBounds), fHost(inHost) {}
    VView* GetHost() const { return fHost; }
    VJSONLayoutDocument* GetDocument() const { return fDocument; }
    void SetDocument(VJSONLayoutDocument* inDocument) { fDocument = inDocument; }

private:
    VView* fHost;
    VJSONLayoutDocument* fDocument = nullptr;
};

class VJsonWidgetSubform : public VJsonLayoutObject {
public:
    static constexpr int kObjectKind = 11;
    enum : ObjectProperty {
        kProp_DataSourceTypeHint = 204,
        kProp_ScrollbarVertical = 238,
        kProp_DataSource = 241,
        kProp_Focusable = 247,
        kProp_HideFocusRing = 255,
        kProp_PrintFrame = 261,
        kProp_Table = 340,
        kProp_ListForm = 341,
        kProp_DetailForm = 342,
        kProp_SelectionMode = 344,
        kProp_EnterableInList = 345,
        kProp_DoubleClickInRowAction = 346,
        kProp_DoubleClickInEmptyAreaAction = 347,
        kProp_DeletableInList = 348,
        kProp_ScrollbarHorizontal = 436,
        kProp_BorderStyle = 517,
    };

    VJsonWidgetSubform(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetSubform(VJSONLayoutDocument* inDocument);
    ~VJsonWidgetSubform() override;

    int GetObjectKind() const override { return kObjectKind; }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    void GetDataSource(VString& outSource) const override { outSource = fDataSource.Get(); }
    // The data source in the user's language.
    void GetVarName(VString& outName) const override { outName = fDataSource.GetForDisplay(); }

    // The table "table" names: a table name or a number of 1 or more;
    // null for anything else (a project form).
    VDB8ZTableProxy* GetCritRoot() const;
    // The form shown, "detailForm" when given, else "listForm".
    void GetFormNameForDisplay(VString& outName) const;
    // The descriptors of the form shown, of the detail form and of the list
    // form (retained), null when there is none.
    VFormInfo* RetainFormInfo() const;
    VFormInfo* RetainDetailFormInfo() const;
    VFormInfo* RetainListFormInfo() const;
    // A form dropped from the form list: a project form (table 0) becomes
    // the detail form; a table's list form the list form, any other its
    // detail form. No undo record of its own.
    void SetDroppedForm(short inTable, const VString& inName);
    // Whether the form shown may be opened for editing (it is of the
    // widget's database and the host is not read-only).
    bool IsFormEditable() const;

    // Loads the form shown once; false when none was loaded now (none
    // named, no file, already loaded, or a document showing it already).
    bool LoadSubform();
    void UnloadSubform();
    // The form loaded: a project's JSON form, or a binary database's form.
    VJSONLayoutDocument* GetLoadedForm() const { return fLoaded.get(); }
    const ::VIFFLayoutContent* GetLoadedBinaryForm() const { return fLoadedBinary.get(); }
    bool HasLoadedForm() const { return fLoaded != nullptr || fLoadedBinary != nullptr; }

    void InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                     const VString* inTitle) const override;
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;
    // The inner form's extent; a table's list form whole rows.
    void BestSize(short& outWidth, short& outHeight) const override;
    bool AllowDrop(const VScrap* inScrap, Point inWhere, bool inAlternateKey) const override;
    bool HandleDrop(const VScrap& inScrap, Point inWhere) override;
    // The page opened: the inner form is loaded and shown in a view of its
    // own, its pages opened there; closed: the form and the view go.
    void DoPageOpened(short inPage) override;
    void DoPageClosed(short inPage) override;
    VJsonSubformView* GetPreviewView() const { return fPreview.get(); }

protected:
    // The preview view keeps the subform's bounds.
    void DoBoundsChanged(const Rect& inOldBounds) override;
    void _InitProperties() override;
    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    void GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    bool DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord) override;
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    VJSONLayoutProp_VString* GetDataSourceSlot() override { return &fDataSource; }

private:
    VFormInfo* RetainNamedForm(const VString& inName) const;
    bool HasListForm() const;
    void ReloadSubform();

    // A binary database's form read from its stored document.
    bool LoadBinaryForm(const VFormInfo& inInfo);
    // The loaded project form shown in the preview view with its pages
    // open, or taken out of it.
    void AttachDocument();
    void DetachDocument();

    std::unique_ptr<VJSONLayoutDocument> fLoaded;
    std::unique_ptr<::VIFFLayoutContent> fLoadedBinary;
    // From the page's opening to its closing.
    std::unique_ptr<VJsonSubformView> fPreview;
    // The loads tried since the form's names last changed: a form that
    // cannot be shown is not looked for at every drawing.
    bool fLoadTried = false;
    VJSONLayoutProp_ScriptFlags fEvents;
    VJSONLayoutProp_StringEnum<unsigned char, VJsonLayoutObject> fTypeHint;
    _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString> fDataSource;
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_bool fFocusable;
    VJSONLayoutProp_bool fHideFocusRing;
    VJSONLayoutProp_StringEnum<e_scrollbarmode, VJsonLayoutObject> fScrollbarHorizontal;
    VJSONLayoutProp_StringEnum<e_scrollbarmode, VJsonLayoutObject> fScrollbarVertical;
    VJSONLayoutProp_StringEnum<e_borderstyle, VJsonLayoutObject> fBorderStyle;
    VJSONLayoutProp_VString fPrintFrame;
    VJSONLayoutProp_VJSONValue fDoubleClickInEmptyAreaAction;
    VJSONLayoutProp_VJSONValue fDoubleClickInRowAction;
    VJSONLayoutProp_bool fEnterableInList;
    VJSONLayoutProp_VString fSelectionMode;
    VJSONLayoutProp_VString fListForm;
    VJSONLayoutProp_VString fDetailForm;
    VJSONLayoutProp_bool fDeletableInList;
    VJSONLayoutProp_VJSONValue fTable;
};

}   // namespace ovak
