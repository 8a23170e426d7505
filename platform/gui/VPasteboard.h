// The pasteboard of the headless graphical layer: data by kind (a text
// such as "public.utf8-plain-text") held in memory, with a change count
// that tells readers when the content was replaced.
// Thread rule: main task and cooperative processes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

class VPasteboard {
public:
    static VPasteboard& Get();

    // Empties the pasteboard before a new content is written.
    void Clear();
    void SetData(const VString& inKind, const std::vector<uint8_t>& inData);
    bool GetData(const VString& inKind, std::vector<uint8_t>& outData) const;
    bool HasData(const VString& inKind) const;
    std::vector<VString> GetKinds() const;
    void SetText(const VString& inText);   // as "public.utf8-plain-text"
    bool GetText(VString& outText) const;
    int32_t GetChangeCount() const { return fChangeCount; }

private:
    std::map<std::string, std::vector<uint8_t>> fData;
    int32_t fChangeCount = 0;
};

}  // namespace ovak
