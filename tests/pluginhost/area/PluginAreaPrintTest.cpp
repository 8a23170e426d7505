// A plug-in area in a printed detail, read back from the PDF with
// pdftotext: an area whose plug-in prints by bands grows with the height it
// asks for (the objects below it move down, a band cut by the page's end
// goes on after the footer and the next page's header), and an area that
// does not print by bands prints one band of its own height. The area
// plug-in of tests/plugins/tool logs the print events it receives and
// writes a numbered text at the top of each band.
#include <dlfcn.h>

#include <memory>
#include <regex>

#include "tests/forms/printing/FormPrintingFixture.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "pluginhost/area/VFormObject_Plugin.h"
#include "forms/model/VJSONFormBuild.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONValue.h"
#include "tests/support/PackedField.h"

using namespace ovak;
using namespace printtest;
namespace fs = std::filesystem;

namespace {

// An A5 page: header to 30, the detail to 110 with the area at 50 (40 high)
// and a text under it, the footer to 140.
const char* kBandForm = R"({"markerHeader":30,"markerBody":110,"markerFooter":140,
 "pageFormat":{"paperName":"A5","orientation":"portrait"},
 "pages":[{"objects":{}},{"objects":{
 "title":{"type":"text","text":"BANDS HEADER","left":10,"top":5,"width":200,"height":20},
 "city":{"type":"input","dataSource":"[Sales]City","left":10,"top":32,"width":100,"height":16},
 "area":{"type":"plugin","pluginAreaKind":"%AP_Area","dataSource":"vArea","left":10,"top":50,"width":300,"height":40},
 "end":{"type":"text","text":"END OF DETAIL","left":10,"top":92,"width":200,"height":16},
 "foot":{"type":"text","text":"BANDS FOOTER","left":10,"top":115,"width":200,"height":20}
}}]})";

// The top of the first word of each line of a page that starts with the
// given text, from pdftotext's bounding boxes (points from the page's top).
std::vector<double> TopsOf(const std::string& inBoxes, const std::string& inWord)
{
    std::vector<double> tops;
    const std::regex word("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>" + inWord + "</word>");
    for (auto it = std::sregex_iterator(inBoxes.begin(), inBoxes.end(), word); it != std::sregex_iterator(); ++it)
        tops.push_back(std::stod((*it)[1]));
    return tops;
}

class PluginAreaPrinting : public FormPrinting {
protected:
    static void SetUpTestSuite()
    {
        FormPrinting::SetUpTestSuite();
        plugins_InstallPluginAreas();
    }
    void SetUp() override
    {
        FormPrinting::SetUp();
        const fs::path plugins = fs::path(fDir) / "Plugins";
        fs::create_directories(plugins);
        fs::copy(fs::path(OVAK_TEST_BUNDLES) / "AreaPlugin.bundle", plugins / "AreaPlugin.bundle",
                 fs::copy_options::recursive);
        fBinary = plugins / "AreaPlugin.bundle/Contents/Linux/AreaPlugin";
        fList = std::make_shared<V8ZLoadedPluginList>();
        ASSERT_TRUE(LoadPluginsFromFolder(*fList, VFilePath(VString(plugins.string().c_str())), 3));
        fList->SetReady();
        (void)callpacks(*fList, kPluginMsg_ClientInit, 0, 0);
        fDatabase->SetPluginList(fList);
        Call<void (*)()>("AP_ClearEventLog");
    }
    void TearDown() override
    {
        fDatabase->SetPluginList(nullptr);
        FormPrinting::TearDown();
        fList.reset();
    }
    template <typename F, typename... A>
    void Call(const char* inName, A... inArgs)
    {
        void* handle = ::dlopen(fBinary.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(handle, nullptr);
        auto f = reinterpret_cast<F>(::dlsym(handle, inName));
        ::dlclose(handle);
        ASSERT_NE(f, nullptr) << inName;
        f(inArgs...);
    }
    std::string EventLog()
    {
        void* handle = ::dlopen(fBinary.c_str(), RTLD_NOW | RTLD_NOLOAD);
        auto log = handle != nullptr ? reinterpret_cast<const char* (*)()>(::dlsym(handle, "AP_GetEventLog")) : nullptr;
        if (handle != nullptr)
            ::dlclose(handle);
        return log != nullptr ? log() : "(not loaded)";
    }
    void PrintSales()
    {
        WriteForm("Bands", kBandForm);
        ASSERT_EQ(fHarness->Run("vArea:=0\nSelect all records([Sales])\nOrder selection by([Sales];[Sales]City;>)\n"
                                "Print selection([Sales];*)\nvOK:=OK\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vOK"), 1);
    }
    // The heights of the bands the plug-in printed, in order.
    std::vector<int> BandHeights()
    {
        std::vector<int> heights;
        const std::string log = EventLog();
        const std::regex band("29:-?[0-9]+:([0-9]+)");
        for (auto it = std::sregex_iterator(log.begin(), log.end(), band); it != std::sregex_iterator(); ++it)
            heights.push_back(std::stoi((*it)[1]));
        return heights;
    }

    template <typename R>
    R Get(const char* inName)
    {
        void* handle = ::dlopen(fBinary.c_str(), RTLD_NOW | RTLD_NOLOAD);
        auto f = handle != nullptr ? reinterpret_cast<R (*)()>(::dlsym(handle, inName)) : nullptr;
        if (handle != nullptr)
            ::dlclose(handle);
        return f != nullptr ? f() : R(-1);
    }

    fs::path fBinary;
    std::shared_ptr<V8ZLoadedPluginList> fList;
};

}   // namespace

