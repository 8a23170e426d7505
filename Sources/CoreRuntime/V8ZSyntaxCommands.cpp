// The syntax private commands (see V8ZSyntaxCommands.h). Lines are cut with
// the language definition of the running code's root, without a database:
// the object-syntax choice is the command's parameter. The method checks
// read the current database's methods through its method source and write
// their logs into the logs folder of the application's database.
#include "Sources/CoreRuntime/detail/V8ZSyntaxCommands.h"

#include <cstring>
#include <string>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseParameters.h"
#include "database/VDB8ZTableProxy.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/parser/V8ZObjectSyntaxTransform.h"
#include "language/parser/V8ZParser.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/VDatabaseMethods.h"
#include "database/VMethodList.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "values/CellBytes.h"
#include "values/ChampVar.h"
#include "values/DataSourcesFromCalc8Z.h"
#include "language/formulas/FormulaTokenize.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace {

// The position in this table is the numeric token kind: 0 is "operation", 9 is "variab", 52 is
// "lastTokenConst". The empty strings at 45, 48 and 51 hold the place of kinds without a name;
// removing one would shift every name after it.
constexpr const char* kKindNames[] = {
    "operation", "fonction", "constante", "xcritere", "pareng", "parend", "virgule", "assigne", "plusrien",
    "variab", "ordre", "xproc", "spec1", "parametre", "tantque", "fintant", "si", "sinon", "finsi", "caseof",
    "deuxpoint", "endcase", "extern8z", "comment", "leftbracket", "rightbracket", "localvar", "errchar",
    "pointeur", "pour", "finpour", "repeter", "jusqua", "leftstring", "rightstring", "globglobvar", "xconstant",
    "beginSQL", "endSQL", "codeSQL", "unused", "tokenMember", "tokenVariable", "tokenLeftSubscript",
    "tokenRightSubscript", "", "tokenForEach", "tokenEndForEach", "", "tokenUse", "tokenEndUse", "",
    "lastTokenConst",
};

// Never null: when there is no interpreted context, no root or no language on the root, the shared
// built-in language is used, so callers need no test.
VLegacyLanguage* sc_Language(runtime8zLink* inLink)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    VDBLanguageContext_interpreted* interpreted = VDBLanguageContext_interpreted::From(context);
    if (interpreted != nullptr && interpreted->GetRoot() != nullptr && interpreted->GetRoot()->GetLanguage() != nullptr)
        return interpreted->GetRoot()->GetLanguage();
    return &VLegacyLanguage::sInstance;
}

// Parses the text as one line for the current database with a parser
// marked for deletion; the parser (one reference for the caller) and the
// root, or null.
V8ZParser* sc_Parse(const VString& inText, V8ZParseTreeNode** outRoot)
{
    V8ZParser* parser = V8ZParser::CreateParser(db_GetHostDatabase(), false);
    *outRoot = nullptr;
    if (parser == nullptr)
        return nullptr;
    // The mark makes the caller's Release destroy the parser. Everything taken from it, the tree
    // and the configuration with its errors, must therefore be used before that call.
    parser->SetDeleteOnRelease(true);
    *outRoot = parser->Parse(inText);
    return parser;
}


// The kind names of the tokens of one line, each followed by one space.
void sc_AppendKindNames(calcrec** inLine, VString& ioNames)
{
    if (inLine == nullptr)
        return;
    short position = 0;
    const champoper* token = nullptr;
    // The token plusrien ends a line and is not named itself. The same call starts and advances
    // the loop, moving position along, and this variant also delivers comments. Kinds 9, 7 and 2
    // give "variab assigne constante ", trailing space included.
    for (get2champWithComment(inLine, &token, &position); token->kind != plusrien;
         get2champWithComment(inLine, &token, &position)) {
        ioNames.AppendString(tokenTypeName(token->kind));
        ioNames.AppendCString(" ");
    }
}

// The tokens of a method of the database (retained), or null.
V8ZTokens* sc_RetainTokens(V8ZDatabase* inDatabase, int32_t inID)
{
    // Ids of 0 or below, which the name lookups give for an unknown method, are answered with null
    // before the method source is asked. The error code is dropped, so callers see a failed load
    // and a method without tokens as the same null. A non-null result must be released.
    IDatabaseMethods* methods = GetDatabaseMethods(inDatabase);
    if (methods == nullptr || inID <= 0)
        return nullptr;
    int16_t error = 0;
    return methods->RetainTokensByID(inID, &error);
}

