// The styled-document component: given only for its kind and only while
// switched on, its document objects (empty or a copy of a whole document),
// its views from an option mask, and the attribute error with its "v".
#include <gtest/gtest.h>

#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/gui/VWriteComponent.h"

using namespace ovak;

namespace writecomponent_test {

// Gets the component by its kind, has it make objects and views, and reads back what they hold. A
// document object is a plain JSON object from outside, so the tests go through
// GetDocumentInterface to its document and compare that with the source. The availability switch
// and the current error context outlive a single test, so the tests that change them put them
// back.
TEST(WriteComponent, GivenForItsKindWhileSwitchedOn)
{
    VRefPtr<VWriteComponent> component(VWriteComponent::RetainComponent(FourCC("wri1")), false);
    ASSERT_TRUE(component);
    EXPECT_FALSE(VRefPtr<VWriteComponent>(VWriteComponent::RetainComponent(FourCC("wri2")), false));
    VWriteComponent::SetAvailable(false);
    // The kind given a moment ago is refused now, even though a reference to the component is
    // still held.
    EXPECT_FALSE(VRefPtr<VWriteComponent>(VWriteComponent::RetainComponent(FourCC("wri1")), false));
    VWriteComponent::SetAvailable(true);
    // Switching off and on makes no second component while the first is held: the same pointer
    // comes back.
    EXPECT_EQ(VRefPtr<VWriteComponent>(VWriteComponent::RetainComponent(FourCC("wri1")), false).Get(), component.Get());
    EXPECT_NE(component->GetOptionFlags() & VWriteComponent::kOption_FixedDPI, 0u);
}

TEST(WriteComponent, DocumentObjectsAreNewOrWholeCopies)
{
    VRefPtr<VWriteComponent> component(VWriteComponent::RetainComponent(VWriteComponent::kKind), false);
    ASSERT_TRUE(component);
    VObject database;
    VRefPtr<VJSONObject> empty(component->NewDocumentObject(nullptr, &database), false);
    IWriteIntf* intf = component->GetDocumentInterface(empty.Get());
    ASSERT_NE(intf, nullptr);
    EXPECT_EQ(intf->GetOwner(), &database);
    // An empty document still has length 1; the plain text of the copy below likewise ends with a
    // "\r" that was not in the inserted text.
    EXPECT_EQ(intf->GetDocument()->GetLength(), 1);

    VRefPtr<VDocText> source(new VDocText(), false);
    source->EnsureParagraph();
    source->ReplaceText(0, 0, VString("one\rtwo"));
    // Position 4 is the "t" of "two", after the four characters of "one\r", so the text now has
    // two sections.
    ASSERT_TRUE(source->StartSectionAt(4));
    VRefPtr<VDocContainer> footer(source->RetainFooter(2, kPageSection_All, true), false);
    footer->ReplaceText(0, 0, VString("foot"));
    (void)source->AddPictureData("bytes");
    VRefPtr<VJSONObject> copy(component->NewDocumentObject(source.Get(), nullptr), false);
    VDocText* copied = component->GetDocumentInterface(copy.Get())->GetDocument();
    ASSERT_NE(copied, source.Get());
    EXPECT_EQ(copied->GetPlainText(0, -1).ToStdString(), "one\rtwo\r");
    EXPECT_EQ(copied->GetSectionCount(), 2);
    VRefPtr<VDocContainer> copiedFooter(copied->RetainFooter(2, kPageSection_All, false), false);
    ASSERT_TRUE(copiedFooter);
    EXPECT_EQ(copiedFooter->GetPlainText(0, -1).ToStdString(), "foot\r");
    // No text refers to the picture, so it must be copied with the document's own data and not by
    // way of the body.
    ASSERT_NE(copied->GetPictureData(VString("#1")), nullptr);
    // The copy is the object's own.
    copied->ReplaceText(0, 0, VString("x"));
    EXPECT_EQ(source->GetPlainText(0, 1).ToStdString(), "o");
    // A JSON object that the component did not make has no write interface, and the answer is
    // null.
    EXPECT_EQ(component->GetDocumentInterface(VRefPtr<VJSONObject>(new VJSONObject(), false).Get()), nullptr);
}

TEST(WriteComponent, ViewsTakeTheirOptionsAndAttributeErrorsTheirName)
{
    VRefPtr<VWriteComponent> component(VWriteComponent::RetainComponent(VWriteComponent::kKind), false);
    ASSERT_TRUE(component);
    auto view = component->NewView({0, 0, 200, 100},
                                   0xb0095 | VWriteComponent::kView_ReadOnly | VWriteComponent::kView_VerticalScroll);
    ASSERT_TRUE(view);
    const uint32_t flags = view->GetFlags();
    EXPECT_NE(flags & VStyledTextEditView::kSTEV_ReadOnly, 0u);
    EXPECT_NE(flags & VStyledTextEditView::kSTEV_VScroll, 0u);
    // Horizontal scrolling is not among the named options, so asking for the vertical bar must not
    // bring it along.
    EXPECT_EQ(flags & VStyledTextEditView::kSTEV_HScroll, 0u);
    EXPECT_NE(flags & VStyledTextEditView::kSTEV_MultiLine, 0u);
    auto editable = component->NewView({0, 0, 200, 100}, VWriteComponent::kView_RightToLeft);
    // Without kView_ReadOnly the view can be edited, so the flag above came from the mask.
    EXPECT_EQ(editable->GetFlags() & VStyledTextEditView::kSTEV_ReadOnly, 0u);
    EXPECT_NE(editable->GetFlags() & VStyledTextEditView::kSTEV_RightToLeft, 0u);

    // Errors left from earlier would spoil the count of exactly one below.
    VErrorContext::Current().Clear();
    component->RaiseAttributeError(VE_WRITE_UNKNOWN_ATTRIBUTE, VString("wk font size"));
    ASSERT_EQ(VErrorContext::Current().GetCount(), 1u);
    // Errors are numbered from 1, so this is the one just raised.
    VErrorBase* error = VErrorContext::Current().GetNth(1);
    EXPECT_EQ(error->GetError(), VE_WRITE_UNKNOWN_ATTRIBUTE);
    VString value;
    ASSERT_NE(error->GetBagIfAny(), nullptr);
    EXPECT_TRUE(error->GetBagIfAny()->GetString(VValueBag::StKey("v"), value));
    EXPECT_EQ(value.ToStdString(), "wk font size");
    VErrorContext::Current().Clear();
}

}   // namespace writecomponent_test
