// Values to JSON and back. Scalars map one to one; arrays become JSON
// arrays of their elements 1 to n and are refilled from JSON arrays through
// the array resizing of the cell library; pictures and pointers travel as
// JSON objects built on their own implementations. The writer assembles
// the text of array cells element by element with the base writer's
// indentation.
#include "values/JSONMapping.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "values/context/V8ZPointer.h"
#include "values/context/VDBLanguageContext.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONPicture.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTime.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/detail/ArrayReading.h"

using cvarray::Cell;
using cvdetail::LoadAt;
using cvdetail::StoreAt;
using ovak::VJSONValue;
using ovak::VString;

namespace {

// Raised by StringifyArrayCV when memory runs out while it gathers and joins the element texts.
constexpr ovak::VError kVE_JoinFailed = ovak::MakeError(ovak::kCOMPONENT_TOOLBOX, 107);

// All three fields must be zero. A date with just one or two zero fields is not empty and goes
// through the normal conversion.
bool IsEmptyDate(const datum& inDate) { return inDate.day == 0 && inDate.month == 0 && inDate.year == 0; }

// The date at 00:00:00.000, in local time or UTC.
ovak::VTime DateToTime(const datum& inDate, bool inLocal)
{
    ovak::VTime t;
    // An empty date skips both conversions, so no time zone shift can turn it into a real day.
    if (IsEmptyDate(inDate))
        return t;
    if (inLocal)
        t.FromLocalTime(inDate.year, inDate.month, inDate.day);
    else
        t.FromUTCTime(inDate.year, inDate.month, inDate.day);
    return t;
}

// The day depends on the zone asked for, so this must use the same zone as the DateToTime call
// that made the time. The time of day is read because the calls deliver it, then dropped.
datum TimeToDate(const ovak::VTime& inTime, bool inLocal)
{
    int32_t y = 0, m = 0, d = 0, hh, mm, ss, ms;
    if (inLocal)
        inTime.GetLocalTime(y, m, d, hh, mm, ss, ms);
    else
        inTime.GetUTCTime(y, m, d, hh, mm, ss, ms);
    return datum{int16_t(d), int16_t(m), int16_t(y)};
}

// A JSON date value gives its own day; any other value is read as a JSON
// date string.
datum JSONToDate(const VJSONValue& inValue, unsigned int inOptions)
{
    ovak::VTime t;
    // Read in UTC whatever the options say, because DateToJSON stores date values at midnight UTC.
    // Reading them in local time would move the day back by one in zones west of Greenwich.
    if (inValue.IsDate()) {
        inValue.GetTime(t);
        return TimeToDate(t, false);
    }
    VString text;
    inValue.GetString(text);
    // A text that is no date gives the empty date, not an error.
    if (!t.FromJSONString(text))
        return datum{0, 0, 0};
    // For a text, the option decides the day: 23:00 UTC on 10 March, read at UTC+2, is 11 March
    // with kCVJSON_LocalTime and 10 March without it.
    return TimeToDate(t, (inOptions & kCVJSON_LocalTime) != 0);
}

void DateToJSON(const datum& inDate, VJSONValue& outValue, unsigned int inOptions)
{
    // Without kCVJSON_DatesAsStrings the local time option has no effect, since the value is
    // stored at midnight UTC.
    if ((inOptions & kCVJSON_DatesAsStrings) == 0) {
        outValue.SetTime(DateToTime(inDate, false));
        return;
    }
    VString text;
    // With the local option the text stands for local midnight: at UTC+2, 10 March starts at 22:00
    // UTC on the 9th. JSONToDate needs the same option to get back to the 10th.
    DateToTime(inDate, (inOptions & kCVJSON_LocalTime) != 0).GetJSONString(text);
    outValue.SetString(text);
}

double TimeToJSONNumber(int32_t inSeconds, unsigned int inOptions)
{
    // Multiplied as a double, because 2147484 seconds in milliseconds would already overflow 32
    // bits.
    return (inOptions & kCVJSON_TimesInMilliseconds) != 0 ? double(inSeconds) * 1000.0 : double(inSeconds);
}

int32_t JSONNumberToTime(double inNumber, unsigned int inOptions)
{
    double v = (inOptions & kCVJSON_TimesInMilliseconds) != 0 ? inNumber / 1000.0 : inNumber;
    v = std::trunc(v);
    // The range is tested before the cast, as casting a double that does not fit is undefined. NaN
    // fails both comparisons and gives 0. In milliseconds, 1999 becomes 1.999 and is cut to 1.
    return v >= -2147483648.0 && v <= 2147483647.0 ? int32_t(v) : 0;
}

// A pointer object inside JSON: an object built around it (null for nil).
void PointerToJSON(V8ZPointer* inPointer, VJSONValue& outValue)
{
    if (inPointer == nullptr) {
        outValue.SetObject(nullptr);
        return;
    }
    // The local reference holds the new object until outValue has been given it, and lets go on
    // return.
    ovak::VRefPtr<ovak::VJSONObject> o(inPointer->NewJSONObject(), false);
    outValue.SetObject(o.Get());
}

void LegacyPointerToJSON(const pointeurrec& inRecord, VJSONValue& outValue)
{
    ovak::VRefPtr<ovak::VJSONObject> o(V8ZPointer::CreateJSONObject(inRecord), false);
    outValue.SetObject(o.Get());
}

// False when the picture's object could not be made.
bool PictureToJSON(const ovak::VPicture* inPicture, VJSONValue& outValue)
{
    // Stands in for a null picture, so that a picture cell without a picture still becomes a
    // picture object and not a JSON null.
    ovak::VPicture empty;
    ovak::VRefPtr<ovak::VJSONObject> o(ovak::VJSONPicture::CreateJSONObject(inPicture ? *inPicture : empty), false);
    if (!o)
        return false;
    outValue.SetObject(o.Get());
    return true;
}

// The text of element i of a legacy text array (18, 21); false when the
// bytes do not convert.
bool LegacyElementText(const Cell& inArray, int32_t inIndex, VString& outText)
{
    const unsigned char* bytes;
    int length;
    cvarray::TextOf(inArray, inIndex, bytes, length);
    outText.Clear();
    // An empty element is a success with an empty text, so that false is left to mean a failed
    // conversion.
    if (bytes == nullptr || length <= 0)
        return true;
    return MacStringToVString(bytes, length, outText);
}

void InlineText(const ovak::VInlineString* inString, VString& outText)
{
    if (inString->fString == nullptr || inString->fLength <= 0)
        outText.Clear();
    else
        outText.FromUniString(inString->fString, inString->fLength);
}

// Builds a new JSON array from elements 1 to the last readable one; element 0 is not written. The
// inner values are chosen by the array's kind, as CVToVJSONValue does for scalars. outValue is
// given the array before the loop fills it, so on a failure it holds the elements pushed so far.
int ArrayToJSON(const Cell& inCell, VJSONValue& outValue, unsigned int inOptions)
{
    const int32_t n = cv_ArrayCount(inCell);
    int32_t last = cvarray::LastReadable(inCell);
    // The smaller of two bounds: with a count of 10 and 6 readable elements, the loop stops at 6
    // and touches no slot beyond them.
    if (last > n)
        last = n;
    ovak::VRefPtr<ovak::VJSONArray> array(new (std::nothrow) ovak::VJSONArray, false);
    // A negative last must not reach the cast, where it would turn into a huge size.
    if (!array || !array->Reserve(size_t(last > 0 ? last : 0)))
        return kCV_NoMemory;
    outValue.SetArray(array.Get());
    int result = kCV_OK;
    for (int32_t i = 1; i <= last; ++i) {
        VJSONValue item;
        // Boolean arrays are packed as bits, so an element has no address of its own and is read
        // through GetBit.
        const uint8_t* s = inCell.fKind == CV_BoolArray ? nullptr : cvarray::Slot(inCell, i);
        switch (inCell.fKind) {
            case CV_RealArray: item.SetNumber(LoadAt<double>(s)); break;
            case CV_ShortArray: item.SetNumber(LoadAt<int16_t>(s)); break;
            case CV_LongArray: item.SetNumber(LoadAt<int32_t>(s)); break;
            case CV_TimeArray: item.SetNumber(TimeToJSONNumber(LoadAt<int32_t>(s), inOptions)); break;
            case CV_DateArray: DateToJSON(LoadAt<datum>(s), item, inOptions); break;
            case CV_StrArray:
            case CV_StrFixArray: {
                VString text;
                if (!LegacyElementText(inCell, i, text)) {
                    item.SetString(VString());
                    // The error is not returned at once: the empty string is pushed first, and the
                    // test after the push ends the loop. The failed element thus still takes its
                    // place in the array.
                    result = kCV_NoMemory;
                    break;
                }
                item.SetString(text);
                break;
            }
            case CV_StrUnicodeArray: {
                VString text;
                InlineText(cvdetail::InlineAt(const_cast<uint8_t*>(s)), text);
                item.SetString(text);
                break;
            }
            case CV_PictArray: {
                const ovak::VPicture* p = LoadAt<ovak::VPicture*>(s);
                // A null or empty picture is no failure and leaves the item as it was constructed.
                // A picture whose object cannot be made ends the conversion with kCV_DataRefused.
                if (p != nullptr && !p->IsPictEmpty() && !PictureToJSON(p, item))
                    result = kCV_DataRefused;
                break;
            }
            case CV_LegacyPtrArray: {
                pointeurrec record;
                // Copied byte by byte, so the slot need not be aligned for the record type.
                std::memcpy(&record, s, sizeof record);
                LegacyPointerToJSON(record, item);
                break;
            }
            case CV_PointerArray: PointerToJSON(LoadAt<V8ZPointer*>(s), item); break;
            case CV_BoolArray: item.SetBool(cvarray::GetBit(inCell, i)); break;
            case CV_ObjectArray: item.SetObject(LoadAt<ovak::VJSONObject*>(s)); break;
            default: break;
        }
        if (!array->Push(item))
            return kCV_NoMemory;
        // Tested after the push, so that the item of a failed element is in the array before the
        // function returns.
        if (result != kCV_OK)
            return result;
    }
    return kCV_OK;
}

// A JSON array into an array cell of kind 14 to 22, 32, 34, 39 or 41.
int JSONToArray(const VJSONValue& inValue, Cell& ioCell, unsigned int inOptions)
{
    // The old elements go before the JSON value is looked at. A value that is no array therefore
    // leaves the cell's array empty and still returns kCV_OK, provided the deletion succeeded.
    int err = DeleteArrayElems(&ioCell, 1, cv_ArrayCount(ioCell));
    const ovak::VJSONArray* json = inValue.GetArray();
    if (err != kCV_OK || json == nullptr)
        return err;
    const size_t m = json->GetCount();
    // Keeps the cast to int and the 1-based index within 32 bits: the largest accepted count is
    // 2147483646.
    if (m > size_t(INT32_MAX - 1))
        return kCV_NoMemory;
    err = InsertArrayElems(&ioCell, 1, int(m));
    if (err != kCV_OK)
        return err;
    for (size_t k = 0; k < m; ++k) {
        const int32_t i = int32_t(k) + 1;
        const VJSONValue& item = *json->GetAtPtr(k);
        if (ioCell.fKind == CV_BoolArray) {
            cvarray::SetBit(reinterpret_cast<uint8_t*>(*cv_ArrayHandle(ioCell)), i, item.IsTrue());
            continue;
        }
        // Worked out anew for each element, so that no address into the array is kept across the
        // SetArrayCVElem call of the string case, which may move the storage.
        uint8_t* s = cvarray::Slot(ioCell, i);
        switch (ioCell.fKind) {
            case CV_RealArray: StoreAt<double>(s, item.GetNumber()); break;
            // Cut to 32 bits first, then to the low 16: 70000 is stored as 4464 (70000 - 65536).
            case CV_ShortArray: StoreAt<int16_t>(s, int16_t(ovak::detail::JSONTruncToInt32(item.GetNumber()))); break;
            case CV_LongArray: StoreAt<int32_t>(s, ovak::detail::JSONTruncToInt32(item.GetNumber())); break;
            case CV_TimeArray: {
                double v = item.GetNumber();
                // The division comes before the truncation, so 90500 milliseconds are stored as 90
                // seconds.
                if ((inOptions & kCVJSON_TimesInMilliseconds) != 0)
                    v /= 1000.0;
                StoreAt<int32_t>(s, ovak::detail::JSONTruncToInt32(v));
                break;
            }
            case CV_DateArray: StoreAt<datum>(s, JSONToDate(item, inOptions)); break;
            case CV_StrArray:
            case CV_StrFixArray:
            case CV_StrUnicodeArray: {
                VString text;
                item.GetString(text);
                // Strings go through a temporary cell and SetArrayCVElem, which converts to the
                // array's own string form. That spares this code from handling the three storage
                // layouts itself.
                Cell value;
                std::memset(&value, 0, sizeof value);
                (void)VStringToCV(text, &value);
                int set = SetArrayCVElem(&ioCell, i, 0, &value, kCVSetConvert);
                // Called before the result is tested, so that the temporary cell is disposed of on
                // the failure path too.
                effcv(&value);
                if (set != kCV_OK)
                    return kCV_NoMemory;
                break;
            }
            case CV_PictArray: {
                const ovak::VJSONPicture* p = ovak::VJSONPicture::CastJSONObject(item.GetObject());
                // The slot gets a copy of its own, independent of the JSON object. An item that is
                // no picture object leaves the slot as InsertArrayElems made it; the pointer and
                // object cases below do the same.
                if (p != nullptr)
                    StoreAt<ovak::VPicture*>(s, new (std::nothrow) ovak::VPicture(p->GetPicture()));
                break;
            }
            case CV_LegacyPtrArray: {
                const V8ZPointer* p = V8ZPointer::CastJSONObject(item.GetObject());
                if (p != nullptr) {
                    pointeurrec record;
                    p->GetLegacyPointer(record);
                    std::memcpy(s, &record, sizeof record);
                }
                break;
            }
            case CV_ObjectArray: {
                ovak::VJSONObject* o = item.GetObject();
                if (o != nullptr) {
                    // The slot needs its own count, because the JSON array keeps one for itself
                    // and may be released before the cell.
                    o->Retain();
                    StoreAt<ovak::VJSONObject*>(s, o);
                }
                break;
            }
            case CV_PointerArray: {
                V8ZPointer* p = V8ZPointer::CastJSONObject(item.GetObject());
                if (p != nullptr) {
                    p->Retain();
                    StoreAt<V8ZPointer*>(s, p);
                }
                break;
            }
            default: break;
        }
    }
    return kCV_OK;
}

// The gate for array kinds in both directions and in the writer. The first test is a range, so it
// relies on the kinds from CV_RealArray to CV_BoolArray being numbered in a row. A kind added here
// needs a case in ArrayToJSON, JSONToArray and StringifyElement; without one, the first two pass
// over its elements silently and the last reports an error.
bool HasJSONArrayForm(unsigned char inKind)
{
    return (inKind >= CV_RealArray && inKind <= CV_BoolArray) || inKind == CV_TimeArray ||
           inKind == CV_StrUnicodeArray || inKind == CV_ObjectArray || inKind == CV_PointerArray;
}

}  // namespace

