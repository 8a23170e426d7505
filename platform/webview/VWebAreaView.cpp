/*
 * Serves web areas with a viewer chosen by platform, holds the URL and bridge rules that viewers
 * share, and implements a viewer that loads pages without rendering them. In that viewer LoadURL
 * applies the URL filters, enters the page in the history and calls _Show, which resets the error
 * state, has _Fetch read the content and reports to the callback. Moves in the history and Reload
 * enter at _Show. Scripted pages, failures and script answers are looked up in maps filled
 * beforehand. Area components live in one registry under a lock, with a built-in component for the
 * web viewer kinds that have none registered.
 */
#include "platform/webview/VWebAreaView.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "platform/core/VComponentManager.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VURL.h"
#include "platform/core/VWildcard.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VScrap.h"
#include "platform/network/VHTTPClient.h"
#include "platform/webview/gtk/detail/VWebKitView.h"

namespace {

// The most bytes of one page the viewer keeps.
constexpr size_t kMaxPageBytes = size_t(16) * 1024 * 1024;

// The filters use the one "@" wildcard matcher of the core; "*", the
// wildcard filters are written with, counts as "@".
bool WildcardMatch(const std::string& inText, const std::string& inPattern)
{
    std::string written = inPattern;
    std::replace(written.begin(), written.end(), '*', '@');
    ovak::VString text, pattern;
    text.FromStdString(inText);
    pattern.FromStdString(written);
    return ovak::MatchWildcard(text, pattern);
}

// Whether the text begins with the prefix, ignoring case.
bool BeginsWith(const std::string& inText, const char* inPrefix)
{
    const size_t n = std::strlen(inPrefix);
    if (inText.size() < n)
        return false;
    // The casts keep bytes above 0x7F, as UTF-8 text has, within the range std::tolower accepts; a
    // negative char would be undefined behaviour.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(inText[i])) !=
            std::tolower(static_cast<unsigned char>(inPrefix[i])))
            return false;
    return true;
}

}   // namespace

bool CWebViewerBase::IsViewerKindAvailable(const std::string& inKind)
{
    if (inKind == "webv")
        return true;
    // The integrated engine is WebKit on a display; headless, the stand-in
    // viewer serves in its place once its component is declared present.
    return inKind == "webc" &&
           (ovak::IsWebKitViewAvailable() || ovak::VComponentManager::IsComponentAvailable(ovak::VString("webc")));
}

// The kind only decides whether a viewer is made, not which one: both kinds get the WebKit view
// when MakeWebKitView yields one, and the headless viewer otherwise.
CWebViewerBase* CWebViewerBase::CreateViewer(const std::string& inKind)
{
    if (!IsViewerKindAvailable(inKind))
        return nullptr;
    if (CWebViewerBase* shown = ovak::MakeWebKitView())
        return shown;
    return new VHeadlessWebView();
}

bool CWebViewerBase::IsURLAllowedByFilters(const std::string& inURL, const std::vector<std::string>& inFilters,
                                           const std::vector<bool>& inAllow)
{
    bool allowed = true;
    for (size_t i = 0; i < inFilters.size(); ++i)
        if (WildcardMatch(inURL, inFilters[i]))
            allowed = i < inAllow.size() ? bool(inAllow[i]) : true;
    return allowed;
}

bool CWebViewerBase::IsURLExplicitlyAllowed(const std::string& inURL, const std::vector<std::string>& inFilters,
                                            const std::vector<bool>& inAllow)
{
    // Starts from refusal, and a matching filter without a flag refuses too: here permission has
    // to be written down, the reverse of IsURLAllowedByFilters on both points.
    bool allowed = false;
    for (size_t i = 0; i < inFilters.size(); ++i)
        if (WildcardMatch(inURL, inFilters[i]))
            allowed = i < inAllow.size() && inAllow[i];
    return allowed;
}

