// The plain runtime object of one form object record: what the form
// context asks of every object (its record, name and page, its rectangle
// and hit test, whether it is shown, whether it takes the focus, its
// method) until the full controls replace it kind by kind. Entries keep
// the text being typed; their value lives in the variable their data
// source names.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>
#include <memory>

#include "forms/objects/VScriptRef.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VJSONValue.h"
#include "values/context/VFormObject.h"
#include "values/context/VWebAreaView.h"

class VFormObject_Plain : public VFormObject {
public:
    // inDefinition: the object's JSON definition when the form is a JSON
    // form (retained), else null.
    VFormObject_Plain(VFormContext* inContext, obj** inRecord, int16_t inPage, const ovak::VJSONObject* inDefinition);
    ~VFormObject_Plain() override;

    obj** GetRecord() const { return fRecord; }
    uint8_t GetType() const { return fRecord != nullptr && *fRecord != nullptr ? (*fRecord)->type : 0; }
    const ovak::VString& GetName() const { return fName; }
    int16_t GetPage() const { return fPage; }
    const ovak::VJSONObject* GetDefinition() const { return fDefinition.Get(); }

    // The active object's record, null for other kinds.
    lienobj* GetActiveRecord() const;
    bool IsButton() const;      // push buttons, check boxes, radio buttons
    bool IsEntry() const;       // an enterable input
    bool IsSubform() const { return GetType() == kObjType_Subform; }
    // From the record's focus options: enterable entries always, other
    // active objects when marked focusable; hidden objects never.
    bool IsFocusable() const;
    bool IsVisible() const { return fVisible; }
    void SetVisible(bool inVisible) { fVisible = inVisible; }
    // Whether an empty entry refuses validation ("mandatory" of the form).
    bool IsMandatory() const;

    // The rectangle in form coordinates; moving and sizing write it back to
    // the record so that the geometry survives reloading the chain.
    void SetBounds(const ovak::VRect& inRect);
    bool HitTest(const ovak::VPoint& inLocal) const;

    // The language name of the variable the object shows (empty: none),
    // and the kind its typed text converts to.
    ovak::VString GetDataSource() const;
    uint8_t GetValueKind() const;

    // The object method, null when it has none.
    VScriptRef* GetScript() const { return fScript.get(); }
    void SetScript(std::unique_ptr<VScriptRef> inScript) { fScript = std::move(inScript); }

    // The text typed into an entry since it got the focus, and whether it
    // changed.
    const ovak::VString& GetEditText() const { return fEditText; }
    void SetEditText(const ovak::VString& inText, bool inModified)
    {
        fEditText = inText;
        fModified = inModified;
    }
    bool IsModified() const { return fModified; }
    void SetModified(bool inModified) { fModified = inModified; }

    // A web area's viewer (headless), made when first asked; null for
    // other objects.
    bool IsWebArea() const;
    IWebAreaView* GetWebAreaView() override;
    // Designated by its name (the reference's wildcard and collation).
    bool MatchForReference(const VFormObjectRef& inReference) const override;

private:
    obj** fRecord;
    ovak::VString fName;
    int16_t fPage;
    ovak::VRefPtr<ovak::VJSONObject> fDefinition;
    std::unique_ptr<VScriptRef> fScript;
    bool fVisible = true;
    ovak::VString fEditText;
    bool fModified = false;
    std::unique_ptr<VHeadlessWebView> fWebView;
};
