// The objects of binary forms whose stored chunks the form document reads
// (through the chunk readers it shares with the run-time reader) and
// writes: the drawn shapes (rectangle, rounded rectangle, oval,
// line), the static text and the group box, the object group (its "GRUP"
// chunk, then its members in a nested "OBJG" form), the data-entry base
// EditableObject with the field object FieldObject ("FILD") and the
// variable object VarObject ("VAR " with its "DfPr", "DfSt" and "Calc"
// chunks), the subform ("MULT"), and VIFFKeptChunks, a run of chunks of
// object classes that have no reader here yet, held as they were read so
// that packing the form again keeps them.
// Thread rule: objects belong to the task of the document that holds them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "designlists/VTipRef.h"
#include "formeditor/LayoutObject.h"
#include "formeditor/shared/detail/VHostedFrame.h"
#include "formeditor/shared/detail/VPluginAreaLink.h"
#include "forms/records/VCompilerFormObjectVisitor.h"
#include "forms/records/VDisplayFormat.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/IFFChunks.h"
#include "platform/core/VRefPtr.h"

struct saisieatt;

namespace ovak::binaryform {
class VSheetFontHeights;
}   // namespace ovak::binaryform

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
class VFormInfo;
class VFrame;
class VGraphicContext;
class VJSONLayoutDocument;
class VPicture;
class VPictureLibrary;
}   // namespace ovak

struct VIFFFormProperties;
class VIFFLayoutContent;

namespace ovak::binaryform {
struct EditableChunk;
struct LegacyEntry;
}   // namespace ovak::binaryform

// The chunk tag of an object class with a reader here, 0 for the others.
int32_t VIFFChunkOfObjectType(int16_t inType);

// The description chunks a stored form gives before an object: the
// drawing ("draw") and font ("font") descriptions in force for it, one bag
// shared by the objects that follow until the next description, and the
// entry attributes ("SATT") given right before it, which the next entry
// object takes. They are read in either byte order and written in this
// machine's, a description only where it changes.
class VIFFDescriptions {
public:
    VIFFDescriptions() = default;
    ~VIFFDescriptions();
    VIFFDescriptions(const VIFFDescriptions&) = delete;
    VIFFDescriptions& operator=(const VIFFDescriptions&) = delete;

    ovak::VRefPtr<ovak::VValueBag> drawing, font;   // null: the one in force
    // Owned; null: none.
    saisieatt** GetAttributes() const { return fAttributes; }
    void SetAttributes(saisieatt** inAttributes);

private:
    saisieatt** fAttributes = nullptr;
};

// The descriptions of an object of the classes here, null for others.
VIFFDescriptions* VIFFDescriptionsOf(LayoutObject* inObject);

// The frame the chains of a form are written under: the form's format and
// string flags, and the descriptions written last, so that a description
// is written again only where an object's differs.
struct VIFFPackFrame {
    CustomClientFrame custom;   // first: the object writers read it through the context
    const ovak::VValueBag* drawing = nullptr;
    const ovak::VValueBag* font = nullptr;
    // Given, fonts that follow a style sheet or the automatic font are
    // written with the line height measured now.
    ovak::binaryform::VSheetFontHeights* fontHeights = nullptr;
    // Given, writes more chunks after each object of the chains (its
    // method), members of groups included; a chunk-layer result code.
    const std::function<int32_t(_GroupContext*, LayoutObject*)>* afterObject = nullptr;
};

// A shape or a group: bounds, name, look, appearance and the flag bytes
// (resizing, layer, list row visibility, invisible, user object), the
// later ones absent from the chunks of older forms.
class VIFFFramedObject : public LayoutObject {
public:
    VIFFDescriptions* GetDescriptions() override { return &fDescriptions; }
    explicit VIFFFramedObject(int16_t inType) : fType(inType) {}
    int16_t GetObjectType() const override { return fType; }
    [[nodiscard]] int32_t ReadObject(CustomClientFrame* ioFrame, _GroupContext* ioContext) override;
    [[nodiscard]] int32_t ReadLegacyRecord(const uint8_t* inRecord, int32_t inLength) override;
    [[nodiscard]] int32_t WriteObject(_GroupContext* ioContext) override;
    // The geometry ids (210 to 215), as VIFFSetGeometry; for the drawn
    // shapes the border style (221, as SetBorderStyle), the fill colour
    // (222: 0xFF000002 no fill, 0xFF000001 the automatic colour, else the
    // colour, filled), the line colour (224: 0xFF000001 automatic), the
    // dash (225, dashing the line) and the line width (226: 0 a hairline,
    // else at least 1); others go to the base.
    bool SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRelayout) override;
    // The border style, kept in the appearance, and what it makes of the
    // line: 0 none, 1 solid, 2 dotted (dashed with dash 7), 3 raised, 4
    // sunken and 5 double (a solid black line of width 1), 6 system
    // (solid). The object's drawing description becomes its own copy.
    void SetBorderStyle(int16_t inStyle);
    // Property 222: 0xFF000002 when the shape has no fill.
    bool HasNoFill() const;
    // Whether the property list offers the id to a drawn shape (1 offered,
    // 0 not shown): 223, 227 and 517 never; the line colour (224) and
    // width (226) for border styles 1 and 2, the dash (225) for style 2
    // only; every other id.
    int CanHandleProperty(ObjectProperty inID) const;
    // A drawn shape's fill colour (222: 0xFF000002 none, 0xFF000001
    // automatic, else 0x00BBGGRR), line colour (224: automatic or the
    // colour), dash (225: the index when dashed, else 0) and line width
    // (226: 0 a hairline) into the command; false for other ids and
    // objects.
    bool GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const;

    VIFFDescriptions fDescriptions;

protected:
    // Writes the object's own chunk only.
    [[nodiscard]] int32_t WriteFramedChunk(_GroupContext* ioContext);

private:
    int16_t fType;
};

class RectObject : public VIFFFramedObject {
public:
    RectObject() : VIFFFramedObject(2) {}
    int GetObjectKind() const override { return 1; }
};

class RoundRectObject : public VIFFFramedObject {
public:
    RoundRectObject() : VIFFFramedObject(3) {}
    int GetObjectKind() const override { return 2; }
};

class OvalObject : public VIFFFramedObject {
public:
    OvalObject() : VIFFFramedObject(4) {}
    int GetObjectKind() const override { return 3; }
};

// A line keeps its two ends in its bounds unordered: (top, left) is one
// end, (bottom, right) the other. Its geometry ids work on the ordered
// ends.
class LineObject : public VIFFFramedObject {
public:
    LineObject() : VIFFFramedObject(6) {}
    int GetObjectKind() const override { return 4; }
    // 210 left, 211 top, 212 right, 213 bottom (the smaller or larger h or
    // v of the ends), 214 width, 215 height; 0 for other ids.
    int32_t GetGeometry(ObjectProperty inID) const;
    // Moves the ends: left and top move both ends; right and bottom move
    // the end with the larger h (v), and are refused (false) when the other
    // end is not before the value; width and height move that end to the
    // smaller h (v) plus the value. False for other ids.
    bool SetGeometry(ObjectProperty inID, int32_t inValue);
    bool SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRelayout) override;
    // Whether a point is on the line drawn inLineWidth wide (the width of
    // its drawing description when negative).
    bool PtInObject(Point inPoint, int16_t inLineWidth = -1) const;
};

