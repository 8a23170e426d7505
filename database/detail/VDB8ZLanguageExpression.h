// VDBLanguageExpression: a tokenized formula handed to the engine, which
// calls it record by record (query criteria and sort keys it cannot compute
// itself). It runs the formula in the language context of the process that
// owns the engine context (the data the process attached to its engine base
// context), with the engine's record made the current record of its table
// while it runs, and can be written to a stream and rebuilt from it.
// Thread rule: called in the task of the process that owns the engine
// context; only the reference count is shared.
#pragma once

#include <cstdint>
#include <vector>

#include "values/tokens/TokenFormat.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/engine/DB8ZLanguageExpression.h"
#include "values/ChampVar.h"

class VDBLanguageContext;

class VDBLanguageExpression : public ovak::VObject, public ovak::DB8ZLanguageExpression {
public:
    // Takes the formula (disposed with the expression); no parameters.
    VDBLanguageExpression(const ovak::VString& inText, calcrec** inFormula);
    // Takes the formula; the parameters are the caller's cells 1..inCount
    // (cell 0 unused), borrowed: they must outlive the expression's runs and
    // are never freed by it.
    VDBLanguageExpression(const ovak::VString& inText, calcrec** inFormula, int32_t inCount,
                          champvar_template<256>* inCells);
    ~VDBLanguageExpression() override;
    // An expression owns its formula and points at the cells it owns: a
    // copy would dispose the formula twice and read the original's cells.
    VDBLanguageExpression(const VDBLanguageExpression&) = delete;
    VDBLanguageExpression& operator=(const VDBLanguageExpression&) = delete;

    // The creator registered with the engine under kLanguageExpressionSignature.
    static ovak::IRefCountable* Creator(ovak::VStream* inStream, ovak::VError& outError);
    static constexpr ovak::OsType kLanguageExpressionSignature = ovak::FourCC("lexp");
    // Registers the creator with the engine manager (once is enough).
    static void RegisterCreator();

    // DB8ZLanguageExpression
    ovak::VValueSingle* Execute(ovak::CDB8ZBaseContext* inContext, void* ioContext, ovak::CDB8ZRecord* inRecord,
                                ovak::VError& outError,
                                const std::vector<ovak::CachedRelatedRecord>* inCached) override;
    bool ExecuteForQuery(ovak::CDB8ZBaseContext* inContext, void* ioContext, ovak::CDB8ZRecord* inRecord,
                         ovak::VError& outError) override;
    ovak::VError GetDescription(ovak::VString& outText) override;
    ovak::VError PutInto(ovak::VStream* ioStream) override;
    void ResetSelectionsAndRecords(ovak::CDB8ZBaseContext* inContext, void* ioContext, int16_t inTableNum,
                                   ovak::VError& outError,
                                   const std::vector<ovak::CachedRelatedRecord>* inCached) override;

    const ovak::VString& GetText() const { return fText; }
    calcrec** GetFormula() const { return fFormula; }
    int32_t CountParameters() const { return fCount; }
    bool OwnsParameters() const { return fOwnsParameters; }
    bool AreLinksAnalysed() const { return fLinksAnalysed; }
    bool ActivatesManyToOne() const { return fActivateManyToOne; }
    bool ActivatesOneToMany() const { return fActivateOneToMany; }

    // The language context attached to an engine base context, or null.
    static VDBLanguageContext* FindLanguageContext(ovak::CDB8ZBaseContext* inContext);
    // Runs a formula in a language context as the engine's formulas run:
    // the context's error is cleared for the run and put back after it, so
    // that an error left by earlier code neither fails this run nor is lost.
    // The language error number of the run (0 success; -1 without services).
    static int RunFormula(VDBLanguageContext* inContext, calcrec** inFormula, champvar_template<256>* outResult);
    // The same with the parameters $1..inCount in inCells 1..inCount.
    static int RunFormula(VDBLanguageContext* inContext, calcrec** inFormula, champvar_template<256>* outResult,
                          int32_t inCount, champvar_template<256>* inCells);

private:
    // Runs the formula for the record into outResult (kind undefined first).
    void _Execute(ovak::CDB8ZBaseContext* inContext, ovak::CDB8ZRecord* inRecord, champvar_template<256>* outResult,
                  ovak::VError& outError, const std::vector<ovak::CachedRelatedRecord>* inCached);

    calcrec** fFormula = nullptr;
    std::vector<champvar_template<256>> fOwnedCells;   // cells 0..n when owned
    champvar_template<256>* fCells = nullptr;          // cells 0..n
    int32_t fCount = 0;
    ovak::VString fText;
    bool fOwnsParameters = true;
    bool fLinksAnalysed = false;
    bool fActivateManyToOne = false;
    bool fActivateOneToMany = false;
};
