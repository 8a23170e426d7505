// The services of the styled-text commands on stored text: plain text of a
// styled text (references shown by option, expressions computed), RTF to
// span text and back, reading and applying a style record over a range,
// the reference display options given by the language, the content type
// of a reference, and expressions computed and written back through the
// formula command filter. The form side of the commands uses them, and
// so may the styled-document area.
// Thread rule: no shared state; each call runs in the calling process.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "platform/text/VStyledText.h"
#include "values/ChampVar.h"

struct calcrec;

namespace ovak {
class VCache8ZVariables;
}

namespace ovak {
struct runtime8zLink;
}   // namespace ovak
using ovak::runtime8zLink;
class VDBLanguageContext;

// A style record: one optional pointer per attribute; null: not concerned.
// Flags read 2 for a range that is not uniform.
struct StyleProperties {
    ovak::VString* fFontName = nullptr;
    double* fFontSize = nullptr;
    int32_t* fJustification = nullptr;
    int32_t* fBold = nullptr;
    int32_t* fItalic = nullptr;
    int32_t* fUnderline = nullptr;
    int32_t* fStrikethrough = nullptr;
    uint32_t* fTextColor = nullptr;   // 0xAARRGGBB
    uint32_t* fBackColor = nullptr;
    // The text style of the attributes given.
    ovak::VTextStyle CreateStyle() const;
};

// Converts RTF text in place to span text; other texts are left as they
// are. False for an RTF text that does not parse (left as it is).
bool RTFToSpanText(ovak::VString& ioText);
// Converts span text in place to RTF; a text that already is RTF is left
// as it is. False for span text that does not parse (left as it is).
bool SpanToRTFText(ovak::VString& ioText);
// The plain text with every reference shown as its value (option 341).
bool GetPlainText(const ovak::VString& inText, ovak::VString& outText, VDBLanguageContext* inContext);
// The same with a display option; expressions are computed in the language
// context through the formula command filter.
bool GetPlainTextEx(const ovak::VString& inText, ovak::VString& outText, int32_t inOption,
                    VDBLanguageContext* inContext);
// Fills the given properties from the style common to [inStart, inEnd)
// (ends clamped); an unset text colour reads black, a background white.
bool GetTaggedTextStyle(const ovak::VString& inText, StyleProperties& ioProperties, int32_t inStart, int32_t inEnd);
// Applies the given properties to [inStart, inEnd) (nothing when the end
// lies before the start) and writes the text back as span text.
bool SetTaggedTextStyle(ovak::VString& ioText, const StyleProperties& inProperties, int32_t inStart, int32_t inEnd);

// A text array (kinds 18, 21, 34) becomes a new array of the same kind
// holding the plain text of each element, in order (a sort key); any other
// value is copied as it is (a single text is not converted). The caller
// disposes of outValue. False when memory runs out.
bool ConvertCVToPlain(const champvar_template<256>& inValue, champvar_template<256>& outValue,
                      VDBLanguageContext* inContext);

// A plain-text option of the language: 0, or five groups none of which
// has both bits set, at most 1023.
bool IsGetPlainTextOptionValid(int32_t inOption);
// The option at parameter inNumber: 2048 when absent, -1 when invalid,
// else the value with bit 8 cleared and bits 10 and 11 set.
int32_t GetSpanRefTypeFromParam(runtime8zLink* inLink, int inNumber);
// The content type of a reference of a kind over a range, for the
// styled-document area (kinds 0 to 4 give 2, 1, 5, 6, 4; 3 when the range
// leaves the reference).
int32_t GetSpanRefType8ZFromSpanRefType(int32_t inKind, int32_t inStart, int32_t inEnd, int32_t inRefStart,
                                        int32_t inRefEnd);

namespace stext {

// Computes an expression through the formula command filter in the
// language context of the link: a text from outside the database never
// reaches a command the filter refuses. False when it does not tokenize or
// evaluate.
bool EvaluateExpression(VDBLanguageContext* inContext, const ovak::VString& inSource, ovak::VString& outValue);
// The tokens of an expression of a document, under the formula command
// filter (a new formula handle for DisposeFormula); null when it does not
// tokenize or names a command or method the filter refuses.
calcrec** wTokenizeDCX(VDBLanguageContext* inContext, const ovak::VString& inSource);
// The value a document shows for one of its expressions, computed through
// the formula command filter with the document's variables (null: none)
// as the local variables "$dc_<name>": the value's display text; empty for
// an undefined value or a text that does not tokenize; the error prefix
// (string 2 of list 852) and the error number when it fails, or when it
// names a command or method the filter refuses (33).
void EvaluateDocumentExpression(VDBLanguageContext* inContext, const ovak::VString& inSource,
                                const ovak::VCache8ZVariables* inVariables, ovak::VString& outValue);
// An evaluator over that context (null context: none computed).
ovak::VRefEvaluator MakeEvaluator(VDBLanguageContext* inContext);
// Tokenizes an expression under the filter and renders it back, in the
// numbered form (commands with ":C" and their number) or the plain form,
// trimmed; false when it does not tokenize.
bool NormalizeExpressionInContext(VDBLanguageContext* inContext, const ovak::VString& inSource, bool inNumbered,
                                  ovak::VString& outText);
bool NormalizeExpression(runtime8zLink* inLink, const ovak::VString& inSource, bool inNumbered, ovak::VString& outText);

// The styled-document area's twin of a command: true when it handled the
// call (ioOK then holds its success). None is installed until the area
// exists.
using TwinHandler = bool (*)(runtime8zLink* inLink, int32_t inCommand, bool& ioOK);
void SetStyledDocumentTwin(TwinHandler inHandler);
bool CallStyledDocumentTwin(runtime8zLink* inLink, int32_t inCommand, bool& ioOK);

}   // namespace stext
