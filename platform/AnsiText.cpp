#include "platform/AnsiText.h"

#include <windows.h>

namespace {

std::string Narrow(UINT codePage, DWORD flags, const std::wstring& wide, BOOL* usedDefault) {
    const int length = static_cast<int>(wide.size());
    const int needed =
        ::WideCharToMultiByte(codePage, flags, wide.c_str(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return std::string();
    std::string narrow(static_cast<size_t>(needed), '\0');
    const int written = ::WideCharToMultiByte(codePage, flags, wide.c_str(), length, &narrow[0], needed,
                                              nullptr, usedDefault);
    if (written != needed)
        return std::string();
    return narrow;
}

std::wstring Widen(UINT codePage, const std::string& narrow) {
    const int length = static_cast<int>(narrow.size());
    const int needed = ::MultiByteToWideChar(codePage, 0, narrow.c_str(), length, nullptr, 0);
    if (needed <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    if (::MultiByteToWideChar(codePage, 0, narrow.c_str(), length, &wide[0], needed) != needed)
        return std::wstring();
    return wide;
}

} // namespace

bool ToExactAnsi(const std::wstring& wide, std::string& ansi) {
    ansi.clear();
    if (wide.empty())
        return true;
    const UINT codePage = ::GetACP();
    // UTF-8 as the ANSI code page (a Windows 10 option) has every character and takes neither the flag nor
    // the question; a name that is not valid UTF-16 still fails the round trip below.
    const bool utf8 = codePage == CP_UTF8;
    BOOL usedDefault = FALSE;
    std::string narrow =
        Narrow(codePage, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, utf8 ? nullptr : &usedDefault);
    // The round trip catches what the flags cannot: a lone surrogate, a conversion that failed.
    if (narrow.empty() || usedDefault || Widen(codePage, narrow) != wide)
        return false;
    ansi = std::move(narrow);
    return true;
}

std::string ToShownAnsi(const std::wstring& wide) {
    if (wide.empty())
        return std::string();
    const UINT codePage = ::GetACP();
    return Narrow(codePage, codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, nullptr);
}

std::wstring FromAnsi(const std::string& ansi) {
    return Widen(CP_ACP, ansi);
}
