// <stddef.h> as the 32-bit x86 Microsoft C runtime declares it, for the
// layout check only.
#pragma once
typedef unsigned int size_t;
typedef int ptrdiff_t;
#define offsetof(type, member) __builtin_offsetof(type, member)
