// The wizard's dialogs run with scripted user events over the built-in
// dialog forms: the dialog base (keystrokes skip the cycle, the list
// events of two-list dialogs), the field selection and its groups, the
// list fillers of the subform page, and the form wizard of each sample
// kind rewriting the sample's header page by page before the form is
// built and saved from it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/VDB8ZTableProxy.h"
#include "database/IDBResourceStore.h"
#include "database/V8ZUserLockManager.h"
#include "database/VFormList.h"
#include "platform/core/VJSONImporter.h"
#include "designlists/VTreeMenu.h"
#include "designlists/VDesignLists.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/wizard/ADefaultForms.h"
#include "formeditor/wizard/detail/ADialFieldSelect.h"
#include "formeditor/wizard/detail/ADialFormWizard.h"
#include "formeditor/wizard/detail/AFormSample.h"
#include "formeditor/wizard/detail/AWizardResources.h"
#include "formeditor/wizard/AWizardSupport.h"
#include "forms/runtime/VDial8Z.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "tests/formeditor/wizard/WizardFixture.h"

using namespace ovak;
using namespace wizard_test;

namespace {

VString V(const char* inText) { return VString(inText); }

// A dialog that notes each cycle it gets and what the list events say.
class ProbeDialog : public ADial8Z {
public:
    ProbeDialog() : ADial8Z("FieldSelection", 0) {}
    bool _aCycleHandler(Event8ZRecord* inEvent, const VString& inVariable, int32_t inEventCode, bool inFlag) override
    {
        (void)ADial8Z::_aCycleHandler(inEvent, inVariable, inEventCode, inFlag);
        int32_t position = 0;
        bool fromSecond = false;
        if (xDblListSelection(inEvent, inVariable, inEventCode, V("tFields"), V("tGroups"), position, fromSecond))
            fLists.push_back(inVariable.ToStdString() + " " + std::to_string(position) + (fromSecond ? " second" : ""));
        return true;
    }
    int32_t _aCycle(int32_t, const VString& inVariable, bool inCancelled, bool& ioDone) override
    {
        fCycles.push_back(inVariable.ToStdString() + (ioDone ? " (end)" : "") + (inCancelled ? " (cancel)" : ""));
        return 7;
    }
    std::vector<std::string> fCycles, fLists;
};

// The key-down event of a character.
Event8ZRecord KeyDown(uint8_t inCharacter)
{
    Event8ZRecord event;
    event.what = 3;
    event.message = inCharacter;
    return event;
}

class WizardDialogs : public WizardDatabase {
protected:
    // The names of a tree's top-level items, "[name: children]" for those
    // with children.
    static std::string Items(VTree* inTree)
    {
        std::string out;
        for (size_t i = 0; i < inTree->GetChildCount(); ++i) {
            const VTreeItem* item = inTree->GetChildAt(i);
            if (!out.empty())
                out += ",";
            if (wizard::IsGroupItem(*item)) {
                out += "[" + item->GetText().ToStdString() + ":";
                if (item->GetChildren() != nullptr)
                    out += Items(item->GetChildren());
                out += "]";
            } else {
                out += item->GetText().ToStdString();
            }
        }
        return out;
    }
    static std::string Groups(const AFieldGroupArray& inGroups)
    {
        std::string out;
        for (int32_t g = 0; g < inGroups.GetCount(); ++g) {
            const AFieldGroup* group = inGroups.GetGroup(g);
            out += "{" + group->GetName().ToStdString() + ":";
            for (const auto& [table, field] : group->GetFields())
                out += " " + std::to_string(table) + "/" + std::to_string(field);
            out += "}";
        }
        return out;
    }
    static VTreeItem* Find(VTree* inTree, const char* inText)
    {
        for (int32_t p = 1; p <= wizard::CountItems(inTree); ++p) {
            VTreeItem* item = wizard::ItemAtPosition(inTree, p);
            if (item->GetText().ToStdString() == inText)
                return item;
        }
        return nullptr;
    }
};

}   // namespace

