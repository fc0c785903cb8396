/*
 * Implements the INI functions declared in ini_file.h on Windows by passing each call to the
 * system's private profile functions. The wrappers add only buffer handling and a check on written
 * values. ReadIniString sizes a wide buffer to the requested capacity, ReadIniSectionNames grows
 * its buffer until the whole list fits, and WriteIniInt goes through WriteIniString.
 */
#include <windows.h>

#include <vector>

#include "ini_file.h"

namespace kadra {

KText ReadIniString(const KText& section, const KText& key, const KText& defaultValue,
                    const KText& path, std::size_t capacity) {
    // A zero capacity leaves no room even for the terminating NUL, so an empty text is returned
    // without calling the system.
    if (capacity == 0) return {};
    std::vector<wchar_t> buffer(capacity, L'\0');
    const DWORD n =
        GetPrivateProfileStringW(section.c_str(), key.c_str(), defaultValue.c_str(), buffer.data(),
                                 static_cast<DWORD>(capacity), path.c_str());
    // The count excludes the NUL; clamping to capacity - 1 keeps the copy inside the buffer.
    return KText(buffer.data(), n < capacity ? n : capacity - 1);
}

int32_t ReadIniInt(const KText& section, const KText& key, int32_t defaultValue,
                   const KText& path) {
    return static_cast<int32_t>(
        GetPrivateProfileIntW(section.c_str(), key.c_str(), defaultValue, path.c_str()));
}

std::optional<std::vector<KText>> ReadIniSectionNames(const KText& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    // The names come NUL-separated, with an empty name at the end; a buffer too small gives a
    // count of its size minus 2, and a larger one is tried.
    std::vector<wchar_t> buffer(4096);
    DWORD n = 0;
    for (;;) {
        n = GetPrivateProfileSectionNamesW(buffer.data(), static_cast<DWORD>(buffer.size()),
                                           path.c_str());
        // With 4096 characters a count of 4094 means the list was cut, so the buffer grows to
        // 16384; growth stops at 16M characters.
        if (n + 2 < buffer.size() || buffer.size() >= (1u << 24)) break;
        buffer.resize(buffer.size() * 4);
    }
    std::vector<KText> names;
    // Each name runs to its NUL; the walk ends at the empty name that closes the list, or at n.
    for (DWORD i = 0; i < n && buffer[i] != L'\0';) {
        const KText name(buffer.data() + i);
        i += static_cast<DWORD>(name.size()) + 1;
        names.push_back(name);
    }
    return names;
}

bool WriteIniString(const KText& section, const KText& key, const KText& value, const KText& path) {
    // A value with a line break is refused and the file is left as it is.
    if (value.find_first_of(L"\r\n") != KText::npos) return false;
    return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), path.c_str()) !=
           0;
}

bool WriteIniInt(const KText& section, const KText& key, int32_t value, const KText& path) {
    return WriteIniString(section, key, std::to_wstring(value), path);
}

}  // namespace kadra
