// The styled-document area widget: its slots, the display settings pushed
// into its view, the caption page, its drawing.
#include "formeditor/widgets/detail/VJsonWidgetWrite.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "project/V8ZProductFolders.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/core/VFolder.h"
#include "platform/core/VURL.h"
#include "platform/core/VXMLEscape.h"
#include "platform/graphics/VGraphicContext.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace {

namespace K = VJSONFormKeys;

// The resolution of a view shown at its fonts' own size.
constexpr uint32_t kWriteDefaultDPI = 72;
// Both rulers, each one bit.
constexpr uint32_t kRulerHorizontal = 1, kRulerVertical = 2;
// The object type of the border's drawing description: a plain frame.
constexpr char kWriteBorderObjectType = 23;

// One pointer serves all the widgets of this class. While it is null, views come from
// NewRecordingView. It is read when a view is made, so setting it later does not change the views
// that widgets already have.
VJsonWidgetWrite::ViewFactory sWriteViewFactory = nullptr;

std::unique_ptr<VJsonWriteView> NewRecordingView(const VRect& inBounds)
{
    return std::make_unique<VJsonWriteView>(inBounds);
}

// The editor's view of a scroll-bar mode: a visible bar shows, a hidden or
// automatic one does not (the caption page never overflows).
int32_t WriteBarMode(int32_t inMode)
{
    switch (inMode) {
        case VJsonLayoutObject::e_sb_hidden:
        case VJsonLayoutObject::e_sb_automatic:
            return 0;
        case VJsonLayoutObject::e_sb_visible:
            return 1;
        default:
            // A mode outside the three gets an answer of its own, distinct from shown and not
            // shown.
            return 2;
    }
}

// A number of a JSON value truncated, or the fallback for another kind.
int64_t TruncatedNumber(const VJSONValue& inValue, int64_t inFallback)
{
    // NaN and infinity are turned away along with the other kinds, since converting them to an
    // integer is undefined.
    if (!inValue.IsNumber() || !std::isfinite(inValue.GetNumber()))
        return inFallback;
    // The clamp comes before the cast and keeps it in range; the cast then drops the fraction. So
    // 99.9 gives 99, and 1e12 gives 2147483647.
    return int64_t(std::clamp(inValue.GetNumber(), -2147483648.0, 2147483647.0));
}

}   // namespace

// Keeps the page as it was given and passes the plain caption on as the text. _UpdateText builds
// both from the same data source name, so they should be set together.
void VJsonWriteView::SetCaptionPage(const VString& inXHTML, const VString& inCaption)
{
    fCaptionPage = inXHTML;
    SetText(inCaption);
}

// Both outputs are written whatever happens: "page" gives kLayout_Page, error 0 and true, while a
// word outside the table gives kLayout_Draft, error 1 and false. A caller may therefore use the
// mode without looking at the result, as _SyncWriteView does.
bool VJsonWidgetWrite::Prop2Enum(const VString& inText, eLayoutPageMode& outMode, int& outError)
{
    static const struct {
        const char* word;
        eLayoutPageMode mode;
    } kModes[] = {{"draft", kLayout_Draft}, {"page", kLayout_Page}, {"embedded", kLayout_Embedded}};
    for (const auto& m : kModes)
        if (inText.EqualToStringRaw(VString(m.word))) {
            outMode = m.mode;
            outError = 0;
            return true;
        }
    outMode = kLayout_Draft;
    outError = 1;
    return false;
}

void VJsonWidgetWrite::SetViewFactory(ViewFactory inFactory) { sWriteViewFactory = inFactory; }

// _DoCreateFrame makes the same choice between factory and fallback in its own code, so a change
// to this rule has to be made in both places.
std::unique_ptr<VJsonWriteView> VJsonWidgetWrite::NewView(const VRect& inBounds)
{
    return sWriteViewFactory != nullptr ? sWriteViewFactory(inBounds) : NewRecordingView(inBounds);
}

