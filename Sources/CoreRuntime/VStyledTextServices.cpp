// The services of the styled-text commands on stored text (see the header).
// Expressions inside a styled text come with the text, which may come from
// outside the database: they are tokenized under the formula command filter
// before anything computes them.
#include "Sources/CoreRuntime/VStyledTextServices.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <string>

#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VCommandFilter.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "language/tokenizer/VTokensToText.h"
#include "values/ChampVar.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/ValueText8Z.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/tokens/TokenFormat.h"
#include "values/VLocalizedStrings.h"
#include "language/formulas/FormulaTokenize.h"
#include "platform/core/VTime.h"
#include "platform/text/VCache8ZVariables.h"

using namespace ovak;

// Builds the style that SetTaggedTextStyle applies. An attribute's bit goes into fSet only when
// its pointer is given, so a null pointer leaves that attribute of the text alone instead of
// resetting it.
VTextStyle StyleProperties::CreateStyle() const
{
    VTextStyle style;
    if (fFontName != nullptr) {
        style.fFont = *fFontName;
        style.fSet |= VTextStyle::kFont;
    }
    if (fFontSize != nullptr) {
        style.fSize = *fFontSize;
        style.fSet |= VTextStyle::kSize;
    }
    if (fJustification != nullptr) {
        style.fAlign = int8_t(*fJustification);
        style.fSet |= VTextStyle::kAlign;
    }
    // A flag that points to 0 still sets its bit. With fBold pointing to 0 the style carries kBold
    // with fBold false, which turns bold off; with fBold null the bit stays clear and bold is not
    // concerned. Any nonzero value counts as on, including the 2 that GetTaggedTextStyle gives for
    // a mixed range.
    auto flag = [&style](const int32_t* inValue, bool& outFlag, uint32_t inBit) {
        if (inValue == nullptr)
            return;
        outFlag = *inValue != 0;
        style.fSet |= inBit;
    };
    flag(fBold, style.fBold, VTextStyle::kBold);
    flag(fItalic, style.fItalic, VTextStyle::kItalic);
    flag(fUnderline, style.fUnderline, VTextStyle::kUnderline);
    flag(fStrikethrough, style.fStrike, VTextStyle::kStrike);
    if (fTextColor != nullptr) {
        style.fColor = *fTextColor;
        style.fSet |= VTextStyle::kColor;
    }
    if (fBackColor != nullptr) {
        style.fBackColor = *fBackColor;
        style.fSet |= VTextStyle::kBackColor;
    }
    return style;
}

// Text that is not RTF counts as success and stays untouched, so callers may pass any stored text.
bool RTFToSpanText(VString& ioText)
{
    if (!VStyledText::IsRTF(ioText))
        return true;
    VStyledText text;
    if (!VStyledText::ParseRTF(ioText, text))
        return false;
    // The text is replaced only once the parse has succeeded, which keeps the original when it
    // fails.
    ioText = text.ToSpan();
    return true;
}

bool SpanToRTFText(VString& ioText)
{
    // This test has to come before the span parse: text that is already RTF would otherwise be
    // read as span text and converted a second time.
    if (VStyledText::IsRTF(ioText))
        return true;
    VStyledText text;
    if (!VStyledText::ParseSpan(ioText, text))
        return false;
    ioText = text.ToRTF();
    return true;
}

bool GetPlainText(const VString& inText, VString& outText, VDBLanguageContext* inContext)
{
    return GetPlainTextEx(inText, outText, kSpanRefs_AllValues, inContext);
}

// Expressions are computed through EvaluateExpression, and so under the command filter. Without a
// context no evaluator is passed at all, since there is nothing to run an expression in.
bool GetPlainTextEx(const VString& inText, VString& outText, int32_t inOption, VDBLanguageContext* inContext)
{
    const VRefEvaluator evaluator = stext::MakeEvaluator(inContext);
    return VDocHTMLParserSerializer::GetPlainText(inText, outText, inOption,
                                                  inContext != nullptr ? &evaluator : nullptr);
}

