// One list of fields for each kind of answer, read by every data format:
// CSV's header and rows, JSON's members. A new field is one line here.
#ifndef ZARV_CLI_FORMAT_FIELDS_HPP
#define ZARV_CLI_FORMAT_FIELDS_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <iterator>
#include <type_traits>
#include <utility>

#include "cli/answer/answer.hpp"
#include "cli/answer/contact.hpp"
#include "cli/answer/edi.hpp"
#include "cli/answer/squares.hpp"
#include "cli/answer/sun.hpp"

namespace zarv {

// The value of one field of one answer.
struct Value {
    enum class Type {
        number,     // computed anew for each answer
        recurring,  // a centre or an edge, which recur from answer to answer
        none,       // a course where there is none: null, or an empty field
        text,       // plain letters and digits, as a locator is
        kept,       // a number's text, made before
        input,      // text as it came, any bytes: escaped as the format wants
        decimal,    // a number as a record wrote it (`input`, ADIF's Number):
                    // its text in CSV, elsewhere a number of its exact value
        not_number, // text where a record has a number (`input`) that is
                    // none: its text in CSV, elsewhere none
    };
    Type type;
    double number;
    const char *text;
    const KeptNumber *kept;
    std::string_view input;
};

constexpr Value number(double v) { return {Value::Type::number, v, nullptr, nullptr, {}}; }
constexpr Value recurring(double v) { return {Value::Type::recurring, v, nullptr, nullptr, {}}; }
constexpr Value text(const char *t) { return {Value::Type::text, 0, t, nullptr, {}}; }
constexpr Value kept(const KeptNumber &k) { return {Value::Type::kept, 0, nullptr, &k, {}}; }

constexpr Value none() { return {Value::Type::none, 0, nullptr, nullptr, {}}; }

// Text as it came, or none where there is none.
constexpr Value input(std::string_view t)
{
    return t.empty() ? none() : Value{Value::Type::input, 0, nullptr, nullptr, t};
}

// A pair's course, or none where its courses name no one direction.
constexpr Value course(const Path &p, double v)
{
    return courses_defined(p) ? number(v) : none();
}

// The same of the long path.
constexpr Value long_course(const Path &p, double v)
{
    return long_courses_defined(p) ? number(v) : none();
}

// One named value of an answer: a name (with the unit of the run after
// it where `unit`: "distance_km") and its value; a map feature's
// property, and the whole of an answer of Answer::fields. The table
// writes `label` in its place where there is one ("Best DX").
struct Property {
    std::string_view name;
    bool unit;
    Value value;
    std::string_view label = {};
};

// A field's name as written: with the unit of the run after it where
// `unit` ("distance_km").
inline void put_field_name(std::string &out, std::string_view name, bool unit,
                           const Settings &settings)
{
    out += name;
    if (unit) {
        out += '_';
        out += settings.unit->name;
    }
}

template <class Answer>
struct Field {
    std::string_view name;
    bool unit;  // a distance, whose name ends in its unit: "distance_km"
    Value (*value)(const Answer &answer);
};

// One locator's area, and the same of a six-character locator from the
// grid's tables (`grid`). Of a pair's stations, CSV's row carries the
// locator and the fields marked `in_pair_row`.
struct StationField : Field<Station> {
    bool in_pair_row;
    Value (*grid)(const GridStation &station);
};

inline constexpr StationField station_fields[] = {
    {{"locator", false, [](const Station &s) { return text(s.locator); }}, false,
     [](const GridStation &s) { return text(s.locator); }},
    {{"latitude", false, [](const Station &s) { return recurring(s.area.latitude); }}, true,
     [](const GridStation &s) { return kept(s.row->centre); }},
    {{"longitude", false, [](const Station &s) { return recurring(s.area.longitude); }}, true,
     [](const GridStation &s) { return kept(s.column->centre); }},
    {{"south", false, [](const Station &s) { return recurring(s.area.south); }}, false,
     [](const GridStation &s) { return kept(s.south_north[0]); }},
    {{"north", false, [](const Station &s) { return recurring(s.area.north); }}, false,
     [](const GridStation &s) { return kept(s.south_north[1]); }},
    {{"west", false, [](const Station &s) { return recurring(s.area.west); }}, false,
     [](const GridStation &s) { return kept(s.west_east[0]); }},
    {{"east", false, [](const Station &s) { return recurring(s.area.east); }}, false,
     [](const GridStation &s) { return kept(s.west_east[1]); }},
};

// What names a pair's stations in a row of its own: their locators.
inline constexpr Field<Pair> pair_station_fields[] = {
    {"a", false, [](const Pair &p) { return text(p.a.locator); }},
    {"b", false, [](const Pair &p) { return text(p.b.locator); }},
};

// A pair's own fields, after its two stations.
inline constexpr Field<Path> pair_fields[] = {
    {"distance", true, [](const Path &p) { return number(p.distance); }},
    {"bearing_ab", false, [](const Path &p) { return course(p, p.bearing_ab); }},
    {"bearing_ba", false, [](const Path &p) { return course(p, p.bearing_ba); }},
    {"long_path_distance", true,
     [](const Path &p) { return p.long_defined ? number(p.long_distance) : none(); }},
    {"long_path_bearing_ab", false, [](const Path &p) { return long_course(p, p.long_bearing_ab); }},
    {"long_path_bearing_ba", false, [](const Path &p) { return long_course(p, p.long_bearing_ba); }},
};

inline constexpr Field<Position> position_fields[] = {
    {"latitude", false, [](const Position &p) { return number(p.latitude); }},
    {"longitude", false, [](const Position &p) { return number(p.longitude); }},
    {"locator", false, [](const Position &p) { return text(p.locator); }},
};

// A contact of a log (--adif): its record's own words, both stations, and
// the path as the other answers give it.
inline constexpr Field<Contact> contact_head_fields[] = {
    {"record", false, [](const Contact &c) { return number(static_cast<double>(c.record->number)); }},
    {"line", false, [](const Contact &c) { return number(static_cast<double>(c.record->line)); }},
    {"call", false, [](const Contact &c) { return input(c.record->field[Record::call]); }},
    {"qso_date", false, [](const Contact &c) { return input(c.record->field[Record::qso_date]); }},
    {"time_on", false, [](const Contact &c) { return input(c.record->field[Record::time_on]); }},
    // QSO_DATE and TIME_ON as one ISO 8601 date and time, where both are
    // good.
    {"datetime", false,
     [](const Contact &c) { return c.datetime[0] != '\0' ? text(c.datetime) : none(); }},
    {"band", false, [](const Contact &c) { return input(c.record->field[Record::band]); }},
    {"mode", false, [](const Contact &c) { return input(c.record->field[Record::mode]); }},
};

// Each station of a contact, where the record placed it.
inline constexpr Field<ContactEnd> contact_end_fields[] = {
    {"locator", false,
     [](const ContactEnd &e) { return e.located ? text(e.locator) : input(e.grids); }},
    {"latitude", false,
     [](const ContactEnd &e) { return e.source != nullptr ? number(e.latitude) : none(); }},
    {"longitude", false,
     [](const ContactEnd &e) { return e.source != nullptr ? number(e.longitude) : none(); }},
    {"source", false,
     [](const ContactEnd &e) { return e.source != nullptr ? text(e.source) : none(); }},
};

// The path, where it is measured, as a pair's fields give it; the
// record's own ANT_PATH and DISTANCE (km, as ADIF has it); what is odd;
// what is wrong.
inline constexpr Field<Contact> contact_path_fields[] = {
    {"distance", true, [](const Contact &c) { return c.measured ? number(c.distance) : none(); }},
    {"bearing_ab", false,
     [](const Contact &c) { return c.measured ? course(c, c.bearing_ab) : none(); }},
    {"bearing_ba", false,
     [](const Contact &c) { return c.measured ? course(c, c.bearing_ba) : none(); }},
    {"long_path_distance", true,
     [](const Contact &c) {
         return c.measured && c.long_defined ? number(c.long_distance) : none();
     }},
    {"long_path_bearing_ab", false,
     [](const Contact &c) { return c.measured ? long_course(c, c.long_bearing_ab) : none(); }},
    {"long_path_bearing_ba", false,
     [](const Contact &c) { return c.measured ? long_course(c, c.long_bearing_ba) : none(); }},
    {"ant_path", false, [](const Contact &c) { return input(c.record->field[Record::ant_path]); }},
    // That of the path ANT_PATH names: what the log is given.
    {"contact_distance", true,
     [](const Contact &c) {
         double d;
         return contact_distance(c, d) ? number(d) : none();
     }},
    {"logged_distance_km", false,
     [](const Contact &c) {
         const std::string_view t = c.record->field[Record::distance];
         const Value::Type type = c.logged_number ? Value::Type::decimal : Value::Type::not_number;
         return t.empty() ? none() : Value{type, 0, nullptr, nullptr, t};
     }},
    {"notice", false, [](const Contact &c) { return input(c.notice); }},
    {"error", false, [](const Contact &c) { return input(c.error); }},
};

// A contact of an EDI log (--edi): the names a log's contact has in
// ADIF's answers where they mean the same (record, line, call, the
// stations' locators, distance, error), the record's own date and time as
// EDI writes them (YYMMDD, HHMM), the log's band (PBand), and the points:
// those the record claims, and the rule's.
constexpr Value edi_flag(bool set, const char *flag) { return set ? text(flag) : none(); }

inline constexpr Field<EdiContact> edi_fields[] = {
    {"record", false, [](const EdiContact &c) { return number(static_cast<double>(c.record)); }},
    {"line", false, [](const EdiContact &c) { return number(static_cast<double>(c.line)); }},
    {"date", false, [](const EdiContact &c) { return input(c.field[edi_field::date]); }},
    {"time", false, [](const EdiContact &c) { return input(c.field[edi_field::time]); }},
    {"call", false, [](const EdiContact &c) { return input(c.field[edi_field::call]); }},
    {"band", false, [](const EdiContact &c) { return input(c.band); }},
    {"locator_a", false,
     [](const EdiContact &c) { return c.station->known ? text(c.station->locator) : none(); }},
    {"locator_b", false, [](const EdiContact &c) { return input(c.field[edi_field::wwl]); }},
    {"distance", true,
     [](const EdiContact &c) { return c.scored && c.located ? number(c.distance.km) : none(); }},
    {"claimed_points", false,
     [](const EdiContact &c) { return input(edi_trim(c.field[edi_field::points])); }},
    {"points", false,
     [](const EdiContact &c) { return c.scored ? number(static_cast<double>(c.points)) : none(); }},
    {"new_wwl", false, [](const EdiContact &c) { return edi_flag(c.new_wwl, "N"); }},
    {"duplicate", false, [](const EdiContact &c) { return edi_flag(c.duplicate, "D"); }},
    {"error", false, [](const EdiContact &c) { return input(c.error); }},
};

// The sun's day (--sun): what names the place it is of (one locator, a
// pair's two, or a position), then its date, then each place's fields and,
// of a pair, the greyline's.
inline constexpr Field<SunAnswer> sun_station_fields[] = {
    {"locator", false, [](const SunAnswer &a) { return text(a.station_a->locator); }},
};

inline constexpr Field<SunAnswer> sun_pair_fields[] = {
    {"a", false, [](const SunAnswer &a) { return text(a.station_a->locator); }},
    {"b", false, [](const SunAnswer &a) { return text(a.station_b->locator); }},
};

inline constexpr Field<SunAnswer> sun_position_fields[] = {
    {"latitude", false, [](const SunAnswer &a) { return number(a.position->latitude); }},
    {"longitude", false, [](const SunAnswer &a) { return number(a.position->longitude); }},
};

inline constexpr Field<SunAnswer> sun_date_fields[] = {
    {"date", false, [](const SunAnswer &a) { return text(a.date_text); }},
};

// One place's sun: a time as ISO 8601, or none where its event does not
// happen.
constexpr Value sun_time(const SunTime &t) { return t.has ? text(t.iso) : none(); }

inline constexpr Field<SunPlace> sun_place_fields[] = {
    {"state", false, [](const SunPlace &p) { return text(sun_state_name(p.state)); }},
    {"dawn", false, [](const SunPlace &p) { return sun_time(p.dawn); }},
    {"sunrise", false, [](const SunPlace &p) { return sun_time(p.sunrise); }},
    {"noon", false, [](const SunPlace &p) { return sun_time(p.noon); }},
    {"sunset", false, [](const SunPlace &p) { return sun_time(p.sunset); }},
    {"dusk", false, [](const SunPlace &p) { return sun_time(p.dusk); }},
    {"max_altitude", false, [](const SunPlace &p) { return number(p.max_altitude); }},
};

// The greyline two places share, in a row: its first stretch, where there
// is one, and the count of its stretches.
constexpr const SunStretch *first_stretch(const SunAnswer &a)
{
    return a.greyline_count > 0 ? &a.greyline[0] : nullptr;
}

inline constexpr Field<SunAnswer> greyline_fields[] = {
    {"greyline_start", false,
     [](const SunAnswer &a) { return first_stretch(a) ? text(first_stretch(a)->start.iso) : none(); }},
    {"greyline_end", false,
     [](const SunAnswer &a) { return first_stretch(a) ? text(first_stretch(a)->end.iso) : none(); }},
    {"greyline_minutes", false,
     [](const SunAnswer &a) {
         return first_stretch(a) ? number(first_stretch(a)->minutes) : none();
     }},
    {"greyline_count", false, [](const SunAnswer &a) { return number(a.greyline_count); }},
};

// A square within a distance (--within): its nearest distance, and the
// distance and course to its centre.
inline constexpr Field<WithinSquare> within_fields[] = {
    {"locator", false, [](const WithinSquare &s) { return text(s.locator); }},
    {"nearest", true, [](const WithinSquare &s) { return number(s.nearest); }},
    {"centre", true, [](const WithinSquare &s) { return number(s.centre); }},
    {"bearing", false,
     [](const WithinSquare &s) { return s.has_bearing ? number(s.bearing) : none(); }},
};

// Calls `f` with each field of the list `Fields` in turn, and its index.
// The calls are unrolled over a list known at compile time, so that each
// field's value is a direct call, inlined, as if the writer had been
// written out by hand. The index is a constant of its own type, from
// which a writer may take the field as a constant (Fields[i]) where the
// compiler would not see through the reference.
template <const auto &Fields, class F, std::size_t... I>
inline void each_field(F &&f, std::index_sequence<I...>)
{
    (f(Fields[I], std::integral_constant<std::size_t, I>{}), ...);
}

template <const auto &Fields, class F>
inline void each_field(F &&f)
{
    each_field<Fields>(f, std::make_index_sequence<std::size(Fields)>{});
}

// The same while `f` gives true; gives whether it did for every field.
template <const auto &Fields, class F, std::size_t... I>
inline bool every_field(F &&f, std::index_sequence<I...>)
{
    return (f(Fields[I], std::integral_constant<std::size_t, I>{}) && ...);
}

template <const auto &Fields, class F>
inline bool every_field(F &&f)
{
    return every_field<Fields>(f, std::make_index_sequence<std::size(Fields)>{});
}

}  // namespace zarv

#endif
