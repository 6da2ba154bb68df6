/*
 * Turns the words of the command line into one request, or into a refusal that carries the problem
 * as text. ParseCommandLine looks at the whole line first: no switch at all, help, or an action to
 * parse. ParseStrictly then walks the words from left to right, stops at the first mistake, and
 * checks last which switches go together. A refusal starts from an empty request, so the ui, the
 * usage box and the log path are afterwards read again from the raw words by scans that tolerate
 * mistakes.
 */
#include "core/unattended/UnattendedRequest.h"

#include "core/prep/DriverVersion.h"
#include "core/prep/HeadSizeCatalogue.h"
#include "core/prep/PortName.h"

#include <initializer_list>

namespace {

enum class Switch {
    Install,
    Uninstall,
    Status,
    Port,
    Log,
    Package,
    Version,
    AllowDowngrade,
    Quiet,
    Passive,
    Help
};

// The value text completes a sentence in ParseStrictly: "/port needs a port name". A row with an
// action other than None excludes the other such rows on the same line.
struct SwitchInfo {
    const char* name; // lower case, without the leading '/' or '-'
    Switch which;
    const char* value;       // what its value is, for "needs ..." problems; nullptr: it takes none
    UnattendedAction action; // what it asks for with a width; None: it is an option
};

// A row's position is also its slot in ParseStrictly's seen array, so two rows for one Switch are
// not recognised as duplicates of each other.
const SwitchInfo kSwitches[] = {
    {"install", Switch::Install, "a print-head width", UnattendedAction::Install},
    {"uninstall", Switch::Uninstall, "a print-head width or all", UnattendedAction::Uninstall},
    {"status", Switch::Status, "a print-head width or all", UnattendedAction::Status},
    {"port", Switch::Port, "a port name", UnattendedAction::None},
    {"log", Switch::Log, "a file name", UnattendedAction::None},
    {"package", Switch::Package, "a folder", UnattendedAction::None},
    {"version", Switch::Version, "a version number", UnattendedAction::None},
    {"allowdowngrade", Switch::AllowDowngrade, nullptr, UnattendedAction::None},
    {"quiet", Switch::Quiet, nullptr, UnattendedAction::None},
    {"passive", Switch::Passive, nullptr, UnattendedAction::None},
    {"?", Switch::Help, nullptr, UnattendedAction::None},
    {"help", Switch::Help, nullptr, UnattendedAction::None},
};

// ASCII only: switch names are ASCII, and no code page's other bytes may turn into one of them.
std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The argument must not be empty, since substr(1) would throw; callers test LooksLikeSwitch first.
// "-LOG" and "/log" both give "log".
std::string SwitchName(const std::string& argument) {
    return AsciiLower(argument.substr(1));
}

// The pointer leads into kSwitches itself, not to a copy: ParseStrictly subtracts the table's
// start from it to get the row's index.
const SwitchInfo* FindSwitch(const std::string& argument) {
    const std::string name = SwitchName(argument);
    for (const SwitchInfo& info : kSwitches) {
        if (name == info.name)
            return &info;
    }
    return nullptr;
}

// Starts from a new request, so nothing parsed before the mistake, such as an action or a width,
// is left for a caller to act on.
UnattendedRequest Invalid(std::string problem) {
    UnattendedRequest request;
    request.valid = false;
    request.problem = std::move(problem);
    return request;
}

// Answers the position in the catalogue, not the width. The text is compared as it stands, without
// reading it as a number. 0 is a valid position, so only a negative result means not found.
int HeadSizeIndex(const std::string& text) {
    for (int index = 0; index < kHeadSizeCount; ++index) {
        if (text == g_szHeadSizeMm[index])
            return index;
    }
    return -1;
}

bool IsAll(const std::string& text) {
    return AsciiLower(text) == "all";
}

// The value of the first /log that would parse, for the log of a refused line or of Help; empty: none.
std::string FirstParsedLogPath(const std::vector<std::string>& arguments) {
    // Writing i + 1 < size keeps arguments[i + 1] in range and also holds for an empty list, where
    // size - 1 would wrap around. An unusable /log is passed over: in "/log /quiet /log a.txt" the
    // first has a switch for its value, so the answer is a.txt.
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        const SwitchInfo* info = LooksLikeSwitch(arguments[i]) ? FindSwitch(arguments[i]) : nullptr;
        const std::string& value = arguments[i + 1];
        if (info != nullptr && info->which == Switch::Log && !LooksLikeSwitch(value) && !value.empty() &&
            value.size() <= kMaxLogPathChars)
            return value;
    }
    return std::string();
}

