// Test support for the language definition (see the header).
#include "LanguageTestSupport.h"

#include <unistd.h>

namespace langdef_test {

// Feeds the language definition under test with controlled surroundings and gathers what it
// reports. Install puts its arguments in statics and sets a host whose callbacks read those
// statics at call time, so a later change to them takes effect without a new Install. LoadXLIFF
// fills the string tables that such a manager answers from, and TakeErrors drains the current
// error stack between checks.
FakeLocalization* FakeLocalization::sApplication = nullptr;
std::string HostRecorder::sFolder;
bool HostRecorder::sHeadless = false;
std::vector<std::string> HostRecorder::sLogged;
std::vector<bool> HostRecorder::sOKWrites;

namespace {

// Collects <group resname=N> lists of <source> texts and the units of the
// "help" group by their resname.
class XLIFFReader : public VXMLEventHandler {
public:
    explicit XLIFFReader(FakeLocalization& inTarget) : fTarget(inTarget) {}
    void StartElement(const VString& inName, const Attributes& inAttributes) override
    {
        VString resname;
        for (const auto& [n, v] : inAttributes)
            if (n == VString("resname"))
                resname = v;
        if (inName == VString("group")) {
            // The group stays current until the next one starts, since EndElement ignores closing
            // groups.
            fGroup = resname.ToStdString();
        } else if (inName == VString("trans-unit")) {
            fUnit = resname.ToStdString();
        } else if (inName == VString("source")) {
            fInSource = true;
            fText.Clear();
        }
    }
    void EndElement(const VString& inName) override
    {
        if (inName != VString("source"))
            return;
        fInSource = false;
        // Any group but "help" needs a resname that starts with a number, as std::stoi throws
        // otherwise. Texts are appended in document order, so the first source of group 12 becomes
        // index 1 of list 12; a repeated group extends its list.
        if (fGroup == "help")
            fTarget.fKeys[fUnit] = fText;
        else
            fTarget.fLists[std::stoi(fGroup)].push_back(fText);
    }
    void Characters(const UniChar* inText, size_t inLength) override
    {
        // Appends, because a parser may deliver one text in several pieces.
        if (fInSource)
            fText.AppendUniChars(inText, VIndex(inLength));
    }

private:
    FakeLocalization& fTarget;
    std::string fGroup, fUnit;
    bool fInSource = false;
    VString fText;
};

}  // namespace

bool FakeLocalization::LoadXLIFF(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that can't be opened also ends up here, as it yields no bytes.
    if (bytes.empty())
        return false;
    XLIFFReader reader(*this);
    return VXMLReader::Parse(bytes.data(), bytes.size(), reader) == VE_OK;
}

void HostRecorder::Install(const std::string& inFolder, FakeLocalization* inManager, bool inHeadless)
{
    sFolder = inFolder;
    sHeadless = inHeadless;
    // Each Install starts with empty records.
    sLogged.clear();
    sOKWrites.clear();
    FakeLocalization::sApplication = inManager;
    VLanguageHost host;
    host.fIsHeadless = [] { return sHeadless; };
    host.fLogInterceptedDialog = [](runtime8zLink*, const VString& inText) { sLogged.push_back(inText.ToStdString()); };
    host.fSetOKVariable = [](runtime8zLink*, bool inOK) { sOKWrites.push_back(inOK); };
    host.fGetResourcesFolder = [](VFilePath& outPath) {
        if (sFolder.empty())
            return false;
        // The slash is added here because MakeResourcesFolder and kAppResources give paths without
        // one.
        outPath.FromPosix(VString(std::string_view(sFolder + "/")));
        return true;
    };
    host.fGetApplicationLocalizationManager = []() -> ILanguageLocalization* { return FakeLocalization::sApplication; };
    VLanguage_SetHost(host);
}

std::string MakeResourcesFolder(const std::string& inName, const std::string& inPrototypes)
{
    // The process id keeps test programs running at the same time apart; the same name within one
    // process reuses the folder and overwrites its file.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("langdef_" + std::to_string(getpid()) + "_" + inName);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "gram.8zsyntax", std::ios::binary) << inPrototypes;
    return folder.string();
}

std::vector<VError> TakeErrors()
{
    VErrorContext& context = VErrorContext::Current();
    std::vector<VError> errors;
    // GetNth counts from 1; the codes are copied out before Clear empties the stack.
    for (size_t i = 1; i <= context.GetCount(); ++i)
        errors.push_back(context.GetNth(i)->GetError());
    context.Clear();
    return errors;
}

}  // namespace langdef_test
