// ADIF's ADI form, read one piece at a time: the data specifiers
// <NAME:LENGTH[:TYPE]>DATA and the tags <EOH> and <EOR>, with whatever text
// lies between them, which is no piece. Nothing is copied: a piece points
// into the text it was found in. Knows nothing of what the fields mean.
#ifndef ZARV_TEXT_ADIF_HPP
#define ZARV_TEXT_ADIF_HPP

#include <cstddef>
#include <string_view>

namespace zarv {

struct AdifPiece {
    enum Kind {
        field,          // a data specifier
        end_of_header,  // <EOH>, in any case
        end_of_record,  // <EOR>, in any case
        none,           // no tag in the rest of the text, which is all there is
        more,           // the text ends inside a piece: more is needed
        unreadable,     // what cannot be read on from: `fault` says why
    };
    enum Fault {
        unclosed,     // a tag that another '<' or the end cuts short of its '>'
        bad_length,   // the length of a data specifier is not a number
        past_end,     // its data runs past the end of the text
    };
    Kind kind = none;
    Fault fault = unclosed;
    // The tag's '<'. For `more`, where to look again once there is more
    // text: the tag cut short, or the end of the text when nothing was.
    const char *tag = nullptr;
    std::string_view name;  // as written, for a field, and its type indicator
    std::string_view type;  // (empty when it has none)
    std::string_view data;  // a field's data
    const char *end = nullptr;  // just past the piece: past the data or the '>'
    // The length was read as a count of characters (UTF-8 sequences), as
    // some loggers write it, where read as bytes it would have cut one.
    bool by_characters = false;
    // The length took in a tag, which the data ends before, short of it.
    bool cut_at_tag = false;
};

// How far a look that gave `more` read into the piece it was cut short
// in, so that the next look, given more text, goes on from there rather
// than from the piece's '<' again: however the text comes, each of its
// bytes is then read a bounded number of times. Counted from the '<', as
// the text may move between looks.
struct AdifResume {
    enum Stage {
        search,      // for a '<': nothing to go on from
        name,        // the name, read up to `read`
        specifier,   // the length and type after the name's ':', up to `read`
        data,        // the data after the '>', of `length` bytes; once the
                     // text holds them, searched for a tag its end cuts up
                     // to `read`: a '<' read up to `name_read`, where that
                     // is not 0
        characters,  // the same length counted as characters, `counted` of
                     // them in the data's first `counted_bytes`
    };
    Stage stage = search;
    size_t read = 0;
    size_t colon = 0;   // the ':' after the name
    size_t digits = 0;  // past the length's digits
    size_t close = 0;   // the '>'
    size_t length = 0;  // SIZE_MAX: more than any text holds
    size_t counted = 0, counted_bytes = 0;
    size_t name_read = 0;
};

// Finds the first piece of the text [text, end). `at_end`: nothing follows
// `end`. With `lenient`, a '<' that opens no well-formed tag is text, as
// in a header's free text; otherwise a field's tag that is cut short, or
// whose length is no number, is a fault. With `resume`, a look that gives
// `more` keeps there how far it got, and the next one, whose `text` must
// then begin at that piece's `tag`, goes on from there; any other piece
// leaves it to search anew.
//
// A '<' that does not begin a name (letters, digits and most other bytes
// but blanks and , : < > { }) followed by ':' or '>' is text, as is a tag
// of a name alone other than EOH and EOR. EOH and EOR with a length (and
// the data it counts) are the ends they name. A length counts bytes, unless
// read so the data would end inside a UTF-8 sequence while read as
// characters it would take in no '<': then it counts characters. Data
// whose end cuts a tag (<EOR>, <EOH> or <NAME:LENGTH[:TYPE]>, begun within
// the data and closed at its end or past it) ends before that tag, short
// of its length: a logger that wrote such a length miscounted, and the
// tag is the log's own, not data. A tag the data holds whole is its
// data, as the length says; data that runs past the end of the text is a
// fault, whatever it holds.
void next_adif_piece(const char *text, const char *end, bool at_end, bool lenient,
                     AdifPiece &piece, AdifResume *resume = nullptr);

// Whether `data` holds a tag whole: <EOR>, <EOH> or <NAME:LENGTH[:TYPE]>.
bool holds_adif_tag(std::string_view data);

// Whether `text` is ADIF's Number: an optional minus, then digits, one at
// least, with at most one decimal point before, among or after them.
bool is_adif_number(std::string_view text);

// A field's words without the blanks and tabs around them.
std::string_view adif_words(std::string_view data);

// Whether `name` is `upper` (written in upper case) in any case.
bool adif_name_is(std::string_view name, std::string_view upper);

// Reads ADIF's Location, "XDDD MM.MMM": a hemisphere letter (N or S for a
// latitude, E or W for a longitude, either case), three digits of degrees,
// a blank and minutes with three decimals. Gives the double nearest to
// the exact value in degrees, negative to the south and west; false for
// any other text, or a latitude beyond 90 or a longitude beyond 180.
bool read_adif_location(std::string_view text, bool latitude, double &degrees);

// The same reading, exact: the angle in thousandths of a minute, and
// whether it lies south or west (never for 0).
struct AdifLocation {
    long thousandths;
    bool south_west;
};

bool read_adif_location(std::string_view text, bool latitude, AdifLocation &location);

}  // namespace zarv

#endif
