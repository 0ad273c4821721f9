#include "base/growing_block.h"

#include <stdint.h>
#include <stdlib.h>

bool ReserveElements(void **block, size_t *capacity, size_t needed, size_t size, size_t first)
{
    if (needed <= *capacity)
        return true;
    size_t grown = *capacity < first ? first : *capacity;
    // With an empty block, `first` must be above 0: doubling 0 never reaches `needed`.
    while (grown < needed) {
        if (grown > SIZE_MAX / 2)
            return false;
        grown *= 2;
    }
    if (grown > SIZE_MAX / size)
        return false;
    void *moved = realloc(*block, grown * size);
    if (!moved)
        return false;
    *block = moved;
    *capacity = grown;
    return true;
}

void ShrinkElements(void **block, size_t count, size_t size)
{
    if (!*block)
        return;
    if (count == 0) {
        free(*block);
        *block = NULL;
        return;
    }
    void *kept = realloc(*block, count * size);
    if (kept)
        *block = kept;
}
