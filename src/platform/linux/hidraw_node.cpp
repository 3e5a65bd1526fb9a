#include "platform/linux/hidraw_node.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace nuv {

namespace {

// The ioctl numbers carry the report length; the callers always pass 64.
constexpr uint32_t kFeatureReportLength = 64;

}  // namespace

int OpenHidrawNode(const std::string& node, int& error) {
    int fd = -1;
    do {
        fd = open(node.c_str(), O_RDWR | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    error = fd < 0 ? errno : 0;
    return fd;
}

void CloseHidrawNode(int fd) {
    if (fd >= 0) close(fd);
}

bool HidrawFeature(int fd, bool send, uint8_t* report, uint32_t length, int& error) {
    if (length != kFeatureReportLength) {
        error = EINVAL;
        return false;
    }
    const unsigned long request = send ? HIDIOCSFEATURE(kFeatureReportLength) : HIDIOCGFEATURE(kFeatureReportLength);
    // Not repeated after EINTR: the report may have gone out already.
    const int result = ioctl(fd, request, report);
    error = result < 0 ? errno : 0;
    return result >= 0;
}

}  // namespace nuv
