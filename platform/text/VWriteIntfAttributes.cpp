// The attribute vocabulary of styled documents (one table: id, name,
// natural type, scope) and the attribute operations of the document
// interface: reading a target's attributes in the types the language asks
// for, setting them all or none, removing them; and the picture references
// that picture attributes carry ("#n" bytes of the document, data URIs).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <string>

#include "platform/core/VBase64Coder.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONPicture.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTime.h"
#include "platform/graphics/VFont.h"
#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"

namespace ovak {

namespace {

using WrType = IWriteIntf::ePropValueType;

// Ids 118 and 119 read one picture source as a picture and as its URL; 85
// is what 133 ("width") becomes on a whole document.
constexpr sWriteAttribute kWriteAttributes[] = {
    {2, "fontFamily", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Characters},
    {3, "fontSize", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Characters},
    {4, "fontBold", IWriteIntf::kPropValue_Boolean, false, sWriteAttribute::kScope_Characters},
    {5, "fontItalic", IWriteIntf::kPropValue_Boolean, false, sWriteAttribute::kScope_Characters},
    {6, "textUnderline", IWriteIntf::kPropValue_Boolean, false, sWriteAttribute::kScope_Characters},
    {7, "textLinethrough", IWriteIntf::kPropValue_Boolean, false, sWriteAttribute::kScope_Characters},
    {8, "color", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Characters},
    {9, "backgroundColor", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Characters},
    {10, "textAlign", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Paragraphs},
    {11, "styleSheet", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Paragraphs},
    {12, "userUnit", IWriteIntf::kPropValue_Number, false, sWriteAttribute::kScope_Document},
    {85, "pageWidth", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Document},
    {86, "pageHeight", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Document},
    {87, "pageOrientation", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Section},
    {88, "pageSize", IWriteIntf::kPropValue_NumberArray, true, sWriteAttribute::kScope_Document},
    {112, "dateCreation", IWriteIntf::kPropValue_DateTime, false, sWriteAttribute::kScope_Document},
    {113, "dateModification", IWriteIntf::kPropValue_DateTime, false, sWriteAttribute::kScope_Document},
    {118, "image", IWriteIntf::kPropValue_Object, false, sWriteAttribute::kScope_Picture},
    {119, "imageURL", IWriteIntf::kPropValue_Text, false, sWriteAttribute::kScope_Picture},
    {133, "width", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Picture},
    {134, "height", IWriteIntf::kPropValue_Number, true, sWriteAttribute::kScope_Picture},
};

enum : int32_t {
    kAttr_FontFamily = 2,
    kAttr_FontSize = 3,
    kAttr_Bold = 4,
    kAttr_Italic = 5,
    kAttr_Underline = 6,
    kAttr_Strike = 7,
    kAttr_Color = 8,
    kAttr_BackColor = 9,
    kAttr_TextAlign = 10,
    kAttr_StyleSheet = 11,
    kAttr_UserUnit = 12,
    kAttr_PageWidth = 85,
    kAttr_PageHeight = 86,
    kAttr_PageOrientation = 87,
    kAttr_PageSize = 88,
    kAttr_DateCreation = 112,
    kAttr_DateModification = 113,
    kAttr_Image = 118,
    kAttr_ImageURL = 119,
    kAttr_Width = 133,
    kAttr_Height = 134,
};

// The page size a document that states none is laid out in (A4).
constexpr double kWrAttrDefaultPageWidth = 595.276;
constexpr double kWrAttrDefaultPageHeight = 841.89;

const char kWrAttrTransparentPNG[] =
    "data:image/png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR42mNgAAIAAAUAAen63NgAAAAASUVORK5CYII=";

// The words of the text alignment and their numbers (the numbers of the
// areas' alignment actions: 1 left, 2 right, 3 center, 5 justify).
struct WrAlign {
    int8_t fAlign;
    const char* fWord;
    int32_t fNumber;
};
constexpr WrAlign kWrAttrAligns[] = {
    {VTextStyle::kAlignLeft, "left", 1},
    {VTextStyle::kAlignRight, "right", 2},
    {VTextStyle::kAlignCenter, "center", 3},
    {VTextStyle::kAlignJustify, "justify", 5},
};

const sWriteAttribute* wrattr_Find(int32_t inID)
{
    for (const sWriteAttribute& attr : kWriteAttributes)
        if (attr.fID == inID)
            return &attr;
    return nullptr;
}

uint32_t wrattr_StyleBit(int32_t inID)
{
    switch (inID) {
        case kAttr_FontFamily:
            return VTextStyle::kFont;
        case kAttr_FontSize:
            return VTextStyle::kSize;
        case kAttr_Bold:
            return VTextStyle::kBold;
        case kAttr_Italic:
            return VTextStyle::kItalic;
        case kAttr_Underline:
            return VTextStyle::kUnderline;
        case kAttr_Strike:
            return VTextStyle::kStrike;
        case kAttr_Color:
            return VTextStyle::kColor;
        case kAttr_BackColor:
            return VTextStyle::kBackColor;
        case kAttr_TextAlign:
            return VTextStyle::kAlign;
        default:
            return 0;
    }
}

std::string wrattr_Number(double inValue)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", inValue);
    return buffer;
}

VString wrattr_ColorText(uint32_t inColor)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%06X", unsigned(inColor & 0xFFFFFF));
    return VString(buffer);
}

