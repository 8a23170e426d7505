// LayoutObject: what every object of the form editor has, whatever kind of
// form it belongs to: its rectangle (form coordinates, 16-bit), its name,
// its links to the next and previous object of its list and to its first
// and last child and its parent, its selection mark and its layer. The
// editor objects of JSON forms derive from it (VJsonLayoutObject) and keep
// their properties in their JSON; the base keeps only what the editor
// walks, selects and draws.
// ILayoutEditor: what an object asks of the editor that shows it.
// Thread rule: objects and editors belong to the task of the form editor.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/gui/MacLegacyTypes.h"

struct _GroupContext;
struct CustomClientFrame;
class V8ZPictureProxy;

namespace ovak {
class VCompilerFormObjectVisitor;
class VGraphicContext;
class VMouseEvent;
class VJSONArray;
class VJSONLayoutCommand;
}   // namespace ovak

// The editor objects are shared with the editor of binary forms, whose
// names stand outside the toolbox's namespace.
class LayoutObject;
class VIFFDescriptions;

class ILayoutEditor {
public:
    // The badges the editor shows over its objects.
    enum : uint32_t {
        kExtra_Method = 0x1,
        kExtra_HelpTip = 0x2,
        kExtra_EntryOrder = 0x4,
        kExtra_Resizing = 0x8,
        kExtra_Layer = 0x10,
        kExtra_AutomaticAction = 0x20,
        kExtra_StyleSheet = 0x40,
        kExtra_EntryFilter = 0x80,
        kExtra_Localization = 0x100,
        kExtra_DynamicField = 0x200,
    };
    virtual ~ILayoutEditor() = default;
    virtual double ZoomFactor() const { return 1.0; }
    // Asks for the object's rectangle, grown by inMargin, to be redrawn.
    virtual void InvalObject(LayoutObject* inObject, int inMargin) = 0;
    virtual bool DrawSelection() const { return true; }
    // Form coordinates to the editor's view (its zoom and scrolling).
    virtual void FormToScreen(Rect& ioRect) const {}
    virtual uint32_t ExtraDescription() const { return 0; }
    virtual bool IsMasterVisible() const { return false; }
    // The pixels of the editor's window a point of the form takes.
    virtual double GetHiResFactor() const { return 1.0; }
    // Lets the user edit a list of values; true when accepted.
    virtual bool EditDfltArray(ovak::VJSONArray& ioValues) { return false; }
    // Opens the object's method in the method editor.
    virtual void EditScript(LayoutObject* inObject) {}
    // The property list shows what changed (inRebuild: its rows too), or
    // comes to the front.
    virtual void UpdatePropertyList(bool inRebuild) {}
    virtual void ShowPropertyList() {}
    // Whether the objects of a layer show (hidden layers neither draw nor
    // attract dragged objects).
    virtual bool LayerVisible(int inLayer) const { return (void)inLayer, true; }
    // Asks for an area of the editor's view (its coordinates) to be redrawn,
    // at once with inNow; nothing when the editor shows in no window.
    virtual void RedrawWindow(const Rect& inViewRect, bool inNow) { (void)inViewRect, (void)inNow; }
    // Repaints an area (form coordinates with inFormCoordinates, else the
    // view's) at once; an editor that cannot asks for it as a redraw.
    virtual void UpdateContentInBitMap(const Rect& inRect, bool inFormCoordinates)
    {
        (void)inRect, (void)inFormCoordinates;
    }
};

// Gathers the areas that a change redraws, so that the editor redraws
// once: callers make one on the stack, add the objects whose look changes
// before and after the change, and its end redraws their union. Each
// rectangle is made positive and grown by 5 pixels; the union is grown by
// 16 more and mapped to the view before it is redrawn.
class ObjectUpdater {
public:
    explicit ObjectUpdater(ILayoutEditor& inEditor) : fEditor(&inEditor) {}
    ObjectUpdater(const ObjectUpdater&) = delete;
    ObjectUpdater& operator=(const ObjectUpdater&) = delete;
    ~ObjectUpdater();

    void AddObject(LayoutObject* inObject);
    void AddRect(const Rect& inRect);
    void AddRect(const ovak::VRect& inRect);
    // The union gathered so far (form coordinates), false when none.
    bool GetArea(Rect& outArea) const
    {
        outArea = fArea;
        return fHasArea;
    }

private:
    ILayoutEditor* fEditor;
    Rect fArea{0, 0, 0, 0};
    bool fHasArea = false;
};

