// The writer of list box columns' JSON objects in JSON form descriptions,
// installed into the grid at start-up.
// Thread rule: installed once, before any form is written.
#pragma once

namespace ovak {

void InstallGridColumnJSONDescriber();

}   // namespace ovak
