// The engine callbacks of the bridge that hand the engine language objects:
// the file or folder behind a File or Folder object (nothing for any other
// object), and engine functions that methods call as member functions.
#include <gtest/gtest.h>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "Sources/CoreRuntime/detail/VJSONFileObject.h"
#include "database/services/VComponentBridgeDB8Z.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "values/calling/VCommandParams.h"

namespace ovak {
namespace {

// An engine function: twice its first parameter, and whether it was called
// on a collection.
bool gOnCollection = false;
void Twice(VJSONArray* inThis, runtime8zLink* ioCall)
{
    gOnCollection = inThis != nullptr;
    returnLong(ioCall, GetLongParam(ioCall, 1) * 2);
}

TEST(EngineObjectsBridge, FileAndFolderObjectsGiveTheirItemsToTheEngine)
{
    InstallCoreRuntimeCommands();
    VComponentBridgeDB8Z bridge(nullptr, nullptr);
    VRefPtr<VFile> file = AdoptRef(new VFile(VFilePath(VString("/data/in/report.txt"))));
    VRefPtr<VFolder> folder = AdoptRef(new VFolder(VFilePath(VString("/data/in/"))));
    const VJSONValue fileValue = fileobject::BuildFileValue(file.Get(), FileObject::kFileSystemItem, nullptr);
    const VJSONValue folderValue = fileobject::BuildFolderValue(folder.Get(), FileObject::kFileSystemItem, nullptr);
    ASSERT_TRUE(fileValue.IsObject());
    ASSERT_TRUE(folderValue.IsObject());

    VRefPtr<IFile> gotFile = AdoptRef(bridge.ExtractIFileFromJSONObject(fileValue.GetObject()));
    ASSERT_TRUE(gotFile);
    EXPECT_EQ(gotFile->GetPath().GetPath().ToStdString(), "/data/in/report.txt");
    VRefPtr<IFolder> gotFolder = AdoptRef(bridge.ExtractIFolderFromJSONObject(folderValue.GetObject()));
    ASSERT_TRUE(gotFolder);
    EXPECT_EQ(gotFolder->GetPath().GetPath().ToStdString(), "/data/in/");

    // A file is no folder, a folder no file, and a plain object neither.
    EXPECT_EQ(bridge.ExtractIFolderFromJSONObject(fileValue.GetObject()), nullptr);
    EXPECT_EQ(bridge.ExtractIFileFromJSONObject(folderValue.GetObject()), nullptr);
    VRefPtr<VJSONObject> plain = AdoptRef(new VJSONObject());
    EXPECT_EQ(bridge.ExtractIFileFromJSONObject(plain.Get()), nullptr);
    EXPECT_EQ(bridge.ExtractIFolderFromJSONObject(plain.Get()), nullptr);
    EXPECT_EQ(bridge.ExtractIFileFromJSONObject(nullptr), nullptr);
}

TEST(EngineObjectsBridge, EngineFunctionsRunAsMemberFunctionsOfTheLanguage)
{
    interp_test::Harness h;
    VComponentBridgeDB8Z bridge(nullptr, nullptr);
    const VJSONValue twice = bridge.Build8ZMemberFunction(&Twice, VString("twice"), VString("L <== twice : 1 : L"));
    ASSERT_TRUE(twice.IsObject());
    VRefPtr<VJSONObject> holder = AdoptRef(new VJSONObject());
    ASSERT_TRUE(holder->SetProperty(VString("twice"), twice));
    ASSERT_TRUE(h.SetJSONValue("vO", VJSONValue(holder.Get())));
    gOnCollection = true;
    ASSERT_EQ(h.Run("vR:=vO.twice(21)"), 0);
    EXPECT_EQ(h.Real("vR"), 42);
    EXPECT_FALSE(gOnCollection);   // called on an object, not a collection

    EXPECT_TRUE(bridge.Build8ZMemberFunction(nullptr, VString("none"), VString("L <== none : 1")).IsUndefined());
}

}   // namespace
}   // namespace ovak
