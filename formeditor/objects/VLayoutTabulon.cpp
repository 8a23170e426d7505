// The spreadsheet area of binary forms: its chunks, its settings bag, its
// rows of the property list, its placeholder in the editor and its
// run-time record. Values are written in this machine's byte order; the
// chunk layer converts what it reads.
#include "formeditor/objects/VLayoutTabulon.h"

#include <new>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"
#include "forms/binary/VIFFDescriptionBags.h"
#include "forms/binary/VIFFObjectChunks.h"
#include "forms/model/V8ZColor.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VComponentManager.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/mac/IFFChunks.h"
#include "values/VLocalizedStrings.h"

namespace {

// The two identifiers differ in case alone yet name two chunks: "VIEW" holds the object and
// "view", written after it, holds the settings bag.
constexpr int32_t kLtab_VIEW = IFF_MakeID("VIEW");
constexpr int32_t kLtab_view = IFF_MakeID("view");
constexpr const char* kLtab_AreaPicture = "Images/Tabulon/8ZTabulonIcon.png";
constexpr const char* kLtab_ForbiddenPicture = "Images/WebViewer/WV_Forbidden.png";
constexpr const char* kLtab_NotLoadedKey = "WA_ComponentNotLoaded";

// The interface entries of property 628, from 1.
constexpr const char* kLtab_Interfaces[] = {"none", "toolbar", "ribbon"};

// Events share the number space of properties: event n is property 355 + n, so event 16 is 371.
// That lets RefusesEvent and CanHandleProperty rely on this one list.
bool ltab_NoDragNorDrop(LayoutObject::ObjectProperty inID)
{
    switch (inID) {
        case 249:        // draggable
        case 250:        // droppable
        case 534:        // automatic drop
        case 536:        // automatic drag
        case 355 + 16:   // the drop event
        case 355 + 21:   // the drag over event
        case 355 + 46:   // the begin drag over event
            return true;
        default:
            return false;
    }
}

}   // namespace

// ---- Stored form

int32_t VLayoutTabulon::ReadObject(CustomClientFrame*, _GroupContext* ioContext)
{
    // The chunk is read into a local first, so an error returns before a field of the object has
    // changed.
    ovak::binaryform::AreaChunk chunk;
    const int32_t err = ovak::binaryform::ReadAreaChunk(ioContext, false, chunk);
    if (err != kIFFOkay)
        return err;
    const ovak::binaryform::ObjectFrame& frame = chunk.frame;
    SetBounds(frame.bounds);
    SetName(frame.name);
    SetResizing(frame.resizing);
    SetInvisible(frame.invisible != 0);
    SetAppearance(frame.appearance);
    // TakesSettings answers from this flag, so it tells the caller whether a "view" chunk belongs
    // to the object just read.
    fNamed = chunk.named;
    // Assigned directly rather than through SetVarName, so that loading a form does not mark its
    // compiled code as out of date.
    fVariable = chunk.variable;
    fContextMenu = chunk.contextMenu;
    return kIFFOkay;
}

int32_t VLayoutTabulon::ReadSettings(_GroupContext* ioContext)
{
    return VIFFReadSettingsBag(ioContext, [this](const ovak::VValueBag& inBag) { LoadFromBag(inBag); });
}

int32_t VLayoutTabulon::WriteObject(_GroupContext* ioContext)
{
    // The bag is filled before the first byte is written; if that fails, the stream holds no
    // "VIEW" chunk without its settings.
    ovak::VValueBag bag;
    if (!SaveToBag(bag))
        return -36;   // memory
    // The order of the edges, and of the writes below, is the stored layout; changing it would
    // make ReadObject misread the chunk. The two flag bytes are hidden, then context menu.
    const int16_t edges[4] = {fBounds.top, fBounds.left, fBounds.bottom, fBounds.right};
    const uint8_t flags[2] = {uint8_t(fInvisible ? 1 : 0), fContextMenu};
    const int16_t border = fAppearance;
    // The size is not known yet and is settled by PutCkEnd. Each later step runs only while err is
    // still kIFFOkay, so the first error stops the writing and is the one returned.
    int32_t err = PutCkHdr(ioContext, kLtab_VIEW, kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, edges, sizeof edges);
    if (err == kIFFOkay)
        err = WriteObjectNameToIFF(ioContext, fName);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &fResizing, sizeof fResizing);
    if (err == kIFFOkay)
        err = WriteVStringToIFF(ioContext, fVariable, false);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, flags, sizeof flags);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &border, sizeof border);
    // "VIEW" has to be closed before the bag is written, or "view" would land inside it instead of
    // following it.
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    if (err == kIFFOkay)
        err = ovak::binaryform::WriteDescriptionBag(ioContext, kLtab_view, bag);
    return err;
}

