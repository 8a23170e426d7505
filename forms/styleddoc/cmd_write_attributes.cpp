// The attribute commands on styled documents: set (1342), get (1345) and
// remove (1344) attributes by name, and whether a target supports one
// (1363). They translate between the language's parameters and the
// document interface's attribute lists: names to ids (133 read as 85 on a
// whole document), parameters to JSON values, and values back into the
// receiving variables by the kind of each.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "forms/styleddoc/detail/cmd_write.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VDefended.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONPicture.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTime.h"
#include "platform/gui/VWriteComponent.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace {

using PropType = IWriteIntf::ePropValueType;

// Moves attribute values between command parameters and a document target, with the first
// parameter naming the target and name and value pairs following it. Names become ids and
// parameters become JSON values or requested types, collected in parallel lists before the
// document is called, so a bad pair stops the command before it changes anything there. Reading
// attributes goes the other way: the kinds of the receiving variables choose the types asked for,
// and each returned value is then converted by its JSON type and the kind of its variable. The ids
// accepted run from 1 to the constant below.
constexpr int32_t kWrAttrLastID = 137;

// Ids whose values may pass as pictures: a picture parameter is accepted for these only, and an
// undefined variable receives a picture.
bool wrattrcmd_IsPictureID(int32_t inID) { return inID == 18 || inID == 61 || inID == 118; }
// Each of these is one above a picture id. Their values are returned as text, and an object value
// is refused for an object or undefined variable.
bool wrattrcmd_IsPictureURLID(int32_t inID) { return inID == 19 || inID == 62 || inID == 119; }
// The only ids for which a date or time parameter is accepted; the value travels as date-time
// text.
bool wrattrcmd_IsDateTimeID(int32_t inID) { return inID == 112 || inID == 113; }

// Covers single texts only. Text arrays are recognized by the kind of their elements.
bool wrattrcmd_IsAlphaKind(uint8_t inKind)
{
    return inKind == CV_Alpha || inKind == CV_Text || inKind == CV_StrVar || inKind == CV_StrUnicode;
}
// Booleans, dates and times are not counted as numbers here, so the callers test for them
// separately.
bool wrattrcmd_IsNumericKind(uint8_t inKind)
{
    return inKind == CV_Real || inKind == CV_Word || inKind == CV_Long || inKind == CV_Long8 || inKind == CV_Float;
}
// Decided from the kind of the array alone, without looking at its elements, so an empty array is
// classified too.
bool wrattrcmd_ArrayHoldsNumbers(uint8_t inArrayKind)
{
    return wrattrcmd_IsNumericKind(GuessBestArrayElementKind(inArrayKind));
}
bool wrattrcmd_ArrayHoldsTexts(uint8_t inArrayKind) { return IsAlphaKind(GuessBestArrayElementKind(inArrayKind)); }

// Rounds half up, as these commands do (not the half-to-even rule of the
// language's other conversions): 2.5 gives 3, -2.5 gives -2.
double wrattrcmd_RoundHalfUp(double inValue) { return std::floor(inValue + 0.5); }

void wrattrcmd_RaiseUnknown(const VString& inName)
{
    // The component words the error when it is available; otherwise a plain error is built below
    // that carries the name under the key "v".
    VRefPtr<VWriteComponent> component(VWriteComponent::RetainComponent(VWriteComponent::kKind), false);
    if (component) {
        component->RaiseAttributeError(VE_WRITE_UNKNOWN_ATTRIBUTE, inName);
        return;
    }
    VRefPtr<VErrorBase> error(new VErrorBase(VE_WRITE_UNKNOWN_ATTRIBUTE), false);
    error->SetString("v", inName);
    // Forget gives up the local reference, so the pushed error takes it over and is not released
    // here.
    _PushRetainedError(error.Forget());
}

