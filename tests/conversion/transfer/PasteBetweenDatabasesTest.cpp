// Design objects copied from one binary database and pasted into a second
// one open in the same process, through the real pasteboard: objects the
// target lacks are created under unique names, the ones it has stand in or
// are renamed by their kind's rule, field references follow the target's
// table numbers, damaged data leaves the target unchanged, duplicates in
// one database get numbered names, and the log is read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../../app/startup/AppTestSupport.h"
#include "../../toolbox/ipc/IPCTestSupport.h"
#include "InterpreterHarness.h"
#include "conversion/legacy/VDBMoverPrefs.h"
#include "conversion/transfer/detail/V8ZObjectKinds.h"
#include "design/explorer/VExplorer.h"
#include "design/explorer/VExplorerUpdates.h"
#include "forms/model/V8ZActionNames.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "platform/core/VFolder.h"
#include "tests/support/ApplicationStrings.h"
#include "conversion/transfer/VDBMover.h"
#include "conversion/transfer/detail/VDBMoverDelegate.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/XMacEvent.h"
#include "database/IDBResourceStore.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDesignNotices.h"
#include "database/VFormList.h"
#include "database/rform.h"
#include "designlists/VTipRef.h"
#include "formeditor/LayoutObject.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/binary/VIFFFormReader.h"
#include "platform/mac/IFFChunks.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipsManager.h"
#include "database/V8ZUserLockManager.h"
#include "designlists/VTreeMenu.h"
#include "designlists/filters/VFilterManager.h"
#include "designlists/stylesheets/VStyleSheet.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/GroupMgr.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/VCommentManager.h"
#include "methods/VMethodList_resource.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VError.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VScrap.h"
#include "values/EntryAttributes8Z.h"
#include "values/VTree.h"
#include "values/tokens/TokenFormat.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

VString pasteMethodText(const std::string& inText)
{
    std::string text = inText;
    for (char& c : text)
        if (c == '\n')
            c = '\r';
    return VString(text.c_str());
}

class PasteBetweenDatabases : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRoot = fs::path(fTemp.Path());
        fSavedHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
        fs::create_directories(fRoot / "home");
        ::setenv("HOME", (fRoot / "home").c_str(), 1);
        VScrap::GetPublicScrap().ClearAllData();
    }
    void TearDown() override
    {
        VDBMover::DeInit();
        VDBMover::SetLogging(false);
        VScrap::GetPublicScrap().ClearAllData();
        fSource = nullptr;
        fTarget = nullptr;
        SetHostDatabase(nullptr);
        ::setenv("HOME", fSavedHome.c_str(), 1);
    }

    // A binary database of the tables given (definition XML), retained.
    VRefPtr<V8ZDatabase_application> Open(const std::string& inName, const std::string& inTables)
    {
        const fs::path structure = fRoot / inName / (inName + ".8ZB");
        fs::create_directories(structure.parent_path());
        const fs::path def = fRoot / (inName + ".xml");
        apptest::WriteFile(def.string(), "<base name=\"" + inName + "\">" + inTables + "</base>");
        auto structureFile = AdoptRef(new VFile(VFilePath(VString(structure.c_str()))));
        auto definition = AdoptRef(new VFile(VFilePath(VString(def.c_str()))));
        EXPECT_TRUE(CreateDatabaseStructureFromDefinition(structureFile.Get(), definition.Get(), nullptr, false));
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetStructureFileToOpen(structureFile.Get(), false);
        params->SetDataless(true);
        return VRefPtr<V8ZDatabase_application>(V8ZDatabase_application_impl::Open(params.Get(), false, true));
    }

    static V8ZRepository_resource* Repository(V8ZDatabase* inDatabase)
    {
        return dynamic_cast<V8ZRepository_resource*>(inDatabase->GetRepository());
    }
    static VMethodList_resource* Catalogue(V8ZDatabase* inDatabase)
    {
        return dynamic_cast<VMethodList_resource*>(inDatabase->GetProjectMethodList());
    }

    static int32_t AddMethod(V8ZDatabase* inDatabase, const std::string& inName, const std::string& inText)
    {
        int32_t id = 0;
        EXPECT_EQ(Repository(inDatabase)->CreateProjectMethod(id), 0);
        procrec r;
        std::memset(&r, 0, sizeof r);
        r.nameLength = uint8_t(inName.size());
        std::memcpy(r.name, inName.data(), inName.size());
        r.exported = 1;
        EXPECT_TRUE(Catalogue(inDatabase)->AddMethodWithLegacyInfo(id, r, nullptr));
        VRefPtr<V8ZTokens> tokens = AdoptRef(V8ZTokens::CreateTokens(inDatabase, interp_test::EnglishLanguage(), false,
                                                                     nullptr, pasteMethodText(inText)));
        EXPECT_TRUE(tokens) << inText;
        EXPECT_EQ(Repository(inDatabase)->SaveMethod(id, tokens.Get()), 0);
        return id;
    }

    static std::string MethodText(V8ZDatabase* inDatabase, const std::string& inName)
    {
        const int32_t id = Catalogue(inDatabase)->GetMethodIDFromName(VString(inName.c_str()));
        int16_t err = 0;
        VRefPtr<V8ZTokens> tokens = AdoptRef(Repository(inDatabase)->RetainTokensByID(id, &err));
        if (!tokens)
            return "<none>";
        VString text;
        tokens->GetText(nullptr, 4, text);
        return text.ToStdString();
    }

    // The field-reference tokens of a method, in code order, as "table:field".
    static std::vector<std::string> FieldRefs(V8ZDatabase* inDatabase, const std::string& inName)
    {
        return FieldRefs(inDatabase, Catalogue(inDatabase)->GetMethodIDFromName(VString(inName.c_str())));
    }
    static std::vector<std::string> FieldRefs(V8ZDatabase* inDatabase, int32_t id)
    {
        int16_t err = 0;
        VRefPtr<V8ZTokens> tokens = AdoptRef(Repository(inDatabase)->RetainTokensByID(id, &err));
        std::vector<std::string> refs;
        for (int n = 1; tokens && n <= tokens->GetCount(); ++n) {
            champoper token;
            short pos = 0;
            for (getchamp(tokens->GetLine(n), &token, &pos); token.kind != plusrien;
                 getchamp(tokens->GetLine(n), &token, &pos)) {
                if (token.kind != xcritere)
                    continue;
                int16_t field = 0, table = 0;
                std::memcpy(&field, token.payload, 2);
                std::memcpy(&table, token.payload + 2, 2);
                refs.push_back(std::to_string(table) + ":" + std::to_string(field));
            }
        }
        return refs;
    }

    // A stored form of two empty pages under inName in the table's form
    // list (0: the project's); its number.
    // A method's code under a number of its own, named by no catalogue.
    static int32_t AddCode(V8ZDatabase* inDatabase, const std::string& inText)
    {
        int32_t method = 0;
        EXPECT_EQ(Repository(inDatabase)->CreateProjectMethod(method), 0);
        VRefPtr<V8ZTokens> tokens = AdoptRef(V8ZTokens::CreateTokens(inDatabase, interp_test::EnglishLanguage(), false,
                                                                     nullptr, pasteMethodText(inText)));
        EXPECT_EQ(Repository(inDatabase)->SaveMethod(method, tokens.Get()), 0);
        return method;
    }

    // A stored form of one button whose object method is inMethod (and
    // whose entry filter is inFilter).
    static std::vector<uint8_t> ButtonForm(int32_t inMethod, const char* inFilter = "", int32_t inTip = 0,
                                           int32_t inSheet = -1, int16_t inChoiceList = -1, int16_t inPicture = -1,
                                           const char* inPictureName = "")
    {
        VIFFLayoutContent document;
        auto* button = new VarObject();
        button->SetBounds(Rect{10, 10, 30, 90});
        button->SetName(VString("bOK"));
        button->fVariable = VString("bOK");
        button->fNumProc = inMethod;
        button->fEntryFilter = VString(inFilter);
        if (inTip > 0)
            button->fHelpTip = AdoptRef(VTipRef::CreateOldTipRef(inTip));
        if (inSheet >= 0) {
            button->fDescriptions.font = AdoptRef(new VValueBag);
            (void)button->fDescriptions.font->SetLong(VValueBag::StKey("font_stylesheet"), inSheet);
        }
        if (inChoiceList > 0) {
            saisieatt** attributes = newsatt();
            (*attributes)->choiceList = inChoiceList;
            (*attributes)->hasChoiceList = 1;
            button->fDescriptions.SetAttributes(attributes);
        }
        document.AppendObject(1, button);
        if (inPicture > 0) {
            auto* logo = new LibraryImageObject();
            logo->SetBounds(Rect{40, 10, 80, 50});
            logo->SetName(VString("Logo"));
            logo->SetPictID(inPicture);
            logo->SetPictName(VString(inPictureName));
            document.AppendObject(1, logo);
        }
        std::vector<uint8_t> bytes;
        EXPECT_EQ(document.PackFormat(bytes), kIFFOkay);
        return bytes;
    }

    // The entry filters a stored form's objects have, in order.
    static std::vector<std::string> EntryFilters(V8ZDatabase* inDatabase, int32_t inForm)
    {
        VBlobWithPtr stored;
        EXPECT_EQ(inDatabase->GetFirstResourceStore()->GetResBlob(kFormResourceTypeFO8Z, inForm, false, stored,
                                                                   nullptr),
                  0);
        std::vector<VBinaryFormObject> objects;
        bool complete = false;
        EXPECT_TRUE(ReadBinaryFormObjects(static_cast<const uint8_t*>(stored.GetDataPtr()), stored.GetSize(),
                                          inDatabase, nullptr, objects, complete));
        std::vector<std::string> filters;
        for (const VBinaryFormObject& o : objects)
            if (!o.entryFilter.IsEmpty())
                filters.push_back(o.entryFilter.ToStdString());
        return filters;
    }

    // The style sheets a stored form's objects use, in order.
    static std::vector<int32_t> StyleSheets(V8ZDatabase* inDatabase, int32_t inForm)
    {
        VBlobWithPtr stored;
        EXPECT_EQ(inDatabase->GetFirstResourceStore()->GetResBlob(kFormResourceTypeFO8Z, inForm, false, stored,
                                                                   nullptr),
                  0);
        std::vector<VBinaryFormObject> objects;
        bool complete = false;
        EXPECT_TRUE(ReadBinaryFormObjects(static_cast<const uint8_t*>(stored.GetDataPtr()), stored.GetSize(),
                                          inDatabase, nullptr, objects, complete));
        std::vector<int32_t> sheets;
        for (const VBinaryFormObject& o : objects)
            if (o.styleSheet >= 0)
                sheets.push_back(o.styleSheet);
        return sheets;
    }

    // The choice lists a stored form's objects offer, in order.
    static std::vector<int32_t> ChoiceLists(V8ZDatabase* inDatabase, int32_t inForm)
    {
        VBlobWithPtr stored;
        EXPECT_EQ(inDatabase->GetFirstResourceStore()->GetResBlob(kFormResourceTypeFO8Z, inForm, false, stored,
                                                                   nullptr),
                  0);
        std::vector<VBinaryFormObject> objects;
        bool complete = false;
        EXPECT_TRUE(ReadBinaryFormObjects(static_cast<const uint8_t*>(stored.GetDataPtr()), stored.GetSize(),
                                          inDatabase, nullptr, objects, complete));
        std::vector<int32_t> lists;
        for (const VBinaryFormObject& o : objects)
            if (o.choiceList > 0)
                lists.push_back(o.choiceList);
        return lists;
    }

    // The library pictures a stored form shows, as "number name".
    static std::vector<std::string> LibraryPictures(V8ZDatabase* inDatabase, int32_t inForm)
    {
        VBlobWithPtr stored;
        EXPECT_EQ(inDatabase->GetFirstResourceStore()->GetResBlob(kFormResourceTypeFO8Z, inForm, false, stored,
                                                                   nullptr),
                  0);
        VIFFLayoutContent document;
        EXPECT_EQ(document.ReadLayout(static_cast<const uint8_t*>(stored.GetDataPtr()), stored.GetSize()), kIFFOkay);
        std::vector<std::string> pictures;
        for (int16_t page = 0; page <= document.GetLastPage(); ++page)
            for (LayoutObjectIterator it(document.GetFirstObject(page), false, true, true); it.GetCurrent() != nullptr;
                 it.Advance())
                if (auto* image = dynamic_cast<LibraryImageObject*>(it.GetCurrent()))
                    pictures.push_back(std::to_string(image->GetPictID()) + " " + image->GetPictName().ToStdString());
        return pictures;
    }

    // The numbered help tips a stored form's objects show, in order.
    static std::vector<int32_t> HelpTips(V8ZDatabase* inDatabase, int32_t inForm)
    {
        VBlobWithPtr stored;
        EXPECT_EQ(inDatabase->GetFirstResourceStore()->GetResBlob(kFormResourceTypeFO8Z, inForm, false, stored,
                                                                   nullptr),
                  0);
        VIFFLayoutContent document;
        EXPECT_EQ(document.ReadLayout(static_cast<const uint8_t*>(stored.GetDataPtr()), stored.GetSize()), kIFFOkay);
        std::vector<int32_t> tips;
        for (int16_t page = 0; page <= document.GetLastPage(); ++page)
            for (LayoutObjectIterator it(document.GetFirstObject(page), false, true, true); it.GetCurrent() != nullptr;
                 it.Advance())
                if (auto* e = dynamic_cast<EditableObject*>(it.GetCurrent()); e != nullptr && e->fHelpTip)
                    tips.push_back(e->fHelpTip->GetNumber());
        return tips;
    }

    // The object methods a stored form names, in order.
    static std::vector<int32_t> ObjectMethods(V8ZDatabase* inDatabase, int32_t inForm)
    {
        VBlobWithPtr stored;
        EXPECT_EQ(
            inDatabase->GetFirstResourceStore()->GetResBlob(kFormResourceTypeFO8Z, inForm, false, stored, nullptr), 0);
        std::vector<VBinaryFormObject> objects;
        bool complete = false;
        EXPECT_TRUE(ReadBinaryFormObjects(static_cast<const uint8_t*>(stored.GetDataPtr()), stored.GetSize(),
                                          inDatabase, nullptr, objects, complete));
        std::vector<int32_t> methods;
        for (const VBinaryFormObject& o : objects)
            if (o.methodID != 0)
                methods.push_back(o.methodID);
        return methods;
    }

    static int32_t AddForm(V8ZDatabase* inDatabase, int32_t inTable, const char* inName,
                           const std::string& inMethod = {}, const std::vector<uint8_t>& inDocument = {},
                           int32_t inMenuBar = 0)
    {
        // The opening of a writable database gives every table its form list.
        VFormList_resource* list = FormList(inDatabase, inTable);
        EXPECT_NE(list, nullptr);
        if (list == nullptr)
            return 0;
        IDBResourceStore* store = inDatabase->GetFirstResourceStore();
        int16_t err = 0;
        const int32_t id = store->UniqueID32(kFormResourceTypeFO8Z, &err);
        const std::vector<uint8_t> form = inDocument.empty() ? MakeEmptyBinaryForm() : inDocument;
        EXPECT_EQ(
            store->AddResData(form.data(), int32_t(form.size()), kFormResourceTypeFO8Z, id, nullptr, nullptr, true), 0);
        rform record{};
        VFormList_resource::SetLegacyName(record, VString(inName));
        if (!inMethod.empty())
            record.methodID = AddCode(inDatabase, inMethod);
        record.menubarID = inMenuBar;
        EXPECT_TRUE(list->AddFormWithLegacyInfo(id, record, nullptr));
        // As the form editor tells the Explorer of a new form.
        UpdateFormInList(inTable > 0 ? inDatabase->GetCritHandle(short(inTable)) : nullptr, id, 0, 0, 0);
        return id;
    }

    static VFormList_resource* FormList(V8ZDatabase* inDatabase, int32_t inTable)
    {
        if (inTable <= 0)
            return dynamic_cast<VFormList_resource*>(inDatabase->GetProjectFormList());
        VDB8ZTableProxy* table = inDatabase->GetCritHandle(short(inTable));
        return table != nullptr ? dynamic_cast<VFormList_resource*>(table->GetFormList()) : nullptr;
    }

    static std::vector<std::string> FormNames(V8ZDatabase* inDatabase, int32_t inTable)
    {
        std::vector<std::string> names;
        VFormList_resource* list = FormList(inDatabase, inTable);
        for (int32_t n = 1; list != nullptr && n <= list->GetCount(); ++n)
            names.push_back(list->GetNthFormName(n).ToStdString());
        return names;
    }

    static void AddList(V8ZDatabase* inDatabase, const char* inName, const char* inItems)
    {
        VRefPtr<VTree> list = AdoptRef(new VTree);
        VJSONValue items;
        ASSERT_EQ(VJSONImporter::ParseString(VString(inItems), items), VE_OK);
        ASSERT_TRUE(list->LoadFromJSON(items));
        VRefPtr<VEnumManager> lists = AdoptRef(mover_RetainListManager(inDatabase));
        ASSERT_TRUE(lists);
        int number = -1;
        ASSERT_EQ(lists->SaveByName(list.Get(), VString(inName), nullptr, &number), 0);
    }

    static int32_t AddFilter(V8ZDatabase* inDatabase, const char* inName, const char* inValue)
    {
        VRefPtr<VFilterManager_resource> filters = AdoptRef(VFilterManager_resource::Create(inDatabase));
        const int32_t id = filters->AddFilter(VString(inName), VString(inValue));
        EXPECT_GT(id, 0);
        EXPECT_TRUE(filters->Save());
        return id;
    }

    static std::vector<std::string> FilterNames(V8ZDatabase* inDatabase)
    {
        VRefPtr<VFilterManager_resource> filters = AdoptRef(VFilterManager_resource::Create(inDatabase));
        std::vector<std::string> names;
        VFilterMap map;
        filters->RetainFilters(map);
        for (const auto& [id, filter] : map)
            names.push_back(filter->GetName().ToStdString() + "=" + filter->GetValue().ToStdString());
        return names;
    }

    static int32_t AddTip(V8ZDatabase* inDatabase, const char* inName, const char* inText)
    {
        VTipsManager_resource tips(inDatabase);
        std::vector<std::pair<VString, int32_t>> problems;
        (void)tips.SanityCheck(true, problems);
        const int32_t number = tips.CreateOldTip(VString(inName), VString(inText), nullptr);
        EXPECT_GE(number, 0);
        return number;
    }

    static std::vector<std::string> TipNames(V8ZDatabase* inDatabase)
    {
        VTipsManager_resource tips(inDatabase);
        std::vector<VString> names;
        std::vector<int32_t> numbers;
        tips.DoGetOldTipsList(names, numbers);
        std::vector<std::string> out;
        for (size_t i = 0; i < names.size(); ++i) {
            VString text;
            (void)tips.DoGetOldTipText(numbers[i], text, false);
            out.push_back(names[i].ToStdString() + "=" + text.ToStdString());
        }
        return out;
    }

    static int32_t AddSheet(V8ZDatabase* inDatabase, const char* inName, const char* inFont, int32_t inSize)
    {
        VStyleSheetManager_resource sheets(inDatabase);
        (void)sheets.InitFromPseudoResource();
        VStyleSheet_mutable m;
        m.fName = VString(inName);
        for (int32_t p = VStyleSheet::kPlatform_Win2000; p <= VStyleSheet::kPlatform_Vista; ++p)
            m.SetPlatformInfo(VStyleSheet::StyleSheetPlatform(p), VString(inFont), inSize, 1, true);
        int32_t id = 0;
        EXPECT_TRUE(sheets.AddStyleSheet(m, &id));
        return id;
    }

    static std::vector<std::string> SheetNames(V8ZDatabase* inDatabase)
    {
        VStyleSheetManager_resource sheets(inDatabase);
        (void)sheets.InitFromPseudoResource();
        std::vector<std::string> names;
        for (const auto& [id, sheet] : sheets.GetStyleSheets()) {
            VString font;
            sheet->GetFontNameForPlatform(VStyleSheet::kPlatform_Mac, &font);
            names.push_back(sheet->GetName().ToStdString() + "=" + font.ToStdString() + "/" +
                            std::to_string(sheet->GetSizeForPlatform(VStyleSheet::kPlatform_Mac)));
        }
        return names;
    }

    static std::vector<std::string> ListNames(V8ZDatabase* inDatabase)
    {
        VRefPtr<VEnumManager> lists = AdoptRef(mover_RetainListManager(inDatabase));
        std::vector<std::string> names;
        for (const auto& [number, name] : lists->GetLists())
            names.push_back(name.ToStdString());
        return names;
    }

    static int32_t ListNumber(V8ZDatabase* inDatabase, const char* inName)
    {
        VRefPtr<VEnumManager> lists = AdoptRef(mover_RetainListManager(inDatabase));
        int number = 0;
        return lists->FindByName(VString(inName), &number) ? number : 0;
    }

    // The source: Customer is table 1; the target has Invoice first, so its
    // Customer is table 2 with the fields in another order.
    void OpenBoth()
    {
        fSource = Open("Source", "<table name=\"Customer\"><field name=\"ID\" type=\"4\"/>"
                                 "<field name=\"Name\" type=\"10\"/></table>");
        ASSERT_TRUE(fSource);
        fTarget = Open("Target", "<table name=\"Invoice\"><field name=\"Total\" type=\"6\"/></table>"
                                 "<table name=\"Customer\"><field name=\"Name\" type=\"10\"/>"
                                 "<field name=\"ID\" type=\"4\"/></table>");
        ASSERT_TRUE(fTarget);
        VDBMover::Init(fTarget.Get());
    }

    bool Copy(const std::vector<std::pair<const char*, int32_t>>& inObjects, V8ZDatabase* inFrom)
    {
        std::vector<V8ZDatabase*> databases;
        std::vector<VString> kinds;
        std::vector<int32_t> ids;
        for (const auto& [kind, id] : inObjects) {
            databases.push_back(inFrom);
            kinds.emplace_back(kind);
            ids.push_back(id);
        }
        return VDBMover::DoCopyObjects(databases, kinds, ids);
    }

    std::string ReadLog(V8ZDatabase* inDatabase)
    {
        const fs::path log = fs::path(inDatabase->GetStructureFile()->GetPath().GetPath().ToStdString()).parent_path() /
                             "Logs" / "DBMoverLog.txt";
        return fs::exists(log) ? apptest::ReadFile(log.string()) : std::string();
    }

    // Rewrites the bag payloads of one kind's data on the public pasteboard.
    static void RewriteBagPayloads(const char* inKind, const std::function<void(int, VValueBag&)>& inChange)
    {
        const VString kind(inKind);
        std::vector<uint8_t> data;
        ASSERT_TRUE(VScrap::GetPublicScrap().GetData(kind, data));
        VConstPtrStream in(data.data(), data.size());
        ASSERT_EQ(in.OpenReading(), VE_OK);
        const int32_t count = in.GetLong();
        VPtrStream out;
        ASSERT_EQ(out.OpenWriting(), VE_OK);
        (void)out.PutLong(count);
        for (int i = 0; i < count; ++i) {
            VValueBag entry;
            ASSERT_EQ(entry.ReadFromStream(&in), VE_OK);
            int32_t size = 0;
            ASSERT_TRUE(entry.GetLong(MoverBagKeys::size, size));
            std::vector<uint8_t> bytes(static_cast<size_t>(size));
            ASSERT_EQ(in.GetData(bytes.data(), bytes.size()), VE_OK);
            VValueBag payload;
            ASSERT_TRUE(payload.ReadFromBytes(bytes.data(), bytes.size()));
            inChange(i, payload);
            ASSERT_TRUE(payload.WriteToBytes(bytes));
            (void)entry.SetLong(MoverBagKeys::size, int32_t(bytes.size()));
            ASSERT_EQ(entry.WriteToStream(&out), VE_OK);
            (void)out.PutData(bytes.data(), bytes.size());
        }
        ASSERT_EQ(out.CloseWriting(), VE_OK);
        ASSERT_TRUE(VScrap::GetPublicScrap().PutData(kind, out.GetDataPtr(), out.GetDataSize()));
    }

    apptest::TempDir fTemp;
    fs::path fRoot;
    std::string fSavedHome;
    VRefPtr<V8ZDatabase_application> fSource;
    VRefPtr<V8ZDatabase_application> fTarget;
};

