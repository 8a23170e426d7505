// A plug-in turning formulas into token handles and back, running formula
// text and calling a project method through the callback entries; token
// handles in the other byte order swapped back, and the handles that are
// refused (no handle, a refused version, a token area passing the handle)
// without a read past them; the old token layout's walk.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "CallbacksFixture.h"
#include "platform/mac/MacHandles.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/callbacks/detail/TokenCallbacks.h"
#include "toolbox/VInlineString.h"
#include "tests/support/PackedField.h"

using namespace ovak;
using namespace callbacks_test;

namespace {

using TokenCallbacks = CallbacksFixture;

char** TakeTokens(const fs::path& inPlugins)
{
    for (const auto& entry : fs::recursive_directory_iterator(inPlugins))
        if (entry.path().filename() == "TestPluginC") {
            void* handle = ::dlopen(entry.path().string().c_str(), RTLD_NOW | RTLD_NOLOAD);
            if (handle == nullptr)
                return nullptr;
            auto take = reinterpret_cast<char** (*)()>(::dlsym(handle, "CT_TakeTokens"));
            ::dlclose(handle);
            return take != nullptr ? take() : nullptr;
        }
    return nullptr;
}

uint32_t HandleWord(char** inHandle, int inIndex)
{
    uint32_t word = 0;
    std::memcpy(&word, *inHandle + 4 * inIndex, sizeof word);
    return word;
}

// A token handle of the given bytes.
char** HandleOf(const std::vector<uint8_t>& inBytes)
{
    char** handle = nouvhandle(int32_t(inBytes.size()));
    if (handle != nullptr && !inBytes.empty())
        std::memcpy(*handle, inBytes.data(), inBytes.size());
    return handle;
}

std::vector<uint8_t> Header(uint32_t inVersion)
{
    const uint32_t words[8] = {0x544F4B4E, inVersion, 0x5854524E, 0, 1, 0, 0, 0};
    std::vector<uint8_t> bytes(32);
    std::memcpy(bytes.data(), words, sizeof words);
    return bytes;
}

}   // namespace

// A formula tokenized and rendered back in both forms; its handle written
// in the other byte order is swapped back and renders the same text.
TEST_F(TokenCallbacks, FormulasGoToTokensAndBackInEitherByteOrder)
{
    const std::string formula = "[Clients]Name+\"x\"";
    for (int form : {0, 1}) {
        SCOPED_TRACE(form);
        ASSERT_EQ(fHarness->Run("vOut:=\"" + std::string(24, '.') +
                                "\"\nvError:=CT_Token(\"[Clients]Name+\\\"x\\\"\";" + std::to_string(form) +
                                ";vOut)\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vError"), 0);
        EXPECT_EQ(fHarness->Text("vOut"), formula + std::string(24 - formula.size(), '.'));
        char** tokens = TakeTokens(fPluginRoot / "Plugins");
        ASSERT_NE(tokens, nullptr);
        EXPECT_EQ(HandleWord(tokens, 0), 0x544F4B4Eu);
        EXPECT_EQ(HandleWord(tokens, 2), 0x5854524Eu);
        const std::vector<uint8_t> native(*tokens, *tokens + GetHandleSize(tokens));
        // The same rendering for the converter of older documents, from
        // the bytes alone; bytes that are no token line give none.
        VString direct;
        ASSERT_TRUE(plugins_DetokenizeBytes(native.data(), native.size(), direct));
        EXPECT_EQ(direct.ToStdString(), formula);
        std::vector<uint8_t> cut = Header(1615);
        EXPECT_FALSE(plugins_DetokenizeBytes(cut.data(), cut.size(), direct));

        // Written in the other byte order: the marks read reversed, the
        // length word of the line too; it is refused until swapped back.
        DirectCall swap(*fHarness);
        swap.Short().handle = tokens;
        swap.ShortForm(cbSwapTokens);
        ASSERT_EQ(swap.Short().error, 0);
        EXPECT_EQ(HandleWord(tokens, 0), 0x4E4B4F54u);
        uint16_t length = 0, swappedLength = 0;
        std::memcpy(&length, native.data() + 32 + 2, 2);
        std::memcpy(&swappedLength, *tokens + 32 + 2, 2);
        EXPECT_EQ(swappedLength, __builtin_bswap16(length));
        DirectCall refused(*fHarness);
        refused.Short().value1 = int64_t(reinterpret_cast<intptr_t>(tokens));
        refused.Extended(cbDetokenizeAlt);
        EXPECT_EQ(refused.Short().error, -50);

        swap.ShortForm(cbSwapTokens);
        ASSERT_EQ(swap.Short().error, 0);
        EXPECT_EQ(std::vector<uint8_t>(*tokens, *tokens + GetHandleSize(tokens)), native);
        DirectCall render(*fHarness);
        render.Short().value1 = int64_t(reinterpret_cast<intptr_t>(tokens));
        render.Extended(cbDetokenizeAlt);
        ASSERT_EQ(render.Short().error, 0);
        EXPECT_EQ(
            std::string(render.block->uniText.fString, render.block->uniText.fString + render.block->uniText.fLength),
            formula);
        VInlineString text;
        std::memcpy(&text, &render.block->uniText, sizeof text);
        text.ReleaseBuffer();
        effhandle(tokens);
    }
}

