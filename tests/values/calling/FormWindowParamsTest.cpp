// Form object targets (by name after '*', by variable), their matching with
// the wildcard, window parameters with the front-most window of the
// process's window stack, the remote-client guard and the clipboard's
// pasteboard.
#include <gtest/gtest.h>

#include "LinkBuilder.h"
#include "database/V8ZDatabase.h"
#include "interpreter/V8ZPointer.h"
#include "opening/V8ZDialog.h"
#include "opening/windows/VWindowStack.h"
#include "platform/gui/VPasteboard.h"
#include "values/calling/VFormWindowParams.h"

using namespace dstest;
using namespace ovak;
using Errors = std::vector<int>;

namespace {

// The returned pointer carries a reference that the caller owns, so the tests wrap it in AdoptRef.
// Both index fields are set to -1 because zeroing the record would leave them at 0.
V8ZPointer* VariablePointer(const char* inName)
{
    pointeurrec r{};
    r.fIsVariable = 1;
    r.fKind = 1;
    PascalName(inName, r.fName);
    r.fIndex = -1;
    r.fExtra = -1;
    return V8ZPointer::CreateFromLegacy(r);
}

// What FindStack answers. The window test points it at a local stack and must set it back to null
// before that stack goes away.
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
    LinkBuilder byName;
    // A target given by name takes two positions, the '*' and then the name. GetActionTarget
    // therefore ends on position 2 with the name filled in and no token.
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
    // The parser hands back the position that follows the target: 3 after '*' and a name, 2 after
    // a single variable.
    EXPECT_EQ(next, 3);
    // "bOK@" matches "bok", so case is ignored and the trailing '@' also accepts an empty rest.
    EXPECT_TRUE(ref->MatchForReference(nullptr, nullptr, VString("bok"), nullptr));
    EXPECT_TRUE(ref->MatchForReference(nullptr, nullptr, VString("bOKCancel"), nullptr));
    EXPECT_FALSE(ref->MatchForReference(nullptr, nullptr, VString("Cancel"), nullptr));

    LinkBuilder byVariable;
    byVariable.fServices.Define(1, "vCity", Text("Paris"));
    byVariable.Variable("vCity");
    position = 0;
    GetActionTarget(byVariable.Link(), position, token, name);
    EXPECT_EQ(position, 1);
    // The token is the link's own cell, not a copy, so it is usable just as long as the link's
    // parameters are.
    EXPECT_EQ(token, &byVariable.Param(1));
    ref = AdoptRef(ParseFirstFormObjectRefParam(byVariable.Link(), next));
    ASSERT_TRUE(ref);
    EXPECT_EQ(next, 2);
    VRefPtr<V8ZPointer> same = AdoptRef(VariablePointer("vCity"));
    VRefPtr<V8ZPointer> other = AdoptRef(VariablePointer("vTown"));
    // For a target given by variable the object's name plays no part: the pointers decide.
    EXPECT_TRUE(ref->MatchForReference(&byVariable.fContext, nullptr, VString("anything"), same.Get()));
    EXPECT_FALSE(ref->MatchForReference(&byVariable.fContext, nullptr, VString("anything"), other.Get()));
    // Without a pointer there is no match, even though the object's name equals the variable's
    // name.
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
    b.Value(Long(0));
    VWindow found;
    // Starts at -1 so that the 0 expected below proves the call wrote it.
    int32_t reference = -1;

    GetWindowParam(b.Link(), 2, found, reference);   // absent, no window stack known
    EXPECT_TRUE(found.IsNull());
    EXPECT_EQ(reference, 0);

