// A kind of form object the data entry knows nothing of takes keys and
// releases through its virtual answers alone: the steps a key is offered
// at, in their order, what each answer does to the key's way, and a release
// over the object in its form's coordinates.
#include <gtest/gtest.h>

#include <string>

#include "InterpreterHarness.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/objects/VFormPluginArea.h"
#include "forms/runtime/VDataEntry.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "platform/core/VJSONImporter.h"
#include "platform/gui/VEvent.h"
#include "tests/opening/windows/WindowsFixture.h"

using namespace ovak;

namespace {

using Stage = VFormObject_runtime::EFormKeyStage;
using Answer = VFormObject_runtime::EFormKeyAnswer;

// A probe at (10, 10), 100 × 40, and an input after it.
const char* kProbeForm = R"({"width":300,"height":200,"pages":[{"objects":{}},{"objects":{
 "probe":{"type":"plugin","pluginAreaKind":"%Probe","left":10,"top":10,"width":100,"height":40},
 "after":{"type":"input","dataSource":"vAfter","left":10,"top":60,"width":100,"height":20}
}}]})";

// Logs the steps it is offered a key at, and answers one step as told.
class AnswerProbe : public VFormObject_runtime {
public:
    using VFormObject_runtime::VFormObject_runtime;
    EFormKeyAnswer DoFormKey(EFormKeyStage inStage, const VKeyEvent& inKey) override
    {
        static const char* const kNames[] = {"first", "cell", "before", "after", "return", "typed"};
        // Every object of the form hears the cell step; only the focused one the others.
        if (inStage != Stage::kEditingCell)
            sLog += std::string(kNames[int(inStage)]) + (inKey.GetSubKind() == kEventSub_KeyUp ? "(up) " : " ");
        return inStage == sStage ? sAnswer : Answer::kPass;
    }
    bool DoFormMouse(EFormMouseStage inStage, const VMouseEvent&, const VPoint&, const VPoint& inFormPoint) override
    {
        if (inStage == EFormMouseStage::kRelease)
            sLog += "release " + std::to_string(int(inFormPoint.x)) + "," + std::to_string(int(inFormPoint.y)) + " ";
        return inStage == EFormMouseStage::kRelease;
    }
    bool DoIsFocusable(int32_t) const override { return true; }

    static std::string sLog;
    static Stage sStage;
    static Answer sAnswer;
};
std::string AnswerProbe::sLog;
Stage AnswerProbe::sStage = Stage::kFirst;
Answer AnswerProbe::sAnswer = Answer::kPass;

VFormObject_runtime* MakeProbe(VFormContext* inContext, obj** inRecord, int16_t inPage, const VJSONObject* inDefinition)
{
    return new AnswerProbe(inContext, inRecord, inPage, inDefinition);
}

class FormObjectAnswers : public ovak_test::WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kProbeForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Probe"), nullptr, definition.GetObject()));
        forms_SetPluginAreaMaker(&MakeProbe);
        fWindow = WindowsTest::Open(kWindowLevel_Document, true, 0);
        fEntry = std::make_unique<saisierec_runtime>(nullptr, nullptr, &fHarness.Context(), fWindow);
        ASSERT_TRUE(fEntry->LoadForm(fForm.Get()));
        fEntry->Open();
        fProbe = dynamic_cast<AnswerProbe*>(fEntry->FindObjectByName(VString("probe")));
        ASSERT_NE(fProbe, nullptr) << "the maker did not build the probe";
        ASSERT_TRUE(fEntry->GotoObject(fProbe, VFormObject_runtime::kFocusMode_Click));
        AnswerProbe::sLog.clear();
    }
    void TearDown() override
    {
        forms_SetPluginAreaMaker(nullptr);
        AnswerProbe::sStage = Stage::kFirst;
        AnswerProbe::sAnswer = Answer::kPass;
        if (fEntry)
            fEntry->Close();
        fEntry.reset();
        WindowsTest::TearDown();
    }
    void Send(VEvent* inEvent)
    {
        const VRefPtr<VEvent> owned = AdoptRef(inEvent);
        V8ZApplicationEvent event(owned.Get());
        (void)fEntry->HandleEvent(&event);
    }
    void Key(OsType inKind, uint16_t inCode, const char* inText)
    {
        Send(new VKeyEvent(inKind, fWindow, fTicks += 5, VString(inText), inCode, 0));
    }

    interp_test::Harness fHarness;
    VRefPtr<VJSONForm> fForm;
    VWindow fWindow;
    std::unique_ptr<saisierec_runtime> fEntry;
    AnswerProbe* fProbe = nullptr;
    uint32_t fTicks = 1000;
};

}   // namespace

// The steps in their order, and where each kind of key stops: a letter
// reaches the typed step, Return its own step, Tab moves the focus after
// the shortcuts, a key up only the first step.
TEST_F(FormObjectAnswers, AKeyIsOfferedToTheFocusedObjectAtEachStepInOrder)
{
    const struct {
        OsType kind;
        uint16_t code;
        const char* text;
        const char* log;
        bool keepsFocus;
    } cases[] = {
        {kEventSub_KeyDown, 0, "x", "first before after typed ", true},
        {kEventSub_KeyUp, 0, "x", "first(up) ", true},
        {kEventSub_KeyDown, 48, "\t", "first before after ", false},
        // Last: Return may accept the form.
        {kEventSub_KeyDown, 36, "\r", "first before after return ", true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(fEntry->GotoObject(fProbe, VFormObject_runtime::kFocusMode_Click));
        AnswerProbe::sLog.clear();
        Key(c.kind, c.code, c.text);
        EXPECT_EQ(AnswerProbe::sLog, c.log) << c.text;
        EXPECT_EQ(fEntry->GetFocus() == fProbe, c.keepsFocus) << c.text;
    }
}

// An answer other than "pass" ends the key's way at its step: a Tab used up
// before the shortcuts no longer moves the focus, nor one refused there; a
// Tab only seen at the first step goes on as any key.
TEST_F(FormObjectAnswers, UsingOrRefusingAKeyEndsItsWay)
{
    const struct {
        Stage stage;
        Answer answer;
        const char* log;
        bool keepsFocus;
    } cases[] = {
        {Stage::kFirst, Answer::kUsed, "first ", true},
        {Stage::kBeforeShortcuts, Answer::kUsed, "first before ", true},
        {Stage::kBeforeShortcuts, Answer::kUnused, "first before ", true},
        {Stage::kAfterShortcuts, Answer::kUsed, "first before after ", true},
        {Stage::kFirst, Answer::kSeen, "first before after ", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(fEntry->GotoObject(fProbe, VFormObject_runtime::kFocusMode_Click));
        AnswerProbe::sLog.clear();
        AnswerProbe::sStage = c.stage;
        AnswerProbe::sAnswer = c.answer;
        Key(kEventSub_KeyDown, 48, "\t");
        EXPECT_EQ(AnswerProbe::sLog, c.log) << int(c.stage) << " " << int(c.answer);
        EXPECT_EQ(fEntry->GetFocus() == fProbe, c.keepsFocus) << int(c.stage) << " " << int(c.answer);
    }
}

// A release over the object that no capture took is offered to it, at the
// point in its form.
TEST_F(FormObjectAnswers, AReleaseOverTheObjectReachesItInItsFormsCoordinates)
{
    Send(new VMouseEvent(kEventSub_MouseUp, fWindow, fTicks += 5, fWindow.LocalToGlobal(VPoint{40, 30}), 0));
    EXPECT_NE(AnswerProbe::sLog.find("release 40,30 "), std::string::npos) << AnswerProbe::sLog;
}
