// The system pasteboard of the headless graphical layer. It is a scrap
// (VScrap.h holds the content, its items and its change count): reading
// the system pasteboard copies its scrap out, writing it replaces the
// content in one change. The older calls by kind below work on the same
// content (the first item), so there is one store.
// Thread rule: main task and cooperative processes (one at a time).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"
#include "platform/gui/VScrap.h"

namespace ovak {

class VPasteboard : public VScrap {
public:
    // The system pasteboard (VScrap::GetPublicScrap is the same object).
    static VPasteboard& Get();

    // Writing and reading the whole content.
    void Write(const VScrap& inContent) { CopyFrom(inContent); }
    void Read(VScrap& outContent) const { outContent.CopyFrom(*this); }

    // Empties the pasteboard before a new content is written.
    void Clear() { ClearAllData(); }
    void SetData(const VString& inKind, const std::vector<uint8_t>& inData) { (void)PutData(inKind, inData); }
    bool HasData(const VString& inKind) const { return IsDataAvailable(inKind); }
    void SetText(const VString& inText) { (void)PutText(inText, eCRM_NONE); }   // as SCRAP_KIND_TEXT
};

}  // namespace ovak
