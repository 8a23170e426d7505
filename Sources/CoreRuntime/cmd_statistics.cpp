// The statistics commands of the language: sum, average, maximum and
// minimum of a field over a table's current selection or of an array, and
// standard deviation, variance and sum of squares of an array or of the
// values accumulated by the print run of a field. While the process
// prints, the functions of a field read what its run accumulated (through
// the reader the form printing installs). And a formula applied to every
// record of a table's current selection.
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

#include "Sources/CoreRuntime/VPrintStatistics.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/DataCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/VDBSubTableContext.h"
#include "database/VDBTableContext.h"
#include "database/VDBTableContextQueries.h"
#include "database/VDBTableContext_db8z.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VDBLanguageContext.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/tokens/TokenFormat.h"
#include "platform/core/VValue.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"
#include "values/ArrayStats.h"
#include "values/Conversions.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VFormulaParams.h"
#include "values/calling/VTableParams.h"
#include "values/datasources/VDataSourceProxy.h"

namespace ovak {

namespace {
std::atomic<VPrintStatisticsReader> sPrintStatistics{nullptr};
}

void SetPrintStatisticsReader(VPrintStatisticsReader inReader) { sPrintStatistics = inReader; }
VPrintStatisticsReader GetPrintStatisticsReader() { return sPrintStatistics; }

}   // namespace ovak