// wCPEqualString compares a name with a length-prefixed one byte for byte.
// The dialog base: a keystroke gives no cycle, a click does; backspace in
// the second list removes (-2, from the second list), a double click on
// the first list adds at the end (-1), a drop with no drag from this
// dialog is refused; the result is the last cycle's, 0 when cancelled,
// headless or when the form cannot be opened.
TEST_F(WizardDialogs, TheDialogBaseRunsCyclesAndReadsListEvents)
{
    struct Equal {
        const char* text;
        const char* pascal;
        bool equal;
    };
    for (const Equal& c : {Equal{"bOK",
                                 "\x03"
                                 "bOK",
                                 true},
                           Equal{"bOK",
                                 "\x04"
                                 "bOKs",
                                 false},
                           Equal{"", "\x00", true}, Equal{"bOK", "\x00", false}, Equal{"", "\x01x", false},
                           Equal{"bok",
                                 "\x03"
                                 "bOK",
                                 false}})
        EXPECT_EQ(wCPEqualString(c.text, reinterpret_cast<const uint8_t*>(c.pascal)), c.equal) << c.text;
    EXPECT_TRUE(wCPEqualString(nullptr, nullptr));

    WizardUser user;
    ProbeDialog dialog;
    ASSERT_TRUE(dialog.aInitModal("FieldSelection"));
    Dial8ZRec* record = dialog.GetRecord();
    Event8ZRecord backspace = KeyDown(0x08), letter = KeyDown('a');
    user.Do([&](V8ZDialog* d) {
        record->fCurrentEvent = &letter;
        (void)d->DoCycle(kDialEvent_BeforeKeystroke, V("tGroups"));
        record->fCurrentEvent = &backspace;
        (void)d->DoCycle(kDialEvent_BeforeKeystroke, V("tGroups"));
        (void)d->DoCycle(kDialEvent_BeforeKeystroke, V("tFields"));   // not the second list
        record->fCurrentEvent = nullptr;
        (void)d->DoCycle(kDialEvent_DoubleClick, V("tFields"));
        (void)d->DoCycle(kDialEvent_DoubleClick, V("tGroups"));
        (void)d->DoCycle(kDialEvent_Drop, V("tGroups"));   // no drag from this dialog
        // Typing in an entry area: its change does not cycle.
        (void)d->DoCycle(kDialEvent_BeforeKeystroke, V("vFileName"));
        d->DoObjectEdited(V("vFileName"));
    });
    user.Do([&](V8ZDialog* d) { d->DoObjectEdited(V("vFileName")); });
    user.Click("bAll");
    user.Click("bOK");
    EXPECT_EQ(dialog.aRun(), 7);
    EXPECT_EQ(dialog.fCycles, (std::vector<std::string>{"vFileName", "bAll", "bOK (end)"}));
    EXPECT_EQ(dialog.fLists, (std::vector<std::string>{"tGroups -2 second", "tFields -1"}));
    EXPECT_TRUE(dialog.GetCycleVariable().IsEmpty());

    // Cancelled (nobody answers), headless, or a form no component holds.
    {
        WizardUser nobody;
        ProbeDialog cancelled;
        ASSERT_TRUE(cancelled.aInitModal("FieldSelection"));
        EXPECT_EQ(cancelled.aRun(), 0);
        EXPECT_EQ(cancelled.fCycles, (std::vector<std::string>{" (end) (cancel)"}));
    }
    {
        WizardUser headless;
        headless.fHeadless = true;
        headless.Click("bOK");
        ProbeDialog shown;
        ASSERT_TRUE(shown.aInitModal("FieldSelection"));
        EXPECT_EQ(shown.aRun(), 0);
        EXPECT_EQ(headless.fPlayed, 0);
    }
    ADial8Z missing("No Such Dialog", 0);
    EXPECT_EQ(missing.GetRecord(), nullptr);
    EXPECT_FALSE(missing.aInitModal("No Such Dialog"));
    EXPECT_EQ(missing.aRun(), 0);
}

