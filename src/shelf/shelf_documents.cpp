#include "shelf/shelf_documents.h"

#include <stdlib.h>

#include "base/growing_block.h"
#include "base/text_core.h"
#include "host/host_editor.h"
#include "shelf/shelf_books.h"

namespace {

// The editor windows of one thread, found by the class of the first.
struct WindowSearch {
    wchar_t className[64];
    HWND editor;
    HWND *windows;
    size_t count, room;
};

BOOL CALLBACK CollectEditor(HWND window, LPARAM parameter)
{
    WindowSearch *search = (WindowSearch *)parameter;
    wchar_t name[64];
    if (window == search->editor || !GetClassNameW(window, name, 64) ||
        CompareStringOrdinal(name, -1, search->className, -1, TRUE) != CSTR_EQUAL)
        return TRUE;
    return AppendElement(&search->windows, &search->count, &search->room, window, 8);
}

} // namespace

int ReadHostText(HWND window, TextUnit **text, size_t *units)
{
    int lines = GetLineCount(window);
    size_t room = 0, used = 0;
    TextUnit *buffer = NULL;
    if (!ReserveElements((void **)&buffer, &room, 1, sizeof(TextUnit), 4096))
        return 0;
    for (int line = 0; line < lines; ++line) {
        size_t need = GetLogicalLineW(line, NULL, 0, window);
        if (need == 0)
            break;
        if (!ReserveElements((void **)&buffer, &room, used + need + 2, sizeof(TextUnit), 4096)) {
            free(buffer);
            return 0;
        }
        if (line > 0) {
            buffer[used++] = '\r';
            buffer[used++] = '\n';
        }
        size_t whole = GetLogicalLineW(line, buffer + used, need, window);
        // A line that changed between the two questions is taken as far as it was written.
        size_t written = whole == need ? need - 1 : TextLength(buffer + used, need - 1);
        used += written;
    }
    buffer[used] = 0;
    *text = buffer;
    *units = used;
    return 1;
}

int ReadShelfDocuments(HWND editor, const TextUnit *shelfRoot, HostDocument **documents, size_t *count)
{
    *documents = NULL;
    *count = 0;
    if (!editor || !IsWindow(editor))
        return 1;
    WindowSearch search;
    search.editor = editor;
    search.room = 0;
    search.count = 0;
    search.windows = NULL;
    if (!AppendElement(&search.windows, &search.count, &search.room, editor, 8))
        return 0;
    if (GetClassNameW(editor, search.className, 64))
        EnumThreadWindows(GetWindowThreadProcessId(editor, NULL), CollectEditor, (LPARAM)&search);
    *documents = (HostDocument *)calloc(search.count, sizeof(HostDocument));
    if (!*documents) {
        free(search.windows);
        return 0;
    }
    for (size_t w = 0; w < search.count; ++w) {
        wchar_t path[MAX_PATH], full[PathUnits];
        if (GetFilePath(path, search.windows[w]) != PathRead)
            continue;
        DWORD length = GetFullPathNameW(path, PathUnits, full, NULL);
        if (length == 0 || length >= PathUnits || !IsShelfFile(full, shelfRoot))
            continue;
        int twice = 0;
        for (size_t d = 0; d < *count; ++d)
            twice |= CompareStringOrdinal((*documents)[d].path, -1, full, -1, TRUE) == CSTR_EQUAL;
        if (twice)
            continue;
        HostDocument &document = (*documents)[*count];
        if (!ReadHostText(search.windows[w], &document.text, &document.units))
            continue;
        TextCopy(document.path, PathUnits, full);
        ++*count;
    }
    free(search.windows);
    return 1;
}

