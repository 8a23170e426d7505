// Which controls of a running form may take the focus and the clicks: the
// kinds that take keys, the record's focus bytes, dimmed objects, combo
// boxes by the kind of their value, and a record shown read-only.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "InterpreterHarness.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/detail/VFilter.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/runtime/VDataEntry.h"
#include "platform/core/VJSONImporter.h"

using namespace ovak;

namespace {

const char* kFocusOfControlsForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "ok":{"type":"button","text":"OK","left":0,"top":0,"width":80,"height":22},
 "off":{"type":"button","text":"Off","focusable":false,"left":0,"top":30,"width":80,"height":22},
 "dim":{"type":"button","text":"Dim","left":0,"top":60,"width":80,"height":22},
 "box":{"type":"checkbox","text":"Box","dataSource":"vBox","left":0,"top":90,"width":80,"height":22},
 "r1":{"type":"radio","text":"R","dataSource":"vR","left":0,"top":120,"width":80,"height":22},
 "dd":{"type":"dropdown","dataSource":"aFruit","left":100,"top":0,"width":120,"height":22},
 "cbArray":{"type":"combo","dataSource":"aFruit","left":100,"top":30,"width":120,"height":22},
 "cbText":{"type":"combo","dataSource":"vText","left":100,"top":60,"width":120,"height":22},
 "ruler":{"type":"ruler","dataSource":"vRuler","left":100,"top":90,"width":120,"height":22},
 "bar":{"type":"progress","dataSource":"vBar","left":100,"top":120,"width":120,"height":22},
 "name":{"type":"input","dataSource":"vName","left":100,"top":150,"width":120,"height":22}
}}]})";

class ControlFocus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(fHarness.Run("Declare text array(aFruit;2)\naFruit{1}:=\"apple\"\naFruit{2}:=\"pear\"\n"
                               "vText:=\"\"\nvBox:=0\nvR:=0\nvRuler:=0\nvBar:=0\nvName:=\"\""),
                  0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kFocusOfControlsForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Focus"), nullptr, definition.GetObject()));
        fEntry = std::make_unique<saisierec_runtime>(nullptr, nullptr, &fHarness.Context(), fWindow);
        ASSERT_TRUE(fEntry->LoadForm(fForm.Get()));
        Object("dim").SetEnabled(false);
    }
    void TearDown() override { fEntry.reset(); }
    VFormObject_runtime& Object(const char* inName)
    {
        VFormObject_runtime* object = fEntry->FindObjectByName(VString(inName));
        EXPECT_NE(object, nullptr) << inName;
        return *object;
    }
    // "click/tab" for each object: 1 focusable in that mode, 0 not.
    std::map<std::string, std::string> Focusability()
    {
        std::map<std::string, std::string> result;
        for (const char* name : {"ok", "off", "dim", "box", "r1", "dd", "cbArray", "cbText", "ruler", "bar", "name"}) {
            const VFormObject_runtime& object = Object(name);
            result[name] = std::string(object.IsFocusable(VFormObject_runtime::kFocusMode_Click) ? "1" : "0") + "/" +
                           (object.IsFocusable(VFormObject_runtime::kFocusMode_Keyboard) ? "1" : "0");
        }
        return result;
    }

    interp_test::Harness fHarness;
    VRefPtr<VJSONForm> fForm;
    VWindow fWindow;   // none: the form is loaded, not shown
    std::unique_ptr<saisierec_runtime> fEntry;
};

}   // namespace

TEST_F(ControlFocus, OnlyTheKindsThatTakeKeysAndAreNeitherDimmedNorMarkedOffTakeTheFocus)
{
    // The Tab byte of the radio button is cleared: a click still focuses it.
    Object("r1").GetActiveRecord()->clickFocus = 0;
    EXPECT_EQ(Focusability(), (std::map<std::string, std::string>{{"ok", "1/1"},
                                                                  {"off", "0/0"},
                                                                  {"dim", "0/0"},
                                                                  {"box", "1/1"},
                                                                  {"r1", "1/0"},
                                                                  {"dd", "1/1"},
                                                                  {"cbArray", "1/1"},
                                                                  {"cbText", "0/0"},
                                                                  {"ruler", "1/1"},
                                                                  {"bar", "0/0"},
                                                                  {"name", "1/1"}}));
    // A dimmed control takes no click either; the others do.
    EXPECT_FALSE(Object("dim").AcceptClic(-1, true));
    EXPECT_TRUE(Object("ok").AcceptClic(-1, true));
}

TEST_F(ControlFocus, ARecordShownReadOnlyLetsNoControlTakeTheFocus)
{
    fEntry->SetLoadedRecord(4, false);
    for (const auto& [name, modes] : Focusability())
        if (name != "name" && name != "cbArray" && name != "cbText") {   // entries follow their own rule
            EXPECT_EQ(modes, "0/0") << name;
        }
    // The record may be edited again (as a new record may always be).
    for (int32_t record : {4, -3}) {
        fEntry->SetLoadedRecord(record, true);
        EXPECT_EQ(Focusability()["ok"], "1/1") << record;
        EXPECT_EQ(Focusability()["box"], "1/1") << record;
    }
}

TEST_F(ControlFocus, AControlShowingATypedValueHoldsAnEmptyMaskOnlyWhileItHasTheFocus)
{
    auto& ruler = dynamic_cast<VFormObject_Control&>(Object("ruler"));
    auto& ok = dynamic_cast<VFormObject_Control&>(Object("ok"));
    EXPECT_EQ(ruler.RetainEntryFilterMask(), nullptr);

    ASSERT_TRUE(fEntry->MoveFocus(&ruler));
    VRefPtr<VEntryFilterMask> mask = AdoptRef(ruler.RetainEntryFilterMask());
    ASSERT_NE(mask.Get(), nullptr);
    EXPECT_TRUE(mask->IsEmpty());
    EXPECT_FALSE(VEntryFilterMask::IsMaskByCharacter(mask.Get()));

    // A button takes no typed value: no mask; the ruler gave its own back.
    ASSERT_TRUE(fEntry->MoveFocus(&ok));
    EXPECT_EQ(ok.RetainEntryFilterMask(), nullptr);
    EXPECT_EQ(ruler.RetainEntryFilterMask(), nullptr);

    // A filter of the record's own still wins over the focus mask.
    ruler.SetEntryFilter(VString("&9##"));
    ASSERT_TRUE(fEntry->MoveFocus(&ruler));
    VRefPtr<VEntryFilterMask> own = AdoptRef(ruler.RetainEntryFilterMask());
    ASSERT_NE(own.Get(), nullptr);
    EXPECT_FALSE(own->IsEmpty());
}
