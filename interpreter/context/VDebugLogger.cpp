// The debug log (see VDebugLogger.h): its files in the Logs folder, the
// begin and end lines of each call in the readable or the tabular format,
// the entry points that the interpreter calls around commands, methods,
// member functions, plug-in calls and processes, and the command filter.
#include "interpreter/context/VDebugLogger.h"

#include <locale.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/definition/ILanguageLocalization.h"
#include "language/definition/V8ZPluginList.h"
#include "language/definition/VLanguageNames.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VTokensToText.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTime.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "platform/core/VLog.h"
#include "platform/core/VSplitableLogFile.h"
#include "platform/core/VUUID.h"
#include "platform/gui/VSystem.h"
#include "values/DateTime8Z.h"
#include "values/ProcessNumbers8Z.h"
#include "values/ValueText8Z.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VFormulaParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VCalcBlock.h"

namespace {

// Null means no filter. The set is replaced whole by an atomic store and not edited in place, so a
// reader that has loaded its own reference keeps a complete set even if another task installs a
// new one during the lookup.
std::shared_ptr<const VDebugLogger::CommandSet> dlog_sCommandsToLog;
// Null until a finder is installed; while it is null OpenFile fails, so no log can start.
std::atomic<VDebugLogger::LogsFolderFinder> dlog_sFolderFinder{nullptr};

uint32_t dlog_SystemMilliseconds() { return ovak::VSystem::GetCurrentTime(); }
uint32_t dlog_SystemTimeOfDay() { return ovak::VSystem::GetLocalTimeOfDay(); }
std::time_t dlog_SystemNow() { return std::time(nullptr); }

// The three clock sources are called without a null test, as in dlog_sMilliseconds.load()(). That
// holds because they start on the system functions and SetClock replaces a null member by the
// system function.
std::atomic<uint32_t (*)()> dlog_sMilliseconds{&dlog_SystemMilliseconds};
std::atomic<uint32_t (*)()> dlog_sTimeOfDay{&dlog_SystemTimeOfDay};
std::atomic<std::time_t (*)()> dlog_sNow{&dlog_SystemNow};

// The database log that last opened a file, for the folder services.
std::mutex dlog_sHostLock;
// Not owned. The logger's destructor clears it under dlog_sHostLock, so code that holds this lock
// can use the pointer without keeping a reference.
const VDebugLogger* dlog_sHost = nullptr;

// Day length used both to find how far the logger's start lies from midnight and to wrap a running
// time back into a time of day.
constexpr uint32_t kMillisecondsPerDay = 86400000u;
// Counted in characters of the text before its control characters are escaped, so a written
// parameter can still come out longer.
constexpr size_t kShortenedLength = 100;

// The commands whose parameters are given whole (SQL and ODBC statements).
bool dlog_KeepsWholeText(int32_t inCommand)
{
    // The answer becomes ShortenParameter's inWhole: a true spares the text from being cut, but
    // its control characters are escaped all the same.
    switch (inCommand) {
        case 820:
        case 947:
        case 948:
        case 949:
        case 1089:
            return true;
        default:
            return false;
    }
}

// The commands that take secrets, with the parameters that hold them (bit
// n-1 for parameter n): a password, a key or a login is never written in
// the clear; "****" stands in its place.
struct dlog_SecretParameters {
    int32_t fCommand;
    uint32_t fMask;
};
// The lowest bit stands for parameter 1. 0x6 is binary 110, so parameters 2 and 3 are hidden; 0x3E
// is 111110, so parameters 2 to 6; 0x8 is parameter 4 alone. The search stops at the first row of
// a command, so a command with several secrets needs one row with a combined mask, not several
// rows.
constexpr dlog_SecretParameters dlog_kSecretCommands[] = {
    {182, 0x1},     // Encode password
    {281, 0x7},     // Change own password
    {612, 0x8},     // Set user attributes: the password
    {638, 0x2},     // Check password
    {688, 0x3},     // Generate encryption key pair
    {689, 0x1},     // Encrypt blob: the key
    {690, 0x1},     // Decrypt blob: the key
    {786, 0x2},     // Set web service authentication
    {817, 0x6},     // External sql login: user and password
    {946, 0x2},     // Validate digest web password
    {959, 0x6},     // Use external sql: user and password
    {1161, 0x2},    // Http authenticate
    {1326, 0x6},    // Ldap login: login and password
    {1533, 0x1},    // Password hash generate
    {1534, 0x3},    // Password hash verify
    {1610, 0x3E},   // Encrypt base: the keys and pass phrases
};

// A command without a row gives 0, which hides no parameter. GlobalLogCommand tests the bits one
// by one while it builds the parameter list.
uint32_t dlog_SecretMask(int32_t inCommand)
{
    for (const dlog_SecretParameters& row : dlog_kSecretCommands) {
        if (row.fCommand == inCommand)
            return row.fMask;
    }
    return 0;
}

// "PWD=" parts of a connection string (any case) up to the next ";" (or,
// in a formula's text, the quote that ends the string).
void dlog_MaskConnectionPasswords(std::string& ioText)
{
    // Each pass masks one value and moves this position past it. "UID=a;PWD=xyz;DB=b" becomes
    // "UID=a;PWD=****;DB=b" in the first pass, and the second finds nothing more and returns.
    size_t from = 0;
    for (;;) {
        size_t at = std::string::npos;
        // The bound is written as an addition because size() is unsigned: size() - 4 would wrap to
        // a huge number for a text shorter than four characters, and the reads below would leave
        // the text.
        for (size_t i = from; i + 4 <= ioText.size(); ++i) {
            if ((ioText[i] == 'P' || ioText[i] == 'p') && (ioText[i + 1] == 'W' || ioText[i + 1] == 'w') &&
                (ioText[i + 2] == 'D' || ioText[i + 2] == 'd') && ioText[i + 3] == '=') {
                at = i + 4;
                break;
            }
        }
        if (at == std::string::npos)
            return;
        // An empty value is masked too: in "PWD=;" the end equals the start, nothing is removed
        // and the stars are inserted before the semicolon.
        size_t end = ioText.find_first_of(";\"", at);
        if (end == std::string::npos)
            end = ioText.size();
        ioText.replace(at, end - at, "****");
        // The step is the length of the stars just written, not of the value they replaced. The
        // scan goes on at the delimiter, so it neither skips text nor meets the same "PWD=" again.
        from = at + 4;
    }
}

std::string dlog_UTF8(const ovak::VString& inText) { return inText.ToStdString(); }

// Null passes through, and dlog_OpenLogger takes null as well, so the entry points chain the two
// calls and test only the logger at the end.
VDBLanguageContext_interpreted* dlog_Interpreted(VDBLanguageContext* inContext)
{
    return inContext != nullptr ? VDBLanguageContext_interpreted::From(inContext) : nullptr;
}

// The localized name of a form event: item (event + 1) of the event names
// list; empty when the application has none.
std::string dlog_FormEventName(int32_t inEvent)
{
    // The number of the list that holds the event names. Its items count from 1 while events count
    // from 0, so event 4 asks for item 5.
    constexpr int kFormEventNames = 483;
    const auto getManager = ovak::VLanguage_GetHost().fGetApplicationLocalizationManager;
    const ovak::ILanguageLocalization* manager = getManager != nullptr ? getManager() : nullptr;
    ovak::VString name;
    if (manager == nullptr || !manager->LocalizeStrSharpCode(kFormEventNames, int(inEvent) + 1, name))
        return std::string();
    return dlog_UTF8(name);
}

// The active log of a context when its file is open; null otherwise.
VDebugLogger* dlog_OpenLogger(const VDBLanguageContext_interpreted* inContext)
{
    // This is a first test made outside the log's lock. The log may be stopped before the line is
    // written; Begin and End therefore look at fOpen again under the lock and write nothing when
    // it has closed.
    if (inContext == nullptr)
        return nullptr;
    VDebugLogger* logger = inContext->GetActiveDebugLogger();
    return logger != nullptr && logger->IsOpen() ? logger : nullptr;
}

// The C-locale rendering of the start-up time, whatever the process's locale.
std::string dlog_StartupLine(std::time_t inNow)
{
    struct tm local {};
    (void)::localtime_r(&inNow, &local);
    char buffer[512];
    // Leaves an empty string in the buffer for the case where the C locale cannot be made; the
    // start-up line is then written without its time.
    buffer[0] = 0;
    if (locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(0))) {
        (void)::strftime_l(buffer, sizeof buffer, "%A, %B %d, %Y %I:%M:%S %p", &local, c);
        ::freelocale(c);
    }
    return std::string("-- Startup on: ") + buffer + " --\n";
}

