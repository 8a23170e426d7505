// The runtime form object records: the header record of a form (type 17)
// with its per-page chains, and one record per form object, allocated as
// relocatable handles (obj**) by the allocators below. JSON forms, binary
// forms and the editors all fill these same records.
// Thread rule: a form's records belong to the task that loads the form.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "designlists/VTipRef.h"
#include "forms/records/VDragDropSettings.h"
#include "platform/core/VBitField.h"
#include "platform/core/VString.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/core/VRefPtr.h"
#include "values/EntryAttributes8Z.h"

class V8ZPictureProxy;

namespace ovak {
class VFormInfo;
class VTree;
class VValueBag;
}

// Record types.
enum : uint8_t {
    kObjType_Rect = 2,
    kObjType_RoundRect = 3,
    kObjType_Oval = 4,
    kObjType_Text = 5,
    kObjType_Line = 6,
    kObjType_Active = 9,
    kObjType_Picture = 10,
    kObjType_Subform = 11,
    kObjType_Header = 17,
    kObjType_ObjectGroup = 18,
    kObjType_Matrix = 19,
    kObjType_Group = 20,
    kObjType_LibraryPicture = 21,
    kObjType_Listbox = 22,
    kObjType_PluginArea = 23,
    kObjType_PluginArea24 = 24,
    kObjType_StyledArea = 25,
    kObjType_PluginArea26 = 26,
};

// Bits of obj::resizeFlags.
enum : uint8_t {
    kObjResize_MoveX = 1,
    kObjResize_GrowX = 2,
    kObjResize_MoveY = 4,
    kObjResize_GrowY = 8,
};
// Bits of obj::flags.
constexpr uint8_t kObjFlag_Hidden = 2;
constexpr uint8_t kObjFlag_MemorizeValue = 4;

// The common part of every record.
struct obj {
    virtual ~obj();

    uint8_t type = 0;
    uint8_t flags = 0;               // kObjFlag_Hidden
    uint8_t resizeFlags = 0;         // kObjResize_...
    uint8_t listRowVisibility = 0;   // 0 always, 1 selected rows, 2 unselected rows
    Rect bounds{0, 0, 0, 0};
    ovak::VString name;
    obj** next = nullptr;            // the next record of the same page
    // For a record merged in from an inherited form: that form's
    // descriptor, one count held; null for the form's own records.
    const ovak::VFormInfo* inheritedFrom = nullptr;

    // Gives the record a descriptor to hold (retained), dropping the one it held.
    void SetInheritedFrom(const ovak::VFormInfo* inForm);
};

using objectRecord = obj**;

// The records' own handle: *handle is the record.
template <class T>
T* ObjRecord(obj** inHandle)
{
    return inHandle == nullptr ? nullptr : static_cast<T*>(*inHandle);
}

// One page of the header record: its first and last object.
struct VObjPage {
    obj** first = nullptr;
    obj** last = nullptr;
};

// Type 17: the form header.
struct debut : obj {
    ovak::VString windowTitle;
    int16_t lastPage = 0;
    ovak::VBitField<64> events;
    uint8_t sizeDynamic = 0;          // 0: the size is frozen at opening
    uint8_t sizeWithConstraints = 0;  // the window's size limits apply
    uint8_t flagBeforeMemorize = 0;
    uint8_t memorizeGeometry = 0;
    int16_t sizeX = -1, sizeY = -1;   // positive: fixed size; negative: margin
    // A size frozen at opening: the size values the form had before, and
    // whether sizeX and sizeY now hold the size computed then.
    int16_t initialSizeX = -1, initialSizeY = -1;
    uint8_t sizeComputed = 0;
    ovak::VString sizeAnchor;
    uint8_t fixedWidth = 0, fixedHeight = 0;
    int16_t minWidth = 0, minHeight = 0, maxWidth = 32767, maxHeight = 32767;
    uint32_t geometryStamp = 0;
    int16_t inheritedFormTable = 0;
    std::optional<ovak::VString> inheritedFormName;
    std::unique_ptr<std::map<int16_t, std::vector<ovak::VString>>> entryOrders;   // made on first use
    std::vector<VObjPage> pages;      // 0 .. lastPage

    // The entry order of a page, created when first asked for.
    std::vector<ovak::VString>& EntryOrder(int16_t inPage);
    // Links a record at the end of a page's chain; false for a page out of range.
    bool Append(int16_t inPage, obj** inRecord);
};

// Type 9: an active object (entries, buttons, lists, ...).
struct lienobj : obj {
    ~lienobj() override;