// A picture of one red pixel, as PNG bytes.
VPicture PastePixel()
{
    static const uint8_t kPixel[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                                     0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                                     0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08,
                                     0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D,
                                     0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    VPicture pixel;
    EXPECT_EQ(pixel.FromPtr(kPixel, sizeof kPixel, VString(".png")), VE_OK);
    return pixel;
}

size_t pasteCount(const std::string& inText, const std::string& inWhat)
{
    size_t n = 0;
    for (size_t at = inText.find(inWhat); at != std::string::npos; at = inText.find(inWhat, at + 1))
        ++n;
    return n;
}

}   // namespace

// Methods and lists into a target that has some of them: the new ones are
// created, taken names are renumbered (lists) or stand in (methods), the
// field references designate the target's tables and fields, the
// plain-text names go beside, and the log has a header per pass and an
// entry per saved object.
TEST_F(PasteBetweenDatabases, NewObjectsAreCreatedAndReferencesFollowTheTarget)
{
    OpenBoth();
    const int32_t fill = AddMethod(fSource.Get(), "FillCustomer", "[Customer]ID:=7\n[Customer]Name:=\"Ann\"");
    const int32_t greet = AddMethod(fSource.Get(), "Greeting", "$0:=\"source\"");
    AddList(fSource.Get(), "Regions", "[\"North\",\"South\"]");
    AddList(fSource.Get(), "Colours", "[\"Red\"]");
    const int32_t zip = AddFilter(fSource.Get(), "Zip", "&9#####");
    const int32_t tip = AddTip(fSource.Get(), "Save", "Saves the record");
    AddMethod(fTarget.Get(), "Greeting", "$0:=\"target\"");
    AddList(fTarget.Get(), "Regions", "[\"East\"]");
    AddFilter(fTarget.Get(), "Zip", "&9##");
    const int32_t title = AddSheet(fSource.Get(), "Title", "DejaVu Serif", 18);
    AddSheet(fTarget.Get(), "Title", "DejaVu Sans", 12);
    const std::vector<std::string> sheetsBefore = SheetNames(fTarget.Get());
    const int32_t methodsBefore = Catalogue(fTarget.Get())->GetCount();

    ASSERT_TRUE(Copy({{DBMOVER_SCRAP_KIND_TOOLBOX_STYLESHEET, title},
                      {DBMOVER_SCRAP_KIND_TOOLBOX_FILTER, zip},
                      {DBMOVER_SCRAP_KIND_TOOLBOX_TIP, tip},
                      {DBMOVER_SCRAP_KIND_EDITOR_METHOD, fill},
                      {DBMOVER_SCRAP_KIND_EDITOR_METHOD, greet},
                      {DBMOVER_SCRAP_KIND_TOOLBOX_LIST, ListNumber(fSource.Get(), "Regions")},
                      {DBMOVER_SCRAP_KIND_TOOLBOX_LIST, ListNumber(fSource.Get(), "Colours")}},
                     fSource.Get()));
    VString text;
    ASSERT_TRUE(VScrap::GetPublicScrap().GetText(text));
    EXPECT_NE(text.ToStdString().find("FillCustomer"), std::string::npos);

    VDBMover::SetLogging(true);
    ASSERT_TRUE(VDBMover::DoPasteObjects(fTarget.Get()));

    // One new method; the target's own Greeting stands in, unchanged.
    EXPECT_EQ(Catalogue(fTarget.Get())->GetCount(), methodsBefore + 1);
    EXPECT_NE(MethodText(fTarget.Get(), "Greeting").find("target"), std::string::npos);
    // [Customer]ID then [Customer]Name: fields 1 and 2 of table 1 in the
    // source, fields 2 and 1 of table 2 in the target.
    EXPECT_EQ(FieldRefs(fSource.Get(), "FillCustomer"), (std::vector<std::string>{"1:1", "1:2"}));
    EXPECT_EQ(FieldRefs(fTarget.Get(), "FillCustomer"), (std::vector<std::string>{"2:2", "2:1"}));
    EXPECT_NE(MethodText(fTarget.Get(), "FillCustomer").find("\"Ann\""), std::string::npos);

    // Lists: the taken name is renumbered, the free one kept.
    EXPECT_EQ(ListNames(fTarget.Get()), (std::vector<std::string>{"Regions", "Regions1", "Colours"}));
    VRefPtr<VEnumManager> lists = AdoptRef(mover_RetainListManager(fTarget.Get()));
    VRefPtr<VTree> copied = AdoptRef(lists->CreateVTreeFromEnum(ListNumber(fTarget.Get(), "Regions1")));
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->GetChildCount(), 2u);

    // Filters and tips: the same rule, the texts travel.
    EXPECT_EQ(FilterNames(fTarget.Get()), (std::vector<std::string>{"Zip=&9##", "Zip1=&9#####"}));
    EXPECT_EQ(TipNames(fTarget.Get()), std::vector<std::string>{"Save=Saves the record"});
    std::vector<std::string> sheets = sheetsBefore;
    sheets.push_back("Title1=DejaVu Serif/18");
    EXPECT_EQ(SheetNames(fTarget.Get()), sheets);

    const std::string log = ReadLog(fTarget.Get());
    EXPECT_EQ(pasteCount(log, "----------"), 5u) << log;   // one pass per kind
    EXPECT_NE(log.find("Database: Target"), std::string::npos) << log;
    EXPECT_NE(log.find("\t* Object: FillCustomer Kind : Project Method ActionType : Copy\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Object has been renamed - Name is: Regions1 - was: Regions"), std::string::npos) << log;
    EXPECT_EQ(log.find("Object: Greeting"), std::string::npos) << log;   // stood in: not logged
    EXPECT_EQ(pasteCount(log, "\t* Object: "), 6u) << log;
}

