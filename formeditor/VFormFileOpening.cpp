// Opening project form files in their editor and making new project forms.
#include "formeditor/VFormFileOpening.h"

#include <fstream>
#include <sstream>
#include <string>

#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "database/VDesignNotices.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "platform/core/VError.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/gui/VAlert.h"

namespace ovak {

namespace {

// Checks a form file before the editor sees it, and makes new forms on disk and in the project's
// form list. Opening runs the check first and starts the editor manager only for a file that
// passes. Creation goes from free name to folder, file, list entry and notice, and a failed write
// or listing removes the folder again. Failures with a file to name are told through one shared
// alert.
void TellFormProblem(const char* inWhat, const VFilePath& inFormFile, const VString& inReason)
{
    VString message(inWhat);
    message.AppendString(VString(" \""));
    message.AppendString(inFormFile.GetPath());
    message.AppendString(VString("\""));
    VAlert::Alert(message, inReason);
}

}   // namespace

// The text has to pass GetFormFileProblem, hence the "pages" array: a null first entry, then one
// page without objects.
const char* GetNewProjectFormText()
{
    return "{\n\t\"destination\": \"detailScreen\",\n\t\"width\": 400,\n\t\"height\": 300,\n"
           "\t\"pages\": [\n\t\tnull,\n\t\t{\n\t\t\t\"objects\": {}\n\t\t}\n\t]\n}\n";
}

// True means there is a problem. The tests run from reading to JSON syntax to shape, and the first
// that fails sets the reason.
bool GetFormFileProblem(const VFilePath& inFormFile, VString& outReason)
{
    outReason.Clear();
    std::ifstream in(inFormFile.GetPath().ToStdString(), std::ios::binary);
    if (!in) {
        outReason = VString("The file cannot be read.");
        return true;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        outReason = VString("The file cannot be read.");
        return true;
    }
    const std::string text = bytes.str();
    VString decoded;
    decoded.FromUTF8(text.data(), VIndex(text.size()));
    VJSONImporter importer(decoded);
    VJSONValue value;
    VError error = VE_OK;
    {
        StErrorSilence silent;
        error = importer.Parse(value);
    }
    if (error != VE_OK) {
        outReason = VString(("The JSON text is not valid (line " + std::to_string(importer.GetErrorLine()) +
                             ", column " + std::to_string(importer.GetErrorColumn()) + ").")
                                .c_str());
        return true;
    }
    const VJSONObject* root = value.GetObject();
    VJSONValue pages;
    // Valid JSON can still fail here, such as a bare array or an object whose "pages" is a number.
    // What the pages contain is not checked.
    if (root == nullptr || !root->GetProperty(VString("pages"), pages) || pages.GetArray() == nullptr) {
        outReason = VString("The file holds no form: a form is an object with an array of \"pages\".");
        return true;
    }
    return false;
}

bool OpenFormFileInEditor(V8ZDatabase* inDatabase, const VFilePath& inFormFile)
{
    VString reason;
    if (GetFormFileProblem(inFormFile, reason)) {
        TellFormProblem("The form could not be opened:", inFormFile, reason);
        return false;
    }
    if (!VFormEditorMgr_JSON::Init(true))
        return false;
    // The result is kept rather than returned at once, so DeInit balances Init whether or not the
    // window opened.
    const bool opened = VFormEditorMgr_JSON::Get()->EditForm(inDatabase, inFormFile);
    VFormEditorMgr_JSON::DeInit();   // an open window holds the manager
    if (!opened)
        TellFormProblem("The form could not be opened:", inFormFile, VString("Its editor window did not open."));
    return opened;
}

// The out parameters are filled before anything is written, so they mean something only when the
// result is true.
bool CreateProjectForm(V8ZDatabase* inDatabase, VString& outName, VFilePath& outFormFile)
{
    const V8ZProject* project = inDatabase != nullptr ? inDatabase->GetProject() : nullptr;
    auto* forms = inDatabase != nullptr ? dynamic_cast<VFormList_json*>(inDatabase->GetProjectFormList()) : nullptr;
    if (project == nullptr || forms == nullptr) {
        VAlert::Alert(VString("A new form is made only in a project database."));
        return false;
    }
    if (!inDatabase->IsStructureWritable()) {
        VAlert::Alert(VString("The form could not be made."), VString("The structure is read-only."));
        return false;
    }
    // The first name that no listed form and no folder on disk has.
    VRefPtr<VFolder> folder;
    // With Form1 listed and a Form2 folder left on disk unlisted, the result is Form3.
    for (int32_t n = 1; n < 100000; ++n) {
        VString candidate("Form");
        candidate.AppendLong(n);
        if (forms->GetFormIDFromName(candidate) != 0)
            continue;
        folder = AdoptRef(project->RetainFormFolder(0, candidate, eCheckNone, false));
        if (folder && !folder->Exists()) {
            outName = candidate;
            break;
        }
        // After the loop a non-null folder is the sign that a name was found. Keeping a taken one
        // would let the failure path below delete an existing form.
        folder = nullptr;
    }
    if (!folder) {
        VAlert::Alert(VString("The form could not be made."), VString("No free form name was found."));
        return false;
    }
    outFormFile = folder->GetPath();
    outFormFile.ToSubFile(VString("form.8ZForm"));
    bool written = folder->CreateRecursive() == VE_OK;
    if (written) {
        std::ofstream out(outFormFile.GetPath().ToStdString(), std::ios::binary | std::ios::trunc);
        out << GetNewProjectFormText();
        // Closing flushes the buffered text, so the stream is tested only afterwards; a full disk
        // may show up no earlier.
        out.close();
        written = bool(out);
    }
    int32_t id = 0;
    // The write is tested first, so a form without its file never enters the list.
    if (!written || !forms->AddForm(outName, 0, &id, nullptr)) {
        // Nothing half-made stays behind.
        StErrorSilence silent;
        (void)folder->Delete(true);
        TellFormProblem("The form could not be made:", outFormFile,
                        VString(written ? "The project's form list is locked." : "The file cannot be written."));
        return false;
    }
    // Told last, when both the file and the list entry exist.
    UpdateFormInList(nullptr, id, 0, 0, 1);
    return true;
}

}   // namespace ovak