    ovak::VLayoutObjectDrawingSpec drawing;
    ovak::VLayoutObjectFontSpec font;
    ovak::VString entryFilter, defaultValue, dataSource, action, shortcutText, placeholder, radioGroup;
    ovak::VString defaultValues;            // the values of list kinds, one a line (carriage returns)
    ovak::VRefPtr<ovak::VTipRef> tooltip;   // the help tip, null for none
    ovak::VBitField<64> events;
    int32_t methodID = 0;
    int32_t borderStyle = 0;
    int32_t keyboardDialect = 0;
    int32_t shortcutKey = 0;
    int32_t textAngle = 0;
    uint8_t spellCheck = 0, focusable = 0, hideFocusRing = 0, clickFocus = 0, fixedPrintFrame = 0, inputMarker = 0,
            styledText = 0, storeDefaultStyle = 0, showSelection = 0, strikeThrough = 0, contextMenu = 0,
            wordWrap = 0, multiLine = 0;
    uint8_t valueKind = 0;
    uint8_t controlKind = 0;          // 0 entry, 11 plug-in area, ...
    uint8_t shortcutModifiers = 0;
    uint8_t comboAndList = 0;         // the second focus option
    uint8_t threeStates = 0;
    uint8_t splitterMode = 0;
    uint8_t allowFontColorPicker = 0;
    saisieatt** entryAttributes = nullptr;   // owned
    char** customProperties = nullptr;       // owned handle of plug-in bytes
    std::unique_ptr<ovak::VDragDropSettings> dragDrop;   // null: takes no part in drag and drop
    uint8_t format[256] = {0};               // display format, a Pascal string
};

// Type 18: an object group, heading its own chain of member records.
struct objgroup : obj {
    ~objgroup() override;   // disposes every member, following the chain

    obj** members = nullptr;
};

// Type 11: a subform.
struct multi : obj {
    uint16_t subformFlags = 0;        // print options 128 fixed, 64 variable, 32 repeat
    int16_t table = 0;                // the negated table number
    uint8_t doubleClickInRowAction = 0, doubleClickInEmptyAreaAction = 0;
    int32_t selectionMode = 0, borderStyle = 0, methodID = 0;
    ovak::VBitField<64> events;
    ovak::VString listForm, detailForm, dataSource;
    uint8_t valueKind = 0;
};

// Types 23, 24, 26: plug-in areas and the areas built like them. Every
// type releases its bag: a spreadsheet area (26) holds one as the others do.
struct pcplugin : obj {
    ~pcplugin() override;

    ovak::VString dataSource, areaKind;
    ovak::VBitField<64> events;
    int32_t methodID = 0, borderStyle = 0;
    uint8_t contextMenu = 0;
    ovak::VValueBag* areaBag = nullptr;   // retained
    ovak::VLayoutObjectDrawingSpec drawing;
};

// Types 10 and 21: a static picture, of the record or of the picture library.
struct pict : obj {
    ~pict() override;

    uint8_t pictFlag = 0;
    V8ZPictureProxy* picture = nullptr;   // one count, null for no picture
    int16_t displayMode = 0;   // 0 scaled, 1 truncated centred, 2 tiled, 3 truncated top left
    int32_t signature = 0;     // GetPictSignature's, told apart by the drawing caches
    uint8_t mirror = 0;        // mirrored when the form shows right to left
    // The form holds picture data that no codec here reads (a legacy
    // picture): the missing-picture placeholder stands in for it.
    bool missing = false;
    // A library picture (type 21): its number in the picture library
    // (negative: none) and its name, or the URL of its picture file; the
    // reader resolves the picture from them.
    int16_t pictureNumber = -1;
    ovak::VString pictureName;
};

// The signature the next picture record carries: a process-wide counter
// that starts from a random number made positive and goes up by one each
// call (a 0 gives 1, and the count goes on from there). Any task may call
// it (the counter is atomic).
int32_t GetPictSignature();
// The random number source of the first signature (null: the system's);
// setting it starts the counter again, so that tests know the values.
void SetPictSignatureRandomSource(int32_t (*inRandom)());

// Types 2, 3, 4, 6: shapes (rectangle, rounded rectangle, oval, line).
struct rectobj : obj {
    ovak::VLayoutObjectDrawingSpec drawing;
    int16_t cornerRadius = 0;   // type 3
    // Type 6, bits: 1 the line runs from the bottom left corner of its
    // rectangle; 2 it is drawn from right to left, 4 from bottom to top.
    // Each bit turns the line onto the other diagonal.
    uint8_t lineDirection = 0;
};

inline constexpr uint8_t kLine_FromBottomLeft = 1, kLine_RightToLeft = 2, kLine_BottomToTop = 4;

// Whether a line with these direction bits runs from bottom left to top
// right (else from top left to bottom right).
inline bool IsRisingLine(uint8_t inDirection)
{
    return (((inDirection & kLine_FromBottomLeft) != 0) ^ ((inDirection & kLine_RightToLeft) != 0) ^
            ((inDirection & kLine_BottomToTop) != 0));
}

