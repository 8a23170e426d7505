/*
 * Builds a binary structure file for tests by driving the application's own code: it creates the
 * structure from a one-table XML definition, opens it without data, then adds resources, forms and
 * methods to the open database. Method text passes through one tokenizing lambda that needs that
 * open database. Project methods are registered by name in a first pass and get their code in a
 * second. HOME points to the caller's folder meanwhile, and a scope guard puts it back.
 */
#include "tests/app/support/BinaryStructure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "InterpreterHarness.h"
#include "database/DB8ZBagKeys.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/rform.h"
#include "forms/binary/VIFFFormReader.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/VMethodList_resource.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VFile.h"
#include "platform/engine/DB8Z.h"
#include "resources/CPseudoResContainer.h"
#include "tests/app/startup/AppTestSupport.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace apptest {

void WriteBinaryStructure(const fs::path& inStructure, const fs::path& inHome,
                          const std::vector<BinaryMethod>& inMethods, const std::vector<BinaryResource>& inResources,
                          const std::vector<std::string>& inForms, const std::vector<std::string>& inFormMethods)
{
    // Copied into a string at once, since setenv may invalidate the pointer getenv returned.
    const std::string savedHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    ::setenv("HOME", inHome.c_str(), 1);
    // A failed ASSERT returns from the function on the spot, so the cleanup sits in a destructor
    // that runs on that path too. Being declared before the references below, the guard is
    // destroyed after them, and they are released while HOME still points to inHome.
    struct RestoreHome {
        std::string fHome;
        ~RestoreHome()
        {
            SetHostDatabase(nullptr);
            ::setenv("HOME", fHome.c_str(), 1);
        }
    } restore{savedHome};
    const fs::path def = inStructure.parent_path() / "def.xml";
    WriteFile(def.string(), "<base name=\"Bin\"><table name=\"T\"><field name=\"ID\" type=\"4\"/></table></base>");
    auto structure = AdoptRef(new VFile(VFilePath(VString(inStructure.c_str()))));
    auto definition = AdoptRef(new VFile(VFilePath(VString(def.c_str()))));
    ASSERT_TRUE(CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false));
    fs::remove(def);
    auto params = AdoptRef(new VDatabaseStartupParameters());
    params->SetStructureFileToOpen(structure.Get(), false);
    params->SetDataless(true);
    V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
    ASSERT_NE(db, nullptr);
    // The casts give null when the database does not keep its methods in resources; the ASSERT
    // after them stops there.
    auto* repository = dynamic_cast<V8ZRepository_resource*>(db->GetRepository());
    auto* methods = dynamic_cast<VMethodList_resource*>(db->GetProjectMethodList());
    ASSERT_TRUE(repository != nullptr && methods != nullptr);
    for (const BinaryResource& resource : inResources) {
        CPseudoResContainer* store = db->GetFirstResourceContainer();
        ASSERT_NE(store, nullptr);
        ASSERT_EQ(store->AddResData(resource.fBytes.data(), int32_t(resource.fBytes.size()), resource.fType,
                                    resource.fID, nullptr, nullptr, true),
                  0);
    }
    // Tokenized as the method editor saves (the tokenizer ends lines at CR).
    const auto tokenize = [&](const std::string& inText) {
        // A copy, because the replacement works in place: "A\nB" reaches the tokenizer as "A\rB".
        std::string text = inText;
        std::replace(text.begin(), text.end(), '\n', '\r');
        return AdoptRef(
            V8ZTokens::CreateTokens(db, interp_test::EnglishLanguage(), false, nullptr, VString(text.c_str())));
    };
    // Empty project forms, stored as the binary form editor saves them.
    for (size_t f = 0; f < inForms.size(); ++f) {
        const std::string& name = inForms[f];
        CPseudoResContainer* store = db->GetFirstResourceContainer();
        auto* forms = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
        ASSERT_TRUE(store != nullptr && forms != nullptr);
        const std::vector<uint8_t> bytes = MakeEmptyBinaryForm();
        int16_t error = 0;
        // The same id ties the form's bytes to the record added at the end of the loop.
        const int32_t id = store->UniqueID32(FourCC("FO8Z"), &error);
        ASSERT_EQ(store->AddResData(bytes.data(), int32_t(bytes.size()), FourCC("FO8Z"), id, nullptr, nullptr, true),
                  0);
        rform record;
        // Zeroed so that fields not set below hold 0, methodID among them when the form has no
        // method.
        std::memset(&record, 0, sizeof record);
        VFormList_resource::SetLegacyName(record, VString(name.c_str()));
        record.hautenbas = 1;
        // inFormMethods may be shorter than inForms: with forms A and B and one text, A gets a
        // method and B keeps methodID 0.
        if (f < inFormMethods.size() && !inFormMethods[f].empty()) {
            VRefPtr<V8ZTokens> tokens = tokenize(inFormMethods[f]);
            ASSERT_TRUE(tokens) << inFormMethods[f];
            int32_t method = 0;
            // The method is created and saved before the form is added, because the form's record
            // carries its number.
            ASSERT_EQ(repository->CreateProjectMethod(method), 0);
            ASSERT_EQ(repository->SaveMethod(method, tokens.Get()), 0);
            record.methodID = method;
        }
        ASSERT_TRUE(forms->AddFormWithLegacyInfo(id, record, nullptr));
    }
    // The records first, so that the code's calls find the methods by name.
    for (const BinaryMethod& m : inMethods) {
        // A database method or a trigger without a name has no record here; the second pass
        // creates it.
        if (m.fName.empty())
            continue;
        int32_t id = 0;
        ASSERT_EQ(repository->CreateProjectMethod(id), 0);
        procrec r;
        std::memset(&r, 0, sizeof r);
        r.nameLength = uint8_t(m.fName.size());
        std::memcpy(r.name, m.fName.data(), m.fName.size());
        r.exported = m.fShared ? 1 : 0;
        r.invisible = m.fInvisible ? 1 : 0;
        ASSERT_TRUE(methods->AddMethodWithLegacyInfo(id, r, nullptr));
    }
    // Every name is registered by now, so the first method's text can call the last one.
    for (const BinaryMethod& m : inMethods) {
        VRefPtr<V8ZTokens> tokens = tokenize(m.fText);
        ASSERT_TRUE(tokens) << m.fText;
        if (m.fTrigger) {
            // The table runs its trigger on saving a new record.
            VRefPtr<CDB8ZTable> table = AdoptRef(db->GetDB8ZBase()->RetainTable(1));
            ASSERT_TRUE(table);
            // Existing properties are extended, not replaced; a table without them starts from a
            // new bag.
            VRefPtr<VValueBag> extra = AdoptRef(table->RetainExtraProperties());
            if (!extra)
                extra = AdoptRef(new VValueBag);
            DB8ZBagKeys::trigger_insert.Set(extra.Get(), true);
            ASSERT_EQ(table->SetExtraProperties(extra.Get()), VE_OK);
            // Here 0 means failure, unlike the repository's calls, where 0 is success.
            ASSERT_NE(db->CreateTriggerMethod(db->GetCritHandle(1), tokens.Get()), 0);
        } else if (m.fName.empty()) {
            int32_t id = 0;
            ASSERT_EQ(repository->CreateDatabaseMethod(m.fDatabaseMethod, tokens.Get(), id), 0);
        } else {
            // The id comes back through the name registered in the first pass.
            ASSERT_EQ(repository->SaveMethod(methods->GetMethodIDFromName(VString(m.fName.c_str())), tokens.Get()), 0);
        }
    }
}

}   // namespace apptest
