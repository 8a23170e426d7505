// Samples: stored descriptions of how to generate a form (its kind, the
// decoration style that lays it out, the style set of its fonts and
// colours, its buttons, its size and a word of option flags). Built-in
// samples are resources of the application; samples a developer saved are
// pseudo-resources of the database listed in "FGS#" 128. The catalogue
// (AFGSampleManager) lists and loads them and holds the wizard's
// configuration ("screens", "actions") read from the application's
// "FormWizard.json". The sample objects (AFormSample and its page/list,
// screen/print subclasses) are what the layouts and decorators work on.
// Noted change: the sample list and sample headers are walked with bounds
// checks (the list's count against its size, a header against the fields
// its kind reads), and a damaged one is not loaded.
// Thread rule: a sample object belongs to the build that made it; the
// catalogue is installed once at start-up and read by any process.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formeditor/wizard/detail/AFieldGroup.h"
#include "formeditor/wizard/detail/AStyleSet.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/core/VRefPtr.h"

class VIFFLayoutContent;
class LayoutObject;
enum eFieldListKind : int;

namespace ovak {

class VDB8ZTableProxy;
class AFormDecorator;
class AButtonFamily;
class ADialFormWizard;
class VTree;

// The stored sample header: 16-bit fields in native order.
namespace FGParamHeader {
constexpr size_t kDecorator = 2, kStyleSet = 4, kFlags = 6, kOwnID = 8, kReserved = 10, kWidth = 12, kHeight = 14,
                 kPrintRecord = 12, kPrintRecordSize = 120, kMenuBar = 16, kListButtons = 16, kPageButtons = 18;
}   // namespace FGParamHeader

// Option flags of the header.
enum : uint16_t {
    kFG_LabelColon = 0x0001,
    kFG_WithTime = 0x0002,
    kFG_WithDate = 0x0004,
    kFG_BandPicture = 0x0008,
    kFG_OneFieldPerLine = 0x0010,
    kFG_DynamicNames = 0x0020,
    kFG_FixedOrMaxWidth = 0x0040,
    kFG_StrictOrFixed = 0x0080,
    kFG_EnterableRelated = 0x0100,
    kFG_SeveralPages = 0x0200,
    kFG_WithPageNumber = 0x0400,
    kFG_Unused = 0x0800,
    kFG_WithTitle = 0x1000,
    kFG_WithRecordNumber = 0x2000,
    kFG_LabelsAbove = 0x4000,
    kFG_LabelsInFront = 0x8000,
};

// The buttons description (FGButtonsDesc): family, position, count, then
// per button the action, whether the caption is overridden and a Pascal
// caption of at most 63 characters.
struct FGButton {
    int16_t action = 0;
    bool overridden = false;
    VString caption;
};
struct FGButtonsDesc {
    static constexpr size_t kHeaderSize = 6, kButtonSize = 68;
    int16_t family = 0;
    int16_t position = 0;
    std::vector<FGButton> buttons;

    // Read from a block at inOffset; false when the block does not hold the
    // count it gives.
    [[nodiscard]] static bool Read(const std::vector<uint8_t>& inBlock, size_t inOffset, FGButtonsDesc& outDesc);
    void Write(std::vector<uint8_t>& outBytes) const;
};

class AFGSampleManager {
public:
    // Installs the catalogue with the configuration read from
    // "FormWizard.json" in the application's resources; false when the
    // file cannot be read (no catalogue is installed then).
    static bool Install();
    static void InstallWithConfiguration(VJSONObject* inConfiguration);
    static void Uninstall();
    // The installed catalogue, or null.
    static AFGSampleManager* Get();

    VJSONObject* GetConfiguration() const { return fConfiguration.Get(); }

    // Ordinals from 1: the application's samples of the kind, then the
    // database's user samples of that kind in list order.
    [[nodiscard]] bool aGetSampleInfo(int16_t inKind, int16_t inOrdinal, int16_t& outID, VString& outName);
    // A sample's header block, or false (a user sample whose resource or
    // list entry is missing is deleted).
    [[nodiscard]] static bool aGetSample(int16_t inKind, int16_t inID, std::vector<uint8_t>& outBlock, VString& outName,
                                         bool& outBuiltIn);
    static void aDeleteSample(int16_t inKind, int16_t inID);
    // The database's sample list (made empty when missing); false without a
    // database, or when the stored list is damaged.
    [[nodiscard]] static bool xLoadList(std::vector<uint8_t>& outList);

