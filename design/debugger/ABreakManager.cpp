// The break manager: break points and catches, their stamps in running
// code, the per-statement catch test and stop test, and the JSON form of
// both lists, which projects keep in the user preferences folder.
#include "design/debugger/ABreakManager.h"

#include "design/debugger/VDebugger.h"

#include <cstring>
#include <utility>
#include <vector>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "language/tokens/V8ZTokens.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/run/FormulaEval8Z.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VInterpreterDebug.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "interpreter/run/VMethodForm.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/formulas/FormulaTokenize.h"
#include "language/streams/TokenStreams.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VLog.h"
#include "platform/core/VStream.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"
#include "values/ChampVar.h"

using namespace ovak;

namespace {

// One set of list file callbacks shared by every manager. The callbacks are tested for null before
// use, so a host may leave them unset and the lists then live in memory alone.
ABreakListFiles sListFiles;

// Packs four characters with the first in the highest byte: "Comm" gives 0x436F6D6D. The array
// reference of five makes a literal of another length fail to compile, and the uint8_t casts keep
// a character above 127 from spreading its sign bit over the other bytes.
constexpr uint32_t Kind4(const char (&inCode)[5])
{
    return (uint32_t(uint8_t(inCode[0])) << 24) | (uint32_t(uint8_t(inCode[1])) << 16) |
           (uint32_t(uint8_t(inCode[2])) << 8) | uint32_t(uint8_t(inCode[3]));
}

// Gives the caller a formula of its own to dispose of; a null or empty handle, or a failed
// allocation, gives null, which the callers read as "no condition".
calcrec** CopyFormula(calcrec** inFormula)
{
    if (inFormula == nullptr || *inFormula == nullptr)
        return nullptr;
    // The size comes from the handle itself, so header and tokens are copied as one block without
    // being interpreted.
    const int32_t size = GetHandleSize(reinterpret_cast<char**>(inFormula));
    char** copy = nouvhandle(size);
    if (copy == nullptr)
        return nullptr;
    std::memcpy(*copy, *inFormula, size_t(size));
    return reinterpret_cast<calcrec**>(copy);
}

// The language the debuggers' texts are read in (null: the shared one).
VLegacyLanguage* sLanguage = nullptr;

// Tokenizes a condition, an expression or a catch label with the database.
calcrec** TokenizeText(const VString& inText, V8ZDatabase* inDatabase)
{
    // A null result means there is no formula; callers test for it rather than for an error code.
    // What is returned belongs to the caller.
    return wTokenize(sLanguage, nullptr, inText, inDatabase, false, false);
}

// The database the last manager was made for, when no host database is
// open (a debugger of its own, as in the tests).
V8ZDatabase* sLastManagerDatabase = nullptr;

// Conditions and catch labels tokenize with the open host database.
V8ZDatabase* TokenizingDatabase()
{
    // An open host database wins over the remembered one, which serves only as the fallback.
    V8ZDatabase* host = db_GetHostDatabase();
    return host != nullptr ? host : sLastManagerDatabase;
}

// The interpreted context of the link, with the debugger's checks off while
// code of the debugger's own runs (a condition, an expression catch).
class SuspendDebug {
public:
    // Accepts a null link, a link without a context and a context without a debugger; in these
    // cases nothing is suspended and the destructor does nothing either.
    explicit SuspendDebug(cctLink* inLink)
        : fDebug(inLink != nullptr && inLink->fContext != nullptr ? inLink->fContext->GetDebugContext() : nullptr)
    {
        // A count rather than a flag, so that nested suspensions work: the checks come back when
        // the outermost object goes, not the first inner one.
        if (fDebug != nullptr)
            ++fDebug->fSuspension;
    }
    ~SuspendDebug()
    {
        if (fDebug != nullptr)
            --fDebug->fSuspension;
    }
    // A copy would lower the count twice for one raise, so copying is ruled out.
    SuspendDebug(const SuspendDebug&) = delete;
    SuspendDebug& operator=(const SuspendDebug&) = delete;

private:
    IInterpDebugContext* fDebug;
};

// Evaluates a formula in the link's context; false on an evaluation error.
bool EvaluateIn(cctLink* inLink, calcrec** inFormula, champvar_template<256>& outValue)
{
    // Set before the first return, so that a caller can look at the kind and dispose of the value
    // even when the evaluation never took place.
    outValue.fKind = CV_Undefined;
    if (inLink == nullptr || inLink->fContext == nullptr)
        return false;
    // Lives until the function returns, so the checks stay off during the evaluation on both paths
    // below and come back on either one.
    const SuspendDebug suspend(inLink);
    // In the frame of the run: its parameters are the run's, so that a
    // condition on $1 reads the stopped method's $1.
    VDBLanguageContext_interpreted* context = inLink->fContext;
    // A run without a block or without parameters takes the plain evaluation; otherwise the
    // parameters of the run are handed over with the formula. In both cases 0 means success.
    const calcblock* block = inLink->fBlock;
    if (block == nullptr || !block->HasParameters())
        return wEvalExpression(context, nullptr, inFormula, &outValue) == 0;
    const StLanguageContextErrorDisabler silence(context);
    return context->ExecuteFormulaWithParameters(inFormula, &outValue, block->fParameterCount, block->fParameters) == 0;
}

// Each kind is read with the width it is stored in, as a wider read would take in neighbouring
// bytes and turn a zero into a nonzero value. Kinds that are not listed, CV_Undefined among them,
// count as false.
bool IsTrueValue(const champvar_template<256>& inValue)
{
    switch (inValue.fKind) {
        case CV_Real:
            return cv_Get<double>(inValue, kCVOffPayload) != 0;
        case CV_Text:
            return cv_Get<int16_t>(inValue, kCVOffPayload) != 0;
        case CV_Bool:
            return cv_Get<uint8_t>(inValue, kCVOffPayload) != 0;
        case CV_Long:
        case CV_Time:
        case CV_StrUnicode:
            return cv_Get<int32_t>(inValue, kCVOffPayload) != 0;
        case CV_Picture:
        case CV_Object:
        case CV_Pointer:
        case CV_Collection:
            return cv_Get<int64_t>(inValue, kCVOffPayload) != 0;
        // The byte that decides for this kind lies two bytes into the payload, unlike the others,
        // which are read at its start.
        case CV_StrVar:
            return cv_Get<uint8_t>(inValue, kCVOffPayload + 2) != 0;
        default:
            return false;
    }
}

// The tokens of a statement of the link: its current one.
calcrec** CurrentStatement(cctLink* inLink)
{
    if (inLink == nullptr || inLink->fLines == nullptr || inLink->fCurrentLine < 1 ||
        inLink->fCurrentLine > inLink->fLineCount)
        return nullptr;
    return (*inLink->fLines)[inLink->fCurrentLine - 1];
}

VString LocalizedReason(int inIndex)
{
    // The texts of the reasons (list 870 of the application's strings).
    static const char* const kReasons[] = {
        "", "Started in the debugger", "Trace command", "Traced by request", "Break point", "Catch command: "};
    // An index outside 1 to 5 gives an empty text instead of reading past the table. Text 5 ends
    // in a colon and a space because the catch's label is appended to it.
    return VString(inIndex >= 1 && inIndex <= 5 ? kReasons[inIndex] : "");
}

bool GetStringProperty(const VJSONObject* inObject, const char* inName, VString& outText)
{
    // A missing key and a value of another type are treated alike: false, with the output left as
    // the caller set it.
    const VJSONValue value = inObject->GetProperty(VString(inName));
    if (!value.IsString())
        return false;
    value.GetString(outText);
    return true;
}

bool GetNumberProperty(const VJSONObject* inObject, const char* inName, double& outNumber)
{
    // Like the string form, leaves the output alone on failure, so a caller can keep its default
    // there.
    const VJSONValue value = inObject->GetProperty(VString(inName));
    if (!value.IsNumber())
        return false;
    outNumber = value.GetNumber();
    return true;
}

}   // namespace

// Shared by break points and catches, so an identifier is unique across both lists. The
// constructor raises it before use, so the first one is 1 and 0 stays free to mean "none" in
// results and stamps.
int32_t ABreakManager::sBreaksSequenceNumber = 0;

// ---------------------------------------------------------------------------
// ATraceDesc

ATraceDesc::ATraceDesc() : fID(++ABreakManager::sBreaksSequenceNumber) {}

