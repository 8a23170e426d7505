// The web area and the spreadsheet area widgets: their slots, the options
// that apply by engine or interface, and the placeholder they draw.
#include "formeditor/widgets/detail/VJsonWidgetAreas.h"

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/core/VComponentManager.h"
#include "platform/graphics/VGraphicContext.h"
#include "values/VLocalizedStrings.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace {

namespace K = VJSONFormKeys;

// Implements two form objects that the editor shows as a placeholder instead of live content: a
// web area and a spreadsheet area. Their common base holds the border, data source, method and
// events, stores property changes through GetOwnSlot, and draws a picture with a caption. Each
// derived class binds all its slots in its constructor, loads the common ones through LoadShared
// and then its own, and adds the rules for options that depend on another slot. The word tables at
// the top translate the web area's enumerations to and from JSON words.
constexpr const char* kAreaForbiddenPicture = "Images/WebViewer/WV_Forbidden.png";
constexpr const char* kAreaNotLoadedKey = "WA_ComponentNotLoaded";

}   // namespace

// ---- Word tables

bool VJsonWidgetWebArea::Prop2Enum(const VString& inWord, e_webengine& outValue, int& outError)
{
    // Cleared first, so the error is 1 only when neither word matches.
    outError = 0;
    if (inWord.EqualToStringRaw(VString("system"))) {
        outValue = e_engine_system;
        return true;
    }
    // An unknown word reads as the embedded engine.
    outValue = e_engine_embedded;
    if (inWord.EqualToStringRaw(VString("embedded")))
        return true;
    // outValue is already set, so a caller that ignores the failure still holds a usable engine.
    // The word "other" gives the embedded engine, error 1 and false.
    outError = 1;
    return false;
}

// Writes a word even for a value outside the enumeration: it yields "embedded" with error 1, the
// same fallback as reading an unknown word. The result is a string literal, so the caller does not
// free it.
const char* VJsonWidgetWebArea::Enum2Prop(const e_webengine& inValue, int& outError)
{
    outError = inValue == e_engine_system || inValue == e_engine_embedded ? 0 : 1;
    return inValue == e_engine_system ? "system" : "embedded";
}

bool VJsonWidgetWebArea::Prop2Enum(const VString& inWord, e_methodsaccessibility& outValue, int& outError)
{
    outError = 0;
    // Set before any comparison, so an unknown word leaves pages without access to methods.
    outValue = e_methods_none;
    if (inWord.EqualToStringRaw(VString("none")))
        return true;
    if (inWord.EqualToStringRaw(VString("all"))) {
        outValue = e_methods_all;
        return true;
    }
    outError = 1;
    return false;
}

// Only the exact value e_methods_all is written as "all". Any stray value becomes "none" with
// error 1, so an error does not widen access.
const char* VJsonWidgetWebArea::Enum2Prop(const e_methodsaccessibility& inValue, int& outError)
{
    outError = inValue == e_methods_none || inValue == e_methods_all ? 0 : 1;
    return inValue == e_methods_all ? "all" : "none";
}

// ---- What both share

VJsonWidgetViewArea::VJsonWidgetViewArea(VJSONLayoutDocument* inDocument, VJSONObject* inJSON, int inKind)
    : VJsonLayoutObject(inDocument, inJSON), fObjectKind(inKind)
{
    // The constructors of this class do not bind the slots; each derived constructor does so
    // afterwards, because the defaults and the set of slots differ.
    GetDrawingSpec().SetFillColor(V8ZColor::sWhiteColor);
}

VJsonWidgetViewArea::VJsonWidgetViewArea(VJSONLayoutDocument* inDocument, const VString& inType, int inKind)
    : VJsonLayoutObject(inDocument, inType), fObjectKind(inKind)
{
    GetDrawingSpec().SetFillColor(V8ZColor::sWhiteColor);
}

VJsonWidgetViewArea::~VJsonWidgetViewArea() = default;

// Loads the four slots that both areas have. The derived DoReadFromJson calls it after the layout
// object's own loading and before the slots it adds.
void VJsonWidgetViewArea::LoadShared()
{
    VJSONFormPropsAccessor& a = GetAccessor();
    widgetdrawing::LoadEvents(fEvents, a);
    fMethod.Load(a);
    fBorderStyle.Load(a);
    // The formula context has to be in place before the data source is loaded on the next line.
    // Without a document both parts are null.
    fDataSource.SetFormulaContext(GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr,
                                  GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr);
    fDataSource.Load(a);
}

// Null means that the property has no slot here, and DoSetProperty relies on it to hand the
// property to the layout object.
VJSONLayoutProp* VJsonWidgetViewArea::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_DataSource:
            return &fDataSource;
        case kProp_BorderStyle:
            return &fBorderStyle;
        default:
            return nullptr;
    }
}