// Converts by the cell's kind and leaves the cell unchanged. Strings of the four text kinds share
// one path through CVToString, scalars are set directly, and array kinds go to ArrayToJSON. The
// options matter for dates and times, alone or in arrays. A kind without a JSON form returns
// kCV_BadKind and leaves outValue untouched.
int CVToVJSONValue(const Cell& inCell, VJSONValue& outValue, unsigned int inOptions)
{
    switch (inCell.fKind) {
        case CV_Alpha:
        case CV_Text:
        case CV_StrVar:
        case CV_StrUnicode: {
            VString text;
            if (!CVToString(inCell, text))
                return kCV_NoMemory;
            outValue.SetString(text);
            return kCV_OK;
        }
        case CV_Real: outValue.SetNumber(cv_Get<double>(inCell, kCVOffPayload)); return kCV_OK;
        case CV_Word: outValue.SetNumber(cv_Get<int16_t>(inCell, kCVOffPayload)); return kCV_OK;
        case CV_Long: outValue.SetNumber(cv_Get<int32_t>(inCell, kCVOffPayload)); return kCV_OK;
        // A JSON number is a double, exact for integers up to 2^53: 9007199254740993 becomes
        // 9007199254740992. VJSONWriter8Z::StringifyCV writes the digits of the integer itself
        // instead.
        case CV_Long8: outValue.SetNumber(double(cv_Get<int64_t>(inCell, kCVOffPayload))); return kCV_OK;
        case CV_Date: DateToJSON(cv_Get<datum>(inCell, kCVOffPayload), outValue, inOptions); return kCV_OK;
        case CV_Undefined: outValue.SetUndefined(); return kCV_OK;
        case CV_Bool: outValue.SetBool(inCell.fPayload[0] != 0); return kCV_OK;
        case CV_Picture:
            return PictureToJSON(cvdetail::CellPtr<ovak::VPicture>(inCell), outValue) ? kCV_OK : kCV_DataRefused;
        case CV_Time:
            outValue.SetNumber(TimeToJSONNumber(cv_Get<int32_t>(inCell, kCVOffPayload), inOptions));
            return kCV_OK;
        case CV_LegacyPtr: {
            char** h = cvdetail::CellPtr<char*>(inCell);
            // A missing handle, or a block too short for the record, counts as nil; copying from
            // it would read past its end.
            if (h == nullptr || GetHandleSize(h) < int32_t(sizeof(pointeurrec))) {
                outValue.SetObject(nullptr);
                return kCV_OK;
            }
            pointeurrec record;
            // Copied to the stack first, so that no pointer into the handle's block is in use
            // while the JSON object is built.
            std::memcpy(&record, *h, sizeof record);
            LegacyPointerToJSON(record, outValue);
            return kCV_OK;
        }
        case CV_Object: outValue.SetObject(cvdetail::CellPtr<ovak::VJSONObject>(inCell)); return kCV_OK;
        case CV_Pointer: PointerToJSON(cvdetail::CellPtr<V8ZPointer>(inCell), outValue); return kCV_OK;
        case CV_Collection: outValue.SetArray(cvdetail::CellPtr<ovak::VJSONArray>(inCell)); return kCV_OK;
        case CV_Null: outValue.SetNull(); return kCV_OK;
        default:
            if (HasJSONArrayForm(inCell.fKind))
                return ArrayToJSON(inCell, outValue, inOptions);
            return kCV_BadKind;
    }
}

