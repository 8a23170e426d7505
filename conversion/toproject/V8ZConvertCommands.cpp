// The language commands of the conversion: the host database into a
// project folder, and one form into its JSON form object.

#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VCommandGuards.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "conversion/toproject/V8ZDatabaseToProjectConverter.h"
#include "database/VCurrentForm.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

constexpr int32_t kErrConvertWhileCompiled = -9762;

// The host database into a project folder. The structure named by the
// options' "structurePath" is not opened here: such a call, like one from
// a project, answers "success" false.
void do_ConvertToProject(runtime8zLink* inLink)
{
    V8ZDatabase_application* host = gDatabase_application;
    if (host != nullptr && host->IsCompiled()) {
        (void)vThrowError(LanguageErrorCode(kErrConvertWhileCompiled));
        return;
    }
    if (!CheckForbiddenCommandFromRemote(inLink))
        return;
    VFolder* folderPtr = nullptr;
    const bool haveFolder = RetainVFolderParam(inLink, 1, false, false, folderPtr);
    VRefPtr<VFolder> folder = AdoptRef(folderPtr);
    VRefPtr<VJSONObject> options;
    if (inLink->fParameterCount >= 2)
        options = AdoptRef(RetainJSONObjectParam(inLink, 2, true));
    else
        options = VRefPtr<VJSONObject>(new VJSONObject, false);
    VString structurePath;
    if (options)
        (void)options->GetPropertyAsString(VString("structurePath"), structurePath);
    VRefPtr<VJSONObject> result;
    if (haveFolder && folder && structurePath.IsEmpty() && host != nullptr && !host->IsProject())
        (void)V8ZDatabaseToProjectConverter::ConvertDatabase(host, folder.Get(), options.Get(), result);
    if (!result) {
        result = VRefPtr<VJSONObject>(new VJSONObject, false);
        (void)result->SetPropertyAsBool(VString("success"), false);
    }
    returnJSONObject(inLink, result.Get());
}

// The JSON form object of a form, or null when the form is not defined or
// cannot be read. Nothing is written.
void do_ConvertFormToJSON(runtime8zLink* inLink)
{
    // The form belongs to the database the method runs in, or the table's.
    VCurrentForm form(tableparams::Database(inLink));
    (void)ParseFirstFormParam(inLink, false, false, form, false);
    VRefPtr<VJSONObject> converted = AdoptRef(V8ZDatabaseToProjectConverter::RetainConvertedForm(form));
    returnJSONObject(inLink, converted.Get());
}

}   // namespace

void conversion_InstallCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_ConvertToProject, &do_ConvertToProject},
        {kCmd_ConvertFormToJson, &do_ConvertFormToJSON},
    };
    AddCommandHandlers(kHandlers);
}

void conversion_Install() { conversion_InstallCommands(); }

}   // namespace ovak
