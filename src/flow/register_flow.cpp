#include "flow/register_flow.h"

namespace game {

void registerFlowTypes() {}

}  // namespace game