ATraceDesc::~ATraceDesc() { DisposeFormula(fCondition); }

// Copies the settings but not fID: the target keeps its identity. Reading a list again depends on
// this, since stamps in running code refer to break points by identifier.
ATraceDesc& ATraceDesc::operator=(const ATraceDesc& inOther)
{
    // Without this test an assignment to itself would dispose of the condition and then copy from
    // it.
    if (this == &inOther)
        return *this;
    DisposeFormula(fCondition);
    fCondition = CopyFormula(inOther.fCondition);
    fReserved = inOther.fReserved;
    fSkipCount = inOther.fSkipCount;
    fSkipsLeft = inOther.fSkipsLeft;
    fDisabled = inOther.fDisabled;
    return *this;
}

// Limits the count to 0 to 1000 and restarts the countdown: -5 becomes 0, 5000 becomes 1000. With
// 3, the next three hits that meet the condition are passed over and the fourth one stops.
void ATraceDesc::SetSkipCount(int16_t inCount)
{
    const int16_t count = inCount < 0 ? 0 : inCount > 1000 ? 1000 : inCount;
    fSkipCount = count;
    fSkipsLeft = count;
}

// The text goes both ways: it comes back as the stored tokens render it. An empty text removes the
// condition, and a text that gives no tokens also leaves no condition and comes back empty, which
// is how a caller can tell.
void ATraceDesc::SetCondition(VString& ioText)
{
    DisposeFormula(fCondition);
    if (!ioText.IsEmpty())
        fCondition = TokenizeText(ioText, TokenizingDatabase());
    // Read back from the tokens rather than echoed, so that the caller shows what will really be
    // evaluated.
    GetConditionString(ioText);
}

void ATraceDesc::GetConditionString(VString& outText) const
{
    outText.Clear();
    if (fCondition != nullptr)
        (void)wDetokenize(nullptr, fCondition, outText, false);
}

// Renders a text the way SetCondition would, without touching any descriptor. On false, for an
// empty text or one that gives no tokens, the caller's text is unchanged.
bool ATraceDesc::NormalizeConditionText(VString& ioText)
{
    calcrec** tokens = ioText.IsEmpty() ? nullptr : TokenizeText(ioText, TokenizingDatabase());
    if (tokens == nullptr)
        return false;
    VString normal;
    (void)wDetokenize(nullptr, tokens, normal, false);   // always 0
    DisposeFormula(tokens);
    ioText = normal;
    return true;
}

// Not a pure test: a hit that meets the condition uses up one skip. Call it once per hit, and only
// after the other tests have passed.
bool ATraceDesc::IsConditionOK(cctLink* inLink)
{
    if (fCondition != nullptr) {
        champvar_template<256> value;
        const bool evaluated = EvaluateIn(inLink, fCondition, value);
        // Only a Boolean false holds the stop back. A condition that yields another kind, such as
        // a Long of 0, lets it through, unlike an expression catch, which asks IsTrueValue.
        const bool isFalse = value.fKind == CV_Bool && cv_Get<uint8_t>(value, kCVOffPayload) == 0;
        // Disposed of after the verdict is taken and before the returns, so no path leaves the
        // value behind.
        DisposeCV(&value);
        // Returns before the skip count is looked at, so hits with a false or failing condition
        // use up no skips. With a count of 2 and hits false, true, false, true, true, the stop
        // comes at the fifth.
        if (!evaluated || isFalse)
            return false;
    }
    // Once the countdown is at 0 every later hit passes; it does not start again by itself, only
    // when the count is set.
    if (fSkipCount > 0 && fSkipsLeft > 0) {
        --fSkipsLeft;
        return false;
    }
    return true;
}

// Keys that are missing or of the wrong type leave the member as it is. The descriptors read from
// a list are freshly made, so there a missing key means the default.
void ATraceDesc::LoadFromJSON(V8ZDatabase* inDatabase, const VJSONObject* inObject)
{
    const VJSONValue disabled = inObject->GetProperty(VString("disabled"));
    if (disabled.IsBool())
        fDisabled = disabled.GetBool();
    double skip = 0;
    // The limits are applied while the number is still a double, because a value such as 70000
    // does not fit an int16_t; it becomes 1000.
    if (GetNumberProperty(inObject, "skipCount", skip)) {
        // Read lists stop at their first hit until the count is set again.
        fSkipCount = int16_t(skip < 0 ? 0 : skip > 1000 ? 1000 : skip);
        fSkipsLeft = 0;
    }
    VString condition;
    // An empty text is treated like a missing key and does not remove a condition that is already
    // set.
    if (GetStringProperty(inObject, "condition", condition) && !condition.IsEmpty()) {
        DisposeFormula(fCondition);
        // The database being read for comes before the open host database, so names in the
        // condition are looked up where the list belongs.
        fCondition = TokenizeText(condition, inDatabase != nullptr ? inDatabase : TokenizingDatabase());
    }
}

// Writes only what differs from the defaults that LoadFromJSON assumes. The countdown is not
// written, only the count it started from.
void ATraceDesc::SaveToJSON(VJSONObject* ioObject) const
{
    // A failed property only leaves the key out of the saved list.
    if (fDisabled)
        (void)ioObject->SetProperty(VString("disabled"), VJSONValue::Bool(true));
    if (fSkipCount != 0)
        (void)ioObject->SetProperty(VString("skipCount"), VJSONValue(double(fSkipCount)));
    if (fCondition != nullptr) {
        // The condition is saved as text, not as tokens, so loading tokenizes it anew against the
        // database of that moment.
        VString text;
        GetConditionString(text);
        (void)ioObject->SetProperty(VString("condition"), VJSONValue(text));
    }
}

// ---------------------------------------------------------------------------
// ABreakDesc

ABreakDesc::ABreakDesc(eBreakType inType, VCodeDescriptor* inCode, int16_t inLine, bool inPersistent, bool inTemporary)
    : fType(inType), fCode(inCode), fLine(inLine), fPersistent(inPersistent), fTemporary(inTemporary)
{
    // The break point holds its own reference; the caller keeps the one it passed in and still has
    // to release it.
    if (fCode != nullptr)
        fCode->Retain();
}

ABreakDesc::~ABreakDesc()
{
    if (fCode != nullptr)
        fCode->Release();
}

// Takes over settings, code and line but leaves the identifier alone, as the base assignment does.
// It does not touch the target index of a list, so a break point that sits in a list must not be
// given other code this way.
ABreakDesc& ABreakDesc::operator=(const ABreakDesc& inOther)
{
    if (this == &inOther)
        return *this;
    ATraceDesc::operator=(inOther);
    fType = inOther.fType;
    // The new code is retained before the old one is released: both may be the same object, and
    // releasing first could drop its last reference.
    if (inOther.fCode != nullptr)
        inOther.fCode->Retain();
    if (fCode != nullptr)
        fCode->Release();
    fCode = inOther.fCode;
    fLine = inOther.fLine;
    fPersistent = inOther.fPersistent;
    return *this;
}

// A break point without code answers null here and 0 for the code number, so both can be asked
// while it is still being read.
V8ZDatabase* ABreakDesc::GetDatabase() const { return fCode != nullptr ? fCode->GetDatabase() : nullptr; }

int32_t ABreakDesc::GetCodeID() const { return fCode != nullptr ? fCode->GetMethodID() : 0; }

void ABreakDesc::aGetLabelString(VString& outText) const
{
    outText.Clear();
    if (fCode != nullptr)
        fCode->GetLabelString(outText, true);
    outText.AppendString(VString(": "));
    outText.AppendString(VString(std::to_string(fLine).c_str()));
}

void ABreakDesc::BuildTraceReasonString(VString& outText) const { outText = LocalizedReason(4); }

void ABreakDesc::LoadFromJSON(V8ZDatabase* inDatabase, const VJSONObject* inObject)
{
    ATraceDesc::LoadFromJSON(inDatabase, inObject);
    // Only persistent break points are written to a saved list, so whatever is read from one is
    // persistent too.
    fPersistent = true;
    double number = 0;
    // A missing type means a simple break point, matching SaveToJSON, which leaves the key out for
    // that type.
    fType = GetNumberProperty(inObject, "type", number) ? eBreakType(int32_t(number)) : eBreakType_Simple;
    if (GetNumberProperty(inObject, "line", number))
        fLine = int16_t(number);
    const VJSONValue method = inObject->GetProperty(VString("method"));
    // The result may be null when the method can't be found; the member is then null as well, and
    // the list reader drops such a break point.
    VCodeDescriptor* code = VCodeDescriptor::CreateFromJSON(inDatabase, method);
    if (fCode != nullptr)
        fCode->Release();
    fCode = code;   // the reference CreateFromJSON gave
}

