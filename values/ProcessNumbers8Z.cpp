// Process numbers of toolbox tasks (see ProcessNumbers8Z.h). A language
// process is a task of kind "8zut" whose kind data is its number, as the
// task manager marks it when it starts the process.
#include "values/ProcessNumbers8Z.h"

#include "platform/ipc/VTask.h"

namespace {

constexpr ovak::OsType pn_kProcessTaskKind = ovak::FourCC("8zut");

}  // namespace

int32_t processid() { return getprocessid(ovak::VTask::GetCurrent()); }

int32_t getprocessid(const ovak::VTask* inTask)
{
    if (inTask == nullptr)
        return -1;
    if (inTask->IsMain())
        return 0;
    if (inTask->GetKind() == pn_kProcessTaskKind)
        return int32_t(inTask->GetKindData());
    return -1;
}
