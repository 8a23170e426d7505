// The activity snapshot command as method lines: the operations of the
// progress indicators open in this application, in the objects form (the
// main operation with its nested ones under "subOperations") and in the
// arrays forms (identifiers, start times, durations, messages and the
// details objects); arrays emptied first, an ended operation gone, the
// star with a local database, and the parameter counts refused.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "InterpreterHarness.h"
#include "platform/core/VProgressIndicator.h"
#include "values/context/VLanguageErrors.h"

using interp_test::Harness;
using namespace ovak;

namespace {

std::vector<int> LanguageErrors(Harness& h)
{
    std::vector<int> out;
    for (const auto& e : h.Context().GetLastErrors())
        if (ErrorComponent(e->GetError()) == kLanguageRuntimeComponent)
            out.push_back(LanguageErrorNumber(e->GetError()));
    return out;
}

// The JSON text of an array variable.
nlohmann::json ArrayJSON(Harness& h, const std::string& inArray)
{
    EXPECT_EQ(h.Run("vJ:=Json stringify array(" + inArray + ")"), 0);
    return nlohmann::json::parse(h.Text("vJ"), nullptr, false);
}

const char* kDeclared = "Declare object array(aO;2)\nDeclare text array(aU;2)\nDeclare text array(aS;2)\n"
                        "Declare longint array(aD;2)\nDeclare text array(aM;2)\nDeclare object array(aX;2)\n";

}   // namespace

TEST(ActivitySnapshot, ListsTheOpenOperationsInEveryForm)
{
    // Nothing of this test runs yet: every array given is emptied.
    {
        Harness h;
        ASSERT_EQ(h.Run(std::string(kDeclared) + "Get activity snapshot(aO)\nGet activity snapshot(aU;aS;aD;aM;aX)"),
                  0);
        for (const char* array : {"aO", "aU", "aS", "aD", "aM", "aX"})
            EXPECT_TRUE(ArrayJSON(h, array).empty()) << array;
    }

    // A reindexing with a nested step, open for a moment.
    VRefPtr<VProgressIndicator> indexing = AdoptRef(new VProgressIndicator);
    indexing->BeginSession(100, VString("Indexing Customers"));
    indexing->BeginSession(10, VString("Sorting keys"));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // An indicator whose sessions ended is not listed.
    VRefPtr<VProgressIndicator> done = AdoptRef(new VProgressIndicator);
    done->BeginSession(1, VString("Finished"));
    done->EndSession();

    Harness h;
    ASSERT_EQ(h.Run(std::string(kDeclared) + "Get activity snapshot(aO)\nGet activity snapshot(aU;aS;aD;aM)\n"
                                             "Get activity snapshot(aU;aS;aD;aM;aX)"),
              0);
    const nlohmann::json objects = ArrayJSON(h, "aO");
    ASSERT_EQ(objects.size(), 1u) << objects.dump();
    const nlohmann::json& main = objects[0];
    EXPECT_EQ(main.value("message", ""), "Indexing Customers");
    EXPECT_EQ(main.value("uuid", "").size(), 32u) << main.dump();
    EXPECT_GE(main.value("duration", -1), 30);
    EXPECT_EQ(main.value("startTime", "").size(), 19u) << main.dump();   // "YYYY-MM-DD HH:MM:SS"
    ASSERT_TRUE(main.contains("subOperations"));
    ASSERT_EQ(main["subOperations"].size(), 1u);
    EXPECT_EQ(main["subOperations"][0].value("message", ""), "Sorting keys");

    EXPECT_EQ(ArrayJSON(h, "aU"), nlohmann::json::array({main["uuid"]}));
    EXPECT_EQ(ArrayJSON(h, "aM"), nlohmann::json::array({"Indexing Customers"}));
    EXPECT_EQ(ArrayJSON(h, "aS").size(), 1u);
    const nlohmann::json durations = ArrayJSON(h, "aD");
    ASSERT_EQ(durations.size(), 1u);
    EXPECT_GE(durations[0].get<int>(), 30);
    const nlohmann::json details = ArrayJSON(h, "aX");
    ASSERT_EQ(details.size(), 1u);
    ASSERT_EQ(details[0]["subOperations"].size(), 1u);
    EXPECT_EQ(details[0]["subOperations"][0].value("message", ""), "Sorting keys");

    // The star with a local database lists the same; ended, nothing.
    ASSERT_EQ(h.Run("Get activity snapshot(aO;*)"), 0);
    EXPECT_EQ(ArrayJSON(h, "aO").size(), 1u);
    indexing->EndSession();
    indexing->EndSession();
    ASSERT_EQ(h.Run("Get activity snapshot(aO)\nGet activity snapshot(aU;aS;aD;aM;aX)"), 0);
    EXPECT_TRUE(ArrayJSON(h, "aO").empty());
    EXPECT_TRUE(ArrayJSON(h, "aX").empty());
}

TEST(ActivitySnapshot, OtherParameterCountsAreRefused)
{
    // (Six arrays do not pass the command's syntax.)
    for (const char* call :
         {"Get activity snapshot(aU;aS)", "Get activity snapshot(aU;aS;aD)", "Get activity snapshot(aU;aS;*)"}) {
        Harness h;
        (void)h.Run(std::string(kDeclared) + call);
        EXPECT_EQ(LanguageErrors(h), std::vector<int>{48}) << call;
    }
}
