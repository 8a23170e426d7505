// The web area commands on headless viewers of a running form: loads that
// reach every designated area and a bad URL's error, history and its
// directions, URL filters and the blocked URL, content and title, text
// size, and JavaScript results by kind and function arguments in order.
#include <gtest/gtest.h>

#include "language/definition/VCommandRegistration.h"
#include "tests/values/calling/LinkBuilder.h"
#include "values/ArrayElements.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VFormContext.h"
#include "values/context/VFormObject.h"
#include "platform/webview/VWebAreaView.h"
#include "designlists/VTreeMenu.h"
#include "web/VWebCommands.h"

using namespace dstest;
using namespace ovak;

namespace {

// The comma operator runs the installation during initialization and then yields true, whatever
// the call itself returns. Run depends on it, because FindAddedCommandHandler has to find the
// handlers by their command numbers.
const bool kWebAreaInstalled = (web_InstallWebAreaCommands(), true);

// A form object with a name; a web area when it has a viewer.
class AreaObject : public VFormObject {
public:
    AreaObject(VDBLanguageContext* inContext, const char* inName, bool inWebArea)
        : fContext(inContext), fName(inName), fWebArea(inWebArea)
    {}
    // Compares the reference with this object's own name in the context given at construction,
    // which in the fixture is the one of fOwner and not the one of the call being run.
    bool MatchForReference(const VFormObjectRef& inReference) const override
    {
        return inReference.MatchForReference(fContext, nullptr, fName, nullptr);
    }
    // The viewer member exists in every object, but it is handed out only when fWebArea is set. A
    // button answers null, which is how it can match "Web@" by name and still take no part in a
    // load. The pointer is borrowed: the viewer lives and dies with the object.
    CWebViewerBase* GetWebAreaView() override { return fWebArea ? &fView : nullptr; }

    // Not owned; the context must outlive the object.
    VDBLanguageContext* fContext;
    VString fName;
    bool fWebArea;
    VHeadlessWebView fView;
};

// A minimal form that holds borrowed pointers in the order given. GetObjectAt is zero-based and
// does no range check, so an index must stay below GetObjectCount.
class Form : public VFormContext {
public:
    saisierec* GetZ() const override { return nullptr; }
    int32_t GetObjectCount() const override { return int32_t(fObjects.size()); }
    VFormObject* GetObjectAt(int32_t inIndex) const override { return fObjects[size_t(inIndex)]; }
    std::vector<VFormObject*> fObjects;
};

// A form of two web areas ("WebMain", "WebSide") and a button ("WebButton").
class WebAreaCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion leaves SetUp at once, with the form still empty.
        ASSERT_TRUE(kWebAreaInstalled);
        // The order counts: a command that reads one value for "Web@" is expected to answer from
        // WebMain, the first web area in this list.
        fForm.fObjects = {&fMain, &fSide, &fButton};
    }
    // A call of the command on the objects the name designates.
    std::unique_ptr<LinkBuilder> Call(const char* inObjects)
    {
        // Each call gets a builder of its own, since parameters, variables and the result all
        // collect in it. The "*" operator goes in before the name, and callers append the further
        // parameters after it, so the order of the chained calls is the order of the parameters.
        auto call = std::make_unique<LinkBuilder>();
        call->fBlock.fFormContext = &fForm;
        call->Operator(stmultiplie).Value(Text(inObjects));
        return call;
    }
    static void Run(int32_t inCommand, LinkBuilder& ioCall)
    {
        // The assertion returns from Run only, not from the test that called it. A missing handler
        // is therefore reported here, and the caller goes on with a result that no command has
        // written.
        V8ZCommandHandler handler = FindAddedCommandHandler(inCommand);
        ASSERT_NE(handler, nullptr) << inCommand;
        handler(ioCall.Link());
    }
    std::string Read(int32_t inCommand, const char* inObjects)
    {
        // The builder must stay alive until its result has been converted, so it is held in a
        // local variable.
        auto call = Call(inObjects);
        Run(inCommand, *call);
        return AsText(call->fResult);
    }
    void Load(const char* inObjects, const char* inURL)
    {
        auto call = Call(inObjects);
        call->Value(Text(inURL));
        Run(1020, *call);
    }
    bool ReadBool(int32_t inCommand, const char* inObjects)
    {
        auto call = Call(inObjects);
        Run(inCommand, *call);
        // An EXPECT, because the ASSERT forms need a function that returns void. The payload is
        // read even after a mismatch; any non-zero first byte counts as True.
        EXPECT_EQ(call->fResult.fKind, CV_Bool) << inCommand;
        return call->fResult.fPayload[0] != 0;
    }
    static std::vector<std::string> Texts(LinkBuilder& inCall, const char* inVariable)
    {
        std::vector<std::string> out;
        // The variable must have been defined in this same call and at the same level, 1, because
        // the result of Find is used without a check. The cell is a reference into the call, not a
        // copy.
        const Cell& array = inCall.fServices.Find(1, inVariable)->fValue;
        // Elements are numbered from 1 up to and including the count. The text is declared inside
        // the loop so that no element starts with the text of the one before.
        for (int i = 1; i <= cv_ArrayCount(array); ++i) {
            VString text;
            (void)GetStringFromArrayWithFormat(array, i, text, 0, VString(), &inCall.fContext);
            out.push_back(text.ToStdString());
        }
        return out;
    }

    // Must stay ahead of the three objects: members are built in the order of declaration, and
    // each object takes the address of this context.
    LinkBuilder fOwner;   // the language context the objects match in
    AreaObject fMain{&fOwner.fContext, "WebMain", true};
    AreaObject fSide{&fOwner.fContext, "WebSide", true};
    AreaObject fButton{&fOwner.fContext, "WebButton", false};
    Form fForm;
};

}   // namespace

