#pragma once

#include <string>
#include <string_view>

namespace rompack::inspect {

// Bytes read from an image as they can be shown on a terminal: printable
// ASCII as it is, any other byte as \xNN, so that a name holding an escape
// sequence or a line break cannot act on the terminal or split a message.
// Every message that quotes an image's bytes shows them through this.
// Raises std::bad_alloc.
std::string printable(std::string_view bytes);

}  // namespace rompack::inspect
