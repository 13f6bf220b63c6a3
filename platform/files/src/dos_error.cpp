/*
 * Folds the host's many errno values into the few outcomes that DOS programs tell apart.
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
    // An overlong name or a loop of links leads to no file, so it counts as missing.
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

}  // namespace platform::dos