// Takes outCell as raw memory: whatever it held is overwritten, not released, so it must own
// nothing on entry. The JSON type alone picks the kind, and a number becomes CV_Real even when it
// is whole. Objects and arrays are shared by taking a count, while a picture is copied.
int VJSONValueToCV_uninitialized(const VJSONValue& inValue, Cell& outCell, unsigned int)
{
    std::memset(&outCell, 0, sizeof outCell);
    switch (inValue.GetType()) {
        case ovak::JSON_null: outCell.fKind = CV_Null; return kCV_OK;
        case ovak::JSON_false:
        case ovak::JSON_true:
            outCell.fKind = CV_Bool;
            outCell.fPayload[0] = inValue.IsTrue() ? 1 : 0;
            return kCV_OK;
        case ovak::JSON_string: return VStringToCV(*inValue.GetStringPtr(), &outCell);
        case ovak::JSON_number:
            outCell.fKind = CV_Real;
            cv_Set<double>(outCell, kCVOffPayload, inValue.GetNumber());
            return kCV_OK;
        case ovak::JSON_object: {
            ovak::VJSONObject* o = inValue.GetObject();
            // Pointers and pictures travel as JSON objects too, so both casts must come before the
            // general case. Otherwise they would end up as plain CV_Object cells.
            if (V8ZPointer* p = V8ZPointer::CastJSONObject(o)) {
                outCell.fKind = CV_Pointer;
                p->Retain();
                cvdetail::SetCellPtr(outCell, p);
                return kCV_OK;
            }
            if (const ovak::VJSONPicture* pict = ovak::VJSONPicture::CastJSONObject(o)) {
                auto* copy = new (std::nothrow) ovak::VPicture(pict->GetPicture());
                if (copy == nullptr) {
                    // The payload is still zero from the memset, so the caller gets a valid cell
                    // without content along with the error.
                    outCell.fKind = CV_Undefined;
                    return kCV_NoMemory;
                }
                outCell.fKind = CV_Picture;
                cvdetail::SetCellPtr(outCell, copy);
                return kCV_OK;
            }
            outCell.fKind = CV_Object;
            // A null object keeps the kind CV_Object with a null pointer; it does not turn into
            // CV_Null. Arrays below are treated alike.
            if (o != nullptr)
                o->Retain();
            cvdetail::SetCellPtr(outCell, o);
            return kCV_OK;
        }
        case ovak::JSON_array: {
            ovak::VJSONArray* a = inValue.GetArray();
            outCell.fKind = CV_Collection;
            if (a != nullptr)
                a->Retain();
            cvdetail::SetCellPtr(outCell, a);
            return kCV_OK;
        }
        case ovak::JSON_date: {
            ovak::VTime t;
            inValue.GetTime(t);
            outCell.fKind = CV_Date;
            // The UTC day, as in JSONToDate, so that a date written by DateToJSON as a date value
            // comes back as the same day.
            cv_Set<datum>(outCell, kCVOffPayload, TimeToDate(t, false));
            return kCV_OK;
        }
        default: outCell.fKind = CV_Undefined; return kCV_OK;
    }
}

