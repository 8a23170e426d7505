// The files the kinds of form objects keep for the form editor in the
// application's resources, "FormObjectKinds/<type word>.json": a JSON
// object holding the kind's rows of the property list ("formObjects", rows
// as in "PropertyListJson.json": "ID", "resName", "propertyIDs") and the
// JSON a new object of the kind starts from ("template", as an entry of
// "templateJsonFormObjects.json"). A kind keeps its own file there rather
// than rows in the shared files; the editor merges the files into what it
// reads from the shared ones, a kind's row standing for a shared row of
// its ID and its template for the shared one of its word.
// Thread rule: plain functions over the files; callers serialise as they
// do their own reads.
#pragma once

#include <utility>
#include <vector>

#include "platform/core/VFilePath.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VRefPtr.h"
#include "platform/core/VString.h"

namespace ovak {

namespace VFormObjectKindFiles {

inline constexpr const char* kFolderName = "FormObjectKinds";

// The ".json" files of the folder in inResources, by file name: the type
// word (the name without ".json") and the file's object. A file that
// cannot be read or is no JSON object is left out, as a missing shared
// file is.
std::vector<std::pair<VString, VRefPtr<VJSONObject>>> Read(const VFilePath& inResources);

// Appends the rows of every file to the "formObjects" array of
// ioDescription (made when the description has none); nothing when
// ioDescription is no object.
void MergeRows(const VFilePath& inResources, VJSONValue& ioDescription);

// Sets the template of every file as its word's entry of ioTemplates.
void MergeTemplates(const VFilePath& inResources, VJSONObject& ioTemplates);

}   // namespace VFormObjectKindFiles

}   // namespace ovak
