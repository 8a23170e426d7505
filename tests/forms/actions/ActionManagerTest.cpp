// The standard action manager: which actions act on the focused object,
// stay enabled without a state or have children from the document; how
// two action strings compare (colours and CSS dimensions by value); the
// legacy codes and menu command IDs; the walk of a handler chain; and the
// routing when no window is there to take an action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/actions/detail/StdActionURL.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/model/V8ZActionNames.h"
#include "forms/styleddoc/VFormObjectWriteActionController.h"
#include "platform/text/VDocProperty.h"

using namespace ovak;

namespace {

using M = V8ZActionManager;

TEST(ActionManager, ClassifiesActions)
{
    struct Case {
        const char* fAction;
        bool fFocus, fDeactivable, fDynamic;
    };
    const Case kCases[] = {
        {"copy", true, false, false},
        {"SelectAll", true, false, false},
        {"gotoPage?value=2", false, false, false},   // a "?" but for the form
        {"gotoPage", false, true, false},
        {"fontSize?value=12pt", true, false, false},
        {"paragraph/textAlign", true, false, false},
        {"cancel", false, true, false},
        {"nextRecord", false, false, false},
        {"quit", false, true, false},
        {"styleSheet", false, false, true},
        {"styleSheet?index=1", true, false, false},   // a parameter never is dynamic
        {"Paragraph/StyleSheet", true, false, true},
        {"", false, false, false},
        {"?", true, false, false},
        {"name?=&&", true, false, false},
        {"  cancel ", false, false, false},
    };
    for (const Case& c : kCases) {
        const VString action(c.fAction);
        EXPECT_EQ(M::IsActionForFocus(action), c.fFocus) << c.fAction;
        EXPECT_EQ(M::IsActionDeactivable(action), c.fDeactivable) << c.fAction;
        EXPECT_EQ(M::HasDynamicChildActions(action), c.fDynamic) << c.fAction;
    }
    // A long unknown action is only an unknown action.
    const VString longAction(std::string(100000, 'x').c_str());
    EXPECT_FALSE(M::IsActionForFocus(longAction));
    EXPECT_FALSE(M::HasDynamicChildActions(longAction));
    EXPECT_EQ(M::GetDynamicActionNumberOfChildren(VString("bookmark"), nullptr), -1);
}

TEST(ActionManager, ComparesActionsByValue)
{
    struct Case {
        const char* fA;
        const char* fB;
        bool fSame;
    };
    const Case kCases[] = {
        {"fontBold", "FONTBOLD", true},
        {"fontSize", "fontSize?value=12pt", false},
        {"fontSize?value=12pt", "fontSize", false},
        // Colours by value, whatever their texts.
        {"color?value=#FF0000", "color?value=red", true},
        {"color?value=#ff0000", "color?value=rgb(255,0,0)", true},
        {"color?value=#FF0000", "color?value=blue", false},
        // A colour that does not parse: the whole strings are compared.
        {"color?value=notacolor", "color?value=notacolor", true},
        {"color?value=notacolor", "color?value=red", false},
        // Dimensions: equal texts without parsing, else by amount.
        {"fontSize?value=12pt", "fontSize?value=12pt", true},
        {"fontSize?value=12pt", "fontSize?value=16px", true},
        {"fontSize?value=1in", "fontSize?value=72pt", true},
        {"fontSize?value=12pt", "fontSize?value=13pt", false},
        {"fontSize?value=big", "fontSize?value=bigger", false},   // no text comparison once a value fails
        {"fontSize?value=50%", "fontSize?value=50pt", false},
        // Other targets or sides differ.
        {"paragraph/marginLeft?value=1cm", "image/marginLeft?value=1cm", false},
        {"paragraph/inside/borderStyle?value=solid", "paragraph/outside/borderStyle?value=solid", false},
        {"textAlign?value=center", "textAlign?value=CENTER", true},
        // The dimension names of the styled-document actions, in any case.
        {"paragraph/marginLeftRight?value=1cm", "paragraph/marginLeftRight?value=10mm", true},
        {"textShadowOffset?value=1in", "textShadowOffset?value=72pt", true},
        {"BORDERWIDTHTOPBOTTOM?value=1in", "borderWidthTopBottom?value=72pt", true},
        {"pageWidth?value=1in", "pageWidth?value=72pt", false},   // no action of the area: texts
    };
    VFormObjectWriteActionController::Init();
    for (const Case& c : kCases)
        EXPECT_EQ(M::CompareAction(VString(c.fA), VString(c.fB)), c.fSame) << c.fA << " / " << c.fB;
    // Once emptied (the application quits) lengths compare as texts.
    VFormObjectWriteActionController::DeInit();
    EXPECT_FALSE(M::CompareAction(VString("fontSize?value=1in"), VString("fontSize?value=72pt")));
    VFormObjectWriteActionController::Init();
}

TEST(ActionManager, TakesCompositeActionsApart)
{
    const stCompositeAction border{VString("paragraph/inside/borderColor/showDialog")};
    EXPECT_EQ(border.fTarget, stCompositeAction::kTarget_Paragraph);
    EXPECT_EQ(border.fSide, stCompositeAction::kSide_Inside);
    EXPECT_TRUE(border.fHasParameter);
    EXPECT_EQ(border.fName.ToStdString(), "borderColor");
    EXPECT_EQ(border.fValue.ToStdString(), "?");
    const stCompositeAction size{VString("fontSize?value=  12pt ")};
    EXPECT_EQ(size.fTarget, stCompositeAction::kTarget_None);
    EXPECT_TRUE(size.fHasParameter);
    EXPECT_EQ(size.fName.ToStdString(), "fontSize");
    EXPECT_EQ(size.fValue.ToStdString(), "12pt");
    const stCompositeAction align{VString("paragraph/textAlign")};
    EXPECT_FALSE(align.fHasParameter);
    EXPECT_EQ(align.fBaseName.ToStdString(), "textAlign");
    const stCompositeAction bare{VString("?")};
    EXPECT_FALSE(bare.fHasParameter);
}

TEST(ActionManager, MapsLegacyCodesAndMenuCommandIDs)
{
    VString action("kept");
    EXPECT_FALSE(M::MapCommandToAction(0, action));
    EXPECT_TRUE(action.IsEmpty());
    action = VString("kept");
    EXPECT_FALSE(M::MapCommandToAction(41, action));
    EXPECT_EQ(action.ToStdString(), "kept");
    ASSERT_TRUE(M::MapCommandToAction(29, action));
    EXPECT_EQ(action.ToStdString(), "editSublist");
    ASSERT_TRUE(M::MapCommandToAction(40, action));
    EXPECT_EQ(action.ToStdString(), "stopLoadingURL");
    // Every code maps back to itself or to the lower code of its action.
    for (uint8_t code = 1; code <= 40; ++code) {
        ASSERT_TRUE(M::MapCommandToAction(code, action));
        uint8_t back = 0;
        ASSERT_TRUE(M::MapActionToCommand(action, back)) << int(code);
        EXPECT_EQ(back, code == 28 ? 14 : code == 35 ? 24 : code) << int(code);
    }
    uint8_t code = 99;
    EXPECT_TRUE(M::MapActionToCommand(VString(), code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(M::MapActionToCommand(VString("fontBold"), code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(M::MapActionToCommand(VString("NextRecord"), code));
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(M::MapActionToCommand(VString("gotoPage?value=2"), code));

    EXPECT_FALSE(M::Get8ZActionFromMenuCommandID(VString("copy"), action));
    EXPECT_TRUE(action.IsEmpty());
    ASSERT_TRUE(M::Get8ZActionFromMenuCommandID(VString("Copy"), action));
    EXPECT_EQ(action.ToStdString(), "copy");
    ASSERT_TRUE(M::Get8ZActionFromMenuCommand(FourCC("SLAL"), action));
    EXPECT_EQ(action.ToStdString(), "selectAll");
    EXPECT_FALSE(M::Get8ZActionFromMenuCommand(FourCC("ABCD"), action));
}

// A link of a chain that records what it was offered.
class Recorder : public I8ZActionHandler {
public:
    Recorder(const char* inTakes, I8ZActionHandler* inNext, std::vector<std::string>& ioLog, const char* inName)
        : fTakes(inTakes), fNext(inNext), fLog(ioLog), fName(inName)
    {}
    bool IAH_InvokeAction(const VString& inAction) override
    {
        fLog.push_back(fName + ":" + inAction.ToStdString());
        return inAction.EqualToString(VString(fTakes), false);
    }
    void IAH_GetActionsStatus(V8ZActionUIStateCollection& ioStates) override
    {
        fLog.push_back(fName + ":states");
        ioStates.SetActionStateEnabled(VString(fTakes), true);
    }
    I8ZActionHandler* IAH_GetNextActionHandler() override { return fNext; }

private:
    const char* fTakes;
    I8ZActionHandler* fNext;
    std::vector<std::string>& fLog;
    std::string fName;
};

TEST(ActionManager, WalksHandlerChains)
{
    std::vector<std::string> log;
    Recorder form("cancel", nullptr, log, "form");
    Recorder object("copy", &form, log, "object");
    V8ZActionManager manager;
    EXPECT_TRUE(manager.InvokeAction(VString("cancel"), &object));
    EXPECT_FALSE(manager.InvokeAction(VString("unknown"), &object));
    EXPECT_FALSE(manager.InvokeAction(VString("cancel"), static_cast<I8ZActionHandler*>(nullptr)));
    EXPECT_EQ(log, (std::vector<std::string>{"object:cancel", "form:cancel", "object:unknown", "form:unknown"}));

    // States: the walk ends as soon as every action has one.
    log.clear();
    V8ZActionUIStateCollection states;
    (void)states.Insert(VString("copy"));
    M::_GetActionStatus(states, &object);
    EXPECT_TRUE(states.GotAllStatuses());
    EXPECT_EQ(log, (std::vector<std::string>{"object:states"}));
    (void)states.Insert(VString("cancel"));
    log.clear();
    M::_GetActionStatus(states, &object);
    EXPECT_EQ(log, (std::vector<std::string>{"object:states", "form:states"}));
    EXPECT_TRUE(states.GetActionState(VString("cancel")).IsEnabled());
}

TEST(ActionManager, WithoutWindowsTheApplicationTakesFormActions)
{
    std::vector<std::string> log;
    Recorder application("quit", nullptr, log, "application");
    V8ZActionManager manager;
    V8ZActionManager::Install(&manager, &application);
    // No front document window: straight to the application.
    EXPECT_TRUE(V8ZActionManager::Get().InvokeAction(VString("quit"), static_cast<saisierec*>(nullptr)));
    // A focus action without a keyboard-focus window does nothing.
    EXPECT_FALSE(V8ZActionManager::Get().InvokeAction(VString("copy"), static_cast<saisierec*>(nullptr)));
    EXPECT_EQ(log, (std::vector<std::string>{"application:quit"}));

    // States without a context and without windows stay unknown and
    // nobody is asked.
    V8ZActionUIStateCollection states;
    (void)states.Insert(VString("nextRecord"));
    (void)states.Insert(VString("copy"));
    V8ZActionManager::Get().GetActionsStatus(states, nullptr);
    EXPECT_EQ(states.GetCount(), 2u);
    EXPECT_TRUE(states.GetActionState(VString("nextRecord")).IsUnknownState());
    EXPECT_TRUE(states.GetActionState(VString("copy")).IsUnknownState());
    EXPECT_EQ(log.size(), 1u);
    V8ZActionManager::Install(nullptr, nullptr);
}

TEST(ActionManager, DimensionsReadAndWriteAsCSS)
{
    struct Case {
        const char* fText;
        bool fParses;
        eCSSUnit fUnit;
        double fValue;
    };
    const Case kCases[] = {
        {"12pt", true, kCSSUNIT_PT, 12},         {" 1.5cm ", true, kCSSUNIT_CM, 1.5},  {"16PX", true, kCSSUNIT_PX, 16},
        {"50%", true, kCSSUNIT_PERCENT, 50},     {"-2em", true, kCSSUNIT_EM, -2},      {"12", false, kCSSUNIT_NONE, 0},
        {"pt", false, kCSSUNIT_NONE, 0},         {"1.2.3pt", false, kCSSUNIT_NONE, 0}, {"", false, kCSSUNIT_NONE, 0},
        {"12furlongs", false, kCSSUNIT_NONE, 0},
    };
    for (const Case& c : kCases) {
        VDimensionCSS dimension;
        EXPECT_EQ(dimension.FromStringCSS(VString(c.fText), 96, 240, 0), c.fParses) << c.fText;
        EXPECT_EQ(dimension.GetUnit(), c.fUnit) << c.fText;
        EXPECT_DOUBLE_EQ(dimension.GetValue(), c.fValue) << c.fText;
    }
    VDimensionCSS pixels;
    EXPECT_FALSE(pixels.FromStringCSS(VString("16px"), 96, VDimensionCSS::kUnitMask_Absolute, 0));
    ASSERT_TRUE(pixels.FromStringCSS(VString("16px"), 96, 240, 0));
    EXPECT_EQ(pixels.ToStringCSS(0).ToStdString(), "16px");
    EXPECT_EQ(pixels.GetIntegerAmount(96), 12 * 20);   // 16 px at 96 dpi are 12 points
}

}   // namespace