// Here the kind already in the cell decides, and the JSON value is converted to fit it. outOwns
// (may be null) reports whether the cell was given content that has to be released later; pictures
// and arrays are replaced in place and report false. The object, pointer and collection cases do
// not release the old pointer themselves, so the caller must have done so before.
int VJSONValueToCV(const VJSONValue& inValue, Cell& ioCell, unsigned int inOptions, bool* outOwns)
{
    bool owns = false;
    int result = kCV_OK;
    switch (ioCell.fKind) {
        case CV_Alpha:
        case CV_StrVar: {
            VString text;
            inValue.GetString(text);
            const bool alpha = ioCell.fKind == CV_Alpha;
            // CV_Alpha has a fixed room of 255 characters, while CV_StrVar carries its own
            // maximum. That maximum is clamped because the length byte of a Pascal string cannot
            // exceed 255: a stored 300 gives 255 and -5 gives 0.
            int16_t room = alpha ? 255 : cv_Get<int16_t>(ioCell, kCVOffStrVarLength);
            if (room < 0)
                room = 0;
            if (room > 255)
                room = 255;
            // The string starts at a different offset in the two kinds. The size passed below
            // includes the length byte, so a room of 80 is passed as 81.
            uint8_t* p = cv_Bytes(ioCell) + (alpha ? 2 : kCVOffStrVarString);
            (void)VStringToMacPString(text, p, unsigned(room) + 1);
            break;
        }
        case CV_Text: {
            VString text;
            inValue.GetString(text);
            char** h = nullptr;
            if (VStringTo8ZTextHandle(text, &h) != 0) {
                result = kCV_NoMemory;
                // Leaves a valid empty text, length and handle agreeing, and owns stays false
                // because nothing was allocated.
                cv_Set<int16_t>(ioCell, kCVOffTextLength, 0);
                cv_Set<char**>(ioCell, kCVOffTextHandle, nullptr);
                break;
            }
            if (!ccrecord_FromHandle(h, cvdetail::CellText(ioCell)))
                result = kCV_NoMemory;
            owns = true;
            break;
        }
        case CV_StrUnicode: {
            VString text;
            inValue.GetString(text);
            result = VStringToCV(text, &ioCell);
            owns = true;
            break;
        }
        case CV_Real: cv_Set<double>(ioCell, kCVOffPayload, inValue.GetNumber()); break;
        case CV_Date: cv_Set<datum>(ioCell, kCVOffPayload, JSONToDate(inValue, inOptions)); break;
        case CV_Undefined:
            // A cell without a kind takes the one that suits the JSON value. owns is set whatever
            // that kind turns out to be, so it can be true for a plain number as well.
            result = VJSONValueToCV_uninitialized(inValue, ioCell, inOptions);
            owns = true;
            break;
        case CV_Bool: ioCell.fPayload[0] = inValue.GetBool() ? 1 : 0; break;
        case CV_Word:
            cv_Set<int16_t>(ioCell, kCVOffPayload, int16_t(ovak::detail::JSONTruncToInt32(inValue.GetNumber())));
            break;
        case CV_Long: cv_Set<int32_t>(ioCell, kCVOffPayload, ovak::detail::JSONTruncToInt32(inValue.GetNumber())); break;
        case CV_Picture: {
            const ovak::VJSONPicture* pict = ovak::VJSONPicture::CastJSONObject(inValue.GetObject());
            // JSON null and undefined clear the picture. Any other value that is no picture object
            // is refused, and the cell keeps the picture it has.
            if (!(inValue.IsNull() || inValue.IsUndefined()) && pict == nullptr) {
                result = kCV_BadKind;
                break;
            }
            ovak::VPicture* copy = nullptr;
            // The copy is made before the old picture is deleted, so running out of memory leaves
            // the cell as it was.
            if (pict != nullptr && (copy = new (std::nothrow) ovak::VPicture(pict->GetPicture())) == nullptr) {
                result = kCV_NoMemory;
                break;
            }
            delete cvdetail::CellPtr<ovak::VPicture>(ioCell);
            cvdetail::SetCellPtr(ioCell, copy);
            break;
        }
        case CV_Time: cv_Set<int32_t>(ioCell, kCVOffPayload, JSONNumberToTime(inValue.GetNumber(), inOptions)); break;
        case CV_LegacyPtr: {
            const V8ZPointer* p = V8ZPointer::CastJSONObject(inValue.GetObject());
            // A value that is no pointer object leaves the cell unchanged and still returns
            // kCV_OK. The CV_Pointer case below differs: it stores a null pointer.
            if (p == nullptr)
                break;
            char** h = nouvhandle(int32_t(sizeof(pointeurrec)), 0);
            if (h == nullptr) {
                result = kCV_NoMemory;
                break;
            }
            pointeurrec record;
            p->GetLegacyPointer(record);
            std::memcpy(*h, &record, sizeof record);
            cvdetail::SetCellPtr(ioCell, h);
            owns = true;
            break;
        }
        case CV_Long8: cv_Set<int64_t>(ioCell, kCVOffPayload, ovak::detail::JSONTruncToInt64(inValue.GetNumber())); break;
        case CV_Object: {
            ovak::VJSONObject* o = inValue.GetObject();
            if (o != nullptr)
                o->Retain();
            cvdetail::SetCellPtr(ioCell, o);
            owns = true;
            break;
        }
        case CV_Pointer: {
            V8ZPointer* p = V8ZPointer::CastJSONObject(inValue.GetObject());
            if (p != nullptr)
                p->Retain();
            cvdetail::SetCellPtr(ioCell, p);
            owns = true;
            break;
        }
        case CV_Collection: {
            ovak::VJSONArray* a = inValue.GetArray();
            if (a != nullptr)
                a->Retain();
            cvdetail::SetCellPtr(ioCell, a);
            owns = true;
            break;
        }
        // A null cell has no payload to fill, so it merely checks that the JSON value is null too.
        case CV_Null: result = inValue.IsNull() ? kCV_OK : kCV_BadKind; break;
        default:
            result = HasJSONArrayForm(ioCell.fKind) ? JSONToArray(inValue, ioCell, inOptions) : kCV_BadKind;
            break;
    }
    if (outOwns != nullptr)
        *outOwns = owns;
    return result;
}

