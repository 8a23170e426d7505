// The writers of list box columns', headers' and footers' JSON objects in
// JSON form descriptions, installed into the grid at start-up.
// Thread rule: installed once, before any form is written.
#pragma once

namespace ovak {

void InstallGridJSONWriters();

}   // namespace ovak
