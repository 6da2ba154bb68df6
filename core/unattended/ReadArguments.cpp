#include "core/unattended/ReadArguments.h"

UnattendedRequest ParseReadArguments(const std::vector<ReadArgument>& arguments) {
    // Each argument without an exact form is parsed as a stand-in that nothing accepts: an unknown switch
    // where it looks like one, else an empty word, which no switch takes as its value and no log path is.
    std::vector<std::string> texts;
    size_t firstInexact = arguments.size();
    for (size_t i = 0; i < arguments.size(); ++i) {
        const ReadArgument& argument = arguments[i];
        if (argument.exact) {
            texts.push_back(argument.text);
            continue;
        }
        texts.push_back(LooksLikeSwitch(argument.text) ? "/" : "");
        if (firstInexact == arguments.size())
            firstInexact = i;
    }
    UnattendedRequest request = ParseCommandLine(texts);
    const bool wordsAlone = request.valid && request.action == UnattendedAction::None;
    if (firstInexact == arguments.size() || request.action == UnattendedAction::Help || wordsAlone)
        return request;
    // The stand-in has already refused the line (and chosen its log, its box and its ui as for any refused
    // line); the problem is said as it is.
    request.valid = false;
    request.problem = "Argument " + std::to_string(firstInexact + 1) + " " +
                      QuotedArgument(arguments[firstInexact].text) +
                      " has characters that the system's code page cannot spell exactly: use a name with "
                      "characters of that code page only";
    return request;
}