VJsonWidgetWrite::VJsonWidgetWrite(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetVFrame(inDocument, inJSON)
{
    // The slots need their defaults before the view is made, because _DoCreateFrame reads
    // fDataSource for the caption. Values from the JSON reach the view later, when DoReadFromJson
    // loads the slots and syncs.
    _InitProperties();
    _DoCreateFrame();
}

VJsonWidgetWrite::VJsonWidgetWrite(VJSONLayoutDocument* inDocument) : VJsonWidgetVFrame(inDocument, VString("write"))
{
    _InitProperties();
    _DoCreateFrame();
}

VJsonWidgetWrite::~VJsonWidgetWrite() = default;

// Binds each slot to its JSON key and default. A new property needs a line here and one among the
// loads in DoReadFromJson, and a case in GetOwnSlot if it is to be reached by its ID.
void VJsonWidgetWrite::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    InitProp(fEvents, VJSONValue(), &K::events, true);
    InitProp(fDataSource, VString(), &K::dataSource, true);
    InitProp(fMethod, VString(), &K::method, true);
    InitProp(fEnterable, false, &K::enterable, true);
    InitProp(fFocusable, false, &K::focusable, true);
    InitProp(fDragging, e_dd_none, &K::dragging, true);
    InitProp(fDropping, e_dd_none, &K::dropping, true);
    InitProp(fKeyboardDialect, VJSONValue(VString()), &K::keyboardDialect, true);
    InitProp(fHideFocusRing, false, &K::hideFocusRing, true);
    InitProp(fShowSelection, false, &K::showSelection, true);
    InitProp(fContextMenu, e_menu_none, &K::contextMenu, true);
    InitProp(fSpellcheck, false, &K::spellcheck, true);
    InitProp(fScrollbarHorizontal, e_sb_hidden, &K::scrollbarHorizontal, true);
    InitProp(fScrollbarVertical, e_sb_hidden, &K::scrollbarVertical, true);
    InitProp(fBorderStyle, e_border_none, &K::borderStyle, true);
    InitProp(fPrintFrame, e_frame_variable, &K::printFrame, true);
    InitProp(fShowHorizontalRuler, true, &K::showHorizontalRuler, true);
    InitProp(fShowVerticalRuler, true, &K::showVerticalRuler, true);
    InitProp(fShowReferences, true, &K::showReferences, true);
    InitProp(fShowBackground, true, &K::showBackground, true);
    InitProp(fShowFooters, true, &K::showFooters, true);
    InitProp(fShowHeaders, true, &K::showHeaders, true);
    InitProp(fShowPageFrames, true, &K::showPageFrames, true);
    InitProp(fShowHTMLWysiwyg, false, &K::showHTMLWysiwyg, true);
    InitProp(fShowHiddenChars, false, &K::showHiddenChars, true);
    // The default 0 stands for no resolution of its own: _SyncWriteView turns it into
    // kWriteDefaultDPI. The zoom on the next line is a percentage, where 100 becomes a factor of
    // 1.0.
    InitProp(fDpi, VJSONValue(0.0), &K::dpi, true);
    InitProp(fZoom, VJSONValue(100.0), &K::zoom, true);
    InitProp(fLayoutMode, VString("page"), &K::layoutMode, true);
}

