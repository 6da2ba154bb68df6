// uidriver: the UI driver for scripts. Runs one or more commands, separated by "--", against the windows of
// a running program, in one process so that a window found by one command is used by the next.
//
//   uidriver [--pid N] [--timeout MS] COMMAND ARGS [-- COMMAND ARGS ...]
//
// Exit status: 0 when every command succeeded, 1 at the first that failed (its reason on stderr), 2 for a
// command line that cannot be understood.
#include "tests/e2e/driver/UiDriver.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Printed after the reason of every UsageError. The commands listed here and the chain of verbs in
// Session::Run are kept in step by hand.
const char kUsage[] =
    "usage: uidriver [--pid N] [--timeout MS] COMMAND ARGS [-- COMMAND ARGS ...]\n"
    "window commands (the window found last is the current one):\n"
    "  windows                      list the visible top-level windows (of --pid)\n"
    "  wait-window CAPTION [MS]     wait for a visible window with that caption\n"
    "  wait-gone [MS]               wait until the current window is hidden or destroyed\n"
    "  caption                      print the current window's caption\n"
    "  dump                         print the window and every control, in dialog units\n"
    "  click ID                     post BM_CLICK to a control\n"
    "  command ID                   post WM_COMMAND (BN_CLICKED) with ID to the window\n"
    "  key NAME                     post a key to the focused control: ESCAPE, RETURN, TAB, SPACE or a "
    "number\n"
    "  check ID                     click a radio button or check box and wait until it is checked\n"
    "  checked ID                   print BM_GETCHECK of a control (0, 1 or 2)\n"
    "  visible ID                   print 1 when the control is visible, else 0\n"
    "  text ID                      print a control's text (WM_GETTEXT)\n"
    "  set-text ID TEXT             set a control's text (WM_SETTEXT)\n"
    "  progress [ID]                print a progress bar's position (the first bar without ID)\n"
    "  default-button               print the dialog's default button ID\n"
    "message box commands (each waits for a box of --pid, or of any process):\n"
    "  msgbox-title | msgbox-text | msgbox-icon | msgbox-buttons\n"
    "  msgbox-answer IDOK|IDYES|IDNO|IDCANCEL\n"
    "other:\n"
    "  screenshot FILE.bmp          the screen (or the current window) as a BMP file\n";

// The command line itself is wrong; main answers with the usage text and exit status 2.
struct UsageError {
    std::string what;
};
// The command was understood but the program's windows did not do as asked; main answers with the
// reason alone and exit status 1.
struct CommandFailed {
    std::string what;
};

int ParseNumber(const std::string& text) {
    char* end = nullptr;
    // Base 0 takes decimal and hexadecimal, so a control ID can be copied from a resource header:
    // "0x3E9" is 1001. A leading zero means octal: "010" is 8.
    const long value = std::strtol(text.c_str(), &end, 0);
    // Empty text needs its own test: strtol stops at once at the terminator, which would otherwise
    // pass as a valid 0. "12a" is refused because the end points at the "a".
    if (text.empty() || *end != '\0')
        throw UsageError{"not a number: " + text};
    return static_cast<int>(value);
}

// The names must be in capitals. Any other key is given by its virtual key code: "0x70" posts 112,
// which is F1.
UINT ParseKey(const std::string& name) {
    if (name == "ESCAPE")
        return VK_ESCAPE;
    if (name == "RETURN")
        return VK_RETURN;
    if (name == "TAB")
        return VK_TAB;
    if (name == "SPACE")
        return VK_SPACE;
    return static_cast<UINT>(ParseNumber(name));
}

// Carries out the commands one after the other and keeps the current window between them. Failures
// leave Run as exceptions, so no later command works on a window that is not in the expected
// state.
class Session {
public:
    Session(DWORD processId, DWORD timeoutMs) : m_processId(processId), m_timeoutMs(timeoutMs) {}

