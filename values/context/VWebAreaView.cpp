/*
 * Turns typed text into a loadable URL and plays the part of a browser with nothing but maps and
 * lists. A load is logged, tested against the URL filters and, when allowed, appended to the
 * history; _Show then derives the visible state, error and content, from the tables filled
 * beforehand by SetPage and SetLoadError. Moving back or forward changes only the current index
 * and calls _Show again, so those tables must be filled before the load or move that is to see
 * them. Index -1 means that no page has been shown yet.
 */
#include "values/context/VWebAreaView.h"

#include <algorithm>

#include "platform/core/VWildcard.h"

namespace {

// The filters use the one "@" wildcard matcher of the core; "*", the
// wildcard filters are written with, counts as "@".
bool WildcardMatch(const std::string& inText, const std::string& inPattern)
{
    // The pattern is rewritten in a copy, so URLFilters still returns the filters as they were
    // given, with their "*".
    std::string written = inPattern;
    std::replace(written.begin(), written.end(), '*', '@');
    ovak::VString text, pattern;
    text.FromStdString(inText);
    pattern.FromStdString(written);
    return ovak::MatchWildcard(text, pattern);
}

}   // namespace

bool IWebAreaView::CheckAndNormalizeURL(std::string& ioURL)
{
    const size_t first = ioURL.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    // Only spaces and tabs are trimmed: with two blanks before "ab" and one after, first is 2, the
    // last kept index is 3, and the length is 2. The trimmed text stays in ioURL even when a later
    // test returns false.
    ioURL = ioURL.substr(first, ioURL.find_last_not_of(" \t") - first + 1);
    if (ioURL.find_first_of(" \t\r\n") != std::string::npos)
        return false;
    if (ioURL.rfind("about:", 0) == 0 || ioURL.rfind("file://", 0) == 0 || ioURL.rfind("http://", 0) == 0 ||
        ioURL.rfind("https://", 0) == 0)
        return true;
    const size_t colon = ioURL.find("://");
    if (colon != std::string::npos)
        return false;   // a scheme a web area does not show
    // front() needs a non-empty string, which the blank test at the top ensures.
    if (ioURL.front() == '/')
        return false;
    ioURL = "http://" + ioURL;
    return true;
}

bool VHeadlessWebView::_Allowed(const std::string& inURL, const std::vector<std::string>& inFilters,
                                const std::vector<bool>& inAllow) const
{
    // The last filter that matches decides; no match allows.
    bool allowed = true;
    for (size_t i = 0; i < inFilters.size(); ++i)
        if (WildcardMatch(inURL, inFilters[i]))
            allowed = i < inAllow.size() ? bool(inAllow[i]) : true;
    return allowed;
}

void VHeadlessWebView::_Show(const std::string& inURL)
{
    // The error belongs to the page being shown, so the previous page's error is wiped before the
    // lookup. A URL listed as failing still gets its content if it has a page too.
    fErrorURL.clear();
    fErrorDescription.clear();
    fErrorCode = 0;
    auto failing = fFailing.find(inURL);
    if (failing != fFailing.end()) {
        fErrorURL = inURL;
        fErrorDescription = failing->second.first;
        fErrorCode = failing->second.second;
    }
    auto page = fPages.find(inURL);
    fContent = page != fPages.end() ? page->second.second : std::string();
}

void VHeadlessWebView::LoadURL(const std::string& inURL)
{
    // Blocked URLs are logged as well; the filter test only decides whether the history, the
    // current index and the content change.
    fLoads.push_back(inURL);
    if (!_Allowed(inURL, fURLFilters, fURLAllow)) {
        fLastBlocked = inURL;
        return;
    }
    // A new page drops the pages after the current one.
    fHistory.resize(size_t(fCurrent + 1));
    auto page = fPages.find(inURL);
    // The title is fixed at load time, while _Show looks the content up anew at each visit. From
    // pages A, B, C with B current (index 1), loading D leaves A, B, D and index 2.
    fHistory.push_back({inURL, page != fPages.end() ? page->second.first : std::string()});
    fCurrent = int32_t(fHistory.size()) - 1;
    _Show(inURL);
}

