#pragma once

#include "common/error.h"

namespace rompack {

// A problem with what the user gave us: the list file's lines, the names in it,
// the sizes of the program files. Carries the finished message, which the
// driver prints unchanged on standard output before it exits with status 1.
class InputError : public Error {
  public:
    using Error::Error;
};

}  // namespace rompack
