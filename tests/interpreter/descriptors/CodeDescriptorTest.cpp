// Code descriptors over a real engine base with two tables: labels and
// editor titles, validation, matching and equality, and the JSON and stream
// forms of every kind (both byte orders, truncated and hostile bytes).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "database/dbdefinition.h"
#include "database/VFormList.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "methods/VFileMethodRepository.h"
#include "values/context/VMethodInfo.h"
#include "project/VMethodPath.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8Z.h"

namespace ovak {
namespace {

// Minimal method info that TestDatabase hands out. It holds a name and answers true to the
// visibility and action questions whatever the argument, so neither answer can make one test
// method behave differently from another.
class TestMethodInfo : public VMethodInfo {
public:
    explicit TestMethodInfo(const VString& inName) : fName(inName) {}
    void GetName(VString& outName) const override { outName = fName; }
    bool IsVisible(bool) const override { return true; }
    bool Is8ZActionAllowed() const override { return true; }

private:
    VString fName;
};

// Form list backed by a map from form ID to name. The database keeps one for its project forms,
// and _CreateTableFormList builds one per call for a table; lookups work in both directions.
class TestFormList : public VFormList {
public:
    std::map<int32_t, std::string> fForms;
    int32_t GetFormIDFromName(const VString& inName) const override
    {
        // The map is walked in ascending ID order, so two forms of the same name would give the
        // lower ID. 0 is the answer for "not found", so a test must not store a form under ID 0.
        for (auto& [id, name] : fForms)
            if (VString(name.c_str()) == inName)
                return id;
        return 0;
    }
    bool GetFormNameFromID(int32_t inID, VString& outName) const override
    {
        auto it = fForms.find(inID);
        // A miss also empties outName, so the caller does not keep the text of an earlier lookup.
        outName = it != fForms.end() ? VString(it->second.c_str()) : VString();
        return it != fForms.end();
    }
};

// Texts that tell which string was asked: "<list>#<index>|" and "<key>".
class TestLocalization : public V8ZLocalizationManager {
public:
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        // List 36, index 5 gives "36#5|". The closing bar shows where the localized part ends, so
        // an expected title such as "36#5|DoIt" reveals both the string asked for and the name
        // appended to it.
        outText = VString((std::to_string(inList) + "#" + std::to_string(inIndex) + "|").c_str());
        return true;
    }
    bool LocalizeStringWithKey(const VString& inKey, VString& outText) const override
    {
        // The key itself is the text, which is why the expected label of an on-startup method is
        // "DatabaseMethodName_OnStartup" and not a readable title.
        outText = inKey;
        return true;
    }
};

// Project methods 10 "Compiler_Vars" and 11 "DoIt"; database methods get
// ID 100 + kind, triggers 1000 + table number; the project forms are 5
// "Home"; every table has a form "Input" (ID 20 + table number).
class TestDatabase : public V8ZDatabase_engine {
public:
    // Host and component are both built here, so both know project form 5. Their methods start out
    // the same too, until the fixture replaces the component's map.
    TestDatabase(CDB8ZBase* inBase, const char* inID) : V8ZDatabase_engine(inBase, true), fID(inID)
    {
        fProjectForms.fForms[5] = "Home";
    }
    void GetID(VString& outID) const override { outID = VString(fID.c_str()); }
    void GetName(VString& outName, bool) const override { outName = VString(("Name of " + fID).c_str()); }
    VMethodInfo* RetainMethodInfo(int32_t inID) const override
    {
        // A known ID gives a new info object on every call, so two calls never return the same
        // pointer. An unknown ID such as 99 gives null.
        auto it = fMethods.find(inID);
        return it != fMethods.end() ? new TestMethodInfo(VString(it->second.c_str())) : nullptr;
    }
    int32_t GetMethodIDFromName(const VString& inName) const override
    {
        for (auto& [id, name] : fMethods)
            if (VString(name.c_str()) == inName)
                return id;
        return 0;
    }
    // The kind is not checked: 14 gives 114, but 0 and 19 also get IDs, 100 and 119. A test that
    // expects a refusal for those kinds therefore cannot owe it to a missing method ID.
    int32_t GetDatabaseMethodID(short inKind) const override { return 100 + inKind; }
    int32_t GetTriggerMethodID(VDB8ZTableProxy* inTable) const override
    {
        // Table 2 gives 1002. A null table gives 0, the same value GetMethodIDFromName uses for
        // "no such method".
        return inTable != nullptr ? 1000 + inTable->GetTableNo() : 0;
    }
    // The interface wants a non-const pointer from a const method, hence the cast. The list is a
    // member, so the pointer is good for as long as the database lives.
    VFormList* GetProjectFormList() const override { return const_cast<TestFormList*>(&fProjectForms); }
    bool IsObjectEditable(uint32_t inKind, int32_t inID, int32_t, VSecurityToken*) const override
    {
        // The shifts spell the four-character code 'CC8Z' without a multi-character literal, whose
        // value is left to the compiler. Of the test methods only ID 11 is editable, so ID 10
        // exercises the refusal.
        return inKind == ((uint32_t('C') << 24) | (uint32_t('C') << 16) | (uint32_t('8') << 8) | uint32_t('Z')) && inID == 11;
    }
    V8ZLocalizationManager* GetLocalizationManager() const override { return &fLocalization; }
    void GetComponents(std::vector<V8ZDatabase*>& outComponents) const override { outComponents = fComponents; }

