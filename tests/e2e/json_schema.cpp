/*
 * Checks a JSON document against a subset of JSON Schema and returns each violation as text,
 * prefixed with a slash-separated path to the offending value. Checker walks schema and value
 * together, one recursive Check per nested value, and resolves "$ref" only against "#/$defs/" of
 * the root schema it holds. Most failures are added to violations and checking continues, but a
 * type mismatch ends the checks for that value. A type name or reference the checker does not
 * support throws instead of being reported.
 */
#include "e2e/json_schema.h"

#include <algorithm>
#include <regex>
#include <stdexcept>

namespace nuv::testing {

namespace {

using nlohmann::json;

bool HasType(const json& value, const std::string& type) {
    if (type == "object") return value.is_object();
    if (type == "array") return value.is_array();
    if (type == "string") return value.is_string();
    if (type == "boolean") return value.is_boolean();
    if (type == "null") return value.is_null();
    // A number written with a fraction, such as 3.0, does not count as an integer here.
    if (type == "integer") return value.is_number_integer();
    if (type == "number") return value.is_number();
    throw std::invalid_argument("unknown type in schema: " + type);
}

class Checker {
public:
    explicit Checker(const json& root) : root_(root) {}

    void Check(const json& schema, const json& value, const std::string& at) {
        // A schema holding "$ref" is checked only against the target of that reference, and any
        // other keywords next to it are ignored.
        if (schema.contains("$ref")) return Check(Resolve(schema["$ref"]), value, at);
        if (schema.contains("type") && !TypeMatches(schema["type"], value))
            return Fail(at, "has the wrong type: " + value.dump());
        if (schema.contains("enum") && std::find(schema["enum"].begin(), schema["enum"].end(), value) == schema["enum"].end())
            Fail(at, "is not one of " + schema["enum"].dump() + ": " + value.dump());
        if (schema.contains("const") && schema["const"] != value)
            Fail(at, "is not " + schema["const"].dump() + ": " + value.dump());
        if (schema.contains("if")) CheckConditional(schema, value, at);
        if (value.is_number()) CheckNumber(schema, value, at);
        // regex_search accepts a match anywhere in the string, so a pattern must be anchored to
        // cover the whole value.
        if (value.is_string() && schema.contains("pattern") &&
            !std::regex_search(value.get<std::string>(), std::regex(schema["pattern"].get<std::string>())))
            Fail(at, "does not match " + schema["pattern"].get<std::string>() + ": " + value.dump());
        if (value.is_object()) CheckObject(schema, value, at);
        // Every element is checked against the same schema, with its index in the path, such as
        // "/list/2".
        if (value.is_array() && schema.contains("items"))
            for (size_t i = 0; i < value.size(); ++i) Check(schema["items"], value[i], at + "/" + std::to_string(i));
    }

    std::vector<std::string> violations;

private:
    // "type" may be one name or an array of names, and matching any one of them is enough.
    static bool TypeMatches(const json& type, const json& value) {
        if (type.is_string()) return HasType(value, type.get<std::string>());
        for (const json& one : type)
            if (HasType(value, one.get<std::string>())) return true;
        return false;
    }

    const json& Resolve(const json& ref) {
        const std::string text = ref.get<std::string>();
        const std::string prefix = "#/$defs/";
        if (text.rfind(prefix, 0) != 0) throw std::invalid_argument("unsupported $ref: " + text);
        // at() throws when "$defs" or the named entry is missing.
        return root_.at("$defs").at(text.substr(prefix.size()));
    }

    void CheckNumber(const json& schema, const json& value, const std::string& at) {
        const double number = value.get<double>();
        // Both bounds include their limit: 5 passes a minimum of 5.
        if (schema.contains("minimum") && number < schema["minimum"].get<double>())
            Fail(at, "is below " + schema["minimum"].dump());
        if (schema.contains("maximum") && number > schema["maximum"].get<double>())
            Fail(at, "is above " + schema["maximum"].dump());
    }

    // "then" applies where the instance passes "if", "else" where it does not.
    void CheckConditional(const json& schema, const json& value, const std::string& at) {
        // A separate checker keeps the "if" failures out of the reported violations, since they
        // only pick the branch.
        Checker condition(root_);
        condition.Check(schema["if"], value, at);
        const char* branch = condition.violations.empty() ? "then" : "else";
        if (schema.contains(branch)) Check(schema[branch], value, at);
    }

    void CheckObject(const json& schema, const json& value, const std::string& at) {
        if (schema.contains("required"))
            for (const json& name : schema["required"])
                if (!value.contains(name.get<std::string>())) Fail(at, "lacks " + name.get<std::string>());
        // Members with no entry in properties are checked only when "additionalProperties" is
        // present, and are otherwise accepted.
        const json properties = schema.value("properties", json::object());
        for (const auto& [name, member] : value.items()) {
            const std::string path = at + "/" + name;
            if (properties.contains(name)) {
                Check(properties[name], member, path);
            } else if (schema.contains("additionalProperties")) {
                const json& extra = schema["additionalProperties"];
                if (extra.is_boolean()) {
                    if (!extra.get<bool>()) Fail(path, "is not allowed");
                } else {
                    Check(extra, member, path);
                }
            }
        }
    }

    // An empty path stands for the document root and is shown as "/".
    void Fail(const std::string& at, const std::string& why) { violations.push_back((at.empty() ? "/" : at) + ": " + why); }

    // Only a reference is held, so the schema must outlive the checker, as it does within
    // SchemaViolations.
    const json& root_;
};

}  // namespace

std::vector<std::string> SchemaViolations(const json& schema, const json& document) {
    Checker checker(schema);
    checker.Check(schema, document, "");
    return checker.violations;
}

}  // namespace nuv::testing
