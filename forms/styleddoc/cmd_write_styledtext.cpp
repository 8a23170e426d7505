// The styled-text commands on styled documents: plain text, styled text and
// character attributes, links and expressions, the content type of a
// range and the reference display option. The text commands of forms call
// this first; it answers for a styled-document area of the current form
// (named by "*" and its name, or by its variable) and for a document or
// range object given as the target, and leaves every other target to
// them. Ranges are 1-based; 0 is the end of the text, -1000 and -1001 the
// start and end of the area's selection. With the area's own view a change
// is one undo step of the view; otherwise the document's watchers are told.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/VStyledTextServices.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "forms/styleddoc/detail/VStyledTextAttributePairs.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VURL.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocText.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

namespace {

// The command numbers the entries answer.
enum : int32_t {
    kWrST_ExtractPlainText = 1092,
    kWrST_SetStyledTextAttributes = 1093,
    kWrST_GetStyledTextAttributes = 1094,
    kWrST_SetStyledText = 1115,
    kWrST_GetStyledText = 1116,
    kWrST_SetPlainText = 1136,
    kWrST_InsertURL = 1280,
    kWrST_InsertExpression = 1281,
    kWrST_FreezeExpressions = 1282,
    kWrST_ComputeExpressions = 1285,
    kWrST_GetContentType = 1286,
    kWrST_GetExpression = 1287,
    kWrST_GetURL = 1288,
    kWrST_SetOptions = 1289,
    kWrST_GetOptions = 1290,
};

constexpr UniChar kWrSTZWSP = 0x200B;

// The target of an entry: an area of the current form (with or without its
// own view) or a document object; fNext is the first parameter after it.
struct WrSTTarget {
    VFormObject_Write* fArea = nullptr;
    bool fHasView = false;
    VRefPtr<IWriteIntf> fIntf;
    int fNext = 1;