    // The ID tells the databases apart: GetID returns it as is, and GetName builds the label
    // suffix from it, "Name of COMP" for the component.
    std::string fID;
    std::map<int32_t, std::string> fMethods{{10, "Compiler_Vars"}, {11, "DoIt"}};
    TestFormList fProjectForms;
    // Mutable because the const getter above has to return a non-const pointer to it.
    mutable TestLocalization fLocalization;
    std::vector<V8ZDatabase*> fComponents;

protected:
    // Table 1 gets form 21 and table 2 gets form 22, both named "Input". The shared name is
    // useful: a comparison that looked at the form name alone would confuse the two tables.
    VFormList* _CreateTableFormList(VDB8ZTableProxy* inProxy) override
    {
        auto* list = new TestFormList;
        list->fForms[20 + inProxy->GetTableNo()] = "Input";
        return list;
    }
};

// Sets the name and type of a field and leaves the rest of the definition at its defaults.
DB8ZFieldDef Def(const char* inName, int16_t inType)
{
    DB8ZFieldDef d;
    d.fName = VString(inName);
    d.fType = inType;
    return d;
}

std::string Str(const VString& s) { return s.ToStdString(); }

// Fixture that opens a base in a temporary folder and puts two databases on it, a host and one
// component. The tests count on its fixed numbers: table 1 is Clients, table 2 is Invoices, and
// method 7 exists in the component alone.
class CodeDescTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer. The
        // string holds the real folder name afterwards and is then copied to fDir.
        std::string pattern = (std::filesystem::temp_directory_path() / "codedescXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
        VError err = VE_OK;
        fBase = VRefPtr<CDB8ZBase>(
            CDB8ZManager::Get()->CreateBase(VString((fDir + "/s.8zb").c_str()), nullptr, err), false);
        ASSERT_TRUE(fBase) << err;
        // The creation order decides the table numbers. Swapping the names would break the handles
        // fetched below as well as the literal IDs in the tests, such as form 21 and trigger 1002.
        for (const char* name : {"Clients", "Invoices"}) {
            VRefPtr<CDB8ZTable> t(fBase->CreateTable(VString(name), {Def("Name", DB8Z_String)}, err), false);
            ASSERT_TRUE(t) << err;
        }
        fHost = VRefPtr<TestDatabase>(new TestDatabase(fBase.Get(), "HOST"), false);
        // The table handles are set up for the host, before GetCritHandle is called on it. The
        // component gets no such call, so descriptors built on the component in these tests pass a
        // null table.
        ASSERT_TRUE(fHost->_Init_CritHandles());
        fComponent = VRefPtr<TestDatabase>(new TestDatabase(fBase.Get(), "COMP"), false);
        // This replaces both default methods, so "CompMethod" resolves in the component and not in
        // the host, while ID 11 is known to the host and not to the component.
        fComponent->fMethods = {{7, "CompMethod"}};
        // The list holds a plain pointer; it is fComponent that keeps the component alive during
        // the test.
        fHost->fComponents.push_back(fComponent.Get());
        // ReadAll has no database to pass on, so the stream tests rely on this registration to get
        // back from stored data to the host and its component.
        db_SetHostDatabase(fHost.Get());
        fClients = fHost->GetCritHandle(1);
        fInvoices = fHost->GetCritHandle(2);
        ASSERT_NE(fClients, nullptr);
        ASSERT_NE(fInvoices, nullptr);
    }

    // Takes things down in the reverse order of their dependence: the host is unregistered before
    // it is released, both databases go before the base they were built on is closed, and the
    // folder is deleted last.
    void TearDown() override
    {
        db_SetHostDatabase(nullptr);
        fComponent = nullptr;
        fHost = nullptr;
        // Google Test runs TearDown even when an ASSERT stopped SetUp, so the base may never have
        // been created.
        if (fBase)
            fBase->Close();
        fBase = nullptr;
        // Several tests provoke errors on purpose; clearing the context keeps them from showing up
        // in the next test.
        VErrorContext::Current().Clear();
        std::error_code ec;
        // The overload with an error code does not throw, so a file that cannot be deleted does
        // not turn into a test failure.
        std::filesystem::remove_all(fDir, ec);
    }

    // One descriptor of every persistent kind, in the host database.
    std::vector<VRefPtr<VCodeDescriptor>> AllKinds()
    {
        // The order matters: the JSON test picks descriptors by index and the path test pairs them
        // with an array of expected paths. Add a new kind at the end and extend both tables.
        std::vector<VRefPtr<VCodeDescriptor>> all;
        all.emplace_back(new VProjectMethodDesc(fHost.Get(), VString("DoIt"), 11), false);
        all.emplace_back(new VFormMethodDesc(fHost.Get(), fInvoices, 0, 22, VString("Input")), false);
        all.emplace_back(new VFormMethodDesc(fHost.Get(), nullptr, 0, 5, VString("Home")), false);
        all.emplace_back(new VFormObjectMethodDesc(fHost.Get(), fClients, 21, 0, VString("Input"),
                                                   VString("bOK"), VString("vOK")),
                         false);
        // Kind 3 gets method ID 103 from TestDatabase and has the path name "onExit".
        all.emplace_back(new VDatabaseMethodDesc(fHost.Get(), 3), false);
        // A trigger descriptor is given just the table; its database and method ID are found
        // through the proxy.
        all.emplace_back(new VTriggerMethodDesc(fInvoices), false);
        return all;
    }

