// The syntax private commands (see V8ZSyntaxCommands.h). Lines are cut with
// the language definition of the running code's root, without a database:
// the object-syntax choice is the command's parameter.
#include "language/parser/V8ZSyntaxCommands.h"

#include "interpreter/VDBLanguageContext_interpreted.h"
#include "interpreter/VDBLanguageRoot.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/parser/V8ZObjectSyntaxTransform.h"
#include "language/parser/V8ZParser.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

namespace {

// Three commands each take a text from parameter 1, run it through objects made for that call and
// return a text or a boolean. do_TokeniseLine stops at the line tokenizer and names the tokens
// through this table, while do_ParseString and do_TransformString share sc_Parse and use its tree.
// That tree belongs to the parser, so both commands finish with it before they call Release. The
// table is indexed by the token kind, so entries must keep their positions.
constexpr const char* kKindNames[] = {
    "operation", "fonction", "constante", "xcritere", "pareng", "parend", "virgule", "assigne", "plusrien",
    "variab", "ordre", "xproc", "spec1", "parametre", "tantque", "fintant", "si", "sinon", "finsi", "caseof",
    "deuxpoint", "endcase", "extern8z", "comment", "leftbracket", "rightbracket", "localvar", "errchar",
    "pointeur", "pour", "finpour", "repeter", "jusqua", "leftstring", "rightstring", "globglobvar", "xconstant",
    "beginSQL", "endSQL", "codeSQL", "unused", "tokenMember", "tokenVariable", "tokenLeftSubscript",
    "tokenRightSubscript", "", "tokenForEach", "tokenEndForEach", "", "tokenUse", "tokenEndUse", "",
    "lastTokenConst",
};

VLegacyLanguage* sc_Language(runtime8zLink* inLink)
{
    VDBLanguageContext* context = inLink != nullptr && inLink->fBlock != nullptr ? inLink->fBlock->GetLanguageContext()
                                                                                 : nullptr;
    VDBLanguageContext_interpreted* interpreted = VDBLanguageContext_interpreted::From(context);
    // Every link of the chain may be absent, such as the block, an interpreted context or its
    // root; the shared default language then serves instead.
    if (interpreted != nullptr && interpreted->GetRoot() != nullptr && interpreted->GetRoot()->GetLanguage() != nullptr)
        return interpreted->GetRoot()->GetLanguage();
    return &VLegacyLanguage::sInstance;
}

// Parses the text as one line with a parser marked for deletion; the
// parser (one reference for the caller) and the root, or null.
V8ZParser* sc_Parse(const VString& inText, V8ZParseTreeNode** outRoot)
{
    V8ZParser* parser = V8ZParser::CreateParser(nullptr, false);
    *outRoot = nullptr;
    if (parser == nullptr)
        return nullptr;
    // With the flag set, the single reference from CreateParser is enough: the caller's one
    // Release deletes parser and tree together.
    parser->SetDeleteOnRelease(true);
    *outRoot = parser->Parse(inText);
    return parser;
}

}  // namespace

VString tokenTypeName(unsigned char inKind)
{
    // Kinds beyond the end of the table would read past it, so they get an empty name.
    if (inKind >= sizeof kKindNames / sizeof kKindNames[0])
        return VString();
    return VString(kKindNames[inKind]);
}

void do_TokeniseLine(runtime8zLink* inLink)
{
    VString text;
    (void)GetStringParam(inLink, 1, text);
    bool objectSyntax = false;
    (void)GetBoolOptParam(inLink, 2, objectSyntax);
    CParser parser(true, nullptr, false, sc_Language(inLink),
                   objectSyntax ? CParser::kObjectSyntaxOn : CParser::kObjectSyntaxOff);
    (void)parser.Parse(nullptr, text, false, nullptr);
    calcrec** formula = parser.CreateFormula();
    VString names;
    short position = 0;
    const champoper* token = nullptr;
    // The first call fetches the first token and the one in the loop header each later one, with
    // position carrying the place between them. The closing plusrien ends the loop and is not
    // named.
    for (get2champWithComment(formula, &token, &position); token->kind != plusrien;
         get2champWithComment(formula, &token, &position)) {
        names.AppendString(tokenTypeName(token->kind));
        names.AppendCString(" ");
    }
    DisposeFormula(formula);
    returnString(inLink, names);
}

void do_ParseString(runtime8zLink* inLink)
{
    VString text;
    (void)GetStringParam(inLink, 1, text);
    V8ZParseTreeNode* root = nullptr;
    V8ZParser* parser = sc_Parse(text, &root);
    // A root alone does not prove a correct text, since the grammar can recover from an error and
    // still build a tree. The result is taken before Release, which deletes the configuration.
    const bool parsed = root != nullptr && parser->GetConfig() != nullptr && parser->GetConfig()->fErrors.empty();
    if (parser != nullptr)
        parser->Release();
    returnBool(inLink, parsed);
}

void do_TransformString(runtime8zLink* inLink)
{
    VString text;
    (void)GetStringParam(inLink, 1, text);
    V8ZParseTreeNode* root = nullptr;
    V8ZParser* parser = sc_Parse(text, &root);
    VString result;
    if (root != nullptr) {
        V8ZObjectSyntaxToCommandsTransform transform(parser, 1);
        (void)transform(&root);
        // The count of 1 selects line mode and leaves out the newline after the text. When the
        // parse failed, this block is skipped and result stays empty.
        parser->ToString(root, result, 1);
    }
    if (parser != nullptr)
        parser->Release();
    returnString(inLink, result);
}

}  // namespace ovak
