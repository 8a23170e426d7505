// The two callback entries: the short form's in-place real conversions,
// the process number, unknown selectors, and the thread rule of both forms
// (toolbox tasks only; a preemptive process gets only thread-safe
// services), directly and from the C test plug-in.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/VError.h"
#include "platform/core/VPictureValue.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/MacHandles.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "values/LegacyForms.h"
#include "values/ProcessNumbers8Z.h"
#include "tests/support/PackedField.h"

using namespace ovak;

namespace {

std::array<unsigned char, 10> Extended(double inValue)
{
    std::array<unsigned char, 10> bytes{};
    Convert8To10(&inValue, bytes.data());
    return bytes;
}

std::array<unsigned char, 10> DoubleBytes(double inValue)
{
    std::array<unsigned char, 10> bytes{};
    std::memcpy(bytes.data(), &inValue, sizeof inValue);
    return bytes;
}

// Runs inBody on a toolbox task of that style and waits for its end.
template <typename F>
void OnTask(ETaskStyle inStyle, F inBody)
{
    VRefPtr<VTask> task = AdoptRef(new VTask(nullptr, 512 * 1024, inStyle, nullptr));
    task->SetRunFunction([&](VTask*) {
        inBody();
        return 0;
    });
    ASSERT_TRUE(task->Run());
    ASSERT_TRUE(task->WaitForDeath(10000));
}

}   // namespace

// Step by step: a positive selector takes realValue as an extended number
// and gives it back as one (154 and 155 each skip one of the conversions,
// 56 both, asked with FAST so that it leaves realValue as it is); a
// negative selector leaves the bytes alone.
TEST(CallbackEntries, TheShortEntryConvertsRealsInPlace)
{
    const double kValue = -1234.5625;   // exact in both forms
    const auto ext = Extended(kValue);
    const auto dbl = DoubleBytes(kValue);
    struct Case {
        int fSelector;
        std::array<unsigned char, 10> fIn;
        std::array<unsigned char, 10> fOut;
        uint8_t fNativeReals;
        int16_t fError;
        int64_t fValue3 = 0x5A5A5A5A5A5A5A5A;
    };
    const Case cases[] = {
        {700, ext, ext, 0, -1},                 // unknown: to a double and back
        {cbDoubleToExtended, dbl, ext, 0, 0},   // a double in, an extended out
        {cbExtendedToDouble, ext,
         [&] {   // an extended in, a double out
             auto out = ext;
             std::memcpy(out.data(), &kValue, sizeof kValue);
             return out;
         }(),
         0, 0},
        {56, dbl, dbl, 0, 0, 0x46415354},        // never converted
        {-cbDoubleToExtended, dbl, dbl, 1, 0},   // native reals: left alone
        {-cbExtendedToDouble, ext, ext, 1, 0},
        {-700, dbl, dbl, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fSelector);
        parm block;
        std::memset(&block, 0x5A, sizeof block);
        std::memcpy(block.realValue, c.fIn.data(), 10);
        block.value3 = c.fValue3;
        entreeexterne(c.fSelector, &block);
        EXPECT_EQ(std::memcmp(block.realValue, c.fOut.data(), 10), 0);
        EXPECT_EQ(block.nativeReals, c.fNativeReals);
        EXPECT_EQ(block.error, c.fError);
    }
}

