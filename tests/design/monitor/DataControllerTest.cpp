// The root of the data model: lookups by type and identifier across the
// standalone values and the arrays' rows, forced updates by code, and the
// row switches that keep rows sampling for 10 seconds after they are
// switched off (on an injected clock, across its wrap too).
#include <gtest/gtest.h>

#include <cstdint>

#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VObjectController.h"
#include "tests/design/monitor/MonitorTestSupport.h"

namespace ovak {
namespace {

using monitortest::CountingValue;
using monitortest::TestRow;

TEST(DataController, LookupsAndForcedUpdates)
{
    auto model = AdoptRef(new V8ZServerDataController);
    auto* disk = new CountingValue("_Moni_C_HardDriveTable", -1, 17);
    auto* backup = new CountingValue("MONI_C_BackupNeeded", -1, 94);
    model->_AddValueController(disk, 0);
    model->_AddValueController(backup, 0);
    auto* array = new VObjectsArrayController;
    auto row = AdoptRef(new TestRow);
    auto cell = AdoptRef(new CountingValue("CPUTime_L", -1, 26));
    row->_AddValue(cell.Get());
    array->AddObject(row.Get(), 1);
    model->_AddObjectsArrayController(array);

    struct Case {
        int32_t type;
        VValueController* expected;
    };
    for (const Case c : {Case{17, disk}, Case{94, backup}, Case{26, cell.Get()}, Case{999, nullptr}}) {
        VRefPtr<VValueController> found = AdoptRef(model->RetainValueControllerWithType(c.type));
        EXPECT_EQ(found.Get(), c.expected) << c.type;
    }
    VRefPtr<VValueController> byID = AdoptRef(model->RetainValueControllerWithID(cell->GetID()));
    EXPECT_EQ(byID.Get(), cell.Get());
    VRefPtr<VObjectController> rowByID = AdoptRef(model->RetainObjectWithID(row->GetID()));
    EXPECT_EQ(rowByID.Get(), row.Get());
    VRefPtr<VObjectsArrayController> arrayByID = AdoptRef(model->RetainObjectsArrayControllerWithID(array->GetID()));
    EXPECT_EQ(arrayByID.Get(), array);
    EXPECT_EQ(model->GetTotalCountOfVVCs(), 3);

    // Sampled once (interval -1): only a forced update samples them again.
    for (CountingValue* v : {disk, backup})
        (void)v->UpdateIfNeeded(1, 1);
    model->ForceValuesUpdate({-1, 94});
    (void)disk->UpdateIfNeeded(2, 2);
    (void)backup->UpdateIfNeeded(2, 2);
    EXPECT_EQ(disk->fSampledAt.size(), 1u);
    EXPECT_EQ(backup->fSampledAt.size(), 2u);
    model->ForceValuesUpdate();
    (void)disk->UpdateIfNeeded(3, 3);
    EXPECT_EQ(disk->fSampledAt.size(), 2u);

    EXPECT_TRUE(model->DeInit());
    EXPECT_EQ(model->GetTotalCountOfVVCs(), 0);
    EXPECT_EQ(model->RetainValueControllerWithType(17), nullptr);
}

TEST(DataController, RowsKeepSamplingForTenSecondsAfterTheSwitchGoesOff)
{
    struct Case {
        const char* name;
        uint32_t start;
    };
    // The second start wraps the 32-bit clock during the tail.
    for (const Case c : {Case{"plain", 1000}, Case{"across the wrap", 0xFFFFF000u}}) {
        SCOPED_TRACE(c.name);
        uint32_t now = c.start;
        auto model = AdoptRef(new V8ZServerDataController);
        model->SetClock([&now] { return now; });
        EXPECT_FALSE(model->DoUpdateProcessesVVCs());
        model->SetDoUpdateProcessesVVCs(true);
        EXPECT_TRUE(model->DoUpdateProcessesVVCs());
        EXPECT_FALSE(model->DoUpdateUsersVVCs());   // each switch is its own
        model->SetDoUpdateProcessesVVCs(false);
        for (uint32_t later : {0u, 5000u, 10000u}) {
            now = c.start + later;
            EXPECT_TRUE(model->DoUpdateProcessesVVCs()) << later;
        }
        now = c.start + 10001;
        EXPECT_FALSE(model->DoUpdateProcessesVVCs());
        now = c.start + 10;   // a passed deadline is gone for good
        EXPECT_FALSE(model->DoUpdateProcessesVVCs());

        // Switching off again restarts the tail; on clears it.
        model->SetDoUpdateUsersVVCs(true);
        model->SetDoUpdateUsersVVCs(false);
        now += 9000;
        EXPECT_TRUE(model->DoUpdateUsersVVCs());
        model->SetDoUpdateUsersVVCs(true);
        model->SetDoUpdateUsersVVCs(true);
        now += 100000;
        EXPECT_TRUE(model->DoUpdateUsersVVCs());
    }
}

}   // namespace
}   // namespace ovak