bool VJsonWidgetViewArea::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                        bool& outRelayout)
{
    // The lookup is virtual, so it also finds the slots of the derived class. Setting the web
    // area's URL source, for instance, takes the default branch of its DoSetProperty, arrives
    // here, and gets &fUrlSource from its own GetOwnSlot. A derived class therefore writes a case
    // only for a property with side effects.
    VJSONLayoutProp* slot = GetOwnSlot(inID);
    if (slot == nullptr)
        return VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    slot->Set(*ioCommand, GetAccessor());
    if (inID == kProp_DataSource) {
        // The data source is part of what gets compiled, so a change marks the object for the
        // compiler.
        SetDirtyForCompiler();
        outRefreshList = outRelayout = true;
        // Unlike the other slots, the data source reports failure: an error left in the command by
        // Set makes the result false, though the refresh flags are already raised.
        return ioCommand->GetError() == 0;
    }
    if (inID == kProp_BorderStyle)
        outRelayout = true;
    return true;
}

// Chooses what stands in for the live area. With the web view component present, it is the
// widget's own picture and the object's name in quotes; otherwise it is the forbidden picture and
// a message. The spreadsheet area goes through the same test of the web component.
void VJsonWidgetViewArea::GetPlaceholder(VString& outPicture, VString& outCaption) const
{
    if (VComponentManager::IsComponentAvailable(VString(VComponentManager::kWebViewKind))) {
        outPicture = VString(OwnPicture());
        outCaption = VString("\"");
        outCaption.AppendString(GetName());
        outCaption.AppendString(VString("\""));
        return;
    }
    outPicture = VString(kAreaForbiddenPicture);
    const VLocalizedStringSource* localizer = GetLocalizedStringSource();
    // Without the application's strings the message's key stands for it.
    if (localizer == nullptr || !localizer->LocalizeStringWithKey(VString(kAreaNotLoadedKey), outCaption))
        outCaption = VString(kAreaNotLoadedKey);
}

void VJsonWidgetViewArea::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                                      const VString* inTitle) const
{
    // The base fills the object first, so that the type, style and colours below replace what it
    // set.
    VJsonLayoutObject::InitVIParms(ioObj, inKind, inRect, inFormat, inTitle);
    ioObj.Set8ZObjectType(23, false);
    // The border enumeration is used directly as the style number, so its values must stay in step
    // with the styles VIObj knows.
    ioObj.fStyle = uint16_t(fBorderStyle.Get());
    ioObj.fForeColor = V8ZColor::sAutomaticLineColor;
    ioObj.fBackColor = V8ZColor::sAutomaticFillColor;
}

void VJsonWidgetViewArea::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    GCSetupDrawing(ioContext);
    const Rect rect = GetScreenRect(inEditor, inDX, inDY);
    VRect box;
    MacRectToVRect(rect, box);
    // Keeps a picture or a long caption from spilling outside the object. The clip is undone
    // before the border is drawn, so the frame is not cut by it.
    ioContext.SaveContext();
    ioContext.ClipRect(box);
    VString picture, caption;
    GetPlaceholder(picture, caption);
    widgetdrawing::DrawObjectWithPicture(ioContext, box, picture, caption);
    (void)ioContext.RestoreContext();
    // The border is drawn last, over the picture, by a temporary VIObj that takes its style from
    // InitVIParms. Without a border none is built.
    if (fBorderStyle != e_border_none) {
        VIObj frame;
        InitVIParms(frame, kVI_Area, rect, nullptr, nullptr);
        frame.VIDraw(&ioContext, 1);
    }
    GCRestoreDrawing(ioContext);
}

// ---- The web area

VJsonWidgetWebArea::VJsonWidgetWebArea(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetViewArea(inDocument, inJSON, kObjectKind)
{
    _InitProperties();
}

VJsonWidgetWebArea::VJsonWidgetWebArea(VJSONLayoutDocument* inDocument)
    : VJsonWidgetViewArea(inDocument, VString("webArea"), kObjectKind)
{
    _InitProperties();
}

void VJsonWidgetWebArea::_InitProperties()
{
    // The common base has no binding step of its own in this chain, so its four slots are bound
    // here along with the web area's.
    VJsonLayoutObject::_InitProperties();
    InitProp(fEvents, VJSONValue(), &K::events, true);
    InitProp(fMethod, VString(), &K::method, true);
    InitProp(fContextMenu, e_menu_none, &K::contextMenu, true);
    InitProp(fBorderStyle, e_border_none, &K::borderStyle, true);
    // A missing key means the system engine, whereas an unknown word under that key reads as the
    // embedded one.
    InitProp(fWebEngine, e_engine_system, &K::webEngine, true);
    InitProp(fMethodsAccessibility, e_methods_none, &K::methodsAccessibility, true);
    InitProp(fUrlSource, VString(), &K::urlSource, true);
    InitProp(fProgressSource, VString(), &K::progressSource, true);
    InitProp(fDataSource, VString(), &K::dataSource, true);
}

void VJsonWidgetWebArea::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    LoadShared();
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&fUrlSource, (VJSONLayoutProp*)&fProgressSource, (VJSONLayoutProp*)&fWebEngine,
          (VJSONLayoutProp*)&fMethodsAccessibility, (VJSONLayoutProp*)&fContextMenu})
        slot->Load(GetAccessor());
}

