// Spreadsheet areas of a running form on the stand-in web viewer, with the
// fixture spreadsheet component of data/ ("8Z Tabulon": its Resources
// folder with the three pages and two language folders, its tl_* methods
// run by the interpreter harness and recording their parameters): the page
// chosen and its language, the start-up handshake, the flush at
// synchronisation, the four commands, field reads, project and component
// methods, page events as form events with their information, the error
// overlay and state when the engine or the component is missing, and the
// value encoding both ways.
#include <gtest/gtest.h>

#include <cairo.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/Sources/CoreRuntime/support/DataFixture.h"
#include "tests/support/ApplicationStrings.h"
#include "InterpreterHarness.h"
#include "areas/spreadsheet/detail/VFormObject_Tabulon.h"
#include "areas/spreadsheet/VTabulonCommands.h"
#include "database/V8ZDatabase.h"
#include "database/VDatabaseCodeRunner.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "language/tokenizer/VCommandFilter.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VComponentManager.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTime.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/mac/ShellServices.h"
#include "values/JSONMapping.h"
#include "values/datasources/VDataSources.h"
#include "values/context/VMethodInfo.h"
#include "platform/webview/VWebAreaView.h"
#include "values/detail/CellSlots.h"

using namespace ovak;

namespace {

using Cell = champvar_template<256>;

const bool kInstalled = (InstallFormRuntimeCommands(), spreadsheet_Install(), true);

// The spreadsheet component: its structure file sits in data/8Z Tabulon,
// so its Resources folder is the fixture's; its methods are those of the
// harness whose names start with "tl_".
class FixtureComponent : public V8ZDatabase {
public:
    explicit FixtureComponent(VDBLanguageContext* inLanguage) : fLanguage(inLanguage)
    {
        fStructure = AdoptRef(new VFile(VFilePath(VString(OVAK_TEST_DATA_DIR "/8Z Tabulon/8Z Tabulon.8ZB"))));
        VRefPtr<VFolder> resources = AdoptRef(RetainResourcesFolder());
        fStrings = AdoptRef(V8ZLocalizationManager::Create(nullptr, 1033, resources.Get()));
    }
    void GetName(VString& outName, bool) const override { outName = VString("8Z Tabulon"); }
    bool IsComponent() const override { return true; }
    VFile* GetStructureFile() const override { return fStructure.Get(); }
    V8ZLocalizationManager* GetLocalizationManager() const override { return fStrings.Get(); }
    VMethodInfo* RetainRunnableMethodInfo(const VString& inName) const override
    {
        if (inName.ToStdString().rfind("tl_", 0) != 0)
            return nullptr;
        IDatabaseCodeRunner* runner = db_GetCodeRunner();
        return runner != nullptr ? runner->RetainContextMethodInfo(fLanguage, inName) : nullptr;
    }

private:
    VDBLanguageContext* fLanguage;
    VRefPtr<VFile> fStructure;
    VRefPtr<V8ZLocalizationManager> fStrings;
};

class Reply : public VWebViewJSBridgeCallback {
public:
    void DoCallback(const VJSONValue& inResult) override
    {
        fResult = inResult;
        ++fCalls;
    }
    VJSONValue fResult;
    int fCalls = 0;
};

std::string Stringify(const VJSONValue& inValue)
{
    if (inValue.IsUndefined())
        return "undefined";
    VString text;
    VJSONWriter writer;
    (void)writer.StringifyValue(inValue, text);
    return text.ToStdString();
}

VJSONValue Parse(const std::string& inText)
{
    VJSONValue value;
    EXPECT_EQ(VJSONImporter::ParseString(VString(inText.c_str()), value), VE_OK) << inText;
    return value;
}

class SpreadsheetAreas : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        (void)VI_Manager::Init();
        InstallFormRuntime();
    }
    void SetUp() override
    {
        ASSERT_TRUE(kInstalled);
        h.DeclareMethods({"tl_getAllowedMethods", "tl_endInit", "tl_flush", "tl_echo", "tl_callback",
                          "tl_eventsCallback", "tl_saveFile", "tl_computeFonts", "AreaMethod", "Twice", "Fails",
                          "Hidden"});
        h.AddMethod("tl_getAllowedMethods",
                    "$0:=New json array(Object new(\"method\";\"Twice\");Object new(\"method\";\"Fails\");"
                    "Object new(\"method\";\"Missing\"))");
        h.AddMethod("tl_endInit", "vEndName:=$1\nvEndUI:=$2\nvEndBar:=$3");
        h.AddMethod("tl_flush", "vFlushes:=vFlushes+1\nvFlushName:=$1");
        h.AddMethod("tl_echo", "$0:=$1.value+1");
        h.AddMethod("tl_callback", "vCallback:=$1.kind");
        h.AddMethod("tl_eventsCallback", "vEventsCallback:=Value to text($1)+\"/\"+Value to text($2)");
        h.AddMethod("tl_saveFile", "$0:=Object new(\"saved\";$1+\":\"+$2)");
        h.AddMethod("tl_computeFonts", "$0:=Object new(\"size\";$1.size*2)");
        h.AddMethod("AreaMethod", "vEvents:=vEvents+Form event.description+\";\"\n"
                                  "If (Form event.code=4)\nvRow:=Form event.row\nvObjectName:=Form event.objectName\n"
                                  "End if");
        h.AddMethod("Twice", "$0:=$1*2");
        h.AddMethod("Fails", "vN:=5\nUse (vN)\nEnd Use");
        h.AddMethod("Hidden", "$0:=1");
        ASSERT_EQ(h.Run("vEvents:=\"\"\nvFlushes:=0\nvFlushName:=\"\"\nvRow:=0\nvObjectName:=\"\"\nvEndName:=\"\""
                        "\nvEndUI:=\"\"\nvEndBar:=False\nvCallback:=\"\"\nvEventsCallback:=\"\""),
                  0);
        fComponent = AdoptRef(new FixtureComponent(&h.Context()));
    }
    void TearDown() override
    {
        fEntry.reset();
        VComponentManager::SetComponentAvailable(VString("webc"), false);
    }

    // Opens a form whose one object is a spreadsheet area with the given
    // settings (JSON members), runs its first synchronisation and idle step.
    void Open(bool inEngine, bool inComponent, const std::string& inSettings = R"("userInterface":"toolbar",
              "withFormulaBar":true)")
    {
        VComponentManager::SetComponentAvailable(VString("webc"), inEngine);
        if (inComponent && fHost.GetComponent(VString("8Z Tabulon")) == nullptr)
            ASSERT_TRUE(fHost._AddLoadedComponent(fComponent.Get()));
        const std::string text = R"({"pages":[null,{"objects":{"sheet":{"type":"view","left":0,"top":0,)"
                                 R"("width":400,"height":300,"method":"AreaMethod",)"
                                 R"("events":["onTLReady","onClick","onDoubleClick"],)" +
                                 inSettings + "}}}]}";
        VJSONValue definition = Parse(text);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Sheet"), nullptr, definition.GetObject()));
        fEntry = std::make_unique<saisierec_runtime>(&fHost, nullptr, &h.Context(), VWindow());
        ASSERT_TRUE(fEntry->LoadForm(fForm.Get()));
        ASSERT_TRUE(fEntry->GotoPage(1));
        fArea = dynamic_cast<VFormObject_Tabulon*>(fEntry->FindObjectByName(VString("sheet")));
        ASSERT_NE(fArea, nullptr);
        fViewer = static_cast<VHeadlessWebView*>(fArea->GetWebAreaView());
        ASSERT_NE(fViewer, nullptr);
        fArea->Synchronize();
        fArea->Idle();
    }
    // A bridge message of the page, served at the area's idle step.
    VJSONValue Post(const std::string& inName, const std::string& inParameters)
    {
        Reply reply;
        fViewer->PostBridgeMessage(R"({"method":")" + inName + R"(","parameters":)" + inParameters + "}", &reply);
        fArea->Idle();
        EXPECT_EQ(reply.fCalls, 1);
        return reply.fResult;
    }
    std::string PostText(const std::string& inName, const std::string& inParameters)
    {
        return Stringify(Post(inName, inParameters));
    }
    // Runs method text as if from an event of the form.
    int RunInForm(const std::string& inText)
    {
        fEntry->PushFormEvent(1, nullptr);
        const int error = h.Run(inText);
        fEntry->PopFormEvent();
        return error;
    }
    std::string PageLoaded() const { return fViewer->GetLoads().empty() ? "" : fViewer->GetLoads().back(); }

    ApplicationStrings fStrings;
    // The code of a component with a root of its own, linked under the
    // host's by the tests that need it (it outlives the host's context).
    interp_test::Harness fOwnCode;
    interp_test::Harness h;
    V8ZDatabase fHost;
    VRefPtr<FixtureComponent> fComponent;
    VRefPtr<VJSONForm> fForm;
    std::unique_ptr<saisierec_runtime> fEntry;
    VFormObject_Tabulon* fArea = nullptr;
    VHeadlessWebView* fViewer = nullptr;
};

}   // namespace

