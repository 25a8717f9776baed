#include "base/files/SystemFileCalls.h"

#if JUCE_WINDOWS

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

namespace suvel::systemfiles
{
namespace
{
/** The path as Windows' wide-character calls take it: UTF-16, so any name works. */
const wchar_t* widePath (const juce::File& file)
{
    return file.getFullPathName().toWideCharPointer();
}

FileRead failureOf (DWORD error)
{
    switch (error)
    {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_DIRECTORY:      return FileRead::missing;
        default:                   return FileRead::failed;
    }
}

bool startsWith (const std::wstring& text, const wchar_t* prefix)
{
    return text.compare (0, std::wcslen (prefix), prefix) == 0;
}

/** Whether a path after a device prefix leads into a drive, a share or a volume, as "C:\...",
    "UNC\server\..." or "Volume{...}\...": the only places that hold files. */
bool leadsIntoAFileSystem (const std::wstring& rest)
{
    const auto brace = rest.find (L"}\\");

    return (rest.size() > 3 && iswalpha (rest[0]) && rest[1] == L':' && rest[2] == L'\\')
        || startsWith (rest, L"UNC\\")
        || (startsWith (rest, L"Volume{") && brace != std::wstring::npos && rest.size() > brace + 2);
}

/** Whether the path names a device or a pipe rather than a file on a disk: the console, NUL, serial
    and printer ports (as "CON" or "NUL" in any folder too, and with an extension where Windows
    reads that as the device), named pipes, whole volumes and disks. Windows shows each of these by
    the full path it makes of the name; nothing is opened, so no pipe is connected and no device
    touched. */
bool namesADevice (const juce::File& file)
{
    const auto* path = widePath (file);
    const auto length = GetFullPathNameW (path, 0, nullptr, nullptr);

    if (length == 0)
        return false; // not a path Windows can open at all; the open says why

    std::vector<wchar_t> buffer (length + 1);
    const std::wstring full (buffer.data(), GetFullPathNameW (path, (DWORD) buffer.size(), buffer.data(), nullptr));

    for (auto* prefix : { L"\\\\.\\", L"\\\\?\\", L"\\??\\" })
        if (startsWith (full, prefix))
            return ! leadsIntoAFileSystem (full.substr (std::wcslen (prefix)));

    return false;
}

/** Whether the opened object is a file on a disk: no folder, device, pipe or console. */
bool isRegularFile (HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info {};
    return GetFileType (handle) == FILE_TYPE_DISK && GetFileInformationByHandle (handle, &info)
        && (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct ScopedHandle
{
    explicit ScopedHandle (HANDLE h) : handle (h) {}
    ~ScopedHandle()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle (handle);
    }

    /** Closes it now, saying whether the system could. */
    bool close()
    {
        return CloseHandle (std::exchange (handle, INVALID_HANDLE_VALUE)) != 0;
    }

    HANDLE handle;
    JUCE_DECLARE_NON_COPYABLE (ScopedHandle)
};

HANDLE handleOf (std::intptr_t native)
{
    return reinterpret_cast<HANDLE> (native);
}
} // namespace

juce::String systemErrorText (int error)
{
    wchar_t* text = nullptr;
    const auto length = FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, (DWORD) error, 0, reinterpret_cast<wchar_t*> (&text), 0, nullptr);
    juce::String message;

    if (length > 0 && text != nullptr)
        message = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (text)), (size_t) length).trim();

    LocalFree (text);
    return message.isNotEmpty() ? message : "Windows error " + juce::String (error);
}

ReadableFile::~ReadableFile()
{
    if (handleOf (native) != INVALID_HANDLE_VALUE)
        CloseHandle (handleOf (native));
}

FileRead ReadableFile::open (const juce::File& file, juce::String& error)
{
    auto failure = [&error] (DWORD code)
    {
        error = systemErrorText ((int) code);
        return failureOf (code);
    };

    if (file == juce::File())
        return failure (ERROR_FILE_NOT_FOUND);

    if (namesADevice (file))
        return FileRead::notRegular;

    const auto* path = widePath (file);

    // Judged before reading: opened without access rights, an object shows what it is without
    // being read (reading the console waits for a key), and a link is followed to what it leads to.
    {
        const ScopedHandle query (CreateFileW (path, 0, shareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));

        if (query.handle == INVALID_HANDLE_VALUE)
            return failure (GetLastError());

        if (! isRegularFile (query.handle))
            return FileRead::notRegular;
    }

    // Others may go on reading, writing, renaming and replacing it while it is open here.
    const auto opened = CreateFileW (path, GENERIC_READ, shareAll, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);

    if (opened == INVALID_HANDLE_VALUE)
        return failure (GetLastError());

    native = reinterpret_cast<std::intptr_t> (opened);

    // And again on what was opened, should the path have changed in between.
    if (! isRegularFile (opened))
        return FileRead::notRegular;

    LARGE_INTEGER fileSize {};

    if (! GetFileSizeEx (opened, &fileSize))
        return failure (GetLastError());

    size = (juce::int64) fileSize.QuadPart;
    return FileRead::ok;
}