// The knobs drawn around a selected object, by which it is resized. They
// sit on the eight points of its rectangle; each has a type bit (which
// knobs to draw) and a hit result:
//   top left 1 / 1, top right 2 / 2, bottom left 4 / 3, bottom right 8 / 4,
//   top middle 16 / 7, bottom middle 32 / 8, left middle 64 / 5,
//   right middle 128 / 6.
// A corner on the other side exists only when the rectangle has a width
// (a height); a middle knob only when the side is longer than 4 knobs.
// Every knob is the picture "Images/FormEditor/Handles/Bullet.png" of the
// application's resources, at its size; without that picture (no
// resources folder, a file that does not read) a 6-pixel black square.
class VObjectResizeKnob_Base {
public:
    // The knob of a type, in pixels: the picture's width and height.
    int GetWidth(int inType) const;
    int GetHeight(int inType) const;
    // The size of the largest knob.
    int GetMaxWidth() const { return GetWidth(0); }
    int GetMaxHeight() const { return GetHeight(0); }
    // The knobs of the rectangle whose type bit is in inTypes (0: all), in
    // the order top left, top right, top middle, left middle, right middle,
    // bottom left, bottom right, bottom middle; each a square centred on its
    // point (an odd width moves the right and bottom ones a pixel in).
    void DrawResizeKnob(ovak::VGraphicContext& ioContext, const Rect& inRect, int inTypes, int inOpacity) const;
    // The hit result of the first knob (in that order) under the point, 0
    // for none.
    int HitTest(const Rect& inRect, Point inPoint) const;
    // Whether the point is on the knob of that type at the anchor.
    bool HitTest(Point inAnchor, Point inPoint, int inType) const;

private:
    struct Anchor {
        int type, hit;
        Point at;
    };
    // The knobs the rectangle has, in drawing order, for knobs of that size.
    static std::vector<Anchor> Anchors(const Rect& inRect, int inWidth, int inHeight);
};

// The themes (property ids 470 to 483, each a group of rows of the
// property list) whose properties the user may edit on an object, in the
// order they were allowed.
class CThemesEditable : public ovak::VObject {
public:
    // Whether the id is in the list (any id).
    bool IsThemeEditable(int inID) const;
    // Appends the id when absent (allow) or removes it when present; the
    // others keep their order.
    void AllowEdition(int inID, bool inAllow);
    const std::vector<int32_t>& GetEditableThemes() const { return fEditableThemes; }

private:
    std::vector<int32_t> fEditableThemes;
};

class LayoutObject : public ovak::VObject {
public:
    // The property list's numbering of properties.
    using ObjectProperty = int32_t;

    static const VObjectResizeKnob_Base sResizeKnob;

    // The picture of a badge code (428 to 447), read on first use from
    // "images/formEditor/badges/" of the application's resources folder
    // and kept; the link badge ("Images/FormEditor/Link.png") likewise.
    // Null outside the codes, without a resources folder, or when the
    // file does not read. Thread rule: the task of the form editor.
    static const V8ZPictureProxy* GetBadge(int inCode);
    static const V8ZPictureProxy* GetConnectBadge();

    LayoutObject() = default;
    LayoutObject(const LayoutObject&) = delete;
    LayoutObject& operator=(const LayoutObject&) = delete;
    ~LayoutObject() override;

    // ---- Rectangle and name
    const Rect& GetBounds() const { return fBounds; }
    virtual void SetBounds(const Rect& inBounds) { fBounds = inBounds; }
    // The rectangle the object takes on the form with what it draws around
    // its bounds (its bounds for most objects; a subform's imitation scroll
    // bars lie outside them); the magnetic guides align on it.
    virtual Rect GetFullBounds() const { return fBounds; }
    // The vertical form coordinate of the object's text baseline, inside
    // its rectangle, or kNoBaseLine for an object without text.
    static constexpr int16_t kNoBaseLine = 32000;
    virtual int16_t GetBaseLine() const { return kNoBaseLine; }
    int16_t GetWidth() const { return int16_t(fBounds.right - fBounds.left); }
    int16_t GetHeight() const { return int16_t(fBounds.bottom - fBounds.top); }
    const ovak::VString& GetName() const { return fName; }
    void GetName(ovak::VString& outName) const { outName = fName; }
    virtual void SetName(const ovak::VString& inName)
    {
        fName = inName;
        BumpStructureGeneration();
    }

