// Grid formats: copies by flags, the translated formats, the default
// format and the value bag.
#include "listbox/VGridFormat.h"

#include "listbox/GridBagKeys.h"
#include "listbox/IGridViewController.h"
#include "listbox/VGridView.h"
#include "platform/core/VValueBag.h"
#include "values/VLocalizedStrings.h"

namespace G = GridBagKeys;

// Built with the member initialisers, so it shows booleans as texts, with both texts empty, until
// InitDefaultFormat has run.
VGridFormat VGridFormat::sDefaultFormat;

// Blank-if-null, word wrap, ellipsis and password are not assigned here and keep their member
// initialisers, so the default format truncates with an ellipsis.
void VGridFormat::InitDefaultFormat()
{
    VGridFormat& f = sDefaultFormat;
    // Goes through the setter, which also empties the cached translation.
    f.SetAlphaFormat(ovak::VString());
    f.SetNumericFormat(ovak::VString());
    f.fCheckBoxTitle = ovak::VString();
    f.fDate = 1;
    f.fTime = 1;
    f.fPicture = 1;
    f.fBoolean = kBoolean_CheckBox;
    gs(f.fTrue, 50, 7);
    gs(f.fFalse, 50, 8);
    f.fMultiStyle = false;
    f.fStoreWithDefault = false;
}

// Merges instead of replacing: a field whose flag is off keeps its value. For example, flags 0x5
// (alpha and date) copy the alpha format with its translation, the date format and blank-if-null,
// and leave the rest.
void VGridFormat::FromFormat(const VGridFormat& inOther, uint32_t inFlags)
{
    if ((inFlags & kGridFormat_Alpha) != 0) {
        fAlpha = inOther.fAlpha;
        // The translation must travel with its format. Translate fills the cache only when it is
        // empty, so an old one left here would be returned for the new format.
        fTranslatedAlpha = inOther.fTranslatedAlpha;
    }
    if ((inFlags & kGridFormat_Numeric) != 0) {
        fNumeric = inOther.fNumeric;
        fTranslatedNumeric = inOther.fTranslatedNumeric;
    }
    if ((inFlags & kGridFormat_Date) != 0)
        fDate = inOther.fDate;
    if ((inFlags & kGridFormat_Time) != 0)
        fTime = inOther.fTime;
    // Blank-if-null has no flag of its own and is shared by dates and times; copying the time
    // format alone therefore changes it for dates too.
    if ((inFlags & (kGridFormat_Date | kGridFormat_Time)) != 0)
        fBlankIfNull = inOther.fBlankIfNull;
    if ((inFlags & kGridFormat_Picture) != 0)
        fPicture = inOther.fPicture;
    if ((inFlags & kGridFormat_Boolean) != 0)
        fBoolean = inOther.fBoolean;
    if ((inFlags & kGridFormat_TrueString) != 0)
        fTrue = inOther.fTrue;
    if ((inFlags & kGridFormat_FalseString) != 0)
        fFalse = inOther.fFalse;
    if ((inFlags & kGridFormat_CheckBoxTitle) != 0)
        fCheckBoxTitle = inOther.fCheckBoxTitle;
    if ((inFlags & kGridFormat_MultiStyle) != 0)
        fMultiStyle = inOther.fMultiStyle;
    if ((inFlags & kGridFormat_StoreWithDefault) != 0)
        fStoreWithDefault = inOther.fStoreWithDefault;
    if ((inFlags & kGridFormat_WordWrap) != 0)
        fWordWrap = inOther.fWordWrap;
    if ((inFlags & kGridFormat_Ellipsis) != 0)
        fEllipsis = inOther.fEllipsis;
    if ((inFlags & kGridFormat_Password) != 0)
        fPassword = inOther.fPassword;
}

namespace {

// Fills the cache ioTranslated on first use, then answers from it without asking the controller.
// The cache is not tied to a view: a later call with another view gets the same text.
void Translate(const VGridView* inView, const ovak::VString& inFormat, ovak::VString& ioTranslated,
               ovak::VString& outFormat)
{
    if (ioTranslated.IsEmpty() && !inFormat.IsEmpty()) {
        // The plain format goes in first, so with no view, no controller or a result other than
        // kGridCtl_Done the caller still gets a usable format.
        ioTranslated = inFormat;
        IGridViewController* controller = inView != nullptr ? inView->GetController() : nullptr;
        ovak::VString adapted;
        if (controller != nullptr && controller->TranslateFormat(inFormat, adapted) == kGridCtl_Done)
            ioTranslated = adapted;
    }
    outFormat = ioTranslated;
}

}  // namespace

