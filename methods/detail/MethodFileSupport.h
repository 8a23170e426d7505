// Small helpers shared by the method repository files: file times as
// toolbox times, UTF-8 text files with CR line ends in memory, and the one
// JSON writer setting of the project's settings files.
#pragma once

#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"

namespace ovak::mrepo {

// The file's modification time; the null date when it cannot be read.
VTime GetModificationTime(const VFile& inFile);
// Reads a UTF-8 text file with every line end turned into CR.
[[nodiscard]] VError ReadTextWithCR(const VFile& inFile, VString& outText);
// Writes the text as UTF-8 with CR turned into LF.
[[nodiscard]] VError WriteTextWithLF(VFile& inFile, const VString& inText);
// Reads a JSON file; false when missing or not valid JSON.
bool ReadJSONFile(const VFile& inFile, VJSONValue& outValue);
// Writes a JSON value indented (the settings files' one layout), creating
// the parent folders.
[[nodiscard]] VError WriteJSONFile(VFile& inFile, const VJSONValue& inValue);
// A deep copy of an object (a new empty object for null).
VJSONObject* CloneObject(const VJSONObject* inObject);

}  // namespace ovak::mrepo