bool CWebViewerBase::ReadBridgeMessage(const std::string& inText, CWebViewCallback* inCallback,
                                       ovak::VJSONValue& outMessage)
{
    outMessage = ovak::VJSONValue();
    // The size is tested before the parser sees the text, and the null test must precede the call
    // on the callback.
    if (inText.size() > kWebBridgeMaxMessageBytes || inCallback == nullptr || !inCallback->IsJSBridgeEnabled())
        return false;
    // A page's malformed message is its own fault: nothing of it stays on
    // the error stack of the form's process.
    ovak::StErrorDrop drop;
    ovak::VString text;
    text.FromStdString(inText);
    // The parser writes straight into outMessage, so valid JSON that is no object, such as "[1]",
    // can leave a value there although the answer is false. Callers must go by the result.
    return ovak::VJSONImporter::ParseString(text, outMessage) == ovak::VE_OK && outMessage.IsObject();
}

namespace {

// The web viewer components: one area kind, "webv" or "webc", whose
// viewers are the stand-in viewer.
class VWebViewerComponent : public IAreaComponent {
public:
    explicit VWebViewerComponent(const char* inKind) : fKind(inKind) {}
    int32_t CountAreaKinds() const override { return 1; }
    std::string GetAreaKindName(int32_t inIndex) const override { return inIndex == 0 ? fKind : std::string(); }
    CWebViewerBase* CreateViewer(const std::string& inKindName, const ovak::VUUID& inID,
                                 const std::string& inDatabaseID) override
    {
        (void)inKindName;
        (void)inID;
        (void)inDatabaseID;
        // Uses the kind the component was made for; the name passed in has no influence.
        return CWebViewerBase::CreateViewer(fKind);
    }

private:
    std::string fKind;
};

// Guards the map that Components() returns; hold it for as long as the reference or an iterator
// into the map is in use.
std::mutex sComponentsLock;

std::map<std::string, std::shared_ptr<IAreaComponent>>& Components()
{
    // Built on first use, so a registration made while other static objects are being initialised
    // finds a live map.
    static std::map<std::string, std::shared_ptr<IAreaComponent>> sComponents;
    return sComponents;
}

}   // namespace

// A registered component takes precedence over the built-in one of the same kind. The shared
// pointer keeps it alive for the caller even if it is unregistered meanwhile.
std::shared_ptr<IAreaComponent> RetainAreaComponent(const std::string& inKind)
{
    {
        std::lock_guard<std::mutex> lock(sComponentsLock);
        auto found = Components().find(inKind);
        if (found != Components().end())
            return found->second;
    }
    // Runs after the lock is released, so the availability check never happens under it. The
    // built-in component is not stored: each call makes a new one.
    if (CWebViewerBase::IsViewerKindAvailable(inKind))
        return std::make_shared<VWebViewerComponent>(inKind.c_str());
    return nullptr;
}

void RegisterAreaComponent(const std::string& inKind, std::shared_ptr<IAreaComponent> inComponent)
{
    // Replacing or erasing an entry can destroy the old component while this non-recursive lock is
    // held, so a component's destructor must not call the registry functions.
    std::lock_guard<std::mutex> lock(sComponentsLock);
    if (inComponent)
        Components()[inKind] = std::move(inComponent);
    else
        Components().erase(inKind);
}

// A false result leaves the key to the form. Every test comes before the first change, so a
// refused key alters neither the text nor the undo state.
bool VHeadlessWebView::FrameKey(const ovak::VKeyEvent& inEvent)
{
    if (!fFocused || inEvent.GetSubKind() != ovak::kEventSub_KeyDown || fFrameHidden)
        return false;
    const ovak::VString& text = inEvent.GetText();
    if (text.IsEmpty() || (inEvent.GetModifiers() & ovak::kModifier_Command) != 0)
        return false;
    // One control character anywhere refuses the whole text, not just that character.
    for (ovak::VIndex i = 0; i < text.GetLength(); ++i)
        if (text[i] < 0x20 || text[i] == 0x7F)
            return false;   // Return, Enter, Escape, Tab and other controls
    // The text is saved before it changes. Typing "c" after "ab" gives "abc", or just "c" when
    // "ab" was selected; in both cases Undo brings back "ab". A new change also ends the chance to
    // redo.
    fUndoText = fTyped;
    fCanUndo = true;
    fCanRedo = false;
    if (fSelected)
        fTyped.clear();
    fSelected = false;
    fTyped += text.ToStdString();
    return true;
}

