// System commands: launching external programs with their standard streams
// and the environment variables the process set for them, waiting for a
// launched program, digests of texts and BLOBs, the 8-bit text conversions
// (texts are Unicode: nothing to do), the fonts of the machine and the user
// interface languages of the system.
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/detail/VJSONFileObject.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/SystemCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VChecksum.h"
#include "platform/core/VEnvironmentVariables.h"
#include "platform/core/VFile.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VSystemFonts.h"
#include "platform/core/VString.h"
#include "platform/ipc/VProcessLauncher.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/ShellServices.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "security/VSecurityManager.h"
#include "values/ChampVar.h"
#include "values/calling/VDialogPresenter.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSourceProxy.h"

// POSIX leaves the declaration of environ to the program, so it is declared here, outside the
// namespaces, for sys_ChildEnvironment to walk.
extern char** environ;

namespace ovak {

namespace coreruntime {

namespace {

// Raised when a parameter has a kind the command does not take: a launch parameter that is neither
// a stream nor a longint, or a BLOB given for the password digest.
constexpr int32_t sys_kErrBadKind = 8;
// Raised when a number selects nothing the command knows, such as digest algorithm 7 or font list
// kind 5.
constexpr int32_t sys_kErrBadValue = 59;
// In milliseconds, 2^31 - 1, so the longest wait is finite: a little under 25 days.
constexpr int64_t sys_kWaitForever = 0x7FFFFFFF;

// These three names travel in the same map as the ordinary variables. The launch command reads two
// of them as settings, and sys_ChildEnvironment leaves all three out, so the program started does
// not see them.
const VString sys_kOptionDirectory("_8Z_OPTION_CURRENT_DIRECTORY");
const VString sys_kOptionHideConsole("_8Z_OPTION_HIDE_CONSOLE");
const VString sys_kOptionBlocking("_8Z_OPTION_BLOCKING_EXTERNAL_PROCESS");

// Gives null when the call has no interpreted context. Both callers then return without doing
// anything, so the pointer needs its check before use.
VEnvironmentVariables* sys_Environment(runtime8zLink* inLink)
{
    VDBLanguageContext_interpreted* context = valuecmds::Interpreted(inLink);
    return context != nullptr ? context->GetEnvironmentVariables() : nullptr;
}

// A parameter that names something the command may assign (a variable, a
// field, an element), not a value computed for the call.
bool sys_IsAssignable(runtime8zLink* inLink, int inNumber)
{
    // Parameters are numbered from 1 but stored from 0. A number outside the call, or an empty
    // slot, counts as not assignable.
    if (inNumber < 1 || inNumber > inLink->fParameterCount || inLink->fParameters[inNumber - 1] == nullptr)
        return false;
    // Only a parameter passed by reference can be written back. Testing the mode first avoids
    // building a data source for a computed value.
    if (inLink->fParameters[inNumber - 1]->fSpare != kParamMode_Reference)
        return false;
    // The reference may still name something that refuses a new value, so the data source itself
    // is asked. It is retained for this function and must be released on the way out, after the
    // answer has been read.
    VDataSource* source = CreateDataSource(inLink, inNumber, false);
    if (source == nullptr)
        return false;
    const bool writable = source->CanChangeValue();
    source->Release();
    return writable;
}

bool sys_IsTextKind(uint8_t inKind)
{
    // Wider than what do_LaunchExternalProcess lets through: its parameter loop accepts CV_Text
    // and CV_StrUnicode as texts and refuses the other two before this test is reached.
    return inKind == CV_Text || inKind == CV_StrUnicode || inKind == CV_Alpha || inKind == CV_StrVar;
}

// The bytes a stream parameter holds: a BLOB's bytes, a text's UTF-8.
std::string sys_StreamBytes(runtime8zLink* inLink, int inNumber, uint8_t inKind)
{
    if (inKind == CV_Blob) {
        VMemoryBuffer<> bytes;
        // An unreadable or empty BLOB ends here, so no string is built from a data pointer that
        // stands for no bytes.
        if (!GetBlobParam(inLink, inNumber, bytes) || bytes.GetDataSize() == 0)
            return {};
        return std::string(static_cast<const char*>(bytes.GetDataPtr()), bytes.GetDataSize());
    }
    if (sys_IsTextKind(inKind)) {
        VString text;
        if (GetStringParam(inLink, inNumber, text))
            return text.ToStdString();
    }
    // A parameter of kind CV_Undefined ends here too. Its empty result makes the caller set no
    // standard input at all.
    return {};
}

void sys_WriteStream(runtime8zLink* inLink, int inNumber, uint8_t inKind, const std::string& inBytes)
{
    // inKind is the kind noted before the launch, so a variable that was undefined then receives a
    // text. A BLOB takes the bytes unchanged, while the text branch reads them as UTF-8; output
    // that is not text therefore needs a BLOB variable.
    if (inKind == CV_Blob)
        (void)SetBlobParam(inLink, inNumber, inBytes.data(), int64_t(inBytes.size()));
    else {
        VString text;
        text.FromUTF8(inBytes.data(), VSize(inBytes.size()));
        SetStringParam(inLink, inNumber, text);
    }
}

// The child's environment: the application's, with the process's pairs
// added or replacing (the launch options excepted).
std::map<std::string, std::string> sys_ChildEnvironment(const VEnvironmentVariables& inVariables)
{
    // The map holds one value per name, and the second loop writes over the first. With
    // PATH=/usr/bin in the application and a pair PATH=/opt/bin set by the process, the child gets
    // /opt/bin alone.
    std::map<std::string, std::string> env;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text(*entry);
        // The first equals sign splits the entry, so a value may contain others: "A=b=c" gives the
        // name "A" and the value "b=c". An entry without the sign, or starting with it, has no
        // name and is dropped.
        const size_t equal = text.find('=');
        if (equal != std::string::npos && equal > 0)
            env[text.substr(0, equal)] = text.substr(equal + 1);
    }
    for (const auto& [name, value] : inVariables.GetVariables()) {
        // The options steer the launcher and are not meant as variables of the child.
        if (name == sys_kOptionDirectory || name == sys_kOptionHideConsole || name == sys_kOptionBlocking)
            continue;
        env[name.ToStdString()] = value.ToStdString();
    }
    return env;
}

// Empties the process's environment map when the launch ends, however it ends.
struct StEnvironmentEmptied {
    // Borrowed from the language context and not null: the destructor uses it without a test, so
    // the guard may only be built after the null check in do_LaunchExternalProcess.
    VEnvironmentVariables* fVariables;
    ~StEnvironmentEmptied() { fVariables->Clear(); }
};

// Sorts the parameters into streams and a process ID, splits the command line, configures the
// launcher from the option variables and starts the program. It then either lets the program go or
// waits for it within one time budget, and writes the captured streams back last.
void do_LaunchExternalProcess(runtime8zLink* inLink)
{
    // Failure is set up front, so each early return below reports it without further code. Only
    // the two ends of the function set another value.
    valuecmds::SetOK(inLink, false);
    VEnvironmentVariables* variables = sys_Environment(inLink);
    if (variables == nullptr)
        return;
    // Placed before the command line is read, so a launch refused for a bad parameter uses up the
    // variables as well. They serve one launch and have to be set again for the next.
    StEnvironmentEmptied emptied{variables};
    VString commandLine;
    if (!GetStringParam(inLink, 1, commandLine))
        return;

    // Streams in order (input, output, error), until a longint that takes
    // the process ID.
    int streams[3] = {0, 0, 0};
    // The kind is kept with the number because sys_StreamBytes and sys_WriteStream choose between
    // BLOB and text by it, the second one only after the program has run.
    uint8_t streamKinds[3] = {CV_Undefined, CV_Undefined, CV_Undefined};
    int streamCount = 0;
    int pidParam = 0;
    // The command line, three streams and the process ID make five parameters; later ones are not
    // looked at.
    const int last = inLink->fParameterCount < 5 ? inLink->fParameterCount : 5;
    // For (command; in; out; err; pid) the streams become {2, 3, 4} and pidParam 5. For (command;
    // in; pid) they become {2, 0, 0} and pidParam 3, and a 0 means that the stream was not passed.
    for (int n = 2; n <= last; ++n) {
        const uint8_t kind = GetParamKind(inLink, n);
        // CV_Undefined is accepted since a variable meant to receive output may not have a value
        // yet.
        if (kind == CV_Text || kind == CV_StrUnicode || kind == CV_Undefined || kind == CV_Blob) {
            if (streamCount < 3) {
                streams[streamCount] = n;
                streamKinds[streamCount] = kind;
                ++streamCount;
            }
        } else if (kind == CV_Long) {
            // The longint closes the list, so a stream cannot follow it.
            pidParam = n;
            break;
        } else {
            // Raised before anything is started, so a wrong kind has no effect outside the process
            // apart from the emptied variables.
            SyntaxError(inLink->fBlock, sys_kErrBadKind);
            return;
        }
    }
    const std::vector<std::string> words = VProcessLauncher::SplitCommandLine(commandLine.ToStdString());
    // words[0] and begin() + 1 below need at least one word.
    if (words.empty())
        return;

    VProcessLauncher launcher;
    // The program and its arguments are handed over as separate strings, the first word being the
    // program to find through the search path.
    launcher.SetExecutable(words[0]);
    launcher.SetArguments(std::vector<std::string>(words.begin() + 1, words.end()));
    launcher.SetSearchPath(true);
    VString option;
    // An empty directory counts as no option, and the launcher then gets no working directory.
    if (variables->GetEnvironmentVariableValue(sys_kOptionDirectory, option) && !option.IsEmpty())
        launcher.SetWorkingDirectory(option.ToStdString());
    // Without the blocking option the command waits, for as long as sys_kWaitForever allows.
    bool blocking = true;
    int64_t waitMs = sys_kWaitForever;
    if (variables->GetEnvironmentVariableValue(sys_kOptionBlocking, option)) {
        const std::string text = option.ToStdString();
        // Only the exact text "false" turns the wait off. A text of digits alone is a limit in
        // seconds: "30" gives 30000 ms. Anything else, such as "true" or "-5", leaves the defaults
        // in place.
        if (text == "false") {
            blocking = false;
        } else if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() <= 9) {
            // The limit of nine digits keeps std::stoll from throwing and the product well inside
            // 64 bits: 999999999 becomes 999999999000.
            waitMs = std::stoll(text) * 1000;
        }
    }
    // The map is built as a copy here, while the process's variables are still present; the guard
    // empties them only when the function returns.
    launcher.SetEnvironment(sys_ChildEnvironment(*variables));

