// Help about the code at a position: the tip of the word under the mouse
// (a command's prototype and description, a project method's prototype,
// description or leading comment), the call help line with the current
// parameter in bold, the prototype of a project method derived from its
// declarations (cached), and whether go to definition applies.
#include <cstdio>
#include <cstring>

#include "database/V8ZDatabase.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "language/definition/VLanguageNames.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tips/VCompletionTips.h"
#include "language/tokens/V8ZTokens.h"
#include "language/tokenizer/VTokensToText.h"
#include "methods/VDatabaseMethods.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VMethodInfo.h"

namespace ovak {

using namespace syntax_detail;

namespace {

// When fFirstOnly is set, the arguments after the first are not names being declared, so
// _BuildMethodProto must not take a parameter found there as a declared one.
struct Declaration {
    int16_t fCommand;
    bool fFirstOnly;
    const char* fKindKey;
};
// The declaration commands: whether only their first argument is declared,
// and the key of the kind name shown in prototypes.
constexpr Declaration kDeclarations[] = {
    {218, true, "typkind_arrayString"},  {219, true, "typkind_arrayReal"},    {220, true, "typkind_arrayInteger"},
    {221, true, "typkind_arrayLongint"}, {222, true, "typkind_arrayText"},    {223, true, "typkind_arrayBoolean"},
    {224, true, "typkind_arrayDate"},    {279, true, "typkind_arrayPicture"}, {280, true, "typkind_arrayPointer"},
    {282, false, "typkind_int"},         {283, false, "typkind_longint"},     {284, false, "typkind_text"},
    {285, false, "typkind_real"},        {286, false, "typkind_picture"},     {293, true, "typkind_text"},
    {301, false, "typkind_pointer"},     {305, false, "typkind_bool"},        {306, false, "typkind_hour"},
    {307, false, "typkind_date"},        {352, false, "typkind_picture"},     {604, false, "typkind_blob"},
    {1216, false, "typkind_object"},     {1221, true, "typkind_arrayObject"}, {1222, true, "typkind_arrayBlob"},
    {1223, true, "typkind_arrayTime"},   {1488, false, "typkind_collection"}, {1683, false, "typkind_variant"},
};

// Returns null for a command that declares nothing; IsDeclaration and GetDeclarationKindName both
// rest on that.
const Declaration* FindDeclaration(int32_t inCommand)
{
    for (const Declaration& d : kDeclarations)
        if (d.fCommand == inCommand)
            return &d;
    return nullptr;
}

// The key of the kind name of a value type of the language.
const char* VariableKindKey(int32_t inType)
{
    // Several value types share one displayed name. A type without a case gives null, and
    // GetVariableKindName then returns an empty text.
    switch (inType) {
        case 0:
        case 2:
        case 24:
        case 33:
            return "typkind_text";
        case 1:
        case 27:
        case 28:
            return "typkind_real";
        case 3:
        case 10:
            return "typkind_picture";
        case 4:
            return "typkind_date";
        case 6:
            return "typkind_bool";
        case 8:
            return "typkind_int";
        case 9:
            return "typkind_longint";
        case 11:
            return "typkind_hour";
        case 12:
            return "typkind_variant";
        case 14:
        case 29:
            return "typkind_arrayReal";
        case 15:
            return "typkind_arrayInteger";
        case 16:
            return "typkind_arrayLongint";
        case 17:
            return "typkind_arrayDate";
        case 18:
            return "typkind_arrayString";
        case 19:
            return "typkind_arrayPicture";
        case 20:
        case 41:
            return "typkind_arrayPointer";
        case 22:
            return "typkind_arrayBoolean";
        case 23:
        case 40:
            return "typkind_pointer";
        case 30:
            return "typkind_blob";
        case 31:
            return "typkind_arrayBlob";
        case 32:
            return "typkind_arrayTime";
        case 34:
            return "typkind_arrayText";
        case 38:
            return "typkind_object";
        case 39:
            return "typkind_arrayObject";
        case 42:
            return "typkind_collection";
        default:
            return nullptr;
    }
}

VString Concat(const char* inPrefix, const VString& inName)
{
    VString text(inPrefix);
    text.AppendString(inName);
    return text;
}

// A localized text that the localization really has (no placeholder).
bool LocalizedKey(const VString& inKey, VString& outText)
{
    Localize8ZString(inKey, outText);
    // A text beginning with ":xliff:" stands for a key that was not found. It is cleared, so
    // callers can rely on false going together with an empty text.
    if (outText.BeginsWith(VString(":xliff:"), true))
        outText.Clear();
    return !outText.IsEmpty();
}

// The caller receives a reference it must release, which is why the callers wrap the result in
// AdoptRef at once. Null stands for every failure; the error number is not passed on.
V8ZTokens* RetainMethodTokens(V8ZDatabase* inDatabase, int32_t inID)
{
    IDatabaseMethods* methods = inDatabase != nullptr ? GetDatabaseMethods(inDatabase) : nullptr;
    if (methods == nullptr)
        return nullptr;
    int16_t error = 0;
    return methods->RetainTokensByID(inID, &error);
}

// Collects the comment at the head of a method, its pieces separated by carriage returns. The
// first token that is not a comment ends the reading, so comments further down or behind a
// statement are not included. A method that starts with code gives an empty text.
void ReadComment(V8ZDatabase* inDatabase, int32_t inID, VString& outText, int32_t inMaximum)
{
    outText.Clear();
    VRefPtr<V8ZTokens> tokens = AdoptRef(RetainMethodTokens(inDatabase, inID));
    if (!tokens)
        return;
    int32_t taken = 0;
    // Token lines are counted from 1, unlike the lines of the document.
    for (int32_t l = 1; l <= tokens->GetCount(); ++l) {
        const std::vector<champoper> line = LineTokens(tokens->GetLine(l));
        if (line.empty())
            continue;   // empty lines are passed over
        for (const champoper& token : line) {
            if (token.kind != comment)
                return;
            // The marks that open and close a block comment carry no text of interest and are not
            // counted towards the maximum.
            if (token.subKind == kCommentBlockOpen || token.subKind == kCommentBlockClose)
                continue;
            if (taken > inMaximum)
                return;
            VString text;
            TokenStringToVString(token.payload + 2, text);
            if (taken > 0)
                outText.AppendUniChar(u'\r');
            outText.AppendString(text);
            ++taken;
        }
    }
}

}   // namespace

// outFirstArgumentOnly is written in either case, and is false for a command that is not a
// declaration.
bool VLegacyLanguageSyntax::IsDeclaration(int32_t inCommand, bool& outFirstArgumentOnly)
{
    const Declaration* d = FindDeclaration(inCommand);
    outFirstArgumentOnly = d != nullptr && d->fFirstOnly;
    return d != nullptr;
}

void VLegacyLanguageSyntax::GetDeclarationKindName(int32_t inCommand, VString& outText)
{
    outText.Clear();
    if (const Declaration* d = FindDeclaration(inCommand))
        (void)LocalizedKey(VString(d->fKindKey), outText);
}

void VLegacyLanguageSyntax::GetVariableKindName(int32_t inValueType, VString& outText)
{
    outText.Clear();
    if (const char* key = VariableKindKey(inValueType))
        (void)LocalizedKey(VString(key), outText);
}

// Derives the prototype from the declaration lines alone. Slot n of declared holds the command
// that declared parameter n, 0 meaning undeclared, and slot 0 stands for the result. If a
// parameter is declared twice, the later line wins.
void VLegacyLanguageSyntax::_BuildMethodProto(V8ZTokens* inTokens, const VString& inName, VString& outProto)
{
    int16_t declared[256] = {};
    int32_t highest = 0;
    bool withParameters = false;
    for (int32_t l = 1; l <= inTokens->GetCount(); ++l) {
        const std::vector<champoper> line = LineTokens(inTokens->GetLine(l));
        bool firstOnly = false;
        if (line.empty() || line[0].kind != fonction)
            continue;
        const int16_t command = TokenShort(line[0], 0);
        if (!IsDeclaration(command, firstOnly))
            continue;
        // Token 0 is the command, and arguments are looked for from token 2 on. With firstOnly the
        // loop stops after that one token, whatever its kind.
        for (size_t i = 2; i < line.size(); ++i) {
            if (line[i].kind == parametre) {
                const int16_t n = TokenShort(line[i], 0);
                if (n >= 0 && n <= 255) {
                    declared[n] = command;
                    highest = std::max(highest, int32_t(n));
                    // Parameter 0 alone does not set this, so a method that only declares a result
                    // is shown without brackets.
                    withParameters = withParameters || n > 0;
                }
            }
            if (firstOnly)
                break;
        }
    }
    outProto = inName;
    VString kind;
    if (withParameters) {
        outProto.AppendCString(" (");
        // Gaps stay visible, which keeps each kind at its parameter's position. With parameter 1
        // declared by 284, parameter 3 by 283 and parameter 0 by 305, the output is the name, "
        // (", the text kind, "; ; ", the longint kind, ")", " -> " and the bool kind.
        for (int32_t n = 1; n <= highest; ++n) {
            if (n > 1)
                outProto.AppendCString("; ");
            if (declared[n] != 0) {
                GetDeclarationKindName(declared[n], kind);
                outProto.AppendString(kind);
            }
        }
        outProto.AppendCString(")");
    }
    if (declared[0] != 0) {
        GetDeclarationKindName(declared[0], kind);
        outProto.AppendCString(" -> ");
        outProto.AppendString(kind);
    }
}

void VLegacyLanguageSyntax::GetMethodProto(V8ZDatabase* inDatabase, const VString& inName, VString& outProto)
{
    // The cache is looked at before the database and is keyed by the method name alone, so a hit
    // is answered even when inDatabase is null. An entry must be removed when the declarations of
    // its method change, or the old prototype keeps being shown.
    auto cached = fPrototypeCache.find(inName);
    if (cached != fPrototypeCache.end()) {
        outProto = cached->second;
        return;
    }
    outProto.Clear();
    if (inDatabase == nullptr)
        return;
    VRefPtr<VMethodInfo> info = AdoptRef(inDatabase->RetainRunnableMethodInfo(inName));
    if (!info)
        return;
    VString localized;
    // A localized prototype takes precedence over one derived from the code; the tokens are read
    // only if it is lacking or empty.
    if (inDatabase->LocalizeStringWithKey(Concat("method_proto_", inName), localized))
        outProto = localized;
    if (outProto.IsEmpty()) {
        VRefPtr<V8ZTokens> tokens = AdoptRef(RetainMethodTokens(inDatabase, info->GetID()));
        if (!tokens)
            return;   // nothing cached: a later request tries again
        _BuildMethodProto(tokens.Get(), inName, outProto);
    }
    if (!outProto.IsEmpty())
        fPrototypeCache[inName] = outProto;
}

void VLegacyLanguageSyntax::ReadMethodComment(VCodeDescriptor* inCode, VString& outText, int32_t inMaximum)
{
    outText.Clear();
    if (inCode != nullptr)
        ReadComment(inCode->GetDatabase(), inCode->GetMethodID(), outText, inMaximum);
}

// Looks for help in a fixed order: a value from the debugger, then the texts of a project method,
// then those of a command. Other tokens give an empty text. SQL lines are left out before any
// parsing, and outKind stays 0 on every path.
void VLegacyLanguageSyntax::GetTip(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn, VString& outText,
                                   int32_t& outKind)
{
    outText.Clear();
    outKind = 0;
    if (inDocument == nullptr || inDocument->GetLineKind(inLine) == kLineSQL)
        return;
    VLegacyLanguageSyntaxParams* params = _Params(inDocument);
    V8ZDatabase* database = params != nullptr ? params->GetDatabase() : nullptr;
    VString text;
    inDocument->GetLineText(inLine, text);
    CParser& parser = fParsers.Language(database);
    (void)Parse(parser, params != nullptr ? params->GetTable() : nullptr, WithoutContinuation(text));
    const CToken* token = parser.GetTokenByID(parser.GetTokenByPos(inColumn, true));
    if (token == nullptr)
        return;
    // Code shown by the debugger: the value of the selection under the
    // point, or of the token, in the stopped frame.
    if (IDebugValueTips* tips = params != nullptr ? params->GetDebugWindowDelegate() : nullptr) {
        VString expression;
        // A selection under the point wins over the single token, so a whole expression can be
        // evaluated. The token's bounds are compared with the line's length before its text is cut
        // out, because the parsed text is not the raw line but the result of WithoutContinuation.
        if (!inDocument->IsSelectionEmpty() && inDocument->IsInSelection(inLine, inColumn, false))
            inDocument->GetSelectedText(expression);
        else if (token->fStart >= 0 && token->fTrimmedEnd > token->fStart && token->fTrimmedEnd <= text.GetLength())
            expression = VString(text.GetCPointer() + token->fStart, token->fTrimmedEnd - token->fStart);
        if (!expression.IsEmpty() && tips->GetTipForSelectedText(expression, outText))
            return;
        // A failed request may have left something in outText, and the branches below test it for
        // being empty.
        outText.Clear();
    }
    if (token->fToken.kind == xproc) {
        const VString name = TokenName(token->fToken);
        VRefPtr<VMethodInfo> info = AdoptRef(database != nullptr ? database->RetainRunnableMethodInfo(name) : nullptr);
        if (!info)
            return;
        VString description;
        // The description is added only below a prototype that is not empty. If the localization
        // gives no prototype, the comment at the head of the method is shown instead.
        if (database->LocalizeStringWithKey(Concat("method_proto_", name), outText) && !outText.IsEmpty() &&
            database->LocalizeStringWithKey(Concat("method_desc_", name), description) && !description.IsEmpty()) {
            outText.AppendUniChar(u'\r');
            outText.AppendString(description);
        }
        if (outText.IsEmpty())
            ReadComment(database, info->GetID(), outText, 10);
        return;
    }
    if (token->fToken.kind == fonction) {
        const int16_t command = TokenShort(token->fToken, 0);
        CTipsParser::GetCommandProto(VLegacyLanguage::GetCurrent(), command, &outText, false);
        VString description;
        // The key is the word and the command number run together, "desc284" for command 284.
        // Without such a text the tip is the prototype alone.
        VString key("desc");
        key.AppendLong(command);
        if (LocalizedKey(key, description)) {
            outText.AppendUniChar(u'\r');
            outText.AppendString(description);
        }
    }
}

// Builds the call help line as HTML. It finds the call around the caret by walking back over the
// tokens, counts the separators to learn which parameter is being typed, then marks that parameter
// and the name in the prototype. outHTML stays empty when there is no call or no prototype.
void VLegacyLanguageSyntax::GetComment(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn,
                                       VString& outHTML)
{
    outHTML.Clear();
    if (inDocument == nullptr)
        return;
    // The caret has left the place where a partner was put in, so a later backspace must delete
    // one character only.
    if (fClosingPending && (fPendingColumn != inColumn || fPendingLine != uint32_t(inLine)))
        fClosingPending = false;
    VLegacyLanguageSyntaxParams* params = _Params(inDocument);
    V8ZDatabase* database = params != nullptr ? params->GetDatabase() : nullptr;

    // The statement up to the caret's line, the column shifted with it.
    int32_t first = inLine;
    while (first > 0 && inDocument->IsContinuationLine(first))
        --first;
    VString statement, text;
    int32_t column = inColumn;
    for (int32_t l = first; l <= inLine; ++l) {
        inDocument->GetLineText(l, text);
        if (l < inLine) {
            text = WithoutContinuation(text);
            // The caret's column has to count from the start of the joined statement: if the line
            // above contributes 20 characters, column 5 becomes 25. The length is added after the
            // continuation is taken off, to match what is appended.
            column += int32_t(text.GetLength());
        }
        statement.AppendString(text);
    }
    CParser& parser = fParsers.Language(database);
    (void)Parse(parser, nullptr, statement);
    const int from = parser.GetTokenByPos(column, false);
    if (from < 0)
        return;
    int depth = 0, semicolons = 0, call = -1;
    // Walking back, depth becomes 1 at an opening bracket not closed before the caret, and the
    // name in front of it is the call. In "f(a;g(b;c);" with the caret at the end, the bracket
    // pair of g brings depth to -1 and back to 0, so its separator is ignored and g is passed
    // over. Two separators remain for f: the third parameter. A caret on the name itself is
    // accepted at once.
    for (int i = from; i >= 0; --i) {
        const uint8_t kind = parser.GetTokenByID(i)->fToken.kind;
        if ((kind == fonction || kind == xproc) && (i == from || depth == 1)) {
            call = i;
            break;
        }
        if (kind == pareng)
            ++depth;
        else if (kind == parend)
            --depth;
        else if (kind == virgule && depth == 0)
            ++semicolons;
    }
    if (call < 0)
        return;
    const CToken* callToken = parser.GetTokenByID(call);
    VString proto;
    if (callToken->fToken.kind == fonction)
        CTipsParser::GetCommandProto(VLegacyLanguage::GetCurrent(), TokenShort(callToken->fToken, 0), &proto, false);
    else
        GetMethodProto(database, TokenName(callToken->fToken), proto);
    if (proto.IsEmpty())
        return;
    // Angle brackets are replaced by placeholders until the tags are in. Writing the entities now
    // would bring semicolons into the prototype, and the search below would count them as
    // parameter separators.
    proto.ExchangeAll(VString("<"), VString("_lt_"), true);
    proto.ExchangeAll(VString(">"), VString("_gt_"), true);

    // Optional leading parameters not given count as passed.
    const CToken* firstArgument = parser.GetTokenByID(call + 2);
    // With a prototype "X ( {aTable ;} a ; b )" and a first argument that is not a table, the
    // count goes from 0 to 1, so that a is marked and not the table that was left out. The star
    // below is treated the same way.
    if (proto.Find(VString("( {aTable ;}"), 1, true) > 0) {
        const bool table = firstArgument != nullptr && firstArgument->fToken.kind == xcritere &&
                           TokenShort(firstArgument->fToken, 0) == 0;
        if (!table)
            ++semicolons;
    }
    if (proto.Find(VString("( {* ;}"), 1, true) > 0) {
        const bool star = firstArgument != nullptr && firstArgument->fToken.kind == operation &&
                          firstArgument->fToken.payload[0] == 3;
        if (!star)
            ++semicolons;
    }

    const bool onName = call == from;
    // While the caret is on the name no parameter is being typed, and only the name is styled.
    if (!onName) {
        const VIndex n = proto.GetLength();
        VIndex spanStart = -1, spanEnd = -1;
        int counted = 0;
        for (VIndex i = 0; i < n; ++i) {
            const UniChar c = proto[i];
            // Parameter 0 begins after the bracket, parameter k after the k-th semicolon, and it
            // ends at the next semicolon or closing bracket. In "f ( a ; b )" with one separator
            // typed, the span is 7 to 10 and is trimmed to 8 to 9, just the b. With more
            // separators than parameters no start is found and nothing is marked.
            if (c == u'(' && spanStart < 0 && semicolons == 0) {
                spanStart = i + 1;
            } else if (c == u';') {
                if (spanStart >= 0) {
                    spanEnd = i;
                    break;
                }
                if (++counted == semicolons)
                    spanStart = i + 1;
            } else if (c == u')' && spanStart >= 0) {
                spanEnd = i;
                break;
            } else if (c == u'-' && i + 1 < n && proto[i + 1] == u'_' && spanStart < 0) {
                // "->" became "-_gt_": skipped before any parameter starts.
            }
        }
        if (spanStart >= 0) {
            if (spanEnd < 0)
                spanEnd = n;
            // The braces of optional parameters and the blanks around them stay outside the bold
            // part.
            auto trimmable = [](UniChar c) { return c == u' ' || c == u'{' || c == u'}'; };
            while (spanStart < spanEnd && trimmable(proto[spanStart]))
                ++spanStart;
            while (spanEnd > spanStart && trimmable(proto[spanEnd - 1]))
                --spanEnd;
            if (spanEnd > spanStart) {
                // The closing tag goes in first, because inserting the opening one would shift the
                // end position. The + 1 turns an index into the position from 1 that Insert
                // expects.
                proto.Insert(VString("</SPAN>"), spanEnd + 1);
                proto.Insert(VString("<SPAN STYLE=\"font-weight: bold\">"), spanStart + 1);
            }
        }
    }

    // The name in the style of its token.
    const int8_t style = int8_t(CTokens2Text::Oper2Style(database, callToken->fToken, nullptr, nullptr));
    bool bold, italic, underline;
    uint8_t red, green, blue;
    GetStyle(style, bold, italic, underline, red, green, blue);
    // The name ends at the first "(" or "{", whichever comes first, else at the arrow of a result,
    // else at the end of the text. The bold tags inserted above contain none of these marks, so
    // they cannot be taken for the end of the name.
    VIndex nameEnd = proto.FindUniChar(u'(');
    const VIndex brace = proto.FindUniChar(u'{');
    if (brace > 0 && (nameEnd <= 0 || brace < nameEnd))
        nameEnd = brace;
    if (nameEnd <= 0)
        nameEnd = proto.Find(VString("-_gt_"), 1, true);
    if (nameEnd <= 0)
        nameEnd = proto.GetLength() + 1;
    VString closing("</SPAN>");
    // One closing tag for the colour, present in any case, and one for each face that is set; this
    // must match the number of opening tags assembled below.
    for (bool face : {bold, italic, underline})
        if (face)
            closing.AppendCString("</SPAN>");
    // Inserted before the opening tags for the same reason as with the parameter: nameEnd would no
    // longer fit afterwards.
    proto.Insert(closing, nameEnd);
    VString opening;
    if (bold)
        opening.Insert(VString("<SPAN STYLE=\"font-weight: bold\">"), 1);
    if (italic)
        opening.Insert(VString("<SPAN STYLE=\"font-style: italic\">"), 1);
    if (underline)
        opening.Insert(VString("<SPAN STYLE=\"text-decoration: underline\">"), 1);
    // "#", six hexadecimal digits and the terminating zero fill the eight bytes exactly. Red 255,
    // green 0 and blue 128 give "#FF0080".
    char hex[8];
    std::snprintf(hex, sizeof(hex), "#%02X%02X%02X", red, green, blue);
    VString color("<SPAN STYLE=\"color:");
    color.AppendCString(hex);
    color.AppendCString("\">");
    opening.Insert(color, 1);
    proto.Insert(opening, 1);
    // Only now do the placeholders become entities; the real tags are in place and are not
    // touched.
    proto.ExchangeAll(VString("_lt_"), VString("&lt;"), true);
    proto.ExchangeAll(VString("_gt_"), VString("&gt;"), true);
    outHTML = proto;
}

// Shows the prototype for commands only. Without a selection the token at the caret counts; with
// one, the selected text is parsed alone and has to begin with a command.
void VLegacyLanguageSyntax::CallHelp(ICodeEditorDocument* inDocument)
{
    if (inDocument == nullptr)
        return;
    VLegacyLanguageSyntaxParams* params = _Params(inDocument);
    V8ZDatabase* database = params != nullptr ? params->GetDatabase() : nullptr;
    CParser& parser = fParsers.Language(database);
    const CToken* token = nullptr;
    if (inDocument->IsSelectionEmpty()) {
        VString text;
        const int32_t line = inDocument->SelectionLineToLine(inDocument->GetCaretLine());
        inDocument->GetLineText(line, text);
        (void)Parse(parser, params != nullptr ? params->GetTable() : nullptr, text);
        // GetCaretColumn is one less than the column the parser is asked for, in line with
        // BeforeBackspace, where it is the index of the character before the caret.
        token = parser.GetTokenByID(parser.GetTokenByPos(inDocument->GetCaretColumn() + 1, true));
    } else {
        VString selected;
        inDocument->GetSelectedText(selected);
        (void)Parse(parser, params != nullptr ? params->GetTable() : nullptr, selected);
        token = parser.GetTokenByID(0);
        if (token != nullptr && token->fToken.kind != fonction)
            return;
    }
    if (token == nullptr || token->fToken.kind != fonction)
        return;
    VString proto;
    CTipsParser::GetCommandProto(VLegacyLanguage::GetCurrent(), TokenShort(token->fToken, 0), &proto, false);
    inDocument->DisplayPrototype(proto);
}

// Returns the tokens that identify what stands at a position, with their range in the line:
// normally one, or three for a table, a separator and a text constant. On true outTokens is never
// empty, which CanGotoDefinition relies on when it takes the first one.
bool VLegacyLanguageSyntax::_GetFirstTokens(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn,
                                            int32_t& outStart, int32_t& outEnd, std::vector<champoper>& outTokens)
{
    outTokens.clear();
    VLegacyLanguageSyntaxParams* params = _Params(inDocument);
    V8ZDatabase* database = params != nullptr ? params->GetDatabase() : nullptr;
    VDB8ZTableProxy* table = params != nullptr ? params->GetTable() : nullptr;
    VString text;
    inDocument->GetLineText(inLine, text);
    CParser& parser = fParsers.Language(database);
    (void)Parse(parser, table, text);
    const int index = parser.GetTokenByPos(inColumn, true);
    const CToken* token = parser.GetTokenByID(index);
    if (token == nullptr)
        return false;
    outStart = token->fStart;
    outEnd = token->fEnd;
    // Near the start of a line these indexes fall below 0, so both results are checked for null
    // before use.
    const CToken* semicolon = parser.GetTokenByID(index - 1);
    const CToken* tableToken = parser.GetTokenByID(index - 2);
    if (token->fToken.kind == constante && token->fToken.payload[0] == kConstText && semicolon != nullptr &&
        semicolon->fToken.kind == virgule && tableToken != nullptr && tableToken->fToken.kind == xcritere &&
        TokenShort(tableToken->fToken, 0) == 0) {
        // The range is widened to the left to begin at the table, while its end stays that of the
        // constant: for [T];"x" with the position on "x", it covers all three tokens. The tokens
        // are copied, so they outlast the next Parse.
        outStart = tableToken->fStart;
        outTokens = {tableToken->fToken, semicolon->fToken, token->fToken};
        return true;
    }
    if (token->fToken.kind == comment) {
        // A comment is one token for the parser. The word at the position is therefore cut out and
        // parsed on its own as code, so a name mentioned in a comment can be followed. At most
        // three tokens are kept, and the range is that of the word.
        int32_t start = 0, length = 0;
        (void)DetermineMorphemeBoundary(inDocument, inLine, inColumn, start, length, false);
        outStart = start;
        outEnd = start + length;
        (void)Parse(parser, table, VString(text.GetCPointer() + start, length));
        for (int i = 0; i < 3 && i < parser.CountTokens(); ++i)
            outTokens.push_back(parser.GetTokenByID(i)->fToken);
        return !outTokens.empty();
    }
    outTokens = {token->fToken};
    return true;
}

bool VLegacyLanguageSyntax::CanGotoDefinition(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn,
                                              int32_t& outStart, int32_t& outEnd)
{
    std::vector<champoper> tokens;
    if (inDocument == nullptr || !_GetFirstTokens(inDocument, inLine, inColumn, outStart, outEnd, tokens))
        return false;
    // The first token decides, except for the table and name pattern tested next, which must match
    // in all three places.
    const champoper& first = tokens[0];
    if (tokens.size() == 3 && first.kind == xcritere && TokenShort(first, 0) == 0 && tokens[1].kind == virgule &&
        tokens[2].kind == constante && tokens[2].subKind == 0 && tokens[2].payload[0] == kConstText)
        return true;
    switch (first.kind) {
        case fonction:
        case xproc:
        case xcritere:
        case variab:
        case parametre:
        case comment:
        case localvar:
        case globglobvar:
            return true;
        case constante:
            // Of the constants only texts qualify, as they may hold a name; numbers and other
            // constants do not.
            return first.subKind == 0 && first.payload[0] == kConstText;
        case tokenMember: {
            VLegacyLanguageSyntaxParams* params = _Params(inDocument);
            V8ZDatabase* database = params != nullptr ? params->GetDatabase() : nullptr;
            // A member qualifies only if a table of the database bears its name, so without a
            // database the answer is no.
            return database != nullptr && GetLanguageNames().FindTableNo(*database, TokenName(first), false) != 0;
        }
        default:
            return false;
    }
}

}   // namespace ovak
