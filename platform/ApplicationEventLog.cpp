/*
 * Turns one event into an Application log entry, checking its source's registry key on the way.
 * The key is first compared through a read-only open and written only where a value is missing or
 * differs, so a machine already registered sees no registry write. A registration error is carried
 * along rather than ending the call, and becomes the answer only if the event itself was written.
 */
#include "platform/ApplicationEventLog.h"

#include "platform/AnsiText.h"

#include <windows.h>

namespace {

constexpr wchar_t kSourceKey[] =
    L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\BrovalinPrintInstaller";
constexpr DWORD kTypesSupported = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;

// Closes its key on scope exit, whichever return is taken. Copying is deleted because two owners
// would close the same handle. Pass out() to one open only: a second would overwrite the first
// handle without closing it.
class RegistryKey {
public:
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey() {
        if (m_key != nullptr)
            ::RegCloseKey(m_key);
    }
    HKEY get() const { return m_key; }
    HKEY* out() { return &m_key; }

private:
    HKEY m_key = nullptr;
};

bool HasNumber(HKEY key, const wchar_t* name, DWORD expected) {
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    return ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
               ERROR_SUCCESS &&
           type == REG_DWORD && size == sizeof value && value == expected;
}

// The comparison ignores case, as paths do. A value too long for the buffer makes the query fail
// and so counts as different, which leads to it being rewritten.
bool HasExpandableText(HKEY key, const wchar_t* name, const std::wstring& expected) {
    wchar_t value[MAX_PATH + 1] = {};
    DWORD type = 0;
    DWORD size = sizeof value - sizeof value[0]; // room for a terminator the value may lack
    return ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
               ERROR_SUCCESS &&
           type == REG_EXPAND_SZ && ::lstrcmpiW(value, expected.c_str()) == 0;
}

// Registers the source where it is missing or registered otherwise; answers the error, or ERROR_SUCCESS.
LONG RegisterSource() {
    const std::wstring messageFile = FromAnsi(kEventMessageFile);
    {
        RegistryKey key;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSourceKey, 0, KEY_QUERY_VALUE, key.out()) == ERROR_SUCCESS &&
            HasExpandableText(key.get(), L"EventMessageFile", messageFile) &&
            HasNumber(key.get(), L"TypesSupported", kTypesSupported))
            return ERROR_SUCCESS;
    }
    // Each step runs only if the one before succeeded, and the first error is the answer. A
    // half-written registration fails the comparison on the next call, so both values are then set
    // again.
    RegistryKey key;
    LONG status = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSourceKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_SET_VALUE, nullptr, key.out(), nullptr);
    // The byte count includes the terminator: a path of 10 characters is stored as 22 bytes.
    if (status == ERROR_SUCCESS)
        status = ::RegSetValueExW(key.get(), L"EventMessageFile", 0, REG_EXPAND_SZ,
                                  reinterpret_cast<const BYTE*>(messageFile.c_str()),
                                  static_cast<DWORD>((messageFile.size() + 1) * sizeof(wchar_t)));
    if (status == ERROR_SUCCESS)
        status = ::RegSetValueExW(key.get(), L"TypesSupported", 0, REG_DWORD,
                                  reinterpret_cast<const BYTE*>(&kTypesSupported), sizeof kTypesSupported);
    return status;
}

WORD TypeOf(ApplicationEventType type) {
    switch (type) {
    case ApplicationEventType::Information:
        return EVENTLOG_INFORMATION_TYPE;
    case ApplicationEventType::Warning:
        return EVENTLOG_WARNING_TYPE;
    case ApplicationEventType::Error:
        // Leaves the switch for the return below, which also gives a value outside the enumeration
        // the error type.
        break;
    }
    return EVENTLOG_ERROR_TYPE;
}

} // namespace

std::string WriteApplicationEvent(const ApplicationEvent& event) {
    const LONG registration = RegisterSource();
    const std::wstring name = FromAnsi(kEventSourceName);
    const HANDLE source = ::RegisterEventSourceW(nullptr, name.c_str());
    if (source == nullptr)
        return "not written: the event log cannot be opened (error " + std::to_string(::GetLastError()) + ")";
    const std::wstring text = FromAnsi(event.text);
    const wchar_t* strings[] = {text.c_str()};
    const bool written =
        ::ReportEventW(source, TypeOf(event.type), 0, event.id, nullptr, 1, 0, strings, nullptr) != FALSE;
    // Read before the source is closed, since that call may replace the last error; it means
    // something only when the write failed.
    const DWORD error = ::GetLastError();
    ::DeregisterEventSource(source);
    if (!written)
        return "not written (error " + std::to_string(error) + ")";
    if (registration != ERROR_SUCCESS)
        return "written, but its source cannot be registered (error " + std::to_string(registration) +
               "): the event viewer shows its text after a note that the description cannot be found";
    return std::string();
}
