// Read sections: objects retired while readers may see them are freed only
// once those readers left, never while one reads them.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/ipc/VReadSections.h"

namespace ovak {
namespace {

// A published object whose words all hold one value; freeing it poisons
// the words first, so that a read of a freed object shows.
struct Words {
    std::array<std::atomic<int64_t>, 16> fWords;
    explicit Words(int64_t inValue)
    {
        for (auto& word : fWords)
            word.store(inValue, std::memory_order_relaxed);
    }
};

std::atomic<int> gFreed{0};

void FreeWords(void* inWords)
{
    auto* words = static_cast<Words*>(inWords);
    for (auto& word : words->fWords)
        word.store(-1, std::memory_order_relaxed);
    delete words;
    ++gFreed;
}

TEST(ReadSections, RetiredObjectsWaitForTheReadersThatMaySeeThem)
{
    gFreed = 0;
    std::atomic<Words*> published{new Words(0)};
    std::atomic<bool> inside{false}, leave{false};
    std::thread reader([&] {
        VReadSections::StRead section;
        Words* seen = published.load(std::memory_order_acquire);
        inside = true;
        while (!leave.load())
            std::this_thread::yield();
        // Still whole: the writer retired it, nobody freed it.
        EXPECT_EQ(seen->fWords[3].load(std::memory_order_relaxed), 0);
    });
    while (!inside.load())
        std::this_thread::yield();
    VReadSections::Retire(&FreeWords, published.exchange(new Words(1)));
    EXPECT_EQ(gFreed.load(), 0) << "a reader inside a section may still see it";
    VReadSections::Reclaim();
    EXPECT_EQ(gFreed.load(), 0);
    leave = true;
    reader.join();
    VReadSections::Reclaim();
    EXPECT_EQ(gFreed.load(), 1);
    {
        // Sections of the writer's thread nest, and a retire inside one
        // waits for it as for any other.
        VReadSections::StRead outer;
        {
            VReadSections::StRead inner;
        }
        VReadSections::Retire(&FreeWords, published.exchange(new Words(2)));
        VReadSections::Reclaim();
        EXPECT_EQ(gFreed.load(), 1);
    }
    VReadSections::Reclaim();
    EXPECT_EQ(gFreed.load(), 2);
    EXPECT_EQ(VReadSections::CountWaiting(), 0u);
    VReadSections::Retire(&FreeWords, published.exchange(nullptr));
    EXPECT_EQ(gFreed.load(), 3) << "no section open: freed at once";
}

// Readers on several threads copy the published words while a writer
// replaces the object again and again: every copy is whole (all words of
// one object), and every object is freed in the end.
TEST(ReadSections, ReadersSeeWholeObjectsWhileTheWriterReplacesThem)
{
    gFreed = 0;
    std::atomic<Words*> published{new Words(0)};
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0}, poisoned{0}, reads{0};
    std::vector<std::thread> readers;
    for (int n = 0; n < 3; ++n)
        readers.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed)) {
                VReadSections::StRead section;
                Words* words = published.load(std::memory_order_acquire);
                const int64_t first = words->fWords[0].load(std::memory_order_relaxed);
                for (const auto& word : words->fWords) {
                    const int64_t value = word.load(std::memory_order_relaxed);
                    if (value < 0)
                        ++poisoned;
                    else if (value != first)
                        ++torn;
                }
                ++reads;
            }
        });
    constexpr int kReplacements = 2000;
    for (int64_t n = 1; n <= kReplacements; ++n)
        VReadSections::Retire(&FreeWords, published.exchange(new Words(n)));
    while (reads.load() < 1000)
        std::this_thread::yield();
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    VReadSections::Retire(&FreeWords, published.exchange(nullptr));
    EXPECT_EQ(poisoned.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(gFreed.load(), kReplacements + 1);
    EXPECT_EQ(VReadSections::CountWaiting(), 0u);
}

}   // namespace
}   // namespace ovak
