// Every quick report of a process (offscreen for the language, in an editor
// area, for a plug-in) is a controller: it owns the document, a selection of
// cells that relays the document's notifications, and nine area options.
// The factory numbers, finds and destroys the controllers of one process; it
// is kept by the process's top-level language context.
// Thread rule: controllers, their factory and their documents belong to one
// language process and are called from it only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/VObject.h"
#include "quickreport/detail/VQRDocument.h"

class VDBLanguageContext;
class VQRControllerFactory;

namespace ovak {
class VJSONObject;
class VStream;
}   // namespace ovak

// Output kinds of SetOutput.
enum VQROutputType : int32_t {
    kQROutputKindPrinter = 0,
    kQROutputKindTextFile = 2,
    kQROutputKindHtmlFile = 3,
    kQROutputKindSpreadsheet = 4,
};

// Area option slots: 0 to 6 the editor's display options (codes 1 to 7),
// 7 the last drop (code -100), 8 whether stored formulas are Unicode (1000).
constexpr int32_t kQRAreaOptionCount = 9;
constexpr int32_t kQRAreaSlotLastDrop = 7;
constexpr int32_t kQRAreaSlotFormulasUnicode = 8;

class VQRControllerSelection : public ovak::VObject, public IQRDocumentListener {
public:
    explicit VQRControllerSelection(VQRDocument* inDocument) : fDocument(inDocument) {}

    void SetSelected(bool inSelected);
    bool IsSelected() const { return fSelected; }
    void SetSelectedRect(int32_t inFirstColumn, int32_t inLastColumn, int32_t inFirstRow, int32_t inLastRow);
    void GetSelectedRect(int32_t* outFirstColumn, int32_t* outLastColumn, int32_t* outFirstRow,
                         int32_t* outLastRow) const;
    bool IsSelectionRectValid() const;
    // Takes the outside listener, deleting the previous one.
    void RegisterListener(IQRDocumentListener* inListener) { fListener.reset(inListener); }

    // The bounds of the selection for the document's kind.
    int32_t CountColumns() const;
    int32_t CountRows() const;

    void DocumentUpdated() override;
    void ColumnInserted(int32_t inColumn) override;
    void ColumnDeleted(int32_t inColumn) override;
    void ColumnSwaped(int32_t inFrom, int32_t inTo) override;
    void ColumnMoved(int32_t inFrom, int32_t inTo) override;
    void SortsChanged() override;

private:
    void _Relay() const
    {
        if (fListener != nullptr)
            fListener->DocumentUpdated();
    }

    int32_t fFirstColumn = 0;
    int32_t fLastColumn = 0;
    int32_t fFirstRow = 0;
    int32_t fLastRow = 0;
    bool fSelected = false;
    std::unique_ptr<IQRDocumentListener> fListener;
    VQRDocument* fDocument;
};

class VQRController : public ovak::VObject {
public:
    VQRController(int32_t inID, VQRControllerFactory* inFactory);
    ~VQRController() override;

    int32_t GetID() const { return fID; }
    VQRDocument* GetDocument() const { return fDocument.get(); }
    VQRControllerSelection* GetSelection() const { return fSelection.get(); }
    VQRControllerFactory* GetFactory() const { return fFactory; }

    // The serializer with area option 8; success clears the modified mark.
    bool LoadFromStream(ovak::VStream* ioStream);
    bool SaveToStream(ovak::VStream* ioStream);
    // The selection becomes the document's listener and takes inListener.
    void RegisterDocumentListener(IQRDocumentListener* inListener);
    // New output settings for the kind (see VQROutputType); false, settings
    // kept, for any other kind and for the spreadsheet plug-in, which this
    // build does not carry.
    bool SetOutput(int32_t inKind, const ovak::VString& inName);
    void SetHtmlTemplate(const ovak::VString& inTemplate);
    bool InsertColumn(int32_t inPosition, const ovak::VString& inSource);
    // Runs the report into its output in the process of inContext; false
    // when nothing ran.
    bool Run(VDBLanguageContext* inContext);
    // A list report into a print preview (the document's own settings left
    // alone); false when nothing ran or this build has no preview output.
    bool RunPrintPreview(VDBLanguageContext* inContext);
    // The page setup of a paper output's settings; false when the settings
    // have none or it was cancelled.
    bool DoPageSetup();
    void SetFooterHeaderHeight(bool inHeader, int16_t inHeight) { fDocument->SetHeaderHeight(inHeader, inHeight); }
    void SetFieldDelimiter(uint16_t inChar) { fDocument->SetDelimiters(inChar, fDocument->GetRecordDelimiter()); }
    void SetRecordDelimiter(uint16_t inChar) { fDocument->SetDelimiters(fDocument->GetFieldDelimiter(), inChar); }
    void ForceViewUpdate() { fSelection->DocumentUpdated(); }
    // Unless the slot is the last drop, a changed value refreshes the view.
    void SetAreaProperty(int32_t inSlot, int32_t inValue);
    int32_t GetAreaProperty(int32_t inSlot) const;

private:
    std::unique_ptr<VQRDocument> fDocument;
    int32_t fID;
    std::unique_ptr<VQRControllerSelection> fSelection;
    int32_t fAreaOptions[kQRAreaOptionCount] = {1, 1, 1, 1, 1, 1, 0, 0, 0};
    VQRControllerFactory* fFactory;
};

class VQRControllerFactory : public ovak::VObject, public ovak::IRefCountable {
public:
    VQRControllerFactory() = default;
    ~VQRControllerFactory() override;

    // The factory of the process of inContext, made on first use and kept
    // by its top-level context.
    static VQRControllerFactory* Get(VDBLanguageContext* inContext);

    int32_t CreateController();
    // The next number: one above the last (27 bits, with 0x70000000 set),
    // skipping numbers in use here.
    int32_t GenerateNewId();
    VQRController* GetControllerById(int32_t inID) const;
    void ReleaseController(int32_t inID);
    void ReleaseController(VQRController* inController);
    int32_t CountControllers() const { return int32_t(fControllers.size()); }

    // The last number given out, shared by every factory of the application.
    static int32_t GetLastId();
    static void SetLastIdForTest(int32_t inID);

    // The last report the editor gave back on each table of the process:
    // the next opening on that table starts from it.
    struct LastReport {
        std::vector<uint8_t> fDocument;
        ovak::VString fPath;
    };
    LastReport& GetLastReport(int16_t inTable) { return fLastReports[inTable]; }
    bool HasLastReport(int16_t inTable) const { return fLastReports.count(inTable) != 0; }

    // A report editor shown in the process: the language context its form
    // runs in (which holds the number of its report in "QR_area") and the
    // form's object. Listed from just before it shows until it closes.
    struct Editor {
        VDBLanguageContext* fContext = nullptr;
        ovak::VJSONObject* fForm = nullptr;
    };
    void AddEditor(const Editor* inEditor);
    void RemoveEditor(const Editor* inEditor);
    int32_t CountEditors() const { return int32_t(fEditors.size()); }
    // The shown editor whose report is that controller; null when none.
    const Editor* FindEditor(const VQRController* inController) const;

private:
    std::map<int32_t, std::unique_ptr<VQRController>> fControllers;
    std::vector<const Editor*> fEditors;   // not owned, in the order shown
    std::map<int16_t, LastReport> fLastReports;
};
