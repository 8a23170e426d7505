// Form object targets (by name after '*', by variable), their matching with
// the wildcard and the first designated object of the running form, window
// parameters with the front-most window of the process's window stack and
// plug-in area windows, the windows sheets attach to, the modal-dialog
// guard, the remote-client and component guards and the clipboard's
// pasteboard.
#include <gtest/gtest.h>

#include "tests/values/calling/LinkBuilder.h"
#include "database/V8ZDatabase.h"
#include "Sources/CoreRuntime/params/VDebuggerWindow.h"
#include "values/context/VFormObject.h"
#include "Sources/CoreRuntime/params/VDragContext.h"
#include "values/context/VFormContext.h"
#include "values/context/V8ZPointer.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/VWindowStack.h"
#include "platform/gui/VPasteboard.h"
#include "values/ProcessNumbers8Z.h"
#include "Sources/CoreRuntime/params/VCommandGuards.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "Sources/CoreRuntime/params/VWindowParams.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"

using namespace dstest;
using namespace ovak;
using Errors = std::vector<int>;

namespace {

// Makes a pointer that designates a variable by its name alone; the fields not set here stay zero.
// The caller owns the result and adopts it.
V8ZPointer* LegacyVariablePointer(const char* inName)
{
    pointeurrec r{};
    r.fIsVariable = 1;
    r.fKind = 1;
    PascalName(inName, r.fName);
    r.fIndex = -1;
    r.fExtra = -1;
    return V8ZPointer::CreateFromLegacy(r);
}

// The stack that FindStack reports whatever the link. Null plays a process that has no window
// stack.
VWindowStack* gStack = nullptr;
VWindowStack* FindStack(runtime8zLink*)
{
    return gStack;
}

class RemoteDatabase : public V8ZDatabase {
public:
    bool IsRemote() const override { return true; }
};

class ComponentDatabase : public V8ZDatabase {
public:
    bool IsComponent() const override { return true; }
};

}  // namespace

TEST(FormWindowParams, ActionTargetsByNameAndByVariable)
{
    // The '*' takes position 1 and the name position 2, so the position moves from 0 to 2. The
    // target is a name here, which is why the token stays null.
    LinkBuilder byName;
    byName.Operator(stmultiplie).Value(Text("bOK@"));
    int position = 0;
    Cell* token = nullptr;
    VString name;
    GetActionTarget(byName.Link(), position, token, name);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(token, nullptr);
    EXPECT_EQ(name.ToStdString(), "bOK@");

    int next = 0;
    VRefPtr<VFormObjectRef> ref = AdoptRef(ParseFirstFormObjectRefParam(byName.Link(), next));
    ASSERT_TRUE(ref);
    // The next position is the one after the last parameter read: 2 + 1 = 3 after '*' and a name,
    // and 1 + 1 = 2 for a variable.
    EXPECT_EQ(next, 3);
    // Case is ignored and the '@' may stand for no characters at all, so "bOK@" matches "bok" as
    // well as "bOKCancel".
    EXPECT_TRUE(ref->MatchForReference(nullptr, nullptr, VString("bok"), nullptr));
    EXPECT_TRUE(ref->MatchForReference(nullptr, nullptr, VString("bOKCancel"), nullptr));
    EXPECT_FALSE(ref->MatchForReference(nullptr, nullptr, VString("Cancel"), nullptr));

    LinkBuilder byVariable;
    byVariable.fServices.Define(1, "vCity", Text("Paris"));
    byVariable.Variable("vCity");
    position = 0;
    GetActionTarget(byVariable.Link(), position, token, name);
    EXPECT_EQ(position, 1);
    // The token is the call's own cell and not a copy of it.
    EXPECT_EQ(token, &byVariable.Param(1));
    ref = AdoptRef(ParseFirstFormObjectRefParam(byVariable.Link(), next));
    ASSERT_TRUE(ref);
    EXPECT_EQ(next, 2);
    VRefPtr<V8ZPointer> same = AdoptRef(LegacyVariablePointer("vCity"));
    VRefPtr<V8ZPointer> other = AdoptRef(LegacyVariablePointer("vTown"));
    // A reference by variable compares only the variable and ignores the object's name. An object
    // without a variable does not match, even when it is itself named vCity.
    EXPECT_TRUE(ref->MatchForReference(&byVariable.fContext, nullptr, VString("anything"), same.Get()));
    EXPECT_FALSE(ref->MatchForReference(&byVariable.fContext, nullptr, VString("anything"), other.Get()));
    EXPECT_FALSE(ref->MatchForReference(&byVariable.fContext, nullptr, VString("vCity"), nullptr));

    LinkBuilder none;
    EXPECT_EQ(ParseFirstFormObjectRefParam(none.Link(), next), nullptr);
}

