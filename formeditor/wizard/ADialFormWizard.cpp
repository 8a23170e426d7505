// The form wizard's dialog and its four sample kinds.
#include "designlists/VTreeMenu.h"
#include "designlists/VDesignLists.h"
#include "formeditor/wizard/detail/ADialFormWizard.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBFieldLists.h"
#include "database/VFormList.h"
#include "database/dbdefinition.h"
#include "formeditor/wizard/detail/AButtonFamily.h"
#include "formeditor/wizard/ADefaultForms.h"
#include "formeditor/wizard/detail/AFormSample.h"
#include "formeditor/wizard/AWizardSupport.h"
#include "forms/model/VLegacyPrintRecord.h"
#include "forms/objects/framed/VTreeTools.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/runtime/VDial8Z.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPaper.h"
#include "platform/graphics/VPrintSettings.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Looks the text up in a localized string list and falls back to inDefault when the list gives an
// empty string, so a missing translation still shows readable text.
VString wz_String(int inList, int inIndex, const char* inDefault)
{
    VString text;
    gs(text, inList, inIndex);
    return text.IsEmpty() ? VString(inDefault) : text;
}

VString V(const char* inName) { return VString(inName); }

bool Is(const VString& inVariable, const char* inName) { return inVariable.EqualToString(VString(inName), true); }

// The casts bring the result back to 16 bits, because ~ and | work on int. With flags 0x0006 and
// bit 0x0004, switching off gives 0x0002 and switching on leaves 0x0006.
uint16_t SetBit(uint16_t inFlags, uint16_t inBit, bool inOn)
{
    return inOn ? uint16_t(inFlags | inBit) : uint16_t(inFlags & ~inBit);
}

// The check boxes of each kind's options that stand for one flag each.
constexpr AWizardFlagBox kPageScreenBoxes[] = {{"bUseMultiPa", kFG_SeveralPages},
                                               {"b1FieldPerL", kFG_OneFieldPerLine},
                                               {"bWithRecNum", kFG_WithRecordNumber},
                                               {"bWithTitle", kFG_WithTitle},
                                               {"bUseDynaNames", kFG_DynamicNames}};
// Labels and width are not in these tables because their controls do not map one box to one flag.
// The kinds read and show those separately.
constexpr AWizardFlagBox kListScreenBoxes[] = {{"bWithTitle", kFG_WithTitle}, {"bUseDynaNames", kFG_DynamicNames}};
constexpr AWizardFlagBox kPagePrinterBoxes[] = {
    {"bWithRecNum", kFG_WithRecordNumber}, {"bWithTitle", kFG_WithTitle}, {"bUseDynaNames", kFG_DynamicNames},
    {"bWithPageNo", kFG_WithPageNumber},   {"bWithDate", kFG_WithDate},   {"bWithTime", kFG_WithTime},
    {"b1FieldPerL", kFG_OneFieldPerLine}};
constexpr AWizardFlagBox kListPrinterBoxes[] = {{"bWithTitle", kFG_WithTitle},
                                                {"bUseDynaNames", kFG_DynamicNames},
                                                {"bWithPageNo", kFG_WithPageNumber},
                                                {"bWithDate", kFG_WithDate},
                                                {"bWithTime", kFG_WithTime}};

// Both printer kinds clear these bits before reading their boxes back. An item without a box in a
// kind's table, such as the record number on a list printer, therefore ends up off instead of
// keeping an old value.
constexpr uint16_t kPrintItems = 0x3C26;   // record number, title, page number, dynamic names, date, time
constexpr size_t kMaxButtonLabel = 62;

}   // namespace

// The sample is kept as a plain pointer and is not owned. The samples create their wizards with
// themselves as the argument, so a sample has to outlive its wizard.
ADialFormWizard::ADialFormWizard(VDB8ZTableProxy* inTable, VTree* inAvailable, VTree* inChosen, eFieldListKind inKind,
                                 AFieldGroupArray* inGroups, AFormSample* inSample)
    : ADialFieldSelect("LayoutWizard", inTable, inAvailable, inChosen, inKind, inGroups), fSample(inSample),
      fTabs(new VTree(), false), fButtons(new VTree(), false), fButtons1(new VTree(), false),
      fSelButtons(new VTree(), false), fSelButtons1(new VTree(), false)
{}

ADialFormWizard::~ADialFormWizard() = default;

bool ADialFormWizard::aIsFieldGroupAllowed() const { return fSample != nullptr && fSample->aIsFieldGroupAllowed(); }

// Without a dialog record each box reads as unchecked, so callers need no test of their own for
// that.
bool ADialFormWizard::Checked(const char* inVariable) const
{
    return fRecord != nullptr && Dial8ZGetLong(fRecord, V(inVariable)) != 0;
}

void ADialFormWizard::Check(const char* inVariable, bool inOn)
{
    if (fRecord != nullptr)
        Dial8ZSetLong(fRecord, V(inVariable), inOn ? 1 : 0);
}

// Counterpart of xReadFlags: the same table drives both directions, so a box added to a table is
// shown and read back without further code.
void ADialFormWizard::xShowFlags(std::span<const AWizardFlagBox> inBoxes, uint16_t inFlags)
{
    for (const AWizardFlagBox& box : inBoxes)
        Check(box.fVariable, (inFlags & box.fFlag) != 0);
}

// Starts from the given flags and changes just the bits named in the table. Bits that belong to
// other controls pass through unchanged, which lets the kinds chain several readers over one
// value.
uint16_t ADialFormWizard::xReadFlags(std::span<const AWizardFlagBox> inBoxes, uint16_t inFlags) const
{
    for (const AWizardFlagBox& box : inBoxes)
        inFlags = SetBit(inFlags, box.fFlag, Checked(box.fVariable));
    return inFlags;
}

// ---------------------------------------------------------------------------
// Opening

void ADialFormWizard::_aInitBefore()
{
    // The base class runs first. The steps after it need both the record and the sample and are
    // skipped as a whole when either is absent.
    ADialFieldSelect::_aInitBefore();
    if (fRecord == nullptr || fSample == nullptr)
        return;
    if (fTable != nullptr) {
        VString name;
        VDB8ZTableProxy::GetName(fTable, name);
        Dial8ZSetString(fRecord, V("vFileName"), name);
    }
    // A default name is built just for a sample that has none, so a name set earlier survives
    // reopening the dialog.
    if (fSample->GetFormName().IsEmpty()) {
        VString name;
        BuildDefaultFormName(fTable, 19, 14, name);
        name.TrimeSpaces();
        fSample->SetFormName(name);
    }
    if (fSample->aGetType() != 5)
        Check("bEnterLinke", (fSample->GetFlags() & kFG_EnterableRelated) != 0);
    // The order matters here: this pass fills fSubforms, xFillTabs uses that list to decide
    // whether the subform tab is enabled, and the preview comes last, when the sample has its
    // name.
    _aInitWizard(false);
    xFillTabs();
    xBuildPreview();
}

void ADialFormWizard::_aInitAfter()
{
    ADialFieldSelect::_aInitAfter();
    if (fRecord == nullptr || fSample == nullptr)
        return;
    // These four controls refer to the table or its records, so they are hidden when the form has
    // no table.
    for (const char* name : {"Text1", "vFileName", "bEnterLinke", "bWithRecNum"})
        aSetHidden(V(name), false, fTable == nullptr);
    // Second pass: the lists and trees exist by now, so this one sets check boxes and enabled
    // states.
    _aInitWizard(true);
    // The empty name matches none of the buttons, so the call lands in the final branch of
    // xRetreivePageButtons. That just brings the position boxes, the label field and the enabled
    // states in line with the sample.
    if (GetPages().buttons != 0)
        xRetreivePageButtons(VString());
}

void ADialFormWizard::_aDeinit(bool)
{
    if (fRecord != nullptr)
        Dial8ZSetLong(fRecord, V("tLinkedFiel"), 0);
}

void ADialFormWizard::_aInitWizard(bool inSettings)
{
    // Called twice: with false to fill lists and trees, then with true to set the state of the
    // controls. The kinds do their own part first and then call this one for the shared pages. A
    // page number of 0 means that the kind has no such page.
    const Pages pages = GetPages();
    if (pages.buttons != 0)
        xInitButtons(inSettings);
    if (pages.subform != 0)
        xInitSubForm(inSettings);
}

