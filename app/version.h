// The program's version, for the version resource and the unattended log. Plain defines only: the resource
// compiler reads this file too.
#pragma once

#define BROVALIN_VERSION_NUMBERS 1, 0, 0, 1
#define BROVALIN_VERSION_TEXT "1.0.0.1"
