#pragma once

// The one place where the program differs by operating system. Every service
// that the system provides differently is a small named function here; the
// rest of the program calls these and has no platform conditions of its own.

namespace tabrix::platform {

// How many processors this process may run on: the affinity mask on Linux
// and Windows (a run under `taskset -c 0-1` gets 2), at least 1.
int allowed_core_count();

} // namespace tabrix::platform
