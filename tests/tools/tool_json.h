#pragma once

// The tool's JSON as the tests read it: nlohmann's parser, keys kept in file order, and
// the comparison by value that the recorded runs use (numbers as doubles, without the
// two wall times, which differ from run to run).

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tooljson {

using Json = nlohmann::ordered_json;

// The parsed document, or nothing for text that is not one JSON value or that repeats a
// key within one object (nlohmann would keep either copy silently).
inline std::optional<Json> Parse(const std::string& text) {
    std::vector<std::vector<std::string>> keys; // per open object, its keys so far
    bool repeated = false;
    const Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) {
            keys.emplace_back();
        } else if (event == Json::parse_event_t::object_end && !keys.empty()) {
            keys.pop_back();
        } else if (event == Json::parse_event_t::key && !keys.empty()) {
            const std::string key = parsed.get<std::string>();
            for (const std::string& known : keys.back()) {
                repeated = repeated || known == key;
            }
            keys.back().push_back(key);
        }
        return true;
    };
    Json json = Json::parse(text, watch, /*allow_exceptions=*/false);
    if (json.is_discarded() || repeated) {
        return std::nullopt;
    }
    return json;
}

// Every number becomes a double, so 1 and 1.0 read alike.
inline void NumbersAsDoubles(nlohmann::ordered_json& value) {
    if (value.is_number()) {
        value = value.get<double>();
    } else if (value.is_structured()) {
        for (auto& item : value) {
            NumbersAsDoubles(item);
        }
    }
}

// A value as text to compare by: numbers as doubles, keys in order, an object without
// the two times.
inline std::string Canonical(nlohmann::ordered_json json) {
    if (json.is_object()) {
        json.erase("bake_ms");
        json.erase("clip_ms");
    }
    NumbersAsDoubles(json);
    return json.dump();
}

inline std::string CanonicalJson(const std::string& text) {
    return Canonical(nlohmann::ordered_json::parse(text));
}

} // namespace tooljson
