// VGridRowsHeights: the height of every row of a list box and the
// geometric answers of the grid view: a row's top, the row under a
// position, the empty (ghost) rows below the last row, the best height.
// Rows are all of one default height (fixed), or each of its own height in
// the sum tree (variable): from a bound heights array, from a method, or
// measured by the automatic row height cache embedded here, which keeps a
// window of measured rows around the visible ones.
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <utility>
#include <vector>

#include "listbox/VBinaryTreeSum.h"
#include "toolbox/VDescription.h"
#include "listbox/GridBagKeys.h"
#include "platform/core/IBaggable.h"
#include "platform/core/VObject.h"

class VDataSource;
class VGridDataArray;
class VGridModel;
class VGridRowsHeights;

class VGridAutomaticRowsHeightsCache : public ovak::VObject {
public:
    explicit VGridAutomaticRowsHeightsCache(VGridModel* inModel) : fModel(inModel) {}

    void UpdateRowsHeights();
    bool UpdateRowsHeights(int32_t inTop, int32_t inBottom);
    // The row is 1-based; forced when it is to show at the top.
    void UpdateRowsHeights(int32_t inRow, bool inForce);
    void InsertColumn(int32_t inColumn, int32_t inCount);
    void RemoveColumns(int32_t inColumn, int32_t inCount);

    // Every column is to be measured again (new limits).
    void SetAllColumns() { fAllColumns = true; }
    bool IsEmpty() const { return fRows.empty() && fColumnsToMeasure.empty(); }
    void Clear()
    {
        fRows.clear();
        fColumnsToMeasure.clear();
    }
    int32_t GetFirstRow() const { return fFirstRow; }
    int32_t GetWindowSize() const { return int32_t(fRows.size()); }

    void _UpdateColumnsToSynchronizeRowsHeight();
    void _Reduce(int32_t inFrom, int32_t inTo);
    bool _Synchronize(int32_t inMin, int32_t inMax);
    bool _Expand(int32_t inTop, int32_t inBottom, int32_t inMin, int32_t inMax);
    int32_t _EvalAutomaticRowHeight(std::vector<int32_t>& ioHeights, int32_t inRow, int32_t inMin, int32_t inMax);

private:
    VGridRowsHeights* RowsHeights() const;
    int32_t RowTop(int32_t inRow) const;   // 1-based data row
    // Measures one new window row and gives it its height; true on a change.
    bool MeasureAndSet(std::vector<int32_t>& ioHeights, int32_t inRow, int32_t inMin, int32_t inMax);

    std::deque<std::vector<int32_t>> fRows;
    std::set<int32_t> fColumnsToMeasure;
    int32_t fFirstRow = 1;
    bool fAllColumns = true;
    bool fStarted = false;
    VGridModel* fModel;
};

class VGridRowsHeights : public ovak::IBaggable, public VBinaryTreeSum, public ovak::VObject {
public:
    static const char* const sMinBag;   // "automaticMin"
    static const char* const sMaxBag;   // "automaticMax"

    explicit VGridRowsHeights(VGridModel* inModel);
    ~VGridRowsHeights() override;
    VGridRowsHeights(const VGridRowsHeights&) = delete;
    VGridRowsHeights& operator=(const VGridRowsHeights&) = delete;

    // Lines and pixels with line height L and spacing S.
    static int32_t LinesToPixels(int32_t inLines, int32_t inLineHeight, int32_t inSpacing)
    {
        return inLines * (inLineHeight + inSpacing) - inSpacing + 4;
    }
    static int32_t PixelsToLines(int32_t inPixels, int32_t inLineHeight, int32_t inSpacing)
    {
        int32_t step = inLineHeight + inSpacing;
        return step == 0 ? 0 : (inPixels + inSpacing - 4) / step;
    }

    void SetLineProperties(int32_t inHeight, int32_t inLineHeight, int32_t inLineSpacing, EGridHeightUnit inUnit);
    void SetDataArray(VGridDataArray* inArray);
    VGridDataArray* GetDataArray() const { return fArray; }