// Reads a name parameter and maps it to an id (133 becomes 85 on a target
// that is neither a range nor an element). False with the error raised.
bool wrattrcmd_ReadID(runtime8zLink* inLink, IWriteIntf& inTarget, int inNumber, int32_t& outID)
{
    VString name;
    if (!GetStringParam(inLink, inNumber, name))
        return false;
    int32_t id = inTarget.GetAttributeID(name);
    if (id == 133 && !inTarget.IsRange() && !inTarget.IsElement())
        id = 85;
    // The error shows the name as the caller wrote it, and outID stays untouched. The change from
    // 133 to 85 comes before this check, so callers see only the final id.
    if (id < 1 || id > kWrAttrLastID) {
        wrattrcmd_RaiseUnknown(name);
        return false;
    }
    outID = id;
    return true;
}

// An XML date-time text of a local date and time of day.
VString wrattrcmd_DateTimeText(const datum& inDate, int32_t inSeconds, bool inToday)
{
    VTime time;
    // A time of day has no date, so it is placed on today's date. The seconds are widened before
    // the multiplication: 3000000 seconds make 3000000000 milliseconds, which is more than 32 bits
    // hold.
    if (inToday)
        time.FromToday(int64_t(inSeconds) * 1000);
    else
        time.FromLocalTime(inDate.year, inDate.month, inDate.day);
    VString text;
    time.GetJSONString(text);
    return text;
}

// The JSON value of a value parameter for attribute inID; false with the
// attribute error raised.
bool wrattrcmd_ReadValue(runtime8zLink* inLink, int inNumber, int32_t inID, VJSONValue& outValue)
{
    // The kind of the parameter picks the branch. A branch that accepts the value returns at once;
    // one that finds it unsuitable for the attribute falls through to the common refusal at the
    // end.
    const uint8_t kind = GetParamKind(inLink, inNumber);
    // The usual reason for refusal; only a missing collection replaces it.
    VError refused = VE_WRITE_BAD_ATTRIBUTE_TYPE;
    if (IsArrayKind(kind)) {
        // Arrays of other elements, such as pictures, fall through to the refusal, as does a
        // conversion that does not produce a JSON array.
        if (wrattrcmd_ArrayHoldsNumbers(kind) || wrattrcmd_ArrayHoldsTexts(kind)) {
            GetParamJSONValue(inLink, inNumber, outValue);
            if (outValue.IsArray())
                return true;
        }
    } else if (kind == CV_Date || kind == CV_Time) {
        if (wrattrcmd_IsDateTimeID(inID)) {
            // Only one of the two is filled: a date leaves the seconds at 0, and a time leaves the
            // date empty, which the conversion then ignores.
            datum date{};
            int32_t seconds = 0;
            if (kind == CV_Date)
                GetDateParam(inLink, inNumber, date);
            else
                seconds = GetTimeParam(inLink, inNumber);
            outValue = VJSONValue(wrattrcmd_DateTimeText(date, seconds, kind == CV_Time));
            return true;
        }
    } else if (wrattrcmd_IsAlphaKind(kind)) {
        VString text;
        if (!GetStringParam(inLink, inNumber, text))
            return false;
        outValue = VJSONValue(text);
        return true;
    } else if (kind == CV_Real || kind == CV_Float) {
        outValue = VJSONValue(GetRealParam(inLink, inNumber));
        return true;
    } else if (wrattrcmd_IsNumericKind(kind)) {
        // Integers are widened to a real as well, so the document receives one kind of JSON number
        // whatever the parameter's numeric kind.
        outValue = VJSONValue(GetRealParam(inLink, inNumber));
        return true;
    } else if (kind == CV_Bool) {
        // Booleans are passed on as the numbers 1 and 0; the write-back does the reverse by
        // testing for a value other than 0.
        outValue = VJSONValue(GetBoolParam(inLink, inNumber) ? 1.0 : 0.0);
        return true;
    } else if (kind == CV_Picture) {
        if (wrattrcmd_IsPictureID(inID)) {
            VPicture picture;
            if (!GetVPictureParam(inLink, inNumber, picture))
                return false;
            // The picture travels wrapped in a JSON object, the same form that the write-back
            // recognizes with CastJSONObject.
            VRefPtr<VJSONObject> object(VJSONPicture::CreateJSONObject(picture), false);
            outValue = VJSONValue(object.Get());
            return object;
        }
    } else if (kind == CV_Object) {
        VRefPtr<VJSONObject> object(RetainJSONObjectParam(inLink, inNumber, true), false);
        // For a picture id the object must be a picture object. For other ids any object passes,
        // and a null one becomes JSON null.
        if (!wrattrcmd_IsPictureID(inID) || VJSONPicture::CastJSONObject(object.Get()) != nullptr) {
            outValue = object ? VJSONValue(object.Get()) : VJSONValue(JSON_null);
            return true;
        }
    } else if (kind == CV_Collection) {
        VRefPtr<VJSONArray> array(RetainJSONArrayParam(inLink, inNumber, true), false);
        if (array) {
            outValue = VJSONValue(array.Get());
            return true;
        }
        // Reached only when the parameter has the collection kind but holds no collection, which
        // is reported differently from a wrong type.
        refused = VE_WRITE_NO_COLLECTION;
    }
    IWriteIntf::ThrowAttributeError(refused, inID);
    return false;
}

