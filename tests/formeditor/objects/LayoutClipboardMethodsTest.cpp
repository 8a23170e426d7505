// Objects copied with their methods from one binary database and pasted
// into another opened after it, both real databases in a temporary
// folder: the method
// travels on the clipboard and becomes a new method resource where the
// objects land, with the same code; a method that does not read is
// refused and its object comes without.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/IDBResourceStore.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/binary/VIFFFormReader.h"
#include "forms/runtime/VFormDragDrop.h"
#include "language/tokens/V8ZTokens.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/gui/VScrap.h"
#include "platform/mac/IFFChunks.h"
#include "tests/interpreter/support/InterpreterHarness.h"

namespace fs = std::filesystem;

namespace {

// The shifts put the first character in the highest byte, so the value is 0x4343385A. A
// little-endian machine stores it as the bytes Z, 8, C, C, the order in which the test below
// searches for it.
constexpr uint32_t kMethodType = uint32_t('C') << 24 | uint32_t('C') << 16 | uint32_t('8') << 8 | 'Z';

// Gives a test its own folder and a way to create and open databases in it. Methods are compared
// through MethodText, as text, because the same code can have a different resource ID in each
// database.
class LayoutClipboardMethods : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRoot = fs::temp_directory_path() / ("clipboard_methods_" + std::to_string(::getpid()));
        // The process ID keeps simultaneous runs apart, but the system can reuse one, so whatever
        // an earlier run left under this name is removed first.
        fs::remove_all(fRoot);
        fs::create_directories(fRoot / "home");
        // Whatever looks up its folder through these variables from here on lands in the test's
        // folder, so they are set before a database opens.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(name, (fRoot / "home").c_str(), 1);
        ovak::InstallBinaryFormModel();
        ovak::SetHostDatabase(nullptr);
    }
    void TearDown() override
    {
        ovak::SetHostDatabase(nullptr);
        ovak::VErrorContext::Current().Clear();
        fs::remove_all(fRoot);
    }
    ovak::V8ZDatabase_application* Open(const std::string& inName)
    {
        // The stream is a temporary: it is destroyed at the end of this statement, which flushes
        // and closes the definition before it is read below.
        std::ofstream(fRoot / (inName + ".xml"))
            << "<base name=\"" << inName << "\"><table name=\"Person\"><field name=\"ID\" type=\"4\"/></table></base>";
        auto structure =
            ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(ovak::VString((fRoot / (inName + ".8ZB")).c_str()))));
        auto data =
            ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(ovak::VString((fRoot / (inName + ".8ZD")).c_str()))));
        auto definition =
            ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(ovak::VString((fRoot / (inName + ".xml")).c_str()))));
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. Callers must therefore check the returned pointer for null themselves.
        EXPECT_TRUE(ovak::CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false));
        ovak::VErrorContext::Current().Clear();
        auto params = ovak::AdoptRef(new ovak::VDatabaseStartupParameters());
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(data.Get(), true);
        ovak::V8ZDatabase_application* database = ovak::V8ZDatabase_application_impl::Open(params.Get(), false, true);
        EXPECT_NE(database, nullptr) << inName;
        return database;
    }
    // The method's code as text, or "(none)".
    std::string MethodText(ovak::V8ZDatabase* inDatabase, int32_t inID)
    {
        ovak::VBlobWithPtr blob;
        bool swap = false;
        // A resource that cannot be fetched gives "(none)" and one that yields no tokens gives
        // "(damaged)", so a failed lookup can be told from unreadable code.
        if (inDatabase->GetFirstResourceStore()->GetResBlob(kMethodType, inID, false, blob, &swap) != 0)
            return "(none)";
        short error = 0;
        V8ZTokens* tokens = V8ZTokens::CreateTokens(blob.GetDataPtr(), blob.GetSize(), &error);
        if (tokens == nullptr)
            return "(damaged)";
        ovak::VString text;
        tokens->GetText(nullptr, 0, text);
        tokens->Release();
        return text.ToStdString();
    }

    fs::path fRoot;
    ovak::V8ZDatabase_application* fSource = nullptr;
    ovak::V8ZDatabase_application* fTarget = nullptr;
};

