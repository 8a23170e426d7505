// The styled text edit view in a shown window: selecting all, the read-only
// and wrap flags, reference display modes and layout updates, freezing of
// expressions, suspended redrawing (the window's dirty region read back),
// tips, undo queries, and the view's side of spell checking (which view is
// the application checker's delegate, and what reaches the engine).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VSpellChecker.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"

namespace ovak {
namespace {

// A view that records what the base leaves to derived editors.
class ProbeView : public VStyledTextEditView {
public:
    using VStyledTextEditView::VStyledTextEditView;

    int fSelectionNews = 0;
    // Holds only the modes passed on to the hook, so an empty list proves that a call to ShowRefs
    // stopped before it.
    std::vector<uint32_t> fShownModes;
    std::vector<std::pair<int32_t, int32_t>> fFrozen;
    // The answer of the freeze hook. The range is recorded either way, so a test can tell a hook
    // that refused from one that was not reached.
    bool fFreezes = true;
    bool fUndo = false;
    bool fRedo = false;
    // Not owned, and null unless a test lends a layout.
    ITextLayout* fLayout = nullptr;

    ITextLayout* GetCurTextLayoutInterface() const override { return fLayout; }

protected:
    void DoSelectionChanged() override { ++fSelectionNews; }
    void _ShowRefs(uint32_t inMode) override { fShownModes.push_back(inMode); }
    bool _FreezeExpressions(int32_t inStart, int32_t inEnd) override
    {
        fFrozen.emplace_back(inStart, inEnd);
        return fFreezes;
    }
    bool _CanUndo() const override { return fUndo; }
    bool _CanRedo() const override { return fRedo; }
};

// An engine that records the calls that reach it.
class RecordingClient : public ISpellCheckerClient {
public:
    // One entry per call, made of a short word and the arguments, so a single comparison checks
    // which calls came, in what order and with which values.
    std::vector<std::string> fCalls;
    ISpellCheckerDialog* fOwnDialog = nullptr;
    bool fHasDialog = false;

    bool HasSpellDialog() const override { return fHasDialog; }
    ISpellCheckerDialog* GetSpellDialog() const override { return fOwnDialog; }
    bool OnSpellCheckContextMenuSelectItem(int32_t inCommand, const VString& inValue) override
    {
        fCalls.push_back("select " + std::to_string(inCommand) + " " + inValue.ToStdString());
        return true;
    }
    bool SpellCheckAtCharPosAndGetStatusForCommandIDs(uint32_t inPosition, std::vector<int32_t>& outEnabled,
                                                      std::vector<int32_t>&, bool) override
    {
        fCalls.push_back("status " + std::to_string(inPosition));
        outEnabled.push_back(1);
        return true;
    }
    bool GetSpellCheckContextMenuItems(VMenu& ioMenu, uint32_t inPosition, bool,
                                       std::vector<VString>& outSuggestions) override
    {
        fCalls.push_back("items " + std::to_string(inPosition));
        ioMenu.Append(VMenuItem(VString("word")));
        outSuggestions.push_back(VString("word"));
        return true;
    }
};

// The server, window manager and checker are shared by the whole process, so they are reset both
// before and after each test to keep state from leaking between tests. The checker gets a plain
// pointer to client, and TearDown resets it while client still exists.
class StyledTextEditViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Reset();
        mgr.Reset();
        checker.Reset();
        checker.SetActive(true);
        checker.SetClient(&client);
        window = mgr.CreateWindow({100, 100, 300, 200}, VString("Text"));
        content = window.GetContentView();
        // The content view owns both probes; first and second are plain pointers that dangle once
        // a test removes and destroys the view. The numbers 11 and 22 come back as the checker's
        // document IDs, which tells the views apart.
        first = content->Add<ProbeView>(VRect{10, 10, 120, 80}, 11u);
        second = content->Add<ProbeView>(VRect{150, 10, 120, 80}, 22u);
        server.Show(window);
        // The window must be key for a focused view to become the delegate when its spell checking
        // is enabled.
        server.MakeKey(window);
    }
    void TearDown() override
    {
        server.Reset();
        mgr.Reset();
        checker.Reset();
    }