// The page of the component loads with its language; the page's start-up
// object carries the component's allowed methods; the end of the handshake
// runs the component's end of init and gives the object "onTLReady"; only
// then does synchronising flush the component.
TEST_F(SpreadsheetAreas, TheHandshakeLoadsThePageAndStartsTheSpreadsheet)
{
    Open(true, true);
    EXPECT_EQ(fArea->GetUserType(), 42);
    const std::string page = PageLoaded();
    EXPECT_NE(page.find("/Resources/ui/toolbar/index.html?lang=en.lproj"), std::string::npos) << page;
    EXPECT_EQ(fArea->GetErrorState(), 0);
    EXPECT_EQ(h.Text("vEvents"), "");   // nothing shown over a page that loaded

    // Message names are compared without regard to case.
    const VJSONValue start = Post("_TL_init", "[]");
    const VJSONObject* object = start.GetObject();
    ASSERT_NE(object, nullptr) << Stringify(start);
    EXPECT_EQ(Stringify(object->GetProperty(VString("options"))),
              R"({"numberOfColumns":100,"numberOfRows":1000,"userInterface":"toolbar","withFormulaBar":true})");
    EXPECT_EQ(Stringify(object->GetProperty(VString("areaName"))), R"("sheet")");
    EXPECT_EQ(Stringify(object->GetProperty(VString("methods"))),
              R"([{"method":"Twice"},{"method":"Fails"},{"method":"Missing"}])");
    EXPECT_EQ(Stringify(object->GetProperty(VString("virtualStructure"))), "[]");
    const VJSONObject* intl = object->GetProperty(VString("intl")).GetObject();
    ASSERT_NE(intl, nullptr);
    EXPECT_EQ(Stringify(intl->GetProperty(VString("shortTimePattern"))), R"("h:mm a")");
    EXPECT_EQ(Stringify(intl->GetProperty(VString("monthDayPattern"))), R"("MMMM d")");
    EXPECT_EQ(Stringify(intl->GetProperty(VString("yearMonthPattern"))), R"("")");   // not in the component
    const VJSONArray* months = intl->GetProperty(VString("monthNames")).GetArray();
    const VJSONArray* days = intl->GetProperty(VString("abbreviatedDayNames")).GetArray();
    ASSERT_TRUE(months != nullptr && days != nullptr);
    EXPECT_EQ(months->GetCount(), 12u);
    EXPECT_EQ(days->GetCount(), 7u);

    // Before the handshake ends, synchronising flushes nothing (the idle
    // steps that served the messages synchronised the form too).
    fArea->Synchronize();
    EXPECT_EQ(h.Real("vFlushes"), 0);
    EXPECT_TRUE(Post("_tl_sendEvent", R"(["onTabulonInit"])").IsUndefined());
    EXPECT_EQ(h.Text("vEndName"), "sheet");
    EXPECT_EQ(h.Text("vEndUI"), "toolbar");
    EXPECT_TRUE(h.Bool("vEndBar"));
    EXPECT_EQ(h.Text("vEvents"), "onTLReady;");
    EXPECT_TRUE(fArea->IsInitDone());
    const double flushes = h.Real("vFlushes");
    fArea->Synchronize();
    EXPECT_EQ(h.Real("vFlushes"), flushes + 1);
    EXPECT_EQ(h.Text("vFlushName"), "sheet");

    // The language's description: what every object gives, the data
    // source and the two settings.
    ASSERT_EQ(RunInForm("vJSON:=Json stringify(_8Z OBJECT Get description(\"sheet\"))"), 0);
    const std::string json = h.Text("vJSON");
    EXPECT_EQ(json.rfind(R"({"left":0,"top":0,"right":400,"bottom":300,)", 0), 0u) << json;
    for (const char* member : {R"("type":"view")", R"("userInterface":"toolbar")", R"("withFormulaBar":true)"})
        EXPECT_NE(json.find(member), std::string::npos) << member << " in " << json;
    EXPECT_EQ(json.find("webEngine"), std::string::npos) << json;

    // The language reads the error state of the area it names, 0 for a
    // name that designates no spreadsheet area.
    ASSERT_EQ(RunInForm("vState:=_8Z TL Get error state(*;\"sheet\")\n"
                        "vNone:=_8Z TL Get error state(*;\"nothing\")"),
              0);
    EXPECT_EQ(h.Real("vState"), 0);
    EXPECT_EQ(h.Real("vNone"), 0);
}

