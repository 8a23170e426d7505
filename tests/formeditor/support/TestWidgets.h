// Minimal widgets for the form editor's tests: a "button" with a method, a
// focusable flag and events (onLoad, onValidate and onClick offered), and a
// "groupBox" that holds other objects. They register themselves with the
// object factory on first use.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <vector>
#include <string>

#include "formeditor/detail/VJSONFontSpec.h"
#include "formeditor/VJSONShortcut.h"
#include "formeditor/VJsonLayoutObject.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"

namespace testwidgets {

using namespace ovak;

// Turns a test's JSON text into an object. A text that does not parse fails the test and is
// printed with the failure, but the function still goes on and returns, because EXPECT_EQ does not
// leave it.
inline VRefPtr<VJSONObject> Parse(const std::string& inText)
{
    VJSONValue v;
    EXPECT_EQ(VJSONImporter::ParseUTF8(inText.data(), inText.size(), v), VE_OK) << inText;
    return VRefPtr<VJSONObject>(v.GetObject());
}

inline std::string Text(const VJSONObject* inObject)
{
    VString text;
    VJSONWriter writer;
    EXPECT_EQ(writer.StringifyObject(inObject, text), VE_OK);
    return text.ToStdString();
}

class TestButton : public VJsonLayoutObject {
public:
    static constexpr ObjectProperty kFocusable = 247;