    VWindowServer& server = VWindowServer::Get();
    VWindowMgr& mgr = VWindowMgr::Get();
    VSpellChecker& checker = VSpellChecker::Get();
    RecordingClient client;
    VWindow window;
    VContentView* content = nullptr;
    ProbeView* first = nullptr;
    ProbeView* second = nullptr;
};

TEST_F(StyledTextEditViewTest, SelectAllIsTrueOnlyForANonEmptySelection)
{
    struct Case {
        const char* text;
        bool notify;
        bool expected;
        int32_t end;
        int news;
    };
    // The rows share one view and build on each other. Row two selects 0 to 3 silently, so row
    // three finds everything selected and sends no news, and row four grows the selection from 3
    // to 6 and sends one.
    const Case cases[] = {
        {"", true, false, 0, 0},          // nothing to select: the selection does not move
        {"abc", false, true, 3, 0},
        {"abc", true, true, 3, 0},        // already all selected: no news
        {"abcdef", true, true, 6, 1},
    };
    for (const Case& c : cases) {
        first->SetText(VString(c.text));
        // Counted after SetText, so that only news from SelectAll enters the difference.
        const int before = first->fSelectionNews;
        EXPECT_EQ(first->SelectAll(c.notify), c.expected) << c.text;
        // The impossible start values show that GetSelection writes both ends, even for an empty
        // text.
        int32_t start = -1, end = -1;
        first->GetSelection(start, end);
        EXPECT_EQ(start, 0) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
        EXPECT_EQ(first->fSelectionNews - before, c.news) << c.text;
    }
    // A selection given with its start above its end must not keep SelectAll from succeeding.
    first->Select(2, 1);
    EXPECT_TRUE(first->SelectAll());
}

TEST_F(StyledTextEditViewTest, FlagsGiveReadOnlyWrapAndUndoAnswers)
{
    EXPECT_FALSE(first->SC_IsReadOnly());
    EXPECT_FALSE(first->IME_IsTextWrappable());
    first->SetReadOnly(true);
    first->SetWrap(true);
    EXPECT_TRUE(first->SC_IsReadOnly());
    EXPECT_TRUE(first->IME_IsTextWrappable());
    // Clearing one flag must leave the other alone: the view stays read-only when wrapping goes.
    first->SetWrap(false);
    EXPECT_TRUE(first->SC_IsReadOnly());
    EXPECT_FALSE(first->IME_IsTextWrappable());

    EXPECT_FALSE(first->CanUndo());
    // The public queries ask the derived view's hooks, and undo and redo are answered separately,
    // so setting fUndo leaves CanRedo false.
    first->fUndo = true;
    EXPECT_TRUE(first->CanUndo());
    EXPECT_FALSE(first->CanRedo());
    first->SetUndoDirty(true);
    EXPECT_TRUE(first->IsUndoDirty());
}

TEST_F(StyledTextEditViewTest, ShowRefsUpdatesTheLayoutOnlyForANewModeAndLeavesTheDocumentClean)
{
    first->SetDocumentDirty(false);
    const uint32_t stamp = first->GetLayoutStamp();
    // Without an argument ShowRefs gives the mode, with one it sets it. Setting the current mode
    // again neither raises the stamp nor reaches the hook.
    first->ShowRefs(first->ShowRefs());
    EXPECT_EQ(first->GetLayoutStamp(), stamp);
    EXPECT_TRUE(first->fShownModes.empty());

    first->ShowRefs(3);
    EXPECT_EQ(first->ShowRefs(), 3u);
    EXPECT_EQ(first->GetLayoutStamp(), stamp + 1);
    EXPECT_EQ(first->fShownModes, std::vector<uint32_t>{3});
    // The mode changes how the text is shown, not what it holds, so a laid out change still leaves
    // the document clean.
    EXPECT_FALSE(first->IsDocumentDirty());
    first->ShowRefs(3);
    EXPECT_EQ(first->GetLayoutStamp(), stamp + 1);
}