VJSONLayoutProp* VJsonWidgetWebArea::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_ContextMenu:
            return &fContextMenu;
        case kProp_UrlSource:
            return &fUrlSource;
        case kProp_ProgressSource:
            return &fProgressSource;
        case kProp_WebEngine:
            return &fWebEngine;
        case kProp_MethodsAccessibility:
            return &fMethodsAccessibility;
        default:
            return VJsonWidgetViewArea::GetOwnSlot(inID);
    }
}

// Leaves every answer but a plain 1 from the base alone. Method access then depends on the current
// engine: with the default system engine it gives -1, and after a switch to the embedded one it
// gives 1.
int VJsonWidgetWebArea::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonLayoutObject::DoCanHandleProperty(inID);
    if (base != 1 || inID != kProp_MethodsAccessibility)
        return base;
    // Only the embedded engine lets pages call methods.
    return fWebEngine == e_engine_embedded ? 1 : -1;
}

bool VJsonWidgetWebArea::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                       bool& outRelayout)
{
    switch (inID) {
        // The slot is offered either a word or an enumeration value. A long of 1, or any other
        // nonzero number, becomes e_menu_automatic, and 0 becomes e_menu_none.
        case kProp_ContextMenu:
            // A word by its name; any other value as a truth value.
            if (ioCommand->GetValueKind() == 10)
                fContextMenu.Set(ioCommand->GetString(), GetAccessor(), ioCommand);
            else
                fContextMenu.Set(ioCommand->GetLong() != 0 ? e_menu_automatic : e_menu_none, GetAccessor(), ioCommand);
            return true;
        case kProp_WebEngine:
            fWebEngine.Set(*ioCommand, GetAccessor());
            // The list must be refreshed because the engine decides whether method access applies.
            outRefreshList = outRelayout = true;
            return true;
        default:
            return VJsonWidgetViewArea::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

// ---- The spreadsheet area

VJsonWidgetTabulon::VJsonWidgetTabulon(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetViewArea(inDocument, inJSON, kObjectKind)
{
    _InitProperties();
}

VJsonWidgetTabulon::VJsonWidgetTabulon(VJSONLayoutDocument* inDocument)
    : VJsonWidgetViewArea(inDocument, VString("view"), kObjectKind)
{
    _InitProperties();
}

void VJsonWidgetTabulon::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    InitProp(fEvents, VJSONValue(), &K::events, true);
    InitProp(fMethod, VString(), &K::method, true);
    InitProp(fBorderStyle, e_border_none, &K::borderStyle, true);
    InitProp(fDataSource, VString(), &K::dataSource, true);
    // With "none" as the default, the formula bar option is open to a new object as far as this
    // class is concerned.
    InitProp(fUserInterface, VString("none"), &K::userInterface, true);
    InitProp(fWithFormulaBar, false, &K::withFormulaBar, true);
}

void VJsonWidgetTabulon::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    LoadShared();
    fUserInterface.Load(GetAccessor());
    fWithFormulaBar.Load(GetAccessor());
}

VJSONLayoutProp* VJsonWidgetTabulon::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_UserInterface:
            return &fUserInterface;
        case kProp_WithFormulaBar:
            return &fWithFormulaBar;
        default:
            return VJsonWidgetViewArea::GetOwnSlot(inID);
    }
}

// Answers from the current interface, so the formula bar's state is not stored anywhere. "ribbon"
// turns a 1 from the base into -1, and any other word leaves it at 1.
int VJsonWidgetTabulon::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonLayoutObject::DoCanHandleProperty(inID);
    if (base != 1 || inID != kProp_WithFormulaBar)
        return base;
    // The ribbon has its own formula bar.
    return fUserInterface.Get().EqualToStringRaw(VString("ribbon")) ? -1 : 1;
}

bool VJsonWidgetTabulon::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                       bool& outRelayout)
{
    // The base stores the value first, so a list refreshed afterwards sees the new interface when
    // it asks DoCanHandleProperty about the formula bar.
    const bool handled = VJsonWidgetViewArea::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    if (inID == kProp_UserInterface)
        outRefreshList = true;
    return handled;
}

void widgetkind_WebArea()
{
    // The type name is the one the second constructor gives a new web area.
    VJsonWidgets::RegisterWidget<VJsonWidgetWebArea>("webArea", 41, VJsonWidgets::kBestSize, VJsonWidgets::kBestSize);
}
void widgetkind_View()
{
    // The spreadsheet area goes by "view" in the form's JSON, as in its constructor, not by its
    // class name.
    VJsonWidgets::RegisterWidget<VJsonWidgetTabulon>("view", 43, VJsonWidgets::kBestSize, VJsonWidgets::kBestSize);
}

}   // namespace ovak
