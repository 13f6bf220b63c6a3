/*
 * Turns host failures into the DOS errors the file services return. A std::error_code is first
 * reduced to its portable errno, so both functions answer from the same switch.
 */
#include <cerrno>

#include "platform/dosfiles.h"

namespace platform::dos {

Error error_from_errno(int err) {
  switch (err) {
    case 0:
      return Error::ok;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return Error::not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
    case ENOTEMPTY:
      return Error::access_denied;
    case EEXIST:
      return Error::file_exists;
    default:
      return Error::other;
  }
}

Error error_from_code(const std::error_code& code) {
  if (!code) return Error::ok;
  // Windows' own codes come as the errno they stand for.
  std::error_condition condition = code.default_error_condition();
  // Numbers from other categories are not errno values, so they bypass the switch.
  return condition.category() == std::generic_category() ? error_from_errno(condition.value()) : Error::other;
}

}  // namespace platform::dos