TEST_F(StyledTextEditViewTest, FreezeExpressionsTakesTheRangeOrNothing)
{
    struct Case {
        int32_t start, end;
        bool readOnly, freezes, expected;
        std::vector<std::pair<int32_t, int32_t>> frozen;
    };
    // An end of -1 stands for the text's end, 5 for "hello". An empty range such as 2 to 2 still
    // reaches the hook, whereas a reversed range or a read-only view is turned away before it. In
    // the last row the hook runs but refuses, so the layout is not updated.
    const Case cases[] = {
        {0, -1, false, true, true, {{0, 5}}},   // the whole text
        {2, 2, false, true, true, {{2, 2}}},
        {3, 1, false, true, false, {}},         // start above end
        {0, -1, true, true, false, {}},         // read-only
        {1, 4, false, false, false, {{1, 4}}},  // the view froze nothing
    };
    for (const Case& c : cases) {
        first->SetText(VString("hello"));
        first->SetReadOnly(c.readOnly);
        first->fFreezes = c.freezes;
        // The probe keeps adding ranges, so the list is emptied to compare each row by itself.
        first->fFrozen.clear();
        // Taken after the text and flags are set, so only the freeze itself can account for a step
        // of one.
        const uint32_t stamp = first->GetLayoutStamp();
        EXPECT_EQ(first->FreezeExpressions(c.start, c.end), c.expected) << c.start << "," << c.end;
        EXPECT_EQ(first->fFrozen, c.frozen) << c.start << "," << c.end;
        EXPECT_EQ(first->GetLayoutStamp(), stamp + (c.expected ? 1 : 0));
    }
    VStyledTextEditView plain;
    plain.SetText(VString("text"));
    EXPECT_FALSE(plain.FreezeExpressions(0, -1));   // a plain text holds no expression
}

TEST_F(StyledTextEditViewTest, RedrawDoesNothingWhileSuspended)
{
    // Showing the window may leave it dirty; updating first makes any later dirty area the work of
    // Redraw.
    server.Update(window);
    ASSERT_TRUE(server.GetDirtyRegion(window).IsEmpty());
    // The area is in the view's own coordinates. With the view at 10,10 it covers 15 to 35 in the
    // window, so 20,20 is dirty and 50,50 is not, although that point also lies inside the view.
    const VRegion area(VRect{5, 5, 20, 20});
    first->SuspendRedraw(true);
    first->Redraw(area);
    EXPECT_TRUE(server.GetDirtyRegion(window).IsEmpty());

    first->SuspendRedraw(false);
    first->Redraw(area);
    EXPECT_TRUE(server.GetDirtyRegion(window).Contains(VPoint{10 + 10, 10 + 10}));
    EXPECT_FALSE(server.GetDirtyRegion(window).Contains(VPoint{10 + 40, 10 + 40}));
    first->Redraw(area, true);
    EXPECT_TRUE(server.GetDirtyRegion(window).IsEmpty());   // updated at once
}

TEST_F(StyledTextEditViewTest, TipTextOnlyWhileEnabledAndVirtualAlignReset)
{
    first->SetTipText(VString("Type here"));
    // The old content shows that the tip replaces what the string held. The disabled view likewise
    // empties it instead of leaving it as it was.
    VString tip("stale");
    first->GetTipText(tip);
    EXPECT_EQ(tip.ToStdString(), "Type here");
    first->SetEnabled(false);
    first->GetTipText(tip);
    EXPECT_TRUE(tip.IsEmpty());

    struct Layout : ITextLayout {
        int fResets = 0;
        void ResetVirtualAlign() override { ++fResets; }
    } layout;
    first->_ResetVirtualAlign();   // no layout: nothing
    first->fLayout = &layout;
    first->_ResetVirtualAlign();
    EXPECT_EQ(layout.fResets, 1);
}

