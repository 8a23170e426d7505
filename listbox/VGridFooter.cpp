/*
 * Holds what a list box column's footer calculates and how it looks, and keeps the variable that
 * receives the result. SetContentType judges a calculation against the kinds of the column's data
 * and of the footer's variable, and may detach a dynamic variable that no longer fits.
 * DoCreateVariable must run afterwards to make a new one, of the kind _ResolveVarTypeKind derives
 * from the calculation. DoSynchronize then compares stamps to tell when the variable's value has
 * changed. Saving and loading carry the settings, the variable, the display and the help tip
 * through a bag.
 */
#include "listbox/VGridFooter.h"

#include "listbox/GridBagKeys.h"
#include "listbox/GridJSONWriters.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFormat.h"
#include "platform/core/VValueBag.h"
#include "values/ArrayElements.h"
#include "values/datasources/VDataSource.h"

namespace G = GridBagKeys;
using ovak::VString;
using ovak::VValueBag;

VGridFooter::VGridFooter(VGridColumn* inColumn) : VGridHeaderFooter(inColumn), fDisplayer(false, nullptr) {}

VGridFooter::~VGridFooter() = default;

// The displayer's font is null when the footer has none of its own, and the shared footer default
// is copied instead. GetFormat and GetBackColor fall back in the same way, so callers always
// receive a complete copy.
void VGridFooter::GetFont(VGridFont& outFont) const
{
    const VGridFont* font = fDisplayer.GetFont();
    outFont.FromFont(font != nullptr ? *font : VGridFont::sDefaultFooterFont, -1);
}

void VGridFooter::GetFormat(VGridFormat& outFormat) const
{
    const VGridFormat* format = fDisplayer.GetFormat();
    outFormat.FromFormat(format != nullptr ? *format : VGridFormat::sDefaultFormat, kGridFormat_All);
}

void VGridFooter::GetBackColor(VGridColor& outColor) const
{
    const VGridColor* color = fDisplayer.GetBackColor();
    outColor.FromColor(color != nullptr ? *color : VGridColor::sDefaultBGColor, 255);
}

// Returns 0 when the calculation is accepted and stored; 1 or 2 refuse it and leave the footer
// unchanged. A custom footer, or a call without the check, is stored at once and the variable is
// not touched.
int32_t VGridFooter::SetContentType(uint8_t inType, bool inCheck)
{
    if (inType == kFooter_Custom || !inCheck) {
        fContentType = inType;
        return 0;
    }
    VGridColumn* column = GetParentColumn();
    VGridData* data = column != nullptr ? column->GetDataSource() : nullptr;
    VDataSource* source = data != nullptr ? data->GetDataSource(0) : nullptr;
    // Without column data there is nothing to judge the calculation against.
    if (source == nullptr)
        return 1;
    int16_t length = 0;
    VDataSource* own = GetVariable()->GetDataSource();
    uint8_t b = own != nullptr ? own->GetValueKind(length) : uint8_t(CV_Undefined);
    // A footer without a variable of its own shows the list box's dynamic
    // one, made of the kind its calculation gives: judged by the kind the
    // new calculation gives, or a footer of no calculation (a text) could
    // never take one.
    const bool temporary = GetVariable()->IsDynamic();
    if (temporary) {
        // _ResolveVarTypeKind reads fContentType, so the new type is put in place just for the
        // call and then taken back, as it may still be refused.
        const uint8_t kept = fContentType;
        fContentType = inType;
        b = _ResolveVarTypeKind();
        fContentType = kept;
    }
    const uint8_t c = source->GetValueKind(length);
    // For an array column the maximum and minimum are compared with the kind of its elements, not
    // with the array's own kind.
    const uint8_t element = IsArrayKind(c) ? GuessBestArrayElementKind(c) : c;
    const bool numeric = IsNumericalKind(b);
    const bool count = inType == kFooter_Count;
    const bool extreme = inType == kFooter_Max || inType == kFooter_Min;
    int32_t result;
    switch (c) {
        case 1:
        case 8:
        case 9:
        case 11:
        case 14:
        case 15:
        case 16:
        case 25:
        case 26:
        case 32:
        case 35:
            // For these kinds the calculation itself does not matter, only that the variable is
            // numeric or a time.
            result = (b == CV_Time || numeric) ? 0 : 2;
            break;
        case 4:
        case 17:
        case 6:
        case 22: {
            // A sum is possible for 6 and 22 but not for 4 and 17. A count or sum needs a numeric
            // variable, an extreme one of exactly the element's kind. So for 4, a maximum into a
            // variable of another kind gives 1, and a sum gives 2.
            const bool sum = inType == kFooter_Sum && (c == 6 || c == 22);
            if ((count || sum) && numeric)
                result = 0;
            else if (extreme && b == element)
                result = 0;
            else if (count || sum || extreme)
                result = 1;
            else
                result = 2;
            break;
        }
        case 3:
        case 5:
        case 7:
        case 12:
        case 13:
        case 27:
        case 28:
        case 29:
        case 36:
        case 37:
        case 38:
        case 39:
            // No calculation is accepted for these kinds, whatever the variable.
            result = 1;
            break;
        default:
            // Below 42 the remaining kinds can only be counted, and only into a numeric variable;
            // another calculation gives 2 if the variable is numeric and 1 if not.
            if (c >= 42)
                result = 1;
            else if (count)
                result = numeric ? 0 : 1;
            else
                result = numeric ? 2 : 1;
            break;
    }
    // Done only for an accepted change of calculation. Choosing the current one again keeps the
    // variable and its value.
    if (result == 0 && temporary && inType != fContentType) {
        // The dynamic variable goes: the next DoCreateVariable makes one of
        // the new calculation's kind.
        GetVariable()->SetDataSource(nullptr);
    }
    if (result == 0)
        fContentType = inType;
    return result;
}