VMethodList* sc_MethodList(V8ZDatabase* inDatabase)
{
    IDatabaseMethods* methods = GetDatabaseMethods(inDatabase);
    return methods != nullptr ? methods->GetMethodList() : nullptr;
}

// A new parser for the database, marked for deletion on its last release.
V8ZParser* sc_NewParser(V8ZDatabase* inDatabase)
{
    V8ZParser* parser = V8ZParser::CreateParser(inDatabase, false);
    if (parser != nullptr)
        parser->SetDeleteOnRelease(true);
    return parser;
}

void sc_AppendLine(VString& ioLog, const VString& inName, uint32_t inLine)
{
    ioLog.AppendString(inName);
    ioLog.AppendCString(("_" + std::to_string(inLine) + "\n").c_str());
}

// Writes a log into the logs folder (created when missing): UTF-8 with a
// byte-order mark, replacing an older log of that name. A name part that
// holds a folder separator cannot leave the folder: separators become "_".
void sc_WriteLog(const VString& inFileName, const VString& inLog)
{
    // Method names come from the database and may hold a "/": "a/b" is written as "a_b". A zero
    // byte is replaced as well, since it would cut the name short at c_str().
    std::string name = inFileName.ToStdString();
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    // The folder is that of the application's database whichever database was checked, so logs on
    // components land there too.
    VFolder* folder = Retain8ZFolder(eFolder_Logs, true, Get8ZApplicationFolderDatabase());
    if (folder == nullptr)
        return;
    VFile file(*folder, VString(name.c_str()));
    folder->Release();
    // Failing to create the file or to write it is silent; the log is an extra and the command's
    // answer does not depend on it.
    if (file.Create(FCR_Overwrite) != VE_OK)
        return;
    std::string bytes = "\xEF\xBB\xBF" + inLog.ToStdString();
    (void)file.SetContent(bytes.data(), VSize(bytes.size()), true, FCR_Overwrite);
}

// The data source of the expression of parameter 1, bound in the calling
// process's language context (one reference for the caller), or null. The
// call's own frame is designated by 0: the interpreter gives no stack stamp.
VDataSource* sc_DataSourceFromParam(runtime8zLink* inLink)
{
    // Null stands for an unreadable parameter, a missing language context, a text that cannot be
    // tokenized or a source that could not be made. Callers do not tell these apart.
    VString text;
    if (!GetStringParam(inLink, 1, text))
        return nullptr;
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    if (context == nullptr)
        return nullptr;
    calcrec** formula = wTokenize(nullptr, text, db_GetHostDatabase(), false, false);
    if (formula == nullptr)
        return nullptr;
    VDataSource* source = CreateDataSourceFromCalcInContext(context, formula, true, 0, 260);
    // The formula belongs to this function and is disposed whether or not a source was made from
    // it.
    DisposeFormula(formula);
    return source;
}

}  // namespace

VString tokenTypeName(unsigned char inKind)
{
    // The kind is a full byte, but the table has 53 entries; a value from 53 up gives an empty
    // name instead of reading past the end.
    if (inKind >= sizeof kKindNames / sizeof kKindNames[0])
        return VString();
    return VString(kKindNames[inKind]);
}

void do_TokeniseLine(runtime8zLink* inLink)
{
    VString text;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, text))
        return;
    bool objectSyntax = false;
    // The second parameter is optional and object syntax stays off without it. One that is present
    // but unreadable ends the command without a result.
    if (GetBoolOptParam(inLink, 2, objectSyntax).Failed())
        return;
    CParser parser(true, nullptr, false, sc_Language(inLink),
                   objectSyntax ? CParser::kObjectSyntaxOn : CParser::kObjectSyntaxOff);
    (void)parser.Parse(nullptr, text, false, nullptr);
    calcrec** formula = parser.CreateFormula();
    VString names;
    sc_AppendKindNames(formula, names);
    DisposeFormula(formula);
    returnString(inLink, names);
}

// The answer is true only when there is a tree and the configuration lists no error, because a
// parse can give a tree and still record errors. It is computed before the Release, which destroys
// the tree and the errors.
void do_ParseString(runtime8zLink* inLink)
{
    VString text;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, text))
        return;
    V8ZParseTreeNode* root = nullptr;
    V8ZParser* parser = sc_Parse(text, &root);
    const bool parsed = root != nullptr && parser->GetConfig() != nullptr && parser->GetConfig()->fErrors.empty();
    if (parser != nullptr)
        parser->Release();
    returnBool(inLink, parsed);
}

