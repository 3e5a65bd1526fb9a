// Checks a JSON document against a JSON Schema, in the part of the language
// the run report's schema uses: type (one or a list), enum, const, required,
// properties, additionalProperties (false or a schema), items, minimum,
// maximum, pattern, if/then/else, and $ref to "#/$defs/...". Keywords for another type
// than the instance's are ignored, as the language says.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace nuv::testing {

// Every place the document breaks the schema, as "<json pointer>: <why>";
// empty when it conforms.
std::vector<std::string> SchemaViolations(const nlohmann::json& schema, const nlohmann::json& document);

}  // namespace nuv::testing