// 91 gives the process number in both forms, for either sign, and changes
// nothing else; a selector no table serves answers -1 and changes nothing
// but the error (and, in the extended form, the native-reals flag it sets).
TEST(CallbackEntries, ProcessNumberAndUnknownSelectors)
{
    for (int selector : {int(cbProcessNumber), -int(cbProcessNumber)}) {
        parm block;
        std::memset(&block, 0x33, sizeof block);
        parm before = block;
        entreeexterne(selector, &block);
        EXPECT_EQ(testsupport::Unpacked(block.value1), processid());
        block.value1 = before.value1;
        EXPECT_EQ(std::memcmp(&block, &before, sizeof block), 0);
    }
    for (int selector : {0, 658, 729, 730, 4000, -800}) {
        SCOPED_TRACE(selector);
        auto block = std::make_unique<parmex>();
        std::memset(block.get(), 0x44, sizeof *block);
        auto before = std::make_unique<parmex>(*block);
        entreeexterneex(selector, block.get());
        EXPECT_EQ(block->shortBlock.error, -1);
        EXPECT_EQ(block->shortBlock.nativeReals, 1);
        block->shortBlock.error = before->shortBlock.error;
        block->shortBlock.nativeReals = before->shortBlock.nativeReals;
        EXPECT_EQ(std::memcmp(block.get(), before.get(), sizeof *block), 0);
    }
}

// A preemptive process gets only the thread-safe services, through either
// entry; a thread that is not a toolbox task gets none but the process
// number; selectors above the thread-safe table are never refused.
TEST(CallbackEntries, TheThreadRuleHoldsForBothEntries)
{
    struct Case {
        int fSelector;
        int16_t fPreemptive;   // the error a preemptive process gets
    };
    // 636 runs a command by number: command 0 is no thread-safe command.
    const Case cases[] = {{11, -10530}, {30, -1}, {730, -1}, {118, -10530}, {636, -10530}};
    auto run = [](int inSelector, bool inShort) {
        auto block = std::make_unique<parmex>();
        if (inShort)
            entreeexterne(inSelector, &block->shortBlock);
        else
            entreeexterneex(inSelector, block.get());
        return block->shortBlock.error;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fSelector);
        int16_t shortError = 0, extendedError = 0, cooperative = 0;
        OnTask(eTaskStylePreemptive, [&] {
            shortError = run(c.fSelector, true);
            extendedError = run(c.fSelector, false);
        });
        OnTask(eTaskStyleCooperative, [&] { cooperative = run(c.fSelector, false); });
        EXPECT_EQ(extendedError, c.fPreemptive);
        EXPECT_EQ(shortError, c.fPreemptive) << "the short entry keeps the same rule";
        // The service itself answers (-1, or 4001 for a table service
        // called outside any database).
        EXPECT_NE(cooperative, -10530) << "cooperative processes are not refused";
    }
    int16_t stranger = 0;
    int64_t number = 0;
    std::thread([&] {
        stranger = run(30, false);
        auto block = std::make_unique<parmex>();
        entreeexterneex(cbProcessNumber, block.get());
        number = block->shortBlock.value1;
    }).join();
    EXPECT_EQ(stranger, -10530);
    EXPECT_EQ(number, -1) << "served, with the number of no process";
}