void VHeadlessWebView::Undo()
{
    if (!fCanUndo)
        return;
    // The current text must be kept for Redo before it is overwritten. Only one step exists: after
    // "ab" became "abc", Undo shows "ab", and a second Undo does nothing until a Redo or a new
    // change.
    fRedoText = fTyped;
    fTyped = fUndoText;
    fCanUndo = false;
    fCanRedo = true;
    fSelected = false;
}

void VHeadlessWebView::Redo()
{
    if (!fCanRedo)
        return;
    // Mirrors Undo, so the two can alternate between the same two texts without limit.
    fUndoText = fTyped;
    fTyped = fRedoText;
    fCanRedo = false;
    fCanUndo = true;
    fSelected = false;
}

void VHeadlessWebView::Copy(ovak::VScrap& ioScrap)
{
    // Without a selection the pasteboard keeps what it held.
    if (!fSelected)
        return;
    ovak::VString text;
    text.FromStdString(fTyped);
    // Cleared first so that data of other kinds from an earlier copy does not stay beside the new
    // text.
    ioScrap.ClearAllData();
    (void)ioScrap.PutText(text);
}

void VHeadlessWebView::Cut(ovak::VScrap& ioScrap)
{
    if (!fSelected)
        return;
    // Copy has to come first, because Clear empties the text and drops the selection Copy depends
    // on. Clear also records the undo step.
    Copy(ioScrap);
    Clear();
}

void VHeadlessWebView::Clear()
{
    if (!fSelected)
        return;
    fUndoText = fTyped;
    fCanUndo = true;
    fCanRedo = false;
    fTyped.clear();
    fSelected = false;
}

// Unlike FrameKey, this asks for neither focus nor a visible frame and takes control characters,
// so pasted line breaks are kept.
void VHeadlessWebView::Paste(const ovak::VScrap& inScrap)
{
    ovak::VString text;
    if (!inScrap.GetText(text) || text.IsEmpty())
        return;
    fUndoText = fTyped;
    fCanUndo = true;
    fCanRedo = false;
    if (fSelected)
        fTyped.clear();
    fSelected = false;
    fTyped += text.ToStdString();
}

void VHeadlessWebView::GetActionStates(uint8_t outStates[7]) const
{
    ovak::VString pasteboard;
    // Looks at the public pasteboard, whereas Paste reads the one it is given. Text that is there
    // but empty counts as nothing to paste, as in Paste.
    const bool canPaste = ovak::VScrap::GetPublicScrap().GetText(pasteboard) && !pasteboard.IsEmpty();
    // With "ab" just typed, nothing selected and an empty pasteboard, the states are 0, 0, 0, 1,
    // 0, 1, 0.
    const bool states[7] = {fSelected, fSelected, canPaste, !fTyped.empty() && !fSelected,
                            fSelected, fCanUndo,  fCanRedo};
    for (int i = 0; i < 7; ++i)
        outStates[i] = states[i] ? 1 : 0;
}

