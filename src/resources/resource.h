// Resource ids shared by QiroOrvel.rc and the code.
#pragma once

// Strings.
#define IDS_PLUGIN_NAME 1   // menu text and name
#define IDS_STATUS_TEXT 2   // status text
#define IDS_VERSION_TEXT 3  // version text

// Bitmaps: 16 x 16 and 24 x 24, 16 and 256 colours.
#define IDB_SMALL_16 101
#define IDB_SMALL_256 102
#define IDB_LARGE_16 103
#define IDB_LARGE_256 104

// Menus, dialogs and accelerators.
#define IDD_SETTINGS 111
#define IDD_CARD_LIST 112
#define IDR_COMMAND_MENU 113
#define IDR_CARD_LIST_MENU 114
#define IDD_FAVORITES 115
#define IDR_FAVORITES_MENU 116
#define IDR_SHORTCUTS 117
#define IDD_TITLE 118
#define IDD_SHELF 119
#define IDR_SHELF_MENU 120

// Controls of the title dialog.
#define IDC_TITLE_EDIT 1009

// Command numbers of the command menu and the shortcuts.
#define CmdFirst 40021
#define IDM_SHOW_LIST 40021
#define IDM_INSERT_CARD_ABOVE 40022
#define IDM_INSERT_CARD_AT_TOP 40023
#define IDM_MOVE_CARD_TO_TOP 40024
#define IDM_MOVE_CARD_UP 40025
#define IDM_MOVE_CARD_DOWN 40026
#define IDM_PREV_CARD 40027
#define IDM_NEXT_CARD 40028
#define IDM_INSERT_CARD_BELOW 40029
#define IDM_SELECT_CARD 40030
#define IDM_DELETE_CARD 40031
#define IDM_OPEN_MEMO 40032
#define IDM_STK_LIST_JUMP 40033
#define IDM_PASS_CARD 40034
#define IDM_RESTAMP 40035
#define IDM_SETTINGS 40036
#define IDM_MEMO_FROM_SELECTION 40037
#define IDM_MEMO_FROM_CLIPBOARD 40038
#define IDM_OPEN_STK 40039
#define IDM_FAVORITES 40040
#define IDM_TODAY_SCHEDULE 40041
#define IDM_TODO_LIST 40042
#define IDM_MOVE_TO_DONE 40043
#define IDM_HELP 40044
#define IDM_CLIPBOARD_CARD 40045
#define IDM_REGISTER_INDEX 40046
#define IDM_INDEX_JUMP 40047
#define IDM_ANCHOR_CARD 40048
#define IDM_SET_ANCHOR 40049
#define IDM_CYCLE_PINS 40050
#define IDM_SET_PIN 40051
#define IDM_SEARCH_SHELF 40052
#define IDM_SHOW_BACKLINKS 40053
#define IDM_CHECK_LINKS 40054
#define CmdLast 40054

// The card list (dialog 112) and its context menu (114).
#define IDC_CARD_LIST 1000
#define IDM_LIST_COPY_PASTE_NEW 40002
#define IDM_LIST_COPY 40003
#define IDM_LIST_COPY_INDEX 40007

// The shelf window (dialog 119) and its context menu (120).
#define IDC_SHELF_LIST 1000
#define IDC_SHELF_SEARCH 1001
#define IDC_SHELF_PROGRESS 1002
#define IDC_SHELF_REPAIR 1003
#define IDM_SHELF_REPAIR 40060
#define IDM_SHELF_REPAIR_ALL 40061

// The favourites window (115) and its context menu (116).
#define IDC_FAVORITES_LIST 1008
#define IDM_FAV_OPEN 40004
#define IDM_FAV_REMOVE 40005
#define IDM_FAV_ADD 40006

// The settings dialog (111).
#define IDC_MENU_AT_MOUSE 1002
#define IDC_MENU_AT_CARET 1003
#define IDC_BASE_DIR 1004
#define IDC_BROWSE_BASE_DIR 1006
#define IDC_OWN_SHORTCUTS 1007
#define IDC_JUMP_SELECTS_TITLE 1008
#define IDC_JUMP_SCROLLS_TO_TOP 1009
#define IDC_USE_PATH_VARIABLE 1010
