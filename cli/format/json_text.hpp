// JSON's text (RFC 8259), for every format written in JSON: strings
// escaped, and the values of the fields.
#ifndef ZARV_CLI_FORMAT_JSON_TEXT_HPP
#define ZARV_CLI_FORMAT_JSON_TEXT_HPP

#include <string>
#include <string_view>

#include "cli/format/fields.hpp"
#include "cli/output/sink.hpp"

namespace zarv {

// A JSON string of `text`: quotes, backslashes and control bytes escaped,
// each maximal subpart of an ill-formed UTF-8 sequence replaced by one
// U+FFFD. With a sink, a long text is written in pieces, the sink handing
// each on.
void put_json_string(std::string &out, std::string_view text, Sink *sink = nullptr);

// A field's value: a number, null, or a string.
void put_json_value(std::string &out, const Value &value);

}  // namespace zarv

#endif