void ABreakDesc::SaveToJSON(VJSONObject* ioObject) const
{
    ATraceDesc::SaveToJSON(ioObject);
    if (fType != eBreakType_Simple)
        (void)ioObject->SetProperty(VString("type"), VJSONValue(double(int32_t(fType))));
    (void)ioObject->SetProperty(VString("line"), VJSONValue(double(fLine)));
    VJSONValue method;
    // The key is left out when there is no code or when the code can't describe itself; the rest
    // of the entry is still written.
    if (fCode != nullptr && fCode->SaveToJSON(method))
        (void)ioObject->SetProperty(VString("method"), method);
}

// ---------------------------------------------------------------------------
// Catches

void ACatchDesc::BuildTraceReasonString(VString& outText) const
{
    outText = LocalizedReason(5);
    VString label;
    aGetLabelString(label);
    outText.AppendString(label);
}

// The label is the whole description of the catch: no kind is stored, and loading passes the text
// to aNewCatchFromText, which works out the class again.
void ACatchDesc::SaveToJSON(VJSONObject* ioObject) const
{
    ATraceDesc::SaveToJSON(ioObject);
    VString label;
    aGetLabelString(label);
    // The label as the tokenizer renders it when it tokenizes, else as is.
    if (calcrec** tokens = TokenizeText(label, TokenizingDatabase())) {
        VString text;
        (void)wDetokenize(nullptr, tokens, text, false);
        DisposeFormula(tokens);
        // An empty rendering doesn't replace the label, since the list reader skips entries whose
        // expression is empty.
        if (!text.IsEmpty())
            label = text;
    }
    (void)ioObject->SetProperty(VString("expression"), VJSONValue(label));
}

// Makes an empty catch for the stream reader, which then fills it with ReadTraceFromStream and
// ReadOwnFromStream. The codes must stay equal to those aGetType returns, because these are what
// is written. The caller owns the result; an unknown code gives null.
ACatchDesc* ACatchDesc::NewObject(uint32_t inKind)
{
    if (inKind == Kind4("Comm"))
        return new ACatchCommand();
    if (inKind == Kind4("Meth"))
        return new ACatchMethod();
    if (inKind == Kind4("Expr"))
        return new ACatchExpression();
    return nullptr;
}

// Chooses the class from the tokens: a single command gives a command catch, a single method name
// a method catch, and a single variable or anything longer an expression catch. Another single
// token, or a text without tokens, gives null. The caller owns the result.
ACatchDesc* ACatchDesc::aNewCatchFromText(const VString& inText)
{
    calcrec** tokens = TokenizeText(inText, TokenizingDatabase());
    if (tokens == nullptr)
        return nullptr;
    champoper first;
    short position = 0;
    getchamp(tokens, &first, &position);
    // The very first token is already the end mark: there are tokens in form, but nothing to
    // catch.
    if (first.kind == plusrien) {
        DisposeFormula(tokens);
        return nullptr;
    }
    // A second read from just behind the first token tells whether the text is one token or more.
    // It works on a copy of the position.
    champoper next;
    short after = position;
    getchamp(tokens, &next, &after);
    VString text;
    (void)wDetokenize(nullptr, tokens, text, false);
    // A lone variable becomes an expression, to be tested for its value at each statement. The new
    // catch takes over the tokens, so this path must not dispose of them.
    if (next.kind != plusrien || first.kind == variab || first.kind == globglobvar)
        return new ACatchExpression(tokens, text);
    ACatchDesc* result = nullptr;
    if (first.kind == fonction) {
        int16_t number = 0;
        // The payload is plain bytes, so the number is copied out rather than read through a cast
        // pointer, which would demand alignment.
        std::memcpy(&number, first.payload, sizeof number);
        result = new ACatchCommand(number);
    } else if (first.kind == xproc) {
        VString name;
        TokenStringToVString(first.payload, name);
        result = new ACatchMethod(name);
    }
    // The command and method catches have copied what they need, and for any other token the
    // result is still null, so the tokens can go in each case.
    DisposeFormula(tokens);
    return result;
}

uint32_t ACatchCommand::aGetType() const { return Kind4("Comm"); }

void ACatchCommand::aGetLabelString(VString& outText) const
{
    outText.Clear();
    // A catch made for the stream reader has no usable command yet; numbers below 1 give an empty
    // label.
    if (fCommand < 1)
        return;
    // The language set for the debuggers comes first, then the current one. With neither, the
    // label stays empty.
    if (VLegacyLanguage* language = sLanguage != nullptr ? sLanguage : VLegacyLanguage::GetCurrent())
        language->GetCommandName(fCommand, outText);
}

namespace {

// Whether the statement's tokens call the command (read where they lie).
bool CallsCommand(calcrec** inStatement, int16_t inCommand)
{
    if (inStatement == nullptr || *inStatement == nullptr)
        return false;
    // The pointer refers into the statement itself, so nothing is copied or disposed of, and it
    // must not be kept after the statement.
    const champoper* token = nullptr;
    short position = 0;
    for (get2champ(inStatement, &token, &position); token->kind != plusrien;
         get2champ(inStatement, &token, &position)) {
        // Every token up to the end mark is looked at, so a command nested in an expression or
        // passed as a parameter counts as a call, not only one that begins the statement.
        if (token->kind != fonction)
            continue;
        int16_t number = 0;
        std::memcpy(&number, token->payload, sizeof number);
        if (number == inCommand)
            return true;
    }
    return false;
}

// The forms a command catch keeps its answers for.
constexpr size_t kCachedForms = 8;

}   // namespace

// Each cached entry holds one reference on its form, taken in _CallsOfForm.
ACatchCommand::~ACatchCommand()
{
    for (FormLines& entry : fForms)
        entry.fForm->Release();
}

const std::vector<uint8_t>* ACatchCommand::_CallsOfForm(cctLink* inLink)
{
    V8ZTokensForm* form = inLink->fForm;
    if (form == nullptr || inLink->fLines == nullptr)
        return nullptr;
    for (size_t i = 0; i < fForms.size(); ++i) {
        if (fForms[i].fForm != form)
            continue;
        // The entry found changes places with the first: A B C with a hit on C becomes C B A.
        // CallsInRun relies on finding the form in first place.
        if (i != 0)
            std::swap(fForms[i], fForms[0]);
        // An answer made for another number of lines is not used, as indexing it by this link's
        // lines could go past its end.
        return fForms[0].fCalls.size() == size_t(inLink->fLineCount) ? &fForms[0].fCalls : nullptr;
    }
    // Both callers have made sure that the line count is at least 1, so the conversion to size_t
    // can't turn a negative count into a huge one.
    FormLines entry{form, std::vector<uint8_t>(size_t(inLink->fLineCount), 0)};
    for (int32_t line = 1; line <= inLink->fLineCount; ++line) {
        entry.fCalls[size_t(line - 1)] = CallsCommand((*inLink->fLines)[line - 1], fCommand) ? 1 : 0;
        // Gathered along the way, so that the question about the whole run needs no second pass.
        entry.fAny = entry.fAny || entry.fCalls[size_t(line - 1)] != 0;
    }
    // Entries are recognized by the address of their form. The reference keeps the form alive, so
    // that address can't come to stand for a new form while the entry exists.
    form->Retain();
    // With eight forms kept, the ninth pushes out the one in last place, together with its
    // reference.
    if (fForms.size() == kCachedForms) {
        fForms.back().fForm->Release();
        fForms.pop_back();
    }
    fForms.insert(fForms.begin(), std::move(entry));
    return &fForms[0].fCalls;
}

// Asks about the whole run rather than the current line; aCatchesInRun uses it to decide whether
// the run has to be armed.
bool ACatchCommand::CallsInRun(cctLink* inLink)
{
    if (inLink == nullptr || inLink->fLines == nullptr || inLink->fLineCount <= 0)
        return false;
    if (_CallsOfForm(inLink) != nullptr)
        return fForms[0].fAny;   // the form just found is first
    // A run without a cacheable form is scanned line by line on each call.
    for (int32_t line = 1; line <= inLink->fLineCount; ++line) {
        if (CallsCommand((*inLink->fLines)[line - 1], fCommand))
            return true;
    }
    return false;
}