// ---- command parameters handed unevaluated

// "[name]" of a table; empty without one.
std::string dlog_DecoratedTableName(const ovak::VDB8ZTableProxy* inTable)
{
    if (inTable == nullptr)
        return std::string();
    ovak::VString name;
    ovak::GetLanguageNames().GetTableName(inTable, name);
    return "[" + dlog_UTF8(name) + "]";
}

// Whether the formula parameter at position inNumber was passed by compiled
// code (its offset is the compiled marker).
bool dlog_IsCompiledFormula(const ovak::runtime8zLink& inLink, int inNumber)
{
    // A formula takes two parameters, the formula and its offset right after it, so position
    // inNumber + 1 has to exist as well. With two parameters, a formula at position 2 has no
    // offset and is not taken for compiled.
    if (inNumber < 1 || inNumber + 1 > inLink.fParameterCount || inLink.fParameters == nullptr)
        return false;
    // The array counts from 0 and positions from 1, so index inNumber is the parameter after the
    // formula.
    const champvar_template<256>* offset = inLink.fParameters[inNumber];
    if (offset == nullptr || offset->fKind != CV_Long)
        return false;
    int32_t start = 0;
    std::memcpy(&start, offset->fPayload, sizeof start);
    // Only the low 16 bits of the long are compared with the marker; whatever the upper half holds
    // is ignored.
    return int16_t(start) == ovak::kCompiledFormulaMarker;
}

// The source text of the formula parameter at position inNumber, rendered
// from its tokens against inTable; "_tokenized_formula_" for compiled code,
// empty when it cannot be read.
std::string dlog_FormulaText(ovak::runtime8zLink& ioLink, int inNumber, const ovak::VDB8ZTableProxy* inTable,
                             ovak::VLegacyLanguage* inLanguage)
{
    // Tested before parsing, so that ParseFormula is not called for a formula that compiled code
    // passed.
    if (dlog_IsCompiledFormula(ioLink, inNumber))
        return "_tokenized_formula_";
    // The parsed formula belongs to this function. The renderer works from the same handle, so the
    // text must be taken before DisposeFormula; the null return needs no disposal.
    calcrec** formula = ovak::ParseFormula(&ioLink, inNumber, nullptr);
    if (formula == nullptr)
        return std::string();
    CTokens2Text renderer(formula, inTable, false, false, false, inLanguage);
    ovak::VString text;
    renderer.GetText(text);
    DisposeFormula(formula);
    return dlog_UTF8(text);
}

// The parameter list of the commands that take a formula: the table they
// work on, then the formula.
std::string dlog_FormulaCommandParameters(ovak::runtime8zLink& ioLink, ovak::VLegacyLanguage* inLanguage)
{
    const int32_t command = ioLink.fCommandNumber;
    // This command gets the placeholder alone, with no table in front and no parsing of its
    // parameters.
    if (command == 1597)
        return "_tokenized_formula_";
    const ovak::VDB8ZTableProxy* table = nullptr;
    // Stands for the commands whose first parameter is a field; for the others the position is
    // replaced by what ParseFirstTableParam returns.
    int formulaAt = 2;
    if (command == 73 || command == 108) {
        // The subtable of the field in first position.
        ovak::VDB8ZTableProxy* proxy = nullptr;
        if (ovak::GetTableOrSubTableParam(&ioLink, 1, proxy, false))
            table = proxy;
    } else {
        // A number of 0 or less means that no table was found. The proxy stays null, the list then
        // starts directly with the formula, and the formula is rendered without a table.
        int16_t number = 0;
        formulaAt = ovak::ParseFirstTableParam(&ioLink, number, false);
        table = number > 0 ? ovak::tableparams::TableProxy(&ioLink, number) : nullptr;
    }
    // The separator follows only a table that was really named: the list reads "[Name];formula"
    // with a table and "formula" without one, never with a leading semicolon.
    std::string list = dlog_DecoratedTableName(table);
    if (!list.empty())
        list += ';';
    if (command == 300)
        list += "_tokenized_formula_";
    else
        list += dlog_FormulaText(ioLink, formulaAt, table, inLanguage);
    return list;
}

// GlobalLogCommand sends these commands to dlog_FormulaCommandParameters instead of its parameter
// loop. A command added here also needs its table and formula positions handled there.
bool dlog_IsFormulaCommand(int32_t inCommand)
{
    switch (inCommand) {
        case 48:
        case 70:
        case 73:
        case 108:
        case 207:
        case 300:
        case 1597:
            return true;
        default:
            return false;
    }
}

// The text of an operand passed as a token: a variable as the text of a
// pointer to it ("Nil" when none can be made), a field, a parameter or an
// operator as its source text, anything else (a formula's positions) empty.
std::string dlog_TokenOperandText(const champvar_template<256>& inCell, VDBLanguageContext* inContext,
                                  ovak::VLegacyLanguage* inLanguage)
{
    switch (inCell.fKind) {
        case variab:
        case localvar:
        case globglobvar:
        case tokenVariable: {
            // The scope that CreateVariablePointer expects: 0 for localvar, 2 for globglobvar, and
            // 1 for the two remaining kinds of this case, variab and tokenVariable.
            const uint8_t scope = inCell.fKind == localvar ? 0 : inCell.fKind == globglobvar ? 2 : 1;
            ovak::VString name;
            TokenStringToVString(inCell.fPayload, name);
            // The reference obtained here is released once the text is made. ToString is called
            // even when the pointer is null, which is how the "Nil" text comes about.
            V8ZPointer* pointer = V8ZPointer::CreateVariablePointer(scope, name, -1, -1, inContext);
            ovak::VString text;
            V8ZPointer::ToString(pointer, inContext, text);
            if (pointer != nullptr)
                pointer->Release();
            return dlog_UTF8(text);
        }
        case operation:
        case parametre:
        case xcritere: {
            // Zeroed first, so that any part of the token that the copy does not reach has a
            // defined value. The copy takes the cell's whole payload, so the token's payload must
            // be at least as large.
            champoper token{};
            token.kind = inCell.fKind;
            std::memcpy(token.payload, inCell.fPayload, sizeof inCell.fPayload);
            ovak::VString text;
            CTokens2Text::ChampOperToString(nullptr, token, text, 0, nullptr, inLanguage);
            return dlog_UTF8(text);
        }
        default:
            return std::string();
    }
}

// Pads below ten and keeps only the last two digits above 99: 7 gives "07" and 123 gives "23". The
// callers pass hours, minutes and seconds, which stay under 100.
void dlog_AppendTwoDigits(std::string& ioText, uint32_t inValue)
{
    ioText += char('0' + (inValue / 10) % 10);
    ioText += char('0' + inValue % 10);
}

}   // namespace

// ---------------------------------------------------------------- entries

VDebugLoggerInfo::VDebugLoggerInfo(EInfoType inKind, int32_t inLevel) : fKind(inKind), fLevel(inLevel) {}

// Gives back the reference that SetCodeDescriptor took; the descriptor thus lives at least as long
// as the entry, even when the entry is written after its frame has gone.
VDebugLoggerInfo::~VDebugLoggerInfo()
{
    if (fDescriptor != nullptr)
        fDescriptor->Release();
}

void VDebugLoggerInfo::SetCodeDescriptor(ovak::VCodeDescriptor* inDescriptor)
{
    // The new descriptor is retained before the old one is released. If both are the same object
    // and this entry holds its last reference, the other order would destroy it before it is
    // stored again.
    if (inDescriptor != nullptr)
        inDescriptor->Retain();
    if (fDescriptor != nullptr)
        fDescriptor->Release();
    fDescriptor = inDescriptor;
}

// ---------------------------------------------------------------- the filter

std::shared_ptr<const VDebugLogger::CommandSet> VDebugLogger::GetCommandsToLog()
{
    return std::atomic_load(&dlog_sCommandsToLog);
}

void VDebugLogger::SetCommandsToLog(std::shared_ptr<const CommandSet> inCommands)
{
    std::atomic_store(&dlog_sCommandsToLog, std::move(inCommands));
}