// A payload that does not decode, or a wrong tag, refuses the whole paste:
// the objects before it in the transfer are not written either.
// A tip made from a form object's reference is named after the
// reference's raw name (":xliff:" made "X_", then ":" "L_" and "," "_"),
// a numbered one after its tip; a database without numbered tips names
// none.
TEST_F(PasteBetweenDatabases, ATipFromAReferenceIsNamedAfterItsRawName)
{
    OpenBoth();
    const int32_t hint = AddTip(fSource.Get(), "Hint", "Type the name");
    const struct {
        VRefPtr<VTipRef> fRef;
        const char* fName;
        int32_t fID;
    } cases[] = {
        {AdoptRef(VTipRef::CreateOldTipRef(hint)), "Hint", hint},
        {AdoptRef(VTipRef::CreateNamedTipRef(VString(":xliff:help:main"))), "X_helpL_main", -1},
        {AdoptRef(VTipRef::CreateOldTipRef(5, 3)), "L_5_3", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        V8ZTip tip(fSource.Get(), c.fRef.Get());
        EXPECT_EQ(tip.GetName().ToStdString(), c.fName);
        EXPECT_EQ(tip.GetID(), c.fID);
        EXPECT_TRUE(tip.LoadData(tip.GetPayload()));
    }
    V8ZTip none(fTarget.Get(), cases[1].fRef.Get());
    EXPECT_TRUE(none.GetName().IsEmpty());
}

TEST_F(PasteBetweenDatabases, DamagedPayloadLeavesTheTargetUnchanged)
{
    OpenBoth();
    const int32_t good = AddMethod(fSource.Get(), "Good", "$0:=1");
    const int32_t bad = AddMethod(fSource.Get(), "Bad", "$0:=2");
    AddList(fSource.Get(), "Regions", "[\"North\"]");
    ASSERT_TRUE(Copy({{DBMOVER_SCRAP_KIND_TOOLBOX_LIST, ListNumber(fSource.Get(), "Regions")},
                      {DBMOVER_SCRAP_KIND_EDITOR_METHOD, good},
                      {DBMOVER_SCRAP_KIND_EDITOR_METHOD, bad}},
                     fSource.Get()));
    const VString kind(DBMOVER_SCRAP_KIND_EDITOR_METHOD);
    std::vector<uint8_t> original;
    ASSERT_TRUE(VScrap::GetPublicScrap().GetData(kind, original));

    // The method data rewritten with the second payload damaged.
    auto damaged = [&](bool inWrongTag) {
        V8ZObjectList read;
        VValueBag bag;
        EXPECT_TRUE(VScrap::GetPublicScrap().GetBag(VString(DBMOVER_SCRAP_KIND_MOVER_BAG), bag));
        VPtrStream out;
        EXPECT_EQ(out.OpenWriting(), VE_OK);
        (void)out.PutLong(2);
        VConstPtrStream in(original.data(), original.size());
        EXPECT_EQ(in.OpenReading(), VE_OK);
        (void)in.GetLong();
        for (int i = 0; i < 2; ++i) {
            VValueBag entry;
            EXPECT_EQ(entry.ReadFromStream(&in), VE_OK);
            int32_t size = 0;
            (void)entry.GetLong(MoverBagKeys::size, size);
            std::vector<uint8_t> bytes(static_cast<size_t>(size));
            EXPECT_EQ(in.GetData(bytes.data(), bytes.size()), VE_OK);
            if (i == 1) {
                if (inWrongTag)
                    bytes[0] ^= 0xFF;
                else   // the code's first bytes: the header of the tokens
                    for (size_t b = 4 + 76 + 4; b < 4 + 76 + 4 + 16 && b < bytes.size(); ++b)
                        bytes[b] = 0xEE;
            }
            EXPECT_EQ(entry.WriteToStream(&out), VE_OK);
            (void)out.PutData(bytes.data(), bytes.size());
        }
        EXPECT_EQ(out.CloseWriting(), VE_OK);
        EXPECT_TRUE(VScrap::GetPublicScrap().PutData(kind, out.GetDataPtr(), out.GetDataSize()));
    };
    for (bool wrongTag : {false, true}) {
        damaged(wrongTag);
        const int32_t methodsBefore = Catalogue(fTarget.Get())->GetCount();
        EXPECT_FALSE(VDBMover::DoPasteObjects(fTarget.Get())) << wrongTag;
        EXPECT_EQ(Catalogue(fTarget.Get())->GetCount(), methodsBefore) << wrongTag;
        EXPECT_EQ(Catalogue(fTarget.Get())->GetMethodIDFromName(VString("Good")), 0) << wrongTag;
        EXPECT_TRUE(ListNames(fTarget.Get()).empty()) << wrongTag;
    }
    // The intact data pastes.
    ASSERT_TRUE(VScrap::GetPublicScrap().PutData(kind, original));
    EXPECT_TRUE(VDBMover::DoPasteObjects(fTarget.Get()));
    EXPECT_NE(Catalogue(fTarget.Get())->GetMethodIDFromName(VString("Bad")), 0);
    EXPECT_EQ(ListNames(fTarget.Get()), std::vector<std::string>{"Regions"});
}

// Duplicating inside one database: copies under numbered names, a form
// with its form method and object methods copied, nothing else; the
// pasteboard of the user is not touched.
TEST_F(PasteBetweenDatabases, DuplicateGivesNumberedCopiesInTheSameDatabase)
{
    OpenBoth();
    const int32_t id = AddMethod(fTarget.Get(), "Report07", "$0:=\"r\"");
    AddMethod(fTarget.Get(), "Report08", "$0:=\"taken\"");
    ASSERT_TRUE(VScrap::GetPublicScrap().PutText(VString("mine")));
    const int32_t before = Catalogue(fTarget.Get())->GetCount();

    const int32_t buttonMethod = AddCode(fTarget.Get(), "[Invoice]Total:=0");
    const int32_t form = AddForm(fTarget.Get(), 1, "Invoice Card", "[Invoice]Total:=1.5", ButtonForm(buttonMethod));
    ASSERT_TRUE(VDBMover::DoDuplicateObjects(
        {fTarget.Get(), fTarget.Get()},
        {VString(DBMOVER_SCRAP_KIND_EDITOR_METHOD), VString(DBMOVER_SCRAP_KIND_EDITOR_FORM)}, {id, form}));
    EXPECT_EQ(Catalogue(fTarget.Get())->GetCount(), before + 1);
    EXPECT_EQ(FormNames(fTarget.Get(), 1), (std::vector<std::string>{"Invoice Card", "Invoice Card1"}));
    // The copy has a form method of its own, with the same code.
    rform original, copy;
    VFormList_resource* invoices = FormList(fTarget.Get(), 1);
    ASSERT_TRUE(invoices->GetNthLegacyInfo(1, original));
    ASSERT_TRUE(invoices->GetNthLegacyInfo(2, copy));
    ASSERT_NE(original.methodID, 0);
    ASSERT_NE(copy.methodID, 0);
    EXPECT_NE(copy.methodID, original.methodID);
    int16_t err = 0;
    VRefPtr<V8ZTokens> first = AdoptRef(Repository(fTarget.Get())->RetainTokensByID(original.methodID, &err));
    VRefPtr<V8ZTokens> second = AdoptRef(Repository(fTarget.Get())->RetainTokensByID(copy.methodID, &err));
    ASSERT_TRUE(first && second);
    VString a, b;
    first->GetText(nullptr, 4, a);
    second->GetText(nullptr, 4, b);
    EXPECT_EQ(a.ToStdString(), b.ToStdString());
    // And its button an object method of its own, with the same code.
    EXPECT_EQ(ObjectMethods(fTarget.Get(), original.formID), std::vector<int32_t>{buttonMethod});
    const std::vector<int32_t> copied = ObjectMethods(fTarget.Get(), copy.formID);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_NE(copied[0], buttonMethod);
    EXPECT_NE(copied[0], copy.methodID);
    VRefPtr<V8ZTokens> button = AdoptRef(Repository(fTarget.Get())->RetainTokensByID(copied[0], &err));
    ASSERT_TRUE(button);
    VString c;
    button->GetText(nullptr, 4, c);
    EXPECT_NE(c.ToStdString().find(":=0"), std::string::npos) << c.ToStdString();
    EXPECT_NE(MethodText(fTarget.Get(), "Report09").find("$0:=\"r\""), std::string::npos);
    VString text;
    ASSERT_TRUE(VScrap::GetPublicScrap().GetText(text));
    EXPECT_EQ(text.ToStdString(), "mine");
}

// Forms: a form the target has stands in, a table form goes into the
// target's table of the same name (another number there) with its form
// method renumbered, and the entry filter, help tip, style sheet, choice
// list and library picture its objects use named in its stored form under
// their names and numbers in the target; the plain text names the forms.
TEST_F(PasteBetweenDatabases, FormsGoToTheTargetTableOfTheirName)
{
    OpenBoth();
    const int32_t entry = AddForm(fSource.Get(), 0, "Entry");
    // The table form's button uses the entry filter Zip, which the target
    // has as well: the paste that creates the form brings it along under a
    // numbered name, and the pasted button names it.
    AddFilter(fSource.Get(), "Zip", "&9#####");
    AddFilter(fTarget.Get(), "Zip", "&9##");
    // Its help tip takes a number of its own in the target, which has tips.
    const int32_t tip = AddTip(fSource.Get(), "Hint", "Type the name");
    AddTip(fTarget.Get(), "Other", "Another tip");
    AddTip(fTarget.Get(), "More", "One more");
    // And its font's style sheet, which the target has under that name.
    const int32_t label = AddSheet(fSource.Get(), "Label", "DejaVu Sans", 11);
    AddSheet(fTarget.Get(), "Other", "DejaVu Serif", 14);
    AddSheet(fTarget.Get(), "Label", "DejaVu Serif", 9);
    // And the choice list of its entry attributes, the target having others.
    AddList(fSource.Get(), "Spare", "[\"x\"]");
    AddList(fSource.Get(), "Cities", "[\"Lyon\",\"Nantes\"]");
    AddList(fTarget.Get(), "Mine", "[\"a\"]");
    AddList(fTarget.Get(), "Mine too", "[\"b\"]");
    AddList(fTarget.Get(), "Mine also", "[\"c\"]");
    const int32_t cities = ListNumber(fSource.Get(), "Cities");
    // And a picture of the library, whose name the target's library has.
    int32_t logo = 0, taken = 0;
    VPictureLibrary sourcePictures(fSource.Get());
    ASSERT_EQ(sourcePictures.AddPicture(nullptr, logo, VString("Logo"), PastePixel(), VPictureLibrary::kAddNewID),
              VE_OK);
    VPictureLibrary targetPictures(fTarget.Get());
    ASSERT_EQ(targetPictures.AddPicture(nullptr, taken, VString("Logo"), PastePixel(), VPictureLibrary::kAddNewID),
              VE_OK);
    const int32_t detail =
        AddForm(fSource.Get(), 1, "Detail", "[Customer]Name:=\"x\"",
                ButtonForm(AddCode(fSource.Get(), "$0:=1"), "|Zip", tip, label, int16_t(cities), int16_t(logo), "Logo"));
    AddForm(fTarget.Get(), 0, "Entry");
    AddForm(fTarget.Get(), 2, "Detail");
    ASSERT_TRUE(
        Copy({{DBMOVER_SCRAP_KIND_EDITOR_FORM, entry}, {DBMOVER_SCRAP_KIND_EDITOR_FORM, detail}}, fSource.Get()));
    VString text;
    ASSERT_TRUE(VScrap::GetPublicScrap().GetText(text));
    EXPECT_EQ(text.ToStdString(), "\"Entry\"\r[Customer];\"Detail\"\r");

    const std::vector<std::string> filtersBefore = FilterNames(fTarget.Get());
    const std::vector<std::string> tipsBefore = TipNames(fTarget.Get());
    const std::vector<std::string> sheetsBefore = SheetNames(fTarget.Get());
    const std::vector<std::string> listsBefore = ListNames(fTarget.Get());
    const int32_t methodsBefore = Catalogue(fTarget.Get())->GetCount();
    ASSERT_TRUE(VDBMover::DoPasteObjects(fTarget.Get()));
    // Both names are taken in the target: forms stand in by default, and
    // what only they use stays behind (no copies nothing would use).
    EXPECT_EQ(FormNames(fTarget.Get(), 0), std::vector<std::string>{"Entry"});
    EXPECT_EQ(FormNames(fTarget.Get(), 2), std::vector<std::string>{"Detail"});
    EXPECT_EQ(FilterNames(fTarget.Get()), filtersBefore);
    EXPECT_EQ(TipNames(fTarget.Get()), tipsBefore);
    EXPECT_EQ(SheetNames(fTarget.Get()), sheetsBefore);
    EXPECT_EQ(ListNames(fTarget.Get()), listsBefore);
    EXPECT_EQ(Catalogue(fTarget.Get())->GetCount(), methodsBefore);
    int32_t unused = 0;
    EXPECT_FALSE(VPictureLibrary(fTarget.Get()).GetIDFromName(VString("Logo1"), unused));

    // Renamed in the target, the pasted forms are created.
    VFormList_resource* project = FormList(fTarget.Get(), 0);
    ASSERT_TRUE(project->SetFormName(project->GetNthFormID(1), VString("Home"), nullptr));
    VFormList_resource* customer = FormList(fTarget.Get(), 2);
    ASSERT_TRUE(customer->SetFormName(customer->GetNthFormID(1), VString("Card"), nullptr));
    ASSERT_TRUE(VDBMover::DoPasteObjects(fTarget.Get()));
    EXPECT_EQ(FormNames(fTarget.Get(), 0), (std::vector<std::string>{"Home", "Entry"}));
    EXPECT_EQ(FormNames(fTarget.Get(), 2), (std::vector<std::string>{"Card", "Detail"}));
    VBlobWithPtr document;
    ASSERT_EQ(fTarget->GetFirstResourceStore()->GetResBlob(kFormResourceTypeFO8Z, customer->GetNthFormID(2), false,
                                                           document, nullptr),
              0);
    std::vector<VBinaryFormObject> objects;
    bool complete = false;
    EXPECT_TRUE(ReadBinaryFormObjects(static_cast<const uint8_t*>(document.GetDataPtr()), document.GetSize(),
                                      fTarget.Get(), nullptr, objects, complete));
    EXPECT_EQ(EntryFilters(fTarget.Get(), customer->GetNthFormID(2)), std::vector<std::string>{"|Zip1"});
    EXPECT_EQ(FilterNames(fTarget.Get()), (std::vector<std::string>{"Zip=&9##", "Zip1=&9#####"}));
    EXPECT_EQ(EntryFilters(fSource.Get(), detail), std::vector<std::string>{"|Zip"});
    const std::vector<int32_t> shown = HelpTips(fTarget.Get(), customer->GetNthFormID(2));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0], tip);
    VTipsManager_resource tips(fTarget.Get());
    VString hint;
    EXPECT_TRUE(tips.DoGetOldTipText(shown[0], hint, false));
    EXPECT_EQ(hint.ToStdString(), "Type the name");
    const std::vector<int32_t> used = StyleSheets(fTarget.Get(), customer->GetNthFormID(2));
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(StyleSheets(fSource.Get(), detail), std::vector<int32_t>{label});
    VStyleSheetManager_resource targetSheets(fTarget.Get());
    (void)targetSheets.InitFromPseudoResource();
    VStyleSheet* sheet = targetSheets.GetStyleSheetById(used[0]);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetName().ToStdString(), "Label1");
    EXPECT_EQ(sheet->GetSizeForPlatform(VStyleSheet::kPlatform_Mac), 11);
    const std::vector<int32_t> offered = ChoiceLists(fTarget.Get(), customer->GetNthFormID(2));
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(ChoiceLists(fSource.Get(), detail), std::vector<int32_t>{cities});
    EXPECT_EQ(offered[0], ListNumber(fTarget.Get(), "Cities"));
    EXPECT_EQ(ListNumber(fTarget.Get(), "Cities1"), 0);
    EXPECT_NE(offered[0], cities);
    // The picture came along as Logo1, which the form shows.
    const std::vector<std::string> shownPictures = LibraryPictures(fTarget.Get(), customer->GetNthFormID(2));
    ASSERT_EQ(shownPictures.size(), 1u);
    VPictureLibrary pastedPictures(fTarget.Get());
    int32_t logo1 = 0;
    ASSERT_TRUE(pastedPictures.GetIDFromName(VString("Logo1"), logo1));
    EXPECT_EQ(shownPictures[0], std::to_string(logo1) + " Logo1");
    EXPECT_FALSE(pastedPictures.GetIDFromName(VString("Logo2"), logo1));
    EXPECT_EQ(LibraryPictures(fSource.Get(), detail), std::vector<std::string>{std::to_string(logo) + " Logo"});
    // The form method came along, its reference renumbered: Name is field
    // 2 of table 1 in the source, field 1 of table 2 in the target.
    rform record;
    ASSERT_TRUE(customer->GetNthLegacyInfo(2, record));
    EXPECT_EQ(FieldRefs(fTarget.Get(), record.methodID), std::vector<std::string>{"2:1"});
}