// Only properties with a non-null pointer are written, and none is touched when the text does not
// parse. GetStyle reports in the mixed mask the attributes that vary over the range.
bool GetTaggedTextStyle(const VString& inText, StyleProperties& ioProperties, int32_t inStart, int32_t inEnd)
{
    VStyledText text;
    if (!VDocHTMLParserSerializer::ParseText(inText, text))
        return false;
    uint32_t mixed = 0;
    const VTextStyle style = text.GetStyle(inStart, inEnd, mixed);
    // An empty font name stands both for no font set and for several fonts in the range; the size
    // below uses -1 in the same way.
    if (ioProperties.fFontName != nullptr)
        *ioProperties.fFontName =
            style.Has(VTextStyle::kFont) && (mixed & VTextStyle::kFont) == 0 ? style.fFont : VString();
    if (ioProperties.fFontSize != nullptr)
        *ioProperties.fFontSize = style.Has(VTextStyle::kSize) && (mixed & VTextStyle::kSize) == 0 ? style.fSize : -1;
    if (ioProperties.fJustification != nullptr)
        *ioProperties.fJustification = style.Has(VTextStyle::kAlign) ? style.fAlign : 0;
    // Mixed is tested first because it wins over the value found. A range that is bold only in
    // part gives 2, one that is bold throughout gives 1, and one with bold unset or off gives 0.
    auto flag = [&](int32_t* outValue, bool inOn, uint32_t inBit) {
        if (outValue != nullptr)
            *outValue = (mixed & inBit) != 0 ? 2 : (style.Has(inBit) && inOn ? 1 : 0);
    };
    flag(ioProperties.fBold, style.fBold, VTextStyle::kBold);
    flag(ioProperties.fItalic, style.fItalic, VTextStyle::kItalic);
    flag(ioProperties.fUnderline, style.fUnderline, VTextStyle::kUnderline);
    flag(ioProperties.fStrikethrough, style.fStrike, VTextStyle::kStrike);
    // The colours have no separate mark for a mixed range: it reads as the default, opaque black
    // here and opaque white for the background, just like an unset colour.
    if (ioProperties.fTextColor != nullptr)
        *ioProperties.fTextColor =
            style.Has(VTextStyle::kColor) && (mixed & VTextStyle::kColor) == 0 ? style.fColor : 0xFF000000u;
    if (ioProperties.fBackColor != nullptr)
        *ioProperties.fBackColor =
            style.Has(VTextStyle::kBackColor) && (mixed & VTextStyle::kBackColor) == 0 ? style.fBackColor : 0xFFFFFFFFu;
    return true;
}

bool SetTaggedTextStyle(VString& ioText, const StyleProperties& inProperties, int32_t inStart, int32_t inEnd)
{
    VStyledText text;
    if (!VDocHTMLParserSerializer::ParseText(ioText, text))
        return false;
    // An end before the start applies nothing, but the text is still parsed and written back, so
    // RTF input comes out as span text even then.
    if (inEnd >= inStart)
        text.ApplyStyle(inStart, inEnd, inProperties.CreateStyle());
    ioText = text.ToSpan();
    return true;
}

// Text arrays go element by element through GetPlainText into a new array; every other kind takes
// the early exit and is cloned. outValue is overwritten without being disposed of, so it must not
// hold a value on entry.
bool ConvertCVToPlain(const champvar_template<256>& inValue, champvar_template<256>& outValue,
                      VDBLanguageContext* inContext)
{
    short length = 0;
    const unsigned char kind = GetCVKind(inValue, &length);
    if (kind != CV_StrArray && kind != CV_StrFixArray && kind != CV_StrUnicodeArray) {
        BuildEmptyCV(CV_Undefined, 0, &outValue);
        return copycv_clone(&inValue, &outValue, false);
    }
    BuildEmptyCV(CV_Undefined, 0, &outValue);
    // The array starts with no elements, keeping the kind and the length read from the source,
    // because the loop appends each result with AddStringToArray.
    if (ResizeArrayCV(&outValue, kind, length, 0, true) != 0)
        return false;
    // Array elements count from 1. One that cannot be read leaves text empty but is still
    // appended, so element n of the result always matches element n of the source, which a sort
    // key depends on.
    for (int32_t i = 1; i <= cv_ArrayCount(inValue); ++i) {
        // Legacy text elements as well as Unicode ones.
        VString text, plain;
        champvar_template<256> element;
        // Set by GetArrayCVElem when the element belongs to this code; only then may it be
        // disposed of.
        bool owns = false;
        if (GetArrayCVElem(&inValue, i, 0, &element, &owns, false) == 0) {
            (void)CVToString(element, text);
            if (owns)
                DisposeCV(&element);
        }
        // Text that does not parse as styled text is used as it stands.
        if (!GetPlainText(text, plain, inContext))
            plain = text;
        // On failure the partial array is freed and outValue is made undefined again, so the
        // caller can still dispose of it.
        if (AddStringToArray(&outValue, plain) != 0) {
            DisposeCV(&outValue);
            BuildEmptyCV(CV_Undefined, 0, &outValue);
            return false;
        }
    }
    return true;
}