TEST_F(StyledTextEditViewTest, EnablingMakesTheFocusedViewOfTheKeyWindowTheDelegate)
{
    // The view is not the delegate yet, so this setting is only kept in the view. The checker
    // takes it over when the view becomes the delegate below.
    first->EnableContinuousSpellCheck(true);
    ASSERT_TRUE(first->TakeFocus());
    first->EnableSpellCheck(true);
    EXPECT_EQ(checker.GetDelegate(), first);
    EXPECT_EQ(checker.GetDocumentID(), 11u);
    EXPECT_TRUE(checker.IsEnabledContinuousSpellCheck());

    // Not focused: only recorded; the focus then makes it the delegate.
    second->EnableSpellCheck(true);
    EXPECT_EQ(checker.GetDelegate(), first);
    ASSERT_TRUE(second->TakeFocus());
    EXPECT_EQ(checker.GetDelegate(), second);
    // A change of delegate brings the new view's document ID and continuous setting along, so the
    // checker does not keep those of the first view.
    EXPECT_EQ(checker.GetDocumentID(), 22u);
    EXPECT_FALSE(checker.IsEnabledContinuousSpellCheck());   // the second view's setting

    // Disabling a view that is not the delegate changes nothing.
    first->EnableSpellCheck(false);
    EXPECT_EQ(checker.GetDelegate(), second);
    // The continuous setting reaches the checker only from its delegate.
    first->EnableContinuousSpellCheck(false);
    second->EnableContinuousSpellCheck(true);
    EXPECT_TRUE(checker.IsEnabledContinuousSpellCheck());
    first->EnableContinuousSpellCheck(false);
    EXPECT_TRUE(checker.IsEnabledContinuousSpellCheck());

    // When the delegate itself turns checking off, the checker is left with none and does not fall
    // back to another view.
    second->EnableSpellCheck(false);
    EXPECT_EQ(checker.GetDelegate(), nullptr);
    // Checking was turned off for this view earlier in the test, so taking the focus must not make
    // it the delegate again.
    ASSERT_TRUE(first->TakeFocus());   // spell checking off: stays so
    EXPECT_EQ(checker.GetDelegate(), nullptr);
}

TEST_F(StyledTextEditViewTest, EnablingInAWindowThatIsNotKeyWaitsForTheFocus)
{
    VWindow other = mgr.CreateWindow({500, 100, 200, 200}, VString("Other"));
    server.Show(other);
    server.MakeKey(other);
    // The view has the focus within its own window, but the other window is key, and both are
    // needed to become the delegate at once.
    ASSERT_TRUE(first->TakeFocus());
    first->EnableSpellCheck(true);
    EXPECT_EQ(checker.GetDelegate(), nullptr);
    first->EnableSpellCheck(true);   // unchanged: nothing
    EXPECT_EQ(checker.GetDelegate(), nullptr);
}

TEST_F(StyledTextEditViewTest, OnlyTheDelegateReachesTheEngine)
{
    VRefPtr<VMenu> menu(new VMenu(VString("Context")), false);
    std::vector<int32_t> enabled, checked;
    std::vector<VString> suggestions;
    // Elements of a braced list are evaluated from left to right, so the engine sees select,
    // status and items in that order. The comparison of recorded calls below relies on it.
    auto askAll = [&](ProbeView* view) {
        return std::vector<bool>{view->OnSpellCheckContextMenuSelectItem(7, VString("teh")),
                                 view->SpellCheckAtCharPosAndGetStatusForCommandIDs(4, enabled, checked, true),
                                 view->GetSpellCheckContextMenuItems(*menu, 4, true, suggestions)};
    };
    // No view is the delegate yet, so even the first view is refused.
    EXPECT_EQ(askAll(first), std::vector<bool>(3, false));
    EXPECT_TRUE(client.fCalls.empty());

    // Makes the view the delegate directly, without focus or enabling, so the test depends only on
    // who the delegate is.
    first->_SetAsSpellCheckDelegate();
    EXPECT_EQ(askAll(second), std::vector<bool>(3, false));
    EXPECT_TRUE(client.fCalls.empty());
    EXPECT_EQ(askAll(first), std::vector<bool>(3, true));
    EXPECT_EQ(client.fCalls, (std::vector<std::string>{"select 7 teh", "status 4", "items 4"}));
    // The menu and lists are shared by all the calls above and never emptied. One entry in each
    // therefore also proves that the refused calls added nothing.
    EXPECT_EQ(menu->GetCount(), 1u);
    EXPECT_EQ(enabled, std::vector<int32_t>{1});
    ASSERT_EQ(suggestions.size(), 1u);

    // Checking turned off: the delegate too gets false.
    checker.SetActive(false);
    client.fCalls.clear();
    EXPECT_EQ(askAll(first), std::vector<bool>(3, false));
    EXPECT_TRUE(client.fCalls.empty());
}

