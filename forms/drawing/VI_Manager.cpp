// The appearance manager: the screen and printing handlers and their looks.
#include "forms/drawing/VI_Manager.h"

#include <cstdint>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/records/detail/VLegacyFormQueries.h"
#include "forms/drawing/detail/GCVI_Handler_Printer.h"
#include "forms/drawing/GCVI_Handler_Screen.h"

VI_Manager* VI_Manager::sManager = nullptr;
GCVI_Handler* const VI_Manager::kMarkerHandler = reinterpret_cast<GCVI_Handler*>(intptr_t(-1));

VI_Manager::VI_Manager()
    : fOwnedScreen(std::make_unique<GCVI_Handler_Screen>()), fOwnedPrint(std::make_unique<GCVI_Handler_Printer>()),
      fScreenHandler(fOwnedScreen.get()), fPrintHandler(fOwnedPrint.get())
{
    fScreenHandler->Init();
    fPrintHandler->Init();
    fPrevious = sManager;
    sManager = this;
}

VI_Manager::VI_Manager(GCVI_Handler* inScreenHandler, GCVI_Handler* inPrintHandler)
    : fScreenHandler(inScreenHandler), fPrintHandler(inPrintHandler)
{
    if (fScreenHandler != nullptr)
        fScreenHandler->Init();
    if (fPrintHandler != nullptr && fPrintHandler != fScreenHandler)
        fPrintHandler->Init();
    fPrevious = sManager;
    sManager = this;
}

VI_Manager::~VI_Manager()
{
    if (fScreenHandler != nullptr)
        fScreenHandler->Deinit();
    if (fPrintHandler != nullptr && fPrintHandler != fScreenHandler)
        fPrintHandler->Deinit();
    // The manager installed before this one is the current one again; one
    // that goes out of turn leaves the chain of those installed after it.
    if (sManager == this) {
        sManager = fPrevious;
    } else {
        for (VI_Manager* m = sManager; m != nullptr; m = m->fPrevious)
            if (m->fPrevious == this) {
                m->fPrevious = fPrevious;
                break;
            }
    }
}

VI_Manager* VI_Manager::Init()
{
    if (sManager == nullptr)
        new VI_Manager();
    return sManager;
}

VI_Manager* VI_Manager::Init(GCVI_Handler* inScreenHandler, GCVI_Handler* inPrintHandler)
{
    if (sManager == nullptr)
        new VI_Manager(inScreenHandler, inPrintHandler);
    return sManager;
}

void VI_Manager::_InitPictures()
{
    if (fScreenHandler != nullptr)
        fScreenHandler->InitPictures();
    if (fPrintHandler != nullptr && fPrintHandler != fScreenHandler)
        fPrintHandler->InitPictures();
}

GCVI_Handler* VI_Manager::GetScreenHandler() { return sManager != nullptr ? sManager->fScreenHandler : nullptr; }

GCVI_Handler* VI_Manager::GetPrintHandler() { return sManager != nullptr ? sManager->fPrintHandler : nullptr; }

GCVI_Handler* VI_Manager::GetHandler(short inLook) { return inLook == 7 ? GetPrintHandler() : GetScreenHandler(); }

short VI_Manager::GetLookFromHandler(const GCVI_Handler* inHandler)
{
    if (inHandler == kMarkerHandler)
        return 6;
    if (inHandler == nullptr)
        inHandler = GetScreenHandler();
    return inHandler != nullptr ? inHandler->GetLook() : 5;
}

// Whether an object shows as a drop-down list depends on the look of the
// screen's drawing handler: the query of the form records asks it here.
bool IsDropDown(obj** inObject)
{
    const GCVI_Handler* handler = VI_Manager::GetScreenHandler();
    return IsDropDown(inObject, handler != nullptr ? handler->GetLook() : 0);
}

short GetDrawingLook(short inLook)
{
    const GCVI_Handler* handler = VI_Manager::GetHandler(inLook);
    return handler != nullptr ? handler->GetLook() : 0;
}