// "#RRGGBB", "#RGB" or a number 0xRRGGBB; opaque.
bool wrattr_ReadColor(const VJSONValue& inValue, uint32_t& outColor)
{
    if (inValue.IsNumber()) {
        const double number = inValue.GetNumber();
        if (!(number >= 0 && number <= 0xFFFFFF))
            return false;
        outColor = 0xFF000000u | uint32_t(number);
        return true;
    }
    const VString* text = inValue.GetStringPtr();
    if (text == nullptr)
        return false;
    std::string hex = text->ToStdString();
    if (hex.size() != 4 && hex.size() != 7)
        return false;
    if (hex[0] != '#' || hex.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return false;
    if (hex.size() == 4)
        hex = std::string("#") + hex[1] + hex[1] + hex[2] + hex[2] + hex[3] + hex[3];
    outColor = 0xFF000000u | uint32_t(std::stoul(hex.substr(1), nullptr, 16));
    return true;
}

// A length in points: a number of points, or a CSS text in an absolute
// unit or pixels (at 72 dots an inch, the layout's resolution).
bool wrattr_ReadPoints(const VJSONValue& inValue, double& outPoints)
{
    if (inValue.IsNumber()) {
        outPoints = inValue.GetNumber();
        return std::isfinite(outPoints);
    }
    const VString* text = inValue.GetStringPtr();
    VDimensionCSS dimension;
    if (text == nullptr ||
        !dimension.FromStringCSS(*text, 72, VDimensionCSS::kUnitMask_Absolute | VDimensionCSS::kUnitMask_Pixels, 0))
        return false;
    static constexpr double kPerUnit[] = {0, 0, 1, 1, 12, 72, 72 / 2.54, 72 / 25.4};
    const uint32_t unit = dimension.GetUnit();
    if (unit < kCSSUNIT_PX || unit > kCSSUNIT_MM)
        return false;
    outPoints = dimension.GetValue() * kPerUnit[unit];
    return true;
}

bool wrattr_ReadBoolean(const VJSONValue& inValue, bool& outValue)
{
    if (inValue.IsNumber()) {
        outValue = inValue.GetNumber() != 0;
        return true;
    }
    if (inValue.IsBool()) {
        outValue = inValue.IsTrue();
        return true;
    }
    const VString* text = inValue.GetStringPtr();
    if (text == nullptr)
        return false;
    const std::string word = text->ToStdString();
    if (word != "true" && word != "false")
        return false;
    outValue = word == "true";
    return true;
}

bool wrattr_ReadAlign(const VJSONValue& inValue, int8_t& outAlign)
{
    for (const WrAlign& align : kWrAttrAligns) {
        const VString* text = inValue.GetStringPtr();
        if ((text != nullptr && text->ToStdString() == align.fWord) ||
            (inValue.IsNumber() && inValue.GetNumber() == align.fNumber)) {
            outAlign = align.fAlign;
            return true;
        }
    }
    return false;
}

// The first inline picture of [inStart, inEnd) of a flow of the document
// (the one at inStart for an empty range), retained; null when there is
// none.
VDocImage* wrattr_RetainPicture(const VDocText& inDoc, const VDocFlow& inFlow, int32_t inStart, int32_t inEnd)
{
    for (const VStyledText::RefAt& ref : inFlow.GetRefs(inStart, std::max(inEnd, inStart + 1))) {
        if (ref.fKind != int32_t(kSpanTextRef_Image) || ref.fStart < inStart)
            continue;
        VRefPtr<VDocNode> node(inDoc.RetainNodeByID(ref.fSource), false);
        if (node && node->GetType() == kDOC_NODE_TYPE_IMAGE)
            return static_cast<VDocImage*>(node.Forget());
    }
    return nullptr;
}

const VString& wrattr_String(const VDocNode& inNode, eDocProperty inProperty)
{
    static const VString kEmpty;
    const auto it = inNode.GetProperties().find(inProperty);
    return it == inNode.GetProperties().end() ? kEmpty : it->second.GetString();
}

bool wrattr_NumberOf(const VDocNode& inNode, eDocProperty inProperty, double& outValue)
{
    const auto it = inNode.GetProperties().find(inProperty);
    if (it == inNode.GetProperties().end() || it->second.GetNumbers().empty())
        return false;
    outValue = it->second.GetNumbers().front();
    return true;
}

void wrattr_SetNumber(VDocNode& ioNode, eDocProperty inProperty, double inValue)
{
    VDocProperty prop;
    prop.GetNumbers().push_back(inValue);
    ioNode.GetProperties()[inProperty] = std::move(prop);
}

VJSONValue wrattr_NumberArray(std::initializer_list<double> inNumbers)
{
    VRefPtr<VJSONArray> array(new VJSONArray(), false);
    for (double number : inNumbers)
        if (!array->Push(VJSONValue(number)))
            return VJSONValue();
    return VJSONValue(array.Get());
}

// The section a target starts in: in a header or footer, the section the
// header or footer belongs to.
int32_t wrattr_Section(const VDocText& inDoc, const VDocFlow& inFlow, int32_t inStart)
{
    if (&inFlow == &inDoc)
        return inDoc.GetSectionIndexAt(inStart);
    return std::max(VDocText::GetPageSectionIndexFromClass(inFlow.GetClass()), 1);
}

// The value of an attribute on [inStart, inEnd) of a flow of the document
// (the body, a header or a footer) in its natural type: undefined when the
// target does not define it or it varies.
VJSONValue wrattr_Read(const VDocText& inDoc, const VDocFlow& inFlow, const sWriteAttribute& inAttr, int32_t inStart,
                       int32_t inEnd)
{
    if (const uint32_t bit = wrattr_StyleBit(inAttr.fID); bit != 0) {
        VRefPtr<VTreeTextStyle> styles(inFlow.RetainStyles(inStart, inEnd), false);
        const VTextStyle& style = styles->fUniform;
        if (!style.Has(bit))
            return VJSONValue();
        switch (inAttr.fID) {
            case kAttr_FontFamily:
                return VJSONValue(style.fFont);
            case kAttr_FontSize:
                return VJSONValue(style.fSize);
            case kAttr_Bold:
                return VJSONValue(style.fBold ? 1.0 : 0.0);
            case kAttr_Italic:
                return VJSONValue(style.fItalic ? 1.0 : 0.0);
            case kAttr_Underline:
                return VJSONValue(style.fUnderline ? 1.0 : 0.0);
            case kAttr_Strike:
                return VJSONValue(style.fStrike ? 1.0 : 0.0);
            case kAttr_Color:
                return VJSONValue(wrattr_ColorText(style.fColor));
            case kAttr_BackColor:
                return VJSONValue(wrattr_ColorText(style.fBackColor));
            default:
                for (const WrAlign& align : kWrAttrAligns)
                    if (align.fAlign == style.fAlign)
                        return VJSONValue(VString(align.fWord));
                return VJSONValue();
        }
    }
    switch (inAttr.fID) {
        case kAttr_StyleSheet: {
            const VString* common = nullptr;
            for (const VDocFlow::ParaAt& at : inFlow.GetParagraphs()) {
                const int32_t paraEnd = at.fStart + at.fParagraph->GetText().GetLength();
                if (paraEnd < inStart || at.fStart > inEnd || (at.fStart == inEnd && inEnd > inStart))
                    continue;
                if (common != nullptr && !common->EqualToStringRaw(at.fParagraph->GetClass()))
                    return VJSONValue();
                common = &at.fParagraph->GetClass();
            }
            return common == nullptr ? VJSONValue() : VJSONValue(*common);
        }
        case kAttr_PageWidth:
        case kAttr_PageHeight:
        case kAttr_PageSize: {
            double width = kWrAttrDefaultPageWidth;
            double height = kWrAttrDefaultPageHeight;
            (void)inDoc.GetPageSize(width, height);   // a document that states none has the default
            if (inAttr.fID == kAttr_PageSize)
                return wrattr_NumberArray({width, height});
            return VJSONValue(inAttr.fID == kAttr_PageWidth ? width : height);
        }
        case kAttr_UserUnit:
            return VJSONValue(double(inDoc.GetUserUnit() == 0 ? 3 : inDoc.GetUserUnit()));
        case kAttr_PageOrientation:
            return VJSONValue(VString(
                inDoc.GetSectionOrientation(wrattr_Section(inDoc, inFlow, inStart)) == 1 ? "landscape" : "portrait"));
        case kAttr_DateCreation:
        case kAttr_DateModification: {
            const VString& date = wrattr_String(inDoc, inAttr.fID == kAttr_DateCreation ? kDOC_PROP_DATE_CREATION
                                                                                        : kDOC_PROP_DATE_MODIFICATION);
            return date.IsEmpty() ? VJSONValue() : VJSONValue(date);
        }
        default:
            break;
    }
    VRefPtr<VDocImage> picture(wrattr_RetainPicture(inDoc, inFlow, inStart, inEnd), false);
    if (!picture)
        return VJSONValue();
    if (inAttr.fID == kAttr_Image || inAttr.fID == kAttr_ImageURL)
        return VJSONValue(wrattr_String(*picture, kDOC_PROP_IMAGE_SOURCE));
    double number = 0;
    if (!wrattr_NumberOf(*picture, inAttr.fID == kAttr_Width ? kDOC_PROP_WIDTH : kDOC_PROP_HEIGHT, number))
        return VJSONValue();
    return VJSONValue(number);
}

// A natural value in the type asked for, where it can be given so.
VJSONValue wrattr_AsType(const VDocText& inDoc, const sWriteAttribute& inAttr, const VJSONValue& inValue, WrType inType)
{
    if (inValue.IsUndefined())
        return inValue;
    if (inType == IWriteIntf::kPropValue_Text && !inValue.IsString()) {
        if (inAttr.fType == IWriteIntf::kPropValue_Boolean)
            return VJSONValue(VString(inValue.GetNumber() != 0 ? "true" : "false"));
        const std::string unit = inAttr.fReal ? "pt" : "";
        if (inValue.IsNumber())
            return VJSONValue(VString((wrattr_Number(inValue.GetNumber()) + unit).c_str()));
        if (const VJSONArray* array = inValue.GetArray()) {
            std::string text;
            for (size_t i = 0; i < array->GetCount(); ++i)
                text += (i == 0 ? "" : " ") + wrattr_Number(array->GetAt(i).GetNumber()) + unit;
            return VJSONValue(VString(text.c_str()));
        }
        return inValue;
    }
    if (inType == IWriteIntf::kPropValue_Number && inValue.IsString()) {
        uint32_t color = 0;
        int8_t align = 0;
        if ((inAttr.fID == kAttr_Color || inAttr.fID == kAttr_BackColor) && wrattr_ReadColor(inValue, color))
            return VJSONValue(double(color & 0xFFFFFF));
        if (inAttr.fID == kAttr_TextAlign && wrattr_ReadAlign(inValue, align))
            for (const WrAlign& entry : kWrAttrAligns)
                if (entry.fAlign == align)
                    return VJSONValue(double(entry.fNumber));
        if (inAttr.fID == kAttr_PageOrientation)
            return VJSONValue(inValue.GetStringPtr()->ToStdString() == "landscape" ? 1.0 : 0.0);
        return inValue;
    }
    if (inType == IWriteIntf::kPropValue_Object && inAttr.fID == kAttr_Image && inValue.IsString()) {
        VPicture picture;
        (void)VDocImagePictureDataManager::Retain(inDoc, *inValue.GetStringPtr(), picture);   // none: empty
        VRefPtr<VJSONObject> object(VJSONPicture::CreateJSONObject(picture), false);
        return object ? VJSONValue(object.Get()) : VJSONValue();
    }
    return inValue;
}

// What a set applies: checked for every pair before any is applied.
struct WrChange {
    const sWriteAttribute* fAttr = nullptr;
    VTextStyle fStyle;
    VString fText;
    std::string fBytes;   // a picture's bytes, kept by the document when applied
    double fWidth = 0, fHeight = 0;
    bool fFlag = false;
};

VError wrattr_Prepare(const VDocText& inDoc, const VDocFlow& inFlow, const sWriteAttribute& inAttr,
                      const VJSONValue& inValue, int32_t inStart, int32_t inEnd, WrChange& outChange)
{
    outChange.fAttr = &inAttr;
    VTextStyle& style = outChange.fStyle;
    style.fSet = wrattr_StyleBit(inAttr.fID);
    bool ok = true;
    switch (inAttr.fID) {
        case kAttr_FontFamily:
            ok = inValue.IsString() && !inValue.GetStringPtr()->IsEmpty();
            if (ok)
                style.fFont = *inValue.GetStringPtr();
            break;
        case kAttr_FontSize:
            ok = wrattr_ReadPoints(inValue, style.fSize) && style.fSize > 0 && style.fSize <= 1000;
            break;
        case kAttr_Bold:
            ok = wrattr_ReadBoolean(inValue, style.fBold);
            break;
        case kAttr_Italic:
            ok = wrattr_ReadBoolean(inValue, style.fItalic);
            break;
        case kAttr_Underline:
            ok = wrattr_ReadBoolean(inValue, style.fUnderline);
            break;
        case kAttr_Strike:
            ok = wrattr_ReadBoolean(inValue, style.fStrike);
            break;
        case kAttr_Color:
            ok = wrattr_ReadColor(inValue, style.fColor);
            break;
        case kAttr_BackColor:
            ok = wrattr_ReadColor(inValue, style.fBackColor);
            break;
        case kAttr_TextAlign:
            ok = wrattr_ReadAlign(inValue, style.fAlign);
            break;
        case kAttr_StyleSheet: {
            if (!inValue.IsString())
                return VE_WRITE_BAD_ATTRIBUTE_TYPE;
            VRefPtr<VDocClassStyle> sheet(inDoc.RetainStyleSheet(*inValue.GetStringPtr(), kDOC_NODE_TYPE_PARAGRAPH),
                                          false);
            if (!sheet)
                return VE_WRITE_BAD_STYLE_SHEET;
            outChange.fText = sheet->GetClass();
            break;
        }
        case kAttr_PageWidth:
        case kAttr_PageHeight: {
            double points = 0;
            ok = wrattr_ReadPoints(inValue, points) && points > 0 && points < 1e6;
            (inAttr.fID == kAttr_PageWidth ? outChange.fWidth : outChange.fHeight) = points;
            break;
        }
        case kAttr_PageSize: {
            const VJSONArray* array = inValue.GetArray();
            ok = array != nullptr && array->GetCount() == 2 && wrattr_ReadPoints(array->GetAt(0), outChange.fWidth) &&
                 wrattr_ReadPoints(array->GetAt(1), outChange.fHeight) && outChange.fWidth > 0 &&
                 outChange.fHeight > 0 && outChange.fWidth < 1e6 && outChange.fHeight < 1e6;
            break;
        }
        case kAttr_UserUnit:
            ok = inValue.IsNumber() && inValue.GetNumber() >= 1 && inValue.GetNumber() <= 5 &&
                 inValue.GetNumber() == std::floor(inValue.GetNumber());
            outChange.fWidth = ok ? inValue.GetNumber() : 0;
            break;
        case kAttr_PageOrientation: {
            const std::string word = inValue.IsString() ? inValue.GetStringPtr()->ToStdString() : std::string();
            ok = word == "landscape" || word == "portrait" || inValue.IsNumber();
            outChange.fFlag = inValue.IsNumber() ? inValue.GetNumber() != 0 : word == "landscape";
            break;
        }
        case kAttr_DateCreation:
        case kAttr_DateModification: {
            VTime time;
            ok = inValue.IsString() && time.FromJSONString(*inValue.GetStringPtr()) && !time.IsNullDate();
            if (ok)
                time.GetJSONString(outChange.fText);
            break;
        }
        default: {
            VRefPtr<VDocImage> picture(wrattr_RetainPicture(inDoc, inFlow, inStart, inEnd), false);
            if (!picture)
                return VE_WRITE_BAD_ATTRIBUTE_TYPE;   // no picture to take it
            if (inAttr.fID == kAttr_Width || inAttr.fID == kAttr_Height) {
                ok = wrattr_ReadPoints(inValue, outChange.fWidth) && outChange.fWidth > 0 && outChange.fWidth < 1e6;
                break;
            }
            if (inAttr.fID == kAttr_Image && inValue.IsObject()) {
                const VJSONPicture* object = VJSONPicture::CastJSONObject(inValue.GetObject());
                ok = object != nullptr && !object->GetPicture().IsPictEmpty();
                if (ok)
                    outChange.fBytes.assign(reinterpret_cast<const char*>(object->GetPicture().GetDataPtr()),
                                            object->GetPicture().GetDataSize());
                break;
            }
            ok = inValue.IsString();
            if (ok)
                outChange.fText = *inValue.GetStringPtr();
            break;
        }
    }
    return ok ? VE_OK : VE_WRITE_BAD_ATTRIBUTE_TYPE;
}

void wrattr_Apply(VDocText& ioDoc, VDocFlow& ioFlow, const WrChange& inChange, int32_t inStart, int32_t inEnd)
{
    const int32_t id = inChange.fAttr->fID;
    if (inChange.fStyle.fSet != 0) {
        ioFlow.ApplyStyle(inStart, inEnd, inChange.fStyle);
        return;
    }
    switch (id) {
        case kAttr_StyleSheet:
            (void)ioFlow.ApplyClassStyle(inChange.fText, inStart, inEnd, kDOC_NODE_TYPE_PARAGRAPH);   // checked before
            return;
        case kAttr_PageWidth:
        case kAttr_PageHeight:
        case kAttr_PageSize: {
            double width = kWrAttrDefaultPageWidth;
            double height = kWrAttrDefaultPageHeight;
            (void)ioDoc.GetPageSize(width, height);
            if (id != kAttr_PageHeight)
                width = inChange.fWidth;
            if (id != kAttr_PageWidth)
                height = inChange.fHeight;
            ioDoc.SetPageSize(width, height);
            return;
        }
        case kAttr_UserUnit:
            ioDoc.SetUserUnit(int32_t(inChange.fWidth));
            return;
        case kAttr_PageOrientation:
            ioDoc.SetSectionOrientation(wrattr_Section(ioDoc, ioFlow, inStart), inChange.fFlag);
            return;
        case kAttr_DateCreation:
        case kAttr_DateModification:
            ioDoc.GetProperties()[id == kAttr_DateCreation ? kDOC_PROP_DATE_CREATION : kDOC_PROP_DATE_MODIFICATION]
                .SetString(inChange.fText);
            ioDoc.Touch();
            return;
        default:
            break;
    }
    VRefPtr<VDocImage> picture(wrattr_RetainPicture(ioDoc, ioFlow, inStart, inEnd), false);
    if (!picture)
        return;
    if (id == kAttr_Width || id == kAttr_Height) {
        wrattr_SetNumber(*picture, id == kAttr_Width ? kDOC_PROP_WIDTH : kDOC_PROP_HEIGHT, inChange.fWidth);
    } else {
        const VString source = inChange.fBytes.empty() ? inChange.fText : ioDoc.AddPictureData(inChange.fBytes);
        picture->GetProperties()[kDOC_PROP_IMAGE_SOURCE].SetString(source);
    }
    ioDoc.Touch();
}

void wrattr_Remove(VDocText& ioDoc, VDocFlow& ioFlow, int32_t inID, int32_t inStart, int32_t inEnd)
{
    if (const uint32_t bit = wrattr_StyleBit(inID); bit != 0) {
        ioFlow.RemoveStyle(inStart, inEnd, bit);
        return;
    }
    switch (inID) {
        case kAttr_StyleSheet:
            // The paragraphs go back to the default sheet.
            (void)ioFlow.ApplyClassStyle(VString("Normal"), inStart, inEnd, kDOC_NODE_TYPE_PARAGRAPH);
            return;
        case kAttr_PageWidth:
        case kAttr_PageHeight:
        case kAttr_PageSize:
            ioDoc.GetProperties().erase(kDOC_PROP_WIDTH);
            ioDoc.GetProperties().erase(kDOC_PROP_HEIGHT);
            ioDoc.Touch();
            return;
        case kAttr_UserUnit:
            ioDoc.SetUserUnit(0);
            return;
        case kAttr_PageOrientation: {
            VRefPtr<VDocClassStyle> section(
                ioDoc.RetainSection(wrattr_Section(ioDoc, ioFlow, inStart), kPageSection_All, false), false);
            if (section)
                section->GetProperties().erase(kDOC_PROP_PAGE_ORIENTATION);
            ioDoc.Touch();
            return;
        }
        case kAttr_DateCreation:
        case kAttr_DateModification:
            ioDoc.GetProperties().erase(inID == kAttr_DateCreation ? kDOC_PROP_DATE_CREATION
                                                                   : kDOC_PROP_DATE_MODIFICATION);
            ioDoc.Touch();
            return;
        default:
            break;
    }
    VRefPtr<VDocImage> picture(wrattr_RetainPicture(ioDoc, ioFlow, inStart, inEnd), false);
    if (!picture)
        return;
    // A picture keeps its source: only its sizes go.
    if (inID == kAttr_Width || inID == kAttr_Height)
        picture->GetProperties().erase(inID == kAttr_Width ? kDOC_PROP_WIDTH : kDOC_PROP_HEIGHT);
    ioDoc.Touch();
}

}   // namespace