bool VDebugLogger::IsCommandLogged(int32_t inCommand)
{
    // No filter lets every command through, whereas an installed but empty set lets none through.
    // The local pointer holds the set for the length of the lookup.
    const std::shared_ptr<const CommandSet> filter = GetCommandsToLog();
    return filter == nullptr || filter->count(inCommand) != 0;
}

// ---------------------------------------------------------------- the logger

VDebugLogger::VDebugLogger(uint32_t inOptions)
    : fStartTick(dlog_sMilliseconds.load()()),
      fMillisecondsToMidnight(int32_t(kMillisecondsPerDay - dlog_sTimeOfDay.load()() % kMillisecondsPerDay)),
      fOptions(inOptions)
{}

VDebugLogger::~VDebugLogger()
{
    {
        // Cleared in its own scope, before any member is destroyed, so GetHostLogFilPath cannot
        // reach a logger that is going away: it waits for this lock or finds null.
        std::lock_guard<std::mutex> lock(dlog_sHostLock);
        if (dlog_sHost == this)
            dlog_sHost = nullptr;
    }
    // Only the reference is dropped here. A begin line that still waits is written by StopFile, so
    // a logger has to be stopped before its last release for that line to reach the file.
    if (fPending != nullptr)
        fPending->Release();
}

void VDebugLogger::SetLogsFolderFinder(LogsFolderFinder inFinder) { dlog_sFolderFinder.store(inFinder); }

void VDebugLogger::SetClock(const Clock& inClock)
{
    // Each member is handled on its own, so a caller may replace one source and leave the others
    // null. A logger reads its start tick and its distance to midnight in its constructor; the
    // clock must be set before the logger is made, or its elapsed times mix two clocks.
    dlog_sMilliseconds.store(inClock.fMilliseconds != nullptr ? inClock.fMilliseconds : &dlog_SystemMilliseconds);
    dlog_sTimeOfDay.store(inClock.fTimeOfDay != nullptr ? inClock.fTimeOfDay : &dlog_SystemTimeOfDay);
    dlog_sNow.store(inClock.fNow != nullptr ? inClock.fNow : &dlog_SystemNow);
}

void VDebugLogger::ResetClock() { SetClock(Clock{nullptr, nullptr, nullptr}); }

int32_t VDebugLogger::GetResumeFileNumber() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fResumeFileNumber;
}

// An id of 0 opens the database's log, any other id the log of that process. The file part runs
// first and has released fLock when it returns; only a log that really opened can become the host
// log.
bool VDebugLogger::Open(uint32_t inProcessUniqueID)
{
    if (!OpenFile(inProcessUniqueID))
        return false;
    // After the log's own lock: the folder services take the host's lock
    // first, then the log's.
    if (inProcessUniqueID == 0) {
        std::lock_guard<std::mutex> host(dlog_sHostLock);
        dlog_sHost = this;
    }
    return true;
}

bool VDebugLogger::OpenFile(uint32_t inProcessUniqueID)
{
    std::lock_guard<std::mutex> lock(fLock);
    // The file object is made at the first opening and outlives StopFile, so a log started again
    // keeps its folder, its name and its numbering without asking the finder again.
    if (fFile == nullptr) {
        const LogsFolderFinder finder = dlog_sFolderFinder.load();
        std::string folder;
        // A missing finder, a refusal and an empty folder name all leave the logger without a
        // file, and the caller learns it from the false.
        if (finder == nullptr || !finder(fDatabase, folder) || folder.empty())
            return false;
        // Process 12 writes to "8ZDebugLog_p12", so that its log and the database's can stand in
        // the same folder.
        const std::string base =
            inProcessUniqueID == 0 ? std::string("8ZDebugLog") : "8ZDebugLog_p" + std::to_string(inProcessUniqueID);
        fFile = std::make_unique<ovak::VSplitableLogFile>(folder, base, 1);
        // The lines may carry what users typed: the file is its owner's.
        fFile->SetOwnerOnly(true);
        // Matters when a failed opening has dropped the file object: the limit given to the
        // earlier object is remembered in the logger and handed to the new one.
        if (fMaxToKeepSet)
            fFile->SetMaxNumberToKeep(fMaxToKeep);
    }
    // An open log opened again goes on in the piece it writes.
    if (fFile->IsOpen())
        fResumeFileNumber = fFile->GetNumber();
    // 0 means that no piece has been written yet; pieces count from 1.
    if (fResumeFileNumber == 0)
        fResumeFileNumber = 1;
    fFile->SetNumber(fResumeFileNumber);
    // On failure the object is dropped as well as the flag cleared, so WriteLine finds no file and
    // the next opening starts from a fresh object. fResumeFileNumber is kept for it.
    if (!fFile->Open()) {
        fFile.reset();
        fOpen.store(false, std::memory_order_release);
        return false;
    }
    // Written at each opening, a restart included, so one piece can hold several start-up lines.
    fFile->Write(dlog_StartupLine(dlog_sNow.load()()));
    fFile->Flush();
    // Set last, once the file is open and its first line written. The release order makes that
    // work visible to a task that reads the flag as true with acquire order.
    fOpen.store(true, std::memory_order_release);
    return true;
}

void VDebugLogger::StopFile()
{
    std::lock_guard<std::mutex> lock(fLock);
    // Makes a second stop, or a stop of a log that failed to open, do nothing; without it the
    // resume number and the file would be touched again.
    if (fFile == nullptr || !fOpen.load(std::memory_order_acquire))
        return;
    // The call of the waiting entry has not ended, so its begin line is written alone. It must go
    // out before the file closes. The entry stays on its context's stack, and if it ends while the
    // log is closed, no end line is written.
    if (fPending != nullptr) {
        WriteLine(*fPending, true, false);
        fPending->Release();
        fPending = nullptr;
    }
    // Kept before closing, so that the next OpenFile goes on in the same piece instead of starting
    // again at 1.
    fResumeFileNumber = fFile->GetNumber();
    fFile->Close();
    fOpen.store(false, std::memory_order_release);
}

std::string VDebugLogger::GetLogFilPath() const
{
    std::lock_guard<std::mutex> lock(fLock);
    // A stopped log still gives its path, because the file object is kept; the text is empty only
    // while there is no such object.
    return fFile != nullptr ? fFile->GetCurrentPath() : std::string();
}

std::string VDebugLogger::GetHostLogFilPath()
{
    std::lock_guard<std::mutex> lock(dlog_sHostLock);
    // The host's lock is held across the call to GetLogFilPath, which takes the log's own lock.
    // This fixes the order host first, log second; taking them the other way round elsewhere could
    // deadlock.
    return dlog_sHost != nullptr && dlog_sHost->IsOpen() ? dlog_sHost->GetLogFilPath() : std::string();
}

// ---------------------------------------------------------------- start and stop

void VDebugLogger::GlobalStartLog(VDBLanguageRoot* inRoot, uint32_t inOptions)
{
    if (inRoot == nullptr)
        return;
    // The log belongs to the parent owner, not to the root that was passed, so roots with the same
    // parent owner start and stop one common log.
    VDBLanguageRoot* root = inRoot->GetParentOwner();
    if (VDebugLogger* logger = root->GetDebugLogger()) {
        // An existing logger is opened again rather than replaced, which preserves its start tick
        // and its file numbering. The new options are taken only if the opening succeeds.
        if (logger->Open(0)) {
            logger->fOptions.store(inOptions, std::memory_order_relaxed);
            root->ResetHasActiveDebugLogger();
        }
        return;
    }
    ovak::VRefPtr<VDebugLogger> logger(new VDebugLogger(inOptions), false);
    // Has to be set before Open, because the folder finder receives the database.
    logger->fDatabase = root->GetDatabase();
    // A logger that cannot open is not attached; the root stays without one and the next start
    // tries again with a new logger.
    if (logger->Open(0))
        root->SetDebugLogger(logger.Get());
}

void VDebugLogger::GlobalStopLog(VDBLanguageRoot* inRoot)
{
    if (inRoot == nullptr)
        return;
    VDBLanguageRoot* root = inRoot->GetParentOwner();
    if (VDebugLogger* logger = root->GetDebugLogger()) {
        // The logger stays attached to the root after the stop. A later GlobalStartLog finds it
        // there and resumes its file.
        logger->StopFile();
        root->ResetHasActiveDebugLogger();
    }
}

