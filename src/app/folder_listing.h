// Listing a folder that the program searches for update images.
#pragma once

#include <string>
#include <vector>

#include "app/input_refused.h"
#include "platform/file_system.h"

namespace nuv {

struct Frame;

// A folder that is there but cannot be listed: raised so that the run which
// searches it ends with a clear line, not with "no update file".
class FolderListingError : public InputRefused {
public:
    using InputRefused::InputRefused;
};

// The folder's entries in the system's order. A missing folder lists nothing;
// one that cannot be listed throws FolderListingError
// ("Cannot read the folder <folder> - <reason>").
std::vector<FolderEntry> ListSearchedFolder(Frame& frame, const std::string& folder);

}  // namespace nuv