TEST(FormWindowParams, WindowParameterDefaultsToTheFrontMostWindow)
{
    VWindowStack stack;
    VRefPtr<VWindowData> data = AdoptRef(new VWindowData(7, VRect(), VString("w"), 8, 0));
    VWindow window(data.Get());
    stack.PushWindow(window, VString(), false, nullptr);
    LinkBuilder b;
    // Only one parameter is given, so position 2 below counts as absent while position 1 is an
    // explicit 0.
    b.Value(Long(0));
    VWindow found;
    // Starting from -1 shows that the call really writes the 0 checked below.
    int32_t reference = -1;

    GetWindowParam(b.Link(), 2, found, reference);   // absent, no window stack known
    EXPECT_TRUE(found.IsNull());
    EXPECT_EQ(reference, 0);

    SetProcessWindowStackFinder(&FindStack);
    gStack = &stack;
    GetWindowParam(b.Link(), 2, found, reference);
    EXPECT_TRUE(found == window);
    // An explicit 0 is not the same as an absent parameter: it gives no window, even though the
    // stack has one in front.
    GetWindowParam(b.Link(), 1, found, reference);   // 0 designates no window
    EXPECT_TRUE(found.IsNull());
    EXPECT_EQ(reference, 0);
    gStack = nullptr;
    // The finder is still installed but reports no stack, and that too must give a null window.
    EXPECT_TRUE(GetFrontMost8ZWindow(b.Link()).IsNull());
    SetProcessWindowStackFinder(nullptr);
}

namespace {

// A form object showing a name and, optionally, a variable.
class NamedObject : public VFormObject {
public:
    NamedObject(VDBLanguageContext* inContext, const char* inName, const char* inVariable)
        : fContext(inContext), fName(inName)
    {
        // Without a variable fSource stays null, so a reference by variable cannot match this
        // object.
        if (inVariable != nullptr)
            fSource = AdoptRef(LegacyVariablePointer(inVariable));
    }
    // The object does not decide by itself. It hands its name and variable to the reference, whose
    // own matching answers, so the rules checked on references above also apply to the form
    // search.
    bool MatchForReference(const VFormObjectRef& inReference) const override
    {
        return inReference.MatchForReference(fContext, nullptr, fName, fSource.Get());
    }
    VDBLanguageContext* fContext;
    VString fName;
    VRefPtr<V8ZPointer> fSource;
};

// Supplies the window of a form's data entry. It starts as a null window, which lets a test go
// through the state before a window exists.
class Entry : public saisierec {
public:
    VWindow GetWindow() const override { return fWindow; }
    VWindow fWindow;
};

// Form with a fixed list of objects. The order of fObjects is the order of the search, so it
// decides which of several matches is first. The pointers are borrowed from the test, which keeps
// the objects alive.
class Form : public VFormContext {
public:
    saisierec* GetZ() const override { return fEntry; }
    int32_t GetObjectCount() const override { return int32_t(fObjects.size()); }
    VFormObject* GetObjectAt(int32_t inIndex) const override { return fObjects[size_t(inIndex)]; }
    std::vector<VFormObject*> fObjects;
    saisierec* fEntry = nullptr;
};

// Drag with a pasteboard of its own, so that text written during the drag can be told from text on
// the general clipboard.
class Drag : public VDragContext {
public:
    bool GetCanOpenWindowOnDragOver() const override { return fCanOpen; }
    VPasteboard& GetScrap() override { return fScrap; }
    bool fCanOpen = false;
    VPasteboard fScrap;
};

// A count rather than a flag, so a test can tell one call from none and from several.
int gHidden = 0;
void HideDebugger() { ++gHidden; }

VWindow gDialogParent;
// Records the parent window it is offered and then answers as a cancelled dialog, so the file
// readers return no file.
bool CapturingDialog(const VLanguageFileDialogRequest& inRequest, VFilePath&)
{
    gDialogParent = inRequest.fParentWindow;
    return false;
}

// The reference goes to the caller through outData, and the tests hold it for as long as they use
// the window.
VWindow NewWindow(uint32_t inSerial, VRefPtr<VWindowData>& outData)
{
    outData = AdoptRef(new VWindowData(inSerial, VRect(), VString("w"), 8, 0));
    return VWindow(outData.Get());
}

}  // namespace