void VJsonWidgetWrite::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    widgetdrawing::LoadEvents(fEvents, a);
    // As the data source may need its context while loading, this comes before its Load. The other
    // slots are loaded without one.
    fDataSource.SetFormulaContext(GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr,
                                  GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr);
    fDataSource.Load(a);
    for (VJSONLayoutProp* slot : {(VJSONLayoutProp*)&fMethod,
                                  (VJSONLayoutProp*)&fBorderStyle,
                                  (VJSONLayoutProp*)&fScrollbarVertical,
                                  (VJSONLayoutProp*)&fScrollbarHorizontal,
                                  (VJSONLayoutProp*)&fShowHorizontalRuler,
                                  (VJSONLayoutProp*)&fShowVerticalRuler,
                                  (VJSONLayoutProp*)&fShowReferences,
                                  (VJSONLayoutProp*)&fShowBackground,
                                  (VJSONLayoutProp*)&fShowFooters,
                                  (VJSONLayoutProp*)&fShowHeaders,
                                  (VJSONLayoutProp*)&fShowPageFrames,
                                  (VJSONLayoutProp*)&fShowHTMLWysiwyg,
                                  (VJSONLayoutProp*)&fShowHiddenChars,
                                  (VJSONLayoutProp*)&fDpi,
                                  (VJSONLayoutProp*)&fZoom,
                                  (VJSONLayoutProp*)&fLayoutMode,
                                  (VJSONLayoutProp*)&fContextMenu,
                                  (VJSONLayoutProp*)&fPrintFrame,
                                  (VJSONLayoutProp*)&fDragging,
                                  (VJSONLayoutProp*)&fDropping,
                                  (VJSONLayoutProp*)&fSpellcheck,
                                  (VJSONLayoutProp*)&fShowSelection,
                                  (VJSONLayoutProp*)&fHideFocusRing,
                                  (VJSONLayoutProp*)&fFocusable,
                                  (VJSONLayoutProp*)&fEnterable,
                                  (VJSONLayoutProp*)&fKeyboardDialect})
        slot->Load(a);
    // The editor has no page events: the view shows the settings as read.
    _SyncWriteView();
}

// ---- The view

void VJsonWidgetWrite::_DoCreateFrame()
{
    // The view starts with empty bounds, and DrawObject gives it the real ones at each paint. The
    // settings pushed below agree with the slot defaults: 72 for a stored 0, zoom 1.0, page mode
    // and both rulers.
    const VRect none{0, 0, 0, 0};
    std::unique_ptr<VJsonWriteView> view =
        sWriteViewFactory != nullptr ? sWriteViewFactory(none) : NewRecordingView(none);
    // The pointer must be taken before the move, which leaves the local variable empty. From then
    // on the hosted frame has the view and fView only refers to it, so whoever puts another frame
    // in place has to update fView as well.
    fView = view.get();
    SetFrameControl(std::move(view));
    // A factory may return null. The widget then has no view, and the methods that use fView test
    // it first and skip their work on the view.
    if (!fView)
        return;
    _UpdateText();
    fView->SetFontDPI(kWriteDefaultDPI);
    fView->SetZoom(1.0);
    fView->SetPageMode(kLayout_Page);
    fView->SetRulerStatus(kRulerHorizontal | kRulerVertical);
    // Shown in the editor, it takes no input.
    fView->SetReadOnly(true);
}

// Carries the settings one way, from the slots to the view, so it has to run after a slot is
// stored. It sends its whole set each time and can be repeated without harm; the caller need not
// say what changed.
void VJsonWidgetWrite::_SyncWriteView()
{
    if (!fView)
        return;
    const int64_t dpi = TruncatedNumber(fDpi.Get(), 0);
    // A value that is zero, negative or not a number falls back to 72. Others are truncated and
    // capped before they are narrowed: 300.7 gives 300, and 200000 gives 100000.
    fView->SetFontDPI(dpi > 0 ? uint32_t(std::min<int64_t>(dpi, 100000)) : kWriteDefaultDPI);
    eLayoutPageMode mode = kLayout_Draft;
    int error = 0;
    (void)Prop2Enum(fLayoutMode.Get(), mode, error);   // an unknown mode shows as a draft
    fView->SetPageMode(uint32_t(mode));
    fView->ShouldShowHeader(fShowHeaders.Get());
    fView->ShouldShowFooter(fShowFooters.Get());
    fView->ShouldShowFrames(fShowPageFrames.Get());
    // Only the two ruler bits are rebuilt; others in the view's status are kept. With a status of
    // 7 and just the vertical ruler on, clearing leaves 4 and the result is 6.
    uint32_t rulers = fView->GetRulerStatus() & ~(kRulerHorizontal | kRulerVertical);
    if (fShowHorizontalRuler.Get())
        rulers |= kRulerHorizontal;
    if (fShowVerticalRuler.Get())
        rulers |= kRulerVertical;
    fView->SetRulerStatus(rulers);
    fView->SetScrollBarsMode(WriteBarMode(fScrollbarHorizontal.Get()), WriteBarMode(fScrollbarVertical.Get()));
    // The percentage loses its fraction before the division: 150.9 becomes 150 and then 1.5.
    // Something other than a number counts as 100, giving 1.0.
    fView->SetZoom(double(TruncatedNumber(fZoom.Get(), 100)) / 100.0);
    _UpdateText();
}

