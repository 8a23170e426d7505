// The design steps of the conversion: choice lists, entry filters, help
// tips and the users and groups of the binary database's stores become the
// project's design files.
#include <string>
#include <vector>

#include "app/project/V8ZProject.h"
#include "conversion/toproject/ConvertSupport.h"
#include "conversion/toproject/V8ZDatabaseToProjectConverter.h"
#include "database/V8ZDatabase.h"
#include "design/toolbox/VDesignLists.h"
#include "design/toolbox/VTipsManager.h"
#include "design/toolbox/filters/VFilterManager.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/core/VErrorContextInstaller.h"
#include "security/VSecurityManager.h"
#include "values/VTree.h"

namespace ovak {

using toproject::operator+;
namespace K = V8ZProjectConvertKeys;

namespace {

// The file a design step writes; its error is the step's own.
VString DesignFilePath(const VFile* inFile)
{
    VString path;
    if (inFile != nullptr)
        inFile->GetPath().GetPosixPath(path);
    return path;
}

}   // namespace

// Steps not carried over yet: the data path, the Explorer's folders, the
// style sheets, the picture library and the menu bars say so in the
// result, as information.
#define OVAK_STEP_NOT_CONVERTED(step, what)                                                                            \
    void V8ZDatabaseToProjectConverter::step()                                                                         \
    {                                                                                                                  \
        PushMessage(K::info, VString(what " are not converted by this version."));                                     \
    }
OVAK_STEP_NOT_CONVERTED(ConvertDataPath, "Data file paths")
OVAK_STEP_NOT_CONVERTED(ConvertFoldersDefinition, "Explorer folders")
OVAK_STEP_NOT_CONVERTED(ConvertStyleSheets, "Style sheets")
OVAK_STEP_NOT_CONVERTED(ConvertPictures, "Picture libraries")
OVAK_STEP_NOT_CONVERTED(ConvertMenus, "Menu bars")
#undef OVAK_STEP_NOT_CONVERTED

void V8ZDatabaseToProjectConverter::ConvertLists()
{
    _ResetProgress("proj_convert_progress_lists", "Converting lists", -1);
    VRefPtr<VEnumManager> lists;
    if (fDatabase->GetFirstResourceContainer() != nullptr)
        lists = AdoptRef<VEnumManager>(VEnumManager_resource::Create(fDatabase));
    if (!lists)
        lists = AdoptRef(VEnumManager::RetainManager(fDatabase));
    if (!lists)
        return;
    VRefPtr<VJSONObject> content(new VJSONObject, false);
    for (const auto& [number, name] : lists->GetLists()) {
        VRefPtr<VTree> list = AdoptRef(lists->CreateVTreeFromEnum(number));
        if (!list) {
            PushMessage(K::warning, VString("The choice list '") + name + VString("' could not be read"));
            continue;
        }
        VJSONValue value;
        list->SaveToJSON(value);
        (void)content->SetProperty(name, value);
    }
    VRefPtr<VFile> file = AdoptRef(fProject->RetainListsFile(eCheckCreate));
    if (!_WriteJSON(file.Get(), VJSONValue(content.Get())))
        PushMessage(K::error, VString("Failed to write lists file '") + DesignFilePath(file.Get()) + VString("'"));
}

VFilterManager* V8ZDatabaseToProjectConverter::_Filters()
{
    if (!fFiltersRead) {
        fFiltersRead = true;
        if (fDatabase->GetFirstResourceContainer() != nullptr) {
            VRefPtr<VFilterManager_resource> stored = AdoptRef(new VFilterManager_resource(fDatabase));
            if (stored->InitFromPseudoResource())
                fFilters = VRefPtr<VFilterManager>(stored.Get());
        }
        if (!fFilters)
            fFilters = VFilterManager::GetFilterManager(fDatabase);
    }
    return fFilters.Get();
}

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

void V8ZDatabaseToProjectConverter::ConvertFilters()
{
    _ResetProgress("proj_convert_progress_filters", "Converting filters", -1);
    VRefPtr<VJSONObject> content(new VJSONObject, false);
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

void V8ZDatabaseToProjectConverter::ConvertTips()
{
    _ResetProgress("proj_convert_progress_tips", "Converting tips", -1);
    VRefPtr<VJSONObject> content(new VJSONObject, false);
    if (VTipsManager* tips = _Tips()) {
        std::vector<VString> names;
        std::vector<int32_t> numbers;
        tips->DoGetOldTipsList(names, numbers);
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

void V8ZDatabaseToProjectConverter::ConvertSecurityManager()
{
    _ResetProgress("proj_convert_security_manager", "Converting users, groups and granters", -1);
    auto* application = dynamic_cast<V8ZDatabase_application*>(fDatabase);
    if (application == nullptr)
        return;
    if (!VSecurityManager::DO_ConvertToProject(application, fProject))
        PushMessage(K::error, VString("Failed to convert users and groups"));
}

}   // namespace ovak
