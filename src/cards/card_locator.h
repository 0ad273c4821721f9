// The card format and the locator: every operation moves the host's caret on EditorWindow;
// no document text is copied. `manageRedraw` nonzero: switch redraw off and on around the moves.
#pragma once

#define CardMarkPattern "^@$"
#define StampFormat "%Y/%m/%d(%H:%M:%S)"
#define UnsortedStamp "9999/99/99(99:99:99)"

int FindCardStart(int manageRedraw);
int FindNextCardStart(int manageRedraw);
int FindPrevCardStart(int manageRedraw);
int SelectCard(int manageRedraw);
int ReadStampLine(char *buffer);  // 512-byte buffer
int MakeTimestamp(char *buffer);  // 512-byte buffer
int PositionViewAfterJump();
int CmdSelectCard();