// The requested type of a receiving variable, in the order of the checks.
bool wrattrcmd_RequestedType(uint8_t inKind, int32_t inID, PropType& outType)
{
    // Arrays come first because their elements decide the type. An array of neither numbers nor
    // texts gives false with no error raised here; the caller raises it.
    if (IsArrayKind(inKind)) {
        if (wrattrcmd_ArrayHoldsNumbers(inKind))
            outType = IWriteIntf::kPropValue_NumberArray;
        else if (wrattrcmd_ArrayHoldsTexts(inKind))
            outType = IWriteIntf::kPropValue_TextArray;
        else
            return false;
    } else if (inKind == CV_Date || inKind == CV_Time) {
        outType = IWriteIntf::kPropValue_DateTime;
    } else if (wrattrcmd_IsAlphaKind(inKind)) {
        outType = IWriteIntf::kPropValue_Text;
    } else if (wrattrcmd_IsNumericKind(inKind) || inKind == CV_Bool) {
        // A boolean variable asks for a number, which is turned back into true or false when it is
        // written.
        outType = IWriteIntf::kPropValue_Number;
    } else if (inKind == CV_Picture || (inKind == CV_Undefined && wrattrcmd_IsPictureID(inID)) || inKind == CV_Object) {
        // An undefined variable asks for an object only for a picture id, since it will then
        // receive a picture.
        outType = IWriteIntf::kPropValue_Object;
    } else if (inKind == CV_Collection) {
        outType = IWriteIntf::kPropValue_Collection;
    } else {
        // Every remaining kind, including an undefined variable for an id that is no picture,
        // leaves the choice to the attribute's own type.
        outType = IWriteIntf::kPropValue_Natural;
    }
    return true;
}

// Assigns a JSON value to parameter n through a data source, reporting
// its error with the kind expected; language error 45 without a source.
bool wrattrcmd_AssignJSON(runtime8zLink* inLink, int inNumber, const VJSONValue& inValue, uint8_t inSetKind,
                          uint8_t inExpectedKind)
{
    // The set kind governs how the value is stored; the expected kind is used only to report a
    // failure.
    VRefPtr<VDataSource> source(CreateDataSource(inLink, inNumber, false), false);
    if (!source) {
        RaiseLanguageError(45);
        return false;
    }
    return ReportDataSourceError(inLink->fBlock, source->SetJSONValue(inValue, inSetKind), inExpectedKind);
}

// The local date and time of day of an XML date-time text.
bool wrattrcmd_ParseDateTime(const VString& inText, datum& outDate, int32_t& outSeconds)
{
    VTime time;
    // Text that does not parse and a null date are both refused, with the outputs left untouched.
    if (!time.FromJSONString(inText) || time.IsNullDate())
        return false;
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    time.GetLocalTime(year, month, day, hour, minute, second, ms);
    outDate = datum{int16_t(day), int16_t(month), int16_t(year)};
    // Milliseconds are dropped. For 13:45:30 this gives 46800 + 2700 + 30 = 49530 seconds.
    outSeconds = hour * 3600 + minute * 60 + second;
    return true;
}

