// bench-libs: forms ovak_interp_harness coreruntime opening interpreter database platform_ipc platform_text platform_core toolbox GTest::gtest
// One status pass of a styled-document area over 250 action strings (its
// context menu's, a toolbar's and the picture anchoring menu's) on a
// document of 2,000 paragraphs with 300 of them selected, against the five
// style computations of the selection (document, paragraphs, picture,
// section, characters) made once each straight on the document, in the
// same run. Goal: the pass within 1.5 times the computations plus 2
// microseconds an action; the row's ratio is its time over that budget.
// Also: the area's whole context menu assembled and marked (as a showing
// by simulation makes it) on the same document and selection; goal 5 ms,
// the row's ratio its time over that.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "../tests/forms/styleddoc/WriteTestSupport.h"
#include "BenchTiming.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/styleddoc/VFormObjectWrite_ContextMenu.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"

using namespace ovak;

namespace {

// The selection starts at paragraph 850 and ends kSelected paragraphs later, so this count must
// stay above 850 + kSelected, or the constructor of StatusBench indexes past the end of the
// paragraph list.
constexpr int kParagraphs = 2000;
// The distance between the first and the last paragraph of the selection. Both ends fall inside a
// paragraph, so 301 paragraphs are touched: 850 to 1150.
constexpr int kSelected = 300;
// The allowance for each action on top of the style computations: for 250 actions it comes to 500
// microseconds a pass.
constexpr double kPerActionSeconds = 2e-6;

// Page 0 is null and page 1 holds the one area. StatusBench looks the area up by the name "a" and
// binds its document to "vDoc", so both names must change there too.
const char* kStatusBenchForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "a":{"type":"write","dataSource":"vDoc","left":0,"top":0,"width":300,"height":100}}}]})";