const char* VDocImagePictureDataManager::SniffMIMEType(const void* inBytes, size_t inSize)
{
    const auto starts = [&](const char* inMagic, size_t inLength) {
        return inSize >= inLength && std::equal(inMagic, inMagic + inLength, static_cast<const char*>(inBytes));
    };
    if (starts("\x89PNG", 4))
        return "image/png";
    if (starts("\xFF\xD8\xFF", 3))
        return "image/jpeg";
    if (starts("GIF8", 4))
        return "image/gif";
    if (starts("BM", 2))
        return "image/bmp";
    if (starts("%PDF", 4))
        return "application/pdf";
    if (starts("<svg", 4) || starts("<?xml", 5))
        return "image/svg+xml";
    return "application/octet-stream";
}

const sWriteAttribute* GetWriteAttributes(size_t& outCount)
{
    outCount = std::size(kWriteAttributes);
    return kWriteAttributes;
}

// ---------------------------------------------------------------- pictures

bool VDocImagePictureDataManager::Retain(const VDocText& inDoc, const VString& inReference, VPicture& outPicture)
{
    outPicture.Clear();
    std::string bytes;
    VString kind;
    if (IsUrlID(inReference)) {
        const std::string* kept = inDoc.GetPictureData(inReference);
        if (kept == nullptr)
            return false;
        bytes = *kept;
    } else {
        // data:<kind>;base64,<bytes>
        const std::string uri = inReference.ToStdString();
        const size_t comma = uri.find(',');
        if (uri.rfind("data:", 0) != 0 || comma == std::string::npos || comma < 12 ||
            uri.compare(comma - 7, 7, ";base64") != 0)
            return false;
        if (!vBase64Decode(std::string_view(uri).substr(comma + 1), bytes, EBase64Reading::kLenient))
            return false;
        kind = VString(uri.substr(5, comma - 12).c_str());
    }
    if (bytes.empty())
        return false;
    if (kind.IsEmpty())
        kind = VString(VDocImagePictureDataManager::SniffMIMEType(bytes.data(), bytes.size()));
    return outPicture.FromPtr(bytes.data(), bytes.size(), kind) == VE_OK;
}

