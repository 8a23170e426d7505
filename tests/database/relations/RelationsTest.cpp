// Automatic many-to-one relations of table contexts over a real engine
// base: the one record of the current many record loaded into the one
// table's context, followed through a second relation, an unmatched value
// leaving the one table empty, manual relations and excluded contexts left
// alone, and the set of contexts reached automatically; selections related
// in both directions; the per-process auto-load switches; streamed
// selections.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "../support/EngineTestBase.h"
#include "database/detail/VDBAutomaticRelations.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBTableContextData.h"
#include "database/VDBTableContext_db8z.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"

namespace ovak {
namespace {

using enginetest::Def;

// Cities(1): Name, Country -> Countries(2): Code, Name, Zone -> Zones(3):
// Code, Name. Cities also has Mayor -> People(4): Name, by a manual relation.
class RelationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(enginetest::CreateEngineBase("rel", fDir, fBase));
        VError err = VE_OK;
        auto table = [&](const char* inName, std::vector<DB8ZFieldDef> inFields) {
            return VRefPtr<CDB8ZTable>(fBase->CreateTable(VString(inName), inFields, err), false);
        };
        fCities = table("Cities", {Def("Name", DB8Z_String, 40), Def("Country", DB8Z_String, 4),
                                   Def("Mayor", DB8Z_String, 40)});
        fCountries = table("Countries", {Def("Code", DB8Z_String, 4), Def("Name", DB8Z_String, 40),
                                         Def("Zone", DB8Z_String, 4)});
        fZones = table("Zones", {Def("Code", DB8Z_String, 4), Def("Name", DB8Z_String, 40)});
        fPeople = table("People", {Def("Name", DB8Z_String, 40)});
        ASSERT_TRUE(fCities && fCountries && fZones && fPeople);
        auto relate = [&](CDB8ZTable* inFrom, int16_t inFromField, CDB8ZTable* inTo, int16_t inToField, bool inAuto) {
            VRefPtr<CDB8ZRelation> r(fBase->CreateRelation(inFrom->GetField(inFromField), inTo->GetField(inToField),
                                                           VString("n1"), VString("1n"), err),
                                     false);
            ASSERT_TRUE(r) << err;
            r->SetAutoLoadNto1(inAuto);
        };
        relate(fCities.Get(), 2, fCountries.Get(), 1, true);
        relate(fCountries.Get(), 3, fZones.Get(), 1, true);
        relate(fCities.Get(), 3, fPeople.Get(), 1, false);
        ASSERT_TRUE(fDatabase.Open(fBase.Get()));
        db_SetHostDatabase(fDatabase.Get());
        fEngine = VRefPtr<CDB8ZContext>(CDB8ZManager::Get()->NewContext(), false);
        fProcess = VRefPtr<VDBBaseContext_db8z>(new VDBBaseContext_db8z(fDatabase.Get(), fEngine.Get()), false);

