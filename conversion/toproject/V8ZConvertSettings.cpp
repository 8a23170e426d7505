// The settings steps of the conversion: the structure settings as the
// project's settings file, the structure's catalog with its code stamps
// cleared and the tables' default forms, the Resources folder and the
// build-application settings.
#include <filesystem>
#include <string>
#include <system_error>

#include "project/V8ZProject.h"
#include "compiler/VBuildAppSettings.h"
#include "conversion/toproject/detail/ConvertSupport.h"
#include "conversion/toproject/V8ZDatabaseToProjectConverter.h"
#include "database/DB8ZBagKeys.h"
#include "database/V8ZDatabase.h"
#include "database/VDBStructureExport.h"
#include "database/dbdefinition.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/core/VErrorContextInstaller.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/engine/DB8Z.h"
#include "toolbox/tasks/VPreferences.h"

namespace ovak {

using toproject::operator+;
namespace K = V8ZProjectConvertKeys;

namespace {

// Besides filling messages, the result is handed to std::filesystem::copy in ConvertResources, so
// it has to stay a complete, usable path and not a form shortened for display.
VString ConvertedPath(const VFilePath& inPath)
{
    VString path;
    inPath.GetPosixPath(path);
    return path;
}

// Writes UTF-8 text into a file, its folder made when missing.
bool WriteConvertedText(VFile& inFile, const std::string& inUTF8)
{
    // The folder is made before the write because the target of a fresh project may lie in a
    // folder that does not exist yet. If it cannot be made, nothing is written and the caller
    // reports the failure.
    VRefPtr<VFolder> parent = AdoptRef(inFile.RetainParentFolder());
    if (parent && !parent->Exists() && parent->CreateRecursive() != VE_OK)
        return false;
    VString text;
    text.FromUTF8(inUTF8.data(), VSize(inUTF8.size()));
    return inFile.SetContentAsString(text, VTC_UTF_8, eCRM_NONE, true) == VE_OK;
}

// The compatibility settings a converted project drops, in the order they
// are examined; a warning when the stored value is the one given (-1:
// never).
struct ConvertCompatibilitySetting {
    // A path of element names parted by slashes. ConvertSettingsGroup walks it below the prefix
    // element, which the path itself leaves out.
    const char* fGroup;
    const char* fKey;
    // With 0 the warning belongs to a stored false, with 1 to a stored true. For "unicode_mode"
    // (0), a stored false is removed with a warning and a stored true is removed silently.
    int fWarnWhen;
    const char* fWarning;
};

// Group and key together identify a setting: "remove_slash" stands once under the standalone
// server and once under remote, each with its own text. The order of the rows is the order of the
// warnings in the result. A row with -1 can leave its text empty because that text is never
// pushed.
const ConvertCompatibilitySetting kConvertCompatibilitySettings[] = {
    {"database/misc", "unicode_mode", 0, "Compatibility setting 'Unicode mode' switched on."},
    {"database/misc", "store_unicode_tokens", 0, "Compatibility setting 'Save methods as Unicode' switched on."},
    {"interface/misc", "fields_enterable_in_dialogs", 0,
     "Compatibility setting 'Fields are enterable in dialog boxes' switched on."},
    {"interface/misc", "radio_buttons_grouped_by_name", 1,
     "Compatibility setting 'Radio buttons grouped by name' switched off."},
    {"interface/misc", "prevent_drop_not_coming_from_8z", 1,
     "Compatibility setting 'Prevent drop of data not coming from 8Z' switched off."},
    {"database/misc", "reload_form_during_print_selection", 1,
     "Compatibility setting 'Reload form for each record during PRINT SELECTION' switched off."},
    {"database/misc", "period_and_commas_in_numerics", 0,
     "Compatibility setting 'Use period and comma as placeholders in numeric formats' switched on."},
    {"deployment/options", "generate_applications_for_read_only_deployment", 0,
     "Compatibility setting 'Use new architecture for application deployments' switched on."},
    {"database/misc", "accept_dot_syntax", 0,
     "Compatibility setting 'Use object notation to access object properties' switched on."},
    {"database/misc", "allow_json_dates", 0,
     "Compatibility setting 'Use date type instead of ISO date format in objects' switched on."},
    {"database/misc", "allow_nested_transactions", 0, "Compatibility setting 'Allow Nested Transactions' switched on."},
    {"web/standalone_server/misc", "use_new_context_ref_mode", 1,
     "Compatibility setting 'Do not use new context referencing mode' switched off."},
    {"web/standalone_server/misc", "use_contextual_mode", -1, ""},
    {"web/standalone_server/misc", "automatic_variables_management", 1,
     "Compatibility setting 'Web automatic variable assignment' switched off."},
    {"web/standalone_server/misc", "remove_slash", 1,
     "Compatibility setting 'Web remove / on unknown URLs' switched off."},
    {"web/remote/misc", "use_new_context_ref_mode", 1,
     "Compatibility setting for Remote 'Do not use new context referencing mode' switched off."},
    {"web/remote/misc", "use_contextual_mode", -1, ""},
    {"web/remote/misc", "automatic_variables_management", 1,
     "Compatibility setting for Remote 'Web automatic variable assignment' switched off."},
    {"web/remote/misc", "remove_slash", 1,
     "Compatibility setting for Remote 'Web remove / on unknown URLs' switched off."},
    {"server/misc", "query_by_formula_on_server", 0,
     "Compatibility setting 'Execute QUERY BY FORMULA On Server' switched on."},
    {"server/misc", "order_by_formula_on_server", 0,
     "Compatibility setting 'Execute ORDER BY FORMULA On Server' switched on."},
    {"server/misc", "query_by_formula_uses_joins", 0,
     "Compatibility setting 'QUERY BY FORMULA Uses SQL Joins' switched on."},
};

// The element of a settings group ("database/misc") under the settings'
// own prefix element, or null.
VValueBag* ConvertSettingsGroup(VValueBag& inSettings, const char* inGroup)
{
    // Each turn goes down one level. For "web/standalone_server/misc" the slashes are at 3 and 21,
    // so the parts start at 0, 4 and 22, and the last part, with no slash after it, ends the loop.
    // A level that yields null also ends it, so callers must test the result.
    VValueBag* bag = inSettings.GetUniqueElement(VValueBag::StKey("kestrune"));
    const std::string path(inGroup);
    size_t from = 0;
    while (bag != nullptr) {
        const size_t slash = path.find('/', from);
        const std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        bag = bag->GetUniqueElement(VValueBag::StKey(part.c_str()));
        if (slash == std::string::npos)
            break;
        from = slash + 1;
    }
    return bag;
}

}   // namespace

// Works in two passes: the structure settings are first written out whole, then that file is
// loaded into separate preferences, stripped of the old compatibility settings and saved again.
// The edits are therefore made on the project's file and not on the open database's settings. If
// the second pass ends early, the file of the first pass remains.
void V8ZDatabaseToProjectConverter::ConvertSettings()
{
    // A database of another kind, or one without structure settings, has nothing to convert here;
    // the step ends without a message and does not count as a failure.
    auto* application = dynamic_cast<V8ZDatabase_application*>(fDatabase);
    if (application == nullptr || !application->GetSettings().fStructure)
        return;
    std::string xml;
    {
        VPreferences& settings = *application->GetSettings().fStructure;
        // The lock covers only the dump to memory. The slower file work below runs on the string,
        // after the settings have been released.
        settings.Lock();
        settings.SaveToXML(xml);
        settings.Unlock();
    }
    if (xml.empty())
        return;
    VRefPtr<VFile> file = AdoptRef(fProject->RetainSettingsFile(eCheckCreate));
    if (!file) {
        PushMessage(K::error, VString("Failed to locate target file for settings"));
        return;
    }
    if (!WriteConvertedText(*file, xml)) {
        PushMessage(K::error,
                    VString("Failed to write settings file '") + ConvertedPath(file->GetPath()) + VString("'"));
        return;
    }
    // The compatibility settings of older databases go: a project has the
    // current behaviour. Those whose stored value differed say so.
    VRefPtr<VPreferences> written(new VPreferences, false);
    if (written->LoadFromFile(file->GetPath()) != VE_OK)
        return;
    // The removals below touch this bag only. They reach the file through SetBag and SaveToFile at
    // the end, so leaving before that point discards them.
    VRefPtr<VValueBag> bag = AdoptRef(written->RetainBagCopy());
    if (!bag)
        return;
    bool changed = false;
    for (const ConvertCompatibilitySetting& setting : kConvertCompatibilitySettings) {
        VValueBag* group = ConvertSettingsGroup(*bag, setting.fGroup);
        bool value = false;
        // A setting that is not stored needs neither a removal nor a warning, and it does not mark
        // the settings as changed.
        if (group == nullptr || !group->AttributeExists(VValueBag::StKey(setting.fKey)))
            continue;
        // The value has to be read before the attribute goes, because the warning depends on it. A
        // value that cannot be read as a boolean leaves known false: the attribute is still
        // removed, but without a warning.
        const bool known = group->GetBool(VValueBag::StKey(setting.fKey), value);
        group->RemoveAttribute(VValueBag::StKey(setting.fKey));
        changed = true;
        // The inner comparison turns 0 or 1 into the boolean to look for. With 0 it is false, so a
        // stored false matches; with 1 it is true, so a stored true matches. The first test keeps
        // -1 out, which would otherwise be treated like 0.
        if (setting.fWarnWhen >= 0 && known && value == (setting.fWarnWhen == 1))
            PushMessage(K::warning, VString(setting.fWarning));
    }
    // These three keys are removed whatever their value, and together they give a single warning,
    // even when all of them are present.
    if (VValueBag* cpu = ConvertSettingsGroup(*bag, "database/cpu_priority")) {
        bool any = false;
        for (const char* key : {"for_mono", "for_server", "for_remote"}) {
            if (cpu->AttributeExists(VValueBag::StKey(key))) {
                any = true;
                cpu->RemoveAttribute(VValueBag::StKey(key));
            }
        }
        if (any) {
            changed = true;
            PushMessage(K::warning, VString("Compatibility setting 'CPU priority' restored to factory settings."));
        }
    }
    // With nothing removed, the file written by the first pass is already final and is not written
    // a second time.
    if (!changed)
        return;
    written->SetBag(*bag);
    if (written->SaveToFile(file->GetPath()) != VE_OK)
        PushMessage(K::error,
                    VString("Failed to write settings file '") + ConvertedPath(file->GetPath()) + VString("'"));
}

// The catalog is built completely in memory and written in one go, so the target file is not
// touched until the whole text is ready.
void V8ZDatabaseToProjectConverter::ConvertDatabaseCatalog()
{
    CDB8ZBase* base = fDatabase->GetDB8ZBase();
    if (base == nullptr)
        return;
    std::string text;
    VRefPtr<VValueBag> definition(base->RetainStructureDefinition(), false);
    if (definition) {
        definition->SortElements(DB8ZBagKeys::base, DB8ZBagKeys::ordering);
        // The count is checked first because the element is then used without a null test. A
        // definition with no such element, or with several, keeps its stamps.
        if (definition->GetElementsCount(DB8ZBagKeys::base_extra) == 1) {
            VValueBag* extra = definition->GetUniqueElement(DB8ZBagKeys::base_extra);
            extra->RemoveAttribute(DB8ZBagKeys::source_code_stamp);
            extra->RemoveAttribute(DB8ZBagKeys::intel_code_stamp);
            extra->RemoveAttribute(DB8ZBagKeys::intel64_code_stamp);
        }
        if (VBagArray* tables = definition->GetElements(DB8ZBagKeys::table)) {
            // Bag arrays count from 1, so the loop runs up to and including GetCount.
            for (VIndex i = 1; i <= tables->GetCount(); ++i) {
                VValueBag* table = tables->GetNth(i);
                VString name;
                // Only a table with a name and exactly one extra element can be completed. The
                // others stay in the catalog as they are.
                if (table == nullptr || table->GetElementsCount(DB8ZBagKeys::table_extra) != 1 ||
                    !table->GetString(DB8ZBagKeys::name, name))
                    continue;
                // The table is found again through its name, since the default form names come
                // from the database's table and not from the definition. A name that leads to no
                // table leaves the entry unchanged.
                VDB8ZTableProxy* proxy = fDatabase->GetCritHandle(fDatabase->FindTableNoByName(name));
                if (proxy == nullptr)
                    continue;
                VValueBag* extra = table->GetUniqueElement(DB8ZBagKeys::table_extra);
                (void)extra->SetString(DB8ZBagKeys::input_form, GetTableDefaultFormName(proxy, true));
                (void)extra->SetString(DB8ZBagKeys::output_form, GetTableDefaultFormName(proxy, false));
            }
        }
        // The declaration and the DOCTYPE are put in front of the dumped body by hand. The DOCTYPE
        // names "base" as the root element, so the name given to DumpXML below has to stay the
        // same or the document no longer matches its own declaration.
        text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE base SYSTEM \"";
        text += kDBStructureDTDIdentifier;
        text += "\" >\n";
        std::string body;
        definition->DumpXML(body, VString("base"), false);
        text += body;
    }
    VRefPtr<VFile> file = AdoptRef(fProject->RetainCatalogFile(eCheckCreate));
    if (!file) {
        PushMessage(K::error, VString("Failed to locate target file for catalog"));
        return;
    }
    if (!WriteConvertedText(*file, text))
        PushMessage(K::error,
                    VString("Failed to write catalog file '") + ConvertedPath(file->GetPath()) + VString("'"));
}

void V8ZDatabaseToProjectConverter::ConvertResources()
{
    _ResetProgress("proj_convert_progress_ressources", "Copying Resources folder", -1);
    VRefPtr<VFolder> source = AdoptRef(fDatabase->RetainResourcesFolder());
    VRefPtr<VFolder> target = AdoptRef(fProject->RetainResourcesFolder(eCheckCreate));
    // The target is emptied before the source is looked at, so files of an earlier conversion go
    // even when the database has no Resources folder. DeleteFolderContents returns false for a
    // null target, which keeps the code below from using one. When the deletion itself fails it
    // reports that and returns true, and the copy goes on over what is left.
    if (!DeleteFolderContents(target.Get()) || !source || !source->Exists())
        return;
    // Links are copied as links: a link never brings in what lies outside
    // the folder.
    std::error_code ec;
    // The overload with an error code reports a file system failure through ec instead of
    // throwing, so it becomes one message for the whole copy. Files copied before the failure stay
    // in the target.
    std::filesystem::copy(ConvertedPath(source->GetPath()).ToStdString(),
                          ConvertedPath(target->GetPath()).ToStdString(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks |
                              std::filesystem::copy_options::overwrite_existing,
                          ec);
    if (ec)
        PushMessage(K::error,
                    VString("Failed to copy resources to '") + ConvertedPath(target->GetPath()) + VString("'"));
}

void V8ZDatabaseToProjectConverter::ConvertBuildSettings()
{
    _ResetProgress("proj_convert_progress_buildSettings", "Copying build settings", -1);
    VFilePath sourcePath;
    GetBuildAppSettingsPath(fDatabase, sourcePath);
    // Having no build settings is a normal case: an empty path or a missing file ends the step
    // without a message.
    if (sourcePath.IsEmpty())
        return;
    VFile source(sourcePath);
    if (!source.Exists())
        return;
    VRefPtr<VFile> target = AdoptRef(fProject->RetainBuildSettingsFile(eCheckCreate));
    if (!target)
        return;
    // Source and target can be the same file. Without this test the Delete below would remove the
    // settings before they could be copied.
    if (ConvertedPath(source.GetPath()).EqualToString(ConvertedPath(target->GetPath()), false))
        return;
    StErrorDrop quiet;
    if (target->Exists())
        (void)target->Delete();
    if (source.CopyTo(target->GetPath()) != VE_OK)
        PushMessage(K::error,
                    VString("Failed to copy build settings to '") + ConvertedPath(target->GetPath()) + VString("'"));
}

}   // namespace ovak