    std::string Label(VCodeDescriptor* inDesc, bool inDecorated)
    {
        VString text;
        inDesc->GetLabelString(text, inDecorated);
        return Str(text);
    }
    std::string Title(VCodeDescriptor* inDesc)
    {
        VString text;
        inDesc->GetEditorWindowTitle(text);
        return Str(text);
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<TestDatabase> fHost;
    VRefPtr<TestDatabase> fComponent;
    VDB8ZTableProxy* fClients = nullptr;
    VDB8ZTableProxy* fInvoices = nullptr;
};

TEST_F(CodeDescTest, ConstructionFillsIDsFromTheDatabase)
{
    VDatabaseMethodDesc dbMethod(fHost.Get(), 14);
    EXPECT_EQ(dbMethod.GetKind(), eCodeType_DatabaseMethod);
    EXPECT_EQ(dbMethod.GetMethodID(), 114);
    VTriggerMethodDesc trigger(fInvoices);
    EXPECT_EQ(trigger.GetDatabase(), fHost.Get());
    EXPECT_EQ(trigger.GetMethodID(), 1002);
    EXPECT_EQ(trigger.GetAssociatedTable(), fInvoices);

    // The valid kinds have gaps. 4 and 6 lie between them and must give null just like 0 and -1,
    // so a plain range check in the factory would not pass.
    for (int16_t kind : {1, 2, 3, 5, 7}) {
        VRefPtr<VCodeDescriptor> d(NewCodeDesc(kind), false);
        ASSERT_TRUE(d) << kind;
        EXPECT_EQ(d->GetKind(), kind);
    }
    for (int16_t kind : {0, 4, 6, 8, 9, 10, -1})
        EXPECT_EQ(NewCodeDesc(kind), nullptr) << kind;
}

TEST_F(CodeDescTest, LabelsIconsAndTitlesPerKind)
{
    VProjectMethodDesc project(fHost.Get(), 11);   // name found from the ID
    VFormMethodDesc form(fHost.Get(), fClients, 0, 21, VString("Input"));
    VFormObjectMethodDesc object(fHost.Get(), fClients, 21, 0, VString("Input"), VString("bOK"), VString("vOK"));
    VDatabaseMethodDesc dbMethod(fHost.Get(), 1);
    VTriggerMethodDesc trigger(fClients);
    VTagParserDesc tags(fHost.Get(), 0);

    struct Row {
        VCodeDescriptor* desc;
        int32_t icon;
        std::string label;
        std::string title;
    };
    // The prefixes show which localized string is used. The trigger's label takes list 852, index
    // 52, and its title list 36, index 2, while forms and database methods have no prefix in the
    // title. The tags parser's code has a label but an empty title.
    const Row rows[] = {
        {&project, 871, "DoIt", "36#5|DoIt"},
        {&form, 870, "Input", "Clients.Input"},
        {&object, 869, "Input.bOK", "36#9|Input.bOK"},
        {&dbMethod, 871, "DatabaseMethodName_OnStartup", "DatabaseMethodName_OnStartup"},
        {&trigger, 871, "852#52|Clients", "36#2|Clients"},
        {&tags, 693, "852#50|", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(r.desc->aGetIconID(), r.icon);
        EXPECT_EQ(Label(r.desc, false), r.label);
        EXPECT_EQ(Label(r.desc, true), r.label);   // host database: no suffix
        EXPECT_EQ(Title(r.desc), r.title);
    }
    VString variable;
    // The same descriptor gives "Input.bOK" through its object name and "Input.vOK" through its
    // variable name.
    object.GetLabelStringUsingVariableName(variable);
    EXPECT_EQ(Str(variable), "Input.vOK");

    // The database method names by kind; other kinds leave the text as is.
    VString name("unchanged");
    // 18 is tested as the last kind with a name and 19 as the first one past it.
    VDatabaseMethodDesc::GetDatabaseMethodName(18, name);
    EXPECT_EQ(Str(name), "DatabaseMethodName_OnMobileAppAction");
    // The call above overwrote the text, so it is set again; otherwise the next check could not
    // tell whether kind 19 had written anything. No reset is needed before kind 0, since the text
    // was just found unchanged.
    name = VString("unchanged");
    VDatabaseMethodDesc::GetDatabaseMethodName(19, name);
    EXPECT_EQ(Str(name), "unchanged");
    VDatabaseMethodDesc::GetDatabaseMethodName(0, name);
    EXPECT_EQ(Str(name), "unchanged");
}

TEST_F(CodeDescTest, ComponentFormObjectLabelCarriesTheComponentName)
{
    // The null table makes this an object of a project form. The label shows the component name
    // when decoration is asked for, whereas the window title carries it without being asked.
    VFormObjectMethodDesc inComponent(fComponent.Get(), nullptr, 5, 0, VString("Home"), VString("bOK"), VString());
    EXPECT_EQ(Label(&inComponent, true), "Home.bOK (Name of COMP)");
    EXPECT_EQ(Label(&inComponent, false), "Home.bOK");
    EXPECT_EQ(Title(&inComponent), "36#9|Home.bOK (Name of COMP)");
}

TEST_F(CodeDescTest, ProjectMethodFlagsAndRights)
{
    // Built from the ID alone, so its name has to come from the database before it can be
    // recognized as a compiler method.
    VProjectMethodDesc compiler(fHost.Get(), 10);
    VProjectMethodDesc plain(fHost.Get(), VString("DoIt"), 11);
    VProjectMethodDesc unknown(fHost.Get(), 99);
    VProjectMethodDesc orphan(nullptr, VString("DoIt"), 11);
    EXPECT_TRUE(compiler.IsCompilerMethod());
    EXPECT_FALSE(plain.IsCompilerMethod());
    EXPECT_TRUE(plain.IsEditionAllowed());
    EXPECT_FALSE(compiler.IsEditionAllowed());
    EXPECT_FALSE(orphan.IsEditionAllowed());   // no database, no rights
    EXPECT_FALSE(orphan.Validate());
    // No method has ID 99, so no name can be found, and the label and title below stay empty.
    EXPECT_FALSE(unknown.Validate());
    EXPECT_EQ(Label(&unknown, false), "");
    EXPECT_EQ(Title(&unknown), "");            // not valid

    // ID 11 is the one that IsObjectEditable accepts, so the refusal below comes from the kind of
    // descriptor and not from the ID.
    VTagParserDesc tags(fHost.Get(), 11);
    EXPECT_FALSE(tags.IsEditionAllowed());
    EXPECT_FALSE(tags.SupportsPersistency());
    EXPECT_TRUE(plain.SupportsPersistency());

    VFormMethodDesc form(fHost.Get(), fClients, 0, 21, VString("Input"));
    EXPECT_TRUE(form.BelongsToForm(21));
    EXPECT_FALSE(form.BelongsToForm(22));
    // Form ID 0 is the tricky value: a descriptor without a form must answer no, even if an unset
    // form ID would compare equal to 0.
    EXPECT_FALSE(plain.BelongsToForm(0));
    EXPECT_EQ(plain.GetAssociatedTable(), nullptr);
}

TEST_F(CodeDescTest, MatchingAndEquality)
{
    VFormMethodDesc clientsInput(fHost.Get(), fClients, 0, 21, VString("Input"));
    VFormMethodDesc invoicesInput(fHost.Get(), fInvoices, 0, 22, VString("Input"));
    VFormMethodDesc clientsInput2(fHost.Get(), fClients, 0, 21, VString("Input"));
    EXPECT_FALSE(clientsInput.DoMatch(&invoicesInput));   // same name, other table
    EXPECT_TRUE(clientsInput.DoMatch(&clientsInput2));

    // The first two differ in the object name and must not match. The first and third differ in
    // the variable name alone, which does not count.
    VFormObjectMethodDesc a(fHost.Get(), fClients, 21, 0, VString("Input"), VString("bOK"), VString());
    VFormObjectMethodDesc b(fHost.Get(), fClients, 21, 0, VString("Input"), VString("bCancel"), VString());
    VFormObjectMethodDesc c(fHost.Get(), fClients, 21, 0, VString("Input"), VString("bOK"), VString("x"));
    EXPECT_FALSE(a.DoMatch(&b));
    EXPECT_TRUE(a.DoMatch(&c));

    // This one starts without a name and the next one with it; they must still match and be equal,
    // whichever way they were built.
    VProjectMethodDesc byID(fHost.Get(), 11);
    VProjectMethodDesc byName(fHost.Get(), VString("DoIt"), 11);
    VProjectMethodDesc other(fHost.Get(), VString("Compiler_Vars"), 10);
    VProjectMethodDesc missing(fHost.Get(), 99);
    EXPECT_TRUE(byID.DoMatch(&byName));
    EXPECT_FALSE(byID.DoMatch(&other));
    EXPECT_FALSE(missing.DoMatch(&missing));   // does not validate

    // The first two are the same kind in different databases. DoMatch accepts them, but IsEqual
    // further down refuses them, although TestDatabase gives both the method ID 101.
    VDatabaseMethodDesc onStartup(fHost.Get(), 1), onStartup2(fComponent.Get(), 1), onExit(fHost.Get(), 3);
    EXPECT_TRUE(onStartup.DoMatch(&onStartup2));
    EXPECT_FALSE(onStartup.DoMatch(&onExit));

    VTriggerMethodDesc t1(fClients), t2(fClients), t3(fInvoices);
    EXPECT_TRUE(t1.DoMatch(&t2));
    EXPECT_FALSE(t1.DoMatch(&t3));

    VTagParserDesc tags(fHost.Get(), 1);
    // Like the project method that does not validate, the tags parser's code does not even match
    // itself, so DoMatch cannot be used as an identity test.
    EXPECT_FALSE(tags.DoMatch(&tags));

    EXPECT_TRUE(byID.IsEqual(&byName));
    EXPECT_FALSE(byID.IsEqual(&other));
    VProjectMethodDesc inComponent(fComponent.Get(), VString("DoIt"), 11);
    EXPECT_FALSE(byName.IsEqual(&inComponent));   // other database
    EXPECT_FALSE(onStartup.IsEqual(&onStartup2));
}

// The JSON keys of each kind, then the descriptor made back from them.
TEST_F(CodeDescTest, JSONRoundTripOfEveryKind)
{
    // The index refers to the order of AllKinds, and the keys are listed in the order in which
    // they must be written.
    struct Row {
        size_t index;
        std::vector<std::string> keys;
    };
    // There is no "database" key in these rows because the descriptors belong to the host; the
    // next test covers the component, where the key is written.
    const Row rows[] = {
        {0, {"type", "methodName"}},
        {1, {"type", "table", "formName"}},
        {2, {"type", "formName"}},   // a project form has no table
        {3, {"type", "table", "formName", "objectName"}},
        {4, {"type", "databaseMethod"}},
        {5, {"type", "table"}},
    };
    auto all = AllKinds();
    for (const Row& r : rows) {
        VCodeDescriptor* desc = all[r.index].Get();
        SCOPED_TRACE(Label(desc, false));
        VJSONValue json;
        ASSERT_TRUE(desc->SaveToJSON(json));
        VJSONObject* object = json.GetObject();
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(size_t(object->GetCount()), r.keys.size());
        for (size_t i = 0; i < r.keys.size(); ++i)
            EXPECT_EQ(Str(*object->GetNthName(VIndex(i))), r.keys[i]);

        VRefPtr<VCodeDescriptor> back(VCodeDescriptor::CreateFromJSON(fHost.Get(), json), false);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetKind(), desc->GetKind());
        EXPECT_EQ(back->GetDatabase(), fHost.Get());
        EXPECT_EQ(back->GetAssociatedTable(), desc->GetAssociatedTable());
        EXPECT_EQ(Label(back.Get(), true), Label(desc, true));
        EXPECT_TRUE(back->DoMatch(desc));
        // The two form kinds were built with method ID 0, so comparing method IDs would prove
        // little. Their JSON holds the form name and not the form ID, so BelongsToForm checks that
        // the name led back to the right ID, 22 for "Input" of Invoices.
        if (desc->GetKind() != eCodeType_FormMethod && desc->GetKind() != eCodeType_FormObjectMethod) {
            EXPECT_EQ(back->GetMethodID(), desc->GetMethodID());
        } else {
            // The cast also covers form object descriptors, which derive from VFormMethodDesc. A
            // new form kind outside that hierarchy would give a null pointer here.
            EXPECT_TRUE(back->BelongsToForm(dynamic_cast<VFormMethodDesc*>(desc)->GetFormID()));
        }
    }
}

TEST_F(CodeDescTest, JSONDatabaseKeyAndRefusals)
{
    VProjectMethodDesc inComponent(fComponent.Get(), VString("CompMethod"), 7);
    VJSONValue json;
    ASSERT_TRUE(inComponent.SaveToJSON(json));
    VString id;
    ASSERT_TRUE(json.GetObject()->GetPropertyAsString(VString("database"), id));
    EXPECT_EQ(Str(id), "COMP");
    // The "database" key wins over the database given.
    VRefPtr<VCodeDescriptor> back(VCodeDescriptor::CreateFromJSON(fHost.Get(), json), false);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetDatabase(), fComponent.Get());
    // The host has no "CompMethod", so ID 7 shows that the name was looked up in the component.
    EXPECT_EQ(back->GetMethodID(), 7);

