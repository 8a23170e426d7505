// Sets one environment variable for a scope (or unsets it, given nullptr)
// and gives it back the value it had when the scope ends, even when an
// assertion ends the test early: a test leaves the tests after it the
// environment that the program gave it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class ScopedEnv {
public:
    ScopedEnv(const char* inName, const char* inValue) : fName(inName)
    {
        if (const char* old = std::getenv(inName); old != nullptr)
            fOld = old;
        Set(inValue);
    }
    ScopedEnv(const char* inName, const std::string& inValue) : ScopedEnv(inName, inValue.c_str()) {}
    ~ScopedEnv() { Set(fOld ? fOld->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // A new value within the same scope; the old one still comes back.
    void Set(const char* inValue) const
    {
        if (inValue != nullptr)
            ::setenv(fName.c_str(), inValue, 1);
        else
            ::unsetenv(fName.c_str());
    }

private:
    std::string fName;
    std::optional<std::string> fOld;
};

}   // namespace testsupport
