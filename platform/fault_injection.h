// For tests: make the host's disk fail.
#pragma once

// After this many more bytes have been written to files (all files together), every further
// write fails as on a full disk; a negative value turns the fault off. machine_reset turns it
// off.
void machine_fail_writes_after(long bytes);
