// The binary form editor's object: its view aids, the view record of each
// form and user, and the redraw requests.
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/shared/detail/CMagneticLines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "database/IDBResourceStore.h"
#include "formeditor/layout/detail/LayerPalette.h"
#include "formeditor/layoutDialogs/detail/RulerDelegate.h"
#include "database/rform.h"
#include "formeditor/detail/VEditInPlace.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/vlayout_tracker/detail/VLayoutEditorTrackerIFF.h"
#include "platform/core/VBlob.h"
#include "platform/graphics/VImageGraphicContext.h"

namespace ovak {

namespace {

// The order of the view aids in the document's stored switches and in the
// view record (from byte 9 on).
enum : size_t {
    // These numbers are positions in stored data. Renumbering them would make saved forms and view
    // records switch on the wrong aids.
    kSwitch_Rulers = 0,
    kSwitch_Page0 = 1,
    kSwitch_Spare = 2,
    kSwitch_Markers = 3,
    kSwitch_Labels = 4,
    kSwitch_Limits = 5,
    kSwitch_Paper = 6,
    kSwitch_Inherited = 7,
};

// Low byte first, whatever the machine: 300 is written as 2C 01 and -2 as FE FF.
void lyed_Put16(uint8_t* outBytes, int16_t inValue)
{
    const auto u = uint16_t(inValue);
    outBytes[0] = uint8_t(u & 0xFF);
    outBytes[1] = uint8_t(u >> 8);
}

// The two bytes are joined as an unsigned value before the sign is taken back, so FE FF goes
// through 65534 and returns as -2.
int16_t lyed_Get16(const uint8_t* inBytes) { return int16_t(uint16_t(inBytes[0] | (inBytes[1] << 8))); }

// The smallest rectangle holding both. An empty one gets no special care: {0, 0, 0, 0} would
// stretch the result to the origin, which is why Inval asks fHasInval first.
Rect lyed_Union(const Rect& inA, const Rect& inB)
{
    return Rect{std::min(inA.top, inB.top), std::min(inA.left, inB.left), std::max(inA.bottom, inB.bottom),
                std::max(inA.right, inB.right)};
}

}   // namespace

// Bytes 0 to 7 hold the window as top, left, bottom, right, byte 8 the ruler unit, and bytes 9 to
// 16 one view aid each.
std::array<uint8_t, LayoutViewRecord::kSize> LayoutViewRecord::Encode() const
{
    std::array<uint8_t, kSize> bytes{};
    lyed_Put16(&bytes[0], window.top);
    lyed_Put16(&bytes[2], window.left);
    lyed_Put16(&bytes[4], window.bottom);
    lyed_Put16(&bytes[6], window.right);
    bytes[8] = rulerUnit;
    // The order has to match the kSwitch_ values and the list in Decode; a new flag needs its
    // place in all three.
    const bool flags[8] = {rulers, page0, spare, markers, markerLabels, limits, paper, inheritedForm};
    for (size_t i = 0; i < 8; ++i)
        bytes[9 + i] = flags[i] ? 1 : 0;
    return bytes;
}

// Reads fixed positions without a size check, so the caller must pass kSize bytes, as GetPrefTrav
// makes sure of. Any byte other than 0 counts as on.
LayoutViewRecord LayoutViewRecord::Decode(const uint8_t* inBytes)
{
    LayoutViewRecord record;
    record.window =
        Rect{lyed_Get16(inBytes), lyed_Get16(inBytes + 2), lyed_Get16(inBytes + 4), lyed_Get16(inBytes + 6)};
    record.rulerUnit = inBytes[8];
    bool* flags[8] = {&record.rulers,       &record.page0,  &record.spare, &record.markers,
                      &record.markerLabels, &record.limits, &record.paper, &record.inheritedForm};
    for (size_t i = 0; i < 8; ++i)
        *flags[i] = inBytes[9 + i] != 0;
    return record;
}

// Each user's record has a type of its own, made from the low 24 bits of the user number: user 5
// gives 0x66000005. User 0 is given the same type as user 1.
uint32_t LayoutEditor::ViewRecordType(uint32_t inUserID)
{
    return inUserID == 0 ? 0x66000001u : (0x66000000u | (inUserID & 0xFFFFFFu));
}

// The preferences created in the initializer list remain in use only if no application manager can
// supply its own. The document and the store may be null; the methods using them test for it.
LayoutEditor::LayoutEditor(VIFFLayoutContent* inDocument, IDBResourceStore* inStore, int32_t inResourceID,
                           uint32_t inUserID, VFormEditorPref* inPrefs)
    : fDocument(inDocument), fStore(inStore), fResourceID(inResourceID), fUserID(inUserID),
      fPrefs(inPrefs != nullptr ? VRefPtr<VFormEditorPref>(inPrefs) : AdoptRef(new VFormEditorPref()))
{
    // Without preferences of its own, the editor reads the form editor
    // preferences of the application, which follow their changes.
    if (inPrefs == nullptr)
        if (VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get(); manager != nullptr)
            fPrefs = VRefPtr<VFormEditorPref>(manager->GetPreferences());
    // Comes after the choice of preferences above, as both this value and FollowPreferences depend
    // on it.
    fExtraDescription = fPrefs->fDefaultExtraDescription;
    FollowPreferences(*fPrefs);
    ApplyStoredSwitches();
}

void LayoutEditor::FollowPreferences(const VFormEditorPref& inPrefs)
{
    // Read once, and again only when the preferences were loaded anew (or
    // are others): a magnetic grid toggled from the Form menu holds for
    // every editor, those opened later included, until they change.
    static uint64_t sFollowed = 0;
    // The version is shared by all editors, so opening a second one does not put back a grid the
    // user has switched. Preferences still at version 0 match the starting value and leave the
    // globals alone.
    if (inPrefs.fVersion == sFollowed)
        return;
    sFollowed = inPrefs.fVersion;
    g_stepGrid = inPrefs.fKeyboardStep;
    g_magneticGrid = inPrefs.fMagneticGrid;
    g_allowAutoScroll = inPrefs.fAutoScroll;
}

LayoutEditor::~LayoutEditor()
{
    // The palette outlives the editors, so it has to drop its pointer before this one is gone.
    LayerPalette::Forget(this);
    // A property window showing this editor's list shows nothing now.
    if (fPropertyList != nullptr)
        if (ILayoutPropertyWindow* window = ILayoutPropertyWindow::Get())
            window->ListClosed(*this);
    DeleteDragged();
    // A text view left in the host view goes with the editor.
    if (fEditView != nullptr && fOwnEditView == nullptr && fHostView != nullptr)
        (void)fHostView->RemoveChild(fEditView);
}

// Returns nothing when there is no store, no record, a failed reading or a record of the wrong
// size. DoFormLoaded then falls back on the preferences.
std::optional<LayoutViewRecord> LayoutEditor::GetPrefTrav()
{
    if (fStore == nullptr)
        return std::nullopt;
    const uint32_t type = ViewRecordType(fUserID);
    if (!fStore->FindID(type, fResourceID))
        return std::nullopt;
    VBlobWithPtr blob;
    if (fStore->GetResBlob(type, fResourceID, false, blob, nullptr) != 0)
        return std::nullopt;
    // Checked before Decode, which would otherwise read past the end of a shorter record.
    if (blob.GetSize() != LayoutViewRecord::kSize) {
        // A record of another size is no record of ours: it goes.
        (void)fStore->RemoveResource(type, fResourceID);
        return std::nullopt;
    }
    return LayoutViewRecord::Decode(static_cast<const uint8_t*>(blob.GetDataPtr()));
}

// Saves the switches held in the document, not the editor's members, so a member changed without
// StoreSwitches would be missed. Returns true when the store accepts the new record.
bool LayoutEditor::SavePrefTrav(const Rect& inWindowRect)
{
    if (fStore == nullptr || fDocument == nullptr)
        return false;
    const VIFFFormProperties& props = fDocument->GetHeader().properties;
    LayoutViewRecord record;
    record.window = inWindowRect;
    record.rulerUnit = props.typeEchel;
    record.rulers = props.switches[kSwitch_Rulers] != 0;
    record.page0 = props.switches[kSwitch_Page0] != 0;
    record.spare = props.switches[kSwitch_Spare] != 0;
    record.markers = props.switches[kSwitch_Markers] != 0;
    record.markerLabels = props.switches[kSwitch_Labels] != 0;
    record.limits = props.switches[kSwitch_Limits] != 0;
    record.paper = props.switches[kSwitch_Paper] != 0;
    record.inheritedForm = props.switches[kSwitch_Inherited] != 0;
    const auto bytes = record.Encode();
    const uint32_t type = ViewRecordType(fUserID);
    // The record is replaced whole, so a record of another size never
    // survives a save.
    if (fStore->FindID(type, fResourceID))
        (void)fStore->RemoveResource(type, fResourceID);
    return fStore->AddResData(bytes.data(), int32_t(bytes.size()), type, fResourceID, nullptr, nullptr, true) == 0;
}

// Returns true when the form is still locked, the opposite of what fServerUnlocked holds. Without
// a lock request function the form counts as unlocked.
bool LayoutEditor::Lock(bool inInteractive, bool inRevert)
{
    const bool wasUnlocked = fServerUnlocked;
    fServerUnlocked = !fLockRequest || fLockRequest(inInteractive);
    // Goes back to the saved form only on passing from locked to unlocked. Asking again for a form
    // already unlocked must not throw away the edits made since.
    if (fServerUnlocked && !wasUnlocked && inRevert && fRevertToSaved)
        fRevertToSaved();
    return !fServerUnlocked;
}

void LayoutEditor::LockClicked()
{
    // The flag lets the counter go up once, however often the lock is clicked.
    if (fUserFormCounter != 0 && !fEditUnlocked) {
        ++fUserFormCounter;
        fEditUnlocked = true;
    }
    (void)Lock(true, true);
    fHasInval = true;
    // The whole view takes the place of any area already waiting, instead of being joined to it.
    fInval = Rect{int16_t(fView.y), int16_t(fView.x), int16_t(fView.GetBottom()), int16_t(fView.GetRight())};
}

// Sets up the view of a form just loaded, in one of two ways: from the user's saved record, or
// else from the preferences and the destination. Both end with the margin and then the layout of
// the view.
void LayoutEditor::DoFormLoaded(int inDestination, bool inHasTable)
{
    fHasTable = inHasTable;
    fDestination = inDestination;
    if (fDocument == nullptr)
        return;
    // The form's lock, asked silently.
    (void)Lock(false, false);
    VIFFFormProperties& props = fDocument->GetHeader().properties;
    if (const std::optional<LayoutViewRecord> record = GetPrefTrav()) {
        // The user's own view of the form, whatever the destination.
        props.typeEchel = record->rulerUnit;
        props.switches[kSwitch_Rulers] = record->rulers;
        props.switches[kSwitch_Page0] = record->page0;
        props.switches[kSwitch_Spare] = record->spare;
        props.switches[kSwitch_Markers] = record->markers;
        props.switches[kSwitch_Labels] = record->markerLabels;
        props.switches[kSwitch_Limits] = record->limits;
        props.switches[kSwitch_Paper] = record->paper;
        props.switches[kSwitch_Inherited] = record->inheritedForm;
        // The members must follow the switches before the next two lines, since the margin depends
        // on fLimits and the layout on fRulers.
        ApplyStoredSwitches();
        SetMargin(fLimits ? kLimitsMargin : 0);
        LayoutViewParts();
        return;
    }
    const bool list = inDestination == kDestination_ListScreen || inDestination == kDestination_ListPrinter;
    props.typeEchel = kUnit_Points;
    props.switches[kSwitch_Limits] = fPrefs->fLimits;
    props.switches[kSwitch_Rulers] = fPrefs->fRulers;
    props.switches[kSwitch_Paper] = fPrefs->fPaper;
    props.switches[kSwitch_Inherited] = fPrefs->fInheritedForm;
    props.switches[kSwitch_Page0] = fPrefs->fPage0;
    // Markers need a table, a list destination and the preference together; a list form without a
    // table stores them as off.
    props.switches[kSwitch_Markers] = inHasTable && list && fPrefs->fMarkers;
    props.switches[kSwitch_Labels] = fPrefs->fMarkerLabels;
    // Page 0, the inherited form, the rulers and the spare switch are taken from the document's
    // switches. The other four aids come from the destination below, whatever was just stored for
    // them.
    fShowPage0 = props.switches[kSwitch_Page0] != 0;
    fInheritedForm = props.switches[kSwitch_Inherited] != 0;
    fRulers = props.switches[kSwitch_Rulers] != 0;
    fSpare = props.switches[kSwitch_Spare] != 0;
    // What the destination shows of the rest.
    fLimits = fPaper = fMarkers = fMarkerLabels = false;
    switch (inDestination) {
        case kDestination_DetailScreen:
            fLimits = true;
            break;
        case kDestination_ListScreen:
            fLimits = fMarkers = fMarkerLabels = true;
            break;
        case kDestination_DetailPrinter:
            fPaper = true;
            break;
        case kDestination_ListPrinter:
            fPaper = fMarkers = fMarkerLabels = true;
            break;
        default:
            break;
    }
    // The limits keep their margin round the form, as a record's do.
    SetMargin(fLimits ? kLimitsMargin : 0);
    LayoutViewParts();
}

// Copies the document's switches into the members. StoreSwitches is its mirror, and both have to
// cover the same eight aids or a change would be lost on the way.
void LayoutEditor::ApplyStoredSwitches()
{
    if (fDocument == nullptr)
        return;
    const auto& switches = fDocument->GetHeader().properties.switches;
    fRulers = switches[kSwitch_Rulers] != 0;
    fShowPage0 = switches[kSwitch_Page0] != 0;
    fSpare = switches[kSwitch_Spare] != 0;
    fMarkers = switches[kSwitch_Markers] != 0;
    fMarkerLabels = switches[kSwitch_Labels] != 0;
    fLimits = switches[kSwitch_Limits] != 0;
    fPaper = switches[kSwitch_Paper] != 0;
    fInheritedForm = switches[kSwitch_Inherited] != 0;
}

void LayoutEditor::StoreSwitches()
{
    if (fDocument == nullptr)
        return;
    auto& switches = fDocument->GetHeader().properties.switches;
    switches[kSwitch_Rulers] = fRulers;
    switches[kSwitch_Page0] = fShowPage0;
    switches[kSwitch_Spare] = fSpare;
    switches[kSwitch_Markers] = fMarkers;
    switches[kSwitch_Labels] = fMarkerLabels;
    switches[kSwitch_Limits] = fLimits;
    switches[kSwitch_Paper] = fPaper;
    switches[kSwitch_Inherited] = fInheritedForm;
}

// The last step of the toggles: the member has to be set already, as its value is copied into the
// document here. The form is then marked as changed and the whole view is queued for redrawing.
void LayoutEditor::Changed()
{
    StoreSwitches();
    if (fDocument != nullptr)
        fDocument->SetDirty(true);
    Inval(Rect{int16_t(fView.y), int16_t(fView.x), int16_t(fView.GetBottom()), int16_t(fView.GetRight())});
}

void LayoutEditor::ShowHidePaper()
{
    fPaper = !fPaper;
    Changed();
}

void LayoutEditor::ShowHideLimits()
{
    fLimits = !fLimits;
    // The margin exists only while the limits are shown, so it is set again with each toggle,
    // before the redraw is requested.
    SetMargin(fLimits ? kLimitsMargin : 0);
    Changed();
}

void LayoutEditor::ShowHideMaster()
{
    fShowPage0 = !fShowPage0;
    Changed();
}

// With inForceOn the inherited form ends up shown whatever it was before; otherwise it is toggled.
void LayoutEditor::ShowHideInheritedForm(bool inForceOn)
{
    fInheritedForm = inForceOn ? true : !fInheritedForm;
    Changed();
}

void LayoutEditor::ShowHideRulers()
{
    fRulers = !fRulers;
    // Rulers take room from the content, so the parts are laid out again before the redraw.
    LayoutViewParts();
    Changed();
}

void LayoutEditor::ShowHideTaquets()
{
    fMarkers = !fMarkers;
    Changed();
}

void LayoutEditor::ShowHideLabels()
{
    fMarkerLabels = !fMarkerLabels;
    // Labels are not shown without their markers: switching them on brings the markers along,
    // while switching them off leaves the markers as they are.
    if (fMarkerLabels)
        fMarkers = true;
    Changed();
}

uint8_t LayoutEditor::GetRulerUnit() const
{
    return fDocument != nullptr ? fDocument->GetHeader().properties.typeEchel : uint8_t(kUnit_Points);
}

void LayoutEditor::DefineRuler(uint8_t inUnit)
{
    // An unknown unit or the present one is refused here, so neither marks the form as changed.
    if (fDocument == nullptr || inUnit > kUnit_Inches || inUnit == GetRulerUnit())
        return;
    fDocument->GetHeader().properties.typeEchel = inUnit;
    Changed();
}

// The dialog starts from the present unit and writes the answer into the same variable. The other
// DefineRuler then checks the range and ignores an unchanged unit.
void LayoutEditor::DefineRuler()
{
    int unit = GetRulerUnit();
    if (fDocument != nullptr && RulerDelegate::Ask(unit))
        DefineRuler(uint8_t(unit));
}

// Returns the value in force before the call, also when the new one is refused. Values from 0 to
// 1023, ten bits, are accepted. Nothing goes into the document, so the view is redrawn without
// marking the form as changed.
uint32_t LayoutEditor::SetExtraDescription(uint32_t inShown)
{
    const uint32_t former = fExtraDescription;
    if (inShown > 1023 || inShown == former)
        return former;
    fExtraDescription = inShown;
    Inval(Rect{int16_t(fView.y), int16_t(fView.x), int16_t(fView.GetBottom()), int16_t(fView.GetRight())});
    return former;
}

void LayoutEditor::SetViewRect(const VRect& inView)
{
    fView = inView;
    LayoutViewParts();
}

// Works out the content rectangle from the view. Scroll bars take room at the right and bottom and
// leave the origin alone; rulers sit at the left and top, so they move it as well. The sizes stop
// at 0 when the view is smaller than its bars and rulers.
void LayoutEditor::LayoutViewParts()
{
    VRect content = fView;
    if (fScrollBars) {
        content.width = std::max(0.0, content.width - kScrollBarSize);
        content.height = std::max(0.0, content.height - kScrollBarSize);
    }
    if (fRulers) {
        content.x += kRulerWidth;
        content.y += kRulerHeight;
        content.width = std::max(0.0, content.width - kRulerWidth);
        content.height = std::max(0.0, content.height - kRulerHeight);
    }
    SetContentRect(content);
    ComputeScrollSizes();
}

Rect LayoutEditor::GetLimits() const
{
    Rect limits{0, 0, 0, 0};
    if (fDocument == nullptr)
        return limits;
    // The document's size, computed again for what the form holds now.
    (void)fDocument->MakeLimits();
    // A Rect holds 16-bit values, so the size is capped: a width of 40000 gives 32767, where a
    // plain cast would give -25536.
    limits.right = int16_t(std::min<int32_t>(fDocument->GetComputedWidth(), INT16_MAX));
    limits.bottom = int16_t(std::min<int32_t>(fDocument->GetComputedHeight(), INT16_MAX));
    return limits;
}

void LayoutEditor::InvalObject(::LayoutObject* inObject, int inMargin)
{
    if (inObject == nullptr)
        return;
    Rect r = FormToScreenRect(inObject->GetBounds());
    // Bounds can run backwards, and the margin would then shrink the area. With left 50, right 20
    // and a margin of 3, the swap gives 17 to 53.
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    r.top = int16_t(r.top - inMargin);
    r.left = int16_t(r.left - inMargin);
    r.bottom = int16_t(r.bottom + inMargin);
    r.right = int16_t(r.right + inMargin);
    Inval(r);
}

// Reports one of three results: refused for missing or short bytes, with outRecord untouched;
// sound, with a plain copy; or repaired, with defaults in place of the damaged values.
LayoutEditor::LegacyRecord LayoutEditor::RepairLegacyRecord(const uint8_t* inBytes, size_t inSize, rform& outRecord)
{
    if (inBytes == nullptr || inSize < sizeof(rform))
        return LegacyRecord::kRefused;
    // Copied instead of read in place, as the bytes need not be aligned for an rform. Bytes beyond
    // its size are ignored.
    std::memcpy(&outRecord, inBytes, sizeof(rform));
    // A count below 24 is taken as sound: 23 passes, 24 sets off the repair.
    if (outRecord.breakCount < 24)
        return LegacyRecord::kSound;
    // The access groups are kept as stored: a repair never opens a form to
    // more users than before.
    outRecord.breakCount = 1;
    outRecord.headerCount = 1;
    outRecord.labelMargin = 100;
    // Four lines go with one break and one header; the later entries of the array keep their
    // stored values.
    outRecord.lineArray[0] = 240;
    outRecord.lineArray[1] = 15;
    outRecord.lineArray[2] = 200;
    outRecord.lineArray[3] = 220;
    return LegacyRecord::kRepaired;
}

// The document changes only after a repair; a sound or refused record leaves it as it is. Without
// a document the result is still reported, but nothing is kept for saving.
LayoutEditor::LegacyRecord LayoutEditor::ApplyLegacyRecord(const uint8_t* inBytes, size_t inSize)
{
    auto record = std::make_unique<rform>();
    const LegacyRecord result = RepairLegacyRecord(inBytes, inSize, *record);
    if (result != LegacyRecord::kRepaired || fDocument == nullptr)
        return result;
    VIFFFormProperties& props = fDocument->GetHeader().properties;
    props.breakCount = record->breakCount;
    props.headerCount = record->headerCount;
    props.labelMargin = record->labelMargin;
    std::copy(std::begin(record->lineArray), std::end(record->lineArray), props.lineArray.begin());
    // Held until SaveRepairedRecord has written it. The form is not marked as changed here.
    fRepairedRecord = std::move(record);
    return result;
}

bool LayoutEditor::SaveRepairedRecord(bool inUnlocked, const std::function<bool(rform&)>& inWrite)
{
    // The tests run from left to right, so inWrite is called only for an unlocked form with a
    // record waiting. If writing fails, the record stays for a later attempt.
    if (!inUnlocked || fRepairedRecord == nullptr || !inWrite || !inWrite(*fRepairedRecord))
        return false;
    fRepairedRecord.reset();
    return true;
}

// Repaints an area at once by way of a bitmap when a context is attached, and otherwise queues it
// for later. Empty or reversed rectangles are ignored, as are areas outside the view.
void LayoutEditor::UpdateContentInBitMap(const Rect& inRect, bool inFormCoordinates)
{
    if (inRect.left >= inRect.right || inRect.top >= inRect.bottom)
        return;
    Rect r = inRect;
    if (inFormCoordinates)
        FormToScreen(&r);
    VRect area = VRect{double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)};
    if (!area.Overlaps(fView))
        return;
    area = area.Intersection(fView);
    // The origin on an 8-pixel grid: the right and bottom stay.
    const double left = std::floor(area.x / 8) * 8, top = std::floor(area.y / 8) * 8;
    // The size is worked out from the old right and bottom, which are read before the assignment.
    // An area from x 13 to 50 becomes 8 to 50, with a width of 42.
    area = VRect{left, top, area.GetRight() - left, area.GetBottom() - top};
    // The bars paint themselves: an area wholly under them is not painted.
    VRegion region(area);
    for (bool horizontal : {false, true})
        if (fScrollBars)
            region.Subtract(GetScrollBarRect(horizontal));
    if (region.IsEmpty())
        return;
    const Rect a{int16_t(area.y), int16_t(area.x), int16_t(area.GetBottom()), int16_t(area.GetRight())};
    if (fAttachedContext == nullptr) {
        Inval(a);
        return;
    }
    VImageGraphicContext bitmap(int32_t(area.width), int32_t(area.height));
    // If the bitmap cannot be made, the area is left to the next redraw.
    if (!bitmap.IsValid()) {
        Inval(a);
        return;
    }
    // Moves the area's corner to the bitmap's origin, so DoPaint can go on using view coordinates.
    bitmap.Translate(-area.x, -area.y);
    DoPaint(&bitmap, area);
    VGraphicContext& screen = *fAttachedContext;
    screen.SaveClipping();
    // The bitmap is a full rectangle and may reach under the scroll bars; the clipping keeps it
    // from covering them.
    screen.ClipRegion(region);
    screen.DrawSurface(bitmap.GetSurface(), VRect{0, 0, area.width, area.height}, area);
    (void)screen.RestoreClipping();
}