    static void aValidateScreenSize(int16_t& ioWidth, int16_t& ioHeight);
    int16_t aGetScreenIndexFromSize(int16_t inHeight, int16_t inWidth) const;
    void aGetSizeFromScreenIndex(int16_t inIndex, int16_t& outHeight, int16_t& outWidth) const;
    std::vector<VString> aGetScreenNames() const;

    // The entries of a list block (kind, ID, name); empty for a damaged one.
    struct ListEntry {
        int16_t kind, id;
        VString name;
    };
    static std::vector<ListEntry> ParseList(const std::vector<uint8_t>& inList, bool& outValid);
    static constexpr size_t kListEntrySize = 36;

private:
    explicit AFGSampleManager(VJSONObject* inConfiguration) : fConfiguration(inConfiguration) {}
    VRefPtr<VJSONObject> fConfiguration;
};

class AFormSample : public VObject {
public:
    ~AFormSample() override;

    static std::unique_ptr<AFormSample> aLoadSample(int16_t inKind, int16_t inID, VDB8ZTableProxy* inTable,
                                                    AFieldGroupArray* inGroups, VIFFLayoutContent* inDocument,
                                                    const VString& inFormName);
    static std::unique_ptr<AFormSample> aNewSample(int16_t inKind, VIFFLayoutContent* inDocument);
    // A sample of the kind from a header block (as aLoadSample, without the
    // stores); null for kinds outside 1 to 4 or a header that is too short.
    static std::unique_ptr<AFormSample> FromBlock(int16_t inKind, std::vector<uint8_t> inHeader, bool inBuiltIn,
                                                  VDB8ZTableProxy* inTable, AFieldGroupArray* inGroups,
                                                  VIFFLayoutContent* inDocument, const VString& inFormName);

    virtual int16_t aGetType() const = 0;
    // The wizard dialog of the sample's kind (null for kinds without one),
    // working on the caller's trees and groups.
    virtual std::unique_ptr<ADialFormWizard> _aNewWizard(VTree* inAvailable, VTree* inChosen, eFieldListKind inKind);
    // The table a subform designation names: a subtable field of the table
    // (positive), minus a table number (negative); null for 0 or none.
    static VDB8ZTableProxy* aGetSubformCrit(VDB8ZTableProxy* inTable, int16_t inDesignation);
    virtual bool aGetButtons(AButtonFamily** outFamily, FGButtonsDesc** outDesc) { return false; }
    virtual void aSetButtonsFamily(int16_t) {}
    virtual bool aIsThereSubform() const { return false; }
    virtual bool aIsFieldGroupAllowed() const { return false; }
    virtual int16_t aGetAssocMenuBar() const { return 0; }
    virtual void aGetFieldStyle(int16_t inTable, int16_t inField, int16_t& outFieldStyle, int16_t& outLabelStyle);
    // Builds the block of one group in the rectangle; true when the group
    // is finished.
    virtual bool aBuildObjects(AFormDecorator& ioDecorator, const Rect& inRect, int32_t inGroup, int32_t& ioIndex,
                               ::LayoutObject** outBlock, ::LayoutObject** outExtra)
    {
        return true;
    }
    virtual ::LayoutObject* aCreateSubform(AFormDecorator& ioDecorator, const Rect& inRect, bool& outDone)
    {
        outDone = true;
        return nullptr;
    }
    virtual int16_t aGetVarIndex() const { return 1; }
    virtual void _aBuildForm(AFormDecorator& ioDecorator) = 0;
    virtual void _aBeforeSave() {}
    virtual void _aInitSettings() {}
    virtual void _aInitFormEntry(uint8_t* ioRecord);

    // ---- Fields and groups
    int16_t aGetField(int32_t inGroup, int32_t inIndex, int16_t& outField, bool& outRelated, bool& outEnterable) const;
    [[nodiscard]] bool aGetNextGroup(int32_t& ioIndex) const;
    int16_t aGetMaxFieldTitleWidth(int32_t inGroup, int16_t inUnused) const;
    VString aGetFormTitle(size_t inMaximum) const;

    // ---- Building and saving
    int32_t aBuildForm(int32_t inMenuBar);
    // The preview the build would give, as a PNG, with the count of buttons
    // that did not fit.
    std::vector<uint8_t> aBuildPreview(int16_t& outMissing);
    void xDeleteForm();
    void aSetCurrentPage(int16_t inPage);
    void aAddObjects(::LayoutObject* inChain);
    void xAdjustTextsWithScroll();