// A rectangle divided by a grid of lines into rows and columns of equal
// cells ("GRID"); a matrix has at least two cells.
class MatrixObject : public VIFFFramedObject {
public:
    MatrixObject() : VIFFFramedObject(19) {}
    int GetObjectKind() const override { return 9; }
    [[nodiscard]] int32_t ReadObject(CustomClientFrame* ioFrame, _GroupContext* ioContext) override;
    [[nodiscard]] int32_t ReadLegacyRecord(const uint8_t* inRecord, int32_t inLength) override;
    [[nodiscard]] int32_t WriteObject(_GroupContext* ioContext) override;
    int16_t GetRows() const { return fRows; }
    int16_t GetColumns() const { return fColumns; }
    // 353 columns, 354 rows: a count above 0 that leaves at least two cells
    // (count + the other count above 2) is taken; any other is refused
    // with a beep and the command gets the current count back. Both answer
    // true.
    bool SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRelayout) override;
    // Sets a count as property 353 or 354 does; false when refused.
    bool SetCount(ObjectProperty inID, int32_t inValue);
    // The size nearest the current one whose cells are whole pixels, drawn
    // with lines of inLineWidth.
    void BestSize(int16_t inLineWidth, int16_t& outWidth, int16_t& outHeight) const;

private:
    int16_t fRows = 2, fColumns = 2;
};

// Writes its chunk, then its members in an "OBJG" form; the form reader
// gives it its members (SetFirst). The group's rectangle is the union of
// its members'; resizing it places and sizes each member in proportion.
class GroupObject : public VIFFFramedObject {
public:
    GroupObject() : VIFFFramedObject(18) {}
    bool IsGroup() const override { return true; }
    int GetObjectKind() const override { return 10; }
    [[nodiscard]] int32_t WriteObject(_GroupContext* ioContext) override;
    [[nodiscard]] int32_t ReadLegacyRecord(const uint8_t* inRecord, int32_t inLength) override;

    // Moves and resizes the members in proportion (an old width or height
    // of 0 counts as 1); the same size moves them only.
    void SetBounds(const Rect& inBounds) override;
    void Move(int16_t inDH, int16_t inDV);
    // Layers above 9 change nothing; the members take the layer too.
    void SetLayer(int inLayer) override;
    // The rectangle becomes the union of the members'; scrollable areas
    // among them take the height of the one with the largest font.
    void UpdateGroupBounds() override;
    // Gives the id to each member first (each through its own SetProperty);
    // then the geometry ids (210 to 215) move or size the group, answering
    // true, right and bottom refused when not after left and top. The
    // appearance (221, 517) is the group's own; others go to the base.
    bool SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRelayout) override;

    // Of the scrollable areas among the members, only the one furthest
    // right keeps its scroll bars, so that the areas scroll together.
    void ConnectScrollBars();
    // Every variable object among the members shows its scroll bars.
    void DeconnectScrollBars();

    // Combined answers of the members that have a value: the size (32000
    // none, 0 when they differ), justification (32000 none, 31000 mixed),
    // font name (empty when two differ), face (-1 none; else the faces ORed
    // with bit 8 + i marking a bit i that differs, and 0x4000) and line
    // width (0 none, -1 mixed).
    int16_t GetSize() const;
    int16_t GetJust() const;
    ovak::VString GetFont() const;
    int16_t GetFace() const;
    int16_t GetLineWidth() const;

private:
    bool fBoundsUpdate = false;
};

// The size, justification, font name, face and line width of an object as
// its font and drawing descriptions give them: 32000, 32000, empty, -1 and
// 0 for an object without such a description (a group answers its
// combined value).
int16_t VIFFSizeOf(const LayoutObject* inObject);
int16_t VIFFJustOf(const LayoutObject* inObject);
ovak::VString VIFFFontOf(const LayoutObject* inObject);
int16_t VIFFFaceOf(const LayoutObject* inObject);
int16_t VIFFLineWidthOf(const LayoutObject* inObject);

// Reads the description bag of a settings chunk and hands it to inLoad; a
// bag memory cannot hold leaves the settings as they are (kIFFOkay).
int32_t VIFFReadSettingsBag(_GroupContext* ioContext, const std::function<void(const ovak::VValueBag&)>& inLoad);

// The object's bounds where the editor shows them (form to screen when
// there is an editor), moved by inDH, inDV.
Rect VIFFScreenBounds(const LayoutObject& inObject, const ILayoutEditor* inEditor, int inDH, int inDV);
// The frame of an area's appearance inAppearance (0: none) on inBounds, as
// the running area draws it, in the colours of the drawing description of
// inDescriptions; inObjectType is the area's object type.
void VIFFDrawAppearanceFrame(ovak::VGraphicContext& ioContext, const Rect& inBounds, int32_t inAppearance,
                             const VIFFDescriptions& inDescriptions, int inObjectType);

// Moves and sizes a rectangle object by a geometry id: 210 left and 211
// top move it, keeping its size; 212 right and 213 bottom are refused
// (false) when not after left and top; 214 width, 215 height. False for
// other ids.
bool VIFFSetGeometry(LayoutObject& ioObject, LayoutObject::ObjectProperty inID, int32_t inValue);

// Walks the objects of one group: from its first member, into nested
// groups and containers as asked, never only selected ones. The walk
// starts below the group, so it ends with the group's last member and
// never goes on to the objects after the group.
class LayoutGroupIterator : public LayoutObjectIterator {
public:
    LayoutGroupIterator(LayoutObject* inGroup, bool inIntoGroups, bool inIntoContainers)
        : LayoutObjectIterator(inGroup != nullptr ? inGroup->GetFirst() : nullptr, false, inIntoGroups,
                               inIntoContainers)
    {}
};

// A static text ("TEXT") and a group box, a text shown as the title of a
// framed box ("GRPB", same layout). Their font and drawing descriptions
// come in the "font" and "draw" chunks before theirs (fDescriptions).
class TextObject : public LayoutObject {
public:
    VIFFDescriptions* GetDescriptions() override { return &fDescriptions; }
    TextObject() = default;
    int16_t GetObjectType() const override { return 5; }
    int GetObjectKind() const override { return 7; }
    [[nodiscard]] int32_t ReadObject(CustomClientFrame* ioFrame, _GroupContext* ioContext) override;
    [[nodiscard]] int32_t ReadLegacyRecord(const uint8_t* inRecord, int32_t inLength) override;
    [[nodiscard]] int32_t WriteObject(_GroupContext* ioContext) override;

