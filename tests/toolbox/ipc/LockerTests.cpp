// The shared-object locker: exclusive use of shared storage across tasks,
// ended once, and an unshared value that is only held.
#include <gtest/gtest.h>

#include <atomic>

#include "tests/toolbox/ipc/IPCTestSupport.h"
#include "toolbox/VBagKey.h"
#include "toolbox/tasks/VLockers.h"

namespace ovak {
namespace {

using testing_ipc::StartTask;
using testing_ipc::TaskTest;

VRefPtr<VJSONObject> SharedObject()
{
    VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject);
    VRefPtr<VStorageLocker> storage = AdoptRef(new VStorageLocker);
    object->SetStorage(storage.Get());
    return object;
}

TEST(SharedLocker, UnsharedOrNullValueTakesNoUse)
{
    VRefPtr<VJSONObject> plain = AdoptRef(new VJSONObject);
    {
        VRefPtr<VJSONSharedLocker> locker = AdoptRef(new VJSONSharedLocker(plain.Get()));
        EXPECT_FALSE(locker->IsUsingStorage());
        EXPECT_EQ(plain->GetRefCount(), 2);   // only held
    }
    EXPECT_EQ(plain->GetRefCount(), 1);
    VJSONSharedLocker none(static_cast<VJSONArray*>(nullptr));
    EXPECT_FALSE(none.IsUsingStorage());
    none.EndUse();
}

TEST(SharedLocker, EndUseThenReleaseEndsTheUseOnce)
{
    VRefPtr<VJSONObject> object = SharedObject();
    VRefPtr<VJSONSharedLocker> locker = AdoptRef(new VJSONSharedLocker(object.Get()));
    EXPECT_TRUE(locker->IsUsingStorage());
    EXPECT_EQ(object->GetRefCount(), 2);
    locker->EndUse();
    EXPECT_EQ(object->GetRefCount(), 1);
    locker = nullptr;   // the destructor finds nothing left to end
    // The storage is free: another thread can take it without waiting.
    std::atomic<bool> got{false};
    std::thread other([&] {
        VJSONSharedLocker again(object.Get());
        got.store(again.IsUsingStorage());
    });
    other.join();
    EXPECT_TRUE(got.load());
}

class SharedLockerTasks : public TaskTest {};

TEST_F(SharedLockerTasks, SecondTaskWaitsUntilTheFirstEndsItsUse)
{
    VRefPtr<VJSONArray> collection = AdoptRef(new VJSONArray);
    VRefPtr<VStorageLocker> storage = AdoptRef(new VStorageLocker);
    collection->SetStorage(storage.Get());
    std::atomic<int> step{0};
    std::atomic<bool> secondIn{false};
    VRefPtr<VTask> first = StartTask(eTaskStylePreemptive, [&](VTask*) {
        // Ends without EndUse: the release of the locker ends the use.
        VRefPtr<VJSONSharedLocker> locker = AdoptRef(new VJSONSharedLocker(collection.Get()));
        step.store(1);
        VTask::Sleep(60);
        EXPECT_FALSE(secondIn.load());
        return 0;
    });
    while (step.load() == 0)
        VTask::Sleep(1);
    VRefPtr<VTask> second = StartTask(eTaskStylePreemptive, [&](VTask*) {
        VJSONSharedLocker locker(collection.Get());
        secondIn.store(true);
        return 0;
    });
    ASSERT_TRUE(first->WaitForDeath(5000));
    ASSERT_TRUE(second->WaitForDeath(5000));
    EXPECT_TRUE(secondIn.load());
}

// Three settings read under the layer's locker while another task rewrites
// all three under its own locker: the reader never sees a mixed set.
TEST_F(SharedLockerTasks, PreferencesLockerGivesAConsistentSet)
{
    static const StBagKeyWithDefault<int, VLong> kA("a", 0);
    static const StBagKeyWithDefault<int, VLong> kB("b", 0);
    static const StBagKeyWithDefault<int, VLong> kC("c", 0);
    VRefPtr<VPreferences> layer = AdoptRef(new VPreferences(nullptr));
    std::atomic<bool> stop{false};
    VRefPtr<VTask> writer = StartTask(eTaskStylePreemptive, [&](VTask*) {
        for (int i = 1; !stop.load(); ++i) {
            VPreferencesLocker lock(layer.Get());
            layer->SetValue(kA, i, false);
            std::this_thread::yield();
            layer->SetValue(kB, i, false);
            std::this_thread::yield();
            layer->SetValue(kC, i, false);
        }
        return 0;
    });
    int mixed = 0;
    for (int round = 0; round < 2000; ++round) {
        VPreferencesLocker lock(layer.Get());
        int a = layer->GetValue(kA), b = layer->GetValue(kB), c = layer->GetValue(kC);
        if (a != b || b != c)
            ++mixed;
    }
    stop.store(true);
    ASSERT_TRUE(writer->WaitForDeath(5000));
    EXPECT_EQ(mixed, 0);
    VPreferencesLocker none(nullptr);   // a null layer locks nothing
}

}  // namespace
}  // namespace ovak
