// The typing methods the compiler writes: for each of five kinds, the
// declarations it inferred become lines of the project method
// "Compiler_<suffix>". An existing method is read first, so that a
// declaration already there keeps its line and comment (or, in replace
// mode, is rewritten in place); a missing one is created invisible. The
// method is changed only under its design lock and when no editor has it
// open. Everything the library hands in is checked against the names
// buffer before it is read.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "compiler/ACompiler.h"
#include "compiler/detail/Z8Cto8Z.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "database/VDBStructureNotices.h"
#include "database/VMethodList.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/GroupMgr.h"
#include "methods/V8ZRepository.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VValueBag.h"
#include "values/VLocalizedStrings.h"
#include "values/tokens/TokenFormat.h"
#include "values/tokens/V8ZFormulaBuilder.h"

using namespace ovak;

namespace {

constexpr int kTypingAlertList = 190;
constexpr int kTypingAlertCantSave = 3;
// Value of inMethodKind for which method names and parameter numbers are read from the existing
// lines. For the other kinds a line counts as a declaration only when it names a variable.
constexpr int32_t kMethodsKind = 4;
// The two typing commands that take a length first.
constexpr int16_t kTypingCommandWithLength1 = 293;
constexpr int16_t kTypingCommandWithLength2 = 218;
// The structure change a new method is announced with.
constexpr int32_t kStructureChangeKind = 0x40000;
constexpr int32_t kStructureChangeAdded = 2;

// A declaration found in the existing method.
struct VVariableDefinition {
    // The parameter number stays -1 unless a parameter token is read, so a variable's definition
    // gets the same -1 that the lookup uses for variables.
    explicit VVariableDefinition(int inLine) : fLine(inLine) {}
    VString fName;
    VString fComment;
    int32_t fParameter = -1;
    int32_t fLine = 0;
};

// The parameter number is part of the key so that the parameters of one method stay apart:
// parameter 2 of Foo gives "Foo(2)", while a variable Foo gives "Foo(-1)". The reading pass and
// the lookup in SetVariablesDefinitions must build their keys the same way, or a declaration
// already there would be added again.
std::string typ_Key(const VString& inName, int32_t inParameter)
{
    return inName.ToStdString() + "(" + std::to_string(inParameter) + ")";
}

// The token string at inOffset of the names buffer, when it lies whole
// inside the inLength bytes.
bool typ_NameAt(const unsigned char* inNames, int32_t inLength, int32_t inOffset, VString& outName)
{
    // A token string is one length byte followed by its text. With a buffer of 10 bytes, offset 6
    // and length byte 3, the string ends at 6 + 1 + 3 = 10 and is accepted; a length byte of 4
    // would reach 11 and is refused. The offset tests come first because the last test reads the
    // byte at that offset.
    if (inNames == nullptr || inOffset < 0 || inOffset >= inLength || inOffset + 1 + inNames[inOffset] > inLength)
        return false;
    TokenStringToVString(inNames + inOffset, outName);
    // An empty name counts as a failure too, so the caller skips the definition instead of writing
    // a declaration without a name.
    return !outName.IsEmpty();
}

VString typ_TokenName(const champoper& inToken)
{
    VString name;
    TokenStringToVString(inToken.payload, name);
    return name;
}

// The comment token's text, without the leading blanks of its line form.
VString typ_CommentText(const champoper& inToken)
{
    VString text;
    TokenStringToVString(inToken.payload + 2, text);
    return text;
}

// The declarations of an existing typing method, by key.
void typ_ReadDeclarations(const V8ZTokens& inTokens, bool inMethodsKind,
                          std::map<std::string, VVariableDefinition>& outMap)
{
    // Lines are numbered from 1, which leaves 0 free to mean "no line to replace" later on.
    for (int line = 1; line <= inTokens.GetCount(); ++line) {
        calcrec** formula = inTokens.GetLine(line);
        if (formula == nullptr)
            continue;
        VVariableDefinition found(line);
        bool named = false;
        // getchampWithComment receives the address of this position, which carries the scan from
        // one token to the next. It must start at 0 for each line and stay outside the token loop.
        short position = 0;
        for (;;) {
            champoper token;
            getchampWithComment(formula, &token, &position);
            if (token.kind == plusrien)
                break;
            // The first usable name on the line is the declared one; names after it are ignored.
            // Method tokens are accepted just for the methods kind.
            if (!named &&
                (token.kind == variab || token.kind == globglobvar || (inMethodsKind && token.kind == xproc))) {
                found.fName = typ_TokenName(token);
                named = !found.fName.IsEmpty();
            } else if (named && inMethodsKind && token.kind == parametre) {
                int16_t number = 0;
                // The number is copied out bytewise because the payload is raw bytes, with no
                // promise of alignment for a 16-bit read.
                std::memcpy(&number, token.payload, sizeof number);
                found.fParameter = number;
            } else if (named && token.kind == comment) {
                found.fComment = typ_CommentText(token);
            }
        }
        // Lines without a name, such as blank lines and the comment titles above a method's
        // parameters, are left out. emplace keeps an entry already there, so when a key is
        // declared twice the first line is the one found and, in replace mode, rewritten.
        if (named)
            outMap.emplace(typ_Key(found.fName, found.fParameter), found);
    }
}

bool typ_PutNamed(V8ZFormulaBuilder& ioBuilder, uint8_t inKind, const VString& inName)
{
    champoper token;
    // Clearing the whole token gives the payload bytes beyond the name a defined value before the
    // token is handed to the builder.
    std::memset(&token, 0, sizeof token);
    token.kind = inKind;
    return VStringToTokenString(inName, token.payload, 256) && ioBuilder.Put(token);
}

bool typ_TakesLength(int16_t inCommand)
{
    return inCommand == kTypingCommandWithLength1 || inCommand == kTypingCommandWithLength2;
}

// One declaration line; the comment of the line it replaces is kept.
bool typ_BuildLine(V8ZFormulaBuilder& ioBuilder, const Z8C_VariableDefinition& inDefinition, const VString& inName,
                   const VString& inMethod, const VString& inComment)
{
    // The caller reuses one builder for all definitions, so the tokens of the previous line must
    // go first. On a false return the builder may hold part of a line and must not be stored.
    ioBuilder.Clear();
    const bool withLength = typ_TakesLength(inDefinition.fCommand);
    if (!ioBuilder.PutCommand(inDefinition.fCommand) || !ioBuilder.PutKeyword(pareng))
        return false;
    // Kind 3 declares a method's parameter, and its length comes after the method name. With
    // length 80 and parameter 2, the tokens in the parentheses are method, 80, 2. A variable has
    // its length first: 80, name.
    if (inDefinition.fEntryKind == 3) {
        if (!typ_PutNamed(ioBuilder, xproc, inMethod))
            return false;
        if (withLength && (!ioBuilder.PutKeyword(virgule) || !ioBuilder.PutConstant(double(inDefinition.fLength))))
            return false;
        if (!ioBuilder.PutKeyword(virgule) || !ioBuilder.PutParameter(inDefinition.fNameOrParameter))
            return false;
        // Parameter -1 is the form that covers a number of parameters: fCount follows it in
        // brackets. For the other parameter numbers fCount is not written.
        if (inDefinition.fNameOrParameter == -1 &&
            (!ioBuilder.PutKeyword(leftbracket) || !ioBuilder.PutConstant(double(inDefinition.fCount)) ||
             !ioBuilder.PutKeyword(rightbracket)))
            return false;
    } else {
        if (withLength && (!ioBuilder.PutConstant(double(inDefinition.fLength)) || !ioBuilder.PutKeyword(virgule)))
            return false;
        // Kind 2 is written with the globglobvar token, and the remaining kind, 1, with variab.
        // The caller has already turned away kinds outside 1 to 3.
        if (!typ_PutNamed(ioBuilder, inDefinition.fEntryKind == 2 ? globglobvar : variab, inName))
            return false;
        // For a variable, fCount is the number of dimensions, each written as a separator and a 0.
        // A count of 2 adds two zeros after the name; a count of 0 adds nothing and leaves a plain
        // variable.
        for (int dimension = 0; dimension < inDefinition.fCount; ++dimension)
            if (!ioBuilder.PutKeyword(virgule) || !ioBuilder.PutConstant(0.0))
                return false;
    }
    if (!ioBuilder.PutKeyword(parend))
        return false;
    // The comment stays a comment of the line (a text constant there would
    // not read back as code).
    return inComment.IsEmpty() || ioBuilder.PutComment(inComment);
}

bool typ_AddBuilt(V8ZTokens& ioTokens, const V8ZFormulaBuilder& inBuilder, int inReplacedLine)
{
    calcrec** line = inBuilder.Create();
    if (line == nullptr)
        return false;
    // A line number above 0 overwrites that line in place, so the numbers of the other lines stay
    // valid for later definitions; 0 appends at the end.
    const bool done = inReplacedLine > 0 ? ioTokens.SetLine(inReplacedLine, line) : ioTokens.AddLine(line);
    if (!done && inReplacedLine > 0)
        DisposeFormula(line);
    return done;
}

// Tries the two repository classes that can supply tokens by ID. The result is a reference the
// caller must adopt, or null when the repository is missing or of another class. The error code is
// dropped, so callers test the pointer alone.
V8ZTokens* typ_RetainTokens(V8ZDatabase* inDatabase, int32_t inID)
{
    int16_t error = 0;
    VDBMethodRepository* repository = inDatabase->GetRepository();
    if (auto* files = dynamic_cast<V8ZRepository_file*>(repository))
        return files->RetainTokensByID(inID, &error);
    if (auto* resources = dynamic_cast<V8ZRepository_resource*>(repository))
        return resources->RetainTokensByID(inID, &error);
    return nullptr;
}

// Returns the repository's error code, or -1 when the repository is of neither class.
int16_t typ_Save(V8ZDatabase* inDatabase, int32_t inID, V8ZTokens* inTokens)
{
    VDBMethodRepository* repository = inDatabase->GetRepository();
    if (auto* files = dynamic_cast<V8ZRepository_file*>(repository))
        return files->SaveMethod(inID, inTokens, true);
    if (auto* resources = dynamic_cast<V8ZRepository_resource*>(repository))
        return resources->SaveMethod(inID, inTokens);
    return -1;
}

// The file repository is given the name at creation, while the resource repository just hands out
// an ID; there the name is set when the caller adds the method to the method list. outID is
// cleared first so that a caller can test it for 0 after a failure.
int16_t typ_Create(V8ZDatabase* inDatabase, const VString& inName, int32_t& outID)
{
    outID = 0;
    VDBMethodRepository* repository = inDatabase->GetRepository();
    if (auto* files = dynamic_cast<V8ZRepository_file*>(repository))
        return files->CreateProjectMethod(inName, outID);
    if (auto* resources = dynamic_cast<V8ZRepository_resource*>(repository))
        return resources->CreateProjectMethod(outID);
    return -1;
}

void typ_InvalidateCompiledCode(V8ZDatabase* inDatabase)
{
    VDBMethodRepository* repository = inDatabase->GetRepository();
    if (auto* files = dynamic_cast<V8ZRepository_file*>(repository))
        files->InvalidateCompiledCode();
    else if (auto* resources = dynamic_cast<V8ZRepository_resource*>(repository))
        resources->InvalidateCompiledCode();
}

void typ_CantSaveAlert()
{
    VString message;
    gs(message, kTypingAlertList, kTypingAlertCantSave);
    attention(message, nullptr);
}

}   // namespace

