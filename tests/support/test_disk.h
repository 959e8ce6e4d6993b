#pragma once

#include <cstdint>

#include "platform/web/call_gate.h"

// The test disk: the gate of the page's files (call_gate.h) as the tests
// have it, which counts every call by its kind and fails the one it is asked
// to, as ninja's VirtualFileSystem does. Linked in place of the page's open
// gate, so that the page itself carries none of it.
namespace rompack::test_disk {

using virtual_files::Call;

// The kind's name, as "open".
const char* name_of(Call call);

// Makes the `nth` call of `call` from now on (1 for the next one) fail with
// the errno value `error`, before it does anything. One failure at a time:
// a second request replaces the first. 0 for none.
void fail_call(Call call, std::uint64_t nth, int error);

// Once the failure that fail_call asked for has happened, makes every later
// call of `call` fail with `error` too: the calls that only a run's way out
// of a failure makes (removing its new file, closing it), which a clean run
// never reaches. 0 for none; reset() forgets it.
void fail_after_the_failure(Call call, int error);

// How many calls of `call` were made since reset(), the one that failed
// included.
std::uint64_t calls_made(Call call);

// Forgets the counts and the failures asked for.
void reset();

}  // namespace rompack::test_disk