namespace ovak::coreruntime {

namespace {

// The value the print run of the process accumulated; false when the
// process does not print.
bool sta_PrintStatistic(EStatisticalFunction inFunction, int16_t inTable, int16_t inField, double& outValue,
                        const V8ZPointer* inVariable = nullptr)
{
    VPrintStatisticsReader reader = GetPrintStatisticsReader();
    return reader != nullptr && reader(int32_t(inFunction), inTable, inField, inVariable, outValue);
}

constexpr int16_t sta_kErrNotNumeric = 28;
constexpr int16_t sta_kErrNeitherFieldNorArray = 52;
constexpr uint8_t sta_kComputing = 13;
constexpr uint8_t sta_kWriting = 1;

bool sta_IsNumericKind(uint8_t inKind)
{
    return inKind == CV_Real || inKind == CV_Long || inKind == CV_Word || inKind == CV_Long8 || inKind == CV_Float;
}

// A plain variable's statistic while the process prints: what its run
// accumulated (error 28 for a variable that is not numeric); false when the
// process does not print or parameter 1 designates no variable.
bool sta_PrintVariableStatistic(runtime8zLink* inLink, EStatisticalFunction inFunction, bool& outOK)
{
    VRefPtr<VDataSource> ds(CreateDataSource(inLink, 1, true), false);
    VRefPtr<V8ZPointer> variable = ds ? AdoptRef(ds->RetainSourcePointer()) : VRefPtr<V8ZPointer>();
    double printed = 0;
    if (inFunction == 0 || !variable || !variable->IsVariablePointer() ||
        !sta_PrintStatistic(inFunction, 0, 0, printed, variable.Get()))
        return false;
    int16_t length = 0;
    outOK = sta_IsNumericKind(ds->GetValueKind(length));
    if (!outOK)
        datacmds::RaiseError(inLink, sta_kErrNotNumeric);
    returnReal(inLink, outOK ? printed : 0);
    return true;
}

// Whether parameter 1 is written as a field or table reference.
bool sta_IsFieldOperand(runtime8zLink* inLink)
{
    if (inLink->fParameterCount < 1 || inLink->fParameters[0] == nullptr)
        return false;
    const champvar_template<256>& cell = *inLink->fParameters[0];
    return cell.fSpare == kParamMode_Reference && cell.fKind == xcritere;
}

// The statistic of an array parameter written into the result cell; false
// when parameter 1 is no array (nothing reported then).
bool sta_ArrayStatistic(runtime8zLink* inLink, EStatisticalFunction inFunction, bool* outOK)
{
    VRefPtr<VDataSource> ds(CreateDataSource(inLink, 1, true), false);
    if (!ds)
        return false;
    VDataSource_array array(ds.Get());
    if (!array._LoadArray())
        return false;
    VValueSingle* value = nullptr;
    EDataSourceError err = array.ComputeStatistics(inFunction, valuecmds::Collator(inLink), value);
    std::unique_ptr<VValueSingle> owned(value);
    if (err != kDS_OK || !owned) {
        (void)ReportDataSourceError(inLink->fBlock, err != kDS_OK ? err : kDS_WrongKind, sta_kComputing);
        *outOK = false;
        return true;
    }
    champvar_template<256> cell{};
    BuildEmptyCV(CV_Undefined, 0, &cell);
    if (VValueToCV(*owned, &cell) != 0) {
        DisposeCV(&cell);
        (void)ReportDataSourceError(inLink->fBlock, kDS_WrongKind, sta_kWriting);
        *outOK = false;
        return true;
    }
    DisposeCV(inLink->fResult);
    *inLink->fResult = cell;
    *outOK = true;
    return true;
}

void do_sommoy(runtime8zLink* inLink)
{
    const int32_t number = inLink->GetCommandNumber();
    const auto function = EStatisticalFunction(number >= 1 && number <= 4 ? number : 0);
    if (sta_IsFieldOperand(inLink)) {
        int16_t table = 0;
        int16_t field = 0;
        if (!tableparams::GetTableFieldParam(inLink, 1, true, &table, &field)) {
            valuecmds::SetOK(inLink, false);
            return;
        }
        VDBTableContext* t = inLink->GetTableContext(table);
        if (t == nullptr) {
            valuecmds::SetOK(inLink, true);
            return;
        }
        int16_t length = 0;
        const bool numeric = sta_IsNumericKind(t->GetFieldKind(field, &length));
        // While the process prints, the values its run accumulated.
        if (double printed = 0; function != 0 && sta_PrintStatistic(function, table, field, printed)) {
            if (!numeric)
                datacmds::RaiseError(inLink, sta_kErrNotNumeric);
            returnReal(inLink, numeric ? printed : 0);
            valuecmds::SetOK(inLink, numeric);
            return;
        }
        CDB8ZSelection* selection = t->GetDB8ZSelection();
        CDB8ZTable* engineTable = t->GetDB8ZTable();
        CDB8ZField* engineField = engineTable != nullptr ? engineTable->GetField(field) : nullptr;
        if (function == 0 || !numeric || engineField == nullptr) {
            valuecmds::SetOK(inLink, false);
            return;
        }
        DB8ZStatistics stats;
        if (selection != nullptr && selection->ComputeStatistics(engineField, t->GetDB8ZBaseContext(), stats) != VE_OK) {
            valuecmds::SetOK(inLink, false);
            return;
        }
        double value = 0;
        switch (function) {
            case eStatSum: value = stats.fSum; break;
            case eStatAverage: value = stats.fAverage; break;
            case eStatMax: value = stats.fMax; break;
            case eStatMin: value = stats.fMin; break;
            default: break;
        }
        returnReal(inLink, value);
        valuecmds::SetOK(inLink, true);
        return;
    }
    bool ok = false;
    if (sta_ArrayStatistic(inLink, function, &ok)) {
        valuecmds::SetOK(inLink, ok);
        return;
    }
    // A plain variable: only a print accumulates its values.
    if (sta_PrintVariableStatistic(inLink, function, ok)) {
        valuecmds::SetOK(inLink, ok);
        return;
    }
    valuecmds::SetOK(inLink, true);
}

void do_stati(runtime8zLink* inLink)
{
    EStatisticalFunction function = EStatisticalFunction(0);
    switch (inLink->GetCommandNumber()) {
        case kCmd_StandardDeviation:
            function = eStatStandardDeviation;
            break;
        case kCmd_Variance:
            function = eStatVariance;
            break;
        case kCmd_SumOfSquares:
            function = eStatSumSquares;
            break;
        default: break;
    }
    if (sta_IsFieldOperand(inLink)) {
        int16_t table = 0;
        int16_t field = 0;
        if (!tableparams::GetTableFieldParam(inLink, 1, true, &table, &field)) {
            returnReal(inLink, 0);
            return;
        }
        VDBTableContext* t = inLink->GetTableContext(table);
        int16_t length = 0;
        if (t == nullptr || !sta_IsNumericKind(t->GetFieldKind(field, &length))) {
            datacmds::RaiseError(inLink, sta_kErrNotNumeric);
            returnReal(inLink, 0);
            return;
        }
        // The print accumulation of the field while the process prints;
        // none otherwise: n = S = Q = 0.
        double result = 0;
        if (!sta_PrintStatistic(function, table, field, result)) {
            const double n = 0;
            const double s = 0;
            const double q = 0;
            const double variance = (q * n - s * s) / ((n - 1) * n);
            switch (function) {
                case eStatVariance:
                    result = variance;
                    break;
                case eStatStandardDeviation:
                    result = std::pow(variance, 0.5);
                    break;
                case eStatSumSquares:
                    result = q;
                    break;
                default:
                    break;
            }
        }
        returnReal(inLink, result);
        return;
    }
    bool ok = false;
    if (!sta_ArrayStatistic(inLink, function, &ok) && !sta_PrintVariableStatistic(inLink, function, ok)) {
        datacmds::RaiseError(inLink, sta_kErrNeitherFieldNorArray);
        returnReal(inLink, 0);
    }
}

// 70: the formula runs once for every record of the table's current
// selection, each record saved after it (the table context's work); OK is
// its success, 0 without a formula or a table context.
void do_apply(runtime8zLink* inLink)
{
    int16_t table = 0;
    const int next = ParseFirstTableParam(inLink, table, true);
    if (table == 0)
        return;
    bool compiled = false;
    calcrec** formula = ParseFormula(inLink, next, &compiled);
    if (formula == nullptr) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VDBTableContext* t = inLink->GetTableContext(table);
    bool ok = false;
    if (auto* sub = dynamic_cast<VDBTableContext_db8z_SubTable*>(t))
        ok = sub->ApplyFormula(runtime8zLink::LanguageContextOf(inLink), formula);
    else if (auto* main = dynamic_cast<VDBTableContext_db8z_Table*>(t))
        ok = dbq_ApplyFormula(main, runtime8zLink::LanguageContextOf(inLink), formula);
    DisposeFormula(formula);
    valuecmds::SetOK(inLink, ok);
}

}  // namespace

void InstallCommands_statistics()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_Sum, &do_sommoy},         {kCmd_Average, &do_sommoy},          {kCmd_Maximum, &do_sommoy},
        {kCmd_Minimum, &do_sommoy},     {kCmd_StandardDeviation, &do_stati}, {kCmd_Variance, &do_stati},
        {kCmd_SumOfSquares, &do_stati}, {kCmd_ApplyToSelection, &do_apply},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace ovak::coreruntime