// The field selection: fields, then a group, then more fields give three
// groups (unnamed, named, unnamed), a field put into the group joining it;
// "bOne" on a table item copies its fields in order; the delete key
// removes the selected chosen item; without a table the list kind is 3 and
// its menu hidden; a new table empties the chosen fields and the groups.
TEST_F(WizardDialogs, TheFieldSelectionBuildsTheGroups)
{
    VRefPtr<VTree> available(new VTree(), false), chosen(new VTree(), false);
    AFieldGroupArray groups;
    WizardUser user;
    class Selection : public ADialFieldSelect {
    public:
        using ADialFieldSelect::ADialFieldSelect;
        bool aIsFieldGroupAllowed() const override { return true; }
    };
    Selection selection("FieldSelection", Table(kPeople), available.Get(), chosen.Get(), eFieldListKind_OneTable,
                        &groups);
    ASSERT_TRUE(selection.aInitModal("FieldSelection"));
    Dial8ZRec* record = selection.GetRecord();
    ASSERT_GT(available->GetChildCount(), 3u) << "the table's fields fill the first list";
    EXPECT_FALSE(Dial8ZGetEnable(record, V("bOne"))) << "nothing selected yet";
    EXPECT_TRUE(record->GetDialog()->GetVisible(V("tListKind"), true));

    Event8ZRecord del = KeyDown(0x7F);
    bool enabledOnSelection = false;
    user.Do([&](V8ZDialog* d) {
        // The user picks a field of the first list: the list's click.
        wizard::SelectOnly(available.Get(), Find(available.Get(), "ID"));
        d->DoObjectAction(V("tFields"));
    });
    user.Do([&](V8ZDialog* d) {
        enabledOnSelection = d->GetEnabled(V("bOne"), false);
        d->DoObjectAction(V("bOne"));
    });
    user.Click("bOne");   // the next field was selected for it
    user.Click("bNewGroup");
    user.Do([&](V8ZDialog* d) {
        // A field dropped on the group joins it.
        wInsertFieldItemInTree(chosen.Get(), Table(kPeople), Find(available.Get(), "Score"),
                               wizard::CountItems(chosen.Get()), false, &selection);
        wizard::SelectOnly(available.Get(), Find(available.Get(), "Rank"));
        d->DoObjectAction(V("bOne"));
    });
    user.Do([&](V8ZDialog* d) {
        wizard::SelectOnly(available.Get(), Find(available.Get(), "Born"));
        (void)d->DoCycle(kDialEvent_DoubleClick, V("tFields"));
        // The delete key removes the chosen item selected.
        wizard::SelectOnly(chosen.Get(), Find(chosen.Get(), "Born"));
        record->fCurrentEvent = &del;
        (void)d->DoCycle(kDialEvent_BeforeKeystroke, V("tGroups"));
        record->fCurrentEvent = nullptr;
        wizard::SelectOnly(available.Get(), Find(available.Get(), "Start"));
        d->DoObjectAction(V("bOne"));
    });
    user.Click("bOK");
    EXPECT_EQ(selection.aRun(), 1);
    EXPECT_TRUE(enabledOnSelection);
    EXPECT_EQ(Items(chosen.Get()), "ID,Name,[Group:Score],Rank,Start");
    auto field = [&](const char* inName) { return std::to_string(Table(kPeople)->FindFieldNoByName(V(inName))); };
    EXPECT_EQ(Groups(groups), "{: 0/" + field("ID") + " 0/" + field("Name") + "}{Group: 0/" + field("Score") +
                                  "}{: 0/" + field("Rank") + " 0/" + field("Start") + "}");

    // A new table empties the chosen fields and their groups.
    selection._aFileChanged(Table(kCompanies));
    EXPECT_EQ(chosen->GetChildCount(), 0u);
    EXPECT_EQ(groups.GetCount(), 0);
    EXPECT_NE(Find(available.Get(), "Title"), nullptr);

    // Without a table every table is listed with its fields; "bOne" on a
    // table item copies its fields in order.
    VRefPtr<VTree> tables(new VTree(), false), picked(new VTree(), false);
    AFieldGroupArray none;
    WizardUser second;
    ADialFieldSelect all("FieldSelection", nullptr, tables.Get(), picked.Get(), eFieldListKind_OneTable, &none);
    EXPECT_EQ(all.GetListKind(), eFieldListKind_AllTables);
    ASSERT_TRUE(all.aInitModal("FieldSelection"));
    EXPECT_FALSE(all.GetRecord()->GetDialog()->GetVisible(V("tListKind"), true));
    EXPECT_EQ(Dial8ZGetLong(all.GetRecord(), V("tListKind")), 3);
    ASSERT_NE(Find(tables.Get(), "[Companies]"), nullptr) << Items(tables.Get());
    second.Do([&](V8ZDialog* d) {
        wizard::SelectOnly(tables.Get(), Find(tables.Get(), "[Companies]"));
        d->DoObjectAction(V("tFields"));
    });
    second.Click("bOne");
    second.Click("bOK");
    EXPECT_EQ(all.aRun(), 1);
    EXPECT_EQ(Items(picked.Get()), "Code,Title");
    EXPECT_EQ(Groups(none), "{: 2/1 2/2}");
    EXPECT_EQ(wizard::FirstSelected(tables.Get()), nullptr) << "a table item leaves the first list deselected";
}