    // The command must not be empty, as its first word is read without a check; main makes sure of
    // that before it creates the session.
    void Run(const std::vector<std::string>& command) {
        const std::string& verb = command[0];
        const size_t arguments = command.size() - 1;
        // Index 0 is the verb, so the first argument is 1. "click" alone has 0 arguments, and
        // asking for argument 1 ends as a usage error. The return type is written out because the
        // lambda would otherwise return a copy.
        auto argument = [&](size_t index) -> const std::string& {
            if (index > arguments)
                throw UsageError{verb + ": missing argument"};
            return command[index];
        };
        // "wait-window Setup 5000" waits for up to 5000 ms; without the third word the session's
        // own timeout applies.
        auto optionalTimeout = [&](size_t index) {
            return arguments >= index ? static_cast<DWORD>(ParseNumber(command[index])) : m_timeoutMs;
        };

        if (verb == "windows") {
            uidriver::WindowQuery query;
            query.processId = m_processId;
            for (HWND window : uidriver::FindTopLevelWindows(query))
                std::printf("%s\n", uidriver::DescribeWindow(window, Units()).c_str());
        } else if (verb == "wait-window") {
            uidriver::WindowQuery query;
            query.processId = m_processId;
            query.caption = argument(1);
            // This is the only place that sets the current window, so it has to come before the
            // commands that go through Window().
            m_window = uidriver::WaitForWindow(query, optionalTimeout(2));
            if (m_window == nullptr)
                throw CommandFailed{"no window \"" + query.caption + "\" appeared"};
        } else if (verb == "wait-gone") {
            if (!uidriver::WaitUntilGone(Window(), optionalTimeout(1)))
                throw CommandFailed{"the window is still shown"};
        } else if (verb == "caption") {
            std::printf("%s\n", uidriver::CaptionOf(Window()).c_str());
        } else if (verb == "dump") {
            std::printf("%s\n", uidriver::DescribeWindow(Window(), Units()).c_str());
            for (const uidriver::ControlInfo& control : uidriver::ListControls(Window(), Units()))
                std::printf("  %s\n", uidriver::Describe(control).c_str());
        } else if (verb == "click") {
            // The click is posted, not sent, so the command returns without waiting for its
            // effect, even when the click opens a modal dialog. A script has to wait for the
            // result with a command of its own.
            if (!uidriver::PostClick(Window(), ParseNumber(argument(1))))
                throw CommandFailed{"no control " + argument(1)};
        } else if (verb == "command") {
            if (!uidriver::PostCommand(Window(), ParseNumber(argument(1))))
                throw CommandFailed{"the command could not be posted"};
        } else if (verb == "key") {
            if (!uidriver::PostKey(Window(), ParseKey(argument(1))))
                throw CommandFailed{"the key could not be posted"};
        } else if (verb == "check") {
            Check(ParseNumber(argument(1)));
        } else if (verb == "checked") {
            int state = 0;
            if (!uidriver::QueryCheck(Window(), ParseNumber(argument(1)), &state))
                throw CommandFailed{"no answer from control " + argument(1)};
            std::printf("%d\n", state);
        } else if (verb == "visible") {
            // Control has already thrown for an ID that does not exist, so 0 means hidden and not
            // missing.
            std::printf("%d\n", ::IsWindowVisible(Control(argument(1))) ? 1 : 0);
        } else if (verb == "text") {
            std::string text;
            if (!uidriver::ReadText(Control(argument(1)), &text))
                throw CommandFailed{"no answer from control " + argument(1)};
            std::printf("%s\n", text.c_str());
        } else if (verb == "set-text") {
            if (!uidriver::SetText(Control(argument(1)), argument(2)))
                throw CommandFailed{"the text was not taken"};
        } else if (verb == "progress") {
            const HWND bar = arguments >= 1 ? Control(argument(1)) : uidriver::FindProgressBar(Window());
            int position = 0;
            if (!uidriver::QueryProgress(bar, &position))
                throw CommandFailed{"no progress bar answered"};
            std::printf("%d\n", position);
        } else if (verb == "default-button") {
            int id = 0;
            // The ID comes back through the pointer and the return value tells whether there is
            // one, so an absent default button is a failure and not a printed 0.
            if (!uidriver::QueryDefaultButton(Window(), &id))
                throw CommandFailed{"the dialog has no default button"};
            std::printf("%d\n", id);
        } else if (verb == "msgbox-title" || verb == "msgbox-text" || verb == "msgbox-icon" ||
                   verb == "msgbox-buttons") {
            // The box is looked up anew for each of these commands and does not become the current
            // window, so a script can go on with its dialog afterwards. The buttons are printed on
            // one line with single blanks between them; a box without any prints nothing.
            const uidriver::MessageBoxInfo box = ReadBox();
            if (verb == "msgbox-title")
                std::printf("%s\n", box.title.c_str());
            else if (verb == "msgbox-text")
                std::printf("%s\n", box.text.c_str());
            else if (verb == "msgbox-icon")
                std::printf("%s\n", uidriver::IconName(box.icon));
            else
                for (size_t i = 0; i < box.buttons.size(); ++i)
                    std::printf("%s%s", uidriver::ButtonName(box.buttons[i]),
                                i + 1 < box.buttons.size() ? " " : "\n");
        } else if (verb == "msgbox-answer") {
            const int id = uidriver::ParseButtonId(argument(1));
            // Checked before waiting for a box, so a misspelt button name fails at once and not
            // after the whole timeout.
            if (id == 0)
                throw UsageError{"unknown button " + argument(1)};
            const HWND box = WaitForBox();
            if (!uidriver::AnswerMessageBox(box, id))
                throw CommandFailed{"the box has no button " + argument(1)};
            // Waiting for the box to go keeps the next message box command from finding this one
            // again while it closes.
            if (!uidriver::WaitUntilGone(box, m_timeoutMs))
                throw CommandFailed{"the box stayed after " + argument(1)};
        } else if (verb == "screenshot") {
            // The window is passed without going through Window(), because a screenshot needs no
            // current window: with none, the whole screen is saved.
            if (!uidriver::SaveScreenshot(argument(1), m_window))
                throw CommandFailed{"cannot write " + argument(1)};
        } else {
            throw UsageError{"unknown command " + verb};
        }
        // Output to a pipe or file is buffered in blocks, so without this a script would not see
        // the answer while the next command is still waiting.
        std::fflush(stdout);
    }

private:
    HWND Window() const {
        // Tested at every use, since the program may have destroyed the window between two
        // commands.
        if (m_window == nullptr || !::IsWindow(m_window))
            throw CommandFailed{"no current window: use wait-window first"};
        return m_window;
    }
    HWND Control(const std::string& id) const {
        // An ID that is not a number ends as a usage error, a number without a control as a failed
        // command.
        const HWND control = ::GetDlgItem(Window(), ParseNumber(id));
        if (control == nullptr)
            throw CommandFailed{"no control " + id};
        return control;
    }
    const uidriver::DialogBaseUnits& Units() {
        // Measured on first use and then kept, so commands that print no positions never need it.
        // An x of 0 stands for not measured yet.
        if (m_units.x == 0)
            m_units = uidriver::MeasureBaseUnits();
        return m_units;
    }
    HWND WaitForBox() const {
        const HWND box = uidriver::WaitForMessageBox(m_processId, m_timeoutMs);
        if (box == nullptr)
            throw CommandFailed{"no message box appeared"};
        return box;
    }
    uidriver::MessageBoxInfo ReadBox() const {
        uidriver::MessageBoxInfo info;
        // WaitForBox throws when no box appears in time, so a failure here means that a box was
        // there but could not be read.
        if (!uidriver::ReadMessageBox(WaitForBox(), &info))
            throw CommandFailed{"the message box could not be read"};
        return info;
    }
    void Check(int id) const {
        if (!uidriver::PostClick(Window(), id))
            throw CommandFailed{"no control " + std::to_string(id)};
        // The posted click takes effect later, in the program's own message loop. Waiting for the
        // checked state lets the next command rely on it.
        if (!uidriver::WaitForCheck(Window(), id, BST_CHECKED, m_timeoutMs))
            throw CommandFailed{"control " + std::to_string(id) + " did not become checked"};
    }

