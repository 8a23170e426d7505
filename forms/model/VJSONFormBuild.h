// Small readers of object keys shared by the builders of this folder: typed
// lookups with defaults, word tables, the display format text of a record
// and the new active-object record with its common part, and the reading of
// a definition's properties into the places of the form keys that those
// lookups use while an object list is built.
// Thread rule: stateless functions; a definition's reading belongs to the
// task that builds the list.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

#include "forms/model/VLayoutObjectFontSpec.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormKeys.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VJSONValue.h"
#include "platform/mac/MacRoman.h"

namespace ovak::jsonform {

// A number clamped to the 16-bit range and truncated (NaN gives 0).
inline int16_t ClampToInt16(double inValue)
{
    if (std::isnan(inValue))
        return 0;
    double t = std::trunc(inValue);
    return int16_t(t < -32768 ? -32768 : t > 32767 ? 32767 : t);
}

// A number clamped to the 32-bit range and truncated (NaN gives 0).
inline int32_t ClampToInt32(double inValue)
{
    if (std::isnan(inValue))
        return 0;
    double t = std::trunc(inValue);
    return int32_t(t < -2147483648.0 ? -2147483648.0 : t > 2147483647.0 ? 2147483647.0 : t);
}

// The properties of one plain object definition taken once into the places
// of the form keys while a form's object list is built: the readers below
// then find a key of the vocabulary at its place rather than among the
// definition's names, which each record's builder asks for by the dozen.
// A reading answers for its own definition only, which does not change
// while it is read (building reads definitions and changes none); the
// reading that stands last on a task is the one asked, and it gives the
// task back the one before when it ends.
// Thread rule: one task; a reading lives on the stack of its list's build.
class DefinitionSlots {
public:
    DefinitionSlots() : fPrevious(sCurrent)
    {
        std::memset(fStamps, 0, sizeof fStamps);
        sCurrent = this;
    }
    DefinitionSlots(const DefinitionSlots&) = delete;
    DefinitionSlots& operator=(const DefinitionSlots&) = delete;
    ~DefinitionSlots() { sCurrent = fPrevious; }