    // ---- Structure generation: a count, shared by every layout object of
    // the program, that every change of an object's name or links (and of a
    // document's page chains) moves on. A look-up cache built at one count
    // stays exact while the count is the same.
    static uint64_t GetStructureGeneration() { return sStructureGeneration.load(std::memory_order_acquire); }
    static void BumpStructureGeneration() { sStructureGeneration.fetch_add(1, std::memory_order_acq_rel); }

    // ---- Size
    // Offers a size for the object's content (a context that measures
    // draws nothing) to DoAcceptSize, which may change it.
    void AcceptSize(short* ioWidth, short* ioHeight, bool inFlag);
    virtual void DoAcceptSize(ovak::VGraphicContext* ioContext, short* ioWidth, short* ioHeight, bool inFlag) {}
    // A height carried from one line height to another: its whole lines
    // take the new line height, the rest (less than a line) stays. A line
    // height of 0 or less leaves the height as it is.
    static int16_t _RecomputeHeight(int16_t inOldLine, int16_t inNewLine, int16_t inHeight);

    // ---- Marks the editor shows as badges
    bool IsLocalized() const { return fLocalized; }
    void SetLocalized(bool inOn) { fLocalized = inOn; }
    bool IsDynamicField() const { return fDynamicField; }
    void SetDynamicField(bool inOn) { fDynamicField = inOn; }

    // ---- Kinds
    virtual bool IsGroup() const { return false; }
    virtual bool CanContainSubObject() const { return false; }
    // Columns, headers and footers of list boxes are sub-objects; their
    // kind is 1 column, 2 header, 3 footer.
    virtual bool IsSubObject() const { return false; }
    virtual int GetSubObjectKind() const { return 0; }
    // The object kind the property list describes the object by.
    virtual int GetObjectKind() const { return 0; }
    // What the objects of binary forms keep, for the kinds that keep it
    // (null for the others): their descriptions (help tip and comments),
    // the number of their object method, and the flags of their events.
    virtual VIFFDescriptions* GetDescriptions() { return nullptr; }
    virtual int32_t* GetMethodNumber() { return nullptr; }
    virtual uint64_t* GetScriptFlags() { return nullptr; }

    // ---- Links (not owned, except children, which the parent disposes of)
    LayoutObject* GetNextObject() const { return fNext; }
    LayoutObject* GetPreviousObject() const { return fPrevious; }
    LayoutObject* GetFirst() const { return fFirstChild; }
    LayoutObject* GetLast() const { return fLastChild; }
    LayoutObject* GetParent() const { return fParent; }
    void SetNextObject(LayoutObject* inNext)
    {
        fNext = inNext;
        BumpStructureGeneration();
    }
    void SetPreviousObject(LayoutObject* inPrevious)
    {
        fPrevious = inPrevious;
        BumpStructureGeneration();
    }

    // ---- Selection and layers
    bool IsSelected() const { return fSelected; }
    virtual void SelectObject() { fSelected = true; }
    virtual void DeselectObject() { fSelected = false; }
    // Layers 0 to 9; other values change nothing.
    virtual void SetLayer(int inLayer);
    virtual int GetLayer() const { return fLayer; }
    // A sub-object selected or deselected tells its parent.
    virtual void DoSelectSubObject(LayoutObject* inChild) {}
    virtual void DoDeselectSubObject(LayoutObject* inChild) {}
    // The page holding the object opened or closed in its editor: objects
    // showing live content start or stop it.
    virtual void DoPageOpened(short inPage) {}
    virtual void DoPageClosed(short inPage) {}

