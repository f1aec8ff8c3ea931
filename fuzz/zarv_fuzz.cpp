// libFuzzer target: the whole command on arbitrary words, OWNZARV and
// standard input, with an oracle that every output is one of the
// documented ones.
//
// Input: byte 0 holds the word count (bits 0-2, 0 to 7), the character set
// (bit 3: UTF-8) and OWNZARV (bits 4-5: unset, empty, or the segment after
// the words); bits 6-7 of byte 0 and bits 0-2 of byte 1 pick the options
// put before the words (`prefixes` below, 32 of them); bit 3 of byte 1
// hands the output on in blocks as a real standard output does, instead of
// keeping it whole; bit 4 of byte 1 reads standard input as a log, with
// one of 8 prefixes of --adif picked by bits 6-7 of byte 0 and bit 0 of
// byte 1; bit 5 of byte 1, one of 8 of --sun picked the same way; bit 6
// of byte 1, one of 8 of the map formats and --within. Bytes 1-8 are the
// time. Then come NUL-separated
// segments: the words first, then OWNZARV's, then standard input's.
// Missing segments are empty.
//
// The oracle reads the command line with the command's own option reader
// and judges by what that made of it, not by the prefix, as the fuzzed
// words may hold options too. A command line without options (or with
// only options that leave every setting as it was) must give the classic
// frames and errors; the table takes six-character locators only where
// no word before a lone "--" is an option, and 2 to 10 characters once
// one is (the oracle counts them itself); JSON and CSV
// are parsed and checked against a decoding of the locators and
// great-circle arithmetic of the oracle's own; a batch is checked line by
// line against the lines of its input; a log must come back with no byte
// changed outside its DISTANCE fields; GeoJSON must parse and KML be
// well-formed, each of the form of its kind; the squares within a
// distance come nearest first and none beyond it; a log's run is summed
// up in a line whose counts agree with what it wrote. Errors in the data formats are
// judged by kind, not by their exact words.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/answer/earth.hpp"
#include "cli/format/format.hpp"
#include "cli/run/modes.hpp"
#include "cli/run/options.hpp"
#include "cli/run/run.hpp"
#include "cli/run/unreadable.hpp"
#include "cli/settings.hpp"
#include "geo/geo.hpp"
#include "tests/expected.hpp"
#include "text/position.hpp"
#include "text/utf8.hpp"

namespace {

using zarv::Charset;

[[noreturn]] void fail(const char *why, const std::string &out)
{
    std::fprintf(stderr, "oracle: %s\noutput (%zu bytes):\n", why, out.size());
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::abort();
}

std::string upper(std::string_view s)
{
    std::string u(s);
    for (char &c : u)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return u;
}

bool starts_with(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// A locator's area on a grid of whole units: latitudes in 1/11520 and
// longitudes in 1/5760 of a degree, counted from the south pole and the
// antimeridian, so that every edge and every centre is a whole number.
struct Grid {
    long south = 0, west = 0, height = 0, width = 0;
};

// Decodes an upper-case locator of 2, 4, 6, 8 or 10 characters; false for
// anything else.
bool decode(const std::string &s, Grid &grid)
{
    static const long sizes[] = {115200, 11520, 480, 48, 2};
    static const char lows[] = {'A', '0', 'A', '0', 'A'};
    static const char highs[] = {'R', '9', 'X', '9', 'X'};
    if (s.empty() || s.size() > 10 || s.size() % 2 != 0)
        return false;
    grid = Grid{};
    for (size_t pair = 0; pair < s.size() / 2; ++pair) {
        const char lon = s[2 * pair], lat = s[2 * pair + 1];
        for (char c : {lon, lat})
            if (c < lows[pair] || c > highs[pair])
                return false;
        grid.west += (lon - lows[pair]) * sizes[pair];
        grid.south += (lat - lows[pair]) * sizes[pair];
        grid.width = grid.height = sizes[pair];
    }
    return true;
}

bool valid_any(const std::string &s)
{
    Grid g;
    return decode(s, g);
}

bool valid_six(const std::string &s)
{
    return s.size() == 6 && valid_any(s);
}

// Whether the command line argv[1] .. argv[argc - 1] gives an option: a
// word before any lone "--" that begins with "--" and goes on. A value
// an option takes from the next word follows an option, so it changes
// nothing.
bool gives_option(int argc, const char *const argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strncmp(argv[i], "--", 2) == 0)
            return true;
    }
    return false;
}

// Whether the table takes `s` (upper-cased): six characters only on a
// command line without options, every length once one is given.
bool table_takes(bool options, const std::string &s)
{
    return options ? valid_any(s) : valid_six(s);
}

double latitude_of(long units) { return static_cast<double>(units) / 11520.0 - 90.0; }
double longitude_of(long units) { return static_cast<double>(units) / 5760.0 - 180.0; }

// Whether the centres of two areas are exactly opposite on the globe.
bool antipodal(const Grid &a, const Grid &b)
{
    const long lat_a = 2 * a.south + a.height, lat_b = 2 * b.south + b.height;
    const long lon_a = 2 * a.west + a.width, lon_b = 2 * b.west + b.width;
    const long full = 2 * 2073600;  // half a turn, in half units, twice
    return lat_a + lat_b == full && std::labs(lon_a - lon_b) == full / 2;
}

// Columns of a line of the program's own text: UTF-8 continuation bytes
// take none.
size_t columns(const std::string &line, Charset charset)
{
    size_t n = 0;
    for (unsigned char c : line)
        if (charset == Charset::cp437 || (c & 0xC0) != 0x80)
            ++n;
    return n;
}

// Checks that `body` is `lines` lines, each `width` columns, mentioning
// every one of `texts`, with no value left undefined but in the lines
// that hold one of `unknowns` (a row's name: a value it may show as not
// known).
void check_frame(const std::string &body, int lines, size_t width,
                 const std::vector<std::string> &texts, Charset charset,
                 const std::string &out, const std::vector<std::string> &unknowns = {})
{
    size_t start = 0;
    int n = 0;
    while (start < body.size()) {
        const size_t end = body.find('\n', start);
        if (end == std::string::npos)
            fail("frame line without newline", out);
        const std::string line = body.substr(start, end - start);
        if (columns(line, charset) != width)
            fail("frame line of the wrong width", out);
        bool may = false;
        for (const std::string &name : unknowns)
            may = may || line.find(name) != std::string::npos;
        if (line.find('?') != std::string::npos && !may)
            fail("frame holds an undefined value", out);
        start = end + 1;
        ++n;
    }
    if (n != lines)
        fail("frame of the wrong height", out);
    for (const std::string &t : texts)
        if (body.find(">" + t + "<") == std::string::npos &&
            body.find(" " + t + " ") == std::string::npos)
            fail("frame does not name its locator", out);
    for (const char *bad : {"nan", "inf"})
        if (body.find(bad) != std::string::npos)
            fail("frame holds an undefined value", out);
}

void check_refusal(const std::string &body, int status, const std::string &text,
                   const std::string &out)
{
    if (body != "\aError in locator >" + text + "<.\n")
        fail("expected the locator error", out);
    if (status != zarv::exit_refused)
        fail("wrong status after the locator error", out);
}

// The table's refusals of a pair: the locator error for the first bad
// station, A before B, or the notice that both are the same. Gives true
// when the pair is refused and `body` was checked as such.
bool check_pair_refusal(bool options, const std::string &body, int status,
                        const std::string &a, const std::string &b, const std::string &out)
{
    if (!table_takes(options, a)) {
        check_refusal(body, status, a, out);
        return true;
    }
    if (!table_takes(options, b)) {
        check_refusal(body, status, b, out);
        return true;
    }
    if (a != b)
        return false;
    if (body != "Locators are the same.\n" || status != zarv::exit_refused)
        fail("expected the notice of equal locators", out);
    return true;
}

// The usage text as the table writes it, naming the first six characters
// of OWNZARV.
std::string usage_text(const char *ownzarv, Charset charset)
{
    std::string usage = expected("usage-unset", charset);
    usage.insert(usage.find("><") + 1,
                 upper(ownzarv == nullptr ? "" : std::string(ownzarv).substr(0, 6)));
    return usage;
}

// ---- Numbers and errors of the data formats

// A number as the data formats write it: plain decimal, no exponent, no
// -0, and no more significant digits than the double it reads back as
// needs.
void check_number(const std::string &t, const std::string &out)
{
    size_t i = t[0] == '-' ? 1 : 0;
    const size_t digits = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
    if (i == digits || (t[digits] == '0' && i - digits > 1))
        fail("a number without its whole part, or with a leading zero", out);
    if (i < t.size() && t[i] == '.') {
        const size_t fraction = ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        if (i == fraction || t[i - 1] == '0')
            fail("a number with an empty or zero-ended fraction", out);
    }
    if (i != t.size())
        fail("a number in another form than plain decimal", out);
    const double value = std::strtod(t.c_str(), nullptr);
    if (!std::isfinite(value))
        fail("a number out of range", out);
    if (value == 0) {
        if (t != "0")
            fail("a zero written otherwise than 0 (-0?)", out);
        return;
    }
    std::string significant;
    for (char c : t)
        if (c >= '0' && c <= '9')
            significant += c;
    significant.erase(0, significant.find_first_not_of('0'));
    significant.erase(significant.find_last_not_of('0') + 1);
    int shortest = 1;
    for (char text[40]; shortest < 17; ++shortest) {
        std::snprintf(text, sizeof text, "%.*e", shortest - 1, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    if (static_cast<int>(significant.size()) > shortest)
        fail("a number longer than the shortest that reads back", out);
}

// Every number of a JSON text, found outside its strings.
void check_json_numbers(const std::string &line, const std::string &out)
{
    bool string = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                string = false;
        } else if (c == '"') {
            string = true;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const size_t end = line.find_first_not_of("+-.0123456789eE", i);
            check_number(line.substr(i, end - i), out);
            i = end - 1;
        }
    }
}

// Whether the text at `at` of a message (npos: none) is one of the
// reasons a latitude or longitude is refused.
bool known_reason(const std::string &reason, size_t at)
{
    if (at == std::string::npos)
        return false;
    for (zarv::Reason r : {zarv::Reason::sixty, zarv::Reason::contradicting_sign,
                           zarv::Reason::doubled_sign, zarv::Reason::two_latitudes,
                           zarv::Reason::two_longitudes, zarv::Reason::several_angles})
        if (reason == zarv::reason_text(r))
            return true;
    return false;
}