// A table with a trigger and a subtable pastes as a new table: a unique
// name, a fresh UUID, its editor position moved, a long integer in place
// of the subtable, its trigger code pointing at the new table; a method
// that travels with it follows it.
TEST_F(PasteBetweenDatabases, ATablePastesAsANewTableWithItsTrigger)
{
    fSource = Open("Source", "<table name=\"Orders\"><field name=\"Amount\" type=\"6\"/>"
                             "<field name=\"Lines\" type=\"10\"/></table>");
    ASSERT_TRUE(fSource);
    fTarget = Open("Target", "<table name=\"Invoice\"><field name=\"Total\" type=\"6\"/></table>"
                             "<table name=\"Orders\"><field name=\"Other\" type=\"4\"/></table>");
    ASSERT_TRUE(fTarget);
    VDBMover::Init(fTarget.Get());
    ASSERT_NE(VDBMoverPrefs::fPrefsInstance, nullptr);
    VDBMoverPrefs::fPrefsInstance->fTablesAction = ActionType(2);   // copy tables the target has

    VRefPtr<V8ZTokens> trigger = AdoptRef(V8ZTokens::CreateTokens(fSource.Get(), interp_test::EnglishLanguage(), false,
                                                                  nullptr, pasteMethodText("[Orders]Amount:=0")));
    ASSERT_TRUE(trigger);
    ASSERT_NE(fSource->CreateTriggerMethod(fSource->GetCritHandle(1), trigger.Get()), 0);
    const int32_t total = AddMethod(fSource.Get(), "Total", "$0:=[Orders]Amount*2");

    ASSERT_TRUE(Copy({{DBMOVER_SCRAP_KIND_EDITOR_STRUCTURE, 1}}, fSource.Get()));
    // The definition on the pasteboard as an older structure gives it: the
    // second field a subtable, and a place in the structure editor.
    VValueBag::StKeyPath where;
    VValueBag::GetKeysFromUTF8PathNoCopy("table_extra/editor_table_info/coordinates", where);
    RewriteBagPayloads(DBMOVER_SCRAP_KIND_EDITOR_STRUCTURE, [&where](int, VValueBag& ioTable) {
        VBagArray* fields = ioTable.GetElements(VValueBag::StKey("field"));
        ASSERT_TRUE(fields != nullptr && fields->GetCount() == 2);
        (void)fields->GetNth(2)->SetLong(VValueBag::StKey("type"), 15);
        VValueBag* at = ioTable.GetElementByPathAndCreateIfDontExists(where);
        ASSERT_NE(at, nullptr);
        (void)at->SetLong(VValueBag::StKey("left"), 100);
        (void)at->SetLong(VValueBag::StKey("top"), 50);
    });
    ASSERT_TRUE(VDBMover::DoPasteObjects(fTarget.Get()));
    const short orders1 = fTarget->FindTableNoByName(VString("Orders1"));
    ASSERT_EQ(orders1, 3);
    CDB8ZBase* sourceBase = fSource->GetDB8ZBase();
    CDB8ZBase* targetBase = fTarget->GetDB8ZBase();
    VRefPtr<CDB8ZTable> original = AdoptRef(sourceBase->RetainTableByName(VString("Orders")));
    VRefPtr<CDB8ZTable> copy = AdoptRef(targetBase->RetainTableByName(VString("Orders1")));
    ASSERT_TRUE(original && copy);
    EXPECT_FALSE(original->GetUUID() == copy->GetUUID());
    VDB8ZTableProxy* proxy = fTarget->GetCritHandle(orders1);
    ASSERT_EQ(proxy->GetFieldCount(), 2);
    VRefPtr<CDB8ZField> lines = AdoptRef(proxy->RetainDB8ZField(2));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->GetTyp(), DB8Z_Long);
    // Moved in the structure editor, beside where the source's was.
    VRefPtr<VValueBag> definition = AdoptRef(targetBase->RetainStructureDefinition());
    const VBagArray* tables = definition->GetElements(VValueBag::StKey("table"));
    const VValueBag* pasted = nullptr;
    for (VIndex i = 1; tables != nullptr && i <= tables->GetCount(); ++i) {
        VString name;
        if (tables->GetNth(i)->GetString(MoverBagKeys::name, name) && name == VString("Orders1"))
            pasted = tables->GetNth(i);
    }
    ASSERT_NE(pasted, nullptr);
    const VValueBag* at = pasted->GetUniqueElementByPath(where);
    ASSERT_NE(at, nullptr);
    int32_t left = 0, top = 0;
    EXPECT_TRUE(at->GetLong(VValueBag::StKey("left"), left));
    EXPECT_TRUE(at->GetLong(VValueBag::StKey("top"), top));
    EXPECT_EQ(left, 130);
    EXPECT_EQ(top, 80);
    // The trigger: the code of the source's, its reference on table 3.
    const int32_t triggerID = fTarget->GetTriggerMethodID(proxy);
    ASSERT_NE(triggerID, 0);
    EXPECT_EQ(FieldRefs(fTarget.Get(), triggerID), std::vector<std::string>{"3:1"});

    // A method copied with the table (tables first) follows the new table.
    ASSERT_TRUE(
        Copy({{DBMOVER_SCRAP_KIND_EDITOR_STRUCTURE, 1}, {DBMOVER_SCRAP_KIND_EDITOR_METHOD, total}}, fSource.Get()));
    ASSERT_TRUE(VDBMover::DoPasteObjects(fTarget.Get()));
    EXPECT_EQ(fTarget->FindTableNoByName(VString("Orders2")), 4);
    EXPECT_EQ(FieldRefs(fTarget.Get(), "Total"), std::vector<std::string>{"2:1"});
}

// A save that fails part way takes back the saves before it: the first
// table is created, the second refused by the engine, and the target is
// left as it was.
TEST_F(PasteBetweenDatabases, AFailedSaveTakesBackTheSavesBeforeIt)
{
    fSource = Open("Source", "<table name=\"Orders\"><field name=\"Amount\" type=\"6\"/></table>"
                             "<table name=\"Lines\"><field name=\"Count\" type=\"4\"/></table>");
    ASSERT_TRUE(fSource);
    fTarget = Open("Target", "<table name=\"Invoice\"><field name=\"Total\" type=\"6\"/></table>");
    ASSERT_TRUE(fTarget);
    VDBMover::Init(fTarget.Get());
    VDBMover::SetLogging(true);
    ASSERT_TRUE(
        Copy({{DBMOVER_SCRAP_KIND_EDITOR_STRUCTURE, 1}, {DBMOVER_SCRAP_KIND_EDITOR_STRUCTURE, 2}}, fSource.Get()));
    // The second definition names a field the engine refuses.
    RewriteBagPayloads(DBMOVER_SCRAP_KIND_EDITOR_STRUCTURE, [](int inIndex, VValueBag& ioTable) {
        if (inIndex == 1)
            (void)ioTable.GetElements(VValueBag::StKey("field"))->GetNth(1)->SetString(MoverBagKeys::name, VString(""));
    });
    EXPECT_FALSE(VDBMover::DoPasteObjects(fTarget.Get()));
    VErrorContext::Current().Clear();
    EXPECT_EQ(fTarget->FindTableNoByName(VString("Orders")), 0);
    EXPECT_EQ(fTarget->FindTableNoByName(VString("Lines")), 0);
    // The engine keeps the number of a dropped table unused.
    VRefPtr<CDB8ZTable> orders = AdoptRef(fTarget->GetDB8ZBase()->RetainTableByName(VString("Orders")));
    EXPECT_FALSE(orders);
    EXPECT_NE(ReadLog(fTarget.Get()).find("the objects saved before it were removed again"), std::string::npos);
}

// A project keeps its design as files: a paste into one writes nothing,
// and says so.
TEST_F(PasteBetweenDatabases, APasteIntoAProjectWritesNothing)
{
    fSource = Open("Source", "<table name=\"Customer\"><field name=\"ID\" type=\"4\"/></table>");
    ASSERT_TRUE(fSource);
    const int32_t id = AddMethod(fSource.Get(), "Greeting", "$0:=1");
    fs::copy(fs::path(OVAK_SOURCE_DIR) / "tests/opening/chain/data/Proj", fRoot / "Proj", fs::copy_options::recursive);
    auto params = AdoptRef(new VDatabaseStartupParameters());
    auto structure = AdoptRef(new VFile(VFilePath(VString((fRoot / "Proj/Project/Proj.8ZProject").c_str()))));
    auto data = AdoptRef(new VFile(VFilePath(VString((fRoot / "Data/data.8ZD").c_str()))));
    params->SetStructureFileToOpen(structure.Get(), false);
    params->SetDataFileToOpen(data.Get(), true);
    fTarget = VRefPtr<V8ZDatabase_application>(V8ZDatabase_application_impl::Open(params.Get(), false, true));
    ASSERT_TRUE(fTarget);
    ASSERT_TRUE(fTarget->IsProject());
    VDBMover::Init(fTarget.Get());
    ASSERT_TRUE(Copy({{DBMOVER_SCRAP_KIND_EDITOR_METHOD, id}}, fSource.Get()));
    EXPECT_FALSE(VDBMover::DoPasteObjects(fTarget.Get()));
    VErrorContext::Current().Clear();
    EXPECT_FALSE(fs::exists(fRoot / "Proj/Project/Sources/Methods/Greeting.8zm"));
    EXPECT_EQ(fTarget->GetProjectMethodList()->GetMethodIDFromName(VString("Greeting")), 0);
}

