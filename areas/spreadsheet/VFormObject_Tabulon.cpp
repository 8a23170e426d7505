/*
 * Runs a spreadsheet area as a web area whose page comes from the resources of a component.
 * DoFormLoaded settles whether the embedded engine and the component are there, and the first
 * DoPageOpened uses that answer to load either the component's page or a blank one. When either is
 * missing, the end of the blank page's loading makes OnWebViewEvent draw a localized error box in
 * the page. Component methods run through RunInComponentContext, whose parameter list holds the
 * result in cell 0 and the arguments from cell 1. DoSynchronize asks the component to flush only
 * once fInitDone is set.
 */
#include "areas/spreadsheet/detail/VFormObject_Tabulon.h"

#include <cstdio>
#include <vector>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDatabaseCodeRunner.h"
#include "forms/model/VJSONForm.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VErrorContextInstaller.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VLog.h"
#include "platform/core/VURL.h"
#include "platform/mac/ShellServices.h"
#include "values/calling/VLanguageParameterList.h"
#include "values/context/VMethodInfo.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

bool IsKind(const VString& inKind, const char* inText) { return inKind.EqualToString(VString(inText), false); }

// The text as a script string literal: the JSON string of the text (every
// control character escaped), with "<", ">" and the two line separators
// that older script engines take for line ends written as escapes too, so
// that no text can end the literal, the script or the page's script element.
std::string ScriptStringLiteral(const VString& inText)
{
    // The surrounding quotes are part of the JSON string, so a caller pastes the result into its
    // script without adding quotes of its own.
    std::vector<UniChar> json;
    VJSONWriter::AppendJSONString(inText.GetCPointer(), inText.GetLength(), kJSONWriter_EscapeControls, json);
    std::vector<UniChar> out;
    out.reserve(json.size());
    for (const UniChar c : json) {
        if (c == '<' || c == '>' || c == 0x2028 || c == 0x2029) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(c));
            out.insert(out.end(), escape, escape + 6);
        } else {
            out.push_back(c);
        }
    }
    return VString(out.data(), VIndex(out.size())).ToStdString();
}

}   // namespace

// Takes the two area settings from the record's bag. With a null record, an empty handle or no
// bag, the interface stays "none" and the formula bar keeps its default.
VFormObject_Tabulon::VFormObject_Tabulon(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                         const VJSONObject* inDefinition)
    : VFormObject_WebView(inContext, inRecord, inPage, inDefinition), fUserInterface("none")
{
    // The page runs on the embedded engine and calls methods, whatever the
    // record says.
    ForceWebSettings(true, true);
    const pcplugin* record = inRecord != nullptr && *inRecord != nullptr ? ObjRecord<pcplugin>(inRecord) : nullptr;
    if (record != nullptr && record->areaBag != nullptr) {
        VString ui;
        // The interface names a folder of the component's page: only the
        // two the page has.
        if (record->areaBag->GetString(VValueBag::StKey("userInterface"), ui) &&
            (IsKind(ui, "toolbar") || IsKind(ui, "ribbon"))) {
            // Lower case matters because DoPageOpened uses this value as a folder name and _Init
            // sends it to the page.
            fUserInterface = ui;
            fUserInterface.ToLowerCase();
        }
        bool bar = false;
        if (record->areaBag->GetBool(VValueBag::StKey("withFormulaBar"), bar))
            fWithFormulaBar = bar;
    }
}

VFormObject_Tabulon::~VFormObject_Tabulon() = default;

VFormObject_runtime* VFormObject_Tabulon::Instantiate(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                                      const VJSONObject* inDefinition)
{
    return new VFormObject_Tabulon(inContext, inRecord, inPage, inDefinition);
}

VDataSource* VFormObject_Tabulon::CreateDataSource()
{
    return CreateDataSourceForTemporaryVariable(GetFormContext(), CV_Object, false);
}

void VFormObject_Tabulon::InitializeUndefinedValue(VDataSource* ioSource)
{
    VRefPtr<VJSONObject> empty = AdoptRef(new VJSONObject());
    (void)ioSource->SetJSONObject(empty.Get());
}

// Looks up the engine and the component afresh at each load, since both can differ after a reload.
// DoPageOpened, OnWebViewEvent and the choice of error text rely on the result, so this has to run
// before the page opens.
void VFormObject_Tabulon::DoFormLoaded(bool inReloading)
{
    // The web area turns "!webc" into "!webv" when the embedded engine is
    // not there.
    VFormObject_WebView::DoFormLoaded(inReloading);
    fEmbeddedEngine = IsKind(GetAreaKind(), "!webc");
    fComponent = nullptr;
    if (fEmbeddedEngine) {
        const VString name(kTabulonComponentName);
        // The area's own database is asked first. The host database is a fallback, and is skipped
        // when it is the same database, which has already answered.
        V8ZDatabase* database = GetDatabase();
        fComponent = database != nullptr ? database->GetComponent(name) : nullptr;
        if (fComponent == nullptr)
            if (V8ZDatabase* host = db_GetHostDatabase(); host != nullptr && host != database)
                fComponent = host->GetComponent(name);
    }
    fComponentPresent = fComponent != nullptr;
    // The area's value is an object: an empty one when undefined.
    if (VDataSource* source = GetDataSource()) {
        // The JSON value is read only when the kind is already an object. An object source that
        // holds no actual object is given an empty one, like an undefined source, while values of
        // other kinds are left alone.
        int16_t length = 0;
        const uint8_t kind = source->GetValueKind(length);
        VJSONValue value;
        if (kind == CV_Undefined || (kind == CV_Object && source->GetJSONValue(value) == kDS_OK && !value.IsObject()))
            InitializeUndefinedValue(source);
    }
}

