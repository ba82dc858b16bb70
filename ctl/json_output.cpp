/*
 * Gives JSON output its common start and layout: the schema version, then two spaces per level.
 */
#include "ctl/json_output.h"

namespace vorn::ctl {

nlohmann::ordered_json JsonDocument() { return {{"schemaVersion", kJsonSchemaVersion}}; }

std::string DumpJson(const nlohmann::ordered_json& value) {
  return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace vorn::ctl