    const ovak::VString& GetText() const { return fText; }
    virtual void _SetText(const ovak::VString& inText) { fText = inText; }
    // 0, 90, 180 or 270 degrees; other values change nothing.
    int16_t GetRotation() const { return fRotation; }
    void SetRotation(int16_t inRotation);
    // The geometry ids (210 to 215), as VIFFSetGeometry; then the text's
    // own (see CanHandleProperty).
    bool SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRelayout) override;
    // Set when the object has no fill: in forms of format 3 and older, the
    // chunk's opaque flag was 0.
    bool IsTransparent() const { return fTransparent; }
    void SetTransparent(bool inTransparent) { fTransparent = inTransparent; }

    // ---- Properties of the property list
    // 1 for the ids the text offers: geometry 210 to 215, font name 231,
    // size 232, bold 233, italic 234, underline 235, justification 237
    // (entries 1 default, 2 left, 3 center, 4 right), text 242, rotation
    // 592 (entries 1 to 4: 0, 90, 180, 270 degrees), transparency 227 (not
    // a group box's) and the fill colour 222 while the text is filled; 0
    // for others.
    int CanHandleProperty(ObjectProperty inID) const;
    // The value of such an id into the command; false for others.
    bool GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const;

    // ---- Font: the object's own font description, copied before a change
    // so that objects that shared the one read keep theirs. Setting a font
    // or size leaves the style sheet (-1) and the automatic font (0).
    ovak::VString GetFont() const;
    int16_t GetSize() const;   // 12 when none is given
    int16_t GetFace() const;   // bits 1 bold, 2 italic, 4 underline
    int16_t GetJust() const;   // 0 or 10 default, 8 left, 9 right, 11 center
    int16_t GetStyleSheet() const;
    // The height of a line of the object's font.
    int16_t GetFontHeight() const;
    void SetFont(const ovak::VString& inName);
    // A size above 0; a text keeps the part of its height that is not whole
    // lines and takes the new line height for the rest.
    void SetSize(int16_t inSize);
    void SetFace(int16_t inAdd, int16_t inRemove);
    void SetJust(int16_t inJust);
    // Turns the text to 0, 90, 180 or 270 degrees: a change between
    // horizontal and vertical turns a rectangle longer the other way about
    // its bottom-left corner, kept below the form's top.
    void TurnTo(int16_t inRotation);
    // The defaults of a new text: size 12, plain, the automatic font, no
    // fill, no rotation, the default text (item 57 of list 675).
    virtual void DefaultObject();
    // The size of the text in its font, or the current size for none.
    virtual void BestSize(int16_t& outWidth, int16_t& outHeight) const;

    VIFFDescriptions fDescriptions;

private:
    bool SetTextProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                         bool& outRelayout);

    ovak::VString fText;
    bool fTransparent = false;
    int16_t fRotation = 0;
};

class GroupBoxObj : public TextObject {
public:
    GroupBoxObj() = default;
    int16_t GetObjectType() const override { return 20; }
    int GetObjectKind() const override { return 8; }
    void _SetText(const ovak::VString& inText) override
    {
        TextObject::_SetText(inText);
        fDefaultTitle = false;
    }
    // The title is still the one given when the box was made.
    bool HasDefaultTitle() const { return fDefaultTitle; }
    void SetDefaultTitle(bool inDefault) { fDefaultTitle = inDefault; }
    // A text's defaults, the title marked as the default one.
    void DefaultObject() override;
    // The title's width + 15 and a line's height, never below the current
    // size; the current size for an empty title.
    void BestSize(int16_t& outWidth, int16_t& outHeight) const override;

private:
    bool fDefaultTitle = false;
};

// A static picture ("PICT"): the picture's bytes as the form stores them,
// either the toolbox's picture stream or the data of a legacy picture in a
// format no codec here reads, kept as it is so that it packs back whole;
// then whether white is drawn transparent, the display format (0 scaled, 1
// truncated centred, 2 tiled, 3 truncated top left) and right-to-left
// mirroring.
class ImageObject : public VIFFFramedObject {
public:
    ImageObject() : VIFFFramedObject(10) {}
    int GetObjectKind() const override { return 5; }
    [[nodiscard]] int32_t ReadObject(CustomClientFrame* ioFrame, _GroupContext* ioContext) override;
    [[nodiscard]] int32_t ReadLegacyRecord(const uint8_t* inRecord, int32_t inLength) override;
    [[nodiscard]] int32_t WriteObject(_GroupContext* ioContext) override;

    // The picture, false when there is none or its data is legacy data.
    bool GetPicture(ovak::VPicture& outPicture) const;
    // Replaces the picture by a copy of the given one (an empty picture:
    // none); false when it could not be stored.
    [[nodiscard]] bool SetPict(const ovak::VPicture& inPicture);
    // The picture's bytes as the form stores them, in this machine's order.
    const std::vector<uint8_t>& GetPictureData() const { return fData; }
    // Takes such bytes: a toolbox picture's, or a legacy picture's, kept
    // as they are; false when memory ran out.
    [[nodiscard]] bool SetPictureData(const std::vector<uint8_t>& inData);
    // The stored data is a legacy picture's, which no codec here draws.
    bool IsLegacyPicture() const { return fLegacy; }

    bool IsTransparent() const { return fTransparent != 0; }
    void SetTransparent(bool inTransparent) { fTransparent = inTransparent ? 1 : 0; }
    uint8_t GetDisplayFormat() const { return fDisplay; }
    void SetDisplayFormat(uint8_t inFormat) { fDisplay = inFormat <= 3 ? inFormat : 0; }
    uint8_t GetMirror() const { return fMirror; }
    void SetMirror(uint8_t inMirror) { fMirror = inMirror; }
    // Scales the position only, keeping the size; with inAll the corners.
    void ScaleObj(int inPercent, bool inAll);
    // 227 transparent (a value of 1), 350 the display format (the choice's
    // entry, format + 1), 527 mirroring; others as a shape's.
    bool SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRelayout) override;

protected:
    [[nodiscard]] int32_t WriteTail(_GroupContext* ioContext) const;
    uint8_t fTransparent = 0, fDisplay = 0, fMirror = 0;

private:
    std::vector<uint8_t> fData;
    bool fLegacy = false;
};

// A library picture ("SPIC"): a picture of the database's picture library
// by its number (negative: none) and name, or a picture file by its URL.
class LibraryImageObject : public ImageObject {
public:
    LibraryImageObject() = default;
    int GetObjectKind() const override { return 6; }
    [[nodiscard]] int32_t ReadObject(CustomClientFrame* ioFrame, _GroupContext* ioContext) override;
    [[nodiscard]] int32_t WriteObject(_GroupContext* ioContext) override;

    int16_t GetPictID() const { return fNumber; }
    const ovak::VString& GetPictName() const { return fPictName; }
    bool IsURL() const { return fIsURL; }
    // The name, or the URL of a picture file ("file:"), which sets the URL
    // flag.
    void SetPictName(const ovak::VString& inName);
    void SetPictID(int16_t inNumber) { fNumber = inNumber; }

