// The binary database fixture of the form generator's tests.
#include "tests/formeditor/wizard/WizardFixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "database/IDBResourceStore.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "formeditor/wizard/detail/AFormSample.h"
#include "forms/binary/VIFFFormReader.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/host/V8ZHostEngineBase.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "values/context/VDBLanguageContext.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace ovak::interp_detail {
// Gives a test a small database of its own. SetUp makes a folder under the temporary directory,
// writes kDefinition there as XML, has a structure file made from it, opens the database and ties
// an interpreter process to it; the wizard's catalogue and the dialogs are installed on the way.
// TearDown lets go of the process before its context and takes the folder away last. Its null
// checks matter because googletest runs TearDown even when an ASSERT has ended SetUp early. The
// lookup methods read through fDatabase and so need a SetUp that got that far.
void SetCurrentProcess(V8ZTaskConcrete* inProcess);
}

namespace wizard_test {

namespace {

// The order of the tables matches kPeople to kHidden (1 to 4), the numbers that Table and FormList
// take, so a table put in between would shift those after it. The relation joins People.Company to
// Companies.Code, which share type 4.
const char* const kDefinition =
    "<base name=\"Shop\">"
    "<table name=\"People\">"
    "<field name=\"ID\" type=\"4\" unique=\"true\"/>"
    "<field name=\"Name\" type=\"10\" limiting_length=\"30\" not_null=\"true\"/>"
    "<field name=\"Notes\" type=\"14\"/>"
    "<field name=\"Photo\" type=\"12\"/>"
    "<field name=\"Born\" type=\"8\"/>"
    "<field name=\"Active\" type=\"1\"><field_extra mandatory=\"true\"/></field>"
    "<field name=\"Score\" type=\"6\"/>"
    "<field name=\"Rank\" type=\"3\"/>"
    "<field name=\"Start\" type=\"9\"/>"
    "<field name=\"Company\" type=\"4\"/>"
    "<field name=\"Data\" type=\"18\"/>"
    "</table>"
    "<table name=\"Companies\">"
    "<field name=\"Code\" type=\"4\"/>"
    "<field name=\"Title\" type=\"10\" limiting_length=\"40\"/>"
    "</table>"
    "<table name=\"Blobs\"><field name=\"Picture\" type=\"12\"/><field name=\"Raw\" type=\"18\"/></table>"
    "<table name=\"Hidden\"><field name=\"Raw\" type=\"18\"/></table>"
    "<relation name_Nto1=\"employer\" name_1toN=\"staff\">"
    "<related_field kind=\"source\"><field_ref table_name=\"People\" name=\"Company\"/></related_field>"
    "<related_field kind=\"destination\"><field_ref table_name=\"Companies\" name=\"Code\"/></related_field>"
    "</relation>"
    "</base>";

}   // namespace

void WizardDatabase::SetUp()
{
    // The process id keeps test programs running side by side out of each other's folders; the
    // test's name does the same within one program.
    fRoot = fs::temp_directory_path() / ("wizard_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a run that was cut short may have left a folder of this name.
    fs::remove_all(fRoot);
    fs::create_directories(fRoot / "home");
    // The last argument replaces values already set, so code that looks these up lands in the
    // temporary folder and not in the user's own settings. setenv copies the text, so the
    // temporary path may go.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        ::setenv(name, (fRoot / "home").c_str(), 1);
    InstallBinaryFormModel();
    SetHostDatabase(nullptr);
    VScriptedAnswers::Get().Reset();
    // The catalogue with the application's configuration.
    std::ifstream in(fs::path(OVAK_APP_RESOURCES) / "FormWizard.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    VJSONValue configuration;
    ASSERT_EQ(VJSONImporter::ParseUTF8(bytes.data(), VSize(bytes.size()), configuration), VE_OK);
    AFGSampleManager::InstallWithConfiguration(configuration.GetObject());
    // The application's resources as a bundle holds them: the dialog forms
    // and the images drawn at build time side by side.
    fShipped = fRoot / "shipped";
    fs::create_directories(fShipped);
    // Links suffice here: both resource folders appear under one parent without copying their
    // files.
    fs::create_directory_symlink(fs::path(OVAK_APP_RESOURCES) / "Internal Components",
                                 fShipped / "Internal Components");
    fs::create_directory_symlink(fs::path(OVAK_GENERATED_RESOURCES) / "Images", fShipped / "Images");
    VRefPtr<VFolder> resources = AdoptRef(new VFolder(VFilePath(VString((fShipped.string() + "/").c_str()))));
    fDialogs = V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr);
    ASSERT_NE(fDialogs, nullptr);
    // The former global is kept before it is replaced, since TearDown has to put it back.
    fPreviousDialogs = gDatabase_dial8z;
    gDatabase_dial8z = fDialogs;

    // The unnamed stream closes at the end of this statement, so the definition is complete on
    // disk before it is read below.
    std::ofstream(fRoot / "def.xml") << kDefinition;
    auto structure = AdoptRef(new VFile(VFilePath(VString((fRoot / "Shop.8ZB").c_str()))));
    auto data = AdoptRef(new VFile(VFilePath(VString((fRoot / "Shop.8ZD").c_str()))));
    auto definition = AdoptRef(new VFile(VFilePath(VString((fRoot / "def.xml").c_str()))));
    ASSERT_TRUE(CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false));
    // Errors noted while the structure was made would otherwise still be there when the database
    // is opened.
    VErrorContext::Current().Clear();
    auto params = AdoptRef(new VDatabaseStartupParameters());
    params->SetStructureFileToOpen(structure.Get(), false);
    params->SetDataFileToOpen(data.Get(), true);
    fDatabase = V8ZDatabase_application_impl::Open(params.Get(), false, true);
    ASSERT_NE(fDatabase, nullptr);
    // A process of the database: its table contexts answer the relations.
    fProcess = std::make_unique<interp_test::Harness>();
    ASSERT_TRUE(opening_AttachHostBaseContext(&fProcess->Context()));
    fTask = new V8ZTaskConcrete(1, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    interp_detail::SetCurrentProcess(fTask);
    // The task and the harness now share one context, which belongs to the harness.
    fTask->SetLanguageContext(&fProcess->Context());
}

void WizardDatabase::TearDown()
{
    if (fTask != nullptr) {
        // The context is taken from the task, and the task from its place as current process,
        // before the reference is given up; otherwise the current process could point to a freed
        // task.
        fTask->SetLanguageContext(nullptr);
        interp_detail::SetCurrentProcess(nullptr);
        fTask->Release();
        fTask = nullptr;
    }
    // Detaching needs the context alive, so it comes before the harness is destroyed.
    if (fProcess)
        opening_DetachHostBaseContext(&fProcess->Context());
    fProcess.reset();
    AFGSampleManager::Uninstall();
    if (fDialogs != nullptr) {
        // The global goes back to its former value first, so it does not refer to a base already
        // released. When SetUp stopped before the exchange, fDialogs is null and the global is
        // left alone.
        gDatabase_dial8z = fPreviousDialogs;
        fDialogs->Release();
        fDialogs = nullptr;
    }
    VScriptedAnswers::Get().Reset();
    SetHostDatabase(nullptr);
    VErrorContext::Current().Clear();
    // remove_all deletes symbolic links without following them, so the real resource folders stay.
    fs::remove_all(fRoot);
}

VDB8ZTableProxy* WizardDatabase::Table(int16_t inTable) const { return fDatabase->GetCritHandle(inTable); }

// Null when the table's list is of another class; Record allows for that.
VFormList_resource* WizardDatabase::FormList(int16_t inTable) const
{
    return dynamic_cast<VFormList_resource*>(fDatabase->GetTableFormList(Table(inTable)));
}

// Searches by position, which counts from 1, because a form's ID and its place in the list may
// differ: if ID 7 stands second, the record is read with 2. outRecord is left as it was when no ID
// matches.
bool WizardDatabase::Record(int16_t inTable, int32_t inFormID, rform& outRecord) const
{
    VFormList_resource* list = FormList(inTable);
    for (int32_t i = 1; list != nullptr && i <= list->GetCount(); ++i)
        if (list->GetNthFormID(i) == inFormID)
            return list->GetNthLegacyInfo(i, outRecord);
    return false;
}

// A nonzero result of the store gives an empty vector, and so does a resource of no bytes; callers
// cannot tell the two apart. The swap flag is ignored, so the bytes come back as the store
// delivered them.
std::vector<uint8_t> WizardDatabase::Resource(uint32_t inType, int32_t inID) const
{
    VBlobWithPtr blob;
    bool swap = false;
    if (fDatabase->GetFirstResourceStore()->GetResBlob(inType, inID, false, blob, &swap) != 0)
        return {};
    const auto* data = static_cast<const uint8_t*>(blob.GetDataPtr());
    return std::vector<uint8_t>(data, data + blob.GetSize());
}

}   // namespace wizard_test
