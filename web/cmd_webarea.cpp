// The web area commands: they find the web areas of the running form that
// their first parameters designate ("*" and a name, or a variable) and
// drive their viewers: loads, history, filters, content, text size,
// preferences and JavaScript. Acting commands act on every designated web
// area; reading commands read the first one.
#include <string>
#include <vector>

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VFormContext.h"
#include "values/context/VFormObject.h"
#include "values/context/VLanguageErrors.h"
#include "platform/webview/VWebAreaView.h"
#include "designlists/VTreeMenu.h"
#include "web/VWebCommands.h"

namespace ovak {

namespace {

// Raised by the load action when a URL text does not pass the viewer's check. The text as the
// caller gave it travels with the error under the key "url".
constexpr int32_t kErrBadURL = -10519;

// One value per command that goes through LaunchWebCommand. The switch there has no default case,
// so a value added here without a case of its own would walk the designated areas and do nothing.
enum EWebAction {
    kLoadURL = 0,
    kGoBack,
    kGoForward,
    kReload,
    kStopLoading,
    kSetURLFilters,
    kGetURLFilters,
    kSetLinkFilters,
    kGetLinkFilters,
    kSetContent,
    kTextLarger,
    kTextSmaller,
    kSetPreference,
};

// False when the text could not be read (the read raised its error).
bool Text(runtime8zLink* inLink, int inNumber, std::string& outText)
{
    // outText is written only after a successful read, so on false the caller's string keeps what
    // it held. Callers leave the command at that point, as the error is already raised.
    VString text;
    if (!GetStringParam(inLink, inNumber, text))
        return false;
    outText = text.ToStdString();
    return true;
}

// The way back from Text: viewer and form object calls deal in std::string, while results,
// parameters and error texts of the language need a VString.
VString WebAreaUtf8(const std::string& inText)
{
    VString text;
    text.FromStdString(inText);
    return text;
}

// The web areas the designation names, and the number of the parameter
// after it.
std::vector<VFormObject*> DesignatedWebAreaObjects(runtime8zLink* inLink, int& outNext, bool inFirstOnly)
{
    // The pointers are borrowed from the form: no caller here releases them. An empty list stands
    // for a missing designation, no form, or no matching web area, and this function raises no
    // error of its own for the last two.
    std::vector<VFormObject*> areas;
    outNext = 1;
    // outNext goes in as the parameter to start at and comes back as the one after the
    // designation. With "*" and a name in parameters 1 and 2 it becomes 3; with a variable in
    // parameter 1 it becomes 2. Callers count their own parameters from it.
    VFormObjectRef* ref = ParseFirstFormObjectRefParam(inLink, outNext);
    VFormContext* form = GetCommandFormContext(inLink);
    if (ref != nullptr && form != nullptr) {
        VFormObjectIterator objects(form);
        while (VFormObject* object = objects.Next()) {
            if (!object->MatchForReference(*ref))
                continue;
            // An object can match the reference without being a web area, so it is passed over and
            // does not end a first-only search. This test also lets callers use GetWebAreaView()
            // of a listed object without a null check.
            if (object->GetWebAreaView() != nullptr) {
                areas.push_back(object);
                if (inFirstOnly)
                    break;
            }
        }
    }
    // The reference is needed until the last MatchForReference call, so it is released here, after
    // the loop. An early return added above would have to release it as well.
    if (ref != nullptr)
        ref->Release();
    return areas;
}

// Gives the viewers in the order in which the form's objects were found. None of them is null,
// because only objects with a viewer are listed.
std::vector<CWebViewerBase*> DesignatedWebAreas(runtime8zLink* inLink, int& outNext, bool inFirstOnly)
{
    std::vector<CWebViewerBase*> views;
    for (VFormObject* object : DesignatedWebAreaObjects(inLink, outNext, inFirstOnly))
        views.push_back(object->GetWebAreaView());
    return views;
}

// Returns null when no web area is designated. outNext is set even then, so the caller can still
// read or write the parameters that follow.
CWebViewerBase* ParseFirstWebViewParam(runtime8zLink* inLink, int& outNext)
{
    std::vector<CWebViewerBase*> areas = DesignatedWebAreas(inLink, outNext, true);
    return areas.empty() ? nullptr : areas.front();
}

// Reads two arrays in neighbouring parameters: the texts in inTexts and the flags in inTexts + 1.
// Each is read to its own length, and the lengths are not compared here: three texts and two flags
// give lists of three and two. The results are appended, so callers pass empty vectors.
void ReadFilters(runtime8zLink* inLink, int inTexts, std::vector<std::string>& outTexts, std::vector<bool>& outAllow)
{
    VDataSource_array_link texts(inLink, inTexts, true), flags(inLink, inTexts + 1, true);
    // A parameter that leads to no array counts as an empty one. Filters set from two such
    // parameters are therefore empty lists, not an error raised here.
    const int32_t textCount = texts.GetTarget() != nullptr ? texts.GetCount() : 0;
    // Language arrays are counted from 1 here, so the loop runs up to and including the count and
    // leaves element 0 alone.
    for (int32_t i = 1; i <= textCount; ++i) {
        VString text;
        if (texts.GetString(i, text) == kDS_OK)
            outTexts.push_back(text.ToStdString());
    }
    const int32_t flagCount = flags.GetTarget() != nullptr ? flags.GetCount() : 0;
    for (int32_t i = 1; i <= flagCount; ++i) {
        bool allow = false;
        if (flags.GetBool(i, allow) == kDS_OK)
            outAllow.push_back(allow);
    }
}

// The counterpart of ReadFilters, with the same parameter layout: texts in inNumber, flags in the
// next one.
void WriteFilters(runtime8zLink* inLink, int inNumber, const std::vector<std::string>& inTexts,
                  const std::vector<bool>& inAllow)
{
    VDataSource_array_link texts(inLink, inNumber, false), flags(inLink, inNumber + 1, false);
    // Both arrays are emptied and given their kind before anything is added, so old elements do
    // not stay in front of the new ones. If the texts cannot be resized, the flags are not
    // touched; if either fails, nothing is written.
    if (!texts.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true) ||
        !flags.ResizeForKindAndReport(0, CV_BoolArray, 0, true))
        return;
    for (const auto& t : inTexts)
        (void)texts.AddString(WebAreaUtf8(t));
    // A flag is added in two steps: room for one element is made at the end, then the value is
    // stored in it. Index 0 of the vector goes to element 1 of the array, index 1 to element 2.
    // The value is stored only if the insertion succeeded.
    for (size_t i = 0; i < inAllow.size(); ++i) {
        if (flags.InsertElements(int32_t(i) + 1, 1) == kDS_OK)
            (void)flags.SetBool(int32_t(i) + 1, inAllow[i]);
    }
    (void)texts.Flush();
    (void)flags.Flush();
}

// Common body of the acting commands. The parameters after the designation are read inside the
// loop, once for each area. When no web area is designated they are not read at all, and the
// command ends without an error.
void LaunchWebCommand(runtime8zLink* inLink, EWebAction inAction)
{
    int next = 1;
    for (VFormObject* area : DesignatedWebAreaObjects(inLink, next, false)) {
        CWebViewerBase* view = area->GetWebAreaView();
        switch (inAction) {
            case kLoadURL: {
                std::string given;
                if (!Text(inLink, next, given))
                    return;
                // The check works on a copy because it may rewrite the URL. The area loads the
                // rewritten form, while an error shows the text the caller passed.
                std::string url = given;
                if (!CWebViewerBase::CheckAndNormalizeURL(url, true, true, true)) {
                    auto* error = new VError8Z_generic(kErrBadURL);
                    error->SetString("url", WebAreaUtf8(given));
                    (void)ThrowErrorAndRelease(inLink->fBlock, error);
                    // This leaves the switch, not the loop, so the next designated area is still
                    // handled. A text that cannot be read, by contrast, ends the whole command.
                    break;
                }
                // Loading and setting content go through the form object, while the other actions
                // call the viewer directly. Keep this distinction when adding an action that
                // changes what the area shows.
                area->LoadWebAreaURL(url);
                break;
            }
            case kGoBack:
                view->GoBack();
                break;
            case kGoForward:
                view->GoForward();
                break;
            case kReload:
                view->Reload();
                break;
            case kStopLoading:
                view->StopLoading();
                break;
            case kSetURLFilters:
            case kSetLinkFilters: {
                std::vector<std::string> texts;
                std::vector<bool> allow;
                ReadFilters(inLink, next, texts, allow);
                if (inAction == kSetURLFilters)
                    view->SetURLFilters(texts, allow);
                else
                    view->SetExternalLinksFilters(texts, allow);
                break;
            }
            case kGetURLFilters:
            case kGetLinkFilters: {
                std::vector<std::string> texts;
                std::vector<bool> allow;
                if (inAction == kGetURLFilters)
                    view->URLFilters(texts, allow);
                else
                    view->ExternalLinksFilters(texts, allow);
                WriteFilters(inLink, next, texts, allow);
                break;
            }
            case kSetContent: {
                std::string content, base;
                // Both texts are read before the area is touched, so a base URL that cannot be
                // read leaves the present content in place.
                if (!Text(inLink, next, content) || !Text(inLink, next + 1, base))
                    return;
                area->SetWebAreaContent(content, base);
                break;
            }
            case kTextLarger:
                view->MakeTextLarger();
                break;
            case kTextSmaller:
                view->MakeTextSmaller();
                break;
            case kSetPreference:
                // The preference selector comes right after the designation, and its new value
                // follows it. do_GetWebPreferences uses the same two places.
                view->SetPreferences(GetLongParam(inLink, next), GetBoolParam(inLink, next + 1));
                break;
        }
    }
}

void do_LoadURL(runtime8zLink* inLink) { LaunchWebCommand(inLink, kLoadURL); }
void do_PreviousWebPage(runtime8zLink* inLink) { LaunchWebCommand(inLink, kGoBack); }
void do_NextWebPage(runtime8zLink* inLink) { LaunchWebCommand(inLink, kGoForward); }
void do_ReloadWebPage(runtime8zLink* inLink) { LaunchWebCommand(inLink, kReload); }
void do_StopLoadingWebPage(runtime8zLink* inLink) { LaunchWebCommand(inLink, kStopLoading); }
void do_SetURLFilters(runtime8zLink* inLink) { LaunchWebCommand(inLink, kSetURLFilters); }
void do_GetURLFilter(runtime8zLink* inLink) { LaunchWebCommand(inLink, kGetURLFilters); }
void do_SetExternalLinksFilters(runtime8zLink* inLink) { LaunchWebCommand(inLink, kSetLinkFilters); }
void do_GetExternalLinksFilters(runtime8zLink* inLink) { LaunchWebCommand(inLink, kGetLinkFilters); }
void do_SetWebContent(runtime8zLink* inLink) { LaunchWebCommand(inLink, kSetContent); }
void do_MakeWebTextLarger(runtime8zLink* inLink) { LaunchWebCommand(inLink, kTextLarger); }
void do_MakeWebTextSmaller(runtime8zLink* inLink) { LaunchWebCommand(inLink, kTextSmaller); }
void do_SetWebPreferences(runtime8zLink* inLink) { LaunchWebCommand(inLink, kSetPreference); }

void do_GetCurrentURL(runtime8zLink* inLink)
{
    int next = 1;
    CWebViewerBase* view = ParseFirstWebViewParam(inLink, next);
    // Without a web area the result is an empty text, the same answer as for a viewer that has no
    // URL to give.
    returnString(inLink, view != nullptr ? WebAreaUtf8(view->CurrentURL()) : VString());
}

void do_GetLastBlockedURL(runtime8zLink* inLink)
{
    // The last blocked URL is asked of the form object, not of its viewer, so the object list is
    // used here instead of ParseFirstWebViewParam.
    int next = 1;
    std::vector<VFormObject*> areas = DesignatedWebAreaObjects(inLink, next, true);
    returnString(inLink, areas.empty() ? VString() : WebAreaUtf8(areas.front()->GetWebAreaLastBlockedURL()));
}

void do_CanGoToPreviousWebPage(runtime8zLink* inLink)
{
    int next = 1;
    CWebViewerBase* view = ParseFirstWebViewParam(inLink, next);
    returnBool(inLink, view != nullptr && view->CanGoBack());
}

void do_CanGoToNextWebPage(runtime8zLink* inLink)
{
    int next = 1;
    CWebViewerBase* view = ParseFirstWebViewParam(inLink, next);
    returnBool(inLink, view != nullptr && view->CanGoForward());
}

void do_GetWebPageTitle(runtime8zLink* inLink)
{
    int next = 1;
    CWebViewerBase* view = ParseFirstWebViewParam(inLink, next);
    returnString(inLink, view != nullptr ? WebAreaUtf8(view->PageTitle()) : VString());
}

void do_GetWebContent(runtime8zLink* inLink)
{
    int next = 1;
    CWebViewerBase* view = ParseFirstWebViewParam(inLink, next);
    returnString(inLink, view != nullptr ? WebAreaUtf8(view->GetContent()) : VString());
}

void do_GetLastWebError(runtime8zLink* inLink)
{
    int next = 1;
    std::vector<VFormObject*> areas = DesignatedWebAreaObjects(inLink, next, true);
    std::string url, description;
    int32_t code = 0;
    if (!areas.empty())
        areas.front()->GetWebAreaLastError(url, description, code);
    // The three variables are written even without a web area: they then receive two empty texts
    // and 0, so values from an earlier call do not remain.
    SetStringParam(inLink, next, WebAreaUtf8(url));
    SetStringParam(inLink, next + 1, WebAreaUtf8(description));
    SetLongParam(inLink, next + 2, code);
}

void do_GetWebPreferences(runtime8zLink* inLink)
{
    int next = 1;
    CWebViewerBase* view = ParseFirstWebViewParam(inLink, next);
    const int32_t selector = GetLongParam(inLink, next);
    // The value is written in either case: without a web area the variable becomes false and no
    // viewer is asked.
    SetBoolParam(inLink, next + 1, view != nullptr && view->GetPreferences(selector));
}

void do_ExecuteJavaScript(runtime8zLink* inLink)
{
    int next = 1;
    std::vector<VFormObject*> areas = DesignatedWebAreaObjects(inLink, next, true);
    VJSONValue result;
    // The script is read only when there is an area to run it. Without one, the command returns a
    // default VJSONValue converted to the requested kind.
    if (!areas.empty()) {
        std::string script;
        if (!Text(inLink, next, script))
            return;
        areas.front()->ExecuteJavaScript(script, result);
    }
    uint8_t kind = CV_StrUnicode;
    // The optional result kind follows the script. With "*", a name, a script and a kind, next is
    // 3 and the count is 4, so the kind is read from parameter 4. With three parameters the result
    // is returned as text.
    if (inLink->fParameterCount > next)
        kind = uint8_t(GetLongParam(inLink, next + 1));
    returnJSONValue(inLink, result, kind);
}

void do_ExecuteJavaScriptFunction(runtime8zLink* inLink)
{
    int next = 1;
    std::vector<VFormObject*> areas = DesignatedWebAreaObjects(inLink, next, true);
    // Without a web area the command ends here, and the result variable keeps its value.
    if (areas.empty())
        return;
    std::string name;
    if (!Text(inLink, next, name))
        return;
    // 0 means that no result is wanted, either because the parameter is left out or because it is
    // a star. The star still takes up its place, which lets a caller pass arguments without
    // receiving a result.
    const int resultIndex = inLink->fParameterCount > next && !IsStarParam(inLink, next + 1) ? next + 1 : 0;
    std::vector<VJSONValue> arguments;
    // Arguments begin after the result's place, even when it holds a star. For "*", a name, a
    // function, *, 10 and 20, next is 3, so parameters 5 and 6 become the two arguments. A value
    // is added for each parameter, which keeps later arguments at their positions.
    for (int n = next + 2; n <= inLink->fParameterCount; ++n) {
        VJSONValue value;
        GetParamJSONValue(inLink, n, value);
        arguments.push_back(value);
    }
    VJSONValue result;
    areas.front()->ExecuteJavaScriptFunction(name, arguments, result);
    if (resultIndex > 0) {
        // The result variable is opened only after the call has returned, and the data source made
        // for it is released once the value is stored.
        VDataSource* target = CreateDataSource(inLink, resultIndex, false);
        if (target != nullptr) {
            (void)ReportDataSourceError(inLink->fBlock, target->SetJSONValue(result, CV_Variant), CV_Variant);
            target->Release();
        }
    }
}

// The viewer's list for a direction: 1 the pages before, 2 those after,
// anything else the whole list.
int32_t HistorySelection(runtime8zLink* inLink, int inNumber)
{
    // A parameter left out reads as 0 and so selects the whole list, 16. A direction of 1 gives
    // 32, and a direction of 2 gives 49.
    const int32_t direction = inLink->fParameterCount >= inNumber ? GetLongParam(inLink, inNumber) : 0;
    return direction == 1 ? 32 : direction == 2 ? 49 : 16;
}

void do_GetURLHistory(runtime8zLink* inLink)
{
    int next = 1;
    CWebViewerBase* view = ParseFirstWebViewParam(inLink, next);
    std::vector<VURLHistoryItem> items;
    // The direction sits after the URL array, hence next + 1. With the area given as a variable,
    // the URLs are in parameter 2, the direction in 3 and the titles in 4. Without a viewer the
    // list stays empty and the arrays are still emptied below.
    if (view != nullptr)
        view->GetSessionHistory(items, HistorySelection(inLink, next + 1));
    VDataSource_array_link urls(inLink, next, false);
    if (!urls.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true))
        return;
    // Titles are optional. The link below is made in any case, but it is used only when this is
    // true.
    const bool withTitles = inLink->fParameterCount >= next + 2;
    VDataSource_array_link titles(inLink, next + 2, false);
    if (withTitles && !titles.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true))
        return;
    // The URL and title of a page are added in the same turn, also when the title is empty, so
    // that equal indexes in both arrays describe the same page.
    for (const auto& item : items) {
        (void)urls.AddString(WebAreaUtf8(item.fURL));
        if (withTitles)
            (void)titles.AddString(WebAreaUtf8(item.fTitle));
    }
    (void)urls.Flush();
    if (withTitles)
        (void)titles.Flush();
}