// The errors an answer may name.
bool known_error(const std::string &e)
{
    for (const char *known : {"invalid locator", "invalid latitude", "invalid longitude",
                              "OWNZARV is not set"})
        if (e == known)
            return true;
    // The home locator refused quotes its value.
    const std::string home = "OWNZARV '", not_home = "' is not a locator";
    if (e.size() > home.size() + not_home.size() && starts_with(e, home) &&
        e.compare(e.size() - not_home.size(), not_home.size(), not_home) == 0)
        return true;
    for (const char *axis : {"invalid latitude: ", "invalid longitude: "})
        if (e.compare(0, std::strlen(axis), axis) == 0 &&
            known_reason(e.substr(std::strlen(axis)), 0))
            return true;
    // "expected 1 word, got 3", "expected 2 words, got 1"
    unsigned wanted = 0, count = 0;
    char words[8] = {};
    int used = 0;
    if (std::sscanf(e.c_str(), "expected %u %7[words], got %u%n", &wanted, words, &count,
                    &used) != 3 ||
        static_cast<size_t>(used) != e.size())
        return false;
    return std::string(words) == (wanted == 1 ? "word" : "words") && wanted != count &&
           e == "expected " + std::to_string(wanted) + " " + words + ", got " +
                    std::to_string(count);
}

// ---- One answer of a data format, as read back

enum class Kind { coordinates, pair, position };

struct Answer {
    long line = 0;  // 0: none
    bool error = false;
    std::string error_text;
    std::map<std::string, std::string> texts;  // locators
    std::map<std::string, double> numbers;
    std::set<std::string> nulls;  // courses without a value
};

double number(const Answer &a, const std::string &name, const std::string &out)
{
    const auto it = a.numbers.find(name);
    if (it == a.numbers.end())
        fail("an answer without one of its numbers", out);
    return it->second;
}

// The members of a JSON object, exactly; "line" comes on top of them when
// the answer carries its number.
void check_members(const nlohmann::json &j, std::vector<std::string> names, bool line,
                   const std::string &out)
{
    if (line)
        names.push_back("line");
    if (j.size() != names.size())
        fail("JSON members unlike the answer's kind", out);
    for (const std::string &n : names)
        if (!j.contains(n))
            fail("JSON members unlike the answer's kind", out);
}

const std::vector<std::string> station_members = {"locator", "latitude", "longitude", "south",
                                                  "north",   "west",     "east"};

void read_json_station(const nlohmann::json &j, const std::string &suffix, bool line,
                       Answer &a, const std::string &out)
{
    if (!j.is_object())
        fail("a JSON station that is no object", out);
    check_members(j, station_members, line, out);
    if (!j["locator"].is_string())
        fail("a JSON locator that is no string", out);
    a.texts["locator" + suffix] = j["locator"].get<std::string>();
    for (const std::string &n : station_members)
        if (n != "locator") {
            if (!j[n].is_number())
                fail("a JSON position that is no number", out);
            a.numbers[n + suffix] = j[n].get<double>();
        }
}

// Reads one JSON answer of `kind` from a line of its own (without the
// line end); `lines` when it must carry its line number.
Answer read_json(const std::string &line, Kind kind, bool lines, const std::string &unit,
                 const std::string &out)
{
    check_json_numbers(line, out);
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        fail("an answer that is no JSON object", out);
    Answer a;
    if (lines) {
        if (!starts_with(line, "{\"line\":") || !j["line"].is_number_integer() ||
            j["line"].get<long>() <= 0)
            fail("a JSON answer without its line number first", out);
        a.line = j["line"].get<long>();
    } else if (j.contains("line")) {
        fail("a JSON answer with a line number where there is none", out);
    }
    if (j.contains("error")) {
        a.error = true;
        if (!j["error"].is_string() || !known_error(j["error"].get<std::string>()))
            fail("a JSON error of no known kind", out);
        a.error_text = j["error"].get<std::string>();
        for (const auto &m : j.items())
            if (m.key() != "line" && m.key() != "error" &&
                !(m.key() == "input" && m.value().is_string()))
                fail("a JSON error with other members", out);
        return a;
    }
    switch (kind) {
    case Kind::coordinates:
        read_json_station(j, "", lines, a, out);
        break;
    case Kind::pair: {
        const std::vector<std::string> courses = {"bearing_ab", "bearing_ba",
                                                  "long_path_bearing_ab",
                                                  "long_path_bearing_ba"};
        check_members(j,
                      {"a", "b", "distance_" + unit, "long_path_distance_" + unit, courses[0],
                       courses[1], courses[2], courses[3]},
                      lines, out);
        read_json_station(j["a"], "_a", false, a, out);
        read_json_station(j["b"], "_b", false, a, out);
        a.texts["a"] = a.texts["locator_a"];
        a.texts["b"] = a.texts["locator_b"];
        for (const char *d : {"distance", "long_path_distance"}) {
            const nlohmann::json &v = j[std::string(d) + "_" + unit];
            // The long path on the ellipsoid may have no length.
            if (v.is_null() && std::string(d) == "long_path_distance")
                a.nulls.insert(d);
            else if (!v.is_number())
                fail("a JSON distance that is no number", out);
            else
                a.numbers[d] = v.get<double>();
        }
        for (const std::string &c : courses) {
            if (j[c].is_null())
                a.nulls.insert(c);
            else if (j[c].is_number())
                a.numbers[c] = j[c].get<double>();
            else
                fail("a JSON course that is neither a number nor null", out);
        }
        break;
    }
    case Kind::position:
        check_members(j, {"latitude", "longitude", "locator"}, lines, out);
        if (!j["latitude"].is_number() || !j["longitude"].is_number() ||
            !j["locator"].is_string())
            fail("a JSON position of the wrong types", out);
        a.numbers["latitude"] = j["latitude"].get<double>();
        a.numbers["longitude"] = j["longitude"].get<double>();
        a.texts["locator"] = j["locator"].get<std::string>();
        break;
    }
    return a;
}

// The CSV header of answers of `kind`.
std::string csv_header(Kind kind, bool lines, const std::string &unit)
{
    std::string h = lines ? "line," : "";
    switch (kind) {
    case Kind::coordinates:
        h += "locator,latitude,longitude,south,north,west,east";
        break;
    case Kind::pair:
        h += "a,b,latitude_a,longitude_a,latitude_b,longitude_b,distance_" + unit +
             ",bearing_ab,bearing_ba,long_path_distance_" + unit +
             ",long_path_bearing_ab,long_path_bearing_ba";
        break;
    case Kind::position:
        h += "latitude,longitude,locator";
        break;
    }
    return h + ",error";
}

// The records of an RFC 4180 text, each split into its fields; fails on a
// quote out of place or a record without its line end.
std::vector<std::vector<std::string>> csv_records(const std::string &text,
                                                  const std::string &out)
{
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record(1);
    bool quoted = false, after_quote = false, field_start = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                record.back() += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                record.back() += '"';
                ++i;
            } else {
                quoted = false;
                after_quote = true;
            }
            continue;
        }
        if (c == '"') {
            if (!field_start)
                fail("CSV quote inside an unquoted field", out);
            quoted = true;
            field_start = false;
            continue;
        }
        if (after_quote && c != ',' && c != '\n')
            fail("CSV text after a closing quote", out);
        after_quote = false;
        if (c == '\r')
            fail("CSV CR outside quotes", out);
        if (c == ',') {
            record.emplace_back();
            field_start = true;
        } else if (c == '\n') {
            records.push_back(record);
            record.assign(1, "");
            field_start = true;
        } else {
            record.back() += c;
            field_start = false;
        }
    }
    if (quoted || !field_start || record.size() != 1)
        fail("CSV text without its last line end", out);
    return records;
}

std::vector<std::string> split_header(const std::string &header)
{
    std::vector<std::string> names(1);
    for (char c : header)
        if (c == ',')
            names.emplace_back();
        else
            names.back() += c;
    return names;
}

// Reads one CSV row under `header`.
Answer read_csv(const std::vector<std::string> &row, const std::string &header,
                const std::string &out)
{
    const std::vector<std::string> names = split_header(header);
    if (row.size() != names.size())
        fail("a CSV row unlike its header", out);
    Answer a;
    size_t first = 0;
    if (names[0] == "line") {
        const std::string &l = row[0];
        if (l.empty() || l.size() > 9 || l.find_first_not_of("0123456789") != std::string::npos ||
            l[0] == '0')
            fail("a CSV row without its line number", out);
        a.line = std::atol(l.c_str());
        first = 1;
    }
    if (!row.back().empty()) {
        a.error = true;
        a.error_text = row.back();
        if (!known_error(a.error_text))
            fail("a CSV error of no known kind", out);
        return a;
    }
    for (size_t i = first; i + 1 < names.size(); ++i) {
        const std::string &n = names[i], &f = row[i];
        if (n == "locator" || n == "a" || n == "b") {
            a.texts[n] = f;
        } else if (f.empty() && n.find("bearing") != std::string::npos) {
            a.nulls.insert(n);
        } else if (f.empty() && starts_with(n, "long_path_distance_")) {
            a.nulls.insert("long_path_distance");
        } else if (f.empty()) {
            fail("an empty CSV number", out);
        } else {
            check_number(f, out);
            a.numbers[starts_with(n, "distance_")            ? "distance"
                      : starts_with(n, "long_path_distance_") ? "long_path_distance"
                                                              : n] =
                std::strtod(f.c_str(), nullptr);
        }
    }
    return a;
}

// ---- What one answer must say

bool near(double x, double y, double tolerance) { return std::fabs(x - y) <= tolerance; }

// The difference of two courses, in degrees, across north.
double course_difference(double x, double y) { return std::fabs(std::remainder(x - y, 360.0)); }

void check_area(const Answer &a, const Grid &g, const std::string &suffix, bool edges,
                const std::string &out)
{
    const double tolerance = 1e-9;
    if (!near(number(a, "latitude" + suffix, out), latitude_of(g.south) + g.height / 2.0 / 11520,
              tolerance) ||
        !near(number(a, "longitude" + suffix, out), longitude_of(g.west) + g.width / 2.0 / 5760,
              tolerance))
        fail("a locator's centre is not where it lies", out);
    if (edges && (!near(number(a, "south" + suffix, out), latitude_of(g.south), tolerance) ||
                  !near(number(a, "north" + suffix, out), latitude_of(g.south + g.height),
                        tolerance) ||
                  !near(number(a, "west" + suffix, out), longitude_of(g.west), tolerance) ||
                  !near(number(a, "east" + suffix, out), longitude_of(g.west + g.width),
                        tolerance)))
        fail("a locator's edges are not where it lies", out);
}

// One locator: its area, or an error when it is none.
void check_coordinates(const Answer &a, std::string_view word, const std::string &out)
{
    const std::string text = upper(word);
    Grid g;
    if (!decode(text, g)) {
        if (!a.error)
            fail("an invalid locator answered", out);
        return;
    }
    if (a.error)
        fail("a valid locator refused", out);
    if (a.texts.at("locator") != text)
        fail("an answer naming another locator", out);
    check_area(a, g, "", true, out);
}

const std::map<std::string, double> unit_km = {{"km", 1.0}, {"mi", 1.609344}, {"nmi", 1.852}};
const double circumference_km = 40009.0;
const double pi = 3.14159265358979323846;