// A component whose methods live in a root of its own, linked under the
// host's, as a built application loads it: its private methods run in the
// process's context of the component (the host has none of them), they
// reach the host through what the host exports, and nothing of the
// handshake is left as an error of the form's process.
TEST_F(SpreadsheetAreas, TheComponentsOwnMethodsRunInItsContext)
{
    fOwnCode.DeclareMethods({"tl_endInit", "tl_flush", "tl_echo", "tl_fails", "HostRecord"});
    fOwnCode.AddMethod("tl_endInit", "HostRecord(\"end:\"+$1)");
    fOwnCode.AddMethod("tl_flush", "HostRecord(\"flush:\"+$1)");
    fOwnCode.AddMethod("tl_echo", "$0:=$1.value+1");
    fOwnCode.AddMethod("tl_fails", "vN:=5\nUse (vN)\nEnd Use");
    fComponent = AdoptRef(new FixtureComponent(&fOwnCode.Context()));
    fOwnCode.Root().SetDatabase(fComponent.Get());
    h.DeclareMethods({"HostRecord"});
    h.AddMethod("HostRecord", "vRecord:=vRecord+$1+\";\"");
    h.Root().SetMethodExported(VString("HostRecord"), true);
    ASSERT_TRUE(h.Root().LinkComponents({&fOwnCode.Root()}));
    ASSERT_EQ(h.Run("vRecord:=\"\""), 0);
    for (const char* name : {"tl_endInit", "tl_flush", "tl_echo"})
        ASSERT_TRUE(h.Root().RemoveMethod(VString(name)));
    Open(true, true);

    EXPECT_TRUE(Post("_tl_sendEvent", R"(["onTabulonInit"])").IsUndefined());
    EXPECT_TRUE(fArea->IsInitDone());
    fArea->Synchronize();
    EXPECT_EQ(h.Text("vRecord").rfind("end:sheet;flush:sheet;", 0), 0u) << h.Text("vRecord");
    EXPECT_EQ(PostText("_tl_callComponentMethod", R"(["tl_echo",5])"), R"({"type":"number","number":6})");
    // The component's error answers the page and stays out of the form.
    EXPECT_EQ(PostText("_tl_callComponentMethod", R"(["tl_fails"])"), R"({"type":"error","error":-10722})");
    EXPECT_EQ(h.Context().GetError(), 0);
    EXPECT_EQ(h.Text("vEvents"), "onTLReady;");
}

