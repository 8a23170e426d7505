// VGridColumn: one column of a list box grid as the grid view holds it: its
// name, the data it shows, the cell displayer that holds its look and
// lists, widths and their limits, enterability, default values, row data
// styles, its method's events, and the column model with the automatic row
// height flag; with its value bag element (kind "column").
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/IBaggable.h"
#include "toolbox/VDescription.h"
#include "platform/gui/VCellView.h"
#include "platform/core/VBitField.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

class VGridCellDisplayer;
class VGridColor;
class VGridColumnModel;
class VGridData;
class VGridFont;
class VGridFormat;
class VGridFooter;
class VGridHeader;
class VGridView;

// The 64 form event flags as 64 characters "0" and "1", flag 0 first.
void ScriptFlagsToVString(const ovak::VBitField<64>& inFlags, ovak::VString& outText);
// Back: character i sets flag i when it is "1" and clears it when it is
// "0"; any other character, and every flag past the text (or past 64),
// keeps what it was.
void VStringToScriptFlags(const ovak::VString& inText, ovak::VBitField<64>& outFlags);

struct _GroupContext;
struct CustomClientFrame;
namespace ovak {
class VJSONObject;
class VTree;
}   // namespace ovak

class VGridColumn : public ovak::VCellColumn, public ovak::IBaggable {
public:
    // The kinds of row data styles.
    enum : int32_t { kStyle_FontFace = 0, kStyle_FontColor = 1, kStyle_BackColor = 2 };
    // What GetRowDataStyle answers without a value.
    static constexpr int32_t kNoRowStyle = -255;

    explicit VGridColumn(VGridColumnModel* inModel = nullptr, VGridView* inView = nullptr);
    VGridColumn(const VGridColumn&) = delete;
    VGridColumn& operator=(const VGridColumn&) = delete;
    ~VGridColumn() override;

    VGridColumnModel* GetColumnModel() const { return fModel; }
    void SetColumnModel(VGridColumnModel* inModel) { fModel = inModel; }
    VGridView* GetGridView() const { return fView; }

    // The name, the widths and their limits are the cell column's (a
    // limit of -1 is no limit).
    void SetWidth(int16_t inWidth) override;
    int16_t GetReferenceWidth() const { return fReferenceWidth; }
    void SetReferenceWidth(int16_t inWidth) { fReferenceWidth = inWidth; }
    // Brings the width inside its limits; tells the view when it moved.
    void EnforceLimits(int32_t inRedrawMode);
    bool IsResizable() const { return fResizable; }
    void SetResizable(bool inOn) { fResizable = inOn; }
    bool IsHidden() const { return fHidden; }
    void SetHidden(bool inHidden);
    bool IsLayoutVisible() const { return fLayoutVisible; }
    void SetLayoutVisible(bool inOn) { fLayoutVisible = inOn; }
    bool IsFocused() const { return fFocused; }
    void SetFocused(bool inOn) { fFocused = inOn; }

    // Set when the column's cells may need another height.
    bool NeedsRowHeightUpdate() const { return fNeedsRowHeightUpdate; }
    void SetNeedsRowHeightUpdate(bool inOn) { fNeedsRowHeightUpdate = inOn; }

    // The header cell (owned), or null.
    VGridHeader* GetHeader() const { return fHeader.get(); }
    // The identifier of the column's item in the header strip of its group.
    int32_t GetHeaderItemID() const { return fHeaderItemID; }
    void SetHeaderItemID(int32_t inID) { fHeaderItemID = inID; }
    void SetHeader(std::unique_ptr<VGridHeader> inHeader);
    // The footer cell (owned); every column has one.
    VGridFooter* GetFooter() const { return fFooter.get(); }

    // Data (retained).
    VGridData* GetDataSource() const { return fData.Get(); }
    void SetDataSource(VGridData* inData);
    // The arrays of array data (the levels of a hierarchical column), else 0.
    int32_t GetVariableCount() const;
    // The smallest array size of array data, else 0.
    int32_t GetDataRowCount() const;

    // The displayer of a level and row: a level's sub-displayer, the row's
    // own for an object row that has one, else the main displayer.
    VGridCellDisplayer* GetCellDisplayer(int32_t inLevel = 0, int32_t inRow = 0) const;
    VGridCellDisplayer* GetMainCellDisplayer() const { return fDisplayer.get(); }

    bool IsEnterable() const { return fEnterable; }
    void SetEnterable(bool inOn) { fEnterable = inOn; }
    uint8_t GetFormatKind() const { return fFormatKind; }
    void SetFormatKind(uint8_t inKind);
    void SetContextualMenu(bool inOn) { fContextualMenu = inOn; }
    // The option as set, which takes effect with a multi-style format.
    bool GetContextualMenuOption() const { return fContextualMenu; }
    // Only for a multi-style column.
    bool HasContextualMenu() const;
    void SetEntryFilter(const ovak::VString& inFilter);
    void GetEntryFilter(ovak::VString& outFilter) const;

