// The data file dialogs and the choice of a database's data file.
#include "app/dialogs/detail/V8ZDataFileDialogs.h"

#include <unistd.h>

#include <string>

#include "app/dialogs/detail/V8ZAppDialogTexts.h"
#include "project/V8ZFileExtensions.h"
#include "project/V8ZProject.h"
#include "app/startup/detail/V8ZStartupSelection.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/host/V8ZDataFileOpening.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZFileIO.h"
#include "platform/gui/VFileDialog.h"

namespace ovak {

namespace {

VRefPtr<VFileDialogFilter> DataFileFilter()
{
    // The document kinds are registered before the filter asks for one by its identifier.
    V8ZRegisterDocumentKinds();
    VRefPtr<VFileDialogFilter> filter = AdoptRef(new VFileDialogFilter());
    // If the kind is still unknown, a transient one built on the file extension takes its place,
    // so the dialogs can filter either way.
    if (!filter->AddFileKind(k8ZDataFileKind))
        filter->AddTransientFileKind(k8ZDataFileKind, VString("data file"), {k8ZDataFileExtension});
    return filter;
}

bool IsProjectStructure(const VFile* inStructure)
{
    return inStructure != nullptr && inStructure->GetPath().MatchExtension(k8ZProjectExtension);
}

VString ReplaceAll(const VString& inText, const char* inWhat, const VString& inBy)
{
    std::string text = inText.ToStdString();
    const std::string what(inWhat), by = inBy.ToStdString();
    // The search resumes after the inserted text, so a database itself named "{BaseName}" does not
    // make the loop run forever.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
    return VString(text.c_str());
}

// The structure UUID a data file was made for; false when it records none
// (a new, empty file, or one never bound).
bool ReadDataFileStructureUUID(const VFile& inData, VUUID& outUUID)
{
    int64_t size = 0;
    // An empty file has no header to read, so it is answered before the engine is asked.
    if (inData.GetSize(size) != VE_OK || size == 0)
        return false;
    // Failing to read the file is an expected answer here, so the errors raised meanwhile are not
    // left for the caller.
    StErrorDrop dropped;
    VUUID own;
    uint64_t version = 0;
    VValueBag description;
    VString text;
    // All three steps must succeed: reading the information, finding "structure_uuid" in the
    // description and parsing it as hexadecimal. The file's own UUID and version are read only
    // because the call returns them.
    const bool read =
        CDB8ZManager::Get()->GetFileInformation(inData.GetPath().GetPath(), own, version, &description) == VE_OK &&
        description.GetString(StPackedDictionaryKey("structure_uuid"), text) && outUUID.FromHexString(text);
    return read;
}

}   // namespace

// ---- the open and save dialogs

VFile* SelectDataFile(VFolder* inDefaultFolder, const VUUID* inStructureUUID)
{
    // Asks until the user gives up, which returns null, or picks an acceptable file, which the
    // caller then owns. Each refusal shows a message and starts a new dialog.
    VRefPtr<VFileDialogFilter> filter = DataFileFilter();
    for (;;) {
        VGetFileDialog dialog;
        dialog.SetFilter(filter.Get());
        dialog.SetTitle(AppDialogKeyText("Select a 8Z Data File"));
        if (inDefaultFolder != nullptr)
            dialog.SetStartFolder(inDefaultFolder->GetPath());
        VRefPtr<VFile> file = AdoptRef(dialog.RunAndRetainFile());
        if (!file)
            return nullptr;
        // A file that is not a data file is never handed to the opening. An
        // encrypted one cannot be tested before the opening asks for its
        // pass phrase.
        const bool encrypted =
            db8z_GetFileEncryption(file->GetPath().GetPath().ToStdString()) == DB8ZFileEncryption::kEncrypted;
        if (!encrypted && opening_TestDataFile(*file) != 0) {
            attention(AppDialogKeyText("NotADataFile"), nullptr);
            continue;
        }
        // Without a structure UUID to compare with, the data file is accepted whatever structure
        // it belongs to.
        if (inStructureUUID == nullptr || inStructureUUID->IsNullUUID())
            return file.Forget();
        // A data file carries its own identity and the one of the
        // structure it was made for: the latter must match.
        VUUID owner;
        // A file is refused only when it names another structure. One that records no owner, or
        // whose owner cannot be read, is accepted here and left to the opening.
        if (!ReadDataFileStructureUUID(*file, owner) || owner.IsNullUUID() || owner == *inStructureUUID)
            return file.Forget();
        // A data file of another structure: said, and asked again.
        attention(AppDialogListText(169, 1), nullptr);
    }
}

// Gives a name that is free in the proposed folder by numbering the base name: if data.8ZD exists,
// data1.8ZD is tried, then data2.8ZD, up to 100.
VString ProposeNewDataFileName(const VFilePath& inProposed)
{
    VString name, base, extension;
    inProposed.GetFileName(name, true);
    inProposed.GetFileName(base, false);
    const bool hasExtension = inProposed.GetExtension(extension) && !extension.IsEmpty();
    if (!VFile(inProposed).Exists())
        return name;
    for (int i = 1; i <= 100; ++i) {
        std::string candidate = base.ToStdString() + std::to_string(i);
        if (hasExtension)
            candidate += "." + extension.ToStdString();
        // Works on a copy of the path so that only the name changes and the test looks in the same
        // folder.
        VFilePath path(inProposed);
        path.SetFileName(VString(candidate.c_str()), true);
        if (!VFile(path).Exists())
            return VString(candidate.c_str());
    }
    // With every numbered name taken, the original one is proposed; SelectNewDataFile still
    // refuses it if the user keeps it.
    return name;
}

// Returns the path of a file that does not exist yet, as an object the caller owns, or null when
// the user gives up. Nothing is created on disk here.
VFile* SelectNewDataFile(const VFilePath& inProposed)
{
    VRefPtr<VFileDialogFilter> filter = DataFileFilter();
    for (;;) {
        VPutFileDialog dialog;
        dialog.SetFilter(filter.Get());
        dialog.SetTitle(AppDialogKeyText("Create a new 8Z Data File"));
        // Worked out again on each pass, so a file that appeared in the meantime is taken into
        // account.
        dialog.SetDefaultFileName(ProposeNewDataFileName(inProposed));
        VFilePath folder;
        if (inProposed.GetFolder(folder))
            dialog.SetStartFolder(folder);
        VFilePath chosen;
        if (!dialog.RunAndGetFilePath(chosen) || !chosen.IsFile())
            return nullptr;
        // The extension is set before the checks below, so that they look at the name the file
        // will really have and not at the one typed.
        chosen.SetExtension(k8ZDataFileExtension);
        // The opening creates the file later: a folder it cannot write to,
        // or a file already there, is said now and asked again.
        VFilePath where;
        // A path without a folder counts as not writable. The access call asks the system about
        // the current user's rights without writing anything.
        const bool writable = chosen.GetFolder(where) && ::access(where.GetPath().ToStdString().c_str(), W_OK) == 0;
        if (!writable) {
            attention(AppDialogKeyText("DataFolderNotWritable"), nullptr);
            continue;
        }
        if (VFile(chosen).Exists()) {
            attention(AppDialogKeyText("DataFileExists"), nullptr);
            continue;
        }
        return new VFile(chosen);
    }
}

// Returns true when ioParams now says how to go on, with a data file or without data. False means
// that the user gave up or that no dialog could be shown, and ioParams is then unchanged.
bool AskForMissingDataFile(VFile* inStructure, VDatabaseStartupParameters* ioParams)
{
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    // A headless run has nobody to answer, so the question is not asked and the caller has to deal
    // with the missing file.
    if (ioParams == nullptr || presenter == nullptr || presenter->IsHeadless() || gDatabase_dial8z == nullptr)
        return false;
    bool create = false, noData = false;
    // At start-up the dialog offers no creation: a new data file is asked for
    // on the command line or by the alternate open dialog.
    VRefPtr<VFile> chosen = AdoptRef(VMissingDataFileDialog::SelectDataFileForStructure(
        inStructure, ioParams->GetDataFile(), &create, false, false, &noData));
    // A chosen file comes before the wish to go on without data.
    if (chosen) {
        ioParams->SetDataFileToOpen(chosen.Get(), create);
        return true;
    }
    if (noData) {
        ioParams->SetDataless(true);
        return true;
    }
    return false;
}

// ---- the data file commands of the application

namespace {

// The default data file of a project host, or the current data file with
// the data extension.
VFilePath ProposedDataPath(V8ZDatabase_application* inDatabase)
{
    VFile* structure = inDatabase->GetStructureFile();
    if (inDatabase->IsProject() && structure != nullptr) {
        // The project object is made only to ask for its default data file; eCheckNone is passed
        // because the path serves as a proposal.
        VRefPtr<V8ZProject> project = AdoptRef(V8ZProject::Create(structure, nullptr));
        VRefPtr<VFile> data = project ? AdoptRef(project->RetainDefaultDataFile(eCheckNone)) : nullptr;
        if (data)
            return data->GetPath();
    }
    // Reached for a database that is not a project, or a project that gave no default: the current
    // data file comes first, then the structure file.
    VFilePath path;
    if (inDatabase->GetDataFile() != nullptr)
        path = inDatabase->GetDataFile()->GetPath();
    else if (structure != nullptr)
        path = structure->GetPath();
    // With neither file the path is still empty, and an extension is set only on a path that names
    // a file.
    if (path.IsFile())
        path.SetExtension(k8ZDataFileExtension);
    return path;
}

// Builds the parameters for reopening the same database with another data file. The changes go
// into a clone, so the parameters of the running database stay as they are. Null when there are
// none to clone.
VDatabaseStartupParameters* RestartParameters(V8ZDatabase_application* inDatabase, VFile* inData, bool inCreate)
{
    const VDatabaseStartupParameters* current = inDatabase->GetStartupParameters();
    VDatabaseStartupParameters* params = current != nullptr ? current->CloneForRestart() : nullptr;
    if (params == nullptr)
        return nullptr;
    // The current database may run without data, and the clone would carry that on although a data
    // file is now given.
    params->SetDataless(false);
    params->SetDataFileToOpen(inData, inCreate);
    return params;
}

}   // namespace

// Only prepares the parameters; reopening is up to the caller. Null covers a missing or remote
// database, a cancelled dialog and a database without startup parameters.
VDatabaseStartupParameters* RetainParametersWithNewDataFile(V8ZDatabase_application* inDatabase)
{
    if (inDatabase == nullptr || inDatabase->IsRemote())
        return nullptr;
    VRefPtr<VFile> file = AdoptRef(SelectNewDataFile(ProposedDataPath(inDatabase)));
    return file ? RestartParameters(inDatabase, file.Get(), true) : nullptr;
}

// Differs from RetainParametersWithNewDataFile in that the file must exist and must not belong to
// another structure, so the structure's UUID is read first.
VDatabaseStartupParameters* RetainParametersWithOtherDataFile(V8ZDatabase_application* inDatabase)
{
    if (inDatabase == nullptr || inDatabase->IsRemote())
        return nullptr;
    VFilePath folderPath;
    (void)ProposedDataPath(inDatabase).GetFolder(folderPath);
    VRefPtr<VFolder> folder = AdoptRef(new VFolder(folderPath));
    VUUID uuid;
    // Errors from reading the properties are dropped: the UUID only narrows the choice, and the
    // dialog can be shown without it.
    StErrorMark errorMark;
    (void)GetDatabaseFileProperties(inDatabase->GetStructureFile(), &uuid, nullptr, nullptr, nullptr);
    errorMark.Drop();
    VRefPtr<VFile> file = AdoptRef(SelectDataFile(folder.Get(), &uuid));
    return file ? RestartParameters(inDatabase, file.Get(), false) : nullptr;
}

// ---- the "MissingDataFile" dialog

VMissingDataFileDialog::VMissingDataFileDialog(const VString& inDatabaseName, const VFilePath& inDefaultDataPath,
                                               const VUUID& inUUID, int32_t inVariant)
    : fDatabaseName(inDatabaseName), fDefaultDataPath(inDefaultDataPath), fStructureUUID(inUUID), fVariant(inVariant)
{}

VMissingDataFileDialog::~VMissingDataFileDialog() = default;

// Works out a data path to propose, then runs the dialog on a delegate that lives only for this
// call. The returned file belongs to the caller; null means that none was chosen, and outNoData
// tells whether the user asked to go on without data.
VFile* VMissingDataFileDialog::SelectDataFileForStructure(VFile* inStructure, VFile* inProposed, bool* outCreate,
                                                          bool inAllowCreation, bool inMaintenance, bool* outNoData)
{
    VFilePath path;
    // A data file already named in the parameters decides the folder and name; the structure is
    // used only without one.
    if (inProposed != nullptr) {
        path = inProposed->GetPath();
    } else if (inStructure != nullptr) {
        VString name;
        inStructure->GetPath().GetFileName(name, true);
        VFilePath folder;
        (void)inStructure->GetPath().GetFolder(folder);
        // A project's data is looked for in Data, under the structure's own name:
        // /Base/Project/Shop proposes Shop in /Base/Data, where the alternate open dialog proposes
        // data.8ZD.
        if (IsProjectStructure(inStructure)) {
            // "Data" beside the folder that holds the project file.
            folder.ToParent();
            folder.ToSubFolder(VString("Data"));
        }
        path = VFilePath(folder, name);
    }
    // Replaces the structure's extension, so the proposal cannot be the structure file itself.
    path.SetExtension(k8ZDataFileExtension);
    VUUID uuid;
    VString databaseName;
    if (inStructure != nullptr) {
        // As in RetainParametersWithOtherDataFile, an unreadable UUID must not keep the dialog
        // from opening, so its errors are dropped.
        StErrorMark errorMark;
        (void)GetDatabaseFileProperties(inStructure, &uuid, nullptr, nullptr, nullptr);
        errorMark.Drop();
        inStructure->GetNameWithoutExtension(databaseName);
    }
    VMissingDataFileDialog delegate(databaseName, path, uuid, inMaintenance ? kMaintenance : kPlain);
    return delegate._ShowAndRetainFile(inAllowCreation, outCreate, outNoData);
}

VFile* VMissingDataFileDialog::_ShowAndRetainFile(bool inAllowCreation, bool* outCreate, bool* outNoData)
{
    fAllowCreation = inAllowCreation;
    // The answer is read from these fields and not from RunModal's result: DoUserAction ends the
    // dialog with Cancel even when a file was chosen, so the result cannot tell a choice from
    // giving up.
    fChosen = nullptr;
    fCreate = fNoData = false;
    (void)V8ZDialog::RunModal(VString("MissingDataFile"), this);
    // The creation flag counts only together with a file.
    if (outCreate != nullptr)
        *outCreate = fChosen ? fCreate : false;
    if (outNoData != nullptr)
        *outNoData = fNoData;
    return fChosen.Forget();
}

void VMissingDataFileDialog::DoDialogLoaded(V8ZDialog* inDialog)
{
    // The plain variant sets no page and keeps the one the form opens with.
    if (fVariant == kOptionKey)
        inDialog->SetLong(VString("mess_C_Page"), 3);
    else if (fVariant == kMaintenance)
        inDialog->SetLong(VString("mess_C_Page"), 2);
}

void VMissingDataFileDialog::DoDialogWillShow(V8ZDialog* inDialog)
{
    const char* key = fVariant == kMaintenance ? "MSC_MissingDataFile"
                      : fVariant == kOptionKey ? "OptionKeyPressed_DataFileDialogMessage"
                                               : "MissingDataFile";
    // The message is chosen by the same variant as the page, and the database name is filled in
    // once the text has been localized.
    inDialog->SetTitle(VString("Mess0"), false, ReplaceAll(AppDialogKeyText(key), "{BaseName}", fDatabaseName));
    // The button is only made visible here, so without permission it stays as the form defines it.
    if (fAllowCreation)
        inDialog->SetVisible(VString("bCreate"), false, true);
}

void VMissingDataFileDialog::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    // Cleared on each action, so that only a file taken through bCreate is reported as one to
    // create.
    fCreate = false;
    if (inActionName.EqualToString(VString("bOpen"), true)) {
        VFilePath folderPath;
        (void)fDefaultDataPath.GetFolder(folderPath);
        VRefPtr<VFolder> folder = AdoptRef(new VFolder(folderPath));
        VRefPtr<VFile> file = AdoptRef(SelectDataFile(folder.Get(), &fStructureUUID));
        // Giving up in the file dialog leaves this dialog open, and the user can try another
        // button.
        if (file) {
            fChosen = file;
            // Closes the dialog; _ShowAndRetainFile then finds the file in fChosen.
            inDialog->Cancel();
        }
    } else if (inActionName.EqualToString(VString("bCreate"), true)) {
        VRefPtr<VFile> file = AdoptRef(SelectNewDataFile(fDefaultDataPath));
        if (file) {
            fChosen = file;
            fCreate = true;
            inDialog->Cancel();
        }
    } else if (inActionName.EqualToString(VString("bNoData"), true)) {
        // Without data there is no file to return, so this flag is what sets the answer apart from
        // plain cancelling.
        fNoData = true;
        inDialog->Cancel();
    }
}

}   // namespace ovak
