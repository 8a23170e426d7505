// The passive objects of a running form: the class built for each record,
// labels and group boxes whose references follow their variables at each
// synchronisation, a turned label, an opaque label's background, and a PNG
// of a sample form holding every kind of object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "InterpreterHarness.h"
#include "database/VDBTableContext_db8z.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/objects/detail/VFormObject_BooleanField.h"
#include "forms/objects/VFormObject_Passive.h"
#include "forms/objects/VFormObject_Shape.h"
#include "forms/objects/detail/VFormObject_StaticText.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VFile.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/forms/support/BinaryFormChunks.h"
#include "tests/forms/support/BinaryFormRecords.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"
#include "tests/opening/windows/WindowsFixture.h"
#include "tests/support/GoldenImage.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;
using namespace binaryformtest;
namespace fs = std::filesystem;

namespace {

fs::path DataFile(const char* inName) { return fs::path(OVAK_TEST_DATA_DIR) / inName; }

// The six cells of the picture controls' grid, row by row (3 columns, 2
// rows of 20 x 10).
const VColor kCells[] = {VColor(255, 0, 0),   VColor(0, 255, 0),   VColor(0, 0, 255),
                         VColor(255, 255, 0), VColor(0, 255, 255), VColor(255, 0, 255)};

// A variable object of a stored binary form: kind, variable, display
// format and bounds.
Writer StoredVariable(int inKind, const char* inName, const char* inVariable, const char* inFormat, int inTop,
                      int inLeft, int inBottom, int inRight)
{
    VarSpec spec;
    spec.name = inName;
    spec.variable = inVariable;
    spec.subtype = inKind;
    spec.format = inFormat;
    spec.dataType = 1;   // a real
    Writer chunk = VarChunk(false, spec);
    Writer bounds{false, {}};
    Bounds(bounds, inTop, inLeft, inBottom, inRight);
    std::copy(bounds.b.begin(), bounds.b.end(), chunk.b.begin());
    return chunk;
}

// The matrix of the sample form: 2 rows and 3 columns of 24 x 20 in a
// frame at (330, 180).
constexpr int kMatrixLeft = 330, kMatrixTop = 180, kMatrixWidth = 72, kMatrixHeight = 40;

// The kinds that only stored binary forms hold: a dial, a horizontal
// scroll bar, an object group with one member and a matrix, on page 1.
std::vector<uint8_t> StoredKinds()
{
    Writer layo = LayoutOfOnePage(false);
    layo.Chunk("VAR ", StoredVariable(14, "dial", "vDial", "0;100;10;1;0", 10, 330, 70, 390));
    layo.Chunk("VAR ", StoredVariable(32, "scroll", "vScroll", "0;100;1;10;10;0", 80, 320, 96, 410));
    Writer group{false, {}};
    Bounds(group, 110, 320, 170, 410);
    ShapeTail(group, "members", 0, 0, 0, 0);
    layo.Chunk("GRUP", group);
    Writer members{false, {}};
    members.Id("OBJG");
    Writer member{false, {}};
    Bounds(member, 125, 335, 155, 395);
    ShapeTail(member, "member", 0, 0, 0, 0);
    members.Chunk("RECT", member);
    layo.Chunk("FORM", members);
    Writer matrix{false, {}};
    Bounds(matrix, kMatrixTop, kMatrixLeft, kMatrixTop + kMatrixHeight, kMatrixLeft + kMatrixWidth);
    PString(matrix, "matrix");
    matrix.N(0, 4);   // look
    matrix.N(0, 2);   // plain border
    matrix.N(0, 1);   // resizing
    matrix.N(2, 2);   // rows
    matrix.N(3, 2);   // columns
    layo.Chunk("GRID", matrix);
    return StoredLayout(layo);
}

// The sample form: the JSON form file of the fixtures, whose page 1 also
// gets the records that the binary reader makes of the stored kinds, as
// JSON forms have no dial, scroll bar, object group or matrix.
class SampleForm : public VJSONForm {
public:
    explicit SampleForm(const VJSONForm& inLoaded)
        : VJSONForm(inLoaded.GetDatabase(), inLoaded.GetTable(), inLoaded.GetName(), inLoaded.GetFolder(),
                    inLoaded.GetFormObject())
    {}
    obj** CreateObjectList() const override
    {
        obj** form = VJSONForm::CreateObjectList();
        const std::vector<uint8_t> bytes = StoredKinds();
        obj** stored = Read(bytes);
        EXPECT_NE(stored, nullptr);
        if (form == nullptr || stored == nullptr) {
            ClearForm(&stored, false);
            return form;
        }
        VObjPage& from = ObjRecord<debut>(stored)->pages[1];
        for (obj** r = std::exchange(from, VObjPage()).first; r != nullptr;) {
            obj** next = (*r)->next;
            (void)ObjRecord<debut>(form)->Append(1, r);
            r = next;
        }
        ClearForm(&stored, false);
        return form;
    }
};

// A real base whose Flags table has one Boolean field, Done, with one
// record, false and loaded, for the sample form's Boolean field object.
class FlagsBase : public datatest::DataFixture {
public:
    static constexpr int16_t kFlags = 3;

