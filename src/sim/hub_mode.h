// Which firmware shows an interface.
#pragma once

namespace nuv::sim {

// The application firmware, the flash mode, or none (unplugged, or between two modes).
enum class HubMode { Application, Flash, Absent };

}  // namespace nuv::sim