    // 0 when --pid was not given.
    DWORD m_processId;
    DWORD m_timeoutMs;
    HWND m_window = nullptr;
    uidriver::DialogBaseUnits m_units;
};

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    DWORD processId = 0;
    DWORD timeoutMs = 20000;
    size_t next = 0;
    // Reading the options lies inside the try as well, so "--pid abc" ends with the usage text and
    // status 2 like any other wrong command line.
    try {
        // Options come in pairs before the first command, and a lone "--" ends them too. An option
        // without a value, such as a final "--pid", does not enter the loop; it is taken as a
        // command and refused as unknown.
        for (; next + 1 < args.size() && args[next].rfind("--", 0) == 0 && args[next] != "--"; next += 2) {
            if (args[next] == "--pid")
                processId = static_cast<DWORD>(ParseNumber(args[next + 1]));
            else if (args[next] == "--timeout")
                timeoutMs = static_cast<DWORD>(ParseNumber(args[next + 1]));
            else
                throw UsageError{"unknown option " + args[next]};
        }
        // Starts with one empty command that the loop fills, and each "--" opens another: "caption
        // -- dump" gives two. With no words at all the single command stays empty and is refused
        // below.
        std::vector<std::vector<std::string>> commands(1);
        for (; next < args.size(); ++next) {
            if (args[next] == "--")
                commands.emplace_back();
            else
                commands.back().push_back(args[next]);
        }
        // All commands are checked before the first one runs, so a stray "--" at the end does not
        // leave the program half operated. Unknown verbs and missing arguments are noticed only
        // when their turn comes.
        for (const auto& command : commands) {
            if (command.empty())
                throw UsageError{"empty command"};
        }
        // One session serves all commands, which is how a window found by one is still known to
        // the next.
        Session session(processId, timeoutMs);
        for (const auto& command : commands)
            session.Run(command);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "uidriver: %s\n%s", error.what.c_str(), kUsage);
        return 2;
    } catch (const CommandFailed& error) {
        std::fprintf(stderr, "uidriver: %s\n", error.what.c_str());
        return 1;
    }
    return 0;
}
