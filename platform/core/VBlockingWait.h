// A section in which the calling thread blocks (a contended lock, a wait on
// another task). The task layer installs the two functions that give the
// calling task's run token up for such a section and take it back, so that
// a cooperative task that blocks never stops the others; before the task
// layer runs, a blocking section does nothing more.
// Thread rule: the hooks are installed once, before the first task runs.
#pragma once

namespace ovak {

// inEnter answers whether it gave something up; inLeave is then called at
// the end of the section. inHolds, when given, answers whether the calling
// thread holds something that inEnter would give up: a contended lock is
// watched for a moment first (see VCriticalSection::Lock).
void SetBlockingWaitHooks(bool (*inEnter)(), void (*inLeave)(), bool (*inHolds)() = nullptr);

class StBlockingWait {
public:
    StBlockingWait();
    ~StBlockingWait();
    StBlockingWait(const StBlockingWait&) = delete;
    StBlockingWait& operator=(const StBlockingWait&) = delete;

private:
    bool fEntered;
};

}  // namespace ovak
