// The report command, printing a stored report without the editor, and
// the report editor opened on a table from the host's "8Z Report"
// component.
#include "quickreport/VQRReportEntry.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "database/V8ZDatabase.h"
#include "database/VCurrentForm.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBVirtualNames.h"
#include "database/VMethodList.h"
#include "database/VDBTableContext.h"
#include "forms/printing/VFormPrinting.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/records/VFormInfo.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormWindows.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/run/VFormulaObject.h"
#include "language/definition/VLegacyLanguage.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/windows/VWindowStack.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VStream.h"
#include "quickreport/detail/VQRController.h"
#include "quickreport/detail/VQRLabels.h"
#include "platform/core/VRefPtr.h"
#include "values/ProcessNumbers8Z.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/ChampVar.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

constexpr int kQREntryAlertList = 14920;
constexpr int kQREntryAlertNoEditor = 5;
// The file kind of report documents: their extension.
constexpr const char* kQRDocumentFileKind = "8ZQR";

// The component's variables that feed the editor and that it leaves.
struct QREditorVariables {
    static constexpr const char* kArea = "QR_area";
    static constexpr const char* kDocument = "C_QR_INITBLOB";
    static constexpr const char* kPath = "C_QR_INITPATH";
    static constexpr const char* kTable = "C_QR_MASTERTABLE";
    static constexpr const char* kHierarchy = "nqr_hier";
    static constexpr const char* kWizard = "nqr_wizard";
    static constexpr const char* kSearch = "nqr_recherche";
    static constexpr const char* kUserData = "nqr_ud";
    static constexpr const char* kVirtualStructure = "Form_C_UseVirtualStructure";
    static constexpr const char* kOnCommand = "C_QR_ONCOMMANDFORMULA";
    static constexpr const char* kFieldKind = "C_NQR_GET_FIELD_TYPE";
};

// The editor's question about a field: table and field numbers (a third
// number is taken and ignored); the field's language kind, 5 when the host
// has no such table.
void qre_GetFieldKind(runtime8zLink* ioLink)
{
    const int32_t table = ioLink->fParameterCount >= 1 ? GetLongParam(ioLink, 1) : 0;
    const int32_t field = ioLink->fParameterCount >= 2 ? GetLongParam(ioLink, 2) : 0;
    V8ZDatabase* host = ioLink->GetHostDatabase();
    VDB8ZTableProxy* proxy =
        host != nullptr && table >= 1 && table <= 32767 ? host->GetCritHandle(int16_t(table)) : nullptr;
    returnLong(ioLink, proxy != nullptr ? VDB8ZTableProxy::GetFieldKind(proxy, int16_t(field), nullptr, false) : 5);
}

// A formula that runs the caller's method of that name, when that database
// has one; null otherwise (the caller owns one reference).
VJSONObject* qre_NewOnCommandFormula(const VString& inMethod, V8ZDatabase* inDatabase)
{
    if (inMethod.IsEmpty() || inDatabase == nullptr)
        return nullptr;
    VMethodList* methods = inDatabase->GetProjectMethodList();
    if (methods == nullptr || methods->GetMethodIDFromName(inMethod) <= 0)
        return nullptr;
    StErrorDrop dropped;
    return VFormulaObject::CreateFromFormulaString(inDatabase, inMethod, nullptr);
}

VRefPtr<VDataSource> qre_Variable(VDBLanguageContext* inContext, const char* inName)
{
    return AdoptRef<VDataSource>(new VDataSource_variable(inContext, 1, VString(inName), 0));
}

void qre_SetLong(VDBLanguageContext* inContext, const char* inName, int32_t inValue)
{
    (void)qre_Variable(inContext, inName)->SetLong(inValue);
}

int32_t qre_GetLong(VDBLanguageContext* inContext, const char* inName)
{
    int32_t value = 0;
    if (qre_Variable(inContext, inName)->GetLong(value) != 0)
        value = 0;
    return value;
}

// The language context, in the calling process, of the component that is
// that database; null when the component runs no code (not linked).
VDBLanguageContext* qre_ComponentContext(VDBLanguageContext* inContext, V8ZDatabase* inComponent)
{
    VDBLanguageContext_interpreted* caller = VDBLanguageContext_interpreted::From(inContext);
    VDBLanguageRoot* callerRoot = caller != nullptr ? caller->GetRoot() : nullptr;
    if (callerRoot == nullptr)
        return nullptr;
    // A component calling: its host's root lists the components.
    VDBLanguageRoot* hostRoot = callerRoot->GetParent() != nullptr ? callerRoot->GetParent() : callerRoot;
    for (VDBLanguageRoot* root : hostRoot->GetLinkedComponents())
        if (root != nullptr && root->GetDatabase() == inComponent)
            return caller->GetContextForRoot(root);
    return nullptr;
}

