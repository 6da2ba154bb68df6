/*
 * Records each window call as a line in the shared transcript and answers questions and port
 * dialogs from scripted queues. The transcript's searches find those lines again by prefix, so
 * they depend on the exact wording written here. State fields are set before the line is added, so
 * an onLine callback already sees the new state.
 */
#include "tests/unit/fakes/FakeUi.h"

#include <cstdlib>

std::vector<std::string> Transcript::Only(const std::string& prefix) const {
    std::vector<std::string> result;
    for (const std::string& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0)
            result.push_back(line);
    return result;
}

size_t Transcript::First(const std::string& prefix) const {
    for (size_t index = 0; index < lines.size(); ++index)
        if (lines[index].compare(0, prefix.size(), prefix) == 0)
            return index;
    return npos;
}

size_t Transcript::Last(const std::string& prefix) const {
    // The test runs before the decrement, so the unsigned index never wraps inside the body: three
    // lines are visited as 2, 1, 0, and an empty transcript goes straight to npos.
    for (size_t index = lines.size(); index-- > 0;)
        if (lines[index].compare(0, prefix.size(), prefix) == 0)
            return index;
    return npos;
}

std::vector<int> Transcript::Positions() const {
    std::vector<int> result;
    // "progress " is 9 characters long, so the number starts at offset 9: "progress 40" gives 40.
    for (const std::string& line : Only("progress "))
        result.push_back(std::atoi(line.c_str() + 9));
    return result;
}

MessageAnswer FakeUi::ShowMessage(const char* text, MessageButtons buttons) {
    MessageAnswer answer = MessageAnswer::Ok;
    if (buttons == MessageButtons::Ok) {
        m_transcript.Add(std::string("message ") + text);
    } else {
        m_transcript.Add(std::string("question ") + text);
        answer = MessageAnswer::No;
        if (!questionAnswers.empty()) {
            answer = questionAnswers.front();
            questionAnswers.pop_front();
        }
        m_transcript.Add(answer == MessageAnswer::Yes ? "answer yes" : "answer no");
    }
    if (onMessage)
        onMessage(text);
    return answer;
}

void FakeUi::HideMainWindow() {
    mainWindowVisible = false;
    m_transcript.Add("hide main");
}

void FakeUi::RestoreMainWindow() {
    mainWindowVisible = true;
    m_transcript.Add("restore main");
}

bool FakeUi::AskForPort(const std::vector<std::string>& ports, std::string& port) {
    offeredPorts = ports;
    m_transcript.Add("port dialog");
    // An empty queue and a scripted nullopt both cancel and leave `port` untouched, but only the
    // nullopt is consumed.
    if (portAnswers.empty() || !portAnswers.front()) {
        if (!portAnswers.empty())
            portAnswers.pop_front();
        m_transcript.Add("port cancel");
        return false;
    }
    port = *portAnswers.front();
    portAnswers.pop_front();
    m_transcript.Add("port ok " + port);
    return true;
}

void FakeUi::OpenProgressWindow() {
    mainWindowVisible = false;
    progressWindowOpen = true;
    progressPosition = 0;
    m_transcript.Add("open progress");
}

void FakeUi::SetInstallProgress(int position) {
    progressPosition = position;
    m_transcript.Add("progress " + std::to_string(position));
}

void FakeUi::DestroyProgressWindow() {
    progressWindowOpen = false;
    m_transcript.Add("destroy progress");
}
