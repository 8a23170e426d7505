// Keys of the application's own preferences (document kind "preferences"):
// the general, form editor, method editor and structure editor groups.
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

// PrefsInfos: kind and version of a preferences document.
namespace PrefsInfos {
extern const VString kKIND_PREFERENCES;      // "preferences"
extern const VString kKIND_DB_SETTINGS;      // "database settings"
extern const StBagKeyWithDefault<VString, VString> prefs_kind;   // "kestrune"
extern const StBagKeyWithDefault<int, VLong> prefs_version;   // "kestrune"
}  // namespace PrefsInfos

// Prefs8Z: start-up mode, automatic actions, tabbing, floating windows, new databases, documentation.
namespace Prefs8Z {
extern const StBagKeyWithDefault<E8ZStartupMode, VLong> startup_mode;   // "kestrune/general/automatisms"
extern const StBagKeyWithDefault<bool, VBoolean> automatic_exit_design;   // "kestrune/general/automatisms"
extern const StBagKeyWithDefault<int, VLong> automatic_form_creation;   // "kestrune/general/automatisms"
// Whether the runtime explorer window may open (off unless a developer turns it on).
extern const StBagKeyWithDefault<bool, VBoolean> runtime_explorer;   // "kestrune/general/debugger"
namespace Tabbing {
extern const StBagKeyWithDefault<E8ZTabbingMode, VLong> mode;   // "kestrune/general/tabbing"
}  // namespace Tabbing
namespace sdi_floating_window {
extern const StBagKeyWithDefault<int, VLong> mode;   // "kestrune/general/sdi_floating_window"
}  // namespace sdi_floating_window
namespace NewDatabase {
extern const StBagKeyWithDefault<bool, VBoolean> automatic_backup_strategy;   // "kestrune/general/new_databases"
extern const StBagKeyWithDefault<bool, VBoolean> create_package;   // "kestrune/general/new_databases"
extern const StBagKeyWithDefault<int, VLong> dialect;   // "kestrune/general/new_databases"
}  // namespace NewDatabase
namespace Documentation {
extern const StBagKeyWithDefault<bool, VBoolean> download_missing;   // "kestrune/general/documentation"
extern const StBagKeyWithDefault<VString, VString> local_path;   // "kestrune/general/documentation"
extern const StBagKeyWithDefault<VString, VString> source;   // "kestrune/general/documentation"
extern const StBagKeyWithDefault<VString, VString> url;   // "kestrune/general/documentation"
}  // namespace Documentation
}  // namespace Prefs8Z

// PrefsFormEditor: the form editor.
namespace PrefsFormEditor {
extern const StBagKeyWithDefault<bool, VBoolean> auto_alignment;   // "kestrune/form_editor/move"
extern const StBagKeyWithDefault<int, VLong> auto_scroll;   // "kestrune/form_editor/move"
extern const StBagKeyWithDefault<int, VLong> step_using_keyboard;   // "kestrune/form_editor/move"
extern const StBagKeyWithDefault<LayoutObject::ExtraDescriptionShown, VLong> default_shield;   // "kestrune/form_editor/display"
extern const StBagKeyWithDefault<bool, VBoolean> inherited_form;   // "kestrune/form_editor/display"
extern const StBagKeyWithDefault<bool, VBoolean> limits;   // "kestrune/form_editor/display"
extern const StBagKeyWithDefault<bool, VBoolean> markers;   // "kestrune/form_editor/display"
extern const StBagKeyWithDefault<bool, VBoolean> page_0;   // "kestrune/form_editor/display"
extern const StBagKeyWithDefault<bool, VBoolean> paper;   // "kestrune/form_editor/display"
extern const StBagKeyWithDefault<bool, VBoolean> rulers;   // "kestrune/form_editor/display"
extern const StBagKeyWithDefault<bool, VBoolean> marker_labels;   // "kestrune/form_editor/display"
namespace MarkerColor {
extern const StBagKeyWithDefault<int, VLong> alpha;   // "kestrune/form_editor/marker/color"
extern const StBagKeyWithDefault<int, VLong> red;   // "kestrune/form_editor/marker/color"
extern const StBagKeyWithDefault<int, VLong> green;   // "kestrune/form_editor/marker/color"
extern const StBagKeyWithDefault<int, VLong> blue;   // "kestrune/form_editor/marker/color"
}  // namespace MarkerColor
}  // namespace PrefsFormEditor