VString VDocImagePictureDataManager::EncodeToDataURI(const VPicture& inPicture)
{
    if (inPicture.IsPictEmpty())
        return GetTransparentDataURI();
    std::string kind = inPicture.GetKindText().ToStdString();
    if (kind.empty())
        kind = VDocImagePictureDataManager::SniffMIMEType(inPicture.GetDataPtr(), size_t(inPicture.GetDataSize()));
    const std::string_view bytes(reinterpret_cast<const char*>(inPicture.GetDataPtr()), inPicture.GetDataSize());
    return VString(("data:" + kind + ";base64," + vBase64Encode(bytes)).c_str());
}

VString VDocImagePictureDataManager::GetTransparentDataURI() { return VString(kWrAttrTransparentPNG); }

// ---------------------------------------------------------------- the interface

int32_t IWriteIntf::GetAttributeID(const VString& inName) const
{
    const std::string name = inName.ToStdString();
    for (const sWriteAttribute& attr : kWriteAttributes)
        if (name == attr.fName)
            return attr.fID;
    return 0;
}

IWriteIntf::ePropValueType IWriteIntf::GetAttributeValueType(int32_t inID) const
{
    const sWriteAttribute* attr = wrattr_Find(inID);
    return attr == nullptr ? kPropValue_Natural : ePropValueType(attr->fType);
}

