// The project repository: method code through the method file repository,
// the method editor's settings files ("methodPreferences.json",
// "methodWindowPositions.json"), trash names, duplicates and the
// compiled-code information ("map.json").
#include "methods/V8ZRepository.h"

#include "project/V8ZProject.h"
#include "methods/VMethodList_json.h"
#include "methods/detail/MethodFileSupport.h"
#include "methods/detail/MethodNames.h"
#include "database/V8ZDatabaseAccess.h"
#include "methods/VMethodRoots.h"
#include "platform/core/VError.h"
#include "platform/mac/MacHandles.h"

#include <cstring>

namespace ovak {

namespace {

// Connects the method identifiers used by callers with the files of a project folder: fProject
// tells where a file belongs, fMethodFiles which identifier it has, and the two are combined to
// read, create, move, copy and delete code. Editor settings are read into fPreferences and
// fWindowPositions at first use and written back on each change; their keys are file paths, so
// moving a method also moves its entries. fCompiledInfo mirrors the compiled-code information and
// is null when there is none that can be used.
const char* const kMethodFileExtension = "8zm";

// An empty range answers false, which keeps a name such as "(a_)" from being read as numbered. The
// caller must keep inTo within the length of the text, as no bound is checked here.
bool mrepo_AllDigits(const VString& inText, VIndex inFrom, VIndex inTo)   // 0-based, [from, to)
{
    if (inFrom >= inTo)
        return false;
    for (VIndex i = inFrom; i < inTo; ++i)
        if (inText[i] < '0' || inText[i] > '9')
            return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Base

V8ZRepository::V8ZRepository(V8ZDatabase* inDatabase, const VFilePath& inProjectFolder)
    : fMethodFiles(new VFileMethodRepository(inDatabase, inProjectFolder), false), fDatabase(inDatabase)
{
}

V8ZRepository::~V8ZRepository() = default;

// For "Sales" and 2 the result is "(Sales_2)". The output is overwritten before the name is read,
// so inName and outName must be different strings.
void V8ZRepository::GetTrashedName(const VString& inName, VString& outName, int32_t inN)
{
    outName = VString("(");
    outName.AppendString(inName);
    if (inN > 0)
        outName.AppendUniChar('_').AppendLong(inN);
    outName.AppendUniChar(')');
}

void V8ZRepository::GetUntrashedName(const VString& inName, VString& outName)
{
    const VIndex length = inName.GetLength();
    // A name without both parentheses comes back unchanged, so callers can strip any name without
    // testing first whether it is a trashed one.
    if (length < 2 || inName[0] != '(' || inName[length - 1] != ')') {
        outName = inName;
        return;
    }
    const VIndex underscore = inName.FindLast('_');   // 1-based, 0 for none
    // In "(Sales_2)" the length is 9 and the underscore is at 7; counted from 0, the digits start
    // at index 7 and end before 8, so five characters from position 2 give "Sales". The test for
    // more than 2 asks for at least one character before the underscore: "(_2)" yields "_2".
    if (underscore > 2 && underscore < length && mrepo_AllDigits(inName, underscore, length - 1)) {
        inName.GetSubString(2, underscore - 2, outName);
        return;
    }
    inName.GetSubString(2, length - 2, outName);
}

// ---------------------------------------------------------------------------
// Project kind

V8ZRepository_file::V8ZRepository_file(V8ZDatabase* inDatabase, V8ZProject* inProject)
    : V8ZRepository(inDatabase, inProject->GetProjectFolder()->GetPath()), fProject(inProject)
{
}

// Defined here because the header only forward-declares V8ZProject, while releasing fProject needs
// the complete type.
V8ZRepository_file::~V8ZRepository_file() = default;

void V8ZRepository_file::AttachMethodList(VMethodList* inList)
{
    // A list of another kind makes the cast null. SaveMethod then has no catalogue to ask and
    // writes project methods with empty attributes.
    SetMethodList(dynamic_cast<VMethodList_json*>(inList));
}

V8ZRepository_file* V8ZRepository_file::Create(V8ZDatabase* inDatabase, V8ZProject* inProject, bool inCompiledMode)
{
    // Tested before the constructor runs, since that reads the path of the project folder straight
    // away.
    if (inProject == nullptr || inProject->GetProjectFolder() == nullptr)
        return nullptr;
    // The new object's reference passes to the caller, which has to adopt it as
    // InitDatabaseRepository does.
    auto* repository = new V8ZRepository_file(inDatabase, inProject);
    repository->LoadCompiledInfo(inCompiledMode);
    return repository;
}

V8ZTokens* V8ZRepository_file::RetainTokensByID(int32_t inID, int16_t* outError)
{
    return fMethodFiles->RetainTokens(inID, outError);
}

int16_t V8ZRepository_file::GetLastModifiedDate(int32_t inID, VTime& outTime)
{
    return fMethodFiles->GetLastModifiedDate(inID, outTime);
}

int16_t V8ZRepository_file::SaveMethod(int32_t inID, V8ZTokens* inTokens, bool inProjectMethod)
{
    // Tested apart from the write, so that an unknown identifier is told from a failed write,
    // which gives -1.
    if (!fMethodFiles->Exists(inID))
        return kMethodRepo_UnknownID;
    // Stays null for a method that is not a project method, so its file is saved without
    // attributes. For a project method the catalogue's attributes are passed along, as saving
    // without them would lose them.
    VRefPtr<VJSONObject> attributes;
    if (inProjectMethod && fMethodList != nullptr)
        attributes = AdoptRef(fMethodList->RetainMethodAttributesByID(inID));
    // A project method file always keeps its attributes line.
    if (inProjectMethod && !attributes)
        attributes = AdoptRef(new VJSONObject());
    if (fMethodFiles->SaveMethod(inID, inTokens, attributes.Get(), nullptr) != VE_OK)
        return -1;
    // Comes after the write has succeeded, so that the held code is not replaced by code that
    // never reached the file.
    methodroots_CodeWritten(fDatabase, inID, inTokens);
    return 0;
}

int16_t V8ZRepository_file::DeleteMethod(int32_t inID)
{
    VString key;
    // The key is derived from the method's file, so it is taken before the file is deleted.
    if (!fPreferences.IsUndefined())
        key = _KeyOf(inID);
    // Named while its file still tells what it is.
    VString name;
    const bool named = methodroots_AreHeld(fDatabase) && methodroots_NameOf(fDatabase, inID, name);
    if (fMethodFiles->Delete(inID) != VE_OK)
        return -1;
    // The null tokens stand for a method that has no code any more; done only when a name was
    // found before the deletion.
    if (named)
        methodroots_Replace(fDatabase, name, nullptr);
    // The settings file is rewritten only when an entry was really removed.
    if (!key.IsEmpty() && fPreferences.GetObject() != nullptr && fPreferences.GetObject()->RemoveProperty(key)) {
        VRefPtr<VFile> file = AdoptRef(fProject->RetainMethodPreferencesFile());
        _WriteSettings(fPreferences, file.Get());
    }
    return 0;
}

// Takes over the caller's reference: it is returned on success and released on failure, so a
// Retain call can be passed in directly and the result adopted. An existing file comes back with
// its content untouched, even in a project that is not writable; a missing one is created empty.
VFile* V8ZRepository_file::_RetainCreatedFile(VFile* inFile)
{
    if (inFile == nullptr)
        return nullptr;
    if (!inFile->Exists()) {
        if (!fProject->IsWritable()) {
            inFile->Release();
            return nullptr;
        }
        VRefPtr<VFolder> parent = AdoptRef(inFile->RetainParentFolder());
        StErrorSilence silent;
        // The folder has to exist before the file can be written, hence the order of the two
        // tests; a failure of either gives up the reference.
        if ((parent && !parent->Exists() && parent->CreateRecursive() != VE_OK) ||
            inFile->SetContentAsString(VString(), VTC_UTF_8, eCRM_NONE, true) != VE_OK) {
            inFile->Release();
            return nullptr;
        }
    }
    return inFile;
}

int16_t V8ZRepository_file::CreateProjectMethod(const VString& inName, int32_t& outID)
{
    outID = 0;
    VRefPtr<VFile> file =
        AdoptRef(_RetainCreatedFile(fProject->RetainFileFromProjectMethodName(inName, eCheckNone, false)));
    outID = fMethodFiles->GetMethodID(file.Get(), true);
    return outID != 0 ? 0 : kMethodRepo_UnknownID;
}

int32_t V8ZRepository_file::GetDatabaseMethodID(int32_t inIndex)
{
    // Looks only for an existing file and creates none; IsDatabaseMethodDefined depends on that
    // and on 0 meaning no method. CreateDatabaseMethod is the way to make the file.
    VRefPtr<VFile> file = AdoptRef(fProject->RetainFileFromDatabaseMethodIndex(inIndex, eCheckExists));
    return fMethodFiles->GetMethodID(file.Get(), true);
}

int32_t V8ZRepository_file::GetTriggerMethodID(int16_t inTable)
{
    VRefPtr<VFile> file = AdoptRef(fProject->RetainTriggerMethodFile(inTable, eCheckExists));
    return fMethodFiles->GetMethodID(file.Get(), true);
}

// ---------------------------------------------------------------------------
// Method editor settings

VString V8ZRepository_file::_KeyOf(int32_t inID)
{
    // The key follows the file, so the same identifier has another key after a move. It is empty
    // when the method has no file or the file has no path relative to the project folder.
    VRefPtr<VFile> file = AdoptRef(fMethodFiles->RetainMethodFile(inID));
    VString key;
    if (file && !file->GetPath().GetRelativePosixPath(fProject->GetProjectFolder()->GetPath(), key))
        key.Clear();
    return key;
}

VString V8ZRepository_file::_StampOf(int32_t inID)
{
    // The modification time as text, used to tie stored preferences to the state of the code they
    // were saved for. A missing file or a null date gives an empty stamp.
    VRefPtr<VFile> file = AdoptRef(fMethodFiles->RetainMethodFile(inID));
    VString stamp;
    if (!file || !file->Exists())
        return stamp;
    VTime time = mrepo::GetModificationTime(*file);
    if (!time.IsNullDate())
        time.GetJSONString(stamp);
    return stamp;
}

void V8ZRepository_file::_LoadSettings(VJSONValue& ioValue, VFile* inFile)
{
    // A value that is already defined is not read again: from then on the copy in memory is the
    // reference, and changes made to the file by others are not seen.
    if (!ioValue.IsUndefined() || inFile == nullptr)
        return;
    StErrorSilence silent;
    (void)mrepo::ReadJSONFile(*inFile, ioValue);
}

void V8ZRepository_file::_WriteSettings(const VJSONValue& inValue, VFile* inFile)
{
    if (inFile == nullptr)
        return;
    // A failed write is not reported to the caller; the change then lives on in memory only.
    StErrorSilence silent;
    (void)mrepo::WriteJSONFile(*inFile, inValue);
}

bool V8ZRepository_file::GetMethodPreferences(int32_t inID, VJSONValue& outValue)
{
    VRefPtr<VFile> file = AdoptRef(fProject->RetainMethodPreferencesFile());
    _LoadSettings(fPreferences, file.Get());
    outValue.SetUndefined();
    const VJSONObject* root = fPreferences.GetObject();
    if (root == nullptr)
        return false;
    // The output is filled before the stamp is compared, so after false it may still hold
    // preferences saved for an earlier state of the code. Callers have to go by the result, not by
    // the value.
    outValue = root->GetProperty(_KeyOf(inID));
    const VJSONObject* stored = outValue.GetObject();
    if (stored == nullptr)
        return false;
    VString stamp;
    stored->GetProperty(VString("stamp")).GetString(stamp);
    // Any save of the method's file changes its modification time, and with it the stamp, so older
    // preferences stop matching.
    return stamp.EqualToString(_StampOf(inID), false);
}

void V8ZRepository_file::SetMethodPreferences(int32_t inID, const VJSONValue& inValue)
{
    VRefPtr<VFile> file = AdoptRef(fProject->RetainMethodPreferencesFile());
    _LoadSettings(fPreferences, file.Get());
    // A missing file, or one whose root is not an object, leaves nothing to add to, so an empty
    // object takes its place.
    if (fPreferences.GetObject() == nullptr)
        fPreferences.SetObject(VRefPtr<VJSONObject>(new VJSONObject(), false).Get());
    // The stamp goes into a copy, which keeps the caller's object unchanged. It is set after the
    // copying and so replaces a "stamp" the value may have brought along from an earlier read.
    VRefPtr<VJSONObject> copy = AdoptRef(mrepo::CloneObject(inValue.GetObject()));
    (void)copy->SetProperty(VString("stamp"), VJSONValue(_StampOf(inID)));
    (void)fPreferences.GetObject()->SetProperty(_KeyOf(inID), VJSONValue(copy.Get()));
    _WriteSettings(fPreferences, file.Get());
}

bool V8ZRepository_file::GetMethodWindowPosition(int32_t inID, V8ZMethodWindowRect& ioRect)
{
    VRefPtr<VFile> file = AdoptRef(fProject->RetainMethodWindowPositionsFile());
    _LoadSettings(fWindowPositions, file.Get());
    const VJSONObject* root = fWindowPositions.GetObject();
    const VJSONObject* stored = root != nullptr ? root->GetProperty(_KeyOf(inID)).GetObject() : nullptr;
    // Without a stored entry the rectangle keeps the values the caller put in it, which can serve
    // as defaults.
    if (stored == nullptr)
        return false;
    // The four numbers are stored as doubles and cut back to 32-bit integers here. No stamp is
    // checked, so a position outlives changes to the code, unlike the preferences.
    auto read = [stored](const char* inKey) { return int32_t(stored->GetProperty(VString(inKey)).GetNumber()); };
    ioRect.fLeft = read("left");
    ioRect.fTop = read("top");
    ioRect.fWidth = read("width");
    ioRect.fHeight = read("height");
    return true;
}

void V8ZRepository_file::SetMethodWindowPosition(int32_t inID, const V8ZMethodWindowRect& inRect)
{
    VRefPtr<VFile> file = AdoptRef(fProject->RetainMethodWindowPositionsFile());
    _LoadSettings(fWindowPositions, file.Get());
    if (fWindowPositions.GetObject() == nullptr)
        fWindowPositions.SetObject(VRefPtr<VJSONObject>(new VJSONObject(), false).Get());
    // A new object replaces the whole former entry of this method; entries of other methods stay.
    VRefPtr<VJSONObject> rect(new VJSONObject(), false);
    (void)rect->SetProperty(VString("left"), VJSONValue(double(inRect.fLeft)));
    (void)rect->SetProperty(VString("top"), VJSONValue(double(inRect.fTop)));
    (void)rect->SetProperty(VString("width"), VJSONValue(double(inRect.fWidth)));
    (void)rect->SetProperty(VString("height"), VJSONValue(double(inRect.fHeight)));
    (void)fWindowPositions.GetObject()->SetProperty(_KeyOf(inID), VJSONValue(rect.Get()));
    _WriteSettings(fWindowPositions, file.Get());
}

// ---------------------------------------------------------------------------
// Catalogue, trash, duplicates

VMethodList_json* V8ZRepository_file::CreateProjectMethodList(bool inCompiledMode)
{
    // The list is not attached here: fMethodList is set only through AttachMethodList or
    // SetMethodList.
    return VMethodList_json::Create(this, inCompiledMode);
}

bool V8ZRepository_file::GetMethodNameForTrash(const VString& inName, VString& outName, bool inToTrash)
{
    VString base;
    // Stripped in both directions, so that trashing "(Sales)" looks for "(Sales)" again and not
    // for "((Sales))".
    GetUntrashedName(inName, base);
    if (!inToTrash) {
        outName = base;
        return true;
    }
    // The first name without a file in the trash wins: if "(Sales)" exists and "(Sales_1)" does
    // not, the latter is returned. A name for which the project gives no file also ends the
    // search.
    for (int32_t n = 0;; ++n) {
        GetTrashedName(base, outName, n);
        VRefPtr<VFile> file = AdoptRef(fProject->RetainFileFromProjectMethodName(outName, eCheckNone, true));
        if (!file || !file->Exists())
            return true;
    }
}

VError V8ZRepository_file::MoveProjectMethod(int32_t inID, const VString& inNewName, bool inToTrash)
{
    // Has to be read before the move, because _KeyOf asks for the file the identifier has at that
    // moment.
    const VString oldKey = _KeyOf(inID);
    VRefPtr<VFile> destination =
        AdoptRef(fProject->RetainFileFromProjectMethodName(inNewName, eCheckNone, inToTrash));
    // Refused before anything is touched, so a name that makes no valid file leaves the method
    // where it is.
    if (!destination || !destination->IsValid())
        return vThrowError(VE_METHOD_FILE_NOT_PLAIN, inNewName);
    VRefPtr<VFolder> parent = AdoptRef(destination->RetainParentFolder());
    // A failure to create the folder is not reported here; the result of the move below decides.
    if (parent && !parent->Exists()) {
        StErrorSilence silent;
        (void)parent->CreateRecursive();
    }
    VError err = fMethodFiles->Move(inID, destination.Get());
    if (err != VE_OK)
        return err;
    const VString newKey = _KeyOf(inID);
    // Takes the method's entry from the old key to the new one and rewrites the file only if there
    // was an entry.
    auto carry = [&](VJSONValue& ioSettings, VFile* inFile) {
        VJSONObject* root = ioSettings.GetObject();
        if (root == nullptr)
            return;
        VJSONValue value = root->GetProperty(oldKey);
        if (!value.IsObject())
            return;
        // Removal comes before setting: if both keys are equal, the reverse order would delete the
        // entry just written.
        root->RemoveProperty(oldKey);
        (void)root->SetProperty(newKey, value);
        _WriteSettings(ioSettings, inFile);
    };
    VRefPtr<VFile> preferences = AdoptRef(fProject->RetainMethodPreferencesFile());
    VRefPtr<VFile> positions = AdoptRef(fProject->RetainMethodWindowPositionsFile());
    carry(fPreferences, preferences.Get());
    carry(fWindowPositions, positions.Get());
    // The method has moved by now, so trouble in writing the settings does not turn the result
    // into an error.
    return VE_OK;
}

bool V8ZRepository_file::DuplicateProjectMethod(const VString& inName, VString* outNewName)
{
    VRefPtr<VFile> source = AdoptRef(fProject->RetainFileFromProjectMethodName(inName, eCheckExists, false));
    if (!source)
        return false;
    VString base;
    int64_t n = 0;
    mrepo::SplitTrailingNumber(inName, base, n);
    VString candidate;
    VRefPtr<VFile> target;
    // With base "Report" and n 7 the tries are "Report8", "Report9" and so on; with n 0 they start
    // at "Report1". The search ends at the first name without a file, or with false when the
    // project gives no file for a name.
    for (int64_t i = n + 1;; ++i) {
        candidate = base;
        candidate.AppendLong8(i);
        target = AdoptRef(fProject->RetainFileFromProjectMethodName(candidate, eCheckNone, false));
        if (!target)
            return false;
        if (!target->Exists())
            break;
    }
    // The content is copied as raw bytes, so the attributes line goes along with the code. The
    // source is read in full before the target is written, and a read error leaves no new file.
    VMemoryBuffer<> content;
    if (source->GetContent(content) != VE_OK)
        return false;
    if (target->SetContent(content.GetDataPtr(), content.GetDataSize(), true) != VE_OK)
        return false;
    if (outNewName != nullptr)
        *outNewName = candidate;
    return true;
}

bool V8ZRepository_file::GetFormNameForTrash(int16_t inTable, const VString& inName, VString& outName, bool inToTrash)
{
    VString base;
    GetUntrashedName(inName, base);
    if (!inToTrash) {
        outName = base;
        return true;
    }
    for (int32_t n = 0;; ++n) {
        GetTrashedName(base, outName, n);
        // A form's name counts as free when no definition file stands under it in the trash.
        VRefPtr<VFile> file = AdoptRef(fProject->RetainFormFile(inTable, outName, eCheckNone, true));
        if (!file || !file->Exists())
            return true;
    }
}

namespace {

// Copies the files of one level, then calls itself for each sub-folder. It stops at the first
// failure and leaves what was copied so far, so cleaning up is the caller's part.
[[nodiscard]] bool mrepo_CopyFolder(const VFolder& inSource, const VFolder& inTarget)
{
    if (!inTarget.Exists() && inTarget.CreateRecursive() != VE_OK)
        return false;
    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    if (inSource.GetContents(files, folders, false) != VE_OK)
        return false;
    for (auto& file : files) {
        VString name;
        file->GetName(name);
        VFilePath target(inTarget.GetPath());
        target.ToSubFile(name);
        if (file->CopyTo(target) != VE_OK)
            return false;
    }
    for (auto& folder : folders) {
        VString name;
        folder->GetName(name);
        if (!mrepo_CopyFolder(*folder, VFolder(inTarget, name)))
            return false;
    }
    return true;
}

}  // namespace

bool V8ZRepository_file::DuplicateForm(int16_t inTable, const VString& inName, VString* outNewName)
{
    VRefPtr<VFolder> source = AdoptRef(fProject->RetainFormFolder(inTable, inName, eCheckExists, false));
    if (!source)
        return false;
    VString base;
    int64_t n = 0;
    mrepo::SplitTrailingNumber(inName, base, n);
    VString candidate;
    VRefPtr<VFolder> target;
    for (int64_t i = n + 1;; ++i) {
        candidate = base;
        candidate.AppendLong8(i);
        target = AdoptRef(fProject->RetainFormFolder(inTable, candidate, eCheckNone, false));
        if (!target)
            return false;
        // Only a folder that does not exist yet may be chosen, because a failed copy deletes the
        // target with its whole contents.
        if (!target->Exists())
            break;
    }
    // A failed copy leaves no half-made form behind.
    if (!mrepo_CopyFolder(*source, *target)) {
        StErrorSilence silent;
        (void)target->Delete(true);
        return false;
    }
    // The new name is handed out only on success, and the caller may pass null when it does not
    // need it.
    if (outNewName != nullptr)
        *outNewName = candidate;
    return true;
}

int16_t V8ZRepository_file::DeleteForm(int16_t inTable, const VString& inName, bool inTrashed)
{
    VRefPtr<VFile> definition = AdoptRef(fProject->RetainFormFile(inTable, inName, eCheckExists, inTrashed));
    // The definition file is what makes a folder a form: without it nothing is deleted, even if a
    // folder of that name exists.
    if (!definition)
        return kMethodRepo_UnknownID;
    // The folder is reached from the definition file, and deleting it takes the form's methods
    // along. Callers that need their identifiers must ask GetFormDependencies first.
    VRefPtr<VFolder> folder = AdoptRef(definition->RetainParentFolder());
    if (!folder || folder->Delete(true) != VE_OK)
        return -1;
    return 0;
}

void V8ZRepository_file::GetFormDependencies(int16_t inTable, const VString& inName, bool inTrashed,
                                             std::vector<int32_t>& outIDs)
{
    // Cleared first, so a form without a definition file gives an empty list and not what the
    // caller had in it.
    outIDs.clear();
    VRefPtr<VFile> definition = AdoptRef(fProject->RetainFormFile(inTable, inName, eCheckExists, inTrashed));
    if (!definition)
        return;
    VRefPtr<VFolder> folder = AdoptRef(definition->RetainParentFolder());
    if (!folder)
        return;
    std::vector<VRefPtr<VFile>> files;
    GetMethodFilesRecursive(*folder, files);
    for (auto& file : files) {
        // Asked with false, unlike in the creating methods, and files that come back with 0 are
        // left out.
        const int32_t id = fMethodFiles->GetMethodID(file.Get(), false);
        if (id != 0)
            outIDs.push_back(id);
    }
}

int16_t V8ZRepository_file::CreateFormMethod(int16_t inTable, const VString& inFormName, int32_t& outID)
{
    VString name;
    // The project chooses the file for the new method; the name it fills in is not needed here.
    VRefPtr<VFile> file = AdoptRef(_RetainCreatedFile(fProject->RetainFileForNewFormMethod(inTable, inFormName, name)));
    outID = fMethodFiles->GetMethodID(file.Get(), true);
    return outID != 0 ? 0 : kMethodRepo_UnknownID;
}

int16_t V8ZRepository_file::CreateDatabaseMethod(int32_t inIndex, V8ZTokens* inTokens, int32_t& outID)
{
    VRefPtr<VFile> file = AdoptRef(_RetainCreatedFile(fProject->RetainFileFromDatabaseMethodIndex(inIndex, eCheckNone)));
    outID = fMethodFiles->GetMethodID(file.Get(), true);
    if (outID == 0)
        return kMethodRepo_UnknownID;
    // The file exists by now, so when saving fails the result is -1 while outID still names the
    // method. No attributes are passed, as this is not a project method.
    if (inTokens != nullptr && fMethodFiles->SaveMethod(outID, inTokens, nullptr, nullptr) != VE_OK)
        return -1;
    // Reported only when code was given and written; creating an empty file reports nothing.
    if (inTokens != nullptr)
        methodroots_CodeWritten(fDatabase, outID, inTokens);
    return 0;
}

int16_t V8ZRepository_file::CreateTriggerMethod(int16_t inTable, V8ZTokens* inTokens, int32_t& outID)
{
    VRefPtr<VFile> file = AdoptRef(_RetainCreatedFile(fProject->RetainTriggerMethodFile(inTable, eCheckNone)));
    // An existing trigger file is found in the same way as a new one, so calling this twice gives
    // no second file; given tokens replace its code.
    outID = fMethodFiles->GetMethodID(file.Get(), true);
    if (outID == 0)
        return kMethodRepo_UnknownID;
    if (inTokens != nullptr && fMethodFiles->SaveMethod(outID, inTokens, nullptr, nullptr) != VE_OK)
        return -1;
    if (inTokens != nullptr)
        methodroots_CodeWritten(fDatabase, outID, inTokens);
    return 0;
}

bool V8ZRepository_file::SynchronizeParamWithTables(char** ioParameters, bool& outChanged)
{
    outChanged = false;
    // The table count takes bytes 2 and 3, so a handle of fewer than 4 bytes cannot be read.
    if (ioParameters == nullptr || GetHandleSize(ioParameters) < 4)
        return false;
    const int16_t tables = fDatabase != nullptr ? db_GetLastTableNo(fDatabase) : 0;
    int16_t stored = 0;
    std::memcpy(&stored, *ioParameters + 2, 2);
    if (stored < tables) {
        // For 5 tables the record becomes 5 * 24 + 94 = 214 bytes. Resizing may move the block,
        // which is why the pointer is fetched from the handle again below. The count is written
        // after the resize, so a failed one leaves the former count.
        if (sethsize(ioParameters, int32_t(tables) * 24 + 94, 0) != 0)
            return false;
        std::memcpy(*ioParameters + 2, &tables, 2);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Compiled code

void V8ZRepository_file::LoadCompiledInfo(bool inCompiledMode)
{
    // Emptied first, so a missing, unreadable or malformed file ends with no compiled-code
    // information and not with that of an earlier load.
    fCompiledInfo = nullptr;
    VRefPtr<VFile> file = AdoptRef(fProject->RetainCompiledMapFile(eCheckExists));
    if (!file)
        return;
    VJSONValue root;
    StErrorSilence silent;
    if (!mrepo::ReadJSONFile(*file, root) || root.GetObject() == nullptr)
        return;
    // Takes its own reference, because root goes away at the end of the method.
    fCompiledInfo = VRefPtr<VJSONObject>(root.GetObject());
    if (inCompiledMode)
        fMethodFiles->SetMap(fCompiledInfo->GetProperty(VString("map")));
}

VError V8ZRepository_file::WriteCompiledInfo(bool inArch32, bool inArch64)
{
    // Existing information is updated in place, so properties other than the map and the two
    // architecture flags are kept.
    if (!fCompiledInfo)
        fCompiledInfo = VRefPtr<VJSONObject>(new VJSONObject(), false);
    VJSONValue map;
    fMethodFiles->GetMap(map);
    (void)fCompiledInfo->SetProperty(VString("map"), map);
    // An architecture that is not asked for loses its flag, so one from an earlier compilation
    // does not linger: with inArch32 false and inArch64 true only "arch64" remains.
    if (inArch32)
        (void)fCompiledInfo->SetProperty(VString("arch32"), VJSONValue::Bool(true));
    else
        fCompiledInfo->RemoveProperty(VString("arch32"));
    if (inArch64)
        (void)fCompiledInfo->SetProperty(VString("arch64"), VJSONValue::Bool(true));
    else
        fCompiledInfo->RemoveProperty(VString("arch64"));
    VRefPtr<VFile> file = AdoptRef(fProject->RetainCompiledMapFile(eCheckNone));
    if (!file)
        return vThrowError(VE_FILE_CANNOT_CREATE);
    return mrepo::WriteJSONFile(*file, VJSONValue(fCompiledInfo.Get()));
}

void V8ZRepository_file::RemoveCompiledInfo()
{
    // Empties the whole folder of compiled code but keeps the folder itself.
    // InvalidateCompiledCode goes less far and deletes the map file alone.
    VRefPtr<VFolder> folder = AdoptRef(fProject->RetainCompiledCodeFolder(eCheckExists));
    if (folder) {
        StErrorSilence silent;
        (void)folder->DeleteContents();
    }
    fCompiledInfo = nullptr;
}

void V8ZRepository_file::InvalidateCompiledCode()
{
    // With the information gone, ContainsValidCompiledCode answers false for both architectures,
    // whatever compiled files remain on disk.
    fCompiledInfo = nullptr;
    VRefPtr<VFile> file = AdoptRef(fProject->RetainCompiledMapFile(eCheckExists));
    if (file) {
        StErrorSilence silent;
        (void)file->Delete();
    }
}

bool V8ZRepository_file::ContainsValidSourceCode() const
{
    return fProject->GetCompiledMode() != 1;
}

bool V8ZRepository_file::ContainsValidCompiledCode(int32_t inArch) const
{
    if (!fCompiledInfo)
        return false;
    // 1 asks for "arch64" and 0 for "arch32"; another value is answered with false.
    if (inArch == 1)
        return fCompiledInfo->GetProperty(VString("arch64")).IsTrue();
    if (inArch == 0)
        return fCompiledInfo->GetProperty(VString("arch32")).IsTrue();
    return false;
}

void V8ZRepository_file::GetMethodFilesRecursive(const VFolder& inFolder, std::vector<VRefPtr<VFile>>& outFiles)
{
    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    // A folder that cannot be read adds nothing and does not stop the walk. The output is never
    // cleared here, since the recursive calls add to the same list.
    if (inFolder.GetContents(files, folders, false) != VE_OK)
        return;
    for (auto& file : files)
        if (file->MatchExtension(VString(kMethodFileExtension)))
            outFiles.push_back(file);
    for (auto& folder : folders)
        GetMethodFilesRecursive(*folder, outFiles);
}

}  // namespace ovak
