// The JSON model: value copy semantics, property order, iterators, the
// cloner and the shared storage lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"

using namespace ovak;

namespace {

std::string Text(const VJSONValue& inValue)
{
    VJSONWriter writer;
    VString s;
    EXPECT_EQ(writer.StringifyValue(inValue, s), VE_OK);
    return ToUTF8(s);
}

}  // namespace

TEST(JSONModel, CopiesShareContainersAndDisposeReleases)
{
    VRefPtr<VJSONObject> o = AdoptRef(new VJSONObject());
    {
        VJSONValue v(o.Get());
        EXPECT_EQ(o->GetRefCount(), 2);
        VJSONValue copy = v;
        EXPECT_EQ(o->GetRefCount(), 3);
        EXPECT_EQ(copy.GetObject(), o.Get());
        VJSONValue moved = std::move(copy);
        EXPECT_EQ(o->GetRefCount(), 3);
        EXPECT_TRUE(copy.IsUndefined());
        moved.Dispose();
        EXPECT_TRUE(moved.IsUndefined());
        EXPECT_EQ(o->GetRefCount(), 2);
        v = VJSONValue(1.0);
        EXPECT_EQ(o->GetRefCount(), 1);
    }
    // Assigning a value that only the old content keeps alive.
    VRefPtr<VJSONArray> outer = AdoptRef(new VJSONArray());
    VRefPtr<VJSONArray> inner = AdoptRef(new VJSONArray());
    ASSERT_TRUE(outer->Push(VJSONValue(inner.Get())));
    VJSONValue holder(outer.Get());
    outer = nullptr;
    inner = nullptr;
    holder = holder.GetArray()->GetAt(0);
    ASSERT_TRUE(holder.IsArray());
    EXPECT_EQ(holder.GetArray()->GetRefCount(), 1);

    // A null object or array reference is the null value.
    EXPECT_TRUE(VJSONValue(static_cast<VJSONObject*>(nullptr)).IsNull());
    EXPECT_TRUE(VJSONValue(JSON_object).IsNull());
}

TEST(JSONModel, PropertiesKeepInsertionOrder)
{
    VRefPtr<VJSONObject> o = AdoptRef(new VJSONObject());
    for (const char* n : {"z", "a", "m"})
        ASSERT_TRUE(o->SetProperty(n, VJSONValue(1.0)));
    ASSERT_TRUE(o->SetProperty("a", VJSONValue(2.0)));   // replaced in place
    EXPECT_EQ(Text(VJSONValue(o.Get())), R"({"z":1,"a":2,"m":1})");
    EXPECT_TRUE(o->RemoveProperty("z"));
    EXPECT_FALSE(o->RemoveProperty("z"));
    ASSERT_TRUE(o->SetProperty("z", VJSONValue(3.0)));
    EXPECT_EQ(Text(VJSONValue(o.Get())), R"({"a":2,"m":1,"z":3})");
    // Names compare exactly.
    EXPECT_FALSE(o->HasProperty("A"));
    EXPECT_EQ(o->GetProperty("m").GetNumber(), 1.0);
}

TEST(JSONModel, PropertiesKeepOrderAndReleaseValuesThroughRemovalsAndClear)
{
    // Objects of one, two, three and ten properties (past the names' index),
    // short and long names, each value an object of its own: a removal at
    // every place keeps the others in order and releases the value removed;
    // a clear releases them all.
    auto name = [](size_t i) {
        return i % 2 == 0 ? "p" + std::to_string(i) : "a long property name number " + std::to_string(i);
    };
    for (size_t count : {size_t(1), size_t(2), size_t(3), size_t(10)}) {
        for (size_t removed = 0; removed < count; ++removed) {
            SCOPED_TRACE(std::to_string(count) + " properties, removing " + std::to_string(removed));
            VRefPtr<VJSONObject> o = AdoptRef(new VJSONObject());
            if (count == 3) {
                ASSERT_TRUE(o->Reserve(3));
            }
            std::vector<VRefPtr<VJSONObject>> values;
            for (size_t i = 0; i < count; ++i) {
                values.push_back(AdoptRef(new VJSONObject()));
                ASSERT_TRUE(values.back()->SetProperty("i", VJSONValue(double(i))));
                ASSERT_TRUE(o->SetProperty(VString(name(i).c_str()), VJSONValue(values.back().Get())));
            }
            EXPECT_TRUE(o->RemoveProperty(VString(name(removed).c_str())));
            EXPECT_EQ(values[removed]->GetRefCount(), 1);
            ASSERT_EQ(o->GetCount(), VIndex(count - 1));
            VIndex at = 0;
            for (size_t i = 0; i < count; ++i) {
                if (i == removed)
                    continue;
                EXPECT_EQ(ToUTF8(*o->GetNthName(at)), name(i));
                EXPECT_EQ(o->GetNthValue(at)->GetObject(), values[i].Get());
                EXPECT_EQ(o->GetProperty(VString(name(i).c_str())).GetObject(), values[i].Get());
                EXPECT_EQ(values[i]->GetRefCount(), 2);
                ++at;
            }
            EXPECT_FALSE(o->HasProperty(VString(name(removed).c_str())));
            ASSERT_TRUE(o->SetProperty(VString(name(removed).c_str()), VJSONValue(1.0)));   // back at the end
            EXPECT_EQ(ToUTF8(*o->GetNthName(VIndex(count - 1))), name(removed));
            o->Clear();
            EXPECT_TRUE(o->IsEmpty());
            for (const VRefPtr<VJSONObject>& v : values)
                EXPECT_EQ(v->GetRefCount(), 1);
            ASSERT_TRUE(o->SetProperty("again", VJSONValue(2.0)));
            EXPECT_EQ(Text(VJSONValue(o.Get())), R"({"again":2})");
        }
    }
}