bool IsGetPlainTextOptionValid(int32_t inOption)
{
    if (inOption == 0)
        return true;
    if (inOption < 0 || inOption > 1023)
        return false;
    // Each group is two bits holding alternatives that exclude each other. 341 is binary 01 01 01
    // 01 01 and passes; 7 is 01 11, so its lowest group is 3 and it is refused.
    for (int group = 0; group < 5; ++group)
        if (((inOption >> (2 * group)) & 3) == 3)
            return false;
    return true;
}

int32_t GetSpanRefTypeFromParam(runtime8zLink* inLink, int inNumber)
{
    if (inNumber > inLink->fParameterCount)
        return 2048;
    const int32_t option = GetLongParam(inLink, inNumber);
    if (!IsGetPlainTextOptionValid(option))
        return -1;
    // For example 341 (0x155) loses bit 8 and becomes 0x55, then gains 0xC00, giving 0xC55. A
    // valid option therefore never collides with the 2048 of an absent parameter or the -1 of an
    // invalid one.
    return (option & ~0x100) | 0xC00;
}

int32_t GetSpanRefType8ZFromSpanRefType(int32_t inKind, int32_t inStart, int32_t inEnd, int32_t inRefStart,
                                        int32_t inRefEnd)
{
    static const int32_t kTypes[] = {2, 1, 5, 6, 4};
    // The kind is checked before the range, so an unknown kind gives 0 even when the range leaves
    // the reference.
    if (inKind < 0 || inKind > 4)
        return 0;
    // The range must lie wholly inside the reference. With a reference from 4 to 10, the range 3
    // to 8 gives 3, while 4 to 10 gives the type of the kind.
    if (inStart < inRefStart || inEnd > inRefEnd)
        return 3;
    return kTypes[inKind];
}

