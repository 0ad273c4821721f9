// What the native shelf tests share: a book indexed from a text, a shelf of such books, file
// names compared as the file system here compares them, and the rows of an answer as the
// tests read them.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <memory>
#include <string>
#include <vector>

#include "native_code_page.h"
#include "shelf/shelf_answers.h"

namespace shelftest {

const std::u16string S1 = u"2024/01/02(03:04:05)";
const std::u16string S2 = u"2023/12/31(23:59:59)";
const std::u16string S3 = u"2022/02/22(22:22:22)";

inline std::u16string Card(const std::u16string &stamp, const std::u16string &title, const std::u16string &body = u"")
{
    return u"@\r\n" + stamp + u"\r\n" + title + u"\r\n" + body;
}

// A book indexed from `text`: the text handed over exactly (no NUL behind it), so a read
// past its end is reported.
struct Book {
    ShelfBook book;
    Book(const std::u16string &path, const std::u16string &text, bool outside = false)
    {
        memset(&book, 0, sizeof book);
        for (size_t i = 0; i < path.size() && i + 1 < PathUnits; ++i)
            book.path[i] = path[i];
        book.outside = outside;
        TextUnit *units = (TextUnit *)malloc((text.size() ? text.size() : 1) * sizeof(TextUnit));
        memcpy(units, text.data(), text.size() * sizeof(TextUnit));
        EXPECT_EQ(IndexBookText(&book, units, text.size()), 1);
    }
    ~Book() { FreeBookIndex(&book); }
    std::u16string Original(size_t from, size_t count, size_t capacity = 4096) const
    {
        std::vector<TextUnit> buffer(capacity);
        size_t n = CopyOriginal(book, from, count, buffer.data(), buffer.size());
        EXPECT_EQ(buffer[n], 0);
        return std::u16string(buffer.data(), n);
    }
    std::u16string Line(uint32_t line) const
    {
        size_t start = 0, units = 0;
        if (!LineRange(book, line, &start, &units))
            return u"<none>";
        return Original(start, units);
    }
};

struct TestShelf {
    std::vector<std::unique_ptr<Book>> books;
    std::vector<ShelfBook *> pointers;
    Shelf shelf;
    TestShelf() { memset(&shelf, 0, sizeof shelf); }
    ~TestShelf() { free(shelf.places); }
    TestShelf &Add(const std::u16string &path, const std::u16string &text, bool outside = false)
    {
        books.emplace_back(new Book(path, text, outside));
        pointers.clear();
        for (auto &b : books)
            pointers.push_back(&b->book);
        shelf.books = pointers.data();
        shelf.count = shelf.capacity = pointers.size();
        return *this;
    }
    void Places() { EXPECT_EQ(BuildStampPlaces(&shelf), 1); }
    const ShelfBook &At(size_t i) const { return books[i]->book; }
};

// File names as the file system compares them here: ASCII letter case ignored.
inline int SameIgnoringCase(const TextUnit *a, const TextUnit *b)
{
    size_t n = 0;
    while (a[n] && b[n])
        ++n;
    return a[n] == b[n] && (n == 0 || SamePrefixIgnoringCase(a, b, n));
}

// A row as the tests read it: the book, the card's or link line's line number, the row's
// other fields.
struct Row {
    uint32_t book;
    uint32_t line;
    int isCard, failure, finding;
    uint32_t found;
    bool operator==(const Row &o) const
    {
        return book == o.book && line == o.line && isCard == o.isCard && failure == o.failure &&
               finding == o.finding && found == o.found;
    }
};
inline void PrintTo(const Row &r, std::ostream *out)
{
    *out << "{book " << r.book << ", line " << r.line << ", card " << r.isCard << ", failure " << r.failure
         << ", finding " << r.finding << ", found " << r.found << "}";
}

inline std::vector<Row> Rows(const TestShelf &t, const ShelfHits &hits)
{
    std::vector<Row> rows;
    for (size_t i = 0; i < hits.count; ++i) {
        const ShelfHit &h = hits.rows[i];
        const ShelfBook &book = t.At(h.book);
        uint32_t line = LineOfOffset(book, h.at);
        rows.push_back({h.book, line, h.isCard, h.failure, h.finding, h.found});
    }
    return rows;
}

inline std::vector<Row> Search(const TestShelf &t, const std::u16string &query)
{
    ShelfHits hits = {nullptr, 0, 0};
    EXPECT_EQ(SearchShelf(t.shelf, t.shelf.count, query.data(), query.size(), &hits), 1);
    std::vector<Row> rows = Rows(t, hits);
    for (size_t i = 0; i < hits.count; ++i) // a card row's card holds the line it points at
        EXPECT_EQ(CardOfLine(t.At(hits.rows[i].book), LineOfOffset(t.At(hits.rows[i].book), hits.rows[i].at)),
                  (long)hits.rows[i].card);
    FreeShelfHits(&hits);
    return rows;
}

inline Row Card(uint32_t book, uint32_t line) { return {book, line, 1, 0, 0, 0}; }
inline Row Link(uint32_t book, uint32_t line) { return {book, line, 0, 0, 0, 0}; }
inline Row Broken(uint32_t book, uint32_t line, int failure, int finding, uint32_t found = ShelfNone)
{
    return {book, line, 0, failure, finding, found};
}

inline uint64_t Key(const std::u16string &stamp) { return StampKey(stamp.data()); }


} // namespace shelftest
