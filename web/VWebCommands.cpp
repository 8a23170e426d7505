/*
 * Installs the groups of web commands and gives their handlers shared helpers. The helpers work on
 * the calling command's link: they read or fill its array parameters by number and raise its
 * language errors. Text arrays are reached through array links, whose changes have to be flushed
 * before the command returns.
 */
#include "web/VWebCommands.h"

#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "opening/VSettingsAppliers.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"
#include "web/VCallScriptPHP.h"
#include "web/VHTTPClientCommands.h"
#include "web/detail/VMobileAppManager.h"
#include "web/VWebServer.h"
#include "web/VWebServerInfos.h"

namespace ovak {

// Besides the commands this registers the settings callback, so a second call would add both
// again.
void web_Install()
{
    web_InstallAnswerCommands();
    web_InstallRequestCommands();
    web_InstallServerCommands();
    web_InstallSessionCommands();
    web_InstallHTTPClientCommands();
    web_InstallPHPCommands();
    web_InstallMobileCommands();
    web_InstallWebAreaCommands();
    // The web services settings follow every change of the database settings.
    AddApplicationSettingsApplier([](VPreferences* inSettings) { LoadWebServicesSettings(inSettings); });
}

bool WebHasStarParameter(runtime8zLink* inLink, int inNumber) { return IsStarParam(inLink, inNumber); }

// The list is emptied first. If an element cannot be read, the result is false but the texts
// before it remain in outValues.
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

bool WebFillTextArrays(runtime8zLink* inLink, int inNames, const std::vector<std::pair<VString, VString>>& inPairs,
                       bool inEmptyFirst)
{
    // Names and values sit in neighbouring parameters: with inNames 2, the values go to parameter
    // 3.
    VDataSource_array_link names(inLink, inNames, false), values(inLink, inNames + 1, false);
    if (names.GetTarget() == nullptr || values.GetTarget() == nullptr)
        return false;
    if (inEmptyFirst) {
        if (!names.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true) ||
            !values.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true))
            return false;
    } else if (!names.CompatibleKindAndReport(CV_StrUnicode) || !values.CompatibleKindAndReport(CV_StrUnicode)) {
        // Without emptying, both arrays must already hold text, and the pairs are added behind
        // their elements.
        return false;
    }
    bool ok = true;
    for (size_t i = 0; ok && i < inPairs.size(); ++i)
        ok = names.AddString(inPairs[i].first) == kDS_OK && values.AddString(inPairs[i].second) == kDS_OK;
    // The earlier result is tested last, so a failed addition does not skip the flush.
    ok = names.Flush() == kDS_OK && values.Flush() == kDS_OK && ok;
    return ok;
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
