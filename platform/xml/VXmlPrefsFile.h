// VXmlPrefsFile: an XML property list read as flat preferences (the
// "Info.plist" of a built application). The top dictionary's keys give
// texts, integers and booleans; nested dictionaries and arrays are skipped.
// The build-settings accessors read typed values from it.
#pragma once

#include <map>

#include "platform/core/VFile.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

// Thread rule: read once, then only read from (any task).
class VXmlPrefsFile : public VObject {
public:
    explicit VXmlPrefsFile(const VFilePath& inPath) : fPath(inPath) {}

    // Reads the file. A missing file gives VE_FILE_NOT_FOUND; bytes that are
    // not a property list give VE_XML_PARSE. Errors are pushed with the
    // file's path in the message.
    [[nodiscard]] VError InitFromXmlFile(bool inCreateIfMissing = false);
    // From text in memory (tests, embedded lists).
    [[nodiscard]] VError InitFromText(const std::string& inXML);

    const VFilePath& GetPath() const { return fPath; }
    bool HasKey(const VString& inKey) const { return fValues.find(inKey.ToStdString()) != fValues.end(); }

    // Build-settings accessors: true when the key is present with a value of
    // a fitting kind.
    bool GetText(const VString& inKey, VString& outText) const;
    bool GetLong(const VString& inKey, int64_t& outValue) const;
    bool GetBool(const VString& inKey, bool& outValue) const;

private:
    struct Value {
        enum Kind { kText, kInteger, kReal, kBool } fKind = kText;
        VString fText;
        int64_t fInteger = 0;
        bool fBool = false;
    };
    VFilePath fPath;
    std::map<std::string, Value> fValues;
};

}   // namespace ovak
