// The button widgets of a project form in the editor: the push button
// ("button"), the check box ("checkbox") and the radio button ("radio").
// VJsonWidgetButton_Base holds what the three share: the title, the button
// style with its bevel settings, the icon, the data source, the colour,
// the font and the shortcut; it answers most of the property list, builds
// the ";"-separated parameter block of a bevel drawing and the title as
// drawn, both cached (a stale counter, the document's activation stamp).
// Each member adds its own properties, its refinements by style and how it
// is drawn and measured.
// Thread rule: the task of the form editor, as every editor object.
#pragma once

#include <cstdint>
#include <vector>

#include "formeditor/detail/VJSONFontSpec.h"
#include "formeditor/VJSONShortcut.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"

namespace ovak {

class VJsonWidgetButton_Base : public VJsonLayoutObject {
public:
    enum e_buttonstyle : int32_t {
        e_regular = 2,
        e_toolbar = 3,
        e_custom = 4,
        e_circular = 5,
        e_roundedDisclosure = 6,
        e_office = 7,
        e_bevel = 8,
        e_roundedBevel = 9,
        e_disclosure = 10,
        e_help = 11,
        e_texturedBevel = 12,
        e_gradientBevel = 13,
        e_flat = 14
    };
    enum e_textplacement : int32_t { e_tp_left = 1, e_tp_top = 2, e_tp_right = 3, e_tp_bottom = 4, e_tp_center = 5 };

    static bool Prop2Enum(const VString& inWord, e_buttonstyle& outValue, int& outError);
    static const char* Enum2Prop(const e_buttonstyle& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_textplacement& outValue, int& outError);
    static const char* Enum2Prop(const e_textplacement& inValue, int& outError);

    enum : ObjectProperty {
        kProp_Stroke = 236,
        kProp_DataSource = 241,
        kProp_Text = 242,
        kProp_Tooltip = 246,
        kProp_Focusable = 247,
        kProp_TextPlacement = 499,
        kProp_Style = 500,
        kProp_Icon = 502,
        kProp_CustomBackgroundPicture = 504,
        kProp_CustomOffset = 507,
        kProp_CustomBorderX = 508,
        kProp_CustomBorderY = 509,
        kProp_IconFrames = 556,
    };

    ~VJsonWidgetButton_Base() override;

    int GetObjectKind() const override { return fObjectKind; }
    VJSONFontSpec* GetJSONFontSpec() override { return &fFont; }
    VJSONShortcut* GetShortcut() override { return &fShortcut; }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    int GetVIObjKindForAutomaticFont() const override;

    e_buttonstyle GetStyle() const { return fStyle; }
    const VString& GetText() const { return fText.Get(); }
    // The title as drawn, by the document's variable drawing mode: the
    // data source's name (mode 2) or "text"; recomputed when the
    // document's activation stamp moved or the title was touched.
    void GetTitleForDisplay(VString& outTitle) const;
    // The parameter block of a bevel drawing, rebuilt when stale.
    void UpdateFormatString() const;
    const VString& GetFormatString() const
    {
        UpdateFormatString();
        return fFormatString;
    }
    int32_t GetStaleCount() const { return fStaleCount; }
    // The drawing parameter's 13 items.
    virtual void _PrepareFormatString(std::vector<VString>& outItems) const;
    virtual VString _BuildFormatString() const;

    void SetName(const VString& inName) override;
    void GetDataSource(VString& outSource) const override { outSource = fDataSource.Get(); }

    bool IsInPlaceEditable() const override { return true; }
    bool EditInPlace_IsMultiline() const override { return false; }
    void EditInPlace_GetText(VString& outText) const override { outText = fText.Get(); }
    void EditInPlace_GetEditBounds(VRect& outBounds, bool& outFixedSize) const override;
    // Accepted with another text: one undo step (label 20) that sets it.
    void EditInPlace_End(const VString& inText, bool inAccepted) override;

    bool DragMove(Point inWhere, bool inAlternateKey) override { return !inAlternateKey; }
    bool AllowDrop(const VScrap* inScrap, Point inWhere, bool inAlternateKey) const override;
    bool HandleDrop(const VScrap& inScrap, Point inWhere) override;