namespace ovak::interp_detail {
// Declared here by hand, and outside the unnamed namespace, so that it names the function defined
// elsewhere; a different signature would fail to link.
void SetCurrentProcess(V8ZTaskConcrete* inProcess);
}

TEST(FormWindowParams, FirstObjectOfTheRunningFormByNameOrByVariable)
{
    LinkBuilder b;
    b.fServices.Define(1, "vCity", Text("Paris"));
    NamedObject title(&b.fContext, "Title", nullptr);
    NamedObject city(&b.fContext, "CityEntry", "vCity");
    // city and cityCopy show the same variable, so only their order in the form explains why city
    // is the expected answer.
    NamedObject cityCopy(&b.fContext, "CityCopy", "vCity");
    Form form;
    form.fObjects = {&title, &city, &cityCopy};

    struct Case {
        const char* fName;   // after '*'; null: the variable vCity
        VFormObject* fExpected;
        int fPosition;
    };
    const Case cases[] = {
        {"Title", &title, 2},
        {"City@", &city, 2},      // the wildcard: the first whose name begins so
        {"Nothing", nullptr, 2},
        {nullptr, &city, 1},      // the first object showing the variable
    };
    for (const Case& c : cases) {
        // Each row needs a fresh call because the builder appends parameters. This one has its own
        // vCity, apart from the context the objects were made with, and the match still works.
        LinkBuilder call;
        call.fServices.Define(1, "vCity", Text("Paris"));
        if (c.fName != nullptr)
            call.Operator(stmultiplie).Value(Text(c.fName));
        else
            call.Variable("vCity");
        call.fBlock.fFormContext = &form;
        int position = 0;
        // A non-null value that is never followed: the "Nothing" row can pass only if the call
        // sets the object to null itself.
        VFormObject* object = reinterpret_cast<VFormObject*>(1);
        VRefPtr<VFormObjectRef> ref = AdoptRef(RetainFindFirstFormObjectRef(call.Link(), object, position));
        // A reference is returned even when no object matches. It describes the parameters, while
        // the object is the result of the search.
        EXPECT_TRUE(ref) << (c.fName != nullptr ? c.fName : "variable");
        EXPECT_EQ(object, c.fExpected) << (c.fName != nullptr ? c.fName : "variable");
        EXPECT_EQ(position, c.fPosition);
        position = 0;
        EXPECT_EQ(FindFirstFormObject(call.Link(), position), c.fExpected);
    }

    // Outside any form: no reference, no object, the position advanced.
    LinkBuilder outside;
    outside.Operator(stmultiplie).Value(Text("Title"));
    int position = 0;
    // Starts on a real object, so the null below proves that it was cleared.
    VFormObject* object = &title;
    EXPECT_EQ(RetainFindFirstFormObjectRef(outside.Link(), object, position), nullptr);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(position, 2);
}

