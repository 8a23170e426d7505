// Plug-in commands called from method text through a plug-in list of the
// test: results converted by their type code, plain variables and method
// parameters passed by reference and written back, expressions passed as
// values, fields of the current record by reference, texts for Unicode and
// legacy plug-ins, and the call errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"
#include "platform/mac/MacHandles.h"
#include "values/context/V8ZPointer.h"
#include "platform/core/VPictureValue.h"
#include "language/definition/V8ZPluginList.h"
#include "values/LegacyForms.h"
#include "values/PluginPictures.h"

using interp_test::Harness;

namespace {

struct FakeCommand {
    const char* fName;
    int fResult;
    std::vector<int> fParams;
};

// Four plug-ins: Unicode ones with commands 1 to 6 and 8 to 15, legacy
// ones with 7 and 16 to 17.
class TestPlugins : public ovak::V8ZPluginList {
public:
    TestPlugins()
    {
        fPlugins[0] = {15000, 0, 6, true};
        fPlugins[1] = {15001, 6, 1, false};
        fPlugins[2] = {15002, 7, 8, true};
        fPlugins[3] = {15003, 15, 2, false};
    }
    int FindPluginCommandByName(const ovak::VString& inName) const override
    {
        if (inName.EqualToString(fForgotten))
            return 0;
        for (size_t i = 0; i < fCommands.size(); ++i)
            if (inName.EqualToString(ovak::VString(fCommands[i].fName)))
                return int(i) + 1;
        return 0;
    }
    void GetPluginCommandName(int inCommand, ovak::VString& outName) const override
    {
        outName.Clear();
        if (inCommand >= 1 && inCommand <= int(fCommands.size()))
            outName = fCommands[size_t(inCommand - 1)].fName;
    }
    int GetPluginCommandCount() const override { return int(fCommands.size()); }
    int GetPluginCount() const override { return 4; }
    const ovak::V8ZPluginInfo* GetPlugin(int inIndex) const override
    {
        return inIndex >= 0 && inIndex < 4 ? &fPlugins[inIndex] : nullptr;
    }
    int GetPluginCommandReturnType(int inCommand) const override { return Command(inCommand).fResult; }
    int GetPluginCommandParamCount(int inCommand) const override
    {
        return int(Command(inCommand).fParams.size());
    }
    int GetPluginCommandParamType(int inCommand, int inIndex) const override
    {
        return Command(inCommand).fParams[size_t(inIndex - 1)];
    }
    bool CallPluginCommand(void*, int inCommand, void** inParams, int inCount, void* outResult) const override
    {
        ++fCalls;
        fLastCount = inCount;
        switch (inCommand) {
            case 1: {   // PL_Add(long; long) -> long
                *static_cast<int32_t*>(outResult) = *static_cast<int32_t*>(inParams[0]) +
                                                    *static_cast<int32_t*>(inParams[1]);
                return true;
            }
            case 2:   // PL_Bump(long): adds 1 to its parameter
                ++*static_cast<int32_t*>(inParams[0]);
                return true;
            case 3: {   // PL_Greet(text) -> text, and upper-cases its parameter
                auto* text = static_cast<ovak::VString*>(inParams[0]);
                ovak::VString out("Hello ");
                out += *text;
                *static_cast<ovak::VString*>(outResult) = out;
                text->ToUpperCase();
                return true;
            }
            case 4: {   // PL_Twice(extended) -> real
                double d = 0;
                Convert10To8(inParams[0], &d);
                *static_cast<double*>(outResult) = d * 2;
                return true;
            }
            case 5:   // PL_Fail: the plug-in cannot be called
                return false;
            case 6: {   // PL_Word(word; long) -> word: the first times the second
                auto* w = static_cast<int16_t*>(inParams[0]);
                *static_cast<int16_t*>(outResult) = int16_t(*w * *static_cast<int32_t*>(inParams[1]));
                *w = 7;
                return true;
            }
            case 7: {   // PL_Legacy(short string) -> UTF-8 text: appends "!" to the parameter
                auto* s = static_cast<unsigned char*>(inParams[0]);
                s[++s[0]] = '!';
                char*** result = static_cast<char***>(outResult);
                const char utf8[] = "\xC3\xA9t\xC3\xA9";   // "été"
                *result = nouvhandle(int32_t(sizeof utf8 - 1));
                std::memcpy(**result, utf8, sizeof utf8 - 1);
                return true;
            }
            case 8: case 9: {   // PL_Scale(X) / PL_ScaleY(Y): doubles every real of the array
                auto* cell = static_cast<champvar_template<256>*>(inParams[0]);
                if (cell->fKind != CV_RealArray)
                    return false;
                char** h = cv_ArrayHandle(*cell);
                const int size = inCommand == 8 ? 10 : 8;
                for (int32_t i = 0; i < GetHandleSize(h) / size; ++i) {
                    double d = 0;
                    if (size == 10)
                        Convert10To8(*h + i * 10, &d);
                    else
                        std::memcpy(&d, *h + i * 8, 8);
                    d *= 2;
                    if (size == 10)
                        Convert8To10(&d, *h + i * 10);
                    else
                        std::memcpy(*h + i * 8, &d, 8);
                }
                return true;
            }
            case 10: {   // PL_Retarget(Z): notes the pointed name and points to vB instead
                auto* record = static_cast<pointeurrec*>(inParams[0]);
                fSeenName.assign(reinterpret_cast<const char*>(record->fName + 1), record->fName[0]);
                record->fName[0] = 2;
                record->fName[1] = 'v';
                record->fName[2] = 'B';
                return true;
            }
            case 11: {   // PL_Pict(P) -> long: the picture's size; it becomes 7 bytes
                auto** picture = static_cast<ovak::VPicture**>(inParams[0]);
                *static_cast<int32_t*>(outResult) = int32_t((*picture)->GetDataSize());
                return (*picture)->FromPtr("PNGDATA", 7, ovak::VString("image/png")) == ovak::VE_OK;
            }
            case 12: {   // PL_Blob(O) -> long: the BLOB's size (-1: none); appends a "z"
                char** h = *static_cast<char***>(inParams[0]);
                *static_cast<int32_t*>(outResult) = h != nullptr ? GetHandleSize(h) : -1;
                if (h == nullptr)
                    return true;
                fSeenByte = GetHandleSize(h) > 0 ? (*h)[GetHandleSize(h) - 1] : 0;
                return sethsize(h, GetHandleSize(h) + 1, uint8_t('z')) == 0;
            }
            case 13: {   // PL_BlobOut -> O: "abc"
                char** h = nouvhandle(3);
                std::memcpy(*h, "abc", 3);
                *static_cast<char***>(outResult) = h;
                return true;
            }
            case 14: {   // PL_PictOut -> P: a picture of 3 bytes lent as the picture services lend one, handed over
                if (fForeignResult) {   // or a picture object of its own, which is not taken
                    (void)fForeign.FromPtr("GIF", 3, ovak::VString("image/gif"));
                    *static_cast<ovak::VPicture**>(outResult) = &fForeign;
                    return true;
                }
                auto* picture = LendPictureToPlugin(new ovak::VPicture());
                (void)picture->FromPtr("GIF", 3, ovak::VString("image/gif"));
                *static_cast<ovak::VPicture**>(outResult) = picture;
                return true;
            }
            case 15: case 17:   // PL_Kind(X) / PL_KindL(X) -> long: the kind of the cell received
                *static_cast<int32_t*>(outResult) = static_cast<champvar_template<256>*>(inParams[0])->fKind;
                return true;
            case 16: {   // PL_PictL(P) -> long: the picture handle's size (-1: none); replaced by 4 bytes
                char*** h = static_cast<char***>(inParams[0]);
                *static_cast<int32_t*>(outResult) = *h != nullptr ? GetHandleSize(*h) : -1;
                effhandle(*h);
                *h = nouvhandle(4);
                std::memcpy(**h, "JPEG", 4);
                return true;
            }
            default: return false;
        }
    }