    // What the reference property (352) answers: the URL, or the number,
    // after the name and "/" when there is a name ("logo/12").
    ovak::VString GetReference() const;
    // The pictures of a library, as the reference property looks them up.
    struct Library {
        std::function<bool(int32_t)> exist;
        std::function<bool(int32_t, ovak::VString&)> nameOf;
        std::function<bool(const ovak::VString&, int32_t&)> idOf;   // names compare without regard to case
    };
    static Library LibraryOf(const ovak::VPictureLibrary& inLibrary);
    // Sets the reference property from a text: a file URL; "name/number"
    // when the library's picture of that name has that number; a number
    // the library has (its name taken) or a negative one (no name); a name
    // the library has. False (the caller beeps) when nothing fits, and the
    // object is unchanged. ioText becomes the answer's own form when a
    // number or name was looked up.
    bool SetReference(ovak::VString& ioText, const Library& inLibrary);

private:
    ovak::VString fPictName;   // the picture's name or URL
    int16_t fNumber = 0;
    bool fIsURL = false;
};

// What the objects that show or enter a value share: the head of their
// chunk (bounds, spell check, fixed print frame, a stored word, the display
// format), the object method, the events, the entry and display flags, the
// help tip, entry filter, default value and placeholder. Their entry
// attributes, font and drawing come in chunks before theirs ("SATT",
// "font", "draw": fDescriptions).
class EditableObject : public LayoutObject {
public:
    VIFFDescriptions* GetDescriptions() override { return &fDescriptions; }
    int32_t* GetMethodNumber() override { return &fNumProc; }
    uint64_t* GetScriptFlags() override { return &fScriptFlags; }
    EditableObject() = default;

    // The flags byte of the chunk: bit 0 focusable, 1 the flag of property
    // 248, 2 draggable, 3 droppable, 4 focus ring hidden.
    uint8_t GetFlagsByte() const;
    void SetFlagsByte(uint8_t inFlags);

    BinaryUnion fFormat;
    uint8_t fSpellCheck = 0;
    uint8_t fPrintFrameFixed = 1;
    int16_t fStoredWord = 0;
    int32_t fNumProc = 0;
    uint64_t fScriptFlags = 0;
    bool fFocusable = true, fFlag248 = true, fDraggable = false, fDroppable = false, fHideFocusRing = false;
    uint8_t fVerticalScrollBar = 0, fHorizontalScrollBar = 0;
    uint8_t fTransparent = 0;
    int32_t fDialect = 0;
    uint8_t fFlag515 = 0, fFlag516 = 0;
    uint8_t fStyledText = 0, fContextMenu = 0, fAutoDrop = 0, fAutoDrag = 0;
    ovak::VRefPtr<ovak::VTipRef> fHelpTip;   // null: none
    uint8_t fWordWrap = 0, fMultiline = 0, fFocusableText = 1;
    ovak::VString fEntryFilter, fDefaultValue, fPlaceHolder;
    uint8_t fStoreDefaultStyle = 0, fShowSelection = 0, fFlag560 = 0;
    int16_t fChoice562 = 0;
    int16_t fTextAngle = 0;
    uint8_t fModifiableByPicker = 0;
    VIFFDescriptions fDescriptions;

    // ---- Formulas, edited in the formula editor from the property list
    // (rows 530 to 533): kind 0 the value the object shows, 1 to 3 the row
    // style, font colour and background colour of a list box. An object
    // holds only the kinds it answers true to; the others read empty and
    // take nothing.
    static constexpr ObjectProperty kFirstFormulaRow = 530;
    static constexpr int32_t kFormulaKinds = 4;
    virtual bool CanHandleFormulas() const { return true; }
    virtual bool CanHandleFormula(int32_t /*inKind*/) const { return false; }
    virtual void GetFormula(int32_t /*inKind*/, ovak::VString& outText) const { outText.Clear(); }
    virtual void SetFormula(int32_t /*inKind*/, const ovak::VString& /*inText*/) {}
    // The table the formulas are written for (0: none, the form's own).
    virtual int32_t GetSourceTable() const { return 0; }

    // ---- Properties of the property list
    // The data type of the value shown (a variable's; 0 here).
    virtual uint8_t GetDataType() const { return 0; }
    // Field n (from 1) of the display format's text split at ";": its text
    // (empty past the end) or its number (0 for none).
    ovak::VString GetFormatNthString(int inField) const;
    int32_t GetFormatNthLong(int inField) const;
    // Makes the format a text of at least inCount fields (missing ones
    // inPad) whose field n is inText.
    void SetFormatNthString(const ovak::VString& inText, int inField, int inCount, const ovak::VString& inPad);
    // The code of a coded picture format, 0 for other formats.
    uint8_t GetPictureStdFormat() const;
    // The display format as the property list shows it: false for an
    // empty format; a format text as it stands; a standard date, time or
    // picture format of the value's type by its localized name (lists 73,
    // 148 and 75, by its code).
    virtual bool GetDisplayFormat(ovak::VString& outText) const;
    // The enterable byte of the entry attributes; -1 without attributes.
    int GetEnterableByte() const;
    // The style sheet of the font: its number in the form's style sheets
    // (-1 none) and the automatic kind (1 to 3, 0 none). Taking a sheet
    // takes its font, size and face; taking an automatic kind drops the
    // sheet; leaving both keeps the font as it is, plain.
    int16_t GetStyleSheetID() const;
    int16_t GetAutomaticStyleSheet() const;
    void SetStyleSheet(int16_t inID, const ovak::VString& inFont, int16_t inSize, int16_t inFace);
    void SetAutomaticStyleSheet(int16_t inKind);
    void ClearStyleSheet();
    // Whether the property list shows the id: 1 offered, 0 not shown, -1
    // shown disabled; by the object's kind and data type (see
    // CanHandleTypeProperty) for the ids that depend on them.
    virtual int CanHandleProperty(ObjectProperty inID) const;
    // Whether the object has no such event (event n is property 355 + n);
    // an object with a method has every other.
    virtual bool RefusesEvent(int /*inEvent*/) const { return false; }
    // The rules by kind and data type: the answer, final when outDecided.
    int CanHandleTypeProperty(ObjectProperty inID, uint8_t inType, bool& outDecided) const;
    // The value of an id into the command; false for ids not handled here.
    virtual bool GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const;
    // The font, face, justification, format, scroll bar, focus, drag and
    // text angle ids; others go to the base.
    bool SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRelayout) override;
    // The on/off properties as plain booleans (227 of picture buttons and
    // picture pop-up menus lives in their formats).
    bool GetBooleanProperty(ObjectProperty inID) const;
    void SetBooleanProperty(ObjectProperty inID, bool inValue);
    // Turns the text to 0, 90, 180 or 270 degrees; a change between
    // horizontal and vertical turns a rectangle longer the other way about
    // its bottom-left corner (true: redraw). A turned text has no scroll
    // bars.
    bool SetTextAngle(int16_t inDegrees);

protected:
    // Takes what field and variable chunks share, as read.
    void TakeEditableChunk(const ovak::binaryform::EditableChunk& inChunk);
    // Takes what the flat records of field and variable objects add: the
    // font and colours as descriptions, the entry attributes.
    void TakeLegacyEntry(ovak::binaryform::LegacyEntry& ioEntry);
    // Opens the chunk and writes its head; the subclass goes on and ends it.
    [[nodiscard]] int32_t WriteObjectWithKind(_GroupContext* ioContext, int32_t inTag);
};