void VDebugLogger::ProcessStartLog(VDBLanguageContext_interpreted* inContext, uint32_t inOptions)
{
    if (inContext == nullptr)
        return;
    const ovak::V8ZTaskConcrete* process = ovak::GetCurrent8ZTask();
    // The unique id names the file, so it is taken from the process that runs this call and not
    // from the context.
    const uint32_t uniqueID = process != nullptr ? process->GetUniqueID() : 0;
    if (VDebugLogger* logger = inContext->GetDebugLogger()) {
        if (logger->Open(uniqueID))
            logger->fOptions.store(inOptions, std::memory_order_relaxed);
        // Called after a failed opening too, since OpenFile may have closed a log that was active
        // before.
        inContext->ResetHasActiveDebugLogger();
        return;
    }
    ovak::VRefPtr<VDebugLogger> logger(new VDebugLogger(inOptions), false);
    VDBLanguageRoot* root = inContext->GetRoot();
    // Set before Open for the folder finder, as for the database's log. A context without a root
    // passes a null database to it.
    logger->fDatabase = root != nullptr ? root->GetParentOwner()->GetDatabase() : nullptr;
    if (logger->Open(uniqueID))
        inContext->SetDebugLogger(logger.Get());
    inContext->ResetHasActiveDebugLogger();
}

void VDebugLogger::ProcessStopLog(VDBLanguageContext_interpreted* inContext)
{
    if (inContext == nullptr)
        return;
    if (VDebugLogger* logger = inContext->GetDebugLogger())
        logger->StopFile();
    inContext->ResetHasActiveDebugLogger();
}

uint32_t VDebugLogger::GlobalLogOptions(VDBLanguageContext_interpreted* inContext)
{
    VDBLanguageRoot* root = inContext != nullptr ? inContext->GetRoot() : nullptr;
    const VDebugLogger* logger = root != nullptr ? root->GetParentOwner()->GetDebugLogger() : nullptr;
    // A stopped log answers 0 although it remembers its options; a caller cannot tell from 0
    // whether there is no log, a stopped one or one opened without options.
    return logger != nullptr && logger->IsOpen() ? logger->GetOptions() : 0;
}

uint32_t VDebugLogger::ProcessLogOptions(VDBLanguageContext_interpreted* inContext)
{
    const VDebugLogger* logger = inContext != nullptr ? inContext->GetDebugLogger() : nullptr;
    return logger != nullptr && logger->IsOpen() ? logger->GetOptions() : 0;
}

void VDebugLogger::GlobalSetLogMaxNumberToKeep(VDBLanguageRoot* inRoot, uint32_t inCount)
{
    VDebugLogger* logger = inRoot != nullptr ? inRoot->GetParentOwner()->GetDebugLogger() : nullptr;
    if (logger == nullptr)
        return;
    std::lock_guard<std::mutex> lock(logger->fLock);
    // The limit is neither applied nor remembered before the log has had a file, so it has to be
    // set after the start. It concerns the database's log alone, not those of processes.
    if (logger->fFile == nullptr)
        return;
    logger->fMaxToKeep = inCount;
    logger->fMaxToKeepSet = true;
    logger->fFile->SetMaxNumberToKeep(inCount);
}

// ---------------------------------------------------------------- lines

void VDebugLogger::ShortenParameter(ovak::VString& ioText, bool inWhole)
{
    // A text of exactly 100 characters is left as it is. One of 250 becomes its first 99, then
    // "..." and its last character, 103 in all; keeping the last character preserves, for
    // instance, a closing quote.
    if (!inWhole && size_t(ioText.GetLength()) > kShortenedLength) {
        const int32_t length = ioText.GetLength();
        ovak::VString shortened;
        // GetSubString counts from 1, while the index of the last character below counts from 0.
        ioText.GetSubString(1, int32_t(kShortenedLength) - 1, shortened);
        shortened.AppendCString("...");
        shortened.AppendUniChar(ioText[length - 1]);
        ioText = shortened;
    }
    // Done after the cut, so an escape sequence cannot be split in two. It applies to whole texts
    // as well, because a raw tab or line end in a parameter would break the log's columns and
    // lines.
    EscapeControlChars(ioText);
}

std::string VDebugLogger::GetPluginMessageName(int32_t inCode)
{
    struct Row {
        int32_t fCode;
        const char* fName;
    };
    static constexpr Row kNames[] = {
        {-1, "PackMsgClientInit"},          {-2, "PackMsgClientDeInit"},     {-3, "PackMsgProcessInit"},
        {-4, "PackMsgProcessDeInit"},       {-200, "PackMsgServerInit"},     {-201, "PackMsgServerNewClient"},
        {-202, "PackMsgServerKillClient"},  {-205, "PackMsgServerReadData"}, {-206, "PackMsgServerWriteData"},
        {-207, "PackMsgServerDisposeData"}, {-220, "PackMsgServerDeInit"},
    };
    // A code outside the table, 0 included, gives "Unknown" instead of an empty name, so the line
    // keeps its shape.
    for (const Row& row : kNames) {
        if (row.fCode == inCode)
            return row.fName;
    }
    return "Unknown";
}

std::string VDebugLogger::BuildUserReadableLogString(uint32_t inElapsed, bool inBegin, bool inEnd,
                                                     const VDebugLoggerInfo& inInfo) const
{
    // With both inBegin and inEnd set, the line stands for a complete call: it takes the begin
    // wording and gets the duration at its end. A command may give "12, tab, 3400 p=5 puid=9, tab,
    // (2)  cmd: Name(a;b). 3 ms", where the commas here only set off the tabs.
    const bool opens = inBegin;
    std::string line = std::to_string(inInfo.fSequence);
    line += '\t';
    line += std::to_string(inElapsed);
    line += " p=";
    line += std::to_string(inInfo.fProcessNumber);
    line += " puid=";
    line += std::to_string(inInfo.fProcessUniqueID);
    line += "\t(";
    line += std::to_string(inInfo.fLevel);
    line += ") ";
    // Adds the parameters in parentheses. Without parameter logging, or for a call without
    // parameters, the text is empty and the parentheses are left out too.
    auto withText = [&line, &inInfo] {
        if (!inInfo.fText.empty()) {
            line += '(';
            line += inInfo.fText;
            line += ')';
        }
    };
    switch (inInfo.fKind) {
        case VDebugLoggerInfo::kCommand:
            line += opens ? " cmd: " : " end_cmd: ";
            line += inInfo.fName;
            withText();
            break;
        case VDebugLoggerInfo::kMethod:
            if (inInfo.fCodeKind == ovak::eCodeType_FormObjectMethod)
                line += opens ? " obj: " : " end_obj: ";
            else if (inInfo.fCodeKind == ovak::eCodeType_FormMethod)
                line += opens ? " form: " : " end_form: ";
            else
                line += opens ? " meth: " : " end_meth: ";
            line += inInfo.fName;
            withText();
            // Event 0 means none. The event is named for form and object methods only, although
            // the entry of another method may also carry a number.
            if (inInfo.fFormEvent != 0 && (inInfo.fCodeKind == ovak::eCodeType_FormObjectMethod ||
                                           inInfo.fCodeKind == ovak::eCodeType_FormMethod)) {
                line += " during ";
                line += dlog_FormEventName(inInfo.fFormEvent);
            }
            break;
        case VDebugLoggerInfo::kMessage:
            line += inInfo.fText;
            break;
        case VDebugLoggerInfo::kPluginMessage:
        case VDebugLoggerInfo::kPluginEvent:
        case VDebugLoggerInfo::kPluginCommand:
        case VDebugLoggerInfo::kPluginCallback:
            // The name is empty for a plug-in that is not loaded; the line then has its numbers
            // and, on an end, its duration, but nothing about the call.
            if (inInfo.fPluginName.empty())
                break;
            line += " plugInName: ";
            line += inInfo.fPluginName;
            if (inInfo.fKind == VDebugLoggerInfo::kPluginMessage) {
                line += opens ? " packMsg: " : " end_packMsg: ";
                line += GetPluginMessageName(inInfo.fValue);
            } else if (inInfo.fKind == VDebugLoggerInfo::kPluginEvent) {
                line += opens ? " cmd: " : " end_cmd: ";
                line += inInfo.fName;
                line += " eventCode: ";
                line += inInfo.fText;
            } else if (inInfo.fKind == VDebugLoggerInfo::kPluginCommand) {
                line += opens ? " cmd: " : " end_cmd: ";
                line += inInfo.fName;
                withText();
            } else {
                line += opens ? " externCall: " : " end_externCall: ";
                line += std::to_string(inInfo.fValue);
            }
            break;
        case VDebugLoggerInfo::kProcess:
            if (opens) {
                line += " task start: ";
                line += inInfo.fText;
            } else {
                line += " task stop";
            }
            // Written on the start and the stop line alike, so both can be matched with the
            // request that started the process.
            if (!inInfo.fStartupUUID.empty()) {
                line += '\t';
                line += inInfo.fStartupUUID;
            }
            break;
        case VDebugLoggerInfo::kMember:
            line += opens ? " mbr: " : " end_mbr: ";
            line += inInfo.fMemberName;
            withText();
            break;
    }
    if (inEnd && inInfo.fKind != VDebugLoggerInfo::kMessage) {
        // The duration is in microseconds and is cut, not rounded: 1999 gives "1 ms" and 999 gives
        // "< ms".
        const int64_t milliseconds = inInfo.fDuration / 1000;
        if (milliseconds == 0) {
            line += ". < ms";
        } else {
            line += ". ";
            line += std::to_string(milliseconds);
            line += " ms";
        }
    }
    return line;
}

