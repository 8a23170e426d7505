#include "conversion/legacy/VDBMoverPrefs.h"

#include <cstring>

#include "prefs/V8ZSettingsGeneralKeys.h"
#include "database/V8ZDatabase.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"
#include "resources/VHandleStreams.h"
#include "toolbox/tasks/VPreferences.h"

namespace ovak {

VDBMoverPrefs* VDBMoverPrefs::fPrefsInstance = nullptr;

VDBMoverPrefs::VDBMoverPrefs(V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}

VDBMoverPrefs::~VDBMoverPrefs() = default;

void VDBMoverPrefs::Init(V8ZDatabase* inDatabase)
{
    if (fPrefsInstance != nullptr)
        return;
    fPrefsInstance = new VDBMoverPrefs(inDatabase);
    fPrefsInstance->_LoadFromSettings(inDatabase != nullptr ? inDatabase->GetDatabaseSettings() : nullptr);
}

void VDBMoverPrefs::DeInit()
{
    // The instance holds its database: releasing it may close that
    // database, whose closing ends the transfer module and so comes back
    // here. The instance is forgotten before it goes.
    VDBMoverPrefs* instance = fPrefsInstance;
    fPrefsInstance = nullptr;
    delete instance;
}

void VDBMoverPrefs::SettingsChanged(const VPreferences* inSettings)
{
    if (fPrefsInstance != nullptr)
        fPrefsInstance->_LoadFromSettings(inSettings);
}

void VDBMoverPrefs::_LoadFromSettings(const VPreferences* inSettings)
{
    if (inSettings == nullptr)
        return;
    fListsAction = inSettings->GetValue(SettingsMover::lists);
    fStyleSheetsAction = inSettings->GetValue(SettingsMover::style_sheets);
    fFiltersAction = inSettings->GetValue(SettingsMover::filters);
    fPicturesAction = inSettings->GetValue(SettingsMover::pictures);
    fTipsAction = inSettings->GetValue(SettingsMover::tips);
    fMenuBarsAction = inSettings->GetValue(SettingsMover::menu_bars);
    fTablesAction = inSettings->GetValue(SettingsMover::tables);
    fFormsAction = inSettings->GetValue(SettingsMover::forms);
    // 2, written by the conversion, shows the dialog only when needed, as 0.
    fAlwaysShowDialog = inSettings->GetValue(SettingsMover::always_display_dialog) == 1;
    fLogActions = inSettings->GetValue(SettingsMover::log);
}

void VDBMoverPrefs::ConvertSettings(CPseudoResContainer* inContainer, uint8_t inStructureVersion, uint8_t,
                                    VPreferences* ioSettings)
{
    if (inContainer == nullptr || ioSettings == nullptr || inStructureVersion < 16 || inStructureVersion > 18)
        return;
    VBlobWithPtr blob;
    if (inContainer->GetResBlob(FourCC("MovR"), 0, false, blob, nullptr) != 0 || blob.GetSize() == 0 ||
        blob.GetSize() > VSize(0x7FFFFFFF))
        return;
    char** handle = nouvhandle(int32_t(blob.GetSize()));
    if (handle == nullptr)
        return;
    std::memcpy(*handle, blob.GetDataPtr(), blob.GetSize());
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
    const VError read = StreamFromHandle(*bag, handle);
    effhandle(handle);
    if (read != VE_OK)
        return;
    const auto action = [&](const char* inKey) {
        int32_t value = 0;
        (void)bag->GetLong(StPackedDictionaryKey(inKey), value);
        return ActionType(value);
    };
    const auto flag = [&](const char* inKey) {
        bool value = false;
        (void)bag->GetBool(StPackedDictionaryKey(inKey), value);
        return value;
    };
    ioSettings->SetValue(SettingsMover::lists, action("list_default_action"), true);
    ioSettings->SetValue(SettingsMover::style_sheets, action("stylesheet_default_action"), true);
    ioSettings->SetValue(SettingsMover::filters, action("filter_default_action"), true);
    ioSettings->SetValue(SettingsMover::pictures, action("picture_default_action"), true);
    ioSettings->SetValue(SettingsMover::tips, action("tip_default_action"), true);
    ioSettings->SetValue(SettingsMover::menu_bars, action("menu_default_action"), true);
    ioSettings->SetValue(SettingsMover::tables, action("table_default_action"), true);
    ioSettings->SetValue(SettingsMover::forms, action("form_default_action"), true);
    ioSettings->SetValue(SettingsMover::always_display_dialog, flag("always_show_dialog") ? 1 : 2, true);
    ioSettings->SetValue(SettingsMover::log, flag("log_actions"), true);
}

}   // namespace ovak
