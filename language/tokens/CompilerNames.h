// Names as the compiler compares them: token strings (a length byte, then
// UTF-8) upper-cased the compiler's way, shared by the compiler's callbacks
// and the linker of compiled code.
#pragma once

#include <cstddef>

// Upper-cases the token string inSource into outDest (inSize bytes, the
// length byte included; inSource and outDest may be the same). ASCII
// letters lose 32; a name holding any byte of 128 or more is upper-cased
// as text instead and cut to the size at a character boundary.
void UpperStringForCompiler(const unsigned char* inSource, unsigned char* outDest, size_t inSize);