bool ACatchCommand::aTestCatch(cctLink* inLink)
{
    if (inLink == nullptr || inLink->fCurrentLine < 1 || inLink->fCurrentLine > inLink->fLineCount)
        return false;
    if (const std::vector<uint8_t>* calls = _CallsOfForm(inLink))
        return (*calls)[size_t(inLink->fCurrentLine - 1)] != 0;
    return CallsCommand(CurrentStatement(inLink), fCommand);
}

uint32_t ACatchMethod::aGetType() const { return Kind4("Meth"); }

// True when any method token of the current statement has a name like the pattern, wherever it
// stands in the statement. Names are compared as text, so the catch is not tied to one method
// object.
bool ACatchMethod::aTestCatch(cctLink* inLink)
{
    calcrec** statement = CurrentStatement(inLink);
    if (statement == nullptr)
        return false;
    const champoper* token = nullptr;
    short position = 0;
    for (get2champ(statement, &token, &position); token->kind != plusrien; get2champ(statement, &token, &position)) {
        if (token->kind != xproc)
            continue;
        VString name;
        TokenStringToVString(token->payload, name);
        if (name.EqualToString_Like(fPattern, false))
            return true;
    }
    return false;
}

// Takes ownership of the tokens; the text is copied and serves as the label.
ACatchExpression::ACatchExpression(calcrec** inExpression, const VString& inText)
    : fExpression(inExpression), fText(inText)
{}

ACatchExpression::~ACatchExpression() { DisposeFormula(fExpression); }

uint32_t ACatchExpression::aGetType() const { return Kind4("Expr"); }

// Runs the expression in the stopped frame each time it is asked, so a costly expression slows
// every checked statement.
bool ACatchExpression::aTestCatch(cctLink* inLink)
{
    if (fExpression == nullptr)
        return false;
    champvar_template<256> value;
    const bool holds = EvaluateIn(inLink, fExpression, value) && IsTrueValue(value);
    // Disposed of whether or not the evaluation succeeded; EvaluateIn has given the value a kind
    // in both cases.
    DisposeCV(&value);
    return holds;
}

// ---------------------------------------------------------------------------
// Lists

void ABreakDescArray::Clear()
{
    // Descriptors and target index are cleared together. An entry left in the index would make
    // IsTargeted answer for code that has no break point any more.
    ATraceDescArray<ABreakDesc>::Clear();
    fTargets.clear();
}

bool ABreakDescArray::DeleteDescByID(int32_t inID)
{
    // The index key is read from the break point, so it has to be taken out before the base class
    // deletes the object.
    if (ABreakDesc* desc = FindByID(inID))
        _UntargetBreak(desc);
    return ATraceDescArray<ABreakDesc>::DeleteDescByID(inID);
}

// The list takes ownership. The code must be set before this call, since database and code number
// are filed in the index at this moment.
void ABreakDescArray::AddBreak(ABreakDesc* inBreak)
{
    fDescs.push_back(inBreak);
    fTargets.insert(DatabaseAndID{inBreak->GetDatabase(), inBreak->GetCodeID()});
}

void ABreakDescArray::_UntargetBreak(ABreakDesc* inBreak)
{
    auto it = fTargets.find(DatabaseAndID{inBreak->GetDatabase(), inBreak->GetCodeID()});
    // Erases the one entry found, not all those with an equal key, as other break points may still
    // target the same code.
    if (it != fTargets.end())
        fTargets.erase(it);
}

// Hands all break points to the caller without deleting them and leaves the list and its index
// empty. The caller must add each one back or delete it.
std::vector<ABreakDesc*> ABreakDescArray::TakeAll()
{
    std::vector<ABreakDesc*> taken;
    taken.swap(fDescs);
    fTargets.clear();
    return taken;
}

void ABreakDescArray::SaveToJSON(VJSONValue& outValue) const
{
    VJSONArray* array = new VJSONArray();
    for (ABreakDesc* desc : fDescs) {
        // Temporary break points are left out of the saved list.
        if (!desc->IsPersistent())
            continue;
        VJSONObject* object = new VJSONObject();
        desc->SaveToJSON(object);
        (void)array->Push(VJSONValue(object));
        object->Release();
    }
    outValue = VJSONValue(array);
    array->Release();
}

namespace {

// Adds a break point read again: one of those set aside at the same line of
// the same code takes its settings and keeps its identity (and leaves the
// set-aside list), or the one read is added as new.
void AddBreakKeepingIdentity(ABreakDescArray& ioArray, ABreakDesc* inRead, std::vector<ABreakDesc*>& ioAside)
{
    for (ABreakDesc*& old : ioAside) {
        // Entries already taken back are null in the set-aside list and are passed over, so one
        // old break point can't serve two that were read.
        if (old != nullptr && old->GetCodeID() == inRead->GetCodeID() && old->GetDatabase() == inRead->GetDatabase() &&
            old->GetLine() == inRead->GetLine()) {
            *old = *inRead;
            // Its settings were copied by the assignment just before, so the object read has done
            // its work; the old one goes back into the list with its old identifier.
            delete inRead;
            // Leaves null behind, so the caller's final loop over the set-aside list doesn't
            // delete a break point that is in use again.
            ioArray.AddBreak(std::exchange(old, nullptr));
            return;
        }
    }
    ioArray.AddBreak(inRead);
}

}   // namespace

// Replaces the list by what the value holds. A value that is no array, such as the undefined one
// for a missing file, leaves the list empty.
void ABreakDescArray::LoadFromJSON(V8ZDatabase* inDatabase, const VJSONValue& inValue)
{
    // Every break point is set aside; those read again keep their identity.
    std::vector<ABreakDesc*> aside = TakeAll();
    if (const VJSONArray* array = inValue.GetArray()) {
        for (size_t i = 0; i < array->GetCount(); ++i) {
            const VJSONValue* element = array->GetAtPtr(i);
            const VJSONObject* object = element != nullptr ? element->GetObject() : nullptr;
            if (object == nullptr)
                continue;
            auto* read = new ABreakDesc(eBreakType_Simple, nullptr, 0, true, false);
            read->LoadFromJSON(inDatabase, object);
            VCodeDescriptor* code = read->GetCode();
            // Entries whose method is gone, no longer valid or without a number are dropped one by
            // one; the rest of the list is still read.
            if (code == nullptr || !code->Validate() || code->GetMethodID() == 0) {
                delete read;
                continue;
            }
            AddBreakKeepingIdentity(*this, read, aside);
        }
    }
    // What is left here was not in the value. The slots of those taken back are null, and deleting
    // null does nothing.
    for (ABreakDesc* old : aside)
        delete old;
}

void ACatchDescArray::SaveToJSON(VJSONValue& outValue) const
{
    VJSONArray* array = new VJSONArray();
    for (ACatchDesc* desc : fDescs) {
        VJSONObject* object = new VJSONObject();
        desc->SaveToJSON(object);
        (void)array->Push(VJSONValue(object));
        object->Release();
    }
    outValue = VJSONValue(array);
    array->Release();
}

// Adds behind the catches already there and clears nothing; when the value is no array, the list
// stays as it is.
void ACatchDescArray::LoadFromJSON(V8ZDatabase* inDatabase, const VJSONValue& inValue)
{
    const VJSONArray* array = inValue.GetArray();
    if (array == nullptr)
        return;
    for (size_t i = 0; i < array->GetCount(); ++i) {
        const VJSONValue* element = array->GetAtPtr(i);
        const VJSONObject* object = element != nullptr ? element->GetObject() : nullptr;
        VString expression;
        if (object == nullptr || !GetStringProperty(object, "expression", expression) || expression.IsEmpty())
            continue;
        ACatchDesc* desc = ACatchDesc::aNewCatchFromText(expression);
        if (desc == nullptr)
            continue;
        // Reads the common settings: disabled, skip count and condition. The expression itself has
        // already gone into the new catch.
        desc->ATraceDesc::LoadFromJSON(inDatabase, object);
        fDescs.push_back(desc);
    }
}

// ---------------------------------------------------------------------------
// ABreakManager