    // An unknown database, "type" 9, a missing or textual "type", no object,
    // no database: no descriptor.
    auto make = [](const char* inType, const char* inDatabase) {
        VRefPtr<VJSONObject> o(new VJSONObject, false);
        if (inType != nullptr) {
            // A leading 's' asks for a text value, so "s1" stays text while "9" becomes the number
            // 9. EXPECT is used since the ASSERT macros do not compile in a function that returns
            // a value.
            EXPECT_TRUE(o->SetProperty(VString("type"), inType[0] == 's' ? VJSONValue(VString(inType))
                                                                           : VJSONValue(double(std::atoi(inType)))));
        }
        if (inDatabase != nullptr) {
            EXPECT_TRUE(o->SetProperty(VString("database"), VJSONValue(VString(inDatabase))));
        }
        return VJSONValue(o.Get());
    };
    EXPECT_EQ(VCodeDescriptor::CreateFromJSON(fHost.Get(), make("1", "NOWHERE")), nullptr);
    EXPECT_EQ(VCodeDescriptor::CreateFromJSON(fHost.Get(), make("9", nullptr)), nullptr);
    // 4 is a gap between two valid kinds, so it must be refused like 9.
    EXPECT_EQ(VCodeDescriptor::CreateFromJSON(fHost.Get(), make("4", nullptr)), nullptr);
    EXPECT_EQ(VCodeDescriptor::CreateFromJSON(fHost.Get(), make(nullptr, nullptr)), nullptr);
    EXPECT_EQ(VCodeDescriptor::CreateFromJSON(fHost.Get(), make("s1", nullptr)), nullptr);
    EXPECT_EQ(VCodeDescriptor::CreateFromJSON(nullptr, make("1", nullptr)), nullptr);
    EXPECT_EQ(VCodeDescriptor::CreateFromJSON(fHost.Get(), VJSONValue(3.0)), nullptr);

