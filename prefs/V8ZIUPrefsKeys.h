// Keys of the internal interface state kept in the application's
// preferences (root element "internal_prefs_8z").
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

// IUPrefs: internal interface state (root element "internal_prefs_8z").
namespace IUPrefs {
extern const StBagKeyWithDefault<int, VLong> offscreen_type;   // "internal_prefs_8z/private_use"
extern const StBagKeyWithDefault<int, VLong> offscreen_server_type;   // "internal_prefs_8z/private_use"
namespace WindowsPos {
extern const StBagKeyWithDefault<char, VByte> window;   // "internal_prefs_8z/windows"
extern const StPackedDictionaryKey name;   // list child attribute
extern const StPackedDictionaryKey left;   // list child attribute
extern const StPackedDictionaryKey top;   // list child attribute
extern const StPackedDictionaryKey right;   // list child attribute
extern const StPackedDictionaryKey bottom;   // list child attribute
extern const StPackedDictionaryKey maximized;   // list child attribute
extern const StPackedDictionaryKey maximized_x;   // list child attribute
extern const StPackedDictionaryKey maximized_y;   // list child attribute
}  // namespace WindowsPos
namespace ObjectLib {
extern const StBagKeyWithDefault<long long, VLong8> thumb_size;   // "internal_prefs_8z/object_lib"
}  // namespace ObjectLib
namespace MethodEditorDial {
extern const StBagKeyWithDefault<int, VLong> template_version;   // "internal_prefs_8z/method_editor_dial"
extern const StBagKeyWithDefault<int, VLong> list_height;   // "internal_prefs_8z/method_editor_dial"
extern const StBagKeyWithDefault<VString, VString> user_lists;   // "internal_prefs_8z/method_editor_dial"
extern const StBagKeyWithDefault<VString, VString> selected_submenus;   // "internal_prefs_8z/method_editor_dial"
extern const StBagKeyWithDefault<VString, VString> sizes_of_lists;   // "internal_prefs_8z/method_editor_dial"
extern const StBagKeyWithDefault<VString, VString> selected_plugins;   // "internal_prefs_8z/method_editor_dial"
}  // namespace MethodEditorDial
namespace LayoutEditor {
extern const VString kLayoutEditorPath;   // "internal_prefs_8z/layout_editor"
extern const StBagKeyWithDefault<bool, VBoolean> show_props;   // "internal_prefs_8z/layout_editor"
extern const StBagKeyWithDefault<bool, VBoolean> show_tools;   // "internal_prefs_8z/layout_editor"
extern const StBagKeyWithDefault<bool, VBoolean> use_list;   // "internal_prefs_8z/layout_editor"
extern const StBagKeyWithDefault<bool, VBoolean> use_themes;   // "internal_prefs_8z/layout_editor"
extern const StBagKeyWithDefault<bool, VBoolean> show_more;   // "internal_prefs_8z/layout_editor"
extern const StBagKeyWithDefault<bool, VBoolean> fold_tools;   // "internal_prefs_8z/layout_editor"
extern const StBagKeyWithDefault<VString, VString> prop_list_themes_shown;   // "internal_prefs_8z/layout_editor"
extern const StBagKeyWithDefault<VString, VString> objects_template;   // "internal_prefs_8z/layout_editor"
}  // namespace LayoutEditor
namespace LayoutEditor_JSONForm {
extern const VString kLayoutEditorPath;   // "internal_prefs_8z/layout_editor_json"
extern const StBagKeyWithDefault<bool, VBoolean> show_props;   // "internal_prefs_8z/layout_editor_json"
extern const StBagKeyWithDefault<bool, VBoolean> show_tools;   // "internal_prefs_8z/layout_editor_json"
extern const StBagKeyWithDefault<bool, VBoolean> use_list;   // "internal_prefs_8z/layout_editor_json"
extern const StBagKeyWithDefault<bool, VBoolean> use_themes;   // "internal_prefs_8z/layout_editor_json"
extern const StBagKeyWithDefault<bool, VBoolean> show_more;   // "internal_prefs_8z/layout_editor_json"
extern const StBagKeyWithDefault<bool, VBoolean> fold_tools;   // "internal_prefs_8z/layout_editor_json"
extern const StBagKeyWithDefault<VString, VString> prop_list_themes_shown;   // "internal_prefs_8z/layout_editor_json"
extern const StBagKeyWithDefault<VString, VString> objects_template;   // "internal_prefs_8z/layout_editor_json"
}  // namespace LayoutEditor_JSONForm
namespace ScriptAppsParameters {
extern const StBagKeyWithDefault<short, VWord> zero;   // "internal_prefs_8z/AsciiZeroSuivant"
extern const StBagKeyWithDefault<short, VWord> suivant;   // "internal_prefs_8z/AsciiZeroSuivant"
extern const StBagKeyWithDefault<short, VWord> not_use_long_date;   // "internal_prefs_8z/AsciiZeroSuivant"
}  // namespace ScriptAppsParameters
namespace Backup {
extern const StBagKeyWithDefault<char, VByte> completion;   // "internal_prefs_8z/backup"
extern const StBagKeyWithDefault<VString, VString> backup_path;   // "internal_prefs_8z/backup"
extern const StBagKeyWithDefault<VString, VString> data_path;   // "internal_prefs_8z/backup"
extern const StBagKeyWithDefault<VString, VString> structure_path;   // "internal_prefs_8z/backup"
}  // namespace Backup
namespace Explorer {
extern const StBagKeyWithDefault<int, VLong> default_page;   // "internal_prefs_8z/explorer"
extern const StBagKeyWithDefault<bool, VBoolean> expanded;   // "internal_prefs_8z/explorer"
}  // namespace Explorer
namespace Project {
extern const StBagKeyWithDefault<VString, VString> structure_export_path;   // "internal_prefs_8z/project"
}  // namespace Project
}  // namespace IUPrefs

}  // namespace ovak
