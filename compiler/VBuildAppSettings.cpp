// Build-application settings over a property list document.
#include "compiler/VBuildAppSettings.h"

#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/xml/VXMLDom.h"

namespace ovak {

// Reads key and value pairs from the XML tree of a property list and finds the path of a
// database's build settings file. The typed getters for numbers and booleans go through the text
// getter, which relies on one walk over the document to find the key element and its value. The
// path lookup stands apart and depends on the kind of database.
const char* const BADataFilePathLookupMode = "kestrune.BuildApp.LastDataPathLookup";
const char* const BADataFilePathLookupInStruct = "InDbStruct";
const char* const BADataFilePathLookupByAppName = "ByAppName";
const char* const BADataFilePathLookupByAppPath = "ByAppPath";

namespace {

bool buildapp_IsElement(const xc::DOMNode* inNode, const char* inName)
{
    // A null node gives false, so callers can pass the root or a child without a test of their
    // own.
    return inNode != nullptr && inNode->getNodeType() == xc::DOMNode::ELEMENT_NODE &&
           XMLToVString(inNode->getNodeName()).EqualToStringRaw(VString(inName));
}

// The text of an element's first child (empty without one).
VString buildapp_FirstChildText(const xc::DOMElement* inElement)
{
    // An empty element has no child node at all, so it yields the empty text and not a failure.
    // The element itself must not be null.
    const xc::DOMNode* child = inElement->getFirstChild();
    return child != nullptr ? XMLToVString(child->getTextContent()) : VString();
}

}   // namespace

void FindBuildAppkeyvalue(const VXmlPrefs* inPrefs, const VString& inKey, xc::DOMElement*& outKey,
                          xc::DOMElement*& outValue, xc::DOMElement*& outDict)
{
    outKey = nullptr;
    outValue = nullptr;
    outDict = nullptr;
    xc::DOMDocument* document = inPrefs != nullptr ? inPrefs->GetDocument() : nullptr;
    xc::DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
    if (!buildapp_IsElement(root, "plist") || !root->hasChildNodes())
        return;
    for (xc::DOMNode* node = root->getFirstChild(); node != nullptr; node = node->getNextSibling()) {
        if (!buildapp_IsElement(node, "dict") || !node->hasChildNodes())
            continue;
        auto* dict = static_cast<xc::DOMElement*>(node);
        // Set before the keys are looked at, so outDict is the first "dict" with children even
        // when the key is not in it. A caller must test outKey and outValue to know what was
        // found.
        if (outDict == nullptr)
            outDict = dict;
        for (xc::DOMNode* item = dict->getFirstChild(); item != nullptr; item = item->getNextSibling()) {
            // Text nodes, such as the line breaks between elements, and comments are passed over.
            if (item->getNodeType() != xc::DOMNode::ELEMENT_NODE)
                continue;
            auto* element = static_cast<xc::DOMElement*>(item);
            // Until the key is found, an element is only tested as a key. The matching one is
            // passed over too, so the search for its value begins with the next element.
            if (outKey == nullptr) {
                const xc::DOMNode* text = element->getFirstChild();
                if (buildapp_IsElement(element, "key") && text != nullptr &&
                    text->getNodeType() == xc::DOMNode::TEXT_NODE &&
                    XMLToVString(text->getNodeValue()).EqualToStringRaw(inKey))
                    outKey = element;
                continue;
            }
            if (buildapp_IsElement(element, "string")) {
                outValue = element;
                return;
            }
        }
        // Once the key is found the search ends with its "dict": without a "string" after it
        // there, outValue stays null and later ones are not tried.
        if (outKey != nullptr)
            return;
    }
}

bool GetBuildAppKeyValueText(const VXmlPrefs* inPrefs, const VString& inKey, VString& outValue)
{
    xc::DOMElement *key = nullptr, *value = nullptr, *dict = nullptr;
    FindBuildAppkeyvalue(inPrefs, inKey, key, value, dict);
    // A key without a value counts as not found, and outValue keeps what it had.
    if (key == nullptr || value == nullptr)
        return false;
    outValue = buildapp_FirstChildText(value);
    return true;
}

bool GetBuildAppKeyValueLong(const VXmlPrefs* inPrefs, const VString& inKey, int& outValue)
{
    VString text;
    if (!GetBuildAppKeyValueText(inPrefs, inKey, text))
        return false;
    outValue = text.GetLong();
    return true;
}

bool GetBuildAppKeyValueBool(const VXmlPrefs* inPrefs, const VString& inKey, bool& outValue)
{
    VString text;
    const bool found = GetBuildAppKeyValueText(inPrefs, inKey, text);
    // Unlike the other getters this writes outValue in both cases, so a default put there
    // beforehand becomes false when the key is missing.
    outValue = found && text.GetBoolean();
    return found;
}

void GetBuildAppSettingsPath(V8ZDatabase* inDatabase, VFilePath& ioPath)
{
    if (inDatabase == nullptr)
        return;
    if (V8ZProject* project = inDatabase->GetProject()) {
        // The call returns a retained file, and AdoptRef takes that reference over without adding
        // one. A project that gives no file leaves ioPath as it was and does not fall through to
        // the folder lookup below.
        VRefPtr<VFile> file = AdoptRef(project->RetainBuildSettingsFile(eCheckCreate));
        if (file != nullptr)
            ioPath = file->GetPath();
        return;
    }
    // The folders of a binary database are known for the host database.
    if (inDatabase != db_GetHostDatabase())
        return;
    VRefPtr<VFolder> settings =
        AdoptRef(Retain8ZFolder(eFolder_StructureSettings, true, Get8ZApplicationFolderDatabase()));
    if (settings == nullptr)
        return;
    // Only the path is put together here; the file itself is not looked for.
    ioPath = VFilePath(settings->GetPath(), VString("buildApp.8ZSettings"));
}

}   // namespace ovak