// ---- The settings bag

void VLayoutTabulon::LoadFromBag(const ovak::VValueBag& inBag)
{
    ovak::binaryform::SpreadsheetAreaSettings settings;
    // Seeded with the present value, so the formula bar setting survives when the bag reader does
    // not set it. The other settings start from the struct's own defaults and replace what the
    // object held.
    settings.withFormulaBar = fWithFormulaBar;
    ovak::binaryform::SpreadsheetAreaSettingsFromBag(inBag, settings);
    fNumProc = settings.methodID;
    fScriptFlags = settings.events;
    fUserInterface = settings.userInterface;
    fWithFormulaBar = settings.withFormulaBar;
    // The qualified name calls the base version directly, past any override of SetLayer.
    LayoutObject::SetLayer(settings.layer);
}

bool VLayoutTabulon::SaveToBag(ovak::VValueBag& ioBag) const
{
    // The mirror of LoadFromBag, used for both the stored form and the run-time record; a new
    // setting has to be added to both methods to survive a save and a load.
    ovak::binaryform::SpreadsheetAreaSettings settings;
    settings.methodID = fNumProc;
    settings.events = fScriptFlags;
    settings.userInterface = fUserInterface;
    settings.withFormulaBar = fWithFormulaBar;
    settings.layer = uint8_t(fLayer);
    return ovak::binaryform::SpreadsheetAreaSettingsToBag(settings, ioBag);
}

// ---- Variable and defaults

void VLayoutTabulon::SetVarName(const ovak::VString& inName)
{
    fVariable = inName;
    SetDirtyForCompiler();
}

// The drawing bag is replaced by a copy before it is changed, so another holder of the old bag
// does not see the new fill. The raw pointer stays usable because fDescriptions holds the copy.
void VLayoutTabulon::DefaultObject()
{
    ovak::VValueBag* drawing =
        fDescriptions.drawing ? new ovak::VValueBag(*fDescriptions.drawing) : new ovak::VValueBag();
    fDescriptions.drawing = ovak::VRefPtr<ovak::VValueBag>(drawing, false);
    const ovak::VValueBag::StKey fill("fill_color");
    // The old fill goes first, so that the bag does not end up with two fill elements.
    drawing->RemoveElements(fill);
    auto white = ovak::AdoptRef(new ovak::VValueBag());
    ovak::VString kind;
    if (ovak::V8ZColor::sWhiteColor.SaveToBag(*white, kind) == ovak::VE_OK)
        (void)drawing->AddElement(fill, white.Get());
    SetVarName(GetName());
}

ovak::VString VLayoutTabulon::GetCaption() const
{
    if (!fVariable.IsEmpty())
        return fVariable;
    ovak::VString caption("\"");
    caption.AppendString(GetName());
    caption.AppendUniChar('"');
    return caption;
}

// ---- Property list

bool VLayoutTabulon::RefusesEvent(int inEvent) const { return ltab_NoDragNorDrop(355 + inEvent); }

// Returns 0 for a property the area refuses, 1 for one it takes and -1 for a row shown disabled.
// The drag and drop test comes first so that the base class cannot accept those properties.
int VLayoutTabulon::CanHandleProperty(ObjectProperty inID) const
{
    if (ltab_NoDragNorDrop(inID))
        return 0;
    if (inID == 628)
        return 1;
    if (inID == 629)
        return fUserInterface.EqualToString(ovak::VString("ribbon"), true) ? -1 : 1;
    return EditableObject::CanHandleProperty(inID);
}

bool VLayoutTabulon::GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const
{
    if (ioCommand == nullptr)
        return false;
    switch (inID) {
        case 241:
            ioCommand->SetString(fVariable, true);
            return true;
        case 628: {
            // An interface of no entry shows as the toolbar.
            int32_t entry = 2;
            // The entry is the index plus 1: "ribbon" at index 2 gives 3. Text that matches none
            // of the three leaves the 2 set above.
            for (int i = 0; i < 3; ++i)
                if (fUserInterface.EqualToString(ovak::VString(kLtab_Interfaces[i]), true))
                    entry = i + 1;
            ioCommand->SetLong(entry, true);
            return true;
        }
        case 629:
            ioCommand->SetLong(fWithFormulaBar ? 1 : 0, true);
            return true;
        default:
            return EditableObject::GetProperty(inID, ioCommand);
    }
}