TEST_F(WebAreaCommands, LoadsReachEveryDesignatedAreaAndReadsTheFirst)
{
    Load("Web@", "www.example.org/a");   // both areas; the button is no web area
    Load("WebSide", "http://side.test");
    EXPECT_EQ(fMain.fView.GetLoads(), std::vector<std::string>{"http://www.example.org/a"});
    EXPECT_EQ(fSide.fView.GetLoads(), (std::vector<std::string>{"http://www.example.org/a", "http://side.test/"}));
    EXPECT_EQ(Read(1025, "Web@"), "http://www.example.org/a");
    EXPECT_EQ(Read(1025, "WebSide"), "http://side.test/");
    EXPECT_EQ(Read(1025, "WebButton"), "");
    EXPECT_EQ(Read(1025, "Nothing"), "");

    // A text that is no URL raises -10519 once per area and loads nothing.
    ErrorWatch errors;
    Load("Web@", "www.a");
    EXPECT_EQ(errors.Numbers(), (std::vector<int>{-10519, -10519}));
    // Still the one load from the start of the test, so a refused address leaves no record in the
    // viewer.
    EXPECT_EQ(fMain.fView.GetLoads().size(), 1u);
}

TEST_F(WebAreaCommands, HistoryMovesAndListsByDirection)
{
    // Pages 1 and 2 get a title and content. Page 3 gets neither, which is why its title is empty
    // in the lists below.
    fMain.fView.SetPage("http://h.test/1", "One", "<p>1</p>");
    fMain.fView.SetPage("http://h.test/2", "Two", "<p>2</p>");
    for (const char* url : {"http://h.test/1", "http://h.test/2", "http://h.test/3"})
        Load("WebMain", url);
    // One step back from page 3 makes page 2 current, with one page on either side, so both
    // direction checks below answer True.
    auto back = Call("WebMain");
    Run(1021, *back);
    EXPECT_EQ(Read(1025, "WebMain"), "http://h.test/2");
    EXPECT_EQ(Read(1036, "WebMain"), "Two");
    EXPECT_EQ(Read(1038, "WebMain"), "<p>2</p>");
    EXPECT_TRUE(ReadBool(1026, "WebMain"));
    EXPECT_TRUE(ReadBool(1027, "WebMain"));

    struct Case {
        int32_t fDirection;   // 0: the parameter is left out
        std::vector<std::string> fURLs;
        std::vector<std::string> fTitles;
    };
    // Seen from page 2, direction 1 gives the pages before it and 2 the pages after it. The last
    // row expects the whole history, oldest first and with the current page included.
    const Case cases[] = {
        {1, {"http://h.test/1"}, {"One"}},
        {2, {"http://h.test/3"}, {""}},
        {0, {"http://h.test/1", "http://h.test/2", "http://h.test/3"}, {"One", "Two", ""}},
    };
    for (const Case& c : cases) {
        auto call = Call("WebMain");
        // Both arrays go in as empty longint arrays. The command has to turn them into text
        // arrays, or the addresses could not be read back.
        Cell empty = Undefined();
        ASSERT_EQ(NewLongArray(&empty, 0), 0);
        call->fServices.Define(1, "aURLs", empty);
        Cell titles = Undefined();
        ASSERT_EQ(NewLongArray(&titles, 0), 0);
        call->fServices.Define(1, "aTitles", titles);
        // The direction stands between the two arrays, so something must fill its place. A row
        // with 0 sends 9, which is neither of the two directions, and expects the full list.
        call->Variable("aURLs").Value(Long(c.fDirection == 0 ? 9 : c.fDirection)).Variable("aTitles");
        Run(1048, *call);
        EXPECT_EQ(Texts(*call, "aURLs"), c.fURLs) << c.fDirection;
        EXPECT_EQ(Texts(*call, "aTitles"), c.fTitles) << c.fDirection;
    }

    // A new page after going back drops the pages after the current one.
    Load("WebMain", "http://h.test/4");
    EXPECT_FALSE(ReadBool(1027, "WebMain"));
    // Nothing lies ahead of page 4, so a step forward must leave it current.
    auto forward = Call("WebMain");
    Run(1022, *forward);
    EXPECT_EQ(Read(1025, "WebMain"), "http://h.test/4");
}

