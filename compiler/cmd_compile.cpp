// The language's compile command (private 1404): compiles the host database,
// or a database file named by a path, opened as a library database with the
// components the options name, and gives the compiler's errors as objects.
#include "compiler/VCompileCommands.h"

#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "compiler/ACompiler.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "database/V8ZDatabaseAccess.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONValue.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "compiler/runtime/VCompiledLanguageRoot.h"

namespace ovak {

namespace {

// The existing file a path of the language names, retained; null otherwise.
VFile* cmp_RetainExistingFile(const VString& inPath)
{
    VRefPtr<VFile> file = AdoptRef(CreateVFileFromLanguagePath(nullptr, inPath));
    if (file == nullptr || !file->Exists())
        return nullptr;
    return file.Forget();
}

// Each text of the options' "components" array that names an existing file
// is loaded as a component of the library; one that cannot load is left out
// (its error stays unseen: the compile reports through its errors).
void cmp_LoadComponents(V8ZDatabase_Library& ioLibrary, const VJSONObject* inOptions)
{
    VJSONValue components;
    if (inOptions == nullptr || !inOptions->GetProperty(VString("components"), components) || !components.IsArray())
        return;
    const VJSONArray* list = components.GetArray();
    for (size_t i = 0; i < list->GetCount(); ++i) {
        const VJSONValue* element = list->GetAtPtr(i);
        if (element == nullptr || !element->IsString())
            continue;
        VString path;
        element->GetString(path);
        VRefPtr<VFile> file = AdoptRef(cmp_RetainExistingFile(path));
        if (file == nullptr)
            continue;
        StErrorSilence silent;
        (void)ioLibrary.LoadOneComponent(eFolder_DatabaseComponents, file->GetPath());
    }
}

void do_Compile(runtime8zLink* inLink)
{
    int optionsParam = 1;
    V8ZDatabase* database = nullptr;
    VRefPtr<V8ZDatabase_Library> library;
    const uint8_t first = GetParamKind(inLink, 1);
    if (IsAlphaKind(first) && !IsArrayKind(first)) {
        VString path;
        if (!GetStringParam(inLink, 1, path))
            return;
        optionsParam = 2;
        // A file that cannot open is the command's answer, not an error of
        // the calling method.
        VRefPtr<VFile> file = AdoptRef(cmp_RetainExistingFile(path));
        if (file != nullptr) {
            StErrorSilence silent;
            library = AdoptRef(V8ZDatabase_Library::Open(*file, false));
        }
        database = library.Get();
    } else {
        database = db_GetHostDatabase();
    }
    VRefPtr<VJSONObject> options;
    if (inLink->fParameterCount >= optionsParam)
        options = AdoptRef(RetainJSONObjectParam(inLink, optionsParam, true));
    if (library != nullptr)
        cmp_LoadComponents(*library, options.Get());

    const int errorsParam = optionsParam + 1;
    VRefPtr<VJSONArray> errors;
    if (inLink->fParameterCount >= errorsParam)
        errors = AdoptRef(new VJSONArray);

    bool compiled = false;
    if (database != nullptr) {
        // Without a compiler library the command fails, and its error
        // says why (missing, or refused with the loader's reason).
        std::string problem;
        VRefPtr<ACompiler> compiler = AdoptRef(ACompiler::Create(database, &problem));
        if (compiler != nullptr)
            compiled = compiler->Compile(options.Get(), errors.Get());
        else
            ACompiler::ReportProblem(database, problem.empty() ? "the compiler library cannot be loaded" : problem,
                                     errors.Get());
    } else if (errors != nullptr) {
        VRefPtr<VJSONObject> error = AdoptRef(new VJSONObject);
        (void)error->SetPropertyAsString(VString("message"), VString("Can't open database to compile."));
        (void)error->SetProperty(VString("isError"), VJSONValue::Bool(true));
        (void)errors->Push(VJSONValue(error.Get()));
    }

    if (errors != nullptr) {
        VRefPtr<VDataSource> target;
        target.Adopt(CreateDataSource(inLink, errorsParam, false));
        if (target != nullptr) {
            const EDataSourceError err = target->SetJSONArray(errors.Get());
            if (err != kDS_OK)
                (void)ReportDataSourceError(inLink->fBlock, err, CV_Collection);
        }
    }
    returnBool(inLink, compiled);
}

// The code editor's view of the host database's compiler errors: only
// while the interactive path serves (a task attached, no compile running).
class VHostCompilerErrors : public ICompilerErrorSource {
public:
    bool GetMethodErrors(const VCodeDescriptor* inMethod, std::vector<VString>& outMessages,
                         std::vector<int32_t>& outLines, std::vector<bool>& outIsError) override
    {
        ACompiler* compiler = _Compiler();
        if (compiler == nullptr)
            return false;
        compiler->GetErrorList().GetCompilerErrors(inMethod, outMessages, outLines, outIsError);
        return true;
    }
    bool GotoMethodError(const VCodeDescriptor* inMethod, bool inForward, VCodeDescriptor*& outMethod,
                         int32_t& outLine) override
    {
        outMethod = nullptr;
        outLine = 0;
        ACompiler* compiler = _Compiler();
        if (compiler == nullptr)
            return false;
        ACompilerErrorList& errors = compiler->GetErrorList();
        ACompilerError* error =
            inForward ? errors.GetNextMethodError(inMethod) : errors.GetPreviousMethodError(inMethod);
        if (error == nullptr)
            return false;
        errors.SetCurrentError(error, true);
        outMethod = error->GetMethod();
        if (outMethod != nullptr)
            outMethod->Retain(nullptr);
        outLine = error->GetLine();
        return true;
    }

private:
    static ACompiler* _Compiler()
    {
        auto* host = dynamic_cast<V8ZDatabase_application*>(db_GetHostDatabase());
        ACompiler* compiler = host != nullptr ? host->GetCompiler() : nullptr;
        return compiler != nullptr && compiler->CanCompile() ? compiler : nullptr;
    }
};

}   // namespace

void compiler_InstallCommands()
{
    static VHostCompilerErrors sHostErrors;
    VLegacyLanguageSyntax::SetCompilerErrorSource(&sHostErrors);
    VOpeningCompilerHooks hooks;
    // The host database's compiler serves the interactive path: it gets
    // its compile task at once.
    hooks.fCreate = [](V8ZDatabase* inDatabase) {
        ACompiler* compiler = ACompiler::Create(inDatabase);
        if (compiler != nullptr)
            (void)compiler->AttachTask();
        return compiler;
    };
    hooks.fRelease = [](ACompiler* inCompiler) { inCompiler->Release(nullptr); };
    hooks.fKillTask = [](ACompiler* inCompiler) { inCompiler->KillTask(); };
    opening_SetCompilerHooks(hooks);
    static const VCommandHandlerEntry kPrivate[] = {
        {kPrivateCmd_Compile, &do_Compile},
    };
    AddPrivateCommandHandlers(kPrivate);
}

void compiler_Install()
{
    compiler_InstallCommands();
    compiler_InstallCompiledMode();
}

}   // namespace ovak