// A long paste yields after each object: another cooperative process keeps
// getting turns while the paste runs, a paste it asks for meanwhile is
// refused, and a stop it asks for through the paste's progress cancels the
// paste with nothing left of it.
TEST_F(PasteBetweenDatabases, OtherProcessesAdvanceDuringALongPaste)
{
    ASSERT_TRUE(VTaskMgr::Init());
    OpenBoth();
    constexpr int kCount = 60;
    std::vector<std::pair<const char*, int32_t>> objects;
    for (int i = 0; i < kCount; ++i)
        objects.emplace_back(DBMOVER_SCRAP_KIND_EDITOR_METHOD,
                             AddMethod(fSource.Get(), "Step" + std::to_string(i), "$0:=" + std::to_string(i)));
    ASSERT_TRUE(Copy(objects, fSource.Get()));

    std::atomic<int> turns{0};
    std::atomic<bool> pasting{false}, stop{false};
    std::atomic<int> turnsWhilePasting{0};
    std::atomic<int> secondPaste{-1};
    V8ZDatabase* target = fTarget.Get();
    VRefPtr<VTask> other = testing_ipc::StartTask(eTaskStyleCooperative, [&](VTask*) {
        while (!stop.load()) {
            ++turns;
            if (pasting.load()) {
                // A transfer asked for while this one runs does nothing.
                if (++turnsWhilePasting == 10)
                    secondPaste = VDBMover::DoPasteObjects(target) ? 1 : 0;
            }
            VTaskMgr::Yield();
        }
        return 0;
    });
    // The other process is in its loop before the paste starts: a turn the
    // paste gives while that process's thread is still starting finds no
    // one to take it.
    for (int i = 0; i < 5000 && turns.load() == 0; ++i) {
        VTaskMgr::Yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(turns.load(), 0);
    pasting = true;
    EXPECT_TRUE(VDBMover::DoPasteObjects(fTarget.Get()));
    pasting = false;
    stop = true;
    EXPECT_TRUE(other->WaitForDeath(5000));
    EXPECT_GE(turnsWhilePasting.load(), kCount);
    EXPECT_EQ(secondPaste.load(), 0);
    // Each method once: the refused paste saved nothing of its own.
    EXPECT_NE(Catalogue(fTarget.Get())->GetMethodIDFromName(VString("Step59")), 0);
    EXPECT_EQ(Catalogue(fTarget.Get())->GetCount(), kCount);

    // Stopped through its progress from the other process, a paste takes
    // back what it saved.
    V8ZDatabase* second = fSource.Get();
    const int32_t before = Catalogue(second)->GetCount();
    stop = false;
    turnsWhilePasting = 0;
    VRefPtr<VTask> stopper = testing_ipc::StartTask(eTaskStyleCooperative, [&](VTask*) {
        while (!stop.load()) {
            // Ten turns into the saves (the progress exists once they start).
            if (pasting.load() && VDBMover::GetProgress() != nullptr && ++turnsWhilePasting == 10)
                (void)VDBMover::GetProgress()->ExchangeStopRequest(1);
            VTaskMgr::Yield();
        }
        return 0;
    });
    VDBMover::SetLogging(true);
    pasting = true;
    EXPECT_FALSE(VDBMover::DoPasteObjects(second));
    pasting = false;
    stop = true;
    EXPECT_TRUE(stopper->WaitForDeath(5000));
    EXPECT_EQ(Catalogue(second)->GetCount(), before);
    EXPECT_NE(ReadLog(second).find("The paste was stopped"), std::string::npos);

    fSource = nullptr;
    fTarget = nullptr;
    SetHostDatabase(nullptr);
    EXPECT_TRUE(VTaskMgr::DeInit(5000));
}

namespace {

VTreeItem* pasteFindItem(VTree* inList, const char* inText)
{
    std::vector<VTree*> pending;
    if (inList != nullptr)
        pending.push_back(inList);
    while (!pending.empty()) {
        VTree* list = pending.back();
        pending.pop_back();
        for (VTreeItem& item : list->GetItems()) {
            if (item.GetText().ToStdString() == inText)
                return &item;
            if (item.fSublist != nullptr)
                pending.push_back(item.fSublist);
        }
    }
    return nullptr;
}

}   // namespace

// The Explorer of one database copies a selected method to the public
// pasteboard; the Explorer of the database opened next offers Paste and
// pastes it (its own method of that name stands in until renamed), and
// duplicates a table form under a numbered name.
TEST_F(PasteBetweenDatabases, TheExplorerCopiesFromOneDatabaseAndPastesIntoTheNext)
{
    ApplicationStrings strings;
    const std::string resources = std::string(OVAK_SOURCE_DIR) + "/app_resources/";
    VRefPtr<VFolder> folder = AdoptRef(new VFolder(VFilePath(VString(resources.c_str()))));
    VRefPtr<V8ZDatabase_dial8z> dialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(folder.Get(), nullptr));
    ASSERT_TRUE(dialogs);
    V8ZDatabase_dial8z* previousDialogs = gDatabase_dial8z;
    gDatabase_dial8z = dialogs.Get();
    explorer_Install();

    fSource = Open("Source", "<table name=\"Customer\"><field name=\"ID\" type=\"4\"/></table>");
    ASSERT_TRUE(fSource);
    const int32_t shared = AddMethod(fSource.Get(), "Shared", "$0:=\"from the source\"");
    ASSERT_NE(VExplorer::Get(), nullptr);
    ASSERT_EQ(VExplorer::Get()->GetHost(), fSource.Get());

    // A folder of the home page is copied with what it holds.
    GroupMgr* groups = GroupMgr::GetGroupManager(fSource.Get());
    ASSERT_NE(groups, nullptr);
    Object8ZGroup* kit = groups->NewGroup(VString("Kit"), false);
    ASSERT_NE(kit, nullptr);
    groups->AddMethod(shared, false);
    ASSERT_TRUE(groups->Group(groups->GetObjFromObjType(eGroupObj_Method, shared), kit, true, true, false));
    ASSERT_TRUE(explorer_OpenWindow(kExplorerPage_Home));
    VTreeItem* folderRow = pasteFindItem(VExplorer::Get()->GetCurrentList(), "Kit");
    ASSERT_NE(folderRow, nullptr);
    VExplorer::Get()->UserSelected(folderRow);
    bool canCopy = false, canPaste = false, canDuplicate = false, canClear = false;
    VExplorer::Get()->_CanCopyPaste(canCopy, canPaste, canDuplicate, canClear);
    EXPECT_TRUE(canCopy);
    EXPECT_TRUE(VExplorer::Get()->IAH_InvokeAction(VString(V8ZActionNames::copy)));
    VValueBag envelope;
    ASSERT_TRUE(VScrap::GetPublicScrap().GetBag(VString(DBMOVER_SCRAP_KIND_MOVER_BAG), envelope));
    V8ZObjectList copied;
    copied.FromValueBag(envelope);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_TRUE(copied[0]->IsFolder());
    EXPECT_EQ(copied[0]->GetName().ToStdString(), "Kit");
    ASSERT_NE(copied[0]->GetDependencies(), nullptr);
    ASSERT_EQ(copied[0]->GetDependencies()->size(), 1u);
    EXPECT_EQ((*copied[0]->GetDependencies())[0]->GetName().ToStdString(), "Shared");
    copied.Clear();
    VExplorer::Get()->Close();
    VScrap::GetPublicScrap().ClearAllData();
    ASSERT_TRUE(explorer_OpenWindow(kExplorerPage_Methods));
    VExplorer* explorer = VExplorer::Get();
    VTreeItem* item = pasteFindItem(explorer->GetCurrentList(), "Shared");
    ASSERT_NE(item, nullptr);
    explorer->UserSelected(item);
    bool copy = false, paste = true, duplicate = false, clear = false;
    explorer->_CanCopyPaste(copy, paste, duplicate, clear);
    EXPECT_TRUE(copy);
    EXPECT_FALSE(paste);   // nothing copied yet
    EXPECT_TRUE(explorer->IAH_InvokeAction(VString(V8ZActionNames::copy)));
    EXPECT_TRUE(VDBMover::HasTransfer(nullptr));

    fTarget = Open("Target", "<table name=\"Customer\"><field name=\"ID\" type=\"4\"/></table>");
    ASSERT_TRUE(fTarget);
    AddMethod(fTarget.Get(), "Shared", "$0:=\"the target's own\"");
    ASSERT_EQ(VExplorer::Get()->GetHost(), fTarget.Get());
    ASSERT_TRUE(explorer_OpenWindow(kExplorerPage_Methods));
    explorer = VExplorer::Get();
    explorer->_CanCopyPaste(copy, paste, duplicate, clear);
    EXPECT_TRUE(paste);
    // The target has a method of that name: the transfer dialog asks, and
    // with nobody to answer it the paste is cancelled, keeping the
    // target's own.
    const int32_t before = Catalogue(fTarget.Get())->GetCount();
    EXPECT_TRUE(explorer->IAH_InvokeAction(VString(V8ZActionNames::paste)));
    EXPECT_EQ(Catalogue(fTarget.Get())->GetCount(), before);
    EXPECT_NE(MethodText(fTarget.Get(), "Shared").find("the target's own"), std::string::npos);
    // Renamed in the target, the pasted method is created under its name.
    ASSERT_TRUE(Catalogue(fTarget.Get())
                    ->SetMethodName(Catalogue(fTarget.Get())->GetMethodIDFromName(VString("Shared")), VString("Mine"),
                                    nullptr));
    EXPECT_TRUE(explorer->IAH_InvokeAction(VString(V8ZActionNames::paste)));
    EXPECT_EQ(Catalogue(fTarget.Get())->GetCount(), before + 1);
    EXPECT_NE(MethodText(fTarget.Get(), "Shared").find("from the source"), std::string::npos);

    // A table copied on the tables page and pasted into its own database:
    // a new table beside it.
    if (!explorer->IsClosed())
        explorer->Close();
    ASSERT_TRUE(explorer_OpenWindow(kExplorerPage_Tables));
    explorer = VExplorer::Get();
    VTreeItem* customer = pasteFindItem(explorer->GetCurrentList(), "Customer");
    ASSERT_NE(customer, nullptr);
    explorer->UserSelected(customer);
    explorer->_CanCopyPaste(copy, paste, duplicate, clear);
    EXPECT_TRUE(copy);
    EXPECT_TRUE(explorer->IAH_InvokeAction(VString(V8ZActionNames::copy)));
    explorer->_CanCopyPaste(copy, paste, duplicate, clear);
    EXPECT_TRUE(paste);
    EXPECT_TRUE(explorer->IAH_InvokeAction(VString(V8ZActionNames::paste)));
    EXPECT_EQ(fTarget->FindTableNoByName(VString("Customer1")), 2);

    // A table form duplicated on the forms page of the binary host.
    AddForm(fTarget.Get(), 1, "Welcome");
    if (!explorer->IsClosed())
        explorer->Close();
    ASSERT_TRUE(explorer_OpenWindow(kExplorerPage_Forms));
    explorer = VExplorer::Get();
    VTreeItem* form = pasteFindItem(explorer->GetCurrentList(), "Welcome");
    ASSERT_NE(form, nullptr);
    explorer->UserSelected(form);
    EXPECT_TRUE(explorer->IAH_InvokeAction(VString(V8ZActionNames::duplicate)));
    EXPECT_EQ(FormNames(fTarget.Get(), 1), (std::vector<std::string>{"Welcome", "Welcome1"}));
    // The table's row on that page is no form: duplicating it does nothing.
    VTreeItem* tableRow = pasteFindItem(explorer->GetCurrentList(), "Customer");
    ASSERT_NE(tableRow, nullptr);
    explorer->UserSelected(tableRow);
    EXPECT_TRUE(explorer->IAH_InvokeAction(VString(V8ZActionNames::duplicate)));
    EXPECT_EQ(FormNames(fTarget.Get(), 1), (std::vector<std::string>{"Welcome", "Welcome1"}));
    EXPECT_EQ(FormNames(fTarget.Get(), 0), std::vector<std::string>{});

    if (!explorer->IsClosed())
        explorer->Close();
    fSource = nullptr;
    fTarget = nullptr;
    SetHostDatabase(nullptr);
    gDatabase_dial8z = previousDialogs;
}

namespace {

// Opens the built-in dialogs on the product's forms and plays the user:
// the transfer dialog runs the queued steps until it is done, the alerts
// are noted and dismissed.
class MoverPresenter : public I8ZDialogPresenter {
public:
    explicit MoverPresenter(V8ZDatabase_dial8z* inBase) : fBase(inBase), fPrevious(Current()) { Current() = this; }
    ~MoverPresenter() override { Current() = fPrevious; }
    MoverPresenter(const MoverPresenter&) = delete;
    MoverPresenter& operator=(const MoverPresenter&) = delete;

    V8ZDialog* Create(const VString& inName, I8ZDialogDelegate* inDelegate, VJSONObject* inDescription, bool) override
    {
        return V8ZDialog::Create(fBase, inName, inDelegate, inDescription);
    }
    bool InterceptDialog(const VString&) override { return false; }
    bool OpenWindow(V8ZDialog* inDialog) override
    {
        fOpened.push_back(inDialog->GetFormName().ToStdString());
        return true;
    }
    bool RunModal(V8ZDialog* inDialog) override
    {
        if (inDialog->GetFormName() == VString("MESSAGE")) {
            VString main;
            if (inDialog->GetFormData() != nullptr)
                (void)inDialog->GetFormData()->GetPropertyAsString(VString("main"), main);
            fAlerts.push_back(main.ToStdString());
            if (fDeclineMessages)
                inDialog->Cancel();
            else
                inDialog->Validate();
            return true;
        }
        while (!inDialog->IsDone() && !fSteps.empty()) {
            auto step = std::move(fSteps.front());
            fSteps.pop_front();
            step(inDialog);
        }
        return inDialog->IsDone();
    }
    void Then(std::function<void(V8ZDialog*)> inStep) { fSteps.push_back(std::move(inStep)); }

    std::deque<std::function<void(V8ZDialog*)>> fSteps;
    std::vector<std::string> fAlerts;
    std::vector<std::string> fOpened;
    bool fDeclineMessages = false;

private:
    V8ZDatabase_dial8z* fBase;
    I8ZDialogPresenter* fPrevious;
};

const VString kRowNames("MOV_C_arrObjectNames");
const VString kRowActions("MOV_C_arrMovingType");
const VString kRowAlternates("MOV_C_arrAlternateObjects");
const VString kRowHandled("MOV_C_arrHandleObject");
const VString kPage2("MOV_C_ListBox1");

std::vector<std::string> dialogTexts(V8ZDialog* inDialog, const VString& inArray)
{
    std::vector<VString> texts;
    (void)inDialog->GetTextArray(inArray, texts);
    std::vector<std::string> out;
    for (const VString& t : texts)
        out.push_back(t.ToStdString());
    return out;
}

std::vector<int> dialogNumbers(V8ZDialog* inDialog, const char* inArray)
{
    std::vector<double> numbers;
    (void)inDialog->GetNumberArray(VString(inArray), numbers);
    return std::vector<int>(numbers.begin(), numbers.end());
}

int32_t dialogRow(V8ZDialog* inDialog, const char* inName)
{
    const std::vector<std::string> names = dialogTexts(inDialog, kRowNames);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == inName)
            return int32_t(i + 1);
    ADD_FAILURE() << "no row " << inName;
    return 0;
}

// The user picks entry inPosition of a row's action menu on page 2.
void dialogChooseAction(V8ZDialog* inDialog, const char* inName, int32_t inPosition)
{
    const int32_t row = dialogRow(inDialog, inName);
    inDialog->SetArraySelection(kRowNames, row);
    inDialog->SetArrayElement(kRowActions, row, VJSONValue(double(inPosition)));
    inDialog->SetObjectAttribute(kPage2, false, VString("row"), VJSONValue(double(row)));
    inDialog->SetObjectAttribute(kPage2, false, VString("column"), VJSONValue(4.0));
    inDialog->DoObjectEdited(kPage2);
}

// The user types (or picks) a row's new name on page 2.
void dialogTypeName(V8ZDialog* inDialog, const char* inName, const char* inNewName)
{
    const int32_t row = dialogRow(inDialog, inName);
    inDialog->SetArraySelection(kRowNames, row);
    inDialog->SetArrayElement(kRowAlternates, row, VJSONValue(VString(inNewName)));
    inDialog->SetObjectAttribute(kPage2, false, VString("row"), VJSONValue(double(row)));
    inDialog->SetObjectAttribute(kPage2, false, VString("column"), VJSONValue(3.0));
    inDialog->DoObjectAction(kPage2);
}

std::vector<std::string> dialogMenu(V8ZDialog* inDialog, const char* inName, bool inAlternates = false)
{
    std::vector<VString>* list = nullptr;
    bool offered = false;
    if (inAlternates)
        VDBMoverDelegate::LBAlternateObjectsCallBack(dialogRow(inDialog, inName), list, offered);
    else
        VDBMoverDelegate::LBActionsCallBack(dialogRow(inDialog, inName), list, offered);
    std::vector<std::string> out;
    if (list != nullptr)
        for (const VString& entry : *list)
            out.push_back(entry.ToStdString());
    delete list;
    return out;
}

// The transfer object of that name in the paste under way.
V8ZObject* dialogObject(const char* inName)
{
    V8ZObject* found = nullptr;
    std::function<void(V8ZObjectList&)> walk = [&](V8ZObjectList& inList) {
        for (V8ZObject* object : inList) {
            if (found == nullptr && object->GetName() == VString(inName))
                found = object;
            if (object->GetDependencies() != nullptr)
                walk(*object->GetDependencies());
        }
    };
    if (VDBMover::sList != nullptr)
        walk(*VDBMover::sList);
    return found;
}

}   // namespace

