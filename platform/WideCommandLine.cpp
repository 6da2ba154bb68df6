#include "platform/WideCommandLine.h"

#include "platform/AnsiText.h"

#include <windows.h>

#include <shellapi.h>

std::vector<ReadArgument> ReadCommandLineArguments() {
    // Split by the system, wide, so an argument means here what it means to every other Windows program;
    // then each argument is converted on its own.
    std::vector<ReadArgument> arguments;
    int count = 0;
    wchar_t** const split = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (split == nullptr)
        return arguments;
    for (int index = 1; index < count; ++index) {
        const std::wstring wide = split[index];
        ReadArgument argument;
        argument.exact = ToExactAnsi(wide, argument.text);
        if (!argument.exact)
            argument.text = ToShownAnsi(wide);
        arguments.push_back(std::move(argument));
    }
    ::LocalFree(split);
    return arguments;
}

std::string ShownCommandLine() {
    return ToShownAnsi(::GetCommandLineW());
}
