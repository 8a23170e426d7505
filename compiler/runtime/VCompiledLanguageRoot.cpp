// The compiled root and context of a database opened compiled, and the
// opening chain's hook that makes the root from the database's checked
// code.
#include "compiler/runtime/VCompiledLanguageRoot.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "project/V8ZProject.h"
#include "compiler/ACompiler.h"
#include "compiler/runtime/detail/VCompiledCodeOpening.h"
#include "compiler/runtime/detail/VCompiledEntry.h"
#include "database/V8ZDatabase.h"
#include "database/VMethodList.h"
#include "platform/core/VFile.h"
#include "platform/core/VLog.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDebugLogger.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "values/context/VCalcBlock.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/chain/V8ZOpeningServices.h"
#include "values/ChampVar.h"
#include "values/calling/Runtime8zLink.h"

namespace ovak {

namespace {

// The marks of a command's result cell (its second byte) that compiled code
// sets for an object result and for a result of any kind.
constexpr uint8_t kObjectResultMark = 0xFE;
constexpr uint8_t kAnyResultMark = 0xFF;

std::string clr_Key(const VString& inName)
{
    std::string key = inName.ToStdString();
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return key;
}

// The compiled context of one process: its process globals, and the faults
// of its code handed to the interpreted context that owns it.
class VCompiledLanguageContext : public VDBLanguageContext_compiled {
public:
    VCompiledLanguageContext(const VCompiledLanguageRoot& inRoot, std::shared_ptr<const VCompiledLanguageRoot> inKept,
                             VDBLanguageContext_interpreted& inOwner, std::unique_ptr<VCompiledProcess> inProcess)
        : fKept(std::move(inKept)), fRoot(inRoot), fOwner(inOwner), fProcess(std::move(inProcess))
    {
        fProcess->SetFaultHandler([this](VCompiledProcess& ioProcess, const VCompiledFault& inFault) {
            // Unless the error-catching method took the error, the code
            // leaves every compiled method it is in.
            if (!fOwner.RaiseCompiledFault(inFault.fError, fRoot.GetCompiledMethodName(inFault.fMethodNumber),
                                           inFault.fLine, CompiledCallersText(ioProcess, fRoot)))
                ioProcess.GetGlobals()->fAbort = 1;
        });
        fProcess->SetLanguageContext(&fOwner);
        fProcess->SetInterpretedContext(&fOwner);
        fProcess->SetErrorChecker([this](VCompiledProcess& ioProcess) {
            // The error names the compiled method and line, and goes to
            // the error-catching method, as a command's does.
            if (fOwner.GetError() == 0)
                return fOwner.IsAborting() ? 2 : 0;
            uint32_t method = 0;
            int32_t line = 0;
            ioProcess.GetCurrentPosition(method, line);
            return fOwner.HandleCompiledError(fRoot.GetCompiledMethodName(method), line,
                                              CompiledCallersText(ioProcess, fRoot)) &&
                           !fOwner.IsAborting()
                       ? 1
                       : 2;
        });
        fProcess->SetFrameOpener([this](VCompiledProcess& ioProcess, bool inOpen, uint64_t inRecord, bool inPointed,
                                        uint64_t inArguments) -> uint64_t {
            if (!inOpen) {
                if (fLocalFrames.empty() || (inRecord != 0 && fLocalFrames.back()->fRecord != inRecord))
                    return 0;   // the method's frame was the compiled run's, or none
                if (fLocalFrames.back()->fLogged)
                    VDebugLogger::GlobalEndLog(&fOwner);
                const uint64_t back = fLocalFrames.back()->fReturn;
                fOwner.PopFrame();
                fLocalFrames.pop_back();
                return back;
            }
            // A frame named after the method, without lines, as the
            // compiled run's own is.
            uint32_t method = 0;
            int32_t line = 0;
            ioProcess.GetCurrentPosition(method, line);
            auto frame = std::make_unique<LocalsFrame>(&fOwner);
            frame->fRecord = inRecord;
            frame->fPointed = inPointed;
            frame->fBlock.fParameters = nullptr;
            frame->fBlock.fParameterCount = 0;
            if (inArguments != 0 && fOwner.HasActiveDebugLogger()) {
                // What the method was given, copied for the log to show:
                // the count word, then the addresses of the result and of
                // each parameter (null for one not passed).
                int32_t count = 0;
                std::memcpy(&count, reinterpret_cast<const void*>(inArguments), sizeof count);
                count = std::clamp(count, 0, 255);
                frame->fCopies.resize(size_t(count) + 1);
                for (auto& cell : frame->fCopies) {
                    std::memset(&cell, 0, sizeof cell);
                    cell.fKind = CV_Undefined;
                }
                for (int32_t p = 1; p <= count; ++p) {
                    uint64_t address = 0;
                    std::memcpy(&address, reinterpret_cast<const void*>(inArguments + 8 + 8 * uint64_t(p)),
                                sizeof address);
                    if (address != 0 && !copycv(reinterpret_cast<const Cell*>(address), &frame->fCopies[size_t(p)]))
                        frame->fCopies[size_t(p)].fKind = CV_Undefined;
                }
                frame->fBlock.fParameters = frame->fCopies.data();
                frame->fBlock.fParameterCount = count;
            }
            frame->fBlock.fCode = nullptr;
            frame->fLink.fContext = &fOwner;
            frame->fLink.fBlock = &frame->fBlock;
            frame->fLink.fValue.fKind = CV_Undefined;
            fOwner.PushFrame(&frame->fLink, fRoot.GetCompiledMethodName(method), nullptr);
            // The debug log takes the call as it takes an interpreted one.
            frame->fLogged = fOwner.HasActiveDebugLogger() && VDebugLogger::GlobalLogBeginMethod(&fOwner);
            if (!inPointed && inArguments != 0) {
                // The method returns through the closing of its frame.
                const auto slot = reinterpret_cast<uint64_t*>(inArguments - 8);
                frame->fReturn = *slot;
                *slot = reinterpret_cast<uint64_t>(&CompiledLoggedReturn);
            }
            fLocalFrames.push_back(std::move(frame));
            return 0;
        });
        fProcess->SetCommandRunner(
            [this](VCompiledProcess& ioProcess, int32_t inCommand, int32_t inCount, void* const* inCells) {
                return RunCommand(ioProcess, inCommand, inCount, inCells);
            });
    }