void ADialFormWizard::xFillTabs()
{
    // Emptied first so that a second call does not double the tabs.
    fTabs->MakeEmpty();
    if (fRecord == nullptr)
        return;
    // The tab texts: the localized group's strings by index.
    const VString scratch("fTabTexts");
    Dial8ZSetArrayTextFromStrList(fRecord, scratch, V("LayoutWizardTabs"), true);
    // The index in each pair of GetPages().tabs picks the text and must lie between 0 and 3. The
    // string array counts from 1, hence index + 1 when reading it.
    static const char* const kDefaults[] = {"Fields", "Options", "Buttons", "Subform"};
    int32_t position = 0;
    for (const auto& [index, page] : GetPages().tabs) {
        VString text = Dial8ZGetArrayString(fRecord, scratch, index + 1);
        if (text.IsEmpty())
            text = V(kDefaults[index]);
        // The item carries the dialog page as its identifier. _aCycle passes that identifier to
        // Dial8ZGotoPage when the tab is clicked, so tab order and page numbers are free to
        // differ.
        VTreeItem* item = fTabs->NewChild(text, page, nullptr);
        item->SetTreeItemRef(++position);
        VTreeCustomData::SetCustomDataX(item, position);
        // The subform tab only when the table has subform candidates.
        const bool enabled = index != 3 || !fSubforms.empty();
        // _aCycle reads this value and ignores a click on a tab where it is 0.
        VTreeCustomData::SetCustomDataLong(item, "enabled", enabled ? 1 : 0);
    }
    Dial8ZSetLong(fRecord, V("fTab"), fTabs->GetTreeRef());
    wizard::SelectOnly(fTabs.Get(), fTabs->GetChildAt(0));
}

void ADialFormWizard::xBuildPreview()
{
    // Cleared before the work starts, so that one request leads to one build, even if the method
    // returns early.
    fPreviewNeeded = false;
    if (fSample == nullptr)
        return;
    // Filled by the sample with the number of buttons that found no room.
    int16_t missing = 0;
    fPreviewPNG = fSample->aBuildPreview(missing);
    ++fPreviews;
    if (fRecord == nullptr)
        return;
    // An empty or undecodable image clears the picture instead of leaving the previous preview on
    // screen.
    VPicture picture;
    if (!fPreviewPNG.empty() && picture.FromPtr(fPreviewPNG.data(), VSize(fPreviewPNG.size()), V("image/png")) == VE_OK)
        Dial8ZSetPict(fRecord, V("vPreview"), &picture);
    else
        Dial8ZSetPict(fRecord, V("vPreview"), nullptr);
    // Stays empty when all buttons fit, and is written anyway, so an earlier warning disappears.
    // With three buttons left over the default text becomes "3 buttons do not fit on the form."
    VString message;
    if (missing > 0) {
        message = wz_String(852, 33, "^1 buttons do not fit on the form.");
        FormatLocalizedParameter(message, V("^1"), int32_t(missing));
    }
    Dial8ZSetString(fRecord, V("vMessage"), message);
}

// ---------------------------------------------------------------------------
// Cycles

void ADialFormWizard::xKindCycle(int32_t inPage, const VString& inVariable)
{
    // The kinds call this before ADialFormWizard::_aCycle. It moves the changed control's value
    // into the sample and at most sets fPreviewNeeded; the base cycle then builds the preview
    // once.
    if (fSample == nullptr)
        return;
    const Pages pages = GetPages();
    // This box sits on the field page, which the kinds' own option readers do not cover, so its
    // flag is written here.
    if (inPage == 1 && Is(inVariable, "bEnterLinke")) {
        fSample->SetFlags(SetBit(fSample->GetFlags(), kFG_EnterableRelated, Checked("bEnterLinke")));
        fPreviewNeeded = true;
    } else if (inPage == pages.options) {
        // The options are read back on each pass through the page, but a pass with an empty name
        // or "+++" does not ask for a new preview.
        xRetreivePageMisc(inVariable);
        if (!inVariable.IsEmpty() && !Is(inVariable, "+++"))
            fPreviewNeeded = true;
    } else if (pages.buttons != 0 && inPage == pages.buttons) {
        xRetreivePageButtons(inVariable);
    } else if (pages.subform != 0 && inPage == pages.subform) {
        xRetreivePageSubForm(inVariable);
    }
}

int32_t ADialFormWizard::_aCycle(int32_t inPage, const VString& inVariable, bool, bool& ioDone)
{
    if (Is(inVariable, "fTab")) {
        VTreeItem* tab = wizard::FirstSelected(fTabs.Get());
        // A click on a disabled tab changes neither the page nor the selection made here.
        if (tab != nullptr && VTreeCustomData::GetCustomDataLong(tab, "enabled") != 0 && fRecord != nullptr) {
            Dial8ZGotoPage(fRecord, tab->GetIdentifier());
            wizard::SelectOnly(fTabs.Get(), tab);
        }
    } else if (inPage == 1 && xFieldCycle(inVariable)) {
        fPreviewNeeded = true;
    }
    // A dialog that is about to close skips the rebuild, and the request simply stays set.
    if (!ioDone && fPreviewNeeded)
        xBuildPreview();
    return 1;
}