// Type 19: a matrix, a rectangle divided into rows and columns.
struct grillobj : rectobj {
    int16_t rows = 2, columns = 2;
};

// Type 5: a static text.
struct texte : obj {
    ovak::VString text;
    ovak::VLayoutObjectDrawingSpec drawing;
    ovak::VLayoutObjectFontSpec font;
    int32_t borderStyle = 0, textAngle = 0;
};

// Type 20: a group box.
struct groupobj : obj {
    ovak::VString title;
    ovak::VLayoutObjectDrawingSpec drawing;
    ovak::VLayoutObjectFontSpec font;
};

// Type 25: a styled-document area. Its document style keeps the settings
// of the document it shows.
struct VWriteDocumentStyle {
    int32_t dpi = 72;
    int32_t zoom = 100;
    uint8_t layoutPageMode = 1;   // 0 draft, 1 page, 2 embedded
    uint8_t rulerStatus = 3;      // bit 0 horizontal ruler, bit 1 vertical ruler
    // Each -1 when not given, else 0 or 1.
    int8_t showHTMLWysiwyg = -1, showHiddenChars = -1, showPageFrames = -1, showHeaders = -1, showFooters = -1,
           showBackground = -1, showReferences = -1;
};

struct writeobj : obj {
    ~writeobj() override;

    ovak::VString dataSource;
    ovak::VBitField<64> events;
    int32_t methodID = 0, borderStyle = 0, keyboardDialect = 0;
    uint8_t jsonFlag = 0;   // set by JSON forms
    uint8_t focusable = 0, showSelection = 0, hideFocusRing = 0, spellCheck = 0, contextMenu = 0;
    uint8_t linkDetection = 0, fixedPrintFrame = 0;
    saisieatt** entryAttributes = nullptr;   // owned
    VWriteDocumentStyle documentStyle;
    std::unique_ptr<ovak::VDragDropSettings> dragDrop;
};

// Type 22: a list box. Its description is a value bag that the grid reads;
// the choice lists its columns made are kept alive by the record.
struct listboxobj : obj {
    ~listboxobj() override;

    ovak::VString dataSource;
    ovak::VBitField<64> events;
    int32_t methodID = 0, borderStyle = 0;
    uint8_t kindByte = 0;        // 10 for JSON forms
    uint8_t variant = 0;         // 34 array list box, 35 selection or collection list box
    uint8_t hideFocusRing = 0;
    std::map<intptr_t, ovak::VTree*> trees;   // one count each, by tree reference
    ovak::VValueBag* gridBag = nullptr;  // one count
    std::unique_ptr<ovak::VDragDropSettings> dragDrop;
};

// Allocators: a new handle with its record's defaults, or null (erreure
// -108) when memory is short.
obj** newdebut(int inLastPage);
obj** newlien();
obj** newmulti();
obj** newpcplugin();
obj** newpict();
obj** newrect();
obj** newetiq();
obj** newcerc();
obj** newtrai();
obj** newgrille();
obj** newgroup();
obj** newtexte();
obj** NewGroupObj();
// Clears the common part of a record the caller allocated (the JSON
// builders make the styled-document area, type 25, and the list box,
// type 22, this way): no flags, row visibility, inherited-from descriptor,
// next record or name. Its type and bounds are left to the caller.
void initNewObjHandle(obj* inRecord);
// A handle that takes such a record over; null (and the record freed) when
// memory is short.
obj** MakeObjHandle(obj* inRecord);

// A copy of a record under a new name, owning copies of what the source
// owns, chained to nothing: shapes, static texts, group boxes and active
// objects. Active objects lose their shortcut, their radio group and,
// unless inKeepSource, the variable they name; a default button becomes a
// plain button. Null for other types or when memory is short.
obj** DuplicateObjHandle(obj** inRecord, const ovak::VString& inName, bool inKeepSource);
// Frees one record and its handle (not the records chained after it, but
// the members of a group), with what it owns and the count it holds of an
// inherited form's descriptor. A null record is ignored.
void DisposeObjHandle(obj** inRecord);
// Gives a new active record its empty entry attributes and answers its
// handle; when memory is short the record is freed and null answered.
obj** AttachEntryAttributes(obj** inActive);
// Frees a form's header record, every page and every record of the pages,
// and clears the handle; a record that is not a header is freed with the
// chain that follows it. With inUnsplice, page 0 is first cut from the page
// that GotoPage linked it to. Each page's walk ends at its last record, so
// a page 0 still linked to another page frees no record twice.
void ClearForm(objectRecord* ioForm, bool inUnsplice);