    // A method name that names no method: ID 0, not valid.
    VRefPtr<VJSONObject> o(new VJSONObject, false);
    ASSERT_TRUE(o->SetProperty(VString("type"), VJSONValue(1.0)));
    ASSERT_TRUE(o->SetProperty(VString("methodName"), VJSONValue(VString("NoSuchMethod"))));
    // A name that cannot be resolved still gives a descriptor. Code that reads JSON therefore has
    // to call Validate and not just test for null.
    VRefPtr<VCodeDescriptor> ghost(VCodeDescriptor::CreateFromJSON(fHost.Get(), VJSONValue(o.Get())), false);
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->GetMethodID(), 0);
    EXPECT_FALSE(ghost->Validate());
}

// Sets the byte order before the stream is opened and returns the first error met. The stream is
// closed only after a successful write, so outStream is ready for reading its data when the result
// is VE_OK.
VError WriteAll(VCodeDescriptor* inDesc, bool inBigEndian, VPtrStream& outStream)
{
    if (inBigEndian)
        outStream.SetBigEndian();
    else
        outStream.SetLittleEndian();
    VError err = outStream.OpenWriting();
    if (err == VE_OK)
        err = WriteCodeDescToStream(&outStream, inDesc);
    if (err == VE_OK)
        err = outStream.CloseWriting();
    return err;
}