// The plug-in answers 104 to the print test and asks for 200 points: the
// detail grows by them, one band of 200 printed where the area lies, the
// text under the area pushed down with it; the area starts once for the
// run (its print test once) and ends with it.
TEST_F(PluginAreaPrinting, AnAreaPrintedByBandsGrowsWithTheHeightItAsks)
{
    AddSale("East", "Ecity1", 1);
    AddSale("East", "Ecity2", 2);
    Call<void (*)(int)>("AP_PrintByBands", 200);
    PrintSales();
    EXPECT_EQ(BandHeights(), (std::vector<int>{200, 200})) << EventLog();
    const std::string log = EventLog();
    EXPECT_EQ(Count(log, " 27"), 1) << log;
    EXPECT_NE(log.find("28:cairo"), std::string::npos) << log;
    EXPECT_LT(log.find(" 27"), log.find("29:"));
    EXPECT_NE(log.rfind("17:130"), std::string::npos) << log;
    EXPECT_GT(log.rfind("17:130"), log.rfind("29:"));
    const std::string text = PDFText();
    EXPECT_EQ(Count(text, "PLUGIN BAND"), 2) << text;
    EXPECT_LT(text.find("Ecity1"), text.find("PLUGIN BAND 1"));
    EXPECT_LT(text.find("PLUGIN BAND 1"), text.find("END OF DETAIL"));
    EXPECT_LT(text.find("END OF DETAIL"), text.find("Ecity2"));
    // The text under the area lies 200 points (the band) below the band's
    // top instead of the area's 40.
    const std::string boxes = RunTool({"pdftotext", "-bbox", fPDF, "-"});
    const std::vector<double> bands = TopsOf(boxes, "PLUGIN"), ends = TopsOf(boxes, "END");
    ASSERT_EQ(bands.size(), 2u) << boxes;
    ASSERT_EQ(ends.size(), 2u) << boxes;
    EXPECT_NEAR(ends[0] - bands[0], 200, 12);
    EXPECT_NEAR(ends[1] - bands[1], 200, 12);
}

// Taller than what is left of the page, the band stops at the footer and
// goes on after the next page's header with the height still asked for;
// an area whose plug-in does not print by bands prints one band of its own
// height, where it lies.
TEST_F(PluginAreaPrinting, ABandCutByThePageGoesOnAndAFixedAreaPrintsItsOwnHeight)
{
    AddSale("East", "Ecity1", 1);
    Call<void (*)(int)>("AP_PrintByBands", 900);
    PrintSales();
    const std::vector<int> heights = BandHeights();
    ASSERT_EQ(heights.size(), 2u) << EventLog();
    EXPECT_EQ(heights[0] + heights[1], 900);
    EXPECT_GT(heights[0], 300);
    const std::vector<std::string> pages = Pages(PDFText());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_LT(pages[0].find("PLUGIN BAND 1"), pages[0].find("BANDS FOOTER"));
    EXPECT_EQ(pages[0].find("END OF DETAIL"), std::string::npos);
    EXPECT_LT(pages[1].find("BANDS HEADER"), pages[1].find("PLUGIN BAND 2"));
    EXPECT_LT(pages[1].find("PLUGIN BAND 2"), pages[1].find("END OF DETAIL"));

    // Not by bands: the area prints as it lies, asked for its height and
    // given its own 40 points.
    Call<void (*)()>("AP_ClearEventLog");
    Call<void (*)(int)>("AP_PrintByBands", 0);
    PrintSales();
    EXPECT_EQ(BandHeights(), (std::vector<int>{40})) << EventLog();
    const std::string text = PDFText();
    EXPECT_EQ(Pages(text).size(), 1u);
    EXPECT_LT(text.find("PLUGIN BAND 1"), text.find("END OF DETAIL"));
}

// The table of the printed form reaches the plug-in in its initialisation
// record.
TEST_F(PluginAreaPrinting, ThePrintedAreaIsToldItsFormsTable)
{
    AddSale("East", "Ecity1", 1);
    PrintSales();
    EXPECT_EQ(Get<int>("AP_GetLastInitTable"), kSales);
}

