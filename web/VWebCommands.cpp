#include "web/VWebCommands.h"

#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"
#include "web/VWebServer.h"

namespace ovak {

void web_InstallCommands()
{
    web_InstallAnswerCommands();
    web_InstallRequestCommands();
    web_InstallServerCommands();
    web_InstallSessionCommands();
}

bool WebHasStarParameter(runtime8zLink* inLink, int inNumber) { return IsStarParam(inLink, inNumber); }

bool WebGetTextArray(runtime8zLink* inLink, int inNumber, std::vector<VString>& outValues)
{
    outValues.clear();
    VDataSource_array_link array(inLink, inNumber, true);
    if (array.GetTarget() == nullptr || !array.CompatibleKindAndReport(CV_StrUnicode))
        return false;
    const int32_t count = array.GetCount();
    for (int32_t i = 1; i <= count; ++i) {
        VString value;
        if (array.GetString(i, value) != kDS_OK)
            return false;
        outValues.push_back(value);
    }
    return true;
}

void WebRaiseLanguageError(runtime8zLink* inLink, int32_t inNumber)
{
    (void)ThrowError8Z(inLink != nullptr ? inLink->fBlock : nullptr, inNumber);
}

V8ZWebSessionManager* WebGetSessionManager()
{
    VWebServer* server = GetHostWebServer();
    return server != nullptr ? server->GetSessionManager() : nullptr;
}

}   // namespace ovak