TEST_F(StyledTextEditViewTest, ModalDialogHelperLendsTheCheckerAndGivesItBack)
{
    first->EnableContinuousSpellCheck(true);
    first->_SetAsSpellCheckDelegate();
    // This view has no parent and lives on the stack, outside the blocks below, so it outlives
    // each helper that lends it the checker.
    ProbeView dialogView(VRect{0, 0, 50, 20}, 99u);
    {
        VSTEVEnableSpellCheckForModalDialog lend(&dialogView);
        EXPECT_EQ(checker.GetDelegate(), &dialogView);
        EXPECT_EQ(checker.GetDocumentID(), 99u);
        {
            // Helpers nest like scopes: each one gives the checker back to the delegate it found,
            // so leaving this block returns to dialogView and leaving the outer one returns to
            // first.
            VSTEVEnableSpellCheckForModalDialog nested(second);
            EXPECT_EQ(checker.GetDelegate(), second);
        }
        EXPECT_EQ(checker.GetDelegate(), &dialogView);
    }
    EXPECT_EQ(checker.GetDelegate(), first);
    EXPECT_EQ(checker.GetDocumentID(), 11u);
    // The continuous setting comes back along with the delegate and its document ID.
    EXPECT_TRUE(checker.IsEnabledContinuousSpellCheck());

    // No delegate before: none after.
    checker.SetDelegate(nullptr);
    {
        VSTEVEnableSpellCheckForModalDialog lend(&dialogView);
        EXPECT_EQ(checker.GetDelegate(), &dialogView);
    }
    EXPECT_EQ(checker.GetDelegate(), nullptr);

    // A delegate that goes during the dialog is not brought back.
    second->_SetAsSpellCheckDelegate();
    {
        VSTEVEnableSpellCheckForModalDialog lend(&dialogView);
        // RemoveChild hands over ownership, and the reset destroys the view while the helper is
        // still active. Going back to it would leave a dangling delegate, so the checker must end
        // with none, and not with dialogView either.
        std::unique_ptr<VView> gone = content->RemoveChild(second);
        gone.reset();
    }
    EXPECT_EQ(checker.GetDelegate(), nullptr);
}

TEST_F(StyledTextEditViewTest, AViewThatGoesIsNoLongerTheDelegate)
{
    first->_SetAsSpellCheckDelegate();
    // The view is taken out of its parent and destroyed, after which the checker must not hold a
    // pointer to it.
    std::unique_ptr<VView> gone = content->RemoveChild(first);
    gone.reset();
    EXPECT_EQ(checker.GetDelegate(), nullptr);
}

