// The form wizard: the dialog "LayoutWizard" in which a developer shapes
// a sample before a form is generated from it. Its first page is the field
// selection; the other pages, by sample kind, rewrite the sample's header
// at once: the options (labels, title, size, pages, printing items), the
// buttons (family, actions, position, labels) and the subform. Each change
// redraws the preview of the form the sample would give. Each sample kind
// has its subclass, which the sample makes (AFormSample::_aNewWizard).
// No command of the system opens the wizard; it runs with scripted events.
// Thread rule: a dialog object belongs to the process that shows it; the
// sample, trees and groups are the caller's.
#pragma once

#include <span>

#include <cstdint>
#include <vector>

#include "formeditor/wizard/detail/ADialFieldSelect.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class AFormSample;
class AButtonFamily;

// A check box of the wizard that stands for one option flag of the sample.
struct AWizardFlagBox {
    const char* fVariable;
    uint16_t fFlag;
};

class ADialFormWizard : public ADialFieldSelect {
public:
    ADialFormWizard(VDB8ZTableProxy* inTable, VTree* inAvailable, VTree* inChosen, eFieldListKind inKind,
                    AFieldGroupArray* inGroups, AFormSample* inSample);
    ~ADialFormWizard() override;

    bool aIsFieldGroupAllowed() const override;
    // Fills the kind's pages (false) or sets their objects from the header
    // (true).
    virtual void _aInitWizard(bool inSettings);

    void xFillTabs();
    // The buttons page.
    void xInitButtons(bool inSettings);
    void xRetreivePageButtons(const VString& inVariable);
    bool xCycleHandlerButtons(Event8ZRecord* inEvent, const VString& inVariable, int32_t inEventCode);
    void xInsertButtonInTree(VTree* ioTree, int16_t inAction, int32_t inPosition);
    void xMoveButtonInTree(VTree* ioTree, int32_t inFrom, int32_t inTo);
    void xSelectButtonsPosition();
    // The subform page.
    void xInitSubForm(bool inSettings);
    void xRetreivePageSubForm(const VString& inVariable);
    VDB8ZTableProxy* xGetSubformCrit() const;
    VString xSelectDefaultSubform(VDB8ZTableProxy* inTable);
    void xSetDefaultNewSubformName(VDB8ZTableProxy* inTable);
    // Redraws the preview into "vPreview" with its message in "vMessage".
    void xBuildPreview();

    AFormSample* GetSample() const { return fSample; }
    VTree* GetTabs() const { return fTabs.Get(); }
    VTree* GetAvailableButtons() const { return fButtons.Get(); }
    VTree* GetChosenButtons() const { return fSelButtons.Get(); }
    const std::vector<int16_t>& GetSubformCandidates() const { return fSubforms; }
    int16_t GetShownAction() const { return fShownAction; }
    uint32_t GetPreviewCount() const { return fPreviews; }
    const std::vector<uint8_t>& GetPreview() const { return fPreviewPNG; }
    // The picture of the shown action's button ("vButPrevi").
    const std::vector<uint8_t>& GetButtonPreview() const { return fButtonPreviewPNG; }

protected:
    void _aInitBefore() override;
    void _aInitAfter() override;
    void _aDeinit(bool inCancelled) override;
    int32_t _aCycle(int32_t inPage, const VString& inVariable, bool inCancelled, bool& ioDone) override;
    bool _aCycleHandler(Event8ZRecord* inEvent, const VString& inVariable, int32_t inEventCode, bool inFlag) override;
    // The options page of the kind.
    virtual void xRetreivePageMisc(const VString& inVariable) { (void)inVariable; }
    // The kind's pages: options, buttons (0 none), subform (0 none), and
    // the tabs as (string index, page).
    struct Pages {
        int32_t options, buttons, subform;
        std::vector<std::pair<int, int32_t>> tabs;
    };
    virtual Pages GetPages() const = 0;
    // The kind's page cycle, before the shared one.
    void xKindCycle(int32_t inPage, const VString& inVariable);