// The host's component of that name (its file's name without extension).
V8ZDatabase* qre_FindComponent(V8ZDatabase* inHost, const VString& inName)
{
    const int32_t count = inHost != nullptr ? inHost->CountComponents() : 0;
    for (int32_t i = 1; i <= count; ++i) {
        V8ZDatabase* component = inHost->GetNthComponent(i);
        VString name;
        if (component != nullptr) {
            component->GetName(name, true);
            if (name.EqualToString(inName, false))
                return component;
        }
    }
    return nullptr;
}

void qre_AlertNoEditor()
{
    VString message;
    gs(message, kQREntryAlertList, kQREntryAlertNoEditor);
    attention(message, nullptr);
}

// Shows the editor with a document and a path, and reads back what it
// leaves when it closes.
VQREditorResult qre_ShowEditor(int16_t inTable, const std::vector<uint8_t>& inDocument, const VString& inPath,
                               const VQREditorOptions& inOptions, VDBLanguageContext* inContext, V8ZDatabase* inHost,
                               const VString& inOnCommand, V8ZDatabase* inMethodDatabase)
{
    VQREditorResult result;
    V8ZDatabase* component = qre_FindComponent(inHost, VString("8Z Report"));
    VRefPtr<VFormInfo> info;
    if (component != nullptr)
        info = AdoptRef(VJSONFormLoader::CreateFormInfo(component, nullptr, nullptr, VString("NQR")));
    auto* form = info ? const_cast<VJSONForm*>(info->GetJSONForm()) : nullptr;
    VDBLanguageContext* editor = form != nullptr ? qre_ComponentContext(inContext, component) : nullptr;
    if (editor == nullptr) {
        qre_AlertNoEditor();
        return result;
    }

    // What the editor starts from.
    qre_SetLong(editor, QREditorVariables::kArea, 0);
    if (!inDocument.empty())
        (void)qre_Variable(editor, QREditorVariables::kDocument)
            ->SetBlobData(inDocument.data(), int64_t(inDocument.size()));
    else
        (void)qre_Variable(editor, QREditorVariables::kDocument)->SetBlobData(nullptr, 0);
    (void)qre_Variable(editor, QREditorVariables::kPath)->SetString(inPath);
    qre_SetLong(editor, QREditorVariables::kTable, inTable);
    qre_SetLong(editor, QREditorVariables::kHierarchy, inOptions.fHierarchy ? 1 : 0);
    qre_SetLong(editor, QREditorVariables::kWizard, inOptions.fWizard ? 1 : 0);
    qre_SetLong(editor, QREditorVariables::kSearch, inOptions.fSearch ? 1 : 0);
    qre_SetLong(editor, QREditorVariables::kUserData, inOptions.fUserData ? 1 : 0);
    qre_SetLong(editor, QREditorVariables::kVirtualStructure, inOptions.fUserData ? 0 : 1);
    // The caller's method for the editor's commands, as a formula.
    {
        VRefPtr<VJSONObject> formula =
            AdoptRef(qre_NewOnCommandFormula(inOnCommand, inMethodDatabase != nullptr ? inMethodDatabase : inHost));
        VJSONValue value;
        value.SetObject(formula.Get());
        // As the variable's kind when the component declares it, else as
        // an object or null.
        (void)qre_Variable(editor, QREditorVariables::kOnCommand)->SetJSONValue(value, CV_Variant);
    }
    // The component asks the kinds of the host's fields through a method
    // the system answers.
    component->RegisterProjectMethodPatch(VString(QREditorVariables::kFieldKind), &qre_GetFieldKind);

    // The editor shows in a window of its own when the process has none
    // to show it in; that window goes with it.
    VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(processid()));
    const size_t depth = stack ? stack->GetEntries().size() : 0;
    VWindow top = stack ? stack->GetTopWindow() : VWindow();
    bool ownWindow = false;
    if (top.IsNull() || top.IsClosed()) {
        top = NewFormWindowFromLanguage(editor, form, 1, kFormWindow_CenterH, kFormWindow_CenterV, nullptr, VWindow());
        ownWindow = !top.IsNull();
    }

    // When it closes, the report of its area is taken as it stands, with
    // the path the editor leaves.
    VQRControllerFactory* factory = VQRControllerFactory::Get(inContext);
    auto willClose = [&] {
        VQRController* controller =
            factory != nullptr ? factory->GetControllerById(qre_GetLong(editor, QREditorVariables::kArea)) : nullptr;
        result.fDocument.clear();
        if (controller != nullptr) {
            VPtrStream stream;
            if (controller->SaveToStream(&stream)) {
                const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
                result.fDocument.assign(bytes, bytes + stream.GetDataSize());
            }
        }
        if (qre_Variable(editor, QREditorVariables::kPath)->GetString(result.fPath) != 0)
            result.fPath.Clear();
    };
    // The form's object, where the editor puts the function ("doAction")
    // that its commands asked of its report reach while it shows.
    VRefPtr<VJSONObject> formData = AdoptRef(new VJSONObject());
    const VQRControllerFactory::Editor shown{editor, formData.Get()};
    if (factory != nullptr)
        factory->AddEditor(&shown);
    int32_t error = 0;
    result.fShown = true;
    result.fValidated = dialogue(editor, component, form, &error, formData.Get(), willClose);
    if (factory != nullptr)
        factory->RemoveEditor(&shown);
    if (ownWindow && stack && stack->GetEntries().size() > depth)
        stack->DisposeFreeWindows(int32_t(stack->GetEntries().size()), false);
    return result;
}