// The 250 actions: plain and valued forms of every family, indexed items.
std::vector<std::string> StatusActions()
{
    // These 65 entries carry no value or index. The loops below add 168 more, which makes 233, and
    // the last lines bring the list to exactly 250.
    std::vector<std::string> actions = {"cut",
                                        "copy",
                                        "paste",
                                        "fontBold",
                                        "fontItalic",
                                        "fontUnderline",
                                        "fontLinethrough",
                                        "fontSize",
                                        "color",
                                        "backgroundColor",
                                        "fontSuperscript",
                                        "fontSubscript",
                                        "textUnderlineStyle",
                                        "textUnderlineColor",
                                        "textLinethroughStyle",
                                        "textLinethroughColor",
                                        "textShadowOffset",
                                        "textShadowColor",
                                        "textTransform",
                                        "direction",
                                        "textAlign",
                                        "lineHeight",
                                        "listStyleType",
                                        "listStartNumber",
                                        "textIndent",
                                        "verticalAlign",
                                        "styleSheet",
                                        "newLineStyleSheet",
                                        "updateStyleSheet",
                                        "userUnit",
                                        "pageSize",
                                        "pageOrientation",
                                        "dpi",
                                        "zoom",
                                        "pageMode",
                                        "columnCount",
                                        "insertPageBreak",
                                        "insertSectionBreak",
                                        "insertColumnBreak",
                                        "print",
                                        "visiblePageFrames",
                                        "visibleHeaders",
                                        "visibleFooters",
                                        "HtmlWYSIWIGEnabled",
                                        "visibleBackground",
                                        "visibleHiddenChars",
                                        "visibleHorizontalRuler",
                                        "visibleVerticalRuler",
                                        "section/differentFirstPage",
                                        "section/differentLeftRightPages",
                                        "section/reset",
                                        "insertRowAbove",
                                        "insertRowBelow",
                                        "deleteRows",
                                        "insertColumnToTheLeft",
                                        "insertColumnToTheRight",
                                        "deleteColumns",
                                        "anchorLayout",
                                        "anchorHorizontalAlign",
                                        "anchorVerticalAlign",
                                        "anchorOrigin",
                                        "anchorSection",
                                        "anchorPage",
                                        "moveToFront",
                                        "moveToBack"};
    for (const char* align : {"left", "right", "center", "justify", "initial"})
        actions.push_back(std::string("textAlign?value=") + align);
    for (const char* list : {"disc", "circle", "square", "decimal", "lower-roman", "upper-latin", "none"})
        actions.push_back(std::string("listStyleType?value=") + list);
    // Two strings a style, one for the underline and one for the border: 10 in all.
    for (const char* style : {"solid", "dotted", "dashed", "double", "none"}) {
        actions.push_back(std::string("textUnderlineStyle?value=") + style);
        actions.push_back(std::string("borderStyle?value=") + style);
    }
    // The largest family: 6 sides by 6 values, each as a margin and as a padding, gives 72
    // strings.
    for (const char* side : {"Left", "Right", "Top", "Bottom", "LeftRight", "TopBottom"})
        for (const char* value : {"0cm", "0.5cm", "1cm", "1.5cm", "2cm", "2.5cm"}) {
            actions.push_back(std::string("paragraph/margin") + side + "?value=" + value);
            actions.push_back(std::string("paragraph/padding") + side + "?value=" + value);
        }
    // Each colour is asked for the text, the text background and the paragraph background, so 6
    // colours give 18 strings.
    for (const char* color : {"#000000", "#FF0000", "#00FF00", "#0000FF", "#FFFF00", "#FFFFFF"}) {
        actions.push_back(std::string("color?value=") + color);
        actions.push_back(std::string("backgroundColor?value=") + color);
        actions.push_back(std::string("paragraph/backgroundColor?value=") + color);
    }
    // Indexes count from 1 here and in the styleSheet loop below.
    for (int i = 1; i <= 30; ++i)
        actions.push_back("pageSize?index=" + std::to_string(i));
    for (int i = 1; i <= 5; ++i)
        actions.push_back("styleSheet?index=" + std::to_string(i));
    for (const char* zoom : {"50%", "75%", "100%", "150%", "200%"})
        actions.push_back(std::string("zoom?value=") + zoom);
    for (const char* layout : {"inline", "behind", "front"})
        actions.push_back(std::string("image/anchorLayout?value=") + layout);
    for (const char* align : {"left", "center", "right"})
        actions.push_back(std::string("image/anchorHorizontalAlign?value=") + align);
    for (const char* align : {"top", "center", "bottom"})
        actions.push_back(std::string("image/anchorVerticalAlign?value=") + align);
    for (const char* page : {"all", "current", "currentSubSection"})
        actions.push_back(std::string("image/anchorPage?value=") + page);
    for (const char* size : {"10pt", "12pt", "14pt", "18pt"})
        actions.push_back(std::string("fontSize?value=") + size);
    // Cuts the tail should the families above ever grow past 250. With 233 entries it changes
    // nothing.
    actions.resize(std::min<size_t>(actions.size(), 250));
    // Fills the list up to 250. The value comes from the current size, so each added string is
    // different: the first is "lineHeight?value=2330%" and the last "lineHeight?value=2490%", 17
    // in all.
    while (actions.size() < 250)
        actions.push_back("lineHeight?value=" + std::to_string(actions.size()) + "0%");
    return actions;
}

// The form, its document and the selected area that both benchmarks work on. Members are destroyed
// in reverse order, so the form context goes before the document, the form and the harness it was
// opened with.
struct StatusBench {
    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    VRefPtr<IWriteIntf> fDoc;
    std::unique_ptr<VFormContext_runtime> fContext;
    // A plain pointer to an object found through fContext, for use only while that context lives.
    // It stays null when the form did not open or "a" is not a styled-document area, and both
    // benchmarks test it before anything else.
    VFormObject_Write* fArea = nullptr;
    int32_t fStart = 0, fEnd = 0;

