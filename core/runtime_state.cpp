#include "core/runtime_state.h"

namespace vxl {

RuntimeState runtime;

}  // namespace vxl