// The interface chooses the page; a record without settings, or with an
// interface the page does not have, shows the plain page; the page loads
// once however often it opens.
TEST_F(SpreadsheetAreas, TheInterfaceChoosesThePageWhichLoadsOnce)
{
    const struct {
        const char* fSettings;
        const char* fPage;
        bool fFormulaBar;
    } kCases[] = {
        {R"("userInterface":"none")", "/Resources/8ztabulon.html?lang=en.lproj", false},
        {R"("userInterface":"ribbon","withFormulaBar":true)", "/Resources/ui/ribbon/index/index.html?lang=", true},
        {R"("userInterface":"toolbar")", "/Resources/ui/toolbar/index.html?lang=", false},
        {R"("class":"")", "/Resources/8ztabulon.html?", false},
        {R"("userInterface":"../../../etc")", "/Resources/8ztabulon.html?", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fSettings);
        Open(true, true, c.fSettings);
        EXPECT_NE(PageLoaded().find(c.fPage), std::string::npos) << PageLoaded();
        EXPECT_EQ(fArea->WithFormulaBar(), c.fFormulaBar);
        const size_t loads = fViewer->GetLoads().size();
        fArea->PageOpened(1);
        fArea->Synchronize();
        EXPECT_EQ(fViewer->GetLoads().size(), loads);
    }
    // The area's value is an object from the start.
    VDataSource* value = fArea->GetDataSource();
    ASSERT_NE(value, nullptr);
    VJSONValue json;
    ASSERT_EQ(value->GetJSONValue(json), kDS_OK);
    EXPECT_TRUE(json.IsObject());
}

// Without the component, or without the embedded engine, a blank page
// shows the overlay with the localized text (a script string set as
// text), the object gets "onTLReady" once and the error state is 2; a
// script a method runs in the page is followed by the overlay once more.
TEST_F(SpreadsheetAreas, AMissingPartShowsTheOverlayAndTheErrorState)
{
    const struct {
        bool fEngine;
        const char* fKey;
    } kCases[] = {{true, "TLErrorComponentMissing"}, {false, "TLErrorCEFComponentMissing"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fKey);
        ASSERT_EQ(h.Run("vEvents:=\"\""), 0);
        Open(c.fEngine, false);
        EXPECT_EQ(PageLoaded(), "about:blank");
        EXPECT_EQ(fArea->GetErrorState(), 2);
        EXPECT_EQ(h.Text("vEvents"), "onTLReady;");
        EXPECT_TRUE(fArea->IsErrorShown());
        ASSERT_EQ(fViewer->GetScripts().size(), 1u);
        VString message;
        ASSERT_TRUE(fStrings.Get()->LocalizeStringWithKey(VString(c.fKey), message));
        const std::string script = fViewer->GetScripts().front();
        EXPECT_NE(script.find("textContent=" + Stringify(VJSONValue(message))), std::string::npos) << script;
        EXPECT_EQ(script.find("innerHTML"), std::string::npos);
        EXPECT_NE(script.find("tabulon_error"), std::string::npos);

        VJSONValue result;
        fArea->ExecuteJavaScript("document.title", result);
        ASSERT_EQ(fViewer->GetScripts().size(), 3u);
        EXPECT_EQ(fViewer->GetScripts()[1], "document.title");
        EXPECT_EQ(fViewer->GetScripts()[2], script);

        ASSERT_EQ(RunInForm("vState:=_8Z TL Get error state(*;\"sheet\")"), 0);
        EXPECT_EQ(h.Real("vState"), 2);
        // No component: its methods answer -2, its callbacks run nothing
        // (the blank page is let call the bridge for this).
        fViewer->SetURLFilters({"about:*"}, {true});
        EXPECT_EQ(PostText("_tl_callComponentMethod", R"(["tl_echo",1])"), R"({"type":"error","error":-2})");
        EXPECT_EQ(PostText("_tl_saveFile", R"(["a","b"])"), "undefined");
        fEntry.reset();
    }
}

