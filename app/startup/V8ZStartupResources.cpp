// The start-up resource chain and keyboard mapping. The mapping file is read
// with the XML layer's event reader: values are the text of elements, and an
// element that occurs more than once where one is expected counts as absent.
#include "app/startup/detail/V8ZStartupResources.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "platform/xml/VDialects.h"
#include "platform/core/VError.h"
#include "platform/xml/VXMLReader.h"

namespace ovak {

int16_t applres = -1;

bool IsStartupResourceFileName(const VString& inName)
{
    if (inName.EqualToString(VString("Localized.rsrc"), true) || inName.EqualToString(VString("Compatibility.rsrc"), true))
        return false;
    std::string name = inName.ToStdString();
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == "8xr" || extension == "rsrc";
}

void _LoadOneResourceFolder(const VFolder& inFolder, VResourceChain& ioChain)
{
    if (!inFolder.Exists())
        return;
    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    StErrorMark errorMark;
    if (inFolder.GetContents(files, folders) != VE_OK) {
        errorMark.Drop();
        return;
    }
    std::vector<std::pair<VString, VRefPtr<VFile>>> kept;
    for (const auto& file : files) {
        VString name;
        file->GetName(name);
        if (IsStartupResourceFileName(name))
            kept.emplace_back(name, file);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        return a.first.CompareToString(b.first, true) == CR_SMALLER;
    });
    for (const auto& [name, file] : kept) {
        int16_t ref = -1;
        if (OpenVFileResourceFork(*file, 1, &ref) == VE_OK && ref != -1)
            ioChain.AddRef(ref, true);
        errorMark.Drop();   // a file that does not open is skipped
    }
}

void _Init_ResourceChain(const VFilePath& inResourcesFolder, const VFilePath& inExtensionsFolder, uint32_t inDialect,
                         VResourceChain& ioChain)
{
    std::vector<VFilePath> order;
    if (inExtensionsFolder.IsFolder())
        order.push_back(inExtensionsFolder);
    if (inResourcesFolder.IsFolder() && inDialect != kDialect_None) {
        const std::string posix = inResourcesFolder.GetPath().ToStdString();
        for (const std::string& lproj : l10n_detail::LanguageFoldersForDialect(posix, inDialect)) {
            VFilePath folder(inResourcesFolder);
            folder.ToSubFolder(VString(lproj.c_str()));
            order.push_back(folder);
        }
    }
    for (const VFilePath& path : order)
        _LoadOneResourceFolder(VFolder(path), ioChain);
    applres = ioChain.IsEmpty() ? int16_t(-1) : ioChain.GetRefs().back();
    VMacResourceMgr::Get()->UseResFile(applres);
}

namespace {

// Collects the mapping document: the root's own elements and each
// "Keyboard" of the one "Mapping", with the count of every child name.
class VKeyboardMappingHandler : public VXMLEventHandler {
public:
    struct Element {
        std::map<std::string, int> fCounts;
        std::map<std::string, std::string> fTexts;
    };

    void StartElement(const VString& inName, const Attributes&) override
    {
        const std::string name = inName.ToStdString();
        fPath.push_back(name);
        fText.clear();
        if (fPath.size() == 1) {
            fRootOK = name == "KeyboardMapping";
        } else if (fPath.size() == 2) {
            ++fRoot.fCounts[name];
        } else if (fPath.size() == 3 && fPath[1] == "Mapping" && name == "Keyboard") {
            fKeyboards.push_back({});
            fKeyboardMapping.push_back(fRoot.fCounts["Mapping"]);
        }
    }
    void EndElement(const VString&) override
    {
        if (fPath.size() == 2) {
            fRoot.fTexts[fPath[1]] = fText;
        } else if (fPath.size() == 4 && fPath[1] == "Mapping" && fPath[2] == "Keyboard" && !fKeyboards.empty()) {
            ++fKeyboards.back().fCounts[fPath[3]];
            fKeyboards.back().fTexts[fPath[3]] = fText;
        }
        fText.clear();
        fPath.pop_back();
    }
    void Characters(const UniChar* inText, size_t inLength) override
    {
        VString piece;
        for (size_t i = 0; i < inLength; ++i)
            piece += inText[i];
        fText += piece.ToStdString();
    }