namespace stext {

namespace {

// Never null: without an interpreted context, a root or a language of its own, the shared language
// instance serves.
VLegacyLanguage* LanguageOf(VDBLanguageContext* inContext)
{
    VDBLanguageContext_interpreted* interpreted = VDBLanguageContext_interpreted::From(inContext);
    if (interpreted != nullptr && interpreted->GetRoot() != nullptr && interpreted->GetRoot()->GetLanguage() != nullptr)
        return interpreted->GetRoot()->GetLanguage();
    return &VLegacyLanguage::sInstance;
}

// May be null, unlike the language.
V8ZDatabase* DatabaseOf(VDBLanguageContext* inContext)
{
    VDBLanguageContext_interpreted* interpreted = VDBLanguageContext_interpreted::From(inContext);
    return interpreted != nullptr && interpreted->GetRoot() != nullptr ? interpreted->GetRoot()->GetDatabase()
                                                                       : nullptr;
}

}   // namespace

// The gate for expressions found in documents: the functions below compute or render only formulas
// made here. The caller owns the handle and must pass it to DisposeFormula.
calcrec** wTokenizeDCX(VDBLanguageContext* inContext, const VString& inSource)
{
    CParser parser(true, DatabaseOf(inContext), false, LanguageOf(inContext), CParser::kObjectSyntaxFromDatabase);
    if (parser.Parse(nullptr, inSource, false, ACommandEnabler::GetEnabler()) != CParser::kParseOK)
        return nullptr;
    // A name the filter refuses, or that is not known, is an error token.
    const CTokenArray& tokens = parser.GetTokenArray();
    // A successful parse is not enough, since a refused or unknown name shows up only as an error
    // token. One such token rejects the whole expression.
    for (int i = 0; i < tokens.GetCount(); ++i)
        if (tokens.Get(i) != nullptr && tokens.Get(i)->fToken.kind == errchar)
            return nullptr;
    return parser.CreateFormula();
}

namespace {

VString TrimBlanks(const VString& inText)
{
    VIndex start = 0, end = inText.GetLength();
    auto blank = [](UniChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (start < end && blank(inText[start]))
        ++start;
    // The end stops at start, so a text of blanks only gives an empty string.
    while (end > start && blank(inText[end - 1]))
        --end;
    VString out;
    out.AppendUniChars(inText.GetCPointer() + start, end - start);
    return out;
}

TwinHandler gTwin = nullptr;

}   // namespace

// outValue is written only on success; after a failure it keeps what the caller had in it.
bool EvaluateExpression(VDBLanguageContext* inContext, const VString& inSource, VString& outValue)
{
    VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
    if (context == nullptr)
        return false;
    calcrec** formula = wTokenizeDCX(inContext, inSource);
    if (formula == nullptr)
        return false;
    // The result is made a valid undefined value before the run, so it can be disposed of whether
    // or not the formula gave one.
    champvar_template<256> result;
    std::memset(&result, 0, sizeof result);
    result.fKind = CV_Undefined;
    const int error = context->ExecuteFormula(formula, &result);
    DisposeFormula(formula);
    const bool ok = error == 0;
    if (ok)
        wChampVarToString(&result, -1, outValue, 0, inContext);
    DisposeCV(&result);
    return ok;
}

namespace {

// The name of a document variable as the local variable the language
// reads ("dc_" and the name, at most 31 bytes), as a Pascal string.
void stext_LocalName(const VString& inName, unsigned char (&outName)[32])
{
    const std::string name = VCache8ZVariables::GetLanguageName(inName).ToStdString();
    // outName has 32 bytes, the first being the length, which leaves 31 for the name: a 40-byte
    // name is cut to 31. Bytes after the name are not set.
    const size_t length = std::min<size_t>(name.size(), 31);
    outName[0] = uint8_t(length);
    std::memcpy(outName + 1, name.data(), length);
}

// The cell of a document variable's value: text, a longint for a whole
// number, else a real, a date without its time; false for other kinds.
bool stext_VariableCell(const VJSONValue& inValue, champvar_template<256>& outCell)
{
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
    if (const VString* text = inValue.GetStringPtr())
        return VStringToCV(*text, &outCell) == 0;
    if (inValue.IsNumber()) {
        const double x = inValue.GetNumber();
        // 3.0 becomes the longint 3, while 3.5 and 2147483648 stay real. The range test must come
        // before the cast, which is undefined for a number that does not fit in 32 bits.
        if (std::floor(x) == x && x >= double(INT32_MIN) && x <= double(INT32_MAX)) {
            outCell.fKind = CV_Long;
            cv_Set<int32_t>(outCell, kCVOffPayload, int32_t(std::floor(x)));
        } else {
            outCell.fKind = CV_Real;
            cv_Set<double>(outCell, kCVOffPayload, x);
        }
        return true;
    }
    if (inValue.IsDate()) {
        VTime time;
        inValue.GetTime(time);
        int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
        // The day is taken in UTC, so it does not depend on the machine's time zone.
        time.GetUTCTime(year, month, day, hour, minute, second, millisecond);
        outCell.fKind = CV_Date;
        cv_Set<datum>(outCell, kCVOffPayload, datum{int16_t(day), int16_t(month), int16_t(year)});
        return true;
    }
    return false;
}

}   // namespace

void EvaluateDocumentExpression(VDBLanguageContext* inContext, const VString& inSource,
                                const VCache8ZVariables* inVariables, VString& outValue)
{
    outValue.Clear();
    VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
    if (context == nullptr)
        return;
    // Replaces outValue with the localized prefix, then adds the error number.
    const auto failed = [&outValue](int32_t inError) {
        Localize8ZString(852, 2, outValue);
        outValue.AppendLong(inError);
    };
    calcrec** formula = wTokenizeDCX(inContext, inSource);
    if (formula == nullptr) {
        // Refused by the formula filter (it tokenizes without it): shown as
        // the failure of a command that cannot run. Anything else that does
        // not tokenize shows nothing.
        calcrec** unfiltered = wTokenize(nullptr, inSource, DatabaseOf(inContext), false, false);
        // This second formula only tells a refusal from a syntax error. It was made without the
        // filter, so it must be disposed of and never executed.
        if (unfiltered != nullptr) {
            DisposeFormula(unfiltered);
            failed(33);
        }
        return;
    }
    // Without variables no frame is pushed and the formula runs in the current one. The same flag
    // decides the pop at the end, so no return may be added in between or the frame would stay on
    // the context.
    const bool withVariables = inVariables != nullptr && inVariables->GetCount() > 0;
    static const VString kFrameName("dc_expression");
    if (withVariables) {
        // The document's variables are the locals of a frame of their own.
        context->PushFrame(nullptr, kFrameName);
        for (size_t i = 0; i < inVariables->GetCount(); ++i) {
            champvar_template<256> cell;
            // A variable of another kind is left out of the frame; the others are still set.
            if (!stext_VariableCell(inVariables->GetNthValue(i), cell))
                continue;
            unsigned char name[32];
            stext_LocalName(inVariables->GetNthName(i), name);
            // On success the cell is handed over to the frame; only when setting fails does it
            // remain to be disposed of here.
            if (context->SetVariable(0, name, 0, &cell, kCVSetHandOver, nullptr, nullptr) != 0)
                DisposeCV(&cell);
        }
    }
    champvar_template<256> result;
    std::memset(&result, 0, sizeof result);
    result.fKind = CV_Undefined;
    const int error = context->ExecuteFormula(formula, &result);
    DisposeFormula(formula);
    // An undefined result without an error leaves outValue empty, as cleared at the start.
    if (error != 0)
        failed(error);
    else if (result.fKind != CV_Undefined)
        wChampVarToString(&result, -1, outValue, 0, inContext);
    DisposeCV(&result);
    if (withVariables)
        context->PopFrame();
}

// The evaluator keeps the bare context pointer, so it must not outlive the context. A null context
// is allowed: each call then answers false.
VRefEvaluator MakeEvaluator(VDBLanguageContext* inContext)
{
    return [inContext](const VString& inSource, VString& outValue) {
        return EvaluateExpression(inContext, inSource, outValue);
    };
}

// The text is rendered before the formula is disposed of, because the writer works from its
// tokens. outText is assigned even when the rendering is blank, in which case the answer is false.
bool NormalizeExpressionInContext(VDBLanguageContext* inContext, const VString& inSource, bool inNumbered,
                                  VString& outText)
{
    calcrec** formula = wTokenizeDCX(inContext, inSource);
    if (formula == nullptr)
        return false;
    CTokens2Text writer(formula, nullptr, false, inNumbered, false, LanguageOf(inContext));
    VString text;
    writer.GetText(text);
    DisposeFormula(formula);
    outText = TrimBlanks(text);
    return !outText.IsEmpty();
}

bool NormalizeExpression(runtime8zLink* inLink, const VString& inSource, bool inNumbered, VString& outText)
{
    return NormalizeExpressionInContext(runtime8zLink::LanguageContextOf(inLink), inSource, inNumbered, outText);
}

void SetStyledDocumentTwin(TwinHandler inHandler) { gTwin = inHandler; }

bool CallStyledDocumentTwin(runtime8zLink* inLink, int32_t inCommand, bool& ioOK)
{
    // Without a handler the answer is false and ioOK keeps its value, so the caller handles the
    // command itself.
    return gTwin != nullptr && gTwin(inLink, inCommand, ioOK);
}

}   // namespace stext