// An object bound to a field of a table: table 0 is the form's own table.
// The numbers are kept as stored; the structure check of a database is the
// loader's.
class FieldObject : public EditableObject {
public:
    FieldObject() = default;
    int16_t GetObjectType() const override { return 1; }
    int GetObjectKind() const override { return 12; }
    [[nodiscard]] int32_t ReadObject(CustomClientFrame* ioFrame, _GroupContext* ioContext) override;
    [[nodiscard]] int32_t ReadLegacyRecord(const uint8_t* inRecord, int32_t inLength) override;
    [[nodiscard]] int32_t WriteObject(_GroupContext* ioContext) override;
    // Kind 0 with the decorated field name (empty when the field is not in
    // its table) and the table and field numbers as stored.
    bool SendCompilerInfo(ovak::VCompilerFormObjectVisitor* inVisitor) const override;

    int16_t fFieldNumber = 0;
    int16_t fTableNumber = 0;
    uint8_t fStoredByte = 0;
    uint8_t fMirrorPicture = 0;
    // Whether the chunk read was of the current kind (an older one lacks
    // its later fields): the structure's fix-ups after the read use it.
    bool fReadCurrent = true;

    // Chooses the field of a new field object among those it may show
    // (any kind but pictures, subtables and BLOBs): the first of type
    // inType (5: any) of the form's table (null for a project form) or of
    // a table numbered above it; else the first of that type or of a near
    // one (numbers 1, 8, 9; texts 0, 2) of the form's table, as table 0
    // (the form's own), then of the tables from 1 on; else the first field
    // met that it may show, else field 1 of table 1. Tables in the trash or
    // without fields are passed over.
    void SetDfltFileField(ovak::V8ZDatabase* inDatabase, ovak::VDB8ZTableProxy* inTable, int inType);

    // The table of the database the field belongs to (not owned; null: no
    // structure known), which the document gives its field objects.
    void SetStructure(ovak::VDB8ZTableProxy* inTable) { fStructure = inTable; }
    ovak::VDB8ZTableProxy* GetStructure() const { return fStructure; }
    // The field's kind in the structure (0 when unknown).
    uint8_t GetDataType() const override;
    // A picture, date or time field answers false unless its format is a
    // standard format (given by its localized name); other fields give
    // their format text.
    bool GetDisplayFormat(ovak::VString& outText) const override;
    // 251 the field, chosen by name among its table's fields (letter case
    // ignored; no match keeps the field): a picture field turns dragging,
    // dropping, automatic drop and the context menu on, a boolean field
    // takes the name as the title of its check box; 252 the display of a
    // boolean (1 a check box titled with the field's name, 2 two texts).
    bool GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const override;
    bool SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRelayout) override;
    // The control kind whose font the automatic font is: 8 an entry; for a
    // boolean field 6 (a check box, a format of one part) or 5 (radio
    // buttons).
    int GetVIObjKindForAutomaticFont() const;
    // The defaults of a new field object by its field's kind: a picture
    // field is draggable, droppable, drops automatically, has a context
    // menu, both scroll bars and the picture format 4; a boolean field is
    // transparent.
    void DefaultObject();

private:
    ovak::VDB8ZTableProxy* fStructure = nullptr;
};

// A variable (or an expression) shown by its subtype as an entry, a
// button, a check box, a list, a plug-in area... (subtypes 0 to 39). Its
// "VAR " chunk is followed by the custom properties of a plug-in area
// ("DfPr", kept as stored), the default values of a list ("DfSt") and the
// formula of the variable ("Calc", its whole text: the chunk's name block
// holds 254 bytes at most).
class VarObject : public EditableObject {
public:
    VarObject();
    // The run-time type of the active objects.
    int16_t GetObjectType() const override { return 9; }
    int GetObjectKind() const override;
    [[nodiscard]] int32_t ReadObject(CustomClientFrame* ioFrame, _GroupContext* ioContext) override;
    [[nodiscard]] int32_t ReadLegacyRecord(const uint8_t* inRecord, int32_t inLength) override;
    [[nodiscard]] int32_t WriteObject(_GroupContext* ioContext) override;