        Add(fZones.Get(), {"EU", "Europe"});
        Add(fCountries.Get(), {"FR", "France", "EU"});
        Add(fCountries.Get(), {"JP", "Japan", "AS"});   // no such zone
        Add(fPeople.Get(), {"Anne"});
        fParis = Add(fCities.Get(), {"Paris", "FR", "Anne"});
        fKyoto = Add(fCities.Get(), {"Kyoto", "JP", ""});
        fNowhere = Add(fCities.Get(), {"Atlantis", "ZZ", ""});
    }
    void TearDown() override
    {
        fProcess = nullptr;
        fEngine = nullptr;
        db_SetHostDatabase(nullptr);
        fDatabase.Reset();
        fCities = fCountries = fZones = fPeople = nullptr;
        enginetest::CloseEngineBase(fBase, fDir);
    }
    int32_t Add(CDB8ZTable* inTable, std::vector<const char*> inValues)
    {
        VError err = VE_OK;
        VRefPtr<CDB8ZRecord> r(inTable->NewRecord(fProcess->GetDB8ZBaseContext(), err), false);
        EXPECT_TRUE(r);
        for (size_t i = 0; i < inValues.size(); ++i)
            EXPECT_EQ(r->SetFieldValue(int16_t(i + 1), VString(inValues[i])), VE_OK);
        EXPECT_EQ(r->Save(), VE_OK);
        return r->GetID();
    }
    VDBTableContext_db8z_Table* Context(int16_t inTable)
    {
        return dynamic_cast<VDBTableContext_db8z_Table*>(fProcess->GetTableContext(inTable, true));
    }
    // The current record's Name (field 2 of countries and zones, 1 of people), "" when none.
    std::string CurrentName(int16_t inTable)
    {
        CDB8ZRecord* r = Context(inTable)->GetCurrentDB8ZRecord();
        if (r == nullptr)
            return "";
        VString s;
        r->GetFieldValue(inTable == 4 ? 1 : 2)->GetString(s);
        return s.ToStdString();
    }
    void GoToCity(int32_t inID)
    {
        VDBTableContext_db8z_Table* cities = Context(1);
        VRefPtr<CDB8ZSelection> s(fCities->NewSelection(), false);
        ASSERT_TRUE(s->AddRecordID(inID));
        cities->_SetCurrentSelection(s.Get());
        ASSERT_TRUE(cities->GotoSelectedRecord(0, 0));
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fCities, fCountries, fZones, fPeople;
    enginetest::EngineDatabase fDatabase;
    VRefPtr<CDB8ZContext> fEngine;
    VRefPtr<VDBBaseContext_db8z> fProcess;
    int32_t fParis = 0, fKyoto = 0, fNowhere = 0;
};

TEST_F(RelationsTest, TheOneRecordsOfTheCurrentRecordAreLoadedAtEveryDepth)
{
    struct {
        int32_t fCity;
        const char* fCountry;
        const char* fZone;
    } cases[] = {
        {fParis, "France", "Europe"},
        {fKyoto, "Japan", ""},        // the country's zone matches nothing
        {fNowhere, "", ""},           // the city's country matches nothing
        {fParis, "France", "Europe"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.fCountry);
        GoToCity(c.fCity);
        ASSERT_TRUE(dbrel_ActivateManyToOneLinks(Context(1)));
        EXPECT_EQ(CurrentName(2), c.fCountry);
        EXPECT_EQ(CurrentName(3), c.fZone);
        // The one table's selection is the one record, or empty.
        EXPECT_EQ(Context(2)->CountSelectedRecords(), *c.fCountry != 0 ? 1 : 0);
        // The mayor's relation is manual: never loaded.
        EXPECT_EQ(CurrentName(4), "");
    }
}

// A record made current in a table whose relations load nothing
// automatically (the people: only the end of a manual relation; the zones:
// no relation starts there) leaves the other tables' records as they were.
TEST_F(RelationsTest, TablesWithoutAutomaticRelationsRelateNothing)
{
    GoToCity(fParis);
    ASSERT_TRUE(dbrel_ActivateManyToOneLinks(Context(1)));
    ASSERT_EQ(CurrentName(2), "France");
    for (int16_t table : {int16_t(4), int16_t(3)}) {
        SCOPED_TRACE(table);
        VError err = VE_OK;
        VRefPtr<CDB8ZSelection> all(Context(table)->GetDB8ZTable()->AllRecords(fProcess->GetDB8ZBaseContext(), err),
                                    false);
        Context(table)->_SetCurrentSelection(all.Get());
        ASSERT_TRUE(Context(table)->GotoSelectedRecord(0, 0));
        EXPECT_TRUE(dbrel_ActivateManyToOneLinks(Context(table)));
        EXPECT_EQ(CurrentName(2), "France");
        EXPECT_EQ(CurrentName(3), "Europe");
        EXPECT_EQ(Context(1)->GetDB8ZSelection()->CountRecords(), 1);
    }
    // The people's one-to-many side is manual: the cities keep their selection.
    EXPECT_TRUE(dbrel_ActivateOneToManyLinks(Context(4), 0));
    EXPECT_EQ(Context(1)->GetDB8ZSelection()->CountRecords(), 1);
    EXPECT_EQ(CurrentName(4), "Anne");
}

TEST_F(RelationsTest, ExcludedContextsAndTheAutomaticContextSet)
{
    std::set<VDBTableContext*> reached;
    dbrel_GetAutomaticManyToOneContexts(Context(1), reached);
    EXPECT_EQ(reached, (std::set<VDBTableContext*>{Context(2), Context(3)}));
    dbrel_GetAutomaticManyToOneContexts(Context(3), reached);
    EXPECT_TRUE(reached.empty());

    // Excluding the countries stops the walk there.
    Context(2)->ExcludeFromAutoLinkActivation();
    dbrel_GetAutomaticManyToOneContexts(Context(1), reached);
    EXPECT_TRUE(reached.empty());
    GoToCity(fParis);
    ASSERT_TRUE(dbrel_ActivateManyToOneLinks(Context(1)));
    EXPECT_EQ(CurrentName(2), "");
    EXPECT_EQ(CurrentName(3), "");
    Context(2)->IncludeInAutoLinkActivation();
    ASSERT_TRUE(dbrel_ActivateManyToOneLinks(Context(1)));
    EXPECT_EQ(CurrentName(2), "France");
}

// Selections related through the relations: the countries of selected
// cities, the cities of selected countries, and what happens without a
// selection or a relation.
TEST_F(RelationsTest, SelectionsRelatedInBothDirections)
{
    int32_t lyon = Add(fCities.Get(), {"Lyon", "FR", ""});
    auto select = [&](int16_t inTable, std::vector<int32_t> inIDs) {
        VRefPtr<CDB8ZSelection> s(Context(inTable)->GetDB8ZTable()->NewSelection(), false);
        for (int32_t id : inIDs)
            ASSERT_TRUE(s->AddRecordID(id));
        Context(inTable)->_SetCurrentSelection(s.Get());
    };
    auto names = [&](int16_t inTable) {
        std::vector<std::string> out;
        CDB8ZSelection* s = Context(inTable)->GetDB8ZSelection();
        for (int32_t id : s != nullptr ? s->GetIDs() : std::vector<int32_t>{}) {
            VError err = VE_OK;
            VRefPtr<CDB8ZRecord> r(Context(inTable)->GetDB8ZTable()->LoadRecord(id, DB8Z_ReadOnly,
                                                                                fProcess->GetDB8ZBaseContext(), err),
                                   false);
            VString text;
            r->GetFieldValue(inTable == 1 || inTable == 4 ? 1 : 2)->GetString(text);
            out.push_back(text.ToStdString());
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    VDBQuerySettings settings;

    // One side: the countries of Paris, Lyon, Kyoto and Atlantis.
    select(1, {fParis, lyon, fKyoto, fNowhere});
    ASSERT_TRUE(dbd_RelateOneSelection(Context(2), nullptr, 1, settings));
    EXPECT_EQ(names(2), (std::vector<std::string>{"France", "Japan"}));
    EXPECT_NE(CurrentName(2), "");   // the first record is loaded
    // Through two relations in turn: the zones of those countries.
    ASSERT_TRUE(dbd_RelateOneSelection(Context(3), nullptr, 2, settings));
    EXPECT_EQ(names(3), std::vector<std::string>{"Europe"});

    // Many side: the cities of France.
    {
        VError err = VE_OK;
        VRefPtr<CDB8ZSelection> all(fCountries->AllRecords(fProcess->GetDB8ZBaseContext(), err), false);
        std::vector<int32_t> ids;
        for (int32_t id : all->GetIDs()) {
            VRefPtr<CDB8ZRecord> r(fCountries->LoadRecord(id, DB8Z_ReadOnly, fProcess->GetDB8ZBaseContext(), err),
                                   false);
            VString code;
            r->GetFieldValue(1)->GetString(code);
            if (code.ToStdString() == "FR")
                ids.push_back(id);
        }
        select(2, ids);
    }
    ASSERT_TRUE(dbd_RelateManySelection(Context(1), nullptr, 2, Context(2)->GetTableProxy(), settings));
    EXPECT_EQ(names(1), (std::vector<std::string>{"Lyon", "Paris"}));
    // Within the current selection (mode 1).
    select(1, {lyon, fKyoto});
    VDBQuerySettings within;
    within.fScope = 1;
    ASSERT_TRUE(dbd_RelateManySelection(Context(1), nullptr, 2, Context(2)->GetTableProxy(), within));
    EXPECT_EQ(names(1), std::vector<std::string>{"Lyon"});

    // A one table without selection relates nothing.
    Context(2)->_SetCurrentSelection(nullptr);
    ASSERT_TRUE(dbd_RelateManySelection(Context(1), nullptr, 2, Context(2)->GetTableProxy(), settings));
    EXPECT_EQ(names(1), std::vector<std::string>{});
    // A field without relation to that table: false, and an empty selection.
    select(1, {fParis});
    EXPECT_FALSE(dbd_RelateManySelection(Context(1), nullptr, 1, Context(2)->GetTableProxy(), settings));
    EXPECT_EQ(names(1), std::vector<std::string>{});
    // Tables without relation between them: an empty result, false.
    select(1, {fParis});
    EXPECT_FALSE(dbd_RelateOneSelection(Context(3), nullptr, 1, settings));
    EXPECT_EQ(names(3), std::vector<std::string>{});
}

// Loading a record with the relation flags: its one records, and the many
// records of its automatic one-to-many relations.
TEST_F(RelationsTest, RecordLoadsFollowTheAutomaticRelationsInBothDirections)
{
    // The cities of a country load automatically (first relation: cities -> countries).
    VRefPtr<CDB8ZRelation> citiesOfCountry(fBase->RetainNthRelation(1), false);
    ASSERT_TRUE(citiesOfCountry);
    ASSERT_EQ(citiesOfCountry->GetSource()->GetOwner(), fCities.Get());
    citiesOfCountry->SetAutoLoad1toN(true);
    int32_t lyon = Add(fCities.Get(), {"Lyon", "FR", ""});

    auto countryID = [&](const char* inCode) {
        VError err = VE_OK;
        VRefPtr<CDB8ZSelection> all(fCountries->AllRecords(fProcess->GetDB8ZBaseContext(), err), false);
        for (int32_t id : all->GetIDs()) {
            VRefPtr<CDB8ZRecord> r(fCountries->LoadRecord(id, DB8Z_ReadOnly, fProcess->GetDB8ZBaseContext(), err),
                                   false);
            VString code;
            r->GetFieldValue(1)->GetString(code);
            if (code.ToStdString() == inCode)
                return id;
        }
        return int32_t(-1);
    };
    struct {
        const char* fCode;
        std::vector<int32_t> fCities;
    } cases[] = {
        {"FR", {fParis, lyon}},
        {"JP", {fKyoto}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.fCode);
        ASSERT_TRUE(Context(2)->GotoRecord(countryID(c.fCode), kDBGoto_OneToMany));
        CDB8ZSelection* cities = Context(1)->GetDB8ZSelection();
        ASSERT_NE(cities, nullptr);
        EXPECT_EQ(cities->GetIDs(), c.fCities);
        ASSERT_NE(Context(1)->GetCurrentDB8ZRecord(), nullptr);
        EXPECT_EQ(Context(1)->GetCurrentDB8ZRecord()->GetID(), c.fCities.front());
    }
    // The contexts reached one-to-many: the cities from the countries only.
    std::set<VDBTableContext*> reached;
    Context(2)->GetAutomaticOneToManyContexts(reached);
    EXPECT_EQ(reached, std::set<VDBTableContext*>{Context(1)});
    Context(1)->GetAutomaticOneToManyContexts(reached);
    EXPECT_TRUE(reached.empty());
    Context(1)->GetAutomaticManyToOneContexts(reached);
    EXPECT_EQ(reached, (std::set<VDBTableContext*>{Context(2), Context(3)}));

    // Without the flag nothing follows; an excluded many table is left alone.
    Context(1)->_SetCurrentSelection(nullptr);
    ASSERT_TRUE(Context(2)->GotoRecord(countryID("FR"), 0));
    EXPECT_EQ(Context(1)->GetDB8ZSelection(), nullptr);
    Context(1)->ExcludeFromAutoLinkActivation();
    ASSERT_TRUE(Context(2)->GotoRecord(countryID("JP"), kDBGoto_OneToMany));
    EXPECT_EQ(Context(1)->GetDB8ZSelection(), nullptr);
    Context(1)->IncludeInAutoLinkActivation();
    // A one-to-many relation that is not automatic loads only when asked by field.
    citiesOfCountry->SetAutoLoad1toN(false);
    ASSERT_TRUE(Context(2)->GotoRecord(countryID("FR"), kDBGoto_OneToMany));
    EXPECT_EQ(Context(1)->GetDB8ZSelection(), nullptr);
    ASSERT_TRUE(dbrel_ActivateOneToManyLinks(Context(2), 1));
    ASSERT_NE(Context(1)->GetDB8ZSelection(), nullptr);
    EXPECT_EQ(Context(1)->GetDB8ZSelection()->CountRecords(), 2);

    // The many-to-one flag loads the country and its zone with the city.
    VRefPtr<CDB8ZSelection> s(fCities->NewSelection(), false);
    ASSERT_TRUE(s->AddRecordID(fParis));
    Context(1)->_SetCurrentSelection(s.Get());
    Context(2)->UnloadCurrentRecord(false);
    ASSERT_TRUE(Context(1)->GotoSelectedRecord(0, kDBGoto_ManyToOne));
    EXPECT_EQ(CurrentName(2), "France");
    EXPECT_EQ(CurrentName(3), "Europe");
}


// The auto-load states belong to the process: one process switching a
// relation leaves another process's relation as the structure sets it.
TEST_F(RelationsTest, PerProcessAutoLoadSwitchesDecideWhatLoads)
{
    VDBTableContext_db8z_Table* cities = Context(1);
    // Field 1 has no relation; field 2 follows the structure (automatic),
    // field 3 too (manual).
    EXPECT_EQ(cities->GetAutoAller(1), kLinkAutoLoad_Unchanged);
    EXPECT_EQ(cities->GetAutoAller(2), kLinkAutoLoad_Structure);
    EXPECT_EQ(cities->GetAutoRetour(3), kLinkAutoLoad_Structure);
    EXPECT_TRUE(cities->WithAutoManyToOneLink(2));
    EXPECT_FALSE(cities->WithAutoManyToOneLink(3));
    EXPECT_FALSE(cities->WithAutoManyToOneLink(1));

    // The mayor's relation made automatic, the country's made manual.
    EXPECT_TRUE(cities->SetLinkAutoLoad(3, kLinkAutoLoad_Automatic, kLinkAutoLoad_Unchanged));
    EXPECT_TRUE(cities->SetLinkAutoLoad(2, kLinkAutoLoad_Manual, kLinkAutoLoad_Unchanged));
    EXPECT_TRUE(cities->SetLinkAutoLoad(1, kLinkAutoLoad_Automatic, kLinkAutoLoad_Automatic));   // no relation
    EXPECT_EQ(cities->GetAutoAller(3), kLinkAutoLoad_Automatic);
    EXPECT_EQ(cities->GetAutoRetour(3), kLinkAutoLoad_Structure);   // the other direction unchanged
    EXPECT_EQ(cities->GetAutoAller(2), kLinkAutoLoad_Manual);
    GoToCity(fParis);
    ASSERT_TRUE(dbrel_ActivateManyToOneLinks(cities));
    EXPECT_EQ(CurrentName(4), "Anne");
    EXPECT_EQ(CurrentName(2), "");

    // Another process of the same database still follows the structure.
    VRefPtr<CDB8ZContext> otherEngine(CDB8ZManager::Get()->NewContext(), false);
    VRefPtr<VDBBaseContext_db8z> other(new VDBBaseContext_db8z(fDatabase.Get(), otherEngine.Get()), false);
    auto* otherCities = dynamic_cast<VDBTableContext_db8z_Table*>(other->GetTableContext(1, true));
    ASSERT_NE(otherCities, nullptr);
    EXPECT_TRUE(otherCities->WithAutoManyToOneLink(2));
    EXPECT_FALSE(otherCities->WithAutoManyToOneLink(3));

    // Back to the structure's setting.
    EXPECT_TRUE(cities->SetLinkAutoLoad(2, kLinkAutoLoad_Structure, kLinkAutoLoad_Unchanged));
    EXPECT_TRUE(cities->SetLinkAutoLoad(3, kLinkAutoLoad_Structure, kLinkAutoLoad_Unchanged));
    Context(4)->UnloadCurrentRecord(false);
    ASSERT_TRUE(dbrel_ActivateManyToOneLinks(cities));
    EXPECT_EQ(CurrentName(2), "France");
    EXPECT_EQ(CurrentName(4), "");

    // Every relation of the table at once: manual many-to-one.
    cities->SetLinkAutoLoadAllFields(kLinkAutoLoad_Manual, kLinkAutoLoad_Unchanged);
    EXPECT_EQ(cities->GetAutoAller(2), kLinkAutoLoad_Manual);
    EXPECT_EQ(cities->GetAutoAller(3), kLinkAutoLoad_Manual);
    EXPECT_EQ(cities->GetAutoRetour(2), kLinkAutoLoad_Structure);
    std::set<VDBTableContext*> reached;
    cities->GetAutomaticManyToOneContexts(reached);
    EXPECT_TRUE(reached.empty());

    // The forced switch of the process makes every relation automatic.
    fProcess->SetForcedLinksAuto(true, false);
    EXPECT_TRUE(cities->WithAutoManyToOneLink(3));
    EXPECT_FALSE(cities->WithAutoOneToManyLink(2));
    Context(2)->UnloadCurrentRecord(false);
    ASSERT_TRUE(dbrel_ActivateManyToOneLinks(cities));
    EXPECT_EQ(CurrentName(2), "France");
    EXPECT_EQ(CurrentName(4), "Anne");
    fProcess->SetForcedLinksAuto(false, false);
}

TEST_F(RelationsTest, OneToManyTargetsFollowTheSwitches)
{
    VDBTableContext_db8z_Table* countries = Context(2);
    // Countries.Code is the end of the cities' relation, which does not
    // load its many records in the structure; Countries.Name ends none.
    EXPECT_FALSE(countries->IsAutoOneToManyLinkTarget(1));
    EXPECT_FALSE(countries->IsAutoOneToManyLinkTarget(2));
    // The one side sets the one-to-many state of the relations ending at it.
    countries->SetLinkAutoLoadAllFields(kLinkAutoLoad_Unchanged, kLinkAutoLoad_Automatic);
    EXPECT_TRUE(countries->IsAutoOneToManyLinkTarget(1));
    EXPECT_TRUE(Context(1)->WithAutoOneToManyLink(2));
    EXPECT_EQ(Context(1)->GetAutoRetour(2), kLinkAutoLoad_Automatic);
    // Its own many-to-one relation (Zone) keeps its one-to-many state: only
    // relations whose one side is the countries changed.
    EXPECT_EQ(countries->GetAutoRetour(3), kLinkAutoLoad_Structure);
    std::set<VDBTableContext*> reached;
    countries->GetAutomaticOneToManyContexts(reached);
    EXPECT_EQ(reached, std::set<VDBTableContext*>{Context(1)});

    EXPECT_TRUE(Context(1)->SetLinkAutoLoad(2, kLinkAutoLoad_Unchanged, kLinkAutoLoad_Manual));
    EXPECT_FALSE(countries->IsAutoOneToManyLinkTarget(1));
    fProcess->SetForcedLinksAuto(false, true);
    EXPECT_TRUE(countries->IsAutoOneToManyLinkTarget(1));
    EXPECT_FALSE(countries->IsAutoOneToManyLinkTarget(2));   // forced, but no relation ends there
    fProcess->SetForcedLinksAuto(false, false);
}

// A streamed selection: 's' with the engine selection, then 'r' with a
// record; either part may be missing; a cut stream changes nothing.
TEST_F(RelationsTest, StreamedSelectionsAndRecords)
{
    VDBTableContext_db8z_Table* cities = Context(1);
    auto stream = [&](bool inSelection, bool inRecord, int32_t inRecordID) {
        VPtrStream out;
        EXPECT_EQ(out.OpenWriting(), VE_OK);
        if (inSelection) {
            EXPECT_EQ(out.PutByte('s'), VE_OK);
            VRefPtr<CDB8ZSelection> s(fCities->NewSelection(), false);
            EXPECT_TRUE(s->AddRecordID(fKyoto));
            EXPECT_TRUE(s->AddRecordID(fParis));
            EXPECT_EQ(s->WriteToStream(&out), VE_OK);
        }
        EXPECT_EQ(out.PutByte(inRecord ? 'r' : 0), VE_OK);
        if (inRecord) {
            EXPECT_EQ(out.PutLong(inRecordID), VE_OK);
            EXPECT_EQ(out.PutByte(0), VE_OK);
        }
        EXPECT_EQ(out.CloseWriting(), VE_OK);
        std::string bytes(static_cast<const char*>(out.GetDataPtr()), out.GetDataSize());
        return bytes;
    };
    auto read = [&](const std::string& inBytes, bool inLoad, int32_t inPosition) {
        VConstPtrStream in(inBytes.data(), inBytes.size());
        EXPECT_EQ(in.OpenReading(), VE_OK);
        uint64_t err = cities->SetDB8ZSelectionFromStream(&in, inLoad, inPosition);
        (void)in.CloseReading();
        return err;
    };

    // Selection and record: the record becomes current at position + 1.
    ASSERT_EQ(read(stream(true, true, fParis), true, 1), VE_OK);
    ASSERT_NE(cities->GetDB8ZSelection(), nullptr);
    EXPECT_EQ(cities->GetDB8ZSelection()->GetIDs(), (std::vector<int32_t>{fKyoto, fParis}));
    ASSERT_NE(cities->GetCurrentDB8ZRecord(), nullptr);
    EXPECT_EQ(cities->GetCurrentDB8ZRecord()->GetID(), fParis);
    EXPECT_EQ(cities->GetPosition(), 2);

    // A cut stream is refused and leaves the selection and record alone.
    std::string whole = stream(true, true, fKyoto);
    for (size_t cut : {size_t(0), size_t(3), whole.size() - 3}) {
        SCOPED_TRACE(cut);
        EXPECT_NE(read(whole.substr(0, cut), true, 0), VE_OK);
        EXPECT_EQ(cities->GetDB8ZSelection()->CountRecords(), 2);
        EXPECT_EQ(cities->GetCurrentDB8ZRecord()->GetID(), fParis);
    }

    // A selection without record unloads the current record when loading.
    ASSERT_EQ(read(stream(true, false, 0), true, 0), VE_OK);
    EXPECT_EQ(cities->GetCurrentDB8ZRecord(), nullptr);
    EXPECT_EQ(cities->CountSelectedRecords(), 2);

    // A record without selection: no selection, the record current.
    ASSERT_EQ(read(stream(false, true, fKyoto), true, 0), VE_OK);
    EXPECT_EQ(cities->GetDB8ZSelection(), nullptr);
    ASSERT_NE(cities->GetCurrentDB8ZRecord(), nullptr);
    EXPECT_EQ(cities->GetCurrentDB8ZRecord()->GetID(), fKyoto);

    // Without loading, the current record stays as it was.
    ASSERT_EQ(read(stream(true, true, fParis), false, 0), VE_OK);
    EXPECT_EQ(cities->CountSelectedRecords(), 2);
    EXPECT_EQ(cities->GetCurrentDB8ZRecord()->GetID(), fKyoto);
}

}  // namespace
}  // namespace ovak
