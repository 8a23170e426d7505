// What the web area commands ask of a form's web area: loading, history,
// filters, content, text size, preferences and JavaScript. A form object
// that is a web area answers VFormObject::GetWebAreaView with its viewer.
// VHeadlessWebView is the viewer of a web area without a display: it
// records the pages it is asked to load, keeps their history, applies the
// URL filters, and answers JavaScript with results a script (or a test)
// gave it beforehand.
// Thread rule: a viewer belongs to the process that shows its form.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/VJSONValue.h"

struct VURLHistoryItem {
    std::string fURL;
    std::string fTitle;
};

class IWebAreaView {
public:
    virtual ~IWebAreaView() = default;

    // Completes a URL typed by a user or a method before it is loaded:
    // two backslashes, a server and a share become a file URL, "www." and "mail." host
    // names get "http://" (false when no dot follows their first part);
    // with inTryLocalFile or inValidate a URL with a scheme gets a path, and
    // with inTryLocalFile the path of an existing file becomes its file URL
    // ("javascript:", "data:", "mailto:" and "about:" are never paths); with
    // inValidate a text with a scheme must be a well-formed URL. inEncoded:
    // the text is percent-encoded (and file URLs are made so).
    static bool CheckAndNormalizeURL(std::string& ioURL, bool inEncoded, bool inTryLocalFile, bool inValidate);

    virtual void LoadURL(const std::string& inURL) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Reload() = 0;
    virtual void StopLoading() = 0;
    virtual std::string CurrentURL() const = 0;
    virtual std::string LastBlockedURL() const = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    virtual void ExecuteJavaScript(const std::string& inCode, ovak::VJSONValue& outResult) = 0;
    virtual void ExecuteJavaScriptFunction(const std::string& inName, const std::vector<ovak::VJSONValue>& inArguments,
                                           ovak::VJSONValue& outResult) = 0;
    virtual void SetURLFilters(const std::vector<std::string>& inFilters, const std::vector<bool>& inAllow) = 0;
    virtual void URLFilters(std::vector<std::string>& outFilters, std::vector<bool>& outAllow) const = 0;
    virtual void SetExternalLinksFilters(const std::vector<std::string>& inFilters,
                                         const std::vector<bool>& inAllow) = 0;
    virtual void ExternalLinksFilters(std::vector<std::string>& outFilters, std::vector<bool>& outAllow) const = 0;
    virtual void LastWebError(std::string& outURL, std::string& outDescription, int32_t& outCode) const = 0;
    virtual std::string PageTitle() const = 0;
    virtual void SetContent(const std::string& inContent, const std::string& inBaseURL) = 0;
    virtual std::string GetContent() const = 0;
    virtual void MakeTextLarger() = 0;
    virtual void MakeTextSmaller() = 0;
    virtual void SetPreferences(int32_t inSelector, bool inValue) = 0;
    virtual bool GetPreferences(int32_t inSelector) const = 0;
    // The history the selection asks for: 16 the whole list, 32 the pages
    // before the current one (nearest first), 49 the pages after it.
    virtual void GetSessionHistory(std::vector<VURLHistoryItem>& outList, int32_t inSelection) const = 0;
};

class VHeadlessWebView : public IWebAreaView {
public:
    void LoadURL(const std::string& inURL) override;
    void GoBack() override;
    void GoForward() override;
    void Reload() override { ++fReloads; }
    void StopLoading() override { ++fStops; }
    std::string CurrentURL() const override;
    std::string LastBlockedURL() const override { return fLastBlocked; }
    bool CanGoBack() const override { return fCurrent > 0; }
    bool CanGoForward() const override { return fCurrent + 1 < int32_t(fHistory.size()); }
    void ExecuteJavaScript(const std::string& inCode, ovak::VJSONValue& outResult) override;
    void ExecuteJavaScriptFunction(const std::string& inName, const std::vector<ovak::VJSONValue>& inArguments,
                                   ovak::VJSONValue& outResult) override;
    void SetURLFilters(const std::vector<std::string>& inFilters, const std::vector<bool>& inAllow) override;
    void URLFilters(std::vector<std::string>& outFilters, std::vector<bool>& outAllow) const override;
    void SetExternalLinksFilters(const std::vector<std::string>& inFilters, const std::vector<bool>& inAllow) override;
    void ExternalLinksFilters(std::vector<std::string>& outFilters, std::vector<bool>& outAllow) const override;
    void LastWebError(std::string& outURL, std::string& outDescription, int32_t& outCode) const override;
    std::string PageTitle() const override;
    void SetContent(const std::string& inContent, const std::string& inBaseURL) override;
    std::string GetContent() const override { return fContent; }
    void MakeTextLarger() override { ++fTextSize; }
    void MakeTextSmaller() override { --fTextSize; }
    void SetPreferences(int32_t inSelector, bool inValue) override { fPreferences[inSelector] = inValue; }
    bool GetPreferences(int32_t inSelector) const override;
    void GetSessionHistory(std::vector<VURLHistoryItem>& outList, int32_t inSelection) const override;

    // The scripted side: what a code or a function answers, the title and
    // content of a URL, a load that fails.
    void SetScriptResult(const std::string& inCodeOrFunction, const ovak::VJSONValue& inResult)
    {
        fScripted[inCodeOrFunction] = inResult;
    }
    void SetPage(const std::string& inURL, const std::string& inTitle, const std::string& inContent);
    void SetLoadError(const std::string& inURL, const std::string& inDescription, int32_t inCode);

    // What it was asked (tests).
    const std::vector<std::string>& GetLoads() const { return fLoads; }
    const std::vector<std::string>& GetScripts() const { return fScripts; }
    const std::vector<std::vector<ovak::VJSONValue>>& GetCallArguments() const { return fCallArguments; }
    int32_t GetTextSize() const { return fTextSize; }
    int32_t GetReloads() const { return fReloads; }

private:
    bool _Allowed(const std::string& inURL, const std::vector<std::string>& inFilters,
                  const std::vector<bool>& inAllow) const;
    void _Show(const std::string& inURL);

    std::vector<VURLHistoryItem> fHistory;
    int32_t fCurrent = -1;
    std::vector<std::string> fLoads;
    std::vector<std::string> fScripts;
    std::vector<std::vector<ovak::VJSONValue>> fCallArguments;
    std::map<std::string, ovak::VJSONValue> fScripted;
    std::map<std::string, std::pair<std::string, std::string>> fPages;   // URL: title, content
    std::map<std::string, std::pair<std::string, int32_t>> fFailing;     // URL: description, code
    std::vector<std::string> fURLFilters, fLinkFilters;
    std::vector<bool> fURLAllow, fLinkAllow;
    std::string fLastBlocked;
    std::string fErrorURL, fErrorDescription;
    int32_t fErrorCode = 0;
    std::string fContent;
    std::string fContentBase;
    int32_t fTextSize = 0;
    int32_t fReloads = 0;
    int32_t fStops = 0;
    std::map<int32_t, bool> fPreferences;
};
