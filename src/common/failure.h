#pragma once

#include <optional>
#include <string>

namespace rompack {

// Why a step failed that the run goes on after, as a finished message, such
// as "cannot write out/A.COM: No space left on device", and when the system
// failed, its errno value (0 for a refusal of our own, such as "exists").
struct Failure {
    std::string message;
    int error = 0;
    friend bool operator==(const Failure&, const Failure&) = default;
};

// What such a step gives back: nothing when it went well, else its failure.
// The one way to say that a step failed and the run goes on; only the
// platform's own calls give errno values.
using Outcome = std::optional<Failure>;

}  // namespace rompack