// Counterpart of WriteAll; the byte order must be the one used for writing. If the stream cannot
// be opened, outDesc is left untouched, so callers set their pointer beforehand.
VError ReadAll(const void* inData, VSize inSize, bool inBigEndian, VCodeDescriptor** outDesc)
{
    VConstPtrStream in(inData, inSize);
    if (inBigEndian)
        in.SetBigEndian();
    else
        in.SetLittleEndian();
    if (in.OpenReading() != VE_OK)
        return VE_UNKNOWN_ERROR;
    return ReadCodeDescFromStream(&in, 1, outDesc);
}

TEST_F(CodeDescTest, StreamRoundTripInBothByteOrders)
{
    auto all = AllKinds();
    // Adds a descriptor of a second database, so the stored database ID has to be honoured and the
    // host cannot simply be assumed.
    all.emplace_back(new VProjectMethodDesc(fComponent.Get(), VString("CompMethod"), 7), false);
    for (bool big : {false, true}) {
        for (auto& desc : all) {
            SCOPED_TRACE(Label(desc.Get(), false) + (big ? " big" : " little"));
            VPtrStream out;
            ASSERT_EQ(WriteAll(desc.Get(), big, out), VE_OK);
            // The kind takes two bytes. Kind 7 is 07 00 in little endian and 00 07 in big endian,
            // so its low byte is found at index 0 or 1.
            const uint8_t* bytes = static_cast<const uint8_t*>(out.GetDataPtr());
            // The kind comes first, in the stream's order.
            EXPECT_EQ(big ? bytes[1] : bytes[0], uint8_t(desc->GetKind()));
            VCodeDescriptor* raw = nullptr;
            ASSERT_EQ(ReadAll(out.GetDataPtr(), out.GetDataSize(), big, &raw), VE_OK);
            VRefPtr<VCodeDescriptor> back(raw, false);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->GetKind(), desc->GetKind());
            EXPECT_EQ(back->GetMethodID(), desc->GetMethodID());
            EXPECT_EQ(back->GetDatabase(), desc->GetDatabase());
            EXPECT_EQ(back->GetAssociatedTable(), desc->GetAssociatedTable());
            // Names are not stored: they come back from the IDs.
            EXPECT_TRUE(back->Validate());
            EXPECT_EQ(Label(back.Get(), true), Label(desc.Get(), true));
            EXPECT_TRUE(back->IsEqual(desc.Get()));
        }
    }
}

TEST_F(CodeDescTest, StreamProjectNameComesFromTheID)
{
    // The name contradicts the database on purpose: method 11 is "DoIt" there. Had the stream
    // stored the name, "Renamed" would come back.
    VProjectMethodDesc desc(fHost.Get(), VString("Renamed"), 11);
    VPtrStream out;
    ASSERT_EQ(WriteAll(&desc, false, out), VE_OK);
    VCodeDescriptor* raw = nullptr;
    ASSERT_EQ(ReadAll(out.GetDataPtr(), out.GetDataSize(), false, &raw), VE_OK);
    VRefPtr<VCodeDescriptor> back(raw, false);
    auto* project = dynamic_cast<VProjectMethodDesc*>(back.Get());
    ASSERT_NE(project, nullptr);
    // The order of these three checks matters: the name is still unknown after reading, and it is
    // Validate that looks it up from the ID.
    EXPECT_FALSE(project->IsNameKnown());
    EXPECT_TRUE(project->Validate());
    EXPECT_TRUE(project->IsNameKnown());
    VString name;
    project->GetMethodName(name);
    EXPECT_EQ(Str(name), "DoIt");
}