    std::string input;
    if (streamCount >= 1)
        input = sys_StreamBytes(inLink, streams[0], streamKinds[0]);
    // An empty or undefined input parameter is treated like a missing one: the launcher is given
    // no input text.
    if (!input.empty())
        launcher.SetStandardInput(input);
    // Output is captured only when someone can receive it: the command must wait, and the
    // parameter must be something that can be assigned. An expression passed as the output stream
    // is accepted but gets nothing.
    const bool captureOut = blocking && streamCount >= 2 && sys_IsAssignable(inLink, streams[1]);
    const bool captureErr = blocking && streamCount >= 3 && sys_IsAssignable(inLink, streams[2]);
    launcher.SetCaptureOutput(captureOut, captureErr);
    // When the start fails, the process ID variable and the stream variables keep their values,
    // and OK stays false.
    if (!launcher.Start())
        return;
    // Written before any waiting, so the ID is there even when the wait later runs out.
    if (pidParam != 0)
        SetLongParam(inLink, pidParam, int32_t(launcher.GetPid()));
    if (!blocking) {
        // Only the input is written; the program then runs on alone.
        std::string out, err;
        (void)launcher.Communicate(out, err);
        // Detaching comes after Communicate, since the input has to be handed over while the
        // launcher still holds the program.
        launcher.Detach();
        // Without a wait, OK says that the program was started and nothing about how it ended.
        valuecmds::SetOK(inLink, true);
        return;
    }
    std::string out, err;
    // The exchange of the streams and the wait for the exit share one budget, so the time is taken
    // before the first of them.
    const int64_t started = int64_t(VTaskMgr::GetMilliseconds());
    bool ok = launcher.Communicate(out, err, waitMs);
    if (ok) {
        const int64_t spent = int64_t(VTaskMgr::GetMilliseconds()) - started;
        // The exit gets what the streams left over: with 30000 ms allowed and 12000 spent, it may
        // take 18000. If the streams used up everything, 0 is passed instead of a negative time.
        ok = launcher.WaitForExit(waitMs > spent ? waitMs - spent : 0);
    }
    if (!ok)
        launcher.Detach();   // still running after the wait: left to run
    // The variables are written whatever the wait gave, with what Communicate put into the
    // strings, so a false OK can come with an output.
    if (captureOut)
        sys_WriteStream(inLink, streams[1], streamKinds[1], out);
    if (captureErr)
        sys_WriteStream(inLink, streams[2], streamKinds[2], err);
    // Carries the outcome of the two waits; no exit status is read here.
    valuecmds::SetOK(inLink, ok);
}

// Stores the pair in the process's own map and leaves the application's environment alone. The
// pair takes effect when do_LaunchExternalProcess builds the child's environment, and that launch
// then empties the map.
void do_SetEnvironmentVariable(runtime8zLink* inLink)
{
    VEnvironmentVariables* variables = sys_Environment(inLink);
    if (variables == nullptr)
        return;
    VString name, value;
    if (!GetStringParam(inLink, 1, name) || !GetStringParam(inLink, 2, value))
        return;
    (void)variables->SetEnvironmentVariableValue(name, value);
}

// Polls the process until the answer is something other than 1 and returns that number: 2 once
// WaitForProcess succeeds, 3 when the time is up, 4 for reason 4, 0 when the very first poll finds
// nothing to wait for.
void do_WaitForExternalProcess(runtime8zLink* inLink)
{
    const pid_t pid = pid_t(GetLongParam(inLink, 1));
    // In milliseconds, so one minute when the parameter is missing. With 0 the loop makes a single
    // pass and reports the state at once; a negative value cannot give 3, since the time test asks
    // for a positive one.
    int32_t timeout = 60000;
    (void)GetLongOptParam(inLink, 2, timeout);
    const uint64_t started = VTaskMgr::GetMilliseconds();
    int32_t result = 1;
    // The same reason means different things on the first poll and later. Reason 1 at once gives
    // 0; after a poll that gave 1, it means the process has gone meanwhile and gives 2.
    bool first = true;
    do {
        int reason = 0;
        if (VProcessLauncher::WaitForProcess(pid, 10, reason)) {
            result = 2;
            break;
        }
        switch (reason) {
            case 2:
            case 3:
                // The limit must be exceeded, not just reached. Otherwise the result stays 1 and
                // the loop goes round again.
                result = (timeout > 0 && int64_t(VTaskMgr::GetMilliseconds() - started) > timeout) ? 3 : 1;
                break;
            case 4:
                result = 4;
                break;
            case 1:
                result = first ? 0 : 2;
                break;
            default:
                result = first ? 0 : 1;
                break;
        }
        first = false;
        // Gives the other tasks a turn on each pass, so that a long wait does not hold them up.
        VTaskMgr::Yield();
    } while (result == 1 && timeout != 0);
    returnLong(inLink, result);
}

// Digests: the hexadecimal text, or "" with error 59 (unknown algorithm)
// or 8 (the password digest of a BLOB).
void do_GetDigest(runtime8zLink* inLink)
{
    const int32_t algorithm = GetLongParam(inLink, 2);
    VDigest::EKind kind = VDigest::kMD5;
    switch (algorithm) {
        case 0:
            kind = VDigest::kMD5;
            break;
        case 1:
            kind = VDigest::kSHA1;
            break;
        case 2:
            // The password digest does not use kind, which keeps its starting value. Both branches
            // below test for algorithm 2 before they could hash with it.
            break;
        case 3:
            kind = VDigest::kSHA256;
            break;
        case 4:
            kind = VDigest::kSHA512;
            break;
        default:
            // The result is set before the error is raised, so the caller has an empty text to go
            // on with. The other failing paths keep the same order.
            returnString(inLink, VString());
            SyntaxError(inLink->fBlock, sys_kErrBadValue);
            return;
    }
    VDataSource* source = CreateDataSource(inLink, 1, true);
    if (source == nullptr) {
        returnString(inLink, VString());
        SyntaxError(inLink->fBlock, 45);
        return;
    }
    int16_t length = 0;
    // Noted while the source is alive: the error report at the end needs it after the release.
    const uint8_t valueKind = source->GetValueKind(length);
    VString digest;
    EDataSourceError err = kDS_OK;
    if (valueKind == CV_Blob) {
        if (algorithm == 2) {
            // This path leaves before the common release below, so it has to release the source
            // itself.
            source->Release();
            returnString(inLink, VString());
            SyntaxError(inLink->fBlock, sys_kErrBadKind);
            return;
        }
        // The bytes are hashed where they are: a shallow view of the cell.
        VDSCell cell;
        // The cell borrows its bytes from the source, so the hash must be finished before
        // source->Release(), and the cell is not disposed here.
        err = source->GetValue(cell);
        if (err == kDS_OK) {
            // The handle is a pointer to the pointer to the bytes, hence the second dereference.
            // An empty BLOB is passed on as zero bytes and is not treated as an error.
            char** handle = cv_Get<char**>(cell, kCVOffBlobHandle);
            const int32_t size = cv_Get<int32_t>(cell, kCVOffBlobSize);
            digest = VDigest::GetHexa(kind, handle != nullptr && size > 0 ? *handle : nullptr,
                                      handle != nullptr && size > 0 ? size_t(size) : 0);
        }
    } else {
        VString text;
        err = source->GetString(text);
        if (err == kDS_OK) {
            if (algorithm == 2) {
                VSecurityManager::GetPasswordDigest(text, digest);
            } else {
                // A text is hashed as its UTF-8 bytes, so "é" counts as the two bytes C3 A9. A
                // BLOB holding the same bytes gives the same digest.
                const std::string bytes = text.ToStdString();
                digest = VDigest::GetHexa(kind, bytes.data(), bytes.size());
            }
        }
    }
    source->Release();
    if (err != kDS_OK) {
        returnString(inLink, VString());
        (void)ReportDataSourceError(inLink->fBlock, err, valueKind);
        return;
    }
    returnString(inLink, digest);
}

// Texts are Unicode: the legacy 8-bit conversions give them back as they are.
void do_MacToWin(runtime8zLink* inLink)
{
    // Serves both directions, as the command table registers it for Mac to Windows and for Windows
    // to Mac.
    VString text;
    if (!GetStringParam(inLink, 1, text))
        return;
    returnString(inLink, text);
}

// DirectWrite is a text interface of Windows, so the answer is the same for whatever font is
// named.
void do_IsFontDirectWrite(runtime8zLink* inLink) { returnBool(inLink, false); }

// Font lists: family names (kind 0, and 1: every installed font is
// active), full names ('*'), the recently used names (2); error 59 for
// another kind, the array untouched.
void do_FontList(runtime8zLink* inLink)
{
    std::vector<VString> names;
    // The star is tested before the second parameter is read as a number, because it shares that
    // place with the kind.
    if (inLink->fParameterCount == 2 && IsStarParam(inLink, 2)) {
        VSystemFonts::GetFullNames(names);
    } else if (inLink->fParameterCount == 2) {
        switch (GetLongParam(inLink, 2)) {
            case 0:
            case 1:
                VSystemFonts::GetFamilies(names);
                break;
            case 2:
                names = VFontMgr::GetLastUsedFontNames();
                break;
            default:
                SyntaxError(inLink->fBlock, sys_kErrBadValue);
                return;
        }
    } else {
        VSystemFonts::GetFamilies(names);
    }
    (void)systemcmds::SetTextArrayParam(inLink, 1, names);
}

void do_FontStyleList(runtime8zLink* inLink)
{
    VString family;
    if (!GetStringParam(inLink, 1, family))
        return;
    std::vector<VString> styles, fullNames;
    VSystemFonts::GetStyles(family, styles, fullNames);
    // The full names are written only if the styles array could be filled, so a refused second
    // parameter leaves the third one alone.
    if (systemcmds::SetTextArrayParam(inLink, 2, styles))
        (void)systemcmds::SetTextArrayParam(inLink, 3, fullNames);
}

// Legacy font numbers name no font here: the standard font for 0, else nothing.
void do_FontName(runtime8zLink* inLink)
{
    returnString(inLink, GetLongParam(inLink, 1) == 0 ? VFontMgr::GetStdFontName() : VString());
}

void do_SetRecentFonts(runtime8zLink* inLink)
{
    const uint8_t kind = GetParamKind(inLink, 1);
    // Only arrays of texts are accepted. Another kind leaves the recent list as it was and sets OK
    // to false.
    if (kind != CV_StrArray && kind != CV_StrUnicodeArray && kind != CV_StrFixArray) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VDataSource_array_link array(inLink, 1, true);
    std::vector<VString> families, fullNames;
    VSystemFonts::GetFamilies(families);
    VSystemFonts::GetFullNames(fullNames);
    std::vector<VString> wanted;
    // An array without a target counts as empty. The list is then cleared, nothing is added, and
    // OK is still true.
    const int32_t count = array.GetTarget() != nullptr ? array.GetCount() : 0;
    // Elements count from 1, so element 0 takes no part, and an element that cannot be read as a
    // text is skipped without an error.
    for (int32_t i = 1; i <= count; ++i) {
        VString name;
        if (array.GetString(i, name) != kDS_OK)
            continue;
        const auto known = [&](const std::vector<VString>& inList) {
            for (const VString& n : inList)
                if (n == name)
                    return true;
            return false;
        };
        // A name is kept if it matches an installed family or a full font name. Others are dropped
        // silently, so the list can end up shorter than the array.
        if (known(families) || known(fullNames))
            wanted.push_back(name);
    }
    // The list holds the most recent first: the array's last name ends on top.
    VFontMgr::GetLastUsedFontNameMgr().Clear();
    for (const VString& name : wanted)
        VFontMgr::AddLastUsedFontName(name, false);
    valuecmds::SetOK(inLink, true);
}

// The File object of the font's file, or undefined.
void do_FontFile(runtime8zLink* inLink)
{
    VString name;
    int32_t style = 0;
    if (!GetStringParam(inLink, 1, name))
        return;
    (void)GetLongOptParam(inLink, 2, style);
    // Bits 0 and 1 of the style become the two flags: 0 sets neither, 1 the first, 2 the second
    // and 3 both. Higher bits are ignored.
    const VString path = VSystemFonts::GetFontFile(name, (style & 1) != 0, (style & 2) != 0);
    if (path.IsEmpty()) {
        returnJSONValue(inLink, VJSONValue(), CV_Undefined);
        return;
    }
    // The nothrow form gives null when memory runs out, which is why the next test looks at the
    // pointer before the path. AdoptRef takes over the reference the new object starts with.
    VRefPtr<VFile> file = AdoptRef(new (std::nothrow) VFile(VFilePath(path)));
    if (file == nullptr || !file->IsValid()) {
        returnJSONValue(inLink, VJSONValue(), CV_Undefined);
        return;
    }
    const VJSONValue value = fileobject::BuildFileValue(file.Get(), FileObject::kFileSystemItem, nullptr);
    returnJSONObject(inLink, value.GetObject());
}

// The pickers need a form with a focused object; headless they are logged.
void do_DisplayPicker(runtime8zLink* inLink)
{
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    if (presenter != nullptr && presenter->IsHeadless())
        (void)presenter->InterceptDialog(
            VString(inLink->fCommandNumber == kCmd_DisplayFontPicker ? "font picker" : "color picker"));
}

// The user interface languages of the system as BCP 47 codes, in the
// order LANGUAGE gives them, else the language of LANG ("fr_CA.UTF-8"
// gives "fr-CA"); "C" and "POSIX" name no language.
std::vector<VString> sys_UILanguages()
{
    std::vector<std::string> names;
    const char* list = std::getenv("LANGUAGE");
    // A non-empty LANGUAGE decides alone; LC_ALL and LANG are then not read.
    if (list != nullptr && *list != 0) {
        std::string rest(list);
        size_t start = 0;
        // For "fr_CA:en" the colon at 5 ends the first piece and the next one starts at 6. A colon
        // at the very end leaves start equal to the size, which gives an empty last piece; empty
        // pieces are dropped below.
        while (start <= rest.size()) {
            const size_t colon = rest.find(':', start);
            names.push_back(rest.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
    } else {
        // LC_ALL overrides LANG, as in the C library, and being set but empty counts as not being
        // set.
        const char* lang = std::getenv("LC_ALL");
        if (lang == nullptr || *lang == 0)
            lang = std::getenv("LANG");
        if (lang != nullptr)
            names.emplace_back(lang);
    }
    std::vector<VString> codes;
    for (std::string name : names) {
        // Cuts off the character set and the modifier: "de_DE.UTF-8@euro" becomes "de_DE", then
        // "de-DE". Without a dot or an at sign find_first_of gives npos and the whole name stays.
        name = name.substr(0, name.find_first_of(".@"));
        if (name.empty() || name == "C" || name == "POSIX")
            continue;
        for (char& c : name)
            if (c == '_')
                c = '-';
        // Tested after the clean-up, since different names can give one code: "fr_CA.UTF-8:fr_CA"
        // yields a single "fr-CA". The first occurrence keeps its place, which preserves the order
        // of preference.
        bool seen = false;
        for (const VString& code : codes)
            seen = seen || code == VString(name.c_str());
        if (!seen)
            codes.emplace_back(name.c_str());
    }
    return codes;
}

void do_GetUserUILanguages(runtime8zLink* inLink) { (void)systemcmds::SetTextArrayParam(inLink, 1, sys_UILanguages()); }

// 673: Open URL(path or address{; application | *}): a file in the
// browser, an address through the desktop's opener (encoded unless "*"
// follows). Headless, the opening is only logged.
void do_OpenWebURL(runtime8zLink* inLink)
{
    VString address;
    VFile* file = nullptr;
    RetainVFileOrURLParam(inLink, 1, address, file);
    // The file arrives already retained for this function; false makes the smart pointer take over
    // that reference without adding another, so it is given back at the end.
    VRefPtr<VFile> owned(file, false);
    VString application;
    // The second parameter is either a star or an application. Looking for the star first keeps it
    // from being read as the name of a program.
    const bool star = inLink->fParameterCount >= 2 && IsStarParam(inLink, 2);
    const bool named = !star && inLink->fParameterCount >= 2 && GetStringParam(inLink, 2, application);
    int16_t result = kShellOK;
    if (owned)
        result = DoOpenFileInBrowser(owned->GetPath(), named ? &application : nullptr);
    else
        result = DoOpenURL(address, !star, named ? &application : nullptr);
    (void)result;
}

}   // namespace

// Two handlers appear twice in the tables: do_MacToWin does the same for both of its commands,
// while do_DisplayPicker tells its two apart by the command number.
void InstallCommands_system()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_LaunchExternalProcess, &do_LaunchExternalProcess},
        {kCmd_SetEnvironmentVariable, &do_SetEnvironmentVariable},
        {kCmd_GetDigest, &do_GetDigest},
        {kCmd_MacToWindows, &do_MacToWin},
        {kCmd_WindowsToMac, &do_MacToWin},
        {kCmd_FontList, &do_FontList},
        {kCmd_FontStyleList, &do_FontStyleList},
        {kCmd_FontName, &do_FontName},
        {kCmd_SetRecentFonts, &do_SetRecentFonts},
        {kCmd_FontFile, &do_FontFile},
        {kCmd_DisplayFontPicker, &do_DisplayPicker},
        {kCmd_DisplayColorPicker, &do_DisplayPicker},
        {kCmd_OpenWebUrl, &do_OpenWebURL},
    };
    AddCommandHandlers(kHandlers);
    // These numbers belong to the private commands and go through their own registration call; the
    // two tables must not be mixed.
    static const VCommandHandlerEntry kPrivate[] = {
        {kPrivateCmd_WaitForExternalProcess, &do_WaitForExternalProcess},
        {kPrivateCmd_IsFontDirectwrite, &do_IsFontDirectWrite},
        {kPrivateCmd_GetUserUiLanguages, &do_GetUserUILanguages},
    };
    AddPrivateCommandHandlers(kPrivate);
}

}   // namespace coreruntime

}   // namespace ovak
