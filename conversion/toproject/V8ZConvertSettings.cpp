// The settings steps of the conversion: the structure settings as the
// project's settings file, the structure's catalog with its code stamps
// cleared and the tables' default forms, the Resources folder and the
// build-application settings.
#include <filesystem>
#include <string>
#include <system_error>

#include "app/project/V8ZProject.h"
#include "compiler/VBuildAppSettings.h"
#include "conversion/toproject/ConvertSupport.h"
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

VString ConvertedPath(const VFilePath& inPath)
{
    VString path;
    inPath.GetPosixPath(path);
    return path;
}

// Writes UTF-8 text into a file, its folder made when missing.
bool WriteConvertedText(VFile& inFile, const std::string& inUTF8)
{
    VRefPtr<VFolder> parent = AdoptRef(inFile.RetainParentFolder());
    if (parent && !parent->Exists() && parent->CreateRecursive() != VE_OK)
        return false;
    VString text;
    text.FromUTF8(inUTF8.data(), VSize(inUTF8.size()));
    return inFile.SetContentAsString(text, VTC_UTF_8, eCRM_NONE, true) == VE_OK;
}

}   // namespace

void V8ZDatabaseToProjectConverter::ConvertSettings()
{
    auto* application = dynamic_cast<V8ZDatabase_application*>(fDatabase);
    if (application == nullptr || !application->GetSettings().fStructure)
        return;
    std::string xml;
    {
        VPreferences& settings = *application->GetSettings().fStructure;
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
    if (!WriteConvertedText(*file, xml))
        PushMessage(K::error,
                    VString("Failed to write settings file '") + ConvertedPath(file->GetPath()) + VString("'"));
}

void V8ZDatabaseToProjectConverter::ConvertDatabaseCatalog()
{
    CDB8ZBase* base = fDatabase->GetDB8ZBase();
    if (base == nullptr)
        return;
    std::string text;
    VRefPtr<VValueBag> definition(base->RetainStructureDefinition(), false);
    if (definition) {
        definition->SortElements(DB8ZBagKeys::base, DB8ZBagKeys::ordering);
        if (definition->GetElementsCount(DB8ZBagKeys::base_extra) == 1) {
            VValueBag* extra = definition->GetUniqueElement(DB8ZBagKeys::base_extra);
            extra->RemoveAttribute(DB8ZBagKeys::source_code_stamp);
            extra->RemoveAttribute(DB8ZBagKeys::intel_code_stamp);
            extra->RemoveAttribute(DB8ZBagKeys::intel64_code_stamp);
        }
        if (VBagArray* tables = definition->GetElements(DB8ZBagKeys::table)) {
            for (VIndex i = 1; i <= tables->GetCount(); ++i) {
                VValueBag* table = tables->GetNth(i);
                VString name;
                if (table == nullptr || table->GetElementsCount(DB8ZBagKeys::table_extra) != 1 ||
                    !table->GetString(DB8ZBagKeys::name, name))
                    continue;
                VDB8ZTableProxy* proxy = fDatabase->GetCritHandle(fDatabase->FindTableNoByName(name));
                if (proxy == nullptr)
                    continue;
                VValueBag* extra = table->GetUniqueElement(DB8ZBagKeys::table_extra);
                (void)extra->SetString(DB8ZBagKeys::input_form, GetTableDefaultFormName(proxy, true));
                (void)extra->SetString(DB8ZBagKeys::output_form, GetTableDefaultFormName(proxy, false));
            }
        }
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
    if (!DeleteFolderContents(target.Get()) || !source || !source->Exists())
        return;
    // Links are copied as links: a link never brings in what lies outside
    // the folder.
    std::error_code ec;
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
    if (sourcePath.IsEmpty())
        return;
    VFile source(sourcePath);
    if (!source.Exists())
        return;
    VRefPtr<VFile> target = AdoptRef(fProject->RetainBuildSettingsFile(eCheckCreate));
    if (!target)
        return;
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