VString VJsonWidgetWrite::MakeCaptionPage(const VString& inCaption)
{
    std::string text;
    // The caption is put into markup, so it has to be escaped: a less-than sign in a formula would
    // otherwise begin a tag.
    AppendXMLEscaped(inCaption.ToStdString(), text, EXMLEscaping::kText);
    // An empty caption becomes a single space, so the paragraph always has some text.
    if (text.empty())
        text = " ";
    // The bare name is the fallback. It becomes an absolute URL only if the resources folder is
    // known and exists; whether the icon itself is in there is not checked.
    std::string icon = kCaptionIcon;
    VFilePath resources;
    if (GetToolboxFolderPath(FourCC("RSRC"), resources) && VFolder(resources).Exists())
        icon = VURL::FromFilePath(VFilePath(resources, VString(kCaptionIcon)).GetPath().ToStdString())
                   .GetAbsoluteURL(true);
    std::string page =
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:z8=\"http://www.8z.local/2026/z8\"><head>"
        "<style type=\"text/css\">body { -z8-version:1;background-color:#FFFFFF;min-width:200pt }"
        "ul, ol { margin:0;padding:0 }"
        "p,li { white-space:pre-wrap;margin:0pt;padding:0pt;font-family:'Times New Roman' }"
        "p.Normal,li.Normal { white-space:pre-wrap }"
        "p._p1,li._p1 { padding:4pt 4pt 4pt 100pt;min-height:100pt;background-image:url('#ICON');"
        "background-repeat:no-repeat }</style></head><body><p class=\"Normal _p1\">#TEXT</p></body></html>";
    // Each placeholder is five characters long, hence the 5. The text goes in first, while the
    // page holds no icon path that could contain #TEXT. The search for #ICON then stops at the one
    // in the style, which lies before the body, even if the caption contains that word too.
    if (const size_t at = page.find("#TEXT"); at != std::string::npos)
        page.replace(at, 5, text);
    if (const size_t at = page.find("#ICON"); at != std::string::npos)
        page.replace(at, 5, icon);
    return VString(page);
}

// Sends the caption in two forms, as a page and as plain text, with a space standing in for an
// empty one in both. It does nothing without a view.
void VJsonWidgetWrite::_UpdateText()
{
    if (!fView)
        return;
    VString caption;
    _GetDataSourceNameForDisplay(fDataSource.GetForDisplay(), caption);
    fView->SetCaptionPage(MakeCaptionPage(caption), caption.IsEmpty() ? VString(" ") : caption);
}

void VJsonWidgetWrite::SetName(const VString& inName)
{
    VJsonLayoutObject::SetName(inName);
    _UpdateText();
}

// ---- The property list

int VJsonWidgetWrite::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonLayoutObject::DoCanHandleProperty(inID);
    if (base != 1)
        return base;
    // Dragging and the focus ring depend on fFocusable, dropping on fEnterable, and the answer is
    // -1 while that switch is off. This is why DoSetProperty asks for a new property list when
    // either switch is set.
    switch (inID) {
        case kProp_Dragging:
        case kProp_HideFocusRing:
            return fFocusable.Get() ? 1 : -1;
        case kProp_Dropping:
            return fEnterable.Get() ? 1 : -1;
        default:
            return 1;
    }
}