void LayoutEditor::UpdateContentInBitMapWithMargins(const Rect& inRect, bool inFormCoordinates, bool inThroughBitmap)
{
    Rect r = inRect;
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    bool formCoordinates = inFormCoordinates;
    // Adds 12 at the top and left, 4 at the bottom and 20 at the right, after the swaps so that
    // the margins go outwards. Top 100, left 100, bottom 150, right 200 becomes 88, 88, 154, 220.
    r = Rect{int16_t(r.top - 12), int16_t(r.left - 12), int16_t(r.bottom + 4), int16_t(r.right + 20)};
    if (fLimits) {
        const Rect limits = GetLimits();
        const bool changed = std::memcmp(&limits, &fLastLimits, sizeof limits) != 0;
        fLastLimits = limits;
        // When the limits have moved, their old and new lines may both lie outside the area asked
        // for, so the whole content is redrawn. That rectangle is already in view coordinates,
        // hence the flag set to false.
        if (changed) {
            r = Rect{int16_t(fContent.y), int16_t(fContent.x), int16_t(fContent.GetBottom()),
                     int16_t(fContent.GetRight())};
            formCoordinates = false;
        }
    }
    if (inThroughBitmap) {
        UpdateContentInBitMap(r, formCoordinates);
        return;
    }
    if (formCoordinates)
        FormToScreen(&r);
    Inval(r);
}

// Requests add up to one enclosing rectangle until TakeInvalidArea: {0, 0, 10, 10} and {20, 20,
// 30, 30} become {0, 0, 30, 30}, the gap included.
void LayoutEditor::Inval(const Rect& inViewRect)
{
    fInval = fHasInval ? lyed_Union(fInval, inViewRect) : inViewRect;
    fHasInval = true;
}

// Hands over the waiting area and clears it, so a second call with no request in between returns
// an empty rectangle.
Rect LayoutEditor::TakeInvalidArea()
{
    const Rect area = fHasInval ? fInval : Rect{0, 0, 0, 0};
    fHasInval = false;
    fInval = Rect{0, 0, 0, 0};
    return area;
}

}   // namespace ovak
