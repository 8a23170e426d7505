// The web request kept per language context: the response a context serves
// is the one of its innermost request scope, read the same on any thread,
// and none once the scopes end.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "interpreter/processes/VWebRequestState.h"

using namespace ovak;

namespace {

// The table only keeps the contexts and responses it is given: any two
// distinct addresses stand for them.
struct Stand {
    char fContext[2] = {};
    char fResponse[3] = {};
    const VDBLanguageContext* Context(int i) const { return reinterpret_cast<const VDBLanguageContext*>(fContext + i); }
    IHTTPResponse* Response(int i) { return reinterpret_cast<IHTTPResponse*>(fResponse + i); }
};

IHTTPResponse* ResponseOnAnotherThread(const VDBLanguageContext* inContext)
{
    IHTTPResponse* response = nullptr;
    std::thread([&] { response = GetHTTPResponse(inContext); }).join();
    return response;
}

}   // namespace

// Each read between the scopes' changes gives the scopes' state at that
// moment, though the same thread asks again and again in between.
TEST(WebRequestState, ResponseIsThatOfTheInnermostScopeAfterEachChange)
{
    Stand s;
    const VDBLanguageContext* a = s.Context(0);
    const VDBLanguageContext* b = s.Context(1);
    EXPECT_EQ(GetHTTPResponse(a), nullptr);
    {
        StWebRequest outer(a, s.Response(0));
        EXPECT_EQ(GetHTTPResponse(a), s.Response(0));
        EXPECT_EQ(GetHTTPResponse(a), s.Response(0));
        EXPECT_EQ(GetHTTPResponse(b), nullptr);
        {
            StWebRequest inner(a, s.Response(1));
            EXPECT_EQ(GetHTTPResponse(a), s.Response(1));
            {
                StWebRequest same(a, nullptr);   // keeps the current one
                EXPECT_EQ(GetHTTPResponse(a), s.Response(1));
            }
            EXPECT_EQ(GetHTTPResponse(a), s.Response(1));
            // Another thread's scope on another context changes nothing of a.
            std::thread([&] {
                StWebRequest other(b, s.Response(2));
                EXPECT_EQ(GetHTTPResponse(b), s.Response(2));
            }).join();
            EXPECT_EQ(GetHTTPResponse(a), s.Response(1));
            EXPECT_EQ(GetHTTPResponse(b), nullptr);
        }
        EXPECT_EQ(GetHTTPResponse(a), s.Response(0));
    }
    EXPECT_EQ(GetHTTPResponse(a), nullptr);
}

// A thread that read a context's response sees the change another thread
// made since, and a session kept beyond the scopes keeps no response.
TEST(WebRequestState, AThreadSeesTheScopesOfAnother)
{
    Stand s;
    const VDBLanguageContext* a = s.Context(0);
    EXPECT_EQ(GetHTTPResponse(a), nullptr);
    std::optional<StWebRequest> scope;
    std::thread([&] { scope.emplace(a, s.Response(0)); }).join();
    EXPECT_EQ(GetHTTPResponse(a), s.Response(0));
    EXPECT_EQ(ResponseOnAnotherThread(a), s.Response(0));
    std::thread([&] {
        SetWebSession(a, VString("S1"), nullptr);
        scope.reset();
    }).join();
    EXPECT_EQ(GetHTTPResponse(a), nullptr);
    VString id;
    EXPECT_TRUE(GetWebSessionID(a, id));
    EXPECT_EQ(id, VString("S1"));
    {
        StWebRequest again(a, s.Response(1));
        EXPECT_EQ(GetHTTPResponse(a), s.Response(1));
        std::thread([&] { ClearWebSession(a); }).join();
        EXPECT_EQ(GetHTTPResponse(a), nullptr);
    }
    EXPECT_EQ(GetHTTPResponse(a), nullptr);
    ClearWebSession(a);
    EXPECT_EQ(GetHTTPResponse(a), nullptr);
}