// Rewrites the URL in place, each step working on the result of the one before. A false from the
// last step leaves the rewritten text in ioURL. A text without a scheme passes even with
// inValidate.
bool CWebViewerBase::CheckAndNormalizeURL(std::string& ioURL, bool inEncoded, bool inTryLocalFile, bool inValidate)
{
    // 1. A network path: "\\server\share" becomes "file://server/share".
    if (BeginsWith(ioURL, "\\\\")) {
        std::replace(ioURL.begin(), ioURL.end(), '\\', '/');
        ioURL = "file:" + ioURL;
        if (inEncoded)
            ioURL = ovak::VURL(ioURL, false).GetAbsoluteURL(true);
    }
    // 2. Bare host names: a dot must follow the name's first part.
    if (BeginsWith(ioURL, "www.")) {
        if (ioURL.size() < 7 || ioURL.find('.', 5) == std::string::npos)
            return false;
        ioURL.insert(0, "http://");
    } else if (BeginsWith(ioURL, "mail.")) {
        // The same rule moved by one for the longer prefix: "mail.a.b" is the shortest that
        // passes.
        if (ioURL.size() < 8 || ioURL.find('.', 6) == std::string::npos)
            return false;
        ioURL.insert(0, "http://");
    }
    // 3. A scheme gets a path; a few schemes are never file paths.
    bool hasScheme = false, special = false;
    if (inTryLocalFile || inValidate) {
        if (const size_t at = ioURL.find("://"); at != std::string::npos) {
            // The "/" of an empty path goes before the query or fragment,
            // which would otherwise end with it; a text that is no URL gets
            // it at its end.
            const ovak::VURL url(ioURL, inEncoded);
            if (url.HasAuthority() && url.GetPath().empty())
                ioURL.insert(std::min(ioURL.find_first_of("?#", at + 3), ioURL.size()), 1, '/');
            else if (!url.HasAuthority() && ioURL.find('/', at + 3) == std::string::npos)
                ioURL += '/';
            hasScheme = true;
        } else {
            for (const char* scheme : {"javascript:", "data:", "mailto:", "about:"})
                special = special || BeginsWith(ioURL, scheme);
        }
    }
    // 4. File URLs, and the path of an existing local file.
    if (BeginsWith(ioURL, "file:")) {
        std::replace(ioURL.begin(), ioURL.end(), '\\', '/');
        // Set here as well, so that a "file:" text without "://" is also validated.
        hasScheme = true;
    } else if (!special && inTryLocalFile && !ioURL.empty() && ioURL.front() == '/') {
        std::error_code ec;
        // The error_code overload does not throw: a path that cannot be examined counts as no
        // file. Directories are not converted either.
        if (std::filesystem::is_regular_file(ioURL, ec)) {
            ioURL = ovak::VURL::FromFilePath(ioURL).GetAbsoluteURL(inEncoded);
            return true;
        }
    }
    // 5. A text with a scheme must be a well-formed URL when asked.
    return !(hasScheme && inValidate) || ovak::VURL(ioURL, inEncoded).IsValid();
}

// The text of a page's first <title> element, any case; empty without one.
static std::string TitleOf(const std::string& inHTML)
{
    // The search runs on a lower-case copy of equal length, so positions found there hold for the
    // original, from which the title is cut with its case intact.
    std::string lower(inHTML.size(), '\0');
    std::transform(inHTML.begin(), inHTML.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const size_t open = lower.find("<title");
    // Looking for '>' separately skips attributes of the tag, and npos is handed on from step to
    // step. For "<TITLE>Hi</TITLE>" start is 6 and end 9, so two characters are taken from 7.
    const size_t start = open == std::string::npos ? open : lower.find('>', open);
    const size_t end = start == std::string::npos ? start : lower.find("</title", start);
    return end == std::string::npos ? std::string() : inHTML.substr(start + 1, end - start - 1);
}

// Scripted failures come before scripted pages, and both before real loading, so a URL set up as
// both fails. The scripted lookups need the exact same text. Message and code are written only on
// failure.
bool VHeadlessWebView::_Fetch(const std::string& inURL, std::string& outContent, std::string& outMessage,
                              int32_t& outCode)
{
    outContent.clear();
    if (auto failing = fFailing.find(inURL); failing != fFailing.end()) {
        outMessage = failing->second.first;
        outCode = failing->second.second;
        return false;
    }
    if (auto page = fPages.find(inURL); page != fPages.end()) {
        outContent = page->second.second;
        return true;
    }
    const ovak::VURL url(inURL, true);
    const std::string& scheme = url.GetScheme();
    if (scheme == "file") {
        std::string path;
        std::ifstream in;
        if (url.GetFilePath(path))
            in.open(path, std::ios::binary);
        if (!in) {
            outMessage = "file not found";
            outCode = 404;
            return false;
        }
        char buffer[64 * 1024];
        // The last block is usually short: read then fails but gcount is positive. A file of 100
        // KiB gives 65536 bytes, then 36864, then nothing, which ends the loop.
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            // Tested before appending, so the content never grows past the limit; a file of
            // exactly kMaxPageBytes is accepted. What was read so far is dropped.
            if (outContent.size() + size_t(in.gcount()) > kMaxPageBytes) {
                outContent.clear();
                outMessage = "page too large";
                outCode = 413;
                return false;
            }
            outContent.append(buffer, size_t(in.gcount()));
        }
        return true;
    }
    if (scheme == "http" || scheme == "https") {
        ovak::VHTTPClient client;
        if (!client.Init(url.GetAbsoluteURL(true))) {
            outMessage = "bad request";
            outCode = 400;
            return false;
        }
        // Through the proxy the system's settings name for this URL, if any.
        client.SetProxy(fProxies.GetProxyForURL(url.GetAbsoluteURL(true)));
        client.SetFollowRedirects(true);
        client.SetTimeouts(fConnectTimeout, fTotalTimeout);
        client.SetResponseLimits(ovak::kHTTPClientDefaultMaxHeaderBytes, kMaxPageBytes);
        // The part received so far, while a page of known length arrives
        // (each report at least a twentieth further; the whole page is
        // reported when it is shown).
        double reported = 0;
        client.SetTransferCallback([&](int64_t inReceived, int64_t inExpected) {
            // Without a known length no part can be worked out. The complete page is left out
            // because _Show reports 1.0 itself.
            if (fCallback == nullptr || inExpected <= 0 || inReceived <= 0 || inReceived >= inExpected)
                return;
            const double part = double(inReceived) / double(inExpected);
            // Of 1000 bytes, 60 are reported as 0.06, 100 are skipped since 0.10 is below 0.11,
            // and 120 are reported as 0.12.
            if (part < reported + 0.05)
                return;
            reported = part;
            fCallback->DidLoadResource(part);
        });
        const int sent = client.Send(ovak::HTTP_CLIENT_GET);
        if (sent != 0) {
            outMessage = client.GetLastErrorText().empty() ? "the page could not be loaded" : client.GetLastErrorText();
            outCode = sent;
            return false;
        }
        // The transfer itself succeeded, but the server answered with an error status. Its body is
        // not taken over, so the content stays empty.
        if (client.GetHTTPStatusCode() >= 400) {
            outMessage = client.GetResponseStatusLine();
            outCode = client.GetHTTPStatusCode();
            return false;
        }
        outContent = client.GetResponseBody();
        return true;
    }
    // about:, data:, javascript: and the like show an empty page here.
    return true;
}