    uint8_t GetDataType() const override { return fDataType; }
    // Formula kind 0 is the variable or expression shown (stored as the
    // form reads it back); a list box's column has none of its own.
    bool CanHandleFormula(int32_t inKind) const override { return inKind == 0 && !IsSubObject(); }
    void GetFormula(int32_t inKind, ovak::VString& outText) const override;
    void SetFormula(int32_t inKind, const ovak::VString& inText) override;
    // The variable (kind 0 for a field, 2 interprocess, else 1) with the
    // typing codes of the subtype.
    bool SendCompilerInfo(ovak::VCompilerFormObjectVisitor* inVisitor) const override;
    // The typing data type and second code a variable of that subtype
    // declares.
    static void CompilerCodesOfSubType(int32_t inSubType, int32_t& outDataType, uint32_t& outExtra);
    // The settings a variable keeps in the fields of its display format
    // (indicators 290 to 299 and 557, scroll bars, picture buttons 300 to
    // 307, button grids 310 and 311, picture menus 320 to 323, 3D buttons
    // 499 to 513 and 556, "not displayed" 177), the default button 205,
    // three states 510, splitter mode 511, mirroring 527 and the page
    // action 615; others go to the editable object.
    bool GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const override;
    bool SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRelayout) override;
    // Field n of the format as a number, written into a format of at least
    // inCount fields (missing ones "0").
    void SetFormatNthLong(int32_t inValue, int inField, int inCount);
    // The caption of most drawings: the variable's name, or for none the
    // object's name in double quotes.
    ovak::VString GetCaption() const;
    // The text of titled controls: the display format as it stands.
    ovak::VString GetVarTexte() const;
    // Draws the object as the editor shows it, by subtype: the control the
    // run-time shows drawn by the control drawing layer, or its frame and
    // caption; at its bounds in the editor's coordinates (when given),
    // moved by (inDH, inDV). With inPlain buttons, check boxes and radio
    // buttons have no title.
    // A plug-in area (subtype 11) is drawn by its plug-in or as its
    // placeholder, told the page and table of the form it is in (inHost,
    // may be null).
    void DrawObject(ovak::VGraphicContext& ioContext, const ILayoutEditor* inEditor, int inDH, int inDV, bool inPlain,
                    const VIFFLayoutContent* inHost = nullptr) const;
    // The best size the control drawing layer gives a control of the kind
    // with the text, measured with the object's font, look and format as
    // it draws them, in a rectangle of the object's size (inWithin: a
    // rectangle of that size instead), rounded up; false when the layer
    // gives none.
    bool MeasureControl(uint16_t inKind, const ovak::VString& inText, bool inDefaultButton, int16_t inWithin,
                        int16_t& outWidth, int16_t& outHeight) const;
    // The best size of a 3D button, check box or radio button: its bevel
    // laid out by the drawing layer in a 5000 x 5000 room with the object's
    // font. The background-offset style (1) keeps the size, the custom
    // background style (4) takes the background's size, the others the
    // room less the content area plus the title and icon areas shown.
    // False (the size stays) when that gives no positive size.
    bool MeasureBevel(int16_t& ioWidth, int16_t& ioHeight) const;

    // ---- Plug-in areas (subtype 11): the display format names the plug-in
    // area command. The area is made live on demand (drawing, the extended
    // properties' question and edit) and taken down when the object goes;
    // inHost (may be null) gives the form's current page and table.
    // Whether the display format names a plug-in area command.
    bool NamesPlugInCommand() const;
    // Whether the area's plug-in offers extended properties.
    bool CanExtendedProp(const VIFFLayoutContent* inHost) const;
    // Lets the plug-in edit the custom properties ("DfPr"): true when it
    // accepted, the new bytes then kept (none when it gave none).
    bool EditPlugInProps(const VIFFLayoutContent* inHost);
    // Takes a live area down (606 when the plug-in keeps area data).
    void KillPlugIn() const { fPlugIn.Kill(); }
    bool IsPlugInLive() const { return fPlugIn.IsLive(); }
    // What the plug-in is told of the area.
    ovak::VPluginAreaFacts PlugInFacts(const VIFFLayoutContent* inHost) const;

    // The height of a line of the object's font.
    int16_t GetFontHeight() const;
    // A height of whole lines of the object's font, at least one line.
    int16_t RoundToTextLines(int16_t inHeight) const;
    // Corrects a size the user gives: a width or height of 0 or less
    // becomes 1; with inAdjust, a scrollable area or hierarchical list
    // (subtypes 6 and 23) takes whole lines of its font, at least one, and
    // a variable text (subtypes 0 and 1) the nearest whole lines below.
    void DoAcceptSize(ovak::VGraphicContext* ioContext, short* ioWidth, short* ioHeight, bool inAdjust) override;
    // Whether a chunk of that tag right after the object belongs to it.
    static bool TakesDataChunk(int32_t inTag);
    // Reads a "DfPr", "DfSt" or "Calc" chunk whose header is read.
    [[nodiscard]] int32_t ReadDataChunk(_GroupContext* ioContext);

    // The action name (null: none) and the command number that goes with
    // it, as the chunk stores them: a named action gives its number (0 for
    // a name without one); without a name a command number gives its name,
    // except for the subtypes that run no command (radio buttons, check
    // boxes, highlight buttons, 3D radio buttons and check boxes), which
    // keep none.
    void GetStoredAction(ovak::VString& outAction, int32_t& outCommand) const;
    // Whether its values at run time start from its default values (the
    // lists, tabs and scrollable areas).
    bool TakesDefaultValues() const;
    // The settings of a new object, by its kind: the variable takes the
    // object's name, the text is not turned; buttons, check boxes and radio
    // buttons take the default titles of list 130 as their format (the 3D
    // ones with their 3D settings), picture buttons, button grids, picture
    // pop-up menus, dials and scroll bars their default formats; entries,
    // scrollable areas and hierarchical lists the screen appearance, tab
    // controls the go-to-page action, graph and plug-in areas and splitters
    // their appearances.
    void DefaultObject();

    ovak::VString fVariable;
    int32_t fSubType = 0;
    int32_t fCommand = 0;
    ovak::VString fAction;   // null: none
    uint8_t fSplitterMode = 0;
    uint8_t fNoScrollBars = 0;
    uint8_t fThreeStates = 0;
    uint8_t fDataType = 0;
    uint8_t fMirrorPicture = 0;
    ovak::VString fShortcutText;
    int32_t fShortcutKey = 0, fShortcutModifiers = 0;
    uint8_t fMemorizeValue = 0;
    std::vector<uint8_t> fCustomProps;   // a plug-in area's, as stored
    ovak::VString fDefaultValues;        // lines joined by carriage returns

private:
    // The area's link with its plug-in; copies of the object start without.
    mutable ovak::VPluginAreaLink fPlugIn{ovak::VPluginAreaLink::Introduction::kOnceLive};

    // Writes the "DfPr" or "DfSt" chunk and the "Calc" chunk.
    [[nodiscard]] int32_t WriteDataChunks(_GroupContext* ioContext) const;
};

// The text of a variable as the form stores it: what its formula reads
// back as, or the text itself when it does not tokenize.
ovak::VString VIFFStoredVariableText(const ovak::VString& inVariable);
// The variable kinds of variable and subform objects as the property list
// offers them (204): positions 1 to 9 give the data types 12, 0, 2, 1, 4,
// 11, 3, 38, 42 (any other position 0); a data type gives its position
// (integers and long integers that of numbers; any other type 0).
uint8_t VarKindValueFromVarKindIndex(int32_t inIndex);
int32_t VarKindIndexFromVarKindValue(uint8_t inType);
// A string reference ":first,second" (spaces around each number ignored):
// true with both numbers read as 16-bit ones; false, with neither output
// touched, for a text that does not start with ':' or has no ','.
bool GetStrIndex(const ovak::VString& inText, int16_t& outFirst, int16_t& outSecond);

// A subform ("MULT"): the list and detail forms it shows of a table (a
// negative number: a related table), its flags, the actions of a double
// click in a row and in the empty area, its selection mode, method,
// variable and events. The flags of an older chunk, which ends after the
// layer bytes, are in a legacy layout: they are converted as they are
// read, so the object packs in the current one.
class SubformObject : public LayoutObject {
public:
    VIFFDescriptions* GetDescriptions() override { return &fDescriptions; }
    int32_t* GetMethodNumber() override { return &fNumProc; }
    uint64_t* GetScriptFlags() override { return &fScriptFlags; }
    // Flags: only the detail form is shown; the imitation scroll bars.
    // The print frame: fixed with multiple records, variable, fixed
    // (truncated).
    static constexpr uint16_t kFlag_PrintFixedMultiple = 0x2000, kFlag_PrintVariable = 0x4000,
                              kFlag_PrintFixed = 0x8000;
    static constexpr uint16_t kFlag_FocusRing = 0x0040, kFlag_DetailOnly = 0x0080, kFlag_Deletable = 0x0100,
                              kFlag_VerticalBar = 0x0200, kFlag_HorizontalBar = 0x0400, kFlag_Focusable = 0x0800,
                              kFlag_Enterable = 0x1000;
    // The legacy command codes of the double-click actions.
    static constexpr uint8_t kCommand_EditSubrecord = 12, kCommand_AddSubrecord = 14, kCommand_DisplaySubrecord = 30;

    SubformObject();
    ~SubformObject() override;
    int16_t GetObjectType() const override { return 11; }
    int GetObjectKind() const override { return 11; }
    [[nodiscard]] int32_t ReadObject(CustomClientFrame* ioFrame, _GroupContext* ioContext) override;
    [[nodiscard]] int32_t ReadLegacyRecord(const uint8_t* inRecord, int32_t inLength) override;
    [[nodiscard]] int32_t WriteObject(_GroupContext* ioContext) override;
    bool SendCompilerInfo(ovak::VCompilerFormObjectVisitor* inVisitor) const override;