std::string VDebugLogger::BuildTabularLogString(uint32_t inElapsed, int32_t inMillisecondsToMidnight, bool inBegin,
                                                bool inEnd, const VDebugLoggerInfo& inInfo) const
{
    std::string line = std::to_string(inInfo.fSequence);
    line += '\t';
    // The time of day at writing: the logger's start plus the time since.
    if (int64_t(inElapsed) > int64_t(inMillisecondsToMidnight)) {
        // Number of midnights passed since the logger was made, written as "1+" in front of the
        // time. A logger made at 23:00 has 3600000 ms to midnight; after 7200000 ms, (7200000 -
        // 3600000) / 86400000 + 1 gives 1.
        line += std::to_string((int64_t(inElapsed) - inMillisecondsToMidnight) / kMillisecondsPerDay + 1);
        line += '+';
    }
    // Computed in 64 bits, since the start of day plus a large elapsed time can exceed 32. In the
    // example of 23:00 the start is 82800000; adding 7200000 and wrapping at one day leaves
    // 3600000, written as 01:00:00:0.
    const uint64_t startOfDay = kMillisecondsPerDay - uint64_t(std::max(inMillisecondsToMidnight, int32_t(0)));
    const uint32_t now = uint32_t((startOfDay + inElapsed) % kMillisecondsPerDay);
    dlog_AppendTwoDigits(line, now / 3600000u);
    line += ':';
    dlog_AppendTwoDigits(line, now / 60000u % 60u);
    line += ':';
    dlog_AppendTwoDigits(line, now / 1000u % 60u);
    line += ':';
    // Milliseconds are not padded: 7 ms is written ":7", so this column has to be split at its
    // colons and not read by fixed width.
    line += std::to_string(now % 1000u);
    line += '\t';
    line += std::to_string(inInfo.fProcessNumber);
    line += '\t';
    line += std::to_string(inInfo.fProcessUniqueID);
    line += '\t';
    line += std::to_string(inInfo.fLevel);
    line += '\t';
    // Begin and merged lines fill two columns, what was called and its text. A separate end line
    // puts the begin line's sequence number in the first and leaves the second empty, so both
    // forms have the same number of columns and an end can be traced to its begin.
    if (inBegin) {
        switch (inInfo.fKind) {
            case VDebugLoggerInfo::kCommand:
                // The number, not the name, which does not depend on the language the commands are
                // shown in.
                line += std::to_string(inInfo.fValue);
                break;
            case VDebugLoggerInfo::kMethod:
                line += inInfo.fName;
                break;
            case VDebugLoggerInfo::kMessage:
                break;
            case VDebugLoggerInfo::kPluginMessage:
            case VDebugLoggerInfo::kPluginEvent:
            case VDebugLoggerInfo::kPluginCommand:
            case VDebugLoggerInfo::kPluginCallback:
                line += std::to_string(inInfo.fPluginIndex);
                line += ';';
                line += std::to_string(inInfo.fValue);
                break;
            case VDebugLoggerInfo::kProcess:
                line += inInfo.fStartupUUID;
                break;
            case VDebugLoggerInfo::kMember:
                line += inInfo.fMemberName;
                break;
        }
        line += '\t';
        line += inInfo.fText;
    } else {
        line += std::to_string(inInfo.fBeginSequence);
        line += '\t';
    }
    line += '\t';
    // The sign tells the two ends of a call apart: a begin or merged line has the kind as it is,
    // an end line its negative. A kind of 0 could not be distinguished this way.
    line += std::to_string(inBegin ? int32_t(inInfo.fKind) : -int32_t(inInfo.fKind));
    line += '\t';
    line += std::to_string(inInfo.fFormEvent);
    line += '\t';
    // In microseconds, unlike the readable format. The tab before it is written in any case, so a
    // begin line has an empty last column.
    if (inEnd)
        line += std::to_string(inInfo.fDuration);
    return line;
}

// Expects fLock to be held: StopFile, Begin and End call it under the lock, which keeps lines
// whole and protects the file object.
void VDebugLogger::WriteLine(const VDebugLoggerInfo& inInfo, bool inBegin, bool inEnd)
{
    if (fFile == nullptr)
        return;
    // Unsigned subtraction gives the right distance even when the millisecond counter has wrapped:
    // from 4294967000 to 704 is 1000. It is correct for a logger less than 2^32 ms old, about 49
    // days.
    const uint32_t elapsed = dlog_sMilliseconds.load()() - fStartTick;
    // The option is read for each line, so a log started again with other options changes its
    // format from there on, within the same file.
    std::string line = (GetOptions() & kOption_Tabular) != 0
                           ? BuildTabularLogString(elapsed, fMillisecondsToMidnight, inBegin, inEnd, inInfo)
                           : BuildUserReadableLogString(elapsed, inBegin, inEnd, inInfo);
    line += '\n';
    fFile->Write(line);
    (void)fFile->CheckSplit();   // a log that cannot go on to its next piece stops writing
}

void VDebugLogger::Begin(VDebugLoggerInfo& ioInfo)
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (!fOpen.load(std::memory_order_relaxed))
            return;
        // Taken under the log's lock, so the lines of one log follow each other in rising
        // sequence.
        ioInfo.fSequence = ovak::ILogger::GetSequenceNumber();
        // Another entry is arriving, so the waiting call can no longer be written as a single
        // line. Its begin goes out first, keeping the order. If A calls B, beginning B writes A's
        // begin; B's end then gives one merged line, and A's end a line of its own.
        if (fPending != nullptr) {
            WriteLine(*fPending, true, false);
            fPending->Release();
            fPending = nullptr;
        }
        // Without the deferred option each line is flushed at once, so that the log is complete up
        // to the last call if the program stops abruptly.
        if ((GetOptions() & kOption_Deferred) == 0) {
            WriteLine(ioInfo, true, false);
            fFile->Flush();
        } else if (ioInfo.fKind == VDebugLoggerInfo::kMessage) {
            // A message has no end that could merge it.
            WriteLine(ioInfo, true, false);
        } else {
            // The log holds its own reference while the entry waits, since the context's stack may
            // drop its reference first. At most one entry waits at a time; whoever writes it
            // releases this reference.
            ioInfo.Retain();
            fPending = &ioInfo;
        }
    }
    // After the lock, so that the writing is not counted in the call's time.
    ioInfo.fStartCounter = ovak::VSystem::GetProfilingCounter();
}

