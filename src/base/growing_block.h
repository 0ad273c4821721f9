// A block of elements grown by doubling, for the walks that gather rows and records as they
// go. No Windows header.
#pragma once
#include <stddef.h>

// Grows `*block` (malloc'ed or NULL, `*capacity` elements of `size` bytes) to hold at least
// `needed` elements, doubling from at least `first`; false when the size would overflow or the
// memory cannot be had (the block then stays as it was).
bool ReserveElements(void **block, size_t *capacity, size_t needed, size_t size, size_t first);
