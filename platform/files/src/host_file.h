#pragma once
// The few file calls that differ by host: a descriptor opened on a host path, a stdio stream
// over it, making a new file's content durable and putting it in another's place, the drives
// a letter stands for by default, and the local time of a file's date. One implementation per
// host, chosen in CMake (POSIX, Windows); the rest of the DOS file services is the same on
// both, on std::filesystem.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>

#include "drive_table.h"

namespace platform::dos::host_file {

// Opens `path` with open's flags (O_RDONLY, O_WRONLY or O_RDWR, with O_CREAT, O_EXCL, O_TRUNC,
// O_APPEND), in binary, not inherited by programs the program starts. A file it creates may
// be run by the host when `runnable` (DOS runs any file named .EXE or .COM). -1 with errno set
// when it cannot.
int open(const std::filesystem::path& path, int flags, bool runnable);
int close(int fd);
// The stream over `fd`, which it then owns: binary, or DOS text ("\n" written as "\r\n",
// "\r\n" read as "\n", a Ctrl-Z ends the text). `mode` is a C mode without 'b' or 't'. Null
// when it cannot be made (the descriptor is then closed).
std::FILE* stream(int fd, const char* mode, bool text);
// Writes every byte; false with errno set.
bool write_all(int fd, std::span<const std::uint8_t> bytes);
// The new content of a file that replaces another is on the disk, with the permissions of
// the file it replaces (`like`, when there is one); false with errno set.
bool make_durable(int fd, const std::optional<std::filesystem::perms>& like);
// Gives the whole file `scratch` the name `target` in one step that a crash leaves either
// before or after: in place of the file of that name (replacing), or only while no file holds
// the name (keeping; file_exists otherwise). False with errno set.
bool rename_replacing(const std::filesystem::path& scratch, const std::filesystem::path& target);
bool rename_keeping(const std::filesystem::path& scratch, const std::filesystem::path& target);
// A new name in `dir` is on the disk only once the directory itself is. Best effort.
void flush_directory(const std::filesystem::path& dir);
// A program written anew over an existing file is as runnable as a new one.
void make_runnable(int fd);
// Whether the program itself may make files in `dir`: errno when not, 0 when it may.
int may_create_in(const std::filesystem::path& dir);
// A number no other running program has, for scratch names.
unsigned long process_id();

// The drive behind `letter` when the user names none (ZEL_DRIVE_A and the others do).
std::optional<Drive> default_drive(char letter);
// The letters the user may map to a folder.
bool mappable(char letter);

// `when` in the local time zone.
std::tm local_time(std::time_t when);

}  // namespace platform::dos::host_file
