// What the widget tests share: JSON in and out, a document without a
// folder of its own, widgets read from fixture JSON the way the document
// reads them, and one property change through the protocol as the editor
// makes it (an undo step opened, the object's record added, the set).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"

namespace widgettests {

using namespace ovak;

inline VJSONValue ParseValue(const std::string& inText)
{
    VJSONValue v;
    EXPECT_EQ(VJSONImporter::ParseUTF8(inText.data(), inText.size(), v), VE_OK) << inText;
    return v;
}

inline std::string JSONText(const VJSONValue& inValue)
{
    if (inValue.IsUndefined())
        return "undefined";
    VString text;
    VJSONWriter writer;
    EXPECT_EQ(writer.StringifyValue(inValue, text), VE_OK);
    return text.ToStdString();
}

// The object's JSON as the document would save it, its keys in their
// order: an undo puts a key back in its place.
inline std::string ObjectText(VJsonLayoutObject& ioObject)
{
    VJSONObject* json = ioObject.GetJson().GetObject();
    return json != nullptr ? JSONText(ioObject.GetJson()) : "null";
}

// The value under a key of the object's JSON ("undefined" when absent).
inline std::string KeyText(VJsonLayoutObject& ioObject, const char* inKey)
{
    VJSONObject* json = ioObject.GetJson().GetObject();
    return json != nullptr ? JSONText(json->GetProperty(VString(inKey))) : "undefined";
}

// A project form's document with no file behind it.
struct WidgetDocument {
    WidgetDocument() : fDocument(nullptr, VFilePath(VString("/nowhere/Widgets/form.8ZForm")))
    {
        (void)VI_Manager::Init();
    }
    VJSONLayoutDocument fDocument;
};

// A widget read from its JSON as the document builds it, added to the
// document (owned by it).
template <class W = VJsonLayoutObject>
W* Load(VJSONLayoutDocument& ioDocument, const std::string& inJSON, const char* inName = "Object1")
{
    VJsonLayoutObject* object = nullptr;
    EXPECT_TRUE(VJsonLayoutObject::CreateFromJSON(VString(inName), ParseValue(inJSON), &ioDocument, object)) << inJSON;
    if (object == nullptr)
        return nullptr;
    ioDocument.AddObject(object);
    W* widget = dynamic_cast<W*>(object);
    EXPECT_NE(widget, nullptr) << inJSON;
    return widget;
}

struct SetResult {
    bool handled = false;
    bool refreshList = false;
    bool redraw = false;
    int error = 0;
};

// Sets a property from a JSON value as the property list does, with its
// undo step.
inline SetResult SetWithUndo(VJSONLayoutDocument& ioDocument, VJsonLayoutObject& ioObject,
                             ::LayoutObject::ObjectProperty inID, const std::string& inValue)
{
    // Recorded as the form document command records it (a geometry step
    // held by the stack, or the object's record); a property that records
    // nothing still leaves its step.
    if (!ioDocument.AddObjectUndo(ioObject, inID, true))
        ioDocument.StartUndoCommand(inID);
    VJSONLayoutCommand command(inID);
    command.SetValue(ParseValue(inValue), true);
    SetResult result;
    result.handled = ioObject.SetProperty(inID, &command, result.refreshList, result.redraw);
    result.error = command.GetError();
    return result;
}

// The property's value as the list shows it.
inline std::string Shown(VJsonLayoutObject& ioObject, ::LayoutObject::ObjectProperty inID, int* outError = nullptr,
                         bool* outDefault = nullptr)
{
    VJSONLayoutCommand command(inID);
    ioObject.GetProperty(inID, &command);
    if (outError != nullptr)
        *outError = command.GetError();
    if (outDefault != nullptr)
        *outDefault = command.IsDefault();
    return JSONText(command.GetJSONValue());
}

}   // namespace widgettests
