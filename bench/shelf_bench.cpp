// The shelf's benchmark: a generated shelf of 1,000 notebooks and 100,000 Japanese cards in
// three encodings and nested folders, read by the shelf reader in this process (a stand-in
// editor holding one of them open) and set against the plain reading of the same bytes; the
// second opening; search keystrokes against a plain byte search; the index's memory against
// the shelf's size on disk; and the editor's longest wait while the reading runs, measured by
// the stand-in's latency probe. Prints a table of medians (Markdown) on stdout; always exits 0.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tlhelp32.h>
#include <algorithm>
#include <string>
#include <vector>

#include "base/plugin_state.h"
#include "hostsim/host.h"
#include "hostsim/latency_probe.h"
#include "shelf/shelf_answers.h"
#include "shelf/shelf_decode.h"
#include "shelf/shelf_reader.h"
#include "settings/settings_store.h"
#include "plugin/command_table.h"
#include "plugin/window_events.h"
#include "settings/settings_store.h"

namespace {

const int Warmups = 1;
int Runs = 5;
const int Files = 1000;
const int CardsPerFile = 100;
const int Folders = 10; // the base folder and nine subfolders, each with a nested one
const UINT MsgProgress = WM_APP + 7;

double Now()
{
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return (double)count.QuadPart / (double)frequency.QuadPart;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Largest(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// ---- The shelf -------------------------------------------------------------------------

unsigned Seed = 20261221;
unsigned Next() { return Seed = Seed * 1103515245u + 12345u, (Seed >> 16) & 0x7FFF; }

const wchar_t *const Words[] = {
    L"会議", L"予定", L"表示", L"ソフト", L"能力", L"資料", L"確認", L"連絡", L"東京", L"大阪",
    L"報告", L"整理", L"検討", L"作業", L"買い物", L"読書", L"メモ", L"アイデア", L"電話", L"表計算",
    L"ソース", L"機能", L"修正", L"調査", L"打ち合わせ", L"旅行", L"日記", L"課題", L"計画", L"本棚",
};
const wchar_t *const AsciiWords[] = {L"memo", L"TODO", L"Windows", L"STK", L"wine", L"Build"};
// Forms the code page cannot hold, in the UTF-8 and UTF-16 notebooks only.
const wchar_t *const WideOnly[] = {L"\U0001F600", L"\U00020BB7", L"caf\u00E9", L"\u00E9t\u00E9"};

// Rarer words: two of these characters, 1,600 compounds.
const wchar_t Kanji[] = L"山川田中村本木林森石金銀花草水火土風雨雪空海島橋道駅町市県国店家庭窓扉机椅紙筆声歌";

std::wstring Phrase(int minUnits, int maxUnits, bool wideOnly)
{
    int target = minUnits + (int)(Next() % (unsigned)(maxUnits - minUnits + 1));
    std::wstring out;
    const unsigned kanji = (unsigned)(sizeof Kanji / sizeof Kanji[0] - 1);
    while ((int)out.size() < target) {
        unsigned pick = Next() % 16;
        if (pick == 0) out += AsciiWords[Next() % 6];
        else if (pick == 1 && Next() % 4 == 0) out += L"ＭＥＭＯ"; // folds to memo
        else if (pick == 2 && wideOnly) out += WideOnly[Next() % 4];
        else if (pick < 9) out += std::wstring(1, Kanji[Next() % kanji]) + Kanji[Next() % kanji];
        else out += Words[Next() % (sizeof Words / sizeof Words[0])];
        out += (Next() % 4 == 0) ? L"、" : L"の";
    }
    // Never ends inside a surrogate pair.
    size_t cut = (size_t)target;
    if (cut < out.size() && out[cut - 1] >= 0xD800 && out[cut - 1] <= 0xDBFF) ++cut;
    return out.substr(0, cut);
}

// The stamp of card `g` of the whole shelf: distinct, a few seconds apart.
std::wstring StampOf(long g)
{
    SYSTEMTIME base = {2020, 1, 0, 1, 0, 0, 0, 0};
    FILETIME ft;
    SystemTimeToFileTime(&base, &ft);
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    t.QuadPart += (ULONGLONG)g * 37 * 10000000ull;
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    SYSTEMTIME s;
    FileTimeToSystemTime(&ft, &s);
    wchar_t buf[32];
    swprintf(buf, 32, L"%04u/%02u/%02u(%02u:%02u:%02u)", s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute, s.wSecond);
    return buf;
}

enum Encoding { Cp932, Utf8Bom, Utf8Plain, Utf16Bom };

struct ShelfFile {
    std::wstring relative; // from the base folder
    Encoding encoding;
};

std::wstring BaseFolder, OutsideFile;
std::vector<ShelfFile> Layout;
std::vector<std::wstring> FullPaths;
size_t ShelfBytes = 0;

// Where file `f` lies: a tenth in the base folder, the rest in nine subfolders of it, half of
// those one level deeper.
std::wstring RelativeOf(int f)
{
    wchar_t name[64];
    swprintf(name, 64, L"本_%04d.stk", f);
    int folder = f % Folders;
    if (folder == 0) return name;
    wchar_t sub[64];
    if ((f / Folders) % 2) swprintf(sub, 64, L"棚%02d\\古い\\", folder);
    else swprintf(sub, 64, L"棚%02d\\", folder);
    return std::wstring(sub) + name;
}

// A link line in card `c` of file `f` (every seventh card has one): an index line of each
// kind into another notebook, an anchor line to this notebook's anchor card, a pin line; a
// few point at a missing file, at a stamp that is nowhere, or outside the shelf.
std::wstring LinkLine(int f, int c)
{
    int other = (f * 7 + c * 13 + 1) % Files;
    long target = (long)other * CardsPerFile + (c * 3) % CardsPerFile;
    std::wstring path = L"%ORVELPATH%\\" + RelativeOf(other);
    std::wstring title = Phrase(6, 14, false);
    switch ((f + c) % 9) {
    case 0: return title + L"\t" + path + L"\"" + StampOf(target) + L"\"";
    case 1: return L"anc=" + title + L"\t" + path + L"\"" + StampOf(target) + L"\"";
    case 2: return L"pin=" + title + L"\t" + path + L"\"" + StampOf(target) + L"\"";
    case 3: return L"anc=" + title + L"\"" + StampOf((long)f * CardsPerFile + 1) + L"\""; // card 1 is the anchor card
    case 4: return L"pin=" + title + L"\"" + StampOf((long)f * CardsPerFile + c) + L"\"";
    case 5: return title + L"\t" + BaseFolder + L"\\" + RelativeOf(other) + L"\"" + StampOf(target) + L"\"";
    case 6: return title + L"\t%ORVELPATH%\\ない\\消えた.stk\"" + StampOf(target) + L"\"";
    case 7: return title + L"\t" + path + L"\"1999/01/01(00:00:00)\"";
    default: return title + L"\t" + OutsideFile + L"\"2019/12/31(23:59:59)\"";
    }
}

std::wstring NotebookText(int f, bool wideOnly)
{
    std::wstring text;
    text.reserve(CardsPerFile * 200);
    text += L"本棚の試験用ノート\r\n"; // a line above the first card
    for (int c = 0; c < CardsPerFile; ++c) {
        long g = (long)f * CardsPerFile + c;
        text += L"@\r\n" + StampOf(g) + L"\r\n";
        text += (c == 1 ? L"anc=" : L"") + Phrase(8, 24, wideOnly) + L"\r\n";
        if (c % 11 == 5) text += StampOf(g + 5000000) + L"\r\n"; // restamped: the earlier stamp kept
        int lines = 2 + (int)(Next() % 5);
        for (int l = 0; l < lines; ++l) text += Phrase(15, 40, wideOnly) + L"\r\n";
        if (c % 7 == 3) text += LinkLine(f, c) + L"\r\n";
    }
    return text;
}

std::string Encode(const std::wstring &text, Encoding encoding)
{
    std::string out;
    if (encoding == Utf16Bom) {
        out = "\xFF\xFE";
        out.append((const char *)text.data(), text.size() * 2);
        return out;
    }
    UINT page = encoding == Cp932 ? 932 : CP_UTF8;
    int n = WideCharToMultiByte(page, 0, text.data(), (int)text.size(), NULL, 0, NULL, NULL);
    std::string bytes((size_t)n, '\0');
    WideCharToMultiByte(page, 0, text.data(), (int)text.size(), &bytes[0], n, NULL, NULL);
    return encoding == Utf8Bom ? "\xEF\xBB\xBF" + bytes : bytes;
}

bool WriteFileBytes(const std::wstring &path, const std::string &bytes)
{
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    WriteFile(f, bytes.data(), (DWORD)bytes.size(), &put, NULL);
    CloseHandle(f);
    return put == bytes.size();
}

void DeleteTree(const std::wstring &dir)
{
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = dir + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) DeleteTree(full);
            else DeleteFileW(full.c_str());
        } while (FindNextFileW(h, &found));
        FindClose(h);
    }
    RemoveDirectoryW(dir.c_str());
}