TEST_F(LayoutClipboardMethods, ACopiedMethodBecomesAMethodOfTheDatabaseItIsPastedInto)
{
    // Copied in one database; the application then opens the other, the
    // clipboard kept.
    fSource = Open("Source");
    ASSERT_NE(fSource, nullptr);
    V8ZTokens* code =
        V8ZTokens::CreateTokens(nullptr, interp_test::EnglishLanguage(), false, nullptr, ovak::VString("$x:=1+2"));
    ASSERT_NE(code, nullptr);
    int sourceID = 0;
    ASSERT_EQ(code->AddResource(fSource, &sourceID), 0);
    code->Release();
    // Taken before the second database opens, as the reference for the pasted method.
    const std::string sourceText = MethodText(fSource, sourceID);
    ASSERT_NE(sourceText, "(none)");

    VIFFLayoutContent source;
    source.SetDatabase(fSource);
    auto* button = static_cast<VarObject*>(source.CreateNewObject(14, Point{10, 10}, true, true));
    // The object refers to its method only by resource ID, which has meaning just in its own
    // database; 0 stands for no method.
    button->fNumProc = sourceID;
    LayoutObject* frame = source.CreateNewObject(1, Point{40, 40}, true, true);
    // The selection decides what is copied, so it is emptied first and then holds exactly these
    // two objects, the two expected after pasting.
    source.DeselectAll();
    button->SelectObject();
    frame->SelectObject();
    ovak::VScrap scrap;
    ASSERT_TRUE(source.CopyLayoutObjectToScrap(&scrap, true));
    std::vector<uint8_t> picture;
    ovak::VString kind;
    EXPECT_TRUE(scrap.GetPictureData(kind, picture)) << "the clipboard holds a preview";

    fTarget = Open("Target");
    ASSERT_NE(fTarget, nullptr);
    VIFFLayoutContent target;
    target.SetDatabase(fTarget);
    // The target has an object of the button's name already.
    target.CreateNewObject(14, Point{0, 0}, true, true)->SetName(button->GetName());
    ASSERT_TRUE(target.PasteLayoutObjectFromScrap(&scrap));
    const std::vector<LayoutObject*> pasted = target.GetSelection();
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_FALSE(pasted[0]->GetName().EqualToString(button->GetName())) << "the name was made unique";
    // The cast relies on the button coming first in the selection, ahead of the frame.
    const int32_t pastedID = static_cast<VarObject*>(pasted[0])->fNumProc;
    ASSERT_NE(pastedID, 0) << "the method was not carried";
    EXPECT_EQ(MethodText(fTarget, pastedID), sourceText);

    // A carried method that does not read is refused.
    std::vector<uint8_t> form;
    ASSERT_TRUE(scrap.GetData(ovak::VString(SCRAP_KIND_LAYOUT_OBJECT), form));
    const char tag[4] = {'Z', '8', 'C', 'C'};   // "CC8Z" as this machine writes it
    auto at = std::search(form.begin(), form.end(), std::begin(tag), std::end(tag));
    ASSERT_NE(at, form.end());
    int32_t size = 0;
    // The size follows the four tag bytes and the code follows the size. With a size of 12, bytes
    // 8 to 19 after the tag are overwritten; tag and size stay intact, so the method is still
    // found and only its content is unreadable.
    std::memcpy(&size, &*(at + 4), 4);
    std::fill(at + 8, at + 8 + size, uint8_t(0xFF));
    ovak::VScrap damaged;
    ASSERT_TRUE(damaged.PutData(ovak::VString(SCRAP_KIND_LAYOUT_OBJECT), form));
    VIFFLayoutContent other;
    other.SetDatabase(fTarget);
    ASSERT_TRUE(other.PasteLayoutObjectFromScrap(&damaged));
    // The refusal costs only the method: the paste succeeds and both objects arrive.
    ASSERT_EQ(other.GetSelection().size(), 2u);
    EXPECT_EQ(static_cast<VarObject*>(other.GetSelection()[0])->fNumProc, 0);
}

}   // namespace
