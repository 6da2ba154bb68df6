#include "platform/LogFile.h"

#include "platform/FinalPath.h"
#include "platform/SystemCallTables.h"

namespace {

// FILE_DISPOSITION_INFO and its class, which the XP-level headers do not declare.
struct DeleteOnClose {
    BOOLEAN deleteFile;
};
constexpr int kFileDispositionInfo = 4;

// Marks an open file for deletion at its close, where the system can (Vista on).
void DeleteWhenClosed(HANDLE file) {
    const KernelCalls kernel;
    DeleteOnClose disposition{TRUE};
    if (kernel.SetFileInformationByHandle != nullptr)
        kernel.SetFileInformationByHandle(file, kFileDispositionInfo, &disposition, sizeof disposition);
}

} // namespace

LogFile::LogFile(const char* path)
    : m_file(::CreateFileA(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | DELETE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)) {
    const bool created = m_file.valid() && ::GetLastError() != ERROR_ALREADY_EXISTS;
    BY_HANDLE_FILE_INFORMATION information;
    m_accepted =
        m_file.valid() && ::GetFileInformationByHandle(m_file.get(), &information) &&
        (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
        information.nNumberOfLinks == 1 && CompareFinalPath(m_file.get(), path) != FinalPathCheck::Differs;
    if (created && !m_accepted)
        DeleteWhenClosed(m_file.get());
}

bool LogFile::WriteLine(const std::string& line) {
    const std::string text = line + "\r\n";
    DWORD written = 0;
    return ::WriteFile(m_file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

LocalTime LocalTimeNow() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}
