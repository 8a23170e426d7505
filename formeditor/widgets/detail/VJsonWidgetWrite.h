// The styled-document area of a project form in the editor ("write"): its
// display settings (page mode, rulers, page frames, headers and footers,
// resolution, zoom, scroll bars) kept as JSON and pushed into a styled text
// view that shows a fixed caption page (an icon and the area's data source)
// the way the area will present itself. The view comes from a factory that
// the styled-document library installs; the view made without one keeps
// the settings it is given, and shows the caption as plain text.
// Thread rule: the task of the form editor.
#pragma once

#include <memory>

#include "formeditor/widgets/detail/VJsonWidgetVFrame.h"
#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"
#include "platform/gui/VStyledTextEditView.h"

namespace ovak {

// The editor's view of a styled-document area: the settings of the
// document's presentation it is given, and the caption page.
class VJsonWriteView : public VStyledTextEditView {
public:
    explicit VJsonWriteView(const VRect& inBounds) : VStyledTextEditView(inBounds) {}

    bool ShouldShowFrames() const override { return fFrames; }
    void ShouldShowFrames(bool inOn) override { fFrames = inOn; }
    bool ShouldShowHeader() const override { return fHeader; }
    void ShouldShowHeader(bool inOn) override { fHeader = inOn; }
    bool ShouldShowFooter() const override { return fFooter; }
    void ShouldShowFooter(bool inOn) override { fFooter = inOn; }
    uint32_t GetRulerStatus() const override { return fRulers; }
    void SetRulerStatus(uint32_t inStatus) override { fRulers = inStatus; }
    uint32_t GetPageMode() const override { return fPageMode; }
    void SetPageMode(uint32_t inMode) override { fPageMode = inMode; }
    virtual void SetFontDPI(uint32_t inDPI) { fDPI = inDPI; }
    uint32_t GetFontDPI() const { return fDPI; }
    virtual void SetZoom(double inZoom) { fZoom = inZoom; }
    double GetZoom() const { return fZoom; }
    // The caption page as an XHTML document; the view made here shows its
    // caption text.
    virtual void SetCaptionPage(const VString& inXHTML, const VString& inCaption);
    const VString& GetCaptionPage() const { return fCaptionPage; }

private:
    bool fFrames = false, fHeader = false, fFooter = false;
    uint32_t fRulers = 0, fPageMode = 1, fDPI = 72;
    double fZoom = 1.0;
    VString fCaptionPage;
};

class VJsonWidgetWrite : public VJsonWidgetVFrame {
public:
    static constexpr int kObjectKind = 42;
    enum : ObjectProperty {
        kProp_DataSource = 241,
        kProp_Focusable = 247,
        kProp_Dragging = 249,
        kProp_Dropping = 250,
        kProp_HideFocusRing = 255,
        kProp_PrintFrame = 260,
        kProp_Enterable = 270,
        kProp_Spellcheck = 272,
        kProp_KeyboardDialect = 283,
        kProp_BorderStyle = 517,
        kProp_ContextMenu = 523,
        kProp_ScrollbarHorizontal = 537,
        kProp_ScrollbarVertical = 538,
        kProp_ShowSelection = 558,
        kProp_Dpi = 602,
        kProp_Zoom = 603,
        kProp_LayoutMode = 604,
        kProp_ShowHTMLWysiwyg = 605,
        kProp_ShowHiddenChars = 606,
        kProp_ShowPageFrames = 607,
        kProp_ShowHeaders = 608,
        kProp_ShowFooters = 609,
        kProp_ShowReferences = 610,
        kProp_ShowBackground = 611,
        kProp_ShowHorizontalRuler = 612,
        kProp_ShowVerticalRuler = 633,
    };
    enum eLayoutPageMode : int32_t { kLayout_Draft = 0, kLayout_Page = 1, kLayout_Embedded = 2 };
    // The icon of the caption page, in the application's resources.
    static constexpr const char* kCaptionIcon = "Images/8ZDocarraIcon.png";

    // "draft" 0, "page" 1, "embedded" 2; anything else 0 with error 1.
    static bool Prop2Enum(const VString& inText, eLayoutPageMode& outMode, int& outError);

    using ViewFactory = std::unique_ptr<VJsonWriteView> (*)(const VRect& inBounds);
    // The styled-document library's views (null: the recording view).
    static void SetViewFactory(ViewFactory inFactory);
    // A view of the styled-document library (the recording view without
    // one); the binary form editor's areas show one too.
    static std::unique_ptr<VJsonWriteView> NewView(const VRect& inBounds);

    VJsonWidgetWrite(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetWrite(VJSONLayoutDocument* inDocument);
    ~VJsonWidgetWrite() override;

    int GetObjectKind() const override { return kObjectKind; }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    void GetDataSource(VString& outSource) const override { outSource = fDataSource.Get(); }
    // The data source in the user's language.
    void GetVarName(VString& outName) const override { outName = fDataSource.GetForDisplay(); }
    void SetName(const VString& inName) override;
    VJsonWriteView* GetView() const { return fView; }

    // Pushes the display settings into the view and refreshes its caption.
    void _SyncWriteView();
    // The caption page of a caption (an empty one shows a space).
    static VString MakeCaptionPage(const VString& inCaption);

    void InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                     const VString* inTitle) const override;
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;

protected:
    void _InitProperties() override;
    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    void GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    VJSONLayoutProp_VString* GetDataSourceSlot() override { return &fDataSource; }

private:
    void _DoCreateFrame();
    void _UpdateText();

    // The hosted view, owned by the base.
    VJsonWriteView* fView = nullptr;
    VJSONLayoutProp_ScriptFlags fEvents;
    _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString> fDataSource;
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_bool fEnterable;
    VJSONLayoutProp_bool fFocusable;
    VJSONLayoutProp_StringEnum<e_dragdropmode, VJsonLayoutObject> fDragging;
    VJSONLayoutProp_StringEnum<e_dragdropmode, VJsonLayoutObject> fDropping;
    VJSONLayoutProp_VJSONValue fKeyboardDialect;
    VJSONLayoutProp_bool fHideFocusRing;
    VJSONLayoutProp_bool fShowSelection;
    VJSONLayoutProp_StringEnum<e_contextmenu, VJsonLayoutObject> fContextMenu;
    VJSONLayoutProp_bool fSpellcheck;
    VJSONLayoutProp_StringEnum<e_scrollbarmode, VJsonLayoutObject> fScrollbarHorizontal;
    VJSONLayoutProp_StringEnum<e_scrollbarmode, VJsonLayoutObject> fScrollbarVertical;
    VJSONLayoutProp_StringEnum<e_borderstyle, VJsonLayoutObject> fBorderStyle;
    VJSONLayoutProp_StringEnum<e_printframe, VJsonLayoutObject> fPrintFrame;
    VJSONLayoutProp_bool fShowHorizontalRuler;
    VJSONLayoutProp_bool fShowVerticalRuler;
    VJSONLayoutProp_bool fShowReferences;
    VJSONLayoutProp_bool fShowBackground;
    VJSONLayoutProp_bool fShowFooters;
    VJSONLayoutProp_bool fShowHeaders;
    VJSONLayoutProp_bool fShowPageFrames;
    VJSONLayoutProp_bool fShowHTMLWysiwyg;
    VJSONLayoutProp_bool fShowHiddenChars;
    VJSONLayoutProp_VJSONValue fDpi;
    VJSONLayoutProp_VJSONValue fZoom;
    VJSONLayoutProp_VString fLayoutMode;
};

}   // namespace ovak
