// The icons of documents and folders, drawn at the size asked: a generic
// folder, a generic document, and the icon of a document's kind (the
// generic document labelled with its extension in capitals). Linux keeps
// no per-file icons that every desktop shares, so these drawings stand for
// them wherever an item's icon is asked.
// Thread rule: any task (each call draws into its own image).
#pragma once

#include <cstdint>

#include "platform/core/VError.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VString.h"

namespace ovak {

enum class EDocumentIconKind : uint8_t { kDocument, kFolder };

// The default side, for a size of 0, and the largest side drawn.
constexpr int32_t kDocumentIconDefaultSize = 32;
constexpr int32_t kDocumentIconMaxSize = 1024;

// A PNG picture of inSize pixels square (0 gives the default side, a
// larger one is drawn at the largest side; a negative one is refused). A
// document icon with a label (its kind's extension, at most four
// characters shown) shows it when the side is 32 pixels or more.
[[nodiscard]] VError DrawDocumentIcon(EDocumentIconKind inKind, const VString& inLabel, int32_t inSize,
                                      VPicture& outPicture);

}   // namespace ovak
