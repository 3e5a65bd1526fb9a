#include "platform/posix/system_error_numbers.h"

#include <cerrno>

#include "platform/device_service_types.h"

namespace nuv {

uint32_t WindowsErrorFromErrno(int error) {
    switch (error) {
    case 0: return 0;
    case ENOENT: return kErrorFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return kErrorAccessDenied;
    case ENOMEM: return kErrorNotEnoughMemory;
    case EBADF: return kErrorInvalidHandle;
    case EINVAL:
    case EFAULT:
    case ENOTTY: return kErrorInvalidParameter;
    case ETIMEDOUT: return kErrorSemTimeout;
    case EBUSY: return kErrorBusy;
    // The device went away: unplugged, de-authorised, or its node replaced.
    case ENODEV:
    case ENXIO:
    case ESHUTDOWN: return kErrorDeviceNotConnected;
    // EPIPE (the device stalled the request), EIO, EPROTO and the rest.
    default: return kErrorGenFailure;
    }
}

}  // namespace nuv