    const VStyledTextEditView* View() const { return fHasView ? fArea->GetVFrameTextEdit() : nullptr; }
    bool AreaWithView() const { return fArea != nullptr && fHasView; }
};

// False when the target is neither an area nor a document object: the
// text commands then do their own work.
bool wrst_Resolve(runtime8zLink* inLink, WrSTTarget& outTarget)
{
    int position = 0;
    outTarget.fArea = _WRGetObjectFromTarget(inLink, position, outTarget.fHasView);
    outTarget.fNext = position + 1;
    if (outTarget.fArea != nullptr) {
        // An area that shows its document edits the frame of its view.
        outTarget.fIntf.Adopt(outTarget.fHasView ? outTarget.fArea->RetainEditedFlowInterface()
                                                 : outTarget.fArea->_RetainWriteIntf());
        return true;
    }
    if (inLink->fParameterCount >= 1 && GetParamKind(inLink, 1) == CV_Object) {
        VRefPtr<VJSONObject> object(RetainJSONObjectParam(inLink, 1, true), false);
        if (IWriteIntf* intf = IWriteIntf::FromObject(object.Get())) {
            outTarget.fIntf = intf;
            outTarget.fNext = 2;
            return true;
        }
    }
    return false;
}

bool wrst_IsEndValue(int32_t inEnd)
{
    return inEnd == kWritePos_End || inEnd == kWritePos_SelectionStart || inEnd == kWritePos_SelectionEnd;
}

// What an end that was not given stands for.
enum class WrSTEnd { kStart, kTextEnd };

// Reads the optional range from ioNext on: without it the area's selection
// when inSelection and the area has its own view, else the whole text.
// False for a range whose end comes before its start (and is no special
// value).
bool wrst_ReadRange(runtime8zLink* inLink, const WrSTTarget& inTarget, int& ioNext, bool inSelection,
                    WrSTEnd inMissingEnd, int32_t& outStart, int32_t& outEnd)
{
    outStart = 0;
    outEnd = kWritePos_End;
    _WRParseRangeParams(inLink, ioNext, outStart, outEnd,
                        inSelection && inTarget.AreaWithView() ? inTarget.fArea : nullptr);
    if (outEnd == kWritePos_EndNotGiven)
        outEnd = inMissingEnd == WrSTEnd::kStart ? outStart : kWritePos_End;
    return outStart <= outEnd || wrst_IsEndValue(outEnd);
}

// Converts a range into the text's positions and clamps it.
bool wrst_Convert(const WrSTTarget& inTarget, const IDocText& inText, int32_t& ioStart, int32_t& ioEnd)
{
    if (!_WRTextConvertRange(inTarget.View(), inText, ioStart, ioEnd, true))
        return false;
    const int32_t length = inText.GetLength();
    ioStart = std::clamp(ioStart, 0, length);
    ioEnd = std::clamp(ioEnd, ioStart, length);
    return true;
}

// Runs a change on the target's document text: through the area as one
// undo step of its view, else in a scope that tells the watchers.
template <typename Change>
bool wrst_Edit(const WrSTTarget& inTarget, Change inChange)
{
    if (!inTarget.fIntf)
        return false;
    if (inTarget.AreaWithView()) {
        bool done = false;
        (void)inTarget.fArea->ChangeDocument([&](VDocText& ioDoc) {
            IDocText text(&ioDoc, false, &inTarget.fArea->EditedFlow(ioDoc));
            done = inChange(text);
        });
        return done;
    }
    IDocText* text = nullptr;
    stWriteGetDocumentInterface scope(inTarget.fIntf.Get(), text, false, true);
    return text != nullptr && inChange(*text);
}

// Reads the target's document text.
template <typename Read>
bool wrst_Read(const WrSTTarget& inTarget, Read inRead)
{
    if (!inTarget.fIntf)
        return false;
    IDocText* text = nullptr;
    stWriteGetDocumentInterface scope(inTarget.fIntf.Get(), text, true, true);
    return text != nullptr && inRead(*text);
}

VRefEvaluator wrst_Evaluator(runtime8zLink* inLink, const WrSTTarget& inTarget)
{
    // Expressions are computed only through the formula command filter.
    return WriteMakeEvaluator(WriteGetDBLanguageContext(inLink, inTarget.fIntf.Get()));
}

// ---- plain and styled text, attributes ----

bool wrst_ExtractPlainText(runtime8zLink* inLink, WrSTTarget& ioTarget)
{
    const int32_t option = GetSpanRefTypeFromParam(inLink, ioTarget.fNext);
    VString result;
    const bool ok = option >= 0 && wrst_Read(ioTarget, [&](IDocText& inText) {
                        VRefPtr<VDocText> copy(inText.GetDocument()->Clone(), false);
                        // The values computed first (page expressions with their
                        // pages), then shown as they stand.
                        if ((option & 1) != 0)
                            WriteDocEvalExpressions(WriteGetDBLanguageContext(inLink, ioTarget.fIntf.Get()), *copy, 0,
                                                    copy->GetLength());
                        result = copy->GetPlainText(0, -1, option, nullptr);
                        return true;
                    });
    if ((option & 1) != 0) {
        VString kept;
        for (VIndex i = 0; i < result.GetLength(); ++i)
            if (result[i] != kWrSTZWSP)
                kept.AppendUniChar(result[i]);
        result = kept;
    }
    returnString(inLink, ok ? result : VString());
    return ok;
}

bool wrst_SetPlainText(runtime8zLink* inLink, WrSTTarget& ioTarget)
{
    VString text;
    if (!GetStringParam(inLink, ioTarget.fNext, text))
        return false;
    text.ConvertCarriageReturns(eCRM_CR);
    int next = ioTarget.fNext + 1;
    int32_t start = 0, end = 0;
    if (!wrst_ReadRange(inLink, ioTarget, next, false, WrSTEnd::kStart, start, end))
        return false;
    return wrst_Edit(ioTarget, [&](IDocText& ioText) {
        return wrst_Convert(ioTarget, ioText, start, end) && ioText.ReplaceRangeByText(text, nullptr, start, end);
    });
}

// A styled text: a document's XHTML, or span text (plain text included).
VDocText* wrst_ParseStyled(const VString& inText)
{
    {
        StErrorDrop drop;
        if (VDocText* doc = VDocHTMLParserSerializer::ParseDocument(inText))
            return doc;
    }
    VStyledText styled;
    if (!VStyledText::ParseSpan(inText, styled))
        return nullptr;
    VRefPtr<VDocText> doc(new VDocText(), false);
    doc->EnsureParagraph();
    doc->ReplaceStyledText(0, doc->GetLength(), styled);
    return doc.Forget();
}

bool wrst_SetStyledText(runtime8zLink* inLink, WrSTTarget& ioTarget)
{
    VString text;
    if (!GetStringParam(inLink, ioTarget.fNext, text))
        return false;
    int next = ioTarget.fNext + 1;
    int32_t start = 0, end = 0;
    if (!wrst_ReadRange(inLink, ioTarget, next, false, WrSTEnd::kStart, start, end))
        return false;
    VRefPtr<VDocText> parsed(wrst_ParseStyled(text), false);
    if (!parsed)
        return false;
    // A document's last paragraph end stays the target's own.
    const int32_t parsedLength = parsed->GetLength();
    VRefPtr<VDocText> body(parsed->CopyRange(0, std::max(parsedLength - 1, 0)), false);
    return wrst_Edit(ioTarget, [&](IDocText& ioText) {
        return wrst_Convert(ioTarget, ioText, start, end) &&
               ioText.ReplaceRangeByDocument(body ? *body : *parsed, start, end);
    });
}

bool wrst_GetStyledText(runtime8zLink* inLink, WrSTTarget& ioTarget)
{
    int next = ioTarget.fNext;
    int32_t start = 0, end = 0;
    VString result;
    // An empty range has no styled text.
    const bool ok = wrst_ReadRange(inLink, ioTarget, next, false, WrSTEnd::kTextEnd, start, end) &&
                    (start < end || wrst_IsEndValue(end)) && wrst_Read(ioTarget, [&](IDocText& inText) {
                        if (!wrst_Convert(ioTarget, inText, start, end))
                            return false;
                        VRefPtr<VDocText> copy(inText.CopyRange(start, end), false);
                        if (!copy)
                            return false;
                        result = VDocHTMLParserSerializer::SerializeDocument(*copy);
                        return true;
                    });
    returnString(inLink, ok ? result : VString());
    return ok;
}

// The fixed range of the attribute entries: both ends given.
bool wrst_AttributeRange(runtime8zLink* inLink, const WrSTTarget& inTarget, int32_t& outStart, int32_t& outEnd)
{
    outStart = GetLongParam(inLink, inTarget.fNext) - 1;
    outEnd = GetLongParam(inLink, inTarget.fNext + 1) - 1;
    return outStart <= outEnd || wrst_IsEndValue(outEnd);
}

bool wrst_SetAttributes(runtime8zLink* inLink, WrSTTarget& ioTarget)
{
    int32_t start = 0, end = 0;
    if (!wrst_AttributeRange(inLink, ioTarget, start, end))
        return false;
    VTextStyle style;
    if (!ReadStyledTextAttributePairs(inLink, ioTarget.fNext + 2, style))
        return true;   // nothing to apply is no failure
    if (style.Has(VTextStyle::kSize) && style.fSize < 1)
        style.fSize = 12;
    return wrst_Edit(ioTarget, [&](IDocText& ioText) {
        return wrst_Convert(ioTarget, ioText, start, end) && ioText.ApplyStyle(style, start, end);
    });
}

bool wrst_GetAttributes(runtime8zLink* inLink, WrSTTarget& ioTarget)
{
    int32_t start = 0, end = 0;
    if (!wrst_AttributeRange(inLink, ioTarget, start, end))
        return false;
    if (inLink->fParameterCount < ioTarget.fNext + 3)
        return true;
    StyledTextAttributeValues values;
    const bool read = wrst_Read(ioTarget, [&](IDocText& inText) {
        if (!wrst_Convert(ioTarget, inText, start, end))
            return false;
        // At an insertion point, the character before it (unless it ends a
        // paragraph).
        if (start > 0 && start == end && inText.GetCharAt(start - 1) != u'\r')
            --start;
        VRefPtr<VTreeTextStyle> styles(inText.RetainStyles(start, end), false);
        if (!styles)
            return true;
        const VTextStyle& uniform = styles->fUniform;
        const auto common = [&](uint32_t inBit) { return uniform.Has(inBit) && (styles->fMixed & inBit) == 0; };
        // 2 for a face the range mixes, and for one its text does not set.
        const auto face = [&](uint32_t inBit, bool inOn) -> int32_t {
            if ((styles->fMixed & inBit) != 0 || !uniform.Has(inBit))
                return 2;
            return inOn ? 1 : 0;
        };
        if (common(VTextStyle::kFont))
            values.fFont = uniform.fFont;
        values.fSize = common(VTextStyle::kSize) && uniform.fSize > 0 ? uniform.fSize : -1;
        values.fBold = face(VTextStyle::kBold, uniform.fBold);
        values.fItalic = face(VTextStyle::kItalic, uniform.fItalic);
        values.fUnderline = face(VTextStyle::kUnderline, uniform.fUnderline);
        values.fStrike = face(VTextStyle::kStrike, uniform.fStrike);
        if (common(VTextStyle::kColor))
            values.fColor = uniform.fColor;
        if (common(VTextStyle::kBackColor))
            values.fBackColor = uniform.fBackColor;
        return true;
    });
    if (!read)
        return false;
    WriteStyledTextAttributePairs(inLink, ioTarget.fNext + 2, values);
    return true;
}

// ---- links and expressions ----

// A URL as stored in a link: characters outside the URL alphabet are
// encoded; false when it is still not a URL text (a "%" that starts no
// escape, or nothing left).
bool wrst_SafeURL(const VString& inURL, VString& outURL)
{
    static constexpr const char* kWrSTURLKeep = ":/?#[]@!$&'()*+,;=%";
    const std::string encoded = vPercentEncode(inURL.ToStdString(), kWrSTURLKeep);
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); };
    for (size_t i = 0; i < encoded.size(); ++i)
        if (encoded[i] == '%' && (i + 2 >= encoded.size() || !hex(encoded[i + 1]) || !hex(encoded[i + 2])))
            return false;
    if (encoded.empty())
        return false;
    outURL = VString(encoded.c_str());
    return true;
}