TEST_F(WebAreaCommands, URLFiltersRoundTripAndBlock)
{
    auto set = Call("WebMain");
    Cell texts = Undefined();
    ASSERT_EQ(NewStrUnicodeArray(&texts, 0), 0);
    for (const char* f : {"*", "http://ok.test/*"})
        ASSERT_EQ(AddStringToArray(&texts, VString(f)), 0);
    Cell allow = Undefined();
    ASSERT_EQ(NewBoolArray(&allow, 0), 0);
    ASSERT_EQ(AddBoolToArray(&allow, false), 0);
    ASSERT_EQ(AddBoolToArray(&allow, true), 0);
    set->fServices.Define(1, "aFilters", texts);
    set->fServices.Define(1, "aAllow", allow);
    set->Variable("aFilters").Variable("aAllow");
    Run(1030, *set);

    Load("WebMain", "http://ok.test/page");
    Load("WebMain", "http://elsewhere.test/");
    // A blocked load does not replace the current page; its address is found only through command
    // 1035.
    EXPECT_EQ(Read(1025, "WebMain"), "http://ok.test/page");
    EXPECT_EQ(Read(1035, "WebMain"), "http://elsewhere.test/");

    auto get = Call("WebMain");
    // Passed as longint arrays on purpose of the check below, which expects the flags to come back
    // as a boolean array.
    Cell none = Undefined(), noFlags = Undefined();
    ASSERT_EQ(NewLongArray(&none, 0), 0);
    ASSERT_EQ(NewLongArray(&noFlags, 0), 0);
    get->fServices.Define(1, "aGot", none);
    get->fServices.Define(1, "aGotAllow", noFlags);
    get->Variable("aGot").Variable("aGotAllow");
    Run(1031, *get);
    EXPECT_EQ(Texts(*get, "aGot"), (std::vector<std::string>{"*", "http://ok.test/*"}));
    const Cell& flags = get->fServices.Find(1, "aGotAllow")->fValue;
    ASSERT_EQ(flags.fKind, CV_BoolArray);
    ASSERT_EQ(cv_ArrayCount(flags), 2);
    EXPECT_FALSE(GetBoolFromArray(flags, 1));
    EXPECT_TRUE(GetBoolFromArray(flags, 2));
}

