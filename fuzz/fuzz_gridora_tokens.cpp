// fuzz-libs: areas_gridora plugins coreruntime opening database interpreter language values platform_gui platform_graphics platform_mac platform_core toolbox
// Runs a formula token block of the older spreadsheet documents through the
// byte swap, the legacy text and the formula tree: every read stays inside
// the block, whatever its counts, codes, operand lengths and offsets.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "areas/gridora/detail/VGridoraConverter.h"
#include "platform/core/VJSONValue.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int32_t column = data[0] % 16, row = data[1] % 16;
    std::vector<uint8_t> tokens(data + 2, data + size);
    VGridoraStream stream(nullptr, 0, false);
    VJSONObject output;
    VGridoraConverter converter(stream, output);
    VGridoraConverter::CellMap cells;
    VJSONObject cell;
    cells.Add(column, row).fCell = &cell;
    cells.Sort();
    for (int pass = 0; pass < 2; ++pass) {
        VString text;
        converter.DecodeFormula(tokens, text, column, row);
        converter.BuildCellFormulaPro(cell, column, row, tokens, cells);
        VGridoraConverter::SwapTokens(tokens);
    }
    return 0;
}