// Gives the kind a result should have, from fContentType and the column's data. Without a column
// or data, sums and extremes are undefined, while counts and averages still have their fixed kind.
uint8_t VGridFooter::_ResolveVarTypeKind() const
{
    VGridColumn* column = GetParentColumn();
    VGridData* data = column != nullptr ? column->GetDataSource() : nullptr;
    uint8_t t = data != nullptr ? data->GetTypeKind(nullptr) : uint8_t(CV_Undefined);
    // Words are widened first, so a sum, maximum or minimum over a word column is a long.
    if (t == CV_Word)
        t = CV_Long;
    // Indexed by fValueKind: 3 gives CV_Real, and a value of 9 or more is past the end and gives
    // 0.
    static constexpr uint8_t kCustom[] = {0,       CV_StrVar,  CV_Text, CV_Real,  CV_Date,
                                          CV_Time, CV_Picture, CV_Bool, CV_Object};
    switch (fContentType) {
        case kFooter_Custom:
            return fValueKind < std::size(kCustom) ? kCustom[fValueKind] : uint8_t(0);
        case kFooter_Sum:
        case kFooter_Max:
        case kFooter_Min:
            // Booleans are calculated as reals, for the maximum and minimum as well as the sum.
            return t == CV_Bool ? uint8_t(CV_Real) : t;
        case kFooter_Average:
        case kFooter_SumSquares:
        case kFooter_StdDeviation:
        case kFooter_Variance:
            return CV_Real;
        case kFooter_Count:
            return CV_Long;
        default:
            return CV_Undefined;
    }
}

void VGridFooter::DoCreateVariable(VFormGrid* inGrid)
{
    VGridVariable* variable = GetVariable();
    const uint8_t kind = _ResolveVarTypeKind();
    // A named variable is created by its name, even without a grid. An unnamed one needs a grid
    // and is made only when no source is attached, so repeated calls keep the dynamic variable
    // already there.
    if (!variable->GetName().IsEmpty())
        (void)variable->DoCreateVariable(inGrid);
    else if (inGrid != nullptr && variable->GetDataSource() == nullptr)
        (void)variable->DoCreateDynamicVariable(inGrid, kind, false);
    VDataSource* source = variable->GetDataSource();
    int16_t length = 0;
    // A source that already has a kind keeps its value; only an undefined one is given a starting
    // value below.
    if (source == nullptr || source->GetValueKind(length) != CV_Undefined)
        return;
    // The starting value is the zero of the expected kind, so a count begins as the long 0 rather
    // than undefined. Kinds without a case here, such as text and pictures, start as an empty
    // string.
    switch (kind) {
        case CV_Real:
        case 27:
        case 28:
            (void)source->SetReal(0);
            break;
        case CV_Date:
            (void)source->SetDate(datum{0, 0, 0});
            break;
        case CV_Bool:
            (void)source->SetBool(false);
            break;
        case CV_Word:
        case CV_Long:
            (void)source->SetLong(0);
            break;
        case CV_Time:
            (void)source->SetTime(0);
            break;
        case CV_Long8:
            (void)source->SetLong8(0);
            break;
        default:
            (void)source->SetString(VString());
            break;
    }
}

