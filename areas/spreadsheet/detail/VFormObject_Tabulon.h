// The spreadsheet area of a running form: a web area on the embedded web
// engine whose page is the spreadsheet of the component database
// "8Z Tabulon". It finds the component when its form loads, loads the
// component's page once (or a blank page with an error overlay when the
// engine or the component is missing), serves the page's bridge messages
// (start-up object, four language commands, field reads, project and
// component methods, page events as form events, component callbacks),
// lets the component flush the document when the form synchronises, and
// gives its error state to the language.
// Thread rule: the process that runs its form, like every form object.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "forms/objects/framed/VFormObject_WebView.h"
#include "platform/core/VString.h"
#include "values/ChampVar.h"

namespace ovak {
class V8ZDatabase;
class VJSONArray;
class VJSONValue;
}   // namespace ovak

class VLanguageParameterList;

// The name of the spreadsheet component and the values of its settings.
inline constexpr const char* kTabulonComponentName = "8Z Tabulon";

class VFormObject_Tabulon : public VFormObject_WebView {
public:
    VFormObject_Tabulon(VFormContext* inContext, obj** inRecord, int16_t inPage,
                        const ovak::VJSONObject* inDefinition = nullptr);
    ~VFormObject_Tabulon() override;
    static VFormObject_runtime* Instantiate(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                            const ovak::VJSONObject* inDefinition);

    int32_t GetUserType() const override { return 42; }
    // 2 while the component is missing (also before the form loaded), else 0.
    int32_t GetErrorState() const { return fComponentPresent ? 0 : 2; }
    const ovak::VString& GetUserInterface() const { return fUserInterface; }
    bool WithFormulaBar() const { return fWithFormulaBar; }
    bool IsInitDone() const { return fInitDone; }
    bool IsErrorShown() const { return fErrorShown; }
    ovak::V8ZDatabase* GetComponent() const { return fComponent; }

    // Runs the component's method with the list (element 0 the result, 1
    // to n the parameters); nothing without component or method. Errors
    // of the method stay inside the call.
    void RunInComponentContext(const ovak::VString& inName, VLanguageParameterList& ioParameters);
    // Runs the component's method with the area's name as its parameter.
    void RunCallback(const ovak::VString& inName);

    // Scripts run in the page; an area that shows its overlay shows it
    // again once after the script, so that it stays on top.
    void ExecuteJavaScript(const std::string& inCode, ovak::VJSONValue& outResult) override;
    void ExecuteJavaScriptFunction(const std::string& inName, const std::vector<ovak::VJSONValue>& inArguments,
                                   ovak::VJSONValue& outResult) override;

    // The ten messages of the spreadsheet page (names compared without
    // regard to case); false for any other name.
    bool ProcessCallJSBridge(const ovak::VString& inMethod, ovak::VJSONArray* inParameters,
                             ovak::VJSONValue& outResult) override;
    // Load end (49) and refused new windows (53); the web area's own
    // events are not raised.
    void OnWebViewEvent(int32_t inNumber, VWebViewEvent* inEvent) override;

    // The common description, the data source, "userInterface" and
    // "withFormulaBar".
    ovak::VJSONObject* RetainJSONDescription() const override;

    // The value encoding of the bridge. A language value as the page reads
    // it: the reply becomes a new object {"type": ..., <type>: value}.
    static void EncodeResult(const champvar_template<256>& inValue, ovak::VJSONValue& outReply);
    // A picture value as a data URL ("type" "picture"); nothing for other
    // kinds or a picture without usable data.
    static void convertPictureToBase64(const champvar_template<256>& inValue, ovak::VJSONValue& ioReply);
    // The reply becomes {"type": "error", "error": code}.
    static void ReturnError(int16_t inCode, ovak::VJSONValue& outReply);
    // A page value into the cell (which owns nothing): dates, times and
    // dates with a time in their page forms, the rest converted plainly.
    void VJsonValueToCV(const ovak::VJSONValue& inValue, champvar_template<256>& outCell, bool inMethodCall,
                        bool inComponentMethod) const;

    // The locale's date pattern as the page reads it.
    static ovak::VString ConvertDatePattern(const ovak::VString& inPattern);
    // The URL of a page that asked for a new window, when it may leave the
    // form (http, https and mailto only); false otherwise.
    static bool IsOpenableWindowURL(const std::string& inURL);

protected:
    void DoFormLoaded(bool inReloading) override;
    void DoPageOpened(int32_t inPage) override;
    bool DoSynchronize(bool inPending) override;
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;
    VDataSource* CreateDataSource() override;
    void InitializeUndefinedValue(VDataSource* ioSource) override;

private:
    void _InjectErrorMessage();
    unsigned int _JSONOptions() const;
    // The messages.
    void _CallCommand(ovak::VJSONArray* inParameters, ovak::VJSONValue& outResult);
    void _GetTableField(ovak::VJSONArray* inParameters, ovak::VJSONValue& outResult);
    void _CallMethod(ovak::VJSONArray* inParameters, bool inComponent, ovak::VJSONValue& outResult);
    void _SendEvent(ovak::VJSONArray* inParameters);
    void _Init(ovak::VJSONValue& outResult);
    void _RunWithJSON(const char* inMethod, ovak::VJSONArray* inParameters, size_t inCount, bool inFirstIsObject,
                      bool inAsTexts, ovak::VJSONValue* outResult);

    ovak::V8ZDatabase* fComponent = nullptr;   // not owned
    bool fPageOpened = false;
    bool fEmbeddedEngine = false;
    bool fComponentPresent = false;
    bool fErrorShown = false;
    bool fReinjecting = false;
    ovak::VString fUserInterface;
    bool fWithFormulaBar = false;
    std::set<std::string> fAllowedMethods;
    bool fAllowedListReceived = false;
    bool fInitDone = false;
};
