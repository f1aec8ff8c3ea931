// A field's value as a format writes it. Numbers are written alike in
// every format; what a format writes for a value that is not there, around
// a text of letters and digits, and for text as it came is its syntax.
#ifndef ZARV_CLI_FORMAT_VALUE_HPP
#define ZARV_CLI_FORMAT_VALUE_HPP

#include <string>
#include <string_view>

#include "cli/format/fields.hpp"
#include "text/numbers.hpp"

namespace zarv {

struct ValueSyntax {
    std::string_view none;   // for none: "null", or nothing
    char quote;              // around a text: '"', or none (0)
    void (*input)(std::string &out, std::string_view text);  // text as it came, escaped
    // Whether a number as a record wrote it is written as its text (CSV),
    // not as a number of its exact value, or none where it is no number.
    bool numbers_as_written = false;
};

// Inlined where each field is written, so that its type is known there,
// and the syntax a constant, so that its choices are made once, by the
// compiler.
template <const ValueSyntax &S>
inline __attribute__((always_inline)) void put_value(std::string &out, const Value &value)
{
    switch (value.type) {
    case Value::Type::number:
        return put_number(out, value.number);
    case Value::Type::recurring:
        return put_recurring_number(out, value.number);
    case Value::Type::none:
        if constexpr (!S.none.empty())
            out += S.none;
        return;
    case Value::Type::text:
        // Letters and digits only: nothing to escape.
        if constexpr (S.quote != 0)
            out += S.quote;
        out += value.text;
        if constexpr (S.quote != 0)
            out += S.quote;
        return;
    case Value::Type::kept:
        out.append(value.kept->text, value.kept->length);
        return;
    case Value::Type::input:
        return S.input(out, value.input);
    case Value::Type::decimal:
        if constexpr (S.numbers_as_written)
            return S.input(out, value.input);
        return put_decimal(out, value.input);
    case Value::Type::not_number:
        if constexpr (S.numbers_as_written)
            return S.input(out, value.input);
        if constexpr (!S.none.empty())
            out += S.none;
        return;
    }
}

}  // namespace zarv

#endif