// Great-circle central angle and initial courses between two points on
// the sphere, in radians and degrees.
void reference_path(double lat_a, double lon_a, double lat_b, double lon_b, double &angle,
                    double &course_ab, double &course_ba)
{
    const double r = pi / 180;
    const double p1 = lat_a * r, p2 = lat_b * r, dl = (lon_b - lon_a) * r;
    const double y = std::hypot(std::cos(p2) * std::sin(dl),
                                std::cos(p1) * std::sin(p2) -
                                    std::sin(p1) * std::cos(p2) * std::cos(dl));
    const double x = std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(dl);
    angle = std::atan2(y, x);
    auto course = [r](double from_lat, double to_lat, double d) {
        const double c = std::atan2(std::sin(d) * std::cos(to_lat),
                                    std::cos(from_lat) * std::sin(to_lat) -
                                        std::sin(from_lat) * std::cos(to_lat) * std::cos(d)) /
                         r;
        return c < 0 ? c + 360 : c;
    };
    course_ab = course(p1, p2, dl);
    course_ba = course(p2, p1, -dl);
}

// Two locators, station A's text already resolved (`a_set`: false for "-"
// without OWNZARV).
void check_pair(const Answer &ans, bool a_set, const std::string &a_text,
                std::string_view b_word, bool edges, const std::string &unit,
                const zarv::Earth &earth, const std::string &out)
{
    const std::string a = upper(a_text), b = upper(b_word);
    Grid ga, gb;
    if (!a_set || !decode(a, ga) || !decode(b, gb)) {
        if (!ans.error)
            fail("a pair with an invalid locator answered", out);
        return;
    }
    if (ans.error)
        fail("a pair of valid locators refused", out);
    if (ans.texts.at("a") != a || ans.texts.at("b") != b)
        fail("a pair naming other locators", out);
    check_area(ans, ga, "_a", edges, out);
    check_area(ans, gb, "_b", edges, out);

    const double per_km = 1 / unit_km.at(unit);
    const bool wgs84 = earth.kind == zarv::Earth::wgs84;
    // The sphere's circumference; on the ellipsoid, that of zarv's sphere,
    // which its distances lie near.
    const double round_km = earth.kind == zarv::Earth::sphere ? 2 * pi * earth.radius_km
                                                              : circumference_km;
    const double circumference = round_km * per_km;
    const double distance = number(ans, "distance", out);
    const char *courses[] = {"bearing_ab", "bearing_ba", "long_path_bearing_ab",
                             "long_path_bearing_ba"};
    const bool undefined = a == b || antipodal(ga, gb);
    // On the ellipsoid the long path is no one geodesic for one locator
    // twice, nor where the search finds none near the antipode: then its
    // courses are null, and its length too but at exact antipodes.
    const bool long_null = wgs84 && ans.nulls.count("long_path_distance") == 1;
    if (long_null && !undefined && ans.nulls.count("long_path_bearing_ab") == 0)
        fail("courses of a long path that has no length", out);
    for (const char *c : courses) {
        const bool long_course = std::string(c).rfind("long", 0) == 0;
        const bool none = undefined || (long_course && long_null);
        if (none != (ans.nulls.count(c) == 1))
            fail(none ? "a course where every one is as good" : "no course where there is one",
                 out);
    }
    if (!wgs84) {
        const double long_distance = number(ans, "long_path_distance", out);
        if (!near(distance + long_distance, circumference, 1e-9 * circumference))
            fail("short and long path do not make the circumference", out);
    } else if (!long_null) {
        const double long_distance = number(ans, "long_path_distance", out);
        if (!(long_distance >= distance && long_distance < 40076 * per_km))
            fail("a long path on the ellipsoid shorter than the short one, or more than once round",
                 out);
    }
    if (a == b) {
        if (distance != 0)
            fail("a distance between a locator and itself", out);
        return;
    }
    double angle, course_ab, course_ba;
    reference_path(number(ans, "latitude_a", out), number(ans, "longitude_a", out),
                   number(ans, "latitude_b", out), number(ans, "longitude_b", out), angle,
                   course_ab, course_ba);
    const double sphere_distance = angle * round_km / (2 * pi) * per_km;
    // The ellipsoid's distances differ from the sphere's by less than 1%.
    if (!near(distance, sphere_distance,
              wgs84 ? 0.01 * sphere_distance + 1e-3 * per_km : 1e-3 * per_km * round_km /
                                                                  circumference_km))
        fail("a distance unlike the great circle's", out);
    if (undefined)
        return;
    for (const char *c : courses) {
        if (ans.nulls.count(c) == 1)
            continue;
        const double v = number(ans, c, out);
        if (!(v >= 0 && v < 360))
            fail("a course outside [0, 360)", out);
    }
    if (wgs84)
        return;
    const double ab = number(ans, "bearing_ab", out), ba = number(ans, "bearing_ba", out);
    if (course_difference(number(ans, "long_path_bearing_ab", out), ab + 180) > 1e-9 ||
        course_difference(number(ans, "long_path_bearing_ba", out), ba + 180) > 1e-9)
        fail("long path courses not opposite the short ones", out);
    if (angle < pi - 1e-6 &&
        (course_difference(ab, course_ab) > 1e-6 || course_difference(ba, course_ba) > 1e-6))
        fail("courses unlike the great circle's", out);
}

// A number text that is plainly a good decimal for `most` degrees: an
// optional minus, a whole part without leading zeros and up to six
// decimals; gives its value.
bool plain_decimal(std::string_view word, double most, double &value)
{
    const std::string w(word);
    if (w.empty())
        return false;
    size_t i = w[0] == '-' ? 1 : 0;
    const size_t whole = i;
    while (i < w.size() && w[i] >= '0' && w[i] <= '9')
        ++i;
    if (i == whole || i - whole > 3 || (w[whole] == '0' && i - whole > 1))
        return false;
    if (i < w.size() && w[i] == '.') {
        const size_t fraction = ++i;
        while (i < w.size() && w[i] >= '0' && w[i] <= '9')
            ++i;
        if (i == fraction || i - fraction > 6)
            return false;
    }
    value = std::strtod(w.c_str(), nullptr);
    return i == w.size() && std::fabs(value) < most;
}

// A position: its locator at `precision`, whose area holds it.
// Of other counts than two, the words are only judged by the answer's
// locator.
void check_position(const Answer &a, std::string_view lat_word, std::string_view lon_word,
                    bool two, int precision, const std::string &out)
{
    double lat_plain = 0, lon_plain = 0;
    const bool plain = two && plain_decimal(lat_word, 89, lat_plain) &&
                       plain_decimal(lon_word, 179, lon_plain);
    // One word may hold both angles ("1,2" "").
    const bool no_digit =
        two && (std::string(lat_word) + std::string(lon_word)).find_first_of("0123456789") ==
                   std::string::npos;
    if (a.error) {
        if (plain)
            fail("a plain position refused", out);
        return;
    }
    if (no_digit)
        fail("a position without a number answered", out);
    const double lat = number(a, "latitude", out), lon = number(a, "longitude", out);
    if (plain && (lat != lat_plain || lon != lon_plain))
        fail("a position that reads otherwise than written", out);
    const std::string &locator = a.texts.at("locator");
    Grid g;
    if (static_cast<int>(locator.size()) != precision || !decode(locator, g))
        fail("a position's locator of the wrong precision, or invalid", out);
    const double tolerance = 1e-9;
    const double west = longitude_of(g.west), east = longitude_of(g.west + g.width);
    if (!(lat >= latitude_of(g.south) - tolerance &&
          lat <= latitude_of(g.south + g.height) + tolerance) ||
        !((lon >= west - tolerance && lon <= east + tolerance) ||
          (lon >= 180 - tolerance && west == -180)))
        fail("a position outside its locator", out);
}

// ---- The run as a whole

// What the command made of its command line, besides the words.
struct Run {
    zarv::Settings settings;
    std::string format;  // table, json or csv
    std::string unit;
    const char *ownzarv;
    Charset charset;
    bool options = false;  // the command line gives an option (gives_option)
};

// The width of the table's box of one locator of `length` characters,
// its sides included: the classic 31, and wider for a longer locator.
size_t coordinates_width(size_t length)
{
    return std::max<size_t>(31, length + 25);
}

// Whether words are one position: two always, other counts where the
// reader of positions splits them into two angles (text/position.hpp,
// tested against GeoConvert on its own).
bool one_position(const std::vector<std::string_view> &words)
{
    zarv::AngleWords angles[2];
    return words.size() <= zarv::most_position_words &&
           zarv::split_position(words.data(), words.size(), angles);
}

std::vector<std::string_view> views(const std::vector<const char *> &words)
{
    return std::vector<std::string_view>(words.begin(), words.end());
}

// The kind of answer `words` ask for; false for none.
bool kind_for(const Run &run, const std::vector<std::string_view> &words, Kind &kind)
{
    const size_t count = words.size();
    if (run.settings.locate) {
        kind = Kind::position;
        return one_position(words);
    }
    if (run.settings.from != nullptr) {
        kind = Kind::pair;
        return count == 1 || count == 4;
    }
    kind = count == 1 || count == 4 ? Kind::coordinates : Kind::pair;
    return count == 1 || count == 2 || count == 4 || count == 5;
}

// Station A of a pair from its word: "-" is OWNZARV, its first six
// characters in the table without options, and otherwise all of it less
// the blanks and tabs around it; `set` is false when there is none.
std::string station_a(const Run &run, std::string_view word, bool &set)
{
    set = true;
    if (word != "-")
        return std::string(word);
    set = run.ownzarv != nullptr;
    const std::string home = run.ownzarv != nullptr ? run.ownzarv : "";
    if (run.format == "table" && !run.options)
        return home.substr(0, 6);
    const size_t begin = home.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        set = false;
        return "";
    }
    return home.substr(begin, home.find_last_not_of(" \t") + 1 - begin);
}

// One answer of a data format to `words` as `kind`.
void check_answer(const Run &run, const Answer &a, Kind kind, const std::string_view *words,
                  size_t count,
                  const std::string &out)
{
    const bool edges = run.format == "json";
    switch (kind) {
    case Kind::coordinates:
        return check_coordinates(a, words[0], out);
    case Kind::pair: {
        const bool from = run.settings.from != nullptr;
        bool set;
        const std::string a_text = station_a(run, from ? run.settings.from : words[0], set);
        return check_pair(a, set, a_text, from ? words[0] : words[1], edges, run.unit,
                          run.settings.earth, out);
    }
    case Kind::position:
        return check_position(a, words[0], words[1], count == 2, run.settings.precision, out);
    }
}

// Whether the command must refuse its options once they are all read.
// The time of the run being judged.
int64_t run_time = 0;