// Without the component's list the page is offered the methods the
// command enabler allows whose names are script identifiers, in pairs.
TEST_F(SpreadsheetAreas, WithoutTheComponentsListTheEnablersMethodsAreOffered)
{
    ACommandEnabler* enabler = ACommandEnabler::GetEnabler();
    ASSERT_NE(enabler, nullptr);
    std::vector<VString> before;
    enabler->GetAllowedMethods(before);
    enabler->SetAllowedMethods({VString("Twice"), VString("two words"), VString("x_1"), VString("9lives")});
    Open(true, false);
    fViewer->SetURLFilters({"about:*"}, {true});
    const VJSONValue start = Post("_tl_init", "[]");
    enabler->SetAllowedMethods(before);
    ASSERT_TRUE(start.IsObject());
    EXPECT_EQ(Stringify(start.GetObject()->GetProperty(VString("methods"))),
              R"([{"method":"Twice","spreadJSMethod":"Twice"},{"method":"x_1","spreadJSMethod":"x_1"}])");
}

// The four commands run with the page's arguments; any other command, and
// a message without parameters, run nothing.
TEST_F(SpreadsheetAreas, ThePageRunsFourCommandsOnly)
{
    Open(true, true);
    const struct {
        const char* fParameters;
        const char* fReply;
    } kCases[] = {
        {"[10, 3.5]", R"({"type":"string","string":"3.5"})"},
        {"[179, 3725]", R"({"type":"time","time":{"hours":1,"minutes":2,"seconds":5}})"},
        {R"([10, {"value":{"year":1899,"month":12,"day":30},"time":45}])", R"({"type":"string","string":"00:00:45"})"},
        {"[11]", "undefined"},
        {"[1, 2]", "undefined"},
        {R"(["10", 3])", "undefined"},   // a number as text names no command
        {"[1e30, 3]", "undefined"},
        {"[-10, 3]", "undefined"},
        {"[10.9, 3]", R"({"type":"string","string":"3"})"},
        {"[]", R"({"type":"error","error":-1})"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fParameters);
        EXPECT_EQ(PostText("_tl_call8zCommand", c.fParameters), c.fReply);
    }
    const VJSONValue now = Post("_tl_call8zCommand", "[178]");
    ASSERT_TRUE(now.IsObject());
    EXPECT_EQ(Stringify(now.GetObject()->GetProperty(VString("type"))), R"("time")") << Stringify(now);
}

// Project methods run when the component's list allows them (the command
// enabler decides before the list arrived), with Self the area; component
// methods run with their plain arguments inside an object.
TEST_F(SpreadsheetAreas, MethodsRunWithTheirArgumentsAndAnswerTypedValues)
{
    Open(true, true);
    (void)Post("_tl_init", "[]");
    const struct {
        const char* fMessage;
        const char* fParameters;
        const char* fReply;
    } kCases[] = {
        {"_tl_call8zMethod", R"(["Twice",21])", R"({"type":"number","number":42})"},
        {"_tl_call8zMethod", R"(["Hidden"])", R"({"type":"error","error":-1})"},      // not in the list
        {"_tl_call8zMethod", R"(["Missing"])", R"({"type":"error","error":-2})"},     // listed, not there
        {"_tl_call8zMethod", R"(["Fails"])", R"({"type":"error","error":-10722})"},   // its error
        {"_tl_call8zMethod", "[]", "undefined"},
        {"_tl_call8zMethod", "[5]", R"({"type":"error","error":-1})"},   // no name
        {"_tl_callComponentMethod", "[{}]", R"({"type":"error","error":-2})"},
        {"_tl_sendEvent", R"([{"name":"OnClick"}])", "undefined"},
        {"_tl_callComponentMethod", R"(["tl_echo",5])", R"({"type":"number","number":6})"},
        {"_tl_callComponentMethod", R"(["tl_nothing",5])", R"({"type":"error","error":-2})"},
        {"_tl_saveFile", R"(["a.xlsx","data"])", R"({"saved":"a.xlsx:data"})"},
        {"_tl_computeFonts", R"([{"size":7}])", R"({"size":14})"},
        {"_tl_computeFonts", "[7]", "undefined"},
        {"_tl_getTableField", R"(["[Customers]Name","x"])", "undefined"},
        {"_tl_getTableField", R"(["1+2"])", R"({"type":"error","error":-1})"},
        {"_tl_getTableField", R"(["vEvents"])", R"({"type":"error","error":-1})"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.fMessage) + c.fParameters);
        EXPECT_EQ(PostText(c.fMessage, c.fParameters), c.fReply);
        EXPECT_EQ(h.Context().GetError(), 0);   // the page has the error, not the form
    }
    EXPECT_TRUE(Post("_tl_callback", R"([{"kind":"sheet"}])").IsUndefined());
    EXPECT_EQ(h.Text("vCallback"), "sheet");
    (void)Post("_tl_callback", R"(["not an object"])");
    EXPECT_EQ(h.Text("vCallback"), "sheet");
    (void)Post("_tl_eventsCallback", R"([1,"two"])");
    EXPECT_EQ(h.Text("vEventsCallback"), "1/two");
}