// The subform page's lists: the forms of a table by type (type 0 forms in
// both), current at the given ID; the samples of a kind by name, user
// samples with negative IDs listed and small positive IDs left out, the
// first listed becoming the default when the default is not there.
TEST_F(WizardDialogs, FormsAndSamplesFillTheirMenus)
{
    ASSERT_TRUE(CheckDefaultForm(Table(kPeople), nullptr, nullptr, nullptr, nullptr));
    VFormList_resource* list = FormList(kPeople);
    ASSERT_EQ(list->GetCount(), 2);
    // One more form for either use.
    rform any{};
    ASSERT_TRUE(list->GetNthLegacyInfo(1, any));
    any.formKind = 0;
    any.formID = 4242;
    VFormList_resource::SetLegacyName(any, V("Either"));
    ASSERT_TRUE(list->AddFormWithLegacyInfo(4242, any, nullptr));

    WizardUser user;
    ProbeDialog dialog;
    Dial8ZRec* record = dialog.GetRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(wFillForms(&dialog, V("vListForm"), Table(kPeople), 2, list->GetDefaultOutputFormID()), 2);
    EXPECT_EQ(Dial8ZGetArrayString(record, V("vListForm"), 1).ToStdString(), "Output");
    EXPECT_EQ(Dial8ZGetArrayString(record, V("vListForm"), 2).ToStdString(), "Either");
    EXPECT_EQ(Dial8ZGetLong(record, V("vListForm")), 1);
    EXPECT_EQ(wFillForms(&dialog, V("vDetailForm"), Table(kPeople), 1, 4242), 2);
    EXPECT_EQ(Dial8ZGetLong(record, V("vDetailForm")), 2);
    EXPECT_EQ(wFillForms(&dialog, V("vDetailForm"), Table(kPeople), 1, 99), 2);
    EXPECT_EQ(Dial8ZGetLong(record, V("vDetailForm")), 1) << "an ID not listed";
    EXPECT_EQ(wFillForms(&dialog, V("vDetailForm"), Table(kHidden), 1, 0), 0);

    // User samples: -9 "Mine", -3 "Alpha", 5 "Small" of kind 2.
    std::vector<uint8_t> entries;
    auto word = [&](int16_t inValue) {
        entries.push_back(uint8_t(inValue & 0xFF));
        entries.push_back(uint8_t((inValue >> 8) & 0xFF));
    };
    std::vector<uint8_t> sample;
    ASSERT_TRUE(wizard::GetBuiltInResource(wizard::SampleResourceType(2), wizard::kSampleListScreen, sample, nullptr));
    word(3);
    for (const auto& [id, name] :
         std::vector<std::pair<int16_t, std::string>>{{-9, "Mine"}, {-3, "Alpha"}, {5, "Small"}}) {
        word(2);
        word(id);
        std::vector<uint8_t> pascal(32, 0);
        pascal[0] = uint8_t(name.size());
        std::copy(name.begin(), name.end(), pascal.begin() + 1);
        entries.insert(entries.end(), pascal.begin(), pascal.end());
        ASSERT_TRUE(wizard::PutDatabaseResource(fDatabase, wizard::SampleResourceType(2), id, sample));
    }
    ASSERT_TRUE(wizard::PutDatabaseResource(fDatabase, wizard::kTypeSampleList, 128, entries));
    struct Case {
        int16_t defaultID;
        int16_t result;
        int32_t current;
    };
    for (const Case& c : {Case{862, 862, 0}, Case{-9, -9, 0}, Case{777, 0, 1}}) {
        SCOPED_TRACE(c.defaultID);
        VWordArray ids;
        const int16_t result = loadSamplesPopup(&dialog, V("tSubFormTemplate"), 2, c.defaultID, ids);
        std::vector<std::string> names;
        for (int32_t i = 1; i <= int32_t(ids.size()); ++i)
            names.push_back(Dial8ZGetArrayString(record, V("tSubFormTemplate"), i).ToStdString());
        ASSERT_EQ(ids.size(), 3u) << "the built-in list sample and two user samples";
        EXPECT_EQ(names[0], "Alpha");
        EXPECT_EQ(names[1], "Mine");
        EXPECT_EQ(ids[0], -3);
        EXPECT_EQ(ids[1], -9);
        EXPECT_EQ(ids[2], wizard::kSampleListScreen);
        const int16_t expected = c.result != 0 ? c.result : ids[0];
        EXPECT_EQ(result, expected);
        const int32_t current = Dial8ZGetLong(record, V("tSubFormTemplate"));
        EXPECT_EQ(ids[size_t(current - 1)], expected);
    }
    VWordArray empty;
    EXPECT_EQ(loadSamplesPopup(&dialog, V("tSubFormTemplate"), 6, 12, empty), 12);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(Dial8ZGetLong(record, V("tSubFormTemplate")), 0);
}

namespace {

// A sample of the kind loaded for a table, with its document and groups,
// and the two field trees of its wizard.
struct WizardRun {
    VIFFLayoutContent document;
    AFieldGroupArray groups;
    VRefPtr<VTree> available{new VTree(), false}, chosen{new VTree(), false};
    std::unique_ptr<AFormSample> sample;
    std::unique_ptr<ADialFormWizard> wizard;

    WizardRun(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int16_t inKind, int16_t inSample,
              const std::vector<uint8_t>* inHeader = nullptr)
    {
        document.SetDatabase(inDatabase);
        document.SetFormTable(inTable->GetTableNumber());
        document.SetDefaultTable(inTable->GetTableNumber());
        if (inHeader != nullptr)
            sample = AFormSample::FromBlock(inKind, *inHeader, true, inTable, &groups, &document, VString());
        else
            sample = AFormSample::aLoadSample(inKind, inSample, inTable, &groups, &document, VString());
        if (sample)
            wizard = sample->_aNewWizard(available.Get(), chosen.Get(), eFieldListKind_OneTable);
    }
    // Goes to the tab at that index (from 0).
    static void Tab(WizardUser& ioUser, ADialFormWizard* inWizard, size_t inIndex)
    {
        ioUser.Do([inWizard, inIndex](V8ZDialog* d) {
            wizard::SelectOnly(inWizard->GetTabs(), inWizard->GetTabs()->GetChildAt(inIndex));
            d->DoObjectAction(VString("fTab"));
        });
    }
};

}   // namespace