// The whole shelf, the same bytes every run: a third of the notebooks CP932, a third UTF-8
// (every other one with its BOM), a third UTF-16LE with its BOM; a few files beside them
// that are no notebooks; one notebook outside the base folder that index lines name.
size_t EncodingCount[4];

bool MakeShelf(const std::wstring &root)
{
    BaseFolder = root + L"\\本棚";
    OutsideFile = root + L"\\外\\外の本.stk";
    DeleteTree(root);
    CreateDirectoryW(root.c_str(), NULL);
    CreateDirectoryW(BaseFolder.c_str(), NULL);
    CreateDirectoryW((root + L"\\外").c_str(), NULL);
    for (int folder = 1; folder < Folders; ++folder) {
        wchar_t sub[64];
        swprintf(sub, 64, L"\\棚%02d", folder);
        CreateDirectoryW((BaseFolder + sub).c_str(), NULL);
        CreateDirectoryW((BaseFolder + sub + L"\\古い").c_str(), NULL);
    }
    Seed = 20261221;
    for (int f = 0; f < Files; ++f) {
        Encoding e = f % 3 == 0 ? Cp932 : f % 3 == 1 ? (f % 2 ? Utf8Bom : Utf8Plain) : Utf16Bom;
        ShelfFile file = {RelativeOf(f), e};
        std::string bytes = Encode(NotebookText(f, e != Cp932), e);
        std::wstring full = BaseFolder + L"\\" + file.relative;
        if (!WriteFileBytes(full, bytes)) {
            fprintf(stderr, "shelf bench: cannot write file %d\n", f);
            return false;
        }
        Layout.push_back(file);
        FullPaths.push_back(full);
        ShelfBytes += bytes.size();
        ++EncodingCount[e];
    }
    WriteFileBytes(BaseFolder + L"\\読んでね.txt", "no notebook\r\n");
    WriteFileBytes(BaseFolder + L"\\棚01\\index.stk.bak", "@\r\n2020/01/01(00:00:00)\r\nold\r\n");
    WriteFileBytes(OutsideFile, Encode(NotebookText(Files, false), Cp932));
    return true;
}

