// Localized strings as every layer looks them up (string lists, keys, the
// ":xliff:" keys and "{name}" placeholders), answered by the source the
// application's localization manager installs; none installed: not found.
// Thread rule: the source is installed when the current manager is set;
// any task may look up strings.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {

// What the lookups ask of the application's localization.
class VLocalizedStringSource {
public:
    virtual ~VLocalizedStringSource() = default;
    // Item inIndex of string list inList; false when there is none.
    [[nodiscard]] virtual bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const = 0;
    // The text of a key; false when the key is unknown.
    [[nodiscard]] virtual bool LocalizeStringWithKey(const VString& inKey, VString& outText) const = 0;
};

// Installs the source (null: none); the caller keeps it alive while it is
// installed.
void SetLocalizedStringSource(const VLocalizedStringSource* inSource);
// The installed source, or null.
const VLocalizedStringSource* GetLocalizedStringSource();

}  // namespace ovak

// Item inIndex of string list inList; empty when missing.
void gs(ovak::VString& outText, int inList, int inIndex);
// The text of a key; when unknown the default (when given), else empty.
ovak::VString gs(const char* inKey, const char* inDefault);
// The same as the first form as a Pascal string of at most 255 bytes in the
// legacy encoding; empty when there is no source yet.
void gs(unsigned char* outPString, int inList, int inIndex);
// The text of ":xliff:" + key; ":xliff:" + key itself when none is found.
void Localize8ZString(const ovak::VString& inKey, ovak::VString& outText);
void Localize8ZString(const char* inKey, ovak::VString& outText);
// Item inIndex of list inList; when none is found and the text is empty,
// "STR# <list>,<index>".
void Localize8ZString(int inList, int inIndex, ovak::VString& outText);
// Replaces the placeholder "{name}" of the text by the value; nothing when
// the name is empty.
void FormatLocalizedParameter(ovak::VString& ioText, const ovak::VString& inName, const ovak::VString& inValue);
void FormatLocalizedParameter(ovak::VString& ioText, const ovak::VString& inName, int32_t inValue);