    void Open()
    {
        DataFixture::SetUp();
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> flags(fBase->CreateTable(VString("Flags"), {datatest::FieldDef("Done", DB8Z_Bool)}, err),
                                  false);
        ASSERT_TRUE(flags) << err;
        ASSERT_TRUE(InitTableProxies());
        VDBTableContext* t = Table(kFlags);
        ASSERT_TRUE(t->CreateRecord(0));
        datatest::Cell done{};
        BuildEmptyCV(CV_Bool, 0, &done);
        cv_Set<int16_t>(done, kCVOffPayload, 0);
        ASSERT_EQ(t->GetCurrentRecord()->SetFieldValue(1, &done, 2), 0);
        ASSERT_TRUE(t->SaveCurrentRecord(0));
    }
    void Close() { DataFixture::TearDown(); }
    interp_test::Harness& Harness() { return *fHarness; }
    V8ZDatabase* Database() { return fDatabase.Get(); }

private:
    void TestBody() override {}
};

class PassiveObjects : public ovak_test::WindowsTest {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        WindowsTest::SetUp();
        fBase.Open();
        ASSERT_FALSE(HasFatalFailure());
        fHarness = &fBase.Harness();
        fContext = std::make_unique<VFormContext_runtime>(fBase.Database(), nullptr, &fHarness->Context());
        ASSERT_EQ(fHarness->Run("vName:=\"Ann\"\nDeclare picture(vGrid)"), 0);
        SetGridPicture();
        VRefPtr<IFile> file = AdoptRef<IFile>(new VFile(VFilePath(VString(DataFile("every-kind.json").c_str()))));
        VRefPtr<VJSONForm> loaded = AdoptRef(VJSONFormLoader::CreateForm(
            VJSONFormLoader::Environment{}, nullptr, nullptr, file.Get(), VString("Sample"), nullptr));
        ASSERT_TRUE(loaded);
        fForm = AdoptRef<VJSONForm>(new SampleForm(*loaded));
        ASSERT_TRUE(fContext->LoadForm(fForm.Get()));
    }
    // The grid of kCells, 60 x 20, in the picture variable vGrid.
    void SetGridPicture()
    {
        const fs::path file = fs::path(testing::TempDir()) / "passive-sample-grid.png";
        VImageGraphicContext grid(60, 20);
        for (int i = 0; i < 6; ++i) {
            grid.SetFillColor(kCells[i]);
            grid.FillRect(VRect{double(i % 3) * 20, double(i / 3) * 10, 20, 10});
        }
        ASSERT_TRUE(grid.SaveAsPNG(file));
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        VPicture picture;
        ASSERT_EQ(picture.FromPtr(bytes.data(), bytes.size(), VString(".png")), VE_OK);
        VRefPtr<VDataSource> source =
            AdoptRef<VDataSource>(new VDataSource_variable(&fHarness->Context(), 1, VString("vGrid"), kDSOpt_Convert));
        ASSERT_EQ(source->SetVPicture(picture), 0);
    }
    void TearDown() override
    {
        if (fEntry)
            fEntry->Close();
        fEntry.reset();
        fContext.reset();
        fForm = nullptr;
        fBase.Close();
        WindowsTest::TearDown();
    }
    // The form in a window's data entry, as it runs on screen.
    saisierec_runtime& OpenEntry()
    {
        fWindow = WindowsTest::Open(kWindowLevel_Document, true, 0, VRect{100, 100, 420, 300});
        fEntry = std::make_unique<saisierec_runtime>(fBase.Database(), nullptr, &fHarness->Context(), fWindow);
        EXPECT_TRUE(fEntry->LoadForm(fForm.Get()));
        fEntry->Open();
        return *fEntry;
    }
    VFormObject_runtime& Object(const char* inName)
    {
        VFormObject_runtime* object = fContext->FindObjectByName(VString(inName));
        EXPECT_NE(object, nullptr) << inName;
        return *object;
    }

