/*
 * Turns a hidraw node and a collection into an interface path and back; parsing uses the last
 * mark, and a suffix that is not one to three digits numbering from 1 leaves the whole path as
 * collection 0.
 */
#include "platform/posix/hidraw_interface_path.h"

#include <cstdio>

namespace nuv {

namespace {

constexpr const char* kCollectionMark = "#col";
constexpr std::size_t kCollectionMarkLength = 4;

}  // namespace

std::string HidrawInterfacePath(const std::string& node, int collection, int collections) {
    if (collections <= 1) return node;
    char suffix[16];
    // Collection 1 of 3 on /dev/hidraw3 gives /dev/hidraw3#col02.
    std::snprintf(suffix, sizeof suffix, "%s%02d", kCollectionMark, collection + 1);
    return node + suffix;
}

HidrawInterfaceRef ParseHidrawInterfacePath(const std::string& path) {
    const std::size_t mark = path.rfind(kCollectionMark);
    if (mark == std::string::npos) return {path, 0};
    const std::string digits = path.substr(mark + kCollectionMarkLength);
    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos)
        return {path, 0};
    const int number = std::stoi(digits);
    if (number < 1) return {path, 0};
    return {path.substr(0, mark), number - 1};
}

}  // namespace nuv