// The page screen wizard, page by page: the fields chosen, the options
// (no title, labels above, the size of the second screen), the buttons
// (family 852, only OK, its label cut to 62 characters, bottom left), the
// subform (the related table with its buttons); each change redraws the
// preview, and the validated sample builds and saves that form.
TEST_F(WizardDialogs, ThePageWizardRewritesTheSampleAndItsFormIsSaved)
{
    WizardRun run(fDatabase, Table(kPeople), 1, wizard::kSamplePageScreen);
    ASSERT_TRUE(run.wizard);
    ADialFormWizard* wizard = run.wizard.get();
    ASSERT_NE(dynamic_cast<AWizardPageScreen*>(wizard), nullptr);
    WizardUser user;
    std::vector<int32_t> pages;
    auto notePage = [&](V8ZDialog* d) { pages.push_back(d->GetPage()); };
    const std::string label(70, 'L');
    user.Click("bAll");
    WizardRun::Tab(user, wizard, 1);
    user.Do(notePage);
    user.Edit("bWithTitle", "bWithTitle", 0);
    user.Do([](V8ZDialog* d) {
        d->SetReal(VString("dLabelFront"), 0, false);
        d->SetReal(VString("dNoLabel"), 0, false);
        d->SetReal(VString("dLabelTop"), 1, false);
        d->DoObjectEdited(VString("dLabelTop"));
    });
    user.Edit("bAdjustSize", "bAdjustSize", 1);
    user.Choose("tScreenSize", "tScreenSize", 2);
    WizardRun::Tab(user, wizard, 2);
    user.Do(notePage);
    user.Choose("tButFamilies", "tButFamilies", 1);
    user.Click("bDelBut");
    user.Do([&](V8ZDialog* d) {
        VTree* actions = wizard->GetAvailableButtons();
        for (size_t i = 0; i < actions->GetChildCount(); ++i)
            if (actions->GetChildAt(i)->GetIdentifier() == 2)
                wizard::SelectOnly(actions, actions->GetChildAt(i));
        d->DoObjectAction(VString("tButtons"));
    });
    user.Click("bAddBut");
    user.Do([&](V8ZDialog* d) {
        wizard::SelectOnly(wizard->GetChosenButtons(), wizard->GetChosenButtons()->GetChildAt(0));
        d->DoObjectAction(VString("tSelButtons"));
    });
    user.Do([&](V8ZDialog* d) {
        d->SetString(VString("vButLabel"), VString(label.c_str()), false);
        d->DoObjectEdited(VString("vButLabel"));
    });
    user.Do([](V8ZDialog* d) {
        for (int n = 1; n <= 12; ++n)
            d->SetReal(VString(("mPos" + std::to_string(n)).c_str()), n == 7 ? 1 : 0, false);
        d->DoObjectEdited(VString("mPos7"));
    });
    WizardRun::Tab(user, wizard, 3);
    user.Do(notePage);
    user.Choose("tLinkFile", "tLinkFile", 1);
    user.Click("bOK");

    ASSERT_TRUE(wizard->aInitModal("LayoutWizard"));
    const uint32_t opened = wizard->GetPreviewCount();
    EXPECT_GE(opened, 1u) << "the preview is drawn at opening";
    EXPECT_EQ(run.sample->GetFormName().ToStdString().rfind(" ", 0), std::string::npos);
    EXPECT_FALSE(run.sample->GetFormName().IsEmpty()) << "a default form name";
    EXPECT_EQ(wizard->GetTabs()->GetChildCount(), 4u);
    EXPECT_EQ(wizard->aRun(), 1);
    EXPECT_EQ(pages, (std::vector<int32_t>{3, 4, 5}));

    EXPECT_EQ(run.groups.GetCount(), 1);
    EXPECT_EQ(run.groups.GetGroup(0)->GetCount(), int32_t(run.available->GetChildCount()));
    const uint16_t flags = run.sample->GetFlags();
    EXPECT_EQ(flags & kFG_WithTitle, 0);
    EXPECT_EQ(flags & (kFG_LabelsAbove | kFG_LabelsInFront), kFG_LabelsAbove);
    EXPECT_EQ(flags & kFG_FixedOrMaxWidth, 0) << "adjusted size";
    const std::vector<uint8_t>& header = run.sample->GetHeader();
    int16_t height = 0, width = 0;
    AFGSampleManager::Get()->aGetSizeFromScreenIndex(2, height, width);
    EXPECT_EQ(wizard::Word(header, FGParamHeader::kWidth), width);
    EXPECT_EQ(wizard::Word(header, FGParamHeader::kHeight), height);
    EXPECT_EQ(wizard::Word(header, FGParamHeader::kMenuBar), 0);
    FGButtonsDesc desc;
    ASSERT_TRUE(FGButtonsDesc::Read(header, FGParamHeader::kPageButtons, desc)) << "packed into the header";
    EXPECT_EQ(desc.family, 852);
    EXPECT_EQ(desc.position, 7);
    ASSERT_EQ(desc.buttons.size(), 1u);
    EXPECT_EQ(desc.buttons[0].action, 2);
    EXPECT_TRUE(desc.buttons[0].overridden);
    EXPECT_EQ(desc.buttons[0].caption.ToStdString(), std::string(62, 'L'));
    auto* page = dynamic_cast<AFormSamplePage*>(run.sample.get());
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(wizard->GetSubformCandidates().empty());
    EXPECT_EQ(wizard->GetSubformCandidates()[0], -kCompanies) << "the related table first";
    EXPECT_EQ(page->GetSubformTable(), -kCompanies);
    EXPECT_EQ(page->GetSubformOptions(), 0x08 | 0x02 | 0x01 | 0x10);
    EXPECT_GT(wizard->GetPreviewCount(), opened + 5);
    ASSERT_GT(wizard->GetPreview().size(), 8u);
    EXPECT_EQ(wizard->GetPreview()[1], 'P');
    EXPECT_EQ(FormList(kCompanies)->GetCount(), 2) << "the subform's table got its default forms";

    // The validated sample builds and saves that form.
    run.wizard.reset();
    const int32_t id = run.sample->aBuildForm(0);
    ASSERT_GT(id, 0);
    rform record{};
    ASSERT_TRUE(Record(kPeople, id, record));
    EXPECT_EQ(record.formKind, 1);
    EXPECT_EQ(VFormList_resource::GetLegacyName(record).ToStdString(), run.sample->GetFormName().ToStdString());
    VIFFLayoutContent stored;
    const std::vector<uint8_t> bytes = Resource(wizard::kTypeForm, id);
    ASSERT_EQ(stored.ReadLayout(bytes.data(), bytes.size()), 0);
    bool subform = false, ok = false, cancel = false;
    for (::LayoutObject* o = stored.GetFirstObject(1); o != nullptr; o = o->GetNextObject()) {
        subform = subform || dynamic_cast<SubformObject*>(o) != nullptr;
        ok = ok || o->GetName().EqualToString(VString("bValidate"));
        cancel = cancel || o->GetName().EqualToString(VString("bCancel"));
    }
    EXPECT_TRUE(subform);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(cancel) << "the buttons were replaced by OK alone";
}