// The built-in dialogs database of the product, installed while it lives.
class TransferDialog : public PasteBetweenDatabases {
protected:
    void SetUp() override
    {
        PasteBetweenDatabases::SetUp();
        fStrings = std::make_unique<ApplicationStrings>();
        const std::string resources = std::string(OVAK_SOURCE_DIR) + "/app_resources/";
        VRefPtr<VFolder> folder = AdoptRef(new VFolder(VFilePath(VString(resources.c_str()))));
        fDialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(folder.Get(), nullptr));
        ASSERT_TRUE(fDialogs);
        fPreviousDialogs = gDatabase_dial8z;
        gDatabase_dial8z = fDialogs.Get();
        fPresenter = std::make_unique<MoverPresenter>(fDialogs.Get());
        (void)VDBMoverDelegate::WasCanceled();
    }
    void TearDown() override
    {
        XMacEvent::SetCurrentModifiers(0);
        fPresenter.reset();
        gDatabase_dial8z = fPreviousDialogs;
        fDialogs = nullptr;
        PasteBetweenDatabases::TearDown();
        fStrings.reset();
    }

    // Source and target each have the list Colors, the style sheet Title
    // and the method Shared; the target also has Sizes and Body. The three
    // of the source are copied.
    void CopyConflicts()
    {
        OpenBoth();
        AddList(fSource.Get(), "Colors", "[\"Red\",\"Blue\"]");
        const int32_t sheet = AddSheet(fSource.Get(), "Title", "DejaVu Serif", 18);
        const int32_t method = AddMethod(fSource.Get(), "Shared", "$0:=\"from the source\"");
        AddList(fTarget.Get(), "Colors", "[\"Green\"]");
        AddList(fTarget.Get(), "Sizes", "[\"S\",\"M\"]");
        AddSheet(fTarget.Get(), "Title", "DejaVu Sans", 12);
        AddSheet(fTarget.Get(), "Body", "DejaVu Sans", 10);
        AddMethod(fTarget.Get(), "Shared", "$0:=\"the target's own\"");
        ASSERT_TRUE(Copy({{DBMOVER_SCRAP_KIND_TOOLBOX_LIST, ListNumber(fSource.Get(), "Colors")},
                          {DBMOVER_SCRAP_KIND_TOOLBOX_STYLESHEET, sheet},
                          {DBMOVER_SCRAP_KIND_EDITOR_METHOD, method}},
                         fSource.Get()));
    }

    std::unique_ptr<ApplicationStrings> fStrings;
    VRefPtr<V8ZDatabase_dial8z> fDialogs;
    V8ZDatabase_dial8z* fPreviousDialogs = nullptr;
    std::unique_ptr<MoverPresenter> fPresenter;
};

// The rows show every object with its kind and the target's own marked;
// page 2 offers each kind's menu and proposes free names; a name in
// conflict keeps the dialog open with the alert; validated, the choices
// apply: a list stands in for another of the target, a method is copied
// under the proposed name, a style sheet under the typed one.
TEST_F(TransferDialog, TheChosenActionsAndNamesApplyOnValidation)
{
    CopyConflicts();
    const std::vector<std::string> sheetsBefore = SheetNames(fTarget.Get());
    MoverPresenter& user = *fPresenter;
    user.Then([](V8ZDialog* d) {
        EXPECT_EQ(dialogTexts(d, kRowNames), (std::vector<std::string>{"Colors", "Shared", "Title"}));
        EXPECT_EQ(dialogTexts(d, VString("MOV_C_arrObjectTypes")),
                  (std::vector<std::string>{"Choice List", "Project Method", "Style Sheet"}));
        EXPECT_EQ(dialogNumbers(d, "MOV_C_arrHandleObject"), (std::vector<int>{1, 1, 1}));
        EXPECT_EQ(dialogNumbers(d, "MOV_C_arrStyles"), (std::vector<int>{1, 1, 1}));   // all in the target
        // Copies under a free name for the toolbox objects, a replace for the method.
        EXPECT_EQ(dialogTexts(d, kRowAlternates), (std::vector<std::string>{"Colors1", "", "Title1"}));
        EXPECT_EQ(dialogNumbers(d, "MOV_C_arrMovingType"), (std::vector<int>{2, 3, 2}));
        VString message;
        ASSERT_TRUE(d->GetString(VString("MOV_C_Message"), message));
        EXPECT_NE(message.ToStdString().find("bold"), std::string::npos) << message.ToStdString();
        EXPECT_FALSE(d->GetVisible(VString("btn_C_Previous"), false));
        d->DoObjectAction(VString("btn_C_Next"));
    });
    user.Then([](V8ZDialog* d) {
        EXPECT_TRUE(d->GetVisible(VString("btn_C_Previous"), false));
        EXPECT_FALSE(d->GetVisible(VString("btn_C_Next"), false));
        EXPECT_EQ(dialogMenu(d, "Colors"), (std::vector<std::string>{"Use the existing object", "Copy under a new name",
                                                                     "Replace", "Use another object"}));
        EXPECT_EQ(dialogMenu(d, "Shared"),
                  (std::vector<std::string>{"Use the existing object", "Copy under a new name", "Replace"}));
        // The fourth entry uses another list of the target: its names are offered.
        dialogChooseAction(d, "Colors", 4);
        EXPECT_EQ(dialogObject("Colors")->GetActionType(), ActionType(mover_action::kUseLogged));
        EXPECT_EQ(dialogMenu(d, "Colors", true), (std::vector<std::string>{"Colors", "Sizes"}));
        EXPECT_EQ(dialogMenu(d, "Title", true), std::vector<std::string>{});   // a copy: no names to pick
        dialogTypeName(d, "Colors", "Sizes");
        // A copy of the method gets a free name proposed.
        dialogChooseAction(d, "Shared", 2);
        EXPECT_EQ(dialogTexts(d, kRowAlternates)[size_t(dialogRow(d, "Shared") - 1)], "Shared1");
        // The style sheet copied under the name of one the target has.
        dialogTypeName(d, "Title", "Body");
        d->DoObjectAction(VString("btn_C_OK"));
    });
    user.Then([&user](V8ZDialog* d) {
        // Refused: the row in conflict is red and bold, the alert counts it.
        ASSERT_EQ(user.fAlerts.size(), 1u);
        EXPECT_EQ(user.fAlerts[0].find("1 "), 0u) << user.fAlerts[0];
        const int32_t row = dialogRow(d, "Title");
        EXPECT_EQ(dialogNumbers(d, "MOV_C_arrColors")[size_t(row - 1)], 0xFF0000);
        EXPECT_EQ(dialogNumbers(d, "MOV_C_arrStyles")[size_t(row - 1)], 1);
        EXPECT_EQ(dialogNumbers(d, "MOV_C_arrColors")[size_t(dialogRow(d, "Colors") - 1)], 0);
        dialogTypeName(d, "Title", "Body2");
        d->DoObjectAction(VString("btn_C_OK"));
    });
    ASSERT_TRUE(VDBMover::DoPasteObjects(fTarget.Get()));
    EXPECT_TRUE(user.fSteps.empty());
    EXPECT_EQ(user.fOpened, (std::vector<std::string>{"MOV_ObjectList", "MESSAGE"}));
    EXPECT_EQ(user.fAlerts.size(), 1u);
    EXPECT_FALSE(VDBMoverDelegate::WasCanceled());

    EXPECT_EQ(ListNames(fTarget.Get()), (std::vector<std::string>{"Colors", "Sizes"}));
    EXPECT_EQ(dialogObject("Sizes")->GetID(), ListNumber(fTarget.Get(), "Sizes"));
    EXPECT_NE(MethodText(fTarget.Get(), "Shared").find("the target's own"), std::string::npos);
    EXPECT_NE(MethodText(fTarget.Get(), "Shared1").find("from the source"), std::string::npos);
    std::vector<std::string> sheets = sheetsBefore;
    sheets.push_back("Body2=DejaVu Serif/18");
    EXPECT_EQ(SheetNames(fTarget.Get()), sheets);
}

// Unticked objects leave page 2 and come back with their former choice;
// an Option-click sets every row to the opposite of the clicked one;
// cancelling saves nothing, and the cancel is told once.
TEST_F(TransferDialog, CancellingSavesNothingAndIsToldOnce)
{
    CopyConflicts();
    const std::vector<std::string> lists = ListNames(fTarget.Get());
    const std::vector<std::string> sheets = SheetNames(fTarget.Get());
    const int32_t methods = Catalogue(fTarget.Get())->GetCount();
    MoverPresenter& user = *fPresenter;
    user.Then([](V8ZDialog* d) {
        d->DoObjectAction(VString("btn_C_Next"));
        dialogChooseAction(d, "Shared", 2);   // a copy, then unticked
        d->DoObjectAction(VString("btn_C_Previous"));
        const int32_t row = dialogRow(d, "Shared");
        d->SetArrayElement(kRowHandled, row, VJSONValue::Bool(false));
        d->SetArraySelection(kRowNames, row);
        d->DoObjectAction(VString("MOV_C_ListBox"));
        EXPECT_EQ(dialogObject("Shared")->GetActionType(), ActionType(mover_action::kNothing));
        d->DoObjectAction(VString("btn_C_Next"));
        EXPECT_EQ(dialogTexts(d, kRowNames), (std::vector<std::string>{"Colors", "Title"}));
        d->DoObjectAction(VString("btn_C_Previous"));
        EXPECT_EQ(dialogNumbers(d, "MOV_C_arrHandleObject"), (std::vector<int>{1, 0, 1}));
        // Ticked again: back on page 2 with the copy chosen before.
        d->SetArrayElement(kRowHandled, row, VJSONValue::Bool(true));
        d->DoObjectAction(VString("MOV_C_ListBox"));
        d->DoObjectAction(VString("btn_C_Next"));
        EXPECT_EQ(dialogTexts(d, kRowNames), (std::vector<std::string>{"Colors", "Shared", "Title"}));
        EXPECT_EQ(dialogNumbers(d, "MOV_C_arrMovingType")[1], 2);
        EXPECT_EQ(dialogNumbers(d, "MOV_C_arrHandleObject"), (std::vector<int>{1, 1, 1}));
        d->DoObjectAction(VString("btn_C_Previous"));
        // Option-click on a ticked row: every row unticked.
        XMacEvent::SetCurrentModifiers(kModifier_Option);
        d->SetArraySelection(kRowNames, dialogRow(d, "Colors"));
        d->DoObjectAction(VString("MOV_C_ListBox"));
        XMacEvent::SetCurrentModifiers(0);
        EXPECT_EQ(dialogNumbers(d, "MOV_C_arrHandleObject"), (std::vector<int>{0, 0, 0}));
        d->DoObjectAction(VString("btn_C_Cancel"));
    });
    EXPECT_FALSE(VDBMover::DoPasteObjects(fTarget.Get()));
    EXPECT_TRUE(user.fSteps.empty());
    EXPECT_TRUE(VDBMoverDelegate::WasCanceled());
    EXPECT_FALSE(VDBMoverDelegate::WasCanceled());
    EXPECT_EQ(ListNames(fTarget.Get()), lists);
    EXPECT_EQ(SheetNames(fTarget.Get()), sheets);
    EXPECT_EQ(Catalogue(fTarget.Get())->GetCount(), methods);
    EXPECT_NE(ReadLog(fTarget.Get()).find("cancelled"), std::string::npos);

    // Validated with every row unticked: nothing is copied, the target's
    // objects of those names stand in.
    user.Then([](V8ZDialog* d) {
        XMacEvent::SetCurrentModifiers(kModifier_Option);
        d->SetArraySelection(kRowNames, 1);
        d->DoObjectAction(VString("MOV_C_ListBox"));
        XMacEvent::SetCurrentModifiers(0);
        d->DoObjectAction(VString("btn_C_OK"));
    });
    EXPECT_TRUE(VDBMover::DoPasteObjects(fTarget.Get()));
    EXPECT_FALSE(VDBMoverDelegate::WasCanceled());
    for (const char* name : {"Colors", "Title", "Shared"})
        EXPECT_EQ(dialogObject(name)->GetActionType(), ActionType(mover_action::kUseExisting)) << name;
    EXPECT_EQ(ListNames(fTarget.Get()), lists);
    EXPECT_EQ(SheetNames(fTarget.Get()), sheets);
    EXPECT_EQ(Catalogue(fTarget.Get())->GetCount(), methods);
}

// A table the target has offers its four entries, whose last two take
// another table of the target or the table stands in; a form the target
// lacks offers only its first two and gets no name proposed. Two rows
// given one new name conflict, and a change of action applies to the
// selected rows of the same kind.
TEST_F(TransferDialog, MenusFollowTheKindAndTheTarget)
{
    OpenBoth();
    const int32_t form = AddForm(fSource.Get(), 1, "Entry");
    AddList(fSource.Get(), "Colors", "[\"Red\"]");
    AddList(fSource.Get(), "Sizes", "[\"S\"]");
    AddList(fTarget.Get(), "Colors", "[\"Green\"]");
    AddList(fTarget.Get(), "Sizes", "[\"M\"]");
    ASSERT_TRUE(Copy({{DBMOVER_SCRAP_KIND_EDITOR_STRUCTURE, 1},
                      {DBMOVER_SCRAP_KIND_EDITOR_FORM, form},
                      {DBMOVER_SCRAP_KIND_TOOLBOX_LIST, ListNumber(fSource.Get(), "Colors")},
                      {DBMOVER_SCRAP_KIND_TOOLBOX_LIST, ListNumber(fSource.Get(), "Sizes")}},
                     fSource.Get()));
    const int16_t tables = fTarget->GetLastTableNo();
    MoverPresenter& user = *fPresenter;
    user.Then([](V8ZDialog* d) {
        d->DoObjectAction(VString("btn_C_Next"));
        EXPECT_EQ(dialogMenu(d, "Customer"),
                  (std::vector<std::string>{"Use the existing object", "Copy under a new name", "Use another object",
                                            "Use another table"}));
        EXPECT_EQ(dialogMenu(d, "Entry"), (std::vector<std::string>{"Use the existing object", "Copy"}));
        EXPECT_EQ(dialogTexts(d, kRowAlternates)[size_t(dialogRow(d, "Entry") - 1)], "");
        dialogChooseAction(d, "Customer", 3);
        EXPECT_EQ(dialogObject("Customer")->GetActionType(), ActionType(mover_action::kUseLogged));
        EXPECT_EQ(dialogMenu(d, "Customer", true), (std::vector<std::string>{"Customer", "Invoice"}));
        dialogChooseAction(d, "Customer", 4);
        EXPECT_EQ(dialogObject("Customer")->GetActionType(), ActionType(mover_action::kUseTable));
        dialogChooseAction(d, "Customer", 1);

        // Both lists selected: the action chosen on one goes to both.
        d->SetArrayElement(kPage2, dialogRow(d, "Colors"), VJSONValue::Bool(true));
        d->SetArrayElement(kPage2, dialogRow(d, "Sizes"), VJSONValue::Bool(true));
        dialogChooseAction(d, "Colors", 4);
        EXPECT_EQ(dialogObject("Sizes")->GetActionType(), ActionType(mover_action::kUseLogged));
        EXPECT_EQ(dialogNumbers(d, "MOV_C_arrMovingType")[size_t(dialogRow(d, "Sizes") - 1)], 4);
        dialogChooseAction(d, "Colors", 2);
        EXPECT_EQ(dialogObject("Sizes")->GetActionType(), ActionType(mover_action::kCopy));
        // One new name for both: the second row conflicts.
        dialogTypeName(d, "Colors", "Shades");
        dialogTypeName(d, "Sizes", "Shades");
        d->DoObjectAction(VString("btn_C_OK"));
    });
    user.Then([&user](V8ZDialog* d) {
        ASSERT_EQ(user.fAlerts.size(), 1u);
        EXPECT_EQ(user.fAlerts[0].find("1 "), 0u) << user.fAlerts[0];
        EXPECT_EQ(dialogNumbers(d, "MOV_C_arrColors")[size_t(dialogRow(d, "Colors") - 1)], 0);
        EXPECT_EQ(dialogNumbers(d, "MOV_C_arrColors")[size_t(dialogRow(d, "Sizes") - 1)], 0xFF0000);
        dialogTypeName(d, "Sizes", "Tones");
        d->DoObjectAction(VString("btn_C_OK"));
    });
    ASSERT_TRUE(VDBMover::DoPasteObjects(fTarget.Get()));
    EXPECT_TRUE(user.fSteps.empty());
    // The target's Customer stands in: no table added, the form goes into it.
    EXPECT_EQ(fTarget->GetLastTableNo(), tables);
    EXPECT_EQ(FormNames(fTarget.Get(), 2), std::vector<std::string>{"Entry"});
    EXPECT_EQ(ListNames(fTarget.Get()), (std::vector<std::string>{"Colors", "Sizes", "Shades", "Tones"}));
}