// Not const, because the first call may fill the cache. An empty format skips that step, so
// reading the default format as set up above writes nothing to it.
void VGridFormat::GetTranslatedAlphaFormat(const VGridView* inView, ovak::VString& outFormat)
{
    Translate(inView, fAlpha, fTranslatedAlpha, outFormat);
}

void VGridFormat::GetTranslatedNumericFormat(const VGridView* inView, ovak::VString& outFormat)
{
    Translate(inView, fNumeric, fTranslatedNumeric, outFormat);
}

ovak::VError VGridFormat::SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDescription(writer.Root(), outKind);
}

// The alpha and numeric formats and the check box title are left out when empty; LoadDescription
// turns a missing text into an empty one, so they read back the same. The translations are not
// written. outKind is set only on success.
ovak::VError VGridFormat::SaveDescription(ovak::VDescriptionWriter& ioBag, ovak::VString& outKind) const
{
    if (!fAlpha.IsEmpty() && !ioBag.SetString(G::alpha, fAlpha))
        return ovak::VE_MEMORY_FULL;
    if (!fNumeric.IsEmpty() && !ioBag.SetString(G::numeric, fNumeric))
        return ovak::VE_MEMORY_FULL;
    // Date, time and picture formats are cut to eight bits here, so they must lie in 0 to 255 to
    // read back unchanged: 256 would be written as 0.
    G::date.Set(&ioBag, uint8_t(fDate));
    G::time.Set(&ioBag, uint8_t(fTime));
    G::picture.Set(&ioBag, uint8_t(fPicture));
    G::blank_if_null.Set(&ioBag, fBlankIfNull != 0 ? uint8_t(1) : uint8_t(0));
    G::boolean.Set(&ioBag, int32_t(uint8_t(fBoolean)));
    if (!ioBag.SetString(G::true_string, fTrue) || !ioBag.SetString(G::false_string, fFalse))
        return ovak::VE_MEMORY_FULL;
    if (!fCheckBoxTitle.IsEmpty() && !ioBag.SetString(G::checkbox_title, fCheckBoxTitle))
        return ovak::VE_MEMORY_FULL;
    G::multistyle.Set(&ioBag, fMultiStyle);
    G::wordwrap.Set(&ioBag, fWordWrap);
    G::truncate_with_ellipsis.Set(&ioBag, fEllipsis);
    G::storewithdefault.Set(&ioBag, fStoreWithDefault);
    G::isPassword.Set(&ioBag, fPassword);
    outKind = G::format.GetKeyString();
    return ovak::VE_OK;
}

ovak::VError VGridFormat::LoadFromBag(const ovak::VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    return LoadDescription(reader.Root());
}

// Assigns each field, whether or not its text is present, so nothing of the former format survives
// when an object is loaded again.
ovak::VError VGridFormat::LoadDescription(const ovak::VDescriptionReader& inBag)
{
    if (!inBag.GetString(G::alpha, fAlpha))
        fAlpha = ovak::VString();
    if (!inBag.GetString(G::numeric, fNumeric))
        fNumeric = ovak::VString();
    // The cached translations belong to the former formats; emptying them makes the next
    // GetTranslated call work from the loaded ones.
    fTranslatedAlpha = ovak::VString();
    fTranslatedNumeric = ovak::VString();
    fDate = G::date.Get(&inBag);
    fTime = G::time.Get(&inBag);
    fPicture = G::picture.Get(&inBag);
    fBlankIfNull = G::blank_if_null.Get(&inBag) != 0 ? 1 : 0;
    fBoolean = BooleanFormat(uint8_t(G::boolean.Get(&inBag)));
    if (!inBag.GetString(G::true_string, fTrue))
        fTrue = ovak::VString();
    if (!inBag.GetString(G::false_string, fFalse))
        fFalse = ovak::VString();
    if (!inBag.GetString(G::checkbox_title, fCheckBoxTitle))
        fCheckBoxTitle = ovak::VString();
    fMultiStyle = G::multistyle.Get(&inBag);
    fWordWrap = G::wordwrap.Get(&inBag);
    fEllipsis = G::truncate_with_ellipsis.Get(&inBag);
    fStoreWithDefault = G::storewithdefault.Get(&inBag);
    fPassword = G::isPassword.Get(&inBag);
    return ovak::VE_OK;
}
