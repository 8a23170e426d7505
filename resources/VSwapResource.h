// Byte-order conversion of resources by type: resources written by older
// versions on big-endian machines are converted in place when they are read
// (towards the platform's order) and before they are written back (towards
// storage order). SwapResource handles the current formats and hands the
// others to SwapResource_60; both answer whether the type is known. Types
// whose format belongs to a higher subsystem (form and method lists, style
// sheets, users and groups, print records) go through a converter that
// subsystem installs.
#pragma once

#include <cstdint>

namespace ovak {

class VFilePath;

// Converts one resource's bytes; true when the type is handled.
using PseudoResTypeSwapper = bool (*)(bool inToNative, int32_t inSize, void* ioData);

// Installs (or, with null, removes) the converter of one type.
void SetResourceTypeSwapper(uint32_t inType, PseudoResTypeSwapper inSwapper);
// The same for the version-6 layout of a type, which SwapResource_60 uses
// (the form lists of structures converted from version 16).
void SetLegacyResourceTypeSwapper(uint32_t inType, PseudoResTypeSwapper inSwapper);

// The container conversion functions: 1 when the type is handled, else 0
// with the data unchanged.
int32_t SwapResource(bool inToNative, uint32_t inType, int32_t inSize, void* ioData);
int32_t SwapResource_60(bool inToNative, uint32_t inType, int32_t inSize, void* ioData);
// The structured types converted by rules definitions.
void StructByteSwap(bool inToNative, uint32_t inType, int32_t inSize, void* ioData);

// Walkers of structures whose layout the data decides.
void SwapPictList(bool inToNative, int32_t inSize, void* ioData);
void SwapBundle(void* ioData, int32_t inSize, bool inToNative);
// One tokenized language line; 1 on failure (errSwap set), else 0.
int32_t SwapLine(bool inToNative, int32_t inLength, void* ioTokens);
// A procedure (tokenized method); 1 on failure (errSwap set), else 0.
int32_t SwapProc8Z(bool inToNative, int32_t inSize, void* ioData);
// Menu item and menu bar resources, bounded by their size; 1 on failure
// (errSwap set), else 0.
int32_t SwapMITM(bool inToNative, void* ioData, int32_t inSize);
int32_t SwapMMBR(bool inToNative, void* ioData, int32_t inSize);
// A help document; the position after it, or -1 (errSwap set).
int32_t SwapDoc(bool inToNative, int32_t inSize, void* ioData);
// A form of the oldest layout (a page count, then pages of fixed object
// records); a form of chunks is left as it is. 1 on failure (errSwap set),
// else 0.
int32_t SwapFormat(bool inToNative, int32_t inSize, void* ioData);
// One page of such a form: the position after it, or -1 (errSwap set).
int32_t SwapPage(bool inToNative, int32_t inSize, void* ioData);

// Loads the application's byte-order rules from its resources folder and
// makes SwapResource the conversion every new container starts with. 0, or
// the rules' error (the conversion is installed all the same: types that
// need no rules still convert).
[[nodiscard]] int16_t InstallResourceByteOrder(const VFilePath& inResourcesFolder);

}   // namespace ovak
