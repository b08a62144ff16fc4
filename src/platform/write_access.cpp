/*
 * Sorts errno values into the refusals a message can name; on Windows, ErrnoOf turns sharing and
 * lock violations into EBUSY, which becomes InUse here.
 */
#include "platform/write_access.h"

#include <cerrno>

namespace kel {

WriteRefusal RefusalOf(int error) {
    switch (error) {
        case 0:
            return WriteRefusal::None;
        case EBUSY:
        case ETXTBSY:
        case EAGAIN:
            return WriteRefusal::InUse;
        case EACCES:
        case EPERM:
            return WriteRefusal::NoPermission;
        case EROFS:
            return WriteRefusal::ReadOnlyFileSystem;
        default:
            return WriteRefusal::Other;
    }
}

}  // namespace kel
