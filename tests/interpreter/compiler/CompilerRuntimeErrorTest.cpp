// Run-time errors of compiled code carry the database name when they know
// the database.
#include <gtest/gtest.h>

#include "interpreter/context/detail/VCompilerRuntimeError.h"
#include "toolbox/detail/StThrowError.h"

using namespace ovak;

namespace {
constexpr VError kRuntimeError = MakeError(FourCC("comp"), 12);

// Ignores the database it is given, so any non-null pointer can stand for one in the test.
bool NameOf(V8ZDatabase*, VString& outName)
{
    outName = "Invoices";
    return true;
}
}  // namespace

TEST(CompilerRuntimeErrorTest, NamesTheDatabaseOnlyWhenGiven)
{
    // Errors left from earlier code would upset the count of exactly one checked below.
    VErrorContext::Current().Clear();
    {
        StThrowError<VCompilerRuntimeError> error(nullptr, kRuntimeError);
    }
    ASSERT_EQ(VErrorContext::Current().GetCount(), 1u);
    VErrorBase* err = VErrorContext::Current().GetLast();
    EXPECT_EQ(err->GetError(), kRuntimeError);
    EXPECT_EQ(err->GetBagIfAny(), nullptr) << "no database: no parameters";

    // Without a provider a database gives no name either.
    static char sFakeDatabase;
    // The byte only lends a distinct non-null address; it is not a database object, so a provider
    // that read through it would be invalid here.
    auto* someDatabase = reinterpret_cast<V8ZDatabase*>(&sFakeDatabase);
    VString name;
    EXPECT_FALSE(VCompilerRuntimeError_GetDatabaseName(someDatabase, name));

    // Must come after the check without a provider and before the named error is built.
    VCompilerRuntimeError_SetNameProviders(NameOf, nullptr);
    VCompilerRuntimeError named(someDatabase, kRuntimeError);
    EXPECT_TRUE(named.GetString(VCompilerRuntimeError::kDatabaseNameKey, name));
    EXPECT_EQ(name.ToStdString(), "Invoices");
    // The providers are set through a free function, not held by a test object, so NameOf would
    // otherwise stay installed for later tests.
    VCompilerRuntimeError_SetNameProviders(nullptr, nullptr);
    VErrorContext::Current().Clear();
}