bool wrst_InsertReference(const WrSTTarget& inTarget, int32_t inStart, int32_t inEnd, eSpanTextRef inKind,
                          const VString& inSource, const VString& inShown)
{
    return wrst_Edit(inTarget, [&](IDocText& ioText) {
        return wrst_Convert(inTarget, ioText, inStart, inEnd) &&
               ioText.ReplaceRangeByReference(inKind, inSource, inShown, inStart, inEnd);
    });
}

bool wrst_InsertURL(runtime8zLink* inLink, WrSTTarget& ioTarget)
{
    VString label, url;
    if (!GetStringParam(inLink, ioTarget.fNext, label) || !GetStringParam(inLink, ioTarget.fNext + 1, url))
        return false;
    label.ConvertCarriageReturns(eCRM_CR);
    VString stored;
    if (!wrst_SafeURL(url, stored))
        return false;
    int next = ioTarget.fNext + 2;
    int32_t start = 0, end = 0;
    return wrst_ReadRange(inLink, ioTarget, next, true, WrSTEnd::kStart, start, end) &&
           wrst_InsertReference(ioTarget, start, end, kSpanTextRef_URL, stored, label);
}

bool wrst_InsertExpression(runtime8zLink* inLink, WrSTTarget& ioTarget)
{
    VString expression, normalized;
    if (!GetStringParam(inLink, ioTarget.fNext, expression))
        return false;
    int next = ioTarget.fNext + 1;
    int32_t start = 0, end = 0;
    // Kept in its numbered form, tokenized through the formula filter.
    return wrst_ReadRange(inLink, ioTarget, next, true, WrSTEnd::kStart, start, end) &&
           stext::NormalizeExpression(inLink, expression, true, normalized) &&
           wrst_InsertReference(ioTarget, start, end, kSpanTextRef_Expression, normalized, VString(" "));
}