bool refused(const Run &run)
{
    const zarv::Settings &s = run.settings;
    // What the table of modes says does not go together: an option of a
    // mode not asked for, or a clash of a mode that is.
    for (const zarv::Mode &m : zarv::modes) {
        // An option of modes none of which is asked for.
        for (const zarv::Mode::Own &own : m.own) {
            if (own.given == nullptr || !own.given(s))
                continue;
            bool owner_asked = false;
            for (const zarv::Mode &o : zarv::modes)
                for (const zarv::Mode::Own &other : o.own)
                    owner_asked = owner_asked || (other.given == own.given && zarv::asked_for(o, s));
            if (!owner_asked)
                return true;
        }
        if (!zarv::asked_for(m, s))
            continue;
        for (const zarv::Clash &c : m.clashes)
            if (c.given != nullptr && c.given(s))
                return true;
    }
    // Two modes at once.
    int asked = 0;
    for (const zarv::Mode &m : zarv::modes)
        asked += m.option != nullptr && zarv::asked_for(m, s) ? 1 : 0;
    if (asked > 1)
        return true;
    const zarv::Mode &mode = zarv::mode_of(s);
    // Today, for the sun, is from 1901-01-01 to 2099-12-31 UTC.
    if (mode.answer == zarv::Answer::sun && !s.sun_date_given &&
        (run_time < -2177452800LL || run_time >= 4102444800LL))
        return true;
    if (mode.sphere_only && s.earth.kind == zarv::Earth::wgs84)
        return true;
    switch (mode.words) {
    case zarv::Words::log:
        break;
    case zarv::Words::place:
        if (s.locate ? !one_position(views(s.words)) : s.words.size() != 1)
            return true;
        break;
    case zarv::Words::request:
        if (s.locate && s.from != nullptr)
            return true;
        break;
    }
    // A log's score is a mode's own answer, the table's by default, or in
    // a map format the squares worked.
    const auto scores_in = [](const zarv::Format &f) {
        return zarv::writes(f, zarv::Answer::fields) || zarv::writes(f, zarv::Answer::worked);
    };
    if (s.score && s.format != nullptr && !scores_in(*s.format))
        return true;
    if (s.score && (s.unit->km != 1.0 || s.earth.kind != zarv::Earth::zarv_sphere))
        return true;
    const bool lines = s.batch && mode.words == zarv::Words::request;
    const zarv::Format *format = s.score && s.format == nullptr ? &zarv::table_format
                                 : s.format != nullptr ? s.format
                                 : lines             ? &zarv::csv_format
                                                     : mode.format;
    if (format == nullptr && mode.own_unit != nullptr && s.unit->km != 1.0)
        return true;
    if (format != nullptr && !(s.score ? scores_in(*format) : zarv::writes(*format, mode.answer,
                                                                         lines)))
        return true;
    // CSV input (--columns): of a batch, in CSV or JSON, with the columns
    // its kind takes: two of a position, one of station B.
    if (s.column_count == 0 ? s.separator != 0
                            : !lines || (s.locate && s.column_count != 2) ||
                                  (s.from != nullptr && s.column_count != 1) ||
                                  (format != &zarv::csv_format && format != &zarv::json_format))
        return true;
    if (s.from == nullptr)
        return false;
    // A log takes all of OWNZARV, as the data formats do.
    Run data = run;
    data.format = format != nullptr && !s.score ? format->name : "csv";
    bool set;
    const std::string a = upper(station_a(data, s.from, set));
    // An EDI log's station is a square's centre or a subsquare's.
    if (set && mode.answer == zarv::Answer::edi && a.size() < 4)
        return true;
    return !set || (data.format == "table" ? !table_takes(run.options, a) : !valid_any(a));
}

// A batch or a log of files named, where none can be opened (the run has
// no platform here): each named, standard input ("-") read, status 3.
void check_files(const Run &run, const std::string &err, int status)
{
    if (status != zarv::exit_io_error)
        fail("files that cannot be opened without status 3", err);
    for (const char *name : run.settings.words)
        if (name != std::string("-") &&
            err.find("zarv: " + std::string(name) + ": no file can be read here\n") ==
                std::string::npos)
            fail("a file that cannot be opened, not named", err);
}

// The table, under options that are not all the defaults.
void check_table(const Run &run, const std::string &out, const std::string &err, int status)
{
    if (!err.empty())
        fail("the table wrote to standard error", err);
    const std::vector<const char *> &words = run.settings.words;
    Kind kind;
    if (!kind_for(run, views(words), kind)) {
        if (out != usage_text(run.ownzarv, run.charset) || status != zarv::exit_usage)
            fail("expected the usage text", out);
        return;
    }
    if (out.empty() || out[0] != '\n')
        fail("a table without its blank line", out);
    const std::string body = out.substr(1);
    if (kind == Kind::coordinates) {
        const std::string text = upper(words[0]);
        if (!table_takes(run.options, text))
            return check_refusal(body, status, text, out);
        check_frame(body, 5, coordinates_width(text.size()), {text}, run.charset, out);
    } else if (kind == Kind::pair) {
        const bool from = run.settings.from != nullptr;
        bool set;
        const std::string a = upper(station_a(run, from ? run.settings.from : words[0], set));
        const std::string b = upper(words[from ? 0 : 1]);
        if (check_pair_refusal(run.options, body, status, a, b, out))
            return;
        // Exactly opposite centres have no one course, which the table
        // shows as not known, as the data formats write none, and so may
        // the long path on the ellipsoid.
        Grid ga, gb;
        decode(a, ga);
        decode(b, gb);
        const bool opposite = antipodal(ga, gb);
        const bool wgs84 = run.settings.earth.kind == zarv::Earth::wgs84;
        const std::string unknown =
            "?" + std::string(run.charset == Charset::utf8 ? "\u00B0" : "\xF8") + " ?' ?\"";
        const size_t at = body.find("Bearing     :");
        const std::string bearing = body.substr(at, body.find('\n', at) - at);
        if ((bearing.find(unknown) != std::string::npos) != opposite)
            fail(opposite ? "a course of exactly opposite centres in the table"
                          : "no course in the table for a pair that has one",
                 out);
        std::vector<std::string> unknowns;
        if (opposite)
            unknowns = {" Bearing     :", " LP bearing  :"};
        if (wgs84)
            unknowns.insert(unknowns.end(), {" LP bearing  :", " LP distance :"});
        check_frame(body, run.settings.long_path ? 11 : 9, 46, {a, b}, run.charset, out,
                    unknowns);
        if (body.find(" " + run.unit + " ") == std::string::npos)
            fail("a table without its unit", out);
    } else {
        if (starts_with(body, "\a")) {
            // "<.", or "<: " and a reason the form gives, and ".".
            const size_t colon = body.rfind("<: ");
            const bool reasoned =
                colon != std::string::npos && body.size() >= colon + 5 &&
                body.compare(body.size() - 2, 2, ".\n") == 0 &&
                known_reason(body.substr(colon + 3, body.size() - 2 - (colon + 3)), colon);
            if (!(starts_with(body, "\aError in latitude >") ||
                  starts_with(body, "\aError in longitude >")) ||
                body.size() < 4 ||
                (body.compare(body.size() - 3, 3, "<.\n") != 0 && !reasoned) ||
                status != zarv::exit_refused)
                fail("expected the position error", out);
            double ignored;
            if (words.size() == 2 && plain_decimal(words[0], 89, ignored) &&
                plain_decimal(words[1], 179, ignored))
                fail("a plain position refused", out);
            return;
        }
        const size_t at = body.find("Locator   :  ");
        if (at == std::string::npos)
            fail("a position's table without its locator", out);
        const size_t begin = at + 13;
        const std::string locator =
            body.substr(begin, body.find(' ', begin) - begin);
        if (static_cast<int>(locator.size()) != run.settings.precision || !valid_any(locator))
            fail("a position's locator of the wrong precision, or invalid", out);
        check_frame(body, 6, 31, {locator}, run.charset, out);
    }
    if (status != zarv::exit_report)
        fail("wrong status after a table", out);
}

// JSON or CSV for the words of the command line.
void check_data(const Run &run, const std::string &out, const std::string &err, int status)
{
    const std::vector<const char *> &words = run.settings.words;
    Kind kind;
    if (!kind_for(run, views(words), kind)) {
        std::string usage = usage_text(run.ownzarv, run.charset);
        if (!out.empty() || err != usage.substr(1) || status != zarv::exit_usage)
            fail("expected the usage text on standard error", out + err);
        return;
    }
    if (!err.empty())
        fail("an answer and standard error both", err);
    Answer a;
    if (run.format == "json") {
        if (out.empty() || out.find('\n') != out.size() - 1)
            fail("JSON not one line", out);
        a = read_json(out.substr(0, out.size() - 1), kind, false, run.unit, out);
    } else {
        const std::vector<std::vector<std::string>> records = csv_records(out, out);
        const std::string header = csv_header(kind, false, run.unit);
        if (records.size() != 2 || out.compare(0, header.size() + 1, header + "\n") != 0)
            fail("CSV not its header and one row", out);
        a = read_csv(records[1], header, out);
    }
    const std::string_view first[2] = {words[0], words.size() > 1 ? words[1] : ""};
    check_answer(run, a, kind, first, words.size(), out);
    if (status != (a.error ? zarv::exit_refused : zarv::exit_report))
        fail("error answers and status disagree", out);
}

// A mode's own answers (Answer::fields), known only by the mode's list of
// names: JSON Lines of one object each, or CSV whose every row has the
// header's columns (the line's, the mode's names and the error), and a
// status that says whether any answer is an error.
void check_fields(const Run &run, const std::string &out, const std::string &err, int status)
{
    if (status == zarv::exit_usage)
        return;
    if (!err.empty() || (status != zarv::exit_report && status != zarv::exit_refused))
        fail("a mode's own answer with a message or a status of none", out + err);
    const zarv::Mode &mode = zarv::mode_of(run.settings);
    bool errors = false;
    if (run.format == "json") {
        size_t at = 0;
        for (size_t end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
            const nlohmann::json j = nlohmann::json::parse(out.substr(at, end - at), nullptr, false);
            if (!j.is_object())
                fail("a mode's own answer not a JSON object", out);
            errors = errors || j.contains("error");
        }
    } else if (run.format == "csv") {
        const std::vector<std::vector<std::string>> records = csv_records(out, out);
        const size_t columns = mode.field_count + 1 + (run.settings.batch ? 1 : 0);
        for (const std::vector<std::string> &r : records) {
            if (r.size() != columns)
                fail("a row of a mode's own CSV of another count of columns", out);
            errors = errors || (&r != &records[0] && !r.back().empty());
        }
    } else {
        return;
    }
    if (errors != (status == zarv::exit_refused))
        fail("a mode's own error answers and status disagree", out);
}

// The end of a field's data of `length` from `data` in `log`: `length`
// bytes on, or where those would end inside a well-formed UTF-8 sequence
// and as many characters (a well-formed sequence each, and each other
// byte) end within the log and take in no '<', there, as a logger that
// counts characters wrote it.
size_t adif_data_end(const std::string &log, size_t data, size_t length)
{
    const size_t bytes_end = data + length;
    if (length == 0)
        return bytes_end;
    size_t lead = bytes_end - 1;
    for (int back = 0; lead > data && back < 3 &&
                       (static_cast<unsigned char>(log[lead]) & 0xC0) == 0x80;
         ++back)
        --lead;
    const size_t cut = zarv::utf8_sequence(log.data() + lead, log.size() - lead);
    if (cut == 0 || lead + cut <= bytes_end)
        return bytes_end;
    size_t c = data;
    for (size_t count = 0; count < length; ++count) {
        if (c == log.size())
            return bytes_end;
        c += std::max<size_t>(1, zarv::utf8_sequence(log.data() + c, log.size() - c));
    }
    return log.find('<', bytes_end) < c ? bytes_end : c;
}