bool IWriteIntf::IsRealAttribute(int32_t inID) const
{
    const sWriteAttribute* attr = wrattr_Find(inID);
    return attr != nullptr && attr->fReal;
}

bool IWriteIntf::IsAttributeSupported(int32_t inID) const
{
    if (wrattr_Find(inID) == nullptr)
        return false;
    if ((inID != kAttr_Bold && inID != kAttr_Italic) || !(IsDocument() || IsRange()))
        return true;
    // Bold and italic text shows in a face of its font that has them: every
    // font of the text must have one.
    VRefPtr<VDocFlow> flow(RetainFlow(), false);
    if (!flow)
        return true;
    int32_t start = 0, end = 0;
    GetBounds(start, end);
    VRefPtr<VTreeTextStyle> styles(flow->RetainStyles(start, end), false);
    if (!styles)
        return true;
    const VFontFace face = inID == kAttr_Bold ? kFontFaceBold : kFontFaceItalic;
    if (styles->fUniform.Has(VTextStyle::kFont) && !VFontMgr::FamilyOffersFace(styles->fUniform.fFont, face))
        return false;
    for (const VTextStyleRange& piece : styles->fPieces)
        if (piece.fStyle.Has(VTextStyle::kFont) && !VFontMgr::FamilyOffersFace(piece.fStyle.fFont, face))
            return false;
    return true;
}