// Whether any argument is a switch (no names given), or one of the switches named.
bool HasSwitch(const std::vector<std::string>& arguments, std::initializer_list<const char*> names = {}) {
    // Values need not be told from switches here: a word that looks like a switch is not accepted
    // as a value by ParseStrictly either.
    for (const std::string& argument : arguments) {
        if (!LooksLikeSwitch(argument))
            continue;
        if (names.size() == 0)
            return true;
        for (const char* name : names) {
            if (SwitchName(argument) == name)
                return true;
        }
    }
    return false;
}

// The last part of a folder path, without the separators after it.
std::string LastPathPart(std::string path) {
    // "C:\a\b\" first loses its last separator and then gives "b". The colon counts as a separator
    // too, so "C:b" also gives "b". A path of separators alone gives an empty text.
    while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    const size_t separator = path.find_last_of("\\/:");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

UnattendedRequest ParseStrictly(const std::vector<std::string>& arguments) {
    UnattendedRequest request;
    bool seen[sizeof kSwitches / sizeof kSwitches[0]] = {};
    const char* firstOptionWithoutAction = nullptr;
    bool portGiven = false;
    bool quiet = false;
    bool passive = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!LooksLikeSwitch(argument))
            return Invalid("Unexpected word " + QuotedArgument(argument) +
                           ": put a value with blanks in quotes, and nothing but switches and their values");
        const SwitchInfo* info = FindSwitch(argument);
        if (info == nullptr)
            return Invalid("Unknown switch " + QuotedArgument(argument));
        const std::string name = std::string("/") + info->name;
        bool& alreadySeen = seen[info - kSwitches];
        // Tested before the rule of one action, so "/install 56 /install 80" is reported as given
        // twice, while "/install 56 /status 56" gets the message about the three actions.
        if (alreadySeen)
            return Invalid(name + " is given twice");
        alreadySeen = true;
        if (info->action != UnattendedAction::None && request.action != UnattendedAction::None)
            return Invalid("Only one of /install, /uninstall and /status can be given");

        std::string value;
        // The end of the list is tested before the next word is read, and ++i steps over the value
        // so that the loop does not take it for a stray word. An empty word passes, because it
        // does not look like a switch; the cases below have to deal with it.
        if (info->value != nullptr) {
            if (i + 1 == arguments.size() || LooksLikeSwitch(arguments[i + 1]))
                return Invalid(name + " needs " + info->value);
            value = arguments[++i];
        }
        // Only remembered here and judged after the loop, since the action may still follow, as in
        // "/quiet /install 56".
        if (info->action == UnattendedAction::None && firstOptionWithoutAction == nullptr)
            firstOptionWithoutAction = info->name;

        switch (info->which) {
        case Switch::Install:
        case Switch::Status:
        case Switch::Uninstall:
            // "all" leaves headSize as the request began. With /install it is not caught here, so
            // it goes through the width lookup and is refused there by a message that does not
            // offer "(or all)".
            if (info->which != Switch::Install && IsAll(value)) {
                // -1 with Status: every width.
                request.action = info->which == Switch::Uninstall ? UnattendedAction::UninstallAll
                                                                  : UnattendedAction::Status;
                break;
            }
            request.headSize = HeadSizeIndex(value);
            if (request.headSize < 0)
                return Invalid(QuotedArgument(value) +
                               " is not a print-head width: use 48, 54, 56, 72, 80 or 104" +
                               (info->which != Switch::Install ? " (or all)" : ""));
            request.action = info->action;
            break;
        case Switch::Port:
            if (value.empty())
                return Invalid("The port name is empty");
            if (value.size() > kMaxPortNameChars)
                return Invalid("The port name " + QuotedArgument(value) + " is longer than " +
                               std::to_string(kMaxPortNameChars) + " characters");
            if (!IsSafePortName(value.c_str()))
                return Invalid(kUnsafePortNameMessage);
            request.port = value;
            portGiven = true;
            break;
        case Switch::Log:
            if (value.empty())
                return Invalid("The log file name is empty");
            if (value.size() > kMaxLogPathChars)
                return Invalid("The log file name is longer than " + std::to_string(kMaxLogPathChars) +
                               " characters");
            request.logPath = value;
            break;
        case Switch::Package:
            if (value.size() > kMaxLogPathChars)
                return Invalid("The package folder name is longer than " + std::to_string(kMaxLogPathChars) +
                               " characters");
            // Only the last part of the path is compared, without regard to ASCII case, so the
            // folder may lie anywhere. Whether it exists is not looked at here.
            if (AsciiLower(LastPathPart(value)) != AsciiLower(kPackageFolderName))
                return Invalid("/package names the driver package folder itself, " +
                               std::string(kPackageFolderName) + ", not " + QuotedArgument(value));
            request.packagePath = value;
            break;
        case Switch::Version:
            if (!IsDottedNumber(value))
                return Invalid(QuotedArgument(value) +
                               " is not a version: use numbers separated by dots, like 1.0.0.2");
            request.version = value;
            break;
        case Switch::AllowDowngrade:
            request.allowDowngrade = true;
            break;
        case Switch::Quiet:
            quiet = true;
            break;
        case Switch::Passive:
            passive = true;
            break;
        case Switch::Help:
            break; // handled before the loop
        }
    }

    // These checks wait for the end of the loop so that the order of the switches does not matter.
    // An empty version or packagePath stands for a switch that was not given.
    if (request.action == UnattendedAction::None && firstOptionWithoutAction != nullptr)
        return Invalid(std::string("/") + firstOptionWithoutAction +
                       " needs an action: /install, /uninstall or /status");
    if (portGiven && request.action != UnattendedAction::Install)
        return Invalid("/port goes only with /install");
    if (request.allowDowngrade && request.action != UnattendedAction::Install)
        return Invalid("/allowdowngrade goes only with /install");
    if (!request.version.empty() && request.action != UnattendedAction::Status)
        return Invalid("/version goes only with /status");
    if (!request.version.empty() && !request.packagePath.empty())
        return Invalid("/version and /package cannot be given together: /status compares with one of them");
    if (quiet && passive)
        return Invalid("/quiet and /passive cannot be given together");
    // /passive sets nothing in the request: apart from the conflict with /quiet, a valid line
    // parses the same with it as without it.
    if (quiet)
        request.ui = UnattendedUi::Quiet;
    return request;
}

} // namespace

