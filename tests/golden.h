// The golden file's reader for C++ tests. The format is written once, at the
// top of tests/data/image_pwd_golden.tsv; a malformed row throws, naming its line.
#pragma once

#include <fstream>
#include <istream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro::golden {

struct Row {
    int line = 0;
    std::string description;
    bool upper = false, lower = false, digits = false;
    std::string lengthText;
    std::string keyword1;  // code page 932 bytes
    std::string keyword2;
    std::string password, keyword2Shown, lengthShown;
    bool digitsAfter = false;
};

namespace detail {

inline void AppendUtf8(std::string& out, unsigned c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Four hexadecimal digits at body[at], or throws.
inline unsigned Hex4(std::string_view body, std::size_t at) {
    if (at + 4 > body.size())
        throw std::runtime_error("\\u needs four hexadecimal digits");
    unsigned value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = body[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            throw std::runtime_error("\\u needs four hexadecimal digits");
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

// A JSON string, as UTF-8.
inline std::string JsonString(std::string_view field) {
    if (field.size() < 2 || field.front() != '"' || field.back() != '"')
        throw std::runtime_error("not a JSON string: " + std::string(field));
    const std::string_view body = field.substr(1, field.size() - 2);
    std::string text;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (static_cast<unsigned char>(c) < 0x20 || c == '"')
            throw std::runtime_error("a control character or quote unescaped in " + std::string(field));
        if (c != '\\') {
            text.push_back(c);
            continue;
        }
        if (++i == body.size())
            throw std::runtime_error("an escape at the end of " + std::string(field));
        switch (body[i]) {
            case '"':
                text.push_back('"');
                break;
            case '\\':
                text.push_back('\\');
                break;
            case '/':
                text.push_back('/');
                break;
            case 'b':
                text.push_back('\b');
                break;
            case 'f':
                text.push_back('\f');
                break;
            case 'n':
                text.push_back('\n');
                break;
            case 'r':
                text.push_back('\r');
                break;
            case 't':
                text.push_back('\t');
                break;
            case 'u': {
                unsigned code = Hex4(body, i + 1);
                i += 4;
                if (code >= 0xDC00 && code <= 0xDFFF)
                    throw std::runtime_error("a lone surrogate in " + std::string(field));
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (body.substr(i + 1, 2) != "\\u")
                        throw std::runtime_error("a lone surrogate in " + std::string(field));
                    const unsigned low = Hex4(body, i + 3);
                    if (low < 0xDC00 || low > 0xDFFF)
                        throw std::runtime_error("a lone surrogate in " + std::string(field));
                    i += 6;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(text, code);
                break;
            }
            default:
                throw std::runtime_error("an unknown escape in " + std::string(field));
        }
    }
    return text;
}

inline bool Flag(const std::string& field) {
    if (field != "0" && field != "1")
        throw std::runtime_error("0 or 1 expected: " + field);
    return field == "1";
}

inline std::string Bytes(const std::string& hex) {
    if (hex == "-")
        return {};
    if (hex.empty() || hex.size() % 2 != 0)
        throw std::runtime_error("bytes in hexadecimal expected: " + hex);
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int value = 0;
        for (const char c : hex.substr(i, 2)) {
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0)
                throw std::runtime_error("upper-case hexadecimal expected: " + hex);
            value = value * 16 + digit;
        }
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

inline std::string Password(const std::string& field) {
    if (field.empty())
        throw std::runtime_error("no password");
    for (const char c : field)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            throw std::runtime_error("letters and digits expected: " + field);
    return field;
}

}  // namespace detail

// Every row of a golden text; throws std::runtime_error for a malformed one.
inline std::vector<Row> Parse(std::istream& in) {
    std::vector<Row> rows;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.starts_with('#'))
            continue;
        try {
            std::vector<std::string> f;
            std::size_t start = 0;
            for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
                f.push_back(line.substr(start, tab - start));
            f.push_back(line.substr(start));
            if (f.size() != 11)
                throw std::runtime_error(std::to_string(f.size()) + " fields, 11 expected");
            if (f[0].empty())
                throw std::runtime_error("no description");
            rows.push_back({number, f[0], detail::Flag(f[1]), detail::Flag(f[2]), detail::Flag(f[3]),
                            detail::JsonString(f[4]), detail::Bytes(f[5]), detail::JsonString(f[6]),
                            detail::Password(f[7]), detail::JsonString(f[8]), detail::JsonString(f[9]),
                            detail::Flag(f[10])});
        } catch (const std::runtime_error& e) {
            throw std::runtime_error("line " + std::to_string(number) + ": " + e.what());
        }
    }
    return rows;
}

inline std::vector<Row> Read(const std::string& path) {
    // Binary: a text-mode stream on Windows would turn CR LF into LF, and a
    // row's stray CR is something the reader must see to refuse.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    try {
        return Parse(file);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path + ", " + e.what());
    }
}

}  // namespace kelvaro::golden