ABreakManager::ABreakManager(V8ZDatabase* inDatabase)
    : fDatabase(inDatabase), fCreationTime(VTaskMgr::GetMilliseconds())
{
    // A manager made without a database doesn't wipe out the one remembered from an earlier
    // manager.
    if (inDatabase != nullptr)
        sLastManagerDatabase = inDatabase;
}

ABreakManager::~ABreakManager() = default;

// Takes effect for all managers at once, since the callbacks are kept per process and not per
// manager.
void ABreakManager::SetListFiles(const ABreakListFiles& inFiles) { sListFiles = inFiles; }

const ABreakListFiles& ABreakManager::GetListFiles() { return sListFiles; }

int32_t ABreakManager::GetCurrentUserID()
{
    return sListFiles.fCurrentUserID != nullptr ? sListFiles.fCurrentUserID() : 0;
}

// The pointer is kept, not a copy, so the language must outlive its use here. Null goes back to
// the shared language.
void ABreakManager::SetLanguage(VLegacyLanguage* inLanguage) { sLanguage = inLanguage; }

// Returns the new identifier, or 0 when the code is missing or invalid or when that line of that
// code already has a break point.
int32_t ABreakManager::aAddSimpleBreak(VCodeDescriptor* inCode, int32_t inLine, bool inTemporary)
{
    if (inCode == nullptr || !inCode->Validate())
        return 0;
    for (size_t i = 0; i < fBreaks.GetCount(); ++i) {
        ABreakDesc* desc = fBreaks.GetAt(i);
        if (desc->GetLine() == inLine && desc->GetCode() != nullptr && desc->GetCode()->IsEqual(inCode))
            return 0;
    }
    // Asking for a lasting break point is not enough: code that can't be described in a saved list
    // gets one that lasts for the session only.
    const bool persistent = inCode->SupportsPersistency() && !inTemporary;
    auto* desc = new ABreakDesc(eBreakType_Simple, inCode, int16_t(inLine), persistent, inTemporary);
    fBreaks.AddBreak(desc);
    _CountStops();
    // Saving also tells the listeners and stamps the running code. A break point that isn't
    // persistent has nothing to save, so it is stamped directly, and the listeners are not called.
    if (persistent)
        aSaveBreakList(fDatabase);
    else
        _AddBreakInLivingCode(desc->GetDatabase(), desc->GetCodeID(), desc->GetID(), desc->GetLine());
    return desc->GetID();
}

void ABreakManager::aRemoveBreak(VCodeDescriptor* inCode, int16_t inLine)
{
    if (inCode == nullptr || !inCode->Validate())
        return;
    // Goes backwards because each deletion moves the later entries down by one.
    for (size_t i = fBreaks.GetCount(); i-- > 0;) {
        ABreakDesc* desc = fBreaks.GetAt(i);
        if (desc->GetLine() == inLine && desc->GetCodeID() == inCode->GetMethodID())
            (void)fBreaks.DeleteDescByID(desc->GetID());
    }
    _CountStops();
    aSaveBreakList(fDatabase);
}

void ABreakManager::aRemoveBreak(int32_t inID)
{
    // An unknown identifier changes nothing, so neither the save nor the notification takes place.
    if (!fBreaks.DeleteDescByID(inID))
        return;
    _CountStops();
    aSaveBreakList(fDatabase);
}

void ABreakManager::aToggleBreak(int32_t inID)
{
    if (ABreakDesc* desc = fBreaks.FindByID(inID))
        desc->SetDisabled(!desc->IsDisabled());
    aSaveBreakList(fDatabase);
}

// The text comes back as the tokens render it, empty if it gave none. False means an unknown
// identifier, with the text untouched.
bool ABreakManager::aSetBreakCondition(int32_t inID, VString& ioText)
{
    ABreakDesc* desc = fBreaks.FindByID(inID);
    if (desc == nullptr)
        return false;
    desc->SetCondition(ioText);
    aSaveBreakList(fDatabase);
    return true;
}

bool ABreakManager::aSetBreakSkipCount(int32_t inID, int16_t inCount)
{
    ABreakDesc* desc = fBreaks.FindByID(inID);
    if (desc == nullptr)
        return false;
    desc->SetSkipCount(inCount);
    aSaveBreakList(fDatabase);
    return true;
}

void ABreakManager::aRemoveAllBreaks()
{
    fBreaks.Clear();
    _CountStops();
    // The stamps lie in the statements themselves and outlive the descriptors, so they are wiped
    // from each registered run, the end stamp included.
    for (auto& [link, running] : fRunning) {
        link->fEndStamp = 0;
        if (link->fLines == nullptr)
            continue;
        for (int32_t line = 1; line <= link->fLineCount; ++line) {
            calcrec** handle = (*link->fLines)[line - 1];
            // Clears positive markers only, the ones that hold identifiers; other values are left
            // as they are.
            if (handle != nullptr && *handle != nullptr && (*handle)->breakMarker > 0)
                (*handle)->breakMarker = 0;
        }
    }
    aSaveBreakList(fDatabase);
}

// Pairs the two lists by position up to the shorter one and skips unknown identifiers. Going by
// identifier and not by line keeps neighbours apart: with break points on 5 and 6 moved to 6 and
// 7, the first move doesn't disturb the second.
bool ABreakManager::aMoveBreaks(const std::vector<int32_t>& inIDs, const std::vector<int32_t>& inLines)
{
    bool moved = false;
    for (size_t i = 0; i < inIDs.size() && i < inLines.size(); ++i) {
        ABreakDesc* desc = fBreaks.FindByID(inIDs[i]);
        if (desc != nullptr && desc->GetLine() != int16_t(inLines[i])) {
            desc->SetLine(int16_t(inLines[i]));
            moved = true;
        }
    }
    // One save for the whole batch, and none when every break point was already on its line.
    if (moved)
        aSaveBreakList(fDatabase);
    return moved;
}

// Fills three parallel lists: the same index in each describes one break point. The order is the
// reverse of the list's.
void ABreakManager::aGetBreaks(VCodeDescriptor* inCode, std::vector<int>& outLines, std::vector<short>& outIDs,
                               std::vector<bool>& outDisabled)
{
    outLines.clear();
    outIDs.clear();
    outDisabled.clear();
    for (size_t i = fBreaks.GetCount(); i-- > 0;) {
        ABreakDesc* desc = fBreaks.GetAt(i);
        if (desc->GetCode() == nullptr || !desc->GetCode()->IsEqual(inCode))
            continue;
        outLines.push_back(desc->GetLine());
        outIDs.push_back(short(desc->GetID()));
        outDisabled.push_back(desc->IsDisabled());
    }
}

namespace {

// The resource types of the lists in binary databases.
constexpr uint32_t kBreakListResType = Kind4("brkp");
constexpr uint32_t kCatchListResType = Kind4("atbl");

// The store a binary database keeps its user's lists in, with the user's
// number; null for a project, for a database that takes no design writes
// (when writing) and for one without a store.
CPseudoResContainer* ListStoreOf(V8ZDatabase* inDatabase, bool inForWriting, int32_t& outUser)
{
    // Null sends the caller to the JSON files or to nothing. Without a user callback there is no
    // key to store under, so the store isn't used at all.
    if (inDatabase == nullptr || inDatabase->GetProject() != nullptr || sListFiles.fCurrentUserID == nullptr)
        return nullptr;
    if (inForWriting && inDatabase->IsComponent())
        return nullptr;
    outUser = sListFiles.fCurrentUserID();
    return inDatabase->GetFirstResourceContainer();
}

// Writes the stream form of a list as the user's resource of that type; a
// failing stream writes nothing.
template <class List>
void SaveListResource(const List& inList, V8ZDatabase* inDatabase, uint32_t inType)
{
    int32_t user = 0;
    CPseudoResContainer* store = ListStoreOf(inDatabase, true, user);
    if (store == nullptr)
        return;
    VPtrStream out;
    VError err = out.OpenWriting();
    if (err == VE_OK)
        err = inList.WriteToStream(&out, 0);
    // The close stands first in the condition so that it runs even after a failed write; the data
    // is stored only when both went well.
    if (out.CloseWriting() == VE_OK && err == VE_OK)
        (void)store->AddResData(out.GetDataPtr(), int32_t(out.GetDataSize()), inType, user, nullptr, nullptr, true);
}

// Reads the user's resource of that type into the list; false when the
// database keeps no such store or holds no such resource. Read errors go
// no further: the list is left as its reader leaves it.
template <class List>
bool ReadListResource(List& ioList, V8ZDatabase* inDatabase, uint32_t inType)
{
    int32_t user = 0;
    CPseudoResContainer* store = ListStoreOf(inDatabase, false, user);
    if (store == nullptr)
        return false;
    int16_t error = 0;
    char** handle = store->GetRes(inType, user, &error);
    if (handle == nullptr)
        return false;
    VConstPtrStream in(*handle, VSize(GetHandleSize(handle)));
    if (in.OpenReading() == VE_OK) {
        (void)ioList.ReadFromStream(&in, 0);
        (void)in.CloseReading();
    }
    // Freed after the stream over its block is closed, not before.
    effhandle(handle);
    // True even when the contents could not be read: the resource exists, so the caller must not
    // turn to the list file.
    return true;
}

}   // namespace

