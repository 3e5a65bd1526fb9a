// Telling a flash-read answer that belongs to another request (the answer
// before, left stale by the device) from the answer to this one.
#pragma once

#include <cstdint>

namespace nuv {

struct DeviceSession;

// Whether the answer can be taken for the request; both start with opcode,
// address and count. The first read of a connection learns whether this
// device repeats them at all: the first answer that repeats them says it
// does; a read whose every exchange (up to lastExchange) disagrees says it
// does not, and on such a device every answer is taken, since nothing in it
// says which request it answers. A refused answer of a device that repeats
// is noted in the diagnostic trace; every refused answer is counted in the
// run report.
bool AnswerIsForRequest(DeviceSession& session, const uint8_t* request, const uint8_t* answer, bool lastExchange);

}  // namespace nuv