namespace {

// The fixture's makers of design objects, for helpers outside it.
struct PasteBetweenDatabasesAccess : PasteBetweenDatabases {
    using PasteBetweenDatabases::AddFilter;
    using PasteBetweenDatabases::AddList;
    using PasteBetweenDatabases::AddSheet;
    using PasteBetweenDatabases::AddTip;
    using PasteBetweenDatabases::ButtonForm;
    using PasteBetweenDatabases::ListNumber;
};

// A form document of the binary form editor on a database, read from a
// stored form (none: two empty pages).
std::unique_ptr<VIFFLayoutContent> editorDocument(V8ZDatabase* inDatabase, const std::vector<uint8_t>& inForm = {})
{
    auto document = std::make_unique<VIFFLayoutContent>();
    const std::vector<uint8_t> bytes = inForm.empty() ? MakeEmptyBinaryForm() : inForm;
    EXPECT_EQ(document->ReadLayout(bytes.data(), bytes.size()), kIFFOkay);
    document->SetDatabase(inDatabase);
    return document;
}

template <typename T>
T* editorObject(VIFFLayoutContent& inDocument)
{
    for (::LayoutObject* o = inDocument.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
        if (auto* found = dynamic_cast<T*>(o))
            return found;
    return nullptr;
}

// The source's form objects: a button with an entry filter, a display
// format, a tip, a style sheet and a choice list, and a library picture.
std::unique_ptr<VIFFLayoutContent> editorSource(V8ZDatabase* inSource)
{
    const int32_t tip = PasteBetweenDatabasesAccess::AddTip(inSource, "Hint", "Type the name");
    const int32_t sheet = PasteBetweenDatabasesAccess::AddSheet(inSource, "Label", "DejaVu Sans", 11);
    PasteBetweenDatabasesAccess::AddList(inSource, "Cities", "[\"Lyon\"]");
    const int32_t cities = PasteBetweenDatabasesAccess::ListNumber(inSource, "Cities");
    (void)PasteBetweenDatabasesAccess::AddFilter(inSource, "Zip", "&9#####");
    (void)PasteBetweenDatabasesAccess::AddFilter(inSource, "Money", "###,##0.00");
    int32_t logo = 0;
    VPictureLibrary pictures(inSource);
    EXPECT_EQ(pictures.AddPicture(nullptr, logo, VString("Logo"), PastePixel(), VPictureLibrary::kAddNewID), VE_OK);
    auto document = editorDocument(inSource, PasteBetweenDatabasesAccess::ButtonForm(
                                                 0, "|Zip", tip, sheet, int16_t(cities), int16_t(logo), "Logo"));
    VStringToDisplayFormat(VString("|Money"), editorObject<VarObject>(*document)->fFormat);
    // And a field object showing [Customer]Name (field 2 of table 1).
    auto* field = new FieldObject();
    field->SetBounds(Rect{100, 10, 120, 90});
    field->SetName(VString("fName"));
    field->fTableNumber = 1;
    field->fFieldNumber = 2;
    document->AppendObject(1, field);
    return document;
}

}   // namespace

// Form objects copied in the binary form editor carry the design objects
// they use; pasted into another database those are saved there first and
// the pasted objects name their numbers and names; pasted back into their
// own database, they name what is there.
TEST_F(PasteBetweenDatabases, FormObjectsCarryTheirDependenciesIntoAnotherDatabase)
{
    OpenBoth();
    auto source = editorSource(fSource.Get());
    AddFilter(fTarget.Get(), "Zip", "&9##");
    AddTip(fTarget.Get(), "Other", "Another tip");
    AddSheet(fTarget.Get(), "Other", "DejaVu Serif", 14);
    AddList(fTarget.Get(), "Mine", "[\"a\"]");
    int32_t taken = 0;
    VPictureLibrary targetPictures(fTarget.Get());
    ASSERT_EQ(targetPictures.AddPicture(nullptr, taken, VString("Photo"), PastePixel(), VPictureLibrary::kAddNewID),
              VE_OK);

    ASSERT_TRUE(source->CopyLayoutObjectToScrap(nullptr, false));
    EXPECT_TRUE(VDBMover::HasTransfer(nullptr));
    auto target = editorDocument(fTarget.Get());
    VDBMover::SetLogging(true);
    ASSERT_TRUE(target->PasteLayoutObjectFromScrap(nullptr));

    auto* button = editorObject<VarObject>(*target);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->fEntryFilter.ToStdString(), "|Zip1");
    VString format;
    DisplayFormatToVString(button->fFormat, format);
    EXPECT_EQ(format.ToStdString(), "|Money");
    EXPECT_EQ(FilterNames(fTarget.Get()), (std::vector<std::string>{"Zip=&9##", "Zip1=&9#####", "Money=###,##0.00"}));
    ASSERT_TRUE(button->fHelpTip);
    VTipsManager_resource tips(fTarget.Get());
    VString hint;
    EXPECT_TRUE(tips.DoGetOldTipText(button->fHelpTip->GetNumber(), hint, false));
    EXPECT_EQ(hint.ToStdString(), "Type the name");
    VStyleSheetManager_resource sheets(fTarget.Get());
    (void)sheets.InitFromPseudoResource();
    int32_t sheet = -1;
    ASSERT_TRUE(button->fDescriptions.font);
    ASSERT_TRUE(button->fDescriptions.font->GetLong(VValueBag::StKey("font_stylesheet"), sheet));
    ASSERT_NE(sheets.GetStyleSheetById(sheet), nullptr);
    EXPECT_EQ(sheets.GetStyleSheetById(sheet)->GetName().ToStdString(), "Label");
    saisieatt** attributes = button->fDescriptions.GetAttributes();
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ((*attributes)->choiceList, ListNumber(fTarget.Get(), "Cities"));
    auto* logo = editorObject<LibraryImageObject>(*target);
    ASSERT_NE(logo, nullptr);
    int32_t pasted = 0;
    ASSERT_TRUE(VPictureLibrary(fTarget.Get()).GetIDFromName(VString("Logo"), pasted));
    EXPECT_NE(pasted, taken);
    EXPECT_EQ(logo->GetPictID(), pasted);
    // The field object shows the target's [Customer]Name: field 1 of table 2.
    auto* field = editorObject<FieldObject>(*target);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->fTableNumber, 2);
    EXPECT_EQ(field->fFieldNumber, 1);
    const std::string log = ReadLog(fTarget.Get());
    EXPECT_NE(log.find("Object has been renamed - Name is: Zip1 - was: Zip"), std::string::npos) << log;
    EXPECT_EQ(log.find("[Customer]Name"), std::string::npos) << log;   // nothing written for it

    // Back into the source database: nothing is saved, the names stay.
    const std::vector<std::string> filters = FilterNames(fSource.Get());
    auto again = editorDocument(fSource.Get());
    ASSERT_TRUE(again->PasteLayoutObjectFromScrap(nullptr));
    EXPECT_EQ(editorObject<VarObject>(*again)->fEntryFilter.ToStdString(), "|Zip");
    EXPECT_EQ(editorObject<FieldObject>(*again)->fTableNumber, 1);
    EXPECT_EQ(FilterNames(fSource.Get()), filters);

    // Objects that use nothing put no transfer beside them.
    auto plain = editorDocument(fSource.Get(), ButtonForm(0));
    ASSERT_TRUE(plain->CopyLayoutObjectToScrap(nullptr, false));
    EXPECT_FALSE(VDBMover::HasTransfer(nullptr));
}

// A paste of form objects whose dependencies the target has asks in the
// transfer dialog; cancelled, neither the objects nor their dependencies
// are pasted.
TEST_F(TransferDialog, CancellingAPasteOfFormObjectsInsertsNothing)
{
    OpenBoth();
    auto source = editorSource(fSource.Get());
    AddFilter(fTarget.Get(), "Zip", "&9##");
    ASSERT_TRUE(source->CopyLayoutObjectToScrap(nullptr, false));
    const std::vector<std::string> filters = FilterNames(fTarget.Get());
    const std::vector<std::string> lists = ListNames(fTarget.Get());
    fPresenter->Then([](V8ZDialog* d) {
        EXPECT_EQ(dialogTexts(d, kRowNames),
                  (std::vector<std::string>{"Cities", "Hint", "Label", "Logo", "Money", "Zip"}));
        d->DoObjectAction(VString("btn_C_Cancel"));
    });
    auto target = editorDocument(fTarget.Get());
    EXPECT_FALSE(target->PasteLayoutObjectFromScrap(nullptr));
    EXPECT_TRUE(fPresenter->fSteps.empty());
    EXPECT_EQ(target->GetFirstObject(1), nullptr);
    EXPECT_EQ(FilterNames(fTarget.Get()), filters);
    EXPECT_EQ(ListNames(fTarget.Get()), lists);
    EXPECT_FALSE(VDBMoverDelegate::WasCanceled());   // the editor took the answer
}

// The comments of a method and of a form travel with them: the pasted
// copies carry them in the target, under their new numbers.
TEST_F(PasteBetweenDatabases, CommentsTravelWithMethodsAndForms)
{
    OpenBoth();
    auto comment = [](V8ZDatabase* inDatabase, uint32_t inType, int32_t inID, const char* inText) {
        VRefPtr<VComment> written = AdoptRef(VCommentManager::LoadObjectComment(inDatabase, inType, inID, false, 0));
        ASSERT_TRUE(written);
        ASSERT_TRUE(written->IsWritable());
        written->Import(VString((std::string("{\\rtf1\\ansi ") + inText + "}").c_str()), VComment::kFormat_RTF);
        ASSERT_TRUE(written->Save());
    };
    auto read = [](V8ZDatabase* inDatabase, uint32_t inType, int32_t inID) {
        VRefPtr<VComment> stored = AdoptRef(VCommentManager::LoadObjectComment(inDatabase, inType, inID, true, 0));
        VString text;
        if (stored)
            stored->Export(text, VComment::kFormat_Plain);
        return text.ToStdString();
    };
    AddMethod(fTarget.Get(), "Taken", "$0:=0");   // the pasted method gets another number
    const int32_t method = AddMethod(fSource.Get(), "Documented", "$0:=1");
    const int32_t form = AddForm(fSource.Get(), 0, "Described");
    comment(fSource.Get(), VCommentManager::kMethodComment, method, "Adds one");
    comment(fSource.Get(), VCommentManager::kFormComment, form, "The welcome form");
    ASSERT_TRUE(
        Copy({{DBMOVER_SCRAP_KIND_EDITOR_METHOD, method}, {DBMOVER_SCRAP_KIND_EDITOR_FORM, form}}, fSource.Get()));
    ASSERT_TRUE(VDBMover::DoPasteObjects(fTarget.Get()));
    const int32_t pastedMethod = Catalogue(fTarget.Get())->GetMethodIDFromName(VString("Documented"));
    ASSERT_NE(pastedMethod, 0);
    EXPECT_NE(pastedMethod, method);
    EXPECT_EQ(read(fTarget.Get(), VCommentManager::kMethodComment, pastedMethod), "Adds one");
    VFormList_resource* forms = FormList(fTarget.Get(), 0);
    ASSERT_EQ(FormNames(fTarget.Get(), 0), std::vector<std::string>{"Described"});
    EXPECT_EQ(read(fTarget.Get(), VCommentManager::kFormComment, forms->GetNthFormID(1)), "The welcome form");
}

// Paths of picture files inside a Resources folder: normalised, and
// refused when they climb out of it or are full paths.
// Form objects dragged from a form of one database and dropped in the
// binary form editor of another bring the design objects they use, as a
// paste does; cancelled in the transfer dialog, the drop inserts nothing
// and saves nothing.
TEST_F(PasteBetweenDatabases, FormObjectsDroppedIntoAnotherDatabaseBringTheirDependencies)
{
    OpenBoth();
    auto source = editorSource(fSource.Get());
    source->SetFormID(3);
    AddFilter(fTarget.Get(), "Zip", "&9##");
    VScrap drag;
    ASSERT_TRUE(source->CopyLayoutObjectToScrap(&drag, false));
    ASSERT_TRUE(VDBMover::HasTransfer(&drag));

    auto target = editorDocument(fTarget.Get());
    target->SetFormID(3);   // the same number in another database is another form
    target->SetCurrentPage(1);
    LayoutEditor editor(target.get(), nullptr, 3, 1);
    editor.SetViewRect(VRect{0, 0, 500, 400});
    ASSERT_TRUE(editor.DoCanAcceptDrag(&drag));
    editor.DoDragEnter(Point{60, 60}, drag);
    ASSERT_TRUE(editor.DoReceiveDrag(Point{60, 60}, drag));

    auto* button = editorObject<VarObject>(*target);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->fEntryFilter.ToStdString(), "|Zip1");
    EXPECT_EQ(FilterNames(fTarget.Get()), (std::vector<std::string>{"Zip=&9##", "Zip1=&9#####", "Money=###,##0.00"}));
    auto* logo = editorObject<LibraryImageObject>(*target);
    ASSERT_NE(logo, nullptr);
    int32_t pasted = 0;
    ASSERT_TRUE(VPictureLibrary(fTarget.Get()).GetIDFromName(VString("Logo"), pasted));
    EXPECT_EQ(logo->GetPictID(), pasted);
    auto* field = editorObject<FieldObject>(*target);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->fTableNumber, 2);
    EXPECT_EQ(field->fFieldNumber, 1);
}