TEST_F(CodeDescTest, StreamTruncatedAndHostileBytesRefused)
{
    for (auto& desc : AllKinds()) {
        SCOPED_TRACE(Label(desc.Get(), false));
        VPtrStream out;
        ASSERT_EQ(WriteAll(desc.Get(), false, out), VE_OK);
        // Tries every length short of the full one, including 0, so the data breaks off inside
        // each field in turn.
        for (VSize cut = 0; cut < out.GetDataSize(); ++cut) {
            // A non-null dummy, so the check below proves that the reader itself sets the pointer
            // to null on failure. It must never be dereferenced or handed to a VRefPtr.
            VCodeDescriptor* raw = reinterpret_cast<VCodeDescriptor*>(1);
            EXPECT_NE(ReadAll(out.GetDataPtr(), cut, false, &raw), VE_OK) << cut;
            EXPECT_EQ(raw, nullptr) << cut;
        }
    }
    // The tags parser's code has no form: null, and no error.
    VTagParserDesc tags(fHost.Get(), 3);
    VPtrStream tagsOut;
    ASSERT_EQ(WriteAll(&tags, false, tagsOut), VE_OK);
    // The two bytes are the kind alone; nothing follows it for this descriptor.
    ASSERT_EQ(tagsOut.GetDataSize(), VSize(2));
    VCodeDescriptor* raw = nullptr;
    EXPECT_EQ(ReadAll(tagsOut.GetDataPtr(), tagsOut.GetDataSize(), false, &raw), VE_OK);
    EXPECT_EQ(raw, nullptr);

    struct Hostile {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The bytes are little endian: two for the kind, four for the method ID, two for the common
    // kind and four for the length of the database ID. 0B 00 00 00 would be method 11, 00 00 00 40
    // is 2^30, and FF FF FF FF is -1 as a signed length.
    const Hostile cases[] = {
        {"unknown kind", {4, 0}},
        // kind 1, method 11, common kind 5: not the class of the header.
        {"kinds disagree", {1, 0, 11, 0, 0, 0, 5, 0, 0, 0, 0, 0}},
        // kind 1, method 11, kind 1, a database ID claiming 2^30 units.
        {"huge string", {1, 0, 11, 0, 0, 0, 1, 0, 0, 0, 0, 0x40}},
        {"negative string", {1, 0, 11, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Hostile& h : cases) {
        raw = nullptr;
        EXPECT_NE(ReadAll(h.bytes.data(), h.bytes.size(), false, &raw), VE_OK) << h.what;
        EXPECT_EQ(raw, nullptr) << h.what;
    }
    // The refused reads may have left errors in the context, and they are expected ones.
    VErrorContext::Current().Clear();
}

}  // namespace
}  // namespace ovak

namespace ovak {
namespace {

// Returns an empty string whenever GetMethodPath says no, whatever the path object holds by then.
// The flag is reported separately so that a test can tell "no path" from an empty path.
std::string PathOf(VCodeDescriptor* inDesc, bool* outHasPath)
{
    VMethodPath path;
    *outHasPath = inDesc->GetMethodPath(path);
    VString text;
    path.GetPath(text);
    return *outHasPath ? Str(text) : std::string();
}

TEST_F(CodeDescTest, MethodPathOfEveryKind)
{
    // Paired by position with AllKinds. The form method of a table names its table in the path,
    // while the one of a project form has no such part.
    const char* const expected[] = {
        "DoIt",
        "[tableForm]/Invoices/Input/{formMethod}",
        "[projectForm]/Home/{formMethod}",
        "[tableForm]/Clients/Input/bOK",
        "[databaseMethod]/onExit",
        "[trigger]/Invoices",
    };
    auto all = AllKinds();
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(expected[i]);
        bool has = false;
        EXPECT_EQ(PathOf(all[i].Get(), &has), expected[i]);
        EXPECT_TRUE(has);
    }

    // A project method read back from its ID finds its name for the path;
    // a form object of a project form; names with path characters encoded.
    VProjectMethodDesc byID(fHost.Get(), 10);
    // The slash in the object name would otherwise read as a path separator; it is written as %2F,
    // its character code in hexadecimal.
    VFormObjectMethodDesc projectObject(fHost.Get(), nullptr, 5, 0, VString("Home"), VString("a/b"), VString());
    struct Row {
        VCodeDescriptor* desc;
        const char* path;
    };
    const Row rows[] = {
        {&byID, "Compiler_Vars"},
        {&projectObject, "[projectForm]/Home/a%2Fb"},
    };
    for (const Row& r : rows) {
        bool has = false;
        EXPECT_EQ(PathOf(r.desc, &has), r.path);
        EXPECT_TRUE(has);
    }

    // No path: a database method kind without path name, a project method
    // whose ID names no method, the tags parser's code.
    VDatabaseMethodDesc noKind(fHost.Get(), 0);
    VDatabaseMethodDesc pastKinds(fHost.Get(), 19);
    VProjectMethodDesc unknown(fHost.Get(), 99);
    VTagParserDesc tags(fHost.Get(), 3);
    for (VCodeDescriptor* desc : std::vector<VCodeDescriptor*>{&noKind, &pastKinds, &unknown, &tags}) {
        // Starts as true, the opposite of the expected answer, so a call that failed to report
        // anything would be noticed. The loops above start from false for the same reason.
        bool has = true;
        EXPECT_EQ(PathOf(desc, &has), "");
        EXPECT_FALSE(has);
    }
}

// The method file repository of the host, reached through the hook.
VFileMethodRepository* sTestMethodFiles = nullptr;
// The database the repository belongs to; the function below compares against it, so a descriptor
// of the component gets no repository.
V8ZDatabase* sTestMethodFilesDatabase = nullptr;
// The hook is a plain function without a context argument, so the repository and its database have
// to reach it through the two variables above.
VFileMethodRepository* TestMethodFiles(V8ZDatabase* inDatabase)
{
    return inDatabase == sTestMethodFilesDatabase ? sTestMethodFiles : nullptr;
}

TEST_F(CodeDescTest, FormDescriptorsCarryTheirMethodFilePathInJSON)
{
    std::filesystem::create_directories(fDir + "/Sources/Forms/Input");
    const std::string formFile = fDir + "/Sources/Forms/Input/method.8zm";
    const std::string objectFile = fDir + "/Sources/Forms/Input/ObjectMethods/bOK.8zm";
    std::filesystem::create_directories(fDir + "/Sources/Forms/Input/ObjectMethods");
    // The files stay empty, as only their paths matter here. fopen creates a file but no folders,
    // so both folders have to exist by now.
    for (const std::string& f : {formFile, objectFile}) {
        std::FILE* out = std::fopen(f.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fclose(out);
    }

    VRefPtr<VFileMethodRepository> files(new VFileMethodRepository(fHost.Get(), VFilePath(VString((fDir + "/").c_str()))), false);
    VFile formVFile{VFilePath(VString(formFile.c_str()))};
    VFile objectVFile{VFilePath(VString(objectFile.c_str()))};
    // The IDs are fetched first because the descriptors below take them in their constructors. 0
    // would mean "no method", hence the checks that follow.
    const int32_t formID = files->GetMethodID(&formVFile, true);
    const int32_t objectID = files->GetMethodID(&objectVFile, true);
    ASSERT_NE(formID, 0);
    ASSERT_NE(objectID, 0);
    // Both variables are filled before the hook is installed, so it never runs with half of its
    // state.
    sTestMethodFiles = files.Get();
    sTestMethodFilesDatabase = fHost.Get();
    SetCodeDescMethodFilesHook(&TestMethodFiles);

    struct Row {
        VRefPtr<VCodeDescriptor> desc;
        std::string file;
        std::vector<std::string> keys;
    };
    // Unlike the descriptors of AllKinds, these carry a real method ID, and that adds "methodPath"
    // as the last key. The ID selects the file, not the table: both files lie under Forms/Input
    // although the descriptors belong to different tables.
    Row rows[] = {
        {VRefPtr<VCodeDescriptor>(new VFormMethodDesc(fHost.Get(), fInvoices, formID, 22, VString("Input")), false),
         formFile, {"type", "table", "formName", "methodPath"}},
        {VRefPtr<VCodeDescriptor>(new VFormObjectMethodDesc(fHost.Get(), fClients, 21, objectID, VString("Input"),
                                                            VString("bOK"), VString("vOK")),
                                  false),
         objectFile, {"type", "table", "formName", "objectName", "methodPath"}},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.file);
        VJSONValue json;
        ASSERT_TRUE(r.desc->SaveToJSON(json));
        VJSONObject* object = json.GetObject();
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(size_t(object->GetCount()), r.keys.size());
        for (size_t i = 0; i < r.keys.size(); ++i)
            EXPECT_EQ(Str(*object->GetNthName(VIndex(i))), r.keys[i]);
        VString path;
        ASSERT_TRUE(object->GetPropertyAsString(VString("methodPath"), path));
        EXPECT_EQ(Str(path), r.file);

        // Read back, the method ID comes from the file the path names.
        VRefPtr<VCodeDescriptor> back(VCodeDescriptor::CreateFromJSON(fHost.Get(), json), false);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetMethodID(), r.desc->GetMethodID());

        // A path that names no registered method file gives no method.
        ASSERT_TRUE(object->SetProperty(VString("methodPath"), VJSONValue(VString((fDir + "/none.8zm").c_str()))));
        VRefPtr<VCodeDescriptor> none(VCodeDescriptor::CreateFromJSON(fHost.Get(), json), false);
        ASSERT_TRUE(none);
        EXPECT_EQ(none->GetMethodID(), 0);
    }

    // A form method whose file the repository does not know has no key;
    // nor does a descriptor of another database.
    VFormMethodDesc unknownFile(fHost.Get(), nullptr, 12345, 5, VString("Home"));
    // Its method ID is known to the repository, so the missing key must come from the hook, which
    // returns null for a database other than the host.
    VFormMethodDesc otherDatabase(fComponent.Get(), nullptr, formID, 5, VString("Home"));
    for (VCodeDescriptor* desc : std::vector<VCodeDescriptor*>{&unknownFile, &otherDatabase}) {
        VJSONValue json;
        ASSERT_TRUE(desc->SaveToJSON(json));
        VString path;
        EXPECT_FALSE(json.GetObject()->GetPropertyAsString(VString("methodPath"), path));
    }
    // The hook is removed before the pointer is cleared and before the repository is released at
    // the end of the test, so later tests do not reach it.
    SetCodeDescMethodFilesHook(nullptr);
    sTestMethodFiles = nullptr;
}

}  // namespace
}  // namespace ovak