    FlagsBase fBase;
    interp_test::Harness* fHarness = nullptr;   // the base's
    VRefPtr<VJSONForm> fForm;
    std::unique_ptr<VFormContext_runtime> fContext;
    VWindow fWindow;
    std::unique_ptr<saisierec_runtime> fEntry;
};

bool Contains(const std::vector<std::string>& inLines, const std::string& inPart)
{
    for (const std::string& line : inLines)
        if (line.find(inPart) != std::string::npos)
            return true;
    return false;
}

}   // namespace

TEST_F(PassiveObjects, EachRecordBuildsItsClass)
{
    EXPECT_EQ(typeid(Object("box")), typeid(VFormObject_Shape));
    EXPECT_EQ(typeid(Object("round")), typeid(VFormObject_Shape));
    EXPECT_EQ(typeid(Object("disc")), typeid(VFormObject_Shape));
    EXPECT_EQ(typeid(Object("rule")), typeid(VFormObject_Shape));
    EXPECT_EQ(typeid(Object("label")), typeid(VFormObject_StaticText));
    EXPECT_EQ(typeid(Object("group")), typeid(VFormObject_GroupBox));
    EXPECT_EQ(static_cast<VFormObject_Shape&>(Object("round")).GetUserType(), 33);
    EXPECT_EQ(static_cast<VFormObject_StaticText&>(Object("label")).GetUserType(), 1);
    EXPECT_EQ(static_cast<VFormObject_GroupBox&>(Object("group")).GetUserType(), 30);
}

// An object group draws only the frame of its appearance: nothing without
// one, nothing while hidden.
TEST_F(PassiveObjects, AnObjectGroupDrawsTheFrameOfItsAppearance)
{
    auto* group = new obj();
    initNewObjHandle(group);
    group->type = kObjType_ObjectGroup;
    group->name = VString("members");
    group->bounds = Rect{20, 10, 80, 110};
    obj** record = MakeObjHandle(group);
    ASSERT_NE(record, nullptr);
    {
        std::unique_ptr<VFormObject_runtime> object(InstantiatePassiveObject(fContext.get(), record, 1, nullptr));
        auto* drawn = dynamic_cast<VFormObject_ObjectGroup*>(object.get());
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->GetUserType(), 21);
        const auto paint = [&] {
            VRecordingGraphicContext log;
            drawn->DoPaint(log, false);
            return log.GetLines();
        };
        EXPECT_FALSE(Contains(paint(), "rect")) << "no appearance";
        drawn->SetAppearance(1);
        const std::vector<std::string> framed = paint();
        EXPECT_TRUE(Contains(framed, "rect")) << ::testing::PrintToString(framed);
        (*record)->flags |= kObjFlag_Hidden;
        EXPECT_FALSE(Contains(paint(), "rect")) << "hidden";
    }
    DisposeObjHandle(record);
}

TEST_F(PassiveObjects, LabelsAndGroupBoxesFollowTheirVariables)
{
    VString title;
    Object("label").GetTitle(title);
    EXPECT_EQ(title.ToStdString(), "Hi Ann");
    Object("group").GetTitle(title);
    EXPECT_EQ(title.ToStdString(), "Group Ann");

    VRecordingGraphicContext log;
    static_cast<VFormObject_StaticText&>(Object("label")).DoPaint(log, false);
    EXPECT_TRUE(Contains(log.GetLines(), "\"Hi Ann\"")) << log.GetLog();

    // A new value shows after the next synchronisation, in both objects.
    ASSERT_EQ(fHarness->Run("vName:=\"Bob\""), 0);
    fContext->Synchronize();
    Object("label").GetTitle(title);
    EXPECT_EQ(title.ToStdString(), "Hi Bob");
    log.ClearLog();
    static_cast<VFormObject_GroupBox&>(Object("group")).DoPaint(log, false);
    EXPECT_TRUE(Contains(log.GetLines(), "\"Group Bob\"")) << log.GetLog();
}

