// The application object's shared pools: one worker pool made on first
// request and one select I/O pool, the same objects whoever asks (the
// engine through its callbacks included), refusing work once the
// application has quit.
#include <gtest/gtest.h>

#include <atomic>

#include "app/detail/V8ZCoreApplication.h"
#include "database/services/VComponentBridgeDB8Z.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/network/VTCPEndPoint.h"
#include "platform/network/VWorkerPool.h"

namespace ovak {
namespace {

TEST(SharedPools, TheApplicationsPoolsAreTheEnginesUntilItQuits)
{
    ASSERT_EQ(GetB8ZApplicationServices(), nullptr);
    VWorkerPool* pool = nullptr;
    {
        V8ZCoreApplication application(0, nullptr);
        VComponentBridgeDB8Z bridge(nullptr, nullptr);
        ASSERT_NE(GetB8ZApplicationServices(), nullptr);

        pool = application.GetSharedWorkerPool();
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(application.GetSharedWorkerPool(), pool);
        EXPECT_EQ(bridge.GetSharedWorkerPool(), pool);
        EXPECT_EQ(application.GetSharedSelectIOPool(), VTCPSelectIOPool::GetShared());
        EXPECT_EQ(bridge.GetSharedSelectIOPool(), VTCPSelectIOPool::GetShared());

        // It runs work given to it.
        std::atomic<int> ran{0};
        for (int i = 0; i < 8; ++i)
            ASSERT_TRUE(pool->Submit([&ran] { ran.fetch_add(1); }));

        // Outside a language process the engine's indicator shows nothing.
        VRefPtr<VProgressIndicator> progress = AdoptRef(bridge.CreateProgressIndicatorWithUI());
        ASSERT_TRUE(progress);
        EXPECT_FALSE(progress->IsDisplayed());

        // Quitting stops the pool after the work it was given; later
        // requests get no pool and the stopped one takes nothing.
        application.DoQuit();
        EXPECT_EQ(ran.load(), 8);
        EXPECT_EQ(application.GetSharedWorkerPool(), nullptr);
        EXPECT_EQ(bridge.GetSharedWorkerPool(), nullptr);
        EXPECT_EQ(application.GetSharedSelectIOPool(), nullptr);
        EXPECT_FALSE(pool->Submit([] {}));
        EXPECT_EQ(pool->GetCounts().fWorkers, 0u);
    }
    EXPECT_EQ(GetB8ZApplicationServices(), nullptr);
}

}   // namespace
}   // namespace ovak
