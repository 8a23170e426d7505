// A field's tip from the structure reaches an entry bound to the field in
// the language of the form's database, when the database has strings of
// its own; a tip it does not translate stays as the structure gives it.
#include <gtest/gtest.h>

#include <string>

#include "database/DB8ZBagKeys.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDBTableContext.h"
#include "forms/model/VJSONForm.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VJSONImporter.h"
#include "platform/engine/DB8Z.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

// Checks one stored tip through two databases that share a base. SetUp creates a Notes table whose
// fields carry tips written as keys, then opens the fixture's base again through a database that
// can answer one of those keys. TipOf loads a small form in a context of the chosen database and
// reads the tip of one entry, so a different result for the same entry comes from the database
// passed in.
class TipStrings : public V8ZLocalizationManager {
public:
    bool LocalizeStringWithKey(const VString& inKey, VString& outText) const override
    {
        // The key is compared without the ":xliff:" prefix that SetUp stores: ":xliff:name.tip"
        // matches here, while ":xliff:other" returns false and leaves outText untouched.
        if (!inKey.EqualToString(VString("name.tip"), true))
            return false;
        outText = VString("le nom du client");
        return true;
    }
};

// The fixture's base, opened a second time by a database that has strings.
class DatabaseWithStrings : public V8ZDatabase_engine {
public:
    using V8ZDatabase_engine::V8ZDatabase_engine;
    V8ZLocalizationManager* GetLocalizationManager() const override { return fStrings.Get(); }
    // This member holds the reference; the getter above only lends the pointer.
    VRefPtr<V8ZLocalizationManager> fStrings = AdoptRef<V8ZLocalizationManager>(new TipStrings);
};

// Neither input defines a tip of its own, so the text TipOf reads has to come from the bound
// field.
const char* kFieldTipLocalizationForm = R"({"width":300,"height":100,"pages":[null,{"objects":{
 "name":{"type":"input","dataSource":"[Notes]Name","left":5,"top":5,"width":150,"height":20},
 "code":{"type":"input","dataSource":"[Notes]Code","left":5,"top":40,"width":150,"height":20}
}}]})";

// Must match the number Notes gets in SetUp, because TipOf finds the table by it.
constexpr int16_t kNotes = 3;

class FieldTipLocalization : public datatest::DataFixture {
protected:
    DatabaseWithStrings* fTranslated = nullptr;
    void SetUp() override
    {
        DataFixture::SetUp();
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> clients(fBase->CreateTable(VString("Notes"),
                                                       {datatest::FieldDef("Name", DB8Z_String, 20),
                                                        datatest::FieldDef("Code", DB8Z_String, 20)},
                                                       err),
                                    false);
        ASSERT_TRUE(clients) << err;
        // Field numbers follow the order of the definitions above: 1 is Name, 2 is Code.
        for (short field : {1, 2}) {
            VValueBag bag;
            VRefPtr<VValueBag> tip(new VValueBag, false);
            (void)tip->SetString(VValueBag::CDataAttributeName,
                                 VString(field == 1 ? ":xliff:name.tip" : ":xliff:other"));
            (void)bag.AddElement(DB8ZBagKeys::tip, tip.Get());
            ASSERT_EQ(clients->GetField(field)->SetExtraProperties(&bag), VE_OK);
        }
        ASSERT_TRUE(InitTableProxies());
        fTranslated = new DatabaseWithStrings(fBase.Get(), true);
        ASSERT_TRUE(fTranslated->_Init_CritHandles());
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when an ASSERT ends SetUp early, so the pointer may still
        // be null. The release comes before the fixture takes down the base this database was
        // opened on.
        if (fTranslated != nullptr)
            fTranslated->Release(nullptr);
        DataFixture::TearDown();
    }
    // EXPECT is used throughout because ASSERT needs a function returning void; an entry that is
    // not found yields an empty string.
    std::string TipOf(V8ZDatabase* inDatabase, const char* inName)
    {
        VJSONValue definition;
        EXPECT_EQ(VJSONImporter::ParseString(VString(kFieldTipLocalizationForm), definition), VE_OK);
        // Declared before the context, so the form is destroyed after it.
        VRefPtr<VJSONForm> form =
            AdoptRef(new VJSONForm(nullptr, nullptr, VString("Tips"), nullptr, definition.GetObject()));
        VFormContext_runtime context(inDatabase, Table(kNotes)->GetTableProxy(), &fHarness->Context());
        EXPECT_TRUE(context.LoadForm(form.Get()));
        VFormObject_runtime* object = context.FindObjectByName(VString(inName));
        EXPECT_NE(object, nullptr) << inName;
        VString tip;
        if (object != nullptr)
            object->GetTipText(tip, nullptr);
        return tip.ToStdString();
    }
};

}   // namespace

TEST_F(FieldTipLocalization, TheFieldsTipIsShownInTheDatabasesLanguage)
{
    EXPECT_EQ(TipOf(fTranslated, "name"), "le nom du client");
    EXPECT_EQ(TipOf(fTranslated, "code"), ":xliff:other");          // a key it does not know
    EXPECT_EQ(TipOf(fDatabase.Get(), "name"), ":xliff:name.tip");   // no strings of its own
}