namespace {

// A paragraph of one character in a style sheet's style, for reading the
// sheet's attributes as those of a text.
VDocText* wrattr_NewSheetSample(const VDocClassStyle& inSheet)
{
    auto* sample = new VDocText();
    sample->EnsureParagraph();
    sample->ReplaceText(0, 0, VString(" "));
    VTextStyle style = inSheet.GetTextStyle();
    if (style.fSet != 0)
        sample->ApplyStyle(0, 1, style);
    return sample;
}

// The paragraphs of a paragraph style sheet take its style again.
void wrattr_RestyleSheetParagraphs(VDocText& ioDoc, const VDocClassStyle& inSheet)
{
    std::vector<VDocFlow*> flows{&ioDoc};
    for (const auto& container : ioDoc.GetPageContainers())
        flows.push_back(container.Get());
    for (VDocFlow* flow : flows) {
        for (const VDocFlow::ParaAt& at : flow->GetParagraphs()) {
            if (!at.fParagraph->GetClass().EqualToString(inSheet.GetClass(), false))
                continue;
            VStyledText text = at.fParagraph->GetText();
            text.SetBaseStyle(inSheet.GetTextStyle());
            at.fParagraph->SetText(std::move(text));
        }
    }
    ioDoc.Touch();
}

}   // namespace