// An area of a form of a table follows the table's current record: once
// another record becomes current, the next synchronisation tells the
// plug-in (69, acknowledged) and a second one says nothing; a save tells it
// (70 with the save flag) unless the record changed unacknowledged since.
// Described, the area gives its variable, its focus and its kind.
TEST_F(PluginAreaPrinting, AnAreaHearsTheCurrentRecordChangeAndTheSave)
{
    AddSale("East", "Ecity1", 1);
    AddSale("East", "Ecity2", 2);
    ASSERT_EQ(fHarness->Run("vArea:=0\nSelect all records([Sales])"), 0);
    ASSERT_TRUE(Table(kSales)->FirstRecord(0));
    VFormContext_runtime form(fDatabase.Get(), Table(kSales)->GetTableProxy(), &fHarness->Context());
    obj** record = newlien();
    lienobj* active = ObjRecord<lienobj>(record);
    active->type = kObjType_Active;
    active->controlKind = 11;
    active->bounds = Rect{10, 10, 50, 110};
    active->dataSource = VString("vArea");
    jsonform::SetFormatText(active, VString("%AP_Area"));
    {
        VFormObject_Plugin area(&form, record, 1);
        area.PageOpened(1);
        area.CallInit(IFormPluginArea::kMode_Display);
        ASSERT_TRUE(area.IsInitialised());
        EXPECT_EQ(Get<int>("AP_GetLastInitTable"), kSales);
        Call<void (*)()>("AP_ClearEventLog");
        area.Synchronize();
        area.SaveIntoField(true);
        EXPECT_EQ(EventLog(), "70:1") << "nothing changed: the save alone";
        Call<void (*)()>("AP_ClearEventLog");
        ASSERT_TRUE(Table(kSales)->NextRecord(0));
        area.Synchronize();
        area.Synchronize();
        area.SaveIntoField(false);
        EXPECT_EQ(EventLog(), "69:0 70:0") << "the object index: 0 outside a form's objects";

        VRefPtr<VJSONObject> description = AdoptRef(area.RetainOwnJSONDescription());
        ASSERT_TRUE(description);
        VString kind, source;
        EXPECT_TRUE(description->GetPropertyAsString(VString("pluginAreaKind"), kind));
        EXPECT_TRUE(description->GetPropertyAsString(VString("dataSource"), source));
        EXPECT_EQ(kind.ToStdString(), "%AP_Area");
        EXPECT_EQ(source.ToStdString(), "vArea");
        EXPECT_TRUE(description->GetProperty(VString("focusable")).GetBool());
        area.CallDeInit(IFormPluginArea::kMode_Display);
    }
    DisposeObjHandle(record);
}

// While a print job is open, a plug-in gets its settings, their paper and
// the job as opaque objects; without a job, zeros.
TEST_F(PluginAreaPrinting, APluginAsksForThePrintJobUnderWay)
{
    V8ZPluginContext call(1, &fHarness->Context());
    parm none{};
    none.value1 = 5;
    entreeexterne(-cbPrintData, &none);
    const auto noneValue = none.value1;   // a field of the packed block
    EXPECT_EQ(noneValue, 0);
    EXPECT_EQ(testsupport::Unpacked(none.value3), 0);
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    ASSERT_TRUE(manager.OpenPrinter());
    ASSERT_TRUE(manager.OpenPrinterDoc());
    parm open{};
    entreeexterne(-cbPrintData, &open);
    const VRefPtr<VPrintJob> job = manager.RetainPrintJob();
    manager.ClosePrinterDoc();
    manager.ClosePrinter();
    ASSERT_TRUE(job);
    EXPECT_EQ(testsupport::Unpacked(open.value3), int64_t(reinterpret_cast<intptr_t>(job.Get())));
    EXPECT_EQ(testsupport::Unpacked(open.value1), int64_t(reinterpret_cast<intptr_t>(&job->GetSettings())));
    EXPECT_EQ(testsupport::Unpacked(open.value2), int64_t(reinterpret_cast<intptr_t>(job->GetSettings().GetPaper())));
}

// A plug-in puts the print settings back to their defaults, except while a
// printing job is under way.
TEST_F(PluginAreaPrinting, APluginResetsThePrintSettingsOutsideAJob)
{
    V8ZPluginContext call(1, &fHarness->Context());
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    manager.GetPrintSettings().SetCopies(3);
    ASSERT_TRUE(manager.StartPrintingJob());
    parm during{};
    entreeexterne(-cbDefaultPrintSettings, &during);
    const int32_t copiesDuring = manager.GetPrintSettings().GetCopies();
    manager.EndPrintingJob();
    EXPECT_EQ(copiesDuring, 3);
    parm after{};
    entreeexterne(-cbDefaultPrintSettings, &after);
    EXPECT_EQ(manager.GetPrintSettings().GetCopies(), 1);
}
