// What a paste of design objects does by default with each kind of object
// that the target database already has, whether the transfer dialog shows
// for every paste and whether pastes are logged: read from the database's
// settings ("general/mover"), reloaded when they change, and converted
// from the legacy "MovR" resource of older structures.
// Thread rule: the instance is created, reloaded and read in the
// application's cooperative processes; its fields are plain values.
#pragma once

#include <cstdint>

#include "prefs/V8ZPrefsEnums.h"
#include "platform/core/VObject.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class CPseudoResContainer;
class V8ZDatabase;
class VPreferences;

class VDBMoverPrefs : public VObject {
public:
    ~VDBMoverPrefs() override;

    // Creates the one instance for inDatabase (retained) and loads it from
    // the database's settings; nothing when there is one already.
    static void Init(V8ZDatabase* inDatabase);
    // Deletes the instance (the transfer module's end).
    static void DeInit();
    // Reloads the instance from inSettings; ignored without an instance.
    static void SettingsChanged(const VPreferences* inSettings);
    // The legacy "MovR" 0 bag of a structure of version 16 to 18 into the
    // settings' keys (each written only where it differs from the parents).
    static void ConvertSettings(CPseudoResContainer* inContainer, uint8_t inStructureVersion, uint8_t inSettingsVersion,
                                VPreferences* ioSettings);

    static VDBMoverPrefs* fPrefsInstance;

    ActionType fListsAction = ActionType(2);
    ActionType fStyleSheetsAction = ActionType(2);
    ActionType fFiltersAction = ActionType(2);
    ActionType fPicturesAction = ActionType(2);
    ActionType fTipsAction = ActionType(2);
    ActionType fMenuBarsAction = ActionType(2);
    ActionType fTablesAction = ActionType(1);
    ActionType fFormsAction = ActionType(2);
    bool fAlwaysShowDialog = false;
    bool fLogActions = false;

private:
    explicit VDBMoverPrefs(V8ZDatabase* inDatabase);
    void _LoadFromSettings(const VPreferences* inSettings);

    // Not retained: the instance lives from the host database's opening to
    // its closing (the host ends it), so holding the host would keep it open.
    V8ZDatabase* fDatabase = nullptr;
};

}   // namespace ovak
