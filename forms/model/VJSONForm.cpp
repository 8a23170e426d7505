// The JSON form definition and the form-level keys that make its
// descriptor: destination, shared flag, name and markers.
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormKeys.h"

#include <cmath>
#include <cstring>

#include "designlists/VDesignLists.h"
#include "forms/model/detail/VLookBestMetrics.h"
#include "forms/records/VFormInfo.h"
#include "forms/records/rform.h"
#include "platform/mac/MacRoman.h"

namespace ovak {

namespace {

// Turns the form-level keys of a JSON definition into the fields of an rform record, which
// CreateFormInfo zeroes, fills and hands to a new VFormInfo. Destination, markers and menu bar
// each come from a reader of their own, and a missing or unusable key there ends as 0 rather than
// as an error. Both destination conversions share this array, in which a word's index plus 1 is
// its code, so the order of the words must not change.
const char* const kDestinations[] = {"detailScreen", "listScreen", "detailPrinter", "listPrinter"};

// A number converted to int16 by truncation; out-of-range values are
// clamped rather than wrapped.
int16_t ToInt16(double inValue)
{
    // NaN compares false with both limits below, so it would pass the clamp and reach a cast whose
    // result is undefined.
    if (std::isnan(inValue))
        return 0;
    double t = std::trunc(inValue);
    // The clamp works on the double because casting an out-of-range value is undefined: 12.9 gives
    // 12, -12.9 gives -12 and 40000 gives 32767.
    return int16_t(t < -32768 ? -32768 : t > 32767 ? 32767 : t);
}

// Leaves outValue as it was when the key is absent or holds something other than a number, so
// callers must look at the result.
bool GetNumber(const VJSONObject* inObject, const VString& inKey, double& outValue)
{
    VJSONValue v;
    if (!inObject->GetProperty(inKey, v) || !v.IsNumber())
        return false;
    outValue = v.GetNumber();
    return true;
}

// Up to inMax numbers of an array from inFirst; non-numbers count as 0.
int ReadMarkerArray(const VJSONArray* inArray, size_t inFirst, int inMax, short* outMarkers)
{
    int taken = 0;
    for (size_t i = inFirst; i < inArray->GetCount() && taken < inMax; ++i, ++taken) {
        const VJSONValue* v = inArray->GetAtPtr(i);
        // A non-number still uses up its slot, so later entries keep their positions: [100, "x",
        // 300] gives 100, 0, 300 and a count of 3.
        outMarkers[taken] = v->IsNumber() ? ToInt16(v->GetNumber()) : 0;
    }
    return taken;
}

}  // namespace

// The database and table are held as plain pointers, without a count, so they must outlive the
// form. The metrics cache is made here, so GetBestMetrics has an object to return from the start.
VJSONForm::VJSONForm(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inName, IFolder* inFolder,
                     const VJSONObject* inForm)
    : fForm(inForm),
      fName(inName),
      fDatabase(inDatabase),
      fTable(inTable),
      fFolder(inFolder),
      fBestMetrics(std::make_unique<VLookBestMetrics>())
{
}

// Defined here because the header only forward-declares VLookBestMetrics, and its unique_ptr needs
// the complete type to delete it.
VJSONForm::~VJSONForm() = default;

int16_t VJSONForm::GetFormDestination(const VJSONObject* inForm)
{
    VString text;
    if (inForm == nullptr || !inForm->GetPropertyAsString(VJSONFormKeys::destination, text))
        return 0;
    for (int16_t i = 0; i < 4; ++i)
        if (text.EqualToStringRaw(VString(kDestinations[i])))
            return int16_t(i + 1);
    return 0;
}

// A code outside 1 to 4 has no word, so the key is left as it is; the check also keeps the array
// index within 0 to 3.
void VJSONForm::ConvertFormDestinationToJSON(VJSONObject* ioForm, short inDestination)
{
    if (ioForm == nullptr || inDestination < 1 || inDestination > 4)
        return;
    (void)ioForm->SetPropertyAsString(VJSONFormKeys::destination, VString(kDestinations[inDestination - 1]));
}

void VJSONForm::GetMarkers(const VJSONObject* inForm, int* outBreakCount, int* outExtraHeaderCount,
                           short (&outMarkers)[23]) const
{
    int breaks = 0, extraHeaders = 0;
    // Clears the caller's whole array first, since slots without a key are not written below and
    // the raising pass reads some of them.
    for (short& m : outMarkers)
        m = 0;
    if (inForm != nullptr) {
        double n = 0;
        if (GetNumber(inForm, VJSONFormKeys::markerBody, n))
            outMarkers[kMarker_Body] = ToInt16(n);
        if (GetNumber(inForm, VJSONFormKeys::markerFooter, n))
            outMarkers[kMarker_Footer] = ToInt16(n);
        VJSONValue v;
        if (inForm->GetProperty(VJSONFormKeys::markerBreak, v)) {
            if (const VJSONArray* a = v.GetArray()) {
                // At most 10 breaks are taken and further entries are ignored; an empty array
                // gives a count of 0.
                breaks = ReadMarkerArray(a, 0, 10, &outMarkers[kMarker_FirstBreak]);
            } else if (v.IsNumber()) {
                outMarkers[kMarker_FirstBreak] = ToInt16(v.GetNumber());
                breaks = 1;
            }
        }
        if (inForm->GetProperty(VJSONFormKeys::markerHeader, v)) {
            if (const VJSONArray* a = v.GetArray()) {
                // The first entry is the main header and the rest are extra headers: [20, 40, 60]
                // gives header 20, extras 40 and 60, and a count of 2. An empty array leaves the
                // header at 0.
                if (ReadMarkerArray(a, 0, 1, &outMarkers[kMarker_Header]) == 1)
                    extraHeaders = ReadMarkerArray(a, 1, 10, &outMarkers[kMarker_FirstExtraHeader]);
            } else if (v.IsNumber()) {
                outMarkers[kMarker_Header] = ToInt16(v.GetNumber());
            }
        }
    }
    // Non-decreasing in drawing order; the first break slot always takes part.
    short running = outMarkers[kMarker_Header];
    // Keeps the highest position so far by reference, so the calls must follow drawing order. With
    // header 20, extras 40 and 30 and body 35, running goes from 20 to 40, and the second extra
    // and the body are both raised to 40.
    auto raise = [&running](short& ioMarker) {
        if (ioMarker < running)
            ioMarker = running;
        else
            running = ioMarker;
    };
    for (int i = 0; i < extraHeaders; ++i)
        raise(outMarkers[kMarker_FirstExtraHeader + i]);
    raise(outMarkers[kMarker_Body]);
    // Without breaks the first slot still rises to the body's position, while the reported count
    // stays 0.
    for (int i = 0; i < (breaks > 0 ? breaks : 1); ++i)
        raise(outMarkers[kMarker_FirstBreak + i]);
    raise(outMarkers[kMarker_Footer]);
    if (outBreakCount != nullptr)
        *outBreakCount = breaks;
    if (outExtraHeaderCount != nullptr)
        *outExtraHeaderCount = extraHeaders;
}

VFormInfo* VJSONForm::CreateFormInfo(int inFormID, bool inTrashed, const VFormList* inList) const
{
    rform record;
    // Fields not set below stay 0, among them exported when "shared" is absent.
    std::memset(&record, 0, sizeof record);
    const VJSONObject* form = fForm.Get();
    record.formKind = GetFormDestination(form);
    record.formID = inFormID;
    record.hiliteMode = 1;
    record.trashed = inTrashed ? 1 : 0;
    bool shared = false;
    if (form != nullptr && form->GetPropertyAsBool(VJSONFormKeys::shared, shared))
        record.exported = shared ? 1 : 0;
    int breaks = 0, extraHeaders = 0;
    GetMarkers(form, &breaks, &extraHeaders, record.lineArray);
    record.breakCount = breaks;
    record.headerCount = extraHeaders;
    (void)VStringToMacPString(fName, record.name, sizeof record.name);
    record.methodID = GetMethodID(form);
    // The menu bar number is stored negated: number 3 becomes -3, and 0 for no menu bar stays 0.
    record.menubarID = -GetMenuBarNumber();
    return new VFormInfo(inList, fTable, record, this);
}

// Goes from the name to a reference in the database's menu list, then from the reference to the
// menu whose ID is returned; a failure at either step gives 0.
int32_t VJSONForm::GetMenuBarNumber() const
{
    const VJSONObject* form = fForm.Get();
    VString menuBar;
    if (form == nullptr || !form->GetPropertyAsString(VJSONFormKeys::menuBar, menuBar) || menuBar.IsEmpty())
        return 0;
    VRefPtr<VMenuList> menus;
    menus.Adopt(VMenuList::RetainMenuList(fDatabase));
    // Without a menu list the reference stays empty, which skips the lookup below.
    VString reference = menus ? menus->FindMenuBar(menuBar) : VString();
    VRefPtr<VTreeMenu> menu;
    if (!reference.IsEmpty())
        menu.Adopt(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(reference));
    return menu ? menu->Get8ZID() : 0;
}

}  // namespace ovak
