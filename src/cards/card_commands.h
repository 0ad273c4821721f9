// Commands that change the card structure of the current document.
#pragma once
#include <windows.h>

int CmdInsertCardAtTop();
int CmdInsertCardAbove();
int CmdInsertCardBelow();
int CmdDeleteCard();
int CmdMoveCardToTop();
int CmdMoveCardUp();
int CmdMoveCardDown();
int CmdPrevCard();
int CmdNextCard();
int CmdRestamp();
int CmdMoveToDone();

int InsertNewCard();
int InsertTemplate(HWND window, const wchar_t *name);

#define TitleTemplateName L"title.template"
#define BodyTemplateName L"body.template"