namespace {

// The pasteboard services: the public pasteboard, data of a kind put, found,
// measured, copied out and cleared; an empty kind or no pasteboard does
// nothing.
TEST(ExtendedCallbacks, ThePasteboardTakesAndGivesDataOfAKind)
{
    const auto kindInto = [](parmex& ioBlock, const char* inKind) {
        size_t i = 0;
        for (; inKind[i] != 0; ++i)
            ioBlock.uniName[i] = uint16_t(inKind[i]);
        ioBlock.uniName[i] = 0;
    };
    auto block = std::make_unique<parmex>();
    entreeexterneex(cbPublicPasteboard, block.get());
    void* pasteboard = block->object;
    ASSERT_NE(pasteboard, nullptr);
    EXPECT_EQ(block->shortBlock.error, 0);

    const char bytes[] = "plug-in data";
    block = std::make_unique<parmex>();
    block->object = pasteboard;
    kindInto(*block, "com.example.kind");
    block->shortBlock.handle = const_cast<char*>(bytes);
    block->shortBlock.value2 = int64_t(sizeof bytes);
    entreeexterneex(cbPasteboardPutData, block.get());
    EXPECT_EQ(block->shortBlock.error, 0);

    struct Case {
        const char* fWhat;
        bool fWithPasteboard;
        const char* fKind;
        int64_t fHas;
        int64_t fSize;
        bool fCopied;
    };
    const Case cases[] = {{"the kind put", true, "com.example.kind", 1, int64_t(sizeof bytes), true},
                          {"another kind", true, "com.example.other", 0, 0, false},
                          {"an empty kind", true, "", 0, 0, false},
                          {"no pasteboard", false, "com.example.kind", 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        auto ask = std::make_unique<parmex>();
        ask->object = c.fWithPasteboard ? pasteboard : nullptr;
        kindInto(*ask, c.fKind);
        ask->shortBlock.value2 = 77;
        entreeexterneex(cbPasteboardHasData, ask.get());
        EXPECT_EQ(testsupport::Unpacked(ask->shortBlock.value2), c.fHas);
        ask->shortBlock.value2 = 77;
        entreeexterneex(cbPasteboardDataSize, ask.get());
        EXPECT_EQ(testsupport::Unpacked(ask->shortBlock.value2), c.fSize);
        ask->shortBlock.handle = reinterpret_cast<void*>(intptr_t(1));
        entreeexterneex(cbPasteboardGetData, ask.get());
        auto** copy = static_cast<char**>(ask->shortBlock.handle);
        ASSERT_EQ(copy != nullptr, c.fCopied);
        if (copy != nullptr) {
            EXPECT_EQ(std::string(*copy, size_t(GetHandleSize(copy))), std::string(bytes, sizeof bytes));
            effhandle(copy);
        }
    }

    block = std::make_unique<parmex>();
    block->object = pasteboard;
    entreeexterneex(cbClearPasteboard, block.get());
    EXPECT_EQ(block->shortBlock.error, 0);
    kindInto(*block, "com.example.kind");
    entreeexterneex(cbPasteboardHasData, block.get());
    EXPECT_EQ(testsupport::Unpacked(block->shortBlock.value2), 0) << "cleared";
    block = std::make_unique<parmex>();
    entreeexterneex(cbClearPasteboard, block.get());
    EXPECT_EQ(block->shortBlock.error, -1) << "no pasteboard";
}

// The picture slot: a picture made from bytes, a copy the plug-in owns, a
// slot cleared, a picture deleted; the plug-in's memory blocks.
TEST(ExtendedCallbacks, PicturesAndMemoryBlocksOfThePlugin)
{
    const uint8_t png[] = {0x89, 'P', 'N', 'G'};
    auto block = std::make_unique<parmex>();
    block->object = const_cast<uint8_t*>(png);
    block->shortBlock.value1 = int64_t(sizeof png);
    entreeexterneex(cbPictureFromData, block.get());
    auto* picture = static_cast<VPicture*>(block->picture);
    ASSERT_NE(picture, nullptr);
    block->shortBlock.value1 = 1;
    entreeexterneex(cbPictureValueOrCopy, block.get());
    auto* copy = static_cast<VPicture*>(block->picture);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, picture);
    EXPECT_TRUE(copy->SharesDataWith(*picture));
    entreeexterneex(cbDeletePicture, block.get());
    EXPECT_EQ(testsupport::Unpacked(block->picture), nullptr);
    block->picture = picture;
    entreeexterneex(cbClearPicture, block.get());
    EXPECT_EQ(testsupport::Unpacked(block->picture), nullptr) << "cleared, not deleted";
    EXPECT_EQ(picture->GetDataSize(), sizeof png);
    block->picture = picture;
    entreeexterneex(cbDeletePicture, block.get());
    EXPECT_EQ(block->shortBlock.error, 0);

    block = std::make_unique<parmex>();
    block->shortBlock.value1 = 2;
    block->shortBlock.value2 = 64;
    entreeexterneex(cbMemory, block.get());
    ASSERT_NE(testsupport::Unpacked(block->object), nullptr);
    EXPECT_EQ(static_cast<const unsigned char*>(block->object)[63], 0) << "cleared";
    block->shortBlock.value1 = 3;
    entreeexterneex(cbMemory, block.get());
    EXPECT_EQ(testsupport::Unpacked(block->object), nullptr);
}

}   // namespace