// Saves to the resource store and to the list file, whichever applies, then tells the listeners
// and stamps the running code. The second part happens even without a database or a store, so the
// methods that change break points end here.
void ABreakManager::aSaveBreakList(V8ZDatabase* inDatabase)
{
    SaveListResource(fBreaks, inDatabase, kBreakListResType);
    if (inDatabase != nullptr && sListFiles.fRetainBreaksFile != nullptr) {
        // Storage errors are dropped: the list lives on in memory.
        if (VFile* file = sListFiles.fRetainBreaksFile(inDatabase, true)) {
            VJSONValue value;
            fBreaks.SaveToJSON(value);
            VString text;
            VJSONWriter writer(kJSONWriter_Pretty);
            // The file is replaced only once the whole text has been made, so a failure to render
            // leaves the earlier contents alone.
            if (writer.StringifyValue(value, text) == VE_OK)
                (void)file->SetContentAsString(text, VTC_UTF_8, eCRM_NONE, true);
            file->Release();
        }
    }
    _NotifyBreaksChanged();
}

namespace {

// A list file that is no list is renamed "<name>.bad" (replacing an older
// one), so that the next save, which starts from an empty list, does not
// write over what the developer may want back; a warning says where it went.
void SetAsideListFile(const VFile& inFile)
{
    VString name;
    inFile.GetName(name);
    // The suffix goes behind the full name, extension included: "list.json" becomes
    // "list.json.bad".
    VString aside = name;
    aside.AppendString(VString(".bad"));
    VFilePath target = inFile.GetPath();
    target.SetFileName(aside);
    // A failed move is not an error for the caller; it only changes the wording of the warning and
    // leaves out the second name.
    const bool moved = inFile.Move(target, nullptr, true) == VE_OK;
    ILogger* logger = GetApplicationLogger();
    if (logger == nullptr || !logger->ShouldLog(kLOG_WARNING))
        return;
    VString message(moved ? "the debugger's list file does not parse; it was set aside and the list starts empty"
                          : "the debugger's list file does not parse; the list starts empty");
    VLogEntry entry(kLOG_WARNING, FourCC("DBUG"), message);
    entry.AddValue("file", name);
    if (moved)
        entry.AddValue("setAside", aside);
    logger->Log(entry);
}

// The JSON of a list file; undefined when there is none or it does not
// parse (it is then set aside).
VJSONValue ReadListFile(VFile* (*inRetain)(V8ZDatabase*, bool), V8ZDatabase* inDatabase)
{
    VJSONValue value;
    if (inRetain == nullptr || inDatabase == nullptr)
        return value;
    VFile* file = inRetain(inDatabase, false);
    if (file == nullptr)
        return value;
    VString text;
    // A file that exists but can't be read is not set aside: the value stays undefined and the
    // file keeps its name. Only contents that were read and found wrong are moved away.
    if (file->Exists() && file->GetContentAsString(text, VTC_UTF_8, eCRM_NONE) == VE_OK) {
        if (VJSONImporter::ParseString(text, value) != VE_OK || !value.IsArray()) {
            // The value may hold something that parsed but is no array, so it is reset; callers
            // see the same result as for a missing file.
            value.SetUndefined();
            SetAsideListFile(*file);
        }
    }
    file->Release();
    return value;
}

}   // namespace

// The resource store comes first, and the file is read only when there is no such resource. The
// stops are counted again, but listeners are not told; ReloadBreakList adds that.
void ABreakManager::aReadBreakList(V8ZDatabase* inDatabase)
{
    if (!ReadListResource(fBreaks, inDatabase, kBreakListResType))
        fBreaks.LoadFromJSON(inDatabase, ReadListFile(sListFiles.fRetainBreaksFile, inDatabase));
    _CountStops();
}

// Break points found again at the same line of the same code keep their identifiers, so stamps
// already in running code still refer to them. The notification then stamps the new ones.
void ABreakManager::ReloadBreakList()
{
    aReadBreakList(fDatabase);
    _NotifyBreaksChanged();
}

// Forgets break points, runs and listeners but keeps the catches. Nothing is saved, so the stored
// list stays as it was.
void ABreakManager::aReinit()
{
    fBreaks.Clear();
    _CountStops();
    fRunning.clear();
    fListeners.clear();
}

int32_t ABreakManager::aAddCatch(int32_t inCommand) { return aAddCatch(new ACatchCommand(int16_t(inCommand))); }

// The list takes ownership of the catch. Null is refused with 0, which is never an identifier.
int32_t ABreakManager::aAddCatch(ACatchDesc* inCatch)
{
    if (inCatch == nullptr)
        return 0;
    fCatches.Append(inCatch);
    aSaveCatchList(fDatabase);
    _NotifyCatchesChanged();
    return inCatch->GetID();
}

void ABreakManager::aRemoveCatch(int32_t inID)
{
    (void)fCatches.DeleteDescByID(inID);
    aSaveCatchList(fDatabase);
    _NotifyCatchesChanged();
}

void ABreakManager::aToggleCatch(int32_t inID)
{
    if (ACatchDesc* desc = fCatches.FindByID(inID))
        desc->SetDisabled(!desc->IsDisabled());
    aSaveCatchList(fDatabase);
    _NotifyCatchesChanged();
}

void ABreakManager::aRemoveAllCatches()
{
    fCatches.Clear();
    aSaveCatchList(fDatabase);
    _NotifyCatchesChanged();
}

bool ABreakManager::aSetCatchCondition(int32_t inID, VString& ioText)
{
    ACatchDesc* desc = fCatches.FindByID(inID);
    if (desc == nullptr)
        return false;
    desc->SetCondition(ioText);
    aSaveCatchList(fDatabase);
    _NotifyCatchesChanged();
    return true;
}

bool ABreakManager::aSetCatchSkipCount(int32_t inID, int16_t inCount)
{
    ACatchDesc* desc = fCatches.FindByID(inID);
    if (desc == nullptr)
        return false;
    desc->SetSkipCount(inCount);
    aSaveCatchList(fDatabase);
    _NotifyCatchesChanged();
    return true;
}

// The caller gives up the new catch in any case: the list owns it when the identifier was found,
// and otherwise it is deleted here.
void ABreakManager::aReplaceCatch(int32_t inID, ACatchDesc* inCatch)
{
    if (!fCatches.ReplaceDesc(inID, inCatch))
        delete inCatch;
    aSaveCatchList(fDatabase);
    _NotifyCatchesChanged();
}

// Unlike the break list's save, this one notifies nobody; the methods that change catches call
// _NotifyCatchesChanged after it.
void ABreakManager::aSaveCatchList(V8ZDatabase* inDatabase)
{
    SaveListResource(fCatches, inDatabase, kCatchListResType);
    if (inDatabase == nullptr || sListFiles.fRetainCatchesFile == nullptr)
        return;
    VFile* file = sListFiles.fRetainCatchesFile(inDatabase, true);
    if (file == nullptr)
        return;
    VJSONValue value;
    fCatches.SaveToJSON(value);
    VString text;
    VJSONWriter writer(kJSONWriter_Pretty);
    if (writer.StringifyValue(value, text) == VE_OK)
        (void)file->SetContentAsString(text, VTC_UTF_8, eCRM_NONE, true);
    file->Release();
}