// Maps by type alone, without seeing the value. An object that holds a pointer or a picture is
// thus reported as CV_Object, although VJSONValueToCV_uninitialized would make a CV_Pointer or
// CV_Picture cell of it.
unsigned char JSONTypeTo8ZKind(ovak::JSONType inType)
{
    switch (inType) {
        case ovak::JSON_null: return CV_Null;
        case ovak::JSON_false:
        case ovak::JSON_true: return CV_Bool;
        case ovak::JSON_string: return CV_Text;
        case ovak::JSON_number: return CV_Real;
        case ovak::JSON_object: return CV_Object;
        case ovak::JSON_array: return CV_Collection;
        case ovak::JSON_undefined: return CV_Undefined;
        case ovak::JSON_date: return CV_Date;
        default: return CV_Undefined;
    }
}

// Translates one set of option bits into the kCVJSON_ flags used above. Local time counts just
// when dates are written as strings: 0x620 gives all three flags, 0x420 gives milliseconds alone,
// and 0x20 by itself gives 0.
unsigned int ConvertSVOOptions(unsigned int inDataSourceOptions)
{
    unsigned int options = 0;
    if ((inDataSourceOptions & 0x200) != 0) {
        options = kCVJSON_DatesAsStrings;
        if ((inDataSourceOptions & 0x20) != 0)
            options |= kCVJSON_LocalTime;
    }
    if ((inDataSourceOptions & 0x400) != 0)
        options |= kCVJSON_TimesInMilliseconds;
    return options;
}

