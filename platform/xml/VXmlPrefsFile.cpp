// Reading a property list: a SAX walk that keeps the key/value pairs of the
// top dictionary and refuses documents that are not property lists.
#include "platform/xml/VXmlPrefsFile.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/core/VError.h"
#include "platform/xml/VXMLReader.h"

namespace ovak {

namespace app_detail {

// Collects the pairs of the top dictionary by depth: fStack holds the open elements, so depth 1 is
// the root, 2 the dictionary and 3 its direct children. A key waits in fKey until the next sibling
// closes and completes the pair. InitFromText runs this handler, then turns the pairs into the
// typed values that the getters look up.
class PlistHandler : public VXMLEventHandler {
public:
    struct Pair {
        std::string fKey;
        std::string fKind;
        VString fText;
    };

    void StartElement(const VString& inName, const Attributes&) override
    {
        std::string name = inName.ToStdString();
        fStack.push_back(name);
        fText.Clear();
        if (fStack.size() == 1 && name != "plist")
            _Fail("the root element is not \"plist\"");
        if (fStack.size() == 2 && name != "dict")
            _Fail("the property list does not hold a dictionary");
    }
    void EndElement(const VString& inName) override
    {
        std::string name = inName.ToStdString();
        // Tested before the pop, while the closing element still counts. Elements nested deeper
        // are ignored, but a nested container closes here as one value and uses up its key.
        if (fStack.size() == 3) {   // a child of the top dictionary
            if (name == "key") {
                fKey = fText.ToStdString();
                fHasKey = true;
            } else if (fHasKey) {
                // Clearing fHasKey afterwards means a second value without its own key is dropped.
                // Two keys in a row keep the later one.
                fPairs.push_back({fKey, name, fText});
                fHasKey = false;
            }
        }
        if (!fStack.empty())
            fStack.pop_back();
        fText.Clear();
    }
    void Characters(const UniChar* inText, size_t inLength) override
    {
        // Appends, because a SAX reader may deliver one text in several pieces.
        if (fStack.size() == 3)
            fText.AppendUniChars(inText, VIndex(inLength));
    }
    VError GetHandlerError() const override { return fError; }

    std::vector<Pair> fPairs;
    std::string fFailure;

private:
    void _Fail(const char* inWhy)
    {
        // The first failure wins; later ones often just follow from it.
        if (fError != VE_OK)
            return;
        fFailure = inWhy;
        fError = VE_XML_PARSE;
    }
    std::vector<std::string> fStack;
    VString fText;
    std::string fKey;
    bool fHasKey = false;
    VError fError = VE_OK;
};

// Returns the code it was given, so callers can report and return in one statement.
VError PushPlistError(VError inCode, const VFilePath& inPath, const std::string& inWhy)
{
    std::string text = "The property list \"" + inPath.GetPath().ToStdString() + "\" cannot be read: " + inWhy;
    auto* err = new VErrorBase(inCode);
    VString message;
    message.FromUTF8(text.data(), VSize(text.size()));
    err->SetMessage(message);
    err->SetString("path", inPath.GetPath());
    _PushRetainedError(err);
    return inCode;
}

}   // namespace app_detail

VError VXmlPrefsFile::InitFromXmlFile(bool)
{
    VFile file(fPath);
    // A missing file is an error here, unlike in VXmlPrefs. Both early returns leave the values
    // read before untouched.
    if (!file.Exists())
        return app_detail::PushPlistError(VE_FILE_NOT_FOUND, fPath, "file not found");
    VMemoryBuffer<> bytes;
    if (file.GetContent(bytes) != VE_OK)
        return app_detail::PushPlistError(VE_FILE_CANNOT_READ, fPath, "file cannot be read");
    return InitFromText(std::string(static_cast<const char*>(bytes.GetDataPtr()), bytes.GetDataSize()));
}

VError VXmlPrefsFile::InitFromText(const std::string& inXML)
{
    // Cleared before parsing, so a failed read leaves no values from an earlier one.
    fValues.clear();
    app_detail::PlistHandler handler;
    StErrorMark errorMark;
    VError err = VXMLReader::Parse(inXML.data(), inXML.size(), handler, "Info.plist");
    if (err != VE_OK) {
        // The last error's message is fetched before errorMark.Drop(), and added in parentheses
        // only when the handler named a reason.
        VString detail;
        if (VErrorBase* last = VErrorContext::Current().GetLast(); last != nullptr && !handler.fFailure.size())
            detail = last->GetMessage();
        errorMark.Drop();
        std::string why = handler.fFailure.empty() ? "not well-formed XML" : handler.fFailure;
        if (!detail.IsEmpty())
            why += " (" + detail.ToStdString() + ")";
        return app_detail::PushPlistError(VE_XML_PARSE, fPath, why);
    }
    for (const auto& pair : handler.fPairs) {
        Value v;
        if (pair.fKind == "string") {
            v.fKind = Value::kText;
            v.fText = pair.fText;
        } else if (pair.fKind == "integer") {
            std::string t = pair.fText.ToStdString();
            // strtoll reports overflow only through errno and never resets it, so an old value
            // would reject a good number. The end test refuses trailing characters: "12a" stops at
            // "a".
            errno = 0;
            char* end = nullptr;
            long long n = std::strtoll(t.c_str(), &end, 10);
            if (t.empty() || errno != 0 || end == nullptr || *end != 0)
                continue;   // not a number: the key counts as absent
            v.fKind = Value::kInteger;
            v.fInteger = n;
        } else if (pair.fKind == "true" || pair.fKind == "false") {
            v.fKind = Value::kBool;
            v.fBool = pair.fKind == "true";
        } else {
            // Other kinds, such as arrays and nested dictionaries, leave the key absent.
            continue;
        }
        // For a repeated key the last usable value wins; an unusable later one doesn't erase it.
        fValues[pair.fKey] = v;
    }
    return VE_OK;
}

// The getters don't convert: a key stored as integer 5 is not found as text. On false the output
// keeps its value.
bool VXmlPrefsFile::GetText(const VString& inKey, VString& outText) const
{
    auto it = fValues.find(inKey.ToStdString());
    if (it == fValues.end() || it->second.fKind != Value::kText)
        return false;
    outText = it->second.fText;
    return true;
}

bool VXmlPrefsFile::GetLong(const VString& inKey, int64_t& outValue) const
{
    auto it = fValues.find(inKey.ToStdString());
    if (it == fValues.end() || it->second.fKind != Value::kInteger)
        return false;
    outValue = it->second.fInteger;
    return true;
}

bool VXmlPrefsFile::GetBool(const VString& inKey, bool& outValue) const
{
    auto it = fValues.find(inKey.ToStdString());
    if (it == fValues.end() || it->second.fKind != Value::kBool)
        return false;
    outValue = it->second.fBool;
    return true;
}

}   // namespace ovak