void ABreakManager::aReadCatchList(V8ZDatabase* inDatabase)
{
    if (ReadListResource(fCatches, inDatabase, kCatchListResType)) {
        _NotifyCatchesChanged();
        return;
    }
    const VJSONValue value = ReadListFile(sListFiles.fRetainCatchesFile, inDatabase);
    // A missing file empties the list; a file read appends to it.
    if (!value.IsArray())
        fCatches.Clear();
    else
        fCatches.LoadFromJSON(inDatabase, value);
    _NotifyCatchesChanged();
}

// Method and expression catches can match at any statement, while for command catches the lines
// that call the command can be worked out beforehand. Disabled catches count here as well.
bool ABreakManager::IsAnyCatchOfEveryStatement() const
{
    for (size_t i = 0; i < fCatches.GetCount(); ++i) {
        if (dynamic_cast<const ACatchCommand*>(fCatches.GetAt(i)) == nullptr)
            return true;
    }
    return false;
}

// Tells whether a run needs its statements checked at all. Disabled flags and conditions are not
// looked at; aTestCatches applies them at the statement.
bool ABreakManager::aCatchesInRun(cctLink* inLink)
{
    for (size_t i = 0; i < fCatches.GetCount(); ++i) {
        if (auto* command = dynamic_cast<ACatchCommand*>(fCatches.GetAt(i));
            command != nullptr && command->CallsInRun(inLink))
            return true;
    }
    return false;
}

ACatchDesc* ABreakManager::aTestCatches(cctLink* inLink)
{
    if (fCatches.GetCount() == 0 || inLink == nullptr || inLink->fCurrentLine > inLink->fLineCount)
        return nullptr;
    // Starts with the catch at the end of the list and returns the first that holds; the ones
    // before it aren't tested and keep their skips.
    for (size_t i = fCatches.GetCount(); i-- > 0;) {
        ACatchDesc* desc = fCatches.GetAt(i);
        // The condition comes last because asking it may use up a skip, which must happen only for
        // a real, enabled match.
        if (!desc->IsDisabled() && desc->aTestCatch(inLink) && desc->IsConditionOK(inLink))
            return desc;
    }
    return nullptr;
}

void ABreakManager::aRegisterCalc(V8ZDatabase* inDatabase, int32_t inCodeID, cctLink* inLink)
{
    auto it = fRunning.find(inLink);
    if (it != fRunning.end()) {
        // The same link can be registered more than once; only the first time stamps its lines,
        // and as many unregistrations are needed to end it.
        ++it->second.fCount;
        return;
    }
    Running running{inDatabase, inCodeID, 1};
    fRunning.emplace(inLink, running);
    _SetBreaksInCalc(inLink, running);
}

// Undoes one registration. With the last one the run is forgotten, and the code's break points
// that aren't persistent are removed. An unknown or null link is ignored.
void ABreakManager::aUnregisterCalc(cctLink* inLink)
{
    auto it = fRunning.find(inLink);
    if (inLink == nullptr || it == fRunning.end())
        return;
    if (--it->second.fCount > 0)
        return;
    // Copied because the erase below destroys the entry, and its database and code number are
    // needed afterwards. The erase comes before the removals, whose notifications would otherwise
    // stamp this run again.
    const Running running = it->second;
    fRunning.erase(it);
    if (running.fCodeID == 0 || !fBreaks.IsTargeted(running.fDatabase, running.fCodeID))
        return;
    // Temporary break points that were never reached go with the last run.
    for (size_t i = fBreaks.GetCount(); i-- > 0;) {
        // Each removal calls the listeners, which may remove further break points, so the index is
        // checked against the current count on every turn.
        if (i >= fBreaks.GetCount())
            continue;
        ABreakDesc* desc = fBreaks.GetAt(i);
        if (!desc->IsPersistent() && desc->GetCodeID() == running.fCodeID)
            aRemoveBreak(desc->GetID());
    }
}

namespace {

// Writes the identifier into the statement of that line, or into the end
// stamp for line count + 1; arms the run so that its statements are checked.
void StampLine(cctLink* inLink, int32_t inLine, int32_t inID)
{
    if (inLine >= 1 && inLine <= inLink->fLineCount && inLink->fLines != nullptr) {
        calcrec** handle = (*inLink->fLines)[inLine - 1];
        if (handle == nullptr || *handle == nullptr)
            return;
        (*handle)->breakMarker = int16_t(inID);
        VDebugContext::ArmRun(inLink);
    } else if (inLine == inLink->fLineCount + 1) {
        inLink->fEndStamp = int16_t(inID);
        VDebugContext::ArmRun(inLink);
    }
}

}   // namespace

void ABreakManager::_SetBreaksInCalc(cctLink* inLink, const Running& inRunning)
{
    // Most of the work is avoided here: a run whose code has no break point is neither searched
    // nor armed on their account.
    if (!fBreaks.IsTargeted(inRunning.fDatabase, inRunning.fCodeID))
        return;
    // A temporary break point's stamp, written into the lines while another
    // run of the code was registered, is checked in this run too.
    VDebugContext::ArmRun(inLink);
    for (size_t i = 0; i < fBreaks.GetCount(); ++i) {
        ABreakDesc* desc = fBreaks.GetAt(i);
        if (desc->IsPersistent() && desc->GetDatabase() == inRunning.fDatabase &&
            desc->GetCodeID() == inRunning.fCodeID)
            StampLine(inLink, desc->GetLine(), desc->GetID());
    }
}

void ABreakManager::_AddBreakInLivingCode(V8ZDatabase* inDatabase, int32_t inCodeID, int32_t inID, int32_t inLine)
{
    // The same code can be running several times, and each run has its own link to arm, so the
    // loop doesn't stop at the first match.
    for (auto& [link, running] : fRunning) {
        if (running.fDatabase == inDatabase && running.fCodeID == inCodeID)
            StampLine(link, inLine, inID);
    }
}

// Stamps every break point into every run of its code, temporary ones included. Repeating it is
// harmless: a line stamped before gets the same identifier again.
void ABreakManager::_AddBreaksInLivingCode()
{
    for (size_t i = fBreaks.GetCount(); i-- > 0;) {
        ABreakDesc* desc = fBreaks.GetAt(i);
        _AddBreakInLivingCode(desc->GetDatabase(), desc->GetCodeID(), desc->GetID(), desc->GetLine());
    }
}

void ABreakManager::_NotifyBreaksChanged()
{
    ++fBreakChanges;
    // Goes over a copy of the set, so a listener may register or unregister listeners from its
    // callback without breaking the loop.
    for (IBreakListener* listener : std::set<IBreakListener*>(fListeners))
        listener->DoBreakListChanged(this);
    _AddBreaksInLivingCode();
}

void ABreakManager::_NotifyCatchesChanged()
{
    // Done here for all catch changes, so the methods above need not do it; the break methods
    // count for themselves.
    _CountStops();
    ++fCatchChanges;
    for (IBreakListener* listener : std::set<IBreakListener*>(fListeners))
        listener->DoCatchListChanged(this);
    if (fCatchesChanged != nullptr)
        fCatchesChanged(fCatchesChangedData);
    // The runs under way that call a caught command check their statements
    // from now on.
    for (auto& [link, running] : fRunning) {
        if (aCatchesInRun(link))
            VDebugContext::ArmRun(link);
    }
}

// ---------------------------------------------------------------------------
// Stream forms

namespace {

// Versions are negative and grow downwards, and the readers compare them so: the break list
// accepts -3 and below, the catch list -4 and below.
constexpr int32_t kBreakListVersion = -3;
constexpr int32_t kCatchListVersion = -4;
// The fewest bytes one element takes, so that a count is checked against
// what remains before anything is made for it.
constexpr int64_t kMinBreakBytes = 16;
constexpr int64_t kMinCatchBytes = 14;

// The count of a list: refused when negative or when that many elements
// cannot fit in what remains.
VError ReadCount(VStream* ioStream, int64_t inMinBytes, int32_t& outCount)
{
    // Zero on every failure, so a loop over the count does nothing.
    outCount = 0;
    VError err = ioStream->Get(&outCount);
    if (err != VE_OK)
        return err;
    // With 100 bytes left and 16 per element at least, 6 elements can fit and a count of 7 is
    // refused. Dividing what remains avoids a product of count and size.
    if (outCount < 0 || int64_t(outCount) > ioStream->GetRemaining() / inMinBytes)
        return VE_STREAM_BAD_DATA;
    return VE_OK;
}

}   // namespace

