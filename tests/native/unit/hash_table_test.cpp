// The one hash table under the sanitizers: keys compared by the caller, the first added found
// first, a key the caller takes for another refused as new, and a table that could not be made.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "base/hash_table.h"

namespace {

uint32_t Hash(const std::u16string &text) { return HashUnits(text.data(), text.size()); }

} // namespace

TEST(NativeHashTable, FindsEachKeyByTheCallersComparison)
{
    // FNV-1a over UTF-16 units, a unit at a time or whole
    EXPECT_EQ(HashUnits(nullptr, 0), (uint32_t)HashSeed);
    std::u16string word = u"表ソ能😀";
    uint32_t stepped = HashSeed;
    for (char16_t c : word)
        stepped = HashUnit(stepped, c);
    EXPECT_EQ(stepped, Hash(word));
    EXPECT_NE(Hash(u"ab"), Hash(u"ba"));

    std::vector<std::u16string> keys;
    for (int i = 0; i < 300; ++i)
        keys.push_back(u"C:\\棚\\" + std::u16string(1, (char16_t)(u'a' + i % 26)) + std::u16string(i / 26 + 1, u'表') + u"𠮷");
    HashTable table;
    ASSERT_TRUE(MakeHashTable(&table, keys.size() + 1));
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::u16string &key = keys[i];
        EXPECT_TRUE(AddNewToHashTable(&table, &keys[i], Hash(key), i, [&](const void *k) {
            return *(const std::u16string *)k == key;
        }));
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::u16string probe = keys[i]; // another string of the same units
        const HashSlot *slot = FindInHashTable(table, Hash(probe), [&](const void *k) {
            return *(const std::u16string *)k == probe;
        });
        ASSERT_NE(slot, nullptr) << i;
        EXPECT_EQ(slot->value, i);
        EXPECT_EQ(slot->key, &keys[i]);
    }
    const std::u16string missing = u"C:\\棚\\none";
    EXPECT_EQ(FindInHashTable(table, Hash(missing), [&](const void *k) { return *(const std::u16string *)k == missing; }),
              nullptr);
    // a key the comparison takes for one there is not new; added anyway, the first stays found
    const std::u16string again = keys[5];
    auto same = [&](const void *k) { return *(const std::u16string *)k == again; };
    EXPECT_FALSE(AddNewToHashTable(&table, &again, Hash(again), 999, same));
    AddToHashTable(&table, &again, Hash(again), 999);
    EXPECT_EQ(FindInHashTable(table, Hash(again), same)->value, 5u);
    FreeHashTable(&table);
    EXPECT_EQ(FindInHashTable(table, Hash(again), same), nullptr); // freed: finds nothing

    HashTable none = {nullptr, 0}; // as a table that could not be made is left
    EXPECT_EQ(FindInHashTable(none, 1, [](const void *) { return true; }), nullptr);
}
