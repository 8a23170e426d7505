// The exchange of value cells with toolbox values (VValueSingle and its
// classes) and the text elements of text arrays as toolbox strings. A new
// toolbox value belongs to the caller; a cell filled here owns what it holds.
#include <new>

#include "platform/core/VBlob.h"
#include "platform/core/VJSONObjectValue.h"
#include "platform/core/VTime.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValues.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/detail/CellSlots.h"

using cvdetail::Cell;

namespace {

// The all-zero date stands for "no date" and becomes the toolbox null date. VValueToCV does the
// reverse and writes 0/0/0 for a null date, so an empty date survives the trip both ways.
void DateToTime(const datum& inDate, ovak::VTime& outTime)
{
    // All three fields must be zero. A partly filled date such as day 0, month 5, year 2020 goes
    // to FromUTCTime as it is.
    if (inDate.day == 0 && inDate.month == 0 && inDate.year == 0)
        outTime.SetNullDate();
    else
        outTime.FromUTCTime(inDate.year, inDate.month, inDate.day);
}

// Writes a BLOB's bytes into a toolbox BLOB: 0 or -4.
int FillBlob(const Cell& inCell, ovak::VBlob& ioBlob)
{
    // The length is asked of the handle itself; the size field that VValueToCV stores beside it is
    // not read. An empty BLOB cell from VValueToCV has a null handle, so the handle is
    // dereferenced only once the size is known not to be zero.
    char** h = cv_Get<char**>(inCell, kCVOffBlobHandle);
    int32_t size = GetHandleSize(h);
    if (size == 0)
        return ioBlob.SetSize(0) == ovak::VE_OK ? kCV_OK : kCV_DataRefused;
    // PutData writes from offset 0, then SetSize fixes the exact length: a target that held 50
    // bytes and receives 10 ends at 10, without 40 old bytes behind them.
    if (ioBlob.PutData(*h, ovak::VSize(size), 0) != ovak::VE_OK || ioBlob.SetSize(ovak::VSize(size)) != ovak::VE_OK) {
        (void)ioBlob.SetSize(0);
        // The target is emptied first, so a refusal does not leave new bytes mixed with old ones.
        // Its former content is not brought back.
        return kCV_DataRefused;
    }
    return kCV_OK;
}

}  // namespace