TEST_F(PassiveObjects, OpaqueAndTurnedLabels)
{
    auto& opaque = static_cast<VFormObject_StaticText&>(Object("opaque"));
    VRecordingGraphicContext log;
    opaque.DoPaint(log, false);
    EXPECT_TRUE(Contains(log.GetLines(), "fill-rect 140,60,80,20 color=#0000FFFF")) << log.GetLog();
    // A transparent label fills nothing.
    log.ClearLog();
    static_cast<VFormObject_StaticText&>(Object("label")).DoPaint(log, false);
    EXPECT_FALSE(Contains(log.GetLines(), "fill-rect")) << log.GetLog();

    auto& turned = static_cast<VFormObject_StaticText&>(Object("turned"));
    EXPECT_EQ(turned.GetTextAngle(), 90);
    log.ClearLog();
    turned.DoPaint(log, false);
    EXPECT_TRUE(Contains(log.GetLines(), "transform matrix=")) << log.GetLog();
    // The best size turns with the text; other angles are refused.
    int32_t width = 0, height = 0, flatWidth = 0, flatHeight = 0;
    turned.GetBestSize(width, height, 0);
    turned.SetTextAngle(45);
    EXPECT_EQ(turned.GetTextAngle(), 90);
    turned.SetTextAngle(0);
    turned.GetBestSize(flatWidth, flatHeight, 0);
    EXPECT_GT(flatWidth, 0);
    EXPECT_EQ(width, flatHeight);
    EXPECT_EQ(height, flatWidth);
}