// Runs a method of a component in its context with a long, then text or
// boolean parameters; false when it could not run.
struct QRMethodArgument {
    enum Kind { kLong, kText, kBool } fKind;
    int32_t fLong = 0;
    VString fText;
    bool fBool = false;
};
bool qre_RunComponentMethod(VDBLanguageContext* inComponent, const char* inName,
                            const std::vector<QRMethodArgument>& inArguments)
{
    VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inComponent);
    if (context == nullptr)
        return false;
    std::vector<champvar_template<256>> cells(inArguments.size() + 1);
    for (champvar_template<256>& cell : cells)
        BuildEmptyCV(CV_Undefined, 0, &cell);
    for (size_t i = 0; i < inArguments.size(); ++i) {
        VDataSource_value cell(&cells[i + 1], true, 0);
        const QRMethodArgument& a = inArguments[i];
        (void)(a.fKind == QRMethodArgument::kLong   ? cell.SetLong(a.fLong)
               : a.fKind == QRMethodArgument::kText ? cell.SetString(a.fText)
                                                    : cell.SetBool(a.fBool));
    }
    const int32_t error = context->ExecuteProjectMethod(VString(inName), int32_t(inArguments.size()), cells.data());
    for (champvar_template<256>& cell : cells)
        DisposeCV(&cell);
    return error == 0;
}

}   // namespace

