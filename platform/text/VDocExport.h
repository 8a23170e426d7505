// The exported forms of a styled document: an HTML page (pictures inline
// as data addresses), a MIME web archive (the page and its pictures as the
// parts of one multipart/related message), the text form (the document's
// XHTML, its pictures inline as data addresses) and an Office Open XML
// word-processing package
// (DOCX) whose expressions become field codes where a converter knows one.
// Expressions show their values through the evaluator given (their shown
// text without one).
// Thread rule: no shared state.
#pragma once

#include <functional>
#include <string>

#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "platform/text/VStyledText.h"

namespace ovak {

class VDocText;

class VDocExport {
public:
    // The field instruction of an expression ("PAGE", "DATE \@ \"dd/MM/yy\""),
    // false when it has none.
    using FieldConverter = std::function<bool(const VString& inSource, VString& outInstruction)>;

    // A whole HTML page (UTF-8) with the document's title when given.
    static std::string ToHTML(const VDocText& inDoc, const VRefEvaluator* inEvaluator, const VString& inTitle);
    // A MIME web archive: the page refers to its pictures by "cid:"
    // addresses of parts that follow it.
    static std::string ToMHTML(const VDocText& inDoc, const VRefEvaluator* inEvaluator, const VString& inTitle);
    // The document's XHTML, the bytes of its pictures as base64 data
    // addresses: read back by FromText.
    static VString ToText(const VDocText& inDoc);
    // The document of such a text (count 1), null when it is not one; its
    // pictures' data addresses become bytes the document keeps.
    [[nodiscard]] static VDocText* FromText(const VString& inText);
    // The DOCX package; an error of the ZIP writer when it cannot be made.
    [[nodiscard]] static VError ToDOCX(const VDocText& inDoc, const VRefEvaluator* inEvaluator,
                                       const FieldConverter* inFields, const VString& inTitle, std::string& outBytes);
    // The MIME type of picture bytes by their signature (the document's own
    // sniffing), and the file extension that goes with it.
    static const char* PictureMIMEType(const std::string& inBytes);
    static const char* PictureExtension(const std::string& inBytes);
};

}   // namespace ovak
