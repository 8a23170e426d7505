// Cross tables: the first of the three columns chooses a cross column (one
// per distinct value), the second a row (one per distinct value), and the
// third is added into the cell where they meet, with totals per cross
// column and, when asked, a totals column. Keys keep their order of first
// appearance unless the first sort entry orders the cross columns.
// Thread rule: built and used by one run, on the stack of its process.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "quickreport/detail/CQR_ComputationField.h"
#include "quickreport/detail/VQROutputGenerator.h"

class VQRDocument_Column;

namespace ovak {
class VValueSingle;
}

class VQRCrossData_Column {
public:
    explicit VQRCrossData_Column(VQRDocument_Column* inColumn) : fColumn(inColumn) {}
    virtual ~VQRCrossData_Column();
    // The values of a row (not owned by the caller when they are keys: see
    // the header column) and of the totals row.
    virtual void GetCellContent(VQRValueList& outValues, int32_t inRow) const = 0;
    virtual void GetTotalContent(VQRValueList& outValues) const = 0;
    // The column's left at inX; the position after it.
    int32_t AdjustColumnHorizontalPosition(int32_t inX);

    std::unique_ptr<ovak::VValueSingle> key;
    int32_t width = 4;
    VQRDocument_Column* fColumn;
};

class VQRCrossData_HeaderColumn : public VQRCrossData_Column {
public:
    VQRCrossData_HeaderColumn(VQRDocument_Column* inColumn,
                              const std::vector<std::unique_ptr<ovak::VValueSingle>>* inKeys)
        : VQRCrossData_Column(inColumn), fKeys(inKeys)
    {}
    // A copy of the row key.
    void GetCellContent(VQRValueList& outValues, int32_t inRow) const override;
    void GetTotalContent(VQRValueList& outValues) const override;

private:
    const std::vector<std::unique_ptr<ovak::VValueSingle>>* fKeys;
};

class VQRCrossData_DataColumn : public VQRCrossData_Column {
public:
    explicit VQRCrossData_DataColumn(VQRDocument_Column* inColumn, uint8_t inKind)
        : VQRCrossData_Column(inColumn), fKind(inKind)
    {}
    void GetCellContent(VQRValueList& outValues, int32_t inRow) const override;
    void GetTotalContent(VQRValueList& outValues) const override;
    // A row outside the cells only reaches the total.
    void SetData(int32_t inRow, double inValue);
    void AddOneRow() { cells.emplace_back(); }

    std::vector<CQR_ComputationField> cells;
    CQR_ComputationField total;

private:
    uint8_t fKind;
};

class VQRCrossData {
public:
    VQRCrossData(VQRDocument_Column& inFirst, VQRDocument_Column& inSecond, uint8_t inDataKind);

    void AddCell(const ovak::VValueSingle* inX, const ovak::VValueSingle* inY, const ovak::VValueSingle* inData);
    int32_t GetXPos(const ovak::VValueSingle& inValue);
    int32_t GetYPos(const ovak::VValueSingle& inValue);
    int32_t CountCol() const { return int32_t(fColumns.size()); }
    int32_t CountRows() const { return int32_t(fRowKeys.size()); }
    VQRCrossData_DataColumn* GetColumn(int32_t inIndex) const;
    VQRCrossData_HeaderColumn& GetHeaderColumn() { return fHeader; }
    VQRCrossData_DataColumn* GetTotalsColumn() const { return fTotals.get(); }
    void SetColumnSort(int16_t inOrder) { fColumnSort = inOrder; }
    void SortIfNeeded();
    void AddRowTotalsColumn(VQRDocument_Column& inColumn);

private:
    // Numbers are found through an index by their exact value; other keys
    // by comparing them with every key, the last one first. Either way a
    // new key goes at the end, so keys stay in order of first appearance.
    struct NumberKey {
        int kind;
        uint64_t bits;
        bool operator==(const NumberKey&) const = default;
    };
    struct NumberKeyHash {
        size_t operator()(const NumberKey& inKey) const
        {
            return std::hash<uint64_t>()(inKey.bits * 0x9E3779B97F4A7C15ull + uint64_t(inKey.kind));
        }
    };
    using NumberIndex = std::unordered_map<NumberKey, int32_t, NumberKeyHash>;
    static bool _NumberKey(const ovak::VValueSingle& inValue, NumberKey& outKey);
    void _ReindexColumns();

    std::vector<std::unique_ptr<ovak::VValueSingle>> fRowKeys;
    NumberIndex fRowIndex;
    NumberIndex fColumnIndex;
    VQRCrossData_HeaderColumn fHeader;
    std::vector<std::unique_ptr<VQRCrossData_DataColumn>> fColumns;
    std::unique_ptr<VQRCrossData_DataColumn> fTotals;
    VQRDocument_Column* fDataColumn;
    uint8_t fDataKind;
    int16_t fColumnSort = 0;
};

class VQROutputGenerator_CrossTable : public VQROutputGenerator {
public:
    explicit VQROutputGenerator_CrossTable(VQRDocument& inDocument);
    ~VQROutputGenerator_CrossTable() override;

protected:
    void _DoSort() override;
    bool _DoLoadData() override;
    void _DoPreprocessOutput() override;
    bool _DoGenerateOutput() override;
    void _DoAddHeaderContent() override;

private:
    void _GenerateOutputForRow(int16_t inKind, int32_t inRow);
    void _GenerateOutputForCell(VQRCrossData_Column* inColumn, int32_t& ioX, int16_t inKind, int32_t inRow);
    VQRDocument_Column* _Column(int32_t inIndex) const;

    std::unique_ptr<VQRCrossData> fData;
};