void VFormObject_Tabulon::DoPageOpened(int32_t inPage)
{
    VFormObject_WebView::DoPageOpened(inPage);
    // The base class hears of every page opening, but the address is loaded only once, so coming
    // back to the form page does not restart the spreadsheet and lose its state.
    if (fPageOpened)
        return;
    fPageOpened = true;
    // The blank page is still needed here: the end of its loading is what makes OnWebViewEvent
    // show the error message.
    if (!fEmbeddedEngine || fComponent == nullptr) {
        LoadURL("about:blank", true);
        return;
    }
    VRefPtr<VFolder> resources = AdoptRef(fComponent->RetainResourcesFolder());
    if (!resources) {
        LoadURL("about:blank", true);
        return;
    }
    // The path depends on the interface: "none" gives 8ztabulon.html at the top of the resources,
    // "toolbar" gives ui/toolbar/index.html, and "ribbon" has one folder more,
    // ui/ribbon/index/index.html.
    VFilePath path = resources->GetPath();
    if (IsKind(fUserInterface, "none")) {
        path.ToSubFile(VString("8ztabulon.html"));
    } else {
        path.ToSubFolder(VString("ui"));
        path.ToSubFolder(fUserInterface);
        if (IsKind(fUserInterface, "ribbon"))
            path.ToSubFolder(VString("index"));
        path.ToSubFile(VString("index.html"));
    }
    std::string url = VURL::FromFilePath(path.GetPath().ToStdString()).GetAbsoluteURL(true);
    if (V8ZLocalizationManager* localization = fComponent->GetLocalizationManager()) {
        VRefPtr<VFile> file = AdoptRef(localization->RetainLocalizationFile(VString("8ZTabulon.xlf")));
        if (file) {
            // The language passed to the page is the name of the folder that holds the
            // localization file the manager picked: a file in a folder named "fr" adds "?lang=fr".
            // Without a file or a folder name the address carries no language.
            VFilePath folder = file->GetPath();
            folder.ToParent();
            VString name;
            folder.GetName(name);
            if (!name.IsEmpty())
                url += "?lang=" + VURL::Encode(name).ToStdString();
        }
    }
    LoadURL(url, true);
}

void VFormObject_Tabulon::OnWebViewEvent(int32_t inNumber, VWebViewEvent* inEvent)
{
    if (inNumber == kWebEvent_WindowOpeningDenied) {
        // Only web and mail addresses leave the form, to the desktop's
        // default application; anything else a page asks for is refused.
        const std::string url = inEvent != nullptr ? inEvent->fURL : std::string();
        if (!IsOpenableWindowURL(url)) {
            if (ILogger* logger = GetApplicationLogger()) {
                VLogEntry entry;
                entry.fLevel = kLOG_WARNING;
                entry.fMessage = VString("spreadsheet area window request refused");
                entry.AddValue("url", VString(url.c_str()));
                logger->Log(entry);
            }
            return;
        }
        VString address;
        address.FromStdString(url);
        (void)DoOpenURL(address, false, nullptr);
        return;
    }
    if (inNumber == kWebEvent_EndURLLoading && (!fEmbeddedEngine || fComponent == nullptr)) {
        // Event 9 is also sent by _SendEvent when the page has started, so the form receives it
        // whether the start succeeds or fails. The flag is raised last, so scripts run while that
        // event is handled do not draw the box again.
        _InjectErrorMessage();
        (void)CallCycle(9);
        fErrorShown = true;
    }
}

