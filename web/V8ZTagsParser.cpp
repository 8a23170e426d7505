/*
 * Expands the 8Z comment tags and dollar forms of a page by running their expressions, methods and
 * included files. Parse opens one interpreter frame and repeats passes of _LookupLoop until one
 * expands nothing or kMaxPasses is reached. In a pass _LookupLoop cuts out the loops, _LookupIf
 * chooses the branches of conditions, and _ParseVariables runs the single tags; loop bodies,
 * chosen branches and includes go back into these levels. The caches, nesting count and base
 * folder are shared by all levels. Most tag errors become escaped text in the output, while an
 * error left in the interpreter ends the parse.
 */
#include "web/V8ZTagsParser.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "prefs/V8ZSettingsWebKeys.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDBTableContext.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "interpreter/run/VMethodForm.h"
#include "interpreter/processes/VWebRequestState.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/formulas/FormulaTokenize.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/VDatabaseMethods.h"
#include "methods/VFileMethodRepository.h"
#include "platform/core/VTextConverter.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/context/VApplicationDatabases.h"
#include "values/context/VDatabaseAccess.h"
#include "platform/mac/MacRoman.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VUUID.h"
#include "platform/core/VXMLEscape.h"
#include "platform/core/VValues.h"
#include "platform/core/VTime.h"
#include "web/detail/V8ZActionCall.h"
#include "web/VWebMessage.h"
#include "security/VSecurityToken.h"
#include "platform/network/IHTTPServer.h"
#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "values/Conversions.h"
#include "values/DataSourcesFromCalc8Z.h"
#include "values/DateTime8Z.h"
#include "values/NumberFormat8Z.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VMethodInfo.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"
#include "values/context/V8ZPointer.h"
#include "web/VWebServer.h"

namespace fs = std::filesystem;