    // Level 0 is the whole column; -1 the last level.
    void GetFont(VGridFont& outFont, int32_t inLevel) const;
    void GetFormat(VGridFormat& outFormat, int32_t inLevel) const;
    void GetBackColor(VGridColor& outColor, int32_t inLevel) const;
    void SetFont(const VGridFont& inFont, uint32_t inFlags, int32_t inLevel);
    void SetFormat(VGridView* inView, const VGridFormat& inFormat, uint32_t inFlags, int32_t inLevel);
    void SetBackColor(const VGridColor& inColor, int32_t inFlags, int32_t inLevel);

    // Row data styles 0 font style, 1 font colour, 2 background colour.
    void SetDataStyle(int32_t inType, VGridData* inData);
    VGridData* GetDataStyle(int32_t inType) const;
    void SetRowDataStyle(int32_t inType, int32_t inRow, int32_t inValue);
    int32_t GetRowDataStyle(int32_t inType, int32_t inRow) const;
    // One element of a style array as a number; -255 without the array, for
    // row 0 or a value that is no number.
    static int32_t ReadRowStyle(const VGridData* inData, int32_t inRow);

    int16_t GetExcludedListID() const { return fExcludedListID; }
    void SetExcludedListID(int16_t inID) { fExcludedListID = inID; }
    int32_t GetExcludedListRef() const { return fExcludedListRef; }
    // The excluded list (texts an entry may not take): a new number forgets
    // the list held and loads the list of that number through the grid's
    // controller, keeping its reference when found; a new reference forgets
    // it and takes the list of that reference (0: none). The list is held.
    void SetExcludedListID(VGridView* inView, int16_t inID);
    void SetExcludedListRef(VGridView* inView, int32_t inRef);
    ovak::VTree* GetExcludedList() const { return fExcludedList.Get(); }
    // At form load: the main displayer's lists, then the excluded list by
    // its number when no reference is known.
    void SetupLists(VGridView* inView);

    void AddDefaultValue(const ovak::VString& inValue) { fDefaultValues.push_back(inValue); }
    void ClearDefaultValues() { fDefaultValues.clear(); }
    // Joined with carriage returns.
    void GetDefaultValues(ovak::VString& outText) const;
    const std::vector<ovak::VString>& GetDefaultValuesList() const { return fDefaultValues; }

    int32_t GetScript() const { return fScript; }
    void SetScript(int32_t inScript) { fScript = inScript; }
    const ovak::VBitField<64>& GetScriptFlags() const { return fScriptFlags; }
    void SetScriptFlags(const ovak::VBitField<64>& inFlags) { fScriptFlags = inFlags; }

    // Editing tests.
    bool IsTextEditable(int32_t inRow) const;
    bool IsEditable(int32_t inRow) const { return fEnterable && IsTextEditable(inRow); }
    bool IsFocusable() const;

    // Copies the settings (not the name, data, data styles, default values).
    void Duplicate(const VGridColumn& inOther);

    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    // The same description through a writer or reader of any target.
    [[nodiscard]] ovak::VError SaveDescription(ovak::VDescriptionWriter& ioElement, ovak::VString& outKind) const;
    [[nodiscard]] ovak::VError LoadDescription(const ovak::VDescriptionReader& inElement);
    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;
    // The binary record of a column; it may end after the enterable flag,
    // the excluded list, the 16-bit script and the format kind. The first
    // failing read ends it with its code.
    [[nodiscard]] int32_t ReadFromIFF(CustomClientFrame* inFrame, _GroupContext* ioContext);
    // The JSON object of the column in a JSON form description (one count
    // for the caller), from the writer installed at start-up; null before.
    ovak::VJSONObject* RetainJSONDescription() const;
    // How the column shows its cells (one count for the caller): an object
    // column of an array, every row's display under "CellDisplayer" (row i
    // at index i - 1); an expression column, the rows the grid shows; null
    // for other data.
    ovak::VJSONObject* DumpColumnDisplay(VGridView* inView) const;

private:
    VGridColumnModel* fModel;
    VGridView* fView;
    ovak::VRefPtr<VGridData> fData;
    bool fHidden = false;
    bool fLayoutVisible = true;
    bool fResizable = true;
    bool fEnterable = true;
    bool fContextualMenu = false;
    bool fFocused = false;
    uint8_t fFormatKind = 1;
    std::unique_ptr<VGridCellDisplayer> fDisplayer;
    int32_t fScript = 0;
    ovak::VBitField<64> fScriptFlags;
    std::vector<ovak::VString> fDefaultValues;
    int16_t fExcludedListID = -1;
    int32_t fExcludedListRef = 0;
    ovak::VRefPtr<ovak::VTree> fExcludedList;
    int32_t fHeaderItemID = 0;
    ovak::VRefPtr<VGridData> fDataStyles[3];
    std::unique_ptr<VGridHeader> fHeader;
    std::unique_ptr<VGridFooter> fFooter;
    bool fNeedsRowHeightUpdate = true;
};