// ---------------------------------------------------------------- writer

VJSONWriter8Z::VJSONWriter8Z(VDBLanguageContext* inContext, unsigned int inOptions)
    : ovak::VJSONWriter(inOptions), fContext(inContext)
{
}

VJSONWriter8Z::~VJSONWriter8Z() = default;

void VJSONWriter8Z::DebugDump(VString& ioDump) const
{
    ovak::VJSONWriter::DebugDump(ioDump);
    ioDump.AppendCString(" (language values)");
}

// Without a context, dates are written in UTC and, by the next method, times in seconds. Both ask
// the context at each call, so a changed setting takes effect from the next value written.
bool VJSONWriter8Z::DatesInLocalTime() const { return fContext != nullptr && fContext->GetDatesInObjects() == 1; }

bool VJSONWriter8Z::TimesInMilliseconds() const { return fContext != nullptr && fContext->GetTimesInMilliseconds(); }

// Leaves the escaping to the base writer, under this writer's options. Despite the name, outText
// is replaced and not extended. Null units count as an empty text whatever length is passed.
void VJSONWriter8Z::AppendLiteral(const ovak::UniChar* inUnits, ovak::VIndex inLength, VString& outText) const
{
    std::vector<ovak::UniChar> units;
    ovak::VJSONWriter::AppendJSONString(inUnits, inUnits != nullptr ? inLength : 0, GetOptions(), units);
    outText.FromUniString(units.data(), ovak::VIndex(units.size()));
}