// The sample form drawn to a PNG file: each kind of object leaves its
// pixels in its own rectangle, the colours of fills, picture cells and
// styled runs where they are known, a matrix's lines between its rows and
// columns, a Boolean field's choice following its record, and an object
// group's frame only once it has an appearance.
TEST_F(PassiveObjects, SampleFormWithEveryKindDrawsToPNG)
{
    saisierec_runtime& entry = OpenEntry();
    const auto shoot = [&](const char* inFile) {
        std::unique_ptr<VPicture> picture(entry.TakeScreenshot());
        EXPECT_NE(picture, nullptr);
        const fs::path file = fs::path(testing::TempDir()) / inFile;
        FILE* out = std::fopen(file.c_str(), "wb");
        EXPECT_NE(out, nullptr);
        if (picture != nullptr && out != nullptr) {
            EXPECT_EQ(std::fwrite(picture->GetDataPtr(), 1, picture->GetDataSize(), out), picture->GetDataSize());
        }
        if (out != nullptr)
            std::fclose(out);
        return ovak_test::GoldenImage(ovak_test::ReadGoldenPNG(file));
    };
    // Values given once the form runs show after the next synchronisation.
    ASSERT_EQ(fHarness->Run(R"(vPicButton:=2
vPicMenu:=4
vDial:=40
vScroll:=40
vStyled:="<span>plain <span style=\"color:#FF0000\">red red red</span></span>")"),
              0);
    entry.Synchronize();
    const ovak_test::GoldenImage plain = shoot("passive-sample-form-plain.png");
    VFormObject_runtime* group = entry.FindObjectByName(VString("members"));
    ASSERT_NE(group, nullptr);
    group->SetAppearance(1);
    // The Boolean field shows its record's false, then true.
    ASSERT_EQ(fHarness->Run("[Flags]Done:=True"), 0);
    entry.Synchronize();
    const ovak_test::GoldenImage shot = shoot("passive-sample-form.png");
    ASSERT_TRUE(shot.Valid());
    ASSERT_TRUE(plain.Valid());
    EXPECT_EQ(shot.Width(), 420);
    EXPECT_EQ(shot.Height(), 300);
    constexpr uint32_t kBackground = 0xECECEC;
    auto pixel = [&](int x, int y) { return shot.At(x, y) & 0xFFFFFF; };
    auto rgb = [](const VColor& inColor) {
        return uint32_t(inColor.GetRed()) << 16 | uint32_t(inColor.GetGreen()) << 8 | inColor.GetBlue();
    };
    // The pixels of a rectangle that are not the form's background, and
    // those near pure red.
    auto drawn = [](const ovak_test::GoldenImage& inShot, int inLeft, int inTop, int inWidth, int inHeight) {
        int count = 0;
        for (int y = inTop; y < inTop + inHeight; ++y)
            for (int x = inLeft; x < inLeft + inWidth; ++x)
                count += (inShot.At(x, y) & 0xFFFFFF) != kBackground ? 1 : 0;
        return count;
    };
    auto red = [&](int inLeft, int inTop, int inWidth, int inHeight) {
        int count = 0;
        for (int y = inTop; y < inTop + inHeight; ++y)
            for (int x = inLeft; x < inLeft + inWidth; ++x) {
                const uint32_t c = pixel(x, y);
                count += (c >> 16) > 180 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90 ? 1 : 0;
            }
        return count;
    };
    EXPECT_EQ(drawn(shot, 0, 292, 420, 8), 0) << "the empty band at the bottom";

    // Every object leaves pixels in its rectangle: about half of what it
    // draws today, so that a kind that draws nothing, or only a line of
    // text where it should fill or frame, fails.
    struct Kind {
        const char* fName;
        int fLeft, fTop, fWidth, fHeight;
        int fMinimum;
    } kinds[] = {
        {"box", 10, 10, 60, 40, 2000},       {"round", 80, 10, 60, 40, 1000},
        {"disc", 150, 10, 40, 40, 1000},     {"rule", 200, 28, 100, 4, 150},
        {"label", 10, 60, 120, 20, 80},      {"opaque", 140, 60, 80, 20, 1200},
        {"turned", 290, 60, 20, 60, 250},    {"group", 10, 90, 200, 60, 4000},
        {"ok", 20, 110, 70, 22, 700},        {"check", 100, 110, 80, 20, 200},
        {"radio", 20, 160, 80, 20, 150},     {"entry", 110, 160, 90, 20, 900},
        {"bar", 210, 160, 100, 16, 250},     {"ruler", 210, 185, 100, 24, 250},
        {"tabs", 220, 90, 90, 60, 2500},     {"bevel", 10, 225, 70, 24, 700},
        {"picButton", 90, 225, 40, 20, 700}, {"picMenu", 140, 225, 40, 20, 700},
        {"styled", 10, 265, 170, 24, 2000},  {"outline", 190, 220, 120, 70, 3000},
        {"dial", 330, 10, 60, 60, 600},      {"scroll", 320, 80, 90, 16, 600},
        {"members", 320, 110, 90, 60, 900},  {"matrix", kMatrixLeft, kMatrixTop, kMatrixWidth, kMatrixHeight, 1400},
    };
    for (const Kind& k : kinds) {
        EXPECT_NE(entry.FindObjectByName(VString(k.fName)), nullptr) << k.fName;
        EXPECT_GE(drawn(shot, k.fLeft, k.fTop, k.fWidth, k.fHeight), k.fMinimum) << k.fName;
    }
    EXPECT_EQ(pixel(40, 30), 0xFFFF00u);    // the filled rectangle
    EXPECT_EQ(pixel(170, 30), 0x00FF00u);   // the oval's centre
    EXPECT_EQ(pixel(216, 77), 0x0000FFu);   // the opaque label's background
    // The picture button shows the cell of its value, the pop-up the cell
    // of its choice.
    EXPECT_EQ(pixel(110, 235), rgb(kCells[2]));
    EXPECT_EQ(pixel(160, 235), rgb(kCells[3]));
    // The styled entry draws its red run; nothing else near it is red.
    EXPECT_GT(red(10, 265, 170, 24), 10);
    EXPECT_EQ(red(0, 250, 420, 14), 0);
    // The matrix: black lines across each row of cells at its frame and
    // between its 3 columns, 24 pixels apart; down each column at its frame
    // and between its 2 rows, 20 apart; each cell filled white.
    const auto blackAlong = [&](bool inAcross, int inAt, int inFrom, int inLength) {
        std::vector<int> found;
        for (int i = inFrom - 2; i < inFrom + inLength + 2; ++i)
            if ((inAcross ? pixel(i, inAt) : pixel(inAt, i)) == 0)
                found.push_back(i - inFrom);
        return found;
    };
    const auto spaced = [](std::vector<int> inFound, int inStep, size_t inCount) {
        if (inFound.size() != inCount || inFound[0] < -1 || inFound[0] > 0)
            return false;
        for (size_t i = 1; i < inFound.size(); ++i)
            if (inFound[i] - inFound[i - 1] != inStep)
                return false;
        return true;
    };
    for (int row = 0; row < 2; ++row) {
        const int y = kMatrixTop + 10 + row * 20;
        const std::vector<int> across = blackAlong(true, y, kMatrixLeft, kMatrixWidth);
        EXPECT_TRUE(spaced(across, 24, 4)) << "row " << row << ": " << ::testing::PrintToString(across);
        for (int column = 0; column < 3; ++column) {
            const int x = kMatrixLeft + 12 + column * 24;
            EXPECT_EQ(pixel(x, y), 0xFFFFFFu) << "cell " << row << "," << column;
            if (row == 0) {
                const std::vector<int> down = blackAlong(false, x, kMatrixTop, kMatrixHeight);
                EXPECT_TRUE(spaced(down, 20, 3)) << "column " << column << ": " << ::testing::PrintToString(down);
            }
        }
    }
    // The Boolean field: two choices with their labels, the selected one
    // filled with the accent blue; the selection moves to the other choice
    // once the field is true.
    const auto blue = [&](const ovak_test::GoldenImage& inShot, int& outCount) {
        outCount = 0;
        int sum = 0;
        for (int y = 240; y < 260; ++y)
            for (int x = 330; x < 410; ++x) {
                const uint32_t c = inShot.At(x, y) & 0xFFFFFF;
                if ((c & 0xFF) > 200 && (c >> 16) < 100) {
                    ++outCount;
                    sum += x;
                }
            }
        return outCount > 0 ? sum / outCount : -1;
    };
    const auto dark = [&](const ovak_test::GoldenImage& inShot) {
        int count = 0;
        for (int y = 240; y < 260; ++y)
            for (int x = 330; x < 410; ++x) {
                const uint32_t c = inShot.At(x, y) & 0xFFFFFF;
                count += (c >> 16) < 100 && ((c >> 8) & 0xFF) < 100 && (c & 0xFF) < 100 ? 1 : 0;
            }
        return count;
    };
    EXPECT_EQ(typeid(*entry.FindObjectByName(VString("flag"))), typeid(VFormObject_BooleanField));
    int falseBlue = 0, trueBlue = 0;
    const int falseAt = blue(plain, falseBlue), trueAt = blue(shot, trueBlue);
    for (int count : {falseBlue, trueBlue}) {
        EXPECT_GE(count, 40) << "one choice selected";
        EXPECT_LE(count, 120) << "only one choice selected";
    }
    EXPECT_GE(std::abs(trueAt - falseAt), 30) << "the selection moved to the other choice";
    EXPECT_GE(dark(shot), 25) << "the labels";
    // The object group's own frame: on its edge once it has an appearance,
    // the form's background before.
    EXPECT_EQ(drawn(plain, 316, 104, 98, 10), 0);
    EXPECT_GE(drawn(shot, 316, 104, 98, 10), 90);
}

