// Bounded text copies and the locale-free name comparison.
#include <string.h>

#include "vekQModule.h"

void vekCopyText(char* field, size_t size, const char* source) {
    if (field == nullptr || size == 0) return;
    if (source == nullptr) {
        field[0] = '\0';
        return;
    }
    const size_t length = vekTextLength(source, size - 1);
    // memmove: the host may hand a module its own field back.
    memmove(field, source, length);
    field[length] = '\0';
}

size_t vekTextLength(const char* text, size_t size) {
    size_t length = 0;
    while (length < size && text[length] != '\0') ++length;
    return length;
}

int vekCompareNames(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const unsigned char l = static_cast<unsigned char>(vekFoldAsciiLetter(*a));
        const unsigned char r = static_cast<unsigned char>(vekFoldAsciiLetter(*b));
        if (l != r) return l < r ? -1 : 1;
        if (l == '\0') return 0;
    }
}