void wrattrcmd_SetNumber(runtime8zLink* inLink, int inNumber, uint8_t inKind, double inValue)
{
    // A real variable keeps the value exactly. A longint gets it rounded and limited to 32 bits,
    // so 2.5 gives 3 and 3000000000 gives 2147483647; the limit must come before the cast, because
    // converting a double outside the integer's range is undefined in C++. Other numeric kinds get
    // the rounded value as a real.
    if (inKind == CV_Real)
        SetRealParam(inLink, inNumber, inValue);
    else if (inKind == CV_Long)
        SetLongParam(inLink, inNumber,
                     int32_t(std::clamp(wrattrcmd_RoundHalfUp(inValue), -2147483648.0, 2147483647.0)));
    else
        SetRealParam(inLink, inNumber, wrattrcmd_RoundHalfUp(inValue));
}

// Fills an array variable from a JSON array, as numbers or texts.
bool wrattrcmd_WriteArray(runtime8zLink* inLink, int inNumber, IWriteIntf& inTarget, int32_t inID, uint8_t inKind,
                          const VJSONArray& inArray)
{
    const PropType natural = inTarget.GetAttributeValueType(inID);
    const bool undefined = inKind == CV_Undefined;
    // A declared array decides by its own elements. An undefined variable has none, so the
    // attribute's natural type decides instead.
    const bool numbers =
        undefined ? natural == IWriteIntf::kPropValue_NumberArray : wrattrcmd_ArrayHoldsNumbers(inKind);
    const bool texts = undefined ? natural == IWriteIntf::kPropValue_TextArray : wrattrcmd_ArrayHoldsTexts(inKind);
    // This comes before the test for an empty array, so an unsuitable variable is refused even
    // when there is nothing to store.
    if (!numbers && !texts) {
        IWriteIntf::ThrowAttributeError(VE_WRITE_BAD_ATTRIBUTE_TYPE, inID);
        return false;
    }
    if (inArray.IsEmpty())
        return true;   // an empty array leaves the variable as it is
    const int32_t count = int32_t(inArray.GetCount());
    // Numbers go into a real array when the variable is one, or when it is
    // undefined and the attribute keeps reals; any other numeric array takes
    // them as longints rounded half up.
    const bool reals = undefined ? inTarget.IsRealAttribute(inID) : inKind == CV_RealArray;
    // Texts are chosen only when numbers are not. The kind fixed here also selects the setter in
    // the loop and the kind named in an error report.
    const uint8_t arrayKind = texts && !numbers ? CV_StrUnicodeArray : (reals ? CV_RealArray : CV_LongArray);
    VDataSource_array_link array(inLink, inNumber, false);
    // The variable takes its kind and size before any element is stored, and a failure here has
    // already been reported.
    if (!array.ResizeForKindAndReport(count, arrayKind, 0, true))
        return false;
    EDataSourceError err = kDS_OK;
    // The language counts array elements from 1 and JSON from 0, hence i + 1 below. The loop ends
    // at the first error, with the earlier elements already set.
    for (int32_t i = 0; i < count && err == kDS_OK; ++i) {
        const VJSONValue element = inArray.GetAt(size_t(i));
        if (arrayKind == CV_StrUnicodeArray) {
            VString text;
            element.GetString(text);
            err = array.SetString(i + 1, text);
        } else if (arrayKind == CV_RealArray) {
            err = array.SetReal(i + 1, element.GetNumber());
        } else {
            err = array.SetLong(
                i + 1, int32_t(std::clamp(wrattrcmd_RoundHalfUp(element.GetNumber()), -2147483648.0, 2147483647.0)));
        }
    }
    // Flushed only once every element was set; an earlier error is kept and reported instead.
    if (err == kDS_OK)
        err = array.Flush();
    return ReportDataSourceError(inLink->fBlock, err, arrayKind);
}