    bool SetDataRowHeight(int32_t inDataRow, int32_t inHeight, bool inAutomatic);
    int32_t GetDataRowHeight(int32_t inDataRow, bool inUseDefault) const;
    int32_t GetDataRowTop(int32_t inDataRow) const { return GetViewRowTop(GetRowViewIndex(inDataRow)); }
    int32_t GetViewRowTop(int32_t inViewRow) const;
    // The view row at a position, with the position inside that row.
    std::pair<int32_t, double> FindViewRow(double inY) const;
    int32_t FindDataRow(double inY) const { return GetRowDataIndex(FindViewRow(inY).first); }
    // The ghost rows down to a position, and their height.
    std::pair<int32_t, int32_t> GetNbGhostRows(double inY) const;
    int32_t GetBestHeight() const;
    int32_t GetRowViewIndex(int32_t inDataRow) const;
    int32_t GetRowDataIndex(int32_t inViewRow) const;

    void CreateIndexes(bool inFromTree);
    void Update();
    void Reset();
    bool Synchronize();
    void Resize(int32_t inRows);
    void ResizeArray(int32_t inRows);
    void ExitAutomaticMode();
    // The data row is 0-based; the rows of Remove and Move are 1-based.
    void Insert(int32_t inDataRow, int32_t inCount, std::vector<VDataSource*>* ioDone);
    void Remove(int32_t inRow, int32_t inCount, std::vector<VDataSource*>* ioDone);
    void Move(int32_t inFrom, int32_t inTo, std::vector<VDataSource*>* ioDone);

    void SetMinAutoRowHeight(int32_t inValue, EGridHeightUnit inUnit);
    void SetMaxAutoRowHeight(int32_t inValue, EGridHeightUnit inUnit);
    void SetMinAutoRowHeightUnit(EGridHeightUnit inUnit);
    void SetMaxAutoRowHeightUnit(EGridHeightUnit inUnit);
    int32_t GetMinAutoRowHeight(EGridHeightUnit inUnit) const;
    int32_t GetMaxAutoRowHeight(EGridHeightUnit inUnit) const;
    EGridHeightUnit GetMinAutoRowHeightUnit() const { return fMinUnit; }
    EGridHeightUnit GetMaxAutoRowHeightUnit() const { return fMaxUnit; }

    int32_t GetDefaultHeight() const { return fDefaultHeight; }
    EGridHeightUnit GetDefaultUnit() const { return fDefaultUnit; }
    // The default height in pixels (converted from lines when it is in lines
    // and the conversion is on).
    int32_t GetDefaultPixels() const;
    bool IsVariable() const { return fVariable; }
    bool HasArray() const { return fHasArray; }
    int32_t GetLineHeight() const { return fLineHeight; }
    int32_t GetLineSpacing() const { return fLineSpacing; }
    VGridAutomaticRowsHeightsCache& GetAutomaticCache() { return fCache; }

    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;
    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    [[nodiscard]] ovak::VError SaveDescription(ovak::VDescriptionWriter& ioElement, ovak::VString& outKind) const;
    [[nodiscard]] ovak::VError LoadDescription(const ovak::VDescriptionReader& inElement);

private:
    int32_t ToPixels(int32_t inValue, EGridHeightUnit inUnit) const;
    int32_t FromPixels(int32_t inPixels, EGridHeightUnit inUnit) const;
    int32_t CellViewRows() const;
    bool IsAutomatic() const;
    void ReloadLineMetrics();
    int32_t GhostHeight() const;

    int32_t fDefaultHeight = 20;
    VGridDataArray* fArray = nullptr;   // retained
    VGridModel* fModel;
    std::vector<uint64_t> fViewOfData;
    std::vector<uint64_t> fDataOfView;
    bool fHasArray = false;
    EGridHeightUnit fDefaultUnit = kGridHeight_Pixels;
    int32_t fLineHeight = 15;
    int32_t fLineSpacing = 4;
    bool fVariable = false;
    int32_t fMin = 1;
    EGridHeightUnit fMinUnit = kGridHeight_Lines;
    int32_t fMax = 1600;
    EGridHeightUnit fMaxUnit = kGridHeight_Lines;
    bool fConvertDefault = true;
    VGridAutomaticRowsHeightsCache fCache;
};