// The options of every kind from its page, as a table: what the check
// boxes and radio buttons leave in the header flags. A list never takes
// front labels; unchecking the maximum width resets and disables the
// strict width; the print kinds set their printing items from scratch.
// The page screen's menu bar pop-up offers "no menu bar", a separator and
// the database's menu bars by name; the bar chosen goes into the sample's
// header and checks "bWithMenu", and unchecking it leaves no bar.
TEST_F(WizardDialogs, ThePageScreenOffersTheDatabasesMenuBars)
{
    const int32_t emptyList = 0;
    ASSERT_EQ(
        fDatabase->GetFirstResourceStore()->AddResData(&emptyList, 4, kMenuBarListType, 0, nullptr, nullptr, true), 0);
    {
        VRefPtr<V8ZUserLock> lock = AdoptRef(LoadMenuList(fDatabase, false));
        ASSERT_TRUE(lock);
        VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(fDatabase));
        ASSERT_TRUE(list);
        VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
        for (const auto& [id, name] : {std::pair{4, "Main"}, std::pair{7, "Reports"}}) {
            const VString reference = manager->Command8Z_CreateMenu(VString());
            VRefPtr<VTreeMenu> bar = AdoptRef(manager->GetVTreeMenu(reference));
            ASSERT_TRUE(bar);
            VJSONValue definition;
            const std::string text = "{\"id\":" + std::to_string(id) + ",\"name\":\"" + name + "\",\"items\":[]}";
            ASSERT_EQ(VJSONImporter::ParseString(VString(text.c_str()), definition), VE_OK);
            bar->LoadFromJSON(definition, true);
            bar->SetName(VString(name));
            list->AddMenuBarResource(reference, id);
        }
    }
    WizardRun run(fDatabase, Table(kPeople), 1, wizard::kSamplePageScreen);
    ASSERT_TRUE(run.wizard);
    auto* wizard = dynamic_cast<AWizardPageScreen*>(run.wizard.get());
    ASSERT_NE(wizard, nullptr);
    WizardUser user;
    std::vector<VString> offered;
    WizardRun::Tab(user, wizard, 1);
    user.Do([&](V8ZDialog* d) { (void)d->GetTextArray(VString("vMenuPopup"), offered); });
    user.Choose("vMenuPopup", "vMenuPopup", 4);
    user.Do([&](V8ZDialog* d) {
        double checked = 0;
        EXPECT_TRUE(d->GetReal(VString("bWithMenu"), checked));
        EXPECT_EQ(checked, 1);
    });
    user.Click("bOK");
    ASSERT_TRUE(wizard->aInitModal("LayoutWizard"));
    EXPECT_EQ(wizard->aRun(), 1);
    ASSERT_EQ(offered.size(), 4u);
    EXPECT_EQ(offered[2].ToStdString(), "Main");
    EXPECT_EQ(offered[3].ToStdString(), "Reports");
    EXPECT_EQ(wizard->GetMenuBars(), (std::vector<int32_t>{4, 7}));
    EXPECT_EQ(wizard::Word(run.sample->GetHeader(), FGParamHeader::kMenuBar), 7);
}