// Writes one returned value into its variable by the write-back rules.
// False after an error (raised), which ends the writing.
bool wrattrcmd_WriteValue(runtime8zLink* inLink, int inNumber, IWriteIntf& inTarget, int32_t inID,
                          const VJSONValue& inValue)
{
    // The JSON type of the value is examined first, then the kind of the variable. An undefined
    // variable takes a kind that suits the attribute, while a declared one must be able to hold
    // the value.
    const uint8_t kind = GetParamKind(inLink, inNumber);
    const PropType natural = inTarget.GetAttributeValueType(inID);
    const bool undefined = kind == CV_Undefined;
    // Raises the error and returns false, so a branch can refuse and leave in one statement.
    const auto refuse = [inID](VError inCode) {
        IWriteIntf::ThrowAttributeError(inCode, inID);
        return false;
    };
    switch (inValue.GetType()) {
        // These leave the variable as it is and count as success, so writing goes on with the next
        // pair.
        case JSON_undefined:
        case JSON_true:
        case JSON_false:
            return true;
        case JSON_null:
            // Only a variable that can represent null takes it; a text or number variable is
            // refused rather than emptied.
            if (undefined || kind == CV_Object || kind == CV_Null)
                return wrattrcmd_AssignJSON(inLink, inNumber, inValue, CV_Variant, CV_Null);
            return refuse(VE_WRITE_BAD_ATTRIBUTE_TYPE);
        case JSON_string: {
            const VString& text = *inValue.GetStringPtr();
            // Must precede the text branch, which also accepts undefined variables and would store
            // the reference instead of the picture.
            if ((kind == CV_Picture || undefined) && wrattrcmd_IsPictureID(inID)) {
                VPicture picture;
                (void)VDocImagePictureDataManager::Retain(*inTarget.GetDocument(), text, picture);   // none: empty
                return SetVPictureParam(inLink, inNumber, picture);
            }
            // Also ahead of the text branch, so that an undefined variable gets a date. Declared
            // text variables pass by and receive the date-time text unchanged.
            if ((kind == CV_Time || kind == CV_Date || undefined) && wrattrcmd_IsDateTimeID(inID)) {
                datum date{};
                int32_t seconds = 0;
                if (!wrattrcmd_ParseDateTime(text, date, seconds))
                    return refuse(VE_WRITE_BAD_ATTRIBUTE_TYPE);
                // Only a time variable gets the time of day; a date or undefined variable gets the
                // date and loses the time.
                if (kind == CV_Time)
                    SetTimeParam(inLink, inNumber, seconds);
                else
                    SetDateParam(inLink, inNumber, date);
                return true;
            }
            if (wrattrcmd_IsAlphaKind(kind) || undefined) {
                // An undefined variable with a picture id has already been served above, so here
                // it matters only for the picture URL ids.
                const bool pictureText = (wrattrcmd_IsPictureID(inID) && !undefined) || wrattrcmd_IsPictureURLID(inID);
                // A text recognized as a picture id of this kind is looked up through the target's
                // document and replaced by a data URI holding the picture itself. When the lookup
                // finds nothing, a transparent picture stands in. Any other text is stored as it
                // is.
                if (pictureText && VDocImagePictureDataManager::IsUrlID(text)) {
                    VPicture picture;
                    const bool found = VDocImagePictureDataManager::Retain(*inTarget.GetDocument(), text, picture);
                    SetStringParam(inLink, inNumber,
                                   found ? VDocImagePictureDataManager::EncodeToDataURI(picture)
                                         : VDocImagePictureDataManager::GetTransparentDataURI());
                    return true;
                }
                SetStringParam(inLink, inNumber, text);
                return true;
            }
            return refuse(VE_WRITE_BAD_ATTRIBUTE_TYPE);
        }
        case JSON_number: {
            const double number = inValue.GetNumber();
            if (kind == CV_Bool) {
                SetBoolParam(inLink, inNumber, number != 0);
                return true;
            }
            if (wrattrcmd_IsNumericKind(kind)) {
                wrattrcmd_SetNumber(inLink, inNumber, kind, number);
                return true;
            }
            if (undefined) {
                // The attribute picks the kind of an undefined variable: boolean, real, or else a
                // longint. A value of 2.5 stays 2.5 for a real attribute and becomes 3 in a
                // longint.
                if (natural == IWriteIntf::kPropValue_Boolean)
                    SetBoolParam(inLink, inNumber, number != 0);
                else if (inTarget.IsRealAttribute(inID))
                    SetRealParam(inLink, inNumber, number);
                else
                    wrattrcmd_SetNumber(inLink, inNumber, CV_Long, number);
                return true;
            }
            return refuse(VE_WRITE_BAD_ATTRIBUTE_TYPE);
        }
        case JSON_object: {
            const VJSONPicture* picture = VJSONPicture::CastJSONObject(inValue.GetObject());
            // An object that is no picture object puts an empty picture into the variable instead
            // of raising an error.
            if (kind == CV_Picture || (undefined && wrattrcmd_IsPictureID(inID)))
                return SetVPictureParam(inLink, inNumber, picture != nullptr ? picture->GetPicture() : VPicture());
            // Picture ids into undefined variables were handled just above.
            if ((kind == CV_Object && !wrattrcmd_IsPictureURLID(inID)) ||
                (undefined && !wrattrcmd_IsPictureID(inID) && !wrattrcmd_IsPictureURLID(inID)))
                return wrattrcmd_AssignJSON(inLink, inNumber, inValue, CV_Object, CV_Object);
            return refuse(VE_WRITE_BAD_ATTRIBUTE_TYPE);
        }
        case JSON_array: {
            // Tested before the array kinds, so a collection attribute is assigned as a collection
            // whatever the variable's kind.
            if (natural == IWriteIntf::kPropValue_Collection || kind == CV_Collection)
                return wrattrcmd_AssignJSON(inLink, inNumber, inValue, CV_Collection, CV_Collection);
            if (IsArrayKind(kind) || undefined)
                return wrattrcmd_WriteArray(inLink, inNumber, inTarget, inID, kind, *inValue.GetArray());
            // A declared variable that is neither an array nor a collection cannot take several
            // values, which has an error of its own.
            return refuse(VE_WRITE_ARRAY_FOR_SCALAR);
        }
        case JSON_date: {
            VTime time;
            inValue.GetTime(time);
            int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
            // The date is read in local time, as in the parsing of date-time texts, so both forms
            // of the same moment give the same day and time.
            time.GetLocalTime(year, month, day, hour, minute, second, ms);
            if (kind == CV_Time) {
                SetTimeParam(inLink, inNumber, hour * 3600 + minute * 60 + second);
                return true;
            }
            // As with date-time texts, an undefined variable receives the date rather than the
            // time.
            if (kind == CV_Date || undefined) {
                SetDateParam(inLink, inNumber, datum{int16_t(day), int16_t(month), int16_t(year)});
                return true;
            }
            return refuse(VE_WRITE_BAD_ATTRIBUTE_TYPE);
        }
        default:
            return refuse(VE_WRITE_BAD_ATTRIBUTE_TYPE);
    }
}

