// The register of form object kinds: every kind of the list registered
// once and in the list's order, one kind for each type word and each
// control kind; a running form's object of each claimed control kind is
// its kind's object, the kinds nobody claims are the base object, and a
// scroll area of older forms has none.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "forms/objects/VFormObjectKindList.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_PictureControls.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/objects/detail/VFormObject_ListControls.h"
#include "forms/objects/framed/VFormObject_Tree.h"
#include "forms/records/VControlKinds.h"
#include "forms/records/VFormRecords.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

class KindsEntry : public saisierec {
public:
    VWindow GetWindow() const override { return VWindow(); }
    VFormObject* GetFocusedObject() const override { return nullptr; }
    void SetFocusedObject(VFormObject*) override {}
};

class KindsForm : public VFormContext {
public:
    saisierec* GetZ() const override { return const_cast<KindsEntry*>(&fEntry); }
    KindsEntry fEntry;
};

}   // namespace

TEST(FormObjectKinds, EveryKindOfTheListIsRegisteredOnceWithOneMeaningPerWordAndControlKind)
{
    std::vector<std::string> listed;
#define OVAK_LISTED(name) listed.push_back(#name);
    OVAK_FORM_OBJECT_KINDS(OVAK_LISTED, OVAK_LISTED)
#undef OVAK_LISTED
    const std::vector<VFormObjectKind>& kinds = VFormObjectKinds::All();
    ASSERT_EQ(kinds.size(), listed.size());
    std::set<std::string> types;
    std::map<int, std::string> claimed;
    for (size_t i = 0; i < kinds.size(); ++i) {
        const VFormObjectKind& kind = kinds[i];
        SCOPED_TRACE(listed[i]);
        ASSERT_NE(kind.fName, nullptr);
        EXPECT_EQ(kind.fName, listed[i]);
        // A type word comes with its builder, and finds its kind again.
        EXPECT_EQ(kind.fType == nullptr, kind.fBuildRecord == nullptr);
        if (kind.fType != nullptr) {
            EXPECT_TRUE(types.insert(kind.fType).second) << "two kinds of the word " << kind.fType;
            EXPECT_EQ(VFormObjectKinds::FindType(VString(kind.fType)), &kind);
        }
        // Control kinds come with their maker, each claimed by one kind.
        EXPECT_EQ(kind.fControlKinds.empty(), kind.fMakeObject == nullptr);
        for (uint8_t controlKind : kind.fControlKinds) {
            const auto [at, added] = claimed.emplace(controlKind, kind.fName);
            EXPECT_TRUE(added) << "control kind " << int(controlKind) << " also claimed by " << at->second;
            EXPECT_EQ(VFormObjectKinds::FindControlKind(controlKind), &kind);
        }
    }
    // Type words compare exactly; a control kind nobody claims has no kind.
    EXPECT_EQ(VFormObjectKinds::FindType(VString("Text")), nullptr);
    EXPECT_EQ(VFormObjectKinds::FindType(VString("")), nullptr);
    EXPECT_EQ(VFormObjectKinds::FindControlKind(kControlKind_Button), nullptr);
    EXPECT_EQ(VFormObjectKinds::FindControlKind(255), nullptr);
}

TEST(FormObjectKinds, ARunningFormMakesTheObjectOfEachControlKind)
{
    using Check = bool (*)(VFormObject_runtime*);
    struct Case {
        uint8_t controlKind;
        Check is;
    };
    const auto exactlyControl = [](VFormObject_runtime* o) {
        return o != nullptr && typeid(*o) == typeid(VFormObject_Control);
    };
    const Case cases[] = {
        {kControlKind_PopUp, [](VFormObject_runtime* o) { return dynamic_cast<VFormObject_DropDown*>(o) != nullptr; }},
        {kControlKind_DropDownList,
         [](VFormObject_runtime* o) { return dynamic_cast<VFormObject_DropDown*>(o) != nullptr; }},
        {kControlKind_DropDown,
         [](VFormObject_runtime* o) { return dynamic_cast<VFormObject_DropDown*>(o) != nullptr; }},
        {kControlKind_Combo, [](VFormObject_runtime* o) { return dynamic_cast<VFormObject_ComboBox*>(o) != nullptr; }},
        {kControlKind_DropDownHierarchy,
         [](VFormObject_runtime* o) { return dynamic_cast<VFormObject_PopUpMenu*>(o) != nullptr; }},
        {kControlKind_Progress,
         [](VFormObject_runtime* o) { return dynamic_cast<VFormObject_ThermoRuler*>(o) != nullptr; }},
        {kControlKind_Ruler,
         [](VFormObject_runtime* o) { return dynamic_cast<VFormObject_ThermoRuler*>(o) != nullptr; }},
        {kControlKind_Dial,
         [](VFormObject_runtime* o) { return dynamic_cast<VFormObject_ThermoRuler*>(o) != nullptr; }},
        {kControlKind_Tab, [](VFormObject_runtime* o) { return dynamic_cast<VFormObject_TabControl*>(o) != nullptr; }},
        {kControlKind_PicturePopup,
         [](VFormObject_runtime* o) { return dynamic_cast<VFormObject_PictureMenu*>(o) != nullptr; }},
        {kControlKind_PictureButton,
         [](VFormObject_runtime* o) { return dynamic_cast<VFormObject_PictureButton*>(o) != nullptr; }},
        {kControlKind_Button3D,
         [](VFormObject_runtime* o) { return dynamic_cast<VFormObject_BevelButton*>(o) != nullptr; }},
        {kControlKind_Radio3D,
         [](VFormObject_runtime* o) { return dynamic_cast<VFormObject_BevelButton*>(o) != nullptr; }},
        {kControlKind_ScrollBar,
         [](VFormObject_runtime* o) { return dynamic_cast<VFormObject_ScrollBar*>(o) != nullptr; }},
        {kControlKind_HierarchicalList,
         [](VFormObject_runtime* o) { return dynamic_cast<VFormObject_Tree*>(o) != nullptr; }},
        // A plug-in area without the plug-in layer, and the kinds nobody
        // claims, are the base object; a scroll area of older forms has none.
        {kControlKind_PluginArea, exactlyControl},
        {kControlKind_Button, exactlyControl},
        {kControlKind_InvisibleButton, exactlyControl},
        {kControlKind_Splitter, exactlyControl},
        {kControlKind_ScrollArea, [](VFormObject_runtime* o) { return o == nullptr; }},
    };
    KindsForm form;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.controlKind));
        obj** record = newlien();
        (*record)->type = kObjType_Active;
        (*record)->bounds = Rect{0, 0, 20, 80};
        (*record)->name = VString("o");
        ObjRecord<lienobj>(record)->controlKind = c.controlKind;
        std::unique_ptr<VFormObject_runtime> made(VFormObject_Control::Instantiate(&form, record, 1, nullptr));
        EXPECT_TRUE(c.is(made.get()));
        made.reset();
        DisposeObjHandle(record);
    }
}
