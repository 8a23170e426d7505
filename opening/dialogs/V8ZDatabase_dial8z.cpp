// Opening the built-in dialogs' database: its internal components and the
// JSON form descriptions they hold.
#include "opening/dialogs/V8ZDatabase_dial8z.h"

#include "resources/CPseudoResContainer.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <new>

#include "opening/V8ZDatabase_application.h"
#include "platform/core/VError.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VJSONImporter.h"

namespace ovak {

// Opens the database of the built-in dialogs from a resources folder: each subfolder of "Internal
// Components" becomes a component, and each .json file in its "Forms" folder becomes a form kept
// under its name. Opening is all or nothing, since one bad form fails its component and one failed
// component fails the database. The localization and the plug-in name are set before the folders
// are read, and the constants and style sheets follow once they have loaded. Objects are reference
// counted, and the Open, Create and Retain functions hand the caller a reference to release.
V8ZDatabase_dial8z* gDatabase_dial8z = nullptr;

V8ZLocalizationManager* GetDialogsLocalizationManager()
{
    return gDatabase_dial8z != nullptr ? gDatabase_dial8z->GetLocalizationManager() : nullptr;
}

namespace dial_detail {
namespace {

constexpr const char* kComponentsFolder = "Internal Components";
constexpr const char* kFormsFolder = "Forms";

bool IsFolderPath(const std::string& inPath)
{
    // stat follows symbolic links, so a link to a folder counts as one; a path that cannot be
    // examined answers false.
    struct stat st;
    return ::stat(inPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Gives bare names, not paths: folders when inFolders is true, everything else when it is false.
// Skipping names that begin with a dot also drops "." and "..". A folder that cannot be opened
// gives an empty list, just like an empty one.
std::vector<std::string> EntriesOf(const std::string& inFolder, bool inFolders, const char* inExtension)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(inFolder.c_str());
    if (dir == nullptr)
        return names;
    while (dirent* e = ::readdir(dir)) {
        std::string n = e->d_name;
        if (n.empty() || n[0] == '.')
            continue;
        if (inFolders != IsFolderPath(inFolder + "/" + n))
            continue;
        if (inExtension != nullptr) {
            std::string ext = inExtension;
            // The match is case-sensitive and needs at least one character before the extension:
            // "a.json" has 6 characters against 5, so it is compared from position 1 and kept,
            // while "a.JSON" is left out.
            if (n.size() <= ext.size() || n.compare(n.size() - ext.size(), ext.size(), ext) != 0)
                continue;
        }
        names.push_back(n);
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes the order of components and forms the same on every
    // machine.
    std::sort(names.begin(), names.end());
    return names;
}

// Appends to outBytes without clearing it, so the caller passes an empty string. After a read
// error the bytes already read stay in it.
bool ReadWholeFile(const std::string& inPath, std::string& outBytes)
{
    std::FILE* f = std::fopen(inPath.c_str(), "rb");
    if (f == nullptr)
        return false;
    char chunk[16384];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        outBytes.append(chunk, got);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart,
    // and it must be asked before the file is closed.
    bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

std::string PosixOf(const VFolder* inFolder)
{
    if (inFolder == nullptr)
        return std::string();
    std::string path = inFolder->GetPath().GetPath().ToStdString();
    // Without its trailing slashes the path can be joined with "/" and a name; the root "/" keeps
    // its only character.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

VString StringOf(const VJSONObject& inObject, const char* inName)
{
    VString text;
    (void)inObject.GetPropertyAsString(VString(inName), text);
    return text;
}

// The kind of a value a variable may start with: a boolean, a text, a
// number, or an array.
enum class EStartKind { kNone, kBool, kText, kNumber, kArray };

// Null, objects and undefined values fall through to kNone, which makes them unfit as a start.
EStartKind StartKindOf(const VJSONValue& inValue)
{
    if (inValue.IsBool())
        return EStartKind::kBool;
    if (inValue.IsString())
        return EStartKind::kText;
    if (inValue.IsNumber())
        return EStartKind::kNumber;
    return inValue.IsArray() ? EStartKind::kArray : EStartKind::kNone;
}

// A variable starts as a number, a text or a boolean, or as an array: its
// elements all of one of those kinds, or, for a two-dimensional array, rows
// that are themselves such arrays.
bool IsStartingValue(const VJSONValue& inValue, bool inIsRow = false)
{
    EStartKind kind = StartKindOf(inValue);
    if (kind != EStartKind::kArray)
        return kind != EStartKind::kNone;
    // Every element must have the kind of the first. [1, 2] passes and [1, "a"] fails; [[1, 2],
    // ["a"]] passes because each row is checked by itself; [[[1]]] fails because a row may not
    // hold arrays. An empty array passes.
    const VJSONArray* array = inValue.GetArray();
    for (size_t i = 0; i < array->GetCount(); ++i) {
        const VJSONValue* element = array->GetAtPtr(i);
        EStartKind elementKind = StartKindOf(*element);
        if (elementKind == EStartKind::kNone || elementKind != StartKindOf(*array->GetAtPtr(0)))
            return false;
        if (elementKind == EStartKind::kArray && (inIsRow || !IsStartingValue(*element, true)))
            return false;
    }
    return true;
}

}  // namespace
}  // namespace dial_detail

using namespace dial_detail;

VDialogFormInfo* VDialogFormInfo::CreateFromDescription(const VJSONObject& inDescription, V8ZDatabase* inDatabase)
{
    VString name = StringOf(inDescription, "name");
    if (name.IsEmpty()) {
        vThrowError(VE_INVALID_PARAMETER, VString("A dialog form has no name"));
        return nullptr;
    }
    // The smart pointer owns the form while it is being filled, so each early return below frees
    // it.
    VRefPtr<VDialogFormInfo> form = AdoptRef(new (std::nothrow) VDialogFormInfo);
    if (!form)
        return nullptr;
    form->fName = name;
    form->fDatabase = inDatabase;
    form->fWindowTitle = StringOf(inDescription, "windowTitle");
    bool resizable = false;
    if (inDescription.GetPropertyAsBool(VString("resizable"), resizable))
        form->fResizable = resizable;
    form->fToolbarLayout = StringOf(inDescription, "layout").EqualToString(VString("toolbar"), false);
    VJSONValue pages = inDescription.GetProperty(VString("pages"));
    if (pages.IsNumber()) {
        double count = pages.GetNumber();
        // Written as a negated range so that a NaN is refused too. 32767 is the largest int16_t,
        // which keeps the cast below in range; the cast drops fractions, so 2.7 pages become 2. A
        // "pages" that is not a number leaves the default count.
        if (!(count >= 1 && count <= 32767)) {
            vThrowError(VE_INVALID_PARAMETER, VString("Bad page count in the dialog form ") += name);
            return nullptr;
        }
        form->fPageCount = int16_t(count);
    }
    // Made even when the description has no variables, so a finished form has an object here and
    // not null.
    form->fVariables = AdoptRef(new (std::nothrow) VJSONObject);
    if (!form->fVariables)
        return nullptr;
    VJSONValue variables = inDescription.GetProperty(VString("variables"));
    // An object is walked and an absent property is accepted; a value of another type refuses the
    // whole form. "objects" below follows the same rule with an array.
    if (VJSONObject* vars = variables.GetObject()) {
        for (VIndex i = 0; i < vars->GetCount(); ++i) {
            const VString* varName = vars->GetNthName(i);
            const VJSONValue* value = vars->GetNthValue(i);
            if (varName == nullptr || value == nullptr || !IsStartingValue(*value)) {
                vThrowError(VE_INVALID_PARAMETER, VString("Bad variable in the dialog form ") += name);
                return nullptr;
            }
            if (!form->fVariables->SetProperty(*varName, *value))
                return nullptr;
        }
    } else if (!variables.IsUndefined()) {
        vThrowError(VE_INVALID_PARAMETER, VString("Bad variables in the dialog form ") += name);
        return nullptr;
    }
    VJSONValue objects = inDescription.GetProperty(VString("objects"));
    if (VJSONArray* list = objects.GetArray()) {
        for (size_t i = 0; i < list->GetCount(); ++i) {
            VJSONValue item = list->GetAt(i);
            VJSONObject* o = item.GetObject();
            // The name is the one property an object must have; the others fall back to an empty
            // text or to the default of their field.
            if (o == nullptr || StringOf(*o, "name").IsEmpty()) {
                vThrowError(VE_INVALID_PARAMETER, VString("Bad object in the dialog form ") += name);
                return nullptr;
            }
            Object object;
            object.fName = StringOf(*o, "name");
            object.fType = StringOf(*o, "type");
            object.fVariable = StringOf(*o, "variable");
            object.fTitle = StringOf(*o, "title");
            object.fAction = StringOf(*o, "action");
            object.fAreaKind = StringOf(*o, "pluginAreaKind");
            object.fRadioGroup = StringOf(*o, "radioGroup");
            double page = 0;
            // The page is checked against the form's count, so "pages" has to be read before the
            // objects. With 3 pages, 0 to 3 are taken and 4 is ignored, leaving the default page
            // without an error.
            if (o->GetPropertyAsNumber(VString("page"), page) && page >= 0 && page <= form->fPageCount)
                object.fPage = int16_t(page);
            // One variable serves the three reads; copying it only after a successful read keeps
            // one property's value from leaking into the next field.
            bool flag = true;
            if (o->GetPropertyAsBool(VString("visible"), flag))
                object.fVisible = flag;
            if (o->GetPropertyAsBool(VString("enabled"), flag))
                object.fEnabled = flag;
            if (o->GetPropertyAsBool(VString("multiline"), flag))
                object.fMultiline = flag;
            double height = 0;
            // A height outside the open range 0 to 10000 is ignored, not refused.
            if (o->GetPropertyAsNumber(VString("height"), height) && height > 0 && height < 10000)
                object.fHeight = height;
            object.fIcon = StringOf(*o, "icon");
            if (VJSONArray* icons = o->GetProperty(VString("icons")).GetArray())
                for (size_t n = 0; n < icons->GetCount(); ++n) {
                    VString icon;
                    // An entry that is not a text is stored as an empty string, so the others keep
                    // their positions: ["a", 5, "b"] gives "a", "", "b".
                    if (icons->GetAt(n).IsString())
                        icons->GetAt(n).GetString(icon);
                    object.fIcons.push_back(icon);
                }
            form->fObjects.push_back(object);
        }
    } else if (!objects.IsUndefined()) {
        vThrowError(VE_INVALID_PARAMETER, VString("Bad objects in the dialog form ") += name);
        return nullptr;
    }
    // Adds the caller's reference; the local smart pointer then drops its own on return, leaving
    // the caller as owner.
    return RetainRefCountable(form.Get());
}

VDialogFormsComponent* VDialogFormsComponent::Open(const std::string& inComponentFolder, V8ZDatabase* inHost)
{
    const std::string forms = inComponentFolder + "/" + kFormsFolder;
    if (!IsFolderPath(forms)) {
        vThrowError(VE_FILE_NOT_FOUND, VString(forms.c_str()));
        return nullptr;
    }
    VRefPtr<VDialogFormsComponent> component = AdoptRef(new (std::nothrow) VDialogFormsComponent);
    if (!component)
        return nullptr;
    component->fHost = inHost;
    size_t slash = inComponentFolder.find_last_of('/');
    // Takes the last part of the path, so ".../Internal Components/Tools" is named "Tools"; a path
    // without a slash is used whole.
    component->fName = VString(inComponentFolder.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
    for (const std::string& file : EntriesOf(forms, false, ".json")) {
        std::string bytes;
        VJSONValue description;
        // The order matters: the bytes are parsed only after a complete read, and the value is
        // examined only after a successful parse. Valid JSON whose top level is not an object is
        // refused as well.
        if (!ReadWholeFile(forms + "/" + file, bytes) ||
            VJSONImporter::ParseUTF8(bytes.data(), VSize(bytes.size()), description) != VE_OK ||
            description.GetObject() == nullptr) {
            vThrowError(VE_INVALID_PARAMETER, VString("Unreadable dialog form ") += VString(file.c_str()));
            return nullptr;
        }
        // The form gets the component, not the host, as its database.
        VRefPtr<VDialogFormInfo> form =
            AdoptRef(VDialogFormInfo::CreateFromDescription(*description.GetObject(), component.Get()));
        if (!form)
            return nullptr;
        // emplace does not replace an entry, so when two files give the same form name, the first
        // in file name order is kept.
        component->fForms.emplace(form->GetName().ToU16String(), form);
    }
    return RetainRefCountable(component.Get());
}

VDialogFormInfo* VDialogFormsComponent::RetainForm(const VString& inFormName) const
{
    auto it = fForms.find(inFormName.ToU16String());
    return it == fForms.end() ? nullptr : RetainRefCountable(it->second.Get());
}

namespace {
// Plain pointers without a lock: set them before a database is opened and leave them alone while
// one opens or closes. A null hook skips its step.
V8ZDatabase_dial8z::DesignHook sInitDesign = nullptr;
V8ZDatabase_dial8z::DesignHook sDropDesign = nullptr;
}   // namespace

void V8ZDatabase_dial8z::SetDesignHooks(DesignHook inInit, DesignHook inDrop)
{
    sInitDesign = inInit;
    sDropDesign = inDrop;
}

void V8ZDatabase_dial8z::_Init_StyleSheetManager()
{
    if (sInitDesign != nullptr)
        sInitDesign(this);
}

V8ZDatabase_dial8z::~V8ZDatabase_dial8z()
{
    // The hook runs first, while the members of the database are still there for it to use.
    if (sDropDesign != nullptr)
        sDropDesign(this);
    // Cleared only when it names this database, so closing a plug-in's dialogs database leaves the
    // application's in place.
    if (gDatabase_dial8z == this)
        gDatabase_dial8z = nullptr;
}

V8ZDatabase_dial8z* V8ZDatabase_dial8z::OpenFor8Z(CPseudoResContainer* inResourceChain,
                                                  V8ZLocalizationManager* inLocalization,
                                                  V8ZLocalizationManager* inLocalizationForLanguage)
{
    VRefPtr<VFolder> resources = AdoptRef(V8ZLocalizationManager::RetainApplicationResourcesFolder());
    if (!resources) {
        vThrowError(VE_FILE_NOT_FOUND, VString("The application has no resources folder"));
        return nullptr;
    }
    V8ZDatabase_dial8z* base = OpenFromFolder(resources.Get(), inLocalization, VString(), inResourceChain);
    // OpenFromFolder has already built the constants while fLocalizationForLanguage was null, so a
    // different language manager can only take effect through a second build. When both managers
    // are the same object, the first build stands.
    if (base != nullptr && inLocalizationForLanguage != nullptr && inLocalizationForLanguage != inLocalization) {
        base->fLocalizationForLanguage = VRefPtr<V8ZLocalizationManager>(inLocalizationForLanguage);
        base->_Init_Constants();   // again, with the groups of the chosen language
    }
    return base;
}

V8ZDatabase_dial8z* V8ZDatabase_dial8z::OpenFromFolder(VFolder* inResourcesFolder,
                                                       V8ZLocalizationManager* inLocalization,
                                                       const VString& inPluginName,
                                                       CPseudoResContainer* inResourceChain)
{
    V8ZDatabase_dial8z* base = new (std::nothrow) V8ZDatabase_dial8z;
    if (base == nullptr)
        return nullptr;
    InstallApplicationDatabaseHooks();
    base->fPluginName = inPluginName;
    // The dialogs' style sheets are read from the resource chain.
    if (inResourceChain != nullptr)
        base->SetFirstResourceContainer(inResourceChain);
    // Must come before the constants are built, since _Init_Constants reads it.
    base->fLocalization = VRefPtr<V8ZLocalizationManager>(inLocalization);
    if (!base->_Open(inResourcesFolder)) {
        // Releasing the half-opened database runs its destructor, so the drop hook has to accept a
        // database that the init hook has not seen.
        base->Release();
        return nullptr;
    }
    base->_Init_Constants();
    base->_Init_StyleSheetManager();
    opening_InstallSmartConstantsHost();
    return base;
}

void V8ZDatabase_dial8z::_Init_Constants()
{
    // The new manager is filled on the side and replaces the old one at the end. Since OpenFor8Z
    // may run this twice, a pointer to the first manager must not be kept across the second call.
    auto constants = std::make_unique<V8ZConstantsManager>();
    // A plug-in's database first takes over the constants of the application's dialogs database,
    // then adds its own list. This works only if the latter is already open and has its constants;
    // otherwise the plug-in starts with its own list alone.
    if (IsDial8ZForPlugin() && gDatabase_dial8z != nullptr && gDatabase_dial8z != this &&
        gDatabase_dial8z->GetConstantsManager() != nullptr)
        constants->RegisterAll(*gDatabase_dial8z->GetConstantsManager());
    VRefPtr<V8ZConstantList> list =
        AdoptRef(V8ZConstantList::Create(fLocalization.Get(), fLocalizationForLanguage.Get(), nullptr));
    constants->Register(list.Get());
    fConstants = std::move(constants);
}

bool V8ZDatabase_dial8z::_Open(VFolder* inResourcesFolder)
{
    if (inResourcesFolder == nullptr)
        return false;
    fResourcesFolder = VRefPtr<VFolder>(inResourcesFolder);
    const std::string components = PosixOf(inResourcesFolder) + "/" + kComponentsFolder;
    std::vector<std::string> names = EntriesOf(components, true, nullptr);
    // A missing folder and one without subfolders look alike here, and both fail with the path
    // that was searched.
    if (names.empty()) {
        vThrowError(VE_FILE_NOT_FOUND, VString(components.c_str()));
        return false;
    }
    for (const std::string& name : names) {
        VRefPtr<VDialogFormsComponent> component =
            AdoptRef(VDialogFormsComponent::Open(components + "/" + name, this));
        if (!component)
            return false;
        // Added only once it has opened completely. If a later one fails, those already in the
        // list go when OpenFromFolder releases the database.
        fComponents.push_back(component);
    }
    return true;
}

// Refuses every request with -5, whatever the table or form. The output is set to null first so
// that the caller does not read an old pointer, and a null outForm is accepted.
int32_t V8ZDatabase_dial8z::LoadFormForRuntime(VDB8ZTableProxy*, int32_t, int32_t, void** outForm) const
{
    if (outForm != nullptr)
        *outForm = nullptr;
    return -5;
}

void V8ZDatabase_dial8z::GetName(VString& outName, bool) const
{
    outName = "dial8z";
    // For a plug-in named "Foo" the name is "dial8z_Foo", and GetID makes "/dial8z_Foo" of it;
    // without a plug-in they are "dial8z" and "/dial8z".
    if (!fPluginName.IsEmpty())
        (outName += "_") += fPluginName;
}

void V8ZDatabase_dial8z::GetID(VString& outID) const
{
    VString name;
    GetName(name, false);
    (outID = "/") += name;
}

void V8ZDatabase_dial8z::GetComponents(std::vector<V8ZDatabase*>& outComponents) const
{
    outComponents.clear();
    // The pointers are handed out without a reference of their own, so they are good only while
    // this database keeps its components.
    for (const auto& c : fComponents)
        outComponents.push_back(c.Get());
}

bool V8ZDatabase_dial8z::GetOrderedStringsOfGroup(const VString& inGroup, std::vector<VString>& outStrings) const
{
    // Emptied first, so without a localization the answer is false with an empty list.
    outStrings.clear();
    return fLocalization && fLocalization->GetOrderedStringsOfGroup(inGroup, outStrings);
}

VFolder* V8ZDatabase_dial8z::RetainResourcesFolder() const { return RetainRefCountable(fResourcesFolder.Get()); }

}  // namespace ovak