// A log with its DISTANCE fields, of any case and type, taken out: read as
// ADI data specifiers (a '<', a name, ':' and digits, maybe a type, '>'),
// each field's data skipped by its length (as bytes, or as characters
// where bytes would cut one, as zarv reads it). What is left of a log and
// of zarv's output of it must be the same bytes.
std::string without_distances(const std::string &log)
{
    std::string rest;
    size_t i = 0;
    while (i < log.size()) {
        const size_t lt = log.find('<', i);
        if (lt == std::string::npos)
            break;
        rest.append(log, i, lt - i);
        size_t q = lt + 1;
        while (q < log.size() && log[q] != ':' && log[q] != '>' && log[q] != '<' &&
               static_cast<unsigned char>(log[q]) > ' ')
            ++q;
        const std::string name = upper(std::string_view(log).substr(lt + 1, q - lt - 1));
        size_t digits = q + 1, length = 0;
        while (q < log.size() && log[q] == ':' && digits < log.size() && log[digits] >= '0' &&
               log[digits] <= '9' && length < (1u << 30))
            length = length * 10 + static_cast<size_t>(log[digits++] - '0');
        const size_t close = digits < log.size() ? log.find_first_of("<>", digits) : std::string::npos;
        if (name.empty() || q >= log.size() || log[q] != ':' || digits == q + 1 ||
            close == std::string::npos || log[close] != '>' ||
            (close != digits && log[digits] != ':') || close + 1 + length > log.size()) {
            rest += '<';
            i = lt + 1;
            continue;
        }
        const size_t end = adif_data_end(log, close + 1, length);
        if (name != "DISTANCE")
            rest.append(log, lt, end - lt);
        i = end;
    }
    rest.append(log, std::min(i, log.size()), std::string::npos);
    return rest;
}

// A log's JSON answer with its logged_distance_km set to null: that is the
// record's own DISTANCE, its exact value as written rather than the
// shortest text of a double, and is checked here for that form (plain, no
// zeros before the whole part but its own 0, none ending the fraction, no
// minus zero, a whole part of at most 308 digits), so that the answer's
// other numbers may be judged as computed ones.
std::string without_logged_distance(const std::string &line, const std::string &out)
{
    const std::string key = "\"logged_distance_km\":";
    const size_t at = line.find(key);
    if (at == std::string::npos)
        fail("a log's answer without logged_distance_km", out);
    const size_t begin = at + key.size(), end = line.find_first_of(",}", begin);
    const std::string t = line.substr(begin, end - begin);
    if (t != "null") {
        size_t i = t[0] == '-' ? 1 : 0;
        const size_t whole = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        const size_t whole_end = i;
        bool fraction = false;
        if (i < t.size() && t[i] == '.') {
            fraction = true;
            while (++i < t.size() && t[i] >= '0' && t[i] <= '9') {
            }
        }
        if (whole_end == whole || (t[whole] == '0' && whole_end - whole > 1) ||
            whole_end - whole > 308 || i != t.size() ||
            (fraction && (i == whole_end + 1 || t[i - 1] == '0')) || t == "-0")
            fail("a logged distance that is no exact decimal in its shortest form", out);
    }
    return line.substr(0, begin) + "null" + line.substr(end);
}

// The lines of JSON Lines, each its text; fails on a last line without its
// line end.
std::vector<std::string> json_lines(const std::string &out)
{
    std::vector<std::string> lines;
    for (size_t at = 0, lf; at < out.size(); at = lf + 1) {
        lf = out.find('\n', at);
        if (lf == std::string::npos)
            fail("JSON Lines without the last line end", out);
        lines.push_back(out.substr(at, lf - at));
    }
    return lines;
}

// What the first bytes of a log say it is, as the README words it, judged
// on the whole input at once: the message for UTF-16, UTF-32 or ADX, or "".
std::string unreadable_log(const std::string &input)
{
    const std::string utf16 = "UTF-16 text is not read; convert it to UTF-8 first, e.g. iconv -f ";
    const std::string utf32 = "UTF-32 text is not read; convert it to UTF-8 first, e.g. iconv -f ";
    // FF FE 00 00 is UTF-32's mark but where the four bytes after it are
    // no code point of UTF-32, or fewer than four.
    if (starts_with(input, std::string("\0\0\xFE\xFF", 4)) ||
        (starts_with(input, std::string("\xFF\xFE\0\0", 4)) &&
         (input.size() == 4 ||
          (input.size() >= 8 && input[7] == '\0' && static_cast<unsigned char>(input[6]) <= 0x10))))
        return utf32 + "UTF-32 -t UTF-8";
    if (starts_with(input, "\xFF\xFE") || starts_with(input, "\xFE\xFF"))
        return utf16 + "UTF-16 -t UTF-8";
    // A NUL every other byte of the first eight, and text between; three
    // NULs of every four, where four are there.
    const size_t head = std::min<size_t>(input.size(), 8);
    bool text[4] = {false, false, false, false};
    for (size_t i = 0; i < head; ++i)
        text[i % 4] = text[i % 4] || input[i] != '\0';
    const bool even = text[0] || text[2], odd = text[1] || text[3];
    if (head >= 4 && even != odd && (even ? !text[2] : !text[1]))
        return utf32 + (even ? "UTF-32LE" : "UTF-32BE") + " -t UTF-8";
    if (head >= 2 && even != odd)
        return utf16 + (even ? "UTF-16LE" : "UTF-16BE") + " -t UTF-8";
    size_t at = starts_with(input, "\xEF\xBB\xBF") ? 3 : 0;
    const size_t first = input.find_first_not_of(" \t\r\n", at);
    if (first == std::string::npos || first - at > zarv::most_leading_blanks)
        return "";
    const std::string word = upper(std::string_view(input).substr(first, 5));
    return word == "<?XML" || word == "<ADX>" ? "ADX is not read; export the log as ADI" : "";
}

// The counts of a log run's summary line: read, then those of the log
// written back (added, kept, replaced) or of a data format (answered),
// then without a place and refused; false where `line` is no such line,
// the counts written as zarv writes them.
bool read_summary(const std::string &line, bool answers, long counts[6])
{
    for (int i = 0; i < 6; ++i)
        counts[i] = 0;
    const int got =
        answers ? std::sscanf(line.c_str(),
                              "zarv: records: %ld read, %ld answered, %ld without a place, %ld",
                              &counts[0], &counts[1], &counts[4], &counts[5])
                : std::sscanf(line.c_str(),
                              "zarv: records: %ld read, %ld DISTANCE added, %ld kept, %ld "
                              "replaced, %ld without a place, %ld",
                              &counts[0], &counts[1], &counts[2], &counts[3], &counts[4],
                              &counts[5]);
    if (got != (answers ? 4 : 6))
        return false;
    const auto n = [](long count) { return std::to_string(count); };
    const std::string made =
        "zarv: records: " + n(counts[0]) + " read, " +
        (answers ? n(counts[1]) + " answered, "
                 : n(counts[1]) + " DISTANCE added, " + n(counts[2]) + " kept, " + n(counts[3]) +
                       " replaced, ") +
        n(counts[4]) + " without a place, " + n(counts[5]) + " refused\n";
    return line == made;
}

// Whether an answer's error is that of a station with no place.
bool unplaced_error(const std::string &error)
{
    return starts_with(error, "no MY_GRIDSQUARE, no MY_VUCC_GRIDS") ||
           starts_with(error, "no GRIDSQUARE, no VUCC_GRIDS");
}

// A batch of CSV input (--columns): a documented status, standard error
// only zarv's messages, and every answer well-formed and numbered: CSV
// records as wide as their header, whose names are unique, or JSON
// objects, each with its line and an object of the row's fields. A row's
// error is status 1, as is a message of an input.
void check_csv_input(const Run &run, const std::string &out, const std::string &err, int status)
{
    if (status == zarv::exit_usage) {
        if (!out.empty() || !starts_with(err, "zarv: ") || err.back() != '\n')
            fail("a header refused without its message, or with answers", out + err);
        return;
    }
    if ((status != zarv::exit_report && status != zarv::exit_refused) ||
        (!err.empty() && (!starts_with(err, "zarv: ") || err.back() != '\n' ||
                          status != zarv::exit_refused)))
        fail("undocumented status of CSV input, or standard error", out + err);
    bool errors = false;
    if (run.format == "json") {
        for (const std::string &line : json_lines(out)) {
            const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_discarded() || !j.is_object() || !j.contains("line") ||
                !j["line"].is_number_integer() || !j.contains("row") || !j["row"].is_object())
                fail("an answer to CSV input that is no numbered object with its row", out);
            errors = errors || j.contains("error");
        }
    } else if (!out.empty()) {
        const std::vector<std::vector<std::string>> records = csv_records(out, out);
        const std::vector<std::string> &names = records[0];
        if (names.front() != "line" || names.back() != "error" ||
            std::set<std::string>(names.begin(), names.end()).size() != names.size())
            fail("a header of CSV input's answers without its own names, or unique ones", out);
        for (size_t r = 1; r < records.size(); ++r) {
            if (records[r].size() != names.size() || records[r][0].empty() ||
                records[r][0].find_first_not_of("0123456789") != std::string::npos)
                fail("a row of CSV input's answers unnumbered, or of another width", out);
            errors = errors || !records[r].back().empty();
        }
    }
    if (errors && status != zarv::exit_refused)
        fail("an error in CSV input's answers without status 1", out);
    if (status == zarv::exit_refused && !errors && err.empty())
        fail("status 1 of CSV input with neither an error nor a message", out);
}

