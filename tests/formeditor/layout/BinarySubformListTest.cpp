// The forms a subform of a binary form can show, as the property list
// offers them over a real binary database: the project forms for a detail
// form shown alone, never the form being edited; read once and kept while
// the form list does not change, read again when a form is added to it or
// when the editors are told that the forms changed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formeditor/VFormEditorMgr.h"
#include "formeditor/layout/detail/LayoutChoiceLists.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "tests/formeditor/support/BinaryFormDatabase.h"
#include "tests/support/ApplicationStrings.h"
#include "values/VLocalizedStrings.h"

using namespace ovak;

namespace {

std::string Joined(const std::vector<VString>& inNames)
{
    std::string text;
    for (const VString& name : inNames)
        text += (text.empty() ? "" : ";") + name.ToStdString();
    return text;
}

TEST(BinarySubformList, TheProjectFormsAreReadAgainOnlyWhenTheFormListChanged)
{
    ApplicationStrings strings;
    formtest::BinaryFormDatabase base("binary_subform_list");
    ASSERT_TRUE(base.IsOpen());
    const int32_t host = base.AddForm("Host", Rect{0, 0, 0, 0});
    (void)base.AddForm("Card", Rect{0, 0, 0, 0});
    VIFFLayoutContent doc;
    doc.SetFormID(host);
    doc.SetDatabase(base.GetDatabase());
    auto* subform = new SubformObject();
    subform->SetBounds(Rect{10, 10, 60, 200});
    subform->fSubformFlags = SubformObject::kFlag_DetailOnly;
    doc.AppendObject(1, subform);
    VString none;
    gs(none, 679, 3);
    const std::vector<::LayoutObject*> selection{subform};
    const auto forms = [&] {
        std::vector<VString> choices;
        LayoutChoiceLists::UpdateDynamicPropertyBefore(doc, selection, 342, choices);
        return Joined(choices);
    };

    EXPECT_EQ(forms(), none.ToStdString() + ";Card") << "never the form being edited";
    const uint32_t read = LayoutChoiceLists::GetRebuildCount(LayoutChoiceLists::kSubforms);
    EXPECT_EQ(forms(), none.ToStdString() + ";Card");
    EXPECT_EQ(LayoutChoiceLists::GetRebuildCount(LayoutChoiceLists::kSubforms), read) << "kept while nothing changed";

    // A form added moves the list's stamp: it is offered at once.
    (void)base.AddForm("Agenda", Rect{0, 0, 0, 0});
    EXPECT_EQ(forms(), none.ToStdString() + ";Agenda;Card");
    EXPECT_EQ(LayoutChoiceLists::GetRebuildCount(LayoutChoiceLists::kSubforms), read + 1);

    // Told that the forms changed, the editors read them again.
    VFormEditorMgr::Set_SubformsHaveChanged(true);
    EXPECT_EQ(forms(), none.ToStdString() + ";Agenda;Card");
    EXPECT_EQ(LayoutChoiceLists::GetRebuildCount(LayoutChoiceLists::kSubforms), read + 2);
    EXPECT_FALSE(VFormEditorMgr::Get_SubformsHaveChanged());
}

}   // namespace