void VDebugLogger::End(VDebugLoggerInfo& ioInfo)
{
    static const uint64_t kFrequency = ovak::VSystem::GetProfilingFrequency();
    const uint64_t now = ovak::VSystem::GetProfilingCounter();
    // Takes the distance in either direction, because an unsigned difference would become a huge
    // duration if the second reading were the lower one.
    const uint64_t elapsed = now >= ioInfo.fStartCounter ? now - ioInfo.fStartCounter : ioInfo.fStartCounter - now;
    // Converts ticks to microseconds. The product is formed in 128 bits: with a counter of 1 GHz,
    // 64 bits would overflow after about five hours. At that rate 3000000 ticks give 3000
    // microseconds.
    ioInfo.fDuration = int64_t((unsigned __int128)elapsed * 1000000u / kFrequency);
    std::lock_guard<std::mutex> lock(fLock);
    if (!fOpen.load(std::memory_order_relaxed))
        return;
    // Replaces the number given by Begin, which GlobalEndLog has already copied to fBeginSequence.
    // A merged line therefore carries the number of the end.
    ioInfo.fSequence = ovak::ILogger::GetSequenceNumber();
    if (fPending != nullptr) {
        VDebugLoggerInfo* pending = fPending;
        fPending = nullptr;
        // The entry still waits, so nothing was logged since its begin and one line can hold both.
        // Otherwise the waiting entry is a later one, for example of another process that writes
        // to the same database log; its begin is written before this end.
        if (pending == &ioInfo) {
            WriteLine(ioInfo, true, true);
        } else {
            WriteLine(*pending, true, false);
            WriteLine(ioInfo, false, true);
        }
        // Gives back the reference that Begin took. The ending entry itself stays alive through
        // the caller's reference.
        pending->Release();
    } else {
        WriteLine(ioInfo, false, true);
    }
    // In deferred mode lines are left to the file's buffering, which saves a flush per call.
    if ((GetOptions() & kOption_Deferred) == 0)
        fFile->Flush();
}

// ---------------------------------------------------------------- entry points

VDebugLoggerInfo* VDebugLogger::MakeEntry(VDBLanguageContext_interpreted* inContext, VDebugLoggerInfo::EInfoType inKind)
{
    // The level is the number of states on the context's stack before this one is pushed, so a
    // call logged inside another shows a higher number. The new entry belongs to the caller, who
    // passes it to BeginAndPush or releases it.
    auto* entry = new VDebugLoggerInfo(inKind, int32_t(inContext->CountDebugLoggerStates()));
    entry->fProcessNumber = processid();
    const ovak::V8ZTaskConcrete* process = ovak::GetCurrent8ZTask();
    entry->fProcessUniqueID = process != nullptr ? process->GetUniqueID() : 0;
    return entry;
}

void VDebugLogger::BeginAndPush(VDebugLogger* inLogger, VDBLanguageContext_interpreted* inContext,
                                VDebugLoggerInfo* inEntry)
{
    // Begin comes first and the push second; GlobalEndLog later pops the entry and hands it to
    // End.
    inLogger->Begin(*inEntry);
    inContext->PushDebugLoggerState(inEntry);
    // Gives up the maker's reference, leaving the entry to the context's stack. The caller must
    // have filled all its fields before this call, since without the deferred option the line is
    // already written.
    inEntry->Release();
}

// True means that a state was pushed, possibly a null one, and that the caller must call
// GlobalEndLog once afterwards. False means nothing was pushed, and an end call would then remove
// the state of an enclosing call.
bool VDebugLogger::GlobalLogCommand(ovak::runtime8zLink* inLink)
{
    VDBLanguageContext_interpreted* context =
        inLink != nullptr ? dlog_Interpreted(inLink->GetLanguageContext()) : nullptr;
    VDebugLogger* logger = dlog_OpenLogger(context);
    if (logger == nullptr)
        return false;
    const int32_t command = inLink->fCommandNumber;
    if (!IsCommandLogged(command)) {
        // The null state keeps begins and ends in step: when this command ends, the null is popped
        // and ignored, and the entry of the method around it stays in place.
        context->PushDebugLoggerState(nullptr);
        return true;
    }
    VDebugLoggerInfo* entry = MakeEntry(context, VDebugLoggerInfo::kCommand);
    entry->fValue = command;
    VDBLanguageRoot* root = context->GetRoot();
    // Without a language the name stays empty, but the entry is still logged and the tabular
    // format has the command number.
    ovak::VLegacyLanguage* language = root != nullptr ? root->GetLanguage() : nullptr;
    if (language != nullptr) {
        ovak::VString name;
        language->GetCommandName(command, name);
        entry->fName = dlog_UTF8(name);
    }
    // Rendering parameters is the costly part, so it is done only when asked for.
    if ((logger->GetOptions() & kOption_Parameters) != 0) {
        const uint32_t secrets = dlog_SecretMask(command);
        const bool whole = dlog_KeepsWholeText(command);
        std::string list;
        if (dlog_IsFormulaCommand(command)) {
            list = dlog_FormulaCommandParameters(*inLink, language);
        } else {
            for (int32_t i = 0; i < inLink->fParameterCount; ++i) {
                if (i > 0)
                    list += ';';
                // Checked before the cell is looked at, so a secret's value is not even turned
                // into text. With a mask of 0x6, three parameters give "db;****;****". The bound
                // of 32 is needed because a shift by the full width of the type is undefined.
                if (i < 32 && (secrets & (uint32_t(1) << i)) != 0) {
                    list += "****";
                    continue;
                }
                const champvar_template<256>* cell = inLink->fParameters != nullptr ? inLink->fParameters[i] : nullptr;
                // A missing parameter leaves its place empty between the semicolons, so the
                // positions of those after it stay right.
                if (cell == nullptr)
                    continue;
                // A parameter passed by reference holds a token and not a value, so it is shown as
                // the text of that operand.
                if (cell->fSpare == ovak::kParamMode_Reference) {
                    list += dlog_TokenOperandText(*cell, context, language);
                    continue;
                }
                ovak::VString text;
                wChampVarToString(cell, -1, text, 0, context);
                ShortenParameter(text, whole);
                list += dlog_UTF8(text);
            }
        }
        // Works on the joined list, so the texts of both branches, the formula's and the ordinary
        // parameters', go through it.
        dlog_MaskConnectionPasswords(list);
        entry->fText = std::move(list);
    }
    BeginAndPush(logger, context, entry);
    return true;
}

// To be called once the method's frame is on the stack: the last frame is taken as the method that
// begins. The result obliges the caller in the same way as that of GlobalLogCommand.
bool VDebugLogger::GlobalLogBeginMethod(VDBLanguageContext_interpreted* inContext)
{
    VDebugLogger* logger = dlog_OpenLogger(inContext);
    if (logger == nullptr)
        return false;
    VDebugLoggerInfo* entry = MakeEntry(inContext, VDebugLoggerInfo::kMethod);
    const std::span<const AStackDesc> frames = inContext->GetFrames();
    if (!frames.empty()) {
        const AStackDesc& frame = frames.back();
        ovak::VString label;
        if (frame.fDescriptor != nullptr) {
            // The entry keeps its own reference to the descriptor, so it remains usable if the
            // frame is removed before the entry is.
            entry->SetCodeDescriptor(frame.fDescriptor);
            entry->fCodeKind = frame.fDescriptor->GetKind();
            frame.fDescriptor->GetLabelString(label, true);
        } else {
            // A frame without descriptor runs the project method of its name.
            label = frame.MethodName();
        }
        entry->fName = label.IsEmpty() ? std::string("_Unknown") : dlog_UTF8(label);
        // The block of the frame just begun: the executing one.
        const calcblock* block = inContext->GetExecutingBlock();
        // Without an executing block the line still names the method but has no event and no
        // parameters.
        if (block != nullptr) {
            entry->fFormEvent = block->fFormEvent;
            if ((logger->GetOptions() & kOption_Parameters) != 0 && block->fParameters != nullptr) {
                std::string list;
                // The parameters stand in slots 1 to fParameterCount, so the loop starts at 1 and
                // slot 0 is not listed.
                for (int32_t i = 1; i <= block->fParameterCount; ++i) {
                    if (i > 1)
                        list += ';';
                    ovak::VString text;
                    wChampVarToString(block->fParameters + i, -1, text, 0, inContext);
                    ShortenParameter(text, false);
                    list += dlog_UTF8(text);
                }
                entry->fText = std::move(list);
            }
        }
    } else {
        entry->fName = "_Unknown";
    }
    BeginAndPush(logger, inContext, entry);
    return true;
}