TEST(FormWindowParams, PluginAreaWindowsAndTheHiddenDebugger)
{
    V8ZWindowManager manager;
    // The application keeps a pointer to this local manager, so it has to be taken back before the
    // test ends.
    V8ZWindowManager::SetApplicationManager(&manager);
    VDebuggerWindowHider previous = SetDebuggerWindowHider(&HideDebugger);
    gHidden = 0;
    VRefPtr<VWindowData> data;
    VWindow external = NewWindow(41, data);
    VError err = VE_OK;
    V8ZWindowState* state = manager.AddState(err, external, processid(), kWindowLevel_Document, VWindow());
    ASSERT_NE(state, nullptr);
    // The number by which the window parameter can find this window, independent of the window's
    // own language reference.
    state->fExternalAreaRef = 90210;

    LinkBuilder b;
    // Three parameters are given, so position 4 below is the absent one.
    b.Value(Long(90210)).Value(Long(0)).Value(Long(90211));
    VWindow found;
    int32_t reference = 0;
    GetWindowParam(b.Link(), 1, found, reference);   // no language window has it: the area's
    EXPECT_TRUE(found == external);
    EXPECT_EQ(reference, 90210);
    // A window's own language reference finds it, and is what a command returns.
    returnWindowRef(b.Link(), external);
    // The kind is asserted first because the next line reads the raw payload as a 32-bit integer,
    // which is right only for this kind.
    ASSERT_EQ(b.fResult.fKind, CV_Long);
    const int32_t own = cv_Get<int32_t>(b.fResult, kCVOffPayload);
    EXPECT_NE(own, 0);
    EXPECT_EQ(own, WindowToLanguageWindowID(external));
    EXPECT_TRUE(LanguageWindowIDToWindow(own) == external);
    GetWindowParam(b.Link(), 2, found, reference);   // 0: no window, no area
    EXPECT_TRUE(found.IsNull());
    // 90211 is one more than the area's number: it belongs to no window, and nothing is
    // substituted for it.
    GetWindowParam(b.Link(), 3, found, reference);
    EXPECT_TRUE(found.IsNull());
    EXPECT_EQ(gHidden, 0);
    GetWindowParam(b.Link(), 4, found, reference);   // absent: the debugger is hidden first
    EXPECT_EQ(gHidden, 1);
    // No window stack finder is installed here, so even the default gives no window and the
    // reference is 0.
    EXPECT_EQ(reference, 0);

    // The state goes while its manager is still alive and still the application's.
    manager.RemoveState(state);
    SetDebuggerWindowHider(previous);
    V8ZWindowManager::SetApplicationManager(nullptr);
}

TEST(FormWindowParams, SheetsAttachToDocumentWindowsOfTheRunningBlock)
{
    V8ZWindowManager manager;
    V8ZWindowManager::SetApplicationManager(&manager);
    VRefPtr<VWindowData> documentData, paletteData;
    VWindow document = NewWindow(51, documentData);
    VWindow palette = NewWindow(52, paletteData);
    VError err = VE_OK;
    // The two windows are registered alike except for their level, so the level accounts for the
    // different answers below.
    V8ZWindowState* documentState = manager.AddState(err, document, 1, kWindowLevel_Document, VWindow());
    V8ZWindowState* paletteState = manager.AddState(err, palette, 1, kWindowLevel_Floating, VWindow());
    ASSERT_NE(documentState, nullptr);
    ASSERT_NE(paletteState, nullptr);

    LinkBuilder b;
    Entry entry;
    Form form;
    form.fEntry = &entry;
    EXPECT_TRUE(GetParentWindowForSheetWindow(&b.fContext).IsNull());   // no running block
    // The conditions are added one at a time: a running block, a form in it, a window for its data
    // entry. The answer must stay null until the last one holds.
    b.fServices.fExecuting = &b.fBlock;
    EXPECT_TRUE(GetParentWindowForSheetWindow(&b.fContext).IsNull());   // not in a form
    b.fBlock.fFormContext = &form;
    EXPECT_TRUE(GetParentWindowForSheetWindow(&b.fContext).IsNull());   // no data-entry window
    entry.fWindow = document;
    EXPECT_TRUE(GetParentWindowForSheetWindow(&b.fContext) == document);
    EXPECT_TRUE(GetParentWindowForSystemDialog(&b.fContext) == document);
    // The file dialogs of the file readers attach to it.
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    // Without a presenter the request reaches the dialog runner; a headless one would stop it
    // before any parent window could be seen.
    I8ZDialogPresenter::Current() = nullptr;
    SetLanguageFileDialogRunner(&CapturingDialog);
    b.Value(Text(""));
    VFile* file = nullptr;
    EXPECT_FALSE(RetainVFileParam_WithGetDialog(b.Link(), 1, VString("txt"), true, file, false, false));
    EXPECT_TRUE(gDialogParent == document);
    // Reset so that the save reader is not credited with the window captured by the open reader.
    gDialogParent = VWindow();
    EXPECT_FALSE(RetainVFileParam_WithPutDialog(b.Link(), 1, VString("txt"), false, file));
    EXPECT_TRUE(gDialogParent == document);
    gDialogParent = VWindow();
    SetLanguageFileDialogRunner(nullptr);
    I8ZDialogPresenter::Current() = presenter;
    // The palette is registered with the manager just as the document is, so it is refused for its
    // floating level and not for being unknown.
    entry.fWindow = palette;   // a floating palette: the dialog opens apart
    EXPECT_TRUE(GetParentWindowForSheetWindow(&b.fContext).IsNull());
    EXPECT_TRUE(GetParentWindowForSheetWindow(nullptr).IsNull());

    manager.RemoveState(documentState);
    manager.RemoveState(paletteState);
    V8ZWindowManager::SetApplicationManager(nullptr);
}