namespace {

// What the user-mode labels command gives as its document: none.
constexpr const char* kQRLabelsUserModeDocument = ":::";

// Labels printed or edited by the host's labels component, else by the
// built-in one: the rules of the label command (inFromCommand) and of the
// user-mode command. inDocumentVariable is the context whose Document
// variable names what the host component's editor left.
void qre_Labels(VDBLanguageContext* inContext, V8ZDatabase* inHost, VDBTableContext* inTableContext, bool inFromCommand,
                int16_t inTable, const VString* inDocument, const VString& inOptions, bool inEditor)
{
    V8ZDatabase* component = qre_FindComponent(inHost, VString("8Z Labels"));
    VDBLanguageContext* labels = component != nullptr ? qre_ComponentContext(inContext, component) : nullptr;
    const bool builtIn = labels == nullptr;
    if (builtIn && FindBuiltInLabelsComponent() == nullptr)
        return;   // no labels component: nothing happens
    const int16_t table = int16_t(inTable < 0 ? -inTable : inTable);
    auto print = [&](const VString& inSource) {
        if (builtIn)
            PrintBuiltInLabels(inContext, inHost, table, inSource, inOptions);
        else
            (void)qre_RunComponentMethod(labels, "C_Print_label",
                                         {{QRMethodArgument::kLong, table},
                                          {QRMethodArgument::kText, 0, inSource},
                                          {QRMethodArgument::kText, 0, inOptions}});
    };
    if (inFromCommand && inDocument == nullptr && !inEditor) {
        // The table's current output form.
        VString source("form:");
        if (inTableContext != nullptr)
            source += inTableContext->GetOutputForm().GetFormName();
        print(source);
        return;
    }
    if (inFromCommand && inDocument != nullptr && inDocument->IsEmpty() && !inEditor) {
        print(VString("file:"));
        return;
    }
    const VString document = inDocument != nullptr ? *inDocument : VString();
    VRefPtr<VFile> file;
    if (!document.IsEmpty())
        file = AdoptRef(CreateVFileFromLanguagePath(nullptr, document));
    if (file && file->Exists() && !inEditor) {
        VString source("file:");
        source += document;
        print(source);
        return;
    }
    if (builtIn) {
        // The built-in wizard, with the document it is to open or save.
        const bool none = document.EqualToString(VString(kQRLabelsUserModeDocument), false);
        (void)RunBuiltInLabelWizard(inContext, inHost, table, none ? VString() : document);
        return;
    }
    // The component's editor, with the document it is to open or save.
    (void)qre_RunComponentMethod(labels, "C_OPEN_EDITOR",
                                 {{QRMethodArgument::kLong, table},
                                  {QRMethodArgument::kBool, 0, VString(), !inFromCommand},
                                  {QRMethodArgument::kText, 0, document}});
    VString saved;
    if (qre_Variable(labels, "C_LABEL_DOCUMENT")->GetString(saved) != 0)
        saved.Clear();
    (void)AdoptRef<VDataSource>(new VDataSource_variable(inContext, 1, VString("Document"), 0))->SetString(saved);
}

}   // namespace

bool PrintLabels(runtime8zLink* inLink, int16_t inTable, const VString* inDocument, const VString& inOptions,
                 bool inEditor)
{
    const int16_t table = int16_t(inTable < 0 ? -inTable : inTable);
    qre_Labels(runtime8zLink::LanguageContextOf(inLink), inLink->GetHostDatabase(), inLink->GetTableContext(table),
               true, inTable, inDocument, inOptions, inEditor);
    return true;
}

void PrintLabelsInUserMode(VDBLanguageContext* inContext, V8ZDatabase* inHost, int16_t inTable)
{
    const VString document(kQRLabelsUserModeDocument);
    qre_Labels(inContext, inHost, nullptr, false, inTable, &document, VString(), false);
}

bool PrintSemiReport(int16_t inTable, const std::vector<uint8_t>& inDocument, bool inNoDialogs,
                     VDBLanguageContext* inContext)
{
    VQRControllerFactory* factory = VQRControllerFactory::Get(inContext);
    if (factory == nullptr)
        return false;
    const int32_t id = factory->CreateController();
    VQRController* controller = factory->GetControllerById(id);
    bool result = false;
    if (controller != nullptr) {
        VConstPtrStream stream(inDocument.data(), inDocument.size());
        VQRDocument* document = controller->GetDocument();
        if (!inDocument.empty() && controller->LoadFromStream(&stream) && document->SetCurrentTable(inTable)) {
            document->SetShowPrintingDialogs(!inNoDialogs);
            result = controller->Run(inContext);
        }
    }
    factory->ReleaseController(id);
    return result;
}

VQREditorResult semiautoreport(int16_t inTable, bool inOwnDocument, const VQREditorOptions& inOptions,
                               VDBLanguageContext* inContext, V8ZDatabase* inHost, const VString& inOnCommand,
                               V8ZDatabase* inMethodDatabase)
{
    // A table the virtual structure hides opens nothing.
    VDB8ZTableProxy* proxy = inHost != nullptr ? inHost->GetCritHandle(inTable) : nullptr;
    if (proxy == nullptr || !IsVirtualTableVisible(proxy, false))
        return VQREditorResult();
    VQRControllerFactory* factory = VQRControllerFactory::Get(inContext);
    std::vector<uint8_t> document;
    VString path;
    if (!inOwnDocument && factory != nullptr && factory->HasLastReport(inTable)) {
        const VQRControllerFactory::LastReport& last = factory->GetLastReport(inTable);
        document = last.fDocument;
        path = last.fPath;
    }
    VQREditorResult result =
        qre_ShowEditor(inTable, document, path, inOptions, inContext, inHost, inOnCommand, inMethodDatabase);
    // Cancelled or not, what the editor left is the table's last report.
    if (!inOwnDocument && factory != nullptr && result.fShown) {
        VQRControllerFactory::LastReport& last = factory->GetLastReport(inTable);
        last.fDocument = result.fDocument;
        last.fPath = result.fPath;
    }
    return result;
}