    // The list no longer finds that name.
    void Forget(const char* inName)
    {
        fForgotten = ovak::VString(inName);
        NoteChange();
    }

    mutable int fCalls = 0;
    mutable int fLastCount = -1;
    mutable std::string fSeenName;
    mutable char fSeenByte = 0;
    bool fForeignResult = false;
    mutable ovak::VPicture fForeign;

private:
    const FakeCommand& Command(int inCommand) const { return fCommands[size_t(inCommand - 1)]; }
    ovak::VString fForgotten;
    ovak::V8ZPluginInfo fPlugins[4];
    std::vector<FakeCommand> fCommands{
        {"PL_Add", 2, {2, 2}},     {"PL_Bump", 0, {2}},    {"PL_Greet", 5, {5}},
        {"PL_Twice", 14, {3}},     {"PL_Fail", 0, {}},     {"PL_Word", 1, {1, 2}},
        {"PL_Legacy", 23, {4}},    {"PL_Scale", 0, {10}},  {"PL_ScaleY", 0, {15}},
        {"PL_Retarget", 0, {11}},  {"PL_Pict", 2, {9}},    {"PL_Blob", 2, {16}},
        {"PL_BlobOut", 16, {}},    {"PL_PictOut", 9, {}},  {"PL_Kind", 2, {10}},
        {"PL_PictL", 2, {9}},      {"PL_KindL", 2, {10}},
    };
};

TEST(PluginCalls, ResultsAndReferenceParameters)
{
    TestPlugins plugins;
    Harness h;
    h.SetPlugins(&plugins);
    h.DeclareMethods({"bump"});
    h.AddMethod("bump", "PL_Bump($1)\n$0:=$1");
    EXPECT_EQ(h.Run("vN:=PL_Add(40;2)\n"
                    "vX:=1\nPL_Bump(vX)\nPL_Bump(vX)\n"
                    "vY:=1\nPL_Bump(vY+0)\n"
                    "$l:=10\nPL_Bump($l)\nvL:=$l\n"
                    "vP:=bump(5)\n"
                    "vR:=PL_Twice(20.25)\n"
                    "vW:=3\nvM:=PL_Word(vW;6)\n"
                    "vE:=PL_Add(1)\n"
                    "vZ:=1\nvQ:=->vZ\nPL_Bump(vQ->)\n"
                    "$k:=5\n$q:=->$k\nPL_Bump($q->)\nvK:=$k"),
              0);
    // A 32-bit integer result is a real.
    EXPECT_EQ(h.Kind("vN"), CV_Real);
    EXPECT_EQ(h.Real("vN"), 42);
    // A plain variable is seen and changed; an expression's change is dropped.
    EXPECT_EQ(h.Real("vX"), 3);
    EXPECT_EQ(h.Real("vY"), 1);
    EXPECT_EQ(h.Real("vL"), 11);
    // A method parameter is passed by reference too.
    EXPECT_EQ(h.Real("vP"), 6);
    EXPECT_EQ(h.Real("vR"), 40.5);
    EXPECT_EQ(h.Real("vM"), 18);
    EXPECT_EQ(h.Real("vW"), 7);
    // A missing argument is an empty value.
    EXPECT_EQ(h.Real("vE"), 1);
    // A variable reached through a pointer is passed by reference.
    EXPECT_EQ(h.Real("vZ"), 2);
    EXPECT_EQ(h.Real("vK"), 6);
}

// A line run again binds its call as its first run found it: the same
// results every pass, a pointer followed to the variable it designates at
// each call, and the command found again once the list changed.
TEST(PluginCalls, ALineRunAgainCallsAsItsFirstRunFound)
{
    TestPlugins plugins;
    Harness h;
    h.SetPlugins(&plugins);
    h.DeclareMethods({"passes"});
    h.AddMethod("passes", "vX:=0\nvZ:=0\nvZ2:=0\nvQ:=->vZ\nvT:=\"a\"\n"
                          "For (vI;1;3)\n"
                          "vN:=PL_Add(vI;vI*10)\n"
                          "PL_Bump(vX)\n"
                          "If (vI=2)\nvQ:=->vZ2\nEnd if\n"
                          "PL_Bump(vQ->)\n"
                          "vG:=PL_Greet(vT)\n"
                          "vS:=vS+(PL_Add(vI;1)*2)\n"
                          "End for");
    EXPECT_EQ(h.Run("vS:=0\npasses"), 0);
    EXPECT_EQ(h.Real("vN"), 33);
    EXPECT_EQ(h.Real("vX"), 3);
    EXPECT_EQ(h.Real("vZ"), 1);
    EXPECT_EQ(h.Real("vZ2"), 2);
    EXPECT_EQ(h.Text("vG"), "Hello A");
    EXPECT_EQ(h.Real("vS"), 18);
    EXPECT_EQ(plugins.fCalls, 15);

    // The method's lines keep what their calls found while the list keeps
    // its generation: a command the list no longer finds is an error.
    EXPECT_EQ(h.Run("vS:=0\npasses"), 0);
    EXPECT_EQ(h.Real("vS"), 18);
    EXPECT_EQ(plugins.fCalls, 30);
    plugins.Forget("PL_Greet");
    EXPECT_EQ(h.Run("passes"), 21);
    EXPECT_EQ(h.Real("vX"), 1) << "the pass stops at the call";
}

TEST(PluginCalls, TextsForUnicodeAndLegacyPlugins)
{
    TestPlugins plugins;
    Harness h;
    h.SetPlugins(&plugins);
    EXPECT_EQ(h.Run("vT:=\"world\"\nvG:=PL_Greet(vT)\nvS:=\"caf\"\nvU:=PL_Legacy(vS)"), 0);
    EXPECT_EQ(h.Text("vG"), "Hello world");
    EXPECT_EQ(h.Text("vT"), "WORLD");
    EXPECT_EQ(h.Text("vS"), "caf!");
    EXPECT_EQ(h.Text("vU"), "\xC3\xA9t\xC3\xA9");
}

TEST(PluginCalls, Errors)
{
    struct ErrorCase {
        const char* fCode;
        int fError;
        int fCalls;   // calls that reached the plug-in
    };
    for (const ErrorCase& c : std::vector<ErrorCase>{
             {"vX:=PL_Bump(vX)", 40, 0},              // no result to give
             {"PL_Bump(1;2)", 58, 0},                 // more arguments than declared
             {"PL_Add(1;Upper case(1))", 0, 0},       // a failing argument: no call
             {"PL_Fail", -9939, 1},                   // the plug-in refused the call
         }) {
        TestPlugins plugins;
        Harness h;
        h.SetPlugins(&plugins);
        const int error = h.Run(c.fCode);
        if (c.fError != 0)
            EXPECT_EQ(error, c.fError) << c.fCode;
        else
            EXPECT_NE(error, 0) << c.fCode;
        EXPECT_EQ(plugins.fCalls, c.fCalls) << c.fCode;
    }
}

// Arrays reach the plug-in as a copy of their cell with reals in 10-byte
// form (type 10) or as they are (15) and pointers as legacy records; they
// come back converted.
TEST(PluginCalls, ArraysAndPointersInTheirLegacyForms)
{
    TestPlugins plugins;
    Harness h;
    h.SetPlugins(&plugins);
    EXPECT_EQ(h.Run("Declare real array(aR;2)\naR{1}:=1.5\naR{2}:=20\n"
                    "PL_Scale(aR)\nvA:=aR{1}\nvA2:=aR{2}\n"
                    "PL_ScaleY(aR)\nvA3:=aR{2}\n"
                    "vA1:=1\nvB:=5\nvP:=->vA1\nPL_Retarget(vP)\nvN:=vP->\n"
                    "vK:=PL_Kind(vP)\n"
                    "Declare pointer array(aP;1)\naP{1}:=->vB\nvKA:=PL_Kind(aP)\nvKL:=PL_KindL(aP)\nvM:=aP{1}->\n"
                    "Declare picture array(aI;1)\nvKI:=PL_KindL(aI)"),
              0);
    EXPECT_EQ(h.Real("vA"), 3);
    EXPECT_EQ(h.Real("vA2"), 40);
    EXPECT_EQ(h.Real("vA3"), 80);
    // The plug-in saw the pointer to vA1 and turned it to vB.
    EXPECT_EQ(plugins.fSeenName, "vA1");
    EXPECT_EQ(h.Kind("vP"), CV_Pointer);
    EXPECT_EQ(h.Real("vN"), 5);
    EXPECT_EQ(h.Real("vK"), CV_LegacyPtr);
    EXPECT_EQ(h.Real("vKA"), CV_LegacyPtrArray);
    EXPECT_EQ(h.Real("vKL"), CV_LegacyPtrArray);
    // The array is whole again after the calls.
    EXPECT_EQ(h.Kind("aP"), CV_PointerArray);
    EXPECT_EQ(h.Real("vM"), 5);
    EXPECT_EQ(h.Real("vKI"), CV_PictArray);
    EXPECT_EQ(h.Kind("aI"), CV_PictArray);
}

// Pictures as a picture object (Unicode plug-ins) or a picture handle
// (legacy ones), BLOBs as their handle; both written back and returned.
TEST(PluginCalls, PicturesAndBlobs)
{
    TestPlugins plugins;
    Harness h;
    h.SetPlugins(&plugins);
    EXPECT_EQ(h.Run("vQ:=PL_PictOut\n"
                    "vS0:=PL_Pict(vQ)\nvS1:=PL_Pict(vQ)\nvS2:=PL_PictL(vQ)\nvS3:=PL_PictL(vQ)\nvS4:=PL_Pict(vQ)\n"
                    "Declare picture array(aI;1)\nvS5:=PL_Pict(aI{1})\nvS6:=PL_PictL(aI{1})\nvS7:=PL_Pict(aI{1})\n"
                    "vNE:=(aI{1}=Null value)\nvNQ:=(vQ=Null value)\nvNN:=(Null value#vQ)\n"
                    "Declare blob(vBl)\nvB0:=PL_Blob(vBl)\nvB1:=PL_Blob(vBl)\nvB2:=PL_Blob(5)\n"
                    "vO:=PL_BlobOut\nvB3:=PL_Blob(vO)\nvB4:=PL_Blob(vO)"),
              0);
    // The returned picture, then what each plug-in left in its place.
    EXPECT_EQ(h.Kind("vQ"), CV_Picture);
    EXPECT_EQ(h.Real("vS0"), 3);
    EXPECT_EQ(h.Real("vS1"), 7);
    EXPECT_EQ(h.Real("vS2"), 7);
    EXPECT_EQ(h.Real("vS3"), 4);
    EXPECT_EQ(h.Real("vS4"), 4);
    // An element is passed as a value: an empty picture (no handle for a
    // legacy plug-in), unchanged by the calls.
    EXPECT_EQ(h.Real("vS5"), 0);
    EXPECT_EQ(h.Real("vS6"), -1);
    EXPECT_EQ(h.Real("vS7"), 0);
    // An empty picture equals null; one with data does not.
    EXPECT_TRUE(h.Bool("vNE"));
    EXPECT_FALSE(h.Bool("vNQ"));
    EXPECT_TRUE(h.Bool("vNN"));
    EXPECT_EQ(h.Kind("vBl"), CV_Blob);
    EXPECT_EQ(h.Real("vB0"), 0);
    EXPECT_EQ(h.Real("vB1"), 1);
    EXPECT_EQ(h.Real("vB2"), -1);   // not a BLOB: no handle
    EXPECT_EQ(h.Real("vB3"), 3);
    EXPECT_EQ(h.Real("vB4"), 4);
    EXPECT_EQ(plugins.fSeenByte, 'z');   // the byte appended by the call before

    // A result pointer that is no picture lent to the plug-in gives the
    // empty picture, and the plug-in's object is left alone.
    plugins.fForeignResult = true;
    EXPECT_EQ(h.Run("vF:=PL_PictOut\nvSF:=PL_Pict(vF)\n"), 0);
    EXPECT_EQ(h.Real("vSF"), 0);
    EXPECT_EQ(plugins.fForeign.GetDataSize(), 3u);
}

class PluginFieldCalls : public datatest::DataFixture {};

TEST_F(PluginFieldCalls, AFieldIsPassedByReference)
{
    AddClient("Ann", 41, 10);
    TestPlugins plugins;
    fHarness->SetPlugins(&plugins);
    ASSERT_EQ(fHarness->Run("Select all records([Clients])\n"
                            "Go to first record([Clients])\n"
                            "PL_Bump([Clients]Code)\n"
                            "vCode:=[Clients]Code\n"
                            "PL_Bump([Clients]Code+0)\n"
                            "vAfter:=[Clients]Code\n"),
              0);
    EXPECT_EQ(fHarness->Real("vCode"), 42);
    EXPECT_EQ(fHarness->Real("vAfter"), 42);
}

}  // namespace
