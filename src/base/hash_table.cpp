/*
 * Hashes text unit by unit and stores entries by linear probing, a collision moving to the next
 * slot and wrapping at the end.
 */
#include "base/hash_table.h"

#include <stdlib.h>

uint32_t HashUnits(const TextUnit *units, size_t count)
{
    uint32_t hash = HashSeed;
    for (size_t i = 0; i < count; ++i)
        hash = HashUnit(hash, units[i]);
    return hash;
}

bool MakeHashTable(HashTable *table, size_t expected)
{
    size_t slots = 16;
    // Nine expected keys give 32 slots (16 < 18); a power of two lets the mask replace a modulo.
    while (slots < expected * 2)
        slots *= 2;
    table->slots = (HashSlot *)calloc(slots, sizeof(HashSlot));
    table->mask = table->slots ? slots - 1 : 0;
    return table->slots != NULL;
}

void FreeHashTable(HashTable *table)
{
    free(table->slots);
    table->slots = NULL;
    table->mask = 0;
}

void AddToHashTable(HashTable *table, const void *key, uint32_t hash, size_t value)
{
    size_t at = hash & table->mask;
    // Ends only at a free slot, so the table must never fill.
    while (table->slots[at].key)
        at = (at + 1) & table->mask;
    table->slots[at].key = key;
    table->slots[at].value = value;
    table->slots[at].hash = hash;
}