    void GetListExternalDependencies(std::vector<VString>& ioList) const override;
    void UpdateExternalDependencies(const std::vector<VString>& inList) override;

    void InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                     const VString* inTitle) const override;
    void BestSize(short& outWidth, short& outHeight) const override;

protected:
    // Loaded from a form file, or new from the type's template.
    VJsonWidgetButton_Base(VJSONLayoutDocument* inDocument, VJSONObject* inJSON, int inKind);
    VJsonWidgetButton_Base(VJSONLayoutDocument* inDocument, const VString& inType, int inKind);

    void _InitProperties() override;
    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    void GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs) override;
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    void DoResetAllProps() override;
    void DoBoundsChanged(const Rect& inOldBounds) override;
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    VJSONLayoutProp_VString* GetDataSourceSlot() override { return &fDataSource; }

    // Styles drawn without title nor icon.
    static bool IsTitleLessStyle(e_buttonstyle inStyle);
    bool HasIcon() const;
    bool HasText() const;
    void MarkStale() { ++fStaleCount; }
    void ClearTitleStamp() { fTitleStamp = 0; }
    // The seven bevel keys back to their defaults (a style set to "regular").
    void ResetBevelProps();
    // The family's bevel measure (kind 15 in a measuring context).
    bool MeasureBevel(short& ioWidth, short& ioHeight) const;
    // A measure of a control of the kind, title and object type: false
    // when the handler gives no positive size.
    bool MeasureControl(short inKind, char inObjectType, bool inDefault, short inBorder, short& ioWidth,
                        short& ioHeight) const;
    // Draws a control of the kind with the display title, or a bevel with
    // the parameter block, as the style asks; the kinds and object types
    // are the member's.
    void DrawButton(VGraphicContext& ioContext, const ILayoutEditor* inEditor, const Rect& inRect, short inKind,
                    char inObjectType, char inBevelObjectType, bool inDefault, bool inPlainStyle);
    // Sets a slot of the family from the command, with its effects.
    bool SetFamilyProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList, bool& outRelayout);

    VJSONFontSpec fFont;
    VJSONShortcut fShortcut;
    _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString> fDataSource;
    VJSONLayoutProp_bool fFocusable;
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_VString fStroke;
    VJSONLayoutProp_VString fText;
    VJSONLayoutProp_VJSONValue fTooltip;
    VJSONLayoutProp_StringEnum<e_buttonstyle, VJsonWidgetButton_Base> fStyle;
    VJSONLayoutProp_StringEnum<e_textplacement, VJsonWidgetButton_Base> fTextPlacement;
    VJSONLayoutProp_sLONG fCustomOffset;
    VJSONLayoutProp_sLONG fCustomBorderY;
    VJSONLayoutProp_sLONG fCustomBorderX;
    VJSONLayoutProp_sLONG fIconFrames;
    VJSONLayoutProp_VString fCustomBackgroundPicture;
    VJSONLayoutProp_VString fIcon;
    VJSONLayoutProp_ScriptFlags fEvents;

    int fObjectKind;
    mutable VString fFormatString;
    mutable int32_t fStaleCount = 1;
    mutable VString fDisplayTitle;
    mutable uint32_t fTitleStamp = 0;
    mutable bool fLocalizedTitle = false;
};

class VJsonWidgetPushButton : public VJsonWidgetButton_Base {
public:
    enum e_popupplacement : int32_t { e_pp_none = 0, e_pp_linked = 1, e_pp_separated = 2 };
    static bool Prop2Enum(const VString& inWord, e_popupplacement& outValue, int& outError);
    static const char* Enum2Prop(const e_popupplacement& inValue, int& outError);
    using VJsonWidgetButton_Base::Enum2Prop;
    using VJsonWidgetButton_Base::Prop2Enum;

    enum : ObjectProperty {
        kProp_Display = 177,
        kProp_DefaultButton = 205,
        kProp_BorderStyle = 221,
        kProp_Dropping = 250,
        kProp_OnAlternateClick = 393,
        kProp_PopupPlacement = 513,
        kProp_Action = 614,
    };

