// The areas of a project form that show another component's content at
// run time and a placeholder in the editor: the web area ("webArea") and
// the spreadsheet area ("view"). Both keep their variable, events, method
// and border; the web area adds its URL and progress variables, engine,
// methods' access and context menu, the spreadsheet area its interface and
// formula bar. Without the web view component both show the forbidden
// picture with the message that it is not loaded.
// Thread rule: the task of the form editor.
#pragma once

#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"

namespace ovak {

// What the two areas share.
class VJsonWidgetViewArea : public VJsonLayoutObject {
public:
    enum : ObjectProperty { kProp_DataSource = 241, kProp_BorderStyle = 517 };

    ~VJsonWidgetViewArea() override;

    int GetObjectKind() const override { return fObjectKind; }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    void GetDataSource(VString& outSource) const override { outSource = fDataSource.Get(); }
    // The placeholder's picture (a path in the application's resources)
    // and caption: the area's own picture and its quoted name with the web
    // view component, else the forbidden picture and the message.
    void GetPlaceholder(VString& outPicture, VString& outCaption) const;
    void InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                     const VString* inTitle) const override;
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;

protected:
    VJsonWidgetViewArea(VJSONLayoutDocument* inDocument, VJSONObject* inJSON, int inKind);
    VJsonWidgetViewArea(VJSONLayoutDocument* inDocument, const VString& inType, int inKind);

    // The picture shown while the web view component is present.
    virtual const char* OwnPicture() const = 0;
    void LoadShared();

    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    VJSONLayoutProp_VString* GetDataSourceSlot() override { return &fDataSource; }

    VJSONLayoutProp_ScriptFlags fEvents;
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_StringEnum<e_borderstyle, VJsonLayoutObject> fBorderStyle;
    _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString> fDataSource;
    int fObjectKind;
};

class VJsonWidgetWebArea : public VJsonWidgetViewArea {
public:
    static constexpr int kObjectKind = 41;
    enum e_webengine : int32_t { e_engine_system = 0, e_engine_embedded = 1 };
    enum e_methodsaccessibility : int32_t { e_methods_none = 0, e_methods_all = 1 };
    enum : ObjectProperty {
        kProp_ContextMenu = 523,
        kProp_UrlSource = 540,
        kProp_ProgressSource = 541,
        kProp_WebEngine = 563,
        kProp_MethodsAccessibility = 591,
    };
    // An unknown engine word reads as the embedded engine; a number
    // outside the table gives "embedded".
    static bool Prop2Enum(const VString& inWord, e_webengine& outValue, int& outError);
    static const char* Enum2Prop(const e_webengine& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_methodsaccessibility& outValue, int& outError);
    static const char* Enum2Prop(const e_methodsaccessibility& inValue, int& outError);

    VJsonWidgetWebArea(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetWebArea(VJSONLayoutDocument* inDocument);

protected:
    const char* OwnPicture() const override { return "Images/WebViewer/WV_Allowed.png"; }
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void _InitProperties() override;
    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;

private:
    VJSONLayoutProp_StringEnum<e_contextmenu, VJsonLayoutObject> fContextMenu;
    VJSONLayoutProp_StringEnum<e_webengine, VJsonWidgetWebArea> fWebEngine;
    VJSONLayoutProp_StringEnum<e_methodsaccessibility, VJsonWidgetWebArea> fMethodsAccessibility;
    VJSONLayoutProp_VString fUrlSource;
    VJSONLayoutProp_VString fProgressSource;
};

class VJsonWidgetTabulon : public VJsonWidgetViewArea {
public:
    static constexpr int kObjectKind = 43;
    enum : ObjectProperty { kProp_UserInterface = 628, kProp_WithFormulaBar = 629 };

    VJsonWidgetTabulon(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetTabulon(VJSONLayoutDocument* inDocument);

protected:
    const char* OwnPicture() const override { return "Images/Tabulon/8ZTabulonIcon.png"; }
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void _InitProperties() override;
    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;

private:
    VJSONLayoutProp_VString fUserInterface;
    VJSONLayoutProp_bool fWithFormulaBar;
};

}   // namespace ovak