void do_TransformString(runtime8zLink* inLink)
{
    VString text;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, text))
        return;
    V8ZParseTreeNode* root = nullptr;
    V8ZParser* parser = sc_Parse(text, &root);
    VString result;
    if (root != nullptr) {
        // The transform takes the address of the root because it may put another node in its
        // place; ToString must then use the updated root. The 1 is the line count, where
        // do_SyntaxTransformMethod passes the number of lines of the method.
        V8ZObjectSyntaxToCommandsTransform transform(parser->GetConfig(), 1);
        (void)transform(&root);
        parser->ToString(root, result, 1);
    }
    // The parser may exist without a root, when the parse failed; it is released in that case too
    // and the result stays empty.
    if (parser != nullptr)
        parser->Release();
    returnString(inLink, result);
}

void do_GetMethodTokens(runtime8zLink* inLink)
{
    VString name;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, name))
        return;
    V8ZDatabase* database = db_GetHostDatabase();
    VString names;
    if (database != nullptr) {
        // The database's own lookup comes first and the method list is asked only when it finds
        // nothing. do_GetPreprocessedMethod resolves names in the same way.
        int32_t id = database->GetMethodIDFromName(name);
        VMethodList* list = sc_MethodList(database);
        if (id <= 0 && list != nullptr)
            id = list->GetMethodIDFromName(name);
        if (V8ZTokens* tokens = sc_RetainTokens(database, id)) {
            // Lines are numbered from 1. Their names run on in one string without a mark between
            // lines, and an unknown method gives an empty string.
            for (int line = 1; line <= tokens->GetCount(); ++line)
                sc_AppendKindNames(tokens->GetLine(line), names);
            tokens->Release();
        }
    }
    returnString(inLink, names);
}

void do_DisableTokens(runtime8zLink*)
{
    // The application's database is preferred and the host database is used only without it. A
    // remote database is left alone, as is one whose parameter block cannot be had for editing.
    // The edit object holds the block until the end of the function.
    V8ZDatabase* database = gDatabase_application != nullptr ? gDatabase_application : db_GetHostDatabase();
    if (database == nullptr || database->IsRemote())
        return;
    StParamEdit edit(database);
    if (edit.GetBlock() != nullptr)
        (void)db_SetParamLong(*edit.GetBlock(), kParamOffset_StructureVersion, 25);
}

void do_DataSourceSetValue(runtime8zLink* inLink)
{
    VDataSource* source = sc_DataSourceFromParam(inLink);
    if (source == nullptr)
        return;
    champvar_template<256> value;
    // The cell is filled from the parameter and belongs to this function, so it is disposed after
    // SetValue whatever the outcome.
    GetParamCV(inLink, 2, value);
    const EDataSourceError error = source->SetValue(value, kDSOpt_Convert | kDSOpt_BoolsAsNumbers);
    DisposeCV(&value);
    if (error != kDS_OK) {
        // The report needs the kind of the source's value, so it comes before the source is
        // released. The true marks a failed write; do_DataSourceGetValue passes false for a failed
        // read.
        int16_t length = 0;
        (void)ReportDataSourceError(inLink->fBlock, error, source->GetValueKind(length), true, 0);
    }
    source->Release();
}

void do_DataSourceGetValue(runtime8zLink* inLink)
{
    VDataSource* source = sc_DataSourceFromParam(inLink);
    if (source == nullptr)
        return;
    champvar_template<256> value;
    // The cell starts as a zeroed, undefined value, so that a failed GetValue still leaves
    // something valid to copy into the result.
    std::memset(&value, 0, sizeof value);
    value.fKind = CV_Undefined;
    const EDataSourceError error = source->GetValue(value);
    if (error != kDS_OK) {
        int16_t length = 0;
        (void)ReportDataSourceError(inLink->fBlock, error, source->GetValueKind(length), false, 0);
    }
    // The cell is a shallow copy of what the source holds (a variable's own
    // value, an expression's kept result): the result gets a copy of its
    // own, and the source keeps its storage.
    if (inLink->fResult != nullptr)
        (void)DataSourceSetValue(inLink->fResult, &value, false, 4);
    // The source goes last because the cell may point into its storage. For the same reason the
    // cell is not disposed here, unlike in do_DataSourceSetValue, where it owns its content.
    source->Release();
}

