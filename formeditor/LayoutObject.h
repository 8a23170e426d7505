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

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/gui/MacLegacyTypes.h"

namespace ovak {
class VGraphicContext;
class VJSONArray;
class VJSONLayoutCommand;
}   // namespace ovak

// The editor objects are shared with the editor of binary forms, whose
// names stand outside the toolbox's namespace.
class LayoutObject;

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
};

// The knobs drawn around a selected object, by which it is resized.
class VObjectResizeKnob_Base {
public:
    // The width of the largest knob, in pixels.
    int GetMaxWidth() const { return 6; }
    // Eight knobs: the corners and the middles of the sides of the rect.
    void DrawResizeKnob(ovak::VGraphicContext& ioContext, const Rect& inRect, int inUnused, int inOpacity) const;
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

    LayoutObject() = default;
    LayoutObject(const LayoutObject&) = delete;
    LayoutObject& operator=(const LayoutObject&) = delete;
    ~LayoutObject() override;

    // ---- Rectangle and name
    const Rect& GetBounds() const { return fBounds; }
    virtual void SetBounds(const Rect& inBounds) { fBounds = inBounds; }
    int16_t GetWidth() const { return int16_t(fBounds.right - fBounds.left); }
    int16_t GetHeight() const { return int16_t(fBounds.bottom - fBounds.top); }
    const ovak::VString& GetName() const { return fName; }
    void GetName(ovak::VString& outName) const { outName = fName; }
    virtual void SetName(const ovak::VString& inName) { fName = inName; }

    // ---- Size
    // Offers a size for the object's content (a context that measures
    // draws nothing) to DoAcceptSize, which may change it.
    void AcceptSize(short* ioWidth, short* ioHeight, bool inFlag);
    virtual void DoAcceptSize(ovak::VGraphicContext* ioContext, short* ioWidth, short* ioHeight, bool inFlag) {}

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

    // ---- Links (not owned, except children, which the parent disposes of)
    LayoutObject* GetNextObject() const { return fNext; }
    LayoutObject* GetPreviousObject() const { return fPrevious; }
    LayoutObject* GetFirst() const { return fFirstChild; }
    LayoutObject* GetLast() const { return fLastChild; }
    LayoutObject* GetParent() const { return fParent; }
    void SetNextObject(LayoutObject* inNext) { fNext = inNext; }
    void SetPreviousObject(LayoutObject* inPrevious) { fPrevious = inPrevious; }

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

protected:
    Rect fBounds{0, 0, 0, 0};
    ovak::VString fName;
    LayoutObject* fNext = nullptr;
    LayoutObject* fPrevious = nullptr;
    LayoutObject* fFirstChild = nullptr;
    LayoutObject* fLastChild = nullptr;
    LayoutObject* fParent = nullptr;
    bool fSelected = false;
    bool fDirtyForCompiler = false;
    bool fLocalized = false;
    bool fDynamicField = false;
    int fLayer = 0;
    ILayoutEditor* fEditor = nullptr;
    CThemesEditable fThemes;
};
