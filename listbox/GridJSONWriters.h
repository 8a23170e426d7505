// The writers of a list box's parts in JSON form descriptions. The JSON
// form model, which holds the form vocabulary and converters, installs
// them at start-up; until it has, the parts describe themselves as null.
// Thread rule: installed once at start-up, before any form is written;
// only read afterwards.
#pragma once

class VGridColumn;
class VGridFooter;
class VGridHeader;

namespace ovak {
class VJSONObject;
}

struct GridJSONWriters {
    // Each returns a new object (one count for the caller).
    ovak::VJSONObject* (*fColumn)(const VGridColumn& inColumn) = nullptr;
    ovak::VJSONObject* (*fHeader)(const VGridHeader& inHeader) = nullptr;
    ovak::VJSONObject* (*fFooter)(const VGridFooter& inFooter) = nullptr;
};

void Grid_SetJSONWriters(const GridJSONWriters& inWriters);
const GridJSONWriters& Grid_GetJSONWriters();