int ReadableFile::read (void* destination, int maxBytes, juce::String& error)
{
    DWORD n = 0;

    if (! ReadFile (handleOf (native), destination, (DWORD) maxBytes, &n, nullptr))
    {
        error = systemErrorText ((int) GetLastError());
        return -1;
    }

    return (int) n;
}

bool ReadableFile::seek (juce::int64 position)
{
    LARGE_INTEGER distance {};
    distance.QuadPart = position;
    return SetFilePointerEx (handleOf (native), distance, nullptr, FILE_BEGIN) != 0;
}


// WriteFile reports how many bytes it took: a write cut short is written again until the system
// says why it cannot take the rest (a full disk gives ERROR_DISK_FULL).
ReplaceOutcome writeNewFile (const juce::File& file, std::string_view bytes)
{
    ScopedHandle out (CreateFileW (widePath (file), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));

    if (out.handle == INVALID_HANDLE_VALUE)
        return { ReplaceStep::openFailed, systemErrorText ((int) GetLastError()) };

    auto failure = [] (const juce::String& error) { return ReplaceOutcome { ReplaceStep::writeFailed, error }; };

    for (size_t done = 0; done < bytes.size();)
    {
        DWORD n = 0;

        if (! WriteFile (out.handle, bytes.data() + done, (DWORD) juce::jmin (pieceSize, bytes.size() - done), &n, nullptr))
            return failure (systemErrorText ((int) GetLastError()));

        if (n == 0)
            return failure (shortWriteMessage ((juce::int64) done, bytes.size()));

        done += n;
    }

    // On the disk before it replaces anything, so a crash right after the move leaves the new file, not an empty one.
    if (! FlushFileBuffers (out.handle))
        return failure (systemErrorText ((int) GetLastError()));

    LARGE_INTEGER written {};

    if (! GetFileSizeEx (out.handle, &written))
        return failure (systemErrorText ((int) GetLastError()));

    if ((juce::uint64) written.QuadPart != (juce::uint64) bytes.size())
        return failure (shortWriteMessage ((juce::int64) written.QuadPart, bytes.size()));

    if (! out.close())
        return failure (systemErrorText ((int) GetLastError()));

    return {};
}

// One rename, which replaces the target whole or not at all, and refuses a folder in its way.
// ReplaceFileW would keep the target's attributes, but works in several steps that can leave the
// target under another name, needs an existing target, and under Wine moves a folder aside.
bool moveOver (const juce::File& file, const juce::File& target, juce::String& error)
{
    if (MoveFileExW (widePath (file), widePath (target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;

    error = systemErrorText ((int) GetLastError());
    return false;
}

bool sameEntry (const juce::File& a, const juce::File& b)
{
    auto identityOf = [] (const juce::File& f, BY_HANDLE_FILE_INFORMATION& info)
    {
        // The entry itself, not what a link leads to, and without access: nothing is opened for reading.
        const ScopedHandle entry (CreateFileW (widePath (f), 0, shareAll, nullptr, OPEN_EXISTING,
                                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        return entry.handle != INVALID_HANDLE_VALUE && GetFileType (entry.handle) == FILE_TYPE_DISK
            && GetFileInformationByHandle (entry.handle, &info);
    };

    BY_HANDLE_FILE_INFORMATION x {}, y {};
    return ! namesADevice (a) && ! namesADevice (b) && identityOf (a, x) && identityOf (b, y)
        && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber
        && x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

bool makeSecondName (const juce::File& file, const juce::File& secondName)
{
    if (namesADevice (file))
        return false;

    // A symbolic link is copied as the link it is, which reads nothing it leads to. A hard link is
    // made to anything else: other reparse points, such as files kept in the cloud, are files.
    WIN32_FIND_DATAW entry {};
    const auto search = FindFirstFileW (widePath (file), &entry);

    if (search == INVALID_HANDLE_VALUE)
        return false;

    FindClose (search);

    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && entry.dwReserved0 == IO_REPARSE_TAG_SYMLINK)
        return CopyFileExW (widePath (file), widePath (secondName), nullptr, nullptr, nullptr,
                            COPY_FILE_COPY_SYMLINK | COPY_FILE_FAIL_IF_EXISTS);

    return CreateHardLinkW (widePath (secondName), widePath (file), nullptr);
}

} // namespace suvel::systemfiles

#endif
