// Keys of a database's settings (document kind "database settings"):
// general, mover, comments, interface, shortcuts and compiler groups.
// Each key is a static typed bag key (element path from the document root,
// attribute name, type, default), built once before main runs; see
// prefs/detail/V8ZPrefKeyTable.h for the same keys as a table.
#pragma once

#include "prefs/V8ZPrefsEnums.h"
#include "platform/core/VString.h"
#include "platform/core/VValues.h"
#include "toolbox/VBagKey.h"
#include "platform/core/VPackedDictionary.h"

namespace ovak {

// SettingsGeneral: message font, host database events, last opening mode.
namespace SettingsGeneral {
// The message font name that stands for the system's standard font.
extern const VString kDEFAULT_FONT;   // "default_font"
extern const StBagKeyWithDefault<VString, VString> font_name;   // "kestrune/general/font"
extern const StBagKeyWithDefault<int, VLong> font_size;   // "kestrune/general/font"
extern const StBagKeyWithDefault<bool, VBoolean> execute_host_database_event;   // "kestrune/general"
extern const StBagKeyWithDefault<ECompilerLastOpeningMode, VLong> last_opening_mode;   // "kestrune/general"
}  // namespace SettingsGeneral

// SettingsMover: copying design objects between databases.
namespace SettingsMover {
extern const StBagKeyWithDefault<int, VLong> always_display_dialog;   // "kestrune/general/mover"
extern const StBagKeyWithDefault<ActionType, VLong> filters;   // "kestrune/general/mover"
extern const StBagKeyWithDefault<ActionType, VLong> forms;   // "kestrune/general/mover"
extern const StBagKeyWithDefault<ActionType, VLong> lists;   // "kestrune/general/mover"
extern const StBagKeyWithDefault<bool, VBoolean> log;   // "kestrune/general/mover"
extern const StBagKeyWithDefault<ActionType, VLong> menu_bars;   // "kestrune/general/mover"
extern const StBagKeyWithDefault<ActionType, VLong> pictures;   // "kestrune/general/mover"
extern const StBagKeyWithDefault<ActionType, VLong> style_sheets;   // "kestrune/general/mover"
extern const StBagKeyWithDefault<ActionType, VLong> tables;   // "kestrune/general/mover"
extern const StBagKeyWithDefault<ActionType, VLong> tips;   // "kestrune/general/mover"
}  // namespace SettingsMover

// SettingsAutoComments: automatic comments.
namespace SettingsAutoComments {
extern const StBagKeyWithDefault<bool, VBoolean> activated;   // "kestrune/general/auto_comment"
extern const StBagKeyWithDefault<VString, VString> use_template;   // "kestrune/general/auto_comment"
}  // namespace SettingsAutoComments

// SettingsDevelopper: the developer's interface.
namespace SettingsDevelopper {
extern const StBagKeyWithDefault<bool, VBoolean> allow_read_only_structure;   // "kestrune/interface/developper"
extern const StBagKeyWithDefault<int, VLong> design_acces;   // "kestrune/interface/developper"
extern const StBagKeyWithDefault<bool, VBoolean> disable_formula_editor_filtering;   // "kestrune/interface/developper"
extern const StBagKeyWithDefault<bool, VBoolean> display_toolbar;   // "kestrune/interface/developper"
}  // namespace SettingsDevelopper

// SettingsUser: the user's interface.
namespace SettingsUser {
extern const StBagKeyWithDefault<bool, VBoolean> can_change_password;   // "kestrune/interface/user"
extern const StBagKeyWithDefault<int, VLong> default_user;   // "kestrune/interface/user"
extern const StBagKeyWithDefault<bool, VBoolean> display_list;   // "kestrune/interface/user"
extern const StBagKeyWithDefault<bool, VBoolean> display_toolbar;   // "kestrune/interface/user"
extern const StBagKeyWithDefault<bool, VBoolean> flush_window;   // "kestrune/interface/user"
extern const StBagKeyWithDefault<bool, VBoolean> print_progress;   // "kestrune/interface/user"
extern const StBagKeyWithDefault<bool, VBoolean> sort_list;   // "kestrune/interface/user"
extern const StBagKeyWithDefault<bool, VBoolean> splash_screen;   // "kestrune/interface/user"
extern const StBagKeyWithDefault<bool, VBoolean> formula_editor_with_full_lists;   // "kestrune/interface/user"
extern const StBagKeyWithDefault<bool, VBoolean> sdi_application;   // "kestrune/interface/user"
}  // namespace SettingsUser

// SettingsSecurity: the keys that unscramble users-and-groups blocks of
// older databases (hexadecimal bytes; empty: not scrambled).
namespace SettingsSecurity {
extern const StBagKeyWithDefault<VString, VString> legacy_block_key;      // "kestrune/security/legacy"
extern const StBagKeyWithDefault<VString, VString> legacy_password_key;   // "kestrune/security/legacy"
}   // namespace SettingsSecurity

// SettingsShorcuts: data-entry shortcuts.
namespace SettingsShorcuts {
namespace AddSubform {
extern const StBagKeyWithDefault<int, VLong> key_code;   // "kestrune/interface/shortcuts/add_subform"
extern const StBagKeyWithDefault<bool, VBoolean> alt;   // "kestrune/interface/shortcuts/add_subform"
extern const StBagKeyWithDefault<bool, VBoolean> command;   // "kestrune/interface/shortcuts/add_subform"
extern const StBagKeyWithDefault<bool, VBoolean> ctrl;   // "kestrune/interface/shortcuts/add_subform"
extern const StBagKeyWithDefault<bool, VBoolean> shift;   // "kestrune/interface/shortcuts/add_subform"
}  // namespace AddSubform
namespace AcceptInputform {
extern const StBagKeyWithDefault<int, VLong> key_code;   // "kestrune/interface/shortcuts/accept_input_form"
extern const StBagKeyWithDefault<bool, VBoolean> alt;   // "kestrune/interface/shortcuts/accept_input_form"
extern const StBagKeyWithDefault<bool, VBoolean> command;   // "kestrune/interface/shortcuts/accept_input_form"
extern const StBagKeyWithDefault<bool, VBoolean> ctrl;   // "kestrune/interface/shortcuts/accept_input_form"
extern const StBagKeyWithDefault<bool, VBoolean> shift;   // "kestrune/interface/shortcuts/accept_input_form"
}  // namespace AcceptInputform
namespace CancelInputForm {
extern const StBagKeyWithDefault<int, VLong> key_code;   // "kestrune/interface/shortcuts/cancel_input_form"
extern const StBagKeyWithDefault<bool, VBoolean> alt;   // "kestrune/interface/shortcuts/cancel_input_form"
extern const StBagKeyWithDefault<bool, VBoolean> command;   // "kestrune/interface/shortcuts/cancel_input_form"
extern const StBagKeyWithDefault<bool, VBoolean> ctrl;   // "kestrune/interface/shortcuts/cancel_input_form"
extern const StBagKeyWithDefault<bool, VBoolean> shift;   // "kestrune/interface/shortcuts/cancel_input_form"
}  // namespace CancelInputForm
}  // namespace SettingsShorcuts

// SettingsInterfaceMisc: interface compatibility options.
namespace SettingsInterfaceMisc {
extern const StBagKeyWithDefault<bool, VBoolean> fields_enterable_in_dialogs;   // "kestrune/interface/misc"
extern const StBagKeyWithDefault<bool, VBoolean> radio_buttons_grouped_by_name;   // "kestrune/interface/misc"
extern const StBagKeyWithDefault<int, VLong> platform;   // "kestrune/interface/misc"
extern const StBagKeyWithDefault<int, VLong> mac_auto_platform;   // "kestrune/interface/misc"
extern const StBagKeyWithDefault<int, VLong> win_auto_platform;   // "kestrune/interface/misc"
extern const StBagKeyWithDefault<bool, VBoolean> prevent_drop_not_coming_from_8z;   // "kestrune/interface/misc"
}  // namespace SettingsInterfaceMisc

// SettingsCompiler: compiler options, default types, method name suffixes.
namespace SettingsCompiler {
extern const StBagKeyWithDefault<int, VLong> compilation_path;   // "kestrune/compiler/options"
extern const StBagKeyWithDefault<bool, VBoolean> display_warnings;   // "kestrune/compiler/options"
extern const StBagKeyWithDefault<bool, VBoolean> error_file;   // "kestrune/compiler/options"
extern const StBagKeyWithDefault<int, VLong> initialize_local_variables;   // "kestrune/compiler/options"
extern const StBagKeyWithDefault<bool, VBoolean> range_checking;   // "kestrune/compiler/options"
extern const StBagKeyWithDefault<bool, VBoolean> symbol_file;   // "kestrune/compiler/options"
extern const StBagKeyWithDefault<bool, VBoolean> fat_binary;   // "kestrune/compiler/options"
extern const StBagKeyWithDefault<int, VLong> default_for_button;   // "kestrune/compiler/typage"
extern const StBagKeyWithDefault<int, VLong> default_for_numeric;   // "kestrune/compiler/typage"
namespace MethodSuffix {
extern const StBagKeyWithDefault<VString, VString> arrays;   // "kestrune/compiler/method_suffix"
extern const StBagKeyWithDefault<VString, VString> interprocess_arrays;   // "kestrune/compiler/method_suffix"
extern const StBagKeyWithDefault<VString, VString> interprocess_variables;   // "kestrune/compiler/method_suffix"
extern const StBagKeyWithDefault<VString, VString> methods;   // "kestrune/compiler/method_suffix"
extern const StBagKeyWithDefault<VString, VString> variables;   // "kestrune/compiler/method_suffix"
}  // namespace MethodSuffix
}  // namespace SettingsCompiler

}  // namespace ovak
