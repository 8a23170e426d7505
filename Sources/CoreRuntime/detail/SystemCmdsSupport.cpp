#include "Sources/CoreRuntime/detail/SystemCmdsSupport.h"

#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSourceProxy.h"

namespace ovak::systemcmds {

bool SetTextArrayParam(runtime8zLink* inLink, int inNumber, const std::vector<VString>& inTexts)
{
    VDataSource_array_link array(inLink, inNumber, false);
    const int32_t count = int32_t(inTexts.size());
    if (array.GetTarget() == nullptr || !array.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true) ||
        !array.ResizeForKindAndReport(count, CV_StrUnicodeArray, 0, true))
        return false;
    EDataSourceError err = kDS_OK;
    for (int32_t i = 1; i <= count && err == kDS_OK; ++i)
        err = array.SetString(i, inTexts[size_t(i) - 1]);
    if (err == kDS_OK)
        err = array.Flush();
    return ReportDataSourceError(inLink->fBlock, err, CV_StrUnicodeArray, false, 62);
}

}   // namespace ovak::systemcmds