bool GetLastReportOfTable(VDBLanguageContext* inContext, int16_t inTable, std::vector<uint8_t>& outDocument,
                          VString& outPath)
{
    VQRControllerFactory* factory = VQRControllerFactory::Get(inContext);
    if (factory == nullptr || !factory->HasLastReport(inTable))
        return false;
    const VQRControllerFactory::LastReport& last = factory->GetLastReport(inTable);
    outDocument = last.fDocument;
    outPath = last.fPath;
    return true;
}

// Run report({table}{; document {; hierarchy {; wizard {; search}}}}{; text}{; *}):
// a stored report printed on the table, or the report editor opened on it.
void do_report(runtime8zLink* inLink)
{
    int16_t table = 0;
    const int first = ParseFirstTableParam(inLink, table, false);
    if (table <= 0) {
        SetCallOK(inLink, true);
        return;
    }
    int next = first;
    const int count = inLink->fParameterCount;
    auto isText = [&](int n) {
        if (n > count || IsStarParam(inLink, n))
            return false;
        return IsAlphaKind(GetParamKind(inLink, n));
    };
    bool hasName = false;
    VString name;
    bool options[3] = {false, false, false};
    VString onCommand;
    bool hasOnCommand = false;
    if (isText(next)) {
        hasName = GetStringParam(inLink, next, name);
        ++next;
        for (bool& option : options) {
            if (next > count || IsStarParam(inLink, next) || GetParamKind(inLink, next) != CV_Bool)
                break;
            option = GetBoolParam(inLink, next);
            ++next;
        }
        if (isText(next)) {
            // The caller's method for the editor's commands, in the
            // database of the calling code.
            (void)GetStringParam(inLink, next, onCommand);
            hasOnCommand = true;
            ++next;
        }
    }
    bool noDialog = false;
    for (int n = next; n <= count; ++n)
        if (IsStarParam(inLink, n)) {
            noDialog = true;
            break;
        }

    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    // A document is looked for unless only the star was given: an empty
    // name (or none) asks the user for one.
    VRefPtr<VFile> file;
    if (hasName || !noDialog) {
        VFile* raw = nullptr;
        const bool found =
            RetainVFileParam_WithGetDialog(inLink, name, VString(kQRDocumentFileKind), false, raw, false);
        file = AdoptRef(raw);
        if (!found || !file) {
            SetCallOK(inLink, false);
            return;
        }
    }
    if (file && file->Exists()) {
        SetCallOK(inLink, true);
        std::ifstream in(file->GetPath().GetPath().ToStdString(), std::ios::binary);
        if (!in)
            return;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad())
            return;
        SetCallOK(inLink, PrintSemiReport(table, bytes, noDialog, context));
        return;
    }
    if (noDialog || (hasName && !name.IsEmpty())) {
        // The editor is a window: without a user it is intercepted, as the
        // other commands that show a form are.
        const VLanguageHost& host = VLanguage_GetHost();
        if (host.fIsHeadless != nullptr && host.fIsHeadless()) {
            VLegacyLanguage::KitchenSink_noHeadLess(inLink);
            return;
        }
        VQREditorOptions editorOptions;
        editorOptions.fHierarchy = options[0];
        editorOptions.fWizard = options[1];
        editorOptions.fSearch = options[2];
        V8ZDatabase* methods = nullptr;
        if (hasOnCommand) {
            VDBLanguageContext_interpreted* caller = VDBLanguageContext_interpreted::From(context);
            if (caller != nullptr && caller->GetRoot() != nullptr)
                methods = caller->GetRoot()->GetDatabase();
        }
        const VQREditorResult result =
            semiautoreport(table, false, editorOptions, context, inLink->GetHostDatabase(), onCommand, methods);
        // The Document variable names what the editor saved, if anything.
        VRefPtr<VDataSource> document =
            AdoptRef<VDataSource>(new VDataSource_variable(context, 1, VString("Document"), 0));
        (void)document->SetString(result.fPath);
        SetCallOK(inLink, true);
        return;
    }
    SetCallOK(inLink, false);
    VRefPtr<VDataSource> document = AdoptRef<VDataSource>(new VDataSource_variable(context, 1, VString("Document"), 0));
    (void)document->SetString(VString());
}