TEST_F(TransferDialog, CancellingADropOfFormObjectsInsertsNothing)
{
    OpenBoth();
    auto source = editorSource(fSource.Get());
    AddFilter(fTarget.Get(), "Zip", "&9##");
    VScrap drag;
    ASSERT_TRUE(source->CopyLayoutObjectToScrap(&drag, false));
    const std::vector<std::string> filters = FilterNames(fTarget.Get());
    const std::vector<std::string> lists = ListNames(fTarget.Get());
    fPresenter->Then([](V8ZDialog* d) { d->DoObjectAction(VString("btn_C_Cancel")); });
    auto target = editorDocument(fTarget.Get());
    target->SetCurrentPage(1);
    LayoutEditor editor(target.get(), nullptr, 0, 1);
    editor.SetViewRect(VRect{0, 0, 500, 400});
    editor.DoDragEnter(Point{60, 60}, drag);
    EXPECT_FALSE(editor.DoReceiveDrag(Point{60, 60}, drag));
    EXPECT_TRUE(fPresenter->fSteps.empty());
    EXPECT_EQ(target->GetFirstObject(1), nullptr);
    EXPECT_EQ(editor.GetDraggedObjects(), nullptr);
    EXPECT_EQ(FilterNames(fTarget.Get()), filters);
    EXPECT_EQ(ListNames(fTarget.Get()), lists);
    EXPECT_FALSE(VDBMoverDelegate::WasCanceled());
}

TEST(TransferPictureFiles, PathsAreNormalisedAndKeptInsideTheFolder)
{
    const struct {
        const char* path;
        const char* normal;   // null: refused
    } cases[] = {
        {"Images/logo.png", "Images/logo.png"},
        {":Images:Buttons:ok.png", "Images/Buttons/ok.png"},
        {"Images/./a/../logo.png", "Images/logo.png"},
        {"Images//logo.png", "Images/logo.png"},
        {"", nullptr},
        {"/etc/passwd", nullptr},
        {"../outside.png", nullptr},
        {"Images/../../outside.png", nullptr},
        {"Images/", nullptr},
        {"..", nullptr},
    };
    for (const auto& c : cases) {
        std::string normal;
        const bool ok = V8ZPictureFile::NormalisePath(VString(c.path), normal);
        EXPECT_EQ(ok, c.normal != nullptr) << c.path;
        if (c.normal != nullptr) {
            EXPECT_EQ(normal, c.normal) << c.path;
        }
    }
}

// Picture files that copied form objects show travel into the target's
// Resources folder (under a free name when the path is taken there) and
// the pasted objects name them; a link leaving the source's folder is not
// read, and a path leaving the target's folder, directly or through a
// link, is not written.
TEST_F(PasteBetweenDatabases, PictureFilesTravelInsideTheResourcesFolders)
{
    OpenBoth();
    const fs::path sourceResources = fRoot / "Source" / "Resources";
    const fs::path targetResources = fRoot / "Target" / "Resources";
    fs::create_directories(sourceResources / "Images" / "Buttons");
    fs::create_directories(targetResources / "Images" / "Buttons");
    apptest::WriteFile((sourceResources / "Images" / "Buttons" / "ok.png").string(), "source picture");
    apptest::WriteFile((targetResources / "Images" / "Buttons" / "ok.png").string(), "target picture");
    apptest::WriteFile((fRoot / "secret.png").string(), "not to travel");
    fs::create_symlink(fRoot / "secret.png", sourceResources / "Images" / "escape.png");

    auto button = [](const char* inName, const char* inReference) {
        auto* object = new VarObject();
        object->SetBounds(Rect{10, 10, 30, 90});
        object->SetName(VString(inName));
        object->fVariable = VString(inName);
        object->fSubType = 27;   // a picture button: its picture is the format's third element
        VStringToDisplayFormat(VString((std::string("0;0;") + inReference).c_str()), object->fFormat);
        return object;
    };
    VIFFLayoutContent stored;
    stored.AppendObject(1, button("bOK", "file:Images/Buttons/ok.png"));
    stored.AppendObject(1, button("bEscape", "#Images/escape.png"));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(stored.PackFormat(bytes), kIFFOkay);
    auto source = editorDocument(fSource.Get(), bytes);
    ASSERT_TRUE(source->CopyLayoutObjectToScrap(nullptr, false));
    auto target = editorDocument(fTarget.Get());
    VDBMover::SetLogging(true);
    ASSERT_TRUE(target->PasteLayoutObjectFromScrap(nullptr)) << ReadLog(fTarget.Get());

    std::vector<std::string> references;
    for (::LayoutObject* o = target->GetFirstObject(1); o != nullptr; o = o->GetNextObject())
        if (auto* pasted = dynamic_cast<VarObject*>(o))
            references.push_back(pasted->GetFormatNthString(3).ToStdString());
    EXPECT_EQ(references, (std::vector<std::string>{"file:Images/Buttons/ok1.png", "#Images/escape.png"}));
    EXPECT_EQ(apptest::ReadFile((targetResources / "Images" / "Buttons" / "ok1.png").string()), "source picture");
    EXPECT_EQ(apptest::ReadFile((targetResources / "Images" / "Buttons" / "ok.png").string()), "target picture");
    EXPECT_FALSE(fs::exists(targetResources / "Images" / "escape.png"));

    // Written directly, a path out of the folder, or through a link out of
    // it, writes nothing.
    fs::create_directories(fRoot / "elsewhere");
    fs::create_directory_symlink(fRoot / "elsewhere", targetResources / "Images" / "link");
    for (const char* path : {"../escape.png", "Images/link/a.png"}) {
        V8ZPictureFile file(fSource.Get(), VString());
        file.SetName(VString(path));
        ASSERT_TRUE(file.GetPayload().AddData("x", 1));
        file.SetActionType(ActionType(mover_action::kCopy));
        EXPECT_FALSE(file.SaveData(fTarget.Get(), true, false)) << path;
    }
    EXPECT_FALSE(fs::exists(fRoot / "Target" / "escape.png"));
    EXPECT_TRUE(fs::is_empty(fRoot / "elsewhere"));
}

// A pasted form's field objects show the target's fields of the same
// table and field names, whatever their numbers there.
TEST_F(PasteBetweenDatabases, APastedFormsFieldObjectsFollowTheTargetsFields)
{
    OpenBoth();
    VIFFLayoutContent stored;
    auto* name = new FieldObject();
    name->SetBounds(Rect{10, 10, 30, 90});
    name->SetName(VString("fName"));
    name->fTableNumber = 1;   // [Customer]Name: field 2 of table 1 in the source
    name->fFieldNumber = 2;
    stored.AppendObject(1, name);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(stored.PackFormat(bytes), kIFFOkay);
    const int32_t card = AddForm(fSource.Get(), 1, "Card", {}, bytes);
    ASSERT_TRUE(Copy({{DBMOVER_SCRAP_KIND_EDITOR_FORM, card}}, fSource.Get()));
    ASSERT_TRUE(VDBMover::DoPasteObjects(fTarget.Get()));
    VFormList_resource* customer = FormList(fTarget.Get(), 2);
    ASSERT_EQ(FormNames(fTarget.Get(), 2), std::vector<std::string>{"Card"});
    VBlobWithPtr document;
    ASSERT_EQ(fTarget->GetFirstResourceStore()->GetResBlob(kFormResourceTypeFO8Z, customer->GetNthFormID(1), false,
                                                           document, nullptr),
              0);
    VIFFLayoutContent pasted;
    ASSERT_EQ(pasted.ReadLayout(static_cast<const uint8_t*>(document.GetDataPtr()), document.GetSize()), kIFFOkay);
    auto* field = editorObject<FieldObject>(pasted);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->fTableNumber, 2);
    EXPECT_EQ(field->fFieldNumber, 1);
}

// A folder copied from the Explorer goes with what it holds: pasting it
// is confirmed first, and its contents are filed in the target's folder
// of its number when that folder has its name, at the top level else.
TEST_F(TransferDialog, AFolderFilesItsContentsInTheTargetsFolderOfItsNameAndNumber)
{
    OpenBoth();
    GroupMgr* sourceGroups = GroupMgr::InitGroupMgr(fSource.Get(), false, nullptr);
    GroupMgr* targetGroups = GroupMgr::InitGroupMgr(fTarget.Get(), false, nullptr);
    ASSERT_NE(sourceGroups, nullptr);
    ASSERT_NE(targetGroups, nullptr);
    Object8ZGroup* utilities = sourceGroups->NewGroup(VString("Utilities"), false);
    ASSERT_NE(utilities, nullptr);
    const int32_t tool = AddMethod(fSource.Get(), "Tool", "$0:=\"tool\"");
    sourceGroups->AddMethod(tool, false);
    ASSERT_TRUE(
        sourceGroups->Group(sourceGroups->GetObjFromObjType(eGroupObj_Method, tool), utilities, false, true, false));
    Object8ZGroup* mine = targetGroups->NewGroup(VString("Utilities"), false);
    ASSERT_NE(mine, nullptr);
    ASSERT_EQ(mine->GetID(), utilities->GetID());
    ASSERT_TRUE(Copy({{DBMOVER_SCRAP_KIND_FOLDER, utilities->GetID()}}, fSource.Get()));

    // Declined, nothing is pasted.
    fPresenter->fDeclineMessages = true;
    EXPECT_FALSE(VDBMover::DoPasteObjects(fTarget.Get()));
    ASSERT_EQ(fPresenter->fAlerts.size(), 1u);
    EXPECT_NE(fPresenter->fAlerts[0].find("folders"), std::string::npos) << fPresenter->fAlerts[0];
    EXPECT_EQ(Catalogue(fTarget.Get())->GetMethodIDFromName(VString("Tool")), 0);

    // Accepted: the target has the folder, so the dialog asks about what
    // it holds.
    fPresenter->fDeclineMessages = false;
    fPresenter->Then([](V8ZDialog* d) {
        EXPECT_EQ(dialogTexts(d, kRowNames), std::vector<std::string>{"Tool"});
        d->DoObjectAction(VString("btn_C_OK"));
    });
    ASSERT_TRUE(VDBMover::DoPasteObjects(fTarget.Get()));
    EXPECT_TRUE(fPresenter->fSteps.empty());
    EXPECT_NE(MethodText(fTarget.Get(), "Tool").find("tool"), std::string::npos);
    EXPECT_EQ(targetGroups->FindGroupOfMethod(VString("Tool")), mine);
    EXPECT_EQ(targetGroups->GetGroups().size(), 1u);   // no folder is made

    // The target's folder of that number has another name: the top level.
    mine->SetName(VString("Mine"), false);
    ASSERT_TRUE(
        Catalogue(fTarget.Get())
            ->SetMethodName(Catalogue(fTarget.Get())->GetMethodIDFromName(VString("Tool")), VString("Kept"), nullptr));
    ASSERT_TRUE(VDBMover::DoPasteObjects(fTarget.Get()));
    EXPECT_NE(Catalogue(fTarget.Get())->GetMethodIDFromName(VString("Tool")), 0);
    EXPECT_EQ(targetGroups->FindGroupOfMethod(VString("Tool")), nullptr);
    GroupMgr::DestroyGroupMgr(fSource.Get());
    GroupMgr::DestroyGroupMgr(fTarget.Get());
}

namespace {

// A menu bar of a binary database, stored under its number, with items of
// those titles.
void pasteAddMenuBar(V8ZDatabase* inDatabase, int32_t inNumber, const char* inName,
                     std::initializer_list<const char*> inItems)
{
    VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
    const VString reference = manager->Command8Z_CreateMenu(VString());
    VRefPtr<VTreeMenu> menu = AdoptRef(manager->GetVTreeMenu(reference));
    ASSERT_TRUE(menu);
    menu->Set8ZID(inNumber);
    menu->SetMenuDistantName(VString(inName));
    for (const char* title : inItems) {
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem(VString(title)));
        (void)menu->InsertMenuItem(menu->GetMenuItemCount(), item.Get());
    }
    VRefPtr<V8ZUserLock> lock = AdoptRef(LoadMenuList(inDatabase, false));
    ASSERT_TRUE(lock);
    VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(inDatabase));
    list->AddMenuBarResource(reference, inNumber);
}

std::string pasteMenuBarItems(V8ZDatabase* inDatabase, const char* inName)
{
    VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(inDatabase));
    const VString reference = list ? list->FindMenuBar(VString(inName)) : VString();
    VRefPtr<VTreeMenu> menu =
        AdoptRef(reference.IsEmpty() ? nullptr : VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(reference));
    if (!menu)
        return "<none>";
    std::string titles = std::to_string(menu->Get8ZID()) + ":";
    for (int32_t i = 1; i <= menu->GetMenuItemCount(); ++i)
        titles += " " + menu->GetMenuItemAt(i)->GetMenuItemTitle().ToStdString();
    return titles;
}

}   // namespace

// A form's menu bar travels with it: imported under a free name when the
// target has one of its name, and the pasted form uses the imported bar.
TEST_F(PasteBetweenDatabases, AFormsMenuBarTravelsWithIt)
{
    OpenBoth();
    pasteAddMenuBar(fSource.Get(), 1, "Main", {"File", "Edit"});
    pasteAddMenuBar(fTarget.Get(), 1, "Main", {"Only"});
    const int32_t entry = AddForm(fSource.Get(), 1, "Entry", {}, {}, 1);
    ASSERT_TRUE(Copy({{DBMOVER_SCRAP_KIND_EDITOR_FORM, entry}}, fSource.Get()));
    EXPECT_TRUE(VScrap::GetPublicScrap().IsDataAvailable(VString(DBMOVER_SCRAP_KIND_TOOLBOX_MENUBAR)));
    VDBMover::SetLogging(true);
    ASSERT_TRUE(VDBMover::DoPasteObjects(fTarget.Get())) << ReadLog(fTarget.Get());
    EXPECT_EQ(pasteMenuBarItems(fTarget.Get(), "Main"), "1: Only");
    EXPECT_EQ(pasteMenuBarItems(fTarget.Get(), "Main1"), "2: File Edit");
    VFormList_resource* customer = FormList(fTarget.Get(), 2);
    ASSERT_EQ(FormNames(fTarget.Get(), 2), std::vector<std::string>{"Entry"});
    rform record;
    ASSERT_TRUE(customer->GetNthLegacyInfo(1, record));
    EXPECT_EQ(record.menubarID, 2);
}
