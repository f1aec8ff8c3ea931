// The rows of tests/rows/command_lines.json: command lines of zarv and
// what each must give, shared by every runner of the command.
#ifndef ZARV_TESTS_ROWS_HPP
#define ZARV_TESTS_ROWS_HPP

#include <cctype>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/expected.hpp"

struct CommandRow {
    std::string name;
    std::vector<std::string> words;
    std::map<std::string, std::string> env;  // besides the locale
    std::string out, err;  // as written in the rows: a text or a fixture
    int status = 0;
    bool dated = false;  // a table, its date that of the run
    bool bytes = false;  // a word or the environment holds a byte that is no UTF-8
};

// A text of the rows as bytes: "\xHH" is the one byte HH.
inline std::string row_bytes(const std::string &text, bool *escaped = nullptr)
{
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\\x") == 0 && i + 3 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            bytes += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
            if (escaped != nullptr)
                *escaped = true;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// What a row's `out` or `err` must be in `charset`.
inline std::string row_expected(const std::string &text, zarv::Charset charset)
{
    if (text.compare(0, 8, "fixture:") == 0)
        return expected(text.substr(8), charset);
    if (text.compare(0, 13, "fixture-tail:") == 0)
        return expected(text.substr(13), charset).substr(1);
    return row_bytes(text);
}

inline std::vector<CommandRow> command_rows()
{
    std::ifstream in(ZARV_ROWS);
    if (!in)
        throw std::runtime_error("missing " ZARV_ROWS);
    const nlohmann::json doc = nlohmann::json::parse(in);
    std::vector<CommandRow> rows;
    for (const nlohmann::json &r : doc.at("rows")) {
        CommandRow row;
        row.name = r.at("name").get<std::string>();
        for (const nlohmann::json &w : r.at("words"))
            row.words.push_back(row_bytes(w.get<std::string>(), &row.bytes));
        if (r.contains("env"))
            for (const auto &[name, value] : r.at("env").items())
                row.env[name] = row_bytes(value.get<std::string>(), &row.bytes);
        row.out = r.at("out").get<std::string>();
        row.err = r.value("err", "");
        row.status = r.at("status").get<int>();
        row.dated = r.value("dated", false);
        rows.push_back(row);
    }
    return rows;
}

#endif