void do_DataSourceGetStamp(runtime8zLink* inLink)
{
    VDataSource* source = sc_DataSourceFromParam(inLink);
    // A source is built for this one call and released again. If the expression gives none, the
    // stamp is 0.
    returnLong(inLink, source != nullptr ? int32_t(source->GetStamp()) : 0);
    if (source != nullptr)
        source->Release();
}

bool parse8ZMethod(int inMethodID, VString inName, V8ZDatabase* inDatabase, VString& ioLog)
{
    V8ZTokens* tokens = sc_RetainTokens(inDatabase, inMethodID);
    // A method without tokens is noted in the log but counts as passed, so the log can hold text
    // while the result is true.
    if (tokens == nullptr) {
        ioLog.AppendString(inName);
        ioLog.AppendCString(" is void!\n");
        return true;
    }
    bool result = true;
    // First pass: each line is parsed alone by a parser of its own, so nothing carries over from
    // one line to the next. A line without a tree is logged by number. Recorded errors are not
    // looked at here, which makes this check looser than that of do_SyntaxParseMethod.
    for (int line = 1; line <= tokens->GetCount(); ++line) {
        V8ZParser* parser = sc_NewParser(inDatabase);
        if (parser == nullptr)
            continue;
        if (parser->Parse(tokens->GetLine(line)) == nullptr) {
            sc_AppendLine(ioLog, inName, uint32_t(line));
            result = false;
        }
        parser->Release();
    }
    // Second pass: the method as a whole, for what single lines cannot show, such as a block
    // opened on one line and not closed on another. No line can be named for it, so the log gets
    // the bare method name.
    if (V8ZParser* parser = sc_NewParser(inDatabase)) {
        if (parser->Parse(tokens) == nullptr) {
            ioLog.AppendString(inName);
            ioLog.AppendCString("\n");
            result = false;
        }
        parser->Release();
    }
    tokens->Release();
    return result;
}

bool parseAll(V8ZDatabase* inDatabase)
{
    // No database means nothing failed, so the answer is true; do_SyntaxParseAll relies on this
    // when there is no host database.
    if (inDatabase == nullptr)
        return true;
    VString log;
    bool result = true;
    VString name;
    if (VMethodList* list = sc_MethodList(inDatabase)) {
        for (VMethodListIterator it(list); it.GetCurrent() != nullptr; it._Next()) {
            VMethodInfo* info = it.GetCurrent();
            if (info->IsTrashed())
                continue;
            info->GetName(name);
            // The call stands before && result on purpose: the other way round, the first failure
            // would short-circuit the rest and later methods would be neither checked nor logged.
            result = parse8ZMethod(info->GetID(), name, inDatabase, log) && result;
        }
    }
    std::vector<VString> methodNames;
    (void)inDatabase->GetOrderedStringsOfGroup(VString("DatabaseMethodNames"), methodNames);
    for (short i = 1; i <= 18; ++i) {
        const int32_t id = inDatabase->GetDatabaseMethodID(i);
        if (id == 0)
            continue;
        // Database methods are numbered from 1 and the names from 0, so method 3 takes
        // methodNames[2]. If the group of names is shorter or missing, the method is still checked
        // and logged with an empty name.
        name = size_t(i) <= methodNames.size() ? methodNames[size_t(i) - 1] : VString();
        result = parse8ZMethod(id, name, inDatabase, log) && result;
    }
    // Forms and their objects' methods need the form lists' entries and
    // layout documents, which the form subsystem does not give yet.
    for (short table = 1; table <= inDatabase->GetLastTableNo(); ++table) {
        VDB8ZTableProxy* proxy = inDatabase->GetCritHandle(table);
        if (proxy == nullptr)
            continue;
        const int32_t id = inDatabase->GetTriggerMethodID(proxy);
        if (id == 0)
            continue;
        VDB8ZTableProxy::GetName(proxy, name);
        name.AppendCString("_trigger");
        result = parse8ZMethod(id, name, inDatabase, log) && result;
    }
    // The log is written only after a failure. It then also holds the notes on void methods
    // collected on the way; without a failure they are discarded.
    if (!result)
        sc_WriteLog(VString("do_SyntaxParseAll.log"), log);
    return result;
}