    // ---- Properties (the table and form names, 340 to 342, need the host
    // form: the document sets them with SetTable and SetFormName)
    // 204 the variable kind (choice index of the kind), 241 the variable
    // name (normalised as the form stores it and given back), 261 the
    // print frame (1 variable, 2 fixed, 3 fixed with multiple records);
    // 238 and 436 the scroll bars, 247 focusable, 255 the focus ring
    // hidden, 343 automatic size, 344 the selection mode (choice index =
    // mode + 1), 345 enterable in the list, 346 and 347 the double-click
    // actions (choice indexes), 348 deletable in the list, 349 a list form
    // used.
    bool GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const;
    bool SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRelayout) override;
    // 1 offered, -1 shown disabled (the list-form properties when only the
    // detail form is shown, 255 when not focusable), 0 not offered.
    int CanHandleProperty(ObjectProperty inID) const;
    // The table reference (0 none, > 0 a subtable field of the host's
    // table, < 0 a related table): the form names are emptied, the stamp
    // reset and the size follows.
    void SetTable(const VIFFLayoutContent& inHost, int16_t inTable);
    // The list form (inList) or the detail form: the stamp is reset, the
    // size follows and the inner form is loaded again.
    void SetFormName(const VIFFLayoutContent& inHost, bool inList, const ovak::VString& inName);
    // The double-click actions, by name ("none", "editSubrecord",
    // "displaySubrecord"; "none", "addSubrecord"), stored with their
    // command codes.
    ovak::VString GetRowAction() const;
    ovak::VString GetEmptyAreaAction() const;
    // The settings of a subform the editor makes: deletable and enterable
    // in the list, both scroll bars, focusable, a variable print frame, a
    // row double click editing the record, multiple selection, event 20,
    // the variable named after the object.
    void DefaultObject();

    uint16_t fSubformFlags = 0;
    int16_t fTable = 0;
    ovak::VString fDetailForm, fListForm;   // at most 255 bytes in the Mac character set
    uint8_t fAutoSize = 0;
    uint8_t fRowAction = 0, fEmptyAreaAction = 0, fSelectionMode = 0;
    uint8_t fVertical = 1;   // bit 0: the rows are laid out vertically
    int32_t fNumProc = 0;
    ovak::VString fVariable;
    uint64_t fScriptFlags = 0;
    uint8_t fValueKind = 0;
    VIFFDescriptions fDescriptions;

    // The size that shows the inner form: with the list form's header
    // marker h and body marker b (rows of r = b - h), the height is the
    // largest of the current one, r + 59 and b, lowered to h plus whole
    // rows; the width is the right edge of the inner form's preview. The
    // current size for what is not given (no list form, no inner form).
    void BestSize(int16_t& outWidth, int16_t& outHeight, const VIFFFormProperties* inListForm,
                  int16_t inInnerPreviewRight) const;

    // ---- The inner form, shown live in the editor of its host form
    // The table the subform shows: none for reference 0, the subtable of
    // that field of the host form's table for a positive reference, the
    // related table of a negative one.
    ovak::VDB8ZTableProxy* GetCritRoot(const VIFFLayoutContent& inHost) const;
    // The form shown (retained), or null: the detail form when only it is
    // shown, when asked, or when no list form is named; else the list form.
    // Of the subform's table, or without a table a project form when only
    // the detail form is shown.
    ovak::VFormInfo* RetainFormInfo(const VIFFLayoutContent& inHost, bool inForceDetail) const;
    // Loads the form shown as a document of its own under the host (whose
    // parent documents are walked: a form that is the host or encloses it
    // is never loaded), with the stamp of its stored form; true when a
    // form was loaded now.
    bool LoadSubform(const VIFFLayoutContent& inHost);
    void UnloadSubform();
    const VIFFLayoutContent* GetLoadedForm() const { return fLoaded.get(); }
    // The project form loaded instead (a component's form showing a
    // project form of the application's database).
    const ovak::VJSONLayoutDocument* GetLoadedProjectForm() const { return fLoadedProject.get(); }
    uint32_t GetLoadedStamp() const { return fLoadedStamp; }
    // Loads the form again when its stored form changed since (its stamp
    // differs, or is 0); true when the object needs redrawing.
    bool ReloadSubformIfNecessary(const VIFFLayoutContent& inHost);
    // As the editor shows it, moved by (inDH, inDV): the inner form's
    // preview clipped into the rectangle, or the message telling why there
    // is none, the imitation scroll bars and the frame of its appearance.
    void DrawObject(ovak::VGraphicContext& ioContext, const VIFFLayoutContent* inHost, int inDH, int inDV);
    // The size showing the inner form (see above), from the form shown
    // and its loaded document.
    void BestSize(const VIFFLayoutContent& inHost, int16_t& outWidth, int16_t& outHeight);
    // With automatic size, the object takes its best size.
    void AutoResize(const VIFFLayoutContent& inHost);
    // A form dropped from the form list: a project form (table 0) becomes
    // the detail form alone; a table's list form the list form, any other
    // its detail form. The stamp is reset and the size follows.
    void SetDroppedForm(const VIFFLayoutContent& inHost, int16_t inTable, const ovak::VString& inName);
    // Whether the form shown (detail form when asked) is of the host's
    // database, and the host can be changed.
    bool IsFormEditable(const VIFFLayoutContent& inHost, bool inHostLocked, bool inForceDetail = false) const;
    // Forgets the stamp, so that the next reload check loads the form.
    void ResetLoadedStamp() { fLoadedStamp = 0; }

    // Its imitation scroll bars lie outside its bounds.
    Rect GetFullBounds() const override;

    // ---- The live view: while the subform's page is open in an editor,
    // the inner form has a view of its own on the subform's bounds, and the
    // inner form's pages (page 0 and its current one) are open in it, so
    // that its objects show their own live views (list boxes, styled
    // documents); a form loaded meanwhile opens its pages there, one
    // unloaded closes them first. The page closed, the inner pages close
    // and the view no longer shows.
    void DoPageOpened(short inPage) override;
    void DoPageClosed(short inPage) override;
    // The view follows the bounds.
    void SetBounds(const Rect& inBounds) override;
    ovak::VFrame* GetInnerView() const { return fInnerView.Get(); }
    bool IsInnerViewShown() const { return fInnerView.IsShown(); }
    bool AreInnerPagesOpen() const { return fInnerPagesOpen; }

private:
    void OpenInnerPages(bool inOpen);

    std::unique_ptr<VIFFLayoutContent> fLoaded;
    std::unique_ptr<ovak::VJSONLayoutDocument> fLoadedProject;
    uint32_t fLoadedStamp = 0;
    ovak::VHostedFrame fInnerView;
    bool fInnerPagesOpen = false;
};

// An entry object hosting a view (list boxes, styled-document areas): the
// variable it shows, with its kind (1 a process variable, 2 an
// interprocess one, whose name is kept without the "<>" marker), and the
// head of its chunk, which the object's own fields follow.
class VLayoutFrame : public EditableObject {
public:
    VLayoutFrame();
    ~VLayoutFrame() override;
    VLayoutFrame(const VLayoutFrame&) = delete;
    VLayoutFrame& operator=(const VLayoutFrame&) = delete;