bool wrst_FreezeOrCompute(runtime8zLink* inLink, WrSTTarget& ioTarget, bool inFreeze)
{
    int next = ioTarget.fNext;
    int32_t start = 0, end = 0;
    if (!wrst_ReadRange(inLink, ioTarget, next, true, WrSTEnd::kTextEnd, start, end))
        return false;
    // A freeze in an area's own view keeps what it shows unless asked to
    // compute first.
    const bool compute = !inFreeze || !ioTarget.AreaWithView() || inLink->fParameterCount >= next;
    const VRefEvaluator evaluator = wrst_Evaluator(inLink, ioTarget);
    return wrst_Edit(ioTarget, [&](IDocText& ioText) {
        if (!wrst_Convert(ioTarget, ioText, start, end))
            return false;
        if (compute)
            (void)ioText.ComputeExpressions(evaluator, start, end);
        if (inFreeze)
            (void)ioText.FreezeExpressions(start, end);
        return true;
    });
}

bool wrst_GetContentType(runtime8zLink* inLink, WrSTTarget& ioTarget)
{
    int next = ioTarget.fNext;
    int32_t start = 0, end = 0;
    int32_t code = 0;
    int32_t first = 0, second = 0;
    const bool ok = wrst_ReadRange(inLink, ioTarget, next, true, WrSTEnd::kTextEnd, start, end) &&
                    wrst_Read(ioTarget, [&](IDocText& inText) {
                        if (!wrst_Convert(ioTarget, inText, start, end))
                            return false;
                        int32_t refStart = 0, refEnd = 0;
                        VString source, shown;
                        const int32_t kind = inText.GetReferenceAtRange(start, end, refStart, refEnd, source, shown);
                        if (inLink->fParameterCount >= next + 1 && (kind < 0 || refStart > start)) {
                            // The end of the plain run that begins at the start: the next
                            // reference, or the end of the text; shorter when its style
                            // changes first.
                            if (kind < 0) {
                                int32_t nextStart = 0, nextEnd = 0;
                                refStart = inText.GetReferenceAtRange(start, inText.GetLength(), nextStart, nextEnd,
                                                                      source, shown) >= 0
                                               ? nextStart
                                               : inText.GetLength();
                            }
                            VRefPtr<VTreeTextStyle> styles(inText.RetainStyles(start, refStart), false);
                            if (styles && !styles->fPieces.empty() && styles->fPieces.front().fEnd < refStart)
                                refStart = std::max(styles->fPieces.front().fEnd, start);
                        } else if (kind < 0) {
                            refStart = start;
                        }
                        inText.RangeToLanguage(start, end);
                        if (kind < 0)
                            inText.PosToLanguage(refStart);
                        else
                            inText.RangeToLanguage(refStart, refEnd);
                        code = GetSpanRefType8ZFromSpanRefType(kind, start, end, refStart, refEnd);
                        if (code != 0 && start < refStart) {
                            first = start + 1;
                            second = refStart + 1;
                        } else if (code != 0) {
                            first = refStart + 1;
                            second = refEnd + 1;
                        } else {
                            first = start + 1;
                            second = refStart + 1;
                        }
                        return true;
                    });
    if (ok && inLink->fParameterCount >= next)
        SetLongParam(inLink, next, first);
    if (ok && inLink->fParameterCount >= next + 1)
        SetLongParam(inLink, next + 1, second);
    returnLong(inLink, ok ? code : 0);
    return ok;
}