// ---- Reading -----------------------------------------------------------------------------

// Threads of this process now (the reader's workers among them while it runs).
int ThreadCount()
{
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    int n = 0;
    DWORD self = GetCurrentProcessId();
    for (BOOL more = Thread32First(snap, &entry); more; more = Thread32Next(snap, &entry))
        n += entry.th32OwnerProcessID == self;
    CloseHandle(snap);
    return n;
}

bool SampleThreads;
int MostThreads;

LRESULT CALLBACK NotifyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MsgProgress) {
        if (SampleThreads) MostThreads = std::max(MostThreads, ThreadCount());
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND Notify, EditorWindow;

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// One opening as the shelf window makes it: started on this (the editor's) thread, then the
// thread goes on handling its messages until the reading is done. Seconds, or -1 when the
// reading could not start. The moments its parts ended, seen from this thread (within a
// millisecond), go into `phases` when given: StartShelfReading returned (the host's documents
// read), the files found, every found book whole, done (the outside targets and the stamp
// places made).
struct Phases {
    double started, found, books, done;
};
std::vector<Phases> PhaseRuns[2]; // first readings, second openings

double TimeReading(Phases *phases = nullptr)
{
    double start = Now();
    if (!StartShelfReading(BaseFolder.c_str(), EditorWindow, Notify, MsgProgress)) return -1;
    Phases p = {Now() - start, 0, 0, 0};
    while (!ShelfReadingDone()) {
        MsgWaitForMultipleObjects(0, NULL, FALSE, 1, QS_ALLINPUT);
        Pump();
        if (!phases) continue;
        size_t found = ShelfFilesFound();
        if (found && !p.found) p.found = Now() - start;
        if (found && !p.books && ShelfBooksReady() >= found) p.books = Now() - start;
    }
    double end = Now();
    p.done = end - start;
    if (!p.found) p.found = p.done;
    if (!p.books) p.books = p.done;
    if (phases) *phases = p;
    Pump();
    return end - start;
}

// The floor: the same files opened, read whole and closed, by `threads` threads taking them in
// turn, the bytes touched once.
struct PlainReader {
    volatile LONG next;
    volatile LONG sum;
};
PlainReader Plain;

DWORD WINAPI PlainWorker(void *)
{
    std::vector<unsigned char> buffer(1 << 16);
    LONG sum = 0;
    for (;;) {
        LONG i = InterlockedIncrement(&Plain.next) - 1;
        if (i >= (LONG)FullPaths.size()) break;
        HANDLE f = CreateFileW(FullPaths[(size_t)i].c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, NULL);
        if (f == INVALID_HANDLE_VALUE) continue;
        LARGE_INTEGER size = {};
        GetFileSizeEx(f, &size);
        if ((size_t)size.QuadPart > buffer.size()) buffer.resize((size_t)size.QuadPart);
        DWORD got = 0;
        ReadFile(f, buffer.data(), (DWORD)size.QuadPart, &got, NULL);
        CloseHandle(f);
        for (DWORD b = 0; b < got; b += 64) sum += buffer[b];
    }
    InterlockedExchangeAdd(&Plain.sum, sum);
    return 0;
}

double TimePlainReading(int threads)
{
    Plain.next = 0;
    double start = Now();
    std::vector<HANDLE> workers;
    for (int t = 1; t < threads; ++t) workers.push_back(CreateThread(NULL, 0, PlainWorker, NULL, 0, NULL));
    PlainWorker(NULL);
    for (HANDLE h : workers) {
        WaitForSingleObject(h, INFINITE);
        CloseHandle(h);
    }
    return Now() - start;
}

// Finding the files alone, as any reading of the shelf must: the folders walked.
size_t WalkFolder(const std::wstring &dir)
{
    size_t n = 0;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return 0;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) n += WalkFolder(dir + L"\\" + name);
        else n += name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".stk") == 0;
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return n;
}