TEST(JSONModel, LookupsTellApartNamesOfOneLengthAndEndsThroughGrowthAndRemovals)
{
    // Names alike in length, first and last units ("a00z", "a01z"...), the
    // empty name and one-unit names: each found at its place while the
    // object grows past the names' index and shrinks back under it by
    // removals at the front, the middle and the end; look-alikes never set
    // are never found.
    std::vector<std::string> names = {"", "a", "z"};
    for (int i = 0; i < 18; ++i)
        names.push_back("a" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "z");
    const std::vector<std::string> strangers = {"a99z", "a0z", "az", "A00z", "a00Z", "b"};
    VRefPtr<VJSONObject> o = AdoptRef(new VJSONObject());
    std::vector<std::string> present;
    auto check = [&](const std::string& inWhen) {
        SCOPED_TRACE(inWhen);
        ASSERT_EQ(o->GetCount(), VIndex(present.size()));
        for (size_t i = 0; i < present.size(); ++i) {
            EXPECT_EQ(o->IndexOfProperty(VString(present[i].c_str())), VIndex(i)) << present[i];
            EXPECT_EQ(ToUTF8(*o->GetNthName(VIndex(i))), present[i]);
        }
        for (const std::string& n : strangers)
            EXPECT_FALSE(o->HasProperty(VString(n.c_str()))) << n;
    };
    for (const std::string& n : names) {
        ASSERT_TRUE(o->SetProperty(VString(n.c_str()), VJSONValue(VString(n.c_str()))));
        present.push_back(n);
        check("after adding \"" + n + "\"");
    }
    // Setting a present name again keeps its place.
    ASSERT_TRUE(o->SetProperty(VString("a07z"), VJSONValue(7.0)));
    check("after replacing");
    for (size_t at : {size_t(0), size_t(9), size_t(17), size_t(3), size_t(0)}) {
        ASSERT_TRUE(o->RemoveProperty(VString(present[at].c_str())));
        present.erase(present.begin() + std::ptrdiff_t(at));
        check("after removing at " + std::to_string(at));
    }
    while (!present.empty()) {
        ASSERT_TRUE(o->RemoveProperty(VString(present.back().c_str())));
        present.pop_back();
        check("after removing the last");
    }
}

