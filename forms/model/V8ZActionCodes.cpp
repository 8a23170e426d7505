/*
 * Translates between one-byte action codes and action names, using a single table indexed by code.
 * The name-to-code direction has no table of its own: it runs the code-to-name lookup over the
 * codes in ascending order, so both directions follow the same entries.
 */
#include "forms/model/V8ZActionCodes.h"

#include "forms/model/V8ZActionNames.h"

using ovak::V8ZActionNames;
using ovak::VString;

namespace actioncodes {

namespace {

// Position is the code, so inserting or reordering entries renumbers the actions after them. Two
// names occur twice: addSubrecord at 14 and 28, design at 24 and 35.
const char* const kActionOfCode[41] = {
    V8ZActionNames::none,
    V8ZActionNames::cancel,
    V8ZActionNames::accept,
    V8ZActionNames::nextRecord,
    V8ZActionNames::previousRecord,
    V8ZActionNames::firstRecord,
    V8ZActionNames::lastRecord,
    V8ZActionNames::deleteRecord,
    V8ZActionNames::nextPage,
    V8ZActionNames::previousPage,
    V8ZActionNames::firstPage,
    V8ZActionNames::lastPage,
    V8ZActionNames::editSubrecord,
    V8ZActionNames::deleteSubrecord,
    V8ZActionNames::addSubrecord,
    V8ZActionNames::gotoPage,
    V8ZActionNames::automaticSplitter,
    V8ZActionNames::undo,
    V8ZActionNames::cut,
    V8ZActionNames::copy,
    V8ZActionNames::paste,
    V8ZActionNames::clear,
    V8ZActionNames::selectAll,
    V8ZActionNames::showClipboard,
    V8ZActionNames::design,
    V8ZActionNames::userMode,
    V8ZActionNames::application,
    V8ZActionNames::quit,
    V8ZActionNames::addSubrecord,
    V8ZActionNames::editSublist,
    V8ZActionNames::displaySubrecord,
    V8ZActionNames::redo,
    V8ZActionNames::databaseSettings,
    V8ZActionNames::addSublist,
    V8ZActionNames::duplicate,
    V8ZActionNames::design,
    V8ZActionNames::msc,
    V8ZActionNames::openBackURL,
    V8ZActionNames::openForwardURL,
    V8ZActionNames::refreshCurrentURL,
    V8ZActionNames::stopLoadingURL,
};

}   // namespace

bool MapCommandToAction(uint8_t inCode, VString& outAction)
{
    // Guards the table index; outAction keeps its former content here.
    if (inCode > 40)
        return false;
    outAction = VString(kActionOfCode[inCode]);
    // Code 0 fills outAction yet reports false, so the reverse search never matches on entry 0.
    return inCode != 0;
}

bool MapActionToCommand(const VString& inAction, uint8_t& outCode)
{
    outCode = 0;
    if (inAction.IsEmpty())
        return true;
    // The lowest code wins for a repeated name: 28 gives addSubrecord, which maps back to 14.
    for (uint8_t code = 0; code <= 40; ++code) {
        VString action;
        if (MapCommandToAction(code, action) && action.EqualToString(inAction, false)) {
            outCode = code;
            return true;
        }
    }
    // An unknown name leaves outCode at 0, as an empty one does; only the result tells them apart.
    return false;
}

}   // namespace actioncodes
