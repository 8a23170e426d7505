// Process numbers of toolbox tasks: a language process answers its number,
// the main task 0, any other task and a missing task -1.
#include <gtest/gtest.h>

#include "platform/core/VTypes.h"
#include "platform/ipc/VTask.h"
#include "interpreter/processes/detail/VProcessTasks.h"
#include "values/ProcessNumbers8Z.h"

using ovak::VTask;

TEST(ProcessNumbers, TasksAnswerByTheirKind)
{
    VTask process(nullptr, 0, ovak::eTaskStyleCooperative, nullptr);
    process.SetKind(ovak::FourCC("8zut"));
    process.SetKindData(5);
    EXPECT_EQ(getprocessid(&process), 5);

    VTask other(nullptr, 0, ovak::eTaskStylePreemptive, nullptr);
    other.SetKind(ovak::FourCC("wrkr"));
    other.SetKindData(5);
    EXPECT_EQ(getprocessid(&other), -1);
    EXPECT_EQ(getprocessid(nullptr), -1);

    if (VTask::GetMain() != nullptr) {
        EXPECT_EQ(getprocessid(VTask::GetMain()), 0);
    }
    EXPECT_EQ(processid(), getprocessid(VTask::GetCurrent()));
    EXPECT_EQ(getprocessVTask(12345), nullptr);   // no such process
}
