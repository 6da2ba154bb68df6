// The expansion rules written out the plain way, one byte at a time on whole strings, to check the buffered
// expansion against. Deliberately naive: each step is the rule as it reads.
#pragma once

#include <string>

// Reading in text mode: CR LF becomes LF, a lone CR stays, Ctrl-Z ends the input.
inline std::string ReferenceReadText(const std::string& file) {
    std::string text;
    for (size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\x1A')
            break;
        if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')
            continue; // the LF that follows stands for the pair
        text += file[i];
    }
    return text;
}

// Writing in text mode: every LF becomes CR LF.
inline std::string ReferenceWriteText(const std::string& text) {
    std::string file;
    for (char c : text) {
        if (c == '\n')
            file += '\r';
        file += c;
    }
    return file;
}

// The token rules: the text between two '#' is a token; DOTS, MM and PORT write their value, every other
// token writes nothing, and a token without its closing '#' is dropped with the rest of the input.
inline std::string ReferenceReplaceTokens(const std::string& text, const std::string& mm,
                                          const std::string& dots, const std::string& port) {
    std::string result;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '#') {
            result += text[i];
            ++i;
            continue;
        }
        const size_t close = text.find('#', i + 1);
        if (close == std::string::npos)
            break;
        const std::string token = text.substr(i + 1, close - i - 1);
        if (token == "DOTS")
            result += dots;
        else if (token == "MM")
            result += mm;
        else if (token == "PORT")
            result += port;
        i = close + 1;
    }
    return result;
}

inline std::string ReferenceExpand(const std::string& templateFile, const std::string& mm,
                                   const std::string& dots, const std::string& port) {
    return ReferenceWriteText(ReferenceReplaceTokens(ReferenceReadText(templateFile), mm, dots, port));
}