TEST_F(WebAreaCommands, ContentTextSizeAndJavaScript)
{
    auto content = Call("WebSide");
    content->Value(Text("<b>made</b>")).Value(Text("file:///base/"));
    Run(1037, *content);
    EXPECT_EQ(Read(1038, "WebSide"), "<b>made</b>");
    // Two calls of 1039 and one of 1040 leave a net of one step up. The temporary builder lives
    // until the end of the full statement, so the reference stays valid while Run uses it.
    for (int32_t command : {1039, 1039, 1040})
        Run(command, *Call("Web@"));
    EXPECT_EQ(fMain.fView.GetTextSize(), 1);

    // The viewer is given its answer for exactly this script text, as a JSON number. The cases
    // below then test only how that number is converted.
    fMain.fView.SetScriptResult("1+1.5", VJSONValue(2.5));
    struct Case {
        int32_t fKind;   // -1: the kind is left out (text)
        uint8_t fExpectedKind;
    };
    // Without a kind the number 2.5 arrives as the text "2.5"; with CV_Real it stays a real and is
    // read straight from the payload.
    const Case cases[] = {{-1, CV_StrUnicode}, {CV_Real, CV_Real}};
    for (const Case& c : cases) {
        auto call = Call("WebMain");
        call->Value(Text("1+1.5"));
        if (c.fKind >= 0)
            call->Value(Long(c.fKind));
        Run(1029, *call);
        EXPECT_EQ(call->fResult.fKind, c.fExpectedKind) << c.fKind;
        if (c.fExpectedKind == CV_Real)
            EXPECT_EQ(cv_Get<double>(call->fResult, kCVOffPayload), 2.5);
        else
            EXPECT_EQ(AsText(call->fResult), "2.5");
    }

    // A function: "*" for no result, then the arguments in their order.
    auto noResult = Call("WebMain");
    // The "*" takes the place of the result variable and must not reach the function: two
    // arguments are expected, 4 and "x", not three.
    noResult->Value(Text("sum")).Operator(stmultiplie).Value(Long(4)).Value(Text("x"));
    Run(1043, *noResult);
    // Asserted, not just expected, because front() and the indexes below need these sizes.
    ASSERT_EQ(fMain.fView.GetCallArguments().size(), 1u);
    const auto& arguments = fMain.fView.GetCallArguments().front();
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0].GetNumber(), 4);
    VString text;
    arguments[1].GetString(text);
    EXPECT_EQ(text.ToStdString(), "x");

    fMain.fView.SetScriptResult("title", VJSONValue(VString("Hello")));
    auto withResult = Call("WebMain");
    // The variable starts undefined, so its text value can only come from the command.
    withResult->fServices.Define(1, "vTitle", Undefined());
    withResult->Value(Text("title")).Variable("vTitle");
    Run(1043, *withResult);
    EXPECT_EQ(AsText(withResult->fServices.Find(1, "vTitle")->fValue), "Hello");
}

