// InstallerUi: what the portable sequences need of the windows. Implemented for the main dialog (app/) with
// the port and progress dialogs (dialogs/); the unit tests use a scripted fake.
#pragma once

#include <string>
#include <vector>

enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

class InstallerUi {
public:
    virtual ~InstallerUi() = default;

    // A message box titled with the program's name: OK gets the exclamation icon, Yes/No the question icon.
    virtual MessageAnswer ShowMessage(const char* text, MessageButtons buttons) = 0;

    virtual void HideMainWindow() = 0;
    virtual void RestoreMainWindow() = 0;

    // Shows the port dialog modally with `ports` to choose from. True when the user confirmed; `port` then
    // holds the chosen text. Asked only when the action's request names no port.
    virtual bool AskForPort(const std::vector<std::string>& ports, std::string& port) = 0;

    virtual void OpenProgressWindow() = 0;
    virtual void SetInstallProgress(int position) = 0;
    virtual void DestroyProgressWindow() = 0;
};