    int32_t DoExecute(uint32_t inNumber, int32_t inCount, champvar_template<256>* ioCells) override
    {
        AbortContext(fOwner.IsAborting());
        NoteDebugLog();
        (void)ExecPCodeWithParams(*fProcess, inNumber, inCount, ioCells);
        // A fault stopped this run only; the next call starts afresh unless
        // the process itself is aborted.
        AbortContext(fOwner.IsAborting());
        return fOwner.CheckErrorStack();
    }

    void AbortContext(bool inAbort) override
    {
        __atomic_store_n(&fProcess->GetGlobals()->fAbort, uint8_t(inAbort ? 1 : 0), __ATOMIC_RELAXED);
    }

private:
    using Cell = champvar_template<256>;

    // A command of the code, run as the interpreter runs one, in the block
    // of the compiled run; its result left as a number for the code (a
    // longint or a real; a time as its longint, a Boolean as 1 or 0; no
    // result as undefined).
    bool RunCommand(VCompiledProcess& ioProcess, int32_t inCommand, int32_t inCount, void* const* inCells)
    {
        runtime8zLink link;
        link.fResult = static_cast<Cell*>(inCells[0]);
        // A result cell the code hands over as a Unicode text expects a
        // text; it still holds the text of the last run, released here.
        // One marked in its second byte expects an object (or a
        // collection), or takes a result of any kind, which the code drops;
        // it holds the value of the last run.
        const bool objectResult = link.fResult->fSpare == kObjectResultMark;
        const bool anyResult = link.fResult->fSpare == kAnyResultMark;
        const bool textResult = !objectResult && !anyResult && link.fResult->fKind == CV_StrUnicode;
        if (textResult || objectResult || anyResult) {
            DisposeCV(link.fResult);
            link.fResult->fKind = CV_Undefined;
            link.fResult->fSpare = 3;
        }
        link.fBlock = fOwner.GetExecutingBlock();
        link.fParameters = reinterpret_cast<Cell**>(const_cast<void**>(inCells + 1));
        link.fParameterCount = inCount;
        link.fCommandNumber = inCommand < 0 ? -inCommand : inCommand;
        // The fault flag tells the code whether this command failed: faults
        // of code the command ran do not count.
        const uint8_t faulted = ioProcess.GetGlobals()->fFaulted;
        const int32_t err = fOwner.ExecuteCommand(link);
        ioProcess.GetGlobals()->fFaulted = faulted;
        Cell* result = link.fResult;
        if (anyResult) {
            if (err != 0) {
                uint32_t method = 0;
                int32_t line = 0;
                ioProcess.GetCurrentPosition(method, line);
                if (!fOwner.HandleCompiledError(fRoot.GetCompiledMethodName(method), line,
                                                CompiledCallersText(ioProcess, fRoot)))
                    return false;
                // Caught: the code's statement ends, as the interpreter's
                // line does.
                ioProcess.GetGlobals()->fFaulted = 1;
            }
            if (inCommand > 0)
                fOwner.CheckTaskThingsToDo();
            return !fOwner.IsAborting();
        }
        if (result->fKind == CV_Time)
            result->fKind = CV_Long;
        if (result->fKind == CV_Bool) {
            // The code holds a Boolean as a longint 1 or 0.
            const int32_t value = result->fPayload[0] != 0 ? 1 : 0;
            result->fKind = CV_Long;
            std::memcpy(result->fPayload, &value, sizeof value);
        }
        if (objectResult) {
            // A collection is a reference too; null is no object.
            if (result->fKind != CV_Object && result->fKind != CV_Collection) {
                const bool null = result->fKind == CV_Null;
                DisposeCV(result);
                BuildEmptyCV(CV_Object, 0, result);
                if (err == 0 && !null) {
                    ioProcess.RaiseFault(-20008);
                    return ioProcess.GetGlobals()->fAbort == 0;
                }
            }
        } else if (textResult && err == 0 && result->fKind != CV_StrUnicode) {
            // The code reads the cell as a text: anything else is refused.
            DisposeCV(result);
            BuildEmptyCV(CV_StrUnicode, 0, result);
            ioProcess.RaiseFault(-20008);
            return ioProcess.GetGlobals()->fAbort == 0;
        }
        if (textResult && result->fKind != CV_StrUnicode) {
            DisposeCV(result);
            BuildEmptyCV(CV_StrUnicode, 0, result);
        }
        if (!textResult && !objectResult && err == 0 && result->fKind != CV_Real && result->fKind != CV_Long &&
            result->fKind != CV_Undefined) {
            // A value the code cannot take as a number (runtime error 8).
            DisposeCV(result);
            result->fKind = CV_Undefined;
            ioProcess.RaiseFault(-20008);
            return ioProcess.GetGlobals()->fAbort == 0;
        }
        if (err != 0) {
            uint32_t method = 0;
            int32_t line = 0;
            ioProcess.GetCurrentPosition(method, line);
            if (!fOwner.HandleCompiledError(fRoot.GetCompiledMethodName(method), line,
                                            CompiledCallersText(ioProcess, fRoot)))
                return false;
            ioProcess.GetGlobals()->fFaulted = 1;
        }
        // Between two commands other processes get their turn, as between
        // two lines of interpreted code.
        if (inCommand > 0)
            fOwner.CheckTaskThingsToDo();
        NoteDebugLog();
        return !fOwner.IsAborting();
    }