    // ---- Layout building: an object that edits parts of its own in the
    // editor (a list box its columns, headers and footers) is built
    // between BeginLayoutBuilding and FinishLayoutBuilding; meanwhile the
    // editor hands it the presses on it.
    virtual bool IsLayoutBuildable(ILayoutEditor* inEditor) const { return false; }
    bool IsBeingBuilt() const { return fBuilding; }
    // Set the flag around the object's own start and end, and redraw it;
    // inFormPoint (none or a point in form coordinates) is the press that
    // started the building.
    void BeginLayoutBuilding(ILayoutEditor* inEditor, const Point* inFormPoint)
    {
        fBuilding = true;
        DoBeginLayoutBuilding(inEditor, inFormPoint);
        if (inEditor != nullptr)
            inEditor->InvalObject(this, 0);
    }
    void FinishLayoutBuilding(ILayoutEditor* inEditor)
    {
        DoFinishLayoutBuilding(inEditor);
        if (inEditor != nullptr)
            inEditor->InvalObject(this, 0);
        fBuilding = false;
    }
    virtual void DoBeginLayoutBuilding(ILayoutEditor* inEditor, const Point* inFormPoint) {}
    virtual void DoFinishLayoutBuilding(ILayoutEditor* inEditor) {}
    // A press at a form point on the object being built, with the
    // toolbox's modifiers (1 command, 2 shift, 8 option); true when the
    // object took it.
    virtual bool HandleMouseDown(ILayoutEditor* inEditor, Point inFormPoint, uint32_t inModifiers, int inClickCount)
    {
        return false;
    }
    // A secondary click at a form point on the object being built shows
    // its own menu at inEvent; the frame message of the command chosen,
    // for the editor to run on its document as one undo step (0: none).
    virtual int32_t RunContextualMenu(ILayoutEditor* inEditor, Point inFormPoint, const ovak::VMouseEvent& inEvent)
    {
        return 0;
    }

    // ---- Properties
    // Theme ids outside 470 to 483 are never editable.
    bool IsThemeEditable(int inID) const { return inID >= 470 && inID <= 483 && fThemes.IsThemeEditable(inID); }
    CThemesEditable& GetThemes() { return fThemes; }
    // The handling of ids that no subclass takes: nothing, false.
    virtual bool SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                             bool& outRelayout);
    // A parent's rectangle follows its children's (groups only).
    virtual void UpdateGroupBounds() {}
    // The compiled code of the form needs building again.
    void SetDirtyForCompiler() { fDirtyForCompiler = true; }
    bool IsDirtyForCompiler() const { return fDirtyForCompiler; }

    ILayoutEditor* GetLayoutEditor() const { return fEditor; }
    void SetLayoutEditor(ILayoutEditor* inEditor) { fEditor = inEditor; }

    // ---- Fields every stored object carries
    // Look: 0 the document's, 6 screen, 7 printing.
    int16_t GetLook() const { return fLook; }
    void SetLook(int16_t inLook) { fLook = inLook; }
    // The look of a stored object: 0 none, 6 and 7 stay, any other look
    // becomes the screen look 6.
    void _SetLookAndProc(int16_t inLook) { fLook = inLook == 0 ? 0 : inLook == 7 ? 7 : 6; }
    int16_t GetAppearance() const { return fAppearance; }
    void SetAppearance(int16_t inAppearance) { fAppearance = inAppearance; }
    // Bit 0 move and bit 1 grow horizontally, bits 2 and 3 vertically.
    uint8_t GetResizing() const { return fResizing; }
    void SetResizing(uint8_t inResizing) { fResizing = inResizing; }
    // On list forms: 0 every row, 1 selected rows only, 2 unselected only.
    uint8_t GetListRowVisibility() const { return fListRowVisibility; }
    void SetListRowVisibility(uint8_t inVisibility) { fListRowVisibility = inVisibility; }
    bool IsInvisible() const { return fInvisible; }
    void SetInvisible(bool inInvisible) { fInvisible = inInvisible; }
    bool IsUserObject() const { return fUserObject; }
    void SetAsUserObject(bool inOn) { fUserObject = inOn; }
    // The link group of linked list boxes; -1 none.
    int32_t GetLinkGroup() const { return fLinkGroup; }
    void SetLinkGroup(int32_t inGroup) { fLinkGroup = inGroup; }

    // ---- Child chain (groups and containers own it)
    // Adopts a chain as the children: every member's parent becomes this
    // object; the children it had are disposed of.
    void SetFirst(LayoutObject* inFirst);
    // Gives the children up (their parent cleared): the chain, owned by
    // the caller from now on.
    LayoutObject* TakeChildren();

    // ---- The compiler: an object declares its variables and methods to
    // the visitor of its form's compile (false stops the walk). Objects
    // without a variable or a method of their own declare nothing.
    virtual bool SendCompilerInfo(ovak::VCompilerFormObjectVisitor* inVisitor) const { return true; }

    // ---- Stored form (binary forms)
    // The run-time type code: 1 field, 2 rectangle, 3 rounded rectangle,
    // 4 oval, 5 static text, 6 line, 9 variable, 10 picture, 11 subform, 18
    // group, 19 matrix, 20 group box, ...; 0 for objects of no stored kind.
    virtual int16_t GetObjectType() const { return 0; }
    // Reads the object's data from its chunk, whose header the form reader
    // has read; writes its chunks. Both answer a chunk-layer result code;
    // an object of no stored kind answers kIFFClientError.
    [[nodiscard]] virtual int32_t ReadObject(CustomClientFrame* ioFrame, _GroupContext* ioContext);
    [[nodiscard]] virtual int32_t WriteObject(_GroupContext* ioContext);
    // Reads the object from its flat record in a packed object list of an
    // older form: the bytes after the record's head, inLength of them left
    // in the list. Answers the bytes the record takes (possibly more than
    // remain: the list reader refuses it then) or -1 for a record that
    // cannot be read; 0 for objects that have no such record.
    [[nodiscard]] virtual int32_t ReadLegacyRecord(const uint8_t* inRecord, int32_t inLength);
    // The name as stored: a UTF-8 Pascal string when the form's flags say
    // object names are UTF-8, else one in the Mac character set. The name
    // written is always the object's own (the text argument is unused).
    [[nodiscard]] int32_t WriteObjectNameToIFF(_GroupContext* ioContext, const ovak::VString& inUnused) const;
    [[nodiscard]] int32_t ReadObjectNameFromIFF(_GroupContext* ioContext, ovak::VString& outName) const;

