// The chunks of binary forms as plain records, one reader per chunk kind:
// "Vers" and "FLAG" at the form level; the shapes and groups, static texts
// and group boxes, field objects ("FILD"), variable objects ("VAR ") and
// subforms ("MULT") among the objects. The run-time reader builds the
// running form's records from these records and the form editor's document
// builds its objects from them, so each chunk is parsed in one place.
// Each reader takes the form's format version and string-encoding flags
// from the chunk context's client frame (a CustomClientFrame), reads the
// fields that an older, shorter chunk still holds and leaves the others at
// the defaults given here; every count and length read is checked against
// what remains of the chunk before anything is read or allocated.
// Thread rule: none of these keeps state.
#pragma once

#include <cstdint>
#include <vector>

#include "designlists/VTipRef.h"
#include "forms/records/VDisplayFormat.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/core/VRefPtr.h"

struct _GroupContext;
struct obj;

namespace ovak {
class V8ZDatabase;
}   // namespace ovak

namespace ovak::binaryform {

// Bits of the string-encoding flags of "Vers": which texts are UTF-8.
inline constexpr uint16_t kStrings_ObjectNames = 1, kStrings_WindowTitle = 2, kStrings_SizeAnchor = 4,
                          kStrings_StaticTexts = 8;

// The format version and string flags of the form being read (0 without a
// client frame).
int16_t FormVersionOf(const _GroupContext* inContext);
uint16_t StringFlagsOf(const _GroupContext* inContext);

// ---- Form-level chunks

// "Vers": the format version, the user-edit stamp (nonzero: read-only
// outside user-form mode) and the string flags, a word of the writing
// machine read through the swap rule (1 for a format-5 chunk without them,
// else 0).
struct VersionChunk {
    int16_t formatVersion = 0;
    int32_t editStamp = 0;
    uint16_t stringFlags = 0;
};
[[nodiscard]] int32_t ReadVersionChunk(_GroupContext* ioContext, VersionChunk& outChunk);

// "FLAG": the form's settings. For format 1 and older only the layout
// events are kept.
struct FormFlagsChunk {
    bool entryOrderByHand = false;
    uint64_t events = 0;   // bit n: form event n
    // The sizes and what follows them are in the chunk.
    bool hasSizes = false;
    int16_t minWidth = 0, maxWidth = 32767, minHeight = 0, maxHeight = 32767, sizeX = 0, sizeY = 0;
    // The compatibility level converted: 2 both adjustments off, 1 the
    // window constraints off, 0 a form of fixed size.
    bool fixedWidth = false, fixedHeight = false, sizeDynamicOff = false, constraintsOff = false;
    VString sizeAnchor, windowTitle;
    int16_t look = 0;   // the low 16 bits of the stored look
    int16_t inheritedFormTable = 0;
    VString inheritedFormName;   // cut to 31 characters
    uint8_t extraByte = 0;
    bool endsAtExtraByte = false;   // the chunk ends right after the extra byte
    bool flagA = false, flagB = false, memorizeGeometry = false;
    uint32_t geometryStamp = 0;
};
[[nodiscard]] int32_t ReadFormFlagsChunk(_GroupContext* ioContext, FormFlagsChunk& outChunk);

// ---- Fields shared by object chunks

// Bounds, name, look, appearance and the flag bytes that most object
// chunks carry, wherever they lie in the chunk.
struct ObjectFrame {
    Rect bounds{0, 0, 0, 0};
    VString name;
    int16_t look = 0;   // 0, 6 or 7: any other look but none is the screen look
    int16_t appearance = 0;
    uint8_t resizing = 0, layer = 0, listRowVisibility = 0, invisible = 0, userObject = 0;
};

[[nodiscard]] int32_t ReadBounds(_GroupContext* ioContext, Rect& outBounds);
// A Pascal string in UTF-8 or the Mac character set, as the string flags
// say for object names.
[[nodiscard]] int32_t ReadObjectName(_GroupContext* ioContext, VString& outName);
// The look as a long (its low 16 bits used) and the appearance as a word.
[[nodiscard]] int32_t ReadLookAndAppearance(_GroupContext* ioContext, ObjectFrame& ioFrame);
// The flag bytes that follow the look, each while bytes remain; the
// resizing byte first when inWithResizing.
[[nodiscard]] int32_t ReadTrailingBytes(_GroupContext* ioContext, ObjectFrame& ioFrame, bool inWithResizing);
// A Pascal string of the Mac character set, unpadded.
[[nodiscard]] int32_t ReadMacPString(_GroupContext* ioContext, VString& outText);

// Reads a value (1, 2 or 4 bytes, in the chunk's byte order) or a stored
// string only while the chunk has bytes left.
[[nodiscard]] int32_t ReadByteIfAny(_GroupContext* ioContext, uint8_t& ioValue);
[[nodiscard]] int32_t ReadWordIfAny(_GroupContext* ioContext, int16_t& ioValue);
[[nodiscard]] int32_t ReadLongIfAny(_GroupContext* ioContext, int32_t& ioValue);
[[nodiscard]] int32_t ReadStringIfAny(_GroupContext* ioContext, VString& ioText);

// ---- Object chunks

// "RECT", "RRCT", "OVAL", "LINE" and "GRUP": bounds, then the name and the
// look while the chunk goes on, then the flag bytes.
[[nodiscard]] int32_t ReadFramedChunk(_GroupContext* ioContext, ObjectFrame& outFrame);

// "TEXT" and "GRPB": bounds, the pattern and opaque flag of older forms,
// the text, then while the chunk goes on the name, resizing, the two long
// colours of older forms, the look (only after the colours), the flag
// bytes and the rotation.
struct TextChunk {
    ObjectFrame frame;
    VString text;
    uint8_t opaque = 0;
    bool colorsRead = false;
    int32_t colors[2] = {0, 0};   // line and fill, as long colours
    bool rotationRead = false;
    int16_t rotation = 0;   // as stored
};
[[nodiscard]] int32_t ReadTextChunk(_GroupContext* ioContext, TextChunk& outChunk);

// What the chunks of field and variable objects share: their head (bounds,
// two flag bytes as written whatever the order, three words, the display
// format, taken to UTF-8 in a form of legacy texts) and the fields of
// their tail, which lie in a different order in each.
struct EditableChunk {
    ObjectFrame frame;
    uint8_t spellCheck = 0, fixedPrintFrame = 0;
    int16_t storedWord = 0;
    int16_t methodNumber = 0;   // the legacy method number of the head
    BinaryUnion format{};
    // The events: those stored, or the kind's defaults when none are.
    uint64_t events = 0;
    bool eventsRead = false;
    // Bit 0 focusable, 1 the flag of property 248, 2 draggable, 3
    // droppable, 4 focus ring hidden.
    uint8_t flags = 0x03;
    bool flagsRead = false;   // an older chunk may end before the flags byte
    uint8_t verticalBar = 0, horizontalBar = 0, transparent = 0;
    int32_t oldTip = 0;
    int32_t dialect = 0;   // a stored -2 reads as 0
    uint8_t flag515 = 0, flag516 = 0, mirror = 0;
    // The method number and what follows it are in the chunk (a current
    // chunk); where the number lies in the stored form (-1: nowhere).
    bool current = false;
    int32_t methodID = 0;
    int32_t methodOffset = -1;
    uint8_t styled = 0, contextMenu = 0, autoDrop = 0, autoDrag = 0;
    // The help tip stored in the chunk, or the one of the old tip number.
    VRefPtr<VTipRef> tip;
    uint8_t wordWrap = 0, multiLine = 0, focusableText = 1;
    VString entryFilter, defaultValue, placeholder;
    uint8_t storeDefaultStyle = 0, showSelection = 0, flag560 = 0, choice562 = 0;
    int16_t textAngle = 0;
    uint8_t picker = 0;
};

// "FILD": an entry bound to a field of a table (0: the form's table), as
// stored.
struct FieldChunk : EditableChunk {
    int16_t fieldNumber = 0, tableNumber = 0;
    uint8_t selector = 0, storedByte = 0;
};
[[nodiscard]] int32_t ReadFieldChunk(_GroupContext* ioContext, FieldChunk& outChunk);
// What a field object takes from the structure of the database it is read
// for (null: none known): a table past the last one falls back to the
// form's table inFormTable (field 1 when the field is past that table's
// fields, the database's own numbers otherwise left), and table 0 is the
// form's; the answer is the field's kind, 5 when it does not resolve. Then
// a field of a kind other than 3 and 10 that shows a scroll bar is
// opaque, and a field of an older chunk (ioTransparent and the others as
// read; inCurrent false) of a kind other than 3, 5, 6 and 10 drags and
// drops its values by itself.
struct FieldSettings {
    int16_t table = 0, field = 0;
    uint8_t verticalBar = 0, horizontalBar = 0, transparent = 0, autoDrag = 0, autoDrop = 0;
    bool current = true;
};
uint8_t SettleField(V8ZDatabase* inDatabase, int16_t inFormTable, FieldSettings& ioField);

// "VAR ": a variable object, with the conversions of older chunks made:
// subtype 5 becomes 26, the action and its command number are put in
// step, an older chunk's data type is guessed from the display format, the
// default events, the hierarchical-list defaults, automatic drag and drop
// of texts and the legacy shortcut are filled in; the interprocess marker
// becomes "<>" before the variable's name.
struct VariableChunk : EditableChunk {
    VString variable;   // the name block's text (the "Calc" chunk holds a formula's whole text)
    int32_t subtype = 0;
    int32_t command = 0;
    VString action;   // null: none
    uint8_t splitterMode = 0, noScrollBars = 0, threeStates = 0, dataType = 0, memorize = 0;
    VString shortcutText;
    int32_t shortcutKey = 0, shortcutModifiers = 0;
};
[[nodiscard]] int32_t ReadVariableChunk(_GroupContext* ioContext, VariableChunk& outChunk);
// 3D buttons keep their settings in a format of 13 fields: a format of one
// field at most (its title) gets the setting of field 7 (1), and any other
// count is padded (or cut) to 13 fields, empty fields "0", an empty title
// staying empty. The reader applies it to the 3D buttons of forms that
// store their display formats.
void Pad3DButtonFormat(BinaryUnion& ioFormat);

// The action name (null: none) and command number a variable object of
// that subtype stores: a named action gives its number (0 for a name
// without one); without a name a command number gives its name, except
// for the subtypes that run no command (radio buttons, check boxes,
// highlight buttons, 3D radio buttons and check boxes), which keep none.
void StoredAction(int32_t inSubtype, const VString& inAction, int32_t inCommand, VString& outAction,
                  int32_t& outCommand);

// "MULT": a subform. The flags of an older chunk, which ends after the
// layer bytes, are converted from their legacy layout; bit 9 (the rows'
// direction) is kept in vertical.
struct SubformChunk {
    ObjectFrame frame;
    uint16_t flags = 0;
    int16_t table = 0;   // negative: a related table
    VString detailForm, listForm;
    uint8_t autoSize = 0, rowAction = 0, emptyAreaAction = 0, selectionMode = 0;
    uint8_t vertical = 1;   // bit 0: the rows are laid out vertically
    int32_t methodID = 0;
    int32_t methodOffset = -1;   // where the method number lies, -1 nowhere
    VString variable;
    uint64_t events = 0;
    uint8_t valueKind = 0;
};
[[nodiscard]] int32_t ReadSubformChunk(_GroupContext* ioContext, SubformChunk& outChunk);
// Converts flags read in the legacy layout (those of older chunks and of
// the records of packed forms): bit 11 a list whose records are entered in
// it, with bit 12 the double-click actions; bit 10 a selectable list, with
// bit 12 the action of a double click in a row. The print-frame bits and
// the detail-only bit stay, and the rows are laid out vertically.
void ConvertLegacySubformFlags(SubformChunk& ioChunk);

// "GRID": a matrix: bounds, name, look and border style, resizing, the
// rows and columns, all required; then the flag bytes while the chunk goes
// on. The counts are given as stored (the run-time reader keeps at least
// one of each).
struct MatrixChunk {
    ObjectFrame frame;
    int16_t rows = 2, columns = 2;
};
[[nodiscard]] int32_t ReadMatrixChunk(_GroupContext* ioContext, MatrixChunk& outChunk);

// What the two picture chunks keep after the name, each while bytes
// remain: the transparent byte, resizing, the display mode, the look and
// appearance, the flag bytes and the mirror byte.
struct PictureTail {
    uint8_t transparent = 0, display = 0, mirror = 0;
};

// "PICT": a picture kept in the form: bounds, a byte count and the
// picture's bytes as stored (the toolbox's picture stream, or the data of
// an older format that no codec here reads, which is kept as it is), then
// the name and the tail. A count beyond the chunk is refused
// (kIFFShortChunk) before anything is allocated.
struct PictureChunk {
    ObjectFrame frame;
    std::vector<uint8_t> data;
    PictureTail tail;
};
[[nodiscard]] int32_t ReadPictureChunk(_GroupContext* ioContext, PictureChunk& outChunk);

// "SPIC": a picture of the picture library by its number (negative: none),
// or of a file by its URL (a Pascal string of the Mac character set), then
// the name and the tail.
struct LibraryPictureChunk {
    ObjectFrame frame;
    int16_t number = 0;
    VString url;
    PictureTail tail;
};
[[nodiscard]] int32_t ReadLibraryPictureChunk(_GroupContext* ioContext, LibraryPictureChunk& outChunk);

// "WEBV" (with its URL's variable) and "VIEW" (without): bounds, name and
// resizing; then, when the chunk goes on (named), the variable, the URL's
// variable, hidden, the context menu byte and the border style. A named
// chunk is followed by the area's settings chunk ("WBVW", "view").
struct AreaChunk {
    ObjectFrame frame;
    bool named = false;
    VString variable, urlVariable;
    uint8_t contextMenu = 0;
};
[[nodiscard]] int32_t ReadAreaChunk(_GroupContext* ioContext, bool inWithURL, AreaChunk& outChunk);

// The head of the chunk of an object hosting a view ("GDTL" list boxes,
// "WRIT" styled-document areas): bounds, name, look and appearance as
// words, resizing, layer, the variable's name and its kind (1 process, 2
// interprocess; any other reads as 1). The object's own fields follow in
// the same chunk.
struct FrameChunk {
    ObjectFrame frame;
    VString variable;   // without the interprocess marker
    uint8_t kind = 1;
};
[[nodiscard]] int32_t ReadFrameChunk(_GroupContext* ioContext, FrameChunk& outChunk);
// The variable's full name: "<>" before it for an interprocess variable.
VString FrameVariableName(const VString& inName, uint8_t inKind);

// The run-time record of a list box (type 22) read from its frame and its
// description (the "listbox" bag, current or converted from an older
// form): it takes the kind, method, events, visibility and drag settings
// from the bag and keeps the bag (null: a list box without settings). Null
// when memory ran out. The binary form reader and the form editor's list
// box make their records here.
obj** NewListBoxRecord(const ObjectFrame& inFrame, const VString& inVariable, VRefPtr<VValueBag> inBag);

// The viewer a web area of that rendering engine shows in: "!webc", the
// embedded engine, when asked for (engine not 0) and present; "!webv", the
// system viewer, when asked for and present; otherwise whichever is
// present, "!webv" when neither is. inAvailable tells whether a viewer kind
// ("webc", "webv") is present; null asks the viewers of this machine.
VString WebAreaKind(int32_t inEngine, bool (*inAvailable)(const char* inKind) = nullptr);

// The settings of a web area, which its "WBVW" chunk holds as a value bag:
// "url" the URL's variable, "progression" the progress variable, "numProc"
// the method, "scriptFlags" the events as text, "useIntegratedWebkit" the
// rendering engine (0 the system viewer), "allowMethodAccess" whether
// pages may call methods, "layer".
struct WebAreaSettings {
    VString urlVariable, progressVariable;
    int32_t methodID = 0;
    uint64_t events = 0;   // bit n: event n
    int32_t engine = 0;
    bool methodAccess = false;
    uint8_t layer = 0;
};
// Takes the bag's settings: a missing URL, progress variable, method or
// event set is emptied (0), a missing engine or method access kept.
void WebAreaSettingsFromBag(const VValueBag& inBag, WebAreaSettings& ioSettings);
// Writes the seven keys; false when memory ran out.
[[nodiscard]] bool WebAreaSettingsToBag(const WebAreaSettings& inSettings, VValueBag& ioBag);

// The keys of a spreadsheet area's settings, which its "view" chunk holds
// as a value bag.
namespace TabulonBagKeys {
inline constexpr const char* numProc = "numProc";               // the object method
inline constexpr const char* scriptFlags = "scriptFlags";       // the events as "0"/"1" text
inline constexpr const char* userInterface = "userInterface";   // "none", "toolbar", "ribbon"
inline constexpr const char* withFormulaBar = "withFormulaBar";
inline constexpr const char* layer = "layer";   // written only when not 0
}   // namespace TabulonBagKeys

// The interface a spreadsheet area shows: "toolbar" and "ribbon" whatever
// their case, "none" for any other text.
VString SpreadsheetInterface(const VString& inText);

// The settings of a spreadsheet area.
struct SpreadsheetAreaSettings {
    int32_t methodID = 0;
    uint64_t events = 0;   // bit n: event n
    VString userInterface{"none"};
    bool withFormulaBar = false;
    uint8_t layer = 0;
};
// Takes the bag's settings: a missing method, event set or layer is
// emptied (0), a missing interface is "none", a missing formula bar kept.
void SpreadsheetAreaSettingsFromBag(const VValueBag& inBag, SpreadsheetAreaSettings& ioSettings);
// Writes the keys (the layer only when not 0); false when memory ran out.
[[nodiscard]] bool SpreadsheetAreaSettingsToBag(const SpreadsheetAreaSettings& inSettings, VValueBag& ioBag);

}   // namespace ovak::binaryform
