// Writes the field table (kelvaro/field_table.h) as JSON, for what is not
// C++: the web page's script (web/assemble.py makes it KELVARO_FIELDS) and
// the tests in JavaScript and Python. A field without a limit has null.
//
//   kelvaro_field_table_json OUT.json
#include <cstdio>
#include <string>
#include <string_view>

#include "kelvaro/field_table.h"

namespace {

// The table's texts are plain ASCII without quotes or backslashes.
std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text);
    quoted.push_back('"');
    return quoted;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: kelvaro_field_table_json OUT.json\n", stderr);
        return 2;
    }
    std::string json = "{\n \"fields\": [\n";
    for (const kelvaro::FieldFacts& field : kelvaro::kFieldTable) {
        json += "  {\"id\": " + std::to_string(static_cast<int>(field.id)) + ", \"control\": " + Quoted(field.control) +
                ", \"name\": " + Quoted(field.name) + ", \"maxBytes\": " +
                (field.maxBytes == kelvaro::kNoByteLimit ? std::string("null") : std::to_string(field.maxBytes)) +
                ", \"secret\": " + (field.secret ? "true" : "false") +
                ", \"defaultText\": " + Quoted(field.defaultText) + "}";
        json += &field == &kelvaro::kFieldTable.back() ? "\n" : ",\n";
    }
    json += " ],\n \"refusals\": [";
    for (std::size_t i = 0; i < kelvaro::kRefusalNames.size(); ++i) {
        if (i > 0)
            json += ", ";
        json += Quoted(kelvaro::kRefusalNames[i]);
    }
    json += "]\n}\n";
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out || std::fputs(json.c_str(), out) < 0 || std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
