// The database and form conversion into the project format (see the header).
#include "opening/structure/V8ZDatabaseToProjectConverter.h"

#include <fstream>
#include <iterator>
#include <string>

#include "app/project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "database/VCurrentForm.h"
#include "database/VDB8ZTableProxy.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"

namespace ovak {

// The unnamed parameters play no part: the outcome goes into ioResult alone, as "success" false
// and a "messages" array with one entry of severity "error".
void V8ZDatabaseToProjectConverter::ConvertDatabase(V8ZDatabase* /*inDatabase*/, const VFolder& /*inFolder*/,
                                                    const VJSONObject& /*inOptions*/, VJSONObject& ioResult)
{
    const char* why = "Binary structures cannot be converted by this application.";
    VRefPtr<VJSONArray> messages(new VJSONArray, false);
    VRefPtr<VJSONObject> message(new VJSONObject, false);
    (void)message->SetPropertyAsString(VString("message"), VString(why));
    (void)message->SetPropertyAsString(VString("severity"), VString("error"));
    (void)messages->Push(VJSONValue(message.Get()));
    (void)ioResult.SetPropertyAsBool(VString("success"), false);
    (void)ioResult.SetProperty(VString("messages"), VJSONValue(messages.Get()));
}

// Sources are tried in order: the form's own description first, then the form file of the
// database's project. Both successful paths hand one reference to the caller, who must release it.
VJSONObject* V8ZDatabaseToProjectConverter::RetainConvertedForm(const VCurrentForm& inForm)
{
    if (!inForm.IsDefined())
        return nullptr;
    if (VJSONObject* description = inForm.RetainFormInfo())
        return description;
    V8ZDatabase* database = inForm.GetDatabase();
    V8ZProject* project = database != nullptr ? database->GetProject() : nullptr;
    if (project == nullptr || inForm.GetFormName().IsEmpty())
        return nullptr;   // a binary form resource: not converted here
    // A form without a root table is looked up under table number 0.
    const int16_t table = inForm.GetCritRoot() != nullptr ? inForm.GetCritRoot()->GetTableNumber() : 0;
    VRefPtr<VFile> file = AdoptRef(project->RetainFormFile(table, inForm.GetFormName(), eCheckExists));
    if (!file)
        return nullptr;
    VString path;
    file->GetPath().GetPosixPath(path);
    // Binary mode hands the parser the file's bytes unchanged. A file that cannot be opened leaves
    // the string empty and so ends in the same null as bad JSON or JSON that is not an object.
    std::ifstream in(path.ToStdString(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    VJSONValue value;
    if (bytes.empty() || VJSONImporter::ParseUTF8(bytes.data(), VSize(bytes.size()), value) != VE_OK ||
        !value.IsObject())
        return nullptr;
    VJSONObject* form = value.GetObject();
    // The object belongs to the local value, which lets go of it on return; this extra reference
    // keeps it alive for the caller.
    form->Retain();
    return form;
}

}   // namespace ovak