// A page event with an object becomes the area's form event with that
// object's properties in the event information; other names run nothing.
TEST_F(SpreadsheetAreas, PageEventsRunTheObjectMethodWithTheirInformation)
{
    Open(true, true);
    EXPECT_TRUE(Post("_tl_sendEvent", R"(["OnClick",{"row":3,"column":2}])").IsUndefined());
    EXPECT_EQ(h.Text("vEvents"), "onClick;");
    EXPECT_EQ(h.Real("vRow"), 3);
    EXPECT_EQ(h.Text("vObjectName"), "sheet");   // the event's own keys stay
    (void)Post("_tl_sendEvent", R"(["OnDoubleClick"])");
    (void)Post("_tl_sendEvent", R"(["OnSomething",{"row":9}])");
    (void)Post("_tl_sendEvent", "[]");
    EXPECT_EQ(h.Text("vEvents"), "onClick;onDoubleClick;");
    EXPECT_EQ(h.Real("vRow"), 3);
    // Events after this one no longer carry the information.
    VFormContext_runtime* form = fEntry.get();
    form->PushFormEvent(4, fArea);
    VRefPtr<VJSONObject> event = AdoptRef(form->RetainFormEvent());
    form->PopFormEvent();
    EXPECT_FALSE(event->HasProperty(VString("row")));
}