// DoSetProperty uses the result for its grouped cases without a null test, so an ID listed in one
// of those groups must have an entry here.
VJSONLayoutProp* VJsonWidgetWrite::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_DataSource:
            return &fDataSource;
        case kProp_Focusable:
            return &fFocusable;
        case kProp_Dragging:
            return &fDragging;
        case kProp_Dropping:
            return &fDropping;
        case kProp_HideFocusRing:
            return &fHideFocusRing;
        case kProp_PrintFrame:
            return &fPrintFrame;
        case kProp_Enterable:
            return &fEnterable;
        case kProp_Spellcheck:
            return &fSpellcheck;
        case kProp_KeyboardDialect:
            return &fKeyboardDialect;
        case kProp_BorderStyle:
            return &fBorderStyle;
        case kProp_ContextMenu:
            return &fContextMenu;
        case kProp_ScrollbarHorizontal:
            return &fScrollbarHorizontal;
        case kProp_ScrollbarVertical:
            return &fScrollbarVertical;
        case kProp_ShowSelection:
            return &fShowSelection;
        case kProp_Dpi:
            return &fDpi;
        case kProp_Zoom:
            return &fZoom;
        case kProp_LayoutMode:
            return &fLayoutMode;
        case kProp_ShowHTMLWysiwyg:
            return &fShowHTMLWysiwyg;
        case kProp_ShowHiddenChars:
            return &fShowHiddenChars;
        case kProp_ShowPageFrames:
            return &fShowPageFrames;
        case kProp_ShowHeaders:
            return &fShowHeaders;
        case kProp_ShowFooters:
            return &fShowFooters;
        case kProp_ShowReferences:
            return &fShowReferences;
        case kProp_ShowBackground:
            return &fShowBackground;
        case kProp_ShowHorizontalRuler:
            return &fShowHorizontalRuler;
        case kProp_ShowVerticalRuler:
            return &fShowVerticalRuler;
        default:
            return nullptr;
    }
}

void VJsonWidgetWrite::OwnSlotChanged(ObjectProperty inID)
{
    // Both switches bear on the entry order, so it is updated when a reset or undo changes them,
    // just as DoSetProperty does for an edit.
    if (inID == kProp_Focusable || inID == kProp_Enterable)
        AddOrRemoveFromEntryOrder();
    VJsonLayoutObject::OwnSlotChanged(inID);
    // Every reset and undo shows in the view.
    _SyncWriteView();
}

// DoSetProperty may turn fFocusable on together with fEnterable, so undoing the one has to bring
// back the other too.
void VJsonWidgetWrite::GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs)
{
    // An enterable area takes the focus.
    if (inID == kProp_Enterable)
        ioIDs.push_back(kProp_Focusable);
}

