// The query facility of collections: a query text such as
// "age >= :1 and (name = 'J@' or tags in :2)" is parsed once, with its
// positional placeholders (:1, :2 ...) and the named ones of a settings
// object ("parameters" for values, "attributes" for property paths), then
// run over the elements of a collection.
// Operators: = == (equal, "@" matches any run of characters in texts),
// === (equal, no wildcard), != # (not equal), !== , < <= > >=, % (a word of
// the text), in (equal to an element of a collection); and, or, not (also
// & && | || !) and parentheses. Values: placeholders, texts in single or
// double quotes, numbers, true, false, null.
// Thread rule: a query belongs to the task that made it.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"

namespace ovak {

// Errors of the query parser (component "dbmg").
constexpr int32_t kCollectionQueryErrSyntax = 1300;        // the text does not follow the grammar
constexpr int32_t kCollectionQueryErrPlaceholder = 1301;   // a placeholder with no value

class VCollectionQuery {
public:
    VCollectionQuery();
    ~VCollectionQuery();
    VCollectionQuery(const VCollectionQuery&) = delete;
    VCollectionQuery& operator=(const VCollectionQuery&) = delete;

    // Parses the text with the positional values (:1 is inValues[0]) and the
    // settings object (may be null). False with the error pushed on the
    // task's error stack ("dbmg" and one of the numbers above).
    [[nodiscard]] bool Parse(const VString& inText, const std::vector<VJSONValue>& inValues,
                             const VJSONObject* inSettings, const valuecmds::CompareOptions& inOptions);

    // Whether an element matches the parsed query.
    bool Matches(const VJSONValue& inElement) const;

    struct Node;

private:
    std::unique_ptr<Node> fRoot;
    valuecmds::CompareOptions fOptions;
};

}  // namespace ovak