    // Builds the document first, then binds it to "vDoc", then opens the form whose area has that
    // data source, and selects last, since the selection needs both the area and the paragraph
    // positions.
    StatusBench()
    {
        interp_test::SetHeadlessLanguage(true);
        (void)VI_Manager::Init();
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        VString text;
        for (int i = 0; i < kParagraphs; ++i) {
            // The separator goes before every paragraph but the first, so 2,000 paragraphs take
            // 1,999 separators and no empty paragraph follows the last one.
            if (i > 0)
                text += "\r";
            text += VString(("Paragraph " + std::to_string(i) + " of the document, with a few words in it.").c_str());
        }
        // The whole text goes in with one replacement of the full content, rather than paragraph
        // by paragraph.
        doc->ReplaceText(0, doc->GetLength(), text);
        VTextStyle bold;
        // fSet says which attributes the style carries and fBold gives the value of that one, so
        // both are filled in.
        bold.fSet = VTextStyle::kBold;
        bold.fBold = true;
        // Makes the nine letters of "Paragraph" bold in every third paragraph, so the selection
        // has mixed styles. Inside it these are paragraphs 852, 855 and so on to 1149, 100 of
        // them, which gives the character styles many pieces to gather.
        for (int i = 0; i < kParagraphs; i += 3) {
            const int32_t at = doc->GetParagraphs()[size_t(i)].fStart;
            doc->ApplyStyle(at, at + 9, bold);
        }
        fDoc = AdoptRef(IWriteIntf::CreateDocument(doc.Get(), nullptr));
        (void)writetest::BindDocument(h, "vDoc", fDoc.Get());
        fContext = writetest::OpenForm(h, kStatusBenchForm, fForm);
        fArea =
            fContext != nullptr ? dynamic_cast<VFormObject_Write*>(fContext->FindObjectByName(VString("a"))) : nullptr;
        const std::vector<VDocFlow::ParaAt> paragraphs = doc->GetParagraphs();
        // The ends lie 3 characters into paragraph 850 and 5 into paragraph 1150, so the first and
        // last paragraphs are only partly selected. The positions are set even without an area.
        fStart = paragraphs[850].fStart + 3;
        fEnd = paragraphs[850 + kSelected].fStart + 5;
        if (fArea != nullptr)
            fArea->Select(fStart, fEnd);
    }
};

// The five computations straight on the document.
void ComputeStylesDirectly(const VDocText& inDoc, int32_t inStart, int32_t inEnd)
{
    // Each result goes through DoNotOptimize, here and below, so that the compiler cannot drop a
    // computation whose value nobody reads.
    double width = 0, height = 0;
    benchmark::DoNotOptimize(inDoc.GetPageSize(width, height));
    benchmark::DoNotOptimize(inDoc.GetUserUnit());
    int32_t aligned = 0;
    // Walks all the paragraphs and keeps those that meet the range. Both comparisons include
    // equality, so a paragraph that ends exactly at inStart or starts exactly at inEnd counts as
    // well.
    for (const VDocFlow::ParaAt& at : inDoc.GetParagraphs())
        if (at.fStart <= inEnd && at.fStart + at.fParagraph->GetText().GetLength() >= inStart)
            aligned += at.fParagraph->GetText().GetBaseStyle().Has(VTextStyle::kAlign) ? 1 : 0;
    benchmark::DoNotOptimize(aligned);
    benchmark::DoNotOptimize(inDoc.GetRefs(inStart, inEnd).size());
    // The section is taken from the start of the range alone.
    const int32_t section = inDoc.GetSectionIndexAt(inStart);
    benchmark::DoNotOptimize(inDoc.GetSectionOrientation(section));
    // The retained styles are adopted, so they are released when the function returns, which is
    // still inside the caller's timing.
    VRefPtr<VTreeTextStyle> styles = AdoptRef(inDoc.RetainStyles(inStart, inEnd));
    benchmark::DoNotOptimize(styles->fPieces.size());
}

// Built on the first call and then kept for both benchmarks. The library may run a benchmark
// function several times to settle its iteration count, and a static keeps the costly set-up from
// being repeated each time. Whatever one benchmark changes in the area, the other one sees.
StatusBench& SharedStatusBench()
{
    static StatusBench bench;
    return bench;
}

