// Text forms of times used by network protocols: RFC 822 dates of HTTP
// headers ("Thu, 17 Dec 2026 11:53:00 GMT", always GMT) and RFC 3339 stamps
// ("2026-12-17T11:53:00.000Z").
// Thread rule: stateless; any task. A VRFC822Kept belongs to one thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/VTime.h"

namespace ovak {

std::string FormatRFC822(const VTime& inTime);
std::string FormatRFC3339(const VTime& inTime);
// Reads an RFC 822 (RFC 1123) date with a "GMT" or "+0000" zone; false when
// the text does not hold one.
[[nodiscard]] bool ParseRFC822(const std::string& inText, VTime& outTime);

// The RFC 822 text of a time, the last one kept: a caller that formats the
// current time at each request formats it once a second.
class VRFC822Kept {
public:
    const std::string& Format(const VTime& inTime);

private:
    int64_t fSecond = INT64_MIN;
    std::string fText;
};

}  // namespace ovak
