// One hash of UTF-16 text and one open-addressing table over it, for the look-ups the shelf
// makes by path among thousands of books. The table keeps only a key pointer, its hash and a
// value: the caller keeps the keys and says which entry is the one it asks for, so a key may
// compare more loosely than its units (letter case, both slashes). No Windows header.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "base/text_types.h"

// FNV-1a, a UTF-16 unit at a time: HashUnit over every unit from HashSeed on (so a caller can
// hash a key as it folds it), or HashUnits over a whole text.
enum : uint32_t { HashSeed = 2166136261u };
inline uint32_t HashUnit(uint32_t hash, TextUnit unit) { return (hash ^ (uint32_t)(uint16_t)unit) * 16777619u; }
uint32_t HashUnits(const TextUnit *units, size_t count);

struct HashSlot {
    const void *key; // NULL: a free slot
    size_t value;
    uint32_t hash;
};
struct HashTable {
    HashSlot *slots;
    size_t mask; // slots - 1
};

// A table for at most `expected` keys, never more than half full. false when memory ran out:
// the table is then empty, finds nothing and must not be added to.
bool MakeHashTable(HashTable *table, size_t expected);
void FreeHashTable(HashTable *table);

// The first entry added of `hash` whose key `same(key)` takes (in the order added), or NULL.
template <typename Same> const HashSlot *FindInHashTable(const HashTable &table, uint32_t hash, Same same)
{
    if (!table.slots)
        return nullptr;
    for (size_t at = hash & table.mask; table.slots[at].key; at = (at + 1) & table.mask)
        if (table.slots[at].hash == hash && same(table.slots[at].key))
            return &table.slots[at];
    return nullptr;
}

// Adds the key (not NULL) whatever the table holds already; at most `expected` in all.
void AddToHashTable(HashTable *table, const void *key, uint32_t hash, size_t value);

// Adds the key unless the table holds one `same(key)` takes: true when it was added.
template <typename Same> bool AddNewToHashTable(HashTable *table, const void *key, uint32_t hash, size_t value, Same same)
{
    if (FindInHashTable(*table, hash, same))
        return false;
    AddToHashTable(table, key, hash, value);
    return true;
}