void BM_WriteStatus_Pass250Actions(benchmark::State& state)
{
    // Fetched before the loop, so building the form and document falls outside the timing.
    StatusBench& bench = SharedStatusBench();
    if (bench.fArea == nullptr) {
        state.SkipWithError("the form did not open");
        return;
    }
    const std::vector<std::string> actions = StatusActions();
    // Sums in seconds from the benchmark's own clock. The time the library reports for the row
    // covers the whole loop body, with the filling of the collection and the direct computations,
    // so the counters are what to read for the pass alone.
    double ours = 0, anchor = 0;
    int64_t checked = 0;
    for (auto _ : state) {
        // A new collection for each pass, so no state from the pass before is carried over.
        V8ZActionUIStateCollection states;
        for (const std::string& action : actions)
            (void)states.Insert(VString(action.c_str()));
        auto start = benchtiming::Clock::now();
        // A pass not deferred: every state computed.
        bench.fArea->GetActionController()._SetActionsStatusDirty();
        // The pass writes its answers into the collection, which is read back below once the clock
        // has stopped.
        V8ZActionManager::_GetActionStatus(states, static_cast<I8ZActionHandler*>(bench.fArea));
        ours += benchtiming::Seconds(start);
        // Counts the checked states outside both timings. The average appears as a counter, which
        // shows whether the pass gave real answers.
        for (auto it = states.Begin(); it != states.End(); ++it)
            checked += it->second.State().IsChecked() ? 1 : 0;
        // The direct computations run in the same iteration as the pass, so a slow spell of the
        // machine tends to weigh on both sides of the ratio.
        start = benchtiming::Clock::now();
        ComputeStylesDirectly(*bench.fDoc->GetDocument(), bench.fStart, bench.fEnd);
        anchor += benchtiming::Seconds(start);
    }
    // At least 1, so that the divisions below cannot be by zero.
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["actions"] = double(actions.size());
    state.counters["pass_us"] = ours / n * 1e6;
    state.counters["anchor_us"] = anchor / n * 1e6;
    state.counters["checked"] = double(checked) / n;
    // At most 1 meets the goal. If the computations take 100 microseconds, the budget is 1.5 * 100
    // + 250 * 2 = 650, and a pass of 325 gives 0.5.
    state.counters["ratio"] = (ours / n) / (1.5 * anchor / n + double(actions.size()) * kPerActionSeconds);
}
BENCHMARK(BM_WriteStatus_Pass250Actions)->Unit(benchmark::kMicrosecond);

void BM_WriteMenu_AssembleAndMark(benchmark::State& state)
{
    StatusBench& bench = SharedStatusBench();
    if (bench.fArea == nullptr) {
        state.SkipWithError("the form did not open");
        return;
    }
    constexpr double kGoalSeconds = 5e-3;
    // The shared submenus are built by the first showing, as at start-up.
    VRefPtr<VMenu> first = AdoptRef(bench.fArea->GetContextMenu()->RetainMenu(false));
    // Read after the first showing, so "rebuilds" counts only what the loop causes: 0 means that
    // the shared submenus were reused throughout.
    const uint32_t builds = VFormObjectWrite_ContextMenu::GetSharedMenuBuilds();
    double seconds = 0;
    int64_t items = 0;
    for (auto _ : state) {
        // Each showing computes its states afresh, as after an edit.
        bench.fArea->GetActionController()._SetActionsStatusDirty();
        // The clock starts after the states are marked dirty, unlike in the pass above, where the
        // marking is timed too.
        const auto start = benchtiming::Clock::now();
        VRefPtr<VMenu> menu = AdoptRef(bench.fArea->GetContextMenu()->RetainMenu(false));
        // Added up before the menu goes out of scope, so its release is not part of "menu_us".
        seconds += benchtiming::Seconds(start);
        items += int64_t(menu->GetCount());
    }
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["menu_us"] = seconds / n * 1e6;
    state.counters["top_items"] = double(items) / n;
    state.counters["rebuilds"] = double(VFormObjectWrite_ContextMenu::GetSharedMenuBuilds() - builds);
    // An average of 2,500 microseconds a showing against the 5,000 allowed gives 0.5.
    state.counters["ratio"] = (seconds / n) / kGoalSeconds;
}
BENCHMARK(BM_WriteMenu_AssembleAndMark)->Unit(benchmark::kMicrosecond);

}   // namespace
