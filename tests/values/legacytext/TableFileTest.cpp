// Code page table files: damaged images are refused before any table is
// used, and a small double-byte table converts without splitting a
// character; truncation under a double-byte script keeps whole characters.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/mac/MacRoman.h"
#include "platform/mac/MacScriptConverter.h"

TEST(TableFile, DamagedImagesAreRefused)
{
    std::vector<uint8_t> good;
    ASSERT_TRUE(MacScript_BuildTableImage(ovak::VTC_MacOSAnsi, ovak::VTC_Win32Ansi, false, good));
    struct Case {
        const char* fWhat;
        size_t fOffset;   // byte changed (or size cut when fCut)
        uint8_t fValue;
        bool fCut;
    };
    const Case cases[] = {
        {"wrong magic", 0, 'X', false},
        {"table A offset past the end", 12, 0x7F, false},
        {"table B offset past the end", 16, 0x7F, false},
        {"too short for a header", 20, 0, true},
        {"cut inside table C", 28 + 524 + 65548 + 100, 0, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = good;
        if (c.fCut)
            image.resize(c.fOffset);
        else
            image[c.fOffset] = c.fValue;
        VConverterData* data = new VConverterData(0);
        EXPECT_FALSE(data->LoadFromImage(image)) << c.fWhat;
        data->Release();
    }
    VConverterData* data = new VConverterData(0);
    EXPECT_TRUE(data->LoadFromImage(good));
    data->Release();
    MacScript_SetResourcesFolder("/nonexistent");
    EXPECT_EQ(VUniToMacConverter::CreateWithScript(0), nullptr);
}

TEST(TableFile, TruncateUnderADoubleByteScriptDropsAStraddlingCharacter)
{
    std::vector<uint8_t> image;
    ASSERT_TRUE(MacScript_BuildTableImage(ovak::VTC_ShiftJIS, ovak::VTC_ShiftJIS, true, image));
    VConverterData* data = new VConverterData(1);
    ASSERT_TRUE(data->LoadFromImage(image));
    VUniToMacConverter* jp = VUniToMacConverter::CreateWithData(data);
    data->Release();
    ASSERT_NE(jp, nullptr);
    VUniToMacConverter* previous = MacScript_GetCurrentConverter();
    previous->Retain();
    MacScript_SetCurrentConverter(jp);
    scriptmanager = true;

    // "A" then two two-byte characters: 5 bytes; a cut at 4 falls inside the second.
    const ovak::UniChar units[] = {u'A', 0x65E5, 0x672C};
    unsigned char p[16];
    const ovak::UniChar* in = units;
    uint8_t* out = p + 1;
    ASSERT_TRUE(jp->Uni2Mac(in, out, p + sizeof p, 3));
    p[0] = uint8_t(out - (p + 1));
    ASSERT_EQ(p[0], 5);
    _truncate(p, 4);
    EXPECT_EQ(p[0], 3);
    _truncate(p, 3);   // a limit on a boundary keeps everything
    EXPECT_EQ(p[0], 3);

    scriptmanager = false;
    MacScript_SetCurrentConverter(previous);
    previous->Release();
    jp->Release();
}