TEST(WebAreaURLCheck, CompletesAndChecksTypedURLs)
{
    // The spaces in the name matter: the encoded case expects each as "%20", the other expects
    // them kept.
    const std::string file = testing::TempDir() + "url check file.html";
    {
        // The file only has to exist, so it is created empty and closed at once.
        FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    struct Case {
        std::string fIn;
        bool fEncoded, fTryLocalFile, fValidate;
        bool fOK;
        std::string fOut;
    };
    const Case cases[] = {
        // Host names: a dot must follow the first part.
        {"www.a", true, false, false, false, "www.a"},
        {"www.a.b", true, false, false, true, "http://www.a.b"},
        {"www.a.b", true, true, true, true, "http://www.a.b/"},
        {"mail.a", true, false, false, false, "mail.a"},
        {"mail.a.b", true, false, false, true, "http://mail.a.b"},
        // A network path becomes a file URL.
        {"\\\\server\\share", false, false, false, true, "file://server/share"},
        // The URL variable's case refuses only the host names above.
        {"http://x y", true, false, false, true, "http://x y"},
        {"", true, false, false, true, ""},
        // With the checks on: a path, and well-formed URLs only.
        {"http://example.org", true, true, true, true, "http://example.org/"},
        {"http://example.org?q=1", true, true, true, true, "http://example.org/?q=1"},
        {"http://example.org#top", true, true, true, true, "http://example.org/#top"},
        {"http://example.org:99999/", true, true, true, false, "http://example.org:99999/"},
        {"ht tp://example.org/", true, true, true, false, "ht tp://example.org/"},
        {"http:///nohost", true, true, true, false, "http:///nohost"},
        {"FILE:C:\\dir\\page.html", true, true, true, true, "FILE:C:/dir/page.html"},
        // An existing file's path becomes its URL, even when validated; a
        // missing one stays and, without a scheme, passes.
        {file, true, true, true, true, "file://" + testing::TempDir() + "url%20check%20file.html"},
        {file, false, true, false, true, "file://" + file},
        {"/no/such/file.html", true, true, true, true, "/no/such/file.html"},
        // Special schemes are never paths and are not validated.
        {"javascript:alert(1)", true, true, true, true, "javascript:alert(1)"},
        {"about:blank", true, true, true, true, "about:blank"},
    };
    for (const Case& c : cases) {
        // A copy, since the check rewrites its argument in place and the failure message still
        // needs the input.
        std::string url = c.fIn;
        EXPECT_EQ(CWebViewerBase::CheckAndNormalizeURL(url, c.fEncoded, c.fTryLocalFile, c.fValidate), c.fOK) << c.fIn;
        EXPECT_EQ(url, c.fOut) << c.fIn;
    }
    // Must come after the loop, as two of the cases need the file on disk.
    std::remove(file.c_str());
}

TEST_F(WebAreaCommands, AHistoryMenuHoldsThePagesOfADirectionWithTheirURLs)
{
    fMain.fView.SetPage("http://h.test/1", "One", "<p>1</p>");
    fMain.fView.SetPage("http://h.test/2", "Two", "<p>2</p>");
    for (const char* url : {"http://h.test/1", "http://h.test/2", "http://h.test/3"})
        Load("WebMain", url);
    auto back = Call("WebMain");
    Run(1021, *back);
    Run(1021, *Call("WebMain"));   // at page 1: page 2 and 3 are ahead
    struct Case {
        int32_t fDirection;   // 0: the parameter is left out
        std::vector<std::string> fTitles, fURLs;
    };
    // Seen from page 1, the pages ahead are listed nearest first. Page 3 has no title, yet its
    // item is still there with its address.
    const Case cases[] = {
        {2, {"Two", ""}, {"http://h.test/2", "http://h.test/3"}},
        {1, {}, {}},   // nothing before: an empty menu
        {0, {"One", "Two", ""}, {"http://h.test/1", "http://h.test/2", "http://h.test/3"}},
    };
    VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
    for (const Case& c : cases) {
        auto call = Call("WebMain");
        // Here a 0 really leaves the parameter out, and the menu then holds all the pages.
        if (c.fDirection != 0)
            call->Value(Long(c.fDirection));
        Run(1049, *call);
        const std::string reference = AsText(call->fResult);
        // Holds for the case without pages too: an empty menu still has a reference, unlike the
        // call on the button at the end.
        ASSERT_FALSE(reference.empty()) << c.fDirection;
        // The smart pointer takes over the reference it is given and releases it at the end of
        // each round.
        VRefPtr<VTreeMenu> menu = AdoptRef(manager->GetVTreeMenu(VString(reference.c_str())));
        ASSERT_TRUE(menu) << reference;
        std::vector<std::string> titles, urls;
        // Menu items are numbered from 1, so the count itself is the last valid index.
        for (int32_t i = 1; i <= menu->GetMenuItemCount(); ++i) {
            titles.push_back(menu->GetMenuItemAt(i)->GetMenuItemTitle().ToStdString());
            urls.push_back(menu->GetMenuItemAt(i)->GetText(kMenuItem_ItemRef).ToStdString());
        }
        EXPECT_EQ(titles, c.fTitles) << c.fDirection;
        EXPECT_EQ(urls, c.fURLs) << c.fDirection;
        // The manager keeps the menu under its reference after the command returns, so each round
        // removes its own.
        manager->RemoveVTreeMenu(VString(reference.c_str()));
    }
    // No web area: no menu, an empty reference.
    EXPECT_EQ(Read(1049, "WebButton"), "");
}