namespace ovak {

namespace {

using Text = std::u16string;
using View = std::u16string_view;
constexpr size_t npos = std::u16string::npos;

// Put after the "<!--" of a tag in produced text so that no level takes it
// for a tag; taken out again when the parse ends.
constexpr char16_t kNeutralMark = 0xFDD0;
// As the first character of a text it tells VStringWithHtmlEscape to copy the rest without
// escaping; the marker itself is not written.
constexpr char16_t kRawMarker = 0x0001;

inline char16_t Fold(char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c; }

// The text at inPosition begins with the ASCII prefix (letters in any case).
bool AsciiBeginsWith(View inText, size_t inPosition, const char* inPrefix)
{
    const size_t length = std::strlen(inPrefix);
    // The position is compared with the size first: both are unsigned, so the subtraction would
    // wrap for a position past the end.
    if (inPosition > inText.size() || inText.size() - inPosition < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (Fold(inText[inPosition + i]) != Fold(char16_t(static_cast<unsigned char>(inPrefix[i]))))
            return false;
    return true;
}

void AppendASCII(Text& ioText, const char* inASCII)
{
    for (const char* p = inASCII; *p != 0; ++p)
        ioText.push_back(char16_t(static_cast<unsigned char>(*p)));
}

Text ToText(const VString& inString)
{
    // The length is passed along, so a zero character inside the string does not cut it short.
    return Text(reinterpret_cast<const char16_t*>(inString.GetCPointer()), size_t(inString.GetLength()));
}

VString ToVString(View inText)
{
    return VString(reinterpret_cast<const UniChar*>(inText.data()), VIndex(inText.size()));
}

bool IsBlank(char16_t c) { return c == ' '; }
bool IsWhite(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

View TrimRightBlanks(View inText)
{
    while (!inText.empty() && IsBlank(inText.back()))
        inText.remove_suffix(1);
    return inText;
}

View TrimWhite(View inText)
{
    while (!inText.empty() && IsWhite(inText.front()))
        inText.remove_prefix(1);
    while (!inText.empty() && IsWhite(inText.back()))
        inText.remove_suffix(1);
    return inText;
}

// A message of the application's string lists, with an English default
// when the lists are not loaded.
Text Message(int inList, int inIndex, const char* inDefault)
{
    VString text;
    gs(text, inList, inIndex);
    if (text.IsEmpty())
        text = VString(inDefault);
    return ToText(text);
}

// The message with its first "%" and the character after it replaced.
Text MessageWith(int inList, int inIndex, const char* inDefault, const char* inValue)
{
    Text message = Message(inList, inIndex, inDefault);
    const size_t at = message.find(u'%');
    Text value;
    AppendASCII(value, inValue);
    // "%1 is missing." with "8ZENDIF" gives "8ZENDIF is missing." The minimum covers a "%" that
    // ends the message. The value goes in as it is, so callers pass markup already escaped, such
    // as "--&gt;".
    if (at != npos)
        message.replace(at, std::min<size_t>(2, message.size() - at), value);
    return message;
}

Text Escaped(View inText, int32_t inCharSet = VTC_UTF_8, bool inSendExtended = true)
{
    Text out;
    // Text mode is on, so a leading raw marker has no effect here and page text quoted in an error
    // message is escaped in full.
    VStringWithHtmlEscape(inText.data(), inText.size(), out, inCharSet, inSendExtended, true);
    return out;
}

// The length of the block tag at inPosition ("<!--" + name or "<!--#" +
// name), 0 when it is not that tag.
size_t MatchBlockTag(View inText, size_t inPosition, const char* inName)
{
    // The position is that of the "<", so the name is looked for four characters further:
    // "<!--8ZIF" gives 8 and "<!--#8ZIF" gives 9. The closing "-->" is not part of the length.
    if (AsciiBeginsWith(inText, inPosition + 4, inName))
        return 4 + std::strlen(inName);
    if (inPosition + 4 < inText.size() && inText[inPosition + 4] == '#' &&
        AsciiBeginsWith(inText, inPosition + 5, inName))
        return 5 + std::strlen(inName);
    return 0;
}

// The space belongs to the name: "8ZLOOPS" is no loop start, and the length returned leads
// straight to the argument.
size_t MatchLoopStart(View inText, size_t inPosition) { return MatchBlockTag(inText, inPosition, "8ZLOOP "); }
size_t MatchLoopEnd(View inText, size_t inPosition) { return MatchBlockTag(inText, inPosition, "8ZENDLOOP"); }

// "8ZIF" not followed by a letter or digit (so that no longer name is
// taken for it).
size_t MatchIfStart(View inText, size_t inPosition)
{
    const size_t length = MatchBlockTag(inText, inPosition, "8ZIF");
    if (length == 0 || inPosition + length >= inText.size())
        return length;
    // "<!--8ZIF (" and "<!--8ZIF(" both match, "<!--8ZIFX" does not.
    const char16_t next = inText[inPosition + length];
    const bool alnum = (next >= '0' && next <= '9') || (Fold(next) >= 'a' && Fold(next) <= 'z');
    return alnum ? 0 : length;
}

}   // namespace

// --------------------------------------------------------------------------------------------------------------------
// Context

V8ZTagsParserContext::V8ZTagsParserContext(VDBLanguageContext* inContext, V8ZTaskConcrete* inTask)
    : fTask(inTask), fLanguageContext(inContext)
{
    // A component's code runs in a context of its own under the host's: the
    // request that context serves is held by the owner context.
    IHTTPResponse* response = inContext != nullptr ? GetHTTPResponse(inContext) : nullptr;
    if (response == nullptr && inContext != nullptr && inContext->GetParentOwner() != inContext)
        response = GetHTTPResponse(inContext->GetParentOwner());
    if (response != nullptr) {
        fServingRequest = true;
        // The credentials are kept because _IterateLoopMethod hands them to the web authentication
        // method when a page's loop first calls its method.
        if (const IHTTPAuthenticationInfo* info = response->GetRequest().GetAuthenticationInfo()) {
            fUserName.FromStdString(info->GetUserName());
            fPassword.FromStdString(info->GetPassword());
        }
    }
    // The code of a component or of the built-in dialogs writes with the
    // character set of its own database's settings.
    VDBLanguageContext_interpreted* interpreted = VDBLanguageContext_interpreted::From(inContext);
    V8ZDatabase* database =
        interpreted != nullptr && interpreted->GetRoot() != nullptr ? interpreted->GetRoot()->GetDatabase() : nullptr;
    // Such a database's own settings replace the host server's character set below; the server
    // block further down leaves them alone.
    const bool ownSettings = database != nullptr && (database->IsComponent() || database == GetDialogsDatabase());
    if (fServingRequest && ownSettings) {
        if (const VPreferences* settings = database->GetDatabaseSettings()) {
            V8ZDatabase* host = VDatabaseAccess::Get().GetHostDatabase();
            const bool remote = database->IsRemote() || (host != nullptr && host->IsRemote());
            VString name;
            // Both values are read under one lock, so they belong to the same state of the
            // settings.
            settings->Lock();
            if (remote) {
                fSendExtendedCharacters = settings->GetValue(SettingsWebOnRemote::CharSet::send_extended) ? 1 : 0;
                (void)settings->GetValue(SettingsWebOnRemote::CharSet::standard_set, name);
            } else {
                fSendExtendedCharacters = settings->GetValue(SettingsWeb::CharSet::send_extended) ? 1 : 0;
                (void)settings->GetValue(SettingsWeb::CharSet::standard_set, name);
            }
            settings->Unlock();
            if (!name.IsEmpty()) {
                const CharSet set = VTextConverters::GetCharSetFromName(name.ToStdString());
                // A name the converters do not know leaves the default set in place.
                if (set != VTC_UNKNOWN)
                    fCharSet = int32_t(set);
            }
        }
    }
    if (VWebServer* server = GetHostWebServer()) {
        if (fServingRequest && !ownSettings) {
            fCharSet = server->GetSettings().GetDefaultCharSet();
            fSendExtendedCharacters = server->GetSettings().GetSendExtendedCharacters() ? 1 : 0;
        }
        // Taken from the host's server even when the character set comes from a component, and
        // also when no request is served.
        fRunTagsOfProducedText = server->GetSettings().GetRunTagsOfProducedText();
    }
}

V8ZTagsParserContext::~V8ZTagsParserContext() = default;

// --------------------------------------------------------------------------------------------------------------------
// Parser

struct V8ZTagsParser::Frame {
    calcblock fBlock;
    cctLink fLink;
    VTagParserDesc* fDescriptor = nullptr;
};

// Where the tags of one condition stand in the text given to _FindIfBlock. npos means that a tag
// was not met; npos in fEnd means that the block is not closed and cannot be used. The lengths
// cover "<!--" and the name, not the argument.
struct V8ZTagsParser::IfBlock {
    size_t fStart = npos;
    size_t fTagLength = 0;
    std::vector<std::pair<size_t, size_t>> fElseIfs;   // position, tag length
    size_t fElse = npos;
    size_t fElseLength = 0;
    size_t fEnd = npos;
    size_t fEndLength = 0;
};

V8ZTagsParser::V8ZTagsParser(VDBLanguageContext* inContext, const std::string& inPagePath, bool inRefuseIncludes,
                             V8ZTaskConcrete* inTask)
    : fContext(inContext, inTask != nullptr ? inTask : GetCurrent8ZTask()),
      fInterpreted(VDBLanguageContext_interpreted::From(inContext)), fDatabase(db_GetHostDatabase()),
      fPagePath(inPagePath), fRefuseIncludes(inRefuseIncludes)
{
    // Cell 0 is not counted as a parameter: Parse and _Execute both pass the size minus one. The
    // vector must therefore hold at least this cell, or the count would become -1.
    fParameters.resize(1);
    fParameters[0] = champvar_template<256>{};
    fParameters[0].fKind = CV_Undefined;
    fFormulaCache.reserve(10);
    fCodeCache.reserve(10);
}

V8ZTagsParser::~V8ZTagsParser()
{
    // The cache owns its formulas, so they are disposed of here and nowhere else. The code cache
    // holds counted references and frees itself.
    for (auto& [text, formula] : fFormulaCache)
        DisposeFormula(formula);
    for (auto& cell : fParameters)
        DisposeCV(&cell);
}

// Exchanges the parameter cells with the caller's, who then owns the previous ones. It must be
// called outside Parse, because the open frame holds the address of the current cells. An empty
// vector is replaced by the single undefined cell that the other methods count on.
void V8ZTagsParser::SwapParameters(std::vector<champvar_template<256>>& ioCells)
{
    fParameters.swap(ioCells);
    if (fParameters.empty()) {
        fParameters.resize(1);
        fParameters[0] = champvar_template<256>{};
        fParameters[0].fKind = CV_Undefined;
    }
}

VError V8ZTagsParser::Parse(const VString& inSource, VString& outResult)
{
    outResult.Clear();
    Text input = ToText(inSource);
    // The mark that keeps produced tags from running cannot come from the page.
    input.erase(std::remove(input.begin(), input.end(), kNeutralMark), input.end());
    Text output;
    // Starting again from zero matters for the dollar forms, which _ParseVariables runs only in
    // pass 1.
    fPassCount = 0;
    if (fInterpreted == nullptr)
        return MakeError(kCOMPONENT_TOOLBOX, 3);

    // One frame for all the code of the parse.
    fFrame = std::make_unique<Frame>();
    fFrame->fBlock = calcblock(fInterpreted);
    fFrame->fBlock.fParameters = fParameters.data();
    fFrame->fBlock.fParameterCount = int32_t(fParameters.size()) - 1;
    fFrame->fLink.fContext = fInterpreted;
    fFrame->fLink.fBlock = &fFrame->fBlock;
    fFrame->fLink.fValue.fKind = CV_Undefined;
    // The parse's code runs under a temporary method identifier of the
    // database's method files, given back when the parse ends.
    IDatabaseMethods* methods = fDatabase != nullptr ? GetDatabaseMethods(fDatabase) : nullptr;
    VFileMethodRepository* files = methods != nullptr ? methods->GetMethodFiles() : nullptr;
    const int32_t temporaryID = files != nullptr ? files->RetainTemporaryID() : 0;
    fFrame->fDescriptor = new VTagParserDesc(fDatabase, temporaryID);
    fInterpreted->PushFrame(&fFrame->fLink, VString("tags"), fFrame->fDescriptor);
    // Lets _EvalScriptCode use the link; outside Parse there is no frame to run code in.
    fFrameOpen = true;

    VError error = VE_OK;
    // The output of one pass is the input of the next. A variable whose value holds an 8ZTEXT tag
    // is expanded in pass 1, and the tag it brought in pass 2. The loop is left by break only, so
    // the clean-up below also runs after an error.
    while (true) {
        ++fPassCount;
        fExpandedInPass = false;
        error = _LookupLoop(input, output);
        if (error != VE_OK)
            break;
        // Conditions, code tags and empty tags can take text away without counting as an
        // expansion, so the output is taken here and not the input.
        if (!fExpandedInPass) {
            // The text of the last pass, even when its tags left nothing.
            input.swap(output);
            output.clear();
            break;
        }
        input.swap(output);
        output.clear();
        // Two values that keep producing each other's tags would go on without end. At the limit
        // the last output is returned with its remaining tags as they stand.
        if (fPassCount >= kMaxPasses)
            break;
    }

    // The order matters: the frame leaves the interpreter first, then the descriptor it was pushed
    // with is released, and only then are the frame and the temporary identifier given back.
    fInterpreted->PopFrame();
    fFrameOpen = false;
    fFrame->fDescriptor->Release();
    fFrame.reset();
    if (files != nullptr)
        files->ReleaseTemporaryID(temporaryID);
    if (error != VE_OK)
        return error;
    // Tags of produced text that were kept from running are given back as text.
    Text final;
    final.reserve(input.size());
    for (char16_t c : input)
        if (c != kNeutralMark)
            final.push_back(c);
    outResult = ToVString(final);
    return VE_OK;
}

// A cheap test that spares a whole parse. True means that the text holds nothing the parser would
// act on or remove; false only means that it must be parsed, since an ordinary HTML comment also
// gives false.
bool V8ZTagsParser::LeavesUnchanged(const VString& inText, bool inDollarSyntax)
{
    const View text(reinterpret_cast<const char16_t*>(inText.GetCPointer()), size_t(inText.GetLength()));
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == kNeutralMark || (c == '$' && inDollarSyntax) || (c == '<' && text.compare(i, 4, u"<!--") == 0))
            return false;
    }
    return true;
}

// Turns an error left in the interpreter into a result that stops all levels. _Execute,
// _GetActionContent and _IterateLoopMethod clear the errors of what they run, while
// _EvalScriptCode does not, so an error left by a code tag ends the parse.
VError V8ZTagsParser::_StepError()
{
    if (fInterpreted != nullptr && fInterpreted->GetError() != 0)
        return MakeError(kCOMPONENT_TOOLBOX, 1);
    return VE_OK;
}

int32_t V8ZTagsParser::_Execute(calcrec** inFormula, champvar_template<256>* outCell)
{
    // A failing expression is reported at its tag: its error does not stay
    // on the process.
    const int32_t err = fInterpreted->ExecuteFormulaWithParameters(
        inFormula, outCell, int32_t(fParameters.size()) - 1, fParameters.size() > 1 ? fParameters.data() : nullptr);
    // The code has been saved in err before this, so the caller can still report it at the tag.
    fInterpreted->SetError(0);
    VErrorContext::Current().Clear();
    return err;
}

// Gives the formula of an expression, from the cache when the same text was seen before, as
// happens on each turn of a loop. The cache keeps ownership, so callers must not dispose of it.
// Null means that the text could not be tokenized; this is not remembered, and the text is tried
// again next time.
calcrec** V8ZTagsParser::_Tokenize(View inText)
{
    Text key(inText);
    auto found = fFormulaCache.find(key);
    if (found != fFormulaCache.end())
        return found->second;
    // Expressions are read in the language the process runs.
    VLegacyLanguage* language = fInterpreted->GetRoot() != nullptr ? fInterpreted->GetRoot()->GetLanguage() : nullptr;
    calcrec** formula = wTokenize(language, nullptr, ToVString(inText), fDatabase, fContext.fServingRequest, false);
    if (formula == nullptr)
        return nullptr;
    fFormulaCache.emplace(std::move(key), formula);
    return formula;
}

// A condition holds only when it runs without an error and its value is a boolean. A number such
// as 1 does not count as true: outFailed stays set, and the caller reports it.
bool V8ZTagsParser::_IsConditionTrue(View inCondition, bool& outFailed)
{
    outFailed = true;
    calcrec** formula = _Tokenize(inCondition);
    if (formula == nullptr)
        return false;
    champvar_template<256> cell{};
    cell.fKind = CV_Undefined;
    bool value = false;
    if (_Execute(formula, &cell) == 0 && CVToBool(cell, &value, false) && cell.fKind == CV_Bool)
        outFailed = false;
    DisposeCV(&cell);
    return !outFailed && value;
}

// Quotes at most the first 16 characters of the faulty tag, escaped, followed by the message that
// "-->" is missing.
void V8ZTagsParser::_CommentEndError(View inText, size_t inPosition, Text& ioOutput)
{
    const View head = inText.substr(inPosition, 16);
    VStringWithHtmlEscape(head.data(), head.size(), ioOutput, fContext.fCharSet, fContext.fSendExtendedCharacters == 1,
                          true);
    AppendASCII(ioOutput, " : ");
    ioOutput += MessageWith(872, 14, "%1 is missing.", "--&gt;");
}

// Finds the tags that belong to the condition at inStart. The depth rises at a condition start and
// falls at an end, and only tags met at depth 1 are recorded. In IF a, IF b, ELSE, ENDIF, ELSE,
// ENDIF the first ELSE stands at depth 2 and is passed over, the second belongs to the outer
// block.
void V8ZTagsParser::_FindIfBlock(View inText, size_t inStart, IfBlock& outBlock)
{
    outBlock = IfBlock();
    int depth = 0;
    size_t p = inStart;
    while ((p = inText.find(u"<!--", p)) != npos) {
        size_t n = 0;
        if ((n = MatchIfStart(inText, p)) != 0) {
            if (depth == 0) {
                outBlock.fStart = p;
                outBlock.fTagLength = n;
            }
            ++depth;
        } else if ((n = MatchBlockTag(inText, p, "8ZELSEIF")) != 0) {
            // This name is tested before 8ZELSE, which is its beginning; the other order would
            // take a further condition for the other branch.
            if (depth == 1)
                outBlock.fElseIfs.emplace_back(p, n);
        } else if ((n = MatchBlockTag(inText, p, "8ZELSE")) != 0) {
            // The first 8ZELSE of the block counts, later ones at the same depth are ignored.
            if (depth == 1 && outBlock.fElse == npos) {
                outBlock.fElse = p;
                outBlock.fElseLength = n;
            }
        } else if ((n = MatchBlockTag(inText, p, "8ZENDIF")) != 0) {
            if (--depth == 0) {
                outBlock.fEnd = p;
                outBlock.fEndLength = n;
                return;
            }
        }
        if (depth <= 0)
            return;   // the first comment was no condition start
        p += 4;
    }
}

// Picks the part of a closed block that is to be used. True gives a view into inText, which must
// outlive it and may be empty. False means that nothing is used, either because no condition holds
// or because an error was written to ioOutput. The conditions run here, in page order, and those
// after the chosen one are not run.
bool V8ZTagsParser::_ChooseBranch(View inText, const IfBlock& inBlock, View& outBranch, Text& ioOutput)
{
    const size_t marker = inText.find(u"-->", inBlock.fStart + inBlock.fTagLength);
    // A "-->" found beyond the end tag belongs to some later comment, so the condition's own tag
    // is not closed.
    if (marker == npos || marker > inBlock.fEnd) {
        _CommentEndError(inText, inBlock.fStart, ioOutput);
        return false;
    }
    size_t elseMarker = npos;
    if (inBlock.fElse != npos) {
        elseMarker = inText.find(u"-->", inBlock.fElse + inBlock.fElseLength);
        if (elseMarker == npos || elseMarker > inBlock.fEnd) {
            _CommentEndError(inText, inBlock.fElse, ioOutput);
            return false;
        }
    }
    const View condition = TrimRightBlanks(
        inText.substr(inBlock.fStart + inBlock.fTagLength, marker - inBlock.fStart - inBlock.fTagLength));
    // A condition tag without an expression drops the whole block, its other branch included,
    // without a message.
    if (TrimWhite(condition).empty())
        return false;
    // Where the branch that starts at inFrom ends: the next further
    // condition, else the other branch, else the end of the block.
    auto branchEnd = [&](size_t inFrom) {
        // With further conditions at 40, the other branch at 80 and the end at 110, a branch that
        // starts at 20 ends at 40 and one that starts at 60 ends at 80.
        for (const auto& [position, length] : inBlock.fElseIfs)
            if (position >= inFrom)
                return position;
        return inBlock.fElse != npos && inBlock.fElse >= inFrom ? inBlock.fElse : inBlock.fEnd;
    };
    auto conditionError = [&](const char* inForm, View inCondition) {
        // The form is already escaped text; only the condition taken from the page is escaped
        // here.
        AppendASCII(ioOutput, inForm);
        ioOutput += Escaped(TrimWhite(inCondition), fContext.fCharSet, fContext.fSendExtendedCharacters == 1);
        AppendASCII(ioOutput, "--&gt; : ");
        ioOutput += Message(29, 55, "The condition is not a boolean.");
    };
    bool failed = false;
    if (_IsConditionTrue(TrimWhite(condition), failed)) {
        outBranch = inText.substr(marker + 3, branchEnd(marker + 3) - marker - 3);
        return true;
    }
    // An error in the first condition ends the block: neither the further conditions nor the other
    // branch is tried.
    if (failed) {
        conditionError("&lt;!--8ZIF ", condition);
        return false;
    }
    View lastCondition;
    bool lastFailed = false;
    for (const auto& [position, length] : inBlock.fElseIfs) {
        const size_t end = inText.find(u"-->", position + length);
        if (end == npos || end > inBlock.fEnd) {
            _CommentEndError(inText, position, ioOutput);
            return false;
        }
        lastCondition = TrimWhite(inText.substr(position + length, end - position - length));
        // lastFailed is set anew for each condition. A failing one does not stop the search, and
        // it is reported only when it was the last one tried and there is no other branch.
        if (_IsConditionTrue(lastCondition, lastFailed)) {
            outBranch = inText.substr(end + 3, branchEnd(end + 3) - end - 3);
            return true;
        }
    }
    if (inBlock.fElse != npos) {
        outBranch = inText.substr(elseMarker + 3, inBlock.fEnd - elseMarker - 3);
        return true;
    }
    if (lastFailed)
        conditionError("&lt;!--8ZELSEIF ", lastCondition);
    return false;
}

namespace {

// Counts the nesting of the block levels for the time of one call.
struct StNesting {
    // Raises the shared count on entry and lowers it on each way out, early returns included.
    // _LookupLoop and _LookupIf both take part, so any mix of loops, conditions and includes
    // counts against kMaxNesting.
    explicit StNesting(int& ioDepth) : fDepth(ioDepth) { ++fDepth; }
    ~StNesting() { --fDepth; }
    int& fDepth;
};

void AppendNestingError(std::u16string& ioOutput)
{
    AppendASCII(ioOutput, "&lt;!--8Z --&gt; : ");
    ioOutput += Message(91, 57, "The tags are nested too deeply.");
}

}   // namespace

VError V8ZTagsParser::_LookupLoop(View inText, Text& ioOutput)
{
    StNesting nesting(fNesting);
    if (fNesting > kMaxNesting) {
        AppendNestingError(ioOutput);
        return VE_OK;
    }
    // write is where the text not yet handed on begins, scan is where the search goes on. They
    // differ while comments are passed over, so that the text up to the next loop reaches
    // _LookupIf in one piece.
    size_t write = 0, scan = 0;
    // An error from a loop body or a branch is kept here until the text before the next block has
    // been handled, then returned.
    VError pending = VE_OK;
    while (true) {
        const size_t p = inText.find(u"<!--", scan);
        if (p == npos)
            break;
        if (const size_t n = MatchLoopStart(inText, p); n != 0) {
            // The loop end that matches, loops nested inside counted.
            int depth = 1;
            size_t end = npos, endLength = 0;
            // The search starts behind the loop's own tag at depth 1. With a loop nested inside,
            // the first loop end brings the depth from 2 to 1 and the second one to 0, which is
            // the match.
            for (size_t q = p + n; (q = inText.find(u"<!--", q)) != npos; q += 4) {
                if (MatchLoopStart(inText, q) != 0) {
                    ++depth;
                } else if (const size_t m = MatchLoopEnd(inText, q); m != 0 && --depth == 0) {
                    end = q;
                    endLength = m;
                    break;
                }
            }
            const size_t marker = inText.find(u"-->", p + n);
            if (end == npos) {
                ioOutput.append(inText.substr(write, p - write));
                if (marker == npos) {
                    _CommentEndError(inText, p, ioOutput);
                    write = p + n;
                } else {
                    const View argument = TrimRightBlanks(inText.substr(p + n, marker - p - n));
                    if (!TrimWhite(argument).empty()) {
                        AppendASCII(ioOutput, "&lt;!--8ZLOOP ");
                        ioOutput += Escaped(argument, fContext.fCharSet, fContext.fSendExtendedCharacters == 1);
                        AppendASCII(ioOutput, "--&gt; : ");
                        ioOutput += MessageWith(872, 14, "%1 is missing.", "8ZENDLOOP");
                    }
                    write = marker + 3;
                }
                break;
            }
            // In "<!--8ZLOOP x <!--8ZENDLOOP-->" the first "-->" is that of the end tag, so the
            // loop tag has none of its own.
            if (marker == npos || marker > end) {
                // The loop tag has no end: its text goes on as text.
                _CommentEndError(inText, p, ioOutput);
                if (VError err = _LookupIf(inText.substr(write, p - write), ioOutput); err != VE_OK)
                    return err;
                if (pending != VE_OK)
                    return pending;
                // Only the opening of the tag is taken away. Going on right behind it keeps the
                // search moving and does not meet the same tag again.
                write = p + n;
                scan = write;
                continue;
            }
            const size_t endMarker = inText.find(u"-->", end + endLength);
            if (endMarker == npos)
                _CommentEndError(inText, end, ioOutput);
            // The text before the loop runs first, because its tags may set the variables that the
            // loop reads.
            if (VError err = _LookupIf(inText.substr(write, p - write), ioOutput); err != VE_OK)
                return err;
            if (pending != VE_OK)
                return pending;
            // A loop tag without an argument is dropped together with its body.
            const View argument = TrimWhite(TrimRightBlanks(inText.substr(p + n, marker - p - n)));
            if (!argument.empty())
                pending = _RunLoop(Text(argument), inText.substr(marker + 3, end - marker - 3), ioOutput);
            // When the end tag is not closed, the text goes on right behind its name; otherwise
            // behind its "-->".
            write = endMarker == npos ? end + endLength : endMarker + 3;
            scan = write;
            continue;
        }
        if (MatchIfStart(inText, p) != 0) {
            IfBlock block;
            _FindIfBlock(inText, p, block);
            if (block.fEnd != npos) {
                bool holdsLoop = false;
                for (size_t q = p + 4; (q = inText.find(u"<!--", q)) != npos && q < block.fEnd; q += 4)
                    if (MatchLoopStart(inText, q) != 0) {
                        holdsLoop = true;
                        break;
                    }
                if (!holdsLoop) {
                    // Only scan moves on. The block stays in the text not yet handed on, and
                    // _LookupIf handles it later together with what surrounds it.
                    scan = block.fEnd + 4;   // a block for conditional processing
                    continue;
                }
                // The loops belong to the block: its branch is chosen first.
                if (VError err = _LookupIf(inText.substr(write, p - write), ioOutput); err != VE_OK)
                    return err;
                if (pending != VE_OK)
                    return pending;
                // The branch is chosen after the text before the block has run, since that text
                // may change what the condition tests. Loops in the branches not chosen do not
                // run.
                View branch;
                if (_ChooseBranch(inText, block, branch, ioOutput) && !branch.empty())
                    pending = _LookupLoop(branch, ioOutput);
                const size_t endMarker = inText.find(u"-->", block.fEnd + block.fEndLength);
                if (endMarker == npos)
                    _CommentEndError(inText, block.fEnd, ioOutput);
                write = endMarker == npos ? block.fEnd + block.fEndLength : endMarker + 3;
                scan = write;
                continue;
            }
        }
        // Any other comment, a single tag or a condition without its end included, is left in the
        // text for the next levels.
        scan = p + 4;
    }
    VError err = _LookupIf(inText.substr(std::min(write, inText.size())), ioOutput);
    return err != VE_OK ? err : pending;
}

// Works like _LookupLoop, with write and scan used the same way, but for conditions: the text
// between the blocks goes to _ParseVariables and the chosen branch comes back here for the
// conditions nested in it. Loops do not need to be looked for, as _LookupLoop has already taken
// them out.
VError V8ZTagsParser::_LookupIf(View inText, Text& ioOutput)
{
    StNesting nesting(fNesting);
    if (fNesting > kMaxNesting) {
        AppendNestingError(ioOutput);
        return VE_OK;
    }
    size_t write = 0, scan = 0;
    VError pending = VE_OK;
    while (true) {
        const size_t p = inText.find(u"<!--", scan);
        if (p == npos)
            break;
        const size_t n = MatchIfStart(inText, p);
        if (n == 0) {
            scan = p + 4;
            continue;
        }
        IfBlock block;
        _FindIfBlock(inText, p, block);
        if (block.fEnd == npos) {
            ioOutput.append(inText.substr(write, p - write));
            const size_t marker = inText.find(u"-->", p + n);
            if (marker == npos) {
                _CommentEndError(inText, p, ioOutput);
                write = p + n;
            } else {
                const View condition = TrimWhite(inText.substr(p + n, marker - p - n));
                if (!condition.empty()) {
                    AppendASCII(ioOutput, "&lt;!--8ZIF ");
                    ioOutput += Escaped(condition, fContext.fCharSet, fContext.fSendExtendedCharacters == 1);
                    AppendASCII(ioOutput, "--&gt; : ");
                    ioOutput += MessageWith(872, 14, "%1 is missing.", "8ZENDIF");
                }
                // The condition tag is cut out and replaced by the message; what follows it is
                // still run for its single tags at the end of the method.
                write = marker + 3;
            }
            break;
        }
        // Done before the condition is tested, so that a tag in front of the block can set what
        // the condition reads.
        if (VError err = _ParseVariables(inText.substr(write, p - write), ioOutput); err != VE_OK)
            return err;
        if (pending != VE_OK)
            return pending;
        View branch;
        if (_ChooseBranch(inText, block, branch, ioOutput) && !branch.empty())
            pending = _LookupIf(branch, ioOutput);
        const size_t endMarker = inText.find(u"-->", block.fEnd + block.fEndLength);
        if (endMarker == npos) {
            _CommentEndError(inText, block.fEnd, ioOutput);
            write = block.fEnd + block.fEndLength;
            // After an end tag that is not closed no further condition is looked for; the rest
            // goes to _ParseVariables.
            break;
        }
        write = endMarker + 3;
        scan = write;
    }
    VError err = _ParseVariables(inText.substr(std::min(write, inText.size())), ioOutput);
    return err != VE_OK ? err : pending;
}

// --------------------------------------------------------------------------------------------------------------------
// Loops

bool V8ZTagsParser::_IterateLoopMethod(const VString& inName, int32_t inCounter, int& ioState)
{
    // The first call of a page's loop asks the web authentication method,
    // with the method's name in place of the URL, and runs under its login.
    VRefPtr<VSecurityToken> token;
    if (inCounter == 0 && fContext.fServingRequest) {
        std::vector<champvar_template<256>> cells;
        PrepareWebMethParams(GetHTTPResponse(fInterpreted), inName, false, cells);
        VSecurityToken* given = nullptr;
        const bool accepted =
            CallWebAuthentification(fInterpreted, fContext.fUserName, fContext.fPassword, cells.data(), 6, &given);
        // Takes over the reference handed back by the call, so the token is released on each
        // return below.
        token = AdoptRef(given);
        for (auto& cell : cells)
            DisposeCV(&cell);
        // Written in both cases, so a refusal noted earlier does not outlast an accepted call.
        SetWebAuthenticationRefused(fInterpreted, !accepted);
        if (!accepted) {
            ioState = 5;
            return false;
        }
    }
    StWebLogin login(token.Get());
    // The user of the process must be allowed to run the method.
    if (fDatabase != nullptr) {
        // A method the database does not return here is not refused at this point; the call below
        // then gives its own error.
        VRefPtr<VMethodInfo> info = AdoptRef(fDatabase->RetainRunnableMethodInfo(inName));
        if (info && !info->IsAllowed(nullptr)) {
            ioState = 5;
            return false;
        }
    }
    // Cell 0 takes the result and is preset to false, so a method that sets no result ends the
    // loop. Cell 1 passes the counter as the only parameter.
    std::vector<champvar_template<256>> cells(2);
    for (auto& cell : cells) {
        cell = champvar_template<256>{};
        cell.fKind = CV_Undefined;
    }
    (void)VValueToCV(VBoolean(false), &cells[0]);
    (void)VValueToCV(VLong(inCounter), &cells[1]);
    VDBLanguageRoot* root = fInterpreted->GetRoot();
    int32_t err = 0;
    // A method known to the running language root is called there; the database is asked only when
    // the root has none of that name.
    if (root != nullptr && root->HasMethod(inName))
        err = fInterpreted->ExecuteProjectMethod(inName, 1, cells.data());
    else if (fDatabase != nullptr)
        err = fDatabase->ExecuteRunnableProjectMethod(fInterpreted, inName, 1, cells.data(), nullptr, nullptr, 0, 0);
    // The states are places in the kStates table of _RunLoop, counted from 1: -10508 gives 4,
    // -9991 gives 5, any other error 6, and success 0.
    ioState = err == -10508 ? 4 : err == -9991 ? 5 : err != 0 ? 6 : 0;
    bool result = false;
    if (cells[0].fKind == CV_Bool)
        (void)CVToBool(cells[0], &result, false);
    for (auto& cell : cells)
        DisposeCV(&cell);
    fInterpreted->SetError(0);
    VErrorContext::Current().Clear();
    return err == 0 && result;
}

// Repeats a loop's body according to its argument, tried in this order: a project method, a table,
// an array, and otherwise a boolean expression. A method therefore hides a variable of the same
// name. A problem sets state, and its message is written after whatever the earlier turns
// produced; only an error from the body is returned.
VError V8ZTagsParser::_RunLoop(const Text& inArgument, View inBody, Text& ioOutput)
{
    int state = 0;
    VError result = VE_OK;
    const VString name = ToVString(inArgument);
    VDBLanguageRoot* root = fInterpreted->GetRoot();
    const bool isMethod = (root != nullptr && root->HasMethod(name)) ||
                          (fDatabase != nullptr && fDatabase->GetMethodIDFromName(name) != 0);
    if (isMethod) {
        // The call with counter 0 opens the loop and runs no body. A method that answers true for
        // 0, 1 and 2 and false for 3 therefore gives two turns. The upper bound keeps the counter
        // from overflowing.
        if (_IterateLoopMethod(name, 0, state)) {
            for (int32_t counter = 1; result == VE_OK && counter < INT32_MAX; ++counter) {
                if (!_IterateLoopMethod(name, counter, state))
                    break;
                result = _LookupLoop(inBody, ioOutput);
            }
        }
    } else {
        calcrec** formula = _Tokenize(inArgument);
        if (formula == nullptr)
            return VE_OK;
        champoper token{}, next{};
        short position = 0;
        // The first two tokens tell whether the argument is a bare table: a field token with field
        // 0, and nothing behind it.
        getchamp(formula, &token, &position);
        getchamp(formula, &next, &position);
        int16_t field = 0, table = 0;
        // The payload is copied byte by byte into the two numbers, since it need not be aligned
        // for 16-bit access.
        std::memcpy(&field, token.payload, 2);
        std::memcpy(&table, token.payload + 2, 2);
        if (token.kind == xcritere && field == 0 && next.kind == plusrien) {
            VDBTableContext* tableContext = table >= 1 ? fInterpreted->GetTableContext(table) : nullptr;
            if (table < 1) {
                state = 2;
            } else if (tableContext == nullptr) {
                state = 5;
            } else {
                // Counted once before the first turn, and the positions go from 0 to count - 1, so
                // records that the body adds to the selection get no turn of their own.
                const int32_t count = tableContext->CountSelectedRecords();
                for (int32_t i = 0; i < count && result == VE_OK; ++i) {
                    (void)tableContext->GotoSelectedRecord(i, 7);
                    result = _LookupLoop(inBody, ioOutput);
                }
                (void)tableContext->UnloadCurrentRecord(true);
            }
        } else if (VDataSource* source = CreateDataSourceFromCalc(fInterpreted, formula, false, 4)) {
            int16_t length = 0;
            uint8_t kind = source->GetValueKind(length);
            if (kind == CV_LegacyPtr || kind == CV_Pointer) {
                // A pointer to a variable loops over what it points to.
                VRefPtr<V8ZPointer> pointer;
                if (source->GetPointer(pointer) == kDS_OK && pointer && pointer->IsVariablePointer()) {
                    // The first source is released before its replacement takes the variable, so
                    // the single release at the end is right for both.
                    source->Release();
                    source = new VDataSource_variable(fInterpreted, pointer.Get(), 4);
                    kind = source->GetValueKind(length);
                }
            }
            if (IsArrayKind(kind)) {
                // The count is read again before each turn: the body may
                // change the array.
                for (int32_t i = 1; result == VE_OK; ++i) {
                    {
                        VDataSource_array array(source);
                        if (!array._LoadArray()) {
                            state = 3;
                            break;
                        }
                        // Elements are counted from 1. An empty array stops on the first turn,
                        // without a message.
                        if (i > array.GetCount())
                            break;
                        // The turn's index is stored as the array's current element, so
                        // expressions in the body can refer to it.
                        array.SetCurrentIndex(i);
                        (void)array.Flush();
                    }
                    result = _LookupLoop(inBody, ioOutput);
                }
            } else {
                const uint32_t frame = fInterpreted->GetCurrentFrameID();
                while (result == VE_OK) {
                    bool value = false;
                    // A value that cannot be read as a boolean ends the loop with state 1, even
                    // after some good turns.
                    if (source->GetBool(value) != 0) {
                        state = 1;
                        break;
                    }
                    if (!value)
                        break;
                    result = _LookupLoop(inBody, ioOutput);
                    // The expression is worked out again after each turn; without this its value
                    // would not follow what the body changed and the loop could go on without end.
                    source->Recompute(frame);
                }
            }
            fInterpreted->SetError(0);
            VErrorContext::Current().Clear();
            source->Release();
        }
    }
    if (state != 0) {
        static const struct {
            int fList, fIndex;
            const char* fDefault;
        } kStates[] = {
            {29, 59, "The loop expression is not a boolean."},
            {29, 36, "The table number is not valid."},
            {29, 52, "The expression is not an array."},
            {29, 21, "The method is in the trash."},
            {90, 31, "Access refused."},
            {90, 48, "The method failed."},
        };
        AppendASCII(ioOutput, "&lt;!--8ZLOOP ");
        ioOutput += Escaped(inArgument, fContext.fCharSet, fContext.fSendExtendedCharacters == 1);
        AppendASCII(ioOutput, "--&gt; : ");
        // States start at 1 and the table at 0. The order of its rows must stay as it is, because
        // the numbers are set in the branches above and in _IterateLoopMethod.
        ioOutput += Message(kStates[state - 1].fList, kStates[state - 1].fIndex, kStates[state - 1].fDefault);
    }
    return result;
}

// --------------------------------------------------------------------------------------------------------------------
// Tag expansion

namespace {

struct TagForm {
    const char* fName;   // after "<!--"
    // The forms of VAR, HTML, TEXT and HTMLVAR with a "#" have the number of the plain form plus
    // 10, which _GetVariableContent uses to find the text of its error messages.
    int fMode;
    // Counted from the "<": "<!--8ZVAR " is 10 characters long. In the forms that end in a slash
    // the slash itself is already content, so "<!--8ZACTION/" has 12.
    size_t fContentStart;
};

// In the order they are tried.
const TagForm kTagForms[] = {
    {"8ZACTION/", 6, 12},   {"8ZBASE ", 9, 11},      {"#8ZBASE ", 18, 12},    {"8ZEVAL ", 10, 11},
    {"#8ZEVAL ", 11, 12},   {"8ZHTMLVAR ", 5, 14},   {"#8ZHTMLVAR ", 15, 15}, {"8ZHTML ", 3, 11},
    {"#8ZHTML ", 13, 12},   {"8ZINCLUDE ", 8, 14},   {"#8ZINCLUDE ", 17, 15}, {"8ZSCRIPT/", 7, 12},
    {"#8ZSCRIPT/", 16, 13}, {"#8ZSCRIPT /", 16, 14}, {"8ZTEXT ", 4, 11},      {"#8ZTEXT ", 14, 12},
    {"8ZVAR ", 2, 10},      {"#8ZVAR ", 12, 11},
};

// Kept out of the table because its name may be followed by a line end as well as a space.
constexpr int kModeCode = 19;

bool IsRawMode(int inMode)
{
    // The HTML, HTMLVAR and EVAL forms: their values are written as markup, without escaping.
    return inMode == 3 || inMode == 13 || inMode == 5 || inMode == 15 || inMode == 10 || inMode == 11;
}

// The end of a dollar form's expression: its matching ")" (string literals
// skipped), npos when the text ends first.
size_t MatchingParenthesis(View inText, size_t inFrom)
{
    // The opening parenthesis is already behind inFrom. In $8ZEVAL(f(")")) the inner "(" raises
    // the depth to 2, the ")" in the literal is skipped, and the last two bring it to 0.
    int depth = 1;
    bool literal = false;
    for (size_t i = inFrom; i < inText.size(); ++i) {
        const char16_t c = inText[i];
        if (literal) {
            if (c == '\\' && i + 1 < inText.size() && inText[i + 1] == '"')
                ++i;
            else if (c == '"')
                literal = false;
        } else if (c == '"') {
            literal = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return i;
        }
    }
    return npos;
}

}   // namespace

// Runs the single tags of a text that has no blocks left to treat, from left to right, and copies
// everything between them. The order matters, since one tag may set what a later one shows.
// Setting fExpandedInPass asks Parse for another pass over the produced text.
VError V8ZTagsParser::_ParseVariables(View inText, Text& ioOutput)
{
    size_t write = 0;
    const size_t size = inText.size();
    for (size_t i = 0; i < size;) {
        const char16_t c = inText[i];
        // Text produced by a tag is first read in pass 2, so a dollar form that comes from a value
        // is not run.
        if (c == '$' && fDollarSyntax && fPassCount == 1) {
            int mode = 0;
            if (AsciiBeginsWith(inText, i, "$8ZEVAL("))
                mode = 10;
            else if (AsciiBeginsWith(inText, i, "$8ZHTML("))
                mode = 3;
            else if (AsciiBeginsWith(inText, i, "$8ZTEXT("))
                mode = 4;
            if (mode != 0) {
                // The three names, with their parenthesis, are all 8 characters long.
                const size_t end = MatchingParenthesis(inText, i + 8);
                if (end == npos) {
                    AppendASCII(ioOutput, "ERROR: ");
                    Text message = Message(872, 13, "%1 is missing.");
                    if (const size_t at = message.find(u"%1"); at != npos)
                        message.replace(at, 2, u"')'");
                    ioOutput += message;
                    ioOutput.append(inText.substr(write));
                    return _StepError();
                }
                ioOutput.append(inText.substr(write, i - write));
                const View expression = inText.substr(i + 8, end - i - 8);
                if (TrimWhite(expression).empty()) {
                    ioOutput.append(inText.substr(end + 1));
                    return _StepError();
                }
                _GetVariableContent(expression, mode, ioOutput);
                fExpandedInPass = true;
                if (VError err = _StepError(); err != VE_OK)
                    return err;
                i = end + 1;
                write = i;
                continue;
            }
        } else if (c == '<' && inText.compare(i, 4, u"<!--") == 0) {
            int mode = 0;
            size_t contentStart = 0;
            for (const TagForm& form : kTagForms)
                if (AsciiBeginsWith(inText, i + 4, form.fName)) {
                    mode = form.fMode;
                    contentStart = form.fContentStart;
                    break;
                }
            // "<!--#8ZCODE" takes places 0 to 10, so the character that must separate the name
            // from the code is at 11.
            if (mode == 0 && AsciiBeginsWith(inText, i + 4, "#8ZCODE") && i + 11 < size &&
                (inText[i + 11] == '\n' || inText[i + 11] == '\r' || inText[i + 11] == ' ')) {
                mode = kModeCode;
                contentStart = 12;
            }
            if (mode != 0) {
                // The first "-->" ends the tag, even when it stands inside a string literal of the
                // expression.
                const size_t marker = inText.find(u"-->", i + contentStart);
                if (marker == npos) {
                    AppendASCII(ioOutput, "&lt;");
                    ioOutput += Escaped(inText.substr(i + 1, contentStart - 1), fContext.fCharSet,
                                        fContext.fSendExtendedCharacters == 1);
                    AppendASCII(ioOutput, " ... : ");
                    ioOutput += MessageWith(872, 13, "%1 is missing.", "--&gt;");
                    // The faulty tag goes on as text: no later pass reports it again.
                    ioOutput.append(inText.substr(write, i + 4 - write));
                    // The mark separates "<!--" from the name, so none of the forms match in the
                    // next pass; Parse takes it out at the end.
                    ioOutput.push_back(kNeutralMark);
                    ioOutput.append(inText.substr(i + 4));
                    return _StepError();
                }
                ioOutput.append(inText.substr(write, i - write));
                const View content = TrimRightBlanks(inText.substr(i + contentStart, marker - i - contentStart));
                if (content.empty()) {
                    ioOutput.append(inText.substr(marker + 3));
                    return _StepError();
                }
                switch (mode) {
                    case 6:
                    case 7:
                    case 16:
                        (void)_GetActionContent(inText.substr(i + 4, marker - i - 4), ioOutput);
                        fExpandedInPass = true;
                        break;
                    case 8:
                    case 17:
                        (void)_GetIncludeContent(content, ioOutput);
                        fExpandedInPass = true;
                        break;
                    case 9:
                    case 18:
                        fExpandedInPass = _ChangeBaseFolder(content);
                        break;
                    case kModeCode:
                        // A code tag writes no text itself, so it asks for no further pass.
                        _EvalScriptCode(content);
                        break;
                    default:
                        _GetVariableContent(content, mode, ioOutput);
                        fExpandedInPass = true;
                        break;
                }
                if (VError err = _StepError(); err != VE_OK)
                    return err;
                i = marker + 3;
                write = i;
                continue;
            }
        }
        ++i;
    }
    ioOutput.append(inText.substr(std::min(write, size)));
    return _StepError();
}

// Runs one expression and writes its value in the way the tag's form asks for. An undefined value
// gives a message in the VAR, HTML, TEXT and HTMLVAR forms and nothing in the EVAL forms. Pictures
// go to the page cache and are written as an img tag; other values go through
// _AppendVariableValue, are escaped or marked raw, and end in _AppendProduced.
void V8ZTagsParser::_GetVariableContent(View inExpression, int inMode, Text& ioOutput)
{
    const View expression = TrimWhite(inExpression);
    if (expression.empty())
        return;
    const bool eval = inMode == 10 || inMode == 11;
    champvar_template<256> cell{};
    cell.fKind = CV_Undefined;
    Text errorText;
    calcrec** formula = _Tokenize(expression);
    if (formula == nullptr) {
        errorText = Message(50, 9, "Undefined");
    } else {
        // An assignment has no value to show, so it gets no cell. The cell then stays undefined,
        // which writes nothing for the EVAL forms.
        const int32_t err = _Execute(formula, eval && IsAssignmentFormula(formula) ? nullptr : &cell);
        if (err != 0) {
            // The failed call may have left something in the cell. It is emptied and made
            // undefined so that the error text below is used.
            DisposeCV(&cell);
            cell.fKind = CV_Undefined;
            errorText = Message(852, 2, "Error: ");
            AppendASCII(errorText, std::to_string(err).c_str());
        } else if (!eval && cell.fKind == CV_Undefined) {
            errorText = Message(50, 9, "Undefined");
        }
    }
    Text text;
    bool isError = false;
    if (cell.fKind == CV_Undefined) {
        if (!errorText.empty()) {
            static const char* const kForms[] = {
                "", "", "&lt;!--#8ZVAR ", "&lt;!--#8ZHTML ", "&lt;!--#8ZTEXT ", "&lt;!--#8ZHTMLVAR ", "", "",
                "", "", "&lt;!--#8ZEVAL "};
            // Mode 13 becomes 3 and so finds the HTML text. Mode 11 is handled apart, as the two
            // EVAL forms are 10 and 11.
            const int base = inMode > 10 ? inMode - 10 : inMode;
            AppendASCII(text, kForms[inMode == 11 ? 10 : base]);
            text += Escaped(expression, fContext.fCharSet, fContext.fSendExtendedCharacters == 1);
            AppendASCII(text, "--&gt; : ");
            text += errorText;
            isError = true;
        }
    } else if (cell.fKind == CV_Picture) {
        // A picture needs a host whose cache can serve it, so outside a request nothing is written
        // for it.
        IHTTPResponse* response = fContext.fServingRequest ? GetHTTPResponse(fContext.fLanguageContext) : nullptr;
        IVirtualHost* host = response != nullptr ? response->GetVirtualHost() : nullptr;
        VPicture picture;
        if (host != nullptr && CVToVValue(cell, picture) == 0) {
            VString uuidText;
            VUUID(true).GetString(uuidText);
            const std::string url = "/8ZImg/" + uuidText.ToStdString();
            if (PushPictureContentInCache(url, host->GetCacheKey(), &picture)) {
                // Written straight to the output, since it is finished markup; text stays empty
                // and the method returns below.
                AppendASCII(ioOutput, ("<img src=\"" + url + "\" alt=\"Image\" >").c_str());
            }
        }
    } else {
        _AppendVariableValue(cell, text);
    }
    DisposeCV(&cell);
    if (text.empty())
        return;
    // A value that already begins with the marker does not get a second one, because only the
    // first character is taken off and the other would show up in the page.
    if ((IsRawMode(inMode) || isError) && text.front() != kRawMarker)
        text.insert(text.begin(), kRawMarker);
    Text escaped;
    // An error text is already escaped, and is written raw in every mode.
    VStringWithHtmlEscape(text.data(), text.size(), escaped, fContext.fCharSet, fContext.fSendExtendedCharacters == 1,
                          !isError && (inMode == 4 || inMode == 14));
    _AppendProduced(escaped, ioOutput);
}

void V8ZTagsParser::_AppendVariableValue(const champvar_template<256>& inCell, Text& ioOutput)
{
    VString text;
    switch (inCell.fKind) {
        case CV_Alpha:
        case CV_Text:
        case CV_StrVar:
        case CV_StrUnicode:
            (void)CVToString(inCell, text);
            break;
        case CV_Real: {
            double value = 0;
            (void)CVToReal(inCell, &value, false);
            // Real numbers are written with the parser's format and the database, unlike the whole
            // numbers below, which are plain digits.
            strreel(fDatabase, value, text, fRealFormat);
            break;
        }
        case CV_Date: {
            datum date = cv_Get<datum>(inCell, kCVOffPayload);
            Format8ZDate(date, 0, 0, text);
            break;
        }
        case CV_Bool: {
            bool value = false;
            (void)CVToBool(inCell, &value, false);
            // A boolean is written as a digit, not as a word, and like the whole numbers it goes
            // directly to the output.
            AppendASCII(ioOutput, value ? "1" : "0");
            return;
        }
        case CV_Word:
            AppendASCII(ioOutput, std::to_string(cv_Get<int16_t>(inCell, kCVOffPayload)).c_str());
            return;
        case CV_Long:
            AppendASCII(ioOutput, std::to_string(cv_Get<int32_t>(inCell, kCVOffPayload)).c_str());
            return;
        case CV_Time:
            // Widened to 64 bits before the product: 3,000,000 times 1000 is 3,000,000,000, which
            // is past the 32-bit limit.
            FormatVDuration(VDuration(int64_t(cv_Get<int32_t>(inCell, kCVOffPayload)) * 1000), 1, text);
            break;
        case 25:
            AppendASCII(ioOutput, std::to_string(cv_Get<int64_t>(inCell, kCVOffPayload)).c_str());
            return;
        case CV_Blob: {
            char** handle = cv_Get<char**>(inCell, kCVOffBlobHandle);
            const int32_t size = cv_Get<int32_t>(inCell, kCVOffBlobSize);
            // The bytes of a blob are read as Mac text. A missing handle or a size of 0 writes
            // nothing.
            if (handle != nullptr && *handle != nullptr && size > 0)
                (void)MacStringToVString(reinterpret_cast<const unsigned char*>(*handle), size, text);
            break;
        }
        default:
            // An array is written as the number of its current element, the one a loop over the
            // array sets. Any other kind writes nothing.
            if (IsArrayKind(inCell.fKind))
                AppendASCII(ioOutput, std::to_string(GetArrayCurrentIndex(inCell)).c_str());
            return;
    }
    ioOutput += ToText(text);
}

void V8ZTagsParser::_EvalScriptCode(View inCode)
{
    // The key is the text as it stands in the page, so a tag inside a loop is found again without
    // normalizing and tokenizing it anew.
    Text key(inCode);
    VRefPtr<V8ZTokens> tokens;
    auto found = fCodeCache.find(key);
    if (found != fCodeCache.end()) {
        tokens = found->second;
    } else {
        Text code(inCode);
        // One statement a line, lines ended by carriage returns.
        for (size_t i = 0; i < code.size(); ++i)
            if (code[i] == '\r' && i + 1 < code.size() && code[i + 1] == '\n')
                code.erase(i + 1, 1);
            else if (code[i] == '\n')
                code[i] = '\r';
        // Leading blank lines go, so the code begins with its first statement.
        while (!code.empty() && (code.front() == '\r' || code.front() == ' ' || code.front() == '\t'))
            code.erase(code.begin());
        tokens = AdoptRef(VFileMethodRepository::TokenizeText(fDatabase, ToVString(code)));
        // Code that cannot be tokenized is passed over without a message and is not kept in the
        // cache.
        if (!tokens)
            return;
        fCodeCache.emplace(std::move(key), tokens);
    }
    if (!fFrameOpen || tokens->GetCount() <= 0)
        return;
    VRefPtr<VMethodForm> form = AdoptRef(VMethodForm::RetainFor(*tokens));
    // All code tags run in the parse's single frame, so what one leaves in that frame is there for
    // the next.
    cctLink& link = fFrame->fLink;
    link.fLines = tokens->GetLines();
    link.fLineCount = tokens->GetCount();
    link.fVersion = tokens->GetVersion();
    link.fForm = form.Get();
    // The link is used again for each code tag, so the line and the end mark of the previous run
    // must be reset.
    link.fCurrentLine = 0;
    link.fEndMark = 0;
    (void)cct_interpreted(link);
    // The form is released on return, and the link outlives it; it must not keep pointers to the
    // form or the lines.
    link.fLines = nullptr;
    link.fLineCount = 0;
    link.fForm = nullptr;
}

bool V8ZTagsParser::_GetActionContent(View inAction, Text& ioOutput)
{
    if (inAction.empty())
        return false;
    // "8ZACTION/<method>/<rest>", "8ZSCRIPT/…", "#8ZSCRIPT /…": run as an
    // action URL, with its web authentication and the method's checks.
    VString result;
    (void)Call8ZAction(fInterpreted, ToVString(inAction), nullptr, &result, fContext.fTask);
    // A failing action does not stop the page: its error is dropped, and whatever result it gave
    // is still written.
    fInterpreted->SetError(0);
    VErrorContext::Current().Clear();
    if (result.IsEmpty())
        return true;
    Text escaped;
    const Text text = ToText(result);
    // Text mode is off, so a result that begins with the raw marker is written as markup and any
    // other is escaped.
    VStringWithHtmlEscape(text.data(), text.size(), escaped, fContext.fCharSet, fContext.fSendExtendedCharacters == 1,
                          false);
    _AppendProduced(escaped, ioOutput);
    return true;
}

void V8ZTagsParser::_AppendProduced(View inText, Text& ioOutput)
{
    // With the setting on, every tag in a produced value can run in the next pass. With it off,
    // only the code, action, script and include tags are held back below; the others still run.
    if (fContext.fRunTagsOfProducedText) {
        ioOutput.append(inText);
        return;
    }
    // The marks around the text keep a tag from being made of two values
    // that follow each other, or of a value and the page text beside it.
    ioOutput.push_back(kNeutralMark);
    size_t write = 0;
    for (size_t p = 0; (p = inText.find(u"<!--", p)) != npos; p += 4) {
        // The name starts at place 4, or at 5 when a "#" comes first. A value with "<!--#8ZCODE"
        // becomes "<!--", the mark and "#8ZCODE", which matches no form.
        const size_t name = p + 4 + (p + 4 < inText.size() && inText[p + 4] == '#' ? 1 : 0);
        if (AsciiBeginsWith(inText, name, "8ZCODE") || AsciiBeginsWith(inText, name, "8ZACTION") ||
            AsciiBeginsWith(inText, name, "8ZSCRIPT") || AsciiBeginsWith(inText, name, "8ZINCLUDE")) {
            ioOutput.append(inText.substr(write, p + 4 - write));
            ioOutput.push_back(kNeutralMark);
            write = p + 4;
        }
    }
    ioOutput.append(inText.substr(write));
    ioOutput.push_back(kNeutralMark);
}

// --------------------------------------------------------------------------------------------------------------------
// Includes and the base folder

namespace {

std::string ParentOf(const std::string& inPath) { return fs::path(inPath).parent_path().string(); }

bool IsFolder(const std::string& inPath)
{
    std::error_code ec;
    return !inPath.empty() && fs::is_directory(inPath, ec);
}

// The web folder of the host database's web server, empty when none.
std::string HostWebFolder()
{
    VWebServer* server = GetHostWebServer();
    if (server == nullptr)
        return std::string();
    // The project comes retained and is given back when the function returns; only the path is
    // copied out.
    VRefPtr<IHTTPServerProject> project = AdoptRef(server->RetainHTTPServerProject());
    return project ? project->GetSettings().GetWebFolderPath() : std::string();
}

// Whether the canonical path lies inside the canonical folder.
bool IsInsideFolder(const std::string& inPath, const std::string& inFolder)
{
    std::error_code ec;
    // Links and ".." are resolved, which needs the file to exist: a missing file gives an error
    // and so counts as outside.
    const fs::path file = fs::canonical(inPath, ec);
    if (ec)
        return false;
    const fs::path folder = fs::canonical(inFolder, ec);
    if (ec)
        return false;
    const std::string f = folder.string(), p = file.string();
    if (p.size() <= f.size() || p.compare(0, f.size(), f) != 0)
        return false;
    // The character behind the folder's name must be a slash: for "/web" the path "/web2/a.html"
    // has the same beginning but a "2" there. A folder that already ends in a slash, such as the
    // root, needs no such test.
    return f.back() == '/' || p[f.size()] == '/';
}

}   // namespace

// Finds the folder that relative names start from when no base was set: the page's own folder or
// the web folder while a request is served, and otherwise the folder of the structure file. The
// result is false unless the folder exists, although outFolder may then still hold its path.
bool V8ZTagsParser::_GetDefaultBaseFolderPath(std::string& outFolder, bool inWebFolder)
{
    outFolder.clear();
    if (fDatabase == nullptr)
        return false;
    if (fContext.fServingRequest) {
        outFolder = fPagePath.empty() || inWebFolder ? HostWebFolder() : ParentOf(fPagePath);
    } else if (const VFile* structure = fDatabase->GetStructureFile()) {
        outFolder = ParentOf(structure->GetPath().GetPath().ToStdString());
    }
    return IsFolder(outFolder);
}

// Reads a file and sends its text through all levels of the parser, writing to the same output. A
// refusal is written there as a message, so the result is true in that case too. Names inside the
// included file start from the same base folder as those of the page, because neither fPagePath
// nor fBaseFolder changes here.
bool V8ZTagsParser::_GetIncludeContent(View inArgument, Text& ioOutput)
{
    const View argument = TrimWhite(inArgument);
    auto includeError = [&] {
        AppendASCII(ioOutput, "&lt;!--8ZINCLUDE ");
        ioOutput += Escaped(argument, fContext.fCharSet, fContext.fSendExtendedCharacters == 1);
        AppendASCII(ioOutput, "--&gt; : ");
        ioOutput += Message(91, 56, "The file cannot be included.");
        return true;
    };
    std::string defaultFolder;
    // The depth limit ends a chain of files that include each other in turn; the test further down
    // only catches a page that includes itself.
    if (fRefuseIncludes || fIncludeDepth >= kMaxIncludeDepth || !_GetDefaultBaseFolderPath(defaultFolder, false))
        return includeError();
    // A folder set by a base tag comes first, then the page's own folder, then the default.
    fs::path folder = !fBaseFolder.empty() ? fs::path(fBaseFolder)
                      : !fPagePath.empty() ? fs::path(ParentOf(fPagePath))
                                           : fs::path(defaultFolder);
    const std::string relative = ToVString(argument).ToStdString();
    size_t start = 0;
    std::string fileName;
    while (true) {
        const size_t slash = relative.find('/', start);
        if (slash == std::string::npos) {
            fileName = relative.substr(start);
            break;
        }
        // Empty parts are skipped, so a leading slash does not make the name absolute. From
        // "/web/pages" the name "../inc/a.html" goes up to "/web", down to "/web/inc", and gives
        // "/web/inc/a.html".
        const std::string part = relative.substr(start, slash - start);
        if (part == "..")
            folder = folder.parent_path();
        else if (!part.empty() && part != ".")
            folder /= part;
        start = slash + 1;
    }
    if (fileName.empty() || fileName == "." || fileName == "..")
        return includeError();
    const std::string path = (folder / fileName).string();
    // While a request is served, includes stay inside the web folder: the
    // real paths are compared, so neither ".." nor a link leads out.
    if (fContext.fServingRequest) {
        const std::string webFolder = HostWebFolder();
        if (webFolder.empty() || !IsInsideFolder(path, webFolder))
            return includeError();
    }
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return includeError();
    if (!fPagePath.empty()) {
        const fs::path page = fs::canonical(fPagePath, ec);
        if (!ec && page == fs::canonical(path, ec))
            return includeError();
    }
    std::ifstream stream(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad())
        return includeError();
    CharSet set = VTC_UNKNOWN;
    // The set declared in the file is used if there is one, otherwise that of the context.
    if (!GuessFileCharset(bytes.data(), bytes.size(), set))
        set = CharSet(fContext.fCharSet);
    const Text text = ToText(WebDecodeText(bytes, set));

    // Only the body of a page with BODY tags.
    size_t bodyStart = 0, bodyEnd = text.size();
    Text token, following;
    size_t position = 0;
    bool found = false;
    while (position < text.size()) {
        GetNextHTMLToken(text, token, position);
        if (token == u"<") {
            size_t look = position;
            GetNextHTMLToken(text, following, look);
            if (following == u"BODY") {
                position = look;
                while (position < text.size()) {
                    GetNextHTMLToken(text, token, position);
                    // The attributes of the tag are skipped up to its ">", and the body starts
                    // right behind it.
                    if (!token.empty() && token.front() == '>')
                        break;
                }
                bodyStart = position;
                found = true;
                break;
            }
        }
    }
    if (found) {
        position = bodyStart;
        while (position < text.size()) {
            GetNextHTMLToken(text, token, position);
            if (token != u"<")
                continue;
            size_t look = position;
            GetNextHTMLToken(text, following, look);
            if (following == u"/")
                GetNextHTMLToken(text, following, look);
            if (following == u"BODY") {
                // look is just behind the name, and "</BODY" has 6 characters: for a tag that
                // begins at 100 look is 106, and the body ends at 100. Without a closing tag the
                // body goes on to the end of the text.
                bodyEnd = look >= 6 && look - 6 >= bodyStart ? look - 6 : bodyStart;
                break;
            }
        }
    }
    const Text body = text.substr(bodyStart, bodyEnd - bodyStart);
    ++fIncludeDepth;
    (void)_LookupLoop(body, ioOutput);
    --fIncludeDepth;
    return true;
}

// Sets the folder that later includes start from, and tells whether one is now set. An empty
// argument goes back to the page's folder and "webfolder" to the web folder, both only when a base
// was set before. Anything else is added to the current base, so tags build on each other: "a"
// after "/web" gives "/web/a", and then "../b" gives "/web/b".
bool V8ZTagsParser::_ChangeBaseFolder(View inArgument)
{
    const View argument = TrimWhite(inArgument);
    if (argument.empty()) {
        if (fBaseFolder.empty())
            return false;
        if (!fPagePath.empty())
            fBaseFolder = ParentOf(fPagePath);
    } else if (argument.size() == 9 && AsciiBeginsWith(argument, 0, "webfolder")) {
        if (fBaseFolder.empty())
            return false;
        (void)_GetDefaultBaseFolderPath(fBaseFolder, true);
    } else {
        std::string start = fBaseFolder;
        if (start.empty()) {
            if (!_GetDefaultBaseFolderPath(start, false))
                return false;
            fBaseFolder = start;
        }
        std::string relative = ToVString(argument).ToStdString();
        // The slash must go: joining a path with an absolute one would drop the first and leave
        // the argument alone.
        if (!relative.empty() && relative.front() == '/')
            relative.erase(0, 1);
        fBaseFolder = (fs::path(start) / relative).lexically_normal().string();
        // With a trailing slash, the parent of "/web/a/" would be "/web/a", and a ".." in an
        // include would not go up. The size test keeps the root itself.
        while (fBaseFolder.size() > 1 && fBaseFolder.back() == '/')
            fBaseFolder.pop_back();
    }
    return !fBaseFolder.empty();
}

// --------------------------------------------------------------------------------------------------------------------
// Free functions

void VStringWithHtmlEscape(const char16_t* inChars, size_t inCount, std::u16string& outText, int32_t inCharSet,
                           bool inSendExtended, bool inTextMode)
{
    // The ISO 8859 sets of the toolbox.
    const bool escapeExtended = !inSendExtended && (inCharSet == VTC_ISO_8859_1 || inCharSet == VTC_ISO_8859_2);
    // In this mode everything behind the marker is copied unescaped, up to a zero character if
    // there is one. In text mode the marker has no such effect.
    if (inCount > 0 && !inTextMode && inChars[0] == kRawMarker) {
        size_t end = 1;
        while (end < inCount && inChars[end] != 0)
            ++end;
        outText.append(inChars + 1, end - 1);
        return;
    }
    // Start of the characters not yet copied; they are added in one piece when a character needs a
    // reference, and the rest after the loop.
    size_t run = 0;
    for (size_t i = 0; i < inCount; ++i) {
        const char16_t c = inChars[i];
        const char* fixed = vXMLReference(c, EXMLEscaping::kHTMLTagged);
        // Characters from 126 up are written as numbers only when extended characters are not sent
        // and the set is one of the two ISO 8859 ones: "é" becomes "&#233;".
        if (fixed == nullptr && !(escapeExtended && c >= 126))
            continue;
        outText.append(inChars + run, i - run);
        run = i + 1;
        if (fixed != nullptr)
            AppendASCII(outText, fixed);
        else
            AppendASCII(outText, ("&#" + std::to_string(unsigned(c)) + ";").c_str());
    }
    outText.append(inChars + run, inCount - run);
}

// Reads one token and moves the position behind it, skipping white space in front. A token is a
// run of ASCII letters and digits in capitals, or one other character: "<body class" gives "<",
// "BODY" and "CLASS". An empty token means that the text has ended.
void GetNextHTMLToken(std::u16string_view inText, std::u16string& outToken, size_t& ioPosition)
{
    outToken.clear();
    while (ioPosition < inText.size() && IsWhite(inText[ioPosition]))
        ++ioPosition;
    if (ioPosition >= inText.size())
        return;
    auto alnum = [](char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto upper = [](char16_t c) { return c >= 'a' && c <= 'z' ? char16_t(c - 32) : c; };
    const char16_t first = inText[ioPosition++];
    outToken.push_back(upper(first));
    if (!alnum(first))
        return;
    while (ioPosition < inText.size() && alnum(inText[ioPosition]))
        outToken.push_back(upper(inText[ioPosition++]));
}

namespace {

size_t FindBytesNoCase(const char* inBytes, size_t inLength, size_t inFrom, const char* inPattern)
{
    const size_t length = std::strlen(inPattern);
    if (length == 0 || length > inLength)
        return std::string::npos;
    // The bytes need no closing zero, as the bound keeps each comparison inside the length. A
    // start too near the end finds nothing.
    for (size_t i = inFrom; i + length <= inLength; ++i) {
        size_t k = 0;
        while (k < length && std::tolower(static_cast<unsigned char>(inBytes[i + k])) ==
                                 std::tolower(static_cast<unsigned char>(inPattern[k])))
            ++k;
        if (k == length)
            return i;
    }
    return std::string::npos;
}

CharSet CharSetFromName(const char* inBytes, size_t inLength)
{
    std::string name(inBytes, inLength);
    // In a meta tag the bytes between "=" and ">" can be: utf-8" /. Without the quote, and with
    // the slash and the space taken off the end, "utf-8" is left.
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '"' || c == '\''; }), name.end());
    while (!name.empty() && name.front() == ' ')
        name.erase(name.begin());
    while (!name.empty() && (name.back() == ' ' || name.back() == '/'))
        name.pop_back();
    return name.empty() ? VTC_UNKNOWN : VTextConverters::GetCharSetFromName(name);
}

