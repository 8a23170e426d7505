// The web area operations of a form object: through its viewer, when it
// is a web area that has one.
#include "platform/webview/VWebAreaView.h"
#include "values/context/VFormObject.h"

// GetWebAreaView is virtual and returns null here, so a subclass that returns its viewer there
// makes this and the operations below work without overriding them.
void VFormObject::GetWebAreaLastError(std::string& outURL, std::string& outMessage, int32_t& outCode)
{
    // Reset before the viewer is asked: without one nothing else writes the outputs, and a
    // caller's reused strings would keep an earlier error.
    outURL.clear();
    outMessage.clear();
    outCode = 0;
    if (CWebViewerBase* viewer = GetWebAreaView())
        viewer->LastWebError(outURL, outMessage, outCode);
}

std::string VFormObject::GetWebAreaLastBlockedURL()
{
    CWebViewerBase* viewer = GetWebAreaView();
    return viewer != nullptr ? viewer->LastBlockedURL() : std::string();
}

void VFormObject::LoadWebAreaURL(const std::string& inURL)
{
    // Without a viewer the URL is dropped, and the void return gives the caller no sign of it.
    if (CWebViewerBase* viewer = GetWebAreaView())
        viewer->LoadURL(inURL);
}

void VFormObject::ExecuteJavaScript(const std::string& inCode, ovak::VJSONValue& outResult)
{
    // Without a viewer outResult is not reset, unlike the outputs of GetWebAreaLastError: it keeps
    // the value the caller passed in.
    if (CWebViewerBase* viewer = GetWebAreaView())
        viewer->ExecuteJavaScript(inCode, outResult);
}

void VFormObject::ExecuteJavaScriptFunction(const std::string& inName, const std::vector<ovak::VJSONValue>& inArguments,
                                            ovak::VJSONValue& outResult)
{
    if (CWebViewerBase* viewer = GetWebAreaView())
        viewer->ExecuteJavaScriptFunction(inName, inArguments, outResult);
}

void VFormObject::SetWebAreaContent(const std::string& inHTML, const std::string& inBaseURL)
{
    if (CWebViewerBase* viewer = GetWebAreaView())
        viewer->SetContent(inHTML, inBaseURL);
}