void VHeadlessWebView::_Show(const std::string& inURL)
{
    // Errors of the previous load are wiped first, so LastWebError speaks only of the latest one.
    fErrorURL.clear();
    fErrorDescription.clear();
    fErrorCode = 0;
    // From here the page belongs to its URL again, so IsBridgeOriginAllowed goes back to judging
    // by that URL.
    fContentSet = false;
    if (fCallback != nullptr)
        fCallback->WillLoadURL();
    std::string message;
    int32_t code = 0;
    // Fetches straight into fContent, so a failed load leaves the page empty instead of keeping
    // the old one. The history entry made by LoadURL remains, and CurrentURL names the failed URL.
    if (!_Fetch(inURL, fContent, message, code)) {
        fErrorURL = inURL;
        fErrorDescription = message;
        fErrorCode = code;
        if (fCallback != nullptr)
            fCallback->DidFailLoad(&inURL, message, code);
        return;
    }
    // Only a missing title is filled in: one given through SetPage wins, and one already found is
    // not read again on Reload or a move in the history.
    if (fCurrent >= 0 && fHistory[size_t(fCurrent)].fURL == inURL && fHistory[size_t(fCurrent)].fTitle.empty())
        fHistory[size_t(fCurrent)].fTitle = TitleOf(fContent);
    if (fCallback != nullptr) {
        fCallback->DidLoadResource(1.0);
        fCallback->DidLoadURL();
    }
}

void VHeadlessWebView::Reload()
{
    // Counted even when there is no page to load again. Content put in by SetContent is replaced
    // by the current history entry's page.
    ++fReloads;
    if (fCurrent >= 0)
        _Show(fHistory[size_t(fCurrent)].fURL);
}

bool VHeadlessWebView::IsBridgeOriginAllowed() const
{
    // Must come first: SetContent leaves the history alone, so CurrentURL still names the page
    // before it.
    if (fContentSet)
        return true;
    const std::string shown = CurrentURL();
    if (shown.empty())
        return false;
    if (ovak::VURL(shown, true).GetScheme() == "file")
        return true;
    // Uses the strict filter test: with no filters set, a page from the network is refused here
    // although LoadURL would load it.
    return IsURLExplicitlyAllowed(shown, fURLFilters, fURLAllow);
}

