// The values a spreadsheet page and the language exchange: language values
// as small typed objects for the page, pictures as data URLs, failures as
// error objects, and the page's dates, times and dates with a time as
// language values.

#include <cairo.h>

#include <cmath>

#include "areas/spreadsheet/detail/VFormObject_Tabulon.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTime.h"
#include "platform/graphics/VPictureCodec.h"
#include "values/Conversions.h"
#include "values/JSONMapping.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VFormContext.h"
#include "values/detail/CellSlots.h"

using namespace ovak;

namespace {

VString ValueKey(const char* inText) { return VString(inText); }

// The type name goes in twice, as the value of "type" and as the key of the value itself: a number
// 5 gives {"type": "number", "number": 5}.
void SetType(VJSONObject& ioReply, const char* inType, const VJSONValue& inValue)
{
    (void)ioReply.SetProperty(ValueKey("type"), VJSONValue(VString(inType)));
    (void)ioReply.SetProperty(ValueKey(inType), inValue);
}

// Hours are not wrapped at a day: 3725 gives 1, 2 and 5, while 90000 gives 25 hours. Division
// truncates toward zero, so a negative time has its sign on each part that is not zero: -90 gives
// 0, -1 and -30.
void AddTimeFields(VJSONObject& ioObject, int64_t inSeconds)
{
    (void)ioObject.SetProperty(ValueKey("hours"), VJSONValue(double(inSeconds / 3600)));
    (void)ioObject.SetProperty(ValueKey("minutes"), VJSONValue(double((inSeconds % 3600) / 60)));
    (void)ioObject.SetProperty(ValueKey("seconds"), VJSONValue(double(inSeconds % 60)));
}

void AddDateFields(VJSONObject& ioObject, int32_t inYear, int32_t inMonth, int32_t inDay)
{
    (void)ioObject.SetProperty(ValueKey("year"), VJSONValue(double(inYear)));
    (void)ioObject.SetProperty(ValueKey("month"), VJSONValue(double(inMonth)));
    (void)ioObject.SetProperty(ValueKey("day"), VJSONValue(double(inDay)));
}

// A whole number of the page (NaN and values out of range give 0).
int64_t Whole(double inValue)
{
    // The test must come before the cast, since casting a NaN or a double outside the int64_t
    // range is undefined. The limit lies just under 2^53, so every whole number let through is
    // exact in a double.
    if (!std::isfinite(inValue) || std::fabs(inValue) > 9.0e15)
        return 0;
    // The fraction is dropped toward zero: 2.9 gives 2 and -2.9 gives -2.
    return int64_t(inValue);
}

// A missing or non-numeric property reads as 0. Numbers too big for 32 bits stop at the limit, so
// 5e9 gives 2147483647, but 1e16 gives 0 because Whole rejects it before the clamp.
int32_t NumberProperty(const VJSONObject& inObject, const char* inName)
{
    const VJSONValue v = inObject.GetProperty(ValueKey(inName));
    return v.IsNumber() ? int32_t(std::clamp<int64_t>(Whole(v.GetNumber()), INT32_MIN, INT32_MAX)) : 0;
}

void SetTimeCell(champvar_template<256>& outCell, int64_t inSeconds)
{
    // This writes over the old content without releasing it, so the cell must own nothing on
    // entry. The same holds for the other two setters below.
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Time;
    cv_Set<int32_t>(outCell, kCVOffPayload, int32_t(std::clamp<int64_t>(inSeconds, INT32_MIN, INT32_MAX)));
}

void SetDateCell(champvar_template<256>& outCell, int32_t inYear, int32_t inMonth, int32_t inDay)
{
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Date;
    // The cell takes the year, month and day read back from VTime rather than the arguments, so it
    // holds the date as VTime represents it.
    VTime day;
    day.FromUTCTime(inYear, inMonth, inDay);
    int32_t y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    day.GetUTCTime(y, m, d, h, mi, s, ms);
    // The order is day, month, year, the reverse of this function's parameters.
    const datum date{int16_t(d), int16_t(m), int16_t(y)};
    cv_Set<datum>(outCell, kCVOffPayload, date);
}

// The cell gets a reference of its own, so callers may drop theirs on return. A null object still
// makes an object cell, which EncodeResult answers with an empty object.
void SetObjectCell(champvar_template<256>& outCell, VJSONObject* inObject)
{
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Object;
    if (inObject != nullptr)
        inObject->Retain();
    cvdetail::SetCellPtr(outCell, inObject);
}

}   // namespace

void VFormObject_Tabulon::ReturnError(int16_t inCode, VJSONValue& outReply)
{
    VRefPtr<VJSONObject> reply = AdoptRef(new VJSONObject());
    SetType(*reply, "error", VJSONValue(double(inCode)));
    outReply.SetObject(reply.Get());
}

