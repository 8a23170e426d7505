// VGridHeader: the header cell of a list box column: its name, title, the
// variable through which the language reads and sets the column's sort
// order, its own font, the settings of its icon, its tip text and help
// tip; with its value bag element (kind "header").
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <memory>

#include "design/toolbox/VTipRef.h"
#include "platform/core/IBaggable.h"
#include "platform/core/VString.h"
#include "toolbox/VRefPtr.h"

class VFormGrid;
class VGridColumn;
class VGridFont;
class VGridVariable;

class VGridHeader : public ovak::IBaggable {
public:
    static constexpr ovak::VIndex kMaxTipLength = 512;

    explicit VGridHeader(VGridColumn* inColumn, const ovak::VString* inTitle = nullptr);
    VGridHeader(const VGridHeader&) = delete;
    VGridHeader& operator=(const VGridHeader&) = delete;
    ~VGridHeader() override;

    VGridColumn* GetParentColumn() const { return fColumn; }
    void SetParentColumn(VGridColumn* inColumn) { fColumn = inColumn; }
    const ovak::VString& GetName() const { return fName; }
    void SetName(const ovak::VString& inName) { fName = inName; }
    const ovak::VString& GetTitle() const { return fTitle; }
    void SetTitle(const ovak::VString& inTitle) { fTitle = inTitle; }

    // The header variable (retained); never null.
    VGridVariable* GetVariable() const { return fVariable.Get(); }
    void SetVariable(VGridVariable* inVariable);
    // Range 10 takes the range from the name's prefix.
    void SetVariableName(const ovak::VString& inName, uint8_t inRange);
    void GetVariableName(ovak::VString& outName) const;
    // With "<>" in front for an interprocess variable.
    void GetFullVariableName(ovak::VString& outName) const;
    uint8_t GetVarRange() const;

    // The own font, else the default header font.
    void GetFont(VGridFont& outFont) const;
    void SetFont(const VGridFont& inFont, int32_t inFlags);
    bool HasOwnFont() const { return fFont != nullptr; }

    // At most the first 512 characters; replaces the help tip.
    void SetTipText(const ovak::VString& inText);
    // Untouched unless a tip text was set.
    void GetTipText(ovak::VString& outText) const;
    ovak::VTipRef* GetHelpTip() const { return fHelpTip.Get(); }
    void SetHelpTip(ovak::VTipRef* inTip) { fHelpTip = inTip; }

    // Icon settings; each change of source or name is counted until the
    // icon is built again.
    void SetIconSource(uint8_t inSource);
    uint8_t GetIconSource() const { return fIconSource; }
    void SetIconNameId(const ovak::VString& inName);
    const ovak::VString& GetIconNameId() const { return fIconNameId; }
    void SetIconLocation(uint8_t inLocation) { fIconLocation = inLocation; }
    uint8_t GetIconLocation() const { return fIconLocation; }
    int32_t GetIconChanges() const { return fIconChanges; }

    // Writes the order into the header variable; with update the write is
    // not read back as a change from the language.
    void SetSortOrder(int32_t inOrder, bool inUpdate);
    int32_t GetSortOrder() const { return fSortOrder; }
    bool IsSortChanged() const { return fSortChanged; }
    // Reads the sort order back when the variable changed; true then.
    bool DoSynchronize();
    // Binds the header variable at form load (a long integer, 0 when new).
    void DoCreateVariable(VFormGrid* inGrid);

    // Copies the font, title, tip and icon settings (not names nor variables).
    void Duplicate(const VGridHeader& inOther);

    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;

private:
    VGridColumn* fColumn;
    ovak::VString fName;
    ovak::VString fTitle;
    ovak::VRefPtr<VGridVariable> fVariable;
    std::unique_ptr<VGridFont> fFont;
    ovak::VString fTipText;
    ovak::VString fIconNameId;
    ovak::VRefPtr<ovak::VTipRef> fHelpTip;
    uint8_t fIconSource = 0;
    uint8_t fIconLocation = 1;
    int32_t fIconChanges = 0;
    int32_t fSortOrder = 0;
    bool fTipTextSet = false;
    bool fSortChanged = true;
};