// Makes a new toolbox value of the class that suits the cell's kind. On a bad kind or a failed
// allocation *outValue is null, but a BLOB whose bytes were refused is still handed over, emptied,
// with kCV_DataRefused. A caller must therefore look at the pointer, not just the result, to know
// whether it has a value to free.
int CVToVValue(const Cell& inCell, const ovak::VValueSingle** outValue)
{
    if (outValue == nullptr)
        return kCV_BadKind;
    *outValue = nullptr;
    // Most cases skip the filling when the allocation fails and leave this null; the one test
    // after the switch turns that into kCV_NoMemory.
    ovak::VValueSingle* value = nullptr;
    int result = kCV_OK;
    switch (inCell.fKind) {
        case CV_Alpha:
        case CV_Text:
        case CV_StrVar:
        case CV_StrUnicode: {
            auto* s = new (std::nothrow) ovak::VString;
            if (s != nullptr)
                (void)CVToString(inCell, *s);
            value = s;
            break;
        }
        case CV_Real: {
            auto* v = new (std::nothrow) ovak::VReal;
            if (v != nullptr)
                v->Set(cv_Get<double>(inCell, kCVOffPayload));
            value = v;
            break;
        }
        case CV_Date: {
            auto* v = new (std::nothrow) ovak::VTime;
            if (v != nullptr)
                DateToTime(cv_Get<datum>(inCell, kCVOffPayload), *v);
            value = v;
            break;
        }
        case CV_Bool: {
            auto* v = new (std::nothrow) ovak::VBoolean;
            // Any nonzero first payload byte counts as true.
            if (v != nullptr)
                v->Set(inCell.fPayload[0] != 0);
            value = v;
            break;
        }
        case CV_Word: {
            auto* v = new (std::nothrow) ovak::VWord;
            if (v != nullptr)
                v->Set(cv_Get<int16_t>(inCell, kCVOffPayload));
            value = v;
            break;
        }
        case CV_Long: {
            auto* v = new (std::nothrow) ovak::VLong;
            if (v != nullptr)
                v->Set(cv_Get<int32_t>(inCell, kCVOffPayload));
            value = v;
            break;
        }
        case CV_Long8: {
            auto* v = new (std::nothrow) ovak::VLong8;
            if (v != nullptr)
                v->Set(cv_Get<int64_t>(inCell, kCVOffPayload));
            value = v;
            break;
        }
        case CV_Picture: {
            // A picture cell may hold no picture. That gives an empty VPicture rather than an
            // error; otherwise the new value is a VPicture object apart from the cell's own.
            ovak::VPicture* p = cvdetail::CellPtr<ovak::VPicture>(inCell);
            value = p != nullptr ? new (std::nothrow) ovak::VPicture(*p) : new (std::nothrow) ovak::VPicture;
            break;
        }
        case CV_Time: {
            auto* v = new (std::nothrow) ovak::VDuration;
            if (v != nullptr)
                v->FromNbSeconds(cv_Get<int32_t>(inCell, kCVOffPayload));
            value = v;
            break;
        }
        case CV_Blob: {
            auto* v = new (std::nothrow) ovak::VBlobWithPtr;
            // The one case that can change result while still producing a value.
            if (v != nullptr)
                result = FillBlob(inCell, *v);
            value = v;
            break;
        }
        case CV_Object: {
            auto* v = new (std::nothrow) ovak::VJSONObjectValue(cvdetail::CellPtr<ovak::VJSONObject>(inCell));
            // A failed allocation is answered here with kCV_DataRefused, not the kCV_NoMemory of
            // the other kinds, hence the return before the common test.
            if (v == nullptr)
                return kCV_DataRefused;
            value = v;
            break;
        }
        case CV_Null:
            value = new (std::nothrow) ovak::VEmpty;
            break;
        // Undefined cells and array cells end here, with *outValue still null.
        default:
            return kCV_BadKind;
    }
    if (value == nullptr)
        return kCV_NoMemory;
    *outValue = value;
    return result;
}

// Fills an existing toolbox value instead of making one. Each case tests the target's kind before
// writing, so a mismatch returns kCV_BadKind with the target untouched. A CV_Null cell is refused
// here, although the other overload turns it into a VEmpty.
int CVToVValue(const Cell& inCell, ovak::VValueSingle& ioValue)
{
    // The static_casts below rely on this kind matching the real class of ioValue; a new case
    // needs its test before its cast.
    const ovak::ValueKind vk = ioValue.GetValueKind();
    switch (inCell.fKind) {
        case CV_Alpha:
        case CV_Text:
        case CV_StrVar:
        case CV_StrUnicode:
            if (vk != ovak::VK_STRING)
                return kCV_BadKind;
            (void)CVToString(inCell, static_cast<ovak::VString&>(ioValue));
            return kCV_OK;
        case CV_Real:
            if (vk != ovak::VK_REAL && vk != ovak::VK_FLOAT)
                return kCV_BadKind;
            ioValue.FromReal(cv_Get<double>(inCell, kCVOffPayload));
            return kCV_OK;
        case CV_Date: {
            if (vk != ovak::VK_TIME)
                return kCV_BadKind;
            DateToTime(cv_Get<datum>(inCell, kCVOffPayload), static_cast<ovak::VTime&>(ioValue));
            // A null date and a null value are two different states. After 0/0/0 the VTime has a
            // null date but is itself not null.
            ioValue.SetNull(false);
            return kCV_OK;
        }
        case CV_Bool:
            if (vk != ovak::VK_BOOLEAN)
                return kCV_BadKind;
            ioValue.FromBoolean(inCell.fPayload[0] != 0);
            return kCV_OK;
        case CV_Word:
            // A word cell fits a word value alone. VValueToCV reads a VWord into a long cell, and
            // the long case below does not accept VK_WORD, so a word value does not take back the
            // cell made from it.
            if (vk != ovak::VK_WORD)
                return kCV_BadKind;
            ioValue.FromWord(cv_Get<int16_t>(inCell, kCVOffPayload));
            return kCV_OK;
        case CV_Long:
            if (vk != ovak::VK_LONG && vk != ovak::VK_LONG8 && vk != ovak::VK_BYTE && vk != 16)
                return kCV_BadKind;
            ioValue.FromLong(cv_Get<int32_t>(inCell, kCVOffPayload));
            return kCV_OK;
        case CV_Picture: {
            if (vk != ovak::VK_IMAGE)
                return kCV_BadKind;
            ovak::VPicture* p = cvdetail::CellPtr<ovak::VPicture>(inCell);
            // Without a picture in the cell the target is overwritten with an empty one, so its
            // old image does not remain.
            static_cast<ovak::VPicture&>(ioValue) = p != nullptr ? *p : ovak::VPicture();
            return kCV_OK;
        }
        case CV_Time:
            if (vk != ovak::VK_DURATION)
                return kCV_BadKind;
            static_cast<ovak::VDuration&>(ioValue).FromNbSeconds(cv_Get<int32_t>(inCell, kCVOffPayload));
            return kCV_OK;
        case CV_Long8:
            if (vk != ovak::VK_LONG8)
                return kCV_BadKind;
            ioValue.FromLong8(cv_Get<int64_t>(inCell, kCVOffPayload));
            return kCV_OK;
        case CV_Blob:
            if (vk != ovak::VK_BLOB)
                return kCV_BadKind;
            return FillBlob(inCell, static_cast<ovak::VBlob&>(ioValue));
        case CV_Object:
            if (vk != ovak::VK_OBJECT)
                return kCV_BadKind;
            static_cast<ovak::VJSONObjectValue&>(ioValue).SetObject(cvdetail::CellPtr<ovak::VJSONObject>(inCell));
            return kCV_OK;
        default:
            return kCV_BadKind;
    }
}

