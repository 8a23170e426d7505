// The method steps of the conversion: project methods with their
// attributes, the database methods and the trigger methods become method
// files; the editor preferences and window positions met on the way are
// written at the end.
#include <cstdint>

#include "Sources/CoreRuntime/VMethodAttributes.h"
#include "project/V8ZProject.h"
#include "conversion/toproject/detail/ConvertSupport.h"
#include "conversion/toproject/V8ZDatabaseToProjectConverter.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VMethodList.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/VFileMethodRepository.h"
#include "methods/detail/MethodFileSupport.h"
#include "platform/core/VErrorContextInstaller.h"
#include "platform/core/VProgressIndicator.h"

namespace ovak {

using toproject::operator+;
namespace K = V8ZProjectConvertKeys;

namespace {

// Whether a method holds anything but blank lines (a comment counts).
bool MethodHasContent(V8ZTokens* inTokens, VDB8ZTableProxy* inTable)
{
    // Missing tokens and an empty token list both count as no content, which spares the text
    // conversion below.
    if (inTokens == nullptr || inTokens->GetCount() == 0)
        return false;
    VString text;
    inTokens->GetText(inTable, 4, text);
    for (VIndex i = 0; i < text.GetLength(); ++i) {
        const UniChar c = text[i];
        // Only space, tab, carriage return and line feed are blank. The first other character
        // settles the answer, so a method holding a single comment line has content.
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return true;
    }
    return false;
}

// Gives null both for a missing database and for one whose repository is of another type.
// ConvertMethod treats the two alike and reports a load failure.
V8ZRepository_resource* BinaryRepository(V8ZDatabase* inDatabase)
{
    return inDatabase != nullptr ? dynamic_cast<V8ZRepository_resource*>(inDatabase->GetRepository()) : nullptr;
}

}   // namespace

// Writes one file per project method through ConvertMethod, which also gathers the editor
// preferences and window positions. A method that fails is reported there and the loop goes on
// with the next.
void V8ZDatabaseToProjectConverter::ConvertProjectMethods()
{
    VMethodList* list = fDatabase->GetProjectMethodList();
    _ResetProgress("proj_convert_progress_methods", "Converting project methods",
                   list != nullptr ? list->GetCount() : 0);
    VRefPtr<VFolder> folder = AdoptRef(fProject->RetainMethodsFolder(eCheckCreate));
    // The folder is emptied before anything is written, so no file from an earlier run stays
    // behind. The deletion stands first in the test, so it happens even when there is no method
    // list. If it fails, nothing is converted.
    if (!DeleteFolderContents(folder.Get()) || list == nullptr)
        return;
    const bool withTrash = ShouldConvert(K::trash);
    for (VMethodListIterator it(list); it.GetCurrent() != nullptr && !_Stopped(); it._Next()) {
        VMethodInfo* info = it.GetCurrent();
        // Trashed methods are converted only if the trash option is on. Skipped ones still advance
        // the progress below, because the total counts the whole list.
        if (!info->IsTrashed() || withTrash) {
            VString name;
            info->GetName(name);
            VRefPtr<VProjectMethodDesc> descriptor(new VProjectMethodDesc(fDatabase, name, info->GetID()), false);
            // The trashed state is passed along with the name, as it takes part in choosing the
            // target file.
            VRefPtr<VFile> file =
                AdoptRef(fProject->RetainFileFromProjectMethodName(name, eCheckCreate, info->IsTrashed()));
            // The attributes as the method commands give them (a binary
            // method's from its record), without its owner and access.
            VRefPtr<VJSONObject> attributes(new VJSONObject, false);
            if (coreruntime::GetMethodAttributes(info, fDatabase, *attributes, false)) {
                (void)attributes->RemoveProperty(VString("owner"));
                (void)attributes->RemoveProperty(VString("access"));
            } else {
                // Without attributes the method is still converted; a null object just tells
                // ConvertMethod that there are none to save.
                attributes = nullptr;
            }
            (void)ConvertMethod(file.Get(), descriptor.Get(), attributes.Get(), true);
        }
        if (fProgress)
            (void)fProgress->Increment();
    }
}

void V8ZDatabaseToProjectConverter::ConvertDatabaseMethods()
{
    _ResetProgress(nullptr, "Converting database methods", V8ZRepository_resource::kDatabaseMethodCount);
    VRefPtr<VFolder> folder = AdoptRef(fProject->RetainDatabaseMethodsFolder(eCheckCreate));
    if (!DeleteFolderContents(folder.Get()))
        return;
    // Database methods are numbered from 1 up to and including the count. An ID of 0 means that
    // the slot has no method: no file is made, but the progress still moves on.
    for (int16_t index = 1; index <= V8ZRepository_resource::kDatabaseMethodCount && !_Stopped(); ++index) {
        if (fDatabase->GetDatabaseMethodID(index) != 0) {
            VRefPtr<VDatabaseMethodDesc> descriptor(new VDatabaseMethodDesc(fDatabase, index), false);
            VRefPtr<VFile> file = AdoptRef(fProject->RetainFileFromDatabaseMethodIndex(index, eCheckCreate));
            (void)ConvertMethod(file.Get(), descriptor.Get(), nullptr, true);
        }
        if (fProgress)
            (void)fProgress->Increment();
    }
}

void V8ZDatabaseToProjectConverter::ConvertTriggerMethods()
{
    _ResetProgress("proj_convert_progress_triggers", "Converting trigger methods", fDatabase->GetLastTableNo());
    VRefPtr<VFolder> folder = AdoptRef(fProject->RetainTriggersFolder(eCheckCreate));
    if (!DeleteFolderContents(folder.Get()))
        return;
    for (VTableIterator it(fDatabase); it.IsValid() && !_Stopped(); ++it) {
        VDB8ZTableProxy* table = fDatabase->GetCritHandle(it.GetCurrent());
        // Tables without a proxy or with a trigger ID of 0 get no file, yet still count as a
        // progress step.
        if (table != nullptr && fDatabase->GetTriggerMethodID(table) != 0) {
            VRefPtr<VFile> file = AdoptRef(fProject->RetainTriggerMethodFile(it.GetCurrent(), eCheckCreate));
            VRefPtr<VTriggerMethodDesc> descriptor(new VTriggerMethodDesc(table), false);
            (void)ConvertMethod(file.Get(), descriptor.Get(), nullptr, true);
        }
        if (fProgress)
            (void)fProgress->Increment();
    }
}

// Loads the tokens by method ID, saves them as a text file, then collects preferences and window
// position in fMethodPreferences and fWindowPositions. True means that the file was written. With
// inKeepEmpty false, a blank method returns false without a message and leaves no file.
bool V8ZDatabaseToProjectConverter::ConvertMethod(VFile* inFile, VCodeDescriptor* inMethod,
                                                  const VJSONObject* inAttributes, bool inKeepEmpty)
{
    V8ZRepository_resource* repository = BinaryRepository(fDatabase);
    // This value is what the message shows when there is no repository or no descriptor, since the
    // load that would replace it is then skipped.
    int16_t error = -5;
    VRefPtr<V8ZTokens> tokens;
    if (repository != nullptr && inMethod != nullptr)
        tokens = AdoptRef(repository->RetainTokensByID(inMethod->GetMethodID(), &error));
    if (!tokens || error != 0) {
        PushMessage(K::error, inMethod,
                    VString("Failed to load method resource (error ") + toproject::NumberText(error) + VString(")"));
        return false;
    }
    VDB8ZTableProxy* table = inMethod->GetAssociatedTable();
    if (!inKeepEmpty && !MethodHasContent(tokens.Get(), table))
        return false;
    if (inFile == nullptr) {
        PushMessage(K::error, inMethod, VString("Failed to locate method target file"));
        return false;
    }
    // The parent folder may not exist yet. The result of creating it is ignored here, and a save
    // that fails is reported just below.
    VRefPtr<VFolder> parent = AdoptRef(inFile->RetainParentFolder());
    if (parent && !parent->Exists())
        (void)parent->CreateRecursive();
    if (VFileMethodRepository::SaveMethodFile(inFile, tokens.Get(), inAttributes, table) != VE_OK) {
        VString path;
        inFile->GetPath().GetPosixPath(path);
        PushMessage(K::error, inMethod, VString("Failed to write method file '") + path + VString("'"));
        return false;
    }
    VString member;
    // The path relative to the project folder is the key for both collections below. Without a
    // project or such a path nothing can be stored, but the method file itself is written, so the
    // result is still true.
    if (fProject == nullptr || !inFile->GetPath().GetRelativePosixPath(fProject->GetProjectFolder()->GetPath(), member))
        return true;
    VJSONValue preferences;
    if (repository->GetMethodPreferences(inMethod->GetMethodID(), preferences) && preferences.GetObject() != nullptr) {
        StErrorDrop quiet;
        // Must be read after the save, so that the stamp is the time of the file just written. If
        // no time can be had, the preferences of this method are left out.
        const VTime modified = mrepo::GetModificationTime(*inFile);
        if (!modified.IsNullDate()) {
            VString stamp;
            modified.GetJSONString(stamp);
            // The stamp is added to a clone, so the preferences object obtained from the
            // repository is not changed.
            VRefPtr<VJSONObject> copy = AdoptRef(mrepo::CloneObject(preferences.GetObject()));
            (void)copy->SetProperty(VString("stamp"), VJSONValue(stamp));
            // The collecting object is created with the first entry. A null object therefore means
            // that nothing was gathered, which ConvertMethodPreferences relies on.
            if (fMethodPreferences.GetObject() == nullptr)
                fMethodPreferences.SetObject(VRefPtr<VJSONObject>(new VJSONObject, false).Get());
            (void)fMethodPreferences.GetObject()->SetProperty(member, VJSONValue(copy.Get()));
        }
    }
    V8ZMethodWindowRect rect;
    if (repository->GetMethodWindowPosition(inMethod->GetMethodID(), rect)) {
        VRefPtr<VJSONObject> position(new VJSONObject, false);
        (void)position->SetProperty(VString("left"), VJSONValue(double(rect.fLeft)));
        (void)position->SetProperty(VString("top"), VJSONValue(double(rect.fTop)));
        (void)position->SetProperty(VString("width"), VJSONValue(double(rect.fWidth)));
        (void)position->SetProperty(VString("height"), VJSONValue(double(rect.fHeight)));
        // Created on first use in the same way, for ConvertMethodWindowPositions to test.
        if (fWindowPositions.GetObject() == nullptr)
            fWindowPositions.SetObject(VRefPtr<VJSONObject>(new VJSONObject, false).Get());
        (void)fWindowPositions.GetObject()->SetProperty(member, VJSONValue(position.Get()));
    }
    return true;
}

// Has to run after the steps that call ConvertMethod, because they fill the collection. With
// nothing collected no file is written, and a failed write does not stop the conversion.
void V8ZDatabaseToProjectConverter::ConvertMethodPreferences()
{
    if (fMethodPreferences.GetObject() == nullptr)
        return;
    StErrorDrop quiet;
    VRefPtr<VFile> file = AdoptRef(fProject->RetainMethodPreferencesFile());
    (void)_WriteJSON(file.Get(), fMethodPreferences);
}

// Follows the same order and the same rule for an empty collection as the preferences, but writes
// to a file of its own.
void V8ZDatabaseToProjectConverter::ConvertMethodWindowPositions()
{
    if (fWindowPositions.GetObject() == nullptr)
        return;
    StErrorDrop quiet;
    VRefPtr<VFile> file = AdoptRef(fProject->RetainMethodWindowPositionsFile());
    (void)_WriteJSON(file.Get(), fWindowPositions);
}

}   // namespace ovak
