/*
 * Copies lists between C++ vectors and the array parameters of a command. The text, picture, real
 * and longint setters bind the parameter as an array, empty it, size it, store the elements one by
 * one and flush. The object setter instead builds a complete array cell first and gives it to the
 * parameter's data source in one step. The reader goes the other way: it takes the whole array out
 * as one cell and turns its elements into texts. A false result means that the transfer did not
 * complete.
 */
#include "Sources/CoreRuntime/detail/SystemCmdsSupport.h"

#include "platform/core/VPictureValue.h"
#include "platform/core/VRefPtr.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSourceProxy.h"

namespace ovak::systemcmds {

using Cell = champvar_template<256>;

bool SetTextArrayParam(runtime8zLink* inLink, int inNumber, const std::vector<VString>& inTexts)
{
    VDataSource_array_link array(inLink, inNumber, false);
    const int32_t count = int32_t(inTexts.size());
    // The target is tested first, so nothing is resized when the parameter gave no array. Sizing
    // to 0 before sizing to the count keeps old elements from surviving into the new content. An
    // empty vector gives an empty array: both sizes are 0, the loop does not run and the flush
    // still happens.
    if (array.GetTarget() == nullptr || !array.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true) ||
        !array.ResizeForKindAndReport(count, CV_StrUnicodeArray, 0, true))
        return false;
    EDataSourceError err = kDS_OK;
    // Array elements count from 1 and the vector from 0: with three texts, i runs from 1 to 3 and
    // reads indexes 0 to 2. The first failing store ends the loop.
    for (int32_t i = 1; i <= count && err == kDS_OK; ++i)
        err = array.SetString(i, inTexts[size_t(i) - 1]);
    // Flushed only when every element was stored; otherwise err keeps the first failure for the
    // report below.
    if (err == kDS_OK)
        err = array.Flush();
    return ReportDataSourceError(inLink->fBlock, err, CV_StrUnicodeArray, false, 62);
}

bool SetObjectArrayParam(runtime8zLink* inLink, int inNumber, const std::vector<VRefPtr<VJSONObject>>& inObjects)
{
    // The cell must be made a valid empty value before NewArray works on it.
    Cell array;
    BuildEmptyCV(CV_Undefined, 0, &array);
    if (NewArray(&array, CV_ObjectArray, 0, 0) != kCV_OK)
        return ReportDataSourceError(inLink->fBlock, kDS_NoMemory, CV_ObjectArray);
    bool ok = true;
    // Once one add fails, ok stays false and the && skips the adds for the remaining objects.
    for (const VRefPtr<VJSONObject>& object : inObjects)
        ok = ok && AddObjectToArray(&array, object.Get()) == kCV_OK;
    // A parameter that gives no data source has reported why already.
    VRefPtr<VDataSource> target = AdoptRef(CreateDataSource(inLink, inNumber, false));
    // Until SetValue is reached the array belongs to this function, so both failures dispose it
    // here. A failed add is reported as lack of memory, even when the target is null as well.
    if (!ok || target == nullptr) {
        DisposeCV(&array);
        return ok ? false : ReportDataSourceError(inLink->fBlock, kDS_NoMemory, CV_ObjectArray);
    }
    // The array goes over with the hand-over option, which is why no DisposeCV follows this call.
    return ReportDataSourceError(inLink->fBlock, target->SetValue(array, kDSOpt_HandOver), CV_ObjectArray);
}

bool SetPictureArrayParam(runtime8zLink* inLink, int inNumber, const std::vector<VPicture>& inPictures)
{
    VDataSource_array_link array(inLink, inNumber, false);
    const int32_t count = int32_t(inPictures.size());
    if (array.GetTarget() == nullptr || !array.ResizeForKindAndReport(0, CV_PictArray, 0, true) ||
        !array.ResizeForKindAndReport(count, CV_PictArray, 0, true))
        return false;
    EDataSourceError err = kDS_OK;
    // As for texts, i is the element number and i - 1 the vector index; a failing picture stops
    // the loop and its error is the one reported.
    for (int32_t i = 1; i <= count && err == kDS_OK; ++i)
        err = array.SetVPicture(i, inPictures[size_t(i) - 1]);
    if (err == kDS_OK)
        err = array.Flush();
    return ReportDataSourceError(inLink->fBlock, err, CV_PictArray, false, 62);
}

bool SetRealArrayParam(runtime8zLink* inLink, int inNumber, const std::vector<double>& inValues)
{
    VDataSource_array_link array(inLink, inNumber, false);
    const int32_t count = int32_t(inValues.size());
    if (array.GetTarget() == nullptr || !array.ResizeForKindAndReport(0, CV_RealArray, 0, true) ||
        !array.ResizeForKindAndReport(count, CV_RealArray, 0, true))
        return false;
    EDataSourceError err = kDS_OK;
    for (int32_t i = 1; i <= count && err == kDS_OK; ++i)
        err = array.SetReal(i, inValues[size_t(i) - 1]);
    if (err == kDS_OK)
        err = array.Flush();
    return ReportDataSourceError(inLink->fBlock, err, CV_RealArray, false, 62);
}

bool SetLongArrayParam(runtime8zLink* inLink, int inNumber, const std::vector<int32_t>& inValues)
{
    VDataSource_array_link array(inLink, inNumber, false);
    const int32_t count = int32_t(inValues.size());
    if (array.GetTarget() == nullptr || !array.ResizeForKindAndReport(0, CV_LongArray, 0, true) ||
        !array.ResizeForKindAndReport(count, CV_LongArray, 0, true))
        return false;
    EDataSourceError err = kDS_OK;
    for (int32_t i = 1; i <= count && err == kDS_OK; ++i)
        err = array.SetLong(i, inValues[size_t(i) - 1]);
    if (err == kDS_OK)
        err = array.Flush();
    return ReportDataSourceError(inLink->fBlock, err, CV_LongArray, false, 62);
}

// The texts of a text array parameter.
bool GetTextArrayParam(runtime8zLink* inLink, int inNumber, std::vector<VString>& outTexts)
{
    VRefPtr<VDataSource> source = AdoptRef(CreateDataSource(inLink, inNumber, true));
    Cell array;
    BuildEmptyCV(CV_Undefined, 0, &array);
    // The order matters: the source is tested before it is read, and the kind must be an array
    // before its element kind is asked. A missing source, a failed read and an array of another
    // kind all end in the same wrong-kind error.
    if (!source || source->GetValue(array) != kDS_OK || !IsArrayKind(array.fKind) ||
        !IsAlphaKind(GuessBestArrayElementKind(array.fKind))) {
        (void)ReportDataSourceError(inLink->fBlock, kDS_WrongKind, CV_StrUnicodeArray);
        return false;
    }
    const int count = GetArraySize(&array);
    for (int i = 1; i <= count; ++i) {
        Cell element;
        BuildEmptyCV(CV_Undefined, 0, &element);
        bool owns = false;
        VString text;
        // An element that cannot be fetched still adds an empty text, so element i lands i - 1
        // places after the texts that outTexts held before the call.
        if (GetArrayCVElem(&array, i, -1, &element, &owns, false) == kCV_OK)
            (void)CVToString(element, text);
        // The element cell is disposed only when GetArrayCVElem said that it is owned here.
        if (owns)
            DisposeCV(&element);
        outTexts.push_back(text);
    }
    return true;
}

}   // namespace ovak::systemcmds
