// Resource and control identifiers of the three dialogs and the shared pictures. Plain numbers only, so the
// resource script and the native tests can include it too.
#pragma once

// Shared resources.
#define IDR_MAINFRAME 128 // application icon
#define IDB_BANNER 129    // banner picture at the left of every dialog
#define IDC_STATIC (-1)

// Main dialog.
#define IDD_BROVALINPRINTINSTALLER_DIALOG 102
#define IDC_RADIO_48MM 1000 // radio buttons 1000..1005 stand for head-size indexes 0..5
#define IDC_RADIO_54MM 1001
#define IDC_RADIO_56MM 1002
#define IDC_RADIO_72MM 1003
#define IDC_RADIO_80MM 1004
#define IDC_RADIO_104MM 1005
#define IDC_BUTTON_INSTALL 1006
#define IDC_BUTTON_UNINSTALL 3
#define IDC_BUTTON_UNINSTALL_ALL 4

// Progress dialog.
#define IDD_PRINTER_INSTALL_PROGRESS 130
#define IDC_PROGRESS_BAR 1007
#define IDC_STATIC_COMPLETED 1008

// Port selection dialog.
#define IDD_PRINTER_PORT_SELECTION 131
#define IDC_COMBO_PORTS 1010
