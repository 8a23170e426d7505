// The register of form object kinds: every kind of the list registered
// once and in the list's order, one kind for each type word, control kind
// and record type; the control kinds stored forms hold keep their kinds
// and no kind takes one of them for itself; a running form's object of
// each claimed control kind is its kind's object, the kinds nobody claims
// are the base object, and a scroll area of older forms has none.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "forms/objects/VFormObjectKindList.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_PictureControls.h"
#include "forms/objects/VFormObject_listView.h"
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
    std::map<int, std::string> claimed, claimedTypes;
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
        // Control kinds and record types come with their maker, each
        // claimed by one kind.
        EXPECT_EQ(kind.fControlKinds.empty() && kind.fRecordTypes.empty(), kind.fMakeObject == nullptr);
        for (uint8_t controlKind : kind.fControlKinds) {
            const auto [at, added] = claimed.emplace(controlKind, kind.fName);
            EXPECT_TRUE(added) << "control kind " << int(controlKind) << " also claimed by " << at->second;
            EXPECT_EQ(VFormObjectKinds::FindControlKind(controlKind), &kind);
        }
        for (uint8_t recordType : kind.fRecordTypes) {
            const auto [at, added] = claimedTypes.emplace(recordType, kind.fName);
            EXPECT_TRUE(added) << "record type " << int(recordType) << " also claimed by " << at->second;
            EXPECT_NE(recordType, kObjType_Active) << "an active record goes by its control kind";
            EXPECT_EQ(VFormObjectKinds::FindRecordType(recordType), &kind);
        }
    }
    // Type words compare exactly; a control kind nobody claims has no kind.
    EXPECT_EQ(VFormObjectKinds::FindType(VString("Text")), nullptr);
    EXPECT_EQ(VFormObjectKinds::FindType(VString("")), nullptr);
    EXPECT_EQ(VFormObjectKinds::FindControlKind(kControlKind_Button), nullptr);
    EXPECT_EQ(VFormObjectKinds::FindControlKind(255), nullptr);
    EXPECT_EQ(VFormObjectKinds::FindRecordType(kObjType_Active), nullptr);
}

// Every control kind stored forms hold, with the kind whose object it is
// ("": the control kinds' base object or the entry areas). A kind's own
// header names a new number; one that took a stored number, or a stored
// number that changed hands, would change what stored forms show.
TEST(FormObjectKinds, StoredControlKindsKeepTheirKindsAndNoNewKindTakesOne)
{
    const std::map<int, std::string> stored = {
        {kControlKind_Entry, ""},
        {kControlKind_Display, ""},
        {kControlKind_Button, ""},
        {kControlKind_Radio, ""},
        {kControlKind_CheckBox, ""},
        {kControlKind_PopUp, "PopUp"},
        {kControlKind_ScrollArea, "ScrollArea"},
        {kControlKind_InvisibleButton, ""},
        {kControlKind_RadioPicture, ""},
        {kControlKind_PluginArea, "Plugin"},
        {kControlKind_Progress, "Progress"},
        {kControlKind_Ruler, "Ruler"},
        {kControlKind_Dial, "Dial"},
        {kControlKind_Tab, "Tab"},
        {kControlKind_PicturePopup, "PicturePopup"},
        {kControlKind_Button3D, "Button3D"},
        {kControlKind_CheckBox3D, "Button3D"},
        {kControlKind_Radio3D, "Button3D"},
        {kControlKind_DropDownList, "DropDown"},
        {kControlKind_ButtonGrid, ""},
        {kControlKind_HierarchicalList, "List"},
        {kControlKind_DropDownHierarchy, "DropDownHierarchy"},
        {kControlKind_Combo, "Combo"},
        {kControlKind_DropDown, "DropDown"},
        {kControlKind_PictureButton, "PictureButton"},
        {kControlKind_DefaultButton, ""},
        {kControlKind_Splitter, ""},
        {kControlKind_ScrollBar, "ScrollBar"},
        {kControlKind_ListView, "ListView"},
    };
    for (const auto& [number, owner] : stored) {
        SCOPED_TRACE(number);
        const VFormObjectKind* kind = VFormObjectKinds::FindControlKind(uint8_t(number));
        EXPECT_EQ(kind != nullptr ? std::string(kind->fName) : std::string(), owner);
    }
    for (const VFormObjectKind& kind : VFormObjectKinds::All())
        for (uint8_t controlKind : kind.fControlKinds) {
            const auto at = stored.find(controlKind);
            EXPECT_TRUE(at == stored.end() || at->second == kind.fName)
                << kind.fName << " takes the stored control kind " << int(controlKind);
        }
}

// The records of other types than the active object's: list boxes,
// subforms and styled-document areas are their kinds' objects; the shapes,
// texts and pictures no kind claims are passive objects.
TEST(FormObjectKinds, RecordTypesFindTheirKinds)
{
    const std::pair<uint8_t, const char*> cases[] = {
        {kObjType_Listbox, "ListBox"},  {kObjType_Subform, "Subform"}, {kObjType_StyledArea, "Write"},
        {kObjType_Rect, nullptr},       {kObjType_Oval, nullptr},      {kObjType_Text, nullptr},
        {kObjType_Line, nullptr},       {kObjType_Picture, nullptr},   {kObjType_LibraryPicture, nullptr},
        {kObjType_PluginArea, nullptr},
    };
    for (const auto& [type, name] : cases) {
        SCOPED_TRACE(int(type));
        const VFormObjectKind* kind = VFormObjectKinds::FindRecordType(type);
        EXPECT_EQ(kind != nullptr ? std::string(kind->fName) : std::string(), name != nullptr ? name : "");
    }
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
        {kControlKind_ListView,
         [](VFormObject_runtime* o) { return dynamic_cast<VFormObject_listView*>(o) != nullptr; }},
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