void VHeadlessWebView::GoBack()
{
    if (CanGoBack()) {
        --fCurrent;
        // Moves within the history are neither logged in fLoads nor tested again against the
        // filters.
        _Show(fHistory[size_t(fCurrent)].fURL);
    }
}

void VHeadlessWebView::GoForward()
{
    if (CanGoForward()) {
        ++fCurrent;
        _Show(fHistory[size_t(fCurrent)].fURL);
    }
}

std::string VHeadlessWebView::CurrentURL() const
{
    return fCurrent >= 0 ? fHistory[size_t(fCurrent)].fURL : std::string();
}

std::string VHeadlessWebView::PageTitle() const
{
    return fCurrent >= 0 ? fHistory[size_t(fCurrent)].fTitle : std::string();
}

void VHeadlessWebView::ExecuteJavaScript(const std::string& inCode, ovak::VJSONValue& outResult)
{
    // Code and function names share this log and the table of prepared results.
    fScripts.push_back(inCode);
    auto it = fScripted.find(inCode);
    outResult = it != fScripted.end() ? it->second : ovak::VJSONValue();
}

void VHeadlessWebView::ExecuteJavaScriptFunction(const std::string& inName,
                                                 const std::vector<ovak::VJSONValue>& inArguments,
                                                 ovak::VJSONValue& outResult)
{
    fScripts.push_back(inName);
    // Arguments are logged for function calls only, so positions here do not line up with those in
    // fScripts when plain code was run too.
    fCallArguments.push_back(inArguments);
    auto it = fScripted.find(inName);
    outResult = it != fScripted.end() ? it->second : ovak::VJSONValue();
}

void VHeadlessWebView::SetURLFilters(const std::vector<std::string>& inFilters, const std::vector<bool>& inAllow)
{
    fURLFilters = inFilters;
    fURLAllow = inAllow;
}

void VHeadlessWebView::URLFilters(std::vector<std::string>& outFilters, std::vector<bool>& outAllow) const
{
    outFilters = fURLFilters;
    outAllow = fURLAllow;
}

void VHeadlessWebView::SetExternalLinksFilters(const std::vector<std::string>& inFilters,
                                               const std::vector<bool>& inAllow)
{
    fLinkFilters = inFilters;
    fLinkAllow = inAllow;
}

void VHeadlessWebView::ExternalLinksFilters(std::vector<std::string>& outFilters, std::vector<bool>& outAllow) const
{
    outFilters = fLinkFilters;
    outAllow = fLinkAllow;
}

void VHeadlessWebView::LastWebError(std::string& outURL, std::string& outDescription, int32_t& outCode) const
{
    outURL = fErrorURL;
    outDescription = fErrorDescription;
    outCode = fErrorCode;
}

void VHeadlessWebView::SetContent(const std::string& inContent, const std::string& inBaseURL)
{
    fContent = inContent;
    fContentBase = inBaseURL;
}

bool VHeadlessWebView::GetPreferences(int32_t inSelector) const
{
    // An unset selector reads as false, and looking it up does not create an entry.
    auto it = fPreferences.find(inSelector);
    return it != fPreferences.end() && it->second;
}

void VHeadlessWebView::GetSessionHistory(std::vector<VURLHistoryItem>& outList, int32_t inSelection) const
{
    outList.clear();
    // With index 2 of four pages, 32 gives pages 1 and 0, and 49 gives page 3. Before the first
    // load the index is -1 and both loops run zero times. Other selections get the whole list,
    // oldest first.
    if (inSelection == 32) {
        for (int32_t i = fCurrent - 1; i >= 0; --i)
            outList.push_back(fHistory[size_t(i)]);
    } else if (inSelection == 49) {
        for (int32_t i = fCurrent + 1; i < int32_t(fHistory.size()); ++i)
            outList.push_back(fHistory[size_t(i)]);
    } else {
        outList = fHistory;
    }
}

void VHeadlessWebView::SetPage(const std::string& inURL, const std::string& inTitle, const std::string& inContent)
{
    fPages[inURL] = {inTitle, inContent};
}

void VHeadlessWebView::SetLoadError(const std::string& inURL, const std::string& inDescription, int32_t inCode)
{
    fFailing[inURL] = {inDescription, inCode};
}