// Reads a toolbox value into a cell. A null value keeps its kind and gets zero or empty content;
// it does not become CV_Null. Where a BLOB or picture fails, the kind is already set but the
// payload is still zero, so the cell reads as an empty one of that kind.
int VValueToCV(const ovak::VValueSingle& inValue, Cell* outCell)
{
    const bool null = inValue.IsNull();
    // The payload is overwritten, not released. A handle or pointer the cell owned before would be
    // lost, so the caller must pass a cell that owns nothing.
    std::memset(cv_Bytes(*outCell) + kCVOffPayload, 0, sizeof(Cell) - kCVOffPayload);
    outCell->fKind = CV_Undefined;
    switch (unsigned(inValue.GetValueKind())) {
        case ovak::VK_BOOLEAN:
            outCell->fKind = CV_Bool;
            outCell->fPayload[0] = !null && inValue.GetBoolean() ? 1 : 0;
            return kCV_OK;
        // The small integer kinds widen to a long cell, so the original width cannot be told from
        // the cell.
        case ovak::VK_BYTE:
        case ovak::VK_WORD:
        case ovak::VK_LONG:
        case 16:   // an integer kind read as a long
            outCell->fKind = CV_Long;
            cv_Set<int32_t>(*outCell, kCVOffPayload, null ? 0 : inValue.GetLong());
            return kCV_OK;
        case ovak::VK_LONG8:
            outCell->fKind = CV_Long8;
            cv_Set<int64_t>(*outCell, kCVOffPayload, null ? 0 : inValue.GetLong8());
            return kCV_OK;
        case ovak::VK_REAL:
        case ovak::VK_FLOAT:
            outCell->fKind = CV_Real;
            cv_Set<double>(*outCell, kCVOffPayload, null ? 0.0 : inValue.GetReal());
            return kCV_OK;
        case ovak::VK_TIME: {
            outCell->fKind = CV_Date;
            const auto& t = static_cast<const ovak::VTime&>(inValue);
            // A null value and a null date both end as 0/0/0.
            if (null || t.IsNullDate()) {
                cv_Set(*outCell, kCVOffPayload, datum{0, 0, 0});
                return kCV_OK;
            }
            int32_t y, m, d, h, mi, s, ms;
            // The time of day is fetched too but dropped. Reading in UTC matches FromUTCTime in
            // DateToTime, so no time zone can shift the day. Note the order: year first here, day
            // first in datum.
            t.GetUTCTime(y, m, d, h, mi, s, ms);
            cv_Set(*outCell, kCVOffPayload, datum{int16_t(d), int16_t(m), int16_t(y)});
            return kCV_OK;
        }
        case ovak::VK_DURATION: {
            outCell->fKind = CV_Time;
            int64_t seconds = null ? 0 : static_cast<const ovak::VDuration&>(inValue).ConvertToSeconds();
            // A duration beyond 32 bits is stored as 0 instead of wrapping: 90000 seconds fits and
            // is kept, while 3000000000 would become -1294967296, differs from the original and
            // gives 0.
            cv_Set<int32_t>(*outCell, kCVOffPayload, seconds == int32_t(seconds) ? int32_t(seconds) : 0);
            return kCV_OK;
        }
        case ovak::VK_STRING:
            if (null)
                return VStringToCV(ovak::VString(), outCell);
            return VStringToCV(static_cast<const ovak::VString&>(inValue), outCell);
        case ovak::VK_UUID: {
            ovak::VString text;
            if (!null)
                inValue.GetString(text);
            return VStringToCV(text, outCell);
        }
        case ovak::VK_BLOB: {
            outCell->fKind = CV_Blob;
            const auto& blob = static_cast<const ovak::VBlob&>(inValue);
            ovak::VSize size = null ? 0 : blob.GetSize();
            // An empty BLOB needs no handle; the zeroed payload already says size 0 and null
            // handle.
            if (size == 0)
                return kCV_OK;
            // Handle sizes and the cell's size field are 32-bit signed, so a larger BLOB is
            // refused before the cast could cut its size.
            if (size > ovak::VSize(INT32_MAX))
                return kCV_NoMemory;
            char** h = nouvhandle(int32_t(size));
            if (h == nullptr)
                return kCV_NoMemory;
            if (blob.GetData(*h, size, 0) != ovak::VE_OK) {
                // The handle is not in the cell yet, so it must be freed here. Size and handle are
                // stored after the copy succeeds, which keeps a failed cell from pointing at freed
                // memory.
                effhandle(h);
                return kCV_DataRefused;
            }
            cv_Set<int32_t>(*outCell, kCVOffBlobSize, int32_t(size));
            cv_Set(*outCell, kCVOffBlobHandle, h);
            return kCV_OK;
        }
        case ovak::VK_IMAGE: {
            outCell->fKind = CV_Picture;
            if (null)
                return kCV_OK;
            auto* p = new (std::nothrow) ovak::VPicture(static_cast<const ovak::VPicture&>(inValue));
            if (p == nullptr)
                return kCV_NoMemory;
            cvdetail::SetCellPtr(*outCell, p);
            return kCV_OK;
        }
        case ovak::VK_OBJECT: {
            outCell->fKind = CV_Object;
            // The object is shared, not copied: the cell holds a reference of its own, and changes
            // made through either side show in both.
            if (!null)
                cvdetail::SetCellPtr(*outCell, ovak::RetainRefCountable(
                                                   static_cast<const ovak::VJSONObjectValue&>(inValue).GetObject()));
            return kCV_OK;
        }
        default:
            return kCV_BadKind;
    }
}