    // The constructor has to make this call itself: while the base constructor runs, a virtual
    // call cannot reach the override below, so the members of this class would stay unbound.
    TestButton(VJSONLayoutDocument* inDocument, VJSONObject* inJSON) : VJsonLayoutObject(inDocument, inJSON)
    {
        _InitProperties();
    }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    int GetObjectKind() const override { return 1; }
    std::string JSON() { return Text(GetJson().GetObject()); }
    // Gives left, top, right, bottom, which is not the order of Rect's own fields: Rect{10, 20,
    // 410, 520} reads "20,10,520,410".
    std::string Bounds() const
    {
        const Rect& r = GetBounds();
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
    // The events the property list offers for buttons.
    static const std::set<int>& OfferedEvents()
    {
        static const std::set<int> sEvents{1, 3, 4};
        return sEvents;
    }

protected:
    // Binds each member to its JSON key and its default, after the base class bound its own. This
    // must come before DoReadFromJson, whose Load calls name no key and rely on the binding made
    // here.
    void _InitProperties() override
    {
        VJsonLayoutObject::_InitProperties();
        InitProp(fMethod, VString(), &VJSONFormKeys::method, false);
        InitProp(fFocusable, false, &VJSONFormKeys::focusable, false);
        InitProp(fDefaultButton, false, &VJSONFormKeys::defaultButton, false);
        InitProp(fEvents, VJSONValue(), &VJSONFormKeys::events, false);
        RegisterAutoProp(kFocusable, fFocusable, 0x9F);
    }
    // fFocusable has no Load here; it is the one member that _InitProperties also hands to
    // RegisterAutoProp. The push button state is no bound property either, but a plain flag worked
    // out again at each read.
    void DoReadFromJson() override
    {
        VJsonLayoutObject::DoReadFromJson();
        fMethod.Load(GetAccessor());
        fDefaultButton.Load(GetAccessor());
        VJSONValue push;
        (void)GetAccessor().GetValue(VString("pushButton"), push, false);
        fPushButton = push.IsTrue();
        fEvents.Load(GetAccessor());
        // The type's events are the defaults a reset flag goes back to.
        VBitField<64> defaults;
        // Without type defaults the bit field stays as constructed, and it is still handed to
        // fEvents below, so defaults from an earlier read do not linger.
        if (const VJSONObject* typeDefaults = GetAccessor().GetDefaults())
            (void)VJSONForm::GetScriptFlags(typeDefaults, defaults);
        fEvents.SetDefaultFlags(defaults);
    }
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    // The file an "icon" names, as a picture button's.
    void GetListExternalDependencies(std::vector<VString>& ioList) const override
    {
        // GetAccessor is not callable on a const object, hence the cast; the call only reads. An
        // "icon" that is not a string adds nothing, and entries already in ioList stay.
        VJSONValue icon;
        (void)const_cast<TestButton*>(this)->GetAccessor().GetValue(VString("icon"), icon, false);
        if (icon.IsString())
            ioList.push_back(*icon.GetStringPtr());
    }
    void UpdateExternalDependencies(const std::vector<VString>& inList) override
    {
        // The counterpart of GetListExternalDependencies, which adds at most one path, so only the
        // first entry counts: a list of "a.png" and "b.png" sets the icon to "a.png". An empty
        // list leaves the JSON unchanged.
        if (!inList.empty())
            GetAccessor().SetValue(VString("icon"), VJSONValue(inList.front()), nullptr);
    }
    bool IsPropertyListed(ObjectProperty inID) const override
    {
        // Event properties are numbered in a row from kProp_FirstEvent, so the difference is the
        // event's number: kProp_FirstEvent + 3 is listed because 3 is in the offered set,
        // kProp_FirstEvent + 2 is not.
        if (inID >= kProp_FirstEvent && inID <= kProp_LastEvent)
            return OfferedEvents().count(inID - kProp_FirstEvent) != 0;
        return inID != 270;   // not enterable
    }
    // A push button when its JSON says "pushButton": true.
    bool IsPushButton() const override { return fPushButton; }
    bool IsDefaultButton() const override { return fDefaultButton.Get(); }
    // The new value goes through the accessor as well as the member, so IsDefaultButton and the
    // object's JSON are changed by the same call.
    void SetDefaultButton(bool inDefault, bool) override { fDefaultButton.Set(inDefault, GetAccessor(), nullptr); }

private:
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_bool fFocusable;
    VJSONLayoutProp_bool fDefaultButton;
    bool fPushButton = false;
    VJSONLayoutProp_ScriptFlags fEvents;
};

class TestGroup : public VJsonLayoutObject {
public:
    // There is no override of _InitProperties in this class, so the call binds just the base
    // class's properties.
    TestGroup(VJSONLayoutDocument* inDocument, VJSONObject* inJSON) : VJsonLayoutObject(inDocument, inJSON)
    {
        _InitProperties();
    }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    bool IsGroup() const override { return true; }

private:
    // The member exists because GetJSONScriptFlags returns a reference and so needs an object to
    // refer to.
    VJSONLayoutProp_ScriptFlags fEvents;   // never bound: a group has no events
};

// A "text" with its font keys and a shortcut.
class TestText : public VJsonLayoutObject {
public:
    TestText(VJSONLayoutDocument* inDocument, VJSONObject* inJSON) : VJsonLayoutObject(inDocument, inJSON)
    {
        _InitProperties();
    }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    VJSONFontSpec* GetJSONFontSpec() override { return &fFont; }
    VJSONShortcut* GetShortcut() override { return &fShortcut; }
    int GetObjectKind() const override { return 7; }
    std::string JSON() { return Text(GetJson().GetObject()); }
    std::string Bounds() const
    {
        const Rect& r = GetBounds();
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
    // The height a text of the font takes, as the widget would measure it.
    short fTextHeight = 0;

protected:
    void _InitProperties() override
    {
        VJsonLayoutObject::_InitProperties();
        // The font and the shortcut bind several keys of their own through this object, and
        // DoReadFromJson then loads them in the same way, after the base class.
        fFont._InitProperties(*this);
        fShortcut._InitProperties(*this);
    }
    void DoReadFromJson() override
    {
        VJsonLayoutObject::DoReadFromJson();
        fFont.Load(GetAccessor());
        fShortcut.Load(GetAccessor());
    }
    void DoAcceptSize(VGraphicContext* ioContext, short* ioWidth, short* ioHeight, bool inFlag) override
    {
        // A test sets fTextHeight to play the measuring: with 40, an asked height of 17 becomes 40
        // before the base class sees it. At the initial 0 the asked height passes through, and a
        // null ioHeight is left alone.
        if (fTextHeight > 0 && ioHeight != nullptr)
            *ioHeight = fTextHeight;
        VJsonLayoutObject::DoAcceptSize(ioContext, ioWidth, ioHeight, inFlag);
    }

private:
    VJSONFontSpec fFont;
    VJSONShortcut fShortcut;
    VJSONLayoutProp_ScriptFlags fEvents;   // never bound
};

// Runs at program start and again from each MakeText and MakeButton, so the same three names are
// registered many times over. The lambdas capture nothing and therefore stay valid for as long as
// the factory keeps them.
inline void RegisterTestWidgets()
{
    VJsonLayoutObject::RegisterWidgetClass(
        VString("button"), [](VJSONLayoutDocument* inDocument, VJSONObject* inJSON) -> VJsonLayoutObject* {
            return new TestButton(inDocument, inJSON);
        });
    VJsonLayoutObject::RegisterWidgetClass(
        VString("groupBox"), [](VJSONLayoutDocument* inDocument, VJSONObject* inJSON) -> VJsonLayoutObject* {
            return new TestGroup(inDocument, inJSON);
        });
    VJsonLayoutObject::RegisterWidgetClass(
        VString("text"), [](VJSONLayoutDocument* inDocument, VJSONObject* inJSON) -> VJsonLayoutObject* {
            return new TestText(inDocument, inJSON);
        });
}

inline TestText* MakeText(const std::string& inJSON, VJSONLayoutDocument* inDocument = nullptr)
{
    RegisterTestWidgets();
    VJsonLayoutObject* object = nullptr;
    // The reference that Parse returns is a temporary living until the end of this whole
    // expression, so the JSON object exists throughout the creation.
    EXPECT_TRUE(
        VJsonLayoutObject::CreateFromJSON(VString("Text1"), VJSONValue(Parse(inJSON).Get()), inDocument, object))
        << inJSON;
    // The cast is unchecked: inJSON must describe a "text", or the pointer would be used as the
    // wrong class. If creation fails and sets nothing, the result is null.
    return static_cast<TestText*>(object);
}

// A button read from its JSON, as the document builds it.
inline TestButton* MakeButton(const std::string& inJSON, VJSONLayoutDocument* inDocument = nullptr,
                              const char* inName = "Button1")
{
    RegisterTestWidgets();
    VJsonLayoutObject* object = nullptr;
    EXPECT_TRUE(VJsonLayoutObject::CreateFromJSON(VString(inName), VJSONValue(Parse(inJSON).Get()), inDocument, object))
        << inJSON;
    // As in MakeText, nothing checks the class here, so inJSON must describe a "button".
    return static_cast<TestButton*>(object);
}

}   // namespace testwidgets
