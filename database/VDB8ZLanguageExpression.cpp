// The language expression of the engine: finding the process behind an
// engine base context, installing the engine's record as the current record
// of its table around each run, the one-time analysis of the automatic
// relations a formula needs, the error mapping, and the stream form (text,
// tokenized formula, parameter count and values).
#include "database/detail/VDB8ZLanguageExpression.h"

#include <cstring>
#include <new>
#include <set>

#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/detail/VDBRecord_db8z.h"
#include "database/VDBTableContext.h"
#include "values/context/VDBLanguageContext.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "values/context/VDBLanguageServices.h"
#include "values/context/VLanguageErrors.h"
#include "language/streams/TokenStreams.h"
#include "language/tokenizer/VTokensToText.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8Z.h"
#include "values/Conversions.h"
#include "values/VariableStream.h"

using namespace ovak;

namespace {

// Commands whose run may touch any table: the formula then needs both
// directions of automatic relations.
constexpr int kCmdExecute = 63;
constexpr int kCmdExecuteMethod = 1007;

// Overwrites the cell without freeing anything, so it is meant for cells that hold no value yet.
// The whole cell is zeroed, not just its kind, so that no stray payload is left for effcv or a
// conversion.
void dbexpr_SetUndefined(champvar_template<256>* ioCell)
{
    std::memset(ioCell, 0, sizeof *ioCell);
    ioCell->fKind = CV_Undefined;
}

int dbexpr_CommandNumber(const champoper& inToken)
{
    // A command token holds its number as a 16-bit value after the kinds.
    int16_t number = 0;
    // Copied bytewise because the payload need not be aligned for a 16-bit read.
    std::memcpy(&number, inToken.payload, sizeof number);
    return number;
}

}  // namespace

// Takes over the formula, which the destructor disposes of. Parameters are numbered from 1, so
// even an expression without any has one cell: slot 0, which stays undefined.
VDBLanguageExpression::VDBLanguageExpression(const VString& inText, calcrec** inFormula)
    : fFormula(inFormula), fOwnedCells(1), fCells(nullptr), fCount(0), fText(inText)
{
    dbexpr_SetUndefined(&fOwnedCells[0]);
    fCells = fOwnedCells.data();
}

// Borrows the caller's cells, which must outlive the expression; the formula is still taken over.
// A null array or a negative count gives a count of 0.
VDBLanguageExpression::VDBLanguageExpression(const VString& inText, calcrec** inFormula, int32_t inCount,
                                             champvar_template<256>* inCells)
    : fFormula(inFormula), fCells(inCells), fCount(inCells != nullptr && inCount > 0 ? inCount : 0), fText(inText),
      fOwnsParameters(false)
{
}

VDBLanguageExpression::~VDBLanguageExpression()
{
    if (fFormula != nullptr)
        DisposeFormula(fFormula);
    // Slot 0 is a placeholder without a value, so freeing starts at parameter 1.
    if (fOwnsParameters)
        for (size_t i = 1; i < fOwnedCells.size(); ++i)
            effcv(&fOwnedCells[i]);
    // Borrowed cells are detached, never freed.
    fCells = nullptr;
    fCount = 0;
}

VDBLanguageContext* VDBLanguageExpression::FindLanguageContext(CDB8ZBaseContext* inContext)
{
    // The cast checks nothing: the data attached to an engine context has to be the language
    // context of its process.
    return inContext != nullptr ? static_cast<VDBLanguageContext*>(inContext->GetAttachedData()) : nullptr;
}

int VDBLanguageExpression::RunFormula(VDBLanguageContext* inContext, calcrec** inFormula,
                                      champvar_template<256>* outResult)
{
    return RunFormula(inContext, inFormula, outResult, 0, nullptr);
}

