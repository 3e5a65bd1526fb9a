/*
 * Turns the platform's three-way folder listing into entries, an empty list for a missing folder,
 * or an exception.
 */
#include "app/folder_listing.h"

#include "app/frame.h"

namespace nuv {

std::vector<FolderEntry> ListSearchedFolder(Frame& frame, const std::string& folder) {
    FolderListing listing = frame.host.files.ListFolder(folder);
    switch (listing.status) {
        case FolderListing::Status::Listed: return std::move(listing.entries);
        case FolderListing::Status::Missing: return {};
        // Falls out of the switch to the throw, which carries the platform's reason.
        case FolderListing::Status::Unreadable: break;
    }
    throw FolderListingError("Cannot read the folder " + folder + " - " + listing.reason);
}

}  // namespace nuv