bool VDebugLogger::GlobalLogMember(VDBLanguageContext_interpreted* inContext, const ovak::VString& inName,
                                   champvar_template<256>** inParameters, int32_t inCount)
{
    VDebugLogger* logger = dlog_OpenLogger(inContext);
    if (logger == nullptr)
        return false;
    // The option turns member calls off while keeping their place on the stack, so the caller ends
    // them as usual.
    if ((logger->GetOptions() & kOption_NoMembers) != 0) {
        inContext->PushDebugLoggerState(nullptr);
        return true;
    }
    VDebugLoggerInfo* entry = MakeEntry(inContext, VDebugLoggerInfo::kMember);
    entry->fMemberName = dlog_UTF8(inName);
    if ((logger->GetOptions() & kOption_Parameters) != 0 && inParameters != nullptr) {
        std::string list;
        for (int32_t i = 0; i < inCount; ++i) {
            if (i > 0)
                list += ';';
            if (inParameters[i] == nullptr)
                continue;
            ovak::VString text;
            // Rendered with the quoted form and not cut by ShortenParameter, unlike the parameters
            // of commands and methods.
            wChampVarToString(inParameters[i], -1, text, kCVText_Quoted, inContext);
            list += dlog_UTF8(text);
        }
        entry->fText = std::move(list);
    }
    BeginAndPush(logger, inContext, entry);
    return true;
}

namespace {

// The plug-in at inPluginIndex (from 1) of the list; null when none.
const ovak::V8ZPluginInfo* dlog_PluginAt(const ovak::V8ZPluginList* inPlugins, int32_t inPluginIndex)
{
    // Turns the index from 1 into GetPlugin's index from 0 and refuses 0 and negative numbers,
    // which would otherwise ask for a position before the list.
    return inPlugins != nullptr && inPluginIndex >= 1 ? inPlugins->GetPlugin(inPluginIndex - 1) : nullptr;
}

// The list's number of command inNumber of the plug-in; 0 when the list
// does not hold it for that plug-in.
int32_t dlog_PluginCommand(const ovak::V8ZPluginList& inPlugins, const ovak::V8ZPluginInfo& inPlugin, int32_t inNumber)
{
    if (inNumber < 1 || inNumber > inPlugin.fCommandCount)
        return 0;
    // The commands of all plug-ins form one numbering, where each plug-in starts after its offset:
    // with an offset of 10, its third command is 13. The last test refuses a number beyond the end
    // of the whole list.
    const int32_t command = inPlugin.fCommandOffset + inNumber;
    return command <= inPlugins.GetPluginCommandCount() ? command : 0;
}

// The name the lines give the plug-in: only a loaded one has a part.
std::string dlog_PluginName(const ovak::V8ZPluginList* inPlugins, int32_t inPluginIndex)
{
    const ovak::V8ZPluginInfo* plugin = dlog_PluginAt(inPlugins, inPluginIndex);
    return plugin != nullptr && plugin->fLoaded ? dlog_UTF8(plugin->fName) : std::string();
}

// A text parameter as the lines carry it: control characters escaped, in
// double quotes.
std::string dlog_QuotedText(ovak::VString& ioText)
{
    // Escapes a copy, so the text that was passed in stays unchanged.
    ovak::VString escaped = ioText;
    EscapeControlChars(escaped);
    return '"' + dlog_UTF8(escaped) + '"';
}

std::string dlog_SizeText(int64_t inSize)
{
    ovak::VString text;
    MemSizeToString(inSize, text);
    return dlog_UTF8(text);
}

// One parameter of a plug-in command by its declared type, read where the
// interpreter put it for the call.
std::string dlog_PluginParameter(VDBLanguageContext_interpreted* inContext, int inType, bool inUnicode,
                                 const void* inAddress)
{
    // The declared type decides how the memory at inAddress is read, so the two must agree. The
    // plug-in's Unicode flag changes the form of the texts and pictures, and a type without a case
    // gives an empty text.
    switch (inType) {
        case 1:
            return std::to_string(*static_cast<const int16_t*>(inAddress));
        case 2:
            return std::to_string(*static_cast<const int32_t*>(inAddress));
        case 12:
            return std::to_string(*static_cast<const int64_t*>(inAddress));
        case 4:
        case 5:
        case 23: {
            ovak::VString text;
            // Texts come in four forms: a VString for a Unicode plug-in, otherwise a string with
            // its length in the first byte (type 4), or a handle with Mac text (type 5) or UTF-8
            // (type 23). A null handle gives an empty pair of quotes.
            if (inUnicode) {
                text = *static_cast<const ovak::VString*>(inAddress);
            } else if (inType == 4) {
                const auto* bytes = static_cast<const unsigned char*>(inAddress);
                (void)MacStringToVString(bytes + 1, bytes[0], text);
            } else if (char** handle = *static_cast<char** const*>(inAddress); handle != nullptr) {
                const int32_t size = GetHandleSize(handle);
                if (inType == 5)
                    (void)MacStringToVString(reinterpret_cast<const unsigned char*>(*handle), size, text);
                else
                    text.FromUTF8(*handle, ovak::VSize(size));
            }
            return dlog_QuotedText(text);
        }
        case 6: {
            ovak::VString text;
            Format8ZDate(*static_cast<const datum*>(inAddress), 0, 4, text);
            return dlog_UTF8(text);
        }
        case 9:
            // Only the size of a picture is written, not its content; a null picture or handle
            // counts as 0 bytes.
            if (inUnicode) {
                const ovak::VPicture* picture = *static_cast<ovak::VPicture* const*>(inAddress);
                return dlog_SizeText(picture != nullptr ? int64_t(picture->GetDataSize()) : 0);
            } else {
                char** handle = *static_cast<char** const*>(inAddress);
                return dlog_SizeText(handle != nullptr ? GetHandleSize(handle) : 0);
            }
        case 10:
        case 15:
            return "array";
        case 11: {
            ovak::VString text;
            wPointerToString(static_cast<const pointeurrec*>(inAddress), text, inContext);
            return dlog_UTF8(text);
        }
        case 14: {
            // The real's text as the language writes a real value.
            champvar_template<256> cell{};
            cell.fKind = CV_Real;
            cv_Set(cell, kCVOffPayload, *static_cast<const double*>(inAddress));
            ovak::VString text;
            wChampVarToString(&cell, -1, text, 0, inContext);
            return dlog_UTF8(text);
        }
        case 16: {
            char** handle = *static_cast<char** const*>(inAddress);
            return dlog_SizeText(handle != nullptr ? GetHandleSize(handle) : 0);
        }
        case 17:
        case 18: {
            const void* value = *static_cast<void* const*>(inAddress);
            ovak::VString text;
            ovak::VJSONWriter writer(1);
            // The writer depends on the type, 17 for an object and 18 for an array. If the value
            // cannot be written as JSON, the parameter's place is left empty.
            const ovak::VError error = inType == 17
                                           ? writer.StringifyObject(static_cast<const ovak::VJSONObject*>(value), text)
                                           : writer.StringifyArray(static_cast<const ovak::VJSONArray*>(value), text);
            return error == ovak::VE_OK ? dlog_UTF8(text) : std::string();
        }
        case 19: {
            ovak::VString text;
            // Widened to 64 bits before the multiplication: 3000000 times 1000 no longer fits in
            // 32.
            FormatVDuration(ovak::VDuration(int64_t(*static_cast<const int32_t*>(inAddress)) * 1000), 1, text);
            return dlog_UTF8(text);
        }
        default:
            return std::string();
    }
}

}   // namespace

std::string VDebugLogger::GetPluginCommandName(const ovak::V8ZPluginList* inPlugins, int32_t inPluginIndex,
                                               int32_t inNumber)
{
    const ovak::V8ZPluginInfo* plugin = dlog_PluginAt(inPlugins, inPluginIndex);
    // An index without a plug-in gives an empty name, which GlobalLogPlugIn takes as a call not to
    // be logged.
    if (plugin == nullptr)
        return std::string();
    if (const int32_t command = dlog_PluginCommand(*inPlugins, *plugin, inNumber); command != 0) {
        ovak::VString name;
        inPlugins->GetPluginCommandName(command, name);
        return dlog_UTF8(name);
    }
    // For a number that the list does not know, the name is built from the two numbers: command 7
    // of plug-in 2 gives "2,7" between two delimiters.
    const std::string delimiter = dlog_UTF8(ovak::VLegacyLanguage::sttokenext);
    return delimiter + std::to_string(inPluginIndex) + "," + std::to_string(inNumber) + delimiter;
}