// The text is cleared first, so a wrong kind or a failed element fetch leaves it empty. The index
// is not tested here; an error from GetArrayCVElem is passed on unchanged.
int GetStringFromArray(const Cell* inArray, int inIndex, ovak::VString& outString)
{
    outString.Clear();
    const unsigned char kind = inArray->fKind;
    if (kind != CV_StrArray && kind != CV_StrFixArray && kind != CV_StrUnicodeArray)
        return kCV_BadKind;
    Cell element;
    bool owns = false;
    int result = GetArrayCVElem(inArray, inIndex, 0, &element, &owns, false);
    if (result != kCV_OK)
        return result;
    return CVToString(element, outString) ? kCV_OK : kCV_NoMemory;
}

// Each of the three array kinds stores its text differently: a handle with a length, a fixed-size
// Pascal string, or an inline string. Index 0 is accepted when its slot exists, and FillTextArray
// uses that.
bool SetStringInArray(Cell* ioArray, int inIndex, const ovak::VString& inString)
{
    const unsigned char kind = ioArray->fKind;
    if ((kind != CV_StrArray && kind != CV_StrFixArray && kind != CV_StrUnicodeArray) ||
        !cvdetail::HasSlot(*ioArray, inIndex))
        return false;
    uint8_t* slot = cvdetail::Slot(*ioArray, inIndex);
    if (kind == CV_StrArray) {
        char** text = nullptr;
        // The new text is made before the old handle is freed, so a failed conversion leaves the
        // element as it was.
        if (VStringTo8ZTextHandle(inString, &text) != 0)
            return false;
        ccrecord* element = reinterpret_cast<ccrecord*>(slot);
        effhandle(element->handle);
        // The freed handle is cleared from the element before the next call, which could otherwise
        // find it there.
        element->handle = nullptr;
        element->len = 0;
        return ccrecord_FromHandle(text, element);
    }
    if (kind == CV_StrFixArray) {
        unsigned char p[256];
        (void)VStringToMacPString(inString, p, sizeof p);
        // The element size includes the length byte. With 21-byte elements the room is 20, so a
        // text of 30 characters is cut to 20 and 21 bytes are copied.
        int room = cv_ElementSize(*ioArray) - 1;
        if (p[0] > room)
            _truncate(p, short(room));
        // Bytes of a longer old text may remain behind the new one; the length byte tells readers
        // where to stop.
        std::memcpy(slot, p, size_t(p[0]) + 1);
        return true;
    }
    cvdetail::InlineAt(slot)->FromString(inString);
    return true;
}