bool VGridFooter::DoSynchronize()
{
    VGridVariable* variable = GetVariable();
    VDataSource* source = variable->GetDataSource();
    // Equal stamps mean nothing has changed since the last call.
    if (source == nullptr || source->GetStamp() == variable->GetStamp())
        return false;
    // Remembering the stamp makes each change reported once; without it every later call would
    // return true again.
    variable->SetStamp(source->GetStamp());
    return true;
}

// Copies the calculation, the custom kind, the display and the tip. The name and the variable stay
// this footer's own, so the two footers do not share a result.
void VGridFooter::Duplicate(const VGridFooter& inOther)
{
    fContentType = inOther.fContentType;
    fValueKind = inOther.fValueKind;
    fDisplayer.FromCellDisplayer(inOther.fDisplayer);
    DuplicateTip(inOther);
}

ovak::VError VGridFooter::SaveToBag(VValueBag& ioBag, VString& outKind) const
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDescription(writer.Root(), outKind);
}

ovak::VError VGridFooter::SaveDescription(ovak::VDescriptionWriter& ioBag, VString& outKind) const
{
    // Set before anything is written, so it holds even when the save fails; an error further down
    // leaves the bag partly filled.
    outKind = G::footer.GetKeyString();
    if (!ioBag.SetString(G::object_name, GetName()))
        return ovak::VE_MEMORY_FULL;
    G::footercontent.Set(&ioBag, fContentType);
    G::value_kind.Set(&ioBag, fValueKind);
    ovak::VError err = SaveVariable(ioBag);
    if (err != ovak::VE_OK)
        return err;
    ovak::VDescriptionWriter* display = ioBag.AddElement(G::display);
    if (display == nullptr)
        return ovak::VE_MEMORY_FULL;
    // Takes the kind the displayer reports, so that outKind remains the footer's.
    VString kind;
    if ((err = fDisplayer.SaveDescription(*display, kind)) != ovak::VE_OK)
        return err;
    SaveHelpTip(ioBag);
    return ovak::VE_OK;
}

ovak::VError VGridFooter::LoadFromBag(const VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    return LoadDescription(reader.Root());
}

ovak::VError VGridFooter::LoadDescription(const ovak::VDescriptionReader& inBag)
{
    VString name;
    (void)inBag.GetString(G::object_name, name);
    // A bag without a name clears the one the footer had.
    SetName(name);
    // Stored directly, without the check of SetContentType.
    fContentType = G::footercontent.Get(&inBag);
    fValueKind = G::value_kind.Get(&inBag);
    ovak::VError err = LoadVariable(inBag);
    if (err != ovak::VE_OK)
        return err;
    // The display is optional, and without it the present one is kept. If it is there but fails to
    // load, loading stops before the help tip, with the name, calculation and variable already
    // replaced.
    if (const ovak::VDescriptionReader* display = inBag.GetUniqueElement(G::display)) {
        if ((err = fDisplayer.LoadDescription(*display)) != ovak::VE_OK)
            return err;
    }
    LoadHelpTip(inBag);
    return ovak::VE_OK;
}

ovak::VJSONObject* VGridFooter::RetainJSONDescription() const
{
    const GridJSONWriters& writers = Grid_GetJSONWriters();
    // The description is built by a registered function; null when none is set for footers.
    return writers.fFooter != nullptr ? writers.fFooter(*this) : nullptr;
}
