// Helpers of the method repository: file times, text files, JSON files.
#include "methods/detail/MethodFileSupport.h"

#include "platform/core/VError.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VRefPtr.h"

namespace ovak::mrepo {

namespace {
// In milliseconds counted from 1 January of year 1: 719162 days of 86400000 ms each.
constexpr int64_t kUnixEpochStamp = 62135596800000LL;   // 1970-01-01 as a toolbox stamp
}

VTime GetModificationTime(const VFile& inFile)
{
    VFileTimes times;
    StErrorSilence silent;
    if (!inFile.Exists() || inFile.GetTimeAttributes(times) != VE_OK)
        return VTime();
    // The file time is added as milliseconds since 1970, so an fModification of 1000 gives the
    // stamp 62135596801000.
    return VTime(kUnixEpochStamp + times.fModification);
}

VError ReadTextWithCR(const VFile& inFile, VString& outText)
{
    outText.Clear();
    VError err = inFile.GetContentAsString(outText, VTC_UTF_8, eCRM_CR);
    return err;
}

VError WriteTextWithLF(VFile& inFile, const VString& inText)
{
    return inFile.SetContentAsString(inText, VTC_UTF_8, eCRM_LF, true);
}

bool ReadJSONFile(const VFile& inFile, VJSONValue& outValue)
{
    // Set first, so that a missing or unreadable file does not leave the caller's earlier value in
    // place.
    outValue.SetUndefined();
    if (!inFile.Exists())
        return false;
    VString text;
    if (inFile.GetContentAsString(text, VTC_UTF_8, eCRM_NONE) != VE_OK)
        return false;
    if (VJSONImporter::ParseString(text, outValue) != VE_OK) {
        // Drops whatever the parser may have stored before it failed; a false result always comes
        // with an undefined value.
        outValue.SetUndefined();
        return false;
    }
    return true;
}

VError WriteJSONFile(VFile& inFile, const VJSONValue& inValue)
{
    VString text;
    VJSONWriter writer(kJSONWriter_Pretty);
    // The text is built before the disk is touched, so a value that cannot be written out creates
    // no folder and leaves an existing file as it was.
    VError err = writer.StringifyValue(inValue, text);
    if (err != VE_OK)
        return err;
    VRefPtr<VFolder> parent = AdoptRef(inFile.RetainParentFolder());
    if (parent && !parent->Exists()) {
        err = parent->CreateRecursive();
        if (err != VE_OK)
            return err;
    }
    return inFile.SetContentAsString(text, VTC_UTF_8, eCRM_NONE, true);
}

// The result is never null and carries a reference the caller must release. A failed copy also
// gives an empty object, which the caller cannot tell from a copy of an empty one.
VJSONObject* CloneObject(const VJSONObject* inObject)
{
    if (inObject == nullptr)
        return new VJSONObject();
    VJSONCloner cloner(false);
    VJSONValue clone;
    if (cloner.CloneObject(inObject, clone) != VE_OK || clone.GetObject() == nullptr)
        return new VJSONObject();
    VJSONObject* object = clone.GetObject();
    // The local clone value gives up its hold on return; this extra reference keeps the object
    // alive for the caller.
    object->Retain();
    return object;
}

}  // namespace ovak::mrepo
