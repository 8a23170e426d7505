// What the data-model tests share: a value controller whose source the
// test sets (it counts its samplings), a row of such values, and stream
// helpers.
#pragma once

#include <cstdint>
#include <gtest/gtest.h>

#include <vector>

#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VObjectController.h"
#include "design/monitor/detail/VValueController.h"
#include "platform/core/VStream.h"
#include "tests/toolbox/ipc/IPCTestSupport.h"
#include "platform/core/VRefPtr.h"

namespace ovak::monitortest {

class CountingValue : public VValueController {
public:
    explicit CountingValue(const char* inName, int32_t inInterval = -1, EValueControllerType inType = 0)
        : VValueController(VString(inName)), fType(inType)
    {
        SetMinimumIntervalUpdate(inInterval);
    }
    EValueControllerType GetControllerType() const override { return fType; }
    int32_t GetValueType() const override { return fValueType; }
    int32_t GetLong() const override { return fValue; }
    bool _UpdateValue(uint32_t inTime) override
    {
        fSampledAt.push_back(inTime);
        return fReportChange;
    }
    [[nodiscard]] VError ReadValueFromStream(VStream* ioStream) override
    {
        fValue = ioStream->GetLong();
        return ioStream->GetLastError();
    }
    [[nodiscard]] VError WriteValueToStream(VStream* ioStream) const override { return ioStream->PutLong(fValue); }

    EValueControllerType fType;
    std::vector<uint32_t> fSampledAt;
    bool fReportChange = false;
    int32_t fValue = 0;
    int32_t fValueType = kValueType_Long;
};

class TestRow : public VObjectController {
public:
    explicit TestRow(const char* inName = "Row") : VObjectController(VString(inName)) {}
    EObjectControllerType GetControllerType() const override { return 7; }
    int32_t GetCountOfVVCsInOneRow() const override { return int32_t(GetValues().size()); }
};

// The bytes a stream writer made.
inline std::vector<uint8_t> BytesOf(const VPtrStream& inStream)
{
    const auto* data = static_cast<const uint8_t*>(inStream.GetDataPtr());
    return std::vector<uint8_t>(data, data + inStream.GetDataSize());
}

// A data model over the real task manager on the test's own clock, and the
// tasks a test started, killed when it ends.
class ModelOverTasks : public testing_ipc::TaskTest {
protected:
    void SetUp() override
    {
        TaskTest::SetUp();
        StartModel();
    }
    void TearDown() override
    {
        StopTasksAndModel();
        TaskTest::TearDown();
    }
    void StartModel()
    {
        fModel = AdoptRef(new V8ZServerDataController);
        fModel->SetClock([this] { return fNow; });
        fModel->SetRemoteForTest(false);
        ASSERT_TRUE(fModel->Init());
        fModel->UpdateValuesIfNeeded();
    }
    void StopTasksAndModel()
    {
        for (auto& task : fTasks) {
            task->Kill();
            EXPECT_TRUE(task->WaitForDeath(5000));
        }
        fTasks.clear();
        fModel = nullptr;
    }

    uint32_t fNow = 1000;
    VRefPtr<V8ZServerDataController> fModel;
    std::vector<VRefPtr<VTask>> fTasks;
};

}   // namespace ovak::monitortest