// Works in three stages: it reads what the method already declares, builds the new lines in a
// private token list, then saves that list to the existing method or to a newly created one. The
// stored tokens are not touched while building, so when the save is refused the method stays as it
// was.
void Z8Cto8Z::SetVariablesDefinitions(Z8C_VariableDefinition* inDefinitions, int32_t inCount, unsigned char* inNames,
                                      int32_t inNamesLength, int32_t inMethodKind)
{
    V8ZDatabase* database = _Database();
    if (inCount < 1 || inDefinitions == nullptr || database == nullptr)
        return;
    VString methodName;
    fCompiler->GetCompilerMethodName(inMethodKind, methodName);
    // An ID of 0 or below is taken as "no such method", and from here on 0 selects the creating
    // path.
    const int32_t existingID = std::max(database->GetMethodIDFromName(methodName), 0);
    const bool methodsKind = inMethodKind == kMethodsKind;

    std::map<std::string, VVariableDefinition> declared;
    // Declared at function level so that the lock lasts from the copying of the tokens until after
    // the save.
    VRefPtr<V8ZUserLock> lock;
    VRefPtr<V8ZTokens> lines;
    if (existingID != 0) {
        VRefPtr<V8ZTokens> stored = AdoptRef(typ_RetainTokens(database, existingID));
        if (stored != nullptr)
            typ_ReadDeclarations(*stored, methodsKind, declared);
        // One attempt is made, and failure is not handled here: the pointer stays null, and the
        // test before the save turns that into an alert.
        if (V8ZUserLockManager* locks = database->GetUserLockManager())
            lock = AdoptRef(locks->AcquireMethod(existingID, &methodName, V8ZUserLockManager::kLockOption_OneAttempt,
                                                 nullptr, "LOCKED_CS_ExplainCantEdit"));
        // Read again under the lock: the copy is what gets changed.
        stored = AdoptRef(typ_RetainTokens(database, existingID));
        // The tokens are cloned because what the repository returned is a shared, retained object,
        // and editing it directly would change the method before the checks for saving.
        if (stored != nullptr)
            lines = AdoptRef(stored->Clone());
    }
    // A new method has nothing to copy and starts from an empty list.
    if (lines == nullptr)
        lines = AdoptRef(V8ZTokens::Create());
    if (lines == nullptr)
        return;

    const bool replace = fCompiler->IsReplaceMode();
    V8ZFormulaBuilder builder;
    // No valid name offset is negative, so the first parameter definition that passes typ_NameAt
    // counts as the start of a method.
    int32_t previousMethod = -1;
    bool added = true;
    for (int32_t i = 0; i < inCount && added; ++i) {
        const Z8C_VariableDefinition& definition = inDefinitions[i];
        if (definition.fEntryKind < 1 || definition.fEntryKind > 3)
            continue;
        const bool parameter = definition.fEntryKind == 3;
        VString name;
        VString method;
        if (parameter ? !typ_NameAt(inNames, inNamesLength, definition.fMethodName, method)
                      : !typ_NameAt(inNames, inNamesLength, definition.fNameOrParameter, name))
            continue;   // a name outside the buffer: nothing to write
        // Methods are told apart by the offset of their name, not by its text. For offsets 10, 10,
        // 40 the first and third definitions start a method. This relies on the parameters of one
        // method coming one after the other.
        const bool newMethod = parameter && definition.fMethodName != previousMethod;
        if (parameter)
            previousMethod = definition.fMethodName;

        int replacedLine = 0;
        VString comment;
        if (existingID != 0) {
            // Variables are looked up with -1, the value the reading pass leaves when it meets no
            // parameter.
            auto it = declared.find(parameter ? typ_Key(method, definition.fNameOrParameter) : typ_Key(name, -1));
            if (it != declared.end()) {
                // Outside replace mode an existing declaration wins, even if the inferred type
                // differs, and nothing is written for it.
                if (!replace)
                    continue;
                replacedLine = it->second.fLine;
                comment = it->second.fComment;
            }
        }
        if (!typ_BuildLine(builder, definition, name, method, comment)) {
            added = false;
            break;
        }
        // A method's appended parameters are introduced by an empty line and a comment line with
        // the method's name. A rewritten line gets no title, since it stays where it was, and
        // neither does the -1 form.
        if (replacedLine == 0 && newMethod && definition.fNameOrParameter != -1) {
            V8ZFormulaBuilder header;
            // The builder has no tokens yet, so this adds the empty line.
            added = typ_AddBuilt(*lines, header, 0);
            header.Clear();
            VString title(" ");
            title.AppendString(method);
            added = added && header.PutComment(title) && typ_AddBuilt(*lines, header, 0);
        }
        added = added && typ_AddBuilt(*lines, builder, replacedLine);
    }

    // Saving needs both the lock and the absence of an open editor. If either fails, the user is
    // alerted and the built lines are dropped.
    if (existingID != 0) {
        if (lock == nullptr || FindMethodEditorByID(database, existingID) != nullptr)
            typ_CantSaveAlert();
        else
            (void)typ_Save(database, existingID, lines.Get());
    } else {
        int32_t id = 0;
        VMethodList* list = database->GetProjectMethodList();
        // Both the error code and the ID are tested, because the method is listed and saved under
        // that ID.
        if (list != nullptr && typ_Create(database, methodName, id) == 0 && id != 0) {
            VRefPtr<VJSONObject> attributes = AdoptRef(new VJSONObject);
            (void)attributes->SetProperty(VString("invisible"), VJSONValue::Bool(true));
            const bool listed = list->AddMethod(id, methodName, attributes.Get(), nullptr);
            (void)typ_Save(database, id, lines.Get());
            // Grouping and the notice depend on the method having entered the list; the save above
            // is done either way.
            if (listed) {
                // The new method stands at the top of the Explorer's groups,
                // whatever group a former method of that name was in.
                GroupMgr groups(database);
                if (Object8ZMethod* method = groups.GetMethod(id); method != nullptr && method->GetParent() != nullptr)
                    (void)groups.UnGroup(method, false, false);
                if (GroupMgr* kept = GroupMgr::GetGroupManager(database);
                    kept != nullptr && kept->GetMethod(id) == nullptr)
                    kept->AddMethod(id, false);
                // Posted after the save and the grouping, so a receiver that looks the method up
                // finds that work already done.
                VRefPtr<VValueBag> notice = AdoptRef(new VValueBag);
                VStructInfo(kStructureChangeKind, id, 0, 0, kStructureChangeAdded).ToValueBag(*notice);
                (void)database->PostSignalMail(notice.Get());
            }
        }
    }
    // The reference to the lock is dropped here, once the save is over, instead of at the end of
    // the function.
    lock = nullptr;
    // Runs on both paths, and also after a refused or failed save.
    typ_InvalidateCompiledCode(database);
    // The code editor's suggestions read the typing methods again.
    if (VLegacyLanguageSyntax* syntax = VLegacyLanguageSyntax::Get())
        syntax->SetVariablesToRebuild();
}