    // The labels radio buttons from the flags, and back (no front labels
    // for the list kinds).
    void xShowLabels(uint16_t inFlags, bool inFrontAllowed);
    uint16_t xReadLabels(uint16_t inFlags, bool inFrontAllowed);
    // The screen size objects of the screen kinds.
    void xFillScreens();
    void xReadSize(const VString& inVariable, bool inByWidthOnly, int16_t& outWidth, int16_t& outHeight);
    // The page setup of the print kinds: the header's print record.
    void xPageSetup();
    VString xBuildPageSetupResume() const;
    bool Checked(const char* inVariable) const;
    void Check(const char* inVariable, bool inOn);
    // Check boxes that each stand for one option flag of the sample: shown
    // from the flags, and the flags read back from them.
    void xShowFlags(std::span<const AWizardFlagBox> inBoxes, uint16_t inFlags);
    uint16_t xReadFlags(std::span<const AWizardFlagBox> inBoxes, uint16_t inFlags) const;

    AFormSample* fSample;
    bool fPreviewNeeded = false;
    VRefPtr<VTree> fTabs;
    VWordArray fFamilies;
    std::vector<int16_t> fSubforms;
    VRefPtr<VTree> fButtons, fButtons1, fSelButtons, fSelButtons1;
    int16_t fShownAction = 1;
    int16_t fLabelAction = -1;
    VWordArray fSubformTemplates;
    bool fNewSubformNameEdited = false;
    VString fSubformListForm, fSubformDetailForm;
    uint32_t fPreviews = 0;
    std::vector<uint8_t> fPreviewPNG, fButtonPreviewPNG;
    // Shows the shown action's name and its button in the family.
    void xShowAction(AButtonFamily* inFamily);
};

class AWizardPageScreen : public ADialFormWizard {
public:
    using ADialFormWizard::ADialFormWizard;
    void _aInitWizard(bool inSettings) override;
    const std::vector<int32_t>& GetMenuBars() const { return fMenuBars; }

protected:
    int32_t _aCycle(int32_t inPage, const VString& inVariable, bool inCancelled, bool& ioDone) override;
    void xRetreivePageMisc(const VString& inVariable) override;
    Pages GetPages() const override { return {3, 4, 5, {{0, 1}, {1, 3}, {2, 4}, {3, 5}}}; }
    VWordArray fWords;
    // The database's menu bars: their numbers and names, in bar order.
    std::vector<int32_t> fMenuBars;
    std::vector<VString> fMenuBarNames;
};

class AWizardListScreen : public ADialFormWizard {
public:
    using ADialFormWizard::ADialFormWizard;
    void _aInitWizard(bool inSettings) override;

protected:
    int32_t _aCycle(int32_t inPage, const VString& inVariable, bool inCancelled, bool& ioDone) override;
    void xRetreivePageMisc(const VString& inVariable) override;
    Pages GetPages() const override { return {6, 7, 0, {{0, 1}, {1, 6}, {2, 7}}}; }
    VWordArray fWords;
};

class AWizardPagePrinter : public ADialFormWizard {
public:
    using ADialFormWizard::ADialFormWizard;
    void _aInitWizard(bool inSettings) override;

protected:
    int32_t _aCycle(int32_t inPage, const VString& inVariable, bool inCancelled, bool& ioDone) override;
    void xRetreivePageMisc(const VString& inVariable) override;
    Pages GetPages() const override { return {8, 0, 11, {{0, 1}, {1, 8}, {3, 11}}}; }
    VWordArray fWords;
};

class AWizardListPrinter : public ADialFormWizard {
public:
    using ADialFormWizard::ADialFormWizard;
    void _aInitWizard(bool inSettings) override;

protected:
    int32_t _aCycle(int32_t inPage, const VString& inVariable, bool inCancelled, bool& ioDone) override;
    void xRetreivePageMisc(const VString& inVariable) override;
    Pages GetPages() const override { return {9, 0, 0, {{0, 1}, {1, 9}}}; }
    VWordArray fWords;
};

}   // namespace ovak