bool IWriteIntf::GetAttributes(const std::vector<int32_t>& inIDs, const std::vector<ePropValueType>& inTypes,
                               std::vector<VJSONValue>& outValues) const
{
    outValues.clear();
    if (inIDs.size() != inTypes.size())
        return false;
    if (IsStyleSheet()) {
        // A style sheet's character attributes and alignment; no other.
        VRefPtr<VDocClassStyle> sheet(RetainStyleSheet(), false);
        VRefPtr<VDocText> sample(sheet ? wrattr_NewSheetSample(*sheet) : nullptr, false);
        for (size_t i = 0; i < inIDs.size(); ++i) {
            const sWriteAttribute* attr = wrattr_Find(inIDs[i]);
            if (attr == nullptr || !sample || wrattr_StyleBit(inIDs[i]) == 0) {
                outValues.emplace_back();
                continue;
            }
            outValues.push_back(wrattr_AsType(*sample, *attr, wrattr_Read(*sample, *sample, *attr, 0, 1), inTypes[i]));
        }
        return true;
    }
    int32_t start = 0;
    int32_t end = 0;
    GetBounds(start, end);
    // The text of a range is that of its flow: the body, a header or a
    // footer.
    VRefPtr<VDocFlow> flow(RetainFlow(), false);
    for (size_t i = 0; i < inIDs.size(); ++i) {
        const sWriteAttribute* attr = wrattr_Find(inIDs[i]);
        if (attr == nullptr) {
            outValues.emplace_back();
            continue;
        }
        outValues.push_back(wrattr_AsType(*fDoc, *attr, wrattr_Read(*fDoc, *flow, *attr, start, end), inTypes[i]));
    }
    return true;
}