bool wrst_GetExpression(runtime8zLink* inLink, WrSTTarget& ioTarget)
{
    int next = ioTarget.fNext;
    int32_t start = 0, end = 0;
    VString source;
    bool found = false;
    const bool read = wrst_ReadRange(inLink, ioTarget, next, true, WrSTEnd::kTextEnd, start, end) &&
                      wrst_Read(ioTarget, [&](IDocText& inText) {
                          if (!wrst_Convert(ioTarget, inText, start, end))
                              return false;
                          for (const VStyledText::RefAt& ref : inText.GetFlow()->GetRefs(start, end)) {
                              if (ref.fKind == int32_t(kSpanTextRef_Expression)) {
                                  source = ref.fSource;
                                  found = true;
                                  break;
                              }
                          }
                          return true;
                      });
    VString text;
    // Shown in the ordinary form, tokenized through the formula filter.
    const bool ok = read && found && stext::NormalizeExpression(inLink, source, false, text);
    returnString(inLink, ok ? text : VString());
    return ok;
}

bool wrst_GetURL(runtime8zLink* inLink, WrSTTarget& ioTarget)
{
    const int labelVar = ioTarget.fNext;
    const int urlVar = ioTarget.fNext + 1;
    int next = ioTarget.fNext + 2;
    int32_t start = 0, end = 0;
    VString label, url;
    bool found = false;
    if (wrst_ReadRange(inLink, ioTarget, next, true, WrSTEnd::kTextEnd, start, end))
        (void)wrst_Read(ioTarget, [&](IDocText& inText) {
            if (!wrst_Convert(ioTarget, inText, start, end))
                return false;
            for (const VStyledText::RefAt& ref : inText.GetFlow()->GetRefs(start, end)) {
                if (ref.fKind == int32_t(kSpanTextRef_URL)) {
                    url = ref.fSource;
                    label = ref.fShown;
                    found = true;
                    break;
                }
            }
            return true;
        });
    SetStringParam(inLink, labelVar, label);
    SetStringParam(inLink, urlVar, url);
    return found;
}

