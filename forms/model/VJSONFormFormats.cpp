// Display formats and control formats of JSON form objects: the format
// keys read into display formats (texts kept as written, date, time and
// picture names coded), the reverse for the converter of binary forms, and
// the control format texts of binary forms (";" fields) written as keys.
#include <cmath>
#include <vector>

#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormBuild.h"
#include "forms/model/VJSONFormKeys.h"
#include "values/ChampVar.h"
#include "values/NumberFormat8Z.h"
#include "forms/records/VControlKinds.h"

namespace ovak {

namespace {

// Converts between the format keys of form objects, the BinaryUnion display formats of records,
// and the ";" separated format texts of controls. Display formats go both ways: GetFormat picks
// the key for a value kind and passes its text to ConvertFormatFromJSON, while ConvertFormatToJSON
// finds key and text for a stored format. Number, text and boolean formats travel as plain text;
// dates, times and pictures travel as codes, looked up in name tables that both directions share.
// Control formats go one way only: Fields splits the text, and each converter writes the keys for
// the fields that are there.
struct NamedCode {
    const char* name;
    int code;
};

// Code 9 has no word here, so writing it gives an empty text.
const NamedCode kDateNames[] = {
    {"systemShort", 1}, {"systemMedium", 2}, {"systemLong", 3}, {"shortCentury", 4}, {"long", 5},
    {"abbreviated", 6}, {"short", 7},        {"iso8601", 8},    {"rfc822", 10},
};
// Some words differ only in case and have different codes, such as "hh_mm" with 2 and "HH_MM" with
// 4, so lookups in this table have to respect case.
const NamedCode kTimeNames[] = {
    {"hh_mm_ss", 1}, {"hh_mm", 2},   {"HH_MM_SS", 3},    {"HH_MM", 4},         {"hh_mm_am", 5},    {"mm_ss", 6},
    {"MM_SS", 7},    {"iso8601", 8}, {"systemShort", 9}, {"systemMedium", 10}, {"systemLong", 11},
};
// Read and written; the older codes 3, 8 and 9 are written with the names
// of 4, 5 and 6.
const NamedCode kPictureNames[] = {
    {"truncatedCenter", 1},     {"scaled", 2},  {"truncatedTopLeft", 4}, {"proportionalTopLeft", 5},
    {"proportionalCenter", 6}, {"tiled", 7},
};

const VString kBlankIfNull("blankIfNull");

// outCode is written only when a name matches. The whole text must match, so surrounding spaces
// have to be removed beforehand.
template <size_t N>
bool FindName(const NamedCode (&inTable)[N], const VString& inText, int& outCode)
{
    for (const NamedCode& e : inTable)
        if (inText.EqualToStringRaw(VString(e.name))) {
            outCode = e.code;
            return true;
        }
    return false;
}

// Gives null for a code that the table does not name; callers turn that into an empty text.
template <size_t N>
const char* FindCode(const NamedCode (&inTable)[N], int inCode)
{
    for (const NamedCode& e : inTable)
        if (e.code == inCode)
            return e.name;
    return nullptr;
}

// The marker may stand before or after the name. "systemShort blankIfNull" loses the marker, then
// the space left behind, and "systemShort" gives code 1 with blank set. A marker without a name
// fails. Both outputs may be null and are written only on success.
template <size_t N>
bool ParseBlankIfNullName(const NamedCode (&inTable)[N], const VString& inText, int* outCode, bool* outBlankIfNull)
{
    VString text = inText;
    bool blank = false;
    // Positions count from 1, so 0 means that the marker is absent.
    VIndex at = text.Find(kBlankIfNull, 1, true);
    if (at > 0) {
        text.Remove(at, kBlankIfNull.GetLength());
        blank = true;
    }
    text.TrimeSpaces();
    int code = 0;
    if (!FindName(inTable, text, code))
        return false;
    if (outCode != nullptr)
        *outCode = code;
    if (outBlankIfNull != nullptr)
        *outBlankIfNull = blank;
    return true;
}

// The reverse of ParseBlankIfNullName: "short" with the flag gives "short blankIfNull". A missing
// name gives an empty text even with the flag set, so the marker is never written alone.
VString NameWithBlank(const char* inName, bool inBlankIfNull)
{
    if (inName == nullptr)
        return VString();
    VString out(inName);
    if (inBlankIfNull)
        out.AppendUniChar(' ').AppendString(kBlankIfNull);
    return out;
}

bool ReadString(const VJSONObject* inJSON, const VString& inKey, VString& outText)
{
    return inJSON != nullptr && jsonform::String(inJSON, inKey, outText);
}

}  // namespace

bool VJSONForm::ConvertDateFormatFromJSON(const VString& inText, int* outCode, bool* outBlankIfNull)
{
    return ParseBlankIfNullName(kDateNames, inText, outCode, outBlankIfNull);
}

bool VJSONForm::ConvertTimeFormatFromJSON(const VString& inText, int* outCode, bool* outBlankIfNull)
{
    return ParseBlankIfNullName(kTimeNames, inText, outCode, outBlankIfNull);
}

// Picture names take no "blankIfNull"; a text that contains it matches no name and fails.
bool VJSONForm::ConvertPictureFormatFromJSON(const VString& inText, PictureDrawingMode_8Z* outMode)
{
    int code = 0;
    if (!FindName(kPictureNames, inText, code))
        return false;
    if (outMode != nullptr)
        *outMode = PictureDrawingMode_8Z(code);
    return true;
}

VString VJSONForm::ConvertDateFormatToJSON(int inCode, bool inBlankIfNull)
{
    return NameWithBlank(FindCode(kDateNames, inCode), inBlankIfNull);
}

VString VJSONForm::ConvertTimeFormatToJSON(int inCode, bool inBlankIfNull)
{
    return NameWithBlank(FindCode(kTimeNames, inCode), inBlankIfNull);
}

// Folding the older codes makes the trip one-way for them: code 3 is written as
// "truncatedTopLeft", which reads back as 4. A code without a name gives an empty text.
VString VJSONForm::ConvertPictureFormatToJSON(PictureDrawingMode_8Z inMode)
{
    int code = inMode;
    if (code == kPictureMode_TruncatedTopLeftOld)
        code = kPictureMode_TruncatedTopLeft;
    else if (code == kPictureMode_ProportionalTopLeftOld)
        code = kPictureMode_ProportionalTopLeft;
    else if (code == kPictureMode_ProportionalCenterOld)
        code = kPictureMode_ProportionalCenter;
    const char* name = FindCode(kPictureNames, code);
    return name != nullptr ? VString(name) : VString();
}

// The value kind decides how the text is understood. For the first group any text is accepted as
// it is; for the others it must be a known name. On false, outFormat has not been touched, so the
// caller decides what it holds then.
bool VJSONForm::ConvertFormatFromJSON(const VString& inText, unsigned char inValueKind, BinaryUnion& outFormat)
{
    switch (inValueKind) {
        case 1: case 6: case 9: case 14: case 33: case 34:
            VStringToDisplayFormat(inText, outFormat);
            return true;
        case 4: case 17: {
            int code = 0;
            bool blank = false;
            if (!ConvertDateFormatFromJSON(inText, &code, &blank))
                return false;
            MakeCodedDisplayFormat(kDisplayFormat_KindDate, uint8_t(code), blank, outFormat);
            return true;
        }
        case 10: case 19: {
            PictureDrawingMode_8Z mode = kPictureMode_TruncatedTopLeft;
            if (!ConvertPictureFormatFromJSON(inText, &mode))
                return false;
            MakeCodedDisplayFormat(kDisplayFormat_KindPicture, uint8_t(mode), false, outFormat);
            return true;
        }
        case 11: case 32: {
            int code = 0;
            bool blank = false;
            if (!ConvertTimeFormatFromJSON(inText, &code, &blank))
                return false;
            MakeCodedDisplayFormat(kDisplayFormat_KindTime, uint8_t(code), blank, outFormat);
            return true;
        }
        default:
            return false;
    }
}

void VJSONForm::GetFormat(const VJSONObject* inJSON, unsigned char inValueKind, BinaryUnion& outFormat)
{
    // Cleared first, because each early return and each failed conversion below leaves the format
    // as it stands.
    ClearDisplayFormat(outFormat);
    VString text;
    const VString* key = nullptr;
    switch (inValueKind) {
        case 1:
        case 9:
        case 14:
        case 16:
            key = &VJSONFormKeys::numberFormat;
            break;
        case 4:
        case 17:
            key = &VJSONFormKeys::dateFormat;
            break;
        case 6:
            key = &VJSONFormKeys::booleanFormat;
            break;
        case 11:
        case 32:
            key = &VJSONFormKeys::timeFormat;
            break;
        case 18:
        case 33:
        case 34:
            key = &VJSONFormKeys::textFormat;
            break;
        case 10:
            // Pictures are the one kind with a default: a missing key counts as
            // "truncatedTopLeft". A key with an unknown name does not fall back to it and leaves
            // the format cleared.
            if (!ReadString(inJSON, VJSONFormKeys::pictureFormat, text))
                text = VJSONFormKeys::truncatedTopLeft;
            (void)ConvertFormatFromJSON(text, 10, outFormat);
            return;
        case 5: {
            // Undefined: the first format key present decides.
            struct Undefined {
                const VString* key;
                unsigned char kind;   // 0: the text as written
            };
            static const Undefined kOrder[] = {{&VJSONFormKeys::textFormat, 0},     {&VJSONFormKeys::numberFormat, 0},
                                               {&VJSONFormKeys::dateFormat, 4},     {&VJSONFormKeys::timeFormat, 11},
                                               {&VJSONFormKeys::pictureFormat, 10}, {&VJSONFormKeys::booleanFormat, 0}};
            // The search ends at the first key that is present, even if its text cannot be
            // converted. With both "numberFormat" and "dateFormat" given, the number format is
            // used, since it comes earlier in the table.
            for (const Undefined& u : kOrder) {
                if (!ReadString(inJSON, *u.key, text))
                    continue;
                if (u.kind == 0)
                    VStringToDisplayFormat(text, outFormat);
                else
                    (void)ConvertFormatFromJSON(text, u.kind, outFormat);
                return;
            }
            return;
        }
        default:
            return;
    }
    // Kinds 16 and 18 read their key but take no format: the conversion
    // keeps texts only for the kinds that it lists.
    if (ReadString(inJSON, *key, text))
        (void)ConvertFormatFromJSON(text, inValueKind, outFormat);
}

// Returns true only when there is a text to write. outKey may already be set when the result is
// false, so callers must go by the result.
bool VJSONForm::ConvertFormatToJSON(unsigned char inValueKind, const BinaryUnion& inFormat, VString& outKey,
                                    VString& outValue)
{
    outValue.Clear();
    if (!DisplayFormatIsCoded(inFormat)) {
        // A format that is not coded says nothing about its type, so the value kind picks the key;
        // for a coded one the kind byte inside the format does.
        if (inValueKind == 14 || IsNumericalKind(inValueKind))
            outKey = VJSONFormKeys::numberFormat;
        else if (inValueKind == 6)
            outKey = VJSONFormKeys::booleanFormat;
        else
            outKey = VJSONFormKeys::textFormat;
        DisplayFormatToVString(inFormat, outValue);
        return !outValue.IsEmpty();
    }
    // Of a coded format, byte 2 holds the blank flag, byte 3 the code and byte 4 the kind. An
    // unknown kind byte gives false.
    bool blank = inFormat.bytes[2] != 0;
    int code = inFormat.bytes[3];
    switch (inFormat.bytes[4]) {
        case kDisplayFormat_KindTime:
            outKey = VJSONFormKeys::timeFormat;
            outValue = ConvertTimeFormatToJSON(code, blank);
            break;
        case kDisplayFormat_KindDate:
            outKey = VJSONFormKeys::dateFormat;
            outValue = ConvertDateFormatToJSON(code, blank);
            break;
        case kDisplayFormat_KindPicture:
            outKey = VJSONFormKeys::pictureFormat;
            // Only 1 to 9 is cast to the enumeration; another code leaves outValue empty and so
            // makes the result false. The blank flag is not written for pictures.
            if (code >= 1 && code <= 9)
                outValue = ConvertPictureFormatToJSON(PictureDrawingMode_8Z(code));
            break;
        default:
            return false;
    }
    return !outValue.IsEmpty();
}

// ---- Control formats

namespace {

// The fields of one control format, counted from 0. Long and Real give 0 for an index past the
// end, so short formats can be read freely, but direct access to f needs a check of n() first.
struct Fields {
    std::vector<VString> f;
    explicit Fields(const VString& inFormat) { inFormat.GetSubStrings(';', f, true); }
    size_t n() const { return f.size(); }
    int32_t Long(size_t i) const { return i < f.size() ? f[i].GetLong() : 0; }
    double Real(size_t i) const { return i < f.size() ? EvalReal(f[i]) : 0; }
};

void SetString(VJSONObject* ioJSON, const char* inKey, const VString& inValue)
{
    (void)ioJSON->SetPropertyAsString(VString(inKey), inValue);
}

void SetNumber(VJSONObject* ioJSON, const char* inKey, double inValue)
{
    (void)ioJSON->SetProperty(VString(inKey), VJSONValue(inValue));
}

void SetBool(VJSONObject* ioJSON, const char* inKey, bool inValue)
{
    (void)ioJSON->SetPropertyAsBool(VString(inKey), inValue);
}

// A null pointer and an empty function both mean that nobody wants the message.
void Report(VJSONForm::ReportFunction* inReport, const char* inMessage)
{
    if (inReport != nullptr && *inReport)
        (*inReport)(VString(inMessage), true);
}

// Indexed by the style number 0 to 13. Numbers 0 and 4 share "custom", and 1 and 2 share
// "regular".
const char* const k3DStyles[] = {"custom",  "regular", "regular",     "toolbar",          "custom",
                                 "circular", "roundedDisclosure", "office", "bevel", "roundedBevel",
                                 "disclosure", "help", "texturedBevel", "gradientBevel"};
const char* const kTextPlacements[] = {"left", "top", "right", "bottom", "center"};

}  // namespace

// Fields used are 0 title, 1 icon, 2 background picture, 3 title placement, 4 title shown, 5 icon
// shown, 6 style, 7 to 9 custom borders and offset, 10 popup and 12 icon frames. The text
// "OK;a;b;3;1;0;2" gives the text "OK", the placement "right" and the style "regular", and no icon
// because field 5 is 0.
void VJSONForm::Convert3DControlFormatToJSON(const VString& inFormat, VJSONObject* ioJSON,
                                             const std::map<int, VString>* inPictureNames, ReportFunction* inReport)
{
    if (ioJSON == nullptr)
        return;
    Fields fields(inFormat);
    size_t n = fields.n();
    // The title and icon fields come first, but the flags that switch them on are fields 4 and 5,
    // so a shorter format writes neither.
    if (n > 4) {
        bool showTitle = fields.Long(4) != 0;
        bool withIcon = n >= 6 && fields.Long(5) != 0;
        if (showTitle)
            SetString(ioJSON, "text", fields.f[0]);
        if (withIcon) {
            SetString(ioJSON, "icon", ConvertProxyURLToJSON(fields.f[1], inPictureNames, inReport, nullptr));
            int32_t frames = n >= 13 ? fields.Long(12) : 0;
            // A missing or zero frame count becomes 4.
            SetNumber(ioJSON, "iconFrames", frames != 0 ? frames : 4);
        }
    }
    if (n > 10) {
        // Values other than 1 and 2 write no key.
        int32_t popup = fields.Long(10);
        if (popup == 2)
            SetString(ioJSON, "popupPlacement", VJSONFormKeys::separated);
        else if (popup == 1)
            SetString(ioJSON, "popupPlacement", VJSONFormKeys::linked);
    }
    if (n > 3) {
        int32_t placement = fields.Long(3);
        // Placements count from 1 and the table from 0, so 3 picks "right".
        if (placement >= 1 && placement <= 5)
            SetString(ioJSON, "textPlacement", VString(kTextPlacements[placement - 1]));
    }
    // Without a style field the button is "custom", but none of the custom keys of style 4 is
    // written.
    if (n < 7) {
        SetString(ioJSON, "style", VJSONFormKeys::custom);
        return;
    }
    int32_t style = fields.Long(6);
    // A style outside the table writes no "style" key at all.
    if (style >= 0 && style <= 13)
        SetString(ioJSON, "style", VString(k3DStyles[style]));
    // Style 1 has still been written as "regular" above; the message tells that this is only a
    // substitute.
    if (style == 1)
        Report(inReport, "'Background offset' 3D button style is not supported.");
    // Only style 4 has a background and borders of its own; style 0 is also named "custom" but
    // gets none of these keys. Field 2 exists here because fewer than 7 fields returned above.
    if (style == 4) {
        SetString(ioJSON, "customBackgroundPicture",
                  ConvertProxyURLToJSON(fields.f[2], inPictureNames, inReport, nullptr));
        SetNumber(ioJSON, "customBorderX", n >= 8 ? fields.Long(7) : 0);
        SetNumber(ioJSON, "customBorderY", n >= 9 ? fields.Long(8) : 0);
        SetNumber(ioJSON, "customOffset", n >= 10 ? fields.Long(9) : 0);
    }
}

// Fields 0 to 2 give columns, rows and picture for each control kind; the options and the delay
// after them are read for picture buttons only.
void VJSONForm::ConvertPictureControlFormatToJSON(unsigned char inControlKind, const VString& inFormat,
                                                  VJSONObject* ioJSON, const std::map<int, VString>* inPictureNames,
                                                  ReportFunction* inReport)
{
    if (ioJSON == nullptr)
        return;
    Fields fields(inFormat);
    size_t n = fields.n();
    if (n >= 1)
        SetNumber(ioJSON, "columnCount", fields.Long(0));
    if (n >= 2) {
        SetNumber(ioJSON, "rowCount", fields.Long(1));
        if (n >= 3)
            SetString(ioJSON, "picture", ConvertProxyURLToJSON(fields.f[2], inPictureNames, inReport, nullptr));
    }
    if (inControlKind != kControlKind_PictureButton || n < 4)
        return;
    // The options are bits, and each of the five is written, also when false. A value of 35 is 32
    // + 2 + 1, which switches on "switchContinuously", "loopBackToFirstFrame" and
    // "switchBackWhenReleased".
    int32_t options = fields.Long(3);
    SetBool(ioJSON, "switchContinuously", (options & 1) != 0);
    SetBool(ioJSON, "loopBackToFirstFrame", (options & 2) != 0);
    SetBool(ioJSON, "switchWhenRollover", (options & 16) != 0);
    SetBool(ioJSON, "switchBackWhenReleased", (options & 32) != 0);
    SetBool(ioJSON, "useLastFrameAsDisabled", (options & 128) != 0);
    // The stored delay counts sixtieths, so 30 gives 0.5; the divisor is a double because an
    // integer division would give 0.
    if (n >= 5)
        SetNumber(ioJSON, "frameDelay", fields.Long(4) / 60.0);
}

// Returns the variant: 0 progress, 1 ruler, 2 stepper, 3 spinner. It is worked out before the test
// of ioJSON, so a caller may pass null to learn the variant alone.
unsigned char VJSONForm::ConvertProgressControlFormatToJSON(unsigned char inControlKind, const VString& inFormat,
                                                            VJSONObject* ioJSON)
{
    Fields fields(inFormat);
    size_t n = fields.n();
    int32_t options = n >= 5 ? fields.Long(4) : 0;
    bool progressKind = inControlKind == kControlKind_Progress;
    // A nonzero field 6 turns a progress control into a spinner and the other kind into a stepper;
    // a format with fewer than 7 fields never does.
    unsigned char variant = (n >= 7 && fields.Long(6) != 0) ? (progressKind ? 3 : 2) : (progressKind ? 0 : 1);
    if (ioJSON == nullptr)
        return variant;
    if (variant == 2) {
        SetString(ioJSON, "type", VJSONFormKeys::stepper);
        SetBool(ioJSON, "continuousExecution", (options & 32) != 0);
        // For a stepper, missing limits write no key, whereas a progress control or ruler gets 0
        // for them. The step is field 3 in both cases.
        if (n >= 1)
            SetNumber(ioJSON, "min", fields.Real(0));
        if (n >= 2) {
            SetNumber(ioJSON, "max", fields.Real(1));
            if (n >= 4)
                SetNumber(ioJSON, "step", fields.Real(3));
        }
        return variant;
    }
    if (variant == 3) {
        SetString(ioJSON, "type", VJSONFormKeys::spinner);
        return variant;
    }
    SetString(ioJSON, "type", VString(variant == 0 ? "progress" : "ruler"));
    // With this bit set the type is the only key written, and limits and steps in the format are
    // dropped.
    if (options & 128)
        return variant;
    SetBool(ioJSON, "continuousExecution", (options & 32) != 0);
    SetBool(ioJSON, "showGraduations", (options & 16) != 0);
    // Bit 2 says that there are labels and bit 1 puts them on top. Options 19, which is 16 + 2 +
    // 1, give graduations with labels at the top; 18 puts them at the bottom, and without bit 2 no
    // placement is written.
    if (options & 2)
        SetString(ioJSON, "labelsPlacement", VString((options & 1) ? "top" : "bottom"));
    SetNumber(ioJSON, "min", n >= 1 ? fields.Real(0) : 0);
    SetNumber(ioJSON, "max", n >= 2 ? fields.Real(1) : 0);
    if (n >= 3) {
        SetNumber(ioJSON, "graduationStep", fields.Real(2));
        if (n >= 4) {
            SetNumber(ioJSON, "step", fields.Real(3));
            // The number format serves the labels, so it is written only when they are shown.
            if (n >= 6 && (options & 2))
                SetString(ioJSON, "numberFormat", fields.f[5]);
        }
    }
    return variant;
}

void VJSONForm::ConvertScrollersToJSON(char inHorizontal, char inVertical, VJSONObject* ioJSON)
{
    if (ioJSON == nullptr)
        return;
    // 1 is "visible" and 0 "hidden"; each other value counts as "automatic".
    auto word = [](char inValue) { return VString(inValue == 1 ? "visible" : inValue == 0 ? "hidden" : "automatic"); };
    SetString(ioJSON, "scrollbarVertical", word(inVertical));
    SetString(ioJSON, "scrollbarHorizontal", word(inHorizontal));
}

void VJSONForm::ConvertMultiLineToJSON(unsigned char inMultiLine, unsigned char inWordWrap, VJSONObject* ioJSON)
{
    if (ioJSON == nullptr)
        return;
    // Word wrap is written only for a multi-line object, and only 1 and 2 have words of their own.
    // In the other branch 2 means "no" and the rest "automatic".
    if (inMultiLine == 1) {
        SetString(ioJSON, "multiline", VJSONFormKeys::yes);
        SetString(ioJSON, "wordwrap", VString(inWordWrap == 1 ? "normal" : inWordWrap == 2 ? "none" : "automatic"));
    } else {
        SetString(ioJSON, "multiline", VString(inMultiLine == 2 ? "no" : "automatic"));
    }
}

// This mode has a numbering of its own that must not be mixed with PictureDrawingMode_8Z: "scaled"
// is 0 here but 2 in kPictureNames. A mode outside 0 to 3 writes nothing.
void VJSONForm::ConvertPictureModeToJSON(short inMode, VJSONObject* ioJSON)
{
    static const char* const kModes[] = {"scaled", "truncatedCenter", "tiled", "truncatedTopLeft"};
    if (ioJSON == nullptr || inMode < 0 || inMode > 3)
        return;
    SetString(ioJSON, "pictureFormat", VString(kModes[inMode]));
}

}  // namespace ovak
