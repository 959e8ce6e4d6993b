#include "platform/web/call_gate.h"

// The page's gate: every call acts.
namespace rompack::virtual_files {

int gate(Call) {
    return 0;
}

}  // namespace rompack::virtual_files
