// Resource ids of Lumisect. The numbers are fixed: the program, its templates and its
// tests all use them by these names, and resource scripts include this file too, so it
// holds nothing but #defines.
#ifndef LUMISECT_RES_RESOURCE_H
#define LUMISECT_RES_RESOURCE_H

// Dialog templates
#define IDD_MAIN                        127
#define IDD_ABOUTBOX                    129
#define IDD_RESULT                      133
#define IDD_PROGRESS                    142
#define IDD_PART_COUNT                  152
#define IDD_STOCK                       162
#define IDD_RULES                       163

// Icons. windows.h has IDI_INFORMATION for the system one; ours is IDI_INFO_SIGN.
#define IDI_MAIN                        128
#define IDI_INFO_SIGN                   135
#define IDI_PIECE_PART                  144
#define IDI_PIECE_SCRAP                 145

// Strings. IDS_ABOUTBOX is the system menu item that opens the About box.
#define IDS_ABOUTBOX                    130
// The system menu item that opens the stock dialog
#define IDS_STOCK_MENU                  131
// ... and the cutting rules dialog
#define IDS_RULES_MENU                  132

// The progress dialog's animation
#define IDR_PROGRESS_AVI                143

// Accelerators of the main dialog
#define IDR_ACCELERATOR                 155

// Pictures of resource type "GIF" painted on the main dialog
#define IDB_BACKGROUND                  148
#define IDB_SHOW_READY                  153
#define IDB_DECIMAL_ON                  158
#define IDB_DECIMAL_OFF                 159
#define IDB_FRACTION_ON                 160
#define IDB_FRACTION_OFF                161

// Cursors. windows.h already has IDC_HAND and IDC_NO for the system cursors, so ours say
// that they are cursors of our own.
#define IDC_CURSOR_HAND                 150
#define IDC_CURSOR_NO                   151

// Controls of the result dialog
#define IDC_PRINT_THIS_PANE             1008
#define IDC_SHOW_ORDER                  1010
#define IDC_SHOW_DIMENSION              1011
#define IDC_SOLUTION                    1013
#define IDC_PANE                        1014
#define IDC_PRINT_PART_LIST             1027
#define IDC_PRINT_EACH_PANE             1028
#define IDC_SHOW_CUTS                   1060
#define IDC_FIGURES                     1061
// The stock kind of the pane shown, beside the pane combo
#define IDC_PANE_STOCK                  1062

// Controls of the main dialog; IDC_PART_WIDTH is also the count field of IDD_PART_COUNT
#define IDC_LIST_PARTS                  1016
#define IDC_PART_WIDTH                  1017
#define IDC_PART_HEIGHT                 1018
#define IDC_MAIN_WIDTH                  1019
#define IDC_MAIN_HEIGHT                 1020
#define IDC_ROTATION                    1023
#define IDC_SAW_WIDTH                   1026
#define IDC_FEWEST_PANES                1040

// Controls of the stock dialog
#define IDC_STOCK_LIST                  1070
#define IDC_STOCK_ID                    1071
#define IDC_STOCK_WIDTH                 1072
#define IDC_STOCK_HEIGHT                1073
#define IDC_STOCK_QUANTITY              1074
#define IDC_STOCK_COST                  1075
#define IDC_STOCK_OFFCUT                1076
#define IDC_TRIM_LEFT                   1077
#define IDC_TRIM_RIGHT                  1078
#define IDC_TRIM_TOP                    1079
#define IDC_TRIM_BOTTOM                 1080
#define IDC_STOCK_ADD                   1081
#define IDC_STOCK_REPLACE               1082
#define IDC_STOCK_REMOVE                1083
#define IDC_STOCK_OPEN                  1084
#define IDC_STOCK_SAVE                  1085
#define IDC_KEEP_WIDTH                  1086
#define IDC_KEEP_HEIGHT                 1087
// The flaws of the stock kind in the fields
#define IDC_FLAW_LIST                   1088
#define IDC_FLAW_LEFT                   1089
#define IDC_FLAW_TOP                    1090
#define IDC_FLAW_WIDTH                  1091
#define IDC_FLAW_HEIGHT                 1092
#define IDC_FLAW_ADD                    1093
#define IDC_FLAW_REMOVE                 1094

// Controls of the cutting rules dialog
#define IDC_RULES_STAGES                1100
#define IDC_RULES_FIRST_CUT             1101
#define IDC_RULES_TRIM_CUT              1102
#define IDC_RULES_STRIP_MIN             1103
#define IDC_RULES_STRIP_MAX             1104
#define IDC_RULES_CUT_DISTANCE          1105
#define IDC_RULES_MIN_WASTE             1106
#define IDC_RULES_IN_ORDER              1107

// The About box's web link
#define IDC_WEB_LINK                    1021

// Controls of the progress dialog
#define IDC_ANIMATION                   1024
#define IDC_ELAPSED                     1025
// Shown in the fewest-panes mode only
#define IDC_BEST_PANES                  1041
#define IDC_TIME_LIMIT                  1042
#define IDC_SHOW_BEST                   1043

// Fraction entry fields, created at run time over their decimal twins
#define IDC_FRACTION_MAIN_WIDTH         5100
#define IDC_FRACTION_MAIN_HEIGHT        5101
#define IDC_FRACTION_SAW_WIDTH          5102
#define IDC_FRACTION_PART_WIDTH         5103
#define IDC_FRACTION_PART_HEIGHT        5104

// The in-place editors of a part list cell, created over the cell as children of the list
#define IDC_CELL_EDIT                   5001
#define IDC_CELL_COMBO                  5002

// Commands of the main dialog; each number's string-table text is its name. 32778 is
// unused.
#define ID_ADD                          32771
#define ID_REPLACE                      32772
#define ID_DELETE                       32773
#define ID_NEW                          32774
#define ID_OPEN                         32775
#define ID_SAVE                         32776
#define ID_CALCULATE                    32777
#define ID_SHOW                         32779
#define ID_EXIT                         32780
// The stock dialog, from the system menu
#define ID_STOCK                        32781

// The system menu command of the About box item
#define IDM_ABOUTBOX                    0x0010
// ... and of the Stock item
#define IDM_STOCK                       0x0020
// ... and of the Cutting rules item
#define IDM_RULES                       0x0030

// The About box: the address its link opens
#define IDS_PRODUCT_WEB_ADDRESS         171

#endif