// A new menu of the viewer's history for a direction: one item per page,
// titled by the page's title, its reference the page's URL. Without a web
// area no menu is made and the reference is empty.
void do_CreateURLHistoryMenu(runtime8zLink* inLink)
{
    int next = 1;
    CWebViewerBase* view = ParseFirstWebViewParam(inLink, next);
    VString reference;
    if (view != nullptr) {
        std::vector<VURLHistoryItem> items;
        // This command has no arrays before its direction, so the direction is at next itself,
        // unlike in do_GetURLHistory.
        view->GetSessionHistory(items, HistorySelection(inLink, next));
        VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
        reference = manager->Command8Z_CreateMenu(VString());
        VRefPtr<VTreeMenu> menu = AdoptRef(manager->GetVTreeMenu(reference));
        // One item per page, its title as it stands (a page without a
        // title still has its item), its address as the item's reference.
        for (const auto& item : items) {
            // If the manager gives no menu for the new reference, no items are made, but the
            // reference is still returned.
            if (!menu)
                break;
            // The pointer takes over the new item's first reference, so the item is released by
            // itself at the end of each turn. Inserting at the current item count appends, which
            // keeps the viewer's order.
            VRefPtr<VTreeMenuItem> added = AdoptRef(new VTreeMenuItem);
            added->SetMenuItemTitle(WebAreaUtf8(item.fTitle));
            added->SetNamed(kMenuItem_ItemRef, WebAreaUtf8(item.fURL));
            (void)menu->InsertMenuItem(menu->GetMenuItemCount(), added.Get());
        }
    }
    returnString(inLink, reference);
}

}   // namespace

