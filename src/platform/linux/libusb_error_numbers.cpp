/*
 * Maps each libusb result code to the Windows last-error number that the matching Windows call
 * would report, folding every unlisted code into one general failure.
 */
#include "platform/linux/libusb_error_numbers.h"

#include <libusb.h>

#include "platform/posix/system_error_numbers.h"

namespace nuv {

uint32_t WindowsErrorFromLibusb(int error) {
    switch (error) {
    case LIBUSB_SUCCESS: return 0;
    case LIBUSB_ERROR_ACCESS: return kErrorAccessDenied;
    // A device that is gone and one libusb cannot find both read as not connected.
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