    // The finder is process-wide state. It is cleared at the end of the test, otherwise later
    // tests would still go through FindStack.
    SetProcessWindowStackFinder(&FindStack);
    gStack = &stack;
    GetWindowParam(b.Link(), 2, found, reference);
    EXPECT_TRUE(found == window);
    // An explicit 0 is not the same as a missing parameter: it does not fall back on the
    // front-most window. The window found by the previous call must also be cleared.
    GetWindowParam(b.Link(), 1, found, reference);   // 0 designates no window
    EXPECT_TRUE(found.IsNull());
    EXPECT_EQ(reference, 0);
    gStack = nullptr;
    // Here a finder is installed but it knows no stack, which gives a null window just as having
    // no finder does.
    EXPECT_TRUE(GetFrontMost8ZWindow(b.Link()).IsNull());
    SetProcessWindowStackFinder(nullptr);
}

TEST(FormWindowParams, RemoteGuardAndClipboard)
{
    LinkBuilder b;
    ErrorWatch w;
    V8ZDatabase* previous = db_GetHostDatabase();
    // With no host database at all the guard lets the command through.
    db_SetHostDatabase(nullptr);
    EXPECT_TRUE(CheckForbiddenCommandFromRemote(b.Link()));
    RemoteDatabase remote;
    db_SetHostDatabase(&remote);
    EXPECT_FALSE(CheckForbiddenCommandFromRemote(b.Link()));
    // The host database is put back before the ASSERT below, which can leave the test early and
    // would otherwise keep a global pointer to a destroyed local.
    db_SetHostDatabase(previous);
    EXPECT_EQ(w.Numbers(), Errors{-10513});
    ASSERT_NE(VErrorContext::Current().GetLast(), nullptr);
    VString name("unset");
    EXPECT_TRUE(VErrorContext::Current().GetLast()->GetString("command_name", name));

    // The component guard: the host and an unrestricted component pass.
    w.Reset();
    EXPECT_TRUE(CheckForbiddenCommandFromComponent(b.Link()));
    ComponentDatabase component;
    db_SetHostDatabase(&component);
    // Being a component is not enough to be refused: the guard passes while this flag is set and
    // raises -10511 once it is cleared.
    component.SetUnrestrictedAccessToHostFromCommands(true);
    EXPECT_TRUE(CheckForbiddenCommandFromComponent(b.Link()));
    EXPECT_TRUE(w.Numbers().empty());
    component.SetUnrestrictedAccessToHostFromCommands(false);
    EXPECT_FALSE(CheckForbiddenCommandFromComponent(b.Link()));
    db_SetHostDatabase(previous);
    EXPECT_EQ(w.Numbers(), Errors{-10511});
    EXPECT_TRUE(VErrorContext::Current().GetLast()->GetString("command_name", name));

    // Text put in the scrap must be readable through the pasteboard, so both give access to the
    // same content.
    GetScrap().SetText(VString("copied"));
    VString text;
    EXPECT_TRUE(VPasteboard::Get().GetText(text));
    EXPECT_EQ(text.ToStdString(), "copied");
}

namespace {

// Records what the dialog code asks for: intercepted texts go to fLog, requested dialogs to
// fCreated. Create returns null, which also exercises the path where no dialog could be made.
class ClipboardPresenter : public I8ZDialogPresenter {
public:
    V8ZDialog* Create(const VString& inName, I8ZDialogDelegate*, VJSONObject*, bool) override
    {
        fCreated.push_back(inName.ToStdString());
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
    // Current() gives access to the global slot itself. The presenter is a local, so the slot must
    // be restored before the test ends.
    I8ZDialogPresenter::Current() = &presenter;
    ShowClipboardDialog();
    ShowClipboardDialog();
    EXPECT_EQ(presenter.fLog, (std::vector<std::string>{"CLIPBOARD", "CLIPBOARD"}));
    EXPECT_TRUE(presenter.fCreated.empty());
    // With windows, the built-in dialog is asked for; none made: nothing shown.
    presenter.fHeadless = false;
    ShowClipboardDialog();
    EXPECT_EQ(presenter.fCreated, std::vector<std::string>{"CLIPBOARD"});
    I8ZDialogPresenter::Current() = nullptr;
    // With no presenter installed the call has nothing to show or log; the check is that it
    // returns normally.
    ShowClipboardDialog();
    I8ZDialogPresenter::Current() = previous;
}
