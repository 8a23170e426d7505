// bench-libs: pictures soap resources coreruntime interpreter language values database opening methods platform_graphics platform_zip platform_mac platform_core platform_ipc toolbox GTest::gtest PkgConfig::BENCH_PIXBUF
// Picture commands on a 4000 x 3000 JPEG against direct gdk-pixbuf calls
// doing the same work, measured in the same run (the "ratio" counter is our
// time divided by the anchor's; goal: at most 1.3):
// - Create thumbnail (160 x 120) vs loading the JPEG, scaling it and saving
//   the result as PNG with gdk-pixbuf;
// - Convert picture to JPEG at quality 0.8 vs loading the JPEG and saving
//   it again as JPEG at quality 80 with gdk-pixbuf.
// And 100,000 reads of 50 pictures of a binary database's picture library
// through Get picture from library vs the same reads through the library's
// picture cache alone (goal: at most 1.5); the "decodes" counter is how
// many times the cache decoded a picture (one per picture and stamp: 50);
// "loop_ms" is the same loop with the command left out (the interpreter's
// floor under it). BM_GetPictureFromLibraryByVariable does the same reads
// with the id put in a variable first and the variable given to the
// command (no goal: it shows the command's own share without the
// evaluation of its argument).
// OVAK_BENCH_QUICK makes the picture 1000 x 750 and the reads 10,000.
#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "bench/BenchTiming.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/VPictureCommands.h"
#include "pictures/VPictureLibrary.h"
#include "pictures/detail/VPictureLibraryCommands.h"
#include "platform/core/VFile.h"
#include "platform/engine/DB8Z.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/CPseudoResManager.h"

namespace {

namespace fs = std::filesystem;
using benchtiming::Clock;
using benchtiming::Quick;
using benchtiming::Seconds;

constexpr int kThumbnailWidth = 160, kThumbnailHeight = 120;

// The source picture: a JPEG of gradients (so that it compresses as a
// photograph would rather than as a flat colour), written once.
const fs::path& SourceJPEG()
{
    static const fs::path sFile = [] {
        const int width = Quick() ? 1000 : 4000, height = Quick() ? 750 : 3000;
        GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
        guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                guchar* p = pixels + size_t(y) * size_t(stride) + size_t(x) * 3;
                p[0] = guchar(x * 255 / width);
                p[1] = guchar(y * 255 / height);
                p[2] = guchar((x ^ y) & 0xFF);
            }
        const fs::path file = fs::temp_directory_path() / ("bench-pictures-" + std::to_string(::getpid()) + ".jpg");
        gdk_pixbuf_save(pixbuf, file.c_str(), "jpeg", nullptr, "quality", "90", nullptr);
        g_object_unref(pixbuf);
        return file;
    }();
    // The file goes when the program ends.
    static const struct Remover {
        ~Remover() { fs::remove(sFile); }
    } sRemover;
    return sFile;
}

// The anchor: gdk-pixbuf reads the file, then does inWork with the pixbuf.
template <typename Work>
double PixbufTime(Work inWork)
{
    const auto start = Clock::now();
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(SourceJPEG().c_str(), nullptr);
    if (pixbuf == nullptr)
        return -1;
    inWork(pixbuf);
    g_object_unref(pixbuf);
    return Seconds(start);
}

// The harness (made after the commands are installed) with the source
// picture read into vSource, outside the timing: ours starts from the
// encoded bytes in memory, the anchor from the file in the page cache.
bool Prepare(interp_test::Harness& ioHarness)
{
    return ioHarness.Run("Read picture document(\"" + SourceJPEG().string() + "\";vSource)") == 0 &&
           ioHarness.Real("OK") == 1;
}

void BM_CreateThumbnail(benchmark::State& state)
{
    ovak::InstallPictureCommands();
    interp_test::Harness h;
    if (!Prepare(h)) {
        state.SkipWithError("the source picture could not be read");
        return;
    }
    const std::string line = "Create thumbnail(vSource;vThumb;" + std::to_string(kThumbnailWidth) + ";" +
                             std::to_string(kThumbnailHeight) + ")";
    for (auto _ : state) {
        const auto start = Clock::now();
        (void)h.Run(line);
        const double ours = Seconds(start);
        const double anchor = PixbufTime([](GdkPixbuf* inPixbuf) {
            GdkPixbuf* small =
                gdk_pixbuf_scale_simple(inPixbuf, kThumbnailWidth, kThumbnailHeight, GDK_INTERP_BILINEAR);
            gchar* buffer = nullptr;
            gsize size = 0;
            (void)gdk_pixbuf_save_to_buffer(small, &buffer, &size, "png", nullptr, nullptr);
            g_free(buffer);
            g_object_unref(small);
        });
        state.SetIterationTime(ours);
        state.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
        state.counters["pixbuf_ms"] = anchor * 1e3;
    }
}

void BM_ConvertPictureToJPEG(benchmark::State& state)
{
    ovak::InstallPictureCommands();
    interp_test::Harness h;
    if (!Prepare(h)) {
        state.SkipWithError("the source picture could not be read");
        return;
    }
    for (auto _ : state) {
        (void)h.Run("vPic:=vSource");
        const auto start = Clock::now();
        (void)h.Run("Convert picture(vPic;\".jpg\";0.8)");
        const double ours = Seconds(start);
        const double anchor = PixbufTime([](GdkPixbuf* inPixbuf) {
            gchar* buffer = nullptr;
            gsize size = 0;
            (void)gdk_pixbuf_save_to_buffer(inPixbuf, &buffer, &size, "jpeg", nullptr, "quality", "80", nullptr);
            g_free(buffer);
        });
        state.SetIterationTime(ours);
        state.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
        state.counters["pixbuf_ms"] = anchor * 1e3;
    }
}

