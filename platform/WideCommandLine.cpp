#include "platform/WideCommandLine.h"

#include "core/unattended/CommandLineSplit.h"
#include "platform/AnsiText.h"

#include <windows.h>

std::vector<ReadArgument> ReadCommandLineArguments() {
    // Split in UTF-8, which keeps every character and in which no byte of a longer character is a blank, a
    // quote or a backslash; then each argument is converted on its own.
    std::vector<ReadArgument> arguments;
    for (const std::string& utf8 : SplitCommandLine(ToUtf8(::GetCommandLineW()).c_str(), true)) {
        const std::wstring wide = FromUtf8(utf8);
        ReadArgument argument;
        argument.exact = (wide.empty() == utf8.empty()) && ToExactAnsi(wide, argument.text);
        if (!argument.exact)
            argument.text = ToShownAnsi(wide);
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

std::string ShownCommandLine() {
    return ToShownAnsi(::GetCommandLineW());
}