namespace {

void DecimalText(int64_t inValue, VString& outText)
{
    // The longest value, "-9223372036854775808", takes 20 characters and a zero byte.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(inValue));
    outText = VString(buffer);
}

}  // namespace

// Gives the text of one element without leading indentation, which StringifyArrayCV adds. The
// index is not checked here: it must lie between 1 and the last readable element. Integers are
// printed from their own type, so they never pass through a double.
ovak::VError VJSONWriter8Z::StringifyElement(const Cell& inArray, int32_t inIndex, VString& outText)
{
    const uint8_t* s = inArray.fKind == CV_BoolArray ? nullptr : cvarray::Slot(inArray, inIndex);
    switch (inArray.fKind) {
        case CV_RealArray: return StringifyValue(VJSONValue(LoadAt<double>(s)), outText);
        case CV_ShortArray: DecimalText(LoadAt<int16_t>(s), outText); return ovak::VE_OK;
        case CV_LongArray: DecimalText(LoadAt<int32_t>(s), outText); return ovak::VE_OK;
        case CV_TimeArray: {
            // Widened before the multiplication, since from 2147484 seconds upward the
            // milliseconds no longer fit in 32 bits.
            int64_t seconds = LoadAt<int32_t>(s);
            DecimalText(TimesInMilliseconds() ? seconds * 1000 : seconds, outText);
            return ovak::VE_OK;
        }
        case CV_DateArray: {
            VString text;
            // The writer's dates are strings in every case; there is no counterpart here to the
            // date values of DateToJSON.
            DateToTime(LoadAt<datum>(s), DatesInLocalTime()).GetJSONString(text);
            AppendLiteral(text.GetCPointer(), text.GetLength(), outText);
            return ovak::VE_OK;
        }
        case CV_StrArray:
        case CV_StrFixArray: {
            VString text;
            if (!LegacyElementText(inArray, inIndex, text))
                return ovak::VE_MEMORY_FULL;
            AppendLiteral(text.GetCPointer(), text.GetLength(), outText);
            return ovak::VE_OK;
        }
        case CV_StrUnicodeArray: {
            const ovak::VInlineString* str = cvdetail::InlineAt(const_cast<uint8_t*>(s));
            AppendLiteral(str->fString, str->fLength, outText);
            return ovak::VE_OK;
        }
        case CV_BoolArray:
            outText = cvarray::GetBit(inArray, inIndex) ? VJSONValue::sTrueString : VJSONValue::sFalseString;
            return ovak::VE_OK;
        case CV_ObjectArray: {
            const ovak::VJSONObject* o = LoadAt<ovak::VJSONObject*>(s);
            // JSON arrays hold no undefined value: an element without an
            // object is null, so that the text parses back.
            if (o == nullptr) {
                outText = VJSONValue::sNullString;
                return ovak::VE_OK;
            }
            return StringifyObject(o, outText);
        }
        case CV_PointerArray:
        case CV_LegacyPtrArray: {
            // Both pointer forms are first turned into a JSON object. The local value holds that
            // object until its text has been written.
            VJSONValue value;
            if (inArray.fKind == CV_PointerArray) {
                PointerToJSON(LoadAt<V8ZPointer*>(s), value);
            } else {
                pointeurrec record;
                std::memcpy(&record, s, sizeof record);
                LegacyPointerToJSON(record, value);
            }
            return StringifyObject(value.GetObject(), outText);
        }
        default: return ovak::vThrowError(ovak::VE_UNIMPLEMENTED);
    }
}

