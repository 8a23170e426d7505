// The design steps of the conversion: choice lists, entry filters, help
// tips and the users and groups of the binary database's stores become the
// project's design files.
#include <cstdio>
#include <string>
#include <vector>

#include "project/V8ZProject.h"
#include "conversion/toproject/detail/ConvertSupport.h"
#include "conversion/toproject/V8ZDatabaseToProjectConverter.h"
#include "database/V8ZDatabase.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipsManager.h"
#include "designlists/VTreeMenu.h"
#include "designlists/stylesheets/VStyleSheet.h"
#include "designlists/filters/VFilterManager.h"
#include "methods/GroupMgr.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/folders/V8ZSettingsDocuments.h"
#include "platform/engine/DB8Z.h"
#include "toolbox/tasks/VPreferences.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureKinds.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VErrorContextInstaller.h"
#include "platform/core/VJSONWriter.h"
#include "security/VSecurityManager.h"
#include "values/VTree.h"

namespace ovak {

using toproject::operator+;
namespace K = V8ZProjectConvertKeys;

namespace {

// The file a design step writes; its error is the step's own.
VString DesignFilePath(const VFile* inFile)
{
    // Without a retained file the path stays empty, so the failure message that quotes it shows an
    // empty pair of quotes.
    VString path;
    if (inFile != nullptr)
        inFile->GetPath().GetPosixPath(path);
    return path;
}

}   // namespace

// Writes the choice lists as one JSON object keyed by list name. _ConvertList points form objects
// at "/SOURCES/lists.json#/" plus that same name, so changing the keys here breaks the references
// made for the forms.
void V8ZDatabaseToProjectConverter::ConvertLists()
{
    _ResetProgress("proj_convert_progress_lists", "Converting lists", -1);
    VRefPtr<VEnumManager> lists;
    // A database with a resource container is read from its stored lists first. The shared manager
    // is the fallback, both without a container and when Create returns nothing.
    if (fDatabase->GetFirstResourceContainer() != nullptr)
        lists = AdoptRef<VEnumManager>(VEnumManager_resource::Create(fDatabase));
    if (!lists)
        lists = AdoptRef(VEnumManager::RetainManager(fDatabase));
    if (!lists)
        return;
    VRefPtr<VJSONObject> content(new VJSONObject, false);
    for (const auto& [number, name] : lists->GetLists()) {
        VRefPtr<VTree> list = AdoptRef(lists->CreateVTreeFromEnum(number));
        // An unreadable list costs a warning and its own entry; the remaining lists are still
        // converted.
        if (!list) {
            PushMessage(K::warning, VString("The choice list '") + name + VString("' could not be read"));
            continue;
        }
        VJSONValue value;
        list->SaveToJSON(value);
        (void)content->SetProperty(name, value);
    }
    // The file is written even when there were no lists, and then holds an empty object.
    VRefPtr<VFile> file = AdoptRef(fProject->RetainListsFile(eCheckCreate));
    if (!_WriteJSON(file.Get(), VJSONValue(content.Get())))
        PushMessage(K::error, VString("Failed to write lists file '") + DesignFilePath(file.Get()) + VString("'"));
}

// Loads the filter manager on first use and keeps it for ConvertFilters and for the filter lookups
// of the forms step. The pointer returned is borrowed: fFilters owns the manager, so callers must
// not release it.
VFilterManager* V8ZDatabaseToProjectConverter::_Filters()
{
    if (!fFiltersRead) {
        // The flag is set before the attempt, so a database that has no filters is asked once and
        // not again for each form object.
        fFiltersRead = true;
        if (fDatabase->GetFirstResourceContainer() != nullptr) {
            VRefPtr<VFilterManager_resource> stored = AdoptRef(new VFilterManager_resource(fDatabase));
            // A stored manager is kept only after its resource has been read; otherwise the
            // database's shared manager is taken below.
            if (stored->InitFromPseudoResource())
                fFilters = VRefPtr<VFilterManager>(stored.Get());
        }
        if (!fFilters)
            fFilters = VFilterManager::GetFilterManager(fDatabase);
    }
    return fFilters.Get();
}

// Caches the tips manager in the same way as _Filters, with the pointer still owned by fTips. The
// choice here depends on the container alone: a database that has one uses the resource manager,
// with no second attempt through the shared one.
VTipsManager* V8ZDatabaseToProjectConverter::_Tips()
{
    if (!fTipsRead) {
        fTipsRead = true;
        if (fDatabase->GetFirstResourceContainer() != nullptr)
            fTips = AdoptRef<VTipsManager>(new VTipsManager_resource(fDatabase));
        else
            fTips = AdoptRef(VTipsManager::RetainManager(fDatabase));
    }
    return fTips.Get();
}

// Writes each filter under its name with its value. References built by _ConvertFilterFormat use
// the name without its leading bar as the key into this file, so the name must go in unchanged.
void V8ZDatabaseToProjectConverter::ConvertFilters()
{
    _ResetProgress("proj_convert_progress_filters", "Converting filters", -1);
    VRefPtr<VJSONObject> content(new VJSONObject, false);
    // Without a manager the step still writes an empty object, so the file exists for the project.
    if (VFilterManager* filters = _Filters()) {
        VFilterMap all;
        filters->RetainFilters(all);
        for (const auto& [id, filter] : all)
            if (filter)
                (void)content->SetPropertyAsString(filter->GetName(), filter->GetValue());
    }
    VRefPtr<VFile> file = AdoptRef(fProject->RetainFiltersFile(eCheckCreate));
    if (!_WriteJSON(file.Get(), VJSONValue(content.Get())))
        PushMessage(K::error, VString("Failed to write filters file '") + DesignFilePath(file.Get()) + VString("'"));
}

// Files the text of each tip under its name, the key that _ConvertTip uses for its references into
// tips.json.
void V8ZDatabaseToProjectConverter::ConvertTips()
{
    _ResetProgress("proj_convert_progress_tips", "Converting tips", -1);
    VRefPtr<VJSONObject> content(new VJSONObject, false);
    if (VTipsManager* tips = _Tips()) {
        std::vector<VString> names;
        std::vector<int32_t> numbers;
        tips->DoGetOldTipsList(names, numbers);
        // Names and numbers are parallel lists: entry i of one belongs to entry i of the other.
        // Stopping at the shorter one keeps both reads within range.
        for (size_t i = 0; i < names.size() && i < numbers.size(); ++i) {
            VString text;
            (void)tips->DoGetOldTipText(numbers[i], text, true);
            (void)content->SetPropertyAsString(names[i], text);
        }
    }
    VRefPtr<VFile> file = AdoptRef(fProject->RetainTipsFile(eCheckCreate));
    if (!_WriteJSON(file.Get(), VJSONValue(content.Get())))
        PushMessage(K::error, VString("Failed to write tips file '") + DesignFilePath(file.Get()) + VString("'"));
}

// Users and groups are reached through the application class, so a database of another class is
// left alone without a message.
void V8ZDatabaseToProjectConverter::ConvertSecurityManager()
{
    _ResetProgress("proj_convert_security_manager", "Converting users, groups and granters", -1);
    auto* application = dynamic_cast<V8ZDatabase_application*>(fDatabase);
    if (application == nullptr)
        return;
    if (!VSecurityManager::DO_ConvertToProject(application, fProject))
        PushMessage(K::error, VString("Failed to convert users and groups"));
}

// Turns a style sheet name into a CSS class name. ConvertStyleSheets uses it for the selector and
// _ConvertFont for the "class" property, so both must go through here to match. For example "3D
// title" becomes "\33 D_title": the leading digit is escaped by its code and the space becomes an
// underscore.
VString V8ZDatabaseToProjectConverter::EncodeStyleSheetName(const VString& inName)
{
    VString out;
    for (VIndex i = 0; i < inName.GetLength(); ++i) {
        const UniChar c = inName[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        // Digits and hyphens pass unchanged only after the first character, since a CSS identifier
        // cannot start with a digit.
        if (c > 127 || letter || (i > 0 && (digit || c == '-'))) {
            out.AppendUniChar(c);
        } else if (c == ' ') {
            out.AppendUniChar('_');
        } else if ((c >= 1 && c <= 31) || (i == 0 && digit)) {
            // Control characters, and a digit in first place, are written as a hexadecimal escape.
            // The space that ends it is part of the escape: without it a following letter such as
            // "D" would be read as another hex digit.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\%02x ", unsigned(c));
            out.AppendString(VString(hex));
        } else {
            // What remains is ASCII punctuation, which a backslash makes literal: "a.b" becomes
            // "a\.b", where a bare dot would start a second class.
            out.AppendUniChar('\\');
            out.AppendUniChar(c);
        }
    }
    return out;
}

// Returns the family as it stands when it is made of letters and spaces, and in double quotes
// otherwise. "Helvetica Neue" stays bare, while "Font 2" is quoted because of its digit.
VString V8ZDatabaseToProjectConverter::QuoteFontFamilyNameIfNecessary(const VString& inFamily)
{
    if (inFamily.IsEmpty())
        return VString();
    auto letter = [](UniChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // The first character may also be an underscore or lie beyond ASCII; from the second on,
    // anything but an ASCII letter or a space asks for quotes.
    bool plain = inFamily[0] > 127 || letter(inFamily[0]) || inFamily[0] == '_';
    for (VIndex i = 1; plain && i < inFamily.GetLength(); ++i)
        plain = letter(inFamily[i]) || inFamily[i] == ' ';
    if (plain)
        return inFamily;
    VString quoted("\"");
    quoted.AppendString(inFamily);
    quoted.AppendUniChar('"');
    return quoted;
}

// Caches the style sheets for ConvertStyleSheets and _ConvertFont, owned by fStyleSheets. The
// order is the reverse of _Filters: the database's manager comes first, and the stored resource is
// read when there is none.
VStyleSheetManager* V8ZDatabaseToProjectConverter::_StyleSheets()
{
    if (!fStyleSheetsRead) {
        fStyleSheetsRead = true;
        fStyleSheets = AdoptRef(VStyleSheetManager::RetainManager(fDatabase));
        if (!fStyleSheets && fDatabase->GetFirstResourceContainer() != nullptr) {
            VRefPtr<VStyleSheetManager_resource> stored = AdoptRef(new VStyleSheetManager_resource(fDatabase));
            if (stored->InitFromPseudoResource())
                fStyleSheets = VRefPtr<VStyleSheetManager>(stored.Get());
        }
    }
    return fStyleSheets.Get();
}

// Writes one CSS file for each of two platforms, because a sheet can have a different font, size
// and face on each.
void V8ZDatabaseToProjectConverter::ConvertStyleSheets()
{
    _ResetProgress("proj_convert_progress_stylesheets", "Converting style sheets", -1);
    VStyleSheetManager* sheets = _StyleSheets();
    if (sheets == nullptr)
        return;
    std::vector<VRefPtr<VStyleSheet>> ordered;
    sheets->GetOrderedStyleSheets(ordered);
    // Each platform is paired with the machine number under which the project files its style
    // sheet: 2 for Mac and 1 for XP.
    const struct {
        VStyleSheet::StyleSheetPlatform fPlatform;
        int32_t fMachine;
    } platforms[] = {{VStyleSheet::kPlatform_Mac, 2}, {VStyleSheet::kPlatform_XP, 1}};
    for (const auto& platform : platforms) {
        VString css;
        for (const VRefPtr<VStyleSheet>& sheet : ordered) {
            if (!sheet)
                continue;
            VString family;
            sheet->GetFontNameForPlatform(platform.fPlatform, &family);
            const uint8_t face = sheet->GetFaceForPlatform(platform.fPlatform);
            css += VString(".") + EncodeStyleSheetName(sheet->GetName()) + VString(" {\n");
            css += VString("\tfont-family: ") + QuoteFontFamilyNameIfNecessary(family) + VString(";\n");
            css += VString("\tfont-size: ") + toproject::NumberText(sheet->GetSizeForPlatform(platform.fPlatform)) +
                   VString("px;\n");
            // The face is a set of bits: 1 is bold, 2 italic and 4 underline. A face of 5
            // therefore gives bold and underlined text.
            if ((face & 1) != 0)
                css += VString("\tfont-weight: bold;\n");
            if ((face & 2) != 0)
                css += VString("\tfont-style: italic;\n");
            if ((face & 4) != 0)
                css += VString("\ttext-decoration: underline;\n");
            css += VString("}\n\n");
        }
        VRefPtr<VFile> file = AdoptRef(fProject->RetainStyleSheetsFile(platform.fMachine, eCheckCreate));
        if (!file)
            continue;
        StErrorDrop quiet;   // write failures of the style sheets are not reported
        VRefPtr<VFolder> parent = AdoptRef(file->RetainParentFolder());
        if (parent && !parent->Exists())
            (void)parent->CreateRecursive();
        (void)file->SetContentAsString(css, VTC_UTF_8, eCRM_NONE, true);
    }
}

// Saves menu bars and menus into two arrays of one file. Their pictures are rewritten in the JSON
// after SaveToJSON and before the value is pushed.
void V8ZDatabaseToProjectConverter::ConvertMenus()
{
    _ResetProgress("proj_convert_progress_menus", "Converting menus", -1);
    VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(fDatabase));
    VRefPtr<VJSONArray> bars(new VJSONArray, false);
    VRefPtr<VJSONArray> menus(new VJSONArray, false);
    if (list) {
        VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
        for (const VString& reference : list->GetMenuBarReferences()) {
            VRefPtr<VTreeMenu> bar = AdoptRef(manager->GetVTreeMenu(reference));
            if (!bar)
                continue;
            VJSONValue value;
            bar->SaveToJSON(value, true);
            if (VJSONObject* object = value.GetObject()) {
                _ConvertMenuPictures(*object, bar->GetName());
                (void)bars->Push(value);
            }
        }
        for (const VString& reference : list->GetMenuReferences()) {
            // The reference list read here can name bars too, and those were already saved by the
            // loop above.
            if (!list->HasMenu(reference))
                continue;   // a bar
            VRefPtr<VTreeMenu> menu = AdoptRef(manager->GetVTreeMenu(reference));
            if (!menu)
                continue;
            VJSONValue value;
            menu->SaveToJSON(value, false);
            if (VJSONObject* object = value.GetObject()) {
                _ConvertMenuPictures(*object, menu->GetName());
                (void)menus->Push(value);
            }
        }
    }
    VRefPtr<VJSONObject> content(new VJSONObject, false);
    (void)content->SetProperty(VString("bars"), VJSONValue(bars.Get()));
    (void)content->SetProperty(VString("menus"), VJSONValue(menus.Get()));
    VRefPtr<VFile> file = AdoptRef(fProject->RetainMenusFile(eCheckCreate));
    if (!file) {
        PushMessage(K::error, VString("Failed to locate target file for menus"));
        return;
    }
    if (!_WriteJSON(file.Get(), VJSONValue(content.Get())))
        PushMessage(K::error, VString("Failed to write menus file '") + DesignFilePath(file.Get()) + VString("'"));
}

// Works in place on the JSON of one menu or bar, handing each picture notation to
// SetProxyURLProperty.
void V8ZDatabaseToProjectConverter::_ConvertMenuPictures(VJSONObject& ioMenu, const VString& inMenu)
{
    // The picture of the menu and the icons of its items, kept in the
    // binary database's notation, become references of the project; one
    // that has none is left out and reported for its menu and item.
    auto convert = [&](VJSONObject& ioObject, const char* inKey, int32_t inItem) {
        VString url;
        // An object without the key is left untouched. Where the key exists it is removed first,
        // so a notation that cannot be converted does not stay behind in the project.
        if (!ioObject.GetPropertyAsString(VString(inKey), url))
            return;
        (void)ioObject.RemoveProperty(VString(inKey));
        VReport report = [&](const VString& inText, bool inIsError) {
            PushMenuMessage(inIsError ? K::error : K::warning, inMenu, inItem, inText);
        };
        (void)SetProxyURLProperty(&ioObject, VString(inKey), url, &report);
    };
    // Item number 0 stands for the menu itself in the messages; its items count from 1.
    convert(ioMenu, "picture", 0);
    if (const VJSONArray* items = ioMenu.GetProperty(VString("items")).GetArray())
        for (size_t i = 0; i < items->GetCount(); ++i)
            if (VJSONObject* item = items->GetAt(i).GetObject())
                convert(*item, "icon", int32_t(i + 1));
}

// Copies the picture's bytes unchanged and finds the extension that goes with them. It returns
// false, with both outputs emptied, for an empty picture.
bool V8ZDatabaseToProjectConverter::GetPictureDataForExport(const VPicture& inPicture, bool inForPrinting,
                                                            std::vector<uint8_t>& outData, VString& outExtension)
{
    // One encoded form serves display and printing here.
    (void)inForPrinting;
    outExtension.Clear();
    outData.clear();
    if (inPicture.IsPictEmpty())
        return false;
    outData.assign(inPicture.GetDataPtr(), inPicture.GetDataPtr() + inPicture.GetDataSize());
    // The bytes decide the kind; the picture's own kind text is asked only when they are not
    // recognized.
    VString kind = GetPictureKindOfData(outData.data(), outData.size());
    if (kind.IsEmpty())
        kind = inPicture.GetKindText();
    outExtension = GetPictureExtensionOfKind(kind);
    return true;
}

// Exports the picture library into the "library" folder of the project's images and fills
// fPictureIndex, which maps a picture's ID to its project path. Forms and menus look their
// pictures up there, so they must be converted after this step to get those paths.
void V8ZDatabaseToProjectConverter::ConvertPictures()
{
    // Set before anything can return early. From here on _ConvertPicture uses the index alone and
    // leaves out a picture that is not in it, even when the library is missing.
    fHasPictureIndex = true;
    VRefPtr<VPictureLibrary> library;
    if (VRefPtr<V8ZPictureManager> manager = AdoptRef(V8ZPictureManager::RetainManager(fDatabase)))
        library = VRefPtr<VPictureLibrary>(manager->GetPictureLibrary());
    if (!library && fDatabase->GetFirstResourceContainer() != nullptr)
        library = AdoptRef(new VPictureLibrary(fDatabase));
    if (!library)
        return;
    const std::vector<VRefPtr<VPictureLibraryEntry>> entries = library->GetEntryList();
    if (entries.empty())
        return;
    _ResetProgress("proj_convert_progress_pictures", "Converting picture library", int64_t(entries.size()));
    VRefPtr<VFolder> images = AdoptRef(fProject->RetainImagesFolder(eCheckCreate));
    if (!images)
        return;
    VRefPtr<VFolder> folder(new VFolder(*images, VString("library")), false);
    if (!folder->Exists())
        (void)folder->CreateRecursive();
    // The export needs an emptied folder: the name check below takes any file it finds for a
    // picture already exported.
    if (!DeleteFolderContents(folder.Get()))
        return;
    VRefPtr<VFolder> resources = AdoptRef(fProject->RetainResourcesFolder(eCheckNone));
    for (const VRefPtr<VPictureLibraryEntry>& entry : entries) {
        if (_Stopped())
            break;
        VPicture picture;
        std::vector<uint8_t> data;
        VString extension;
        // An entry that is null, cannot be read or holds no data is passed over, but it still
        // counts in the progress below.
        if (entry && library->GetPicture(entry->GetID(), picture) &&
            GetPictureDataForExport(picture, false, data, extension) && !data.empty()) {
            VString name = entry->GetName();
            if (name.IsEmpty())
                name = VString("picture ") + toproject::NumberText(entry->GetID());
            if (!extension.IsEmpty() && !name.EndsWith(extension, false)) {
                // A dot at the end of the name is dropped before the extension is added, so
                // "logo." with ".png" gives "logo.png" and not "logo..png".
                if (!name.IsEmpty() && name[name.GetLength() - 1] == '.')
                    name.Truncate(name.GetLength() - 1);
                name += extension;
            }
            VString fileName = EncodeFileName(name);
            VRefPtr<VFile> file(new VFile(*folder, fileName), false);
            // Two pictures may share a name. The later one gets its ID before the extension: if
            // "logo.png" is taken, picture 12 becomes "logo (12).png".
            if (file->Exists()) {
                VString stem = EncodeFileName(
                    extension.IsEmpty() ? name : VString(name.GetCPointer(), name.GetLength() - extension.GetLength()));
                fileName = stem + VString(" (") + toproject::NumberText(entry->GetID()) + VString(")") + extension;
                file = VRefPtr<VFile>(new VFile(*folder, fileName), false);
            }
            VString path;
            file->GetPath().GetPosixPath(path);
            PushMessage(K::info, VString("Exporting picture id:") + toproject::NumberText(entry->GetID()) +
                                     VString(", name:") + entry->GetName() + VString(", types:") +
                                     picture.GetKindText() + VString(" to ") + path);
            StErrorDrop quiet;
            VString relative;
            // The index gets an entry only after the file was written, so no form is pointed at a
            // picture whose export failed.
            if (file->SetContent(data.data(), VSize(data.size())) != VE_OK) {
                PushMessage(K::error, VString("Failed to write picture file '") + path + VString("'"));
            } else if (resources && file->GetPath().GetRelativePosixPath(resources->GetPath(), relative)) {
                // Forms name the file by the project's resources root.
                fPictureIndex[entry->GetID()] = VString("/RESOURCES/") + relative;
            }
        }
        if (fProgress)
            (void)fProgress->Increment();
    }
}

void V8ZDatabaseToProjectConverter::ConvertFoldersDefinition()
{
    // The Explorer's groups of the binary database, with their members by
    // name and the trash's groups and tables, become the project's groups
    // file.
    GroupMgr source(fDatabase);
    VRefPtr<VJSONObject> groups = AdoptRef(source.RetainJSONDefinition());
    VRefPtr<VFile> file = AdoptRef(fProject->RetainFoldersDefinitionFile(eCheckCreate));
    if (!file) {
        PushMessage(K::error, VString("Failed to locate target file for folders definition"));
        return;
    }
    // The target file is looked up first, so a missing target is reported even when there are no
    // groups to write.
    if (!groups)
        return;
    VString text;
    VJSONWriter writer(kJSONWriter_Pretty);
    if (writer.StringifyValue(VJSONValue(groups.Get()), text) != VE_OK ||
        file->SetContentAsString(text, VTC_UTF_8, eCRM_NONE, true) != VE_OK)
        PushMessage(K::error,
                    VString("Failed to write folders definition file '") + DesignFilePath(file.Get()) + VString("'"));
}

void V8ZDatabaseToProjectConverter::ConvertDataPath()
{
    // The data file last used with the structure, as the structure keeps
    // it, becomes the project's in its user preferences.
    CDB8ZBase* base = fDatabase->GetDB8ZBase();
    VRefPtr<VValueBag> extra = base != nullptr ? AdoptRef(base->RetainExtraProperties()) : VRefPtr<VValueBag>();
    VString dataPath;
    // The tests run from left to right: without extra properties, or with no path or an empty one,
    // the user preferences are not touched.
    if (!extra || !extra->GetString(StPackedDictionaryKey("data_file_path"), dataPath) || dataPath.IsEmpty())
        return;
    VRefPtr<VFile> file = AdoptRef(fProject->RetainUserPreferencesFile(eCheckNone));
    if (!file)
        return;
    // Existing preferences are loaded before the path is set, so that saving keeps the other
    // settings they hold.
    VRefPtr<VPreferences> preferences(new VPreferences, false);
    {
        StErrorDrop quiet;   // a missing file starts empty
        (void)preferences->LoadFromFile(file->GetPath());
    }
    SetStructPathToData(preferences.Get(), dataPath);
    // The file was asked for without creating anything, so its folder may still have to be made
    // before saving.
    VRefPtr<VFolder> parent = AdoptRef(file->RetainParentFolder());
    if (parent && !parent->Exists())
        (void)parent->CreateRecursive();
    if (preferences->SaveToFile(file->GetPath()) != VE_OK)
        PushMessage(K::error,
                    VString("Failed to write user preferences file '") + DesignFilePath(file.Get()) + VString("'"));
}

}   // namespace ovak