// Looks for a character set named by the document itself, first in a meta http-equiv tag and then
// in an XML declaration. A name the converters do not know in the meta tag does not end the
// search; the XML declaration is then tried.
bool ExtractCharset(const char* inBytes, size_t inLength, CharSet& outCharSet)
{
    outCharSet = VTC_UNKNOWN;
    constexpr size_t none = std::string::npos;
    size_t at = FindBytesNoCase(inBytes, inLength, 0, "<meta http-equiv");
    if (at != none) {
        // "<meta http-equiv" has 16 characters and "content-type" 12, so each search goes on right
        // behind the text found before it.
        size_t p = at + 16;
        if (size_t type = FindBytesNoCase(inBytes, inLength, p, "content-type"); type != none)
            p = type + 12;
        if (size_t charset = FindBytesNoCase(inBytes, inLength, p, "charset"); charset != none) {
            const size_t equal = FindBytesNoCase(inBytes, inLength, charset + 7, "=");
            if (equal == none)
                return false;
            const size_t close = FindBytesNoCase(inBytes, inLength, equal + 1, ">");
            if (close != none && close > equal + 1)
                outCharSet = CharSetFromName(inBytes + equal + 1, close - equal - 1);
        }
        if (outCharSet != VTC_UNKNOWN)
            return true;
    }
    at = FindBytesNoCase(inBytes, inLength, 0, "<?xml");
    if (at == none)
        return false;
    const size_t encoding = FindBytesNoCase(inBytes, inLength, at + 5, "encoding");
    if (encoding == none)
        return false;
    const size_t equal = FindBytesNoCase(inBytes, inLength, encoding + 8, "=");
    if (equal == none)
        return false;
    size_t p = equal + 1;
    // Skips the opening quote, so that in encoding="iso-8859-1"?> the name begins at the "i" and
    // the loop below ends it at the closing quote.
    while (p < inLength && (inBytes[p] == ' ' || inBytes[p] == '"' || inBytes[p] == '\''))
        ++p;
    size_t end = p;
    while (end < inLength && inBytes[end] != '"' && inBytes[end] != '\'' && inBytes[end] != ' ' &&
           inBytes[end] != '?' && inBytes[end] != '>')
        ++end;
    if (end > p)
        outCharSet = CharSetFromName(inBytes + p, end - p);
    return outCharSet != VTC_UNKNOWN;
}

}   // namespace

// Looks only at what the text declares, not at a byte order mark; CallV8ZTagsParser tests the mark
// itself when this finds nothing.
bool V8ZTagsParser::GuessFileCharset(const char* inBytes, size_t inLength, CharSet& outCharSet)
{
    return ExtractCharset(inBytes, inLength, outCharSet);
}

bool V8ZTagsParser::GuessCharsetFromContent(const char* inBytes, size_t inLength, CharSet& outCharSet)
{
    // Here a byte order mark comes before any declaration in the text.
    if (VTextConverters::ParseBOM(inBytes, VSize(inLength), outCharSet) > 0)
        return true;
    return ExtractCharset(inBytes, inLength, outCharSet);
}

}   // namespace ovak