protected:
    static std::atomic<uint64_t> sStructureGeneration;

    Rect fBounds{0, 0, 0, 0};
    ovak::VString fName;
    LayoutObject* fNext = nullptr;
    LayoutObject* fPrevious = nullptr;
    LayoutObject* fFirstChild = nullptr;
    LayoutObject* fLastChild = nullptr;
    LayoutObject* fParent = nullptr;
    bool fSelected = false;
    bool fBuilding = false;
    bool fDirtyForCompiler = false;
    bool fLocalized = false;
    bool fDynamicField = false;
    int fLayer = 0;
    int16_t fLook = 0;
    int16_t fAppearance = 0;
    uint8_t fResizing = 0;
    uint8_t fListRowVisibility = 0;
    bool fInvisible = false;
    bool fUserObject = false;
    int32_t fLinkGroup = -1;
    ILayoutEditor* fEditor = nullptr;
    CThemesEditable fThemes;
};

// Walks a chain from a start object onwards (its following siblings, not
// only its descendants) in pre-order, entering groups and containers as
// asked, optionally returning selected objects only (the children of an
// unselected group are still walked). The siblings to come back to wait on
// a stack; with a limit, an object whose descent would need more entries
// is walked past without entering it.
// Callers loop while GetCurrent() is not null, calling Advance().
class LayoutObjectIterator {
public:
    // No limit: the stack grows as deep as the objects nest.
    static constexpr size_t kUnlimited = 0;

    LayoutObjectIterator(LayoutObject* inStart, bool inSelectedOnly, bool inIntoGroups, bool inIntoContainers,
                         size_t inMaxPending = kUnlimited);
    LayoutObject* GetCurrent() const { return fCurrent; }
    LayoutObject* GetNext() const { return fNext; }
    // Moves next to current and computes the next one.
    LayoutObject* Advance();
    // The object that follows inObject in the walk (null for null).
    LayoutObject* GetNextInList(LayoutObject* inObject);
    void SetNext() { fNext = GetNextInList(fCurrent); }
    void Reset();
    void Reset(LayoutObject* inStart);

private:
    bool MayEnter(const LayoutObject* inObject) const;

    LayoutObject* fStart;
    LayoutObject* fCurrent = nullptr;
    LayoutObject* fNext = nullptr;
    bool fSelectedOnly, fIntoGroups, fIntoContainers;
    size_t fMaxPending;
    std::vector<LayoutObject*> fPending;
};
