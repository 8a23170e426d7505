// A real binary database in a temporary folder (HOME and the XDG folders
// pointed into it), with project forms added to its form list and its
// resource store: the fixture of the tests that open binary forms as the
// Design mode does.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/IDBResourceStore.h"
#include "database/VFormList.h"
#include "database/rform.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/binary/VIFFFormReader.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"

namespace formtest {

class BinaryFormDatabase {
public:
    static constexpr uint32_t kFormType = ovak::FourCC("FO8Z");

    // Creates and opens the database (its structure given as a definition,
    // else one table "Person"); IsOpen tells whether it worked.
    explicit BinaryFormDatabase(const std::string& inTag, const char* inDefinition = nullptr)
    {
        fRoot = std::filesystem::temp_directory_path() / (inTag + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(fRoot);
        std::filesystem::create_directories(fRoot / "home");
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(name, (fRoot / "home").c_str(), 1);
        ovak::InstallBinaryFormModel();
        InstallBinaryFormDocument();
        ovak::SetHostDatabase(nullptr);
        std::ofstream(fRoot / "Forms.xml")
            << (inDefinition != nullptr
                    ? inDefinition
                    : "<base name=\"Forms\"><table name=\"Person\"><field name=\"ID\" type=\"4\"/></table></base>");
        auto file = [&](const char* inName) {
            return ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(ovak::VString((fRoot / inName).c_str()))));
        };
        auto structure = file("Forms.8ZB"), data = file("Forms.8ZD"), definition = file("Forms.xml");
        if (!ovak::CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false))
            return;
        ovak::VErrorContext::Current().Clear();
        auto params = ovak::AdoptRef(new ovak::VDatabaseStartupParameters());
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(data.Get(), true);
        fDatabase = ovak::V8ZDatabase_application_impl::Open(params.Get(), false, true);
        if (fDatabase == nullptr)
            return;
        fStore = fDatabase->GetFirstResourceStore();
        fList = dynamic_cast<ovak::VFormList_resource*>(fDatabase->GetProjectFormList());
    }
    ~BinaryFormDatabase()
    {
        ovak::SetHostDatabase(nullptr);
        ovak::VErrorContext::Current().Clear();
        std::error_code ec;
        std::filesystem::remove_all(fRoot, ec);
    }
    BinaryFormDatabase(const BinaryFormDatabase&) = delete;
    BinaryFormDatabase& operator=(const BinaryFormDatabase&) = delete;

    bool IsOpen() const { return fDatabase != nullptr && fStore != nullptr && fList != nullptr; }
    ovak::V8ZDatabase_application* GetDatabase() const { return fDatabase; }
    ovak::IDBResourceStore* GetStore() const { return fStore; }

    // A project form of that name holding one rectangle of the given
    // bounds on page 1 (none when empty), with that user-edit stamp (users
    // may change a form whose stamp is not 0) and the access group allowed
    // to change it in the list (0: everybody); its number.
    int32_t AddForm(const char* inName, const Rect& inRectangle, int32_t inEditStamp = 0, int32_t inEditGroup = 0)
    {
        VIFFLayoutContent doc;
        std::vector<uint8_t> bytes = ovak::MakeEmptyBinaryForm();
        EXPECT_EQ(doc.ReadLayout(bytes.data(), bytes.size()), 0);
        doc.GetHeader().editStamp = inEditStamp;
        doc.SetCurrentPage(1);
        if (inRectangle.right > inRectangle.left) {
            ::LayoutObject* rect = doc.CreateNewObject(1, Point{inRectangle.top, inRectangle.left}, true, true);
            EXPECT_NE(rect, nullptr);
            if (rect != nullptr) {
                rect->SetBounds(inRectangle);
                rect->DeselectObject();
            }
        }
        bytes.clear();
        EXPECT_EQ(doc.PackFormat(bytes, fDatabase->WithUnicodeTokens()), 0);
        int16_t error = 0;
        const int32_t id = fStore->UniqueID32(kFormType, &error);
        EXPECT_EQ(fStore->AddResData(bytes.data(), int32_t(bytes.size()), kFormType, id, nullptr, nullptr, true), 0);
        rform record;
        std::memset(&record, 0, sizeof record);
        ovak::VFormList_resource::SetLegacyName(record, ovak::VString(inName));
        record.hautenbas = 1;
        record.modifpass = inEditGroup;
        EXPECT_TRUE(fList->AddFormWithLegacyInfo(id, record, nullptr));
        return id;
    }
    // The bounds of the first object of page 1 of the stored form.
    Rect StoredFirstBounds(int32_t inID)
    {
        ovak::VBlobWithPtr blob;
        bool swap = false;
        if (fStore->GetResBlob(kFormType, inID, false, blob, &swap) != 0)
            return Rect{0, 0, 0, 0};
        VIFFLayoutContent doc;
        EXPECT_EQ(doc.ReadLayout(static_cast<const uint8_t*>(blob.GetDataPtr()), blob.GetSize()), 0);
        ::LayoutObject* first = doc.GetFirstObject(1);
        return first != nullptr ? first->GetBounds() : Rect{0, 0, 0, 0};
    }

private:
    std::filesystem::path fRoot;
    ovak::V8ZDatabase_application* fDatabase = nullptr;
    ovak::IDBResourceStore* fStore = nullptr;
    ovak::VFormList_resource* fList = nullptr;
};

}   // namespace formtest