bool IWriteIntf::SetAttributes(const std::vector<int32_t>& inIDs, const std::vector<VJSONValue>& inValues,
                               bool inAnnounce)
{
    if (inIDs.size() != inValues.size())
        return false;
    int32_t start = 0;
    int32_t end = 0;
    GetBounds(start, end);
    std::vector<WrChange> changes(inIDs.size());
    VRefPtr<VDocFlow> flow(RetainFlow(), false);
    VRefPtr<VDocClassStyle> sheet(RetainStyleSheet(), false);
    if (IsStyleSheet() && !sheet) {
        (void)vThrowError(VE_WRITE_BAD_STYLE_SHEET);
        return false;
    }
    for (size_t i = 0; i < inIDs.size(); ++i) {
        const sWriteAttribute* attr = wrattr_Find(inIDs[i]);
        // A style sheet takes character attributes and alignment only.
        if (sheet && attr != nullptr && wrattr_StyleBit(inIDs[i]) == 0) {
            ThrowAttributeError(VE_WRITE_BAD_ATTRIBUTE_TYPE, inIDs[i]);
            return false;
        }
        const VError error = attr == nullptr ? VE_WRITE_UNKNOWN_ATTRIBUTE
                                             : wrattr_Prepare(*fDoc, *flow, *attr, inValues[i], start, end, changes[i]);
        if (error != VE_OK) {
            ThrowAttributeError(error, inIDs[i]);
            return false;
        }
    }
    if (sheet) {
        VTextStyle style = sheet->GetTextStyle();
        for (const WrChange& change : changes)
            style.Overlay(change.fStyle);
        sheet->SetTextStyle(style);
        if (sheet->GetTargetType() == kDOC_NODE_TYPE_PARAGRAPH)
            wrattr_RestyleSheetParagraphs(*fDoc, *sheet);
        else
            fDoc->Touch();
    } else {
        for (const WrChange& change : changes)
            wrattr_Apply(*fDoc, *flow, change, start, end);
    }
    if (inAnnounce && !changes.empty())
        AnnounceChange();
    return true;
}

bool IWriteIntf::RemoveAttributes(const std::vector<int32_t>& inIDs)
{
    if (std::any_of(inIDs.begin(), inIDs.end(), [](int32_t inID) { return wrattr_Find(inID) == nullptr; }))
        return false;
    int32_t start = 0;
    int32_t end = 0;
    GetBounds(start, end);
    VRefPtr<VDocFlow> flow(RetainFlow(), false);
    for (int32_t id : inIDs)
        wrattr_Remove(*fDoc, *flow, id, start, end);
    if (!inIDs.empty())
        AnnounceChange();
    return true;
}

void IWriteIntf::ThrowAttributeError(VError inCode, int32_t inID)
{
    VRefPtr<VErrorBase> error(new VErrorBase(inCode), false);
    const sWriteAttribute* attr = wrattr_Find(inID);
    VString name;
    if (attr != nullptr)
        name = VString(attr->fName);
    else
        name.AppendLong(inID);
    error->SetString("v", name);
    error->SetLong("id", inID);
    _PushRetainedError(error.Forget());
}

}   // namespace ovak
