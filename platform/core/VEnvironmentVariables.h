// The environment of one language process: names and values handed to the
// external processes it launches. Counted; the process's language context
// creates it and keeps it for its life.
// Thread rule: belongs to one process; no lock is taken.
#pragma once

#include <map>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

namespace detail {
// Orders names by their code units (names are case-sensitive, as on POSIX).
struct EnvNameLess {
    bool operator()(const VString& inA, const VString& inB) const;
};
}  // namespace detail

class VEnvironmentVariables : public IRefCountable {
public:
    using Map = std::map<VString, VString, detail::EnvNameLess>;

    VEnvironmentVariables();
    ~VEnvironmentVariables() override;

    // Sets a variable (replacing its value); an empty name is refused.
    [[nodiscard]] bool SetEnvironmentVariableValue(const VString& inName, const VString& inValue);
    // The value of a variable; false (value emptied) when it is not set.
    // Without inCaseSensitive the name also matches a variable whose name
    // differs only in ASCII case (the first such one in name order).
    bool GetEnvironmentVariableValue(const VString& inName, VString& outValue, bool inCaseSensitive = true) const;
    bool IsEmpty() const { return fVariables.empty(); }
    size_t GetCount() const { return fVariables.size(); }
    const Map& GetVariables() const { return fVariables; }
    void Clear();

    // A further text kept with the variables (the launcher's working state).
    const VString& GetExtra() const { return fExtra; }
    void SetExtra(const VString& inText) { fExtra = inText; }

private:
    Map fVariables;
    VString fExtra;
};

}  // namespace ovak