void do_SyntaxParseAll(runtime8zLink* inLink) { returnBool(inLink, parseAll(db_GetHostDatabase())); }

// Runs inCheck on every method of the host database named as the command's
// first parameter, then answers whether all passed; a failure writes the log
// "<inLogPrefix><name>.log" with what the checks appended.
template <class Check>
void sc_CheckNamedMethods(runtime8zLink* inLink, const char* inLogPrefix, Check inCheck)
{
    VString wanted;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, wanted))
        return;
    V8ZDatabase* database = db_GetHostDatabase();
    VMethodList* list = sc_MethodList(database);
    bool result = true;
    VString log;
    VString name;
    if (list != nullptr) {
        // The walk does not stop at the first match, so every method with the wanted name is
        // checked against the same log and result. If none matches, the answer is true and no log
        // is written.
        for (VMethodListIterator it(list); it.GetCurrent() != nullptr; it._Next()) {
            VMethodInfo* info = it.GetCurrent();
            info->GetName(name);
            if (name.EqualToString(wanted, false))
                inCheck(database, info, name, log, result);
        }
    }
    if (!result) {
        VString file(inLogPrefix);
        file.AppendString(wanted);
        file.AppendCString(".log");
        sc_WriteLog(file, log);
    }
    returnBool(inLink, result);
}

void do_SyntaxParseMethod(runtime8zLink* inLink)
{
    sc_CheckNamedMethods(inLink, "do_SyntaxParseMethod.", [](V8ZDatabase* database, VMethodInfo* info, const VString& name,
                                                             VString& log, bool& result) {
        V8ZTokens* tokens = sc_RetainTokens(database, info->GetID());
        // A method without tokens gets a log line but leaves the result alone, so by itself it
        // causes no log file.
        if (tokens == nullptr) {
            log.AppendString(name);
            log.AppendCString("is void!\n");
            return;
        }
        for (int line = 1; line <= tokens->GetCount(); ++line) {
            V8ZParser* parser = sc_NewParser(database);
            if (parser == nullptr)
                continue;
            V8ZParseTreeNode* root = parser->Parse(tokens->GetLine(line));
            // Errors recorded in the configuration count as a failure even when a tree came back.
            // They are read before the parser is released.
            if (root == nullptr || (parser->GetConfig() != nullptr && !parser->GetConfig()->fErrors.empty())) {
                sc_AppendLine(log, name, uint32_t(line));
                result = false;
            }
            parser->Release();
        }
        if (V8ZParser* parser = sc_NewParser(database)) {
            V8ZParseTreeNode* root = parser->Parse(tokens);
            if (root == nullptr) {
                result = false;
            } else if (parser->GetConfig() != nullptr && !parser->GetConfig()->fErrors.empty()) {
                // The whole-method pass can place its errors, so each one is logged with its line
                // number. A line that already failed on its own may therefore appear twice in the
                // log.
                for (const V8ZParseError& error : parser->GetConfig()->fErrors)
                    sc_AppendLine(log, name, error.GetLineNb());
                result = false;
            }
            parser->Release();
        }
        tokens->Release();
    });
}

void do_SyntaxTransformMethod(runtime8zLink* inLink)
{
    sc_CheckNamedMethods(inLink, "do_SyntaxTransformedMethod.", [](V8ZDatabase* database, VMethodInfo* info,
                                                                   const VString& name, VString& log, bool& result) {
        V8ZTokens* tokens = sc_RetainTokens(database, info->GetID());
        V8ZParser* parser = sc_NewParser(database);
        // A null root covers three cases: no parser, no tokens or a failed parse. All are logged
        // by name and count as failures, so a void method fails here although the two parse checks
        // let it pass.
        V8ZParseTreeNode* root = parser != nullptr && tokens != nullptr ? parser->Parse(tokens) : nullptr;
        if (root == nullptr) {
            log.AppendString(name);
            log.AppendCString("\n");
            result = false;
        } else {
            V8ZObjectSyntaxToCommandsTransform transform(parser->GetConfig(), (unsigned long)tokens->GetCount());
            (void)transform(&root);
            result = true;
        }
        // The parser and the tokens are obtained independently and either may be missing, so each
        // is released under its own test, and only after the transform has finished with them.
        if (parser != nullptr)
            parser->Release();
        if (tokens != nullptr)
            tokens->Release();
    });
}

