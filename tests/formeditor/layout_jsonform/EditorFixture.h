// A project form in an editor without a window: the document read from the
// form's JSON, its editor in a 400 × 300 view, a host that records what the
// editor tells its window, and calls that stand for the mouse.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/core/VJSONImporter.h"
#include "platform/gui/VEvent.h"

namespace editortests {

using namespace ovak;

// Four rectangles on page 1, U beneath A; B and C form the group "G".
inline constexpr const char* kGroupedForm =
    R"({"width":300,"height":200,"pages":[null,{"objects":{)"
    R"("U":{"type":"rectangle","left":30,"top":30,"width":20,"height":20,"fill":"#FFFF00"},)"
    R"("A":{"type":"rectangle","left":20,"top":20,"width":60,"height":40,"fill":"#FF0000"},)"
    R"("B":{"type":"rectangle","left":120,"top":30,"width":50,"height":30,"fill":"#00AA00"},)"
    R"("C":{"type":"rectangle","left":120,"top":90,"width":50,"height":30,"fill":"#0000FF"}}}],)"
    R"("editor":{"groups":{"G":["B","C"]}}})";

class RecordingHost : public ILayoutEditorHost_JSONForm {
public:
    void UpdateFromSelection() override { ++fSelectionUpdates; }
    bool UpdateToolFromKeyboardEvent(char inKey, bool) override
    {
        fKeys += inKey;
        return true;
    }
    int AskReload() override
    {
        ++fReloadQuestions;
        return fReloadAnswer;
    }
    int fSelectionUpdates = 0;
    int fReloadQuestions = 0;
    int fReloadAnswer = 0;
    std::string fKeys;
};

struct EditorForm {
    explicit EditorForm(const char* inJSON = kGroupedForm)
        : fDocument(nullptr, VFilePath(VString("/nowhere/Editor/form.8ZForm")))
    {
        (void)VI_Manager::Init();
        VJSONValue root;
        EXPECT_EQ(VJSONImporter::ParseUTF8(inJSON, std::char_traits<char>::length(inJSON), root), VE_OK);
        fRoot = VRefPtr<VJSONObject>(root.GetObject());
        EXPECT_EQ(fDocument.LoadFromJSON(fRoot.Get(), false), 1);
        fDocument.SetCurrentPage(1);
        fEditor = std::make_unique<LayoutEditor_JSONForm>(&fDocument);
        fEditor->SetContentRect(VRect{0, 0, 400, 300});
        fEditor->SetHost(&fHost);
    }
    ~EditorForm() { fEditor.reset(); }

    VJsonLayoutObject* Object(const char* inName) const { return fDocument.FindObject(VString(inName)); }
    VLayoutNamedSelection* Group(const char* inName) const
    {
        return fEditor->GetNamedSelections() != nullptr ? fEditor->GetNamedSelections()->Find(VString(inName))
                                                        : nullptr;
    }
    // Presses at the point, moves in steps to the end point and releases.
    void Drag(int inFromH, int inFromV, int inToH, int inToV, uint32_t inModifiers = 0)
    {
        fEditor->DoMouseDown(Point{int16_t(inFromV), int16_t(inFromH)}, inModifiers);
        for (int step = 1; step <= 4; ++step)
            fEditor->DoMouseMove(
                Point{int16_t(inFromV + (inToV - inFromV) * step / 4), int16_t(inFromH + (inToH - inFromH) * step / 4)},
                inModifiers);
        fEditor->DoMouseUp(Point{int16_t(inToV), int16_t(inToH)}, inModifiers);
    }
    void Click(int inH, int inV, uint32_t inModifiers = 0)
    {
        fEditor->DoMouseDown(Point{int16_t(inV), int16_t(inH)}, inModifiers);
        fEditor->DoMouseUp(Point{int16_t(inV), int16_t(inH)}, inModifiers);
    }
    // The names of the selected objects of the page, in z-order.
    std::string Selected() const
    {
        std::string names;
        for (::LayoutObject* o = fDocument.GetFirstObject(); o != nullptr; o = o->GetNextObject())
            if (o->IsSelected())
                names += o->GetName().ToStdString();
        return names;
    }
    static std::string Bounds(const ::LayoutObject* inObject)
    {
        const Rect& r = inObject->GetBounds();
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }

    VJSONLayoutDocument fDocument;
    VRefPtr<VJSONObject> fRoot;
    RecordingHost fHost;
    std::unique_ptr<LayoutEditor_JSONForm> fEditor;
};

}   // namespace editortests
