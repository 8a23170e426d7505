// Test support shared by the runs of the sample application: the password
// digests its users file holds, and method text its start-up methods use.
#pragma once

namespace apptest {

// Digests of "boss" and "clerk-pw" (MD5 of the UTF-16BE text and two zero
// bytes, in Base64), as Python's hashlib gives them.
constexpr const char* kBossDigest = "dFmpQGuqk1Xfqozex/ofFg==";
constexpr const char* kClerkDigest = "r2pprICQXM5Be/ZxsQsq2Q==";

// An error handler that logs the code of the last error.
constexpr const char* kCatcher = "Get last error(aCodes;aComps;aTexts)\n"
                                 "ShopLog(\"error \"+Value to text(aCodes{1}))\n";

}   // namespace apptest
