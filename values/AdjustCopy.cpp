// The adjusting copies: a value converted into a target of a fixed kind.
// The converted value is built in a scratch cell that owns nothing; only on
// success does it replace the target, so a refusal leaves the target alone.
#include <cmath>
#include <new>

#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/detail/CellSlots.h"

using cvdetail::Cell;

namespace {

// Both entry points share Convert and differ through these flags. copycv_adjustetype sets
// fExisting and passes no options; copycv_adjustetype_uninitialized clears fExisting, sets
// fTruncate and passes the caller's option bits.
struct AdjustRules {
    bool fBooleans;       // booleans and numbers convert into each other
    bool fTruncate;       // texts may be cut to the target's room
    bool fExisting;       // the existing-target copy (else the building copy)
    unsigned fOptions;    // options of the building copy
};

// Times count as integers here. Booleans do not, because their conversion depends on fBooleans and
// is tested apart.
bool IsIntegerSource(unsigned char inKind)
{
    return inKind == CV_Word || inKind == CV_Long || inKind == CV_Time || inKind == CV_Long8;
}

// Array kinds whose elements convert into each other: numbers, texts, pointers.
int ArrayFamily(unsigned char inKind)
{
    // Two kinds convert into each other when they give the same number other than 0. Date, time,
    // boolean, BLOB, picture and object arrays give 0, so Convert takes them into their own kind
    // at most.
    switch (inKind) {
        case CV_RealArray:
        case CV_ShortArray:
        case CV_LongArray:
        case CV_Long8Array: return 1;
        case CV_StrArray:
        case CV_StrFixArray:
        case CV_StrUnicodeArray: return 2;
        case CV_LegacyPtrArray:
        case CV_PointerArray: return 3;
        default: return 0;
    }
}

// An empty array of exactly that kind: the creators make the object form of
// pointer arrays, so the legacy one gets its 42-byte slot 0 here.
bool NewEmptyArrayOfKind(Cell& outCell, unsigned char inKind, short inLength)
{
    if (NewArray(&outCell, inKind, inLength, 0) != kCV_OK)
        return false;
    if (inKind != CV_LegacyPtrArray)
        return true;
    // With no elements the handle holds slot 0 alone, so it is resized to one record. The kind
    // changes last: if the resize fails, effcv still sees the array kind that NewArray built.
    char** h = cv_ArrayHandle(outCell);
    if (sethsize(h, int32_t(sizeof(pointeurrec))) != 0) {
        effcv(&outCell);
        return false;
    }
    std::memset(*h, 0, sizeof(pointeurrec));
    outCell.fKind = CV_LegacyPtrArray;
    return true;
}

int64_t IntegerOf(const Cell& inCell)
{
    switch (inCell.fKind) {
        case CV_Word: return cv_Get<int16_t>(inCell, kCVOffPayload);
        case CV_Long:
        case CV_Time: return cv_Get<int32_t>(inCell, kCVOffPayload);
        case CV_Long8: return cv_Get<int64_t>(inCell, kCVOffPayload);
        default: return 0;
    }
}

// Builds in outCell (which owns nothing) the source converted into kind K.
// False when no rule applies or the conversion failed; outCell then owns nothing.
bool Convert(const Cell& inSource, unsigned char inKind, short inLength, const AdjustRules& inRules, Cell& outCell)
{
    const unsigned char s = inSource.fKind;
    // The whole cell is zeroed first, so a return before any storage is attached leaves a null
    // payload under the new kind, which the callers can hand to effcv.
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = inKind;
    switch (inKind) {
        case CV_Alpha:
        case CV_StrVar: {
            if (!IsAlphaKind(s))
                return false;
            // Alpha has a fixed room of 255. A StrVar takes inLength held within 0 to 255, so -1
            // gives 0 and 300 gives 255.
            int room = inKind == CV_Alpha ? 255 : (inLength < 0 ? 0 : inLength > 255 ? 255 : inLength);
            uint8_t* p = cv_Bytes(outCell) + (inKind == CV_Alpha ? 2 : kCVOffStrVarString);
            if (inKind == CV_StrVar)
                cv_Set<int16_t>(outCell, kCVOffStrVarLength, int16_t(room));
            // The buffer size counts the Pascal length byte, so a room of 10 is passed as 11. The
            // building copy may cut the text; the existing-target copy needs fTruncate for that.
            return CVToMacPString(inSource, p, unsigned(room) + 1, inRules.fTruncate || !inRules.fExisting);
        }
        case CV_Real: {
            double v;
            if (s == CV_Bool && !inRules.fBooleans)
                return false;
            if (s == CV_Date || !CVToReal(inSource, &v, inRules.fBooleans))
                return false;
            cv_Set(outCell, kCVOffPayload, v);
            return true;
        }
        case CV_Text: {
            ccrecord* r = cvdetail::CellText(outCell);
            if (s == CV_Text)
                return ccrecord_From_ccrecord(*cvdetail::CellText(inSource), r);
            if (s == CV_Alpha || s == CV_StrVar) {
                const uint8_t* p = cv_Bytes(inSource) + (s == CV_Alpha ? 2 : kCVOffStrVarString);
                return ccrecord_FromConcat(p + 1, nullptr, p[0], 0, r);
            }
            if (s == CV_StrUnicode) {
                const ovak::VInlineString* u = cvdetail::CellInline(inSource);
                char** h = nullptr;
                if (u->fString != nullptr && UniCharsTo8ZTextHandle(u->fString, u->fLength, &h) == 0)
                    (void)ccrecord_FromHandle(h, r);
                return true;   // an empty or failed conversion is an empty text
            }
            return false;
        }
        case CV_Date: {
            if (s == CV_Date) {
                copy2cv(&inSource, &outCell);
                return true;
            }
            if (inRules.fExisting || s != CV_StrUnicode ||
                (inRules.fOptions & (kCVAdjustJSONDateLocal | kCVAdjustJSONDateUTC)) == 0)
                return false;
            ovak::VString text;
            ovak::VTime time;
            if (!CVToString(inSource, text) || !time.FromJSONString(text))
                return false;
            int32_t y, m, d, h, mi, sec, ms;
            // When both date options are set, local time wins. The day, month and year are kept;
            // the time of day is dropped.
            if (inRules.fOptions & kCVAdjustJSONDateLocal)
                time.GetLocalTime(y, m, d, h, mi, sec, ms);
            else
                time.GetUTCTime(y, m, d, h, mi, sec, ms);
            cv_Set(outCell, kCVOffPayload, datum{int16_t(d), int16_t(m), int16_t(y)});
            return true;
        }
        case CV_Bool: {
            bool v = false;
            if (s == CV_Bool) {
                v = inSource.fPayload[0] != 0;
            } else if (!inRules.fBooleans) {
                return false;
            } else if (s == CV_Real) {
                // The real is rounded to nearest before the test, so under the default rounding
                // mode 0.4 and 0.5 give false and 0.6 gives true.
                v = std::nearbyint(cv_Get<double>(inSource, kCVOffPayload)) != 0;
            } else if (s == CV_Word || s == CV_Long || s == CV_Long8 || (s == CV_Time && inRules.fExisting)) {
                v = IntegerOf(inSource) != 0;
            } else {
                return false;
            }
            outCell.fPayload[0] = v ? 1 : 0;
            return true;
        }
        case CV_Word:
        case CV_Long:
        case CV_Time:
        case CV_Long8: {
            int64_t v;
            if (s == CV_Real) {
                double r = cv_Get<double>(inSource, kCVOffPayload);
                v = inKind == CV_Long8 ? int64_t(std::trunc(r)) : Num2Longint(r);
                if (inKind == CV_Long8 && !(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
                    v = INT64_MIN;
                if (inKind == CV_Word)
                    v = Num2Integer(r);
            } else if (IsIntegerSource(s)) {
                v = IntegerOf(inSource);
            } else if (s == CV_Bool && inRules.fBooleans && !(inKind == CV_Time && !inRules.fExisting)) {
                // With fBooleans set a boolean becomes 1 or 0; into a time this holds for the
                // existing-target copy alone.
                v = inSource.fPayload[0] != 0 ? 1 : 0;
            } else {
                return false;
            }
            // Integers too wide for the target keep their low bits: 70000 stored into a word
            // becomes 70000 - 65536 = 4464.
            if (inKind == CV_Word)
                cv_Set(outCell, kCVOffPayload, int16_t(v));
            else if (inKind == CV_Long8)
                cv_Set(outCell, kCVOffPayload, v);
            else
                cv_Set(outCell, kCVOffPayload, int32_t(uint64_t(v)));
            return true;
        }
        case CV_StrUnicode: {
            if (s == CV_StrUnicode) {
                cvdetail::CellInline(outCell)->InitWithString(*cvdetail::CellInline(inSource));
                return true;
            }
            ovak::VString text;
            if (!IsAlphaKind(s) || !CVToString(inSource, text))
                return false;
            return VStringToCV(text, &outCell) == kCV_OK;
        }
        case CV_Picture:
            if (s == CV_Null && inRules.fExisting) {
                BuildEmptyCV(CV_Picture, 0, &outCell);
                return true;
            }
            if (s == CV_Blob && !inRules.fExisting && (inRules.fOptions & kCVAdjustBlobToPicture) != 0) {
                // The pointer is null before anything can fail, so a refusal leaves a cell without
                // a picture. The new picture goes to the cell once FromPtr has succeeded; until
                // then this block has to delete it.
                cvdetail::SetCellPtr<ovak::VPicture>(outCell, nullptr);
                char** blob = cv_Get<char**>(inSource, kCVOffBlobHandle);
                int32_t size = GetHandleSize(blob);
                if (size == 0)
                    return true;   // an empty BLOB is an empty picture
                auto* picture = new (std::nothrow) ovak::VPicture;
                if (picture == nullptr || picture->FromPtr(*blob, ovak::VSize(size), ovak::VString()) != ovak::VE_OK) {
                    delete picture;
                    return false;
                }
                cvdetail::SetCellPtr(outCell, picture);
                return true;
            }
            break;
        case CV_Object:
        case CV_Collection:
        case CV_Pointer:
            if (s == CV_Null && inRules.fExisting) {
                cv_Set<void*>(outCell, kCVOffPayload, nullptr);
                return true;
            }
            if (inKind == CV_Pointer && s == CV_LegacyPtr) {
                ovak::VRefPtr<V8ZPointer> p;
                (void)CVToPointer(inSource, p);
                // p drops its reference at the end of this block, so the cell must hold one of its
                // own.
                cvdetail::SetCellPtr(outCell, ovak::RetainRefCountable(p.Get()));
                return true;
            }
            break;
        case CV_LegacyPtr:
            // Unlike the pointer kinds above, null is accepted here by both copies.
            if (s == CV_Null) {
                cv_Set<void*>(outCell, kCVOffPayload, nullptr);
                return true;
            }
            if (s == CV_Pointer) {
                V8ZPointer* p = cvdetail::CellPtr<V8ZPointer>(inSource);
                cv_Set<void*>(outCell, kCVOffPayload, nullptr);
                if (p == nullptr)
                    return true;
                // The cell of a legacy pointer owns a handle with the pointer flattened into one
                // record. A null pointer has already returned with a null payload instead of a
                // handle.
                char** h = nouvhandle(int32_t(sizeof(pointeurrec)));
                if (h == nullptr)
                    return false;
                pointeurrec record;
                p->GetLegacyPointer(record);
                std::memcpy(*h, &record, sizeof record);
                cvdetail::SetCellPtr(outCell, h);
                return true;
            }
            break;
        default:
            break;
    }
    // Arrays of related kinds: a fresh array of the target kind filled element by element.
    if (s != inKind && ArrayFamily(inKind) != 0 && ArrayFamily(inKind) == ArrayFamily(s)) {
        // The cell must not claim to be an array before NewEmptyArrayOfKind has made one. A
        // failure while filling releases the partial array, so the caller gets no half-converted
        // result.
        outCell.fKind = CV_Undefined;
        if (NewEmptyArrayOfKind(outCell, inKind, inLength) && _CopyAndAdjustTypeArrayElements(inSource, outCell) == kCV_OK)
            return true;
        effcv(&outCell);
        return false;
    }
    // Every other target: the same kind as the source, deep-copied.
    if (s == inKind && (inKind != CV_StrFixArray || SameCVKind(inKind, inLength, s, short(cv_ElementSize(inSource) - 1)) ||
                        inRules.fExisting)) {
        // The text length of a fixed-string array is its element size minus 1, so 21 means 20. The
        // building copy takes such an array only with the length asked for; the existing-target
        // copy accepts other lengths too.
        outCell.fKind = CV_Undefined;
        return copycv(&inSource, &outCell);
    }
    outCell.fKind = CV_Undefined;
    return false;
}

}  // namespace

// Converts the source into the kind the target already has, except that a variant or undefined
// target takes the source's kind. A refusal by Convert leaves the target unchanged, unless the
// source is undefined.
bool copycv_adjustetype(const Cell* inSource, Cell* ioTarget, bool inBooleansAsNumbers, bool inTruncate)
{
    const unsigned char k = ioTarget->fKind;
    if (k == CV_Variant || k == CV_Undefined) {
        // The copy is completed in fresh before the target is released, so a failed copy loses
        // nothing, and a source that is the target itself can still be read while it is copied.
        Cell fresh;
        std::memset(&fresh, 0, sizeof fresh);
        fresh.fKind = CV_Undefined;
        if (!copycv(inSource, &fresh)) {
            effcv(&fresh);
            return false;
        }
        effcv(ioTarget);
        *ioTarget = fresh;
        return true;
    }
    // Alpha and StrVar go through Convert even for their own kind, since the text must fit the
    // target's room, which may differ from the source's.
    if (k == inSource->fKind && k != CV_StrVar && k != CV_Alpha)
        return copycv(inSource, ioTarget);
    short length = 0;
    GetCVKind(*ioTarget, &length);
    AdjustRules rules{inBooleansAsNumbers, inTruncate, true, 0};
    Cell converted;
    if (Convert(*inSource, k, length, rules, converted)) {
        // The old value is released after the conversion has succeeded. The bit copy then moves
        // ownership, so converted must not be released as well.
        effcv(ioTarget);
        std::memcpy(ioTarget, &converted, sizeof converted);
        return true;
    }
    effcv(&converted);
    // An undefined source clears a scalar target and counts as success. An array target is refused
    // and left as it is.
    if (inSource->fKind == CV_Undefined && !IsArrayKind(k)) {
        ClearCV(ioTarget);
        return true;
    }
    return false;
}

// Builds into raw memory: outTarget is overwritten without being released, so a caller must not
// pass a cell that owns storage. When the result is false its kind is CV_Undefined.
bool copycv_adjustetype_uninitialized(const Cell* inSource, Cell* outTarget, unsigned char inKind, short inLength,
                                      unsigned int inOptions)
{
    AdjustRules rules{(inOptions & kCVAdjustBoolsAsNumbers) != 0, true, false, inOptions};
    Cell converted;
    if (Convert(*inSource, inKind, inLength, rules, converted)) {
        std::memcpy(outTarget, &converted, sizeof converted);
        return outTarget->fKind != CV_Undefined;
    }
    effcv(&converted);
    if (inSource->fKind == CV_Undefined && !IsArrayKind(inKind)) {
        BuildEmptyCV(inKind, inLength > 255 ? 255 : inLength, outTarget);
        return outTarget->fKind != CV_Undefined;
    }
    outTarget->fKind = CV_Undefined;
    return false;
}