// The cases are grouped by what must follow the store: a new property list, a new layout, a sync
// of the view, or nothing. Where a case syncs, it does so after Set, because _SyncWriteView reads
// the slots.
bool VJsonWidgetWrite::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                     bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_DataSource:
            fDataSource.Set(*ioCommand, a);
            SetDirtyForCompiler();
            outRefreshList = outRelayout = true;
            _SyncWriteView();
            return ioCommand->GetError() == 0;
        case kProp_Focusable:
            fFocusable.Set(*ioCommand, a);
            AddOrRemoveFromEntryOrder();
            outRefreshList = outRelayout = true;
            return true;
        case kProp_Dragging:
        case kProp_Dropping:
            GetOwnSlot(inID)->Set(*ioCommand, a);
            outRefreshList = outRelayout = true;
            return true;
        case kProp_Enterable:
            fEnterable.Set(*ioCommand, a);
            // This works in one direction: turning enterable on also turns focusable on, but
            // turning it off leaves focusable alone. No command is passed, since the one at hand
            // belongs to fEnterable.
            if (fEnterable.Get() && !fFocusable.Get())
                fFocusable.Set(true, a, nullptr);
            // This waits until both slots have their final values, so the entry order is worked
            // out from the finished pair.
            AddOrRemoveFromEntryOrder();
            outRefreshList = outRelayout = true;
            return true;
        case kProp_ScrollbarHorizontal:
        case kProp_ScrollbarVertical:
        case kProp_LayoutMode:
            GetOwnSlot(inID)->Set(*ioCommand, a);
            outRefreshList = outRelayout = true;
            _SyncWriteView();
            return true;
        case kProp_Dpi:
        case kProp_Zoom: {
            // Only a number is a resolution or a zoom.
            const VJSONValue value = ioCommand->GetJSONValue();
            // A refused value leaves the slot, the flags and the view untouched. The result is
            // still true; the refusal shows only in the command's error.
            if (!value.IsNumber()) {
                ioCommand->SetError(1);
                return true;
            }
            // The cast holds because GetOwnSlot answers these two IDs with fDpi and fZoom, which
            // are both slots of this type. Giving either another type would break it without a
            // message from the compiler.
            static_cast<VJSONLayoutProp_VJSONValue*>(GetOwnSlot(inID))->Set(value, a, ioCommand);
            outRelayout = true;
            _SyncWriteView();
            return true;
        }
        case kProp_ShowPageFrames:
        case kProp_ShowHorizontalRuler:
        case kProp_ShowVerticalRuler:
            GetOwnSlot(inID)->Set(*ioCommand, a);
            outRelayout = true;
            _SyncWriteView();
            return true;
        case kProp_ShowHTMLWysiwyg:
        case kProp_ShowHiddenChars:
        case kProp_ShowHeaders:
        case kProp_ShowFooters:
        case kProp_ShowReferences:
        case kProp_ShowBackground:
            GetOwnSlot(inID)->Set(*ioCommand, a);
            outRelayout = true;
            return true;
        case kProp_KeyboardDialect:
            // There is no test of the kind here, unlike for the resolution and zoom: the JSON
            // value goes to the slot as it is.
            fKeyboardDialect.Set(ioCommand->GetJSONValue(), a, ioCommand);
            return true;
        // These settings raise neither flag and do not sync the view; storing them is all that
        // happens here.
        case kProp_HideFocusRing:
        case kProp_PrintFrame:
        case kProp_Spellcheck:
        case kProp_BorderStyle:
        case kProp_ContextMenu:
        case kProp_ShowSelection:
            GetOwnSlot(inID)->Set(*ioCommand, a);
            return true;
        default:
            return VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

// ---- Drawing

void VJsonWidgetWrite::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                                   const VString* inTitle) const
{
    VJsonLayoutObject::InitVIParms(ioObj, inKind, inRect, inFormat, inTitle);
    // The border style replaces whatever style the base put in; DrawObject relies on this for its
    // frame.
    ioObj.fStyle = uint16_t(fBorderStyle.Get());
}

void VJsonWidgetWrite::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    const Rect rect = GetScreenRect(inEditor, inDX, inDY);
    // The view's page first: the border goes over its edge.
    if (fView) {
        VRect box;
        MacRectToVRect(rect, box);
        // The bounds are set at every draw because the rectangle depends on the editor and the
        // offsets passed in.
        fView->SetBounds(box, false);
        // The clip holds only between the save and the restore. Without the restore it would still
        // be in force when the border is drawn below.
        ioContext.SaveContext();
        ioContext.ClipRect(box);
        fView->Paint(ioContext, box);
        (void)ioContext.RestoreContext();
        NoteFrameDrawn();
    }
    // This is paired with GCRestoreDrawing at the end and runs with or without a border; a return
    // added in between would leave the pair open.
    GCSetupDrawing(ioContext);
    if (fBorderStyle != e_border_none) {
        VIObj frame;
        frame.Set8ZObjectType(kWriteBorderObjectType, false);
        InitVIParms(frame, kVI_Area, rect, nullptr, nullptr);
        // The colour is set after InitVIParms, so that nothing filled in there can replace the
        // black.
        frame.fForeColor = V8ZColor::sBlackColor;   // the area has no colours of its own
        frame.VIDraw(&ioContext, 1);
    }
    GCRestoreDrawing(ioContext);
}

// The name here is the same word that the constructor without JSON gives its base as the type. The
// two must stay equal, or new widgets would carry a type that this class is not registered under.
void widgetkind_Write() { VJsonWidgets::RegisterWidget<VJsonWidgetWrite>("write", 42, 100, VJsonWidgets::kBestSize); }

}   // namespace ovak
