// What the header and the footer cells of a list box column share: the
// parent column, the object name, the variable of the cell (retained), the
// tip text set by the language and the help tip of the design.
// Thread rule: main task only.
#pragma once

#include <cstdint>

#include "designlists/VTipRef.h"
#include "toolbox/VDescription.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

class VGridColumn;
class VGridVariable;

class VGridHeaderFooter {
public:
    static constexpr ovak::VIndex kMaxTipLength = 512;

    explicit VGridHeaderFooter(VGridColumn* inColumn);
    VGridHeaderFooter(const VGridHeaderFooter&) = delete;
    VGridHeaderFooter& operator=(const VGridHeaderFooter&) = delete;
    virtual ~VGridHeaderFooter();

    VGridColumn* GetParentColumn() const { return fColumn; }
    void SetParentColumn(VGridColumn* inColumn) { fColumn = inColumn; }
    const ovak::VString& GetName() const { return fName; }
    void SetName(const ovak::VString& inName) { fName = inName; }

    // The cell's variable (retained); never null.
    VGridVariable* GetVariable() const { return fVariable.Get(); }
    void SetVariable(VGridVariable* inVariable);
    // Range 10 takes the range from the name's prefix.
    void SetVariableName(const ovak::VString& inName, uint8_t inRange);
    void GetVariableName(ovak::VString& outName) const;
    // With "<>" in front for an interprocess variable.
    void GetFullVariableName(ovak::VString& outName) const;
    uint8_t GetVarRange() const;

    // At most the first 512 characters; replaces the help tip.
    void SetTipText(const ovak::VString& inText);
    // Untouched unless a tip text was set.
    void GetTipText(ovak::VString& outText) const;
    ovak::VTipRef* GetHelpTip() const { return fHelpTip.Get(); }
    void SetHelpTip(ovak::VTipRef* inTip) { fHelpTip = inTip; }

protected:
    // The tip text when the other has one set, else its help tip.
    void DuplicateTip(const VGridHeaderFooter& inOther);
    // The variable's element, then the help tip's keys.
    [[nodiscard]] ovak::VError SaveVariable(ovak::VDescriptionWriter& ioElement) const;
    [[nodiscard]] ovak::VError LoadVariable(const ovak::VDescriptionReader& inElement);
    void SaveHelpTip(ovak::VDescriptionWriter& ioElement) const;
    void LoadHelpTip(const ovak::VDescriptionReader& inElement);

private:
    VGridColumn* fColumn;
    ovak::VString fName;
    ovak::VRefPtr<VGridVariable> fVariable;
    ovak::VString fTipText;
    bool fTipTextSet = false;
    ovak::VRefPtr<ovak::VTipRef> fHelpTip;
};
