// The subtable context of a process: the subrecords of its master table
// context's current record, reached through the master record's subtable
// value (platform/engine/DB8ZSubTable.h), whose own selection is this
// context's selection (positions 1-based within it). The master holds it in
// its list and tells it whenever its current record changes; the context
// then starts over.
// Thread rule: used only by the task of the process that owns the master.
#pragma once

#include <cstdint>
#include <vector>

#include "database/detail/VDBArrayDataSource.h"
#include "database/VDBQueryConversion.h"
#include "database/VDBTableContext_db8z.h"
#include "values/ArrayStats.h"
#include "values/ChampVar.h"

namespace ovak {
class CDB8ZSubTable;
}

class VDBLanguageContext;

class VDBTableContext_db8z_SubTable : public VDBTableContext_db8z {
public:
    VDBTableContext_db8z_SubTable(VDBBaseContext_db8z* inBaseContext, ovak::VDB8ZTableProxy* inProxy,
                                  VDBTableContext_db8z_Table* inMaster, int16_t inField);
    ~VDBTableContext_db8z_SubTable() override;

    VDBTableContext_db8z_Table* GetMaster() const { return fMaster; }
    int16_t GetMasterField() const { return fField; }
    // The master is going away: this context answers as one without a value.
    void _ForgetMaster() { fMaster = nullptr; }
    // The subtable value of the master's current record, or none.
    ovak::CDB8ZSubTable* _GetSubTable() const;

    bool IsSubTable() const override { return true; }
    bool IsReadOnly() const override;
    void ExcludeFromAutoLinkActivation() override {}
    void IncludeInAutoLinkActivation() override {}
    bool IsExcludedFromAutoLinkActivation() const override { return false; }

    // (the master's current record stamp << 16) | this selection stamp.
    int32_t GetSelectionStamp() const override;
    int32_t CountRecords() const override;
    int32_t CountSelectedRecords() const override;
    // The master has a new current record: position 1 when it has selected
    // subrecords (none loaded), else 0.
    void MasterRecordChanged();

    void AllRecords(uint32_t inFlags) override;
    bool GotoSelectedRecord(int32_t inIndex, uint32_t inFlags) override;
    bool GotoRecord(int32_t inIndex, uint32_t inFlags) override;
    bool EndSelection() const override;
    bool NextRecordAfterEndSelection() override { return UnloadCurrentRecord(false); }
    bool DeleteSelectedRecord(int32_t inIndex, uint32_t inMode) override;
    bool DeleteCurrentRecord(uint32_t inMode) override;
    bool AddNewRecordToSelection() override;

    // A formula run once for every selected subrecord, then the first one.
    [[nodiscard]] bool ApplyFormula(VDBLanguageContext* inContext, calcrec** inFormula);
    // The subrecords for which the formula is true become the selection.
    // Only mode 0 into the current selection without a limit is supported.
    // The formula's $1..inParamCount are inParams 1..inParamCount (cell 0
    // unused). While it runs over the subrecords the formula-evaluation
    // counter of the context's owner is raised (so is it for ApplyFormula).
    [[nodiscard]] bool QueryByFormula(VDBLanguageContext* inContext, calcrec** inFormula, int32_t inParamCount,
                                      champvar_template<256>* inParams, const VDBQuerySettings& inSettings);
    [[nodiscard]] bool SortCurrentSelection(VDBLanguageContext* inContext, const std::vector<VDBSortLine>& inLines);
    // Statistics over the selected subrecords into outResult (undefined
    // first). The selection and path arguments are not used.
    [[nodiscard]] bool ComputeStatisticsOnSelection(int16_t inField, EStatisticalFunction inFunction,
                                                    ovak::CDB8ZSelection* inSelection,
                                                    champvar_template<256>* outResult, const ovak::VString* inPath);
    // Selected subrecords inFrom..inTo (0-based) appended to the arrays.
    [[nodiscard]] bool SelectionToArrays(std::vector<FieldAndSourceArray>& ioItems, int32_t inFrom, int32_t inTo);

private:
    void _Bump() { ++fSelectionStamp; }

    VDBTableContext_db8z_Table* fMaster;   // not owned: it holds this context
    int16_t fField;
    uint16_t fSelectionStamp = 0;
};