// Only the object holding the focus shows its ring, and only while its
// window looks active and its ring is not hidden.
TEST_F(PassiveObjects, OnlyTheFocusedObjectOfAnActiveWindowShowsItsFocusRing)
{
    saisierec_runtime& entry = OpenEntry();
    const auto ringed = [&] {
        std::vector<std::string> names;
        for (int32_t i = 0; i < entry.GetObjectCount(); ++i) {
            auto* object = dynamic_cast<VFormObject_runtime*>(entry.GetObjectAt(i));
            if (object != nullptr && object->ShouldShowFocusRing())
                names.push_back(object->GetName().ToStdString());
        }
        return names;
    };
    auto* focused = dynamic_cast<VFormObject_runtime*>(entry.GetFocusedObject());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(ringed(), std::vector<std::string>{focused->GetName().ToStdString()});
    VFormObject_runtime* bevel = entry.FindObjectByName(VString("bevel"));
    ASSERT_NE(bevel, nullptr);
    ASSERT_NE(bevel, focused);
    ASSERT_TRUE(bevel->TakeFocus());
    EXPECT_EQ(ringed(), std::vector<std::string>{"bevel"});
    // A window that no longer looks active shows no ring.
    entry.HandleActivate();   // the activation of its opening
    manager->WindowDidSystemDeactivate(fWindow);
    entry.HandleActivate();
    ASSERT_FALSE(entry.WindowLooksActive());
    EXPECT_TRUE(ringed().empty());
    manager->WindowDidSystemActivate(fWindow);
    entry.HandleActivate();
    EXPECT_EQ(ringed(), std::vector<std::string>{"bevel"});
    // Nor does an object whose ring is hidden.
    bevel->GetActiveRecord()->hideFocusRing = 1;
    EXPECT_TRUE(ringed().empty());
}