    // ---- State
    uint16_t GetFlags() const { return uint16_t(wizard_Word(FGParamHeader::kFlags)); }
    void SetFlags(uint16_t inFlags);
    int16_t GetDecoratorType() const { return wizard_Word(FGParamHeader::kDecorator); }
    std::vector<uint8_t>& GetHeader() { return fHeader; }
    AStyleSet* GetStyleSet() const { return fStyleSet.get(); }
    VIFFLayoutContent* GetDocument() const { return fDocument; }
    VDB8ZTableProxy* GetTable() const { return fTable; }
    AFieldGroupArray* GetGroups() const { return fGroups; }
    const VString& GetFormName() const { return fFormName; }
    void SetFormName(const VString& inName) { fFormName = inName; }
    const VString& GetSampleName() const { return fSampleName; }
    bool IsBuiltIn() const { return fBuiltIn; }
    int32_t GetSavedID() const { return fSavedID; }
    int16_t GetPagesAdded() const { return fPagesAdded; }
    int16_t fHeaderMarker = 15, fDetailMarker = 200, fBreakMarker = 220, fFooterMarker = 240;
    // The form margins of the document's layout information.
    int16_t fMarginH = 0, fMarginV = 0;

protected:
    explicit AFormSample(VIFFLayoutContent* inDocument) : fDocument(inDocument) {}
    int16_t wizard_Word(size_t inOffset) const;
    // The kind's own checks of its header (its buttons or print record).
    virtual bool CheckHeader() const { return fHeader.size() >= 16; }

    VString fFormName;
    VString fSampleName;
    VIFFLayoutContent* fDocument;
    std::vector<uint8_t> fHeader;
    std::unique_ptr<AStyleSet> fStyleSet;
    int16_t fPagesAdded = 0;
    VDB8ZTableProxy* fTitleTable = nullptr;
    VDB8ZTableProxy* fTable = nullptr;
    AFieldGroupArray* fGroups = nullptr;
    int32_t fSavedID = 0;
    bool fBuiltIn = false;
    std::vector<int16_t> fLinkedFields;

    friend class AFormDecorator;
};

class AFormSamplePage : public AFormSample {
public:
    bool aIsThereSubform() const override { return fSubformTable != 0; }
    bool aIsFieldGroupAllowed() const override { return true; }
    bool aBuildObjects(AFormDecorator& ioDecorator, const Rect& inRect, int32_t inGroup, int32_t& ioIndex,
                       ::LayoutObject** outBlock, ::LayoutObject** outExtra) override;
    ::LayoutObject* aCreateSubform(AFormDecorator& ioDecorator, const Rect& inRect, bool& outDone) override;
    int16_t aGetVarIndex() const override { return 0; }
    void _aBuildForm(AFormDecorator& ioDecorator) override;
    virtual Rect aGetMaxBoundsRect() const = 0;

    void aSetSubform(int16_t inTable, const VString& inListForm, const VString& inDetailForm, uint16_t inOptions);
    int16_t GetSubformTable() const { return fSubformTable; }
    uint16_t GetSubformOptions() const { return fSubformOptions; }

    // Combines page 0's objects into page 1 when the form has one page.
    void xCombinePages();
    // The most rectangles the page packing's free list held (a test build
    // checks it).
    size_t GetMaxFreeListSize() const { return fMaxFreeList; }
    size_t GetBlocksPlaced() const { return fBlocksPlaced; }

protected:
    using AFormSample::AFormSample;
    int16_t fSubformTable = 0;
    VString fSubformListForm, fSubformDetailForm;
    uint16_t fSubformOptions = 0;
    size_t fMaxFreeList = 0;
    size_t fBlocksPlaced = 0;
};

class AFormSampleList : public AFormSample {
public:
    bool aBuildObjects(AFormDecorator& ioDecorator, const Rect& inRect, int32_t inGroup, int32_t& ioIndex,
                       ::LayoutObject** outBlock, ::LayoutObject** outExtra) override;
    int16_t aGetVarIndex() const override { return 0; }
    void _aBuildForm(AFormDecorator& ioDecorator) override;
    virtual void aGetMaxSize(int16_t& outWidth, int16_t& outHeight, bool& outStrict) const = 0;

