/*
 * Reads by recursive descent over one string, with a single position that moves forward through
 * it. Each value is recognised by its first character, and containers call back into the same
 * value reader for their contents. A failure is passed up as false through each level and ends as
 * an empty optional, so a half-filled value never reaches the caller.
 */
#pragma once

// A small strict JSON reader for checking the tool's output: objects, arrays, strings
// (with the simple escapes), numbers, true, false and null. Parse() fails on anything
// else, on trailing text and on a repeated key.

#include <cctype>
#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace json {

// The kind tells which one of the other fields holds the content; the rest keep their defaults.
struct Value {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<Value> items;
    std::map<std::string, Value> members;

    bool Has(const std::string& key) const {
        return kind == Kind::Object && members.count(key) != 0;
    }
    // Uses at(), so a missing key throws std::out_of_range instead of inserting an empty member as
    // a map's own operator[] would.
    const Value& operator[](const std::string& key) const { return members.at(key); }
    const Value& operator[](std::size_t i) const { return items.at(i); }
};

// Keeps a reference to the text, which must outlive the reader.
class Reader {
  public:
    explicit Reader(const std::string& text) : m_Text(text) {}

    std::optional<Value> Parse() {
        Value v;
        if (!ReadValue(v)) {
            return std::nullopt;
        }
        SkipBlanks();
        // Only blanks may follow the value: "1 2" reads 1 and is then refused here.
        if (m_Pos != m_Text.size()) {
            return std::nullopt;
        }
        return v;
    }

  private:
    void SkipBlanks() {
        while (m_Pos < m_Text.size() && std::isspace(static_cast<unsigned char>(m_Text[m_Pos]))) {
            ++m_Pos;
        }
    }
    // Skips blanks even when the character doesn't match, so a failed Take can still move the
    // position.
    bool Take(char c) {
        SkipBlanks();
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == c) {
            ++m_Pos;
            return true;
        }
        return false;
    }
    bool Word(const char* word) {
        const std::string w(word);
        if (m_Text.compare(m_Pos, w.size(), w) == 0) {
            m_Pos += w.size();
            return true;
        }
        return false;
    }
    bool ReadString(std::string& out) {
        if (!Take('"')) {
            return false;
        }
        while (m_Pos < m_Text.size()) {
            const char c = m_Text[m_Pos++];
            if (c == '"') {
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
            if (c == '\\') {
                if (m_Pos >= m_Text.size()) {
                    return false;
                }
                const char e = m_Text[m_Pos++];
                const std::string simple = "\"\\/bfnrt";
                const std::string meaning = "\"\\/\b\f\n\r\t";
                const std::size_t k = simple.find(e);
                if (k == std::string::npos) {
                    return false;
                }
                out += meaning[k];
            } else {
                out += c;
            }
        }
        return false;
    }
    // Expects a fresh Value: the null branch sets nothing and relies on the default kind.
    bool ReadValue(Value& v) {
        SkipBlanks();
        if (m_Pos >= m_Text.size()) {
            return false;
        }
        const char c = m_Text[m_Pos];
        if (c == '{') {
            ++m_Pos;
            v.kind = Value::Kind::Object;
            if (Take('}')) {
                return true;
            }
            do {
                std::string key;
                Value member;
                // The order of these tests is the grammar of a member. After a comma a key is
                // required, so {"a":1,} fails at the closing brace.
                if (!ReadString(key) || !Take(':') || !ReadValue(member) ||
                    v.members.count(key) != 0) {
                    return false;
                }
                v.members.emplace(key, std::move(member));
            } while (Take(','));
            return Take('}');
        }
        if (c == '[') {
            ++m_Pos;
            v.kind = Value::Kind::Array;
            if (Take(']')) {
                return true;
            }
            do {
                Value item;
                if (!ReadValue(item)) {
                    return false;
                }
                v.items.push_back(std::move(item));
            } while (Take(','));
            return Take(']');
        }
        if (c == '"') {
            v.kind = Value::Kind::String;
            return ReadString(v.text);
        }
        if (Word("true") || Word("false")) {
            v.kind = Value::Kind::Bool;
            // Word has already moved past the literal, so this looks back at its end: "true" ends
            // in "ue", "false" in "se".
            v.boolean = m_Text[m_Pos - 1] == 'e' && m_Text[m_Pos - 2] == 'u';
            return true;
        }
        if (Word("null")) {
            return true;
        }
        // JSON numbers: no leading '+', no leading zeros, no bare '.', no hex, no inf/nan.
        const std::size_t start = m_Pos;
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == '-') {
            ++m_Pos;
        }
        if (m_Pos >= m_Text.size() || !std::isdigit(static_cast<unsigned char>(m_Text[m_Pos]))) {
            return false;
        }
        // Refuses "01" and "-01", while "0" and "0.5" pass.
        if (m_Text[m_Pos] == '0' && m_Pos + 1 < m_Text.size() &&
            std::isdigit(static_cast<unsigned char>(m_Text[m_Pos + 1]))) {
            return false;
        }
        // Gathers number characters loosely and leaves the exact form to from_chars. For "1-2" the
        // whole run is taken, from_chars stops after the 1, and the end test below refuses it. A
        // number too large for a double, like 1e400, fails through the error code.
        while (m_Pos < m_Text.size() &&
               (std::isdigit(static_cast<unsigned char>(m_Text[m_Pos])) ||
                std::string(".eE+-").find(m_Text[m_Pos]) != std::string::npos)) {
            ++m_Pos;
        }
        const char* first = m_Text.data() + start;
        const char* last = m_Text.data() + m_Pos;
        const auto [end, ec] = std::from_chars(first, last, v.number);
        v.kind = Value::Kind::Number;
        return ec == std::errc() && end == last;
    }

    const std::string& m_Text;
    std::size_t m_Pos = 0;
};

inline std::optional<Value> Parse(const std::string& text) {
    return Reader(text).Parse();
}

} // namespace json
