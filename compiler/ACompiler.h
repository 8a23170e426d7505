// The compiler object: the one object through which the application drives
// the compiler library for one database. It holds the library and the
// compiler interface the library's entry point gave, the callback object
// the library calls back through, the code descriptors of the code declared
// in the current compile, and the compilation's error list. It builds the
// compiler's option sets (projects) from the database's settings or from a
// JSON options object and runs a compile. It is also where the parser's
// preprocessing sends the syntax errors it finds.
// Thread rule: a compiler belongs to the task that compiles; the library
// calls back on that task only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "compiler/ACompilerErrorList.h"
#include "language/parser/V8ZParser.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

class ACompilerTask;
class ACompilerWindow;
class ACompilerMsgWindow;
class I8ZCto8Z;
class IZ8CCompiler;
class V8ZDialog;
class IZ8CProject;
class Z8Cto8Z;

namespace ovak {
class CPseudoResContainer;
class V8ZDatabase;
class VPreferences;
class VJSONArray;
class VJSONObject;
class VLibrary;
class V8ZUserLock;
class VSyncEvent;
}   // namespace ovak

class ACompiler : public ovak::VObject, public ovak::IRefCountable, public V8ZParseErrorSink {
public:
    enum ProjectType { eProject_CheckSyntax = 1, eProject_TypingMethods = 2, eProject_Compile = 3 };
    enum CompileProjectArch { eArch_Default = 0, eArch_Intel32 = 1, eArch_Intel64 = 2, eArch_Both = 3 };

    // A compiler for the database (one count for the caller), or null when
    // the compiler library or its entry point is missing; outProblem (when
    // given) then says why in a sentence.
    static ACompiler* Create(ovak::V8ZDatabase* inDatabase, std::string* outProblem = nullptr);

    // A compiler without library (settings conversion, the parser's error
    // sink); _Init attaches the library.
    explicit ACompiler(ovak::V8ZDatabase* inDatabase = nullptr);
    ~ACompiler() override;
    ACompiler(const ACompiler&) = delete;
    ACompiler& operator=(const ACompiler&) = delete;

    [[nodiscard]] bool _Init(std::string* outProblem = nullptr);

    ovak::V8ZDatabase* GetDatabase() const { return fDatabase; }
    IZ8CCompiler* GetCompilerInterface() const { return fCompiler; }
    ovak::VLibrary* GetLibrary() const { return fLibrary.Get(); }
    // The callbacks given to the library (null before _Init).
    I8ZCto8Z* GetCallbacks() const;
    bool WithDotSyntax() const { return fWithDotSyntax; }

    // Code descriptors of the current compile, keyed by identifier: the
    // first one adopted for an identifier stays, later ones are released.
    void AdoptCodeDescriptor(ovak::VCodeDescriptor* inDescriptor);
    ovak::VCodeDescriptor* GetCodeDescriptor(int32_t inID) const;
    bool HasCodeDescriptor(int32_t inID) const { return fCodeDescriptors.count(inID) != 0; }
    void ClearCodeDescriptors();

    // "Compiler_" and the method-suffix setting of kinds 0 to 4.
    void GetCompilerMethodName(int32_t inKind, ovak::VString& outName) const;

    // Option sets (one reference for the caller), null without compiler.
    IZ8CProject* BuildDefaultSettingsProject() const;
    IZ8CProject* BuildCompileProject(CompileProjectArch inArch) const;
    IZ8CProject* BuildTypingProject(bool inAllVariables) const;
    IZ8CProject* BuildCheckSyntaxProject() const;
    IZ8CProject* BuildProject(const ovak::VJSONObject* inOptions) const;

    // The language command's compile: false at once for a read-only
    // database; the errors (when given an array) are appended as JSON. A
    // compile that cannot run or fails says why there and in the
    // application log, one line per error.
    [[nodiscard]] bool Compile(const ovak::VJSONObject* inOptions, ovak::VJSONArray* outErrors);
    // A compile of the database that could not run: the problem (a
    // sentence) as an error object appended to outErrors (when given) and
    // as a line of the application log.
    // The compile of a database that is opening compiled and whose code is
    // absent or stale: true when it compiled; otherwise outWhy says why in
    // a sentence (the log holds its errors).
    [[nodiscard]] static bool CompileAtOpening(ovak::V8ZDatabase* inDatabase, std::string& outWhy);
    static void ReportProblem(ovak::V8ZDatabase* inDatabase, const std::string& inProblem, ovak::VJSONArray* outErrors);
    [[nodiscard]] bool CompileProject(IZ8CProject* inProject, ProjectType inType = eProject_Compile);
    [[nodiscard]] bool OpenObjectsFile();
    // Whether the typing methods being written replace the declarations
    // already there (option 17 of the project compiling, whether it runs
    // on the compile task or synchronously); false outside a compile.
    bool IsReplaceMode() const;
    // Where a binary database's compiled code goes while it compiles: the
    // main resource container (null for a project, which writes files).
    ovak::CPseudoResContainer* GetObjectsContainer() const { return fObjectsContainer; }
    // The interactive path: the compile task attached to the compiler of
    // the host database (AttachTask), through which the compiler window
    // compiles, checks the syntax and writes the typing methods while the
    // other processes go on. Without a task none of it does anything.
    [[nodiscard]] bool AttachTask();
    ACompilerTask* GetTask() const { return fTask; }
    // A task is attached and compiles nothing now.
    bool CanCompile() const;
    void Compile(bool inInteractive, CompileProjectArch inArch);
    void CreateTypingMethods(bool inAllVariables);
    void CheckSyntax();
    [[nodiscard]] bool _Compile(IZ8CProject* inProject, ProjectType inType, bool inInteractive,
                                ovak::V8ZUserLock* inLock = nullptr, ovak::VSyncEvent* inEvent = nullptr);
    // Stops and forgets the task (the application quits).
    void KillTask();
    // The task's compile ended.
    void TaskFinished(int32_t inType, bool inSucceeded);
    bool IsResultPending() const { return fResultPending; }
    bool GetTaskSucceeded() const { return fTaskSucceeded; }
    int32_t GetLastProjectType() const { return fLastType; }
    void ClearResultPending()
    {
        fResultPending = false;
        fTaskSucceeded = false;
    }

