#include "platform/MessageLoop.h"

#include <cstring>

namespace {

// The system's class of dialog boxes: every dialog of ours, modal or modeless, is made from a template and
// has it, so keyboard input to any of them (Tab, Enter, Escape, mnemonics) goes through the dialog manager.
const char kDialogClass[] = "#32770";

bool TranslateForDialog(MSG& message) {
    if (message.hwnd == nullptr)
        return false;
    const HWND root = ::GetAncestor(message.hwnd, GA_ROOT);
    char className[sizeof kDialogClass + 1] = {};
    if (root == nullptr || ::GetClassNameA(root, className, sizeof className) == 0 ||
        std::strcmp(className, kDialogClass) != 0)
        return false;
    return ::IsDialogMessageA(root, &message) != FALSE;
}

// Handles every message already queued. False when WM_QUIT came (posted again) or `done` became true.
bool DrainQueue(const bool* done, bool* quit) {
    MSG message;
    while ((done == nullptr || !*done) && ::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            *quit = true;
            return false;
        }
        if (!TranslateForDialog(message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
    }
    return done == nullptr || !*done;
}

} // namespace

LoopEnd RunMessageLoop(const LoopUntil& until) {
    const DWORD started = ::GetTickCount();
    for (;;) {
        // Messages first: MsgWaitForMultipleObjects wakes only for messages that arrive after the last look
        // at the queue, so whatever is queued now is handled before waiting.
        bool quit = false;
        if (!DrainQueue(until.done, &quit))
            return quit ? LoopEnd::Quit : LoopEnd::Done;

        DWORD remaining = INFINITE;
        if (until.timeoutMs != INFINITE) {
            const DWORD elapsed = ::GetTickCount() - started; // unsigned: right across the counter's wrap
            if (elapsed >= until.timeoutMs)
                return LoopEnd::TimedOut;
            remaining = until.timeoutMs - elapsed;
        }
        const DWORD handleCount = until.handle != nullptr ? 1 : 0;
        const HANDLE handles[1] = {until.handle};
        const DWORD woke = ::MsgWaitForMultipleObjects(handleCount, handleCount != 0 ? handles : nullptr,
                                                       FALSE, remaining, QS_ALLINPUT);
        if (handleCount != 0 && woke == WAIT_OBJECT_0)
            return LoopEnd::Signalled;
        if (woke == WAIT_OBJECT_0 + handleCount)
            continue; // a message arrived
        if (woke == WAIT_TIMEOUT)
            continue; // the time check above ends the loop
        return LoopEnd::Failed;
    }
}
