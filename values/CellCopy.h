// The copy of a value cell that crosses from one process to another (method
// parameters of new processes, workers and forms, process variables): what
// is not shared is copied at every depth, what is shared stays itself.
// The other copies of cells are declared in values/ChampVar.h.
#pragma once

#include "values/ChampVar.h"

// Copies inSource into outTarget (which holds nothing on entry). Unshared
// objects and collections, alone, in object arrays or nested anywhere in
// one another, are copied; a shared object or collection met at any depth
// (a Signal among them) is the source's own, since both processes reach it
// only under Use. An object or collection reached twice, in one element or
// across the elements of an array, is copied once, so the copy keeps the
// shape of the source (cycles included). False when memory runs out or the
// nesting is deeper than the copy accepts; outTarget must still be disposed.
[[nodiscard]] bool cv_CloneForProcess(const champvar_template<256>* inSource, champvar_template<256>* outTarget);