TEST_F(StyledTextEditViewTest, BaseDefaultsAndInterfaceDefaults)
{
    VStyledTextEditView view;
    EXPECT_EQ(view.GetPageMode(), 2u);
    EXPECT_TRUE(view.HasBodyFocus());
    EXPECT_TRUE(view.IsDragSourceAreaEqualToCurrentFocusedArea());
    // The base treats its outputs in two ways. The page count and section range keep the caller's
    // values, while the style name and bookmark list are emptied and the caret coordinates set to
    // zero.
    int32_t pageCount = 42;
    EXPECT_EQ(view.GetSelectedPageNumber(pageCount), 1);
    EXPECT_EQ(pageCount, 42);   // left as it is
    EXPECT_EQ(view.GetSectionIndexFromCharPos(10), 1);
    VString name("old");
    view.GetClassStyleName(kDOC_NODE_TYPE_PARAGRAPH, 0, name);
    EXPECT_TRUE(name.IsEmpty());
    std::vector<VString> bookmarks{VString("a")};
    view.GetBookmarkNames(bookmarks);
    EXPECT_TRUE(bookmarks.empty());
    int32_t s = 3, e = 4;
    view.GetSectionCharRange(0, s, e);
    EXPECT_EQ(std::make_pair(s, e), std::make_pair(3, 4));
    EXPECT_EQ(view.RetainClassStyle(kDOC_NODE_TYPE_PARAGRAPH, VString("normal")), nullptr);
    EXPECT_FALSE(view.CanHandleIMEKeyEvent());

    double x = 1, y = 2, h = 3;
    view.IME_GetCaretCoords(0, x, y, h);
    EXPECT_EQ(std::vector<double>({x, y, h}), std::vector<double>(3, 0.0));
    EXPECT_EQ(view.IME_GetTextOffsetFromLocalPos(VPoint{5, 5}), -1);

    // The focusable's listener is its owner's parent listener.
    IFocusable& placed = *first;
    EXPECT_EQ(placed.DoGetParentListener(), static_cast<IFrameListener*>(content));
    IFocusable& loose = view;
    EXPECT_EQ(loose.DoGetParentListener(), nullptr);
    struct Ownerless : IFocusable {
        VView* GetFocusableOwner() const override { return nullptr; }
    } ownerless;
    EXPECT_EQ(ownerless.DoGetParentListener(), nullptr);

    // The interfaces carry default answers, so a dialog can be used without deriving from it, and
    // the recording client answers false to queries it does not override.
    ISpellCheckerDialog dialog;
    EXPECT_FALSE(dialog.IsSpellDialogVisible());
    EXPECT_FALSE(dialog.RunModalSpellDialog());
    EXPECT_FALSE(client.IsGrammarCheckingSupported());
    EXPECT_FALSE(client.IsQuoteSubstitutionEnabled());
}

}  // namespace
}  // namespace ovak

// The view keeps its styled runs in step with typing and with its styled
// edits: span text in and out, attributes, references kept whole.
TEST(StyledTextEditViewStyles, SpanTextFollowsTypingAndStyledEdits)
{
    using namespace ovak;
    VStyledTextEditView view;
    // The bold run covers offsets 2 to 4, the letters "cd".
    ASSERT_TRUE(view.SetSpanText(VString("<span>ab<span style=\"font-weight:bold\">cd</span>ef</span>")));
    EXPECT_EQ(view.GetText().ToStdString(), "abcdef");
    // The span is never closed, so the input is refused as a whole and the earlier text stays.
    EXPECT_FALSE(view.SetSpanText(VString("<span>broken")));
    EXPECT_EQ(view.GetText().ToStdString(), "abcdef");
    // Typing inside the bold run stays bold.
    view.Select(3, 3, false);
    ASSERT_TRUE(view.TypeText(VString("X")));
    EXPECT_EQ(view.GetSpanText(2, 5).ToStdString(), "<span><span style=\"font-weight:bold\">cXd</span></span>");
    VTextStyle italic;
    italic.fItalic = true;
    // fSet names the attributes this style speaks for, so applying it touches italic and nothing
    // else.
    italic.fSet = VTextStyle::kItalic;
    view.SetAttributes(0, 2, italic);
    uint32_t mixed = 0;
    EXPECT_TRUE(view.GetAttributes(0, 2, mixed).fItalic);
    (void)view.GetAttributes(1, 4, mixed);
    // Offsets 1 to 4 hold an italic "b" followed by a bold "cX". Neither attribute is the same
    // throughout, so both are reported as mixed.
    EXPECT_EQ(mixed, uint32_t(VTextStyle::kItalic | VTextStyle::kBold));
    // A reference is one piece: deleting into it removes all of it.
    view.ReplaceAndOwnSpanRef(7, 7, kSpanTextRef_URL, VString("http://a"), VString("link"));
    EXPECT_TRUE(view.HasSpanRefs());
    EXPECT_EQ(view.GetText().ToStdString(), "abcXdeflink");
    // The caret stands between "li" and "nk". One backward delete removes all four letters, not
    // just the one before it.
    view.Select(9, 9, false);
    ASSERT_TRUE(view.DeleteBackward());
    EXPECT_EQ(view.GetText().ToStdString(), "abcXdef");
    EXPECT_FALSE(view.HasSpanRefs());
    // Plain text puts the styles away.
    view.SetText(VString("plain"));
    EXPECT_EQ(view.GetSpanText().ToStdString(), "<span>plain</span>");
}