TEST_F(WizardDialogs, EachKindsOptionsGiveTheHeaderFlags)
{
    struct Case {
        const char* name;
        int16_t kind, sample;
        size_t optionsTab;
        std::vector<std::pair<const char*, int>> set;   // object (a ".page" suffix names the variable's page)
        uint16_t mask, expected;
        uint16_t preset = 0;   // flags the sample has before the dialog
    };
    const Case cases[] = {
        {"page screen",
         1,
         wizard::kSamplePageScreen,
         1,
         {{"bUseMultiPa", 1},
          {"b1FieldPerL", 1},
          {"bWithRecNum", 1},
          {"dNoLabel", 1},
          {"dLabelFront", 0},
          {"dLabelTop", 0},
          {"bAdjustSize", 0}},
         0xF270,
         0x2000 | 0x1000 | 0x0200 | 0x0010 | 0x0040},
        {"list screen front labels",
         2,
         wizard::kSampleListScreen,
         1,
         {{"dLabelFront", 1}, {"dLabelTop.6", 1}, {"bMaxWidth.6", 1}, {"bStrictWidth.6", 1}},
         0xC0C0,
         0x4000 | 0x0040 | 0x0080,
         0x8000},
        {"list screen no maximum",
         2,
         wizard::kSampleListScreen,
         1,
         {{"dLabelTop.6", 0}, {"bStrictWidth.6", 1}, {"bMaxWidth.6", 0}},
         0xC0C0,
         0},
        {"page print",
         3,
         wizard::kSamplePagePrint,
         1,
         {{"bWithRecNum.8", 0},
          {"bWithTitle.8", 1},
          {"bUseDynaNames.8", 0},
          {"bWithPageNo.8", 1},
          {"bWithDate.8", 1},
          {"bWithTime.8", 0},
          {"b1FieldPerL.8", 1},
          {"bAdjustSize.8", 1}},
         0x3C26 | 0x0010 | 0x0040 | 0x0800,
         0x1000 | 0x0400 | 0x0004 | 0x0010},
        {"list print",
         4,
         wizard::kSampleListPrint,
         1,
         {{"bWithTitle.9", 0},
          {"bUseDynaNames.9", 1},
          {"bWithDate.9", 0},
          {"bWithTime.9", 1},
          {"bWithPageNo.9", 1},
          {"bAdjustSize.9", 0}},
         0x3C26 | 0x0080,
         0x0020 | 0x0002 | 0x0400 | 0x0080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WizardRun run(fDatabase, Table(kPeople), c.kind, c.sample);
        ASSERT_TRUE(run.wizard);
        ADialFormWizard* wizard = run.wizard.get();
        run.sample->SetFlags(run.sample->GetFlags() | c.preset);
        WizardUser user;
        WizardRun::Tab(user, wizard, c.optionsTab);
        for (const auto& [object, value] : c.set) {
            const std::string name(object);
            const std::string variable = name.substr(0, name.find('.'));
            user.Edit(object, variable.c_str(), value);
        }
        bool strictEnabled = true, pageNoShown = true;
        user.Do([&](V8ZDialog* d) {
            strictEnabled = d->GetEnabled(VString("bStrictWidth.6"), false);
            pageNoShown = d->GetVisible(VString("bWithPageNo.8"), false);
            d->DoObjectAction(VString("bOK"));
        });
        ASSERT_TRUE(wizard->aInitModal("LayoutWizard"));
        EXPECT_EQ(wizard->aRun(), 1);
        EXPECT_EQ(run.sample->GetFlags() & c.mask, c.expected);
        if (c.kind == 2 && std::string(c.name).find("no maximum") != std::string::npos) {
            EXPECT_FALSE(strictEnabled);
            EXPECT_EQ(Dial8ZGetLong(wizard->GetRecord(), VString("bStrictWidth")), 0);
        }
        if (c.kind == 3)
            EXPECT_FALSE(pageNoShown) << "no page number item on a page print form";
    }
}

// With decoration style 2 the bars in the middle (positions 4 to 6 and 10
// to 12) cannot be chosen; the tabs of the list kinds have no subform tab,
// and the page screen's subform tab is there only with candidates.
TEST_F(WizardDialogs, ButtonPositionsAndTabsFollowTheSample)
{
    std::vector<uint8_t> header;
    ASSERT_TRUE(wizard::GetBuiltInResource(wizard::SampleResourceType(1), wizard::kSamplePageScreen, header, nullptr));
    ASSERT_TRUE(wizard::SetWord(header, FGParamHeader::kDecorator, 2));
    WizardRun run(fDatabase, Table(kPeople), 1, wizard::kSamplePageScreen, &header);
    ASSERT_TRUE(run.wizard);
    WizardUser user;
    std::vector<std::string> states;
    user.Do([&](V8ZDialog* d) {
        for (int n = 1; n <= 12; ++n) {
            const std::string name = "mPos" + std::to_string(n);
            states.push_back(std::to_string(d->GetEnabled(VString(name.c_str()), true)) +
                             std::to_string(d->GetVisible(VString(("rPos" + std::to_string(n)).c_str()), true)));
        }
        d->DoObjectAction(VString("bCancel"));
    });
    ASSERT_TRUE(run.wizard->aInitModal("LayoutWizard"));
    EXPECT_EQ(run.wizard->aRun(), 0) << "cancelled";
    EXPECT_EQ(states,
              (std::vector<std::string>{"11", "11", "11", "00", "00", "00", "11", "11", "11", "00", "00", "00"}));

    struct Tabs {
        int16_t kind, sample;
        std::vector<int32_t> pages;
    };
    for (const Tabs& t : {Tabs{2, wizard::kSampleListScreen, {1, 6, 7}}, Tabs{4, wizard::kSampleListPrint, {1, 9}},
                          Tabs{3, wizard::kSamplePagePrint, {1, 8, 11}}}) {
        SCOPED_TRACE(t.kind);
        WizardRun other(fDatabase, Table(kPeople), t.kind, t.sample);
        ASSERT_TRUE(other.wizard);
        WizardUser nobody;
        ASSERT_TRUE(other.wizard->aInitModal("LayoutWizard"));
        std::vector<int32_t> pages;
        for (size_t i = 0; i < other.wizard->GetTabs()->GetChildCount(); ++i)
            pages.push_back(other.wizard->GetTabs()->GetChildAt(i)->GetIdentifier());
        EXPECT_EQ(pages, t.pages);
        EXPECT_EQ(other.wizard->aRun(), 0);
    }
}

// The buttons page walks the family's actions: "bNextBut" and
// "bPreviousBut" move the shown action (the previous button only enabled
// above action 1), each shown with its name and a picture of its button;
// another family shows its own button for the action.
TEST_F(WizardDialogs, TheButtonsPageShowsEachActionOfTheFamily)
{
    WizardRun run(fDatabase, Table(kPeople), 1, wizard::kSamplePageScreen);
    ASSERT_TRUE(run.wizard);
    ADialFormWizard* wizard = run.wizard.get();
    WizardUser user;
    std::vector<std::string> seen;
    std::vector<std::vector<uint8_t>> pictures;
    auto note = [&](V8ZDialog* d) {
        VString name;
        (void)d->GetString(VString("vActionName"), name);
        seen.push_back(std::to_string(wizard->GetShownAction()) + " " + name.ToStdString() + " " +
                       (d->GetEnabled(VString("bPreviousBut"), false) ? "back" : "-"));
        pictures.push_back(wizard->GetButtonPreview());
    };
    WizardRun::Tab(user, wizard, 2);
    user.Do(note);
    user.Click("bNextBut");
    user.Do(note);
    user.Click("bNextBut");
    user.Do(note);
    user.Click("bPreviousBut");
    user.Do(note);
    user.Choose("tButFamilies", "tButFamilies", 3);   // the picture family
    user.Do(note);
    user.Click("bCancel");
    ASSERT_TRUE(wizard->aInitModal("LayoutWizard"));
    EXPECT_EQ(wizard->aRun(), 0);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"1 Cancel -", "2 OK back", "3 Next Record back", "2 OK back", "2 OK back"}));
    ASSERT_EQ(pictures.size(), 5u);
    for (const std::vector<uint8_t>& png : pictures) {
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ(png[1], 'P');
    }
    EXPECT_NE(pictures[0], pictures[1]) << "each action its own button";
    EXPECT_NE(pictures[3], pictures[4]) << "each family its own look";
}
