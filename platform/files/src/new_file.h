#pragma once
// What every way of making a new file shares: whether the name may be taken, and whether the
// file is a program.
#include "drive_table.h"
#include "platform/dosfiles.h"

namespace platform::dos {

// What a create-new answers for `where` before anything is made: file_exists when the name
// is taken by a file, access_denied for a directory of that name, for a drive's root and for a
// directory the program may not write in, not_found when the directory is missing.
Error check_new_name(const Location& where);

// DOS runs any file named .EXE or .COM, so such a file gets the host's run permission too: a
// program that a DOS program copies can be started from where it was copied to.
bool is_program(const Location& where);

}  // namespace platform::dos