    // Takes inDefinition's properties into their places; another object
    // than a plain one leaves the reading answering for none.
    void Read(const VJSONObject* inDefinition)
    {
        fDefinition = nullptr;
        if (inDefinition == nullptr || !inDefinition->IsPlain())
            return;
        if (++fStamp == 0) {
            std::memset(fStamps, 0, sizeof fStamps);
            fStamp = 1;
        }
        (void)inDefinition->ForEachProperty([this](const VString& inName, const VJSONValue& inValue) {
            const int slot = GetJSONFormKeySlotOfText(inName.GetCPointer(), inName.GetLength());
            if (slot >= 0) {
                fStamps[slot] = fStamp;
                fValues[slot] = &inValue;
            }
            return true;
        });
        fDefinition = inDefinition;
    }
    // True when the task's reading answers for inObject and inKey is a key
    // of the vocabulary: outValue is then the value where it lies, null when
    // the definition lacks the key. False: the caller searches the object.
    static bool Find(const VJSONObject* inObject, const VString& inKey, const VJSONValue*& outValue)
    {
        const DefinitionSlots* slots = sCurrent;
        if (slots == nullptr || slots->fDefinition != inObject)
            return false;
        const int slot = GetJSONFormKeySlot(inKey);
        if (slot < 0)
            return false;
        outValue = slots->fStamps[slot] == slots->fStamp ? slots->fValues[slot] : nullptr;
        return true;
    }

private:
    static inline thread_local DefinitionSlots* sCurrent = nullptr;
    DefinitionSlots* const fPrevious;
    const VJSONObject* fDefinition = nullptr;
    uint32_t fStamp = 0;                                       // of the definition read last
    uint32_t fStamps[VJSONFormKeys::kFormKeyCount];            // a place holds a value of that reading
    const VJSONValue* fValues[VJSONFormKeys::kFormKeyCount];   // valid where the stamp is the reading's
};

// Hands the key's value to inRead where it lies (a plain object's value,
// so that reading a text or an object copies nothing), or a copy of it for
// an object an implementation answers for; false when the key is missing.
template <class Read>
inline bool WithValue(const VJSONObject* inJSON, const VString& inKey, Read&& inRead)
{
    if (inJSON == nullptr)
        return false;
    if (inJSON->IsPlain()) {
        const VJSONValue* v = nullptr;
        if (!DefinitionSlots::Find(inJSON, inKey, v))
            v = inJSON->FindPlainProperty(inKey);
        return v != nullptr && inRead(*v);
    }
    VJSONValue v;
    return inJSON->GetProperty(inKey, v) && inRead(v);
}

inline bool Bool(const VJSONObject* inJSON, const VString& inKey, bool inDefault)
{
    bool value = inDefault;
    if (!WithValue(inJSON, inKey, [&](const VJSONValue& v) {
            value = v.IsTrue();
            return v.IsBool();
        }))
        return inDefault;
    return value;
}

inline bool Number(const VJSONObject* inJSON, const VString& inKey, double& outValue)
{
    return WithValue(inJSON, inKey, [&](const VJSONValue& v) {
        if (!v.IsNumber())
            return false;
        outValue = v.GetNumber();
        return true;
    });
}

inline int32_t Int(const VJSONObject* inJSON, const VString& inKey, int32_t inDefault)
{
    double n = 0;
    return Number(inJSON, inKey, n) ? ClampToInt32(n) : inDefault;
}

inline bool String(const VJSONObject* inJSON, const VString& inKey, VString& outValue)
{
    return WithValue(inJSON, inKey, [&](const VJSONValue& v) {
        const VString* text = v.GetStringPtr();
        if (text == nullptr)
            return false;
        outValue = *text;
        return true;
    });
}

// True and a copy of the value when the key is present, of any type.
inline bool Value(const VJSONObject* inJSON, const VString& inKey, VJSONValue& outValue)
{
    return WithValue(inJSON, inKey, [&](const VJSONValue& v) {
        outValue = v;
        return true;
    });
}

inline bool Has(const VJSONObject* inJSON, const VString& inKey)
{
    return WithValue(inJSON, inKey, [](const VJSONValue&) { return true; });
}

// True when the key holds exactly that word.
inline bool Is(const VJSONObject* inJSON, const VString& inKey, const VString& inWord)
{
    return WithValue(inJSON, inKey, [&](const VJSONValue& v) {
        const VString* text = v.GetStringPtr();
        return text != nullptr && text->EqualToStringRaw(inWord);
    });
}

// The code of the key's word in a table; inDefault for another word, another
// kind of value or no key.
inline int Word(const VJSONObject* inJSON, const VString& inKey,
                std::initializer_list<std::pair<const VString*, int>> inWords, int inDefault)
{
    int code = inDefault;
    (void)WithValue(inJSON, inKey, [&](const VJSONValue& v) {
        const VString* text = v.GetStringPtr();
        if (text == nullptr)
            return false;
        for (const auto& [word, wordCode] : inWords)
            if (text->EqualToStringRaw(*word)) {
                code = wordCode;
                return true;
            }
        return false;
    });
    return code;
}

// The display format of an active object, as its Pascal string (cut at
// 255 bytes of the legacy 8-bit encoding).
inline void SetFormatText(lienobj* ioRecord, const VString& inText)
{
    (void)VStringToMacPString(inText, ioRecord->format, sizeof ioRecord->format);
}

// The display format of the definition's format keys for a value kind,
// stored in the record as it is (a format text or a coded format).
inline void SetFormat(lienobj* ioRecord, const VJSONObject* inDefinition, unsigned char inValueKind)
{
    BinaryUnion format;
    VJSONForm::GetFormat(inDefinition, inValueKind, format);
    static_assert(sizeof ioRecord->format == sizeof format.bytes);
    std::memcpy(ioRecord->format, format.bytes, sizeof format.bytes);
}

inline VString FormatText(const lienobj* inRecord)
{
    VString text;
    (void)MacStringToVString(inRecord->format + 1, inRecord->format[0], text);
    return text;
}

// "events" of an object into its flag set (none when absent).
inline void Events(const VJSONObject* inJSON, VBitField<64>& ioEvents)
{
    ioEvents.ClearAll();
    (void)VJSONForm::GetScriptFlags(inJSON, ioEvents);
}

// A new active-object record (type 9) with its common attributes, bounds
// and control kind; null when memory is short.
inline obj** NewActive(const VString& inName, const VJSONObject* inDefinition, uint8_t inControlKind,
                       VJSONForm::RawBounds* outRaw = nullptr)
{
    obj** handle = newlien();
    if (handle == nullptr)
        return nullptr;
    lienobj* record = ObjRecord<lienobj>(handle);
    VJSONForm::GetCommonAttributes(handle, inDefinition, inName);
    VJSONForm::GetBounds(inDefinition, record->bounds, outRaw);
    record->controlKind = inControlKind;
    return handle;
}

inline void Memorize(obj* ioRecord, const VJSONObject* inDefinition)
{
    if (Bool(inDefinition, VJSONFormKeys::memorizeValue, false))
        ioRecord->flags |= kObjFlag_MemorizeValue;
    else
        ioRecord->flags &= uint8_t(~kObjFlag_MemorizeValue);
}

// The help tip of a present "tooltip" (even an empty one), none without.
inline void Tooltip(const VJSONForm& inForm, const VJSONObject* inDefinition, VRefPtr<VTipRef>& outTip)
{
    outTip.Adopt(inForm.CreateTooltip(inDefinition));
}

// "keyboardDialect": the dialect of its RFC 3066bis language code, 0 when
// absent or when the code names no dialect.
inline int32_t KeyboardDialect(const VJSONObject* inDefinition)
{
    VString code;
    int32_t dialect = 0;
    if (String(inDefinition, VJSONFormKeys::keyboardDialect, code) &&
        !VIntlMgr::GetDialectCodeWithRFC3066BisLanguageCode(code, dialect))
        dialect = 0;
    return dialect;
}

// "#rrggbb" of the low 24 bits of an RGB value.
inline VString HexaRGB(uint32_t inRGB)
{
    static const char kDigits[] = "0123456789abcdef";
    VString out("#");
    for (int shift = 20; shift >= 0; shift -= 4)
        out.AppendChar(kDigits[(inRGB >> shift) & 0xF]);
    return out;
}

// The decimal text of an integer.
inline VString Decimal(int64_t inValue)
{
    VString text;
    text.AppendLong8(inValue);
    return text;
}

// The object's font from its font keys with the record's style applied,
// kept in outFont; false (the font left as it was) when memory is short.
inline bool ReadFont(const VJSONForm& inForm, obj** ioHandle, const VJSONObject* inDefinition,
                     const VJSONForm::RawBounds* inRaw, VLayoutObjectFontSpec& outFont)
{
    std::unique_ptr<VLayoutObjectFontSpec> font(inForm.CreateFontSpecAndApply(ioHandle, inDefinition, true, inRaw));
    if (font == nullptr)
        return false;
    outFont = *font;
    return true;
}

// Fits the edges a definition left open to the object's font: the height
// with the margin value (see VJSONForm::AdjustHeight), then the width when
// asked.
inline void FitToFont(const VJSONForm& inForm, obj** ioHandle, const VJSONObject* inDefinition,
                      const VLayoutObjectFontSpec& inFont, const VJSONForm::RawBounds& inRaw, double inMargin,
                      bool inHeight, bool inWidth)
{
    if (inHeight)
        inForm.AdjustHeight(inDefinition, &inFont, inMargin, inRaw, (*ioHandle)->bounds);
    if (inWidth)
        inForm.AdjustWidth(inDefinition, &inFont, inRaw, (*ioHandle)->bounds);
}

}  // namespace ovak::jsonform