// zarv --edi: the log written back with no byte changed but a record's
// QSO-Points and New-WWL (and, made anew, its D) and a header line's value; checked, with nothing
// written and status 1 exactly when something is named; or its answers,
// one JSON object a line.
void check_edi(const Run &run, const std::string &input, const std::string &out,
               const std::string &err, int status)
{
    const zarv::Settings &s = run.settings;
    if (status != zarv::exit_report && status != zarv::exit_refused)
        fail("undocumented status for an EDI log", out + err);
    for (size_t at = 0; at < err.size();) {
        const size_t lf = err.find('\n', at);
        if (!starts_with(std::string_view(err).substr(at), "zarv: ") || lf == std::string::npos)
            fail("an EDI message not of one line of its own", err);
        at = lf + 1;
    }
    if ((status == zarv::exit_refused) != !err.empty())
        fail("an EDI log's status otherwise than by what is named", out + err);
    if (s.format != nullptr) {
        if (run.format == "json")
            for (const std::string &line : json_lines(out))
                if (!nlohmann::json::parse(line, nullptr, false).is_object())
                    fail("an EDI answer that is no JSON object", line);
        return;
    }
    if (s.edi_how == zarv::Settings::EdiHow::check) {
        if (!out.empty())
            fail("a checked EDI log written", out);
        return;
    }
    const auto lines = [](const std::string &text) {
        std::vector<std::string_view> v;
        for (size_t at = 0; at < text.size();) {
            const size_t lf = text.find('\n', at);
            const size_t end = lf == std::string::npos ? text.size() : lf + 1;
            v.push_back(std::string_view(text).substr(at, end - at));
            at = end;
        }
        return v;
    };
    // A record's fields; a 16th of blanks alone (the record ended by ';')
    // is none.
    const auto fields = [](std::string_view line) {
        std::vector<std::string_view> v;
        for (size_t at = 0;;) {
            const size_t semicolon = line.find(';', at);
            v.push_back(line.substr(at, semicolon - at));
            if (semicolon == std::string_view::npos)
                break;
            at = semicolon + 1;
        }
        if (v.size() == 16 && v.back().find_first_not_of(" \t") == std::string_view::npos)
            v.pop_back();
        return v;
    };
    const auto in = lines(input), written = lines(out);
    if (in.size() != written.size())
        fail("an EDI log written back with other lines", out);
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == written[i])
            continue;
        const auto ends = [](std::string_view l) {
            return l.substr(l.size() - std::min<size_t>(l.size(), 2)) == "\r\n" ? 2
                   : !l.empty() && l.back() == '\n'                       ? 1
                                                                         : 0;
        };
        if (ends(in[i]) != ends(written[i]))
            fail("an EDI line's end changed", out);
        const std::string_view a = in[i].substr(0, in[i].size() - ends(in[i]));
        const std::string_view b = written[i].substr(0, written[i].size() - ends(written[i]));
        const size_t equals = a.find('=');
        if (equals != std::string_view::npos && b.substr(0, equals + 1) == a.substr(0, equals + 1) &&
            a.find(';') > equals)
            continue;  // a header line's value
        const auto fa = fields(a), fb = fields(b);
        if (fa.size() != 15 || fb.size() != 15)
            fail("an EDI line changed that is no record", out);
        for (size_t f = 0; f < 15; ++f)
            if (f != 10 && f != 12 && f != 14 && fa[f] != fb[f])
                fail("an EDI record's field changed that is not its own to fill", out);
        // A repeat is marked D, by replace alone.
        if (fa[14] != fb[14] && (fb[14] != "D" || s.edi_how != zarv::Settings::EdiHow::replace))
            fail("an EDI record's Duplicate-QSO changed otherwise than to D by replace", out);
    }
}

// zarv --adif: the log written back, or its answers; a summary of what
// was done, but for input that is no log, which is named alone.
void check_adif(const Run &run, const std::string &input, const std::string &out,
                const std::string &err, int status)
{
    if (status != zarv::exit_report && status != zarv::exit_refused)
        fail("undocumented status for a log", out + err);
    const bool answers = run.settings.format != nullptr;
    std::vector<std::string> lines;
    for (size_t at = 0; at < err.size();) {
        const size_t lf = err.find('\n', at);
        if (!starts_with(std::string_view(err).substr(at), "zarv: ") || lf == std::string::npos)
            fail("standard error not lines of zarv's", err);
        lines.push_back(err.substr(at, lf + 1 - at));
        at = lf + 1;
    }
    // Input that is no log: one line, status 1, the log as it came or
    // a data format's empty answer.
    const std::string unreadable = unreadable_log(input);
    const std::string no_record = "zarv: no record found; an ADI log's records are "
                                  "<NAME:LENGTH>DATA fields ended by <EOR>\n";
    if (!unreadable.empty() || err == no_record) {
        if (err != (unreadable.empty() ? no_record : "zarv: " + unreadable + "\n") ||
            status != zarv::exit_refused)
            fail("input that is no log, not named alone with status 1", err);
        if (!answers && out != input)
            fail("input that is no log not written back as it came", out);
        if (run.format == "json" && !out.empty())
            fail("input that is no log with answers", out);
        return;
    }
    // The summary is last, but for --quiet.
    long counts[6] = {};
    if (run.settings.quiet) {
        if (!lines.empty() && starts_with(lines.back(), "zarv: records: "))
            fail("a summary despite --quiet", err);
    } else if (lines.empty() || !read_summary(lines.back(), answers, counts)) {
        fail("a log's run without its summary last", err);
    } else {
        lines.pop_back();
    }
    const long read = counts[0], refused = counts[5];
    if (!run.settings.quiet && read != counts[1] + counts[2] + counts[3] + counts[4] + refused)
        fail("a summary whose counts do not add up", err);
    // Named: a record refused, or what cannot be read; not a notice.
    long records_named = 0;
    bool named = false;
    for (const std::string &line : lines) {
        records_named += starts_with(line, "zarv: record ") ? 1 : 0;
        named = named || !starts_with(line, "zarv: line ") ||
                line.find("counts characters, not bytes") == std::string::npos;
    }
    if (!answers) {
        if (named != (status == zarv::exit_refused))
            fail("records named and status disagree", out + err);
        if (!run.settings.quiet && records_named != refused)
            fail("records named and the summary disagree", err);
        if (without_distances(out) != without_distances(input))
            fail("a log's bytes changed outside its DISTANCE fields", out);
        return;
    }
    // Answers: one a record, numbered from 1.
    std::vector<std::string> errors;
    if (run.format == "json") {
        for (const std::string &answer : json_lines(out)) {
            const std::string line = without_logged_distance(answer, out);
            const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_object() || j["record"] != static_cast<double>(errors.size() + 1) ||
                !(j["error"].is_null() || j["error"].is_string()) ||
                !(j["notice"].is_null() || j["notice"].is_string()))
                fail("a log's answer out of order, or no object", out);
            check_json_numbers(line, out);
            errors.push_back(j["error"].is_null() ? "" : j["error"].get<std::string>());
        }
    } else {
        const std::vector<std::vector<std::string>> records = csv_records(out, out);
        if (records.empty())
            fail("a log's CSV without its header", out);
        for (size_t r = 1; r < records.size(); ++r) {
            if (records[r].size() != records[0].size() || records[r][0] != std::to_string(r))
                fail("a log's CSV row out of order, or of another width", out);
            errors.push_back(records[r].back());
        }
    }
    if (records_named != 0)
        fail("a data format's records named on standard error", err);
    // A station with no place fails no run; a wrong value does.
    long unplaced = 0, wrong = 0;
    for (const std::string &e : errors) {
        unplaced += !e.empty() && unplaced_error(e) ? 1 : 0;
        wrong += !e.empty() && !unplaced_error(e) ? 1 : 0;
    }
    if ((wrong > 0 || named) != (status == zarv::exit_refused))
        fail("a log's errors and status disagree", out + err);
    if (!run.settings.quiet &&
        (read != static_cast<long>(errors.size()) || counts[4] != unplaced || refused != wrong ||
         counts[1] != read - unplaced - wrong))
        fail("a log's answers and the summary disagree", out + err);
}

// A place's sun in JSON, where it has a state: one the manual names, with
// a time for each event it has and null for each it says is missing
// (polar night's dawn and dusk may be either).
void check_sun_place(const nlohmann::json &place, const std::string &out)
{
    if (!place.is_object() || !place.contains("state"))
        return;
    // Dawn, sunrise, sunset and dusk: 1 a time, 0 null, 2 either.
    static const std::map<std::string, std::string> events = {
        {"normal", "1111"},           {"polar_day", "0000"},          {"polar_night", "2002"},
        {"white_night", "0110"},      {"white_night_begins", "1110"}, {"white_night_ends", "0111"},
        {"polar_day_begins", "0100"}, {"polar_day_ends", "0010"}};
    const auto found = place["state"].is_string()
                           ? events.find(place["state"].get<std::string>())
                           : events.end();
    if (found == events.end())
        fail("a sun's state the manual does not name", out);
    const char *names[] = {"dawn", "sunrise", "sunset", "dusk"};
    for (int i = 0; i < 4; ++i) {
        const char want = found->second[static_cast<size_t>(i)];
        if (want != '2' && place[names[i]].is_null() != (want == '0'))
            fail("a sun's event that its state does not explain", out);
    }
}

// The places of a sun's answer in JSON: itself, or a pair's two.
void check_sun_places(const nlohmann::json &answer, const std::string &out)
{
    check_sun_place(answer, out);
    if (answer.is_object() && answer.contains("a") && answer.contains("b")) {
        check_sun_place(answer["a"], out);
        check_sun_place(answer["b"], out);
    }
}

// --sun: the sun's answers, judged by their form and status.
void check_sun(const Run &run, const std::string &input, const std::string &out,
               const std::string &err, int status)
{
    const zarv::Settings &s = run.settings;
    if (s.batch) {
        if (!err.empty() || (status != zarv::exit_report && status != zarv::exit_refused))
            fail("undocumented status for the sun in a batch, or standard error", out + err);
        if (run.format == "json") {
            for (const std::string &line : json_lines(out)) {
                const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
                if (!j.is_object() || !j["line"].is_number())
                    fail("a sun's answer in a batch that is no numbered object", out);
                check_sun_places(j, out);
            }
        } else {
            const std::vector<std::vector<std::string>> records = csv_records(out, out);
            for (const std::vector<std::string> &r : records)
                if (r.size() != records[0].size())
                    fail("a sun's CSV row of another width", out);
        }
        (void)input;
        return;
    }
    Kind kind;
    if (!kind_for(run, views(s.words), kind)) {
        if (status != zarv::exit_usage)
            fail("the sun's usage without status 2", out + err);
        return;
    }
    if (!err.empty() || (status != zarv::exit_report && status != zarv::exit_refused))
        fail("undocumented status for the sun, or standard error", out + err);
    if (run.format == "json") {
        const nlohmann::json j = out.empty() || out.find('\n') != out.size() - 1
                                     ? nlohmann::json()
                                     : nlohmann::json::parse(out.substr(0, out.size() - 1),
                                                             nullptr, false);
        if (!j.is_object())
            fail("the sun's JSON not one object on one line", out);
        check_sun_places(j, out);
    } else if (run.format == "csv") {
        const std::vector<std::vector<std::string>> records = csv_records(out, out);
        if (records.size() != 2 || records[0].size() != records[1].size())
            fail("the sun's CSV not its header and one row", out);
    } else if (out.empty() || out[0] != '\n') {
        fail("the sun's table without its blank line", out);
    } else if (kind != Kind::position) {
        // The table's refusals, by the lengths it takes; else its answer.
        const std::string body = out.substr(1);
        const bool from = s.from != nullptr;
        bool set = true;
        const std::string a =
            upper(kind == Kind::pair ? station_a(run, from ? s.from : s.words[0], set)
                                     : std::string(s.words[0]));
        if (kind == Kind::coordinates) {
            if (!table_takes(run.options, a))
                return check_refusal(body, status, a, out);
        } else if (check_pair_refusal(run.options, body, status, a,
                                      upper(s.words[from ? 0 : 1]), out)) {
            return;
        }
        if (status != zarv::exit_report)
            fail("the sun's table refused locators it takes", out);
    }
}