    bool fRootOK = false;
    Element fRoot;
    std::vector<Element> fKeyboards;
    std::vector<int> fKeyboardMapping;   // which "Mapping" (1-based) holds each keyboard

private:
    std::vector<std::string> fPath;
    std::string fText;
};

std::string Trimmed(const std::string& inText)
{
    size_t b = inText.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = inText.find_last_not_of(" \t\r\n");
    return inText.substr(b, e - b + 1);
}

// The text of a child that occurs exactly once.
bool Single(const VKeyboardMappingHandler::Element& inElement, const char* inName, std::string& outText)
{
    auto it = inElement.fCounts.find(inName);
    if (it == inElement.fCounts.end() || it->second != 1)
        return false;
    outText = Trimmed(inElement.fTexts.at(inName));
    return true;
}

int32_t ToInt(const std::string& inText)
{
    return VString(inText.c_str()).GetLong();
}

}  // namespace

VKeyboardMappingFile ReadKeyboardMappingFile(const VFile& inFile)
{
    VKeyboardMappingFile result;
    if (!inFile.Exists())
        return result;
    StErrorMark errorMark;
    VMemoryBuffer<> content;
    VKeyboardMappingHandler handler;
    bool parsed = inFile.GetContent(content) == VE_OK &&
                  VXMLReader::Parse(content.GetDataPtr(), content.GetDataSize(), handler) == VE_OK;
    errorMark.Drop();
    if (!parsed || !handler.fRootOK)
        return result;
    result.fReadable = true;
    std::string text;
    if (Single(handler.fRoot, "Enable_Keyboard_Switching", text)) {
        result.fHasSwitching = true;
        result.fSwitching = ToInt(text) != 0;
    }
    auto mapping = handler.fRoot.fCounts.find("Mapping");
    if (mapping == handler.fRoot.fCounts.end() || mapping->second != 1)
        return result;
    for (const auto& keyboard : handler.fKeyboards) {
        std::string dialect;
        if (!Single(keyboard, "DialectCode", dialect) || dialect.empty())
            continue;   // a mapping without its dialect is skipped
        XMacKeyboardInfo info;
        info.fDialectCode = ToInt(dialect);
        if (Single(keyboard, "DialectName", text))
            info.fDialectName = VString(text.c_str());
        if (Single(keyboard, "MappingMode", text))
            info.fMappingMode = text == "By Name" ? 1 : text == "By ID" ? 2 : 0;
        if (Single(keyboard, "InputSourceID", text))
            info.fInputSourceID = VString(text.c_str());
        if (Single(keyboard, "KeyboardID", text))
            info.fKeyboardID = ToInt(text);
        if (Single(keyboard, "KeyboardName", text))
            info.fKeyboardName = VString(text.c_str());
        result.fKeyboards.push_back(info);
    }
    return result;
}

void _Init_KeyboardManager(const VFile* inMappingFile, VKeyboardManager& ioManager)
{
    VKeyboardMappingFile file;
    if (inMappingFile != nullptr)
        file = ReadKeyboardMappingFile(*inMappingFile);
    if (file.fHasSwitching)
        ioManager.MAC_SetSwitchingEnabled(file.fSwitching);
    if (!file.fKeyboards.empty())
        ioManager.MAC_SetKeyboardMapping(file.fKeyboards);
    else
        ioManager.MAC_InitDefaultKeyboardMapping();
}

VFile* RetainKeyboardMappingFile(const VFilePath& inResourcesFolder, const VFilePath& inExtensionsFolder)
{
    for (const VFilePath* folder : {&inResourcesFolder, &inExtensionsFolder}) {
        if (!folder->IsFolder())
            continue;
        VFilePath path(*folder);
        path.ToSubFile(VString("KeyboardMapping.xml"));
        auto file = AdoptRef(new VFile(path));
        if (file->Exists())
            return file.Forget();
    }
    return nullptr;
}

}  // namespace ovak
