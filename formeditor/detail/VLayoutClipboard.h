// The form editor's clipboard: the pasteboard kinds that carry form objects
// between forms and databases, and the limits a paste holds the pasteboard
// to.
//
// What a copy puts on the pasteboard:
// - kLayoutScrapKindEditor: a value bag with "source_database_uuid" (what
//   tells the source database, VJSONLayoutDocument::GetDatabaseIdentity)
//   and "form_json_filepath" (the full path of the source form file);
// - kLayoutScrapKindObjectJSON and the UTF-16 text kind: the clipboard
//   document, JSON text in UTF-16 code units of the machine's byte order
//   ended by a zero unit (a reader stops at the first zero unit or the
//   end). The document is an object: "objects" (name -> the object's JSON
//   as in a form file, in page order), "methods" (method reference -> the
//   method's text, or null when there was no file), "externalData" ("info":
//   {"formName"}, "data": [{"path", "size", "targets": [names]}] sorted by
//   path) and, when named groups go with the selection, "editor":
//   {"groups": {name: [member names]}};
// - kLayoutScrapKindResources: the bytes of the referenced files one after
//   the other, in the order of "data", each "size" bytes long.
// Thread rule: constants only.
#pragma once

#include <cstddef>

#include "forms/runtime/VLayoutScrapKinds.h"

namespace ovak {

// The kinds of the application's one table.
inline constexpr const char* kLayoutScrapKindEditor = SCRAP_KIND_LAYOUT_EDITOR;
inline constexpr const char* kLayoutScrapKindObjectJSON = SCRAP_KIND_LAYOUT_OBJECT_JSON;
inline constexpr const char* kLayoutScrapKindResources = SCRAP_KIND_LAYOUT_RESOURCES;

// A copy reads no referenced file longer than this, nor more than the
// blob's cap in all; a paste reads no resources blob longer than the cap
// and no clipboard document longer than its own.
inline constexpr size_t kLayoutClipboardMaxFile = size_t(32) << 20;
inline constexpr size_t kLayoutClipboardMaxBlob = size_t(128) << 20;
inline constexpr size_t kLayoutClipboardMaxJSON = size_t(64) << 20;

}   // namespace ovak