// The words of each line of a batch's input, numbered from 1, as the
// command is to split them; lines without words are left out.
struct Line {
    long number;
    std::vector<std::string_view> words;
};

std::vector<Line> batch_lines(std::string_view input)
{
    if (starts_with(input, "\xEF\xBB\xBF"))
        input.remove_prefix(3);
    std::vector<Line> lines;
    long number = 0;
    while (!input.empty()) {
        const size_t lf = input.find('\n');
        std::string_view text = input.substr(0, lf);
        input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
        ++number;
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        Line line{number, {}};
        size_t i = 0;
        while (true) {
            i = text.find_first_not_of(" \t,", i);
            if (i == std::string_view::npos || text[i] == '#')
                break;
            const size_t end = std::min(text.find_first_of(" \t,", i), text.size());
            line.words.push_back(text.substr(i, end - i));
            i = end;
        }
        if (!line.words.empty())
            lines.push_back(line);
    }
    return lines;
}

// What a batch answer is to be: the answer to a line's words, or the error
// of a line with the wrong count of them.
struct Expected {
    const Line *line;
    bool miscount;
};

void check_batch(const Run &run, const std::string &input, const std::string &out,
                 const std::string &err, int status)
{
    if (!err.empty() || (status != zarv::exit_report && status != zarv::exit_refused))
        fail("undocumented batch status, or standard error", out + err);

    // The kind is set by the first line with a good count of words (or at
    // once with --locate or --from); lines before it wait, up to 4096.
    const std::vector<Line> lines = batch_lines(input);
    bool started = run.settings.locate || run.settings.from != nullptr;
    Kind kind = run.settings.locate ? Kind::position
                : started           ? Kind::pair
                                    : Kind::coordinates;
    std::vector<Expected> expected, waiting;
    auto start = [&](Kind k) {
        started = true;
        kind = k;
        for (const Expected &w : waiting)
            expected.push_back(w);
        waiting.clear();
    };
    for (const Line &line : lines) {
        Kind k;
        const bool counted = kind_for(run, line.words, k);
        if (!started) {
            if (!counted) {
                waiting.push_back({&line, true});
                if (waiting.size() >= 4096)
                    start(Kind::coordinates);
                continue;
            }
            start(k);
        }
        expected.push_back({&line, !counted || k != kind});
    }
    if (!started && !waiting.empty())
        start(Kind::coordinates);

    std::vector<Answer> answers;
    if (run.format == "json") {
        size_t at = 0;
        for (size_t end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
            answers.push_back(read_json(out.substr(at, end - at), kind, true, run.unit, out));
        if (at != out.size())
            fail("JSON Lines without the last line end", out);
    } else if (!started) {
        if (!out.empty())
            fail("CSV for a batch without answers", out);
    } else {
        const std::string header = csv_header(kind, true, run.unit);
        if (out.compare(0, header.size() + 1, header + "\n") != 0)
            fail("a batch CSV without its header", out);
        const std::vector<std::vector<std::string>> records = csv_records(out, out);
        for (size_t r = 1; r < records.size(); ++r)
            answers.push_back(read_csv(records[r], header, out));
    }

    if (answers.size() != expected.size())
        fail("not one answer for every line with words", out);
    bool error = false;
    for (size_t i = 0; i < answers.size(); ++i) {
        const Answer &a = answers[i];
        const Expected &e = expected[i];
        if (a.line != e.line->number)
            fail("a batch answer numbered otherwise than its line", out);
        error = error || a.error;
        if (e.miscount) {
            if (!a.error)
                fail("a line with the wrong count of words answered", out);
            continue;
        }
        std::string_view words[2] = {e.line->words[0],
                                     e.line->words.size() > 1 ? e.line->words[1] : ""};
        check_answer(run, a, kind, words, e.line->words.size(), out);
    }
    if (error != (status == zarv::exit_refused))
        fail("error answers and status disagree", out);
}

// The classic command: the words alone.
void check_classic(const Run &run, const std::string &out, const std::string &err, int status)
{
    if (!err.empty())
        fail("the classic command wrote to standard error", err);
    if (out.empty() || out[0] != '\n')
        fail("output does not start with a blank line", out);
    const std::vector<const char *> &words = run.settings.words;
    const std::string body = out.substr(1);
    const std::string home =
        upper(run.ownzarv == nullptr ? "" : std::string(run.ownzarv).substr(0, 6));

    if (words.size() == 1 || words.size() == 4) {
        const std::string text = upper(words[0]);
        if (!table_takes(run.options, text))
            return check_refusal(body, status, text, out);
        check_frame(body, 5, coordinates_width(text.size()), {text}, run.charset, out);
        if (status != zarv::exit_report)
            fail("wrong status after a report", out);
    } else if (words.size() == 2 || words.size() == 5) {
        const std::string a = std::string(words[0]) == "-" ? home : upper(words[0]);
        const std::string b = upper(words[1]);
        if (check_pair_refusal(run.options, body, status, a, b, out))
            return;
        check_frame(body, 9, 46, {a, b}, run.charset, out);
        if (status != zarv::exit_report)
            fail("wrong status after a table", out);
    } else {
        if (out != usage_text(run.ownzarv, run.charset) || status != zarv::exit_usage)
            fail("expected the usage text", out);
    }
}

// Standard input from a text in memory.
struct Input {
    std::string text;
    size_t at = 0;
};

long read_input(void *context, char *buffer, unsigned long size)
{
    Input &in = *static_cast<Input *>(context);
    const size_t n = std::min<size_t>(size, in.text.size() - in.at);
    std::memcpy(buffer, in.text.data() + in.at, n);
    in.at += n;
    return static_cast<long>(n);
}

// Standard output handed on in blocks, gathered again.
std::string handed_on;

bool hand_on(void *, std::string &out)
{
    handed_on += out;
    out.clear();
    return true;
}

// ---- Maps, and the squares within a distance

// Whether `out` is well-formed XML of the elements, entities and text
// that KML's writer uses: every tag closed in order, no '<' or '&' in text
// but as the references XML defines, only characters XML 1.0 allows.
bool well_formed_xml(const std::string &out)
{
    for (size_t i = 0; i < out.size();) {
        const size_t length = zarv::utf8_sequence(out.data() + i, out.size() - i);
        if (length == 0)
            return false;
        i += length;
    }
    std::vector<std::string> open;
    size_t i = 0;
    if (starts_with(out, "<?xml"))
        i = out.find("?>") + 2;
    for (; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c < 0x20 && c != '\n')
            return false;
        if (out.compare(i, 3, "\xEF\xBF\xBE") == 0 || out.compare(i, 3, "\xEF\xBF\xBF") == 0)
            return false;
        if (c == '&') {
            const size_t end = out.find(';', i);
            if (end == std::string::npos)
                return false;
            const std::string entity = out.substr(i, end - i + 1);
            if (entity != "&amp;" && entity != "&lt;" && entity != "&gt;" && entity != "&quot;" &&
                entity != "&apos;" && entity != "&#9;" && entity != "&#10;" && entity != "&#13;")
                return false;
            i = end;
        } else if (c == '<') {
            const size_t end = out.find('>', i);
            if (end == std::string::npos)
                return false;
            std::string tag = out.substr(i + 1, end - i - 1);
            i = end;
            if (tag.empty())
                return false;
            if (tag[0] == '/') {
                if (open.empty() || open.back() != tag.substr(1))
                    return false;
                open.pop_back();
                continue;
            }
            // An element of no content closes itself: <SimpleField .../>.
            const bool empty = tag.back() == '/';
            if (empty)
                tag.pop_back();
            const size_t space = tag.find(' ');
            if (space != std::string::npos) {
                // Attributes: name="value", with nothing to escape in them.
                if (tag.find('<') != std::string::npos || tag.back() != '"')
                    return false;
                tag.resize(space);
            }
            if (tag.empty())
                return false;
            if (!empty)
                open.push_back(tag);
        } else if (c == '>') {
            return false;
        }
    }
    return open.empty();
}

// GeoJSON or KML, in every mode: one well-formed document, a collection
// where the run has many answers; the status agrees with its errors.
void check_map(const Run &run, const std::string &out, const std::string &err, int status)
{
    const zarv::Settings &s = run.settings;
    const bool many = s.batch || s.adif || s.within_given;
    Kind kind;
    if (!many && !kind_for(run, views(s.words), kind)) {
        std::string usage = usage_text(run.ownzarv, run.charset);
        if (!out.empty() || err != usage.substr(1) || status != zarv::exit_usage)
            fail("expected the usage text on standard error", out + err);
        return;
    }
    if (status != zarv::exit_report && status != zarv::exit_refused)
        fail("a map of an undocumented status", out + err);
    if (!s.adif && !err.empty())
        fail("a map and standard error both", err);
    bool errors = false;
    if (run.format == "geojson") {
        // A member, or null where there is none (const JSON's [] may not
        // be asked for a member it lacks).
        const auto member = [](const nlohmann::json &j, const char *name) -> nlohmann::json {
            if (!j.is_object())
                return nullptr;
            const auto found = j.find(name);
            return found != j.end() ? *found : nlohmann::json();
        };
        const nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
        if (out.empty() || !j.is_object() || out.back() != '\n')
            fail("GeoJSON that is no JSON object", out);
        const bool collection = member(j, "type") == "FeatureCollection";
        // A place that is bad is answered alone, --within or not.
        if (!collection && (s.batch || s.adif || member(j, "type") != "Feature"))
            fail("GeoJSON neither a Feature nor a FeatureCollection", out);
        const nlohmann::json features =
            collection ? member(j, "features") : nlohmann::json::array({j});
        if (!features.is_array())
            fail("a FeatureCollection without its features", out);
        for (const nlohmann::json &f : features) {
            const nlohmann::json g = member(f, "geometry"), p = member(f, "properties");
            if (member(f, "type") != "Feature" || !p.is_object() ||
                !(g.is_null() || (member(g, "type").is_string() &&
                                  member(g, "coordinates").is_array())))
                fail("a GeoJSON feature of another form", out);
            if (s.batch && !member(p, "line").is_number())
                fail("a batch's feature without its line", out);
            const nlohmann::json e = member(p, "error");
            errors = errors || (e.is_string() && !e.get<std::string>().empty());
        }
    } else {
        const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n";
        if (!starts_with(out, head) || out.size() < head.size() + 19 ||
            out.compare(out.size() - 19, 19, "</Document>\n</kml>\n") != 0 ||
            !well_formed_xml(out))
            fail("KML that is no well-formed KML document", out);
        errors = out.find("<SimpleData name=\"error\">") != std::string::npos;
    }
    if (!s.adif && status != (errors ? zarv::exit_refused : zarv::exit_report))
        fail("a map's errors and status disagree", out);
}