std::string VDebugLogger::GetPluginParameterList(VDBLanguageContext_interpreted* inContext,
                                                 const ovak::V8ZPluginList* inPlugins, int32_t inPluginIndex,
                                                 int32_t inNumber, void* const* inParameters)
{
    const ovak::V8ZPluginInfo* plugin = dlog_PluginAt(inPlugins, inPluginIndex);
    const int32_t command = plugin != nullptr ? dlog_PluginCommand(*inPlugins, *plugin, inNumber) : 0;
    // An unknown plug-in or command ends with a count of 0 and so an empty list. A count above 0
    // proves that both the list and the plug-in exist, so the loop uses them without a test.
    const int count = command != 0 ? inPlugins->GetPluginCommandParamCount(command) : 0;
    if (count <= 0 || inParameters == nullptr)
        return std::string();
    std::string list;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            list += ';';
        // A null address leaves its place empty. The parameter array counts from 0 while the
        // list's parameter types count from 1, hence i + 1.
        if (inParameters[i] != nullptr)
            list += dlog_PluginParameter(inContext, inPlugins->GetPluginCommandParamType(command, i + 1),
                                         plugin->fUnicode, inParameters[i]);
    }
    return list;
}

bool VDebugLogger::GlobalLogPlugIn(VDBLanguageContext_interpreted* inContext, const ovak::V8ZPluginList* inPlugins,
                                   int32_t inPluginIndex, int32_t inSelector, void* const* inParameters)
{
    VDebugLogger* logger = dlog_OpenLogger(inContext);
    if (logger == nullptr)
        return false;
    if ((logger->GetOptions() & kOption_NoPlugins) != 0) {
        inContext->PushDebugLoggerState(nullptr);
        return true;
    }
    VDebugLoggerInfo* entry = nullptr;
    std::string name;
    // The selector has two meanings: 0 and negative values are messages to the plug-in, positive
    // ones the number of one of its commands.
    if (inSelector <= 0) {
        entry = MakeEntry(inContext, VDebugLoggerInfo::kPluginMessage);
    } else {
        name = GetPluginCommandName(inPlugins, inPluginIndex, inSelector);
        // A leading underscore marks an event call. Its first parameter is read as a 16-bit code,
        // and with code 0 or no parameter no entry is made.
        if (!name.empty() && name[0] == '_') {
            // An event call: logged when its first parameter holds an event code.
            const int16_t code = inParameters != nullptr && inParameters[0] != nullptr
                                     ? *static_cast<const int16_t*>(inParameters[0])
                                     : int16_t(0);
            if (code != 0) {
                entry = MakeEntry(inContext, VDebugLoggerInfo::kPluginEvent);
                entry->fText = std::to_string(code);
            }
        } else if (!name.empty()) {
            entry = MakeEntry(inContext, VDebugLoggerInfo::kPluginCommand);
            if ((logger->GetOptions() & kOption_Parameters) != 0)
                entry->fText = GetPluginParameterList(inContext, inPlugins, inPluginIndex, inSelector, inParameters);
        }
    }
    // Reached for an event call without a code and for a command without a name. The null state
    // makes the end call that follows harmless.
    if (entry == nullptr) {
        inContext->PushDebugLoggerState(nullptr);
        return true;
    }
    entry->fPluginIndex = inPluginIndex;
    entry->fValue = inSelector;
    // Left empty for a plug-in that is not loaded; the tabular line still identifies it by its
    // index.
    entry->fPluginName = dlog_PluginName(inPlugins, inPluginIndex);
    entry->fName = std::move(name);
    BeginAndPush(logger, inContext, entry);
    return true;
}

bool VDebugLogger::GlobalLogExternCall(VDBLanguageContext_interpreted* inContext, const ovak::V8ZPluginList* inPlugins,
                                       int32_t inPluginIndex, int32_t inRoutine)
{
    VDebugLogger* logger = dlog_OpenLogger(inContext);
    if (logger == nullptr)
        return false;
    // An index of 0 or less names no plug-in, so the call is not logged, but it takes its place on
    // the stack because the caller will end it.
    if (inPluginIndex <= 0 || (logger->GetOptions() & kOption_NoPlugins) != 0) {
        inContext->PushDebugLoggerState(nullptr);
        return true;
    }
    VDebugLoggerInfo* entry = MakeEntry(inContext, VDebugLoggerInfo::kPluginCallback);
    entry->fPluginIndex = inPluginIndex;
    entry->fValue = inRoutine;
    entry->fPluginName = dlog_PluginName(inPlugins, inPluginIndex);
    BeginAndPush(logger, inContext, entry);
    return true;
}

void VDebugLogger::GlobalLogTaskDidStart(ovak::V8ZTaskConcrete* inProcess)
{
    VDBLanguageContext_interpreted* context =
        inProcess != nullptr ? dlog_Interpreted(inProcess->GetLanguageContext()) : nullptr;
    VDebugLogger* logger = dlog_OpenLogger(context);
    if (logger == nullptr)
        return;
    VDebugLoggerInfo* entry = MakeEntry(context, VDebugLoggerInfo::kProcess);
    // MakeEntry filled these two from the process running now. The line is about inProcess, so
    // they are set from it, whichever task makes the call.
    entry->fProcessNumber = inProcess->GetNumber();
    entry->fProcessUniqueID = inProcess->GetUniqueID();
    ovak::VString name;
    ovak::GetTaskName(inProcess->GetNumber(), name);
    // The process's own name stands in when the lookup by number finds none.
    if (name.IsEmpty())
        name = inProcess->GetName();
    entry->fText = dlog_UTF8(name);
    if (const ovak::VTaskStartupOptions* options = inProcess->GetOptions();
        options != nullptr && !options->GetSecondID().IsNullUUID()) {
        ovak::VString uuid;
        options->GetSecondID().GetString(uuid);
        entry->fStartupUUID = dlog_UTF8(uuid);
    }
    // The entry stays on the stack while the process lives, below the states of its calls, until
    // GlobalLogTaskWillDie ends it.
    BeginAndPush(logger, context, entry);
}

void VDebugLogger::GlobalLogTaskWillDie(ovak::V8ZTaskConcrete* inProcess)
{
    VDBLanguageContext* context = inProcess != nullptr ? inProcess->GetLanguageContext() : nullptr;
    // GlobalEndLog takes the topmost state, so the states of the calls made by the process must
    // have been popped before this point for the stop line to belong to the process.
    if (dlog_OpenLogger(dlog_Interpreted(context)) != nullptr)
        GlobalEndLog(context);
}

void VDebugLogger::GlobalLogMessage(VDBLanguageContext* inContext, const ovak::VString& inText)
{
    VDBLanguageContext_interpreted* context = dlog_Interpreted(inContext);
    VDebugLogger* logger = dlog_OpenLogger(context);
    if (logger == nullptr)
        return;
    // A message has no duration and no end. Its entry is not pushed on the context's stack, and
    // the caller must not call GlobalEndLog for it.
    ovak::VRefPtr<VDebugLoggerInfo> entry(MakeEntry(context, VDebugLoggerInfo::kMessage), false);
    entry->fText = dlog_UTF8(inText);
    logger->Begin(*entry);
}

[[gnu::noinline]] void VDebugLogger::RunLoggedCommand(void (*inHandler)(ovak::runtime8zLink*),
                                                      ovak::runtime8zLink& ioLink)
{
    // The answer is kept across the handler because the command itself may start or stop a log. If
    // it starts one, nothing was pushed before it, and asking again afterwards would pop a state
    // that belongs to another call.
    const bool pushed = GlobalLogCommand(&ioLink);
    inHandler(&ioLink);
    if (pushed)
        GlobalEndLog(ioLink.GetLanguageContext());
}

void VDebugLogger::GlobalEndLog(VDBLanguageContext* inContext)
{
    VDBLanguageContext_interpreted* context = dlog_Interpreted(inContext);
    if (context == nullptr)
        return;
    // Popped before the log is looked at, so the stack stays in step with the calls even if the
    // log was stopped in the meantime. Null means an empty place, pushed for a call that was not
    // logged.
    VDebugLoggerInfo* entry = context->PopDebugLoggerState();
    if (entry == nullptr)
        return;
    if (VDebugLogger* logger = dlog_OpenLogger(context)) {
        // Saved now because End gives the entry a new sequence number; a separate tabular end line
        // uses the saved one to point to its begin.
        entry->fBeginSequence = entry->fSequence;
        logger->End(*entry);
    }
    // Releases the reference that the stack held, whether or not a line was written.
    entry->Release();
}
