// Which port texts may be written into the install batch.
#pragma once

extern const char kUnsafePortNameMessage[];

// The port text goes into install.bat, which is then run: a character that the command processor interprets
// (& | < > ^ % ") or any control character could make the batch run other commands. Such texts are refused;
// real port names (USB001, LPT1:, IP_10.0.0.5, \\SERVER\PRINTER, names with blanks) pass.
bool IsSafePortName(const char* text);