// --within in the table and the data formats: nearest first, equal
// distances in the order of their locators, none beyond the distance.
void check_within(const Run &run, const std::string &out, const std::string &err, int status)
{
    if (!err.empty() || (status != zarv::exit_report && status != zarv::exit_refused))
        fail("--within of an undocumented status, or standard error", out + err);
    // The table refuses a centre of a length it does not take, and lists
    // the squares of every other.
    if (run.format == "table" && !run.settings.locate) {
        const std::string text = upper(run.settings.words[0]);
        if (out.empty() || out[0] != '\n')
            fail("the squares' table without its blank line", out);
        if (!table_takes(run.options, text))
            return check_refusal(out.substr(1), status, text, out);
        if (status != zarv::exit_report)
            fail("the squares' table refused a locator it takes", out);
    }
    if (status == zarv::exit_refused || run.format == "table")
        return;
    std::vector<double> nearest;
    std::vector<std::string> locators;
    if (run.format == "json") {
        for (const std::string &line : json_lines(out)) {
            const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_object() || !j.contains("locator") || !j.contains("nearest_" + run.unit) ||
                !j.at("locator").is_string() || !j.at("nearest_" + run.unit).is_number())
                fail("a square in JSON of another form", out);
            const nlohmann::json &d = j.at("nearest_" + run.unit);
            if (!d.is_number())
                fail("a square in JSON of another form", out);
            nearest.push_back(d.get<double>());
            locators.push_back(j.at("locator").get<std::string>());
        }
    } else {
        const std::vector<std::vector<std::string>> records = csv_records(out, out);
        if (records.empty() || records[0] != std::vector<std::string>{"locator", "nearest_" + run.unit,
                                                                       "centre_" + run.unit,
                                                                       "bearing"})
            fail("the squares' CSV without its header", out);
        for (size_t i = 1; i < records.size(); ++i) {
            if (records[i].size() != 4)
                fail("a square's CSV row of another width", out);
            nearest.push_back(std::strtod(records[i][1].c_str(), nullptr));
            locators.push_back(records[i][0]);
        }
    }
    // Each distance is written as the shortest text that reads back as its
    // double, so that equal texts are equal distances.
    for (size_t i = 0; i < nearest.size(); ++i)
        if (nearest[i] > run.settings.within ||
            (i > 0 && (nearest[i] < nearest[i - 1] ||
                       (nearest[i] == nearest[i - 1] && !(locators[i - 1] < locators[i])))))
            fail("a square beyond the distance, or out of order", out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 9)
        return 0;
    const int count = data[0] & 7;
    const Charset charset = (data[0] & 8) ? Charset::utf8 : Charset::cp437;
    const int home_mode = (data[0] >> 4) & 3;
    // Bit 4 of byte 1 reads a log instead, and bit 5 asks for the sun,
    // each with one of its own prefixes.
    // Bit 6 asks for a map or the squares within a distance.
    const int mode = (data[1] & 16)   ? 32 + (data[0] >> 6 | (data[1] & 1) << 2)
                     : (data[1] & 32) ? 40 + (data[0] >> 6 | (data[1] & 1) << 2)
                     : (data[1] & 64) ? 48 + (data[0] >> 6 | (data[1] & 1) << 2)
                                      : data[0] >> 6 | (data[1] & 7) << 2;
    const bool blocks = (data[1] & 8) != 0;
    int64_t when;
    std::memcpy(&when, data + 1, sizeof when);
    run_time = when;

    std::vector<std::string> segments(1);
    for (size_t i = 9; i < size; ++i) {
        if (data[i] == 0)
            segments.emplace_back();
        else
            segments.back() += static_cast<char>(data[i]);
    }
    segments.resize(static_cast<size_t>(count) + 2);
    const std::string home_value = home_mode >= 2 ? segments[static_cast<size_t>(count)] : "";
    const char *ownzarv = home_mode == 0 ? nullptr : home_value.c_str();

    // A bare --from takes the first word as its value.
    static const std::vector<const char *> prefixes[56] = {
        {},
        {"--format=json"},
        {"--format=csv"},
        {"--long-path"},
        {"--locate"},
        {"--locate", "--format=json"},
        {"--batch"},
        {"--batch", "--format=json"},
        {"--from=-"},
        {"--from=IO91WM"},
        {"--from=-", "--format=json"},
        {"--from=IO91WM", "--format=csv"},
        {"--from=io91", "--format=json"},
        {"--from"},
        {"--units=mi"},
        {"--units=nmi"},
        {"--units=mi", "--long-path", "--earth=6371.291"},
        {"--units=nmi", "--format=json"},
        {"--units=mi", "--format=csv"},
        {"--precision=10", "--locate"},
        {"--precision=10", "--locate", "--format=json"},
        {"--precision=2", "--locate", "--format=csv"},
        {"--precision=8", "--locate", "--units=nmi"},
        {"--locate", "--format=csv"},
        {"--batch", "--from=-"},
        {"--batch", "--from=IO91WM", "--format=json"},
        {"--batch", "--units=nmi", "--earth=0.5"},
        {"--batch", "--format=json", "--units=mi", "--earth=wgs84"},
        {"--batch", "--locate", "--precision=10"},
        {"--batch", "--locate", "--format=json", "--precision=4"},
        {"--batch", "--from=-", "--format=json", "--units=mi"},
        {"--batch", "--from"},
        {"--adif"},
        {"--adif=replace"},
        {"--adif", "--from=-", "--quiet"},
        {"--adif=replace", "--from=IO91WM", "--earth=wgs84"},
        {"--adif", "--format=csv"},
        {"--adif", "--format=json", "--units=mi"},
        {"--adif", "--format=json", "--from=-", "--earth=wgs84"},
        {"--adif=fill", "--earth=6371", "--from"},
        {"--sun"},
        {"--sun", "--date=2026-06-21"},
        {"--sun", "--format=json", "--date=2026-12-22"},
        {"--sun", "--format=csv", "--locate"},
        {"--sun", "--batch"},
        {"--sun", "--batch", "--format=json", "--date=1901-01-01"},
        {"--sun", "--from=-", "--format=json"},
        {"--sun", "--locate", "--date=2099-12-31"},
        {"--format=geojson"},
        {"--format=kml", "--earth=wgs84"},
        {"--batch", "--format=geojson", "--from=-"},
        {"--batch", "--format=kml", "--locate"},
        {"--within=300", "--format=csv"},
        {"--within=0", "--format=geojson", "--locate"},
        {"--within=40", "--precision=6", "--units=mi"},
        {"--adif", "--format=kml", "--from=-"}};
    std::vector<const char *> argv{"zarv"};
    for (const char *option : prefixes[mode])
        argv.push_back(option);
    for (int i = 0; i < count; ++i)
        argv.push_back(segments[static_cast<size_t>(i)].c_str());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;

    // The squares within a distance are as many as the distance and the
    // precision make them, up to millions: a run that would list more
    // than a few thousand tells nothing more, and only costs time.
    {
        zarv::Settings ahead;
        std::string ignored;
        if (zarv::read_options(argc, argv.data(), ahead, ignored) && ahead.within_given) {
            const double reach = std::min(
                ahead.within * ahead.unit->km / zarv::sphere_radius_km(ahead.earth), 3.2);
            const int length = ahead.precision_given ? ahead.precision : 4;
            const double cells = static_cast<double>(geo::grid_cells_per_axis(length));
            if ((1 - std::cos(reach)) / 2 * cells * cells > 20000)
                return 0;
        }
    }

    Input input{segments.back()};
    zarv::Streams streams;
    streams.read = read_input;
    streams.context = &input;
    handed_on.clear();
    if (blocks)
        streams.flush = hand_on;
    const int status = zarv::run_command(argc, argv.data(), ownzarv, charset,
                                         static_cast<std::time_t>(when), streams);
    const std::string out = handed_on + streams.out, &err = streams.err;

    // The options as the command read them.
    Run run{{}, "", "", ownzarv, charset, gives_option(argc, argv.data())};
    std::string error;
    if (!zarv::read_options(argc, argv.data(), run.settings, error)) {
        if (!out.empty() || err != error || status != zarv::exit_usage)
            fail("an option error otherwise than by its message and status 2", out + err);
        return 0;
    }
    if (run.settings.options_given != run.options)
        fail("options read otherwise than the words that begin with --", out + err);
    const zarv::Settings &s = run.settings;
    if (s.help) {
        if (out != usage_text(ownzarv, charset) + "\n" + zarv::options_help || !err.empty() ||
            status != zarv::exit_report)
            fail("expected the help text", out);
        return 0;
    }
    if (s.version) {
        if (!starts_with(out, "zarv ") || out.find('\n') != out.size() - 1 || !err.empty() ||
            status != zarv::exit_report)
            fail("expected the version", out);
        return 0;
    }
    run.format = s.format != nullptr ? s.format->name : s.batch ? "csv" : "table";
    run.unit = s.unit->name;
    if (unit_km.count(run.unit) == 0)
        fail("an unknown unit read", out);
    if (refused(run)) {
        if (!out.empty() || !starts_with(err, "zarv: ") || err.back() != '\n' ||
            status != zarv::exit_usage)
            fail("expected an option error", out + err);
        return 0;
    }
    const zarv::Answer answer = zarv::mode_of(s).answer;
    const bool reads_files =
        s.batch || answer == zarv::Answer::contact || answer == zarv::Answer::edi;
    if (reads_files && !(s.words.empty() || (s.words.size() == 1 && s.words[0] == std::string("-")))) {
        check_files(run, err, status);
        return 0;
    }
    // A batch of UTF-16 or UTF-32 text is named by its first bytes and no
    // line of it is answered: what comes before the answers may still be
    // written.
    const std::string unread = s.batch ? unreadable_log(input.text) : std::string();
    if (s.column_count == 0 && starts_with(unread, "UTF-")) {
        if (status != zarv::exit_refused || err != "zarv: " + unread + "\n")
            fail("a batch of UTF-16 or UTF-32 text not named as such", out + err);
        return 0;
    }
    if (s.column_count > 0)
        check_csv_input(run, out, err, status);
    else if (s.score) {
        // A band's summary an answer: only its status is judged here.
        if (status != zarv::exit_report && status != zarv::exit_refused)
            fail("a log's score of an undocumented status", out + err);
    } else if (answer == zarv::Answer::edi)
        check_edi(run, input.text, out, err, status);
    else if (run.format == "geojson" || run.format == "kml")
        check_map(run, out, err, status);
    else if (answer == zarv::Answer::squares)
        check_within(run, out, err, status);
    else if (answer == zarv::Answer::sun)
        check_sun(run, input.text, out, err, status);
    else if (answer == zarv::Answer::contact)
        check_adif(run, input.text, out, err, status);
    else if (answer == zarv::Answer::fields)
        check_fields(run, out, err, status);
    else if (s.batch)
        check_batch(run, input.text, out, err, status);
    else if (run.format != "table")
        check_data(run, out, err, status);
    else if (s.unit->km == 1.0 && !s.long_path && !s.locate && s.precision == 6 &&
             s.from == nullptr)
        check_classic(run, out, err, status);
    else
        check_table(run, out, err, status);
    return 0;
}