    // The column widths chosen from each column's normal, minimum and
    // maximum widths for the available width A (0: no limit); a width of −1
    // marks a dropped column. Returns the total of the kept widths.
    struct ColumnWidths {
        std::vector<int16_t> groups;   // the group of each column
        VWordArray normal, minimum, maximum;
    };
    static int32_t ChooseColumnWidths(const ColumnWidths& inColumns, int32_t inAvailable, bool inLimited, bool inStrict,
                                      VWordArray& outWidths);

protected:
    using AFormSample::AFormSample;
};

class AFormSamplePageScreen : public AFormSamplePage {
public:
    explicit AFormSamplePageScreen(VIFFLayoutContent* inDocument);
    ~AFormSamplePageScreen() override;
    int16_t aGetType() const override { return 1; }
    std::unique_ptr<ADialFormWizard> _aNewWizard(VTree* inAvailable, VTree* inChosen, eFieldListKind inKind) override;
    bool aGetButtons(AButtonFamily** outFamily, FGButtonsDesc** outDesc) override;
    void aSetButtonsFamily(int16_t inFamily) override;
    int16_t aGetAssocMenuBar() const override { return wizard_Word(FGParamHeader::kMenuBar); }
    void aGetFieldStyle(int16_t inTable, int16_t inField, int16_t& outFieldStyle, int16_t& outLabelStyle) override;
    // With option 0x08 the subform gets its add and delete buttons at its left.
    ::LayoutObject* aCreateSubform(AFormDecorator& ioDecorator, const Rect& inRect, bool& outDone) override;
    void _aBeforeSave() override;
    void _aInitSettings() override;
    void _aInitFormEntry(uint8_t* ioRecord) override;
    Rect aGetMaxBoundsRect() const override;
    FGButtonsDesc& GetButtonsDesc() { return fButtons; }

protected:
    bool CheckHeader() const override;
    std::unique_ptr<AButtonFamily> fFamily;
    FGButtonsDesc fButtons;
};

class AFormSampleListScreen : public AFormSampleList {
public:
    explicit AFormSampleListScreen(VIFFLayoutContent* inDocument);
    ~AFormSampleListScreen() override;
    int16_t aGetType() const override { return 2; }
    std::unique_ptr<ADialFormWizard> _aNewWizard(VTree* inAvailable, VTree* inChosen, eFieldListKind inKind) override;
    bool aGetButtons(AButtonFamily** outFamily, FGButtonsDesc** outDesc) override;
    void aSetButtonsFamily(int16_t inFamily) override;
    void aGetFieldStyle(int16_t inTable, int16_t inField, int16_t& outFieldStyle, int16_t& outLabelStyle) override;
    void _aBeforeSave() override;
    void _aInitSettings() override;
    void _aInitFormEntry(uint8_t* ioRecord) override;
    void aGetMaxSize(int16_t& outWidth, int16_t& outHeight, bool& outStrict) const override;
    FGButtonsDesc& GetButtonsDesc() { return fButtons; }

protected:
    bool CheckHeader() const override;
    std::unique_ptr<AButtonFamily> fFamily;
    FGButtonsDesc fButtons;
};

class AFormSamplePagePrint : public AFormSamplePage {
public:
    explicit AFormSamplePagePrint(VIFFLayoutContent* inDocument) : AFormSamplePage(inDocument) {}
    int16_t aGetType() const override { return 3; }
    std::unique_ptr<ADialFormWizard> _aNewWizard(VTree* inAvailable, VTree* inChosen, eFieldListKind inKind) override;
    void aGetFieldStyle(int16_t inTable, int16_t inField, int16_t& outFieldStyle, int16_t& outLabelStyle) override;
    void _aInitSettings() override;
    void _aInitFormEntry(uint8_t* ioRecord) override;
    Rect aGetMaxBoundsRect() const override;

protected:
    bool CheckHeader() const override;
};

class AFormSampleListPrint : public AFormSampleList {
public:
    explicit AFormSampleListPrint(VIFFLayoutContent* inDocument) : AFormSampleList(inDocument) {}
    int16_t aGetType() const override { return 4; }
    std::unique_ptr<ADialFormWizard> _aNewWizard(VTree* inAvailable, VTree* inChosen, eFieldListKind inKind) override;
    void aGetFieldStyle(int16_t inTable, int16_t inField, int16_t& outFieldStyle, int16_t& outLabelStyle) override;
    void _aInitSettings() override;
    void _aInitFormEntry(uint8_t* ioRecord) override;
    void aGetMaxSize(int16_t& outWidth, int16_t& outHeight, bool& outStrict) const override;

protected:
    bool CheckHeader() const override;
};

}   // namespace ovak