// PrefsMethodEditor: the method editor.
namespace PrefsMethodEditor {
// The font name that stands for the system's standard font.
extern const VString kCHOOSE_DEFAULT_FONT;   // "default_font"
extern const StBagKeyWithDefault<char, VByte> syntax_style;   // "kestrune/method_editor"
extern const StPackedDictionaryKey syntax;   // list child attribute
extern const StPackedDictionaryKey kind;   // list child attribute
extern const StPackedDictionaryKey color;   // list child attribute
extern const StPackedDictionaryKey style;   // list child attribute
extern const StPackedDictionaryKey bold;   // list child attribute
extern const StPackedDictionaryKey italic;   // list child attribute
extern const StPackedDictionaryKey underline;   // list child attribute
extern const StBagKeyWithDefault<VString, VString> font_name;   // "kestrune/method_editor/general"
extern const StBagKeyWithDefault<int, VLong> font_size;   // "kestrune/method_editor/general"
extern const StBagKeyWithDefault<int, VLong> indentation;   // "kestrune/method_editor/options"
extern const StBagKeyWithDefault<bool, VBoolean> show_line_numbers;   // "kestrune/method_editor/options"
extern const StBagKeyWithDefault<bool, VBoolean> show_lists;   // "kestrune/method_editor/options"
extern const StBagKeyWithDefault<bool, VBoolean> suggest_constants;   // "kestrune/method_editor/options"
extern const StBagKeyWithDefault<bool, VBoolean> suggest_variables;   // "kestrune/method_editor/options"
extern const StBagKeyWithDefault<bool, VBoolean> suggest_tables;   // "kestrune/method_editor/options"
extern const StBagKeyWithDefault<bool, VBoolean> hilite_execution_line;   // "kestrune/method_editor/options"
extern const StBagKeyWithDefault<bool, VBoolean> show_tabulation_line;   // "kestrune/method_editor/options"
extern const StBagKeyWithDefault<bool, VBoolean> show_blocks_lines;   // "kestrune/method_editor/options"
extern const StBagKeyWithDefault<bool, VBoolean> autohide_collapse_button;   // "kestrune/method_editor/options"
extern const StBagKeyWithDefault<bool, VBoolean> show_blocks_hilite;   // "kestrune/method_editor/options"
extern const StBagKeyWithDefault<bool, VBoolean> auto_quote;   // "kestrune/method_editor/options"
extern const StBagKeyWithDefault<bool, VBoolean> auto_insert_tabs;   // "kestrune/method_editor/options"
extern const StBagKeyWithDefault<bool, VBoolean> insert_spaces_for_tabs;   // "kestrune/method_editor/options"
extern const StBagKeyWithDefault<VString, VString> character_suggestion_validation;   // "kestrune/method_editor/options"
extern const StBagKeyWithDefault<VString, VString> matching_parenthesis_style;   // "kestrune/method_editor/options"
extern const StBagKeyWithDefault<VString, VString> hilite_same_word;   // "kestrune/method_editor/options"
extern const StBagKeyWithDefault<bool, VBoolean> use_localized_language;   // "kestrune/method_editor/options"
}  // namespace PrefsMethodEditor

// PrefsStructEditor: the structure editor.
namespace PrefsStructEditor {
extern const VString kGRAPHIC_QUALITY_HIGH;       // "high"
extern const VString kGRAPHIC_QUALITY_STANDARD;   // "standard"
extern const VString kFOLDER_DIMMED;      // "dimmmed" (three m: stored files use this spelling)
extern const VString kFOLDER_INVISIBLE;   // "invisible"
extern const VString kPRIMARY_KEY_NAME;   // "ID"
constexpr int kPRIMARY_KEY_TYPE_INT32 = 4;
extern const StBagKeyWithDefault<VString, VString> graphic_quality;   // "kestrune/structure"
extern const StBagKeyWithDefault<VString, VString> dimmed_folder;   // "kestrune/structure"
extern const StBagKeyWithDefault<VString, VString> pk_defaultName;   // "kestrune/structure"
extern const StBagKeyWithDefault<int, VLong> pk_defaultType;   // "kestrune/structure"
}  // namespace PrefsStructEditor

}  // namespace ovak