void web_InstallWebAreaCommands()
{
    // The handlers have internal linkage, so this table is how code outside this source reaches
    // them. A new command needs its entry here as well as its function.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_LoadUrl, &do_LoadURL},
        {kCmd_PreviousWebPage, &do_PreviousWebPage},
        {kCmd_NextWebPage, &do_NextWebPage},
        {kCmd_ReloadWebPage, &do_ReloadWebPage},
        {kCmd_StopLoadingWebPage, &do_StopLoadingWebPage},
        {kCmd_GetCurrentUrl, &do_GetCurrentURL},
        {kCmd_CanGoToPreviousWebPage, &do_CanGoToPreviousWebPage},
        {kCmd_CanGoToNextWebPage, &do_CanGoToNextWebPage},
        {kCmd_ExecuteJavaScript, &do_ExecuteJavaScript},
        {kCmd_SetUrlFilters, &do_SetURLFilters},
        {kCmd_GetUrlFilter, &do_GetURLFilter},
        {kCmd_SetExternalLinksFilters, &do_SetExternalLinksFilters},
        {kCmd_GetExternalLinksFilters, &do_GetExternalLinksFilters},
        {kCmd_GetLastWebError, &do_GetLastWebError},
        {kCmd_GetLastBlockedUrl, &do_GetLastBlockedURL},
        {kCmd_GetWebPageTitle, &do_GetWebPageTitle},
        {kCmd_SetWebContent, &do_SetWebContent},
        {kCmd_GetWebContent, &do_GetWebContent},
        {kCmd_MakeWebTextLarger, &do_MakeWebTextLarger},
        {kCmd_MakeWebTextSmaller, &do_MakeWebTextSmaller},
        {kCmd_SetWebPreferences, &do_SetWebPreferences},
        {kCmd_GetWebPreferences, &do_GetWebPreferences},
        {kCmd_ExecuteJavaScriptFunction, &do_ExecuteJavaScriptFunction},
        {kCmd_GetUrlHistory, &do_GetURLHistory},
        {kCmd_CreateUrlHistoryMenu, &do_CreateURLHistoryMenu},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
