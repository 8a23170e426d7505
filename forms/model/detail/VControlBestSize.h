// The best size of a control as the flat look draws it, for the control
// types a JSON form may leave unsized: its title measured in its font,
// plus the frame, box or arrow that the control draws around or beside the
// title. The padding of each control is one row of a table, to be set from
// the controls' own drawing once they draw themselves.
// Thread rule: the table is constant; measuring takes the calling task's
// own computing context.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {

class VFont;

struct VControlBestSizeRow {
    const char* type;      // the JSON "type" word
    uint8_t controlKind;   // the control kind of the drawing description
    uint8_t objectType;    // the object type of the drawing description
    double extraWidth;     // added to the title's width
    double extraHeight;    // added to the font's line height
    double minHeight;      // the least height of the control
};

// The row of a type word (compared exactly), null for any other word.
const VControlBestSizeRow* FindControlBestSizeRow(const VString& inType);

// The best size of a control of that row showing inTitle in inFont (the
// standard font when null), at most inLimit in either direction, in pixels
// (not rounded).
void GetControlBestSize(const VControlBestSizeRow& inRow, const VFont* inFont, const VString& inTitle, double inLimit,
                        double& outWidth, double& outHeight);

}   // namespace ovak