// A binary database whose resource store holds the picture library.
class LibraryDatabase : public ovak::V8ZDatabase {
public:
    ovak::CDB8ZBase* GetDB8ZBase() const override { return fBase.Get(); }
    ovak::VRefPtr<ovak::CDB8ZBase> fBase;
};

constexpr int kLibraryPictures = 50;

void RunLibraryReads(benchmark::State& state, bool inIDInVariable)
{
    const int reads = Quick() ? 10000 : 100000;
    const fs::path folder = fs::temp_directory_path() / ("bench-pictlib-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "db.8zs").string();
    ovak::VError err = ovak::VE_OK;
    ovak::VRefPtr<LibraryDatabase> database = ovak::AdoptRef(new LibraryDatabase);
    database->fBase = ovak::AdoptRef(ovak::CDB8ZManager::Get()->CreateBase(ovak::VString(path.c_str()), nullptr, err));
    ovak::CPseudoResManager resources;
    ovak::VRefPtr<ovak::VFile> file = ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(ovak::VString(path.c_str()))));
    ovak::CPseudoResDB8Z* store =
        database->fBase ? resources.OpenDB8Z(file.Get(), database->fBase.Get(), false) : nullptr;
    if (store == nullptr) {
        state.SkipWithError("the resource store could not be made");
        return;
    }
    database->SetFirstResourceContainer(store);
    ovak::V8ZPictureManager::CreateForDatabase(database.Get());
    ovak::VRefPtr<ovak::V8ZPictureManager> manager =
        ovak::AdoptRef(ovak::V8ZPictureManager::RetainManager(database.Get()));
    ovak::VPictureLibrary* library = manager ? manager->GetPictureLibrary() : nullptr;
    bool filled = library != nullptr;
    for (int32_t n = 1; filled && n <= kLibraryPictures; ++n) {
        ovak::VImageGraphicContext image(64, 48);
        image.SetFillColor(ovak::VColor(uint8_t(n * 5), 0, 0));
        image.FillRect(ovak::VRect{0, 0, 64, 48});
        ovak::VRefPtr<ovak::VPictureData> data;
        ovak::VPicture picture;
        int32_t id = n;
        filled = ovak::VPictureData::CreateFromImage(image.GetSurface(), data) == ovak::VE_OK &&
                 data->ToPicture(picture) == ovak::VE_OK &&
                 library->AddPicture(nullptr, id, ovak::VString(("p" + std::to_string(n)).c_str()), picture, 0) ==
                     ovak::VE_OK;
    }
    ovak::db_SetHostDatabase(database.Get());
    ovak::InstallPictureLibraryCommands();
    {
        interp_test::Harness h;
        const std::string idExpression = "(vI%" + std::to_string(kLibraryPictures) + ")+1";
        const std::string loop = "For (vI;1;" + std::to_string(reads) + ")\n" +
                                 (inIDInVariable ? "vID:=" + idExpression + "\nGet picture from library(vID;vPic)"
                                                 : "Get picture from library(" + idExpression + ";vPic)") +
                                 "\nEnd for";
        // The floor under the command: the same loop computing the id alone.
        const std::string bare = "For (vI;1;" + std::to_string(reads) + ")\nvID:=" + idExpression + "\nEnd for";
        for (auto _ : state) {
            if (!filled) {
                state.SkipWithError("the library could not be filled");
                break;
            }
            const auto start = Clock::now();
            (void)h.Run(loop);
            const double ours = Seconds(start);
            const auto anchorStart = Clock::now();
            ovak::VPicture picture;
            for (int i = 1; i <= reads; ++i)
                benchmark::DoNotOptimize(library->GetPictureCache()->GetPicture(i % kLibraryPictures + 1, picture));
            const double anchor = Seconds(anchorStart);
            // The library's own read (from what it published, without its
            // lock), for the breakdown.
            const auto libraryStart = Clock::now();
            for (int i = 1; i <= reads; ++i)
                benchmark::DoNotOptimize(library->GetPicture(i % kLibraryPictures + 1, picture));
            const double libraryRead = Seconds(libraryStart);
            const auto loopStart = Clock::now();
            (void)h.Run(bare);
            const double loopOnly = Seconds(loopStart);
            state.SetIterationTime(ours);
            state.counters["library_ms"] = libraryRead * 1e3;
            state.counters["loop_ms"] = loopOnly * 1e3;
            state.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
            state.counters["cache_ms"] = anchor * 1e3;
            state.counters["decodes"] = double(library->GetPictureCache()->CountReads());
        }
    }
    ovak::db_SetHostDatabase(nullptr);
    ovak::V8ZPictureManager::SetManager(database.Get(), nullptr);
    manager = nullptr;
    store->Close(true);
    database->SetFirstResourceContainer(nullptr);
    database->fBase->Close();
    fs::remove_all(folder);
}

void BM_GetPictureFromLibrary(benchmark::State& state) { RunLibraryReads(state, false); }
void BM_GetPictureFromLibraryByVariable(benchmark::State& state) { RunLibraryReads(state, true); }

BENCHMARK(BM_CreateThumbnail)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ConvertPictureToJPEG)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GetPictureFromLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetPictureFromLibraryByVariable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace
