// JSON text into the JSON model: VJSONImporter reads strict JSON text (the
// text of any value, objects nested at most 512 deep), and VJSONArrayReader
// reads the text of an array into a list of strings.
#pragma once

#include <vector>

#include "platform/core/VJSONValue.h"

namespace ovak {

// Strict JSON: no comments, no trailing commas, no single quotes, keys are
// strings, whitespace is space, tab, CR and LF (a leading byte order mark is
// skipped). Strings may not hold raw control characters or lone surrogates
// (escaped or not). A repeated key keeps its first place and its last value.
// Failures raise VE_JSON_SYNTAX with the line and column (from 1, in UTF-16
// units) of the offending character, and leave the value undefined.
// Thread rule: one importer per task.
class VJSONImporter : public VObject {
public:
    // Options. kRoomToAdd: every object that holds properties is made with
    // room for kAddedProperties more, for a reader that adds some to each (a
    // form's styles, which set a few of an object's properties: its colours,
    // border and font): adding up to that many moves none of the others, and
    // one that takes more grows once. The room stays small: a larger one
    // pushes each object's block of a dozen properties past the size (1 KiB)
    // where the C heap first sorts every freed small block at each request.
    static constexpr uint32_t kRoomToAdd = 1;
    static constexpr size_t kAddedProperties = 4;

    explicit VJSONImporter(const VString& inText, uint32_t inOptions = 0);
    ~VJSONImporter() override;

    [[nodiscard]] VError Parse(VJSONValue& outValue);

    // Where the last failure was found (0 before any failure).
    VIndex GetErrorLine() const { return fErrorLine; }
    VIndex GetErrorColumn() const { return fErrorColumn; }
    // After a parse that succeeded: whether some object had a property
    // named "$ref".
    bool HasReferences() const { return fHasReferences; }

    [[nodiscard]] static VError ParseString(const VString& inText, VJSONValue& outValue, uint32_t inOptions = 0);
    // UTF-8 bytes (checked by the string decoder) as JSON text.
    [[nodiscard]] static VError ParseUTF8(const void* inBytes, VSize inLength, VJSONValue& outValue,
                                          uint32_t inOptions = 0);
    // The same, telling also whether some object of the text has a property
    // named "$ref" (a pointer to resolve), so that a reader resolving them
    // needs no walk of its own to find out.
    [[nodiscard]] static VError ParseUTF8(const void* inBytes, VSize inLength, VJSONValue& outValue, uint32_t inOptions,
                                          bool& outHasReferences);

private:
    VString fText;
    uint32_t fOptions;
    VIndex fErrorLine = 0;
    VIndex fErrorColumn = 0;
    bool fHasReferences = false;
};

// The elements of a JSON array as strings (a string element gives its
// content, others their JSON text, null and undefined an empty string).
// Thread rule: one task at a time.
class VJSONArrayReader : public VObject {
public:
    explicit VJSONArrayReader(const VString& inText);
    ~VJSONArrayReader() override;

    // VE_OK, VE_JSON_SYNTAX for bad text or text that is not an array.
    [[nodiscard]] VError GetError() const { return fError; }
    const std::vector<VString>& GetStrings() const { return fStrings; }

private:
    std::vector<VString> fStrings;
    VError fError = VE_OK;
};

}  // namespace ovak