// The process's committed private memory (Wine keeps PrivateUsage at 0; PagefileUsage is the
// same figure there).
size_t CommittedBytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

// ---- What a reading is made of --------------------------------------------------------

// The reading's own work, one part after the other on one thread, from bytes already in
// memory: the decoding of every file, the taking apart of every text, the stamp places.
struct ReadingParts {
    double decode, index, places;
    double together; // decoding and taking apart, file by file, on the reader's threads
};

struct InMemory {
    const std::vector<std::string> *bytes;
    std::vector<ShelfBook *> *books;
    volatile LONG next;
};
InMemory Memory;

DWORD WINAPI InMemoryWorker(void *)
{
    for (;;) {
        LONG i = InterlockedIncrement(&Memory.next) - 1;
        if (i >= (LONG)Memory.bytes->size()) break;
        const std::string &b = (*Memory.bytes)[(size_t)i];
        TextUnit *text = NULL;
        size_t units = 0;
        ShelfBook *book = (*Memory.books)[(size_t)i];
        if (DecodeShelfFile((const unsigned char *)b.data(), b.size(), &text, &units)) IndexBookText(book, text, units);
    }
    return 0;
}

ReadingParts MeasureParts(int threads)
{
    ReadingParts parts = {};
    std::vector<std::string> bytes(FullPaths.size());
    for (size_t i = 0; i < FullPaths.size(); ++i) {
        HANDLE f = CreateFileW(FullPaths[i].c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
        if (f == INVALID_HANDLE_VALUE) continue;
        DWORD size = GetFileSize(f, NULL), got = 0;
        bytes[i].resize(size);
        if (size) ReadFile(f, &bytes[i][0], size, &got, NULL);
        CloseHandle(f);
    }
    std::vector<TextUnit *> texts(bytes.size(), nullptr);
    std::vector<size_t> units(bytes.size(), 0);
    double t0 = Now();
    for (size_t i = 0; i < bytes.size(); ++i)
        DecodeShelfFile((const unsigned char *)bytes[i].data(), bytes[i].size(), &texts[i], &units[i]);
    double t1 = Now();
    Shelf shelf = {};
    std::vector<ShelfBook *> books(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        books[i] = (ShelfBook *)calloc(1, sizeof(ShelfBook));
        wcsncpy(books[i]->path, FullPaths[i].c_str(), PathUnits - 1);
        books[i]->size = bytes[i].size();
        if (texts[i]) IndexBookText(books[i], texts[i], units[i]);
        else books[i]->state = BookUnreadable;
    }
    double t2 = Now();
    shelf.books = books.data();
    shelf.count = shelf.capacity = books.size();
    BuildStampPlaces(&shelf);
    double t3 = Now();
    for (ShelfBook *b : books) {
        FreeBookIndex(b);
        free(b);
    }
    free(shelf.places);
    // The same two steps again, each file decoded and taken apart by whichever of the
    // threads takes it, as the reader's workers do.
    for (size_t i = 0; i < bytes.size(); ++i) {
        books[i] = (ShelfBook *)calloc(1, sizeof(ShelfBook));
        books[i]->size = bytes[i].size();
    }
    Memory.bytes = &bytes;
    Memory.books = &books;
    Memory.next = 0;
    double t4 = Now();
    std::vector<HANDLE> workers;
    for (int t = 1; t < threads; ++t) workers.push_back(CreateThread(NULL, 0, InMemoryWorker, NULL, 0, NULL));
    InMemoryWorker(NULL);
    for (HANDLE h : workers) {
        WaitForSingleObject(h, INFINITE);
        CloseHandle(h);
    }
    parts.together = Now() - t4;
    for (ShelfBook *b : books) {
        FreeBookIndex(b);
        free(b);
    }
    parts.decode = t1 - t0;
    parts.index = t2 - t1;
    parts.places = t3 - t2;
    return parts;
}

// ---- The shelf window ---------------------------------------------------------------------

// The search window's command: its opening starts the reading, its modal loop handles the
// editor thread's messages meanwhile. The owner closes it (IDCANCEL, as Esc) from its
// WM_ENTERIDLE once the reading is done; a timer of the owner's keeps the idle messages
// coming.
const int ShelfSearchCommand = 40052;
bool WindowShown, ClosePosted;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX) {
        WindowShown = true;
        if (!ClosePosted && ShelfReadingDone()) {
            ClosePosted = true;
            PostMessageW((HWND)lParam, WM_COMMAND, IDCANCEL, 0);
        }
        return 0;
    }
    if (message == WM_TIMER) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND Owner;

// Seconds from the command to its return, the window closed once the reading was done; -1
// when the command opened no window (a build without the shelf window).
double TimeShelfWindow()
{
    WindowShown = ClosePosted = false;
    SetTimer(Owner, 1, 20, NULL);
    double start = Now();
    RunCommand(Owner, ShelfSearchCommand);
    double end = Now();
    KillTimer(Owner, 1);
    Pump();
    return WindowShown && ClosePosted ? end - start : -1;
}

