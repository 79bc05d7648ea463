// <stdint.h> as the 32-bit x86 Microsoft C runtime declares it, for the
// layout check only: the widths the host's compiler gives these types.
#pragma once
typedef signed char int8_t;
typedef short int16_t;
typedef int int32_t;
typedef long long int64_t;
typedef unsigned char uint8_t;
typedef unsigned short uint16_t;
typedef unsigned int uint32_t;
typedef unsigned long long uint64_t;
typedef int intptr_t;
typedef unsigned int uintptr_t;
#define UINTPTR_MAX 0xffffffffu
