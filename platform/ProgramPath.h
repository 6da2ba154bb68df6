// Where a module of this process lies on disk: the program's own file, from which its folder (and the
// package beside it) and the message boxes' title are taken.
#pragma once

#include <windows.h>

#include <string>

// The full path of a module's file (nullptr: the program's) in its wide form, grown until it fits whole,
// since a cut path would name another file; empty when it cannot be read. Its ANSI form could be a best-fit
// look-alike of another folder's name.
std::wstring ModuleFileName(HMODULE module);