TEST(JSONModel, TypedGettersReadPlainAndSharedObjectsAlike)
{
    // The wanted type gives the value; another type or a missing name
    // gives false and leaves the result as it was.
    VRefPtr<VJSONObject> o = AdoptRef(new VJSONObject());
    ASSERT_TRUE(o->SetProperty(VString("s"), VJSONValue(VString("a text longer than the inline room"))));
    ASSERT_TRUE(o->SetProperty(VString("n"), VJSONValue(-2.75)));
    ASSERT_TRUE(o->SetProperty(VString("b"), VJSONValue::Bool(true)));
    VString text("kept");
    double number = 5;
    int32_t whole = 5;
    bool flag = false;
    EXPECT_TRUE(o->GetPropertyAsString(VString("s"), text));
    EXPECT_EQ(ToUTF8(text), "a text longer than the inline room");
    text = VString("kept");
    for (const char* other : {"n", "b", "missing"}) {
        EXPECT_FALSE(o->GetPropertyAsString(VString(other), text)) << other;
        EXPECT_EQ(ToUTF8(text), "kept");
    }
    EXPECT_TRUE(o->GetPropertyAsNumber(VString("n"), number));
    EXPECT_EQ(number, -2.75);
    EXPECT_TRUE(o->GetPropertyAsNumber(VString("n"), whole));
    EXPECT_EQ(whole, -2);
    whole = 5;
    EXPECT_FALSE(o->GetPropertyAsNumber(VString("b"), whole));   // a boolean is no number here
    EXPECT_FALSE(o->GetPropertyAsNumber(VString("s"), whole));
    EXPECT_EQ(whole, 5);
    EXPECT_TRUE(o->GetPropertyAsBool(VString("b"), flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(o->GetPropertyAsBool(VString("n"), flag));
    // A name given as the result is read before it is written.
    VString name("s");
    EXPECT_TRUE(o->GetPropertyAsString(name, name));
    EXPECT_EQ(ToUTF8(name), "a text longer than the inline room");
    // A shared object reads the same.
    VRefPtr<VStorageLocker> locker = AdoptRef(new VStorageLocker());
    o->SetStorage(locker.Get());
    text = VString("kept");
    EXPECT_TRUE(o->GetPropertyAsString(VString("s"), text));
    EXPECT_EQ(ToUTF8(text), "a text longer than the inline room");
    EXPECT_FALSE(o->GetPropertyAsString(VString("n"), text));
    EXPECT_TRUE(o->GetPropertyAsNumber(VString("n"), number));
}

TEST(JSONModel, IteratorsWalkOwnOrderOrGivenNames)
{
    VRefPtr<VJSONObject> o = AdoptRef(new VJSONObject());
    ASSERT_TRUE(o->SetProperty("b", VJSONValue(1.0)));
    ASSERT_TRUE(o->SetProperty("a", VJSONValue(2.0)));
    ASSERT_TRUE(o->SetProperty("c", VJSONValue(3.0)));

    std::string walk;
    for (VJSONPropertyConstIterator it(o.Get()); it; ++it)
        walk += ToUTF8(it.GetName()) + std::to_string(int(it.GetValue().GetNumber()));
    EXPECT_EQ(walk, "b1a2c3");

    std::vector<VString> names = {"c", "missing"};
    walk.clear();
    for (VJSONPropertyConstIterator it(o.Get(), &names); it; ++it)
        walk += ToUTF8(it.GetName()) + (it.GetValue().IsUndefined() ? "?" : "!");
    EXPECT_EQ(walk, "c!missing?");

    walk.clear();
    for (VJSONPropertyConstOrderedIterator it(o.Get()); it; ++it)
        walk += ToUTF8(it.GetName());
    EXPECT_EQ(walk, "abc");

    for (VJSONPropertyIterator it(o.Get()); it; ++it)
        ASSERT_TRUE(it.SetValue(VJSONValue(it.GetValue().GetNumber() * 10)));
    EXPECT_EQ(Text(VJSONValue(o.Get())), R"({"b":10,"a":20,"c":30})");

    // Removing while walking never reads outside the object.
    int seen = 0;
    for (VJSONPropertyConstIterator it(o.Get()); it; ++it) {
        ++seen;
        o->Clear();
        EXPECT_TRUE(it.GetName().IsEmpty());
    }
    EXPECT_EQ(seen, 1);
}

TEST(JSONModel, ArrayEditing)
{
    VRefPtr<VJSONArray> a = AdoptRef(new VJSONArray());
    ASSERT_TRUE(a->Push(VJSONValue(1.0)));
    ASSERT_TRUE(a->SetAt(3, VJSONValue(4.0)));   // grows with nulls
    ASSERT_TRUE(a->InsertAt(0, VJSONValue(0.0)));
    ASSERT_TRUE(a->InsertAt(99, VJSONValue(5.0)));   // clamped to the end
    EXPECT_EQ(Text(VJSONValue(a.Get())), "[0,1,null,null,4,5]");
    EXPECT_EQ(a->RemoveAt(2, 10), 4u);
    EXPECT_EQ(a->RemoveAt(7), 0u);
    EXPECT_EQ(Text(VJSONValue(a.Get())), "[0,1]");
    EXPECT_TRUE(a->GetAt(5).IsUndefined());
}

TEST(JSONCloner, DeepCopyKeepsSharingAndCycles)
{
    VRefPtr<VJSONObject> root = AdoptRef(new VJSONObject());
    VRefPtr<VJSONArray> shared = AdoptRef(new VJSONArray());
    VRefPtr<VStorageLocker> locker = AdoptRef(new VStorageLocker());
    ASSERT_TRUE(shared->Push(VJSONValue(VString("x"))));
    shared->SetStorage(locker.Get());
    ASSERT_TRUE(root->SetProperty("first", VJSONValue(shared.Get())));
    ASSERT_TRUE(root->SetProperty("second", VJSONValue(shared.Get())));
    ASSERT_TRUE(root->SetProperty("self", VJSONValue(root.Get())));   // a cycle

    VJSONCloner cloner;
    VJSONValue clone;
    ASSERT_EQ(cloner.CloneObject(root.Get(), clone), VE_OK);
    VJSONObject* c = clone.GetObject();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, root.Get());
    VJSONArray* first = c->GetProperty("first").GetArray();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, shared.Get());
    EXPECT_EQ(first, c->GetProperty("second").GetArray());   // copied once
    EXPECT_EQ(c->GetProperty("self").GetObject(), c);          // same shape
    EXPECT_FALSE(first->IsShared());                           // clones are plain
    ASSERT_TRUE(first->Push(VJSONValue(1.0)));
    EXPECT_EQ(shared->GetCount(), 1u);

    // Cycles keep themselves alive: break them so nothing leaks.
    root->ReleaseDependencies();
    c->ReleaseDependencies();
}

