// The extended dialog template layout (DLGTEMPLATEEX followed by DLGITEMTEMPLATEEX records), read field by
// field with every read bounded by the resource's size.
#include "tests/e2e/support/DialogTemplate.h"

#include <cstring>
#include <memory>
#include <type_traits>

namespace e2e {
namespace removal {
namespace {

// RT_DIALOG in its ANSI spelling, whatever UNICODE says.
const LPCSTR kDialogResourceType = MAKEINTRESOURCEA(5);

// Reads the template's fields in order; a read past the end leaves `failed` set and yields zeros.
class TemplateReader {
public:
    TemplateReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

    bool failed() const { return m_failed; }

    WORD Word() {
        WORD value = 0;
        Read(&value, sizeof value);
        return value;
    }
    DWORD Dword() {
        DWORD value = 0;
        Read(&value, sizeof value);
        return value;
    }
    int Short() { return static_cast<short>(Word()); }

    // A NUL-terminated UTF-16 string, as ANSI text.
    std::string String() {
        std::wstring wide;
        for (WORD c = Word(); c != 0 && !m_failed; c = Word())
            wide += static_cast<wchar_t>(c);
        return ToAnsi(wide);
    }

    // A name or an ordinal: none (0), an ordinal (0xFFFF then the number) or a string.
    std::string NameOrOrdinal(int* ordinal) {
        *ordinal = -1;
        const size_t start = m_offset;
        const WORD first = Word();
        if (first == 0)
            return std::string();
        if (first == 0xFFFF) {
            *ordinal = Word();
            return std::string();
        }
        m_offset = start;
        return String();
    }

    // Each item starts on a DWORD boundary of the resource.
    void AlignToDword() { m_offset = (m_offset + 3) & ~size_t{3}; }
    void Skip(size_t bytes) {
        if (bytes > m_size - m_offset)
            m_failed = true;
        else
            m_offset += bytes;
    }

private:
    void Read(void* value, size_t bytes) {
        if (m_failed || bytes > m_size - m_offset) {
            m_failed = true;
            return;
        }
        std::memcpy(value, m_data + m_offset, bytes);
        m_offset += bytes;
    }

    static std::string ToAnsi(const std::wstring& wide) {
        if (wide.empty())
            return std::string();
        const int length = static_cast<int>(wide.size());
        const int bytes = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
        std::string text(static_cast<size_t>(bytes), '\0');
        ::WideCharToMultiByte(CP_ACP, 0, wide.data(), length, &text[0], bytes, nullptr, nullptr);
        return text;
    }

    const BYTE* m_data;
    size_t m_size;
    size_t m_offset = 0;
    bool m_failed = false;
};

// The dialog manager's names for the predefined class ordinals.
std::string PredefinedClassName(int ordinal) {
    switch (ordinal) {
    case 0x80:
        return "Button";
    case 0x81:
        return "Edit";
    case 0x82:
        return "Static";
    case 0x83:
        return "ListBox";
    case 0x84:
        return "ScrollBar";
    case 0x85:
        return "ComboBox";
    default:
        return "#" + std::to_string(ordinal);
    }
}

bool ParseTemplate(TemplateReader& reader, DialogTemplate* dialog, std::string* error) {
    const WORD version = reader.Word();
    const WORD signature = reader.Word();
    if (version != 1 || signature != 0xFFFF) {
        *error = "not an extended dialog template";
        return false;
    }
    reader.Dword(); // help ID
    dialog->exStyle = reader.Dword();
    dialog->style = reader.Dword();
    const WORD count = reader.Word();
    dialog->x = reader.Short();
    dialog->y = reader.Short();
    dialog->width = reader.Short();
    dialog->height = reader.Short();
    int ordinal = -1;
    reader.NameOrOrdinal(&ordinal); // menu
    reader.NameOrOrdinal(&ordinal); // window class
    dialog->caption = reader.String();
    if (dialog->style & (DS_SETFONT | DS_SHELLFONT)) {
        dialog->pointSize = reader.Word();
        reader.Word();  // weight
        reader.Skip(2); // italic, character set
        dialog->fontFace = reader.String();
    }
    for (WORD i = 0; i < count && !reader.failed(); ++i) {
        reader.AlignToDword();
        TemplateControl control;
        reader.Dword(); // help ID
        control.exStyle = reader.Dword();
        control.style = reader.Dword();
        control.x = reader.Short();
        control.y = reader.Short();
        control.width = reader.Short();
        control.height = reader.Short();
        control.id = static_cast<int>(static_cast<LONG>(reader.Dword()));
        control.className = reader.NameOrOrdinal(&ordinal);
        if (ordinal >= 0)
            control.className = PredefinedClassName(ordinal);
        control.text = reader.NameOrOrdinal(&ordinal);
        if (ordinal >= 0)
            control.text = "#" + std::to_string(ordinal);
        reader.Skip(reader.Word()); // creation data
        dialog->controls.push_back(control);
    }
    if (reader.failed()) {
        *error = "the template ends early";
        return false;
    }
    return true;
}

} // namespace

bool ReadDialogTemplate(const std::string& programPath, int templateId, DialogTemplate* dialog,
                        std::string* error) {
    // Loaded as data only: nothing of the program runs in the test's process.
    const std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&::FreeLibrary)> module(
        ::LoadLibraryExA(programPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), &::FreeLibrary);
    if (!module) {
        *error = "cannot load " + programPath + " as data (error " + std::to_string(::GetLastError()) + ")";
        return false;
    }
    const HRSRC resource = ::FindResourceA(module.get(), MAKEINTRESOURCEA(templateId), kDialogResourceType);
    const HGLOBAL loaded = resource != nullptr ? ::LoadResource(module.get(), resource) : nullptr;
    const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (data == nullptr) {
        *error = "no dialog template " + std::to_string(templateId) + " in " + programPath;
        return false;
    }
    TemplateReader reader(static_cast<const BYTE*>(data), ::SizeofResource(module.get(), resource));
    return ParseTemplate(reader, dialog, error);
}

} // namespace removal
} // namespace e2e