// Puts inTexts[0] to inTexts[inCount - 1] into elements 1 to inCount, empties element 0 and resets
// the current index. With a count of 0 inTexts is not read and may be null. A failure midway
// leaves the elements already written changed and the current index as it was.
int FillTextArray(Cell* ioArray, const ovak::VString* inTexts, int32_t inCount)
{
    const unsigned char kind = ioArray->fKind;
    if (kind != CV_StrArray && kind != CV_StrFixArray && kind != CV_StrUnicodeArray)
        return kCV_BadKind;
    if (inCount < 0)
        return kCV_BadCount;
    // An array that already has the right count is not resized, and its elements are overwritten
    // where they are.
    if (cv_ArrayCount(*ioArray) != inCount) {
        const int result = ResizeArrayCV(ioArray, kind, 0, inCount, false);
        if (result != kCV_OK)
            return result;
    }
    // An array of n elements has n + 1 slots, because element 0 exists besides 1 to n; the last
    // index is therefore inCount, not inCount - 1.
    if (!cvdetail::HasSlot(*ioArray, inCount))
        return kCV_NoMemory;
    const ovak::VString empty;
    if (kind != CV_StrUnicodeArray) {
        for (int32_t i = 0; i <= inCount; ++i) {
            if (!SetStringInArray(ioArray, i, i == 0 ? empty : inTexts[i - 1]))
                return kCV_NoMemory;
        }
        SetArrayCurrentIndex(*ioArray, 0);
        return kCV_OK;
    }
    // Every slot from 0 to n is there: written directly.
    uint8_t* slots = cvdetail::Slot(*ioArray, 0);
    // The distance in bytes between slots, read once for the whole loop: element i starts at i *
    // size.
    const size_t size = size_t(cv_ElementSize(*ioArray));
    for (int32_t i = 0; i <= inCount; ++i) {
        ovak::VInlineString* element = cvdetail::InlineAt(slots + size_t(i) * size);
        const ovak::VString& text = i == 0 ? empty : inTexts[i - 1];
        if (text.IsEmpty()) {
            // An element that is already empty is left alone, which spares a call per slot in a
            // freshly emptied array.
            if (element->fString != nullptr || element->fLength != 0)
                element->FromString(empty);
        } else if (!element->AssignUnitsInPlace(text.GetCPointer(), text.GetLength())) {
            // The fallback for a text that AssignUnitsInPlace declined to take.
            element->FromString(text);
        }
    }
    SetArrayCurrentIndex(*ioArray, 0);
    return kCV_OK;
}