    // Whether the process writes the debug log, for the code's methods to
    // see at their entry: noted when a run starts and after each command (a
    // command starts and stops the log).
    void NoteDebugLog()
    {
        const bool on = fOwner.HasActiveDebugLogger();
        if (on != (fProcess->GetGlobals()->fDebugLog != 0))
            fProcess->SetDebugLog(on);
    }

    // The interpreter's frames opened for compiled methods whose locals
    // pointers point to, innermost last.
    // Each knows the frame record of its method, and whether it logged.
    struct LocalsFrame {
        explicit LocalsFrame(VDBLanguageContext_interpreted* inContext) : fBlock(inContext) {}
        ~LocalsFrame()
        {
            for (auto& cell : fCopies)
                DisposeCV(&cell);
        }
        LocalsFrame(const LocalsFrame&) = delete;
        LocalsFrame& operator=(const LocalsFrame&) = delete;
        calcblock fBlock;
        cctLink fLink;
        // The method's parameters as the log shows them (index 0 unused).
        std::vector<Cell> fCopies;
        uint64_t fRecord = 0;
        bool fPointed = false;
        bool fLogged = false;
        // Where the method returns, when it returns through the frame's
        // closing.
        uint64_t fReturn = 0;
    };
    std::vector<std::unique_ptr<LocalsFrame>> fLocalFrames;