namespace ovak {
namespace {

// Keeps only the fills and text boxes of a recorded painting, so the tests do not depend on other
// drawing calls.
std::vector<std::string> PaintedLines(const VStyledTextEditView& inView, const VRect& inBounds)
{
    VRecordingGraphicContext gc;
    inView.Paint(gc, inBounds);
    std::vector<std::string> lines;
    for (const std::string& line : gc.GetLines())
        if (line.rfind("fill-rect", 0) == 0) {
            lines.push_back(line);
        } else if (line.rfind("text-box", 0) == 0) {
            // The box, alignment and wrapping, then the quoted text.
            const size_t open = line.find(" \""), close = line.rfind('"');
            // Cuts the line at the font and adds the quoted text again, so results do not vary
            // with the font. Searching for the closing quote from the end keeps quotes inside the
            // text.
            lines.push_back(line.substr(0, line.find(" font=")) + line.substr(open, close - open + 1));
        }
    return lines;
}

}   // namespace

// A view paints its text (as shown) inside its margins, justified (a
// right-to-left view goes right by default), wrapped only when it wraps,
// over its background unless that is transparent.
TEST(StyledTextEditViewPaint, TheTextShowsInsideTheMarginsAsTheViewIsSet)
{
    VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainStdFont(7));
    VStyledTextEditView view;
    view.SetDrawingFont(font.Get());
    view.SetMargins(3, 1);
    view.SetText(VString("abc"));
    // Margins of 3 and 1 are taken off on both sides: 100 - 6 = 94 and 18 - 2 = 16, with the
    // origin moved to 13,21. The fill covers the full bounds.
    const VRect bounds{10, 20, 100, 18};
    std::vector<std::string> lines = PaintedLines(view, bounds);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("fill-rect 10,20,100,18", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "text-box 13,21,94,16 align=" + std::to_string(AL_LEFT) + "," + std::to_string(AL_LEFT) +
                            " wrap=0 \"abc\"");

    // A background of 0 is transparent, so no fill is recorded and the text box is the only line
    // left.
    view.SetBackgroundColor(0);
    view.SetRightToLeft(true);
    view.SetWrap(true);
    view.SetVerticalPlacement(1);
    lines = PaintedLines(view, bounds);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "text-box 13,21,94,16 align=" + std::to_string(AL_RIGHT) + "," + std::to_string(AL_CENTER) +
                            " wrap=1 \"abc\"");
    view.SetJustification(3);   // a justification given wins over the direction
    // This font name masks the text when painting: each of the three letters of "abc" shows as a
    // bullet.
    view.SetFontName(VString("%password"));
    lines = PaintedLines(view, bounds);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "text-box 13,21,94,16 align=" + std::to_string(AL_CENTER) + "," + std::to_string(AL_CENTER) +
                            " wrap=1 \"\u2022\u2022\u2022\"");
    // With no text and a transparent background there is nothing to paint.
    view.SetText(VString());
    EXPECT_TRUE(PaintedLines(view, bounds).empty());
}

