// bench-libs: formeditor forms listbox pictures designlists methods opening database prefs project interpreter language values platform_graphics platform_gui platform_mac platform_core toolbox
// The list boxes of a binary form in the form editor's document: 200 list
// boxes of 30 columns each packed into their "GDTL" and "LBOX" chunks and
// read back into list box objects (their grids and column, header and
// footer sub-objects), against the anchor: the same 200 value bags written
// with VValueBag::WriteToStream and read back with ReadFromStream, measured
// in the same run. The goal is at most 1.5 times the anchor.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridView.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/IFFChunks.h"

using namespace ovak;

namespace {

constexpr int kListBoxes = 200;
constexpr int kColumns = 30;

struct BenchListBoxes {
    BenchListBoxes()
    {
        for (int i = 0; i < kListBoxes; ++i) {
            auto* grid = new VLayoutGrid();
            grid->SetBounds(Rect{int16_t(i % 20 * 30), 10, int16_t(i % 20 * 30 + 25), 600});
            grid->SetName(VString(("List" + std::to_string(i)).c_str()));
            grid->SetVariableName(VString(("aList" + std::to_string(i)).c_str()), 10);
            grid->InsertColumns(1, kColumns);
            for (int c = 1; c <= kColumns; ++c) {
                const std::string n = std::to_string(i) + '_' + std::to_string(c);
                grid->_GetSubObject(c, 1)->SetName(VString(("Column" + n).c_str()));
                grid->_GetSubObject(c, 2)->SetName(VString(("Header" + n).c_str()));
                grid->_GetSubObject(c, 3)->SetName(VString(("Footer" + n).c_str()));
                VGridData* array = VGridData::CreateGridDataArray(VString(("aCol" + n).c_str()), 10);
                grid->GetGridView()->GetColumn(c)->SetDataSource(array);
                array->Release();
            }
            fDocument.AppendObject(1, grid);
            auto bag = AdoptRef(new VValueBag());
            VString element;
            if (!grid->SaveToBag(*bag, element))
                std::abort();
            fBags.push_back(bag);
        }
    }
    VIFFLayoutContent fDocument;
    std::vector<VRefPtr<VValueBag>> fBags;
};

const BenchListBoxes& ListBoxes()
{
    static const BenchListBoxes sListBoxes;
    return sListBoxes;
}

void BM_ListBoxChunks_WriteRead200(benchmark::State& state)
{
    const BenchListBoxes& boxes = ListBoxes();
    std::vector<uint8_t> packed;
    for (auto _ : state) {
        if (boxes.fDocument.PackFormat(packed) != kIFFOkay) {
            state.SkipWithError("the form did not pack");
            return;
        }
        VIFFLayoutContent read;
        if (read.ReadLayout(packed.data(), packed.size()) != kIFFOkay) {
            state.SkipWithError("the form did not read");
            return;
        }
        benchmark::DoNotOptimize(read.GetFirstObject(1));
    }
    state.counters["bytes"] = double(packed.size());
}

// The anchor: each bag written into a memory stream and read back into a
// new bag.
void BM_Anchor_BagStream200(benchmark::State& state)
{
    const BenchListBoxes& boxes = ListBoxes();
    for (auto _ : state) {
        for (const VRefPtr<VValueBag>& bag : boxes.fBags) {
            VPtrStream stream;
            if (stream.OpenWriting() != VE_OK || bag->WriteToStream(&stream) != VE_OK ||
                stream.CloseWriting() != VE_OK) {
                state.SkipWithError("the bag did not write");
                return;
            }
            VConstPtrStream in(stream.GetDataPtr(), stream.GetDataSize());
            VValueBag read;
            if (in.OpenReading() != VE_OK || read.ReadFromStream(&in) != VE_OK) {
                state.SkipWithError("the bag did not read");
                return;
            }
            (void)in.CloseReading();
            benchmark::DoNotOptimize(read.GetAttributesCount());
        }
    }
}

}   // namespace

BENCHMARK(BM_ListBoxChunks_WriteRead200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_BagStream200)->Unit(benchmark::kMillisecond);