// Handles single events such as drags and keystrokes, while _aCycle handles changed variables. It
// calls ADial8Z's handler by name, so an override in ADialFieldSelect would not run. The preview
// is built at once here, without going through fPreviewNeeded.
bool ADialFormWizard::_aCycleHandler(Event8ZRecord* inEvent, const VString& inVariable, int32_t inEventCode,
                                     bool inFlag)
{
    (void)ADial8Z::_aCycleHandler(inEvent, inVariable, inEventCode, inFlag);
    const int32_t page = fRecord != nullptr ? Dial8ZGetCurrentPage(fRecord) : 0;
    const Pages pages = GetPages();
    bool acted = false;
    if (page == 1) {
        acted = xFieldEvent(inEvent, inVariable, inEventCode);
        // The groups must follow the changed field list before the preview below is drawn from the
        // sample.
        if (acted)
            xRebuildGroups();
    } else if (pages.buttons != 0 && page == pages.buttons) {
        acted = xCycleHandlerButtons(inEvent, inVariable, inEventCode);
    } else if (pages.subform != 0 && page == pages.subform) {
        // From the first keystroke the name counts as the user's own, and
        // xSetDefaultNewSubformName no longer replaces it when another table is picked. Typing
        // does not affect the preview, so acted stays false.
        if (inEventCode == kDialEvent_BeforeKeystroke && Is(inVariable, "vNewSubForm"))
            fNewSubformNameEdited = true;
    }
    if (acted && fRecord != nullptr) {
        // Building the preview writes dialog variables, so it is enclosed in this mark and restore
        // pair. Keep the two calls together.
        Dial8ZMarkVar(fRecord);
        xBuildPreview();
        Dial8ZRestoreVar(fRecord);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Options shared by the kinds

void ADialFormWizard::xShowLabels(uint16_t inFlags, bool inFrontAllowed)
{
    // Exactly one of the three choices ends up checked, and labels in front win when both flags
    // are set. With both flags set, a kind that allows front labels shows dLabelFront, and a list
    // shows dLabelTop.
    const bool front = inFrontAllowed && (inFlags & kFG_LabelsInFront) != 0;
    const bool top = !front && (inFlags & kFG_LabelsAbove) != 0;
    Check("dLabelFront", front);
    Check("dLabelTop", top);
    Check("dNoLabel", !front && !top);
}

uint16_t ADialFormWizard::xReadLabels(uint16_t inFlags, bool inFrontAllowed)
{
    // Both bits are cleared first, so the result holds at most one of them. When neither box
    // counts, the result means no labels.
    uint16_t flags = uint16_t(inFlags & ~(kFG_LabelsInFront | kFG_LabelsAbove));
    if (inFrontAllowed && Checked("dLabelFront"))
        flags |= kFG_LabelsInFront;
    else if (Checked("dLabelTop"))
        flags |= kFG_LabelsAbove;
    return flags;
}

void ADialFormWizard::xFillScreens()
{
    // fSample is used below without a test, so callers check it beforehand. They also select the
    // matching popup entry afterwards, because this method just creates the list and shows the
    // stored width and height.
    if (fRecord == nullptr)
        return;
    Dial8ZNewArrayString(fRecord, V("tScreenSize"));
    // Index -1 appends. Without a catalogue the popup stays empty, but the size fields are still
    // filled.
    if (AFGSampleManager* catalogue = AFGSampleManager::Get())
        for (const VString& name : catalogue->aGetScreenNames())
            Dial8ZSetArrayString(fRecord, V("tScreenSize"), -1, name);
    Dial8ZSetLong(fRecord, V("vWidth"), wizard::Word(fSample->GetHeader(), FGParamHeader::kWidth));
    Dial8ZSetLong(fRecord, V("vHeight"), wizard::Word(fSample->GetHeader(), FGParamHeader::kHeight));
}

void ADialFormWizard::xReadSize(const VString& inVariable, bool inByWidthOnly, int16_t& outWidth, int16_t& outHeight)
{
    // Keeps the size popup and the two number fields in step. Whichever the user touched is the
    // source: a popup choice fills the fields, and in all other cases the fields are read and the
    // popup is set to the matching entry.
    AFGSampleManager* catalogue = AFGSampleManager::Get();
    if (Is(inVariable, "tScreenSize") && catalogue != nullptr) {
        // The catalogue takes height before width, the reverse of this method's own parameters.
        // Swapping them would compile without a warning, since both are int16_t.
        catalogue->aGetSizeFromScreenIndex(int16_t(Dial8ZGetLong(fRecord, inVariable)), outHeight, outWidth);
        Dial8ZSetLong(fRecord, V("vWidth"), outWidth);
        Dial8ZSetLong(fRecord, V("vHeight"), outHeight);
        return;
    }
    outWidth = int16_t(Dial8ZGetLong(fRecord, V("vWidth")));
    outHeight = int16_t(Dial8ZGetLong(fRecord, V("vHeight")));
    // For lists the search passes 0 as height, so that the entry is looked up by width.
    if (catalogue != nullptr)
        Dial8ZSetLong(fRecord, V("tScreenSize"),
                      catalogue->aGetScreenIndexFromSize(inByWidthOnly ? int16_t(0) : outHeight, outWidth));
}

void ADialFormWizard::xPageSetup()
{
    // Turns the print record stored in the header into print settings, lets the user edit them,
    // and writes the result back to the same place.
    std::vector<uint8_t>& header = fSample->GetHeader();
    // The memory operations below rely on the whole record lying inside the header, so a shorter
    // header ends the method here.
    if (header.size() < FGParamHeader::kPrintRecord + FGParamHeader::kPrintRecordSize)
        return;
    VRefPtr<VPrintSettings> settings(new VPrintSettings(), false);
    // Without an updater the dialog opens with the settings as newly constructed instead of those
    // in the header.
    if (VLegacyPrintSettingsUpdater updater = GetLegacyPrintSettingsUpdater())
        (void)updater(settings.Get(), header.data() + FGParamHeader::kPrintRecord, FGParamHeader::kPrintRecordSize);
    // When the dialog is cancelled, header, sample and summary text stay as they were.
    if (V8ZPrintManager_OVAK::Get().PrintSettingsDialog(settings.Get())) {
        std::vector<uint8_t> record;
        TPrintFromVPrintSettings(settings.Get(), record);
        if (!record.empty()) {
            // The area is zeroed first so that a shorter new record leaves no bytes of the old one
            // behind it. A longer one is cut to kPrintRecordSize and cannot run into the fields
            // that follow.
            std::memset(header.data() + FGParamHeader::kPrintRecord, 0, FGParamHeader::kPrintRecordSize);
            std::memcpy(header.data() + FGParamHeader::kPrintRecord, record.data(),
                        std::min(record.size(), FGParamHeader::kPrintRecordSize));
        }
        // Has to come after the new record is in the header, otherwise the sample would set itself
        // up again from the old one.
        fSample->_aInitSettings();
        Dial8ZSetString(fRecord, V("vPrintOptio"), [&] {
            VString summary;
            // Prefers the localized paper name and falls back to the plain one. Without a paper
            // the summary holds just the orientation.
            if (VPaper* paper = settings->GetPaper())
                summary = paper->GetLocalizedName().IsEmpty() ? paper->GetName() : paper->GetLocalizedName();
            summary.AppendString(V(" "));
            // The orientation comes from comparing the sides of the adjusted rectangle; a square
            // sheet counts as portrait.
            const VRect adjusted = settings->GetAdjustedPaperRect();
            summary.AppendString(adjusted.width > adjusted.height ? wz_String(852, 31, "landscape")
                                                                  : wz_String(852, 30, "portrait"));
            return summary;
        }());
    }
}

// ---------------------------------------------------------------------------
// Buttons page

void ADialFormWizard::xInitButtons(bool inSettings)
{
    if (fRecord == nullptr || fSample == nullptr)
        return;
    AButtonFamily* family = nullptr;
    FGButtonsDesc* desc = nullptr;
    const bool hasButtons = fSample->aGetButtons(&family, &desc) && desc != nullptr;
    // First pass: fills the two button trees and the family popup. Everything after the return at
    // the end of this block belongs to the second pass.
    if (!inSettings) {
        // The actions on offer depend on the kind of form and on whether there is a table at all.
        AButtonAction::aFillActionTree(fButtons.Get(), fSample->aGetType(), fTable == nullptr);
        // The second trees are built from the first ones before NumberItems runs on those, for the
        // available buttons here and for the chosen ones below.
        fButtons1 = VRefPtr<VTree>(new VTree(*fButtons, nullptr), false);
        fSelButtons->MakeEmpty();
        if (hasButtons)
            AButtonAction::aFillSelActionTree(fSelButtons.Get(), *desc);
        fSelButtons1 = VRefPtr<VTree>(new VTree(*fSelButtons, nullptr), false);
        wizard::NumberItems(fButtons.Get());
        wizard::NumberItems(fSelButtons.Get());
        Dial8ZSetLong(fRecord, V("tButtons"), fButtons->GetTreeRef());
        Dial8ZSetLong(fRecord, V("tSelButtons"), fSelButtons->GetTreeRef());
        fFamilies.clear();
        Dial8ZNewArrayString(fRecord, V("tButFamilies"));
        // A popup position counted from 1, where 0 means no entry. fFamilies holds the family
        // numbers in popup order, so position n belongs to fFamilies[n - 1].
        int32_t current = 0;
        for (int16_t number : AButtonFamily::GetFamilyNumbers()) {
            fFamilies.push_back(number);
            const std::string key = "ButtonFamily_" + std::to_string(number);
            Dial8ZSetArrayString(fRecord, V("tButFamilies"), -1, gs(key.c_str(), key.c_str()));
            // Family 868 is the preselected entry when the sample names no family of its own. If
            // it comes second in the list, current becomes 2.
            if (number == 868)
                current = int32_t(fFamilies.size());
        }
        // The sample's own family overrides the preselection, and its picture is shown straight
        // away.
        if (family != nullptr) {
            for (size_t i = 0; i < fFamilies.size(); ++i)
                if (fFamilies[i] == family->GetNumber())
                    current = int32_t(i + 1);
            xShowAction(family);
        }
        Dial8ZSetLong(fRecord, V("tButFamilies"), current);
        return;
    }
    xSelectButtonsPosition();
    // Both controls start disabled. xRetreivePageButtons switches them on later, the first when a
    // higher action than 1 is shown and the second when a chosen button is selected.
    Dial8ZSetEnable(fRecord, V("bPreviousBut"), false);
    aSetEnterable(V("vButLabel"), false);
    // A decoration of style 2 has no room for the bars in the middle.
    if (fSample->GetDecoratorType() == 2) {
        for (int position : {4, 5, 6, 10, 11, 12}) {
            const std::string suffix = std::to_string(position);
            Dial8ZSetEnable(fRecord, V(("mPos" + suffix).c_str()), false);
            aSetHidden(V(("rPos" + suffix).c_str()), false, true);
        }
    }
}

void ADialFormWizard::xShowAction(AButtonFamily* inFamily)
{
    if (inFamily == nullptr || fRecord == nullptr)
        return;
    // The family checks the action code before it is used for both the name and the picture.
    inFamily->aValidateActionCode(fShownAction);
    Dial8ZSetString(fRecord, V("vActionName"), AButtonAction::aGetActionName(fShownAction));
    fButtonPreviewPNG = inFamily->aBuildPreview(wizard::HostDatabase(), fShownAction);
    VPicture picture;
    if (!fButtonPreviewPNG.empty() &&
        picture.FromPtr(fButtonPreviewPNG.data(), VSize(fButtonPreviewPNG.size()), V("image/png")) == VE_OK)
        Dial8ZSetPict(fRecord, V("vButPrevi"), &picture);
    else
        Dial8ZSetPict(fRecord, V("vButPrevi"), nullptr);
}

void ADialFormWizard::xSelectButtonsPosition()
{
    AButtonFamily* family = nullptr;
    FGButtonsDesc* desc = nullptr;
    if (fRecord == nullptr || fSample == nullptr || !fSample->aGetButtons(&family, &desc) || desc == nullptr)
        return;
    // Checks the box of the stored position and unchecks the other eleven. A position outside 1 to
    // 12 leaves all of them off.
    for (int position = 1; position <= 12; ++position)
        Check(("mPos" + std::to_string(position)).c_str(), position == desc->position);
}

void ADialFormWizard::xInsertButtonInTree(VTree* ioTree, int16_t inAction, int32_t inPosition)
{
    // The chosen tree and desc->buttons are kept in the same order, so that child n of the tree
    // describes button n of the list. The label code depends on this, so each change here is made
    // to both.
    AButtonFamily* family = nullptr;
    FGButtonsDesc* desc = nullptr;
    if (ioTree == nullptr || fSample == nullptr || !fSample->aGetButtons(&family, &desc) || desc == nullptr)
        return;
    // An action can be chosen once. Adding it again, by a button or by a drop, selects the
    // existing entry and changes neither tree nor list.
    for (size_t i = 0; i < ioTree->GetChildCount(); ++i)
        if (ioTree->GetChildAt(i)->GetIdentifier() == inAction) {
            wizard::SelectOnly(ioTree, ioTree->GetChildAt(i));   // already chosen: only selected
            return;
        }
    const size_t count = ioTree->GetChildCount();
    // Turns a position counted from 1 into an index and treats anything out of range as the end.
    // With three buttons, position 2 gives index 1, while -1 and 9 both give index 3.
    const size_t index = inPosition >= 1 && size_t(inPosition) <= count ? size_t(inPosition - 1) : count;
    VTreeItem item;
    item.fText = AButtonAction::aGetActionName(inAction);
    item.fIdentifier = inAction;
    ioTree->GetItems().insert(ioTree->GetItems().begin() + std::ptrdiff_t(index), std::move(item));
    // The item went straight into the item vector, so the tree has to be told about the change.
    // The renumbering comes before the notification and covers the items that moved down.
    VTree::Touch();
    wizard::NumberItems(ioTree);
    ioTree->SourceModified(ioTree->GetChildAt(index), kTreeMod_ItemAdded);
    wizard::SelectOnly(ioTree, ioTree->GetChildAt(index));
    FGButton button;
    button.action = inAction;
    // Limits the index in case the list is shorter than the tree, since inserting beyond the end
    // is undefined.
    const size_t at = std::min(index, desc->buttons.size());
    desc->buttons.insert(desc->buttons.begin() + std::ptrdiff_t(at), button);
}

void ADialFormWizard::xMoveButtonInTree(VTree* ioTree, int32_t inFrom, int32_t inTo)
{
    // inFrom and inTo count from 1. An inTo of -2 removes the button, and any other value outside
    // the tree moves it to the end. As in xInsertButtonInTree, tree and list change together.
    AButtonFamily* family = nullptr;
    FGButtonsDesc* desc = nullptr;
    if (ioTree == nullptr || fSample == nullptr || !fSample->aGetButtons(&family, &desc) || desc == nullptr)
        return;
    if (inFrom < 1 || size_t(inFrom) > ioTree->GetChildCount())
        return;
    const size_t from = size_t(inFrom - 1);
    // Dropped out of the list (or deleted): the button goes.
    if (inTo == -2) {
        (void)wizard::RemoveItem(ioTree, ioTree->GetChildAt(from));
        wizard::DeselectAll(ioTree);
        // The list is tested separately, because the range check above looked at the tree's count.
        if (from < desc->buttons.size())
            desc->buttons.erase(desc->buttons.begin() + std::ptrdiff_t(from));
        return;
    }
    const int32_t target = inTo >= 1 && size_t(inTo) <= ioTree->GetChildCount() ? inTo : -1;
    (void)wizard::MoveItem(ioTree, ioTree->GetChildAt(from), target);
    // The button is taken out first and then inserted into the shortened list. Moving the first of
    // A B C D to position 3 leaves B C D, and inserting at index 2 gives B C A D, so the button
    // ends up at position 3.
    if (from < desc->buttons.size()) {
        FGButton button = desc->buttons[from];
        desc->buttons.erase(desc->buttons.begin() + std::ptrdiff_t(from));
        const size_t to = target >= 1 ? std::min(size_t(target - 1), desc->buttons.size()) : desc->buttons.size();
        desc->buttons.insert(desc->buttons.begin() + std::ptrdiff_t(to), button);
    }
}

void ADialFormWizard::xRetreivePageButtons(const VString& inVariable)
{
    // Carries out the command named by inVariable and then, whatever it was, refreshes the label
    // field and the enabled states at the end. An empty name therefore works as a plain refresh.
    AButtonFamily* family = nullptr;
    FGButtonsDesc* desc = nullptr;
    if (fRecord == nullptr || fSample == nullptr || !fSample->aGetButtons(&family, &desc) || desc == nullptr)
        return;
    auto showAction = [&] { xShowAction(family); };
    if (Is(inVariable, "tButFamilies")) {
        const int32_t index = Dial8ZGetLong(fRecord, inVariable);
        if (index >= 1 && size_t(index) <= fFamilies.size()) {
            // Changing the family can make the pointers fetched above out of date, so they are
            // fetched again before the captions are visited and the picture is drawn.
            fSample->aSetButtonsFamily(fFamilies[size_t(index - 1)]);
            (void)fSample->aGetButtons(&family, &desc);
            // Labels that were emptied take the family's again.
            for (FGButton& button : desc->buttons)
                if (button.overridden && button.caption.IsEmpty())
                    button.overridden = false;
        }
        showAction();
        fPreviewNeeded = true;
    } else if (Is(inVariable, "bNextBut") || Is(inVariable, "bPreviousBut")) {
        const bool forward = Is(inVariable, "bNextBut");
        std::vector<int16_t> actions;
        if (family != nullptr)
            for (const auto& button : family->GetRecord().buttons)
                actions.push_back(button.action);
        // Sorting is needed for the binary searches below. With actions 1, 2 and 5 and action 2
        // shown, next finds 5 and previous finds 1. At either end the shown action stays. An
        // action that is not in the family, say 3, still leads to its neighbours 5 and 2.
        std::sort(actions.begin(), actions.end());
        if (forward) {
            auto next = std::upper_bound(actions.begin(), actions.end(), fShownAction);
            if (next != actions.end())
                fShownAction = *next;
        } else {
            auto previous = std::lower_bound(actions.begin(), actions.end(), fShownAction);
            if (previous != actions.begin())
                fShownAction = *(previous - 1);
        }
        showAction();
        Dial8ZSetEnable(fRecord, V("bPreviousBut"), fShownAction > 1);
        Dial8ZSetEnable(fRecord, V("bNextBut"),
                        std::upper_bound(actions.begin(), actions.end(), fShownAction) != actions.end());
    } else if (Is(inVariable, "bAllBut")) {
        // Goes through the same insertion as a single button, so buttons already chosen keep their
        // place and label, and the missing ones are appended in the order of the available tree.
        for (size_t i = 0; i < fButtons->GetChildCount(); ++i)
            xInsertButtonInTree(fSelButtons.Get(), int16_t(fButtons->GetChildAt(i)->GetIdentifier()), -1);
        fPreviewNeeded = true;
    } else if (Is(inVariable, "bAddBut")) {
        if (const VTreeItem* item = wizard::FirstSelected(fButtons.Get()))
            xInsertButtonInTree(fSelButtons.Get(), int16_t(item->GetIdentifier()), -1);
        fPreviewNeeded = true;
    } else if (Is(inVariable, "bDelBut")) {
        wizard::DeselectAll(fSelButtons.Get());
        // Tree and list are emptied together; clearing one alone would leave labels assigned to
        // the wrong buttons.
        fSelButtons->MakeEmpty();
        desc->buttons.clear();
        fPreviewNeeded = true;
    } else if (Is(inVariable, "bRemoveBut")) {
        if (const VTreeItem* item = wizard::FirstSelected(fSelButtons.Get()))
            xMoveButtonInTree(fSelButtons.Get(), VTreeTools::ND_GetItemDirectChildPosition(fSelButtons.Get(), item),
                              -2);
        fPreviewNeeded = true;
    } else {
        // Takes the first position box that is checked. If none is, the stored position is shown
        // again, so the boxes cannot stay empty while the sample holds a valid position.
        int16_t position = 0;
        for (int n = 1; n <= 12 && position == 0; ++n)
            if (Checked(("mPos" + std::to_string(n)).c_str()))
                position = int16_t(n);
        if (position != 0)
            desc->position = position;
        else
            xSelectButtonsPosition();
        // This branch also runs for unrelated controls and for the empty name, and only a position
        // box is a reason to redraw.
        if (inVariable.BeginsWith(V("mPos")))
            fPreviewNeeded = true;
    }
    // The label of the chosen button that is selected.
    const VTreeItem* chosen = wizard::FirstSelected(fSelButtons.Get());
    // 0 stands for no selection, which the range test below rejects along with a position beyond
    // the list.
    const int32_t index = chosen != nullptr ? VTreeTools::ND_GetItemDirectChildPosition(fSelButtons.Get(), chosen) : 0;
    if (index >= 1 && size_t(index) <= desc->buttons.size()) {
        const FGButton& button = desc->buttons[size_t(index - 1)];
        aSetEnterable(V("vButLabel"), true);
        // The button's own caption is shown if it was overridden or if there is no family to ask.
        // Otherwise the family's label for the action appears, so it changes along with the
        // family.
        Dial8ZSetString(fRecord, V("vButLabel"),
                        button.overridden || family == nullptr ? button.caption
                                                               : family->aGetButtonLabel(button.action));
    } else {
        aSetEnterable(V("vButLabel"), false);
    }
    // These states depend on selections and counts that the commands above may have changed, so
    // they are worked out last.
    Dial8ZSetEnable(fRecord, V("bAddBut"), wizard::FirstSelected(fButtons.Get()) != nullptr);
    Dial8ZSetEnable(fRecord, V("bAllBut"), fButtons->GetChildCount() > 0);
    Dial8ZSetEnable(fRecord, V("bRemoveBut"), chosen != nullptr);
    Dial8ZSetEnable(fRecord, V("bDelBut"), fSelButtons->GetChildCount() > 0);
    // Runs once the button description is up to date. xCycleHandlerButtons makes the same call
    // after each of its own changes.
    fSample->_aBeforeSave();
}

bool ADialFormWizard::xCycleHandlerButtons(Event8ZRecord* inEvent, const VString& inVariable, int32_t inEventCode)
{
    // Handles drags between the two button lists and typing in the label field. The return value
    // tells _aCycleHandler whether to redraw the preview.
    AButtonFamily* family = nullptr;
    FGButtonsDesc* desc = nullptr;
    if (fRecord == nullptr || fSample == nullptr || !fSample->aGetButtons(&family, &desc) || desc == nullptr)
        return false;
    int32_t position = 0;
    bool fromSecond = false;
    // A drag from the available list inserts at the drop position. One that starts in the chosen
    // list moves the button, or removes it when the position is -2.
    if (xDblListSelection(inEvent, inVariable, inEventCode, V("tButtons"), V("tSelButtons"), position, fromSecond)) {
        if (!fromSecond) {
            const VTreeItem* item = wizard::FirstSelected(fButtons.Get());
            if (item == nullptr)
                return false;
            xInsertButtonInTree(fSelButtons.Get(), int16_t(item->GetIdentifier()), position);
        } else {
            const VTreeItem* item = wizard::FirstSelected(fSelButtons.Get());
            if (item == nullptr)
                return false;
            xMoveButtonInTree(fSelButtons.Get(), VTreeTools::ND_GetItemDirectChildPosition(fSelButtons.Get(), item),
                              position);
        }
        fSample->_aBeforeSave();
        return true;
    }
    if (inEventCode == kDialEvent_DataChange && Is(inVariable, "vButLabel")) {
        const VTreeItem* chosen = wizard::FirstSelected(fSelButtons.Get());
        const int32_t index =
            chosen != nullptr ? VTreeTools::ND_GetItemDirectChildPosition(fSelButtons.Get(), chosen) : 0;
        // Without a selected button the typed text has nowhere to go, and the preview is left
        // alone.
        if (index < 1 || size_t(index) > desc->buttons.size())
            return false;
        VString label = Dial8ZGetString(fRecord, inVariable);
        // Longer labels are cut, so 70 characters become the first 62. The field itself is not
        // rewritten here.
        if (label.GetLength() > VIndex(kMaxButtonLabel))
            label.Truncate(VIndex(kMaxButtonLabel));
        FGButton& button = desc->buttons[size_t(index - 1)];
        button.caption = label;
        // Set even for an empty caption, so the button stays without text until another family is
        // picked. At that point xRetreivePageButtons drops the override and the family's label
        // returns.
        button.overridden = true;
        fSample->_aBeforeSave();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Subform page

VDB8ZTableProxy* ADialFormWizard::xGetSubformCrit() const
{
    // Maps the popup's choice to a table through fSubforms. No choice, a position out of range and
    // the separator, whose entry is 0, all give null.
    if (fSubforms.empty() || fRecord == nullptr)
        return nullptr;
    const int32_t index = Dial8ZGetLong(fRecord, V("tLinkFile"));
    if (index < 1 || size_t(index) > fSubforms.size())
        return nullptr;
    return AFormSample::aGetSubformCrit(fTable, fSubforms[size_t(index - 1)]);
}

void ADialFormWizard::xSetDefaultNewSubformName(VDB8ZTableProxy* inTable)
{
    // Once the user has typed a name it is kept, even when another subform table is picked.
    if (fRecord == nullptr || fNewSubformNameEdited)
        return;
    VString name;
    BuildDefaultFormName(inTable, 852, 48, name);
    Dial8ZSetString(fRecord, V("vNewSubForm"), name);
}

VString ADialFormWizard::xSelectDefaultSubform(VDB8ZTableProxy* inTable)
{
    // Fills the detail and list form popups for the table and returns the name of the list form
    // shown, or an empty string if there is none.
    if (fRecord == nullptr || inTable == nullptr)
        return VString();
    // The subform's table gets its default forms without a question.
    (void)CheckDefaultForm(inTable, nullptr, nullptr, nullptr, nullptr);
    V8ZDatabase* database = wizard::HostDatabase();
    // Without a database, or with a list of another type, the cast gives null and the default form
    // numbers stay 0.
    auto* list = database != nullptr ? dynamic_cast<VFormList_resource*>(database->GetTableFormList(inTable)) : nullptr;
    const int32_t input = list != nullptr ? list->GetDefaultInputFormID() : 0;
    const int32_t output = list != nullptr ? list->GetDefaultOutputFormID() : 0;
    (void)wFillForms(this, V("vDetailForm"), inTable, 1, input);
    // The input form is offered for the detail and the output form for the list. Just the second
    // count decides whether a subform is possible, because a subform needs a list form and can do
    // without a detail form.
    const int32_t outputs = wFillForms(this, V("vListForm"), inTable, 2, output);
    if (outputs == 0) {
        Check("bAddSubform", false);
        Dial8ZSetEnable(fRecord, V("bAddSubform"), false);
        return VString();
    }
    Dial8ZSetEnable(fRecord, V("bAddSubform"), true);
    return Dial8ZGetString(fRecord, V("vListForm"));
}

void ADialFormWizard::xInitSubForm(bool inSettings)
{
    if (fRecord == nullptr || fSample == nullptr)
        return;
    // Second pass: the subform starts switched off, with an existing form preselected. Without
    // candidates the controls are left as they are, since their tab is disabled.
    if (inSettings) {
        if (fSubforms.empty())
            return;
        Check("bAddSubform", false);
        Check("gUseForm", true);
        Dial8ZSetEnable(fRecord, V("gUseForm"), false);
        Dial8ZSetEnable(fRecord, V("gCreateForm"), false);
        for (const char* name : {"bAddLinkBut", "bEnterInList", "bMultipleSelection", "sVariable"})
            Check(name, true);
        Dial8ZSetEnable(fRecord, V("bCreateSubForm"), true);
        return;
    }
    // fSubforms runs parallel to the popup: a positive entry is a subtable field, a negative one a
    // table number, and 0 the separator. With subtable field 4, related table 7 and other tables 2
    // and 3, it holds 4, -7, 0, -2, -3, and popup position 2 means table 7. Each append to the
    // popup needs its matching push_back.
    fSubforms.clear();
    const VString list("tLinkFile");
    Dial8ZNewArrayString(fRecord, list);
    V8ZDatabase* database = wizard::HostDatabase();
    std::set<int16_t> listed;
    if (fTable != nullptr) {
        for (int16_t field = 1; field <= fTable->GetFieldCount(); ++field)
            if (fTable->FieldExists(field) && fTable->IsFieldSubTable(field)) {
                VString name;
                VDB8ZTableProxy::GetFieldName(fTable, field, name);
                Dial8ZSetArrayString(fRecord, list, -1, name);
                fSubforms.push_back(field);
            }
        // The tables related to the table's root table.
        VDB8ZTableProxy* root = fTable;
        // The table may itself be a subtable, while relations are looked up for the table at the
        // top of the chain.
        while (root->GetMaster() != nullptr)
            root = root->GetMaster();
        VRelatedTablesList graph(0, false);
        graph.Build();
        std::set<VDB8ZTableProxy*> related;
        graph.GetRelatedTables(root, related);
        // The set is ordered by pointer, which can differ between runs. Sorting by table number
        // gives the popup a stable order.
        std::vector<VDB8ZTableProxy*> ordered(related.begin(), related.end());
        std::sort(ordered.begin(), ordered.end(),
                  [](VDB8ZTableProxy* a, VDB8ZTableProxy* b) { return a->GetTableNumber() < b->GetTableNumber(); });
        for (VDB8ZTableProxy* table : ordered) {
            if (table == root || table->IsSubTableProxy() || table->IsTrashed())
                continue;
            VString name;
            GetDecoratedTableName(table, name);
            Dial8ZSetArrayString(fRecord, list, -1, name);
            fSubforms.push_back(int16_t(-table->GetTableNumber()));
            // Remembered so that the loop over all tables further down does not offer the same
            // table twice. The root table is added for the same reason, though it is not offered
            // here.
            listed.insert(table->GetTableNumber());
        }
        listed.insert(root->GetTableNumber());
    }
    // The separator sets off the subtables and related tables from the rest, so it is left out
    // when there are none.
    if (!fSubforms.empty()) {
        Dial8ZSetArrayString(fRecord, list, -1, V("-"));
        fSubforms.push_back(0);
    }
    for (int16_t table = 1; database != nullptr && table <= database->GetLastTableNo(); ++table) {
        VDB8ZTableProxy* proxy = database->GetCritHandle(table);
        // Skips numbers without a table, the form's own table, tables in the trash and those
        // already listed above.
        if (proxy == nullptr || proxy == fTable || proxy->IsTrashed() || listed.count(table) != 0)
            continue;
        VString name;
        GetDecoratedTableName(proxy, name);
        Dial8ZSetArrayString(fRecord, list, -1, name);
        fSubforms.push_back(int16_t(-table));
    }
    // Selects the first entry before xGetSubformCrit is called, because that method reads the
    // choice back from the popup.
    Dial8ZSetLong(fRecord, list, fSubforms.empty() ? 0 : 1);
    // The list stays empty in this case, and xFillTabs then disables the subform tab.
    if (fSubforms.empty())
        return;
    VDB8ZTableProxy* subTable = xGetSubformCrit();
    xSetDefaultNewSubformName(subTable);
    fSubformListForm = xSelectDefaultSubform(subTable);
    fSubformDetailForm = Dial8ZGetString(fRecord, V("vDetailForm"));
    (void)loadSamplesPopup(this, V("tSubFormTemplate"), 2, 862, fSubformTemplates);
    // Preselects template -856 if it was loaded. The popup counts from 1, so index 0 becomes
    // position 1.
    for (size_t i = 0; i < fSubformTemplates.size(); ++i)
        if (fSubformTemplates[i] == -856)
            Dial8ZSetLong(fRecord, V("tSubFormTemplate"), int32_t(i + 1));
    Dial8ZNewArrayString(fRecord, V("tLinkedFiel"));
    // Field numbers can have gaps where fields no longer exist, so popup positions need not equal
    // field numbers.
    for (int16_t field = 1; subTable != nullptr && field <= subTable->GetFieldCount(); ++field)
        if (subTable->FieldExists(field)) {
            VString name;
            VDB8ZTableProxy::GetFieldName(subTable, field, name);
            Dial8ZSetArrayString(fRecord, V("tLinkedFiel"), -1, name);
        }
}

void ADialFormWizard::xRetreivePageSubForm(const VString& inVariable)
{
    // Subforms exist only for page samples. For any other kind the cast gives null and nothing
    // happens.
    auto* page = dynamic_cast<AFormSamplePage*>(fSample);
    if (fRecord == nullptr || page == nullptr)
        return;
    const int32_t index = Dial8ZGetLong(fRecord, V("tLinkFile"));
    int16_t designation = index >= 1 && size_t(index) <= fSubforms.size() ? fSubforms[size_t(index - 1)] : 0;
    // The separator keeps the sample's current subform.
    if (designation == 0)
        designation = page->GetSubformTable();
    if (Is(inVariable, "tLinkFile")) {
        // Picking a table implies that a subform is wanted. This must come before
        // xSelectDefaultSubform, which takes the check away again when the table has no list form.
        Check("bAddSubform", true);
        VDB8ZTableProxy* table = xGetSubformCrit();
        // The call refills both form popups, so the detail form is read after it; earlier it would
        // still be the previous table's.
        fSubformListForm = xSelectDefaultSubform(table);
        fSubformDetailForm = Dial8ZGetString(fRecord, V("vDetailForm"));
        Dial8ZNewArrayString(fRecord, V("tLinkedFiel"));
        for (int16_t field = 1; table != nullptr && field <= table->GetFieldCount(); ++field)
            if (table->FieldExists(field)) {
                VString name;
                VDB8ZTableProxy::GetFieldName(table, field, name);
                Dial8ZSetArrayString(fRecord, V("tLinkedFiel"), -1, name);
            }
        xSetDefaultNewSubformName(table);
        fPreviewNeeded = true;
    } else if (Is(inVariable, "bAddLinkBut")) {
        fPreviewNeeded = true;
    } else if (Is(inVariable, "vListForm") || Is(inVariable, "bAddSubform")) {
        // Choosing a list form switches the subform on as well, whereas a click on the box itself
        // is respected as it is.
        if (Is(inVariable, "vListForm"))
            Check("bAddSubform", true);
        fSubformListForm = Dial8ZGetString(fRecord, V("vListForm"));
        fPreviewNeeded = true;
    } else if (Is(inVariable, "vDetailForm")) {
        // Stored for the sample but not a reason to redraw, unlike the list form.
        fSubformDetailForm = Dial8ZGetString(fRecord, V("vDetailForm"));
    } else if (Is(inVariable, "vNewSubForm")) {
        fNewSubformNameEdited = true;
    }
    // Designation 0 tells the sample that there is no subform. The form names are still passed on
    // and come back into use when the box is checked again.
    if (!Checked("bAddSubform"))
        designation = 0;
    uint16_t options = 0;
    static const struct {
        const char* name;
        uint16_t bit;
    } kOptions[] = {{"bAddLinkBut", 0x08}, {"bEnterInList", 0x02}, {"bMultipleSelection", 0x01},
                    {"sVariable", 0x10},   {"sFixedT", 0x40},      {"sFixedM", 0x20}};
    // Builds the option word from the boxes. The four that xInitSubForm checks at the start give
    // 0x08 + 0x02 + 0x01 + 0x10 = 0x1B.
    for (const auto& option : kOptions)
        if (Checked(option.name))
            options |= option.bit;
    // Passes the whole state on each time, whichever control changed, so the sample never holds a
    // mixture of old and new choices from this page.
    page->aSetSubform(designation, fSubformListForm, fSubformDetailForm, options);
}

// ---------------------------------------------------------------------------
// Page screen

void AWizardPageScreen::_aInitWizard(bool inSettings)
{
    // The first pass fills the menu bar and screen size popups, and the second sets the boxes. The
    // base call at the end stands outside this test because it makes its own checks.
    if (fRecord != nullptr && fSample != nullptr) {
        const uint16_t flags = fSample->GetFlags();
        if (!inSettings) {
            Dial8ZNewArrayString(fRecord, V("vMenuPopup"));
            Dial8ZSetArrayString(fRecord, V("vMenuPopup"), -1, wz_String(79, 3, "No menu bar"));
            Dial8ZSetArrayString(fRecord, V("vMenuPopup"), -1, V("-"));
            // Then the database's menu bars, by name.
            fMenuBars.clear();
            fMenuBarNames.clear();
            // The database is reached through the table, so a form without a table is offered no
            // menu bars.
            V8ZDatabase* database = GetTable() != nullptr ? GetTable()->GetDatabase() : nullptr;
            VRefPtr<VMenuList> menus = AdoptRef(database != nullptr ? VMenuList::RetainMenuList(database) : nullptr);
            if (VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager(); menus && manager != nullptr)
                for (const VString& reference : menus->GetMenuBarReferences()) {
                    VRefPtr<VTreeMenu> bar = AdoptRef(manager->GetVTreeMenu(reference));
                    // Skips references that cannot be resolved and bars without a positive number,
                    // because the header uses 0 for no menu bar.
                    if (bar && bar->Get8ZID() > 0) {
                        fMenuBars.push_back(bar->Get8ZID());
                        fMenuBarNames.push_back(bar->GetMenuDistantName());
                    }
                }
            const int16_t bar = fSample->aGetAssocMenuBar();
            // Position 1 is "No menu bar" and position 2 the separator, so the bar at index 0 sits
            // at position 3. An associated bar that is not in the list falls back to position 1.
            int32_t current = 1;
            for (size_t i = 0; i < fMenuBars.size(); ++i) {
                Dial8ZSetArrayString(fRecord, V("vMenuPopup"), -1, fMenuBarNames[i]);
                if (fMenuBars[i] == bar)
                    current = int32_t(i + 3);
            }
            Dial8ZSetLong(fRecord, V("vMenuPopup"), current);
            xFillScreens();
            // Must follow xFillScreens, which creates the array that this selects from. A page is
            // matched by height and width together.
            Dial8ZSetLong(fRecord, V("tScreenSize"),
                          AFGSampleManager::Get() != nullptr
                              ? AFGSampleManager::Get()->aGetScreenIndexFromSize(
                                    wizard::Word(fSample->GetHeader(), FGParamHeader::kHeight),
                                    wizard::Word(fSample->GetHeader(), FGParamHeader::kWidth))
                              : 0);
        } else {
            xShowFlags(kPageScreenBoxes, flags);
            // The box is the opposite of the flag: a set flag means that the size is not adjusted.
            Check("bAdjustSize", (flags & kFG_FixedOrMaxWidth) == 0);
            Check("bWithMenu", fSample->aGetAssocMenuBar() != 0);
            xShowLabels(flags, true);
        }
    }
    ADialFormWizard::_aInitWizard(inSettings);
}

void AWizardPageScreen::xRetreivePageMisc(const VString& inVariable)
{
    // Starts from the current flags, so those set on other pages, such as the one for enterable
    // related fields, are kept.
    uint16_t flags = fSample->GetFlags();
    flags = xReadFlags(kPageScreenBoxes, flags);
    flags = uint16_t(flags & ~kFG_Unused);
    flags = xReadLabels(flags, true);
    flags = SetBit(flags, kFG_FixedOrMaxWidth, !Checked("bAdjustSize"));
    // Items 1 and 2 are "no menu bar" and the separator.
    const int32_t item = Dial8ZGetLong(fRecord, V("vMenuPopup"));
    // The reverse of the i + 3 used when filling: position 3 gives fMenuBars[0], and positions 1,
    // 2 or beyond the list give 0.
    int32_t bar = item >= 3 && size_t(item - 2) <= fMenuBars.size() ? fMenuBars[size_t(item - 3)] : 0;
    // A choice in the popup sets the box to match. In all other cases an unchecked box overrides
    // the popup, which keeps its choice, so checking the box again brings the same bar back.
    if (Is(inVariable, "vMenuPopup"))
        Check("bWithMenu", bar != 0);
    else if (!Checked("bWithMenu"))
        bar = 0;
    int16_t width = 0, height = 0;
    xReadSize(inVariable, false, width, height);
    // A reference to the sample's own header, so the words below change the sample directly.
    std::vector<uint8_t>& header = fSample->GetHeader();
    (void)wizard::SetWord(header, FGParamHeader::kWidth, width);
    (void)wizard::SetWord(header, FGParamHeader::kHeight, height);
    (void)wizard::SetWord(header, FGParamHeader::kReserved, 0);
    (void)wizard::SetWord(header, FGParamHeader::kMenuBar, int16_t(bar));
    fSample->SetFlags(flags);
}

int32_t AWizardPageScreen::_aCycle(int32_t inPage, const VString& inVariable, bool inCancelled, bool& ioDone)
{
    // Must come before the base cycle, which looks at fPreviewNeeded; the other way round, the
    // preview would lag one change behind.
    xKindCycle(inPage, inVariable);
    return ADialFormWizard::_aCycle(inPage, inVariable, inCancelled, ioDone);
}

// ---------------------------------------------------------------------------
// List screen

void AWizardListScreen::_aInitWizard(bool inSettings)
{
    if (fRecord != nullptr && fSample != nullptr) {
        const uint16_t flags = fSample->GetFlags();
        if (!inSettings) {
            xFillScreens();
            // Passes 0 as height, like the width-only search in xReadSize, so that opening the
            // page and editing it select the same entry.
            Dial8ZSetLong(fRecord, V("tScreenSize"),
                          AFGSampleManager::Get() != nullptr
                              ? AFGSampleManager::Get()->aGetScreenIndexFromSize(
                                    0, wizard::Word(fSample->GetHeader(), FGParamHeader::kWidth))
                              : 0);
        } else {
            xShowFlags(kListScreenBoxes, flags);
            // The same bit that a page shows reversed as bAdjustSize means a maximum width on a
            // list.
            Check("bMaxWidth", flags & kFG_FixedOrMaxWidth);
            // A strict width makes sense only together with a maximum width, so the box is
            // unchecked and disabled without one, even if its flag is set.
            Check("bStrictWidth", (flags & kFG_FixedOrMaxWidth) && (flags & kFG_StrictOrFixed));
            Dial8ZSetEnable(fRecord, V("bStrictWidth"), (flags & kFG_FixedOrMaxWidth) != 0);
            xShowLabels(flags, false);
        }
    }
    ADialFormWizard::_aInitWizard(inSettings);
}

void AWizardListScreen::xRetreivePageMisc(const VString& inVariable)
{
    uint16_t flags = fSample->GetFlags();
    flags = xReadFlags(kListScreenBoxes, flags);
    // A list has no labels in front: only above or none.
    flags = SetBit(flags, kFG_LabelsAbove, Checked("dLabelTop"));
    flags = uint16_t(flags & ~(kFG_LabelsInFront | kFG_Unused));
    // Both width flags are dropped together when the maximum is switched off. The strict box is
    // unchecked too, so an old check does not return when the maximum is switched on again.
    if (Checked("bMaxWidth")) {
        flags = SetBit(flags, kFG_FixedOrMaxWidth, true);
        flags = SetBit(flags, kFG_StrictOrFixed, Checked("bStrictWidth"));
        Dial8ZSetEnable(fRecord, V("bStrictWidth"), true);
    } else {
        flags = uint16_t(flags & ~(kFG_FixedOrMaxWidth | kFG_StrictOrFixed));
        Check("bStrictWidth", false);
        Dial8ZSetEnable(fRecord, V("bStrictWidth"), false);
    }
    int16_t width = 0, height = 0;
    // The true asks for matching by width alone, but the height is still read and stored.
    xReadSize(inVariable, true, width, height);
    std::vector<uint8_t>& header = fSample->GetHeader();
    (void)wizard::SetWord(header, FGParamHeader::kWidth, width);
    (void)wizard::SetWord(header, FGParamHeader::kHeight, height);
    (void)wizard::SetWord(header, FGParamHeader::kReserved, 0);
    fSample->SetFlags(flags);
}

int32_t AWizardListScreen::_aCycle(int32_t inPage, const VString& inVariable, bool inCancelled, bool& ioDone)
{
    xKindCycle(inPage, inVariable);
    return ADialFormWizard::_aCycle(inPage, inVariable, inCancelled, ioDone);
}

// ---------------------------------------------------------------------------
// Page printer

void AWizardPagePrinter::_aInitWizard(bool inSettings)
{
    // The printer kinds have no lists of their own to fill, so they act in the second pass only.
    if (fRecord != nullptr && fSample != nullptr && inSettings) {
        const uint16_t flags = fSample->GetFlags();
        xShowFlags(kPagePrinterBoxes, flags);
        Check("bAdjustSize", (flags & kFG_FixedOrMaxWidth) == 0);
        xShowLabels(flags, true);
        aSetHidden(V("bWithPageNo.8"), true, true);
        Dial8ZSetString(fRecord, V("vPrintOptio"), xBuildPageSetupResume());
    }
    ADialFormWizard::_aInitWizard(inSettings);
}

void AWizardPagePrinter::xRetreivePageMisc(const VString& inVariable)
{
    // The print items are cleared and then set again from the boxes, so that the dialog alone
    // decides which of them are on.
    uint16_t flags = uint16_t(fSample->GetFlags() & ~(kPrintItems | kFG_Unused));
    flags = xReadFlags(kPagePrinterBoxes, flags);
    flags = xReadLabels(flags, true);
    flags = SetBit(flags, kFG_FixedOrMaxWidth, !Checked("bAdjustSize"));
    // The flags are stored before the page setup opens, because accepting that dialog sets the
    // sample up again and should find the new options in place.
    fSample->SetFlags(flags);
    if (Is(inVariable, "bSetPrinting"))
        xPageSetup();
}

int32_t AWizardPagePrinter::_aCycle(int32_t inPage, const VString& inVariable, bool inCancelled, bool& ioDone)
{
    xKindCycle(inPage, inVariable);
    return ADialFormWizard::_aCycle(inPage, inVariable, inCancelled, ioDone);
}

// ---------------------------------------------------------------------------
// List printer

void AWizardListPrinter::_aInitWizard(bool inSettings)
{
    if (fRecord != nullptr && fSample != nullptr && inSettings) {
        const uint16_t flags = fSample->GetFlags();
        xShowFlags(kListPrinterBoxes, flags);
        // A list printer keeps this choice in kFG_StrictOrFixed, whereas a page printer uses
        // kFG_FixedOrMaxWidth. As there, the box shows the opposite of the flag.
        Check("bAdjustSize", (flags & kFG_StrictOrFixed) == 0);
        xShowLabels(flags, false);
        Dial8ZSetString(fRecord, V("vPrintOptio"), xBuildPageSetupResume());
    }
    ADialFormWizard::_aInitWizard(inSettings);
}

void AWizardListPrinter::xRetreivePageMisc(const VString& inVariable)
{
    uint16_t flags = uint16_t(fSample->GetFlags() & ~(kPrintItems | kFG_Unused));
    flags = xReadFlags(kListPrinterBoxes, flags);
    // Lists have labels above or none, so one box is enough, and a front label flag left in the
    // sample is removed.
    flags = SetBit(flags, kFG_LabelsAbove, Checked("dLabelTop"));
    flags = uint16_t(flags & ~kFG_LabelsInFront);
    if (Checked("bAdjustSize"))
        flags = uint16_t(flags & ~(kFG_StrictOrFixed | kFG_LabelsInFront));
    else
        flags |= kFG_StrictOrFixed;
    fSample->SetFlags(flags);
    // As with the page printer, the flags are already stored when the page setup opens.
    if (Is(inVariable, "bSetPrinting"))
        xPageSetup();
}

int32_t AWizardListPrinter::_aCycle(int32_t inPage, const VString& inVariable, bool inCancelled, bool& ioDone)
{
    xKindCycle(inPage, inVariable);
    return ADialFormWizard::_aCycle(inPage, inVariable, inCancelled, ioDone);
}

VString ADialFormWizard::xBuildPageSetupResume() const
{
    // Gives just the orientation from the stored record. The text written after the page setup
    // dialog names the paper as well, because print settings are at hand there.
    const std::vector<uint8_t>& header = fSample->GetHeader();
    // A header too short to hold the whole record gives an empty text, and this also keeps the
    // reads below in bounds.
    if (header.size() < FGParamHeader::kPrintRecord + FGParamHeader::kPrintRecordSize)
        return VString();
    // The paper rectangle of the record (top, left, bottom, right at 16).
    const size_t paper = FGParamHeader::kPrintRecord + 16;
    // The four words are top, left, bottom and right at offsets 0, 2, 4 and 6. A rectangle of -18,
    // -18, 824, 577 gives height 842 and width 595, hence portrait.
    const int16_t height = int16_t(wizard::Word(header, paper + 4) - wizard::Word(header, paper));
    const int16_t width = int16_t(wizard::Word(header, paper + 6) - wizard::Word(header, paper + 2));
    return width > height ? wz_String(852, 31, "landscape") : wz_String(852, 30, "portrait");
}

// ---------------------------------------------------------------------------
// The samples' wizards

std::unique_ptr<ADialFormWizard> AFormSample::_aNewWizard(VTree*, VTree*, eFieldListKind) { return nullptr; }

// Each concrete kind returns the wizard that matches it, while the base class returns null for
// kinds without one. The caller owns the wizard, which refers back to this sample and must be
// destroyed before it.
std::unique_ptr<ADialFormWizard> AFormSamplePageScreen::_aNewWizard(VTree* inAvailable, VTree* inChosen,
                                                                    eFieldListKind inKind)
{
    return std::make_unique<AWizardPageScreen>(fTable, inAvailable, inChosen, inKind, fGroups, this);
}

std::unique_ptr<ADialFormWizard> AFormSampleListScreen::_aNewWizard(VTree* inAvailable, VTree* inChosen,
                                                                    eFieldListKind inKind)
{
    return std::make_unique<AWizardListScreen>(fTable, inAvailable, inChosen, inKind, fGroups, this);
}

std::unique_ptr<ADialFormWizard> AFormSamplePagePrint::_aNewWizard(VTree* inAvailable, VTree* inChosen,
                                                                   eFieldListKind inKind)
{
    return std::make_unique<AWizardPagePrinter>(fTable, inAvailable, inChosen, inKind, fGroups, this);
}

std::unique_ptr<ADialFormWizard> AFormSampleListPrint::_aNewWizard(VTree* inAvailable, VTree* inChosen,
                                                                   eFieldListKind inKind)
{
    return std::make_unique<AWizardListPrinter>(fTable, inAvailable, inChosen, inKind, fGroups, this);
}

VDB8ZTableProxy* AFormSample::aGetSubformCrit(VDB8ZTableProxy* inTable, int16_t inDesignation)
{
    // A positive designation is a field of inTable and counts only if that field exists and is a
    // subtable; anything else gives null.
    if (inDesignation > 0)
        return inTable != nullptr && inTable->FieldExists(inDesignation) && inTable->IsFieldSubTable(inDesignation)
                   ? inTable->GetSubTable(inDesignation)
                   : nullptr;
    V8ZDatabase* database = wizard::HostDatabase();
    // A negative designation is a table number with its sign reversed, so -7 means table 7, and
    // inTable plays no part. 0, the popup's separator, gives null.
    return inDesignation < 0 && database != nullptr ? database->GetCritHandle(int16_t(-inDesignation)) : nullptr;
}

}   // namespace ovak