    // ---- The live view the editor shows instead of a drawn imitation
    // (made by the concrete object; a copy makes its own), held by the
    // hosted frame the project form's widgets hold too. It keeps the
    // object's bounds, is shown once the object's page is open, and counts
    // the changes of what it shows since it was last drawn.
    ovak::VFrame* GetFrameControl() const { return fHosted.Get(); }
    // The view shows: the object's page is open in an editor.
    bool IsFrameShown() const { return fHosted.IsShown(); }
    // Shown once at least.
    bool IsFrameInitialized() const { return fHosted.IsInitialized(); }
    void SetDirty() { fHosted.SetDirty(); }
    int32_t GetChangeCount() const { return fHosted.GetChangeCount(); }
    // The view takes the object's bounds (in form coordinates); with
    // inInvalidate the object's area is redrawn too. Nothing without a view.
    virtual void UpdateFrameCoords(bool inInvalidate);
    // Asks the editor to redraw the object; nothing without an editor.
    void InvalObject();
    // A hosted view follows the bounds, and counts the change.
    void SetBounds(const Rect& inBounds) override;
    void DoPageOpened(short inPage) override;
    // The object is deselected; its view no longer shows.
    void DoPageClosed(short inPage) override;

    // Kind 10 decides from the name: a name longer than "<>" that begins
    // with it is interprocess (the marker taken off), any other a process
    // variable.
    void SetVariableName(const ovak::VString& inName, uint8_t inKind);
    // The name with "<>" before it for an interprocess variable.
    ovak::VString GetVarName() const;
    // The name without the marker.
    const ovak::VString& GetBareVariableName() const { return fVariableName; }
    uint8_t GetVariableKind() const { return fVariableKind; }
    // 241, the variable's name, as SetVariableName with kind 10; others go
    // to the base.
    bool SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRelayout) override;

protected:
    // Reads the head of the chunk whose header is read.
    [[nodiscard]] int32_t ReadFrameHead(_GroupContext* ioContext);
    // Opens a chunk of that tag and writes the head; the subclass goes on
    // and ends it.
    [[nodiscard]] int32_t WriteFrameHead(_GroupContext* ioContext, int32_t inTag) const;
    // Takes the view the concrete object made; it gets the object's bounds.
    void SetFrameControl(std::unique_ptr<ovak::VFrame> inFrame);
    // A drawing of the view outside the object's own building takes the
    // changes in.
    void NoteFrameDrawn() { fHosted.NoteDrawn(IsBeingBuilt()); }

private:
    ovak::VString fVariableName;
    uint8_t fVariableKind = 1;
    ovak::VHostedFrame fHosted;
};

// A web area ("WEBV", then its settings in "WBVW"): its variable, the
// variables of its URL and of the loading progress, the rendering engine
// (0 the system viewer), whether pages may call methods, its method,
// events and context menu. No drawing or font description goes before it.
class VLayoutWebView : public LayoutObject {
public:
    int32_t* GetMethodNumber() override { return &fNumProc; }
    uint64_t* GetScriptFlags() override { return &fScriptFlags; }
    VLayoutWebView() = default;
    int16_t GetObjectType() const override { return 23; }
    int GetObjectKind() const override { return 41; }
    [[nodiscard]] int32_t ReadObject(CustomClientFrame* ioFrame, _GroupContext* ioContext) override;
    [[nodiscard]] int32_t WriteObject(_GroupContext* ioContext) override;
    bool SendCompilerInfo(ovak::VCompilerFormObjectVisitor* inVisitor) const override;

    // Whether the chunk read last takes a settings chunk: one that ends
    // after its resizing byte does not.
    bool TakesSettings() const { return fNamed; }
    // Reads a "WBVW" chunk whose header is read: a bag that is empty or
    // does not read leaves the settings.
    [[nodiscard]] int32_t ReadSettings(_GroupContext* ioContext);
    void LoadFromBag(const ovak::VValueBag& inBag);
    [[nodiscard]] bool SaveToBag(ovak::VValueBag& ioBag) const;

    ovak::VString fVariable, fURLVariable, fProgressVariable;
    int32_t fEngine = 0;
    bool fMethodAccess = false;
    int32_t fNumProc = 0;
    uint64_t fScriptFlags = 0;
    uint8_t fContextMenu = 0;

private:
    bool fNamed = true;
};

// One chunk as stored: its tag and data bytes (no pad).
struct VIFFKeptChunk {
    int32_t id = 0;
    std::vector<uint8_t> data;
};

// Chunks of a page or group chain that no reader here takes: objects of
// classes without a reader yet, with the chunks that follow them. They are
// written back byte for byte, which is right only in the byte order they
// were read in: chunks read from a form of the other byte order cannot be
// written (kIFFClientError), so such a form is never saved half converted.
class VIFFKeptChunks : public LayoutObject {
public:
    VIFFDescriptions* GetDescriptions() override { return &fDescriptions; }
    explicit VIFFKeptChunks(bool inForeignOrder) : fForeignOrder(inForeignOrder) {}
    [[nodiscard]] int32_t WriteObject(_GroupContext* ioContext) override;
    bool IsForeignOrder() const { return fForeignOrder; }
    std::vector<VIFFKeptChunk>& GetChunks() { return fChunks; }
    const std::vector<VIFFKeptChunk>& GetChunks() const { return fChunks; }

    // The descriptions in force for the run's first object.
    VIFFDescriptions fDescriptions;

private:
    bool fForeignOrder;
    std::vector<VIFFKeptChunk> fChunks;
};

// The kind (1, or 2 for an interprocess variable) and the bare name of a
// variable text tokenized alone in the database; the token's kind
// (8 for a text that is no single token), outName a token string.
uint8_t VIFFCompilerVariable(ovak::V8ZDatabase* inDatabase, const ovak::VString& inText,
                             ovak::Z8C_FormObjectKind& outKind, unsigned char (&outName)[256]);

// The object method number of the objects that have one (data-entry
// objects, subforms, web areas); null for others.
int32_t* VIFFMethodOf(LayoutObject* inObject);
// The event flags of the same objects (bit n: event n, property 355 + n);
// null for others, for a list box's parts and for a list box whose columns
// are edited.
uint64_t* VIFFScriptFlagsOf(LayoutObject* inObject);

// Writes an object's chunks, then its theme chunk "Thm#" when its list of
// editable themes is not empty: a 32-bit count and the ids as 32-bit values.
[[nodiscard]] int32_t VIFFWriteObjectAndThemes(_GroupContext* ioContext, LayoutObject* inObject);
// Reads a theme chunk whose header is read into the object's list: its ids
// are added in their order. A count the chunk cannot hold is refused
// (kIFFShortChunk) before anything is added.
[[nodiscard]] int32_t VIFFReadThemes(_GroupContext* ioContext, LayoutObject* ioObject);

// Writes kept chunks byte for byte.
[[nodiscard]] int32_t VIFFWriteKeptChunks(_GroupContext* ioContext, const std::vector<VIFFKeptChunk>& inChunks);