// Checks the components below a database, depth first, but not the database itself. The results of
// parseAll are ignored and the answer is always true; failures show only in the logs.
bool extendedParseSubLevel(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return true;
    for (int32_t i = 1; i <= inDatabase->CountComponents(); ++i) {
        if (V8ZDatabase* component = inDatabase->GetNthComponent(i)) {
            (void)parseAll(component);
            (void)extendedParseSubLevel(component);
        }
    }
    return true;
}

void do_SyntaxExtendedParse(runtime8zLink* inLink)
{
    (void)extendedParseSubLevel(db_GetHostDatabase());
    (void)extendedParseSubLevel(gDatabase_dial8z);
    // Always true: it says that the run is over, not that the methods are correct.
    returnBool(inLink, true);
}

void do_GetPreprocessedMethod(runtime8zLink* inLink)
{
    VString name;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, name))
        return;
    VString code;
    VString errors;
    bool result = true;
    V8ZDatabase* database = db_GetHostDatabase();
    // In compiled mode nothing is looked up: code and errors go back empty and the result is true.
    // A name that matches no method ends the same way.
    const bool compiled = gDatabase_application != nullptr && gDatabase_application->IsCompiledMode();
    if (!compiled && database != nullptr) {
        int32_t id = database->GetMethodIDFromName(name);
        VMethodList* list = sc_MethodList(database);
        if (id <= 0 && list != nullptr)
            id = list->GetMethodIDFromName(name);
        V8ZTokens* tokens = sc_RetainTokens(database, id);
        if (tokens != nullptr) {
            VProjectMethodDesc* method = new VProjectMethodDesc(database, name, id);
            V8ZParser* parser = sc_NewParser(database);
            if (parser != nullptr) {
                // The code is filled even though errors may have been recorded, so it is the error
                // list that decides first. Without errors, empty code still counts as a failure.
                parser->GetAfterTransformMethodCode(method, tokens, (unsigned long)tokens->GetCount(), code);
                const V8ZParserConfig* config = parser->GetConfig();
                if (config == nullptr || config->fErrors.empty()) {
                    result = !code.IsEmpty();
                } else {
                    result = false;
                    VString message;
                    for (const V8ZParseError& error : config->fErrors) {
                        V8ZParser::GetErrorMessage(error, message);
                        // One line per error, the line number, a space and the message, as in "12
                        // " followed by its text.
                        errors.AppendCString((std::to_string(error.GetLineNb()) + " ").c_str());
                        errors.AppendString(message);
                        errors.AppendCString("\n");
                    }
                }
                parser->Release();
            }
            // The method descriptor and the tokens were given to the parser, so they are released
            // after it.
            method->Release();
            tokens->Release();
        }
    }
    // Both output parameters are written on every path that gets this far, which clears what the
    // caller's variables held before.
    SetStringParam(inLink, 2, code);
    SetStringParam(inLink, 3, errors);
    returnBool(inLink, result);
}

namespace coreruntime {

void InstallCommands_syntax()
{
    // Binds each private command number to its handler. The handlers named do_Syntax... answer
    // with a boolean, while the token and transform commands answer with text.
    static const VCommandHandlerEntry kPrivate[] = {
        {kPrivateCmd_GetMethodTokens, &do_GetMethodTokens},
        {kPrivateCmd_Tokenize, &do_TokeniseLine},
        {kPrivateCmd_ForceDisableTokens, &do_DisableTokens},
        {kPrivateCmd_SetDatasourceValue, &do_DataSourceSetValue},
        {kPrivateCmd_GetDatasourceValue, &do_DataSourceGetValue},
        {kPrivateCmd_GetDatasourceStamp, &do_DataSourceGetStamp},
        {kPrivateCmd_SyntaxParseString, &do_ParseString},
        {kPrivateCmd_SyntaxPreprocessString, &do_TransformString},
        {kPrivateCmd_SyntaxParseAll, &do_SyntaxParseAll},
        {kPrivateCmd_SyntaxParseMethod, &do_SyntaxParseMethod},
        {kPrivateCmd_SyntaxPreprocessMethod, &do_SyntaxTransformMethod},
        {kPrivateCmd_SyntaxExtendedParse, &do_SyntaxExtendedParse},
        {kPrivateCmd_GetPreprocessedMethod, &do_GetPreprocessedMethod},
    };
    AddPrivateCommandHandlers(kPrivate);
}

}  // namespace coreruntime

}  // namespace ovak