// The first character alone decides, so a value that begins with '/' or '-' cannot be given to any
// switch. The test for empty must come first, as it guards argument[0].
bool LooksLikeSwitch(const std::string& argument) {
    return !argument.empty() && (argument[0] == '/' || argument[0] == '-');
}

std::string QuotedArgument(const std::string& argument) {
    // Cut short: a hostile command line must not make a huge box.
    constexpr size_t kMaxQuotedChars = 60;
    // 60 characters are shown whole; 61 become the first 60 and "...", 65 in all with the quotes.
    if (argument.size() <= kMaxQuotedChars)
        return "\"" + argument + "\"";
    return "\"" + argument.substr(0, kMaxQuotedChars) + "...\"";
}

UnattendedRequest ParseCommandLine(const std::vector<std::string>& arguments) {
    UnattendedRequest request;
    // Words without any switch: the interactive program, as shortcuts with extra words always had it.
    if (!HasSwitch(arguments))
        return request;
    // Help together with an action is refused, not answered, so that a caller does not take the
    // usage text for a finished action. Help with options skips ParseStrictly, so a mistake beside
    // it, as in "/? /port", is not reported.
    if (HasSwitch(arguments, {"?", "help"}) && HasSwitch(arguments, {"install", "uninstall", "status"}))
        request = Invalid("/? and /help go alone (or with options only), not with /install, /uninstall or "
                          "/status: nothing was done");
    else if (HasSwitch(arguments, {"?", "help"}))
        request.action = UnattendedAction::Help;
    else
        request = ParseStrictly(arguments);
    // A quiet or passive run shows no box, not even the usage after a mistake: nobody may be there to close
    // it.
    if (request.action == UnattendedAction::Help || !request.valid) {
        // Has to come after the branches above, which replace the whole request. In "/install 55
        // /log a.txt" ParseStrictly stops at 55 and does not reach /log; the scan here still finds
        // a.txt for the refusal. When both /quiet and /passive are given, the ui is Quiet.
        request.ui = HasSwitch(arguments, {"quiet"}) ? UnattendedUi::Quiet : UnattendedUi::Passive;
        request.usageBoxAllowed = !HasSwitch(arguments, {"quiet", "passive"});
        request.logPath = FirstParsedLogPath(arguments);
    }
    return request;
}
