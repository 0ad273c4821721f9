// The card format and the locator: every operation moves the host's caret on EditorWindow;
// no document text is copied. `manageRedraw` nonzero: switch redraw off and on around the moves.
#pragma once
#include <windows.h>
#include "host/host_numbers.h"

#define CardMarkPattern L"^@$"
#define UnsortedStamp L"9999/99/99(99:99:99)"

int FindCardStart(int manageRedraw);
int FindNextCardStart(int manageRedraw);
int FindPrevCardStart(int manageRedraw);
int SelectCard(int manageRedraw);
// The caret card's stamp line into a LineUnits buffer, cut to LineBytes - 1 ANSI bytes.
int ReadStampLine(wchar_t *buffer);
int MakeTimestamp(wchar_t *buffer); // LineUnits buffer
int PositionViewAfterJump();
// The caret stands at column 0 of the line a jump landed on. When that line is a card mark, the
// line below it is not, and the line two below exists and is not a mark: selects that title
// line to its end and returns 1. Otherwise leaves the caret where it landed (the start of the
// landing line; the document end after the last card) with nothing selected and returns 0.
int SelectJumpTitle();
// 1 when logical line `line` exists and its whole text is the card mark; the caret is left at
// the start of that line.
int IsMarkLine(long line);
// 1 when the text from the caret to the end of its line is the card mark; the caret stays
// where it was, nothing selected.
int RestOfLineIsMark();
// The position the caret's card is found from (the caret is left there): the start of a
// selection that ends exactly where its first card ends (a card selected whole), else the
// caret. Every locator operation starts from it.
HostPoint CardSearchOrigin();
int CmdSelectCard();
