// One list of fields for each kind of answer, read by every data format:
// CSV's header and rows, JSON's members. A new field is one line here.
#ifndef ZARV_CLI_FORMAT_FIELDS_HPP
#define ZARV_CLI_FORMAT_FIELDS_HPP

#include <cstddef>
#include <string_view>
#include <iterator>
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
    };
    Type type;
    double number;
    const char *text;
};

constexpr Value number(double v) { return {Value::Type::number, v, nullptr}; }
constexpr Value recurring(double v) { return {Value::Type::recurring, v, nullptr}; }
constexpr Value text(const char *t) { return {Value::Type::text, 0, t}; }

// A pair's course, or none where its courses name no one direction.
constexpr Value course(const Pair &p, double v)
{
    return courses_defined(p) ? number(v) : Value{Value::Type::none, 0, nullptr};
}

template <class Answer>
struct Field {
    std::string_view name;
    bool unit;  // a distance, whose name ends in its unit: "distance_km"
    Value (*value)(const Answer &answer);
};

// One locator's area. Of a pair's stations, CSV's row carries the
// locator and the fields marked `in_pair_row`.
struct StationField : Field<Station> {
    bool in_pair_row;
};

inline constexpr StationField station_fields[] = {
    {{"locator", false, [](const Station &s) { return text(s.locator); }}, false},
    {{"latitude", false, [](const Station &s) { return recurring(s.area.latitude); }}, true},
    {{"longitude", false, [](const Station &s) { return recurring(s.area.longitude); }}, true},
    {{"south", false, [](const Station &s) { return recurring(s.area.south); }}, false},
    {{"north", false, [](const Station &s) { return recurring(s.area.north); }}, false},
    {{"west", false, [](const Station &s) { return recurring(s.area.west); }}, false},
    {{"east", false, [](const Station &s) { return recurring(s.area.east); }}, false},
};

// A pair's own fields, after its two stations.
inline constexpr Field<Pair> pair_fields[] = {
    {"distance", true, [](const Pair &p) { return number(p.distance); }},
    {"bearing_ab", false, [](const Pair &p) { return course(p, p.bearing_ab); }},
    {"bearing_ba", false, [](const Pair &p) { return course(p, p.bearing_ba); }},
    {"long_path_distance", true, [](const Pair &p) { return number(p.long_distance); }},
    {"long_path_bearing_ab", false, [](const Pair &p) { return course(p, p.long_bearing_ab); }},
    {"long_path_bearing_ba", false, [](const Pair &p) { return course(p, p.long_bearing_ba); }},
};

inline constexpr Field<Position> position_fields[] = {
    {"latitude", false, [](const Position &p) { return number(p.latitude); }},
    {"longitude", false, [](const Position &p) { return number(p.longitude); }},
    {"locator", false, [](const Position &p) { return text(p.locator); }},
};

// Calls `f` with each field of the list `Fields` in turn, and its index.
// The calls are unrolled over a list known at compile time, so that each
// field's value is a direct call, inlined, as if the writer had been
// written out by hand.
template <const auto &Fields, class F, std::size_t... I>
inline void each_field(F &&f, std::index_sequence<I...>)
{
    (f(Fields[I], I), ...);
}

template <const auto &Fields, class F>
inline void each_field(F &&f)
{
    each_field<Fields>(f, std::make_index_sequence<std::size(Fields)>{});
}

}  // namespace zarv

#endif
