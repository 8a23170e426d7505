// Between the system and the picture values of the toolbox: legacy drawing
// modes of forms against the toolbox display modes, pictures decoded from
// the bytes of a BLOB, a picture's storage form in a memory handle, the
// stored format an engine or SQL client prefers and deprecated formats.
// Thread rule: no state of its own; any task.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"
#include "platform/graphics/VPictureKinds.h"

namespace ovak {
class VBlob;
class VFile;
class VFileKind;
class VFilePath;
class VFolder;
class VPicture;
class VValueSingle;
}   // namespace ovak

// Legacy drawing modes 1 to 9 to toolbox display modes 1 to 8 and back;
// out-of-range values give 1 (toolbox) and 4 (legacy).
int32_t MakePictureMosaic(int32_t inLegacyMode);
int32_t MakePictureDrawingMode8Z(int32_t inMosaic);

// The picture kinds and extensions are the graphics layer's one table.
using ovak::GetPictureExtensionOfKind;
using ovak::GetPictureKindOfData;
using ovak::GetPictureKindOfExtension;

// True when the picture holds data of the legacy PICT format.
bool IsDeprecatedPicture(const ovak::VPicture& inPicture);
// A new picture (owned by the caller) of the BLOB's bytes; null for an
// empty BLOB, short memory or bytes that are no known picture format.
ovak::VPicture* CreateVPictureFromVBlob(const ovak::VBlob* inBlob);
// A new memory handle holding the picture's storage form; null without memory.
char** SaveVPictureInMacHandle(const ovak::VPicture& inPicture);
// Makes the picture use a format the other side prefers (extensions in
// order, ".pic" the native storage form): 0, or VE_UNIMPLEMENTED for a value
// that is no picture or an empty list, or the error of a failed conversion.
[[nodiscard]] ovak::VError ConvertImageToPreferredFormat(ovak::VValueSingle& ioValue,
                                                         const std::vector<ovak::VString*>& inExtensions);

// The open-file dialog on the picture formats the platform reads, starting
// in inStart when given: the chosen file (the caller releases it), or null
// when cancelled (always when headless: the dialog is logged) or when the
// file's content is no picture of a known format (its path then in
// outRefused when given, else that stays empty).
ovak::VFile* GetVPictureFile(const ovak::VFolder* inStart, ovak::VFilePath* outRefused = nullptr);
// The save-file dialog on the formats the picture can be written in (its
// own format: there is no encoder; every known format without a picture):
// a new file for the chosen path (the caller releases it) with outKind set
// to the kind of its extension (also released by the caller, null when
// the extension names no picture format); null when cancelled.
ovak::VFile* PutVPictureFile(const ovak::VFolder* inStart, const ovak::VFileKind** outKind,
                             const ovak::VPicture* inPicture);