// ---- What the index holds ------------------------------------------------------------------

struct IndexMemory {
    size_t text, changed, cards, links, lines, jumps, places, records;
    size_t Total() const { return text + changed + cards + links + lines + jumps + places + records; }
};

IndexMemory CountIndexMemory(const Shelf &shelf)
{
    IndexMemory m = {};
    for (size_t i = 0; i < shelf.count; ++i) {
        const ShelfBook &b = *shelf.books[i];
        m.records += sizeof(ShelfBook);
        m.text += b.folded ? (b.units + 1) * sizeof(TextUnit) : 0;
        m.changed += b.changedCount * (sizeof(uint32_t) + sizeof(TextUnit));
        m.cards += b.cardCount * sizeof(ShelfCard);
        m.links += b.linkCount * sizeof(ShelfLink);
        m.lines += b.lineCount * sizeof(uint32_t);
        m.jumps += b.jumpStampCount * sizeof(uint64_t);
    }
    m.records += shelf.capacity * sizeof(ShelfBook *);
    m.places = shelf.placeCount * sizeof(StampPlace);
    return m;
}

struct ShelfCounts {
    size_t books, outside, unreadable, fromHost, cards, links;
};

ShelfCounts CountShelf(const Shelf &shelf)
{
    ShelfCounts c = {};
    for (size_t i = 0; i < shelf.count; ++i) {
        const ShelfBook &b = *shelf.books[i];
        if (b.outside) {
            ++c.outside;
            continue;
        }
        ++c.books;
        c.unreadable += b.state == BookUnreadable;
        c.fromHost += b.state == BookFromHost;
        c.cards += b.cardCount;
        c.links += b.linkCount;
    }
    return c;
}

// ---- Search --------------------------------------------------------------------------------

// The plain byte search: each word's UTF-16 bytes found with memchr and memcmp over every
// shelf book's text, every occurrence counted (at unit boundaries).
size_t PlainSearch(const Shelf &shelf, const std::wstring &query)
{
    std::vector<std::wstring> words;
    std::wstring word;
    for (wchar_t u : query + L" ") {
        if (IsQueryBlank(u)) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += FoldUnit(u);
        }
    }
    size_t hits = 0;
    for (const std::wstring &w : words) {
        const unsigned char *needle = (const unsigned char *)w.data();
        size_t needleBytes = w.size() * sizeof(wchar_t);
        for (size_t i = 0; i < shelf.count; ++i) {
            const ShelfBook &b = *shelf.books[i];
            if (b.outside || !b.folded) continue;
            const unsigned char *p = (const unsigned char *)b.folded;
            const unsigned char *end = p + b.units * sizeof(TextUnit);
            while ((size_t)(end - p) >= needleBytes) {
                const unsigned char *at = (const unsigned char *)memchr(p, needle[0], (size_t)(end - p) - needleBytes + 1);
                if (!at) break;
                if (((at - (const unsigned char *)b.folded) & 1) == 0 && memcmp(at, needle, needleBytes) == 0) ++hits;
                p = at + 1;
            }
        }
    }
    return hits;
}

struct Keystroke {
    std::wstring query;
    size_t rows;
    double search, plain;
};

// The queries as typed: each one's every prefix a keystroke (a trailing blank included).
const wchar_t *const Queries[] = {
    L"打ち合わせ", L"会議 予定", L"memo", L"ＭＥＭＯ 表示", L"ソフト　能力 確認", L"本棚", L"\U00020BB7",
};

std::vector<Keystroke> MeasureSearch(const Shelf &shelf, size_t books)
{
    std::vector<Keystroke> out;
    for (const wchar_t *q : Queries) {
        std::wstring query = q;
        for (size_t n = 1; n <= query.size(); ++n) {
            if (query[n - 1] >= 0xD800 && query[n - 1] <= 0xDBFF) continue; // half a character is never typed
            std::wstring typed = query.substr(0, n);
            std::vector<double> searches, plains;
            size_t rows = 0, hits = 0;
            for (int r = 0; r < Warmups + Runs; ++r) {
                ShelfHits found = {};
                double t0 = Now();
                SearchShelf(shelf, books, (const TextUnit *)typed.c_str(), typed.size(), &found);
                double t1 = Now();
                rows = found.count;
                FreeShelfHits(&found);
                double t2 = Now();
                hits += PlainSearch(shelf, typed);
                double t3 = Now();
                if (r < Warmups) continue;
                searches.push_back(t1 - t0);
                plains.push_back(t3 - t2);
            }
            if (hits == 1) printf("\n"); // keeps the plain search from being optimised away
            out.push_back({typed, rows, Median(searches), Median(plains)});
        }
    }
    return out;
}

std::string Utf8(const std::wstring &text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), NULL, 0, NULL, NULL);
    std::string out((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), &out[0], n, NULL, NULL);
    return out;
}