// Token handles that are refused, each without a read past its bytes.
TEST_F(TokenCallbacks, DamagedTokenHandlesAreRefused)
{
    const std::vector<uint8_t> line = {0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0};   // claims 40 bytes
    std::vector<uint8_t> refusedVersion = Header(1615);
    refusedVersion.insert(refusedVersion.end(), line.begin(), line.end());
    std::vector<uint8_t> tooLong = Header(6146);
    tooLong.insert(tooLong.end(), line.begin(), line.end());
    const struct {
        const char* fName;
        std::vector<uint8_t> fBytes;
        int16_t fError;
    } cases[] = {
        {"a refused version", refusedVersion, -50},
        {"a token area passing the handle", tooLong, -50},
        {"no header and a token area passing the handle", line, -50},
        {"shorter than a line header", {1, 2, 3}, -50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        char** handle = HandleOf(c.fBytes);
        calcrec** tokens = nullptr;
        EXPECT_EQ(plugins_detail::tok_checktheline(handle, tokens), c.fError);
        EXPECT_EQ(tokens, nullptr);
        EXPECT_EQ(plugins_detail::tok_ExtSwapToken(handle), c.fError);
        EXPECT_EQ(std::vector<uint8_t>(*handle, *handle + GetHandleSize(handle)), c.fBytes) << "left as it was";
        effhandle(handle);
    }
    calcrec** tokens = nullptr;
    EXPECT_EQ(plugins_detail::tok_checktheline(nullptr, tokens), -109);
    EXPECT_EQ(plugins_detail::tok_ExtSwapToken(nullptr), -109);
}

// The old layout's walk: each kind's length, its swapped fields, and the
// lengths that do not add up.
TEST_F(TokenCallbacks, TheOldTokenLayoutWalksByKind)
{
    const struct {
        const char* fName;
        std::vector<uint8_t> fTokens;
        std::vector<uint8_t> fSwapped;   // empty: refused
    } cases[] = {
        {"a date constant", {2, 0, 4, 0, 1, 0, 2, 0, 3, 0}, {2, 0, 4, 0, 0, 1, 0, 2, 0, 3}},
        {"a word token", {1, 0, 7, 0}, {1, 0, 0, 7}},
        {"an operator then the end", {5, 0, 8, 0}, {5, 0, 8, 0}},
        {"an array reference", {3, 0, 1, 0, 2, 0, 1, 0, 9, 0}, {3, 0, 0, 1, 0, 2, 0, 1, 0, 9}},
        {"a string constant", {2, 0, 0, 0, 3, 'a', 'b', 'c', 0, 0}, {2, 0, 0, 0, 3, 'a', 'b', 'c', 0, 0}},
        {"kind 10 has no length", {10, 0, 0, 0}, {}},
        {"an unknown kind", {40, 0}, {}},
        {"a token past the end", {1, 0, 7}, {}},
        {"an array count past the end", {3, 0, 1, 0, 2, 0, 9, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        std::vector<uint8_t> tokens = c.fTokens;
        const int16_t result = plugins_detail::tok_SwapLine55(false, int32_t(tokens.size()), tokens.data());
        if (c.fSwapped.empty()) {
            EXPECT_EQ(result, 1);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(tokens, c.fSwapped);
        }
    }
}

// Formula text run by the plug-in with its result, in both forms; a
// project method called by name with two parameters gives its $0.
TEST_F(TokenCallbacks, FormulasRunAndMethodsAreCalled)
{
    fHarness->AddMethod("Sum of both", "$0:=$1+Length of a text($2)");
    const std::string text = "vOut:=\"" + std::string(8, '.') +
                             "\"\nvKind:=CT_Exec(\"Length of a text(\\\"abc\\\")\";0;vOut)\nvLength:=vOut\n"
                             "vOut:=\"" +
                             std::string(8, '.') +
                             "\"\nvReal:=CT_Exec(\"1/4\";1;vOut)\nvQuarter:=vOut\n"
                             "vOut:=\"" +
                             std::string(8, '.') +
                             "\"\nvCalled:=CT_CallMethod(\"Sum of both\";40;\"ab\";vOut)\nvSum:=vOut\n";
    ASSERT_EQ(fHarness->Run(text), 0);
    EXPECT_EQ(fHarness->Real("vKind"), CV_Long);
    EXPECT_EQ(fHarness->Text("vLength"), "3.......");
    EXPECT_EQ(fHarness->Real("vReal"), CV_Real);
    EXPECT_EQ(fHarness->Text("vQuarter"), "0.25....") << "a 10-byte real for the short form";
    EXPECT_EQ(fHarness->Text("vSum"), "42......");
}

// The project methods listed for a plug-in: on a database without visible
// methods, only the empty first entry, in both forms.
TEST_F(TokenCallbacks, MethodListsOfADatabaseWithoutMethods)
{
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended);
        DirectCall call(*fHarness);
        call.Short().value2 = 99;
        if (extended)
            call.Extended(cbExportMethods);
        else
            call.ShortForm(cbExportMethods);
        EXPECT_EQ(call.Short().error, 0);
        EXPECT_EQ(testsupport::Unpacked(call.Short().value2), 0);
        char** names = static_cast<char**>(call.Short().handle);
        char** numbers = reinterpret_cast<char**>(intptr_t(call.Short().value1));
        ASSERT_NE(names, nullptr);
        ASSERT_NE(numbers, nullptr);
        EXPECT_EQ(GetHandleSize(names), extended ? 20 : 2 + 32);
        EXPECT_EQ(GetHandleSize(numbers), 2);
        if (!extended) {
            int16_t slot = 0;
            std::memcpy(&slot, *names, 2);
            EXPECT_EQ(slot, 32);
        }
        effhandle(names);
        effhandle(numbers);
    }
}