void do_WriteSetAttributes(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target)
        return;
    int next = 2;
    std::vector<int32_t> ids;
    std::vector<VJSONValue> values;
    // All pairs are converted before SetAttributes is called. The final false admits every known
    // id, not just the restricted set.
    if (!_WRSetNodeAttributes(inLink, target.Get(), next, ids, values, false))
        return;
    (void)target->SetAttributes(ids, values, true);   // a refused value raised its error
}

void do_WriteRemoveAttributes(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target)
        return;
    // Every name is mapped before anything is removed.
    std::vector<int32_t> ids;
    for (int i = 2; i <= inLink->fParameterCount; ++i) {
        int32_t id = 0;
        // One unknown name ends the command with nothing removed.
        if (!wrattrcmd_ReadID(inLink, *target, i, id))
            return;
        ids.push_back(id);
    }
    // With only the target passed there is nothing to remove, and the document is not called.
    if (!ids.empty())
        (void)target->RemoveAttributes(ids);   // every id was checked
}

void do_WriteGetAttributes(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target)
        return;
    // Names stand at 2, 4, 6 and their variables at 3, 5, 7. The write-back below relies on this
    // start: value i goes to parameter 3 + 2 * i, so the third value goes to parameter 7.
    int next = 2;
    std::vector<int32_t> ids;
    std::vector<PropType> types;
    if (!_WRGetNodeAttributes(inLink, target.Get(), next, ids, types))
        return;
    std::vector<VJSONValue> values;
    // The values are fetched together before any variable is written, so a failure here leaves all
    // variables unchanged.
    if (!target->GetAttributes(ids, types, values))
        return;
    // Processing stops at the first error: earlier variables keep their
    // new values.
    for (size_t i = 0; i < values.size(); ++i)
        if (!wrattrcmd_WriteValue(inLink, int(3 + 2 * i), *target, ids[i], values[i]))
            return;
}

