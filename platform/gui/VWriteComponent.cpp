// The styled-document component: the one instance, its switch, document
// objects made and recognised, views made from an option mask.
#include "platform/gui/VWriteComponent.h"

#include <atomic>

#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/gui/VStyledTextEditView.h"

namespace ovak {

namespace {

// Gives out one shared object that makes styled documents and views; its switch and debug bits are
// process-wide atomics. RetainComponent tests the switch on each call, so switching off stops new
// requests but takes back no reference already given out. Documents are built through IWriteIntf,
// and NewView makes a separate view for each call.
std::atomic<bool> sWriteComponentAvailable{true};
std::atomic<uint32_t> sWriteDebugOptions{0};

}   // namespace

VWriteComponent* VWriteComponent::RetainComponent(OsType inKind)
{
    if (inKind != kKind || !sWriteComponentAvailable.load())
        return nullptr;
    // Built by the first request that passes the test above; the language runs this initialisation
    // once even when several tasks arrive together.
    static VWriteComponent* sComponent = new VWriteComponent();   // lives as long as the process
    sComponent->Retain();
    return sComponent;
}

void VWriteComponent::SetAvailable(bool inAvailable) { sWriteComponentAvailable.store(inAvailable); }

bool VWriteComponent::IsAvailable() { return sWriteComponentAvailable.load(); }

void VWriteComponent::SetDebugOptions(uint32_t inOptions) { sWriteDebugOptions.store(inOptions); }

uint32_t VWriteComponent::GetDebugOptions() const { return sWriteDebugOptions.load(); }

IWriteIntf* VWriteComponent::GetDocumentInterface(const VJSONObject* inObject) const
{
    return IWriteIntf::FromObject(inObject);
}

VJSONObject* VWriteComponent::NewDocumentObject(const VDocText* inContent, VObject* inDatabase) const
{
    VRefPtr<VDocText> doc;
    if (inContent != nullptr)
        doc.Adopt(inContent->Clone());
    // The false adopts the reference CreateDocument returns instead of adding one. With no
    // content, doc is still null here.
    VRefPtr<IWriteIntf> intf(IWriteIntf::CreateDocument(doc.Get(), inDatabase), false);
    return IWriteIntf::NewObject(intf.Get());
}

std::unique_ptr<VStyledTextEditView> VWriteComponent::NewView(const VRect& inBounds, uint32_t inOptionMask) const
{
    auto view = std::make_unique<VStyledTextEditView>(inBounds);
    view->SetMultiLine(true);
    view->SetWrap(true);
    // From here the mask decides: 0x402, for example, gives a read-only view that scrolls
    // vertically (0x400 and 0x2).
    view->SetReadOnly((inOptionMask & kView_ReadOnly) != 0);
    view->SetVerticalScrolling((inOptionMask & kView_VerticalScroll) != 0);
    view->SetHorizontalScrolling((inOptionMask & kView_HorizontalScroll) != 0);
    view->SetRightToLeft((inOptionMask & kView_RightToLeft) != 0);
    return view;
}

void VWriteComponent::RaiseAttributeError(VError inCode, const VString& inAttributeName) const
{
    VRefPtr<VErrorBase> error(new VErrorBase(inCode), false);
    error->SetString("v", inAttributeName);
    // Forget hands over the reference, so error's destructor does not release it too.
    _PushRetainedError(error.Forget());
}

}   // namespace ovak
