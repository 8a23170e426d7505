// What the styled-document area offers the standard actions: the area it
// acts for, the printer papers its page-size actions list (VWritePrintInfo,
// read again once cleared), the texts of its localization keys and the
// names of its context menu's list style entries. A key without an
// application text stands for itself. The actions themselves come with the
// action vocabulary of the styled documents.
// Thread rule: an instance on the process that runs the area's form; the
// static members from any task (no state).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VPaper.h"
#include "toolbox/VRefPtr.h"

class VFormObject_Write;

// The papers of a printer, read once and kept until cleared.
class VWritePrintInfo : public ovak::VObject {
public:
    bool ArePapersValid() const { return fPapersValid; }
    const ovak::VString& GetPrinterName() const { return fPrinterName; }
    // The papers of the system's default printer, read when not valid.
    const std::vector<ovak::VRefPtr<ovak::VPaper>>& GetPapers();
    void Clear();

private:
    bool fPapersValid = false;
    ovak::VString fPrinterName;
    std::vector<ovak::VRefPtr<ovak::VPaper>> fPapers;
};

class VFormObjectWriteActionController {
public:
    explicit VFormObjectWriteActionController(VFormObject_Write* inArea) : fArea(inArea) {}

    VFormObject_Write* GetArea() const { return fArea; }
    VWritePrintInfo& GetPrintInfo() { return fPrintInfo; }
    // Forgets what was read for the actions (the papers among them).
    void ClearCaches() { fPrintInfo.Clear(); }

    // The application's text of the key; the key itself when there is none.
    static void LocalizeString(const ovak::VString& inKey, ovak::VString& outText);
    // The name of a context menu entry: for the list style entries 222 to
    // 241 a sample of the numbering or the bullet; empty for others.
    static void GetMenuItemName(uint32_t inEntry, ovak::VString& outName);

private:
    VFormObject_Write* fArea;
    VWritePrintInfo fPrintInfo;
};
