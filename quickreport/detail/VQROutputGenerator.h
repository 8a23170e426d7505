// Running a quick report: a generator walks the selection of the report's
// table record by record, computes the control breaks and their subtotals
// and drives an output (VQROutput) through documents, pages, the header,
// rows and cells. The generator knows nothing of paper or files; the output
// decides what each call writes. VQROutputGenerator holds the run (the
// selections saved and restored around it, the sort, the loop);
// VQROutputGenerator_ListReport prints one row per record with its break
// rows, innermost break first, and the grand total at the end.
// Thread rule: made on the stack of the language process that asks for the
// report, for one run.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "formeditor/wizard/VFormWizard.h"
#include "quickreport/detail/VQROutputSettings.h"

class VDBBaseContext;
class VDBLanguageContext;
class VDBTableContext;
class VQRDocument;
class VQRDocument_Column;

namespace ovak {
class CDB8ZSelection;
class V8ZProgressIndicator;
class VValueSingle;
}   // namespace ovak

// The progress of a measuring pass: the standard progress window of an
// action, which the user may stop.
class CQR_RunState {
public:
    explicit CQR_RunState(int16_t inTable);
    ~CQR_RunState();
    CQR_RunState(const CQR_RunState&) = delete;
    CQR_RunState& operator=(const CQR_RunState&) = delete;

    void OpenCadran(int32_t inAction, int32_t inMaximum);
    void DrawCadran(int32_t inPosition);
    bool IsCadranInterrupted() const;
    void CloseCadran();
    int16_t GetTable() const { return fTable; }

private:
    int16_t fTable;
    bool fOpen = false;
    ovak::V8ZProgressIndicator* fProgress = nullptr;
};

class VQROutputGenerator {
public:
    explicit VQROutputGenerator(VQRDocument& inDocument);
    virtual ~VQROutputGenerator();
    VQROutputGenerator(const VQROutputGenerator&) = delete;
    VQROutputGenerator& operator=(const VQROutputGenerator&) = delete;

    // Runs into a new output of the document's settings, in the process of
    // inContext; false when nothing ran.
    bool Run(VDBLanguageContext* inContext);
    // Runs into a print preview, the document's settings left alone; false
    // when this build has no preview output.
    bool RunPrintPreview(VDBLanguageContext* inContext);
    // Runs into inOutput (taken, deleted at the end of the run).
    bool RunInto(VQROutput* inOutput, VDBLanguageContext* inContext);

    int16_t GetRunTable() const { return fRunTable; }
    // The progress of the run when its output asks for one (null otherwise
    // and outside a run): one session over the run table's records.
    ovak::V8ZProgressIndicator* GetProgressIndicator() const { return fProgress; }

    // The chain of many-to-one relations leading from table inFrom to table
    // inTo, from inTo outward: for each relation its one-side pair (table,
    // field), then its many-side pair. True when at least one relation was
    // found. Needs a run's base context.
    bool MyFindRelateMany(int16_t inFrom, int16_t inTo, ovak::AFieldDescArray* outPath);

protected:
    virtual void _DoSort() = 0;
    virtual bool _DoLoadData() = 0;
    virtual void _DoPreprocessOutput() = 0;
    virtual bool _DoGenerateOutput() = 0;
    virtual void _DoAddHeaderContent() = 0;

    // The context of the run table, or null.
    VDBTableContext* _RunTableContext() const;
    // Makes record inRecord (1-based) of the run table's selection current
    // and moves every column's value to its previous value before loading
    // the new one; the document then compares them.
    bool _GotoRecord(int32_t inRecord);
    // Loads the columns' values again from the current records.
    void _LoadValues(bool inFirst);
    // Sorts the run table's selection on the columns (0-based index,
    // ascending), first one first.
    void _SortRunTable(const std::vector<std::pair<int32_t, bool>>& inColumns);
    bool _StartPageAndOutputHeader();
    void _ClearAllValues();
    int32_t _RecordCount() const;

    VQRDocument& fDocument;
    std::unique_ptr<VQROutput> fOutput;
    int16_t fRunTable = -1;
    int32_t fCurrentRecord = 0;
    bool fRelateOne = false;
    // This run marked the document as running.
    bool fMarkedInRun = false;
    VDBLanguageContext* fLanguageContext = nullptr;
    VDBBaseContext* fBaseContext = nullptr;
    ovak::V8ZProgressIndicator* fProgress = nullptr;

private:
    bool _InitializeRun();
    // The sort, the walk of the records and the output, under one read
    // snapshot.
    bool _WalkAndOutput();
    // The table whose records become the rows: the report's table, or the
    // many-side table reached through automatic relations from the
    // columns' tables (its records then selected); -1 when none fits.
    int16_t _AutoJoin();
    bool _FindRelateManyRecursive(int16_t inTable, int16_t inTarget, std::vector<int32_t>& ioVisited,
                                  ovak::AFieldDescArray* ioPath);
    bool _IsAutomaticPath(const ovak::AFieldDescArray& inPath) const;
    void _SaveSelectionOf(VDBTableContext* inContext);
    void _SaveTableSelections();
    void _RestoreTableSelections();
    void _CleanupAfterRun();

    // Retained selections, put back after the run.
    std::map<VDBTableContext*, ovak::CDB8ZSelection*> fSavedSelections;
};

class VQROutputGenerator_ListReport : public VQROutputGenerator {
public:
    explicit VQROutputGenerator_ListReport(VQRDocument& inDocument);
    ~VQROutputGenerator_ListReport() override;

protected:
    void _DoSort() override;
    bool _DoLoadData() override { return true; }
    void _DoPreprocessOutput() override;
    bool _DoGenerateOutput() override;
    void _DoAddHeaderContent() override;

private:
    void _ComputeAutoWidth();
    void _AdjustAutoWidthForCell(VQRDocument_Column* inColumn, const ovak::VValueSingle* inValue);
    void _AdjustAutoWidthForBreak(int32_t inLevel, const ovak::VString& inTitle);
    // The highest level whose sorted column changed, -1 for none.
    int32_t _FindMostSignificantBreak() const;
    // Prints (or measures) every break up to inLevel, innermost first, and
    // adds the current record to the accumulators of every level.
    void _PrintBreaks(int32_t inLevel, bool inMeasureOnly);
    void _PrintBreak(int32_t inLevel, const ovak::VString& inTitle);
    // The column's value, or a blank cell with null.
    void _PrintCell(VQRDocument_Column* inColumn, ovak::VValueSingle* inValue);
    // The detail rows of the current record, or their measures.
    void _OutputRecord(bool inMeasureOnly);

    std::map<VQRDocument_Column*, std::unique_ptr<ovak::VValueSingle>> fLastValues;
    // The list given for each detail cell, kept for its room.
    VQRValueList fCellValues;
};
