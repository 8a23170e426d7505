// Code that runs for every record or value of a tight loop: the functions
// marked with OVAK_HOT_CODE are linked side by side in a section of their
// own, away from the rest of their files' code, so that the loop's code
// spans a few pages of memory instead of one page per file and stays in
// the processor's caches beside the libraries it calls between them.
//   OVAK_HOT_CODE VError CDB8ZRecord::Save() { ... }
// Only on functions defined in a source file (not inline or templates,
// whose copies the linker merges by name).
#pragma once

#if defined(__GNUC__) && defined(__ELF__)
#define OVAK_HOT_CODE [[gnu::section("ovak_hot_text")]]
#else
#define OVAK_HOT_CODE
#endif
