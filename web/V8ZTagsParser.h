// The tags parser of pages and text templates: the system's tags live in
// HTML comments. Loop blocks repeat their bodies (over a project method, a
// table's selection, an array or while an expression is True), condition
// blocks keep one branch, and value, include, base, action and code tags
// are replaced by what they stand for. The text is processed in passes, at
// most 65, while a pass expanded a tag. Faults in tags never stop the
// parse: a short error text is written at their place.
// All expressions and code of one parse run in one frame of the process's
// call stack, so that a local variable set by one tag is seen by the next.
// Thread rule: a parser belongs to the language process that runs it; it
// is made for one Parse and then deleted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTextConverter.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/tokens/TokenFormat.h"

class VDBLanguageContext;
class VDBLanguageContext_interpreted;
class V8ZTokens;

namespace ovak {

class V8ZTaskConcrete;
class V8ZDatabase;
class IHTTPResponse;
class VPicture;

// What a parse takes from its process and from the request it serves.
class V8ZTagsParserContext : public VObject {
public:
    V8ZTagsParserContext(VDBLanguageContext* inContext, V8ZTaskConcrete* inTask);
    ~V8ZTagsParserContext() override;
    V8ZTagsParserContext(const V8ZTagsParserContext&) = delete;
    V8ZTagsParserContext& operator=(const V8ZTagsParserContext&) = delete;

    V8ZTaskConcrete* fTask = nullptr;
    VDBLanguageContext* fLanguageContext = nullptr;
    bool fServingRequest = false;
    VString fUserName;
    VString fPassword;
    int32_t fSendExtendedCharacters = 1;
    int32_t fCharSet = VTC_UTF_8;
    // Whether tags found in text that a tag produced may run code, call
    // methods or include files in the later passes (a web setting, off).
    bool fRunTagsOfProducedText = false;
};

class V8ZTagsParser : public VObject {
public:
    // The page path is the file the text comes from (empty: none). With
    // inRefuseIncludes every include writes the include error.
    V8ZTagsParser(VDBLanguageContext* inContext, const std::string& inPagePath, bool inRefuseIncludes,
                  V8ZTaskConcrete* inTask);
    ~V8ZTagsParser() override;
    V8ZTagsParser(const V8ZTagsParser&) = delete;
    V8ZTagsParser& operator=(const V8ZTagsParser&) = delete;

    // The values the page reads as $1 to $n (cell 0 stands for the result);
    // the parser takes them over and disposes of them.
    void SwapParameters(std::vector<champvar_template<256>>& ioCells);
    void SetDollarSyntax(bool inDollar) { fDollarSyntax = inDollar; }
    V8ZTagsParserContext& GetContext() { return fContext; }

    // Expands the tags of the text. On success the result holds the final
    // text; on an error the result is left empty.
    [[nodiscard]] VError Parse(const VString& inSource, VString& outResult);
    // True when a parse would give the text back as it is: it holds no tag
    // opening, no neutral mark and, with the dollar syntax, no dollar. (The
    // parse still fails when the context carries an error.)
    static bool LeavesUnchanged(const VString& inText, bool inDollarSyntax);
    int32_t GetPassCount() const { return fPassCount; }

    // The character set that the meta or XML declaration of the bytes
    // names; false when none.
    static bool GuessFileCharset(const char* inBytes, size_t inLength, CharSet& outCharSet);
    // A byte-order mark first, then the declaration.
    static bool GuessCharsetFromContent(const char* inBytes, size_t inLength, CharSet& outCharSet);

    static constexpr int32_t kMaxPasses = 65;
    static constexpr int kMaxIncludeDepth = 16;
    static constexpr int kMaxNesting = 64;

    using Text = std::u16string;
    using View = std::u16string_view;

private:
    [[nodiscard]] VError _LookupLoop(View inText, Text& ioOutput);
    [[nodiscard]] VError _LookupIf(View inText, Text& ioOutput);
    [[nodiscard]] VError _ParseVariables(View inText, Text& ioOutput);

public:
    struct IfBlock;

private:
    // The condition block whose start tag is at inStart (its end npos
    // when it is not closed).
    static void _FindIfBlock(View inText, size_t inStart, IfBlock& outBlock);
    // The branch of a condition block that its conditions choose (error
    // texts of the conditions written); false when no branch is chosen.
    bool _ChooseBranch(View inText, const IfBlock& inBlock, View& outBranch, Text& ioOutput);
    [[nodiscard]] VError _RunLoop(const Text& inArgument, View inBody, Text& ioOutput);
    bool _IterateLoopMethod(const VString& inName, int32_t inCounter, int& ioState);
    bool _IsConditionTrue(View inCondition, bool& outFailed);
    calcrec** _Tokenize(View inText);
    void _CommentEndError(View inText, size_t inPosition, Text& ioOutput);

