// bench-libs: formeditor_layout formeditor_layout_jsonform formeditor forms pictures methods opening database language values platform_graphics platform_gui platform_core toolbox
// The binary form editor duplicating 10 selected objects into a 10 x 10
// grid (1,000 copies, the confirmation accepted by a scripted user, the
// progress window a plain indicator), against the same number of plain
// insertions of new objects into the document in the same run (goal:
// within 3 times).
#include <benchmark/benchmark.h>

#include <memory>

#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/layoutDialogs/detail/DuplicateManyDelegate.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VProgressIndicator.h"
#include "values/calling/VDialogPresenter.h"

using namespace ovak;

namespace {

// Ten objects times a 10 x 10 grid makes the 1,000 copies; the anchor computes its count from the
// same constants.
constexpr int kObjects = 10, kGrid = 10;

// A user who accepts every question.
class AcceptedDialog : public V8ZDialog {
public:
    // The getters return false and leave their output untouched, and the setters discard what they
    // are given, so the dialog supplies no values of its own. The delegate must not be null, as
    // Show() and RunEventLoop() call it untested.
    AcceptedDialog(I8ZDialogDelegate* inDelegate) : fDelegate(inDelegate) {}
    bool IsValidated() const override { return true; }
    bool GetReal(const VString&, double&) override { return false; }
    bool GetString(const VString&, VString&) override { return false; }
    bool GetBool(const VString&, bool&) override { return false; }
    void SetReal(const VString&, double, bool) override {}
    void SetString(const VString&, const VString&, bool) override {}
    void SetBool(const VString&, bool, bool) override {}
    void Show(int, void*, uint32_t) override { fDelegate->DoDialogWillShow(this); }
    // Returns at once instead of waiting for input: the delegate is told the dialog closed, and
    // IsValidated() then answers that it was accepted.
    void RunEventLoop() override { fDelegate->DoDialogClosed(this); }
    void Close() override {}
    void DetachDelegate() override { fDelegate = nullptr; }
    // There is no reference count, so the first Release() ends the dialog; it must have been made
    // with new, as Create() does.
    void Release() override { delete this; }

private:
    I8ZDialogDelegate* fDelegate;
};

// Installs itself as the current presenter for its lifetime and puts the earlier one back when
// destroyed, so nested instances must end in reverse order.
class AcceptingUser : public I8ZDialogPresenter {
public:
    AcceptingUser() : fPrevious(Current()) { Current() = this; }
    ~AcceptingUser() override { Current() = fPrevious; }
    V8ZDialog* Create(const VString&, I8ZDialogDelegate* inDelegate, VJSONObject*, bool) override
    {
        return new AcceptedDialog(inDelegate);
    }
    bool InterceptDialog(const VString&) override { return false; }

private:
    I8ZDialogPresenter* fPrevious;
};

VProgressIndicator* PlainProgress() { return new VProgressIndicator(); }

// Builds a page of ten objects, each 20 long and 30 apart on one axis and 0 to 40 on the other:
// object 3 spans 90 to 110.
std::unique_ptr<VIFFLayoutContent> NewForm(bool inSelected)
{
    auto doc = std::make_unique<VIFFLayoutContent>();
    for (int i = 0; i < kObjects; ++i) {
        LayoutObject* o = doc->CreateNewObject(1, Point{int16_t(i * 30), 0}, false, true);
        o->SetBounds(Rect{int16_t(i * 30), 0, int16_t(i * 30 + 20), 40});
        o->SetName(VString("Box") += VString(std::to_string(i).c_str()));
    }
    doc->DeselectAll();
    // Comes after the building steps, so the timed work starts with an empty undo history.
    doc->GetUndo().Reset();
    if (inSelected)
        for (LayoutObject* o = doc->GetFirstObject(1); o != nullptr; o = o->GetNextObject())
            o->SelectObject();
    return doc;
}

void BM_BinaryEditor_DuplicateMany(benchmark::State& ioState)
{
    AcceptingUser user;
    // A global setting, cleared again after the loop so that it does not reach later benchmarks.
    LayoutEditor::SetProgressMaker(&PlainProgress);
    VRefPtr<VFormEditorPref> prefs = AdoptRef(new VFormEditorPref());
    for (auto _ : ioState) {
        ioState.PauseTiming();
        // Each iteration needs a new form, because the copies stay in the document and would
        // enlarge the next run.
        std::unique_ptr<VIFFLayoutContent> doc = NewForm(true);
        LayoutEditor editor(doc.get(), nullptr, 1, 1, prefs.Get());
        // The grid settings are static members, so they are set again before each run, outside the
        // timing.
        DuplicateManyDelegate::sHCopies = DuplicateManyDelegate::sVCopies = kGrid;
        DuplicateManyDelegate::sHOffset = 50;
        DuplicateManyDelegate::sVOffset = 30;
        DuplicateManyDelegate::sNumMode = 1;
        ioState.ResumeTiming();
        editor.DuplicateMany(true);
        benchmark::DoNotOptimize(doc->GetFirstObject(1));
        // Freeing a document of over a thousand objects is left out of the time, here and in the
        // anchor.
        ioState.PauseTiming();
        doc.reset();
        ioState.ResumeTiming();
    }
    LayoutEditor::SetProgressMaker(nullptr);
}
BENCHMARK(BM_BinaryEditor_DuplicateMany)->Unit(benchmark::kMillisecond);

// The anchor: as many new objects of the same kind, each put into the
// page after the first one.
void BM_Anchor_InsertObject(benchmark::State& ioState)
{
    for (auto _ : ioState) {
        ioState.PauseTiming();
        std::unique_ptr<VIFFLayoutContent> doc = NewForm(false);
        ioState.ResumeTiming();
        for (int i = 0; i < kObjects * kGrid * kGrid; ++i) {
            LayoutObject* o = new RectObject();
            // Division and remainder keep the coordinates small enough for int16_t: i = 65 gives
            // 2, 5, 22, 45, and the last object starts at 33, 9.
            o->SetBounds(Rect{int16_t(i / 30), int16_t(i % 30), int16_t(i / 30 + 20), int16_t(i % 30 + 40)});
            o->SetName(VString("Copy"));
            // The object is handed to the document and not deleted here. The first object stays
            // first, so each new one goes in directly behind it.
            doc->InsertObjectAfter(o, doc->GetFirstObject(1));
            o->SelectObject();
        }
        benchmark::DoNotOptimize(doc->GetFirstObject(1));
        ioState.PauseTiming();
        doc.reset();
        ioState.ResumeTiming();
    }
}
BENCHMARK(BM_Anchor_InsertObject)->Unit(benchmark::kMillisecond);

}   // namespace
