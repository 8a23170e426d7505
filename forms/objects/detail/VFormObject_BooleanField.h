// A Boolean field on a form: a check box titled with the object's title,
// or two labelled choices when its display format holds two labels
// separated by ";". In a query by example it has three states kept as a
// long integer: 0 no criterion, 1 true, 2 false.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>

#include "forms/objects/VFormObject_Control.h"

class VFormObject_BooleanField : public VFormObject_Control {
public:
    using VFormObject_Control::VFormObject_Control;

    // Whether the object has three states: its form's data entry is in
    // query-by-example mode and the object shows a Boolean field (bound to
    // one, or a criterion declaring the Boolean kind).
    static bool IsThreeStateForQBE(VFormContext* inContext, obj** inRecord, VDataSource* inSource);
    bool IsThreeState() const;

    // 5 for two labels, 25 for a check box.
    int32_t GetUserType() const override;
    // Reachable by the mouse when the entry may modify, the field is
    // enterable and the record is focusable; by Tab (inMode 2) only when
    // it is also keyboard-reachable.
    bool DoIsFocusable(int32_t inMode) const override;
    // The object takes space and letters itself.
    bool TakesControlKeys() const override { return true; }

    void DoPaint(ovak::VGraphicContext* inContext, bool inPrinting) override;
    bool DoMouseDown(const ovak::VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton) override;
    void DoMouseUp(const ovak::VPoint& inLocal) override;
    // Space toggles (none and false give true); a letter chooses by the
    // localized true and false words, then by the labels of the format.
    // Unchanged: not handled, except in a query by example.
    bool DoKey(uint16_t inKeyCode, const ovak::VString& inText) override;
    // The display format localized part by part; the title follows it.
    void SetupFormat();

protected:
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;
    void DoFormLoaded(bool inNewRecord) override;

private:
    // Stores a new state: 1 or 2 in a query, else the Boolean value with
    // the click event.
    void ApplyState(bool inTrue, int32_t inEvent);
};
