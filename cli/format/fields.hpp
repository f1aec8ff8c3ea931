// One list of fields for each kind of answer, read by every data format:
// CSV's header and rows, JSON's members. A new field is one line here.
#ifndef ZARV_CLI_FORMAT_FIELDS_HPP
#define ZARV_CLI_FORMAT_FIELDS_HPP

#include <cstddef>
#include <string_view>
#include <iterator>
#include <type_traits>
#include <utility>

#include "cli/answer.hpp"

namespace zarv {

// The value of one field of one answer.
struct Value {
    enum class Type {
        number,     // computed anew for each answer
        recurring,  // a centre or an edge, which recur from answer to answer
        none,       // a course where there is none: null, or an empty field
        text,       // plain letters and digits, as a locator is
        kept,       // a number's text, made before
    };
    Type type;
    double number;
    const char *text;
    const KeptNumber *kept;
};

constexpr Value number(double v) { return {Value::Type::number, v, nullptr, nullptr}; }
constexpr Value recurring(double v) { return {Value::Type::recurring, v, nullptr, nullptr}; }
constexpr Value text(const char *t) { return {Value::Type::text, 0, t, nullptr}; }
constexpr Value kept(const KeptNumber &k) { return {Value::Type::kept, 0, nullptr, &k}; }

constexpr Value none() { return {Value::Type::none, 0, nullptr, nullptr}; }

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

}  // namespace zarv

#endif