    static constexpr int kObjectKind = 14;

    VJsonWidgetPushButton(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetPushButton(VJSONLayoutDocument* inDocument);

    bool IsPushButton() const override { return true; }
    bool IsDefaultButton() const override { return fDefaultButton.Get(); }
    // Sets "defaultButton" directly: the document keeps one default button.
    void SetDefaultButton(bool inDefault, bool inRedraw) override;
    bool DataSourceMustBeVariableName() const override { return true; }
    e_popupplacement GetPopupPlacement() const { return fPopupPlacement; }

    void _PrepareFormatString(std::vector<VString>& outItems) const override;
    void InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                     const VString* inTitle) const override;
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;
    void BestSize(short& outWidth, short& outHeight) const override;

protected:
    void _InitProperties() override;
    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    void GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs) override;
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;

private:
    // Drawn as a plain push button: "regular" without icon, or "flat".
    bool IsPlainPushButton() const;

    VJSONLayoutProp_bool fDefaultButton;
    VJSONLayoutProp_StringEnum<e_popupplacement, VJsonWidgetPushButton> fPopupPlacement;
    VJSONLayoutProp_bool fDisplay;
    VJSONLayoutProp_VString fAction;
    VJSONLayoutProp_StringEnum<e_dragdropmode, VJsonLayoutObject> fDropping;
    VJSONLayoutProp_StringEnum<e_borderstyle, VJsonLayoutObject> fBorderStyle;
};

// What the check box and the radio button share beyond the family: the
// value type of the data source, "memorizeValue", the reset of the bevel
// keys when the style becomes "regular", and drawing as a box or a bevel.
class VJsonWidgetBoolButton : public VJsonWidgetButton_Base {
public:
    enum : ObjectProperty { kProp_DataSourceTypeHint = 204, kProp_ThreeState = 510, kProp_MemorizeValue = 590 };

    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;
    void BestSize(short& outWidth, short& outHeight) const override;

protected:
    VJsonWidgetBoolButton(VJSONLayoutDocument* inDocument, VJSONObject* inJSON, int inKind);
    VJsonWidgetBoolButton(VJSONLayoutDocument* inDocument, const VString& inType, int inKind);

    // The drawing kind and object type of the plain look, and the object
    // type of the bevel look.
    virtual short PlainKind() const = 0;
    virtual char PlainObjectType() const = 0;
    virtual char BevelObjectType() const = 0;
    bool IsPlainStyle() const { return fStyle == e_regular || fStyle == e_flat; }

    int DoCanHandleProperty(ObjectProperty inID) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;

    VJSONLayoutProp_StringEnum<unsigned char, VJsonLayoutObject> fTypeHint;
    VJSONLayoutProp_bool fMemorizeValue;
};

class VJsonWidgetCheckBox : public VJsonWidgetBoolButton {
public:
    static constexpr int kObjectKind = 20;
    enum : ObjectProperty { kProp_Action = 614 };

    VJsonWidgetCheckBox(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetCheckBox(VJSONLayoutDocument* inDocument);

protected:
    short PlainKind() const override;
    char PlainObjectType() const override { return 4; }
    char BevelObjectType() const override { return 19; }
    void _InitProperties() override;
    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    void GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs) override;
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;

private:
    VJSONLayoutProp_bool fThreeState;
    VJSONLayoutProp_VString fAction;
};

class VJsonWidgetRadioButton : public VJsonWidgetBoolButton {
public:
    static constexpr int kObjectKind = 22;
    enum : ObjectProperty { kProp_RadioGroup = 632 };

    VJsonWidgetRadioButton(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetRadioButton(VJSONLayoutDocument* inDocument);

protected:
    short PlainKind() const override;
    char PlainObjectType() const override { return 3; }
    char BevelObjectType() const override { return 20; }
    void _InitProperties() override;
    void DoReadFromJson() override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;

private:
    VJSONLayoutProp_VString fRadioGroup;
};

}   // namespace ovak
