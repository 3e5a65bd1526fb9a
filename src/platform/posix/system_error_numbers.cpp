#include "platform/posix/system_error_numbers.h"

#include <libusb.h>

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

uint32_t WindowsErrorFromLibusb(int error) {
    switch (error) {
    case LIBUSB_SUCCESS: return 0;
    case LIBUSB_ERROR_ACCESS: return kErrorAccessDenied;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND: return kErrorDeviceNotConnected;
    case LIBUSB_ERROR_BUSY: return kErrorBusy;
    case LIBUSB_ERROR_TIMEOUT: return kErrorSemTimeout;
    case LIBUSB_ERROR_INVALID_PARAM: return kErrorInvalidParameter;
    case LIBUSB_ERROR_NO_MEM: return kErrorNotEnoughMemory;
    // PIPE (the device stalled the request), IO, OVERFLOW and the rest.
    default: return kErrorGenFailure;
    }
}

}  // namespace nuv
