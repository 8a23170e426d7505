// The one unit that builds every preference and settings key before main
// runs, in the order of their tables, and the table of all of them that
// the settings helpers and the tests read (V8ZPrefKeyTable.h).
#include "prefs/V8ZPrefsKeys.h"
#include "prefs/V8ZIUPrefsKeys.h"
#include "prefs/V8ZSettingsGeneralKeys.h"
#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "prefs/V8ZSettingsServerKeys.h"
#include "prefs/V8ZSettingsWebKeys.h"
#include "prefs/detail/V8ZPrefKeyTable.h"
#include "prefs/detail/PrefKeyOps.h"

#include <cstring>

namespace ovak {

// Defines the named texts, the typed keys through which preferences and settings are read and
// written, and a static table with one row a key. A typed key joins an element path, an attribute
// name and a default; its row repeats the three as plain text and adds the key's address and the
// Read and Write functions for its value types. A lookup scans the rows for a qualified C++ name
// and hands back the row, from which typed access follows. Nothing in the code ties a definition
// to its row, so a change of path, name, default or type has to be made in both places.
const VString PrefsInfos::kKIND_PREFERENCES("preferences");
// Unlike the paths and attribute names further down, this text contains a space. A comparison has
// to match the whole string, space included.
const VString PrefsInfos::kKIND_DB_SETTINGS("database settings");
// This text is written again as a literal in the default of PrefsMethodEditor::font_name and in
// that key's table row; neither refers to this constant. If only the constant changed, a font name
// that came from the default would no longer compare equal to it.
const VString PrefsMethodEditor::kCHOOSE_DEFAULT_FONT("default_font");
// Equal in text to PrefsMethodEditor::kCHOOSE_DEFAULT_FONT but a separate object, so the two
// compare equal by content and not by address. SettingsGeneral::font_name repeats the same literal
// as its default, and the two constants can drift apart if only one is edited.
const VString SettingsGeneral::kDEFAULT_FONT("default_font");
// The default of PrefsStructEditor::graphic_quality is this same text, typed again as a literal.
// The constant, the key and the table row have to agree for a defaulted quality to be recognised
// as the high one.
const VString PrefsStructEditor::kGRAPHIC_QUALITY_HIGH("high");
// Text rather than a number, so what counts is the exact spelling: a document that holds
// "Standard" with a capital does not hold this value under a plain comparison of characters.
const VString PrefsStructEditor::kGRAPHIC_QUALITY_STANDARD("standard");
const VString PrefsStructEditor::kFOLDER_DIMMED("dimmmed");
// One of the folder texts of this group. It is not the default of any key here, so it turns up in
// a bag only when something has written it.
const VString PrefsStructEditor::kFOLDER_INVISIBLE("invisible");
// The same two letters are the default of PrefsStructEditor::pk_defaultName. That key builds its
// own VString from a literal, so changing the constant alone leaves the key's default as it was.
const VString PrefsStructEditor::kPRIMARY_KEY_NAME("ID");
// No key defined in this unit takes this text or the read_write one below as its default. A search
// for users of the two constants therefore has to look beyond the key definitions.
const VString SettingsStructure::kOPEN_READ_ONLY("read_only");
// Differs from the text above only after the underscore, so a test on the shared start "read_"
// cannot tell the two apart. Compare the full text.
const VString SettingsStructure::kOPEN_READ_WRITE("read_write");
// This path is not used to build the eight LayoutEditor keys below; each of them spells it out
// again. Moving the element means editing the constant, those eight definitions and their eight
// rows together, or code that opens the element by this path would look at one place while the
// keys look at another.
const VString IUPrefs::LayoutEditor::kLayoutEditorPath("internal_prefs_8z/layout_editor");
// Has the same name as the constant of IUPrefs::LayoutEditor, so a scope that opens both
// namespaces with using directives makes the bare name ambiguous; qualify it. The LayoutEditor
// path is also a prefix of this one: "internal_prefs_8z/layout_editor" is the start of
// "internal_prefs_8z/layout_editor_json", so a match on the start of a path would take both.
const VString IUPrefs::LayoutEditor_JSONForm::kLayoutEditorPath("internal_prefs_8z/layout_editor_json");
// The host attributes id, name, html_root and home_page are plain attribute keys, which are built
// from a name alone and have no default. The fallback texts for a host are therefore these
// separate constants, and code that reads a host has to apply them itself.
const VString SettingsWeb::Hosts::kDEFAULT_HOST_NAME("Default");
// Written without a leading or trailing separator, so it is a bare folder name and not an absolute
// path. Code that joins it to a base folder has to supply the separator.
const VString SettingsWeb::Hosts::kDEFAULT_HOST_ROOT("WebFolder");
// A bare file name as well, with no folder part. Joined with the root above by a slash, the two
// constants give "WebFolder/index.html".
const VString SettingsWeb::Hosts::kDEFAULT_HOST_PAGE("index.html");
// The three host constants of SettingsWebOnRemote hold the same texts as those of SettingsWeb but
// are objects of their own. Changing a default for one web server leaves the other as it is;
// change both groups when the two should stay alike.
const VString SettingsWebOnRemote::Hosts::kDEFAULT_HOST_NAME("Default");
// Same text as SettingsWeb::Hosts::kDEFAULT_HOST_ROOT. If both servers run with their defaults
// they name the same folder, so a different folder for the remote side has to be set here and not
// only in the data.
const VString SettingsWebOnRemote::Hosts::kDEFAULT_HOST_ROOT("WebFolder");
// Like its two neighbours this is a dynamically built VString, constructed in the order of
// definition within this unit. Initialisers of static objects in other units have no guaranteed
// order against it and must not read it.
const VString SettingsWebOnRemote::Hosts::kDEFAULT_HOST_PAGE("index.html");

// The path is the root element alone, so this attribute sits on the document's root and not on a
// child. The keys that follow under "kestrune/..." all start from that same root, while the
// IUPrefs keys start from "internal_prefs_8z".
const StBagKeyWithDefault<VString, VString> PrefsInfos::prefs_kind("kestrune", "prefs_kind", VString());
// An absent version reads as 0, the same number a document that stores 0 would give. Code that
// decides on an upgrade by this value alone cannot tell an unmarked document from one marked 0.
const StBagKeyWithDefault<int, VLong> PrefsInfos::prefs_version("kestrune", "prefs_version", 0);
// The first type is what callers see, the second the value class that carries it in the bag: the
// enum travels as a 32-bit number. The default is the enumerator with value 4, whatever its name,
// and the row carries "4". Renumbering the enum would change both the default and the meaning of
// numbers already saved.
const StBagKeyWithDefault<E8ZStartupMode, VLong> Prefs8Z::startup_mode("kestrune/general/automatisms", "startup_mode", static_cast<E8ZStartupMode>(4));
// Same element as startup_mode, told apart by the attribute name only. Within one element each
// attribute name can belong to one key, since XML allows no repeated attribute on an element.
const StBagKeyWithDefault<bool, VBoolean> Prefs8Z::automatic_exit_design("kestrune/general/automatisms", "automatic_exit_design", false);
// An int although the name reads like a switch. The default 2 would not survive a change to bool:
// any non-zero number becomes true, and 1 and 2 could no longer be told apart.
const StBagKeyWithDefault<int, VLong> Prefs8Z::automatic_form_creation("kestrune/general/automatisms", "automatic_form_creation", 2);
// Lives in the "debugger" element while its C++ neighbours above use "automatisms". The C++ scope
// says nothing about the element; the path argument alone decides where the value is stored.
const StBagKeyWithDefault<bool, VBoolean> Prefs8Z::runtime_explorer("kestrune/general/debugger", "runtime_explorer",
                                                                    false);
// The attribute is called "mode", as is the one of the next key. What keeps them apart is the
// element: "kestrune/general/tabbing" here, "kestrune/general/sdi_floating_window" there. In the
// table it takes the qualified name "Prefs8Z::Tabbing::mode" to pick the right row.
const StBagKeyWithDefault<E8ZTabbingMode, VLong> Prefs8Z::Tabbing::mode("kestrune/general/tabbing", "mode", static_cast<E8ZTabbingMode>(0));
// A plain int, whereas the tabbing mode above is an enum. Both are held as VLong, but the table
// marks this one eKeyInt32 and the other eKeyEnum, so code that switches on the row's kind treats
// them differently.
const StBagKeyWithDefault<int, VLong> Prefs8Z::sdi_floating_window::mode("kestrune/general/sdi_floating_window", "mode", 0);
// Default true, so a preferences document without the attribute turns the strategy on. A user who
// switches it off needs an explicit false stored; dropping the attribute brings true back.
const StBagKeyWithDefault<bool, VBoolean> Prefs8Z::NewDatabase::automatic_backup_strategy("kestrune/general/new_databases", "automatic_backup_strategy", true);
// Shares the "new_databases" element with the key above and the dialect below. Renaming the
// element for one of the three would split the group over two elements.
const StBagKeyWithDefault<bool, VBoolean> Prefs8Z::NewDatabase::create_package("kestrune/general/new_databases", "create_package", true);
// Default 0 for an absent attribute. The values are plain numbers with no enum type behind them
// here, so the compiler cannot stop a number that no reader knows; a reader has to handle that
// case.
const StBagKeyWithDefault<int, VLong> Prefs8Z::NewDatabase::dialect("kestrune/general/new_databases", "dialect", 0);
// Off unless stored as true. The three text keys that follow sit in the same "documentation"
// element, so one element holds the switch and the places it deals with.
const StBagKeyWithDefault<bool, VBoolean> Prefs8Z::Documentation::download_missing("kestrune/general/documentation", "download_missing", false);
// The default starts with ":xliff:" and so is not itself a file path. Code that wants a path has
// to turn such a reference into text first; handing the raw default to a file call would look for
// a file of that literal name.
const StBagKeyWithDefault<VString, VString> Prefs8Z::Documentation::local_path("kestrune/general/documentation", "local_path", VString(":xliff:AppCommonLocalDoc"));
// The default "url" is spelled like the attribute name of the key below. It is still an ordinary
// text value: renaming that attribute does not change this one, nor the other way round.
const StBagKeyWithDefault<VString, VString> Prefs8Z::Documentation::source("kestrune/general/documentation", "source", VString("url"));
// Another ":xliff:" reference, this time under the name GeneralDocUrl. The default does not begin
// with a scheme such as "https", so a caller must resolve it before it treats the text as an
// address.
const StBagKeyWithDefault<VString, VString> Prefs8Z::Documentation::url("kestrune/general/documentation", "url", VString(":xliff:GeneralDocUrl"));
// Opens the "form_editor/move" group. Compare "form_editor/display" a few lines down: the C++
// scope PrefsFormEditor covers both elements, so the path cannot be derived from the scope.
const StBagKeyWithDefault<bool, VBoolean> PrefsFormEditor::auto_alignment("kestrune/form_editor/move", "auto_alignment", false);
// An int with default 0, next to a bool whose default is false. In the table the one is written
// "0" and the other "false"; the default text follows the kind of the key.
const StBagKeyWithDefault<int, VLong> PrefsFormEditor::auto_scroll("kestrune/form_editor/move", "auto_scroll", 0);
// The default of 20 applies when the attribute is absent only. A stored 0 is a value like any
// other to the key, so code that moves objects by this step has to be ready for it.
const StBagKeyWithDefault<int, VLong> PrefsFormEditor::step_using_keyboard("kestrune/form_editor/move", "step_using_keyboard", 20);
// Keeps an enum declared inside LayoutObject, and the Ops pair in the table is instantiated with
// that same enum. If the enum type here changed and the row did not, the row's functions would
// treat the key as an object of another template type.
const StBagKeyWithDefault<LayoutObject::ExtraDescriptionShown, VLong> PrefsFormEditor::default_shield("kestrune/form_editor/display", "default_shield", static_cast<LayoutObject::ExtraDescriptionShown>(1));
// The first of seven display switches that are true by default: with no "display" element at all,
// the whole set is on. Only default_shield in this element is not a bool.
const StBagKeyWithDefault<bool, VBoolean> PrefsFormEditor::inherited_form("kestrune/form_editor/display", "inherited_form", true);
// Turned off only by a stored false. Removing the attribute is not a way to switch it off, since
// absence reads as the default true.
const StBagKeyWithDefault<bool, VBoolean> PrefsFormEditor::limits("kestrune/form_editor/display", "limits", true);
// Governs a different value from marker_labels below, though both names start alike. Find compares
// whole names, so "PrefsFormEditor::markers" does not also match "PrefsFormEditor::marker_labels".
const StBagKeyWithDefault<bool, VBoolean> PrefsFormEditor::markers("kestrune/form_editor/display", "markers", true);
// The digit is part of the attribute name, not an index: there is one key here and no family of
// page_1, page_2 and so on.
const StBagKeyWithDefault<bool, VBoolean> PrefsFormEditor::page_0("kestrune/form_editor/display", "page_0", true);
// Typed as bool over VBoolean, the pairing used by the other switches of this unit. Keeping the
// pair the same in key and row is what lets the row's functions work on the key's address.
const StBagKeyWithDefault<bool, VBoolean> PrefsFormEditor::paper("kestrune/form_editor/display", "paper", true);
// Default true in two forms: the C++ literal here and the text "true" in the row. Code that shows
// or checks defaults from the table reads the text, while a read through the key uses the literal,
// so a mismatch would show two different answers.
const StBagKeyWithDefault<bool, VBoolean> PrefsFormEditor::rulers("kestrune/form_editor/display", "rulers", true);
// Defined after the other display switches and listed in the same place in the table. Following
// that order in both lists makes a forgotten row easy to spot.
const StBagKeyWithDefault<bool, VBoolean> PrefsFormEditor::marker_labels("kestrune/form_editor/display", "marker_labels", true);
// The four channels are separate attributes of one element, so a document may hold some and not
// others; each absent one falls back by itself. With only red stored as 200, the colour read is
// alpha 255, red 200, green 0, blue 0.
const StBagKeyWithDefault<int, VLong> PrefsFormEditor::MarkerColor::alpha("kestrune/form_editor/marker/color", "alpha", 255);
// Held as a full 32-bit number, so nothing in the key limits it to the range of a colour channel.
// Code that packs the channels into one word has to clamp or check the value first.
const StBagKeyWithDefault<int, VLong> PrefsFormEditor::MarkerColor::red("kestrune/form_editor/marker/color", "red", 0);
// Has the same type, path and default as the keys for red and blue; only the attribute name
// differs. A wrong name here would compile and silently make two channels share one stored value.
const StBagKeyWithDefault<int, VLong> PrefsFormEditor::MarkerColor::green("kestrune/form_editor/marker/color", "green", 0);
// With all four channels at their defaults the colour is 255, 0, 0, 0 in the order alpha, red,
// green, blue, which is opaque black if the channels are read as the usual 0 to 255.
const StBagKeyWithDefault<int, VLong> PrefsFormEditor::MarkerColor::blue("kestrune/form_editor/marker/color", "blue", 0);
// Not a value to read in the usual sense: the table marks it eKeyList, which means that it names
// repeated "syntax_style" children under "kestrune/method_editor". The char type and the 0 fill
// the template and carry no setting. The seven attribute keys below are read from each such child.
const StBagKeyWithDefault<char, VByte> PrefsMethodEditor::syntax_style("kestrune/method_editor", "syntax_style", 0);
// An attribute key is built from a name only, with neither path nor default. Its table row
// accordingly has an empty path and null pointers for key, Read and Write, so code that walks the
// table must test for null before it calls through a row.
const StPackedDictionaryKey PrefsMethodEditor::syntax("syntax");
// The same word is an attribute of the web password settings too, but there it is a full key with
// path and default. An attribute key has a meaning only together with the child element it is
// applied to.
const StPackedDictionaryKey PrefsMethodEditor::kind("kind");
// Without a default in the key, a child that lacks this attribute gives no value by itself. The
// reader of the list has to choose what a missing colour means.
const StPackedDictionaryKey PrefsMethodEditor::color("color");
// Shares its element with bold, italic and underline, so these are four separate attributes of one
// syntax_style child and none of them replaces another at this level.
const StPackedDictionaryKey PrefsMethodEditor::style("style");
// The key does not say which type the attribute holds; the reader picks it. Readers and writers of
// the list therefore have to agree on the type among themselves, as the compiler cannot check it
// through this object.
const StPackedDictionaryKey PrefsMethodEditor::bold("bold");
// Marked eKeyAttribute in the table, the kind that tells a walker of the rows there is no
// stand-alone value to fetch.
const StPackedDictionaryKey PrefsMethodEditor::italic("italic");
// Last attribute of the syntax_style child. A new attribute needs its definition here, its extern
// declaration in the header and a row of the attribute kind with null pointers.
const StPackedDictionaryKey PrefsMethodEditor::underline("underline");
// The default is the marker text "default_font", not the name of a font. Code has to compare the
// value with kCHOOSE_DEFAULT_FONT before it asks the system for a font, or it would request one
// called "default_font".
const StBagKeyWithDefault<VString, VString> PrefsMethodEditor::font_name("kestrune/method_editor/general", "font_name", VString("default_font"));
// Independent of the name above: a document may store a font name and no size, which then gives
// the stored font at size 12.
const StBagKeyWithDefault<int, VLong> PrefsMethodEditor::font_size("kestrune/method_editor/general", "font_size", 12);
// Moves on to the "options" element, where the rest of the method editor's keys live. The font
// keys above are in "general", so the two groups can be present or absent on their own.
const StBagKeyWithDefault<int, VLong> PrefsMethodEditor::indentation("kestrune/method_editor/options", "indentation", 10);
// One of the options that are on by default. Since each is a separate attribute, a document that
// stores a single false changes that option and leaves the others at their defaults.
const StBagKeyWithDefault<bool, VBoolean> PrefsMethodEditor::show_line_numbers("kestrune/method_editor/options", "show_line_numbers", true);
// Not related to the list kind of the table: the name ends in "lists" but the row is eKeyBool,
// with real Read and Write functions.
const StBagKeyWithDefault<bool, VBoolean> PrefsMethodEditor::show_lists("kestrune/method_editor/options", "show_lists", true);
// The first of three suggestion switches, each with its own attribute. There is no combined key,
// so turning suggestions off entirely means storing false three times.
const StBagKeyWithDefault<bool, VBoolean> PrefsMethodEditor::suggest_constants("kestrune/method_editor/options", "suggest_constants", true);
// The default true holds for each of the three suggestion switches, so adding a fourth with
// another default would make an empty document behave unevenly.
const StBagKeyWithDefault<bool, VBoolean> PrefsMethodEditor::suggest_variables("kestrune/method_editor/options", "suggest_variables", true);
// The last suggestion switch. How a chosen suggestion is accepted is a different key,
// character_suggestion_validation, which is text and not a bool.
const StBagKeyWithDefault<bool, VBoolean> PrefsMethodEditor::suggest_tables("kestrune/method_editor/options", "suggest_tables", true);
// The attribute name is the stored form: with the letters changed, for instance to
// "highlight_execution_line", values saved under the present name would not be found and readers
// would get true again.
const StBagKeyWithDefault<bool, VBoolean> PrefsMethodEditor::hilite_execution_line("kestrune/method_editor/options", "hilite_execution_line", true);
// Separate from auto_insert_tabs and insert_spaces_for_tabs further down: this one has its own
// attribute, and storing it does not touch those two.
const StBagKeyWithDefault<bool, VBoolean> PrefsMethodEditor::show_tabulation_line("kestrune/method_editor/options", "show_tabulation_line", true);
// Pairs in name with show_blocks_hilite, yet the defaults differ: true here, false there. Copying
// a line to add a similar option must not copy the default without thought.
const StBagKeyWithDefault<bool, VBoolean> PrefsMethodEditor::show_blocks_lines("kestrune/method_editor/options", "show_blocks_lines", true);
// False by default among neighbours that are true. The row repeats "false", and both have to
// change if the default does.
const StBagKeyWithDefault<bool, VBoolean> PrefsMethodEditor::autohide_collapse_button("kestrune/method_editor/options", "autohide_collapse_button", false);
// The qualified name differs from show_blocks_lines only at its end. Find compares to the last
// character, so each name reaches its own row.
const StBagKeyWithDefault<bool, VBoolean> PrefsMethodEditor::show_blocks_hilite("kestrune/method_editor/options", "show_blocks_hilite", false);
// An absent attribute means off, which lets a document written before the option was stored load
// without any special step.
const StBagKeyWithDefault<bool, VBoolean> PrefsMethodEditor::auto_quote("kestrune/method_editor/options", "auto_quote", false);
// On by default while insert_spaces_for_tabs is off. The two are independent bools, so all four
// combinations can be stored and a reader has to cope with each.
const StBagKeyWithDefault<bool, VBoolean> PrefsMethodEditor::auto_insert_tabs("kestrune/method_editor/options", "auto_insert_tabs", true);
// Says nothing about how many spaces are meant; the number in the same element is indentation,
// default 10, and nothing in these definitions ties the two together.
const StBagKeyWithDefault<bool, VBoolean> PrefsMethodEditor::insert_spaces_for_tabs("kestrune/method_editor/options", "insert_spaces_for_tabs", false);
// Holds a word, default "tabOnly", rather than a number. The key accepts any text, so a reader
// must decide what an unknown word means; upper and lower case belong to the spelling.
const StBagKeyWithDefault<VString, VString> PrefsMethodEditor::character_suggestion_validation("kestrune/method_editor/options", "character_suggestion_validation", VString("tabOnly"));
// Default "noHilite". It is text and not a bool, so a test for a non-empty value would take this
// default as on; compare with the word itself.
const StBagKeyWithDefault<VString, VString> PrefsMethodEditor::matching_parenthesis_style("kestrune/method_editor/options", "matching_parenthesis_style", VString("noHilite"));
// Default "box", a word from a set that is not typed here. Its sibling above has another default
// word in the same "options" element, so do not assume that one set of words serves both keys.
const StBagKeyWithDefault<VString, VString> PrefsMethodEditor::hilite_same_word("kestrune/method_editor/options", "hilite_same_word", VString("box"));
// Closes the method editor's keys. Stored per preferences document under "kestrune", not under
// "internal_prefs_8z", so it travels with the user's preferences and not with the interface state.
const StBagKeyWithDefault<bool, VBoolean> PrefsMethodEditor::use_localized_language("kestrune/method_editor/options", "use_localized_language", false);
// The default repeats the text of kGRAPHIC_QUALITY_HIGH. The constant is already built at this
// point, since objects of one unit are constructed in order, but the key makes its own string, so
// the two are linked by spelling only.
const StBagKeyWithDefault<VString, VString> PrefsStructEditor::graphic_quality("kestrune/structure", "graphic_quality", VString("high"));
const StBagKeyWithDefault<VString, VString> PrefsStructEditor::dimmed_folder("kestrune/structure", "dimmed_folder", VString("dimmmed"));
// The attribute mixes an underscore with a capital: "pk_defaultName". Attribute names in XML are
// case-sensitive, so "pk_defaultname" would be a different attribute and the key would fall back
// to "ID".
const StBagKeyWithDefault<VString, VString> PrefsStructEditor::pk_defaultName("kestrune/structure", "pk_defaultName", VString("ID"));
// The type is a bare int with default 4, with no enum to name it in this unit. It belongs with
// pk_defaultName above: both describe the same default key field, one by name and one by type.
const StBagKeyWithDefault<int, VLong> PrefsStructEditor::pk_defaultType("kestrune/structure", "pk_defaultType", 4);
// A negative default, which rules out an unsigned type for this key or for code that passes the
// value on. From here to structure_export_path the keys belong to the "internal_prefs_8z" root.
const StBagKeyWithDefault<int, VLong> IUPrefs::offscreen_type("internal_prefs_8z/private_use", "offscreen_type", -3);
// Equal default but a separate attribute, so a value stored for one is not seen through the other.
// A change meant for both sides has to be written twice.
const StBagKeyWithDefault<int, VLong> IUPrefs::offscreen_server_type("internal_prefs_8z/private_use", "offscreen_server_type", -3);
// Names the repeated "window" children of "internal_prefs_8z/windows"; the row's kind is eKeyList.
// Each child carries the eight attributes below, so the positions of several windows are several
// children and not several keys.
const StBagKeyWithDefault<char, VByte> IUPrefs::WindowsPos::window("internal_prefs_8z/windows", "window", 0);
// Identifies which window a child describes among its siblings, as the other seven attributes hold
// only place and state. A reader has to look through the children for the name it wants; the key
// itself selects none.
const StPackedDictionaryKey IUPrefs::WindowsPos::name("name");
// The four edges are separate attributes without defaults. A child may lack one of them, and the
// reader should accept a rectangle only after it has found all four.
const StPackedDictionaryKey IUPrefs::WindowsPos::left("left");
// A distinct object from the attribute keys of other lists, though built in the same way. The
// string given here is the name in the document, while the C++ name serves the code.
const StPackedDictionaryKey IUPrefs::WindowsPos::top("top");
// Stored as an edge by its name, not as a width. A window with left 100 and right 500 is 400 wide;
// writing 400 here would shift the edge instead.
const StPackedDictionaryKey IUPrefs::WindowsPos::right("right");
// The counterpart of top in the same way as right is of left: with top 50 and bottom 350 the
// height is 300.
const StPackedDictionaryKey IUPrefs::WindowsPos::bottom("bottom");
// Kept beside the rectangle and not instead of it, so a child can carry both the state and the
// four edges.
const StPackedDictionaryKey IUPrefs::WindowsPos::maximized("maximized");
// Begins with the whole name of the attribute above. Lookups by full name keep them apart; a
// search for names that start with "maximized" would find three attributes.
const StPackedDictionaryKey IUPrefs::WindowsPos::maximized_x("maximized_x");
// The eighth and last attribute of a window child. None of the eight has a usable key pointer in
// the table, so the helpers cannot read a window position through a row alone.
const StPackedDictionaryKey IUPrefs::WindowsPos::maximized_y("maximized_y");
// The one 64-bit key of this unit: long long over VLong8, with kind eKeyInt64 in its row. Reading
// it into an int would cut off the upper half of a large value.
const StBagKeyWithDefault<long long, VLong8> IUPrefs::ObjectLib::thumb_size("internal_prefs_8z/object_lib", "thumb_size", 0);
// An absent attribute gives 0, so a state that has never been saved reads as template version 0.
// Versions that should be told apart from that case need numbers other than 0.
const StBagKeyWithDefault<int, VLong> IUPrefs::MethodEditorDial::template_version("internal_prefs_8z/method_editor_dial", "template_version", 0);
// Default 0 when nothing was saved. Code that sizes a list with it has to treat 0 as its own case,
// or the list would get no height on first use.
const StBagKeyWithDefault<int, VLong> IUPrefs::MethodEditorDial::list_height("internal_prefs_8z/method_editor_dial", "list_height", 0);
// One text packs several numbers: split at the slashes, the default gives eight parts, each "0".
// Code that unpacks it should expect eight parts from the default and may find another count in a
// stored text.
const StBagKeyWithDefault<VString, VString> IUPrefs::MethodEditorDial::user_lists("internal_prefs_8z/method_editor_dial", "user_lists", VString("0/0/0/0/0/0/0/0"));
// The same shape as user_lists: seven slashes, eight numbers. Position links the strings, so a
// change in the number of parts has to be made in all four packed keys of this group and in their
// rows.
const StBagKeyWithDefault<VString, VString> IUPrefs::MethodEditorDial::selected_submenus("internal_prefs_8z/method_editor_dial", "selected_submenus", VString("0/0/0/0/0/0/0/0"));
// The numbers are held as text inside one attribute, so the key cannot check them. A part that is
// not a number reaches the reader unchanged and has to be handled there.
const StBagKeyWithDefault<VString, VString> IUPrefs::MethodEditorDial::sizes_of_lists("internal_prefs_8z/method_editor_dial", "sizes_of_lists", VString("0/0/0/0/0/0/0/0"));
// Seven slashes and nothing else: split at the slashes this gives eight empty parts, the same
// count as the three strings above. A splitter that drops empty parts would return none and lose
// the positions.
const StBagKeyWithDefault<VString, VString> IUPrefs::MethodEditorDial::selected_plugins("internal_prefs_8z/method_editor_dial", "selected_plugins", VString("///////"));
// The eight keys from here on have twins in LayoutEditor_JSONForm, with the same attribute names,
// types and defaults under another path. The two editors thereby keep separate states: storing
// false here leaves the other one at true.
const StBagKeyWithDefault<bool, VBoolean> IUPrefs::LayoutEditor::show_props("internal_prefs_8z/layout_editor", "show_props", true);
// Separate from fold_tools below, so whether the tools are shown and whether they are folded can
// be stored in any combination.
const StBagKeyWithDefault<bool, VBoolean> IUPrefs::LayoutEditor::show_tools("internal_prefs_8z/layout_editor", "show_tools", true);
// A bool with default true, so code sees two ways only: true, whether stored or absent, and a
// stored false.
const StBagKeyWithDefault<bool, VBoolean> IUPrefs::LayoutEditor::use_list("internal_prefs_8z/layout_editor", "use_list", true);
// Goes together by name with prop_list_themes_shown, which is text in the same element. The switch
// can be off while that text still holds its last value, so turning it on again need not lose it.
const StBagKeyWithDefault<bool, VBoolean> IUPrefs::LayoutEditor::use_themes("internal_prefs_8z/layout_editor", "use_themes", true);
// The default true means the fuller state is what a first start shows. A reader does not need to
// tell a first start from a stored true.
const StBagKeyWithDefault<bool, VBoolean> IUPrefs::LayoutEditor::show_more("internal_prefs_8z/layout_editor", "show_more", true);
// With this default and show_tools both true, an empty document gives tools that are shown and
// folded.
const StBagKeyWithDefault<bool, VBoolean> IUPrefs::LayoutEditor::fold_tools("internal_prefs_8z/layout_editor", "fold_tools", true);
// Built with VString() and listed with an empty default text in the row. The two are different
// ways to write the same default, and both have to be replaced if it is ever given a value.
const StBagKeyWithDefault<VString, VString> IUPrefs::LayoutEditor::prop_list_themes_shown("internal_prefs_8z/layout_editor", "prop_list_themes_shown", VString());
// The last key of this editor's group. A further key here needs its twin below if both editors are
// to remember it.
const StBagKeyWithDefault<VString, VString> IUPrefs::LayoutEditor::objects_template("internal_prefs_8z/layout_editor", "objects_template", VString());
// Same attribute as in LayoutEditor, read from the "layout_editor_json" element. A definition
// copied from the other group without changing its path would compile and make the two editors
// share one value.
const StBagKeyWithDefault<bool, VBoolean> IUPrefs::LayoutEditor_JSONForm::show_props("internal_prefs_8z/layout_editor_json", "show_props", true);
// The C++ scope and the path have to be changed as a pair when a key is copied between the two
// groups; the linker checks the first only, and nothing checks the second.
const StBagKeyWithDefault<bool, VBoolean> IUPrefs::LayoutEditor_JSONForm::show_tools("internal_prefs_8z/layout_editor_json", "show_tools", true);
// Its table row has its own qualified name, "IUPrefs::LayoutEditor_JSONForm::use_list". Asking
// Find for "IUPrefs::LayoutEditor::use_list" gives the other editor's row, with the same default
// but another path.
const StBagKeyWithDefault<bool, VBoolean> IUPrefs::LayoutEditor_JSONForm::use_list("internal_prefs_8z/layout_editor_json", "use_list", true);
// The row's Ops pair is the same <bool, VBoolean> as in the other group. What makes the row act on
// this key is the key's address in the row, so that address is the part to check after copying a
// row.
const StBagKeyWithDefault<bool, VBoolean> IUPrefs::LayoutEditor_JSONForm::use_themes("internal_prefs_8z/layout_editor_json", "use_themes", true);
// Defaults are repeated for each editor, not shared. The two groups could differ in future by
// editing one definition and its row.
const StBagKeyWithDefault<bool, VBoolean> IUPrefs::LayoutEditor_JSONForm::show_more("internal_prefs_8z/layout_editor_json", "show_more", true);
// Keeps the order of the twin group, which makes it possible to compare the two blocks line by
// line.
const StBagKeyWithDefault<bool, VBoolean> IUPrefs::LayoutEditor_JSONForm::fold_tools("internal_prefs_8z/layout_editor_json", "fold_tools", true);
// Read as whole text. Any list of themes inside it is for the reader to take apart; the key
// neither splits nor checks it.
const StBagKeyWithDefault<VString, VString> IUPrefs::LayoutEditor_JSONForm::prop_list_themes_shown("internal_prefs_8z/layout_editor_json", "prop_list_themes_shown", VString());
// Last of the pairs with LayoutEditor; after this the paths move to unrelated elements.
const StBagKeyWithDefault<VString, VString> IUPrefs::LayoutEditor_JSONForm::objects_template("internal_prefs_8z/layout_editor_json", "objects_template", VString());
// A 16-bit key: short over VWord, kind eKeyInt16 in the table. Only the three keys of this group
// use that type, so a helper that switches on the kind needs this case for them alone.
const StBagKeyWithDefault<short, VWord> IUPrefs::ScriptAppsParameters::zero("internal_prefs_8z/AsciiZeroSuivant", "zero", 48);
// Shares the "AsciiZeroSuivant" element with its neighbours. The element's name is not derived
// from the C++ scope ScriptAppsParameters, so a search in a document has to use the path.
const StBagKeyWithDefault<short, VWord> IUPrefs::ScriptAppsParameters::suivant("internal_prefs_8z/AsciiZeroSuivant", "suivant", 0);
// A short and not a bool, and its name is a negation: the default 0, taken as false, means that
// the long date is not ruled out. Take care with the double negative when testing it.
const StBagKeyWithDefault<short, VWord> IUPrefs::ScriptAppsParameters::not_use_long_date("internal_prefs_8z/AsciiZeroSuivant", "not_use_long_date", 0);
// The one row of kind eKeyByte. It has the same template types as the list keys, char over VByte,
// so the types cannot tell the cases apart; the kind in the row does. Here the byte is a real
// value to read and write.
const StBagKeyWithDefault<char, VByte> IUPrefs::Backup::completion("internal_prefs_8z/backup", "completion", char(0));
// Shares the attribute name space of the "backup" element with data_path and structure_path. The
// three paths are separate values, so writing one does not update the others.
const StBagKeyWithDefault<VString, VString> IUPrefs::Backup::backup_path("internal_prefs_8z/backup", "backup_path", VString());
// SettingsDataStorage::data_path has the same attribute name but lies under
// "kestrune/database/data_storage". This one is interface state; a change here does not alter the
// database setting.
const StBagKeyWithDefault<VString, VString> IUPrefs::Backup::data_path("internal_prefs_8z/backup", "data_path", VString());
// Not to be confused with IUPrefs::Project::structure_export_path, which has its own element. Each
// is remembered by itself.
const StBagKeyWithDefault<VString, VString> IUPrefs::Backup::structure_path("internal_prefs_8z/backup", "structure_path", VString());
// The page is a number with default 2. If the pages were ever reordered, stored numbers and this
// default would point to other pages, so the order is in effect part of the stored form.
const StBagKeyWithDefault<int, VLong> IUPrefs::Explorer::default_page("internal_prefs_8z/explorer", "default_page", 2);
// Independent of default_page, so a page may be remembered for an explorer that is stored as not
// expanded.
const StBagKeyWithDefault<bool, VBoolean> IUPrefs::Explorer::expanded("internal_prefs_8z/explorer", "expanded", true);
// The last key of the internal root. What follows is under "kestrune" again.
const StBagKeyWithDefault<VString, VString> IUPrefs::Project::structure_export_path("internal_prefs_8z/project", "structure_export_path", VString());
// The same marker default as the method editor's font and the same attribute name, in another
// element. A reader of either key has to test for the marker; resolving one font does not resolve
// the other.
const StBagKeyWithDefault<VString, VString> SettingsGeneral::font_name("kestrune/general/font", "font_name", VString("default_font"));
// Repeats the default 12 of PrefsMethodEditor::font_size. They are two stored values, so changing
// the general size does not change the method editor's.
const StBagKeyWithDefault<int, VLong> SettingsGeneral::font_size("kestrune/general/font", "font_size", 12);
// The path is "kestrune/general" itself, the parent of "font" and "mover". Attributes on the
// parent and its child elements live side by side without clashing.
const StBagKeyWithDefault<bool, VBoolean> SettingsGeneral::execute_host_database_event("kestrune/general", "execute_host_database_event", false);
// An enum with default value 0. Code that reads it gets ECompilerLastOpeningMode, but a number in
// a document may match no enumerator, so a switch on it needs a default branch.
const StBagKeyWithDefault<ECompilerLastOpeningMode, VLong> SettingsGeneral::last_opening_mode("kestrune/general", "last_opening_mode", static_cast<ECompilerLastOpeningMode>(0));
// An int in spite of a name that suggests yes or no. The log key in the same element is a real
// bool, so the two cannot share a helper typed for one of them.
const StBagKeyWithDefault<int, VLong> SettingsMover::always_display_dialog("kestrune/general/mover", "always_display_dialog", 0);
// One of eight keys of type ActionType in this element, one for each sort of object. Seven have
// the default 2; only tables differs, with 1.
const StBagKeyWithDefault<ActionType, VLong> SettingsMover::filters("kestrune/general/mover", "filters", static_cast<ActionType>(2));
// Stores the action as a number through VLong. The static_cast is needed because C++ does not
// convert an int to an enum by itself.
const StBagKeyWithDefault<ActionType, VLong> SettingsMover::forms("kestrune/general/mover", "forms", static_cast<ActionType>(2));
// The value names what to do with lists and is itself no list: its row is eKeyEnum and not
// eKeyList.
const StBagKeyWithDefault<ActionType, VLong> SettingsMover::lists("kestrune/general/mover", "lists", static_cast<ActionType>(2));
// The only bool in the "mover" element. It stands between the ActionType keys, so a loop over the
// element's rows must look at each row's kind and not assume that all are enums.
const StBagKeyWithDefault<bool, VBoolean> SettingsMover::log("kestrune/general/mover", "log", false);
// Typed separately from the others so that each sort of object can have its own action; there is
// no common key that they fall back to.
const StBagKeyWithDefault<ActionType, VLong> SettingsMover::menu_bars("kestrune/general/mover", "menu_bars", static_cast<ActionType>(2));
// When its attribute is absent the default is used for pictures alone, whatever the document
// stores for forms or lists.
const StBagKeyWithDefault<ActionType, VLong> SettingsMover::pictures("kestrune/general/mover", "pictures", static_cast<ActionType>(2));
// Its row instantiates Ops for ActionType over VLong, as do those of its seven fellows. The types
// in the row have to name the same enum as this definition.
const StBagKeyWithDefault<ActionType, VLong> SettingsMover::style_sheets("kestrune/general/mover", "style_sheets", static_cast<ActionType>(2));
// The exception among the eight: default 1 where the others have 2. Keep it in mind when the group
// is edited as a block, and keep the row's text at "1".
const StBagKeyWithDefault<ActionType, VLong> SettingsMover::tables("kestrune/general/mover", "tables", static_cast<ActionType>(1));
// The last ActionType key, back to the common default of 2.
const StBagKeyWithDefault<ActionType, VLong> SettingsMover::tips("kestrune/general/mover", "tips", static_cast<ActionType>(2));
// Off by default. The template text beside it can be stored all the same, so a stored template
// does not mean that the feature is on.
const StBagKeyWithDefault<bool, VBoolean> SettingsAutoComments::activated("kestrune/general/auto_comment", "activated", false);
// Text despite a name that reads like a switch; activated above is the switch. Testing this one as
// a bool does not compile into the intended question.
const StBagKeyWithDefault<VString, VString> SettingsAutoComments::use_template("kestrune/general/auto_comment", "use_template", VString());
// The element name "developper" is part of the stored path. Values already saved under it would be
// missed if the letters were changed, and readers would quietly get the defaults.
const StBagKeyWithDefault<bool, VBoolean> SettingsDevelopper::allow_read_only_structure("kestrune/interface/developper", "allow_read_only_structure", true);
// An int with default 0, not a switch. The attribute is spelled "design_acces", and a lookup, in
// the table as in a document, has to use exactly that spelling.
const StBagKeyWithDefault<int, VLong> SettingsDevelopper::design_acces("kestrune/interface/developper", "design_acces", 0);
// Worded as a negation: false, the default, leaves the filtering on. Code that asks whether to
// filter has to invert the value.
const StBagKeyWithDefault<bool, VBoolean> SettingsDevelopper::disable_formula_editor_filtering("kestrune/interface/developper", "disable_formula_editor_filtering", false);
// SettingsUser has a display_toolbar too, in the "user" element and with the opposite default.
// With both absent this one reads true and the user's reads false, so taking the wrong scope gives
// the wrong answer without an error.
const StBagKeyWithDefault<bool, VBoolean> SettingsDevelopper::display_toolbar("kestrune/interface/developper", "display_toolbar", true);
// A permission that has to be granted explicitly: an absent attribute reads as false.
const StBagKeyWithDefault<bool, VBoolean> SettingsUser::can_change_password("kestrune/interface/user", "can_change_password", false);
// The default 0 is also what a stored 0 gives. SettingsWeb::Passwords::generic_web_user is a
// similar number for web access, kept apart from this one.
const StBagKeyWithDefault<int, VLong> SettingsUser::default_user("kestrune/interface/user", "default_user", 0);
// Goes by name with sort_list, but each is its own attribute, so a list that is not displayed may
// still be stored as sorted.
const StBagKeyWithDefault<bool, VBoolean> SettingsUser::display_list("kestrune/interface/user", "display_list", true);
// The counterpart of SettingsDevelopper::display_toolbar, false here and true there. The qualified
// name is needed to find the right row.
const StBagKeyWithDefault<bool, VBoolean> SettingsUser::display_toolbar("kestrune/interface/user", "display_toolbar", false);
// On unless stored as false. The definitions in this element alternate between true and false
// defaults, so read each one instead of assuming a common value.
const StBagKeyWithDefault<bool, VBoolean> SettingsUser::flush_window("kestrune/interface/user", "flush_window", true);
// A display option with its own attribute; nothing here links it to other printing keys such as
// reload_form_during_print_selection in the database settings.
const StBagKeyWithDefault<bool, VBoolean> SettingsUser::print_progress("kestrune/interface/user", "print_progress", true);
// Same element as display_list, five definitions earlier or so in this block. The order of
// definitions has no effect on the document, where attributes have no order.
const StBagKeyWithDefault<bool, VBoolean> SettingsUser::sort_list("kestrune/interface/user", "sort_list", true);
// An absent attribute shows the screen, so a deployment that wants none has to store false.
const StBagKeyWithDefault<bool, VBoolean> SettingsUser::splash_screen("kestrune/interface/user", "splash_screen", true);
// Not the same as SettingsDevelopper::disable_formula_editor_filtering, although both concern the
// formula editor: another element, another sense and a value of its own.
const StBagKeyWithDefault<bool, VBoolean> SettingsUser::formula_editor_with_full_lists("kestrune/interface/user", "formula_editor_with_full_lists", false);
const StBagKeyWithDefault<VString, VString>
    SettingsSecurity::legacy_block_key("kestrune/security/legacy", "legacy_block_key", VString("4f766b5f55475f31"));
const StBagKeyWithDefault<VString, VString> SettingsSecurity::legacy_password_key("kestrune/security/legacy",
                                                                                  "legacy_password_key",
                                                                                  VString("4fdb30401092383e"));
// Belongs to the "user" element like the keys above the security pair, although it is defined
// after them. The table lists it in the same later place, so looking for it beside its group finds
// nothing in either list.
const StBagKeyWithDefault<bool, VBoolean> SettingsUser::sdi_application("kestrune/interface/user", "sdi_application", false);
// Five keys describe one shortcut: a key code and four modifier flags in the "add_subform"
// element. The code is stored as a number apart from the modifiers, so changing the key means
// writing key_code and leaves the flags untouched.
const StBagKeyWithDefault<int, VLong> SettingsShorcuts::AddSubform::key_code("kestrune/interface/shortcuts/add_subform", "key_code", 11311);
// Each modifier has its own bool, so a shortcut is matched only when all four flags agree with the
// keyboard state. The default set is command and shift on, alt and ctrl off.
const StBagKeyWithDefault<bool, VBoolean> SettingsShorcuts::AddSubform::alt("kestrune/interface/shortcuts/add_subform", "alt", false);
// True by default, together with shift. In the two input form shortcuts below it is false, so the
// five lines cannot be copied from one shortcut to another without looking at the defaults.
const StBagKeyWithDefault<bool, VBoolean> SettingsShorcuts::AddSubform::command("kestrune/interface/shortcuts/add_subform", "command", true);
// Separate from command, so both can be stored as true. Code that maps command to the control key
// on some platform has to decide what the pair then means.
const StBagKeyWithDefault<bool, VBoolean> SettingsShorcuts::AddSubform::ctrl("kestrune/interface/shortcuts/add_subform", "ctrl", false);
// The second modifier that is on by default. A document that stores only key_code therefore keeps
// command and shift for the new key.
const StBagKeyWithDefault<bool, VBoolean> SettingsShorcuts::AddSubform::shift("kestrune/interface/shortcuts/add_subform", "shift", true);
// The C++ scope is spelled AcceptInputform with a small f, unlike CancelInputForm. Find is
// case-sensitive: "SettingsShorcuts::AcceptInputform::key_code" has a row,
// "SettingsShorcuts::AcceptInputForm::key_code" has none.
const StBagKeyWithDefault<int, VLong> SettingsShorcuts::AcceptInputform::key_code("kestrune/interface/shortcuts/accept_input_form", "key_code", 19459);
// All four modifiers of this shortcut are false by default, which makes it the bare key until a
// document says otherwise.
const StBagKeyWithDefault<bool, VBoolean> SettingsShorcuts::AcceptInputform::alt("kestrune/interface/shortcuts/accept_input_form", "alt", false);
// Stored in "accept_input_form", so setting it does not change the command flag of the other
// shortcuts, whose attribute has the same name in other elements.
const StBagKeyWithDefault<bool, VBoolean> SettingsShorcuts::AcceptInputform::command("kestrune/interface/shortcuts/accept_input_form", "command", false);
// Three keys of this unit have an attribute called "ctrl". The element path makes the difference,
// and so does the scope in the qualified name.
const StBagKeyWithDefault<bool, VBoolean> SettingsShorcuts::AcceptInputform::ctrl("kestrune/interface/shortcuts/accept_input_form", "ctrl", false);
// Completes the group of five. A sixth property of a shortcut would need to be added to all three
// groups, as no type here ties them together.
const StBagKeyWithDefault<bool, VBoolean> SettingsShorcuts::AcceptInputform::shift("kestrune/interface/shortcuts/accept_input_form", "shift", false);
// Differs in its code from the accept shortcut; the modifiers of both are off by default. The two
// stay distinct through key_code alone, and nothing in the keys prevents a document from giving
// them the same combination.
const StBagKeyWithDefault<int, VLong> SettingsShorcuts::CancelInputForm::key_code("kestrune/interface/shortcuts/cancel_input_form", "key_code", 13595);
// The element is "cancel_input_form" while the C++ scope is CancelInputForm. The path has to be
// looked up here and cannot be formed from the scope by a rule.
const StBagKeyWithDefault<bool, VBoolean> SettingsShorcuts::CancelInputForm::alt("kestrune/interface/shortcuts/cancel_input_form", "alt", false);
// False, so the default shortcut works without a modifier. Storing true adds the modifier and does
// not create a second shortcut.
const StBagKeyWithDefault<bool, VBoolean> SettingsShorcuts::CancelInputForm::command("kestrune/interface/shortcuts/cancel_input_form", "command", false);
// Read as its own bool; an absent attribute is the same as a stored false, so a writer may leave
// it out without changing the shortcut.
const StBagKeyWithDefault<bool, VBoolean> SettingsShorcuts::CancelInputForm::ctrl("kestrune/interface/shortcuts/cancel_input_form", "ctrl", false);
// The last of the fifteen shortcut keys, five for each of three shortcuts.
const StBagKeyWithDefault<bool, VBoolean> SettingsShorcuts::CancelInputForm::shift("kestrune/interface/shortcuts/cancel_input_form", "shift", false);
// On by default. It is the opposite of its neighbour below, which must be stored as true to take
// effect.
const StBagKeyWithDefault<bool, VBoolean> SettingsInterfaceMisc::fields_enterable_in_dialogs("kestrune/interface/misc", "fields_enterable_in_dialogs", true);
// Changes how existing forms behave if its default is touched, as every document without the
// attribute would switch at once. The same holds for the other settings with a default.
const StBagKeyWithDefault<bool, VBoolean> SettingsInterfaceMisc::radio_buttons_grouped_by_name("kestrune/interface/misc", "radio_buttons_grouped_by_name", false);
// Uses -1 as default, a value outside the usual count from 0. It is a 32-bit signed number, so a
// reader must not use it as an index before checking it.
const StBagKeyWithDefault<int, VLong> SettingsInterfaceMisc::platform("kestrune/interface/misc", "platform", -1);
// Kept for one system next to win_auto_platform for the other. Both exist in each document
// whatever the machine, so a database moved between systems keeps both values.
const StBagKeyWithDefault<int, VLong> SettingsInterfaceMisc::mac_auto_platform("kestrune/interface/misc", "mac_auto_platform", -1);
// Same default and type as the mac key; only the attribute name selects the system. The running
// platform does not choose between them here, the caller does.
const StBagKeyWithDefault<int, VLong> SettingsInterfaceMisc::win_auto_platform("kestrune/interface/misc", "win_auto_platform", -1);
// Phrased as a prohibition: the default false lets such drops through, and true stops them.
const StBagKeyWithDefault<bool, VBoolean> SettingsInterfaceMisc::prevent_drop_not_coming_from_8z("kestrune/interface/misc", "prevent_drop_not_coming_from_8z", false);
// An int, default 1, although the name may suggest a file path. Reading it as text would use the
// wrong value type for the key.
const StBagKeyWithDefault<int, VLong> SettingsCompiler::compilation_path("kestrune/compiler/options", "compilation_path", 1);
// False by default, as are error_file, symbol_file and fat_binary in this element; range_checking
// is the bool that is true.
const StBagKeyWithDefault<bool, VBoolean> SettingsCompiler::display_warnings("kestrune/compiler/options", "display_warnings", false);
// Selects by name an output that is off until asked for. It does not depend on display_warnings,
// which has its own attribute.
const StBagKeyWithDefault<bool, VBoolean> SettingsCompiler::error_file("kestrune/compiler/options", "error_file", false);
// A number with default 1 and not a bool, so a reader has to expect values beyond 0 and 1.
const StBagKeyWithDefault<int, VLong> SettingsCompiler::initialize_local_variables("kestrune/compiler/options", "initialize_local_variables", 1);
// The one compiler bool that is on by default. A document has to store false explicitly to drop
// the checks.
const StBagKeyWithDefault<bool, VBoolean> SettingsCompiler::range_checking("kestrune/compiler/options", "range_checking", true);
// Like error_file this is only a switch; no key in this group says where such a file goes.
const StBagKeyWithDefault<bool, VBoolean> SettingsCompiler::symbol_file("kestrune/compiler/options", "symbol_file", false);
// Last key of the "compiler/options" element. The next two are in "compiler/typage" and the
// suffixes in "compiler/method_suffix", all under the one C++ scope SettingsCompiler.
const StBagKeyWithDefault<bool, VBoolean> SettingsCompiler::fat_binary("kestrune/compiler/options", "fat_binary", false);
// Shares type and default with default_for_numeric. The 2 is a plain int here, so the meaning of
// the number lies with the code that reads it.
const StBagKeyWithDefault<int, VLong> SettingsCompiler::default_for_button("kestrune/compiler/typage", "default_for_button", 2);
// Separate from the button key, so the two typings can differ although both start at 2.
const StBagKeyWithDefault<int, VLong> SettingsCompiler::default_for_numeric("kestrune/compiler/typage", "default_for_numeric", 2);
// A text that ends up in method names: changing the default would make projects that rely on it
// look for other methods. The five suffixes have to stay different from one another to name five
// different methods.
const StBagKeyWithDefault<VString, VString> SettingsCompiler::MethodSuffix::arrays("kestrune/compiler/method_suffix", "arrays", VString("Arrays"));
// Begins with the whole text of the arrays suffix: "Arrays" and "Arrays_Inter". A match on the
// start of the suffix would confuse them, so match the full text.
const StBagKeyWithDefault<VString, VString> SettingsCompiler::MethodSuffix::interprocess_arrays("kestrune/compiler/method_suffix", "interprocess_arrays", VString("Arrays_Inter"));
// Follows the same pattern as above, "Variables" plus "_Inter". The attribute name is in small
// letters while the value has capitals; the one is fixed by the document format and the other is
// an editable default.
const StBagKeyWithDefault<VString, VString> SettingsCompiler::MethodSuffix::interprocess_variables("kestrune/compiler/method_suffix", "interprocess_variables", VString("Variables_Inter"));
// Stands alone, without an "_Inter" form beside it. The group has three plain suffixes and two
// with that ending.
const StBagKeyWithDefault<VString, VString> SettingsCompiler::MethodSuffix::methods("kestrune/compiler/method_suffix", "methods", VString("Methods"));
// The short form whose text is the start of the interprocess one. Test for the longer suffix first
// when a name is classified by what it contains.
const StBagKeyWithDefault<VString, VString> SettingsCompiler::MethodSuffix::variables("kestrune/compiler/method_suffix", "variables", VString("Variables"));
// An opt-in: a database without the attribute does not allow it. The opening modes named by
// kOPEN_READ_ONLY and kOPEN_READ_WRITE are texts and not values of this bool.
const StBagKeyWithDefault<bool, VBoolean> SettingsDataStorage::allow_data_read_only("kestrune/database/data_storage", "allow_data_read_only", false);
// Off by default and in the same element as data_path, so this element mixes switches with a path.
const StBagKeyWithDefault<bool, VBoolean> SettingsDataStorage::allow_deletion_control("kestrune/database/data_storage", "allow_deletion_control", false);
// The attribute name is as stored, "use_arobase_as_wildcard". The default is false, so the
// behaviour named here starts only when a database asks for it.
const StBagKeyWithDefault<bool, VBoolean> SettingsDataStorage::use_arobase_as_wildcard("kestrune/database/data_storage", "use_arobase_as_wildcard", false);
// The setting of the database itself. IUPrefs::Backup::data_path has the same last name but the
// other root, and the two rows are told apart by their qualified names.
const StBagKeyWithDefault<VString, VString> SettingsDataStorage::data_path("kestrune/database/data_storage", "data_path", VString());
// False until stored otherwise. It changes nothing in the cache group below, where the delay of a
// flush is a key of its own.
const StBagKeyWithDefault<bool, VBoolean> SettingsDataStorage::faster_commits("kestrune/database/data_storage", "faster_commits", false);
// With size_minimum the pair of limits: by default 100 and 400, and the fixed size of 200 lies
// between them. The keys do not enforce that order, so a document may store a minimum above the
// maximum and the reader has to deal with it.
const StBagKeyWithDefault<int, VLong> SettingsCacheDB8Z::size_maximum("kestrune/database/cache", "size_maximum", 400);
// Defined after the maximum, so take care not to read the two lines as lowest first. The names
// state which limit is which.
const StBagKeyWithDefault<int, VLong> SettingsCacheDB8Z::size_minimum("kestrune/database/cache", "size_minimum", 100);
// The default 512 is larger than size_maximum's 400, so the reserve is not a part of that maximum;
// treat them as independent quantities.
const StBagKeyWithDefault<int, VLong> SettingsCacheDB8Z::size_reserved("kestrune/database/cache", "size_reserved", 512);
// A share of 50 by default, stored as a whole number and not as 0.5. Multiply before dividing by
// 100: 50 * 300 / 100 is 150, while 50 / 100 * 300 is 0 in integer arithmetic.
const StBagKeyWithDefault<int, VLong> SettingsCacheDB8Z::percentage("kestrune/database/cache", "percentage", 50);
// Goes with the case in which the size is not adaptive, going by the names; by default adaptative
// is true, so changing only this number may have no visible effect.
const StBagKeyWithDefault<int, VLong> SettingsCacheDB8Z::size_fixed("kestrune/database/cache", "size_fixed", 200);
// Both ways of sizing keep their values in the document at the same time; this bool picks between
// them without erasing either.
const StBagKeyWithDefault<bool, VBoolean> SettingsCacheDB8Z::adaptative("kestrune/database/cache", "adaptative", true);
// Text and not a number, as the default "20s" carries a letter after the digits. A reader that
// converts the whole string as a number has to cope with that letter, and a writer should keep it.
const StBagKeyWithDefault<VString, VString> SettingsCacheDB8Z::flush_buffer_delay("kestrune/database/cache", "flush_buffer_delay", VString("20s"));
// False by default. It stands apart from the size keys: storing it does not change any of them.
const StBagKeyWithDefault<bool, VBoolean> SettingsCacheDB8Z::keep_in_physical_memory("kestrune/database/cache", "keep_in_physical_memory", false);
// The three priorities have the same default, -2, and differ by role: one attribute each for mono,
// remote and server. A machine reads the one that fits its role, so setting one does not affect
// the others.
const StBagKeyWithDefault<int, VLong> SettingsCPU::for_mono("kestrune/database/cpu_priority", "for_mono", -2);
// Signed like its neighbours. The order of priorities, if values are compared, therefore runs
// through zero, and an unsigned comparison would put -2 above every positive value.
const StBagKeyWithDefault<int, VLong> SettingsCPU::for_remote("kestrune/database/cpu_priority", "for_remote", -2);
// The third of the roles. A new role would need a key, a row and a declaration of its own, as
// there is no common fallback.
const StBagKeyWithDefault<int, VLong> SettingsCPU::for_server("kestrune/database/cpu_priority", "for_server", -2);
// An int with default 0, alone in the "intl" element. Removing this key would leave the element
// without a reader here.
const StBagKeyWithDefault<int, VLong> SettingsIntl::object_inversion("kestrune/database/intl", "object_inversion", 0);
// Opens the "database/misc" group, whose defaults are mixed: this and quicktime_support are false,
// the others in that element are true.
const StBagKeyWithDefault<bool, VBoolean> SettingsDatabaseMisc::reload_form_during_print_selection("kestrune/database/misc", "reload_form_during_print_selection", false);
// Changing this default alters how nested transactions behave in every database that never stored
// the attribute, so treat it as part of the contract with existing databases.
const StBagKeyWithDefault<bool, VBoolean> SettingsDatabaseMisc::allow_nested_transactions("kestrune/database/misc", "allow_nested_transactions", true);
// True by default and separate from store_unicode_tokens. The two can be stored with different
// values, so code must not infer one from the other.
const StBagKeyWithDefault<bool, VBoolean> SettingsDatabaseMisc::unicode_mode("kestrune/database/misc", "unicode_mode", true);
// On when absent. It is a database setting, not a user preference, so it sits in the database
// settings tree and applies whatever the user's preferences say.
const StBagKeyWithDefault<bool, VBoolean> SettingsDatabaseMisc::period_and_commas_in_numerics("kestrune/database/misc", "period_and_commas_in_numerics", true);
// The second false default in this element. A database that depends on it has to store true.
const StBagKeyWithDefault<bool, VBoolean> SettingsDatabaseMisc::quicktime_support("kestrune/database/misc", "quicktime_support", false);
// Concerns how tokens are stored, going by its name, so databases with different values may hold
// different forms; keep the default stable for those without the attribute.
const StBagKeyWithDefault<bool, VBoolean> SettingsDatabaseMisc::store_unicode_tokens("kestrune/database/misc", "store_unicode_tokens", true);
// Default true for a missing attribute. An older document that never stored it therefore gets the
// same value as a newly made one.
const StBagKeyWithDefault<bool, VBoolean> SettingsDatabaseMisc::accept_dot_syntax("kestrune/database/misc", "accept_dot_syntax", true);
// The scope is SettingsDatabaseMisc but the path is "kestrune/general", not
// "kestrune/database/misc". Look in the "general" element for the value; the next key is there
// too, and allow_json_dates after it is back in "misc".
const StBagKeyWithDefault<EStartMode, VLong> SettingsDatabaseMisc::startup_environnement("kestrune/general", "startup_environnement", static_cast<EStartMode>(0));
// Also on "kestrune/general", next to last_opening_mode and execute_host_database_event of
// SettingsGeneral. Attribute names have to stay unique over both C++ scopes, as they share this
// one element.
const StBagKeyWithDefault<bool, VBoolean> SettingsDatabaseMisc::allow_user_settings("kestrune/general", "allow_user_settings", false);
// Returns to the "database/misc" element after two keys of "general". Its default is true, like
// most of that element's switches.
const StBagKeyWithDefault<bool, VBoolean> SettingsDatabaseMisc::allow_json_dates("kestrune/database/misc", "allow_json_dates", true);
// The three deployment switches are all false by default, so a plain application has none of them
// until its settings say so.
const StBagKeyWithDefault<bool, VBoolean> SettingsDeployment::generate_applications_for_read_only_deployment("kestrune/deployment", "generate_applications_for_read_only_deployment", false);
// Has to be stored as true for self-tests to be allowed; a missing "deployment" element reads as
// not allowed. Turning the default around would allow them in every database that has no such
// attribute.
const StBagKeyWithDefault<bool, VBoolean> SettingsDeployment::allow_self_tests("kestrune/deployment",
                                                                               "allow_self_tests", false);
// Absence means not allowed. Code that loads plug-ins by this setting has to read it before it
// loads them, since the key holds a permission and undoes nothing.
const StBagKeyWithDefault<bool, VBoolean> SettingsDeployment::allow_downloaded_plugins("kestrune/deployment",
                                                                                       "allow_downloaded_plugins",
                                                                                       false);
// The attribute has a capital Z, "allow_8Z_remote_connexion", while other names here use a small
// one, as in "allow_8zsync_urls". Both the attribute and the qualified name are matched with their
// case.
const StBagKeyWithDefault<bool, VBoolean> SettingsServer::allow_8Z_remote_connexion("kestrune/server/network/options", "allow_8Z_remote_connexion", true);
// Names the publication, while the port below says where it is reached. Neither is derived from
// the other in these definitions.
const StBagKeyWithDefault<VString, VString> SettingsServer::publication_name("kestrune/server/network/options", "publication_name", VString());
// Next to the SQL server's default of 19812, one higher, so the two servers do not ask for the
// same port by default. Keep them different if either is changed, as two listeners cannot normally
// share one TCP port on the same address.
const StBagKeyWithDefault<int, VLong> SettingsServer::publication_port("kestrune/server/network/options", "publication_port", 19813);
// On by default, unlike the publish_at_startup of the web settings and the launch_at_startup of
// SQL and REST, which are false. The same attribute name exists in several elements with different
// defaults.
const StBagKeyWithDefault<bool, VBoolean> SettingsServer::publish_at_startup("kestrune/server/network/options", "publish_at_startup", true);
// False selects the newer layer by default. Both ends of a connection have to speak the same
// protocol, so a change of this value concerns the clients as well as the server.
const StBagKeyWithDefault<bool, VBoolean> SettingsServer::use_legacy_network_layer("kestrune/server/network/options", "use_legacy_network_layer", false);
// An int with no unit in its name or value. Check the reader for the unit before comparing it with
// other timeouts here, such as the 480 and the 15 of the web settings.
const StBagKeyWithDefault<int, VLong> SettingsServer::connections_timeout("kestrune/server/network/client_server", "connections_timeout", 1);
// Moved to the "client_server" element with the timeout above; the publication keys are in
// "network/options". One C++ scope covers both.
const StBagKeyWithDefault<bool, VBoolean> SettingsServer::auto_register_clients("kestrune/server/network/client_server", "auto_register_clients", false);
// A number with default 1, not a bool, so testing it for truth would merge all values other than 0
// into one.
const StBagKeyWithDefault<int, VLong> SettingsServer::update_resources_folder("kestrune/server/network/client_server", "update_resources_folder", 1);
// True by default, where SettingsSQL::enable_ssl is false. Each server has a switch of its own,
// and setting this one says nothing about the SQL or web connections.
const StBagKeyWithDefault<bool, VBoolean> SettingsServer::use_encryption("kestrune/server/network/client_server", "use_encryption", true);
// Off by default. The text key beside it can be filled in without this being on, so a reader has
// to check the bool and not the presence of the text.
const StBagKeyWithDefault<bool, VBoolean> SettingsServer::SettingsSSO::authenticate("kestrune/server/network/sso", "authenticate", false);
// In the "sso" element with authenticate. It is read as plain text; nothing in the key checks its
// form.
const StBagKeyWithDefault<VString, VString> SettingsServer::SettingsSSO::spn("kestrune/server/network/sso", "spn", VString());
// A list key: it names the "allow_deny" children of "allow_deny_table", each of which is one entry
// with the two attributes below. The default 0 is not a rule for addresses; an absent table just
// has no entries.
const StBagKeyWithDefault<char, VByte> SettingsServer::IPConfig::allow_deny("kestrune/server/ip_config/allow_deny_table", "allow_deny", 0);
// Only meaningful on a child of the allow_deny list. Having no default, it gives nothing for an
// entry without an address, and the reader must decide whether such an entry counts.
const StPackedDictionaryKey SettingsServer::IPConfig::address("address");
// The same entry's verdict, kept as an attribute and not as two separate lists. A reader has to
// take address and allow from the same child, or it would pair one entry's address with another's
// verdict.
const StPackedDictionaryKey SettingsServer::IPConfig::allow("allow");
// The first of four switches in "server/misc" that are all true by default, so a server without
// that element has the four on.
const StBagKeyWithDefault<bool, VBoolean> SettingsServer::Misc::query_by_formula_on_server("kestrune/server/misc", "query_by_formula_on_server", true);
// Separate from the query switch, so queries and sorts by formula can be placed on different
// sides.
const StBagKeyWithDefault<bool, VBoolean> SettingsServer::Misc::order_by_formula_on_server("kestrune/server/misc", "order_by_formula_on_server", true);
// Adds to the query switch above and does not replace it; the two can be stored in any
// combination.
const StBagKeyWithDefault<bool, VBoolean> SettingsServer::Misc::query_by_formula_uses_joins("kestrune/server/misc", "query_by_formula_uses_joins", true);
// Despite the word startup this has nothing to do with publish_at_startup: the server may publish
// without a window, or open one without publishing.
const StBagKeyWithDefault<bool, VBoolean> SettingsServer::Misc::open_admin_window_at_startup("kestrune/server/misc", "open_admin_window_at_startup", true);
// False, so the SQL server has to be asked for. Its port and address can be stored beforehand and
// wait until the switch is set.
const StBagKeyWithDefault<bool, VBoolean> SettingsSQL::launch_at_startup("kestrune/sql/publication", "launch_at_startup", false);
// One below the application server's 19813. The attribute is "port_number", as in the web and PHP
// settings, so the element decides which server a port belongs to.
const StBagKeyWithDefault<int, VLong> SettingsSQL::port_number("kestrune/sql/publication", "port_number", 19812);
// An address held as a 32-bit number with default -1; the web server's default is 0, and
// SettingsPHP keeps its address as text. The three ip_address keys are therefore not
// interchangeable, in type or in default.
const StBagKeyWithDefault<int, VLong> SettingsSQL::ip_address("kestrune/sql/publication", "ip_address", -1);
// A switch for this server alone. The web server's equivalent is called allow_ssl and is true by
// default.
const StBagKeyWithDefault<bool, VBoolean> SettingsSQL::enable_ssl("kestrune/sql/publication", "enable_ssl", false);
// The last key of "sql/publication". The access groups and the engine options that follow have
// elements of their own.
const StBagKeyWithDefault<bool, VBoolean> SettingsSQL::allow_flash_player_requests("kestrune/sql/publication", "allow_flash_player_requests", false);
// Three numbers set who may do what: 0 for the two data levels and 1 for full by default. The
// numbers are plain ints, so mixing them up among the three compiles without a warning.
const StBagKeyWithDefault<int, VLong> SettingsSQL::AccessGroups::data_read_only("kestrune/sql/access", "data_read_only", 0);
// Stands between read only and full. The levels are separate attributes, and the keys do not say
// that one includes another; that is for the reader to decide.
const StBagKeyWithDefault<int, VLong> SettingsSQL::AccessGroups::data_read_write("kestrune/sql/access", "data_read_write", 0);
// The exception in the group: its default is 1 where the other two have 0. The row's text is "1"
// to match.
const StBagKeyWithDefault<int, VLong> SettingsSQL::AccessGroups::full("kestrune/sql/access", "full", 1);
// False by default. It acts on the SQL engine's element and is separate from
// allow_nested_transactions in the database settings.
const StBagKeyWithDefault<bool, VBoolean> SettingsSQL::auto_commit_transactions("kestrune/sql/engine", "auto_commit_transactions", false);
// True when absent, so changing the default would change the results of text comparisons for
// databases that never stored the setting.
const StBagKeyWithDefault<bool, VBoolean> SettingsSQL::case_sensitive("kestrune/sql/engine", "case_sensitive", true);
// From here to the REST access key come the settings of the standalone web server. The
// SettingsWebOnRemote group further down repeats most of them, so an edit here usually raises the
// question whether its twin should follow.
const StBagKeyWithDefault<bool, VBoolean> SettingsWeb::publish_at_startup("kestrune/web/standalone_server/configuration", "publish_at_startup", false);
// The standard HTTP port. Many Unix systems let only privileged processes listen below 1024, so
// publishing on this default can fail where a higher port would work.
const StBagKeyWithDefault<int, VLong> SettingsWeb::port_number("kestrune/web/standalone_server/configuration", "port_number", 80);
// A number with default 0, beside listening_address, which is text. The two are separate stored
// values and a reader has to settle which one it follows.
const StBagKeyWithDefault<int, VLong> SettingsWeb::ip_address("kestrune/web/standalone_server/configuration", "ip_address", 0);
// Text can hold address forms that do not fit the 32-bit number above, such as IPv6. Setting this
// one leaves ip_address as stored.
const StBagKeyWithDefault<VString, VString> SettingsWeb::listening_address("kestrune/web/standalone_server/configuration", "listening_address", VString());
// Spelled "allowHttp" in mixed case, whereas its neighbour is "allow_ssl". The attribute and the
// table name both keep that spelling, and a lookup for "allow_http" finds nothing.
const StBagKeyWithDefault<bool, VBoolean> SettingsWeb::allowHttp("kestrune/web/standalone_server/configuration", "allowHttp", true);
// Independent of allowHttp: both are true by default, and a document may turn off either one or
// both, which leaves no protocol allowed.
const StBagKeyWithDefault<bool, VBoolean> SettingsWeb::allow_ssl("kestrune/web/standalone_server/configuration", "allow_ssl", true);
// The standard HTTPS port, kept apart from port_number so that both protocols can be served at
// once. The two values have to differ for that.
const StBagKeyWithDefault<int, VLong> SettingsWeb::https_port_number("kestrune/web/standalone_server/configuration", "https_port_number", 443);
// True when absent. It shares the "configuration" element with the ports and addresses, not the
// "options" elements that hold the cache and process settings.
const StBagKeyWithDefault<bool, VBoolean> SettingsWeb::reuse_context("kestrune/web/standalone_server/configuration", "reuse_context", true);
// In "options/filters", although it is defined among keys of "configuration". Off by default, so
// such addresses have to be allowed explicitly.
const StBagKeyWithDefault<bool, VBoolean> SettingsWeb::allow_8zsync_urls("kestrune/web/standalone_server/options/filters", "allow_8zsync_urls", false);
// Back in "configuration" after one key of "options/filters". The next key adds a "hosts" element
// below the same parent.
const StBagKeyWithDefault<bool, VBoolean> SettingsWeb::automatic_session_management("kestrune/web/standalone_server/configuration", "automatic_session_management", true);
// Names the repeated "host" children, one for each host, with the four attributes below. As for
// the other list keys, the char type and the 0 are no setting, and the row is of kind eKeyList.
const StBagKeyWithDefault<char, VByte> SettingsWeb::Hosts::host("kestrune/web/standalone_server/configuration/hosts", "host", 0);
// Identifies a host independently of its name, which can then be changed without breaking
// references to the host.
const StPackedDictionaryKey SettingsWeb::Hosts::id("id");
// Attribute keys with this same text exist for window positions and for the remote hosts. They are
// separate objects and give their attribute of whichever child they are applied to.
const StPackedDictionaryKey SettingsWeb::Hosts::name("name");
// Has no default of its own; kDEFAULT_HOST_ROOT is the text that stands ready for it. The reader
// has to apply that text when the attribute is missing.
const StPackedDictionaryKey SettingsWeb::Hosts::html_root("html_root");
// The last of the four host attributes, with kDEFAULT_HOST_PAGE as the matching constant.
const StPackedDictionaryKey SettingsWeb::Hosts::home_page("home_page");
// The sizes below stay stored when this is false, so the cache can be turned on again with its
// earlier limits.
const StBagKeyWithDefault<bool, VBoolean> SettingsWeb::Cache::use_8z_web_cache("kestrune/web/standalone_server/options/cache", "use_8z_web_cache", true);
// 524288 is 512 * 1024. The next key's default is 512, so do not compare the two numbers before
// checking in the reader that both are in the same unit.
const StBagKeyWithDefault<int, VLong> SettingsWeb::Cache::cache_max_size("kestrune/web/standalone_server/options/cache", "cache_max_size", 524288);
// Limits a single object, while the key above limits the whole. Nothing here makes sure that one
// object's limit fits inside the total.
const StBagKeyWithDefault<int, VLong> SettingsWeb::Cache::cached_object_max_size("kestrune/web/standalone_server/options/cache", "cached_object_max_size", 512);
// The name gives no unit, and the default 480 must not be compared directly with the keep-alive
// timeout of 15 without knowing both units.
const StBagKeyWithDefault<int, VLong> SettingsWeb::Processes::timeout_for_inactives("kestrune/web/standalone_server/options/web_processes", "timeout_for_inactives", 480);
// By default well above pool_max: 100 against 10. The number that may run at once and the number
// kept in the pool are different limits.
const StBagKeyWithDefault<int, VLong> SettingsWeb::Processes::max_concurrent("kestrune/web/standalone_server/options/web_processes", "max_concurrent", 100);
// With pool_max it forms a range, 0 to 10 by default. The keys are independent, so a document can
// store a minimum above the maximum, and the reader has to expect that.
const StBagKeyWithDefault<int, VLong> SettingsWeb::Processes::pool_min("kestrune/web/standalone_server/options/web_processes", "pool_min", 0);
// The upper end of the pool. Lowering it below a stored pool_min turns the range around, so change
// the two together.
const StBagKeyWithDefault<int, VLong> SettingsWeb::Processes::pool_max("kestrune/web/standalone_server/options/web_processes", "pool_max", 10);
// Has no twin in SettingsWebOnRemote::Processes. Code written for both groups cannot count on
// finding this key on the remote side.
const StBagKeyWithDefault<bool, VBoolean> SettingsWeb::Processes::preemptive("kestrune/web/standalone_server/options/web_processes", "preemptive", false);
// An int with default 0 that selects a way of working, not a password. No password is held by the
// three keys of this element.
const StBagKeyWithDefault<int, VLong> SettingsWeb::Passwords::kind("kestrune/web/standalone_server/options/web_passwords", "kind", 0);
// Stored apart from kind, so a document can combine them freely and the reader has to define what
// each combination means.
const StBagKeyWithDefault<bool, VBoolean> SettingsWeb::Passwords::with_8z_passwords("kestrune/web/standalone_server/options/web_passwords", "with_8z_passwords", false);
// A number for a user, default 0, with the same form as SettingsUser::default_user. They are
// separate settings for web access and for normal use.
const StBagKeyWithDefault<int, VLong> SettingsWeb::Passwords::generic_web_user("kestrune/web/standalone_server/options/web_passwords", "generic_web_user", 0);
// Off by default. Together with standard_set it governs the text sent out, but neither key changes
// when the other is written.
const StBagKeyWithDefault<bool, VBoolean> SettingsWeb::CharSet::send_extended("kestrune/web/standalone_server/options/text_conversion", "send_extended", false);
// The character set is held by its name, default "UTF-8", and not as a number. A reader has to
// turn the name into a converter and handle a name it does not know.
const StBagKeyWithDefault<VString, VString> SettingsWeb::CharSet::standard_set("kestrune/web/standalone_server/options/text_conversion", "standard_set", VString("UTF-8"));
// When false, the two limits below have nothing to act on but stay stored for the next time.
const StBagKeyWithDefault<bool, VBoolean> SettingsWeb::KeepAlive::with_keep_alive("kestrune/web/standalone_server/options/keep_alive", "with_keep_alive", true);
// Bounds a kept connection by the number of requests, while timeout bounds it by time. Both are
// absent or present on their own: storing only this one leaves the timeout at 15.
const StBagKeyWithDefault<int, VLong> SettingsWeb::KeepAlive::requests_number("kestrune/web/standalone_server/options/keep_alive", "requests_number", 100);
// The other bound of a kept connection. The word timeout also appears in timeout_for_inactives,
// which belongs to the web processes and not to connections.
const StBagKeyWithDefault<int, VLong> SettingsWeb::KeepAlive::timeout("kestrune/web/standalone_server/options/keep_alive", "timeout", 15);
// A number, default 0, that tells the form of the log, while the tokens below are text. A change
// of the numbering would give stored logs settings another meaning.
const StBagKeyWithDefault<int, VLong> SettingsWeb::Log::format("kestrune/web/standalone_server/log", "format", 0);
// Read as one text. The key does not split it, so the separator is a matter between the code that
// writes it and the code that reads it.
const StBagKeyWithDefault<VString, VString> SettingsWeb::Log::tokens("kestrune/web/standalone_server/log", "tokens", VString());
// Selects among the schedules by a number, default 0. The four schedule texts and the size below
// are all kept at the same time, whichever one the mode picks.
const StBagKeyWithDefault<int, VLong> SettingsWeb::Log::Backup::mode("kestrune/web/standalone_server/log/backup", "mode", 0);
// Two numbers in one text, separated by a semicolon: "12;0" splits into 12 and 0. The schedules
// have different numbers of parts, so each needs its own way of reading.
const StBagKeyWithDefault<VString, VString> SettingsWeb::Log::Backup::hourly("kestrune/web/standalone_server/log/backup", "hourly", VString("12;0"));
// Also two parts, 7 and 0 by default. The same shape as the hourly text does not mean the same
// fields, so do not pass one to the reader of the other.
const StBagKeyWithDefault<VString, VString> SettingsWeb::Log::Backup::daily("kestrune/web/standalone_server/log/backup", "daily", VString("7;0"));
// Nested: the part after the first semicolon is itself in braces, "{0;0}". Splitting the whole
// text at semicolons would give "1", "{0" and "0}", so a reader has to respect the braces.
const StBagKeyWithDefault<VString, VString> SettingsWeb::Log::Backup::weekly("kestrune/web/standalone_server/log/backup", "weekly", VString("1;{0;0}"));
// Three flat parts, 1, 1 and 0, with no braces. A missing or extra part in a stored text is not
// caught by the key.
const StBagKeyWithDefault<VString, VString> SettingsWeb::Log::Backup::monthly("kestrune/web/standalone_server/log/backup", "monthly", VString("1;1;0"));
// 1048576 is 1024 * 1024. The value is a 32-bit signed number, so a limit above 2147483647 cannot
// be stored here.
const StBagKeyWithDefault<int, VLong> SettingsWeb::Log::Backup::size("kestrune/web/standalone_server/log/backup", "size", 1048576);
// In "webservices/server", like the name and the name space below; the method prefix after them is
// in "webservices/client". One C++ scope holds both ends.
const StBagKeyWithDefault<bool, VBoolean> SettingsWeb::WebServices::allow_requests("kestrune/web/standalone_server/webservices/server", "allow_requests", true);
// The default has to be usable as a service name by itself, hence an underscore and no space.
// Stored names of other forms reach the reader unchecked.
const StBagKeyWithDefault<VString, VString> SettingsWeb::WebServices::name("kestrune/web/standalone_server/webservices/server", "name", VString("A_WebService"));
// A name space is an identifier and need not lead to a page. Clients compare it character by
// character, so changing the default would make services that rely on it look like different ones.
const StBagKeyWithDefault<VString, VString> SettingsWeb::WebServices::name_space("kestrune/web/standalone_server/webservices/server", "name_space", VString("http://www.kestrune.example/namespace/default"));
// The client-side key of the group. The default ends in an underscore, so joining it to a name
// gives "proxy_Name" with no separator added by the caller.
const StBagKeyWithDefault<VString, VString> SettingsWeb::WebServices::wizard_method_prefix("kestrune/web/standalone_server/webservices/client", "wizard_method_prefix", VString("proxy_"));
// The only key of the "misc" element that is true by default; the other five are false.
const StBagKeyWithDefault<bool, VBoolean> SettingsWeb::Misc::use_new_context_ref_mode("kestrune/web/standalone_server/misc", "use_new_context_ref_mode", true);
// False keeps the slash. Changing the default would change the addresses that existing databases
// receive or compare, for all that never stored the attribute.
const StBagKeyWithDefault<bool, VBoolean> SettingsWeb::Misc::remove_slash("kestrune/web/standalone_server/misc", "remove_slash", false);
// Not the opposite of use_new_context_ref_mode, in spite of the similar words: each has its own
// attribute and its own default.
const StBagKeyWithDefault<bool, VBoolean> SettingsWeb::Misc::use_contextual_mode("kestrune/web/standalone_server/misc", "use_contextual_mode", false);
// Off when absent. As a bool it can only choose whether such control is used, not how.
const StBagKeyWithDefault<bool, VBoolean> SettingsWeb::Misc::use_js_for_entry_control("kestrune/web/standalone_server/misc", "use_js_for_entry_control", false);
// Its attribute name is close to automatic_session_management, which is in "configuration" and
// true by default. Take care to pick the right one.
const StBagKeyWithDefault<bool, VBoolean> SettingsWeb::Misc::automatic_variables_management("kestrune/web/standalone_server/misc", "automatic_variables_management", false);
// Has no counterpart among the SettingsWebOnRemote::Misc keys, so it can be set for the standalone
// server only. Five of the six switches of this group are repeated there.
const StBagKeyWithDefault<bool, VBoolean>
    SettingsWeb::Misc::tags_in_produced_text("kestrune/web/standalone_server/misc", "tags_in_produced_text", false);
// The REST service has its own switch and does not follow publish_at_startup of the web server;
// both are false by default.
const StBagKeyWithDefault<bool, VBoolean> SettingsWeb::REST::launch_at_startup("kestrune/web/standalone_server/rest", "launch_at_startup", false);
// Stored without slashes: "rest" and not "/rest/". Code that builds or matches an address has to
// add them itself and should expect that a stored text may contain some.
const StBagKeyWithDefault<VString, VString> SettingsWeb::REST::rest_prefix("kestrune/web/standalone_server/rest", "rest_prefix", VString("rest"));
// A group number, default 0, in the "rest/access" element. Unlike the SQL access settings with
// their three levels, this one has a single level.
const StBagKeyWithDefault<int, VLong> SettingsWeb::REST::AccessGroups::read_write("kestrune/web/standalone_server/rest/access", "read_write", 0);
// The start of the group for the web server on a remote machine. Its keys use scope
// SettingsWebOnRemote and are objects of their own; code for one server cannot be pointed at the
// other by changing a path at run time.
const StBagKeyWithDefault<bool, VBoolean> SettingsWebOnRemote::publish_at_startup("kestrune/web/remote/configuration", "publish_at_startup", false);
// Also 80, like the standalone server's. If both servers were to publish on one machine with their
// defaults, they would ask for the same TCP port.
const StBagKeyWithDefault<int, VLong> SettingsWebOnRemote::port_number("kestrune/web/remote/configuration", "port_number", 80);
const StBagKeyWithDefault<int, VLong> SettingsWebOnRemote::ip_address("kestrune/web//configuration", "ip_address", 0);
// Text like its standalone twin but a separate value, so a remote machine can listen on another
// address than the standalone server.
const StBagKeyWithDefault<VString, VString> SettingsWebOnRemote::listening_address("kestrune/web/remote/configuration", "listening_address", VString());
const StBagKeyWithDefault<bool, VBoolean> SettingsWebOnRemote::allowHttp("kestrune/web/standalone_server/configuration", "allowHttp", true);
// Same default as the standalone twin. The two are compared by hand only: no code here checks that
// the groups agree.
const StBagKeyWithDefault<bool, VBoolean> SettingsWebOnRemote::allow_ssl("kestrune/web/remote/configuration", "allow_ssl", true);
// The standard HTTPS port again. Together with port_number it needs to stay different within this
// group, just as in the standalone one.
const StBagKeyWithDefault<int, VLong> SettingsWebOnRemote::https_port_number("kestrune/web/remote/configuration", "https_port_number", 443);
// In the table its row differs from the twin's in qualified name, path and key address, and is
// equal in attribute, kind, default and functions. Those are the three things to change when a row
// is copied between the groups.
const StBagKeyWithDefault<bool, VBoolean> SettingsWebOnRemote::reuse_context("kestrune/web/remote/configuration", "reuse_context", true);
// Keeps the layout of the standalone tree: "options/filters" under "web/remote" instead of
// "web/standalone_server".
const StBagKeyWithDefault<bool, VBoolean> SettingsWebOnRemote::allow_8zsync_urls("kestrune/web/remote/options/filters", "allow_8zsync_urls", false);
// Stored for the remote server by itself. Turning sessions off for the standalone server does not
// turn them off here.
const StBagKeyWithDefault<bool, VBoolean> SettingsWebOnRemote::automatic_session_management("kestrune/web/remote/configuration", "automatic_session_management", true);
// Names the host children of the remote tree. The path ends in "configuration/hosts", as in the
// standalone one, so the same reading steps work once the other list key is used.
const StBagKeyWithDefault<char, VByte> SettingsWebOnRemote::Hosts::host("kestrune/web/remote/configuration/hosts", "host", 0);
// A separate object from SettingsWeb::Hosts::id although the text is equal. Either would find the
// attribute "id" on a given child; using the one of the same scope keeps the code clear.
const StPackedDictionaryKey SettingsWebOnRemote::Hosts::id("id");
// An attribute without a default, for which SettingsWebOnRemote::Hosts::kDEFAULT_HOST_NAME is the
// matching constant.
const StPackedDictionaryKey SettingsWebOnRemote::Hosts::name("name");
// Read from the host child itself, so two hosts can have different roots and each needs its own
// fallback to the constant.
const StPackedDictionaryKey SettingsWebOnRemote::Hosts::html_root("html_root");
// Its row, like those of the other attribute keys, has no functions to call. A generic walk over
// the table has to skip it.
const StPackedDictionaryKey SettingsWebOnRemote::Hosts::home_page("home_page");
// Switches the remote server's cache only; its two limits follow in the same element.
const StBagKeyWithDefault<bool, VBoolean> SettingsWebOnRemote::Cache::use_8z_web_cache("kestrune/web/remote/options/cache", "use_8z_web_cache", true);
// Same number as on the standalone side, stored apart, so a remote machine with less memory can be
// given a smaller cache.
const StBagKeyWithDefault<int, VLong> SettingsWebOnRemote::Cache::cache_max_size("kestrune/web/remote/options/cache", "cache_max_size", 524288);
// The limit for one object. Raising the total above does not raise this one, so large objects can
// still be refused with a large cache.
const StBagKeyWithDefault<int, VLong> SettingsWebOnRemote::Cache::cached_object_max_size("kestrune/web/remote/options/cache", "cached_object_max_size", 512);
// Starts the remote group of process settings, which has four keys; the standalone group has a
// fifth, preemptive.
const StBagKeyWithDefault<int, VLong> SettingsWebOnRemote::Processes::timeout_for_inactives("kestrune/web/remote/options/web_processes", "timeout_for_inactives", 480);
// The default equals that of the standalone side, 100, as do those of the pool limits. A document
// holds them under another element, so they can diverge.
const StBagKeyWithDefault<int, VLong> SettingsWebOnRemote::Processes::max_concurrent("kestrune/web/remote/options/web_processes", "max_concurrent", 100);
// Again 0 as lower end. With pool_max stored as 4 and this one absent, the range read is 0 to 4.
const StBagKeyWithDefault<int, VLong> SettingsWebOnRemote::Processes::pool_min("kestrune/web/remote/options/web_processes", "pool_min", 0);
// The upper end, which a reader should check against pool_min, as the two are stored without any
// check between them.
const StBagKeyWithDefault<int, VLong> SettingsWebOnRemote::Processes::pool_max("kestrune/web/remote/options/web_processes", "pool_max", 10);
// Chosen for the remote server on its own, so both servers may handle access in different ways
// over the same data.
const StBagKeyWithDefault<int, VLong> SettingsWebOnRemote::Passwords::kind("kestrune/web/remote/options/web_passwords", "kind", 0);
// A bool next to the numeric kind; read both before deciding, since a stored true here says
// nothing about the value of kind.
const StBagKeyWithDefault<bool, VBoolean> SettingsWebOnRemote::Passwords::with_8z_passwords("kestrune/web/remote/options/web_passwords", "with_8z_passwords", false);
// Kept for remote access alone. A user number set for the standalone server has to be stored here
// again if it should hold for both.
const StBagKeyWithDefault<int, VLong> SettingsWebOnRemote::Passwords::generic_web_user("kestrune/web/remote/options/web_passwords", "generic_web_user", 0);
// Has the same meaning for its server as the standalone key and the same default, false.
const StBagKeyWithDefault<bool, VBoolean> SettingsWebOnRemote::CharSet::send_extended("kestrune/web/remote/options/text_conversion", "send_extended", false);
// The name of the set is repeated and not shared, so a change of character set has to be made for
// each server.
const StBagKeyWithDefault<VString, VString> SettingsWebOnRemote::CharSet::standard_set("kestrune/web/remote/options/text_conversion", "standard_set", VString("UTF-8"));
// As on the standalone side this comes with a request limit and a timeout, 100 and 15 by default.
const StBagKeyWithDefault<bool, VBoolean> SettingsWebOnRemote::KeepAlive::with_keep_alive("kestrune/web/remote/options/keep_alive", "with_keep_alive", true);
// Counts requests and is a plain int, so nothing keeps a document from storing 0 or a negative
// number; the reader has to define what that means.
const StBagKeyWithDefault<int, VLong> SettingsWebOnRemote::KeepAlive::requests_number("kestrune/web/remote/options/keep_alive", "requests_number", 100);
// The last keep-alive key of the remote group, with the same missing unit as its twin.
const StBagKeyWithDefault<int, VLong> SettingsWebOnRemote::KeepAlive::timeout("kestrune/web/remote/options/keep_alive", "timeout", 15);
// The remote log has its own format, tokens and backup schedule, so reading code has to take all
// of them from the same scope.
const StBagKeyWithDefault<int, VLong> SettingsWebOnRemote::Log::format("kestrune/web/remote/log", "format", 0);
// Belongs to the format number above. Take both from the remote element, since tokens of one
// server need not fit the format of the other.
const StBagKeyWithDefault<VString, VString> SettingsWebOnRemote::Log::tokens("kestrune/web/remote/log", "tokens", VString());
// Selects the schedule for the remote log, with the same default number as the standalone key.
const StBagKeyWithDefault<int, VLong> SettingsWebOnRemote::Log::Backup::mode("kestrune/web/remote/log/backup", "mode", 0);
const StBagKeyWithDefault<VString, VString> SettingsWebOnRemote::Log::Backup::hourly("kestrune/web/remote/log/backup", "hourly", VString());
const StBagKeyWithDefault<VString, VString> SettingsWebOnRemote::Log::Backup::daily("kestrune/web/remote/log/backup", "daily", VString());
const StBagKeyWithDefault<VString, VString> SettingsWebOnRemote::Log::Backup::weekly("kestrune/web/remote/log/backup", "weekly", VString());
const StBagKeyWithDefault<VString, VString> SettingsWebOnRemote::Log::Backup::monthly("kestrune/web/remote/log/backup", "monthly", VString());
// 1024 * 1024 as in the standalone settings, and bound by the same 32-bit range.
const StBagKeyWithDefault<int, VLong> SettingsWebOnRemote::Log::Backup::size("kestrune/web/remote/log/backup", "size", 1048576);
// On by default like its twin. Turning requests off on one server leaves them on at the other.
const StBagKeyWithDefault<bool, VBoolean> SettingsWebOnRemote::WebServices::allow_requests("kestrune/web/remote/webservices/server", "allow_requests", true);
// Both servers offer the same default service name. It is separate text, so renaming the service
// means changing both.
const StBagKeyWithDefault<VString, VString> SettingsWebOnRemote::WebServices::name("kestrune/web/remote/webservices/server", "name", VString("A_WebService"));
// Equal to the standalone default, which lets clients treat the service as the same one on either
// server. Changing only one of the two would break that.
const StBagKeyWithDefault<VString, VString> SettingsWebOnRemote::WebServices::name_space("kestrune/web/remote/webservices/server", "name_space", VString("http://www.kestrune.example/namespace/default"));
// Under "webservices/client", like its twin, while the three keys before it are under
// "webservices/server".
const StBagKeyWithDefault<VString, VString> SettingsWebOnRemote::WebServices::wizard_method_prefix("kestrune/web/remote/webservices/client", "wizard_method_prefix", VString("proxy_"));
// Again the only true default of its "misc" element, which has five keys here.
const StBagKeyWithDefault<bool, VBoolean> SettingsWebOnRemote::Misc::use_new_context_ref_mode("kestrune/web/remote/misc", "use_new_context_ref_mode", true);
// Has to be set in step with the standalone key if addresses are to look the same on both servers.
const StBagKeyWithDefault<bool, VBoolean> SettingsWebOnRemote::Misc::remove_slash("kestrune/web/remote/misc", "remove_slash", false);
// Off by default, as on the standalone side; the stored value is read from "web/remote/misc".
const StBagKeyWithDefault<bool, VBoolean> SettingsWebOnRemote::Misc::use_contextual_mode("kestrune/web/remote/misc", "use_contextual_mode", false);
// The row pairs this key's address with Ops<bool, VBoolean>. An address taken from the standalone
// twin would type-check just as well and read the wrong server's setting.
const StBagKeyWithDefault<bool, VBoolean> SettingsWebOnRemote::Misc::use_js_for_entry_control("kestrune/web/remote/misc", "use_js_for_entry_control", false);
// The last "misc" key of the remote group.
const StBagKeyWithDefault<bool, VBoolean> SettingsWebOnRemote::Misc::automatic_variables_management("kestrune/web/remote/misc", "automatic_variables_management", false);
// Independent both of the standalone REST switch and of this server's own publish_at_startup.
const StBagKeyWithDefault<bool, VBoolean> SettingsWebOnRemote::REST::launch_at_startup("kestrune/web/remote/rest", "launch_at_startup", false);
// The same bare word as the standalone default, without slashes. Clients that talk to both servers
// rely on the two prefixes being equal.
const StBagKeyWithDefault<VString, VString> SettingsWebOnRemote::REST::rest_prefix("kestrune/web/remote/rest", "rest_prefix", VString("rest"));
// Ends the remote group. Its path has "rest/access" at the end, so the element is a child of the
// one that holds the switch and the prefix.
const StBagKeyWithDefault<int, VLong> SettingsWebOnRemote::REST::AccessGroups::read_write("kestrune/web/remote/rest/access", "read_write", 0);
// Text, default "localhost", where the SQL and web keys of the same name are numbers. A host name
// has to be resolved before it can be used as an address.
const StBagKeyWithDefault<VString, VString> SettingsPHP::ip_address("kestrune/php", "ip_address", VString("localhost"));
// The port that goes with the address above. It differs from the other default ports in this unit:
// 80, 443, 19812 and 19813.
const StBagKeyWithDefault<int, VLong> SettingsPHP::port_number("kestrune/php", "port_number", 8002);
// How many there are by default is 5, each separate from max_requests, which is a number of
// requests. Multiplying the two gives 2500 at most if the limit applies to each child.
const StBagKeyWithDefault<int, VLong> SettingsPHP::children_count("kestrune/php", "children_count", 5);
// A plain number with default 500. As for the other limits, a stored 0 is passed on as it is.
const StBagKeyWithDefault<int, VLong> SettingsPHP::max_requests("kestrune/php", "max_requests", 500);
// False by default, like the two other interpreter switches. The three are independent bools, so
// the reader has to decide which wins when several are true.
const StBagKeyWithDefault<bool, VBoolean> SettingsPHP::dynamic_interpreter("kestrune/php", "dynamic_interpreter", false);
// Goes by its name with an interpreter that is not started here, in which case address and port
// say where it is found.
const StBagKeyWithDefault<bool, VBoolean> SettingsPHP::external_interpreter("kestrune/php", "external_interpreter", false);
// Has to be stored as true before an interpreter elsewhere may be used. With the default the
// permission is missing even if ip_address names another machine, so a reader should check this
// key together with the address.
const StBagKeyWithDefault<bool, VBoolean> SettingsPHP::allow_remote_interpreter("kestrune/php",
                                                                                "allow_remote_interpreter", false);

namespace {
// One row a key, kept on one line each so the table reads as a table.
// clang-format off
const V8ZPrefKeyInfo sKeyTable[] = {
    {"PrefsInfos::prefs_kind", "kestrune", "prefs_kind", eKeyText, "", &PrefsInfos::prefs_kind, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"PrefsInfos::prefs_version", "kestrune", "prefs_version", eKeyInt32, "0", &PrefsInfos::prefs_version, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"Prefs8Z::startup_mode", "kestrune/general/automatisms", "startup_mode", eKeyEnum, "4", &Prefs8Z::startup_mode, &prefkey_detail::Ops<E8ZStartupMode, VLong>::Read, &prefkey_detail::Ops<E8ZStartupMode, VLong>::Write},
    {"Prefs8Z::automatic_exit_design", "kestrune/general/automatisms", "automatic_exit_design", eKeyBool, "false", &Prefs8Z::automatic_exit_design, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"Prefs8Z::automatic_form_creation", "kestrune/general/automatisms", "automatic_form_creation", eKeyInt32, "2", &Prefs8Z::automatic_form_creation, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"Prefs8Z::runtime_explorer", "kestrune/general/debugger", "runtime_explorer", eKeyBool, "false", &Prefs8Z::runtime_explorer, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"Prefs8Z::Tabbing::mode", "kestrune/general/tabbing", "mode", eKeyEnum, "0", &Prefs8Z::Tabbing::mode, &prefkey_detail::Ops<E8ZTabbingMode, VLong>::Read, &prefkey_detail::Ops<E8ZTabbingMode, VLong>::Write},
    {"Prefs8Z::sdi_floating_window::mode", "kestrune/general/sdi_floating_window", "mode", eKeyInt32, "0", &Prefs8Z::sdi_floating_window::mode, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"Prefs8Z::NewDatabase::automatic_backup_strategy", "kestrune/general/new_databases", "automatic_backup_strategy", eKeyBool, "true", &Prefs8Z::NewDatabase::automatic_backup_strategy, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"Prefs8Z::NewDatabase::create_package", "kestrune/general/new_databases", "create_package", eKeyBool, "true", &Prefs8Z::NewDatabase::create_package, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"Prefs8Z::NewDatabase::dialect", "kestrune/general/new_databases", "dialect", eKeyInt32, "0", &Prefs8Z::NewDatabase::dialect, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"Prefs8Z::Documentation::download_missing", "kestrune/general/documentation", "download_missing", eKeyBool, "false", &Prefs8Z::Documentation::download_missing, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"Prefs8Z::Documentation::local_path", "kestrune/general/documentation", "local_path", eKeyText, ":xliff:AppCommonLocalDoc", &Prefs8Z::Documentation::local_path, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"Prefs8Z::Documentation::source", "kestrune/general/documentation", "source", eKeyText, "url", &Prefs8Z::Documentation::source, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"Prefs8Z::Documentation::url", "kestrune/general/documentation", "url", eKeyText, ":xliff:GeneralDocUrl", &Prefs8Z::Documentation::url, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"PrefsFormEditor::auto_alignment", "kestrune/form_editor/move", "auto_alignment", eKeyBool, "false", &PrefsFormEditor::auto_alignment, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsFormEditor::auto_scroll", "kestrune/form_editor/move", "auto_scroll", eKeyInt32, "0", &PrefsFormEditor::auto_scroll, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"PrefsFormEditor::step_using_keyboard", "kestrune/form_editor/move", "step_using_keyboard", eKeyInt32, "20", &PrefsFormEditor::step_using_keyboard, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"PrefsFormEditor::default_shield", "kestrune/form_editor/display", "default_shield", eKeyEnum, "1", &PrefsFormEditor::default_shield, &prefkey_detail::Ops<LayoutObject::ExtraDescriptionShown, VLong>::Read, &prefkey_detail::Ops<LayoutObject::ExtraDescriptionShown, VLong>::Write},
    {"PrefsFormEditor::inherited_form", "kestrune/form_editor/display", "inherited_form", eKeyBool, "true", &PrefsFormEditor::inherited_form, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsFormEditor::limits", "kestrune/form_editor/display", "limits", eKeyBool, "true", &PrefsFormEditor::limits, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsFormEditor::markers", "kestrune/form_editor/display", "markers", eKeyBool, "true", &PrefsFormEditor::markers, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsFormEditor::page_0", "kestrune/form_editor/display", "page_0", eKeyBool, "true", &PrefsFormEditor::page_0, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsFormEditor::paper", "kestrune/form_editor/display", "paper", eKeyBool, "true", &PrefsFormEditor::paper, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsFormEditor::rulers", "kestrune/form_editor/display", "rulers", eKeyBool, "true", &PrefsFormEditor::rulers, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsFormEditor::marker_labels", "kestrune/form_editor/display", "marker_labels", eKeyBool, "true", &PrefsFormEditor::marker_labels, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsFormEditor::MarkerColor::alpha", "kestrune/form_editor/marker/color", "alpha", eKeyInt32, "255", &PrefsFormEditor::MarkerColor::alpha, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"PrefsFormEditor::MarkerColor::red", "kestrune/form_editor/marker/color", "red", eKeyInt32, "0", &PrefsFormEditor::MarkerColor::red, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"PrefsFormEditor::MarkerColor::green", "kestrune/form_editor/marker/color", "green", eKeyInt32, "0", &PrefsFormEditor::MarkerColor::green, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"PrefsFormEditor::MarkerColor::blue", "kestrune/form_editor/marker/color", "blue", eKeyInt32, "0", &PrefsFormEditor::MarkerColor::blue, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"PrefsMethodEditor::syntax_style", "kestrune/method_editor", "syntax_style", eKeyList, "0", &PrefsMethodEditor::syntax_style, &prefkey_detail::Ops<char, VByte>::Read, &prefkey_detail::Ops<char, VByte>::Write},
    {"PrefsMethodEditor::syntax", "", "syntax", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"PrefsMethodEditor::kind", "", "kind", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"PrefsMethodEditor::color", "", "color", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"PrefsMethodEditor::style", "", "style", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"PrefsMethodEditor::bold", "", "bold", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"PrefsMethodEditor::italic", "", "italic", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"PrefsMethodEditor::underline", "", "underline", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"PrefsMethodEditor::font_name", "kestrune/method_editor/general", "font_name", eKeyText, "default_font", &PrefsMethodEditor::font_name, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"PrefsMethodEditor::font_size", "kestrune/method_editor/general", "font_size", eKeyInt32, "12", &PrefsMethodEditor::font_size, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"PrefsMethodEditor::indentation", "kestrune/method_editor/options", "indentation", eKeyInt32, "10", &PrefsMethodEditor::indentation, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"PrefsMethodEditor::show_line_numbers", "kestrune/method_editor/options", "show_line_numbers", eKeyBool, "true", &PrefsMethodEditor::show_line_numbers, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsMethodEditor::show_lists", "kestrune/method_editor/options", "show_lists", eKeyBool, "true", &PrefsMethodEditor::show_lists, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsMethodEditor::suggest_constants", "kestrune/method_editor/options", "suggest_constants", eKeyBool, "true", &PrefsMethodEditor::suggest_constants, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsMethodEditor::suggest_variables", "kestrune/method_editor/options", "suggest_variables", eKeyBool, "true", &PrefsMethodEditor::suggest_variables, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsMethodEditor::suggest_tables", "kestrune/method_editor/options", "suggest_tables", eKeyBool, "true", &PrefsMethodEditor::suggest_tables, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsMethodEditor::hilite_execution_line", "kestrune/method_editor/options", "hilite_execution_line", eKeyBool, "true", &PrefsMethodEditor::hilite_execution_line, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsMethodEditor::show_tabulation_line", "kestrune/method_editor/options", "show_tabulation_line", eKeyBool, "true", &PrefsMethodEditor::show_tabulation_line, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsMethodEditor::show_blocks_lines", "kestrune/method_editor/options", "show_blocks_lines", eKeyBool, "true", &PrefsMethodEditor::show_blocks_lines, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsMethodEditor::autohide_collapse_button", "kestrune/method_editor/options", "autohide_collapse_button", eKeyBool, "false", &PrefsMethodEditor::autohide_collapse_button, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsMethodEditor::show_blocks_hilite", "kestrune/method_editor/options", "show_blocks_hilite", eKeyBool, "false", &PrefsMethodEditor::show_blocks_hilite, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsMethodEditor::auto_quote", "kestrune/method_editor/options", "auto_quote", eKeyBool, "false", &PrefsMethodEditor::auto_quote, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsMethodEditor::auto_insert_tabs", "kestrune/method_editor/options", "auto_insert_tabs", eKeyBool, "true", &PrefsMethodEditor::auto_insert_tabs, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsMethodEditor::insert_spaces_for_tabs", "kestrune/method_editor/options", "insert_spaces_for_tabs", eKeyBool, "false", &PrefsMethodEditor::insert_spaces_for_tabs, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsMethodEditor::character_suggestion_validation", "kestrune/method_editor/options", "character_suggestion_validation", eKeyText, "tabOnly", &PrefsMethodEditor::character_suggestion_validation, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"PrefsMethodEditor::matching_parenthesis_style", "kestrune/method_editor/options", "matching_parenthesis_style", eKeyText, "noHilite", &PrefsMethodEditor::matching_parenthesis_style, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"PrefsMethodEditor::hilite_same_word", "kestrune/method_editor/options", "hilite_same_word", eKeyText, "box", &PrefsMethodEditor::hilite_same_word, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"PrefsMethodEditor::use_localized_language", "kestrune/method_editor/options", "use_localized_language", eKeyBool, "false", &PrefsMethodEditor::use_localized_language, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"PrefsStructEditor::graphic_quality", "kestrune/structure", "graphic_quality", eKeyText, "high", &PrefsStructEditor::graphic_quality, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"PrefsStructEditor::dimmed_folder", "kestrune/structure", "dimmed_folder", eKeyText, "dimmmed", &PrefsStructEditor::dimmed_folder, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"PrefsStructEditor::pk_defaultName", "kestrune/structure", "pk_defaultName", eKeyText, "ID", &PrefsStructEditor::pk_defaultName, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"PrefsStructEditor::pk_defaultType", "kestrune/structure", "pk_defaultType", eKeyInt32, "4", &PrefsStructEditor::pk_defaultType, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"IUPrefs::offscreen_type", "internal_prefs_8z/private_use", "offscreen_type", eKeyInt32, "-3", &IUPrefs::offscreen_type, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"IUPrefs::offscreen_server_type", "internal_prefs_8z/private_use", "offscreen_server_type", eKeyInt32, "-3", &IUPrefs::offscreen_server_type, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"IUPrefs::WindowsPos::window", "internal_prefs_8z/windows", "window", eKeyList, "0", &IUPrefs::WindowsPos::window, &prefkey_detail::Ops<char, VByte>::Read, &prefkey_detail::Ops<char, VByte>::Write},
    {"IUPrefs::WindowsPos::name", "", "name", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"IUPrefs::WindowsPos::left", "", "left", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"IUPrefs::WindowsPos::top", "", "top", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"IUPrefs::WindowsPos::right", "", "right", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"IUPrefs::WindowsPos::bottom", "", "bottom", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"IUPrefs::WindowsPos::maximized", "", "maximized", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"IUPrefs::WindowsPos::maximized_x", "", "maximized_x", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"IUPrefs::WindowsPos::maximized_y", "", "maximized_y", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"IUPrefs::ObjectLib::thumb_size", "internal_prefs_8z/object_lib", "thumb_size", eKeyInt64, "0", &IUPrefs::ObjectLib::thumb_size, &prefkey_detail::Ops<long long, VLong8>::Read, &prefkey_detail::Ops<long long, VLong8>::Write},
    {"IUPrefs::MethodEditorDial::template_version", "internal_prefs_8z/method_editor_dial", "template_version", eKeyInt32, "0", &IUPrefs::MethodEditorDial::template_version, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"IUPrefs::MethodEditorDial::list_height", "internal_prefs_8z/method_editor_dial", "list_height", eKeyInt32, "0", &IUPrefs::MethodEditorDial::list_height, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"IUPrefs::MethodEditorDial::user_lists", "internal_prefs_8z/method_editor_dial", "user_lists", eKeyText, "0/0/0/0/0/0/0/0", &IUPrefs::MethodEditorDial::user_lists, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"IUPrefs::MethodEditorDial::selected_submenus", "internal_prefs_8z/method_editor_dial", "selected_submenus", eKeyText, "0/0/0/0/0/0/0/0", &IUPrefs::MethodEditorDial::selected_submenus, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"IUPrefs::MethodEditorDial::sizes_of_lists", "internal_prefs_8z/method_editor_dial", "sizes_of_lists", eKeyText, "0/0/0/0/0/0/0/0", &IUPrefs::MethodEditorDial::sizes_of_lists, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"IUPrefs::MethodEditorDial::selected_plugins", "internal_prefs_8z/method_editor_dial", "selected_plugins", eKeyText, "///////", &IUPrefs::MethodEditorDial::selected_plugins, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"IUPrefs::LayoutEditor::show_props", "internal_prefs_8z/layout_editor", "show_props", eKeyBool, "true", &IUPrefs::LayoutEditor::show_props, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"IUPrefs::LayoutEditor::show_tools", "internal_prefs_8z/layout_editor", "show_tools", eKeyBool, "true", &IUPrefs::LayoutEditor::show_tools, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"IUPrefs::LayoutEditor::use_list", "internal_prefs_8z/layout_editor", "use_list", eKeyBool, "true", &IUPrefs::LayoutEditor::use_list, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"IUPrefs::LayoutEditor::use_themes", "internal_prefs_8z/layout_editor", "use_themes", eKeyBool, "true", &IUPrefs::LayoutEditor::use_themes, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"IUPrefs::LayoutEditor::show_more", "internal_prefs_8z/layout_editor", "show_more", eKeyBool, "true", &IUPrefs::LayoutEditor::show_more, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"IUPrefs::LayoutEditor::fold_tools", "internal_prefs_8z/layout_editor", "fold_tools", eKeyBool, "true", &IUPrefs::LayoutEditor::fold_tools, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"IUPrefs::LayoutEditor::prop_list_themes_shown", "internal_prefs_8z/layout_editor", "prop_list_themes_shown", eKeyText, "", &IUPrefs::LayoutEditor::prop_list_themes_shown, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"IUPrefs::LayoutEditor::objects_template", "internal_prefs_8z/layout_editor", "objects_template", eKeyText, "", &IUPrefs::LayoutEditor::objects_template, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"IUPrefs::LayoutEditor_JSONForm::show_props", "internal_prefs_8z/layout_editor_json", "show_props", eKeyBool, "true", &IUPrefs::LayoutEditor_JSONForm::show_props, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"IUPrefs::LayoutEditor_JSONForm::show_tools", "internal_prefs_8z/layout_editor_json", "show_tools", eKeyBool, "true", &IUPrefs::LayoutEditor_JSONForm::show_tools, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"IUPrefs::LayoutEditor_JSONForm::use_list", "internal_prefs_8z/layout_editor_json", "use_list", eKeyBool, "true", &IUPrefs::LayoutEditor_JSONForm::use_list, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"IUPrefs::LayoutEditor_JSONForm::use_themes", "internal_prefs_8z/layout_editor_json", "use_themes", eKeyBool, "true", &IUPrefs::LayoutEditor_JSONForm::use_themes, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"IUPrefs::LayoutEditor_JSONForm::show_more", "internal_prefs_8z/layout_editor_json", "show_more", eKeyBool, "true", &IUPrefs::LayoutEditor_JSONForm::show_more, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"IUPrefs::LayoutEditor_JSONForm::fold_tools", "internal_prefs_8z/layout_editor_json", "fold_tools", eKeyBool, "true", &IUPrefs::LayoutEditor_JSONForm::fold_tools, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"IUPrefs::LayoutEditor_JSONForm::prop_list_themes_shown", "internal_prefs_8z/layout_editor_json", "prop_list_themes_shown", eKeyText, "", &IUPrefs::LayoutEditor_JSONForm::prop_list_themes_shown, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"IUPrefs::LayoutEditor_JSONForm::objects_template", "internal_prefs_8z/layout_editor_json", "objects_template", eKeyText, "", &IUPrefs::LayoutEditor_JSONForm::objects_template, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"IUPrefs::ScriptAppsParameters::zero", "internal_prefs_8z/AsciiZeroSuivant", "zero", eKeyInt16, "48", &IUPrefs::ScriptAppsParameters::zero, &prefkey_detail::Ops<short, VWord>::Read, &prefkey_detail::Ops<short, VWord>::Write},
    {"IUPrefs::ScriptAppsParameters::suivant", "internal_prefs_8z/AsciiZeroSuivant", "suivant", eKeyInt16, "0", &IUPrefs::ScriptAppsParameters::suivant, &prefkey_detail::Ops<short, VWord>::Read, &prefkey_detail::Ops<short, VWord>::Write},
    {"IUPrefs::ScriptAppsParameters::not_use_long_date", "internal_prefs_8z/AsciiZeroSuivant", "not_use_long_date", eKeyInt16, "0", &IUPrefs::ScriptAppsParameters::not_use_long_date, &prefkey_detail::Ops<short, VWord>::Read, &prefkey_detail::Ops<short, VWord>::Write},
    {"IUPrefs::Backup::completion", "internal_prefs_8z/backup", "completion", eKeyByte, "0", &IUPrefs::Backup::completion, &prefkey_detail::Ops<char, VByte>::Read, &prefkey_detail::Ops<char, VByte>::Write},
    {"IUPrefs::Backup::backup_path", "internal_prefs_8z/backup", "backup_path", eKeyText, "", &IUPrefs::Backup::backup_path, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"IUPrefs::Backup::data_path", "internal_prefs_8z/backup", "data_path", eKeyText, "", &IUPrefs::Backup::data_path, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"IUPrefs::Backup::structure_path", "internal_prefs_8z/backup", "structure_path", eKeyText, "", &IUPrefs::Backup::structure_path, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"IUPrefs::Explorer::default_page", "internal_prefs_8z/explorer", "default_page", eKeyInt32, "2", &IUPrefs::Explorer::default_page, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"IUPrefs::Explorer::expanded", "internal_prefs_8z/explorer", "expanded", eKeyBool, "true", &IUPrefs::Explorer::expanded, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"IUPrefs::Project::structure_export_path", "internal_prefs_8z/project", "structure_export_path", eKeyText, "", &IUPrefs::Project::structure_export_path, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsGeneral::font_name", "kestrune/general/font", "font_name", eKeyText, "default_font", &SettingsGeneral::font_name, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsGeneral::font_size", "kestrune/general/font", "font_size", eKeyInt32, "12", &SettingsGeneral::font_size, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsGeneral::execute_host_database_event", "kestrune/general", "execute_host_database_event", eKeyBool, "false", &SettingsGeneral::execute_host_database_event, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsGeneral::last_opening_mode", "kestrune/general", "last_opening_mode", eKeyEnum, "0", &SettingsGeneral::last_opening_mode, &prefkey_detail::Ops<ECompilerLastOpeningMode, VLong>::Read, &prefkey_detail::Ops<ECompilerLastOpeningMode, VLong>::Write},
    {"SettingsMover::always_display_dialog", "kestrune/general/mover", "always_display_dialog", eKeyInt32, "0", &SettingsMover::always_display_dialog, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsMover::filters", "kestrune/general/mover", "filters", eKeyEnum, "2", &SettingsMover::filters, &prefkey_detail::Ops<ActionType, VLong>::Read, &prefkey_detail::Ops<ActionType, VLong>::Write},
    {"SettingsMover::forms", "kestrune/general/mover", "forms", eKeyEnum, "2", &SettingsMover::forms, &prefkey_detail::Ops<ActionType, VLong>::Read, &prefkey_detail::Ops<ActionType, VLong>::Write},
    {"SettingsMover::lists", "kestrune/general/mover", "lists", eKeyEnum, "2", &SettingsMover::lists, &prefkey_detail::Ops<ActionType, VLong>::Read, &prefkey_detail::Ops<ActionType, VLong>::Write},
    {"SettingsMover::log", "kestrune/general/mover", "log", eKeyBool, "false", &SettingsMover::log, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsMover::menu_bars", "kestrune/general/mover", "menu_bars", eKeyEnum, "2", &SettingsMover::menu_bars, &prefkey_detail::Ops<ActionType, VLong>::Read, &prefkey_detail::Ops<ActionType, VLong>::Write},
    {"SettingsMover::pictures", "kestrune/general/mover", "pictures", eKeyEnum, "2", &SettingsMover::pictures, &prefkey_detail::Ops<ActionType, VLong>::Read, &prefkey_detail::Ops<ActionType, VLong>::Write},
    {"SettingsMover::style_sheets", "kestrune/general/mover", "style_sheets", eKeyEnum, "2", &SettingsMover::style_sheets, &prefkey_detail::Ops<ActionType, VLong>::Read, &prefkey_detail::Ops<ActionType, VLong>::Write},
    {"SettingsMover::tables", "kestrune/general/mover", "tables", eKeyEnum, "1", &SettingsMover::tables, &prefkey_detail::Ops<ActionType, VLong>::Read, &prefkey_detail::Ops<ActionType, VLong>::Write},
    {"SettingsMover::tips", "kestrune/general/mover", "tips", eKeyEnum, "2", &SettingsMover::tips, &prefkey_detail::Ops<ActionType, VLong>::Read, &prefkey_detail::Ops<ActionType, VLong>::Write},
    {"SettingsAutoComments::activated", "kestrune/general/auto_comment", "activated", eKeyBool, "false", &SettingsAutoComments::activated, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsAutoComments::use_template", "kestrune/general/auto_comment", "use_template", eKeyText, "", &SettingsAutoComments::use_template, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsDevelopper::allow_read_only_structure", "kestrune/interface/developper", "allow_read_only_structure", eKeyBool, "true", &SettingsDevelopper::allow_read_only_structure, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsDevelopper::design_acces", "kestrune/interface/developper", "design_acces", eKeyInt32, "0", &SettingsDevelopper::design_acces, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsDevelopper::disable_formula_editor_filtering", "kestrune/interface/developper", "disable_formula_editor_filtering", eKeyBool, "false", &SettingsDevelopper::disable_formula_editor_filtering, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsDevelopper::display_toolbar", "kestrune/interface/developper", "display_toolbar", eKeyBool, "true", &SettingsDevelopper::display_toolbar, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsUser::can_change_password", "kestrune/interface/user", "can_change_password", eKeyBool, "false", &SettingsUser::can_change_password, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsUser::default_user", "kestrune/interface/user", "default_user", eKeyInt32, "0", &SettingsUser::default_user, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsUser::display_list", "kestrune/interface/user", "display_list", eKeyBool, "true", &SettingsUser::display_list, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsUser::display_toolbar", "kestrune/interface/user", "display_toolbar", eKeyBool, "false", &SettingsUser::display_toolbar, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsUser::flush_window", "kestrune/interface/user", "flush_window", eKeyBool, "true", &SettingsUser::flush_window, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsUser::print_progress", "kestrune/interface/user", "print_progress", eKeyBool, "true", &SettingsUser::print_progress, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsUser::sort_list", "kestrune/interface/user", "sort_list", eKeyBool, "true", &SettingsUser::sort_list, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsUser::splash_screen", "kestrune/interface/user", "splash_screen", eKeyBool, "true", &SettingsUser::splash_screen, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsUser::formula_editor_with_full_lists", "kestrune/interface/user", "formula_editor_with_full_lists", eKeyBool, "false", &SettingsUser::formula_editor_with_full_lists, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsSecurity::legacy_block_key", "kestrune/security/legacy", "legacy_block_key", eKeyText, "4f766b5f55475f31", &SettingsSecurity::legacy_block_key, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsSecurity::legacy_password_key", "kestrune/security/legacy", "legacy_password_key", eKeyText, "4fdb30401092383e", &SettingsSecurity::legacy_password_key, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsUser::sdi_application", "kestrune/interface/user", "sdi_application", eKeyBool, "false", &SettingsUser::sdi_application, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsShorcuts::AddSubform::key_code", "kestrune/interface/shortcuts/add_subform", "key_code", eKeyInt32, "11311", &SettingsShorcuts::AddSubform::key_code, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsShorcuts::AddSubform::alt", "kestrune/interface/shortcuts/add_subform", "alt", eKeyBool, "false", &SettingsShorcuts::AddSubform::alt, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsShorcuts::AddSubform::command", "kestrune/interface/shortcuts/add_subform", "command", eKeyBool, "true", &SettingsShorcuts::AddSubform::command, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsShorcuts::AddSubform::ctrl", "kestrune/interface/shortcuts/add_subform", "ctrl", eKeyBool, "false", &SettingsShorcuts::AddSubform::ctrl, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsShorcuts::AddSubform::shift", "kestrune/interface/shortcuts/add_subform", "shift", eKeyBool, "true", &SettingsShorcuts::AddSubform::shift, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsShorcuts::AcceptInputform::key_code", "kestrune/interface/shortcuts/accept_input_form", "key_code", eKeyInt32, "19459", &SettingsShorcuts::AcceptInputform::key_code, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsShorcuts::AcceptInputform::alt", "kestrune/interface/shortcuts/accept_input_form", "alt", eKeyBool, "false", &SettingsShorcuts::AcceptInputform::alt, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsShorcuts::AcceptInputform::command", "kestrune/interface/shortcuts/accept_input_form", "command", eKeyBool, "false", &SettingsShorcuts::AcceptInputform::command, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsShorcuts::AcceptInputform::ctrl", "kestrune/interface/shortcuts/accept_input_form", "ctrl", eKeyBool, "false", &SettingsShorcuts::AcceptInputform::ctrl, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsShorcuts::AcceptInputform::shift", "kestrune/interface/shortcuts/accept_input_form", "shift", eKeyBool, "false", &SettingsShorcuts::AcceptInputform::shift, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsShorcuts::CancelInputForm::key_code", "kestrune/interface/shortcuts/cancel_input_form", "key_code", eKeyInt32, "13595", &SettingsShorcuts::CancelInputForm::key_code, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsShorcuts::CancelInputForm::alt", "kestrune/interface/shortcuts/cancel_input_form", "alt", eKeyBool, "false", &SettingsShorcuts::CancelInputForm::alt, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsShorcuts::CancelInputForm::command", "kestrune/interface/shortcuts/cancel_input_form", "command", eKeyBool, "false", &SettingsShorcuts::CancelInputForm::command, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsShorcuts::CancelInputForm::ctrl", "kestrune/interface/shortcuts/cancel_input_form", "ctrl", eKeyBool, "false", &SettingsShorcuts::CancelInputForm::ctrl, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsShorcuts::CancelInputForm::shift", "kestrune/interface/shortcuts/cancel_input_form", "shift", eKeyBool, "false", &SettingsShorcuts::CancelInputForm::shift, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsInterfaceMisc::fields_enterable_in_dialogs", "kestrune/interface/misc", "fields_enterable_in_dialogs", eKeyBool, "true", &SettingsInterfaceMisc::fields_enterable_in_dialogs, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsInterfaceMisc::radio_buttons_grouped_by_name", "kestrune/interface/misc", "radio_buttons_grouped_by_name", eKeyBool, "false", &SettingsInterfaceMisc::radio_buttons_grouped_by_name, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsInterfaceMisc::platform", "kestrune/interface/misc", "platform", eKeyInt32, "-1", &SettingsInterfaceMisc::platform, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsInterfaceMisc::mac_auto_platform", "kestrune/interface/misc", "mac_auto_platform", eKeyInt32, "-1", &SettingsInterfaceMisc::mac_auto_platform, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsInterfaceMisc::win_auto_platform", "kestrune/interface/misc", "win_auto_platform", eKeyInt32, "-1", &SettingsInterfaceMisc::win_auto_platform, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsInterfaceMisc::prevent_drop_not_coming_from_8z", "kestrune/interface/misc", "prevent_drop_not_coming_from_8z", eKeyBool, "false", &SettingsInterfaceMisc::prevent_drop_not_coming_from_8z, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsCompiler::compilation_path", "kestrune/compiler/options", "compilation_path", eKeyInt32, "1", &SettingsCompiler::compilation_path, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsCompiler::display_warnings", "kestrune/compiler/options", "display_warnings", eKeyBool, "false", &SettingsCompiler::display_warnings, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsCompiler::error_file", "kestrune/compiler/options", "error_file", eKeyBool, "false", &SettingsCompiler::error_file, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsCompiler::initialize_local_variables", "kestrune/compiler/options", "initialize_local_variables", eKeyInt32, "1", &SettingsCompiler::initialize_local_variables, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsCompiler::range_checking", "kestrune/compiler/options", "range_checking", eKeyBool, "true", &SettingsCompiler::range_checking, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsCompiler::symbol_file", "kestrune/compiler/options", "symbol_file", eKeyBool, "false", &SettingsCompiler::symbol_file, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsCompiler::fat_binary", "kestrune/compiler/options", "fat_binary", eKeyBool, "false", &SettingsCompiler::fat_binary, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsCompiler::default_for_button", "kestrune/compiler/typage", "default_for_button", eKeyInt32, "2", &SettingsCompiler::default_for_button, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsCompiler::default_for_numeric", "kestrune/compiler/typage", "default_for_numeric", eKeyInt32, "2", &SettingsCompiler::default_for_numeric, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsCompiler::MethodSuffix::arrays", "kestrune/compiler/method_suffix", "arrays", eKeyText, "Arrays", &SettingsCompiler::MethodSuffix::arrays, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsCompiler::MethodSuffix::interprocess_arrays", "kestrune/compiler/method_suffix", "interprocess_arrays", eKeyText, "Arrays_Inter", &SettingsCompiler::MethodSuffix::interprocess_arrays, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsCompiler::MethodSuffix::interprocess_variables", "kestrune/compiler/method_suffix", "interprocess_variables", eKeyText, "Variables_Inter", &SettingsCompiler::MethodSuffix::interprocess_variables, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsCompiler::MethodSuffix::methods", "kestrune/compiler/method_suffix", "methods", eKeyText, "Methods", &SettingsCompiler::MethodSuffix::methods, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsCompiler::MethodSuffix::variables", "kestrune/compiler/method_suffix", "variables", eKeyText, "Variables", &SettingsCompiler::MethodSuffix::variables, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsDataStorage::allow_data_read_only", "kestrune/database/data_storage", "allow_data_read_only", eKeyBool, "false", &SettingsDataStorage::allow_data_read_only, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsDataStorage::allow_deletion_control", "kestrune/database/data_storage", "allow_deletion_control", eKeyBool, "false", &SettingsDataStorage::allow_deletion_control, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsDataStorage::use_arobase_as_wildcard", "kestrune/database/data_storage", "use_arobase_as_wildcard", eKeyBool, "false", &SettingsDataStorage::use_arobase_as_wildcard, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsDataStorage::data_path", "kestrune/database/data_storage", "data_path", eKeyText, "", &SettingsDataStorage::data_path, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsDataStorage::faster_commits", "kestrune/database/data_storage", "faster_commits", eKeyBool, "false", &SettingsDataStorage::faster_commits, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsCacheDB8Z::size_maximum", "kestrune/database/cache", "size_maximum", eKeyInt32, "400", &SettingsCacheDB8Z::size_maximum, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsCacheDB8Z::size_minimum", "kestrune/database/cache", "size_minimum", eKeyInt32, "100", &SettingsCacheDB8Z::size_minimum, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsCacheDB8Z::size_reserved", "kestrune/database/cache", "size_reserved", eKeyInt32, "512", &SettingsCacheDB8Z::size_reserved, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsCacheDB8Z::percentage", "kestrune/database/cache", "percentage", eKeyInt32, "50", &SettingsCacheDB8Z::percentage, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsCacheDB8Z::size_fixed", "kestrune/database/cache", "size_fixed", eKeyInt32, "200", &SettingsCacheDB8Z::size_fixed, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsCacheDB8Z::adaptative", "kestrune/database/cache", "adaptative", eKeyBool, "true", &SettingsCacheDB8Z::adaptative, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsCacheDB8Z::flush_buffer_delay", "kestrune/database/cache", "flush_buffer_delay", eKeyText, "20s", &SettingsCacheDB8Z::flush_buffer_delay, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsCacheDB8Z::keep_in_physical_memory", "kestrune/database/cache", "keep_in_physical_memory", eKeyBool, "false", &SettingsCacheDB8Z::keep_in_physical_memory, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsCPU::for_mono", "kestrune/database/cpu_priority", "for_mono", eKeyInt32, "-2", &SettingsCPU::for_mono, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsCPU::for_remote", "kestrune/database/cpu_priority", "for_remote", eKeyInt32, "-2", &SettingsCPU::for_remote, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsCPU::for_server", "kestrune/database/cpu_priority", "for_server", eKeyInt32, "-2", &SettingsCPU::for_server, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsIntl::object_inversion", "kestrune/database/intl", "object_inversion", eKeyInt32, "0", &SettingsIntl::object_inversion, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsDatabaseMisc::reload_form_during_print_selection", "kestrune/database/misc", "reload_form_during_print_selection", eKeyBool, "false", &SettingsDatabaseMisc::reload_form_during_print_selection, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsDatabaseMisc::allow_nested_transactions", "kestrune/database/misc", "allow_nested_transactions", eKeyBool, "true", &SettingsDatabaseMisc::allow_nested_transactions, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsDatabaseMisc::unicode_mode", "kestrune/database/misc", "unicode_mode", eKeyBool, "true", &SettingsDatabaseMisc::unicode_mode, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsDatabaseMisc::period_and_commas_in_numerics", "kestrune/database/misc", "period_and_commas_in_numerics", eKeyBool, "true", &SettingsDatabaseMisc::period_and_commas_in_numerics, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsDatabaseMisc::quicktime_support", "kestrune/database/misc", "quicktime_support", eKeyBool, "false", &SettingsDatabaseMisc::quicktime_support, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsDatabaseMisc::store_unicode_tokens", "kestrune/database/misc", "store_unicode_tokens", eKeyBool, "true", &SettingsDatabaseMisc::store_unicode_tokens, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsDatabaseMisc::accept_dot_syntax", "kestrune/database/misc", "accept_dot_syntax", eKeyBool, "true", &SettingsDatabaseMisc::accept_dot_syntax, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsDatabaseMisc::startup_environnement", "kestrune/general", "startup_environnement", eKeyEnum, "0", &SettingsDatabaseMisc::startup_environnement, &prefkey_detail::Ops<EStartMode, VLong>::Read, &prefkey_detail::Ops<EStartMode, VLong>::Write},
    {"SettingsDatabaseMisc::allow_user_settings", "kestrune/general", "allow_user_settings", eKeyBool, "false", &SettingsDatabaseMisc::allow_user_settings, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsDatabaseMisc::allow_json_dates", "kestrune/database/misc", "allow_json_dates", eKeyBool, "true", &SettingsDatabaseMisc::allow_json_dates, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsDeployment::generate_applications_for_read_only_deployment", "kestrune/deployment", "generate_applications_for_read_only_deployment", eKeyBool, "false", &SettingsDeployment::generate_applications_for_read_only_deployment, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsDeployment::allow_self_tests", "kestrune/deployment", "allow_self_tests", eKeyBool, "false", &SettingsDeployment::allow_self_tests, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsDeployment::allow_downloaded_plugins", "kestrune/deployment", "allow_downloaded_plugins", eKeyBool, "false", &SettingsDeployment::allow_downloaded_plugins, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsServer::allow_8Z_remote_connexion", "kestrune/server/network/options", "allow_8Z_remote_connexion", eKeyBool, "true", &SettingsServer::allow_8Z_remote_connexion, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsServer::publication_name", "kestrune/server/network/options", "publication_name", eKeyText, "", &SettingsServer::publication_name, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsServer::publication_port", "kestrune/server/network/options", "publication_port", eKeyInt32, "19813", &SettingsServer::publication_port, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsServer::publish_at_startup", "kestrune/server/network/options", "publish_at_startup", eKeyBool, "true", &SettingsServer::publish_at_startup, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsServer::use_legacy_network_layer", "kestrune/server/network/options", "use_legacy_network_layer", eKeyBool, "false", &SettingsServer::use_legacy_network_layer, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsServer::connections_timeout", "kestrune/server/network/client_server", "connections_timeout", eKeyInt32, "1", &SettingsServer::connections_timeout, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsServer::auto_register_clients", "kestrune/server/network/client_server", "auto_register_clients", eKeyBool, "false", &SettingsServer::auto_register_clients, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsServer::update_resources_folder", "kestrune/server/network/client_server", "update_resources_folder", eKeyInt32, "1", &SettingsServer::update_resources_folder, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsServer::use_encryption", "kestrune/server/network/client_server", "use_encryption", eKeyBool, "true", &SettingsServer::use_encryption, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsServer::SettingsSSO::authenticate", "kestrune/server/network/sso", "authenticate", eKeyBool, "false", &SettingsServer::SettingsSSO::authenticate, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsServer::SettingsSSO::spn", "kestrune/server/network/sso", "spn", eKeyText, "", &SettingsServer::SettingsSSO::spn, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsServer::IPConfig::allow_deny", "kestrune/server/ip_config/allow_deny_table", "allow_deny", eKeyList, "0", &SettingsServer::IPConfig::allow_deny, &prefkey_detail::Ops<char, VByte>::Read, &prefkey_detail::Ops<char, VByte>::Write},
    {"SettingsServer::IPConfig::address", "", "address", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"SettingsServer::IPConfig::allow", "", "allow", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"SettingsServer::Misc::query_by_formula_on_server", "kestrune/server/misc", "query_by_formula_on_server", eKeyBool, "true", &SettingsServer::Misc::query_by_formula_on_server, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsServer::Misc::order_by_formula_on_server", "kestrune/server/misc", "order_by_formula_on_server", eKeyBool, "true", &SettingsServer::Misc::order_by_formula_on_server, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsServer::Misc::query_by_formula_uses_joins", "kestrune/server/misc", "query_by_formula_uses_joins", eKeyBool, "true", &SettingsServer::Misc::query_by_formula_uses_joins, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsServer::Misc::open_admin_window_at_startup", "kestrune/server/misc", "open_admin_window_at_startup", eKeyBool, "true", &SettingsServer::Misc::open_admin_window_at_startup, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsSQL::launch_at_startup", "kestrune/sql/publication", "launch_at_startup", eKeyBool, "false", &SettingsSQL::launch_at_startup, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsSQL::port_number", "kestrune/sql/publication", "port_number", eKeyInt32, "19812", &SettingsSQL::port_number, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsSQL::ip_address", "kestrune/sql/publication", "ip_address", eKeyInt32, "-1", &SettingsSQL::ip_address, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsSQL::enable_ssl", "kestrune/sql/publication", "enable_ssl", eKeyBool, "false", &SettingsSQL::enable_ssl, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsSQL::allow_flash_player_requests", "kestrune/sql/publication", "allow_flash_player_requests", eKeyBool, "false", &SettingsSQL::allow_flash_player_requests, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsSQL::AccessGroups::data_read_only", "kestrune/sql/access", "data_read_only", eKeyInt32, "0", &SettingsSQL::AccessGroups::data_read_only, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsSQL::AccessGroups::data_read_write", "kestrune/sql/access", "data_read_write", eKeyInt32, "0", &SettingsSQL::AccessGroups::data_read_write, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsSQL::AccessGroups::full", "kestrune/sql/access", "full", eKeyInt32, "1", &SettingsSQL::AccessGroups::full, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsSQL::auto_commit_transactions", "kestrune/sql/engine", "auto_commit_transactions", eKeyBool, "false", &SettingsSQL::auto_commit_transactions, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsSQL::case_sensitive", "kestrune/sql/engine", "case_sensitive", eKeyBool, "true", &SettingsSQL::case_sensitive, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::publish_at_startup", "kestrune/web/standalone_server/configuration", "publish_at_startup", eKeyBool, "false", &SettingsWeb::publish_at_startup, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::port_number", "kestrune/web/standalone_server/configuration", "port_number", eKeyInt32, "80", &SettingsWeb::port_number, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWeb::ip_address", "kestrune/web/standalone_server/configuration", "ip_address", eKeyInt32, "0", &SettingsWeb::ip_address, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWeb::listening_address", "kestrune/web/standalone_server/configuration", "listening_address", eKeyText, "", &SettingsWeb::listening_address, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWeb::allowHttp", "kestrune/web/standalone_server/configuration", "allowHttp", eKeyBool, "true", &SettingsWeb::allowHttp, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::allow_ssl", "kestrune/web/standalone_server/configuration", "allow_ssl", eKeyBool, "true", &SettingsWeb::allow_ssl, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::https_port_number", "kestrune/web/standalone_server/configuration", "https_port_number", eKeyInt32, "443", &SettingsWeb::https_port_number, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWeb::reuse_context", "kestrune/web/standalone_server/configuration", "reuse_context", eKeyBool, "true", &SettingsWeb::reuse_context, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::allow_8zsync_urls", "kestrune/web/standalone_server/options/filters", "allow_8zsync_urls", eKeyBool, "false", &SettingsWeb::allow_8zsync_urls, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::automatic_session_management", "kestrune/web/standalone_server/configuration", "automatic_session_management", eKeyBool, "true", &SettingsWeb::automatic_session_management, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::Hosts::host", "kestrune/web/standalone_server/configuration/hosts", "host", eKeyList, "0", &SettingsWeb::Hosts::host, &prefkey_detail::Ops<char, VByte>::Read, &prefkey_detail::Ops<char, VByte>::Write},
    {"SettingsWeb::Hosts::id", "", "id", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"SettingsWeb::Hosts::name", "", "name", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"SettingsWeb::Hosts::html_root", "", "html_root", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"SettingsWeb::Hosts::home_page", "", "home_page", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"SettingsWeb::Cache::use_8z_web_cache", "kestrune/web/standalone_server/options/cache", "use_8z_web_cache", eKeyBool, "true", &SettingsWeb::Cache::use_8z_web_cache, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::Cache::cache_max_size", "kestrune/web/standalone_server/options/cache", "cache_max_size", eKeyInt32, "524288", &SettingsWeb::Cache::cache_max_size, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWeb::Cache::cached_object_max_size", "kestrune/web/standalone_server/options/cache", "cached_object_max_size", eKeyInt32, "512", &SettingsWeb::Cache::cached_object_max_size, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWeb::Processes::timeout_for_inactives", "kestrune/web/standalone_server/options/web_processes", "timeout_for_inactives", eKeyInt32, "480", &SettingsWeb::Processes::timeout_for_inactives, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWeb::Processes::max_concurrent", "kestrune/web/standalone_server/options/web_processes", "max_concurrent", eKeyInt32, "100", &SettingsWeb::Processes::max_concurrent, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWeb::Processes::pool_min", "kestrune/web/standalone_server/options/web_processes", "pool_min", eKeyInt32, "0", &SettingsWeb::Processes::pool_min, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWeb::Processes::pool_max", "kestrune/web/standalone_server/options/web_processes", "pool_max", eKeyInt32, "10", &SettingsWeb::Processes::pool_max, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWeb::Processes::preemptive", "kestrune/web/standalone_server/options/web_processes", "preemptive", eKeyBool, "false", &SettingsWeb::Processes::preemptive, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::Passwords::kind", "kestrune/web/standalone_server/options/web_passwords", "kind", eKeyInt32, "0", &SettingsWeb::Passwords::kind, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWeb::Passwords::with_8z_passwords", "kestrune/web/standalone_server/options/web_passwords", "with_8z_passwords", eKeyBool, "false", &SettingsWeb::Passwords::with_8z_passwords, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::Passwords::generic_web_user", "kestrune/web/standalone_server/options/web_passwords", "generic_web_user", eKeyInt32, "0", &SettingsWeb::Passwords::generic_web_user, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWeb::CharSet::send_extended", "kestrune/web/standalone_server/options/text_conversion", "send_extended", eKeyBool, "false", &SettingsWeb::CharSet::send_extended, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::CharSet::standard_set", "kestrune/web/standalone_server/options/text_conversion", "standard_set", eKeyText, "UTF-8", &SettingsWeb::CharSet::standard_set, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWeb::KeepAlive::with_keep_alive", "kestrune/web/standalone_server/options/keep_alive", "with_keep_alive", eKeyBool, "true", &SettingsWeb::KeepAlive::with_keep_alive, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::KeepAlive::requests_number", "kestrune/web/standalone_server/options/keep_alive", "requests_number", eKeyInt32, "100", &SettingsWeb::KeepAlive::requests_number, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWeb::KeepAlive::timeout", "kestrune/web/standalone_server/options/keep_alive", "timeout", eKeyInt32, "15", &SettingsWeb::KeepAlive::timeout, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWeb::Log::format", "kestrune/web/standalone_server/log", "format", eKeyInt32, "0", &SettingsWeb::Log::format, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWeb::Log::tokens", "kestrune/web/standalone_server/log", "tokens", eKeyText, "", &SettingsWeb::Log::tokens, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWeb::Log::Backup::mode", "kestrune/web/standalone_server/log/backup", "mode", eKeyInt32, "0", &SettingsWeb::Log::Backup::mode, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWeb::Log::Backup::hourly", "kestrune/web/standalone_server/log/backup", "hourly", eKeyText, "12;0", &SettingsWeb::Log::Backup::hourly, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWeb::Log::Backup::daily", "kestrune/web/standalone_server/log/backup", "daily", eKeyText, "7;0", &SettingsWeb::Log::Backup::daily, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWeb::Log::Backup::weekly", "kestrune/web/standalone_server/log/backup", "weekly", eKeyText, "1;{0;0}", &SettingsWeb::Log::Backup::weekly, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWeb::Log::Backup::monthly", "kestrune/web/standalone_server/log/backup", "monthly", eKeyText, "1;1;0", &SettingsWeb::Log::Backup::monthly, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWeb::Log::Backup::size", "kestrune/web/standalone_server/log/backup", "size", eKeyInt32, "1048576", &SettingsWeb::Log::Backup::size, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWeb::WebServices::allow_requests", "kestrune/web/standalone_server/webservices/server", "allow_requests", eKeyBool, "true", &SettingsWeb::WebServices::allow_requests, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::WebServices::name", "kestrune/web/standalone_server/webservices/server", "name", eKeyText, "A_WebService", &SettingsWeb::WebServices::name, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWeb::WebServices::name_space", "kestrune/web/standalone_server/webservices/server", "name_space", eKeyText, "http://www.kestrune.example/namespace/default", &SettingsWeb::WebServices::name_space, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWeb::WebServices::wizard_method_prefix", "kestrune/web/standalone_server/webservices/client", "wizard_method_prefix", eKeyText, "proxy_", &SettingsWeb::WebServices::wizard_method_prefix, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWeb::Misc::use_new_context_ref_mode", "kestrune/web/standalone_server/misc", "use_new_context_ref_mode", eKeyBool, "true", &SettingsWeb::Misc::use_new_context_ref_mode, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::Misc::remove_slash", "kestrune/web/standalone_server/misc", "remove_slash", eKeyBool, "false", &SettingsWeb::Misc::remove_slash, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::Misc::use_contextual_mode", "kestrune/web/standalone_server/misc", "use_contextual_mode", eKeyBool, "false", &SettingsWeb::Misc::use_contextual_mode, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::Misc::use_js_for_entry_control", "kestrune/web/standalone_server/misc", "use_js_for_entry_control", eKeyBool, "false", &SettingsWeb::Misc::use_js_for_entry_control, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::Misc::automatic_variables_management", "kestrune/web/standalone_server/misc", "automatic_variables_management", eKeyBool, "false", &SettingsWeb::Misc::automatic_variables_management, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::Misc::tags_in_produced_text", "kestrune/web/standalone_server/misc", "tags_in_produced_text", eKeyBool, "false", &SettingsWeb::Misc::tags_in_produced_text, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::REST::launch_at_startup", "kestrune/web/standalone_server/rest", "launch_at_startup", eKeyBool, "false", &SettingsWeb::REST::launch_at_startup, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWeb::REST::rest_prefix", "kestrune/web/standalone_server/rest", "rest_prefix", eKeyText, "rest", &SettingsWeb::REST::rest_prefix, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWeb::REST::AccessGroups::read_write", "kestrune/web/standalone_server/rest/access", "read_write", eKeyInt32, "0", &SettingsWeb::REST::AccessGroups::read_write, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWebOnRemote::publish_at_startup", "kestrune/web/remote/configuration", "publish_at_startup", eKeyBool, "false", &SettingsWebOnRemote::publish_at_startup, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWebOnRemote::port_number", "kestrune/web/remote/configuration", "port_number", eKeyInt32, "80", &SettingsWebOnRemote::port_number, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWebOnRemote::ip_address", "kestrune/web//configuration", "ip_address", eKeyInt32, "0", &SettingsWebOnRemote::ip_address, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWebOnRemote::listening_address", "kestrune/web/remote/configuration", "listening_address", eKeyText, "", &SettingsWebOnRemote::listening_address, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWebOnRemote::allowHttp", "kestrune/web/standalone_server/configuration", "allowHttp", eKeyBool, "true", &SettingsWebOnRemote::allowHttp, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWebOnRemote::allow_ssl", "kestrune/web/remote/configuration", "allow_ssl", eKeyBool, "true", &SettingsWebOnRemote::allow_ssl, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWebOnRemote::https_port_number", "kestrune/web/remote/configuration", "https_port_number", eKeyInt32, "443", &SettingsWebOnRemote::https_port_number, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWebOnRemote::reuse_context", "kestrune/web/remote/configuration", "reuse_context", eKeyBool, "true", &SettingsWebOnRemote::reuse_context, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWebOnRemote::allow_8zsync_urls", "kestrune/web/remote/options/filters", "allow_8zsync_urls", eKeyBool, "false", &SettingsWebOnRemote::allow_8zsync_urls, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWebOnRemote::automatic_session_management", "kestrune/web/remote/configuration", "automatic_session_management", eKeyBool, "true", &SettingsWebOnRemote::automatic_session_management, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWebOnRemote::Hosts::host", "kestrune/web/remote/configuration/hosts", "host", eKeyList, "0", &SettingsWebOnRemote::Hosts::host, &prefkey_detail::Ops<char, VByte>::Read, &prefkey_detail::Ops<char, VByte>::Write},
    {"SettingsWebOnRemote::Hosts::id", "", "id", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"SettingsWebOnRemote::Hosts::name", "", "name", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"SettingsWebOnRemote::Hosts::html_root", "", "html_root", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"SettingsWebOnRemote::Hosts::home_page", "", "home_page", eKeyAttribute, "", nullptr, nullptr, nullptr},
    {"SettingsWebOnRemote::Cache::use_8z_web_cache", "kestrune/web/remote/options/cache", "use_8z_web_cache", eKeyBool, "true", &SettingsWebOnRemote::Cache::use_8z_web_cache, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWebOnRemote::Cache::cache_max_size", "kestrune/web/remote/options/cache", "cache_max_size", eKeyInt32, "524288", &SettingsWebOnRemote::Cache::cache_max_size, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWebOnRemote::Cache::cached_object_max_size", "kestrune/web/remote/options/cache", "cached_object_max_size", eKeyInt32, "512", &SettingsWebOnRemote::Cache::cached_object_max_size, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWebOnRemote::Processes::timeout_for_inactives", "kestrune/web/remote/options/web_processes", "timeout_for_inactives", eKeyInt32, "480", &SettingsWebOnRemote::Processes::timeout_for_inactives, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWebOnRemote::Processes::max_concurrent", "kestrune/web/remote/options/web_processes", "max_concurrent", eKeyInt32, "100", &SettingsWebOnRemote::Processes::max_concurrent, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWebOnRemote::Processes::pool_min", "kestrune/web/remote/options/web_processes", "pool_min", eKeyInt32, "0", &SettingsWebOnRemote::Processes::pool_min, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWebOnRemote::Processes::pool_max", "kestrune/web/remote/options/web_processes", "pool_max", eKeyInt32, "10", &SettingsWebOnRemote::Processes::pool_max, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWebOnRemote::Passwords::kind", "kestrune/web/remote/options/web_passwords", "kind", eKeyInt32, "0", &SettingsWebOnRemote::Passwords::kind, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWebOnRemote::Passwords::with_8z_passwords", "kestrune/web/remote/options/web_passwords", "with_8z_passwords", eKeyBool, "false", &SettingsWebOnRemote::Passwords::with_8z_passwords, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWebOnRemote::Passwords::generic_web_user", "kestrune/web/remote/options/web_passwords", "generic_web_user", eKeyInt32, "0", &SettingsWebOnRemote::Passwords::generic_web_user, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWebOnRemote::CharSet::send_extended", "kestrune/web/remote/options/text_conversion", "send_extended", eKeyBool, "false", &SettingsWebOnRemote::CharSet::send_extended, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWebOnRemote::CharSet::standard_set", "kestrune/web/remote/options/text_conversion", "standard_set", eKeyText, "UTF-8", &SettingsWebOnRemote::CharSet::standard_set, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWebOnRemote::KeepAlive::with_keep_alive", "kestrune/web/remote/options/keep_alive", "with_keep_alive", eKeyBool, "true", &SettingsWebOnRemote::KeepAlive::with_keep_alive, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWebOnRemote::KeepAlive::requests_number", "kestrune/web/remote/options/keep_alive", "requests_number", eKeyInt32, "100", &SettingsWebOnRemote::KeepAlive::requests_number, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWebOnRemote::KeepAlive::timeout", "kestrune/web/remote/options/keep_alive", "timeout", eKeyInt32, "15", &SettingsWebOnRemote::KeepAlive::timeout, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWebOnRemote::Log::format", "kestrune/web/remote/log", "format", eKeyInt32, "0", &SettingsWebOnRemote::Log::format, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWebOnRemote::Log::tokens", "kestrune/web/remote/log", "tokens", eKeyText, "", &SettingsWebOnRemote::Log::tokens, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWebOnRemote::Log::Backup::mode", "kestrune/web/remote/log/backup", "mode", eKeyInt32, "0", &SettingsWebOnRemote::Log::Backup::mode, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWebOnRemote::Log::Backup::hourly", "kestrune/web/remote/log/backup", "hourly", eKeyText, "", &SettingsWebOnRemote::Log::Backup::hourly, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWebOnRemote::Log::Backup::daily", "kestrune/web/remote/log/backup", "daily", eKeyText, "", &SettingsWebOnRemote::Log::Backup::daily, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWebOnRemote::Log::Backup::weekly", "kestrune/web/remote/log/backup", "weekly", eKeyText, "", &SettingsWebOnRemote::Log::Backup::weekly, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWebOnRemote::Log::Backup::monthly", "kestrune/web/remote/log/backup", "monthly", eKeyText, "", &SettingsWebOnRemote::Log::Backup::monthly, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWebOnRemote::Log::Backup::size", "kestrune/web/remote/log/backup", "size", eKeyInt32, "1048576", &SettingsWebOnRemote::Log::Backup::size, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsWebOnRemote::WebServices::allow_requests", "kestrune/web/remote/webservices/server", "allow_requests", eKeyBool, "true", &SettingsWebOnRemote::WebServices::allow_requests, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWebOnRemote::WebServices::name", "kestrune/web/remote/webservices/server", "name", eKeyText, "A_WebService", &SettingsWebOnRemote::WebServices::name, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWebOnRemote::WebServices::name_space", "kestrune/web/remote/webservices/server", "name_space", eKeyText, "http://www.kestrune.example/namespace/default", &SettingsWebOnRemote::WebServices::name_space, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWebOnRemote::WebServices::wizard_method_prefix", "kestrune/web/remote/webservices/client", "wizard_method_prefix", eKeyText, "proxy_", &SettingsWebOnRemote::WebServices::wizard_method_prefix, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWebOnRemote::Misc::use_new_context_ref_mode", "kestrune/web/remote/misc", "use_new_context_ref_mode", eKeyBool, "true", &SettingsWebOnRemote::Misc::use_new_context_ref_mode, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWebOnRemote::Misc::remove_slash", "kestrune/web/remote/misc", "remove_slash", eKeyBool, "false", &SettingsWebOnRemote::Misc::remove_slash, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWebOnRemote::Misc::use_contextual_mode", "kestrune/web/remote/misc", "use_contextual_mode", eKeyBool, "false", &SettingsWebOnRemote::Misc::use_contextual_mode, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWebOnRemote::Misc::use_js_for_entry_control", "kestrune/web/remote/misc", "use_js_for_entry_control", eKeyBool, "false", &SettingsWebOnRemote::Misc::use_js_for_entry_control, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWebOnRemote::Misc::automatic_variables_management", "kestrune/web/remote/misc", "automatic_variables_management", eKeyBool, "false", &SettingsWebOnRemote::Misc::automatic_variables_management, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWebOnRemote::REST::launch_at_startup", "kestrune/web/remote/rest", "launch_at_startup", eKeyBool, "false", &SettingsWebOnRemote::REST::launch_at_startup, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsWebOnRemote::REST::rest_prefix", "kestrune/web/remote/rest", "rest_prefix", eKeyText, "rest", &SettingsWebOnRemote::REST::rest_prefix, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsWebOnRemote::REST::AccessGroups::read_write", "kestrune/web/remote/rest/access", "read_write", eKeyInt32, "0", &SettingsWebOnRemote::REST::AccessGroups::read_write, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsPHP::ip_address", "kestrune/php", "ip_address", eKeyText, "localhost", &SettingsPHP::ip_address, &prefkey_detail::Ops<VString, VString>::Read, &prefkey_detail::Ops<VString, VString>::Write},
    {"SettingsPHP::port_number", "kestrune/php", "port_number", eKeyInt32, "8002", &SettingsPHP::port_number, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsPHP::children_count", "kestrune/php", "children_count", eKeyInt32, "5", &SettingsPHP::children_count, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsPHP::max_requests", "kestrune/php", "max_requests", eKeyInt32, "500", &SettingsPHP::max_requests, &prefkey_detail::Ops<int, VLong>::Read, &prefkey_detail::Ops<int, VLong>::Write},
    {"SettingsPHP::dynamic_interpreter", "kestrune/php", "dynamic_interpreter", eKeyBool, "false", &SettingsPHP::dynamic_interpreter, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsPHP::external_interpreter", "kestrune/php", "external_interpreter", eKeyBool, "false", &SettingsPHP::external_interpreter, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
    {"SettingsPHP::allow_remote_interpreter", "kestrune/php", "allow_remote_interpreter", eKeyBool, "false", &SettingsPHP::allow_remote_interpreter, &prefkey_detail::Ops<bool, VBoolean>::Read, &prefkey_detail::Ops<bool, VBoolean>::Write},
};
// clang-format on
}  // namespace

// The array is in an unnamed namespace, so this pointer and End are the way in for other units.
// The rows are const and live as long as the program; callers neither free nor copy them, and may
// keep a row's address.
const V8ZPrefKeyInfo* V8ZPrefKeyTable::Begin() { return sKeyTable; }
// Points one past the last row and must not be read through. The count comes from dividing the
// size of the array by the size of one row, so an added row is included without any number to
// update. This works only where the array's full type is visible; with a pointer in place of the
// array the division would give a wrong count.
const V8ZPrefKeyInfo* V8ZPrefKeyTable::End() { return sKeyTable + sizeof(sKeyTable) / sizeof(sKeyTable[0]); }

}  // namespace ovak

namespace ovak {

// Looks a row up by its full C++ name, scope included, and returns its address inside the table,
// or null. For "IUPrefs::Explorer::default_page" it returns the row with path
// "internal_prefs_8z/explorer" and default "2"; for "default_page" alone it returns null. The
// scope is needed because attribute names repeat: "mode" belongs to four keys. A returned row may
// be an attribute row, whose key, Read and Write are null, so check them before use.
const V8ZPrefKeyInfo* V8ZPrefKeyTable::Find(const char* inQualifiedName)
{
    // strcmp must not be given a null pointer, so this case is answered before the loop. The
    // caller sees the same result as for an unknown name.
    if (inQualifiedName == nullptr)
        return nullptr;
    // A plain scan from the first row, so the rows need no sorting and can keep the order of the
    // definitions. The cost grows with the table; code that needs a key often should keep the
    // returned pointer, which stays valid.
    for (const V8ZPrefKeyInfo* info = Begin(); info != End(); ++info) {
        // Compares the characters and not the pointers, since equal literals in different units
        // may have different addresses. Case counts and there is no match on part of a name. The
        // first equal row wins, so a second row with the same name could never be reached.
        if (std::strcmp(info->fQualifiedName, inQualifiedName) == 0)
            return info;
    }
    // Reached when no row matched, the empty string included, as each row has a non-empty name.
    // Callers have to test for null before using the row.
    return nullptr;
}

}  // namespace ovak