// Adds to the object ioReply already holds, so the caller must have set one. Each early return
// leaves that object as it was.
void VFormObject_Tabulon::convertPictureToBase64(const champvar_template<256>& inValue, VJSONValue& ioReply)
{
    VJSONObject* reply = ioReply.GetObject();
    // The kind is tested first because the payload is a picture pointer only in a picture cell.
    const VPicture* picture = inValue.fKind == CV_Picture ? cvdetail::CellPtr<VPicture>(inValue) : nullptr;
    if (reply == nullptr || picture == nullptr || picture->IsPictEmpty())
        return;
    const VPictureCodecFactory& codecs = VPictureCodecFactory::Get();
    // These bytes belong to the picture. After a conversion, the pointer moves to the encoded
    // buffer instead.
    const uint8_t* bytes = picture->GetDataPtr();
    size_t size = size_t(picture->GetDataSize());
    const VPictureCodec* codec = codecs.FindCodec(bytes, size, picture->GetKindText());
    // The formats a page shows as they are, each with its image subtype.
    static const std::pair<const char*, const char*> kShown[] = {
        {"png", "png"}, {"jpg", "jpeg"}, {"gif", "gif"}, {"svg", "svg+xml"}};
    // Stays null when none of the four formats matches, and that is what sends the picture through
    // the PNG conversion.
    const char* subtype = nullptr;
    for (const auto& [extension, name] : kShown)
        if (codec != nullptr && codec->MatchExtension(VString(extension))) {
            subtype = name;
            break;
        }
    // Declared outside the block because bytes may point into it until the URL is built.
    std::vector<uint8_t> encoded;
    if (subtype == nullptr) {
        // Any other format goes to the page as PNG.
        const VPictureCodec* png = codecs.FindByExtension(VString("png"));
        cairo_surface_t* surface = nullptr;
        // Decoding comes last, so no surface is made when there is no codec, no PNG encoder or a
        // vector format. In those cases the picture adds nothing to the reply.
        if (codec == nullptr || png == nullptr || codec->IsVector() || codec->Decode(bytes, size, &surface) != VE_OK ||
            surface == nullptr)
            return;
        // The outcome is kept in a variable so that the surface is destroyed once, whether
        // encoding worked or not.
        const bool done = png->Encode(surface, nullptr, encoded) == VE_OK && !encoded.empty();
        cairo_surface_destroy(surface);
        if (!done)
            return;
        bytes = encoded.data();
        size = encoded.size();
        subtype = "png";
    }
    const std::string url = std::string("data:image/") + subtype + ";base64," +
                            vBase64Encode(std::string_view(reinterpret_cast<const char*>(bytes), size));
    VString value;
    value.FromStdString(url);
    SetType(*reply, "picture", VJSONValue(value));
}

void VFormObject_Tabulon::EncodeResult(const champvar_template<256>& inValue, VJSONValue& outReply)
{
    VRefPtr<VJSONObject> reply = AdoptRef(new VJSONObject());
    // Attached before it is filled: the cases below write into the object outReply already holds,
    // and the picture case finds it there. A return without SetType therefore leaves an empty
    // object, not an unset reply.
    outReply.SetObject(reply.Get());
    switch (inValue.fKind) {
        case CV_Alpha:
        case CV_Text:
        case CV_StrVar:
        case CV_StrUnicode: {
            VString text;
            // Text that cannot be converted leaves the reply empty, without a "type".
            if (CVToString(inValue, text))
                SetType(*reply, "string", VJSONValue(text));
            return;
        }
        case CV_Real:
            SetType(*reply, "number", VJSONValue(cv_Get<double>(inValue, kCVOffPayload)));
            return;
        case CV_Word:
            SetType(*reply, "number", VJSONValue(double(cv_Get<int16_t>(inValue, kCVOffPayload))));
            return;
        case CV_Long:
            SetType(*reply, "number", VJSONValue(double(cv_Get<int32_t>(inValue, kCVOffPayload))));
            return;
        case CV_Long8:
            // A double holds whole numbers exactly up to 2^53; larger ones reach the page rounded.
            SetType(*reply, "number", VJSONValue(double(cv_Get<int64_t>(inValue, kCVOffPayload))));
            return;
        case CV_Date: {
            const datum date = cv_Get<datum>(inValue, kCVOffPayload);
            VRefPtr<VJSONObject> value = AdoptRef(new VJSONObject());
            AddDateFields(*value, date.year, date.month, date.day);
            SetType(*reply, "date", VJSONValue(value.Get()));
            return;
        }
        case CV_Undefined:
            (void)reply->SetProperty(ValueKey("type"), VJSONValue(VString("none")));
            return;
        case CV_Bool:
            SetType(*reply, "boolean", VJSONValue::Bool(inValue.fPayload[0] != 0));
            return;
        case CV_Picture:
            convertPictureToBase64(inValue, outReply);
            return;
        case CV_Time: {
            VRefPtr<VJSONObject> value = AdoptRef(new VJSONObject());
            AddTimeFields(*value, cv_Get<int32_t>(inValue, kCVOffPayload));
            SetType(*reply, "time", VJSONValue(value.Get()));
            return;
        }
        // The only object with a page form is one with a date in "value" and, if wanted, seconds
        // in "time". VJsonValueToCV builds that same shape for method calls.
        case CV_Object: {
            const VJSONObject* object = cvdetail::CellPtr<VJSONObject>(inValue);
            if (object == nullptr)
                return;
            const VJSONValue date = object->GetProperty(ValueKey("value"));
            if (!date.IsDate()) {
                (void)reply->SetProperty(ValueKey("type"), VJSONValue(VString("unsupported")));
                return;
            }
            VTime when;
            date.GetTime(when);
            const VJSONValue time = object->GetProperty(ValueKey("time"));
            // Without a numeric "time" the date goes out with 0 hours, minutes and seconds.
            const int64_t seconds = time.IsNumber() ? Whole(time.GetNumber()) : 0;
            VRefPtr<VJSONObject> value = AdoptRef(new VJSONObject());
            AddDateFields(*value, when.GetYear(), when.GetMonth(), when.GetDay());
            AddTimeFields(*value, seconds);
            SetType(*reply, "dateTime", VJSONValue(value.Get()));
            return;
        }
        default:
            (void)reply->SetProperty(ValueKey("type"), VJSONValue(VString("unsupported")));
            return;
    }
}