    void _GetVariableContent(View inExpression, int inMode, Text& ioOutput);
    void _AppendVariableValue(const champvar_template<256>& inCell, Text& ioOutput);
    void _EvalScriptCode(View inCode);
    bool _GetActionContent(View inAction, Text& ioOutput);
    bool _GetIncludeContent(View inArgument, Text& ioOutput);
    bool _ChangeBaseFolder(View inArgument);
    bool _GetDefaultBaseFolderPath(std::string& outFolder, bool inWebFolder);
    // Appends text that a tag produced: its tags that run code, call methods
    // or include files are neutralised unless the context allows them.
    void _AppendProduced(View inText, Text& ioOutput);
    [[nodiscard]] VError _StepError();
    // Evaluates a formula in the frame of the parse into the cell (which
    // the caller disposes of); the error code of the run.
    int32_t _Execute(calcrec** inFormula, champvar_template<256>* outCell);

    V8ZTagsParserContext fContext;
    VDBLanguageContext_interpreted* fInterpreted = nullptr;
    V8ZDatabase* fDatabase = nullptr;
    std::vector<champvar_template<256>> fParameters;
    std::string fPagePath;
    std::string fBaseFolder;
    bool fRefuseIncludes = false;
    bool fExpandedInPass = false;
    bool fDollarSyntax = true;
    bool fRealFormat = true;
    int32_t fPassCount = 0;
    int fNesting = 0;
    int fIncludeDepth = 0;
    bool fFrameOpen = false;
    std::unordered_map<Text, calcrec**> fFormulaCache;
    std::unordered_map<Text, VRefPtr<V8ZTokens>> fCodeCache;
    struct Frame;
    std::unique_ptr<Frame> fFrame;
};

// Escapes text for HTML: the seven characters " % & ' < = > get their
// fixed forms, and with extended characters not sent in an ISO 8859 set
// every unit from 126 up becomes a numeric reference. Outside text mode a
// text starting with U+0001 is written raw (up to a U+0000), without it.
void VStringWithHtmlEscape(const char16_t* inChars, size_t inCount, std::u16string& outText, int32_t inCharSet,
                           bool inSendExtended, bool inTextMode);
// The next token of HTML text from the position (advanced): a letter or
// digit run, or one other character; small letters made capitals.
void GetNextHTMLToken(std::u16string_view inText, std::u16string& outToken, size_t& ioPosition);

// The tags of a response's page expanded into its body (semi-dynamic pages
// and the command that sends a file). The page path names the file (a URL
// of the web folder, or a full path with inFullPath).
[[nodiscard]] VError CallV8ZTagsParser(VDBLanguageContext* inContext, IHTTPResponse* ioResponse,
                                       const std::string& inPagePath, bool inFullPath, bool inDollarTags);
// Puts a style sheet of the system ("/8z/<name>") in the page cache: from
// the "8z" folder of the web folder, else from the application's resources.
bool PushXSLFileInCache(const std::string& inFileName, const std::string& inCacheKey, const std::string& inWebFolder);
// Inserts the style sheet reference after the XML declaration (or at the
// start when there is none).
void AppendXSLReferenceInXMLString(std::string& ioXML, const std::string& inFileName);
// The key of a cache entry of the system's own URLs for a virtual host.
std::string WebCacheEntryKey(const std::string& inCacheKey, const std::string& inURL);
// Puts a picture in the page cache under the URL: the bytes of a JPEG, PNG
// or GIF picture as they are, any other picture encoded as JPEG. False
// without picture, or when it cannot be encoded or cached.
bool PushPictureContentInCache(const std::string& inURL, const std::string& inCacheKey, const VPicture* inPicture);

}   // namespace ovak