TEST(JSONStorage, UseExcludesOtherTasksUntilEndUse)
{
    VRefPtr<VStorageLocker> locker = AdoptRef(new VStorageLocker());
    locker->Use();
    locker->Use();   // the holder may take it again
    std::atomic<bool> entered{false};
    std::thread other([&] {
        locker->Use();
        entered = true;
        locker->EndUse();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
    locker->EndUse();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered);   // one use is still held
    locker->EndUse();
    other.join();
    EXPECT_TRUE(entered);
}

namespace {

// An implementation that computes one property, "computed", and leaves the
// others to the object.
class ComputedProperty : public IJSONObject {
public:
    int IJSON_GetProperty(const VJSONObject*, const VString& inName, VJSONValue& outValue) const override
    {
        if (inName != VString("computed"))
            return kJSONImpl_NotHandled;
        outValue = VJSONValue(42.0);
        return kJSONImpl_Handled;
    }
};

struct Seen {
    const VJSONValue* fWhere = nullptr;
    std::string fText;
};

int SeeValue(const VJSONValue& inValue, void* ioSeen)
{
    Seen& seen = *static_cast<Seen*>(ioSeen);
    seen.fWhere = &inValue;
    seen.fText = inValue.IsUndefined() ? "undefined" : Text(inValue);
    return 7;
}

}   // namespace

TEST(JSONModel, ReadPropertyHandsTheValueWhereItLies)
{
    VRefPtr<VJSONObject> o = AdoptRef(new VJSONObject());
    ASSERT_TRUE(o->SetProperty(VString("a"), VJSONValue(1.0)));
    ASSERT_TRUE(o->SetProperty(VString("b"), VJSONValue(VString("text"))));
    Seen seen;
    // The stored value itself, not a copy; the reader's result comes back.
    EXPECT_EQ(o->ReadProperty(VString("b"), &SeeValue, &seen), 7);
    EXPECT_EQ(seen.fWhere, o->GetNthValue(1));
    EXPECT_EQ(seen.fText, "\"text\"");
    // A missing property reads as undefined; the name is compared exactly.
    EXPECT_EQ(o->ReadProperty(VString("B"), &SeeValue, &seen), 7);
    EXPECT_EQ(seen.fText, "undefined");

    // An implementation's property comes first; the others are the object's.
    VRefPtr<ComputedProperty> impl = AdoptRef(new ComputedProperty());
    VRefPtr<VJSONObject> built = AdoptRef(new VJSONObject(impl.Get()));
    ASSERT_TRUE(built->SetProperty(VString("own"), VJSONValue(3.0)));
    EXPECT_EQ(built->ReadProperty(VString("computed"), &SeeValue, &seen), 7);
    EXPECT_EQ(seen.fText, "42");
    EXPECT_EQ(built->ReadProperty(VString("own"), &SeeValue, &seen), 7);
    EXPECT_EQ(seen.fText, "3");
}

TEST(JSONStorage, ReadPropertyOfASharedObjectHoldsItsLocker)
{
    VRefPtr<VStorageLocker> locker = AdoptRef(new VStorageLocker());
    VRefPtr<VJSONObject> o = AdoptRef(new VJSONObject());
    ASSERT_TRUE(o->SetProperty(VString("a"), VJSONValue(1.0)));
    o->SetStorage(locker.Get());
    struct Probe {
        VStorageLocker* fLocker;
        std::atomic<bool> fEntered{false};
        std::thread fOther;
        bool fEnteredWhileRead = true;
    } probe{locker.Get()};
    const int r = o->ReadProperty(
        VString("a"),
        [](const VJSONValue&, void* ioProbe) {
            Probe& p = *static_cast<Probe*>(ioProbe);
            p.fOther = std::thread([&p] {
                p.fLocker->Use();
                p.fEntered = true;
                p.fLocker->EndUse();
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            p.fEnteredWhileRead = p.fEntered;
            return 1;
        },
        &probe);
    probe.fOther.join();
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(probe.fEnteredWhileRead);   // a writer waits for the read to end
    EXPECT_TRUE(probe.fEntered);
}
