// bench-libs: platform_text platform_graphics platform_zip platform_core toolbox PkgConfig::PANGOCAIRO
// The DOCX export of a styled document of 1,000 paragraphs (bold runs and
// links among them) and 50 pictures, against pandoc turning the same
// document's HTML export into DOCX in the same run (goal: at most 1x).
// pandoc is started with an argument vector; without it the anchor row
// reports an error.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/text/VDocExport.h"
#include "platform/text/VDocText.h"

// Passed to posix_spawnp so that pandoc inherits this program's environment; POSIX leaves the
// declaration to the program.
extern char** environ;

using namespace ovak;

namespace {

constexpr int kParagraphs = 1000;
// MakeDocument puts a picture into one paragraph out of kParagraphs / kPictures, here 1000 / 50 =
// 20. A count above kParagraphs would make that step zero, and the remainder taken with it
// undefined.
constexpr int kPictures = 50;

// A 64 x 48 PNG, different for each picture.
std::string MakePNG(int inIndex)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 48);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, (inIndex % 7) / 7.0, (inIndex % 5) / 5.0, (inIndex % 3) / 3.0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, inIndex % 40, 8, 16, 16);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::string bytes;
    // Cairo delivers the PNG in pieces; the callback appends them in order to the string passed as
    // its closure.
    cairo_surface_write_to_png_stream(
        surface,
        [](void* inClosure, const unsigned char* inData, unsigned int inLength) {
            static_cast<std::string*>(inClosure)->append(reinterpret_cast<const char*>(inData), inLength);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

VRefPtr<VDocText> MakeDocument()
{
    VRefPtr<VDocText> doc(new VDocText(), false);
    doc->EnsureParagraph();
    VString text;
    for (int i = 1; i <= kParagraphs; ++i) {
        if (i > 1)
            text += "\r";
        text += VString(("Paragraph " + std::to_string(i) +
                         ": words of a letter or a report that wrap at the width of the page, with a bold part "
                         "and a link.")
                            .c_str());
    }
    doc->ReplaceText(0, 0, text);
    VTextStyle bold;
    bold.fSet = VTextStyle::kBold;
    bold.fBold = true;
    // Bold words, a link and, every twentieth paragraph, a picture.
    const auto paragraphs = doc->GetParagraphs();
    // The starts were read before these edits, so the walk runs from the last paragraph to the
    // first: a link or picture that changes the text's length then moves only paragraphs already
    // done.
    for (int i = int(paragraphs.size()) - 1; i >= 0; --i) {
        const int32_t start = paragraphs[size_t(i)].fStart;
        doc->ApplyStyle(start, start + 9, bold);
        doc->ReplaceByRef(start + 12, start + 17, kSpanTextRef_URL, VString("https://example.org/"), VString("words"));
        // Inserted last, since a picture at start would shift the offsets used for the bold words
        // and the link. Indices 0, 20, 40 up to 980 match, which makes 50.
        if (i % (kParagraphs / kPictures) == 0) {
            const VString id = doc->AddPictureData(MakePNG(i));
            VRefPtr<VDocImage> image(doc->InsertInlinePicture(start, start, id), false);
        }
    }
    return doc;
}

const VDocText& Document()
{
    // Built on the first call and then shared; both benchmarks ask for it before their timed
    // loops, so building it is not measured.
    static VRefPtr<VDocText> sDoc = MakeDocument();
    return *sDoc;
}

void BM_StyledDoc_DocxExport(benchmark::State& state)
{
    const VDocText& doc = Document();
    size_t size = 0;
    for (auto _ : state) {
        std::string bytes;
        if (VDocExport::ToDOCX(doc, nullptr, nullptr, VString("Report"), bytes) != VE_OK) {
            state.SkipWithError("the export failed");
            return;
        }
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_StyledDoc_DocxExport)->Unit(benchmark::kMillisecond);

void BM_Pandoc_HtmlToDocx(benchmark::State& state)
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/bench-docx-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string html = std::string(folder) + "/document.html";
    const std::string docx = std::string(folder) + "/document.docx";
    // The temporary stream closes at the end of this statement, so the HTML is fully written
    // before pandoc opens it, and the export to HTML stays outside the timing.
    std::ofstream(html, std::ios::binary) << VDocExport::ToHTML(Document(), nullptr, VString("Report"));
    const char* argv[] = {"pandoc", "-f", "html", "-t", "docx", "-o", docx.c_str(), html.c_str(), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "pandoc", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("pandoc is not installed");
            // Leaves the loop instead of returning, so that the files and the folder are still
            // removed below.
            break;
        }
        int status = 0;
        // Waiting inside the loop makes the wall time cover the whole conversion and reaps the
        // child. The exit code means something only after a normal exit, hence WIFEXITED first.
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("pandoc failed");
            break;
        }
    }
    std::remove(docx.c_str());
    std::remove(html.c_str());
    ::rmdir(folder);
}
BENCHMARK(BM_Pandoc_HtmlToDocx)->Unit(benchmark::kMillisecond);

}   // namespace
