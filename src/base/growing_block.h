// A block of elements grown by doubling, for the walks that gather rows and records as they
// go, and given back to its size once it is whole. No Windows header.
#pragma once
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

// Grows `*block` (malloc'ed or NULL, `*capacity` elements of `size` bytes) to hold at least
// `needed` elements, doubling from at least `first`; false when the size would overflow or the
// memory cannot be had (the block then stays as it was).
bool ReserveElements(void **block, size_t *capacity, size_t needed, size_t size, size_t first);

// Gives back the unused tail of `*block` (malloc'ed or NULL) once it holds its last of `count`
// elements of `size` bytes: no elements free it (NULL). A failed shrink keeps the larger block.
void ShrinkElements(void **block, size_t count, size_t size);

// `item` behind the `*count` elements of `*block`, grown as ReserveElements grows it; false
// when memory ran out (the block and the count then stay as they were).
template <typename T> bool AppendElement(T **block, size_t *count, size_t *capacity, const T &item, size_t first)
{
    if (*count == *capacity && !ReserveElements((void **)block, capacity, *count + 1, sizeof(T), first))
        return false;
    (*block)[(*count)++] = item;
    return true;
}

// A typed growing block that may begin in a buffer of the caller's (StartIn), left for the
// heap when it outgrows it: a walk that mostly stays small asks the heap for nothing.
template <typename T> struct GrowingArray {
    T *items = nullptr;
    size_t count = 0, capacity = 0;
    bool onHeap = true;
    void StartIn(T *buffer, size_t room)
    {
        items = buffer;
        capacity = room;
        onHeap = false;
    }
    bool Add(const T &item, size_t first)
    {
        if (count == capacity && !Grow(first))
            return false;
        items[count++] = item;
        return true;
    }
    bool Grow(size_t first)
    {
        if (onHeap)
            return ReserveElements((void **)&items, &capacity, count + 1, sizeof(T), first);
        T *moved = nullptr;
        size_t room = 0;
        if (!ReserveElements((void **)&moved, &room, capacity * 2 + 1, sizeof(T), first))
            return false;
        memcpy(moved, items, count * sizeof(T));
        items = moved;
        capacity = room;
        onHeap = true;
        return true;
    }
    void Release()
    {
        if (onHeap)
            free(items);
        items = nullptr;
        count = capacity = 0;
    }
};
