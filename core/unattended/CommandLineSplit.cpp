/*
 * Walks the line once with a pointer p: the outer loop makes one argument per turn, and the inner
 * loop fills it until a blank outside quotes or the end of the line. A null line gives an empty
 * list.
 */
#include "core/unattended/CommandLineSplit.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

const char* SkipProgramName(const char* p) {
    if (*p == '"') {
        ++p;
        // The condition also steps past the closing quote; without one, p stops on the terminating
        // zero.
        while (*p != '\0' && *p++ != '"') {
        }
        return p;
    }
    while (*p != '\0' && !IsBlank(*p))
        ++p;
    return p;
}

} // namespace

std::vector<std::string> SplitCommandLine(const char* commandLine, bool skipProgramName,
                                          LeadBytePredicate isLeadByte) {
    std::vector<std::string> arguments;
    if (commandLine == nullptr)
        return arguments;
    const char* p = skipProgramName ? SkipProgramName(commandLine) : commandLine;
    while (IsBlank(*p))
        ++p;
    while (*p != '\0') {
        std::string argument;
        bool quoted = false;
        while (*p != '\0' && (quoted || !IsBlank(*p))) {
            if (*p == '\\') {
                size_t backslashes = 0;
                while (*p == '\\') {
                    ++backslashes;
                    ++p;
                }
                if (*p != '"') {
                    argument.append(backslashes, '\\');
                    continue;
                }
                // Three backslashes and a quote give one backslash and a literal quote; two give
                // one backslash and leave the quote to the code below.
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    argument += '"';
                    ++p;
                    continue;
                }
                // An even count: the quote below opens or closes a quoted part.
            }
            if (*p == '"') {
                // `quotes` counts the quote state plus this run of quotes; every third is a literal quote.
                int quotes = quoted ? 1 : 0;
                // Outside quotes, a run of three counts 1, 2, 3: one literal quote, still
                // unquoted. Inside, the count starts at 1, so two quotes reach 3, add the literal
                // one and end the quoted part.
                while (*p == '"') {
                    ++p;
                    if (++quotes == 3) {
                        argument += '"';
                        quotes = 0;
                    }
                }
                quoted = quotes == 1;
                continue;
            }
            argument += *p;
            // The second byte is copied unexamined, so a 0x5C there is no backslash; the test for
            // zero keeps p from passing the end of the line.
            if (isLeadByte != nullptr && isLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0')
                argument += *++p;
            ++p;
        }
        arguments.push_back(std::move(argument));
        while (IsBlank(*p))
            ++p;
    }
    return arguments;
}