// Without a form or a language context the options are 0.
unsigned int VFormObject_Tabulon::_JSONOptions() const
{
    VFormContext* form = GetFormContext();
    VDBLanguageContext* language = form != nullptr ? form->GetLanguageContext() : nullptr;
    return language != nullptr ? language->DefaultCVToJSONOptions() : 0;
}

// The shape of the value decides: an object in "value" is a date, a number in "time" without one
// is a time, and the rest is converted plainly. inMethodCall changes only how dates are stored,
// inComponentMethod only how values that are not objects are.
void VFormObject_Tabulon::VJsonValueToCV(const VJSONValue& inValue, champvar_template<256>& outCell, bool inMethodCall,
                                         bool inComponentMethod) const
{
    const unsigned int options = _JSONOptions();
    VJSONObject* object = inValue.GetObject();
    if (object == nullptr) {
        if (!inComponentMethod) {
            // A nonzero result counts as failure. The cell is then reset, so the caller finds an
            // undefined value and nothing half written.
            if (VJSONValueToCV_uninitialized(inValue, outCell, options) != 0) {
                std::memset(&outCell, 0, sizeof outCell);
                outCell.fKind = CV_Undefined;
            }
            return;
        }
        // A component method receives every plain value inside an object.
        VRefPtr<VJSONObject> wrapped = AdoptRef(new VJSONObject());
        (void)wrapped->SetProperty(ValueKey("value"), inValue);
        SetObjectCell(outCell, wrapped.Get());
        return;
    }
    const VJSONValue value = object->GetProperty(ValueKey("value"));
    const VJSONValue time = object->GetProperty(ValueKey("time"));
    if (const VJSONObject* date = value.GetObject()) {
        const int32_t year = NumberProperty(*date, "year");
        const int32_t month = NumberProperty(*date, "month");
        const int32_t day = NumberProperty(*date, "day");
        if (inMethodCall) {
            // Only an absent "time" makes a plain date. A time of 0 is present, so it gives a date
            // with a time at midnight.
            if (time.IsUndefined()) {
                SetDateCell(outCell, year, month, day);
                return;
            }
            VTime when;
            when.FromUTCTime(year, month, day);
            VRefPtr<VJSONObject> both = AdoptRef(new VJSONObject());
            (void)both->SetProperty(ValueKey("value"), VJSONValue(when));
            (void)both->SetProperty(ValueKey("time"), time);
            SetObjectCell(outCell, both.Get());
            return;
        }
        // The page's day 0 (30 December 1899) carries a time of day.
        if (year == 1899 && month == 12 && day == 30) {
            // Reached only outside method calls; in a method call the same day stays a date. With
            // a "time" of 3600 the cell becomes one hour, and without a number it becomes 0.
            SetTimeCell(outCell, time.IsNumber() ? Whole(time.GetNumber()) : 0);
            return;
        }
        // Outside a method call the cell holds the date alone, even when a "time" came with it.
        SetDateCell(outCell, year, month, day);
        return;
    }
    if (time.IsNumber()) {
        // A numeric "time" wins over a plain "value" beside it, and its fraction is dropped:
        // 3725.9 gives 3725 seconds.
        SetTimeCell(outCell, Whole(time.GetNumber()));
        return;
    }
    if (VJSONValueToCV_uninitialized(inValue, outCell, options) != 0) {
        std::memset(&outCell, 0, sizeof outCell);
        outCell.fKind = CV_Undefined;
    }
}
