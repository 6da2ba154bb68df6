// AfxMessageBox: every message of the program, titled with the executable's name.
#pragma once

#include <windows.h>

// Without an icon flag, an OK box (or OK/Cancel) gets the exclamation icon and a Yes/No box the question
// icon.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpContext = 0);

// The icon rule on its own, for the tests of the rule.
UINT AddDefaultMessageIcon(UINT type);