    std::shared_ptr<const VCompiledLanguageRoot> fKept;
    const VCompiledLanguageRoot& fRoot;
    VDBLanguageContext_interpreted& fOwner;
    std::unique_ptr<VCompiledProcess> fProcess;
};

std::string clr_Name(V8ZDatabase& inDatabase)
{
    VString name;
    inDatabase.GetName(name, true);
    return name.ToStdString();
}

// The database's structure file as a path of the command line.
std::string clr_StructurePath(V8ZDatabase& inDatabase)
{
    VFile* structure = inDatabase.GetStructureFile();
    return structure != nullptr ? structure->GetPath().GetPath().ToStdString() : clr_Name(inDatabase);
}

std::shared_ptr<VDBLanguageRoot_compiled> clr_MakeForOpening(V8ZDatabase_application& inDatabase,
                                                             bool inCompileWhenNeeded, bool& outStop)
{
    outStop = false;
    const std::string name = clr_Name(inDatabase);
    VCompiledCodeOpening opening = CheckCompiledCodeForOpening(inDatabase, !inCompileWhenNeeded);
    const bool compilable =
        opening.fVerdict == ECompiledCodeVerdict::kAbsent || opening.fVerdict == ECompiledCodeVerdict::kStale;
    if (!opening.fImage && inCompileWhenNeeded && compilable) {
        const std::string state =
            opening.fVerdict == ECompiledCodeVerdict::kAbsent ? "has no compiled code" : "has stale compiled code";
        if (!inDatabase.IsStructureWritable()) {
            // A read-only (packed) database cannot take code compiled now:
            // its project folder is compiled, then packed again.
            const V8ZProject* project = inDatabase.GetProject();
            const std::string how =
                project != nullptr && project->IsPacked()
                    ? "8z --headless --opening-mode compiled --project <folder>/Project/" + name +
                          ".8ZProject compiles its project folder, then 8zpack <folder> \"" +
                          clr_StructurePath(inDatabase) + "\" packs it again with its compiled code."
                    : "8z --headless --opening-mode compiled --project \"" + clr_StructurePath(inDatabase) +
                          "\" on a copy that can be written compiles it.";
            LogCompiledCodeOpening("Database " + name + " " + state +
                                       " and is read-only: it opens interpreted. It must be compiled first: " + how,
                                   name, {}, kLOG_WARNING);
            return nullptr;
        }
        LogCompiledCodeOpening("Database " + name + " " + state + ": compiling it before it opens compiled.", name, {},
                               kLOG_INFO);
        std::string why;
        if (!ACompiler::CompileAtOpening(&inDatabase, why)) {
            // Compiled mode was asked for: the database does not open
            // interpreted in its place (the compile's log lines list every
            // error; a fall-back is the default mode's, not this one's).
            LogCompiledCodeOpening("Database " + name + " cannot be compiled: " + why +
                                       "; it does not open, since compiled mode was asked for.",
                                   name, {}, kLOG_ERROR);
            outStop = true;
            return nullptr;
        }
        opening = CheckCompiledCodeForOpening(inDatabase, true);
    }
    if (!opening.fImage)
        return nullptr;
    std::string reason;
    std::unique_ptr<VCompiledLanguageRoot> root =
        VCompiledLanguageRoot::Create(std::move(opening.fImage), inDatabase, reason);
    if (!root) {
        LogCompiledCodeOpening("The compiled code of database " + name + " is refused: " + reason +
                                   "; it opens interpreted.",
                               name, {}, kLOG_WARNING);
        return nullptr;
    }
    LogCompiledCodeOpening("Database " + name + " runs compiled (" +
                               std::to_string(root->GetRuntime().GetImage().GetHeader().fMethodCount) +
                               " compiled methods).",
                           name, {}, kLOG_INFO);
    return std::shared_ptr<VDBLanguageRoot_compiled>(std::move(root));
}

}   // namespace

std::unique_ptr<VCompiledLanguageRoot> VCompiledLanguageRoot::Create(std::unique_ptr<VCompiledCodeImage> inImage,
                                                                     const std::vector<VString>& inNames,
                                                                     std::string& outReason)
{
    std::unique_ptr<VCompiledLanguageRoot> root(new VCompiledLanguageRoot());
    root->fRuntime = VCompiledRuntime::Create(std::move(inImage), {}, outReason);
    if (!root->fRuntime)
        return nullptr;
    const uint32_t count = root->fRuntime->GetImage().GetHeader().fMethodCount;
    root->fNames.resize(count);
    for (uint32_t n = 1; n <= count && n <= inNames.size(); ++n) {
        root->fNames[n - 1] = inNames[n - 1];
        if (!inNames[n - 1].IsEmpty())
            root->fNumbers.emplace(clr_Key(inNames[n - 1]), n);
    }
    return root;
}

std::unique_ptr<VCompiledLanguageRoot> VCompiledLanguageRoot::Create(std::unique_ptr<VCompiledCodeImage> inImage,
                                                                     V8ZDatabase& inDatabase, std::string& outReason)
{
    std::vector<VString> names;
    if (inImage) {
        VMethodList* methods = inDatabase.GetProjectMethodList();
        for (int32_t id : inImage->GetMethodNumbers()) {
            VString name;
            if (methods == nullptr || !methods->GetMethodName(id, name))
                name.Clear();
            names.push_back(name);
        }
    }
    return Create(std::move(inImage), names, outReason);
}

uint32_t VCompiledLanguageRoot::FindCompiledMethod(const VString& inName) const
{
    const auto found = fNumbers.find(clr_Key(inName));
    return found != fNumbers.end() ? found->second : 0;
}

VString VCompiledLanguageRoot::GetCompiledMethodName(uint32_t inNumber) const
{
    return inNumber >= 1 && inNumber <= fNames.size() ? fNames[inNumber - 1] : VString();
}

std::unique_ptr<VDBLanguageContext_compiled>
VCompiledLanguageRoot::DoCreateContext(VDBLanguageContext_interpreted& inOwner)
{
    std::unique_ptr<VCompiledProcess> process = fRuntime->NewProcess(inOwner.AreAssertionsEnabled());
    if (!process)
        return nullptr;
    return std::make_unique<VCompiledLanguageContext>(*this, weak_from_this().lock(), inOwner, std::move(process));
}

void compiler_InstallCompiledMode()
{
    VOpeningServices services = opening_GetServices();
    services.fMakeCompiledRoot = &clr_MakeForOpening;
    opening_SetServices(services);
}

}   // namespace ovak