int VDBLanguageExpression::RunFormula(VDBLanguageContext* inContext, calcrec** inFormula,
                                      champvar_template<256>* outResult, int32_t inCount,
                                      champvar_template<256>* inCells)
{
    VDBLanguageServices* services = inContext != nullptr ? inContext->GetServices() : nullptr;
    // Nothing runs in this case, and the result cell is left untouched.
    if (services == nullptr)
        return -1;
    // The engine may evaluate a formula while a method of the same process is running. The error
    // pending in the interpreter is therefore put aside, cleared for the run and put back
    // afterwards; the formula's own error travels only in the return value.
    VDBLanguageContext_interpreted* interpreted = VDBLanguageContext_interpreted::From(inContext);
    int32_t previous = interpreted != nullptr ? interpreted->GetError() : 0;
    if (interpreted != nullptr)
        interpreted->SetError(0);
    int error = services->ExecuteFormulaWithParameters(inFormula, outResult, inCount, inCells);
    if (interpreted != nullptr)
        interpreted->SetError(previous);
    return error;
}

void VDBLanguageExpression::_Execute(CDB8ZBaseContext* inContext, CDB8ZRecord* inRecord,
                                     champvar_template<256>* outResult, VError& outError,
                                     const std::vector<CachedRelatedRecord>* inCached)
{
    // Comes before every early return, because Execute and ExecuteForQuery call effcv on the cell
    // whatever the outcome.
    dbexpr_SetUndefined(outResult);
    VDBLanguageContext* language = FindLanguageContext(inContext);
    VDBLanguageServices* services = language != nullptr ? language->GetServices() : nullptr;
    if (services == nullptr) {
        outError = db8z_ThrowError(DB8Z_ERR_NO_LANGUAGE_CONTEXT);
        return;
    }
    // Without a record, or with a record that has no table, the number is 0: the formula then runs
    // with no record installed and no relations activated.
    int16_t tableNum = inRecord != nullptr && inRecord->GetTable() != nullptr ? inRecord->GetTable()->GetNum() : 0;
    VDBTableContext* table = tableNum != 0 ? services->GetTableContext(tableNum) : nullptr;
    VDBBaseContext* base = table != nullptr ? table->GetBaseContext() : nullptr;
    // The process's database context must be the one the engine runs in.
    if (base != nullptr && base->GetDB8ZBaseContext() != inContext) {
        outError = db8z_ThrowError(DB8Z_ERR_NO_LANGUAGE_CONTEXT);
        return;
    }

    bool pushed = false;
    if (table != nullptr && inRecord != nullptr) {
        // The record is installed only when the previous one could be kept
        // aside: the run must leave the table's current record as it was.
        auto* wrapper = new (std::nothrow) VDBRecord_db8z(table, inRecord);
        if (wrapper != nullptr) {
            pushed = table->PushCurrentRecordInternally();
            if (pushed)
                table->SetCurrentRecord(wrapper);
            // Gives up the local reference. An installed wrapper lives on as the table's current
            // record; one that was not installed goes away here.
            wrapper->Release();
        }
    }
    // Raised and lowered around the run. No return may be added between the two calls, or the
    // depth would stay too high.
    if (base != nullptr)
        base->IncrementEngineFormulaDepth();

    // A caller that passes cached related records gets no automatic relations from here. The
    // analysis is then left for a later run without them.
    if (table != nullptr && inCached == nullptr) {
        if (!fLinksAnalysed) {
            // The scan happens once for each expression; the two activation flags keep its outcome
            // for later runs.
            fLinksAnalysed = true;
            std::set<VDBTableContext*> manyToOne, oneToMany;
            table->GetAutomaticManyToOneContexts(manyToOne);
            table->GetAutomaticOneToManyContexts(oneToMany);
            bool markN1 = false, mark1N = false;
            champoper token;
            short pos = 0;
            // Each getchamp call reads one token and moves the position on, until the end token
            // plusrien.
            for (getchamp(fFormula, &token, &pos); token.kind != plusrien; getchamp(fFormula, &token, &pos)) {
                if (token.kind == xcritere) {
                    VDB8ZTableProxy* proxy = nullptr;
                    short field = 0;
                    // A field token without a table number resolves to the table of the record,
                    // which is passed as the default.
                    if (GetCritHandle(token, table->GetTableProxy(), &proxy, &field) && proxy != nullptr) {
                        VDBTableContext* other = services->GetTableContext(proxy->GetTableNumber());
                        // If the many-to-one set holds tables 2 and 5, a field of table 5 sets
                        // markN1, while a field of table 7 changes nothing. Once set, a mark stays
                        // set for the rest of the scan.
                        markN1 = markN1 || manyToOne.count(other) != 0;
                        mark1N = mark1N || oneToMany.count(other) != 0;
                    }
                } else if (token.kind == xproc || token.kind == extern8z || token.kind == pointeur ||
                           (token.kind == fonction && (dbexpr_CommandNumber(token) == kCmdExecute ||
                                                       dbexpr_CommandNumber(token) == kCmdExecuteMethod))) {
                    // The tables these tokens reach cannot be read from the formula itself, so
                    // both directions are taken as needed.
                    markN1 = mark1N = true;
                }
            }
            // A direction without any related table stays off, which spares the activation call on
            // every run.
            fActivateManyToOne = markN1 && !manyToOne.empty();
            fActivateOneToMany = mark1N && !oneToMany.empty();
        }
        if (fActivateManyToOne || fActivateOneToMany)
            table->ActivateAutomaticLinks(fActivateManyToOne, fActivateOneToMany, true);
    }

    int error = RunFormula(language, fFormula, outResult, fCount, fCells);

    if (base != nullptr)
        base->DecrementEngineFormulaDepth();
    // On success outError is not written, so callers must set it to VE_OK beforehand, as both
    // Execute methods do.
    if (error != 0)
        outError = vThrowError(LanguageErrorCode(error));
    // Pulled only after a push that succeeded; otherwise a record kept aside by someone else would
    // be taken. A failed run gets here too, so the table's record is restored in either case.
    if (pushed)
        (void)table->PullCurrentRecordInternally();
}

