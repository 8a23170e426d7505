// What the styled documents ask of the language about their references:
// the values of expressions (with the document's variables as the locals
// "$dc_<name>"), the clicks on links (a method link runs its project
// method, a link to a document file opens it in the area, web and mail
// addresses and the package's own files go to the desktop), the text of
// stored expression tokens, expressions in the current language, and their
// field codes for the DOCX export. One delegate for the application, made
// at start-up and registered with the documents' references.
// Thread rule: any process; evaluations are serialised by the delegate's
// lock, which gives the run token up while a process waits for it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/VCriticalSection.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/text/VSpanTextRef.h"

class VDBLanguageContext;
class VFormObject_Write;

namespace ovak {

class VCache8ZVariables;
class VStyledTextEditView;

class V8ZDocSpanTextRefDelegate : public VObject, public ISpanTextRefDelegate {
public:
    static void Init();
    // The instance, made on first use.
    static V8ZDocSpanTextRefDelegate* Get();
    static void DeInit();

    // The prefix of method links: "8z-method:<name>" with an optional
    // "?<parameter>" (URL-encoded text).
    static constexpr const char* kMethodLinkPrefix = "8z-method:";

    // The text a reference shows: for an expression its value (empty while
    // another evaluation or a method link runs, or without a context); for
    // other kinds their source.
    void IDSTR_Eval(eSpanTextRef inKind, const VString& inSource, VString& outResult, VDBLanguageContext* inContext,
                    const VCache8ZVariables* inVariables);
    // A click on a link of an area (null: none) between two positions; true
    // when it was handled.
    bool IDSTR_OnClick(eSpanTextRef inKind, const VString& inURL, VDBLanguageContext* inContext,
                       VFormObject_Write* inArea, int32_t inStart, int32_t inEnd);
    // The source text of stored expression tokens (a 32-byte header
    // "TOKN", version, "XTRN", then the tokens), in the numbered form;
    // empty for a block that is not one.
    void IDSTR_Get8ZExpStringFromTokens(const void* inBytes, size_t inLength, VString& outText,
                                        VDBLanguageContext* inContext);
    // The expression written again in the current language (numbered or
    // not); unchanged when it does not tokenize or without a context.
    void IDSTR_NormalizeExpToCurrentLanguageAndVersion(VString& ioText, VDBLanguageContext* inContext, bool inNumbered);
    // The field code of an expression, for the DOCX export.
    bool IDSTR_Convert8ZExpStringToWordFieldString(VString& ioText, VDBLanguageContext* inContext);

    int32_t GetEvaluationDepth() const { return fDepth; }

private:
    V8ZDocSpanTextRefDelegate() = default;
    bool OpenGeneric(const VString& inURL, VDBLanguageContext* inContext, VFormObject_Write* inArea);

    int32_t fDepth = 0;
    VCriticalSection fLock;
};

// Opens a link in the area that shows it: a "file://" link to a document
// file (".dcx", ".dc7", ".dct") is loaded into the area's document
// ("ovak" 600 when the file is missing, "wri1" 106 when it is no document);
// any other link goes to the desktop when it is a web or mail address.
bool WriteOpenURL(const VString& inURL, VStyledTextEditView* inView, VFormObject_Write* inArea);

}   // namespace ovak
