// Settings that are not read and written as one plain key: the cache flush
// delay (a text with a unit), remembered window positions (a list of named
// window elements), the data-entry shortcuts in their legacy binary form and
// the compatibility report of an older database's settings, and the message
// font derived from two keys.
#pragma once

#include <cstdint>
#include <vector>

#include "prefs/V8ZIUPrefsKeys.h"
#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "prefs/V8ZSettingsGeneralKeys.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/core/VString.h"
#include "platform/graphics/VFont.h"

namespace ovak {

namespace SettingsGeneral {
// The font a database shows its messages in (retained; null when no font
// can be made): the font name and size of its settings (the keys' defaults,
// "default_font" and 12, without settings), the system's standard font at
// that size when the name is "default_font", else the font named, plain,
// at 72 dots per inch. A style other than plain derives that face, the
// plain font being kept when it cannot be derived.
VFont* RetainMessageFont(const VPreferences* inSettings, VFontFace inStyle);
}   // namespace SettingsGeneral

namespace SettingsCacheDB8Z {
// A whole number of minutes is stored as the number alone ("2"), anything
// else as whole seconds and "s" ("90s"; the milliseconds below a second are
// dropped). Written only when it differs from the parent layer's value.
void SetFlushDelayMilliseconds(VPreferences* ioPreferences, int32_t inMilliseconds);
// "20s" by default; a text ending with "s" counts seconds, any other
// minutes, the empty text 0. Values beyond the 32-bit range are clamped.
int32_t GetFlushDelayMilliseconds(const VPreferences* inPreferences);
}  // namespace SettingsCacheDB8Z

// A window rectangle in its bag form (attributes left, top, right, bottom).
struct V8ZWindowRect {
    double fLeft = 0;
    double fTop = 0;
    double fRight = 0;
    double fBottom = 0;
};

namespace IUPrefs::WindowsPos {
// False when the preferences are null, hold no "internal_prefs_8z/windows"
// element or no window of that name. Out pointers may be null; the
// maximized position is 0 unless the window was maximized.
bool Get(const VPreferences* inPreferences, const VString& inName, V8ZWindowRect* outRect, bool* outMaximized,
         double* outMaximizedX, double* outMaximizedY);
// Stores the window, replacing the child of the same name (so there is
// never more than one per name). The maximized attributes are written only
// when maximized, the position truncated to whole numbers. inExtra is not
// used. Thread rule: the task that owns the interface state calls it (the
// list is replaced as a whole in the layer).
void Set(VPreferences* ioPreferences, const VString& inName, const V8ZWindowRect& inRect, bool inMaximized,
         double inMaximizedX, double inMaximizedY, const void* inExtra = nullptr);
}  // namespace IUPrefs::WindowsPos

// The legacy data-entry shortcuts: add a subform record, accept the input
// form, cancel the input form. Key code: virtual key in the high byte, the
// character in the low byte; modifiers in the classic layout.
struct shortcut_entry {
    uint16_t keyCode;
    uint16_t modifiers;   // 0x100 command, 0x200 shift, 0x800 alt, 0x1000 control
};
struct shortcuts {
    shortcut_entry entries[3];
};
// Null preferences leave the structure untouched.
void DataEntryShortCutsToOldShortcuts(const VPreferences* inPreferences, shortcuts* outShortcuts);

// What the compatibility report needs to know of a database.
struct VSettingsCompatibilitySource {
    const VPreferences* fSettings = nullptr;   // the database's settings (null: none)
    bool fHasLegacyPreferences = false;        // the legacy preferences record exists
    uint32_t fCreationVersion = 0;             // from that record (0: unknown)
    bool fIsStandAlone = true;                 // not a remote client
    bool fHasProject = false;                  // a project database
};

class VSettingsAndCompatibilities {
public:
    // Language type numbers of the report.
    static constexpr int32_t kTypeBoolean = 6;
    static constexpr int32_t kTypeInteger = 9;

    // Fills three parallel lists (cleared first): element path written as
    // "/preferences/<element>/...", attribute name and type, of the
    // compatibility settings that matter for the database: every one older
    // than its version of introduction, the others when they differ from
    // their defaults. Nothing for a null source, no legacy record, creation
    // version 0 or no settings.
    static void GetSettingsCompatibilities(const VSettingsCompatibilitySource* inSource,
                                           std::vector<VString>& outPaths, std::vector<VString>& outNames,
                                           std::vector<int32_t>& outTypes);
};

}  // namespace ovak