VValueSingle* VDBLanguageExpression::Execute(CDB8ZBaseContext* inContext, void*, CDB8ZRecord* inRecord,
                                            VError& outError, const std::vector<CachedRelatedRecord>* inCached)
{
    outError = VE_OK;
    const VValueSingle* result = nullptr;
    champvar_template<256> cell;
    _Execute(inContext, inRecord, &cell, outError, inCached);
    if (outError == VE_OK)
        (void)CVToVValue(cell, &result);
    // The cell is emptied right after the conversion, so the converted value must not depend on
    // it.
    effcv(&cell);
    // A conversion that gives nothing becomes an error, so a null result always comes with one.
    if (result == nullptr && outError == VE_OK)
        outError = vThrowError(VE_MEMORY_FULL);
    return const_cast<VValueSingle*>(result);
}

bool VDBLanguageExpression::ExecuteForQuery(CDB8ZBaseContext* inContext, void*, CDB8ZRecord* inRecord,
                                            VError& outError)
{
    outError = VE_OK;
    champvar_template<256> cell;
    _Execute(inContext, inRecord, &cell, outError, nullptr);
    // Only a true Boolean selects the record: a number 1 or an undefined result counts as false. A
    // failed run also gives false, and outError tells the two apart.
    bool result = outError == VE_OK && cell.fKind == CV_Bool && cell.fPayload[0] != 0;
    effcv(&cell);
    return result;
}

VError VDBLanguageExpression::GetDescription(VString& outText)
{
    outText.Clear();
    // The text is rebuilt from the tokens, not taken from the stored source text. Without a
    // formula it stays empty and the call still succeeds.
    if (fFormula != nullptr) {
        CTokens2Text text(fFormula, nullptr, false, false, false, nullptr);
        text.SetVirtualStructMode(false);
        text.Compute();
        text.GetText(outText);
    }
    return VE_OK;
}

VError VDBLanguageExpression::PutInto(VStream* ioStream)
{
    if (ioStream == nullptr)
        return VE_INVALID_PARAMETER;
    // Tested before the first write, so that a refused formula leaves nothing in the stream.
    if (fFormula != nullptr && (*fFormula)->tokenLength == -1)
        return db8z_ThrowError(1091);
    VError err = fText.WriteToStream(ioStream);
    if (err == VE_OK)
        err = wWriteCalcToStream(ioStream, fFormula);
    // Text, formula, count and values must keep this order, because Creator reads them back in the
    // same one.
    if (err == VE_OK)
        err = ioStream->PutLong(fCount);
    // Slot 0 is not written; Creator makes a new one.
    for (int32_t i = 1; i <= fCount && err == VE_OK; ++i)
        err = WriteChampVarToStream(ioStream, fCells[i], nullptr);
    return err != VE_OK ? err : ioStream->GetLastError();
}