void VHeadlessWebView::PostBridgeMessage(const std::string& inText, VWebViewJSBridgeCallback* inResult)
{
    ovak::VJSONValue message;
    if (!ReadBridgeMessage(inText, fCallback, message)) {
        if (inResult != nullptr)
            inResult->DoCallback(ovak::VJSONValue());
        return;
    }
    // fCallback cannot be null here, since ReadBridgeMessage answers false without one. The result
    // callback is now the web area's to call, and may be null.
    fCallback->DoCallJSBridge(message, inResult);
}

void VHeadlessWebView::LoadURL(const std::string& inURL)
{
    // Recorded before the filters are asked, so the list also holds blocked URLs.
    fLoads.push_back(inURL);
    // A blocked URL changes neither the history nor the page shown, and is kept apart from the
    // load errors.
    if (!IsURLAllowedByFilters(inURL, fURLFilters, fURLAllow)) {
        fLastBlocked = inURL;
        if (fCallback != nullptr)
            fCallback->DidFilterURL(&inURL);
        return;
    }
    // A new page drops the pages after the current one.
    fHistory.resize(size_t(fCurrent + 1));
    auto page = fPages.find(inURL);
    fHistory.push_back({inURL, page != fPages.end() ? page->second.first : std::string()});
    // With A, B, C in the history and B current, loading D leaves A, B, D and makes index 2
    // current. This has to be set before _Show, which writes the title into the current entry.
    fCurrent = int32_t(fHistory.size()) - 1;
    _Show(inURL);
}

void VHeadlessWebView::GoBack()
{
    if (CanGoBack()) {
        // The index moves before _Show so that a title found goes to the right entry; later
        // entries stay, which keeps GoForward possible.
        --fCurrent;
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
    // fCurrent is -1 until the first URL passes the filters, hence the empty answer.
    return fCurrent >= 0 ? fHistory[size_t(fCurrent)].fURL : std::string();
}

std::string VHeadlessWebView::PageTitle() const
{
    return fCurrent >= 0 ? fHistory[size_t(fCurrent)].fTitle : std::string();
}

void VHeadlessWebView::ExecuteJavaScript(const std::string& inCode, ovak::VJSONValue& outResult)
{
    fScripts.push_back(inCode);
    // Found by the exact code text; without a prepared answer the result is a default-constructed
    // value.
    auto it = fScripted.find(inCode);
    outResult = it != fScripted.end() ? it->second : ovak::VJSONValue();
}

void VHeadlessWebView::ExecuteJavaScriptFunction(const std::string& inName,
                                                 const std::vector<ovak::VJSONValue>& inArguments,
                                                 ovak::VJSONValue& outResult)
{
    fScripts.push_back(inName);
    // Gets an entry for function calls only, while fScripts also records plain code, so the two
    // lists' indexes need not agree.
    fCallArguments.push_back(inArguments);
    auto it = fScripted.find(inName);
    outResult = it != fScripted.end() ? it->second : ovak::VJSONValue();
}

void VHeadlessWebView::SetURLFilters(const std::vector<std::string>& inFilters, const std::vector<bool>& inAllow)
{
    // The lists are paired by index and may differ in length; the two filter tests each settle
    // what a missing flag means.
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
    // Stored and handed back only: LoadURL does not consult these.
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
    // Sends no report and adds no history entry; the content stays until the next _Show.
    fContent = inContent;
    fContentBase = inBaseURL;
    fContentSet = true;
}

bool VHeadlessWebView::GetPreferences(int32_t inSelector) const
{
    // An unset preference reads as false, and find adds no entry for it.
    auto it = fPreferences.find(inSelector);
    return it != fPreferences.end() && it->second;
}

void VHeadlessWebView::GetSessionHistory(std::vector<VURLHistoryItem>& outList, int32_t inSelection) const
{
    outList.clear();
    // With A, B, C, D and C current, 32 yields B, A and 49 yields D. Any other selection gets the
    // whole list, oldest first.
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
    // Replaces an earlier entry for the URL. LoadURL copies the title into the history, so a later
    // change does not reach entries already there.
    fPages[inURL] = {inTitle, inContent};
}

void VHeadlessWebView::SetLoadError(const std::string& inURL, const std::string& inDescription, int32_t inCode)
{
    // Stays in force for the viewer's lifetime, since nothing removes an entry; a second call
    // replaces the description and code.
    fFailing[inURL] = {inDescription, inCode};
}