// Scroll bar modes: a mode outside 0 to 2 is hidden; a visible bar always
// shows, an automatic one only while the scroll range has room that way.
// The wheel scrolls by lines of the drawing font, or by points when its
// deltas are precise, within the range; the shown bars are painted beside
// the text, the thumb where the text is scrolled to.
TEST(StyledTextEditViewBars, ModesShowBarsAndTheWheelScrollsWithinTheRange)
{
    VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainStdFont(7));
    VStyledTextEditView view;
    view.SetDrawingFont(font.Get());
    const auto shown = [&view] {
        // Both start as true, so a "-" in the result proves that the view wrote false.
        bool horizontal = true, vertical = true;
        view.GetScrollBarsVisibility(horizontal, vertical);
        return std::string(horizontal ? "H" : "-") + (vertical ? "V" : "-");
    };
    int32_t horizontal = -1, vertical = -1;
    view.GetScrollBarsMode(horizontal, vertical);
    EXPECT_EQ(horizontal, 0);
    EXPECT_EQ(vertical, 0);
    EXPECT_EQ(shown(), "--");
    view.SetScrollBarsMode(1, 2);
    view.GetScrollBarsMode(horizontal, vertical);
    EXPECT_EQ(horizontal, 1);
    EXPECT_EQ(vertical, 2);
    EXPECT_EQ(shown(), "H-");   // nothing beyond the view yet
    view.SetScrollRange(0, 0, 60);
    EXPECT_EQ(shown(), "HV");
    // The horizontal bar is automatic but has no room to scroll, and the vertical mode 7 is out of
    // range and becomes 0, so neither shows.
    view.SetScrollBarsMode(2, 7);
    view.GetScrollBarsMode(horizontal, vertical);
    EXPECT_EQ(vertical, 0);
    EXPECT_EQ(shown(), "--");

    const double line = VFontMetrics(font.Get()).GetLineHeight();
    ASSERT_GT(line, 0);
    // Two lines and three points must fit into the range of 60, or the exact positions below would
    // be cut off at its end.
    ASSERT_LT(2 * line + 3, 60);
    // The flag tells lines (false) from points (true), and the result tells whether the position
    // moved. Scrolling works although both bars are hidden at this point.
    EXPECT_TRUE(view.ScrollVertically(2, false));
    EXPECT_DOUBLE_EQ(view.GetScrollPosition().y, 2 * line);
    EXPECT_TRUE(view.ScrollVertically(3, true));
    EXPECT_DOUBLE_EQ(view.GetScrollPosition().y, 2 * line + 3);
    // A hundred lines overshoot the range, so the position stops at 60. It still moved, which
    // makes the answer true.
    EXPECT_TRUE(view.ScrollVertically(100, false));
    EXPECT_DOUBLE_EQ(view.GetScrollPosition().y, 60);
    EXPECT_FALSE(view.ScrollVertically(1, false));   // at the end
    EXPECT_FALSE(view.ScrollVertically(0, false));

    const auto painted = [&view] {
        VRecordingGraphicContext gc;
        view.PaintScrollBars(gc, VRect{10, 20, 100, 60}, 16);
        std::vector<std::string> fills;
        for (const std::string& inLine : gc.GetLines())
            if (inLine.rfind("fill-rect", 0) == 0)
                fills.push_back(inLine.substr(0, inLine.find(' ', 10)));
        return fills;
    };
    EXPECT_TRUE(painted().empty());
    view.SetScrollBarsMode(0, 1);
    std::vector<std::string> fills = painted();
    // The track at the right of the text, then the thumb: the 60 points
    // shown of 120, at the end of the track since the text is scrolled to
    // its end.
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0], "fill-rect 110,20,16,60");
    // The thumb is 60 * 60 / 120 = 30 high and ends with the track at 80, so it starts at 50. It
    // is set in by 3 on each side, which leaves 10 of the 16 in width.
    EXPECT_EQ(fills[1], "fill-rect 113,50,10,30");
    view.SetScrollBarsMode(1, 0);
    fills = painted();
    ASSERT_FALSE(fills.empty());
    // The horizontal track lies below the text, at 20 + 60 = 80, and spans its full width.
    EXPECT_EQ(fills[0], "fill-rect 10,80,100,16");
}

}   // namespace ovak