IRefCountable* VDBLanguageExpression::Creator(VStream* inStream, VError& outError)
{
    if (inStream == nullptr)
        return nullptr;
    VString text;
    calcrec** formula = nullptr;
    if (text.ReadFromStream(inStream) != VE_OK || wReadCalcFromStream(inStream, 0, &formula) != VE_OK ||
        formula == nullptr) {
        // Covers a read that fails after it has already produced a formula.
        if (formula != nullptr)
            DisposeFormula(formula);
        return nullptr;
    }
    int32_t count = 0;
    // Every value takes at least one byte: a count beyond what remains is
    // refused before anything is made for it.
    if (inStream->Get(&count) != VE_OK || count < 0 || int64_t(count) > inStream->GetRemaining()) {
        DisposeFormula(formula);
        return nullptr;
    }
    std::vector<champvar_template<256>> cells;
    try {
        // One more than the count, for slot 0: 3 parameters need 4 cells and use slots 1 to 3.
        cells.resize(size_t(count) + 1);
    } catch (const std::bad_alloc&) {
        DisposeFormula(formula);
        return nullptr;
    }
    dbexpr_SetUndefined(&cells[0]);
    for (int32_t i = 1; i <= count; ++i) {
        dbexpr_SetUndefined(&cells[size_t(i)]);
        if (ReadChampVarFromStream(inStream, &cells[size_t(i)], nullptr) != VE_OK) {
            // If value 3 cannot be read, values 1 and 2 are freed here, as no expression owns them
            // yet.
            for (int32_t j = 1; j < i; ++j)
                effcv(&cells[size_t(j)]);
            DisposeFormula(formula);
            return nullptr;
        }
    }
    // From here on the formula belongs to the expression, so only the failure branch still
    // disposes of it.
    auto* expression = new (std::nothrow) VDBLanguageExpression(text, formula);
    if (expression == nullptr) {
        for (int32_t j = 1; j <= count; ++j)
            effcv(&cells[size_t(j)]);
        DisposeFormula(formula);
        outError = VE_MEMORY_FULL;
        return nullptr;
    }
    // The expression owns the values it read.
    expression->fOwnedCells.swap(cells);
    // The swap moved the one-cell buffer made by the constructor into the local vector, which is
    // about to be destroyed. The pointer must follow the new buffer before anyone uses it.
    expression->fCells = expression->fOwnedCells.data();
    expression->fCount = count;
    return static_cast<DB8ZLanguageExpression*>(expression);
}

void VDBLanguageExpression::RegisterCreator()
{
    // The signature ties a stored expression to Creator, so the engine can rebuild it from a
    // stream.
    CDB8ZManager::Get()->RegisterCreator(kLanguageExpressionSignature, &VDBLanguageExpression::Creator);
}

// Makes the default null record the current record of the table. It does nothing and reports no
// error when the process or the table cannot be found.
void VDBLanguageExpression::ResetSelectionsAndRecords(CDB8ZBaseContext* inContext, void*, int16_t inTableNum,
                                                      VError&, const std::vector<CachedRelatedRecord>*)
{
    VDBLanguageContext* language = FindLanguageContext(inContext);
    VDBLanguageServices* services = language != nullptr ? language->GetServices() : nullptr;
    VDBTableContext* table = services != nullptr ? services->GetTableContext(inTableNum) : nullptr;
    if (table == nullptr)
        return;
    VDBRecord_null* null = table->RetainDefaultNullRecord();
    if (null != nullptr) {
        table->SetCurrentRecord(static_cast<VDBRecord*>(null));
        // Gives back the reference obtained from RetainDefaultNullRecord, once the table has been
        // given the record.
        static_cast<VDBRecord*>(null)->Release();
    }
}