// Only web and mail addresses that a page asks to open in a new window
// leave the form.
TEST_F(SpreadsheetAreas, OnlyWebAndMailAddressesLeaveTheForm)
{
    const struct {
        const char* fURL;
        bool fOpened;
    } kCases[] = {
        {"https://example.com/a", true},
        {"HTTP://example.com", true},
        {"mailto:a@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"8z://open", false},
        {"", false},
        {"relative/page.html", false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(VFormObject_Tabulon::IsOpenableWindowURL(c.fURL), c.fOpened) << c.fURL;
}

// A window the page asks for opens its address outside the form, through
// the desktop's opener given it as one argument; other schemes never reach
// the opener.
TEST_F(SpreadsheetAreas, AWindowRequestOpensTheAddressOutsideTheForm)
{
    Open(true, true);
    std::string folder = (std::filesystem::temp_directory_path() / "ovak-tabulon-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string script = folder + "/opener", out = folder + "/args";
    std::ofstream(script) << "#!/bin/sh\nprintf '[%s]' \"$@\" >> " << out << "\n";
    ::chmod(script.c_str(), 0700);
    ShellServices_SetOpener(script.c_str());
    auto opened = [&](size_t inLength) {
        std::string got;
        for (int i = 0; i < 300 && got.size() < inLength; ++i) {
            std::ifstream in(out);
            got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (got.size() < inLength)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return got;
    };
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)"}) {
        const std::string url(refused);
        fArea->GetDocument()->DidBlockWindow(&url);
        fArea->Idle();
    }
    const std::string allowed = "https://example.com/a?b=1";
    fArea->GetDocument()->DidBlockWindow(&allowed);
    fArea->Idle();
    EXPECT_EQ(opened(allowed.size() + 2), "[" + allowed + "]");
    ShellServices_SetOpener(nullptr);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(h.Text("vEvents"), "");   // the web area's own event is not raised
}

TEST(SpreadsheetValues, DatePatternsGetFourDigitYearsAndDoubleQuotes)
{
    const struct {
        const char* fIn;
        const char* fOut;
    } kCases[] = {
        {"EEEE d MMMM y", "dddd d MMMM yyyy"},
        {"dd/MM/yy", "dd/MM/yy"},
        {"y-MM-dd", "yyyy-MM-dd"},
        {"d 'de' MMMM 'de' yyyy", "d \"de\" MMMM \"de\" yyyy"},
        {"", ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(VFormObject_Tabulon::ConvertDatePattern(VString(c.fIn)).ToStdString(), c.fOut) << c.fIn;
}

namespace {

Cell Blank(uint8_t inKind)
{
    Cell cell;
    std::memset(&cell, 0, sizeof cell);
    cell.fKind = inKind;
    return cell;
}

std::string Encoded(const Cell& inCell)
{
    VJSONValue reply;
    VFormObject_Tabulon::EncodeResult(inCell, reply);
    return Stringify(reply);
}

Cell ObjectCell(const std::string& inJSON)
{
    Cell cell = Blank(CV_Object);
    VJSONValue value = Parse(inJSON);
    VJSONObject* object = value.GetObject();
    object->Retain();
    cvdetail::SetCellPtr(cell, object);
    return cell;
}

// Encoded picture bytes of a 2x2 image in a format of the codecs.
std::vector<uint8_t> PictureBytes(const char* inExtension)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    std::vector<uint8_t> bytes;
    const VPictureCodec* codec = VPictureCodecFactory::Get().FindByExtension(VString(inExtension));
    EXPECT_NE(codec, nullptr) << inExtension;
    if (codec != nullptr)
        EXPECT_EQ(codec->Encode(surface, nullptr, bytes), VE_OK) << inExtension;
    cairo_surface_destroy(surface);
    return bytes;
}

}   // namespace

// Every kind of value has its reply; what the page cannot use is
// "unsupported" or an empty object, never dropped.
TEST(SpreadsheetValues, LanguageValuesBecomeTypedReplies)
{
    Cell boolean = Blank(CV_Bool);
    Cell time = Blank(CV_Time);
    cv_Set<int32_t>(time, kCVOffPayload, 3725);
    Cell longint = Blank(CV_Long);
    cv_Set<int32_t>(longint, kCVOffPayload, -7);
    Cell date = Blank(CV_Date);
    cv_Set<datum>(date, kCVOffPayload, datum{31, 12, 2025});
    Cell dateTime = ObjectCell(R"({"value":"2026-03-04T00:00:00.000Z","time":3600})");
    // A JSON date value inside the object, as the language stores one.
    VTime day;
    day.FromUTCTime(2026, 3, 4);
    cvdetail::CellPtr<VJSONObject>(dateTime)->SetProperty(VString("value"), VJSONValue(day));
    Cell noTime = ObjectCell("{}");
    cvdetail::CellPtr<VJSONObject>(noTime)->SetProperty(VString("value"), VJSONValue(day));
    Cell plain = ObjectCell(R"({"a":1})");
    Cell null = Blank(CV_Object);
    const struct {
        const Cell* fCell;
        const char* fReply;
    } kCases[] = {
        {&boolean, R"({"type":"boolean","boolean":false})"},
        {&time, R"({"type":"time","time":{"hours":1,"minutes":2,"seconds":5}})"},
        {&longint, R"({"type":"number","number":-7})"},
        {&date, R"({"type":"date","date":{"year":2025,"month":12,"day":31}})"},
        {&dateTime, R"({"type":"dateTime","dateTime":{"year":2026,"month":3,"day":4,"hours":1,"minutes":0,)"
                    R"("seconds":0}})"},
        {&noTime, R"({"type":"dateTime","dateTime":{"year":2026,"month":3,"day":4,"hours":0,"minutes":0,)"
                  R"("seconds":0}})"},
        {&plain, R"({"type":"unsupported"})"},
        {&null, "{}"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Encoded(*c.fCell), c.fReply);
    Cell undefined = Blank(CV_Undefined);
    EXPECT_EQ(Encoded(undefined), R"({"type":"none"})");
    Cell blob = Blank(CV_Blob);
    EXPECT_EQ(Encoded(blob), R"({"type":"unsupported"})");
    VJSONValue error;
    VFormObject_Tabulon::ReturnError(-108, error);
    EXPECT_EQ(Stringify(error), R"({"type":"error","error":-108})");
    for (Cell* c : {&dateTime, &noTime, &plain})
        DisposeCV(c);
}

// Pictures go as data URLs of their own format when the page shows it,
// other formats as PNG.
TEST(SpreadsheetValues, PicturesBecomeDataURLs)
{
    const struct {
        const char* fExtension;
        const char* fPrefix;
    } kCases[] = {
        {"jpg", "data:image/jpeg;base64,/9j/"},
        {"png", "data:image/png;base64,iVBORw0KGgo"},
        {"gif", "data:image/gif;base64,R0lGOD"},
        {"bmp", "data:image/png;base64,iVBORw0KGgo"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fExtension);
        const std::vector<uint8_t> bytes = PictureBytes(c.fExtension);
        if (bytes.empty())
            continue;
        auto* picture = new VPicture();
        ASSERT_EQ(picture->FromPtr(bytes.data(), VSize(bytes.size()), VString()), VE_OK);
        Cell cell = Blank(CV_Picture);
        cvdetail::SetCellPtr(cell, picture);
        VJSONValue reply;
        VFormObject_Tabulon::EncodeResult(cell, reply);
        const VJSONObject* object = reply.GetObject();
        ASSERT_NE(object, nullptr);
        VString url;
        ASSERT_TRUE(object->GetPropertyAsString(VString("picture"), url)) << Stringify(reply);
        EXPECT_EQ(url.ToStdString().rfind(c.fPrefix, 0), 0u) << url.ToStdString().substr(0, 40);
        DisposeCV(&cell);
    }
    Cell empty = Blank(CV_Picture);
    cvdetail::SetCellPtr(empty, new VPicture());
    EXPECT_EQ(Encoded(empty), "{}");
    DisposeCV(&empty);
}

// The page's dates and times: a command takes the day 30 December 1899 as
// a time of day, a method gets the date with its time as an object, a
// component method gets plain values inside an object.
TEST_F(SpreadsheetAreas, PageValuesBecomeLanguageValues)
{
    Open(true, true);
    const struct {
        const char* fJSON;
        bool fMethod, fComponent;
        uint8_t fKind;
        const char* fValue;   // the value as JSON
    } kCases[] = {
        {R"({"value":{"year":1899,"month":12,"day":30},"time":45})", false, false, CV_Time, "45"},
        {R"({"value":{"year":2024,"month":2,"day":29}})", false, false, CV_Date, "2024-02-29"},
        {R"({"value":{"year":2024,"month":2,"day":29},"time":45})", false, false, CV_Date, "2024-02-29"},
        {R"({"value":{"year":2024,"month":2,"day":29}})", true, false, CV_Date, "2024-02-29"},
        {R"({"value":{"year":1899,"month":12,"day":30},"time":45})", true, false, CV_Object, R"("time":45)"},
        {R"({"value":"x","time":90.7})", true, false, CV_Time, "90"},
        {R"({"value":"x"})", false, false, CV_Object, R"({"value":"x"})"},
        {"5", true, false, CV_Real, "5"},
        {"5", true, true, CV_Object, R"({"value":5})"},
        {R"("text")", false, false, CV_StrUnicode, R"("text")"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fJSON);
        Cell cell = Blank(CV_Undefined);
        fArea->VJsonValueToCV(Parse(c.fJSON), cell, c.fMethod, c.fComponent);
        EXPECT_EQ(cell.fKind, c.fKind);
        std::string shown;
        if (cell.fKind == CV_Time) {
            shown = std::to_string(cv_Get<int32_t>(cell, kCVOffPayload));
        } else if (cell.fKind == CV_Date) {
            const datum d = cv_Get<datum>(cell, kCVOffPayload);
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year, d.month, d.day);
            shown = buffer;
        } else {
            VJSONValue back;
            (void)CVToVJSONValue(cell, back, 0);
            shown = Stringify(back);
        }
        EXPECT_NE(shown.find(c.fValue), std::string::npos) << shown;
        DisposeCV(&cell);
    }
}

namespace {

// A spreadsheet area over the data fixture's base (Clients: Name, Code,
// Amount; Orders: Label), whose table Clients has the title "Customers".
class SpreadsheetFieldReads : public datatest::DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        ASSERT_TRUE(kInstalled);
        VComponentManager::SetComponentAvailable(VString("webc"), true);
        VJSONValue definition = Parse(R"({"pages":[null,{"objects":{"sheet":{"type":"view","left":0,"top":0,)"
                                      R"("width":400,"height":300}}}]})");
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Sheet"), nullptr, definition.GetObject()));
        fEntry = std::make_unique<saisierec_runtime>(fDatabase.Get(), nullptr, &fHarness->Context(), VWindow());
        ASSERT_TRUE(fEntry->LoadForm(fForm.Get()));
        ASSERT_TRUE(fEntry->GotoPage(1));
        fArea = dynamic_cast<VFormObject_Tabulon*>(fEntry->FindObjectByName(VString("sheet")));
        ASSERT_NE(fArea, nullptr);
        fViewer = static_cast<VHeadlessWebView*>(fArea->GetWebAreaView());
        ASSERT_NE(fViewer, nullptr);
        fArea->Synchronize();
        fArea->Idle();
        // The blank page (no component here) may call the bridge.
        fViewer->SetURLFilters({"about:*"}, {true});
    }
    void TearDown() override
    {
        fEntry.reset();
        VComponentManager::SetComponentAvailable(VString("webc"), false);
        DataFixture::TearDown();
    }
    std::string Post(const std::string& inName, const std::string& inParameters)
    {
        Reply reply;
        fViewer->PostBridgeMessage(R"({"method":")" + inName + R"(","parameters":)" + inParameters + "}", &reply);
        fArea->Idle();
        EXPECT_EQ(reply.fCalls, 1);
        return Stringify(reply.fResult);
    }

    VRefPtr<VJSONForm> fForm;
    std::unique_ptr<saisierec_runtime> fEntry;
    VFormObject_Tabulon* fArea = nullptr;
    VHeadlessWebView* fViewer = nullptr;
};

}   // namespace

// Without titles the page reads no field; with them it reads a field of
// the current record by its titled name, and the start-up object lists the
// titled fields.
TEST_F(SpreadsheetFieldReads, AFieldOfTheVirtualStructureReadsTheCurrentRecord)
{
    AddClient("Ada", 7, 2.5);
    ASSERT_EQ(fHarness->Run("Select all records([Clients])\nGo to first record([Clients])"), 0);
    EXPECT_EQ(Post("_tl_getTableField", R"(["[Clients]Name"])"), R"({"type":"error","error":-1})");
    ASSERT_EQ(fHarness->Run("Declare text array(aT;1)\naT{1}:=\"Customers\"\nDeclare integer array(aN;1)\n"
                            "aN{1}:=1\nSet table titles(aT;aN)"),
              0);
    EXPECT_EQ(Post("_tl_getTableField", R"(["[Customers]Name"])"), R"({"type":"string","string":"Ada"})");
    EXPECT_EQ(Post("_tl_getTableField", R"(["[Customers]Code"])"), R"({"type":"number","number":7})");
    EXPECT_EQ(Post("_tl_getTableField", R"(["[Customers]Name+\"!\""])"), R"({"type":"error","error":-1})");
    const std::string start = Post("_tl_init", "[]");
    EXPECT_NE(start.find(R"({"name":"Customers_Name","ref":"[Customers]Name"})"), std::string::npos) << start;
    // No component: the command enabler's methods, in method/name pairs.
    EXPECT_NE(start.find(R"("methods":[)"), std::string::npos) << start;
}
