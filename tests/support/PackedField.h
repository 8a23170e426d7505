// A field of a packed block (a plug-in's parameter block, a compiled cell)
// read as a value. GoogleTest's comparisons take their operands by
// reference, and a reference bound to a field that the packing left
// misaligned is undefined behaviour, whatever the block's own address: a
// comparison of such a field compares Unpacked(block.field).
#pragma once

namespace testsupport {

template <class T>
constexpr T Unpacked(T inField)
{
    return inField;
}

}   // namespace testsupport