// ---- the reference display option ----

bool wrst_SetOptions(runtime8zLink* inLink, WrSTTarget& ioTarget)
{
    std::vector<int32_t> values;
    for (int p = ioTarget.fNext; p <= inLink->fParameterCount; p += 2) {
        if (GetLongParam(inLink, p) != 1 || p + 1 > inLink->fParameterCount)
            return false;
        values.push_back(GetLongParam(inLink, p + 1));
    }
    if (!ioTarget.fIntf)
        return false;
    if (ioTarget.fArea == nullptr || !ioTarget.fArea->HasTextEdit())
        return true;
    VWriteDocumentStyle settings = ioTarget.fArea->GetViewSettings();
    for (int32_t value : values)
        settings.showReferences = value != 0 ? 1 : 0;
    ioTarget.fArea->SetViewSettings(settings);
    return true;
}

bool wrst_GetOptions(runtime8zLink* inLink, WrSTTarget& ioTarget)
{
    int variable = 0;
    for (int p = ioTarget.fNext; p <= inLink->fParameterCount; p += 2) {
        if (GetLongParam(inLink, p) != 1 || p + 1 > inLink->fParameterCount)
            return false;
        variable = p + 1;
    }
    // Only an area's view has the option.
    if (!ioTarget.fIntf || ioTarget.fArea == nullptr || !ioTarget.fArea->HasTextEdit())
        return false;
    if (variable != 0)
        SetLongParam(inLink, variable, (ioTarget.fArea->GetRefsDisplayMask() & 0x2AA) != 0 ? 1 : 0);
    return true;
}

bool wrst_Twin(runtime8zLink* inLink, int32_t inCommand, bool& ioOK)
{
    WrSTTarget target;
    if (!wrst_Resolve(inLink, target))
        return false;
    switch (inCommand) {
        case kWrST_ExtractPlainText:
            ioOK = wrst_ExtractPlainText(inLink, target);
            return true;
        case kWrST_SetPlainText:
            ioOK = wrst_SetPlainText(inLink, target);
            return true;
        case kWrST_SetStyledText:
            ioOK = wrst_SetStyledText(inLink, target);
            return true;
        case kWrST_GetStyledText:
            ioOK = wrst_GetStyledText(inLink, target);
            return true;
        case kWrST_SetStyledTextAttributes:
            ioOK = wrst_SetAttributes(inLink, target);
            return true;
        case kWrST_GetStyledTextAttributes:
            ioOK = wrst_GetAttributes(inLink, target);
            return true;
        case kWrST_InsertURL:
            ioOK = wrst_InsertURL(inLink, target);
            return true;
        case kWrST_InsertExpression:
            ioOK = wrst_InsertExpression(inLink, target);
            return true;
        case kWrST_FreezeExpressions:
            ioOK = wrst_FreezeOrCompute(inLink, target, true);
            return true;
        case kWrST_ComputeExpressions:
            ioOK = wrst_FreezeOrCompute(inLink, target, false);
            return true;
        case kWrST_GetContentType:
            ioOK = wrst_GetContentType(inLink, target);
            return true;
        case kWrST_GetExpression:
            ioOK = wrst_GetExpression(inLink, target);
            return true;
        case kWrST_GetURL:
            ioOK = wrst_GetURL(inLink, target);
            return true;
        case kWrST_SetOptions:
            ioOK = wrst_SetOptions(inLink, target);
            return true;
        case kWrST_GetOptions:
            ioOK = wrst_GetOptions(inLink, target);
            return true;
        default:
            return false;
    }
}

}   // namespace

void wrcmd_InstallStyledTextEntries() { stext::SetStyledDocumentTwin(&wrst_Twin); }

}   // namespace ovak
