// VGridFormat: how the values of a list box column, footer or object row
// become text and pictures: text and number display formats (with their
// translations for the database), date, time and picture formats, booleans
// as texts or a check box, and the text options. Copied by value, whole or
// by the flags below.
// Thread rule: a plain value; the default format is set up once at
// start-up on the main task, then only read.
#pragma once

#include <cstdint>

#include "platform/core/IBaggable.h"
#include "toolbox/VDescription.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

class VGridView;

// Copy flags of VGridFormat::FromFormat.
enum : uint32_t {
    kGridFormat_Alpha = 0x1,
    kGridFormat_Numeric = 0x2,
    kGridFormat_Date = 0x4,
    kGridFormat_Time = 0x8,
    kGridFormat_Picture = 0x10,
    kGridFormat_Boolean = 0x20,
    kGridFormat_TrueString = 0x40,
    kGridFormat_FalseString = 0x80,
    kGridFormat_CheckBoxTitle = 0x100,
    kGridFormat_MultiStyle = 0x200,
    kGridFormat_StoreWithDefault = 0x400,
    kGridFormat_WordWrap = 0x800,
    kGridFormat_Ellipsis = 0x1000,
    kGridFormat_Password = 0x2000,
    kGridFormat_All = 0xFFFFFFFFu,
};

struct _GroupContext;
struct CustomClientFrame;

class VGridFormat : public ovak::VObject, public ovak::IBaggable {
public:
    enum BooleanFormat : int32_t { kBoolean_Texts = 1, kBoolean_CheckBox = 2 };

    static VGridFormat sDefaultFormat;
    // Sets up the default format (check box booleans, localized texts).
    static void InitDefaultFormat();

    VGridFormat() = default;
    VGridFormat(const VGridFormat& inOther, uint32_t inFlags) : VGridFormat() { FromFormat(inOther, inFlags); }
    VGridFormat(const VGridFormat&) = default;
    VGridFormat& operator=(const VGridFormat&) = default;

    void FromFormat(const VGridFormat& inOther, uint32_t inFlags);

    void SetAlphaFormat(const ovak::VString& inFormat)
    {
        fAlpha = inFormat;
        fTranslatedAlpha = ovak::VString();
    }
    void SetNumericFormat(const ovak::VString& inFormat)
    {
        fNumeric = inFormat;
        fTranslatedNumeric = ovak::VString();
    }
    const ovak::VString& GetAlphaFormat() const { return fAlpha; }
    const ovak::VString& GetNumericFormat() const { return fNumeric; }
    // The format as the view's controller adapts it to the database,
    // computed on first use and kept until the format changes.
    void GetTranslatedAlphaFormat(const VGridView* inView, ovak::VString& outFormat);
    void GetTranslatedNumericFormat(const VGridView* inView, ovak::VString& outFormat);

    void SetDateFormat(int32_t inFormat) { fDate = inFormat; }
    int32_t GetDateFormat() const { return fDate; }
    void SetTimeFormat(int32_t inFormat) { fTime = inFormat; }
    int32_t GetTimeFormat() const { return fTime; }
    void SetPictureFormat(int32_t inFormat) { fPicture = inFormat; }
    int32_t GetPictureFormat() const { return fPicture; }
    void SetBlankIfNull(uint8_t inBlank) { fBlankIfNull = inBlank; }
    uint8_t GetBlankIfNull() const { return fBlankIfNull; }
    void SetBooleanFormat(BooleanFormat inFormat) { fBoolean = inFormat; }
    BooleanFormat GetBooleanFormat() const { return fBoolean; }
    void SetTrueBooleanString(const ovak::VString& inText) { fTrue = inText; }
    const ovak::VString& GetTrueBooleanString() const { return fTrue; }
    void SetFalseBooleanString(const ovak::VString& inText) { fFalse = inText; }
    const ovak::VString& GetFalseBooleanString() const { return fFalse; }
    void GetBooleanString(bool inValue, ovak::VString& outText) const { outText = inValue ? fTrue : fFalse; }
    void SetCheckBoxTitle(const ovak::VString& inTitle) { fCheckBoxTitle = inTitle; }
    const ovak::VString& GetCheckBoxTitle() const { return fCheckBoxTitle; }
    void SetMultiStyle(bool inOn) { fMultiStyle = inOn; }
    bool IsMultiStyle() const { return fMultiStyle; }
    void SetAllowWordWrap(bool inOn) { fWordWrap = inOn; }
    bool AllowWordWrap() const { return fWordWrap; }
    void SetTruncateWithEllipsis(bool inOn) { fEllipsis = inOn; }
    bool TruncateWithEllipsis() const { return fEllipsis; }
    void SetStoreWithDefault(bool inOn) { fStoreWithDefault = inOn; }
    bool GetStoreWithDefault() const { return fStoreWithDefault; }
    // Set by the cell displayer for a font named "%password"; read by the
    // text drawing.
    void SetPassword(bool inOn) { fPassword = inOn; }
    bool IsPassword() const { return fPassword; }

    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    // The same description through a writer or reader of any target.
    [[nodiscard]] ovak::VError SaveDescription(ovak::VDescriptionWriter& ioElement, ovak::VString& outKind) const;
    [[nodiscard]] ovak::VError LoadDescription(const ovak::VDescriptionReader& inElement);
    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;
    // The binary record of a format; the first failing read ends it.
    [[nodiscard]] int32_t ReadFromIFF(CustomClientFrame* inFrame, _GroupContext* ioContext);

private:
    ovak::VString fAlpha;
    ovak::VString fTranslatedAlpha;
    ovak::VString fNumeric;
    ovak::VString fTranslatedNumeric;
    int32_t fDate = 1;
    int32_t fTime = 1;
    int32_t fPicture = 1;
    uint8_t fBlankIfNull = 0;
    BooleanFormat fBoolean = kBoolean_Texts;
    ovak::VString fTrue;
    ovak::VString fFalse;
    ovak::VString fCheckBoxTitle;
    bool fMultiStyle = false;
    bool fWordWrap = false;
    bool fStoreWithDefault = false;
    bool fEllipsis = true;
    bool fPassword = false;
};
