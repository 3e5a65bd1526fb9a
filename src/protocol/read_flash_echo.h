// Telling a flash-read answer that belongs to another request (the answer
// before, left stale by the device) from the answer to this one.
#pragma once

#include <cstdint>

namespace nuv {

struct DeviceSession;

// Whether the answer can be taken for the request; both start with opcode,
// address and count. The first answer of a connection decides whether this
// device repeats them at all: on one that does not, every answer is taken,
// since nothing in it says which request it answers. A refused answer is
// noted in the diagnostic trace.
bool AnswerIsForRequest(DeviceSession& session, const uint8_t* request, const uint8_t* answer);

}  // namespace nuv
