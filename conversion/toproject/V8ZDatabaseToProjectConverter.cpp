// The conversion driver: options, steps in order, messages, log, folder
// clearing and default trimming (see the header).
#include "conversion/toproject/V8ZDatabaseToProjectConverter.h"

#include "conversion/toproject/detail/ConvertSupport.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "project/V8ZFileExtensions.h"
#include "project/V8ZProductFolders.h"
#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipsManager.h"
#include "designlists/filters/VFilterManager.h"
#include "methods/detail/MethodFileSupport.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/folders/V8ZLogFiles.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/core/VErrorContextInstaller.h"
#include "platform/core/VErrorJSON.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/graphics/VPrinter.h"

namespace ovak {

namespace V8ZProjectConvertKeys {
// The macro gives the constant and its text the same spelling: makeProject holds "makeProject".
// Renaming a constant therefore also changes the key that is read from the options or written to
// the result.
#define OVAK_CONVERT_KEY(name) const VString name(#name)
OVAK_CONVERT_KEY(makeProject);
OVAK_CONVERT_KEY(projectName);
OVAK_CONVERT_KEY(withLog);
OVAK_CONVERT_KEY(logFileName);
OVAK_CONVERT_KEY(filter);
// The keys from here to windowPositions name the steps listed in Convert. The same texts serve as
// property names in the filter object and in the message about a step that raised errors.
OVAK_CONVERT_KEY(projectMethods);
OVAK_CONVERT_KEY(databaseMethods);
OVAK_CONVERT_KEY(triggerMethods);
OVAK_CONVERT_KEY(settings);
OVAK_CONVERT_KEY(dataPath);
OVAK_CONVERT_KEY(folders);
OVAK_CONVERT_KEY(catalog);
OVAK_CONVERT_KEY(resources);
OVAK_CONVERT_KEY(buildSettings);
OVAK_CONVERT_KEY(lists);
OVAK_CONVERT_KEY(filters);
OVAK_CONVERT_KEY(tips);
OVAK_CONVERT_KEY(directory);
OVAK_CONVERT_KEY(styleSheets);
OVAK_CONVERT_KEY(pictures);
OVAK_CONVERT_KEY(menus);
OVAK_CONVERT_KEY(forms);
OVAK_CONVERT_KEY(methodPreferences);
OVAK_CONVERT_KEY(windowPositions);
OVAK_CONVERT_KEY(trash);
OVAK_CONVERT_KEY(pageFormat);
OVAK_CONVERT_KEY(messages);
OVAK_CONVERT_KEY(success);
OVAK_CONVERT_KEY(message);
OVAK_CONVERT_KEY(severity);
OVAK_CONVERT_KEY(errors);
OVAK_CONVERT_KEY(method);
OVAK_CONVERT_KEY(table);
OVAK_CONVERT_KEY(tableName);
OVAK_CONVERT_KEY(form);
OVAK_CONVERT_KEY(object);
OVAK_CONVERT_KEY(menu);
OVAK_CONVERT_KEY(menuItem);
// The last three are severity values, not property names. Only error clears the success flag when
// a message is pushed.
OVAK_CONVERT_KEY(info);
OVAK_CONVERT_KEY(warning);
OVAK_CONVERT_KEY(error);
#undef OVAK_CONVERT_KEY
}   // namespace V8ZProjectConvertKeys

namespace K = V8ZProjectConvertKeys;
using toproject::operator+;

namespace {

// This one lock guards both the clock and the progress factory below. Both are shared by all
// conversions in the process.
std::mutex sConvertClockLock;
V8ZDatabaseToProjectConverter::VClock sConvertClock;

V8ZDatabaseToProjectConverter::VProgressFactory sConvertProgressFactory;

// The clock runs while the lock is held, so a clock function must not call SetClock or
// SetProgressFactory: the mutex is not recursive. An empty clock means the system time.
VTime ConvertNow()
{
    std::lock_guard<std::mutex> hold(sConvertClockLock);
    return sConvertClock ? sConvertClock() : VTime::Now();
}

// The defaults of the JSON form objects, read once from the application's
// resources.
VJSONValue ReadConvertDefaults()
{
    // Each way of failing returns a value that is not an object. TrimDefaultValues then finds no
    // defaults and removes nothing, so a missing or broken file makes the forms longer but does
    // not stop the conversion.
    VFilePath resources;
    VString text;
    if (!GetToolboxFolderPath(FourCC("RSRC"), resources))
        return VJSONValue();
    VFile file(VFilePath(resources, VString("DefaultJsonForm.json")));
    if (!file.Exists() || file.GetContentAsString(text, VTC_UTF_8) != VE_OK)
        return VJSONValue();
    VJSONValue value;
    StErrorDrop quiet;
    if (VJSONImporter::ParseString(text, value) != VE_OK)
        return VJSONValue();
    return value;
}

// Whether a folder holds a project file of its own.
bool HoldsProjectFile(const VFolder& inFolder)
{
    // Only the folder's direct entries are looked at, not those of its subfolders. A folder that
    // cannot be listed counts as holding no project, so ConvertDatabase refuses it rather than
    // emptying it.
    std::vector<VFolder::Entry> entries;
    if (inFolder.GetEntries(entries) != VE_OK)
        return false;
    for (const VFolder::Entry& entry : entries) {
        // The name must be longer than the suffix, so a file named with nothing but the dot and
        // the extension does not count. The comparison is case-sensitive.
        const std::string suffix = "." + k8ZProjectExtension.ToStdString();
        if (!entry.fIsFolder && entry.fName.size() > suffix.size() &&
            entry.fName.compare(entry.fName.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    }
    return false;
}

// Decides whether a property can be left out of the output. True and false are separate types, so
// for them and for null the type test alone settles it. Numbers must be exactly equal. Objects and
// arrays are never taken as equal, so they always stay in the output.
bool SameJSONDefault(const VJSONValue& inValue, const VJSONValue& inDefault)
{
    if (inValue.GetType() != inDefault.GetType())
        return false;
    switch (inValue.GetType()) {
        case JSON_null:
        case JSON_true:
        case JSON_false:
            return true;
        case JSON_string: {
            const VString* a = inValue.GetStringPtr();
            const VString* b = inDefault.GetStringPtr();
            return a != nullptr && b != nullptr && a->EqualToStringRaw(*b);
        }
        case JSON_number:
            return inValue.GetNumber() == inDefault.GetNumber();
        default:
            return false;
    }
}

}   // namespace

void V8ZDatabaseToProjectConverter::SetProgressFactory(VProgressFactory inFactory)
{
    // A conversion copies the factory when Convert starts, so a new one affects later conversions
    // and not one already running.
    std::lock_guard<std::mutex> hold(sConvertClockLock);
    sConvertProgressFactory = std::move(inFactory);
}

void V8ZDatabaseToProjectConverter::SetClock(VClock inClock)
{
    std::lock_guard<std::mutex> hold(sConvertClockLock);
    sConvertClock = std::move(inClock);
}

// The project may be null when the converter only serves to record a message, as ConvertDatabase
// does for a refusal; Convert needs a real one. The error depth is noted here so that errors
// already pending in the caller are not taken for errors of the conversion.
V8ZDatabaseToProjectConverter::V8ZDatabaseToProjectConverter(V8ZDatabase* inDatabase, V8ZProject* inProject,
                                                             const VJSONObject* inOptions)
    : fDatabase(inDatabase), fProject(inProject), fMessages(new VJSONArray, false),
      fErrorDepth(VErrorContext::Current().GetDepth())
{
    if (inOptions != nullptr)
        fOptions = VRefPtr<VJSONObject>(const_cast<VJSONObject*>(inOptions));
    fDefaults = ReadConvertDefaults();
}

V8ZDatabaseToProjectConverter::~V8ZDatabaseToProjectConverter() = default;

// The result object is created first, so the caller gets one with a success property on every
// path. Success means that a project was obtained and that no step raised errors or pushed a
// message of severity error.
bool V8ZDatabaseToProjectConverter::ConvertDatabase(V8ZDatabase* inDatabase, VFolder* inFolder,
                                                    const VJSONObject* inOptions, VRefPtr<VJSONObject>& outResult,
                                                    VRefPtr<V8ZProject>* outProject, VRefPtr<VFile>* outLogFile)
{
    outResult = VRefPtr<VJSONObject>(new VJSONObject, false);
    if (inOptions == nullptr || inDatabase == nullptr || inFolder == nullptr || !inFolder->IsValid()) {
        (void)outResult->SetPropertyAsBool(K::success, false);
        return false;
    }
    bool makeProject = false;
    (void)inOptions->GetPropertyAsBool(K::makeProject, makeProject);
    VString folderName;
    inFolder->GetName(folderName);
    VRefPtr<V8ZProject> project;
    VString refusal;
    if (makeProject) {
        VString name;
        if (!inOptions->GetPropertyAsString(K::projectName, name) || name.IsEmpty())
            name = folderName;
        // The project file name is one name inside the folder's "Project".
        name = EncodeFileName(name);
        // The encoded name cannot add a folder level: a projectName of "A/B" gives a file named
        // "A%2FB" plus the extension, directly inside "Project".
        VFilePath filePath = inFolder->GetPath();
        filePath.ToSubFolder(VString("Project")).ToSubFile(name + VString(".") + k8ZProjectExtension);
        VRefPtr<VFile> file(new VFile(filePath), false);
        // If the folder or the project cannot be created, project stays null with no refusal text.
        // The result then carries success false and no messages.
        if (V8ZProject::CreateDefaultProjectFolder(file.Get(), false))
            project = AdoptRef(V8ZProject::Create(file.Get(), nullptr));
    } else if (inFolder->Exists() && !inFolder->IsEmpty() && !HoldsProjectFile(*inFolder)) {
        // The steps empty their target folders: a folder with other
        // contents would lose them.
        VString path;
        inFolder->GetPath().GetPosixPath(path);
        refusal = VString("The folder '") + path + VString("' is not empty and holds no project");
    } else {
        if (!inFolder->Exists())
            (void)inFolder->CreateRecursive();
        project = AdoptRef(V8ZProject::Create(inFolder, folderName, nullptr));
    }

    bool success = false;
    if (project) {
        V8ZDatabaseToProjectConverter converter(inDatabase, project.Get(), inOptions);
        success = converter.Convert();
        (void)outResult->SetProperty(K::messages, VJSONValue(converter.GetMessages()));
        (void)outResult->SetPropertyAsBool(K::success, success);
    } else if (!refusal.IsEmpty()) {
        // This converter has no project and is never run. It is there so that the refusal gets the
        // same record layout as the messages of a real conversion.
        V8ZDatabaseToProjectConverter converter(inDatabase, nullptr, inOptions);
        converter.PushMessage(K::error, refusal);
        (void)outResult->SetProperty(K::messages, VJSONValue(converter.GetMessages()));
        (void)outResult->SetPropertyAsBool(K::success, false);
    } else {
        (void)outResult->SetPropertyAsBool(K::success, false);
    }
    // The log comes last because it is a copy of the result: success and messages must already be
    // in it, and the "ifNotEmpty" mode counts those messages. The project can be null here.
    WriteLog(project.Get(), inDatabase, outResult.Get(), inOptions, outLogFile);
    if (outProject != nullptr)
        *outProject = project;
    return success;
}

void V8ZDatabaseToProjectConverter::_ResetProgress(const char* inKey, const char* inDefault, int64_t inMax)
{
    if (!fProgress)
        return;
    const VString title = inKey != nullptr ? _Localized(inKey, inDefault) : VString(inDefault);
    fProgress->SetMessage(title);
    // Convert keeps one outer session open and each step replaces the session inside it. The first
    // step finds level 1 and opens level 2; the next finds 2, closes back to 1 and opens 2 again.
    // Without the EndSession the levels would pile up with every call.
    if (fProgress->GetLevelCount() > 1)
        fProgress->EndSession();
    fProgress->BeginSession(inMax, title, true);
}

// Without a progress indicator there is nobody to ask, so the conversion cannot be interrupted.
bool V8ZDatabaseToProjectConverter::_Stopped() const { return fProgress && fProgress->IsInterruptionRequested(); }

VString V8ZDatabaseToProjectConverter::_Localized(const char* inKey, const char* inDefault) const
{
    VString text;
    if (fDatabase == nullptr || !fDatabase->LocalizeStringWithKey(VString(inKey), text) || text.IsEmpty())
        text = VString(inDefault);
    return text;
}

bool V8ZDatabaseToProjectConverter::Convert()
{
    VProgressFactory factory;
    {
        // The factory is copied under the lock and called after its release, so it may itself use
        // the setters.
        std::lock_guard<std::mutex> hold(sConvertClockLock);
        factory = sConvertProgressFactory;
    }
    // The pointer is adopted, so a factory must hand over a reference of its own. It may also
    // return null, because each later use of the indicator tests for that.
    fProgress =
        AdoptRef(factory ? factory() : static_cast<VProgressIndicator*>(V8ZProgressIndicator::CreateStdProgress(0, 0)));
    if (fProgress)
        fProgress->BeginSession(-1, _Localized("proj_convert_progress", "Converting database to project"), true);

    // The trash is emptied when either step is chosen, and before the first step runs. Clearing it
    // inside a later step could remove what an earlier one had put there.
    if (ShouldConvert(K::projectMethods) || ShouldConvert(K::forms)) {
        VRefPtr<VFolder> trash = AdoptRef(fProject->RetainTrashFolder(eCheckNone));
        if (trash && trash->Exists())
            (void)DeleteFolderContents(trash.Get());
    }
    using Step = void (V8ZDatabaseToProjectConverter::*)();
    // The steps run in this order. A new step needs its key here, and that key is what a filter
    // must name to select it.
    const std::pair<const VString*, Step> steps[] = {
        {&K::projectMethods, &V8ZDatabaseToProjectConverter::ConvertProjectMethods},
        {&K::databaseMethods, &V8ZDatabaseToProjectConverter::ConvertDatabaseMethods},
        {&K::triggerMethods, &V8ZDatabaseToProjectConverter::ConvertTriggerMethods},
        {&K::settings, &V8ZDatabaseToProjectConverter::ConvertSettings},
        {&K::dataPath, &V8ZDatabaseToProjectConverter::ConvertDataPath},
        {&K::folders, &V8ZDatabaseToProjectConverter::ConvertFoldersDefinition},
        {&K::catalog, &V8ZDatabaseToProjectConverter::ConvertDatabaseCatalog},
        {&K::resources, &V8ZDatabaseToProjectConverter::ConvertResources},
        {&K::buildSettings, &V8ZDatabaseToProjectConverter::ConvertBuildSettings},
        {&K::lists, &V8ZDatabaseToProjectConverter::ConvertLists},
        {&K::filters, &V8ZDatabaseToProjectConverter::ConvertFilters},
        {&K::tips, &V8ZDatabaseToProjectConverter::ConvertTips},
        {&K::directory, &V8ZDatabaseToProjectConverter::ConvertSecurityManager},
        {&K::styleSheets, &V8ZDatabaseToProjectConverter::ConvertStyleSheets},
        {&K::pictures, &V8ZDatabaseToProjectConverter::ConvertPictures},
        {&K::menus, &V8ZDatabaseToProjectConverter::ConvertMenus},
        {&K::forms, &V8ZDatabaseToProjectConverter::ConvertForms},
        {&K::methodPreferences, &V8ZDatabaseToProjectConverter::ConvertMethodPreferences},
        {&K::windowPositions, &V8ZDatabaseToProjectConverter::ConvertMethodWindowPositions},
    };
    for (const auto& [key, step] : steps)
        ConvertSomething(*key, step);

    // This has to come before the indicator is released, because _Stopped asks it. An interruption
    // is only a warning, so on its own it does not make the conversion fail.
    if (_Stopped())
        PushMessage(K::warning, VString("Conversion has been interrupted by user"));
    if (fProgress) {
        // Closes the outer session as well as the one the last step left open; the steps do not
        // need to end their own.
        while (fProgress->GetLevelCount() > 0)
            fProgress->EndSession();
        fProgress = nullptr;
    }
    return fSuccess;
}

void V8ZDatabaseToProjectConverter::ConvertSomething(const VString& inKey,
                                                     void (V8ZDatabaseToProjectConverter::*inStep)())
{
    if (!ShouldConvert(inKey))
        return;
    StErrorContextInstaller context(false, true);
    const size_t outerDepth = fErrorDepth;
    // While the step runs, the depth marks the start of its own context, so ShouldConvert and
    // PushMessage see only the errors of this step. The outer value must be put back afterwards
    // for the code that follows.
    fErrorDepth = context.GetDepth();
    (this->*inStep)();
    fErrorDepth = outerDepth;
    // Errors that the step already reported through the plain PushMessage have left the stack by
    // now, so only unreported ones lead to the extra record below.
    if (!context.HasErrors())
        return;
    VRefPtr<VJSONObject> record(new VJSONObject, false);
    (void)record->SetPropertyAsString(K::message,
                                      VString("An error occurred while converting '") + inKey + VString("'"));
    (void)record->SetPropertyAsString(K::severity, K::error);
    VRefPtr<VJSONArray> errors(new VJSONArray, false);
    if (SaveErrorsToJSONArray(context, *errors))
        (void)record->SetProperty(K::errors, VJSONValue(errors.Get()));
    // The errors are dropped only after they have been copied into the record. They then neither
    // reach the caller nor stop the next step, which still runs although the conversion now counts
    // as failed.
    context.Drop();
    fSuccess = false;
    (void)fMessages->Push(VJSONValue(record.Get()));
}

// Asked before each step, and able to answer no halfway through one. With fErrorDepth at 2, one
// new error brings the depth to 3 and the answer becomes false.
bool V8ZDatabaseToProjectConverter::ShouldConvert(const VString& inKey) const
{
    // Errors the current step raised stop what remains of it; the caller's
    // own pending errors are not the conversion's and do not stop it.
    if (VErrorContext::Current().GetDepth() > fErrorDepth)
        return false;
    if (_Stopped())
        return false;
    if (!fOptions)
        return true;
    // Without a filter object everything is converted. With one, only keys set to true are:
    // {"forms": true} runs the forms step alone, and a missing key, a 1 or a "true" string counts
    // as no.
    const VJSONObject* filter = fOptions->GetProperty(K::filter).GetObject();
    if (filter == nullptr)
        return true;
    return filter->GetProperty(inKey).IsTrue();
}

void V8ZDatabaseToProjectConverter::PushMessage(const VString& inSeverity, const VString& inText)
{
    if (inSeverity.EqualToStringRaw(K::error))
        fSuccess = false;
    VRefPtr<VJSONObject> record(new VJSONObject, false);
    (void)record->SetPropertyAsString(K::message, inText);
    (void)record->SetPropertyAsString(K::severity, inSeverity);
    // The errors raised since the step began (or the conversion) go with
    // the record and leave the task's stack.
    VErrorContext& stack = VErrorContext::Current();
    VRefPtr<VJSONArray> errors(new VJSONArray, false);
    if (SaveErrorsToJSONArray(fErrorDepth, *errors))
        (void)record->SetProperty(K::errors, VJSONValue(errors.Get()));
    // The stack is cut back after the errors have been saved. If they stayed, ShouldConvert would
    // see a depth above fErrorDepth and refuse the rest of the step, so a step that reports a
    // failure this way can carry on.
    stack.TruncateTo(fErrorDepth);
    (void)fMessages->Push(VJSONValue(record.Get()));
}

// Unlike the plain version, this one leaves the error stack alone. Pending errors wait there for
// the next plain PushMessage or for the end of the step. Without a method the record still has the
// property, with an empty label.
void V8ZDatabaseToProjectConverter::PushMessage(const VString& inSeverity, VCodeDescriptor* inMethod,
                                                const VString& inText)
{
    if (inSeverity.EqualToStringRaw(K::error))
        fSuccess = false;
    VRefPtr<VJSONObject> record(new VJSONObject, false);
    VString label;
    if (inMethod != nullptr)
        inMethod->GetLabelString(label, true);
    (void)record->SetPropertyAsString(K::method, label);
    (void)record->SetPropertyAsString(K::message, inText);
    (void)record->SetPropertyAsString(K::severity, inSeverity);
    (void)fMessages->Push(VJSONValue(record.Get()));
}

void V8ZDatabaseToProjectConverter::PushMenuMessage(const VString& inSeverity, const VString& inMenu, int32_t inItem,
                                                    const VString& inText)
{
    if (inSeverity.EqualToStringRaw(K::error))
        fSuccess = false;
    VRefPtr<VJSONObject> record(new VJSONObject, false);
    (void)record->SetPropertyAsString(K::menu, inMenu);
    // Items count from 1. Zero or less means that the message concerns the menu as a whole, and
    // the record then has no menuItem.
    if (inItem > 0)
        (void)record->SetProperty(K::menuItem, VJSONValue(double(inItem)));
    (void)record->SetPropertyAsString(K::message, inText);
    (void)record->SetPropertyAsString(K::severity, inSeverity);
    (void)fMessages->Push(VJSONValue(record.Get()));
}

void V8ZDatabaseToProjectConverter::WriteLog(V8ZProject* inProject, V8ZDatabase* inDatabase,
                                             const VJSONObject* inResult, const VJSONObject* inOptions,
                                             VRefPtr<VFile>* outLogFile)
{
    if (inOptions == nullptr || inResult == nullptr)
        return;
    const VJSONValue withLog = inOptions->GetProperty(K::withLog);
    // A log is written for true, for "always", and for "ifNotEmpty" when there is at least one
    // message. Any other value, or none, means no log.
    bool write = withLog.IsTrue();
    if (const VString* mode = withLog.GetStringPtr()) {
        if (mode->EqualToStringRaw(VString("always")))
            write = true;
        else if (mode->EqualToStringRaw(VString("ifNotEmpty"))) {
            const VJSONArray* messages = inResult->GetProperty(K::messages).GetArray();
            write = messages != nullptr && messages->GetCount() > 0;
        }
    }
    if (!write)
        return;
    StErrorDrop quiet;   // a log that cannot be written is not reported
    VRefPtr<VFolder> folder;
    // Without a project, as after a refusal, the log goes to the database's own log folder. If
    // neither gives a folder, no log is written.
    if (inProject != nullptr) {
        folder = AdoptRef(inProject->RetainLogsFolder(eCheckCreate));
    } else if (auto* application = dynamic_cast<V8ZDatabase_application*>(inDatabase)) {
        folder = AdoptRef(
            Retain8ZLogFolder(application->GetStructureFile(), application->GetDataFile(), true, true, true, false));
    }
    if (!folder)
        return;
    VString name;
    if (!inOptions->GetPropertyAsString(K::logFileName, name))
        name = VString("Conversion");
    const VTime now = ConvertNow();
    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    now.GetLocalTime(y, mo, d, h, mi, s, ms);
    char stamp[64];
    // The time uses hyphens because EncodeFileName would turn each colon into "%3A": 07:08:09
    // becomes "T07-08-09". With a four-digit year the stamp takes 19 characters, well within the
    // buffer.
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d-%02d-%02d", int(y), int(mo), int(d), int(h), int(mi),
                  int(s));
    name = EncodeFileName(name + VString(" ") + VString(stamp) + VString(".json"));
    VRefPtr<VFile> file(new VFile(*folder, name), false);
    if (mrepo::WriteJSONFile(*file, VJSONValue(const_cast<VJSONObject*>(inResult))) != VE_OK)
        return;
    // Set only after a successful write, so in all other cases the caller's pointer keeps its
    // earlier value.
    if (outLogFile != nullptr)
        *outLogFile = file;
}

// The return value tells whether there was a folder to clear, not whether it is now empty. A
// failed deletion is pushed as an error, which clears the success flag, and still returns true so
// that the caller goes on.
bool V8ZDatabaseToProjectConverter::DeleteFolderContents(VFolder* inFolder)
{
    if (inFolder == nullptr || !inFolder->Exists())
        return false;
    StErrorDrop quiet;
    if (inFolder->DeleteContents() != VE_OK) {
        VString path;
        inFolder->GetPath().GetPosixPath(path);
        PushMessage(K::error, VString("Failed to delete contents of '") + path + VString("'"));
    }
    return true;
}

void V8ZDatabaseToProjectConverter::TrimDefaultValues(VJSONObject* ioObject, const char* inTypeName) const
{
    if (ioObject == nullptr)
        return;
    VString type;
    if (inTypeName != nullptr)
        type = VString(inTypeName);
    else if (!ioObject->GetPropertyAsString(VString("type"), type))
        return;
    // The defaults are grouped by type name. An unknown type, or defaults that could not be read,
    // leaves the object as it is.
    const VJSONObject* all = fDefaults.GetObject();
    const VJSONObject* defaults = all != nullptr ? all->GetProperty(type).GetObject() : nullptr;
    if (defaults == nullptr)
        return;
    std::vector<VString> matching;
    // Unlike the bag arrays, JSON objects count from 0. The "type" property is skipped even when
    // it matches, since it is what selects the defaults for an object.
    for (VIndex i = 0; i < defaults->GetCount(); ++i) {
        const VString* name = defaults->GetNthName(i);
        if (name == nullptr || name->EqualToStringRaw(VString("type")))
            continue;
        VJSONValue value;
        // With a default width of 100 and a default visible of true, an object with width 100 and
        // visible false loses width and keeps visible. The names are only gathered here and
        // removed after the scan, so the object does not change while it is being compared.
        if (ioObject->GetProperty(*name, value) && SameJSONDefault(value, *defaults->GetNthValue(i)))
            matching.push_back(*name);
    }
    for (const VString& name : matching)
        (void)ioObject->RemoveProperty(name);
}

bool V8ZDatabaseToProjectConverter::_WriteJSON(VFile* inFile, const VJSONValue& inValue)
{
    return inFile != nullptr && mrepo::WriteJSONFile(*inFile, inValue) == VE_OK;
}

VString V8ZDatabaseToProjectConverter::EscapeJSONPointer(const VString& inToken)
{
    VString out;
    // Each source character is handled once, so the tilde of an inserted "~1" is not escaped
    // again: "a/b~c" becomes "a~1b~0c". Two replacements over the whole text would have to do the
    // tilde first.
    for (VIndex i = 0; i < inToken.GetLength(); ++i) {
        const UniChar c = inToken[i];
        if (c == '~')
            out.AppendString(VString("~0"));
        else if (c == '/')
            out.AppendString(VString("~1"));
        else
            out.AppendUniChar(c);
    }
    return out;
}

VString V8ZDatabaseToProjectConverter::EncodeFileName(const VString& inName)
{
    VString out;
    for (VIndex i = 0; i < inName.GetLength(); ++i) {
        const UniChar c = inName[i];
        // The percent sign is itself encoded, so a literal "a%2F" becomes "a%252F" and stays
        // distinct from an encoded "a/". A dot is encoded only in first place: ".a.b" becomes
        // "%2Ea.b", and the dot before an extension survives.
        const bool reserved = c < 32 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
                              c == '<' || c == '>' || c == '|' || c == '%' || c == '~' || c == 127 ||
                              (c == '.' && i == 0);
        if (!reserved) {
            out.AppendUniChar(c);
            continue;
        }
        // Room for the percent sign, two hex digits and the closing zero. Every reserved character
        // is below 128, so two digits are enough and the mask loses nothing.
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", unsigned(c & 0xFF));
        out.AppendString(VString(hex));
    }
    if (out.IsEmpty())
        out = VString("%00");
    return out;
}

}   // namespace ovak
