// Reading and writing the parameters of the toolbox's private commands.
#include "design/toolkit/detail/ToolKitParams.h"

#include <cstring>

#include "platform/core/VRefPtr.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace toolkit_detail {

namespace {

// An empty value cell.
VDSCell EmptyCell()
{
    VDSCell cell;
    std::memset(&cell, 0, sizeof cell);
    cell.fKind = CV_Undefined;
    return cell;
}

// Builds an array of the kind whole and hands it to the pointed variable.
template <class F>
bool DeliverArray(runtime8zLink* ioLink, int inNumber, uint8_t inKind, F inFill)
{
    if (ParamCount(ioLink) < inNumber)
        return false;
    VRefPtr<VDataSource> target = AdoptRef(CreateDataSourceFromPointerParam(ioLink, inNumber));
    if (!target)
        return false;
    VDSCell array = EmptyCell();
    if (NewArray(&array, inKind, 0, 0) != kCV_OK)
        return false;
    if (!inFill(array)) {
        DisposeCV(&array);
        return false;
    }
    const EDataSourceError err = target->SetValue(array, kDSOpt_HandOver);
    return ReportDataSourceError(ioLink->fBlock, err, inKind);
}

// The value of the pointed variable: a shallow copy, never disposed of.
bool ReadPointed(runtime8zLink* ioLink, int inNumber, VDSCell& outCell)
{
    if (ParamCount(ioLink) < inNumber)
        return false;
    VRefPtr<VDataSource> source = AdoptRef(CreateDataSourceFromPointerParam(ioLink, inNumber));
    if (!source)
        return false;
    outCell = EmptyCell();
    return source->GetValue(outCell) == kDS_OK;
}

}   // namespace

int32_t ParamCount(runtime8zLink* ioLink) { return ioLink != nullptr ? ioLink->fParameterCount : 0; }

int32_t LongParam(runtime8zLink* ioLink, int inNumber)
{
    return ParamCount(ioLink) >= inNumber ? GetLongParam(ioLink, inNumber) : 0;
}

VString TextParam(runtime8zLink* ioLink, int inNumber)
{
    VString text;
    if (ParamCount(ioLink) >= inNumber && !GetStringParam(ioLink, inNumber, text))
        text.Clear();
    return text;
}

bool GetPointedText(runtime8zLink* ioLink, int inNumber, VString& outText)
{
    outText.Clear();
    VDSCell cell;
    if (!ReadPointed(ioLink, inNumber, cell))
        return false;
    return CVToString(cell, outText);
}

bool SetPointedText(runtime8zLink* ioLink, int inNumber, const VString& inText)
{
    if (ParamCount(ioLink) < inNumber)
        return false;
    VRefPtr<VDataSource> target = AdoptRef(CreateDataSourceFromPointerParam(ioLink, inNumber));
    if (!target)
        return false;
    VDSCell cell = EmptyCell();
    if (VStringToCV(inText, &cell) != kCV_OK)
        return false;
    return ReportDataSourceError(ioLink->fBlock, target->SetValue(cell, kDSOpt_HandOver), CV_StrUnicode);
}

bool GetPointedLong(runtime8zLink* ioLink, int inNumber, int32_t& outValue)
{
    outValue = 0;
    VDSCell cell;
    if (!ReadPointed(ioLink, inNumber, cell))
        return false;
    return CVToLong(cell, &outValue, true, nullptr);
}

bool SetPointedLong(runtime8zLink* ioLink, int inNumber, int32_t inValue)
{
    if (ParamCount(ioLink) < inNumber)
        return false;
    VRefPtr<VDataSource> target = AdoptRef(CreateDataSourceFromPointerParam(ioLink, inNumber));
    if (!target)
        return false;
    VDSCell cell = EmptyCell();
    cell.fKind = CV_Long;
    cv_Set<int32_t>(cell, kCVOffPayload, inValue);
    return ReportDataSourceError(ioLink->fBlock, target->SetValue(cell, kDSOpt_HandOver), CV_Long);
}

bool SetPointedTexts(runtime8zLink* ioLink, int inNumber, const std::vector<VString>& inElements)
{
    return DeliverArray(ioLink, inNumber, CV_StrUnicodeArray, [&inElements](VDSCell& ioArray) {
        for (const VString& element : inElements)
            if (AddStringToArray(&ioArray, element) != kCV_OK)
                return false;
        return true;
    });
}

bool SetPointedLongs(runtime8zLink* ioLink, int inNumber, const std::vector<int32_t>& inElements)
{
    return DeliverArray(ioLink, inNumber, CV_LongArray, [&inElements](VDSCell& ioArray) {
        for (int32_t element : inElements)
            if (AddLongToArray(&ioArray, element) != kCV_OK)
                return false;
        return true;
    });
}

bool GetPointedTexts(runtime8zLink* ioLink, int inNumber, std::vector<VString>& outElements)
{
    outElements.clear();
    VDSCell cell;
    if (!ReadPointed(ioLink, inNumber, cell))
        return false;
    const bool isArray = IsArrayKind(cell.fKind);
    for (int i = 1; isArray && i <= cv_ArrayCount(cell); ++i) {
        VString element;
        (void)GetStringFromArrayWithFormat(cell, i, element, 0, VString(), nullptr);
        outElements.push_back(element);
    }
    return isArray;
}

bool GetPointedLongs(runtime8zLink* ioLink, int inNumber, std::vector<int32_t>& outElements)
{
    outElements.clear();
    VDSCell cell;
    if (!ReadPointed(ioLink, inNumber, cell))
        return false;
    const bool isArray = IsArrayKind(cell.fKind);
    for (int i = 1; isArray && i <= cv_ArrayCount(cell); ++i)
        outElements.push_back(int32_t(GetRealFromArray(cell, i)));
    return isArray;
}

void ReturnLong(runtime8zLink* ioLink, int32_t inValue)
{
    if (ioLink != nullptr && ioLink->fResult != nullptr)
        returnLong(ioLink, inValue);
}

}   // namespace toolkit_detail

}   // namespace ovak