bool VFormObject_Tabulon::IsOpenableWindowURL(const std::string& inURL)
{
    const VURL url(inURL, true);
    if (!url.IsValid())
        return false;
    std::string scheme = url.GetScheme();
    // Schemes are compared in lower case, so "HTTPS" is accepted like "https". The cast is
    // required because std::tolower is undefined for negative char values.
    for (char& c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

void VFormObject_Tabulon::_InjectErrorMessage()
{
    VString message;
    // The engine has to be tested first: DoFormLoaded looks for the component only when the engine
    // is there, so without the engine fComponent is null too and the second message would name the
    // wrong cause.
    const char* key = !fEmbeddedEngine        ? "TLErrorCEFComponentMissing"
                      : fComponent == nullptr ? "TLErrorComponentMissing"
                                              : nullptr;
    if (key != nullptr)
        if (V8ZLocalizationManager* strings = GetApplicationLocalizationManager())
            (void)strings->LocalizeStringWithKey(VString(key), message);
    // The message is a script string set as the element's text: a
    // localized text can neither end the script nor add markup.
    const std::string script =
        "(function(){var box=document.createElement('div');box.id='tabulon_error';"
        "box.style.position='fixed';box.style.overflow='hidden';box.style.top='50%';box.style.left='50%';"
        "box.style.transform='translate3d(-50%,-50%, 0)';box.style.zIndex='9999';box.style.background='#FFFFFF';"
        "var text=document.createElement('div');text.style.width='100%';text.style.lineHeight='25px';"
        "text.style.textAlign='center';text.style.fontWeight='bold';text.style.fontSize='20px';"
        "text.style.color='#FF0000';text.textContent=" +
        ScriptStringLiteral(message) + ";box.appendChild(text);document.body.appendChild(box);})();";
    VJSONValue ignored;
    // Calls the VFormObject version directly. This class's own override calls back here once
    // fErrorShown is set, and going through it would recurse without end.
    VFormObject::ExecuteJavaScript(script, ignored);
}

void VFormObject_Tabulon::ExecuteJavaScript(const std::string& inCode, VJSONValue& outResult)
{
    VFormObject::ExecuteJavaScript(inCode, outResult);
    // After a failed start the error box is drawn again, since the script that just ran may have
    // replaced the page's content.
    if (fErrorShown)
        _InjectErrorMessage();
}

void VFormObject_Tabulon::ExecuteJavaScriptFunction(const std::string& inName,
                                                    const std::vector<VJSONValue>& inArguments, VJSONValue& outResult)
{
    VFormObject::ExecuteJavaScriptFunction(inName, inArguments, outResult);
    if (fErrorShown)
        _InjectErrorMessage();
}

bool VFormObject_Tabulon::DoSynchronize(bool inPending)
{
    // Before the page has reported its start there is nothing to flush. The flush comes ahead of
    // the base class's synchronization so that the component can act first.
    if (fInitDone)
        RunCallback(VString("tl_flush"));
    return VFormObject_WebView::DoSynchronize(inPending);
}

// Runs a component method with the arguments in cells 1 and up, and leaves its result in cell 0 of
// the same list. When the component, the method, the runner or the language context is missing it
// returns silently, and the cells stay as the caller set them.
void VFormObject_Tabulon::RunInComponentContext(const VString& inName, VLanguageParameterList& ioParameters)
{
    if (fComponent == nullptr || ioParameters.GetCount() < 1)
        return;
    VRefPtr<VMethodInfo> method = AdoptRef(fComponent->RetainRunnableMethodInfo(inName));
    IDatabaseCodeRunner* runner = db_GetCodeRunner();
    VFormContext* form = GetFormContext();
    VDBLanguageContext* language = form != nullptr ? form->GetLanguageContext() : nullptr;
    if (!method || runner == nullptr || language == nullptr)
        return;
    // The component's code runs in the process's context of the component
    // when it has one.
    if (VDBLanguageContext* own = runner->GetLanguageContextForDatabase(language, fComponent))
        language = own;
    StErrorContextInstaller errors(false, true);
    (void)runner->ExecuteProjectMethod(language, method.Get(), ioParameters.GetCount() - 1, ioParameters.GetCells(),
                                       nullptr, form, 0, 0);
}

void VFormObject_Tabulon::RunCallback(const VString& inName)
{
    VLanguageParameterList parameters(2, CV_Undefined);
    parameters.SetText(1, GetName());
    RunInComponentContext(inName, parameters);
}

VJSONObject* VFormObject_Tabulon::RetainJSONDescription() const
{
    VJSONObject* description = RetainBaseJSONDescription();
    obj** record = GetRecord();
    // The handle and the pointer it holds are both tested, as either can be null; the data source
    // is then described as empty text.
    const pcplugin* area = record != nullptr && *record != nullptr ? ObjRecord<pcplugin>(record) : nullptr;
    const VString source = area != nullptr ? area->dataSource : VString();
    VJSONForm::ConvertDataSourceToJSON(GetDatabase(), &source, CV_Object, description);
    (void)description->SetProperty(VString("userInterface"), VJSONValue(fUserInterface));
    (void)description->SetProperty(VString("withFormulaBar"), VJSONValue::Bool(fWithFormulaBar));
    return description;
}

VFormObject_runtime* VFormObject_Tabulon::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    auto* copy = new VFormObject_Tabulon(GetFormContext(), inRecord, GetPage(), GetDefinition());
    // The data source has to be in place before DoFormLoaded, which puts an empty object into a
    // source that is undefined.
    if (ioParams.fDataSource)
        copy->SetDataSource(ioParams.fDataSource.Get());
    if (IsViewerReady())
        copy->DoFormLoaded(false);
    return copy;
}