VError ATraceDesc::WriteTraceToStream(VStream* ioStream) const
{
    // The order is reserved word, disabled flag, skip count, condition, and ReadTraceFromStream
    // depends on it. After an error the later parts are not written.
    VError err = ioStream->PutWord(fReserved);
    if (err == VE_OK)
        err = ioStream->PutWord(fDisabled ? 1 : 0);
    if (err == VE_OK)
        err = ioStream->PutWord(fSkipCount);
    if (err == VE_OK)
        err = wWriteCalcToStream(ioStream, fCondition);
    return err;
}

VError ATraceDesc::ReadTraceFromStream(VStream* ioStream)
{
    // Everything is read into locals first, so a stream that fails halfway leaves the descriptor
    // as it was.
    int16_t reserved = 0;
    int16_t disabled = 0;
    int16_t skip = 0;
    VError err = ioStream->Get(&reserved);
    if (err == VE_OK)
        err = ioStream->Get(&disabled);
    if (err == VE_OK)
        err = ioStream->Get(&skip);
    calcrec** condition = nullptr;
    if (err == VE_OK)
        err = wReadCalcFromStream(ioStream, 0, &condition);
    if (err != VE_OK)
        return err;
    fReserved = reserved;
    fDisabled = disabled != 0;
    fSkipCount = skip < 0 ? 0 : skip > 1000 ? 1000 : skip;
    // The countdown is at its end after reading, so the first hit that meets the condition stops;
    // SetSkipCount would start it anew.
    fSkipsLeft = 0;
    DisposeFormula(fCondition);
    // An empty handle is no condition.
    if (condition != nullptr && GetHandleSize(reinterpret_cast<char**>(condition)) <= kCalcHeaderSize)
        DisposeFormula(condition);
    fCondition = condition;
    return VE_OK;
}

VError ACatchCommand::WriteOwnToStream(VStream* ioStream) const { return ioStream->PutWord(fCommand); }

VError ACatchCommand::ReadOwnFromStream(VStream* ioStream) { return ioStream->Get(&fCommand); }

VError ACatchMethod::WriteOwnToStream(VStream* ioStream) const { return ioStream->PutString(fPattern); }

VError ACatchMethod::ReadOwnFromStream(VStream* ioStream) { return ioStream->GetString(fPattern); }

VError ACatchExpression::WriteOwnToStream(VStream* ioStream) const { return wWriteCalcToStream(ioStream, fExpression); }

// The old expression is replaced only after the new one was read. The label isn't in the stream
// and is rendered again from the tokens.
VError ACatchExpression::ReadOwnFromStream(VStream* ioStream)
{
    calcrec** expression = nullptr;
    const VError err = wReadCalcFromStream(ioStream, 0, &expression);
    if (err != VE_OK)
        return err;
    DisposeFormula(fExpression);
    fExpression = expression;
    fText.Clear();
    if (fExpression != nullptr)
        (void)wDetokenize(nullptr, fExpression, fText, false);
    return VE_OK;
}

VError ABreakDescArray::WriteToStream(VStream* ioStream, int32_t) const
{
    // Counts just the break points the loop below writes; a count that includes the others would
    // send the reader past the end of the list.
    int32_t count = 0;
    for (ABreakDesc* desc : fDescs)
        count += desc->IsPersistent() ? 1 : 0;
    VError err = ioStream->PutLong(kBreakListVersion);
    if (err == VE_OK)
        err = ioStream->PutLong(count);
    for (ABreakDesc* desc : fDescs) {
        if (err != VE_OK)
            break;
        if (!desc->IsPersistent())
            continue;
        err = desc->WriteTraceToStream(ioStream);
        if (err == VE_OK)
            err = ioStream->PutWord(desc->GetLine());
        if (err == VE_OK)
            err = ioStream->PutWord(int16_t(int32_t(desc->GetType()) & 0xFFFF));
        // A break point without code can't be found again by a reader, so it fails the whole list,
        // and SaveListResource then stores nothing.
        if (err == VE_OK)
            err = desc->GetCode() != nullptr ? WriteCodeDescToStream(ioStream, desc->GetCode()) : VE_STREAM_BAD_DATA;
    }
    return err;
}

VError ABreakDescArray::ReadFromStream(VStream* ioStream, int32_t)
{
    // The temporary break points stay whatever the stream holds.
    std::vector<ABreakDesc*> aside;
    for (ABreakDesc* desc : TakeAll()) {
        if (desc->IsTemporary())
            AddBreak(desc);
        else
            aside.push_back(desc);
    }
    // Called on each way out, as the set-aside break points belong to this function until they are
    // added back.
    auto dropAside = [&aside] {
        for (ABreakDesc* old : aside)
            delete old;
        aside.clear();
    };
    int32_t version = 0;
    VError err = ioStream->Get(&version);
    // Refuses -2 and anything above it, positive numbers included; -3 is what WriteToStream puts
    // there.
    if (err == VE_OK && version >= -2)
        err = kBreakStreamBadVersion;
    int32_t count = 0;
    if (err == VE_OK)
        err = ReadCount(ioStream, kMinBreakBytes, count);
    if (err != VE_OK) {
        dropAside();
        return err;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Only a carrier for the settings: they come first in the stream, while the code, which
        // the real break point needs in its constructor, comes last.
        auto* read = new ABreakDesc(eBreakType_Simple, nullptr, 0, true, false);
        int16_t line = 0;
        int16_t type = 0;
        VCodeDescriptor* code = nullptr;
        err = read->ReadTraceFromStream(ioStream);
        if (err == VE_OK)
            err = ioStream->Get(&line);
        if (err == VE_OK)
            err = ioStream->Get(&type);
        if (err == VE_OK)
            err = ReadCodeDescFromStream(ioStream, 0, &code);
        if (err != VE_OK) {
            delete read;
            if (code != nullptr)
                code->Release();
            Clear();
            dropAside();
            return err;
        }
        auto* desc = new ABreakDesc(eBreakType(type), code, line, true, false);
        *static_cast<ATraceDesc*>(desc) = *read;
        delete read;
        if (code != nullptr)
            code->Release();   // the break point holds its own reference
        // By now the element has been read to its end, so one whose code is missing or no longer
        // valid can be dropped and the next one still starts at the right place.
        if (code == nullptr || !desc->GetCode()->Validate()) {
            delete desc;
            continue;
        }
        AddBreakKeepingIdentity(*this, desc, aside);
    }
    dropAside();
    return VE_OK;
}

VError ACatchDescArray::WriteToStream(VStream* ioStream, int32_t) const
{
    VError err = ioStream->PutLong(kCatchListVersion);
    if (err == VE_OK)
        err = ioStream->PutLong(int32_t(fDescs.size()));
    for (ACatchDesc* desc : fDescs) {
        if (err != VE_OK)
            break;
        // The kind goes first because the reader has to make an object of the right class before
        // it can read the rest.
        err = ioStream->PutLong(int32_t(desc->aGetType()));
        if (err == VE_OK)
            err = desc->WriteTraceToStream(ioStream);
        if (err == VE_OK)
            err = desc->WriteOwnToStream(ioStream);
    }
    return err;
}

VError ACatchDescArray::ReadFromStream(VStream* ioStream, int32_t)
{
    // Cleared before anything is read, and cleared again on an error, so the list holds either the
    // whole stream or nothing.
    Clear();
    int32_t version = 0;
    VError err = ioStream->Get(&version);
    if (err == VE_OK && version >= -3)
        err = kBreakStreamBadVersion;
    int32_t count = 0;
    if (err == VE_OK)
        err = ReadCount(ioStream, kMinCatchBytes, count);
    for (int32_t i = 0; err == VE_OK && i < count; ++i) {
        uint32_t kind = 0;
        err = ioStream->Get(&kind);
        if (err != VE_OK)
            break;
        // An unknown kind ends the reading instead of being skipped: without its class, nobody
        // knows how many bytes to pass over.
        ACatchDesc* desc = ACatchDesc::NewObject(kind);
        if (desc == nullptr) {
            err = kBreakStreamUnknownKind;
            break;
        }
        err = desc->ReadTraceFromStream(ioStream);
        if (err == VE_OK)
            err = desc->ReadOwnFromStream(ioStream);
        if (err != VE_OK) {
            // Not yet in the list, so the clearing below would not reach it.
            delete desc;
            break;
        }
        fDescs.push_back(desc);
    }
    if (err != VE_OK)
        Clear();
    return err;
}