// The table's text is UTF-8 (the program's stdout goes to a UTF-8 terminal and file); the
// query shown with its blanks made visible.
std::string ShownQuery(const std::wstring &query)
{
    std::wstring shown;
    for (wchar_t u : query) shown += u == L' ' ? std::wstring(L"␣") : u == 0x3000 ? std::wstring(L"□") : std::wstring(1, u);
    return Utf8(shown);
}

const char *Verdict(bool ok) { return ok ? "ok" : "MISSED"; }

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (strcmp(argv[i], "--runs") == 0) Runs = atoi(argv[i + 1]);
    if (Runs < 1) Runs = 1;
    // --parts: the reading's own parts alone (decoding, taking apart), for a profiler.
    bool partsOnly = false;
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], "--parts") == 0) partsOnly = true;
    PluginState.ModuleHandle = GetModuleHandleA(NULL);
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&classes);

    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    std::wstring root = std::wstring(temp) + L"qiro_shelf_bench";
    double madeAt = Now();
    if (!MakeShelf(root)) return 0;
    double making = Now() - madeAt;
    WriteBaseDir(BaseFolder.c_str());
    if (partsOnly) {
        for (int r = 0; r < Runs; ++r) {
            ReadingParts p = MeasureParts(4);
            printf("decoding %.1f ms, taking apart %.1f ms, stamp places %.1f ms (one thread); both on 4 threads %.1f ms\n",
                   p.decode * 1000, p.index * 1000, p.places * 1000, p.together * 1000);
        }
        DeleteSettingsKey();
        DeleteTree(root);
        return 0;
    }

    WNDCLASSW wc = {};
    wc.lpfnWndProc = NotifyProc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = L"QiroShelfBenchNotify";
    RegisterClassW(&wc);
    Notify = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, wc.hInstance, NULL);
    WNDCLASSW owner = {};
    owner.lpfnWndProc = OwnerProc;
    owner.hInstance = GetModuleHandleW(NULL);
    owner.lpszClassName = L"QiroShelfBenchOwner";
    RegisterClassW(&owner);
    Owner = CreateWindowExW(0, owner.lpszClassName, L"bench", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, NULL, NULL,
                            owner.hInstance, NULL);

    // The stand-in editor holds one notebook of the shelf open, its text there not that of
    // its file: the reader takes that one from the host.
    hostsim::EditorOptions options;
    hostsim::Editor *editor = hostsim::Host::Instance().OpenQuiet("", options, "STK");
    editor->Doc().SetText(NotebookText(Files + 1, true));
    editor->SetPath(FullPaths[2]);
    EditorWindow = editor->Window();
    PluginState.EditorWindow = EditorWindow;

    printf("## Shelf benchmark (%d runs after %d warm-up, medians)\n\n", Runs, Warmups);
    printf("Shelf: %d notebooks, %d cards each, %u bytes on disk (CP932 %u, UTF-8 with BOM %u, UTF-8 without %u, "
           "UTF-16LE %u files) in the base folder and 18 subfolders; made in %.1f s. One of them is open in the "
           "stand-in editor, its text there not that of its file.\n\n",
           Files, CardsPerFile, (unsigned)ShelfBytes, (unsigned)EncodingCount[Cp932], (unsigned)EncodingCount[Utf8Bom],
           (unsigned)EncodingCount[Utf8Plain], (unsigned)EncodingCount[Utf16Bom], making);

    // The reader's own thread count, seen while it runs; the memory the process committed
    // for the index (this first reading in the process takes its memory from the system).
    int before = ThreadCount();
    SampleThreads = true;
    MostThreads = before;
    ReleaseShelf();
    size_t committedBefore = CommittedBytes();
    TimeReading();
    size_t committedAfter = CommittedBytes();
    SampleThreads = false;
    int readerThreads = MostThreads - before;
    bool threadsSeen = readerThreads > 0;
    if (!threadsSeen) {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        readerThreads = (int)si.dwNumberOfProcessors;
    }

    std::vector<double> firsts, seconds, plainsN, plainsOne, walks, firstRatios, secondRatios;
    for (int r = 0; r < Warmups + Runs; ++r) {
        double walkStart = Now();
        size_t found = WalkFolder(BaseFolder);
        double walk = Now() - walkStart;
        if (found != (size_t)Files) fprintf(stderr, "shelf bench: the walk found %u notebooks\n", (unsigned)found);
        // The floors and the reading in either order by turns, under the same load.
        double plainN = 0, plainOne = 0, first = 0, second = 0;
        Phases firstPhases = {}, secondPhases = {};
        auto reading = [&] {
            ReleaseShelf();
            first = TimeReading(&firstPhases);
            second = TimeReading(&secondPhases);
        };
        auto floors = [&] {
            plainN = TimePlainReading(readerThreads);
            plainOne = TimePlainReading(1);
        };
        if (r % 2 == 0) {
            floors();
            reading();
        } else {
            reading();
            floors();
        }
        if (r < Warmups) continue;
        firsts.push_back(first);
        seconds.push_back(second);
        plainsN.push_back(plainN);
        plainsOne.push_back(plainOne);
        walks.push_back(walk);
        firstRatios.push_back(first / plainN);
        secondRatios.push_back(second / first);
        PhaseRuns[0].push_back(firstPhases);
        PhaseRuns[1].push_back(secondPhases);
    }

    std::vector<double> decodes, indexes, placings, togethers;
    for (int r = 0; r < Warmups + Runs; ++r) {
        ReadingParts p = MeasureParts(readerThreads);
        if (r < Warmups) continue;
        decodes.push_back(p.decode);
        indexes.push_back(p.index);
        placings.push_back(p.places);
        togethers.push_back(p.together);
    }

    const Shelf &shelf = CurrentShelf();
    ShelfCounts counts = CountShelf(shelf);
    IndexMemory memory = CountIndexMemory(shelf);
    size_t books = ShelfBooksReady();

    std::vector<Keystroke> keys = MeasureSearch(shelf, books);
    std::vector<double> keySearch, keyRatio;
    for (const Keystroke &k : keys) {
        keySearch.push_back(k.search);
        keyRatio.push_back(k.plain > 0 ? k.search / k.plain : 0);
    }

    // The editor's longest wait: the probe on while a first reading and a second opening run.
    std::vector<double> waitsFirst, waitsSecond, probes;
    for (int r = 0; r < Runs; ++r) {
        ReleaseShelf();
        hostsim::StartLatencyProbe();
        TimeReading();
        hostsim::StopLatencyProbe();
        hostsim::LatencyReport a = hostsim::CurrentLatency();
        hostsim::StartLatencyProbe();
        TimeReading();
        hostsim::StopLatencyProbe();
        hostsim::LatencyReport b = hostsim::CurrentLatency();
        waitsFirst.push_back(a.maxMs);
        waitsSecond.push_back(b.maxMs);
        probes.push_back((double)a.probes);
    }
    // The same through the shelf window itself, when this build has it.
    std::vector<double> waitsWindow, windowTimes;
    for (int r = 0; r < Runs; ++r) {
        ReleaseShelf();
        hostsim::StartLatencyProbe();
        double took = TimeShelfWindow();
        hostsim::StopLatencyProbe();
        if (took < 0) break;
        windowTimes.push_back(took);
        waitsWindow.push_back(hostsim::CurrentLatency().maxMs);
    }
    double worstWait = std::max(std::max(Largest(waitsFirst), Largest(waitsSecond)), Largest(waitsWindow));

    double firstRatio = Median(firstRatios), secondRatio = Median(secondRatios);
    double memoryRatio = (double)memory.Total() / (double)ShelfBytes;
    double searchMedian = Median(keySearch), searchRatio = Median(keyRatio);

    printf("### Goals, this run\n\n");
    printf("| goal | measured | |\n|---|---:|---|\n");
    printf("| first reading against the plain reading with the reader's %d threads: <= 1.5 | %.2f | %s |\n",
           readerThreads, firstRatio, Verdict(firstRatio <= 1.5));
    printf("| second opening, nothing changed, against the first: <= 0.1 | %.3f | %s |\n", secondRatio,
           Verdict(secondRatio <= 0.1));
    printf("| search keystroke, median of all keystrokes: <= 50 ms | %.1f ms | %s |\n", searchMedian * 1000,
           Verdict(searchMedian <= 0.050));
    printf("| search keystroke against the plain byte search, median: <= 2 | %.2f | %s |\n", searchRatio,
           Verdict(searchRatio <= 2.0));
    printf("| index memory against the shelf's size on disk: <= 2 | %.2f | %s |\n", memoryRatio,
           Verdict(memoryRatio <= 2.0));
    printf("| the editor's longest wait while reading, worst of %d first readings, %d second openings and %u "
           "shelf windows: <= 100 ms | %.1f ms | %s |\n",
           Runs, Runs, (unsigned)waitsWindow.size(), worstWait, Verdict(worstWait <= 100.0));

    printf("\n### 1. Reading\n\n");
    printf("The reader's worker threads: %d (%s).\n\n", readerThreads,
           threadsSeen ? "threads of this process seen while it read, beyond those before" : "not seen; the processors assumed");
    printf("| | ms (median) |\n|---|---:|\n");
    printf("| first reading (StartShelfReading after ReleaseShelf, until ShelfReadingDone) | %.1f |\n", Median(firsts) * 1000);
    printf("| plain reading, %d threads (open, read whole, close each file) | %.1f |\n", readerThreads,
           Median(plainsN) * 1000);
    printf("| plain reading, 1 thread | %.1f |\n", Median(plainsOne) * 1000);
    printf("| of any reading: the folders walked alone (FindFirstFile) | %.1f |\n", Median(walks) * 1000);
    printf("| second opening, nothing changed | %.1f |\n", Median(seconds) * 1000);
    printf("| the reading's own work on one thread, from the bytes in memory: decoding every file (DecodeShelfFile) | %.1f |\n",
           Median(decodes) * 1000);
    printf("| ... taking every text apart (IndexBookText) | %.1f |\n", Median(indexes) * 1000);
    printf("| ... the stamp places (BuildStampPlaces) | %.1f |\n", Median(placings) * 1000);
    printf("| decoding and taking apart from the bytes in memory, %d threads | %.1f |\n", readerThreads,
           Median(togethers) * 1000);
    printf("\nWhere the reading's time went, seen from the editor's thread (ms from the start, medians):\n\n");
    printf("| | host's documents read (StartShelfReading returned) | files found | every book whole | done |\n"
           "|---|---:|---:|---:|---:|\n");
    const char *const phaseNames[] = {"first reading", "second opening"};
    for (int k = 0; k < 2; ++k) {
        std::vector<double> a, b, c, d;
        for (const Phases &p : PhaseRuns[k]) {
            a.push_back(p.started);
            b.push_back(p.found);
            c.push_back(p.books);
            d.push_back(p.done);
        }
        printf("| %s | %.1f | %.1f | %.1f | %.1f |\n", phaseNames[k], Median(a) * 1000, Median(b) * 1000,
               Median(c) * 1000, Median(d) * 1000);
    }
    printf("\n- first reading / plain reading with %d threads (median of the rounds): %.2f; against 1 thread: %.2f\n",
           readerThreads, firstRatio, Median(firsts) / Median(plainsOne));
    printf("- second opening / first reading (median of the rounds): %.3f\n", secondRatio);
    printf("- the shelf read: %u notebooks (%u from the host, %u unreadable), %u outside targets, %u cards, %u link lines\n",
           (unsigned)counts.books, (unsigned)counts.fromHost, (unsigned)counts.unreadable, (unsigned)counts.outside,
           (unsigned)counts.cards, (unsigned)counts.links);

    printf("\n### 2. Search keystrokes (SearchShelf over the %u books ready, %u of them outside targets it passes "
           "over; each keystroke's median of %d)\n\n",
           (unsigned)books, (unsigned)counts.outside, Runs);
    printf("| typed | rows | search ms | plain byte search ms | search / plain |\n|---|---:|---:|---:|---:|\n");
    for (const Keystroke &k : keys)
        printf("| %s | %u | %.2f | %.2f | %.2f |\n", ShownQuery(k.query).c_str(), (unsigned)k.rows, k.search * 1000,
               k.plain * 1000, k.plain > 0 ? k.search / k.plain : 0);
    printf("\n- all %u keystrokes: median %.2f ms, slowest %.2f ms; search / plain median %.2f\n", (unsigned)keys.size(),
           searchMedian * 1000, Largest(keySearch) * 1000, searchRatio);

    printf("\n### 3. Index memory (counted from the books' fields)\n\n");
    printf("| part | bytes |\n|---|---:|\n");
    printf("| folded text | %u |\n| changed units | %u |\n| cards | %u |\n| link lines | %u |\n| line starts | %u |\n"
           "| the stamps a jump finds, per book | %u |\n| stamp places | %u |\n| book records and the shelf's array | %u |\n| **all** | **%u** |\n| shelf on disk | %u |\n",
           (unsigned)memory.text, (unsigned)memory.changed, (unsigned)memory.cards, (unsigned)memory.links,
           (unsigned)memory.lines, (unsigned)memory.jumps, (unsigned)memory.places, (unsigned)memory.records, (unsigned)memory.Total(),
           (unsigned)ShelfBytes);
    double grown = (double)committedAfter - (double)committedBefore;
    printf("\n- index / disk: %.2f; the process's committed memory grew by %.0f bytes over its first reading, "
           "%.2f x the disk size\n",
           memoryRatio, grown, grown / (double)ShelfBytes);

    printf("\n### 4. The editor's longest wait (latency probe, a message every 10 ms)\n\n");
    printf("| | first reading | second opening |\n|---|---:|---:|\n");
    printf("| longest wait, median of %d runs, ms | %.1f | %.1f |\n", Runs, Median(waitsFirst), Median(waitsSecond));
    printf("| longest wait, worst run, ms | %.1f | %.1f |\n", Largest(waitsFirst), Largest(waitsSecond));
    printf("\n- probes handled during a first reading (median): %.0f\n", Median(probes));
    if (waitsWindow.empty())
        printf("- the shelf window (command %d): not in this build\n", ShelfSearchCommand);
    else
        printf("- through the shelf window (command %d, opened after ReleaseShelf and closed once the reading was done): "
               "longest wait median %.1f ms, worst %.1f ms; the command took %.1f ms (median)\n",
               ShelfSearchCommand, Median(waitsWindow), Largest(waitsWindow), Median(windowTimes) * 1000);
    if (!waitsWindow.empty()) {
        printf("- the shelf window's longest wait in each run, ms:");
        for (double w : waitsWindow) printf(" %.1f", w);
        printf("\n");
    }

    ReleaseShelf();
    hostsim::Host::Instance().Close(editor);
    PluginState.EditorWindow = NULL;
    Pump();
    DeleteSettingsKey();
    DeleteTree(root);
    return 0;
}