    // The compiler window and the message window: their delegates live
    // with the compiler; the design environment opens their dialogs and
    // hands them over (the compiler then holds them while they are open).
    ACompilerWindow* GetWindowDelegate() const { return fWindow; }
    ACompilerMsgWindow* GetMsgWindowDelegate() const { return fMsgWindow; }
    V8ZDialog* GetWindowDialog() const { return fWindowDialog; }
    V8ZDialog* GetMsgWindowDialog() const { return fMsgWindowDialog; }
    void SetWindowDialog(V8ZDialog* inDialog);
    void SetMsgWindowDialog(V8ZDialog* inDialog);
    // The message window has told of this compile's errors (cleared when a
    // compile starts).
    bool GetMessagesAnnounced() const { return fMessagesAnnounced; }
    void SetMessagesAnnounced() { fMessagesAnnounced = true; }

    // Writes the compiler settings of a legacy structure (up to version 18)
    // from its options block ("comp" 1, read by the library) and its
    // typing method names ("CMN#" 0) into inSettings.
    void ConvertSettings(ovak::CPseudoResContainer* inContainer, unsigned char inStructureVersion,
                         unsigned char inSettingsVersion, ovak::VPreferences* inSettings);

    // Takes the caller's reference to the error.
    void AddError(ACompilerError* inError);
    ACompilerErrorList& GetErrorList() { return fErrors; }
    bool GetSucceeded() const { return fSucceeded; }
    void SetSucceeded() { fSucceeded = true; }

    // A syntax error of the parser's preprocessing.
    void AddParseError(ovak::VCodeDescriptor* inMethod, int inLine, const ovak::VString& inName,
                       const ovak::VString& inMessage) override
    {
        AddError(new ACompilerError(inMethod, inLine, inName, inMessage, true));
    }
    // The name of the method being compiled; false when there is none.
    bool GetCurrentMethodName(ovak::VString& outName) const override
    {
        outName = fCurrentName;
        return fHasCurrentName;
    }
    void SetCurrentMethodName(const ovak::VString& inName)
    {
        fCurrentName = inName;
        fHasCurrentName = true;
    }
    void ClearCurrentMethodName()
    {
        fCurrentName.Clear();
        fHasCurrentName = false;
    }

private:
    ovak::V8ZDatabase* fDatabase;   // not owned
    ovak::VRefPtr<ovak::VLibrary> fLibrary;
    IZ8CCompiler* fCompiler = nullptr;                        // destroyed with this object
    Z8Cto8Z* fCallbacks = nullptr;                            // owned
    ovak::CPseudoResContainer* fObjectsContainer = nullptr;   // the database's, during a compile
    IZ8CProject* fCompilingProject = nullptr;                 // during CompileProject
    ACompilerTask* fTask = nullptr;                           // one count
    ACompilerWindow* fWindow = nullptr;                       // owned
    ACompilerMsgWindow* fMsgWindow = nullptr;                 // owned
    V8ZDialog* fWindowDialog = nullptr;                       // one count while open
    V8ZDialog* fMsgWindowDialog = nullptr;                    // one count while open
    bool fResultPending = false;
    bool fTaskSucceeded = false;
    int32_t fLastType = 0;
    ACompilerErrorList fErrors;
    bool fSucceeded = true;
    bool fShowWindowOnError = true;
    bool fMessagesAnnounced = false;
    bool fWithDotSyntax = false;
    std::map<int32_t, ovak::VCodeDescriptor*> fCodeDescriptors;   // one reference each
    ovak::VString fCurrentName;
    bool fHasCurrentName = false;
    // Why the last CompileProject failed when the compiler gave no error
    // (empty otherwise): a sentence for the error list and the log.
    std::string fFailure;
};