TEST(FormWindowParams, ModalDialogsAreRefusedWhileListsDrawOrFormulasRunOnRecords)
{
    LinkBuilder b;
    ErrorWatch w;
    EXPECT_TRUE(IsModalDialogOK(b.Link()));   // no language process on this thread

    // The process must be made current for the guard to see its drawing state. At the end it is
    // detached first and released afterwards, so the thread is not left with a pointer to a freed
    // process.
    auto* process = new V8ZTaskConcrete(1, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    interp_detail::SetCurrentProcess(process);
    Drag drag;
    struct Case {
        const char* fWhat;
        bool fDrawingList;
        int fFormulaRuns;
        int32_t fFormEvent;
        bool fDragging, fDragAllowsWindows;
        bool fExpected;
        Errors fErrors;
    };
    // List drawing and running formulas refuse with error 79, while a drag refuses without an
    // error. The drag refusal needs three things together: form event 21, a drag under way and
    // windows forbidden. The last three rows change one of them each and are allowed.
    const Case cases[] = {
        {"nothing under way", false, 0, 0, false, false, true, {}},
        {"a list form drawn", true, 0, 0, false, false, false, {79}},
        {"a query by formula", false, 1, 0, false, false, false, {79}},
        {"a drag over forbidding windows", false, 0, 21, true, false, false, {}},
        {"a drag over allowing windows", false, 0, 21, true, true, true, {}},
        {"another event during a drag", false, 0, 4, true, false, true, {}},
        {"a drag over with no drag", false, 0, 21, false, false, true, {}},
    };
    for (const Case& c : cases) {
        w.Reset();
        // Set in every row, false included, so that the state of one row does not reach the next.
        process->SetDrawingListForm(c.fDrawingList);
        for (int i = 0; i < c.fFormulaRuns; ++i)
            b.fContext.IncrementFormulaEvaluationCounter();
        b.fBlock.fFormEvent = c.fFormEvent;
        drag.fCanOpen = c.fDragAllowsWindows;
        SetApplicationDragContext(c.fDragging ? &drag : nullptr);
        EXPECT_EQ(IsModalDialogOK(b.Link()), c.fExpected) << c.fWhat;
        EXPECT_EQ(w.Numbers(), c.fErrors) << c.fWhat;
        // The increments have to be undone one for one; a count left above zero would make the
        // following rows fail with 79.
        for (int i = 0; i < c.fFormulaRuns; ++i)
            b.fContext.DecrementFormulaEvaluationCounter();
    }
    // The runs are counted by the owner context, seen from a nested one.
    VDBLanguageContext nested(&b.fContext);
    {
        // It needs a name: an unnamed temporary would be destroyed at the end of the statement and
        // the count would be back at 0 before the check.
        const StFormulaEvaluation run(&nested);
        EXPECT_EQ(b.fContext.GetFormulaEvaluationCounter(), 1);
    }
    EXPECT_EQ(b.fContext.GetFormulaEvaluationCounter(), 0);

    // While a drag is under way the clipboard commands work on its pasteboard.
    SetApplicationDragContext(&drag);
    // Written through the general access function and read back from the drag's own pasteboard,
    // which shows where the text went.
    GetScrap().SetText(VString("dragged"));
    VString text;
    EXPECT_TRUE(drag.fScrap.GetText(text));
    EXPECT_EQ(text.ToStdString(), "dragged");
    SetApplicationDragContext(nullptr);

    process->SetDrawingListForm(false);
    interp_detail::SetCurrentProcess(nullptr);
    process->Release();
}

TEST(FormWindowParams, RemoteGuardAndClipboard)
{
    LinkBuilder b;
    ErrorWatch w;
    V8ZDatabase* previous = db_GetHostDatabase();
    // With no host database at all the command counts as local and is allowed.
    db_SetHostDatabase(nullptr);
    EXPECT_TRUE(CheckForbiddenCommandFromRemote(b.Link()));
    RemoteDatabase remote;
    db_SetHostDatabase(&remote);
    EXPECT_FALSE(CheckForbiddenCommandFromRemote(b.Link()));
    // Put back before the checks: the assertion below can leave the test early, and the host must
    // not be left pointing to the local remote database.
    db_SetHostDatabase(previous);
    // A single error after two calls: the allowed one raised nothing.
    EXPECT_EQ(w.Numbers(), Errors{-10513});
    ASSERT_NE(VErrorContext::Current().GetLast(), nullptr);
    // Only the presence of the command name in the error is checked, not its text.
    VString name("unset");
    EXPECT_TRUE(VErrorContext::Current().GetLast()->GetString("command_name", name));

    // The component guard: the host and an unrestricted component pass.
    w.Reset();
    EXPECT_TRUE(CheckForbiddenCommandFromComponent(b.Link()));
    ComponentDatabase component;
    db_SetHostDatabase(&component);
    // Being a component is not enough for a refusal. The same database passes with this setting on
    // and is refused with -10511 once it is off.
    component.SetUnrestrictedAccessToHostFromCommands(true);
    EXPECT_TRUE(CheckForbiddenCommandFromComponent(b.Link()));
    EXPECT_TRUE(w.Numbers().empty());
    component.SetUnrestrictedAccessToHostFromCommands(false);
    EXPECT_FALSE(CheckForbiddenCommandFromComponent(b.Link()));
    db_SetHostDatabase(previous);
    EXPECT_EQ(w.Numbers(), Errors{-10511});
    EXPECT_TRUE(VErrorContext::Current().GetLast()->GetString("command_name", name));

    // With no drag under way the same function gives the general clipboard.
    GetScrap().SetText(VString("copied"));
    VString text;
    EXPECT_TRUE(VPasteboard::Get().GetText(text));
    EXPECT_EQ(text.ToStdString(), "copied");
}

namespace {

// Presenter that can change from headless to windowed during a test. Logged dialogs and requests
// to create one go to separate lists, so the test sees which way a dialog took.
class ClipboardPresenter : public I8ZDialogPresenter {
public:
    V8ZDialog* Create(const VString& inName, I8ZDialogDelegate*, VJSONObject*, bool) override
    {
        fCreated.push_back(inName.ToStdString());
        // No dialog is made, so the caller has to cope with a null result.
        return nullptr;
    }
    bool InterceptDialog(const VString& inText) override
    {
        fLog.push_back(inText.ToStdString());
        return true;
    }
    bool IsHeadless() const override { return fHeadless; }
    bool fHeadless = true;
    std::vector<std::string> fLog;
    std::vector<std::string> fCreated;
};

}  // namespace

TEST(FormWindowParams, ClipboardDialogIsLoggedWhenHeadless)
{
    I8ZDialogPresenter* previous = I8ZDialogPresenter::Current();
    ClipboardPresenter presenter;
    I8ZDialogPresenter::Current() = &presenter;
    ShowClipboardDialog();
    ShowClipboardDialog();
    EXPECT_EQ(presenter.fLog, (std::vector<std::string>{"CLIPBOARD", "CLIPBOARD"}));
    // While headless the dialog is only logged, and Create is not called at all.
    EXPECT_TRUE(presenter.fCreated.empty());
    // With windows, the built-in dialog is asked for; none made: nothing shown.
    presenter.fHeadless = false;
    ShowClipboardDialog();
    // InterceptDialog would still answer true, so this entry shows that the headless state decides
    // which way is taken.
    EXPECT_EQ(presenter.fCreated, std::vector<std::string>{"CLIPBOARD"});
    I8ZDialogPresenter::Current() = nullptr;
    // With no presenter at all the call must simply return; there is nothing to check but that it
    // does.
    ShowClipboardDialog();
    I8ZDialogPresenter::Current() = previous;
}