bool VLayoutTabulon::SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                 bool& outRelayout)
{
    // A null command goes to the base class even for the area's own properties, so the switch
    // below can use the pointer freely. Its default case is reached by 629 alone.
    if (ioCommand == nullptr || (inID != 241 && inID != 628 && inID != 629))
        return EditableObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    switch (inID) {
        case 241:
            SetVarName(ioCommand->GetString());
            outRelayout = true;
            break;
        case 628: {
            // Entry 1 is none, 3 the ribbon, any other the toolbar; the
            // formula bar row follows the ribbon.
            const int32_t entry = ioCommand->GetLong();
            fUserInterface = ovak::VString(entry == 1 ? "none" : entry == 3 ? "ribbon" : "toolbar");
            // Choosing the ribbon turns the answer of CanHandleProperty for 629 from 1 to -1, so
            // the list must be rebuilt. The formula bar flag itself is not changed and shows again
            // as it was when the ribbon is left.
            outRefreshList = true;
            break;
        }
        default:
            // Exactly 1 turns the bar on; other values, such as 2 or -1, turn it off.
            fWithFormulaBar = ioCommand->GetLong() == 1;
            break;
    }
    return true;
}

// ---- Drawing

void VLayoutTabulon::GetPlaceholder(ovak::VString& outPicture, ovak::VString& outCaption) const
{
    if (ovak::VComponentManager::IsComponentAvailable(ovak::VString(ovak::VComponentManager::kWebViewKind))) {
        outPicture = ovak::VString(kLtab_AreaPicture);
        outCaption = GetCaption();
        return;
    }
    outPicture = ovak::VString(kLtab_ForbiddenPicture);
    const ovak::VLocalizedStringSource* localizer = ovak::GetLocalizedStringSource();
    // Without the application's strings the message's key stands for it.
    if (localizer == nullptr || !localizer->LocalizeStringWithKey(ovak::VString(kLtab_NotLoadedKey), outCaption))
        outCaption = ovak::VString(kLtab_NotLoadedKey);
}

void VLayoutTabulon::DrawObject(ovak::VGraphicContext& ioContext, const ILayoutEditor* inEditor, int inDH,
                                int inDV) const
{
    const Rect r = VIFFScreenBounds(*this, inEditor, inDH, inDV);
    const ovak::VRect box{double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)};

    ovak::VString picture, caption;
    GetPlaceholder(picture, caption);
    ioContext.SaveContext();
    // Keeps the picture and caption inside the object's box. The clip is undone before the border
    // is drawn, so it does not cut the frame.
    ioContext.ClipRect(box);
    ovak::widgetdrawing::DrawObjectWithPicture(ioContext, box, picture, caption);
    (void)ioContext.RestoreContext();
    VIFFDrawAppearanceFrame(ioContext, r, fAppearance, fDescriptions, 23);
}

// ---- Run-time record

obj** VLayoutTabulon::Convert2Obj() const
{
    // The caller receives the handle and has to dispose of it; null means that the record or its
    // settings bag could not be made.
    obj** handle = newpcplugin();
    if (handle == nullptr)
        return nullptr;
    pcplugin* area = ObjRecord<pcplugin>(handle);
    area->type = kObjType_PluginArea26;
    area->bounds = fBounds;
    area->name = fName;
    area->resizeFlags = fResizing;
    area->listRowVisibility = fListRowVisibility;
    // Adds the hidden bit and keeps the flags that newpcplugin may have set.
    if (fInvisible)
        area->flags |= kObjFlag_Hidden;
    area->dataSource = fVariable;
    area->areaKind = ovak::VString("!webc");
    // The 64 event bits are split into two words, low half first: bit 33 of fScriptFlags becomes
    // bit 1 of word 1.
    area->events.SetWord(0, uint32_t(fScriptFlags));
    area->events.SetWord(1, uint32_t(fScriptFlags >> 32));
    area->methodID = fNumProc;
    area->contextMenu = fContextMenu;
    area->borderStyle = fAppearance;
    // The nothrow form returns null instead of throwing, so running out of memory here takes the
    // same path as a bag that fails to fill: the half-made record is disposed of and null
    // returned.
    area->areaBag = new (std::nothrow) ovak::VValueBag();
    if (area->areaBag == nullptr || !SaveToBag(*area->areaBag)) {
        DisposeObjHandle(handle);
        return nullptr;
    }
    return handle;
}
