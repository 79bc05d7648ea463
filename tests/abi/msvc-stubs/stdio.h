// <stdio.h> as the Microsoft C runtime declares FILE, for the layout check
// only: the SDK passes FILE* and never looks inside.
#pragma once
#include <stddef.h>
typedef struct _iobuf {
    void* _Placeholder;
} FILE;
