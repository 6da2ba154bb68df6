// Scripted fake of the windows and of an action's log: records every call in the transcript and answers from
// a script; keeps every step the sequences tell.
#pragma once

#include "core/system/InstallerUi.h"
#include "core/system/SequenceEvents.h"
#include "tests/unit/fakes/Transcript.h"

#include <deque>
#include <functional>
#include <optional>

class FakeUi : public InstallerUi, public ActionLog {
public:
    explicit FakeUi(Transcript& transcript) : m_transcript(transcript) {}

    // Script.
    // Answers to Yes/No questions, in order; when empty a question is answered No.
    std::deque<MessageAnswer> questionAnswers;
    // Answers of the port dialog, in order: nullopt = Cancel, a text = OK with that text. When empty: Cancel.
    std::deque<std::optional<std::string>> portAnswers;
    // Called after each message box is recorded (for example to change the fake system meanwhile).
    std::function<void(const std::string&)> onMessage;

    // State the test can inspect.
    bool mainWindowVisible = true;
    bool progressWindowOpen = false;
    int progressPosition = 0;
    std::vector<std::string> offeredPorts; // what the last port dialog listed
    std::vector<SequenceEvent> events;     // everything the sequences reported, in order

    MessageAnswer ShowMessage(const char* text, MessageButtons buttons) override;
    void HideMainWindow() override;
    void RestoreMainWindow() override;
    bool AskForPort(const std::vector<std::string>& ports, std::string& port) override;
    void OpenProgressWindow() override;
    void SetInstallProgress(int position) override;
    void DestroyProgressWindow() override;
    void Report(const SequenceEvent& event) override { events.push_back(event); }
    ProcessOutput* BatchOutput() override { return nullptr; }

private:
    Transcript& m_transcript;
};