void do_WriteIsFontStyleSupported(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    // A function result is set on each way out, including those where an error was raised.
    if (!target) {
        returnBool(inLink, false);
        return;
    }
    int32_t id = 0;
    // Uses the same name mapping as the other commands, so 133 is also asked as 85 on a whole
    // document.
    if (!wrattrcmd_ReadID(inLink, *target, 2, id)) {
        returnBool(inLink, false);
        return;
    }
    // A picture anchored to the page has no characters to take a face.
    if (target->IsFixedNode()) {
        RaiseLanguageError(59);
        returnBool(inLink, false);
        return;
    }
    returnBool(inLink, target->IsAttributeSupported(id));
}

}   // namespace

// Appends to two parallel lists, where each id has its value at the same index. On false the last
// id may lack a value, so the caller must not use the lists. With six parameters and a start at 2,
// the pairs 2, 3 and 4, 5 are read; parameter 6 is a name without a value, and ioNext ends there.
bool _WRSetNodeAttributes(runtime8zLink* inLink, IWriteIntf* inTarget, int& ioNext, std::vector<int32_t>& ioIDs,
                          std::vector<VJSONValue>& ioValues, bool inRestricted)
{
    if (OVAK_NEVER(inTarget == nullptr))
        return false;
    // Pairs are read while a name and its value are both present: a
    // trailing name is ignored.
    while (ioNext < inLink->fParameterCount) {
        int32_t id = 0;
        if (!wrattrcmd_ReadID(inLink, *inTarget, ioNext, id))
            return false;
        // Restricted callers may set ids 1, 17 and 71 to 83 only. Another id is reported as
        // unknown, with its number in place of the name.
        if (inRestricted && id != 1 && id != 17 && !(id >= 71 && id <= 83)) {
            VString number;
            number.AppendLong(id);
            wrattrcmd_RaiseUnknown(number);
            return false;
        }
        ioIDs.push_back(id);
        VJSONValue value;
        if (!wrattrcmd_ReadValue(inLink, ioNext + 1, id, value))
            return false;
        ioValues.push_back(std::move(value));
        ioNext += 2;
    }
    return true;
}

// Walks the pairs as the set command does, but looks only at the kind of each variable and never
// at its content. The types line up with the ids by index, and as in the set command the lists may
// differ in length after a failure.
bool _WRGetNodeAttributes(runtime8zLink* inLink, IWriteIntf* inTarget, int& ioNext, std::vector<int32_t>& ioIDs,
                          std::vector<IWriteIntf::ePropValueType>& ioTypes)
{
    if (OVAK_NEVER(inTarget == nullptr))
        return false;
    while (ioNext < inLink->fParameterCount) {
        int32_t id = 0;
        if (!wrattrcmd_ReadID(inLink, *inTarget, ioNext, id))
            return false;
        ioIDs.push_back(id);
        // Starts as the attribute's own type and is replaced by the type that the variable's kind
        // asks for.
        PropType type = IWriteIntf::kPropValue_Natural;
        if (!wrattrcmd_RequestedType(GetParamKind(inLink, ioNext + 1), id, type)) {
            IWriteIntf::ThrowAttributeError(VE_WRITE_BAD_ATTRIBUTE_TYPE, id);
            return false;
        }
        ioTypes.push_back(type);
        ioNext += 2;
    }
    return true;
}

// Connects the four attribute commands with their handlers; called from InstallWriteCommands along
// with the other groups.
void wrcmd_InstallAttributeCommands()
{
    // Each number here has its line in gram.8zsyntax.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_DocumentAreaSetAttributes, &do_WriteSetAttributes},
        {kCmd_DocumentAreaRemoveAttributes, &do_WriteRemoveAttributes},
        {kCmd_DocumentAreaGetAttributes, &do_WriteGetAttributes},
        {kCmd_DocumentAreaIsFontStyleSupported, &do_WriteIsFontStyleSupported},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