ovak::VError VJSONWriter8Z::StringifyArrayCV(const Cell& inArray, VString& outText)
{
    int32_t n = cv_ArrayCount(inArray);
    int32_t last = cvarray::LastReadable(inArray);
    if (last > n)
        last = n;
    // An empty array is written without indentation and before the level is touched.
    if (last < 1) {
        outText = VString("[]");
        return ovak::VE_OK;
    }
    try {
        std::vector<VString> parts;
        parts.reserve(size_t(last));
        // Raised before the elements are written, so that objects nested in them are indented from
        // the inner level.
        IncrementLevel();
        VString indent;
        GetIndentString(indent);
        for (int32_t i = 1; i <= last; ++i) {
            VString element;
            ovak::VError err = StringifyElement(inArray, i, element);
            if (err != ovak::VE_OK) {
                // Without this, whatever the same writer produces after the error would be
                // indented one level too deep.
                DecrementLevel();
                return err;
            }
            VString text = indent;
            text.AppendString(element);
            parts.push_back(std::move(text));
        }
        DecrementLevel();
        // Read again at the outer level, so that the closing bracket lines up with the surrounding
        // text and not with the elements.
        GetIndentString(indent);
        VString joined("[");
        for (size_t k = 0; k < parts.size(); ++k) {
            if (k > 0)
                joined.AppendUniChar(',');
            joined.AppendString(parts[k]);
        }
        joined.AppendString(indent);
        joined.AppendUniChar(']');
        outText = std::move(joined);
        return ovak::VE_OK;
    } catch (const std::bad_alloc&) {
        // Turns a failed allocation in the vector into an error code, so that callers need not
        // expect this exception.
        return ovak::vThrowError(kVE_JoinFailed);
    }
}

// Writes a cell straight to text, mostly without a JSON value in between, which keeps 64-bit
// integers exact: 9007199254740993 keeps its last digit. outText is cleared first, so an
// unsupported kind leaves it empty. Times and dates follow the context's settings, not the option
// flags of CVToVJSONValue.
ovak::VError VJSONWriter8Z::StringifyCV(const Cell& inCell, VString& outText)
{
    outText.Clear();
    switch (inCell.fKind) {
        case CV_Alpha:
        case CV_Text:
        case CV_StrVar:
        case CV_StrUnicode: {
            VString text;
            if (!CVToString(inCell, text))
                return ovak::VE_MEMORY_FULL;
            AppendLiteral(text.GetCPointer(), text.GetLength(), outText);
            return ovak::VE_OK;
        }
        case CV_Real: return StringifyValue(VJSONValue(cv_Get<double>(inCell, kCVOffPayload)), outText);
        case CV_Word: DecimalText(cv_Get<int16_t>(inCell, kCVOffPayload), outText); return ovak::VE_OK;
        case CV_Long: DecimalText(cv_Get<int32_t>(inCell, kCVOffPayload), outText); return ovak::VE_OK;
        case CV_Long8: DecimalText(cv_Get<int64_t>(inCell, kCVOffPayload), outText); return ovak::VE_OK;
        case CV_Bool:
            outText = inCell.fPayload[0] != 0 ? VJSONValue::sTrueString : VJSONValue::sFalseString;
            return ovak::VE_OK;
        case CV_Null: outText = VJSONValue::sNullString; return ovak::VE_OK;
        case CV_Date: {
            VString text;
            DateToTime(cv_Get<datum>(inCell, kCVOffPayload), DatesInLocalTime()).GetJSONString(text);
            AppendLiteral(text.GetCPointer(), text.GetLength(), outText);
            return ovak::VE_OK;
        }
        case CV_Time: {
            int64_t seconds = cv_Get<int32_t>(inCell, kCVOffPayload);
            DecimalText(TimesInMilliseconds() ? seconds * 1000 : seconds, outText);
            return ovak::VE_OK;
        }
        case CV_Object: {
            const ovak::VJSONObject* o = cvdetail::CellPtr<ovak::VJSONObject>(inCell);
            if (o == nullptr) {
                // A cell without an object or collection is written as undefined, unlike an empty
                // element of an object array, which StringifyElement writes as null.
                outText = VJSONValue::sUndefinedString;
                return ovak::VE_OK;
            }
            return StringifyObject(o, outText);
        }
        case CV_Collection: {
            const ovak::VJSONArray* a = cvdetail::CellPtr<ovak::VJSONArray>(inCell);
            if (a == nullptr) {
                outText = VJSONValue::sUndefinedString;
                return ovak::VE_OK;
            }
            return StringifyArray(a, outText);
        }
        case CV_Pointer:
        case CV_LegacyPtr: {
            VJSONValue value;
            // No options are needed, because the two pointer cases of CVToVJSONValue do not look
            // at them.
            if (CVToVJSONValue(inCell, value, 0) != kCV_OK)
                return ovak::VE_MEMORY_FULL;
            return StringifyObject(value.GetObject(), outText);
        }
        default:
            // Picture arrays have a JSON form, but StringifyElement has no case for their
            // elements, so they are turned away here before any text is built.
            if (inCell.fKind != CV_PictArray && HasJSONArrayForm(inCell.fKind))
                return StringifyArrayCV(inCell, outText);
            return ovak::vThrowError(ovak::VE_UNIMPLEMENTED);
    }
}

// ---------------------------------------------------------------- cloner

VJSONCloner8Z::VJSONCloner8Z(VDBLanguageContext* inContext, bool inOption)
    : ovak::VJSONCloner(true), fContext(inContext), fOption(inOption)
{
}

VJSONCloner8Z::~VJSONCloner8Z() = default;

void VJSONCloner8Z::DebugDump(VString& ioDump) const
{
    ovak::VJSONCloner::DebugDump(ioDump);
    // The base class writes its part first; the suffix then tells apart cloners built with and
    // without the option.
    ioDump.AppendCString(fOption ? " (language values, pointers resolved)" : " (language values)");
}
