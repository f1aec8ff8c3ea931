// What a map shows of each answer, the same in every map format (GeoJSON,
// KML): features, each with a shape and properties. A map format gives
// the syntax (MapSyntax); which features an answer has, their shapes and
// their properties are decided here, once.
#ifndef ZARV_CLI_FORMAT_MAP_HPP
#define ZARV_CLI_FORMAT_MAP_HPP

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <vector>

#include "cli/answer/answer.hpp"
#include "cli/answer/contact.hpp"
#include "cli/answer/squares.hpp"
#include "cli/answer/sun.hpp"
#include "cli/format/fields.hpp"
#include "cli/format/format.hpp"
#include "cli/format/map_kinds.hpp"
#include "cli/format/row.hpp"
#include "cli/output/sink.hpp"
#include "cli/settings.hpp"
#include "geo/geo.hpp"

namespace zarv {

// A path's line has a point at least every this many kilometres, so that
// it draws as the curve it is.
constexpr double map_step_km = 100;

// The shape of a feature.
struct Shape {
    enum class Type {
        none,     // no place: an error
        point,    // `points[0]`
        points,   // `points[0]` and `points[1]`
        polygon,  // the closed ring `ring`, `ring_size` points
        line,     // `line`, in one part or several
    } type = Type::none;
    geo::MapPoint points[2] = {};
    const geo::MapPoint *ring = nullptr;
    size_t ring_size = 0;
    const geo::MapLine *line = nullptr;
};

// A square within a distance (--within) as a map format's `feature`
// writes it, in the pieces the quick way copies (map_quick_square): its
// title, outline and properties (the fields of within_fields) in the
// format's order, each after a text of its own, and a text after them.
struct SquareSyntax {
    bool parted = false;         // features are parted by a comma
    bool titled = false;         // the locator is the feature's title, first
    bool outline_first = false;  // the outline before the properties
    std::string_view before_title, before_outline, before_properties, tail;
    // Each point of the outline: its longitude, then its latitude.
    std::string_view point_open, point_inner, point_close, point_between;
    // Each property: its name, with the unit of the run after it where it
    // is a distance, then its value.
    std::string_view name_open, name_close, value_close, property_between;
    char quote = 0;         // around a text: '"', or none
    std::string_view none;  // a value that is not there; none: its property is left out
};

// The properties a collection's features may have, each named once with
// the type of its values, for a format that declares them before the
// features (KML's Schema).
struct MapSchema {
    enum class Type { whole, real, text };
    struct Field {
        std::string_view name;
        bool unit;  // a distance, whose name ends in the unit of the run
        Type type;
    };
    static constexpr size_t most = 96;
    Field fields[most];
    size_t count = 0;
};

// The schema of a collection of `answer`: every property of the features
// its answers of `kind` may have (of every kind where null), with a line's
// number where `lines`, and those of an error.
void map_schema(Answer answer, const Kind *kind, bool lines, const Settings &settings,
                MapSchema &schema);

// The syntax of a map format.
struct MapSyntax {
    // Whether a feature may stand alone as the whole answer (GeoJSON's
    // Feature); otherwise every answer is a collection (KML's Document).
    bool lone_feature;
    // Where above 0, the south and north edges of an area get a point at
    // least this often (degrees), for a map that draws each line between
    // points as a great circle (KML).
    double parallels_every;
    // Whether a collection declares its features' properties first, with
    // their types (MapSchema), which `open` is then given.
    bool schema;
    // A collection of features; `schema` null where the syntax has none.
    void (*open)(Sink &out, const MapSchema *schema, const Settings &settings);
    void (*close)(Sink &out);
    // A feature: its title (a placemark's name), its shape and its
    // properties. In a collection the format separates it from the last.
    void (*feature)(Sink &out, std::string_view title, const Shape &shape,
                    const Property *properties, size_t count, const Settings &settings);
    SquareSyntax square;
};

// The syntax of each map format.
extern const MapSyntax geojson_syntax;
extern const MapSyntax kml_syntax;

// Every answer's features, as the formats' functions of the same names
// take them, written in `syntax`. An answer to a line (`line` above 0)
// adds its features to the collection of the run, each with the line's
// number as its first property; one to the command line is a collection
// of its own (or, where the syntax allows, one lone feature).
void map_coordinates(const MapSyntax &syntax, long line, const Station &station,
                     const Settings &settings, Sink &out);
void map_pair(const MapSyntax &syntax, long line, const Pair &pair, const Settings &settings,
              Sink &out);
void map_position(const MapSyntax &syntax, long line, const Position &position,
                  const Settings &settings, Sink &out);
void map_fault(const MapSyntax &syntax, long line, Kind kind, const Fault &fault,
               const Settings &settings, Sink &out);
void map_sun(const MapSyntax &syntax, long line, Kind kind, const SunAnswer &answer,
             const Settings &settings, Sink &out);
void map_contact(const MapSyntax &syntax, const Contact &contact, const Settings &settings,
                 Sink &out);

// The squares within a distance: a collection whose first feature is the
// place they are around, then a square's outline each.
void map_begin_within(const MapSyntax &syntax, const WithinCentre &centre,
                      const Settings &settings, Sink &out);
void map_within(const MapSyntax &syntax, const WithinSquare &square, const Settings &settings,
                Sink &out);
void map_end_within(const MapSyntax &syntax, Sink &out);

// A square worked on a band (--score), in the run's collection: its
// outline, with its band, locator and contacts.
void map_worked(const MapSyntax &syntax, const WorkedSquare &square, const Settings &settings,
                Sink &out);

// A path as a line on the map, from a to b along the great circle or, on
// WGS84, the geodesic; the long way where `long_way`. False where it has
// no one line: one place twice, exact antipodes (every course is a
// shortest path), and on WGS84 a long path of no one course.
bool path_line(const Path &path, geo::MapPoint a, geo::MapPoint b, bool long_way,
               const Settings &settings, geo::MapLine &line);

// An area's outline, counter-clockwise from its south-west corner, closed;
// with `parallels_every` (degrees, above 0) the south and north edges get a
// point at least that often (but never more than `Ring::most_steps` a
// side), for a map that would draw them as great circles.
struct Ring {
    static constexpr int most_steps = 30;
    geo::MapPoint points[2 * most_steps + 3];
    size_t size = 0;
};

void area_ring(const geo::Area &area, double parallels_every, Ring &ring);

// Texts joined at compile time, so that the quick way copies them in one
// piece.
struct JoinedText {
    char text[128] = {};
    size_t size = 0;
};

constexpr JoinedText joined(std::initializer_list<std::string_view> parts)
{
    JoinedText t;
    for (std::string_view part : parts)
        for (char c : part)
            t.text[t.size++] = c;
    return t;
}

// A square's first property, its kind, after the text before the
// properties, up to the end of its value.
template <const MapSyntax &S>
constexpr JoinedText square_kind_lead()
{
    const SquareSyntax &q = S.square;
    const std::string_view quote = q.quote != 0 ? std::string_view(&S.square.quote, 1)
                                                : std::string_view();
    return joined({q.before_properties, q.name_open, "kind", q.name_close, quote,
                   map_kind_names[static_cast<size_t>(MapKind::square)], quote});
}

// What comes before the unit of a square's property `I`, or before its
// value where it has no unit: after the end of the last one's value.
template <const MapSyntax &S, size_t I>
constexpr JoinedText square_property_lead()
{
    const SquareSyntax &q = S.square;
    const std::string_view name_end = within_fields[I].unit ? "_" : q.name_close;
    return joined({q.value_close, q.property_between, q.name_open, within_fields[I].name,
                   name_end});
}

// What follows a square's properties: the end of the last value, then the
// outline's opening or the feature's end.
template <const MapSyntax &S>
constexpr JoinedText square_after_properties()
{
    const SquareSyntax &q = S.square;
    return q.outline_first ? joined({q.value_close, q.tail})
                           : joined({q.value_close, q.before_outline, q.point_open});
}

// A square within a distance, the feature a map of squares is made of,
// written in one piece the quick way, as `S.feature` writes it: its
// outline's numbers are the kept texts of edges, which recur from square to
// square. False, with nothing written, where a number is one the quick
// way does not write, or the unit's name is longer than it takes.
template <const MapSyntax &S>
bool map_quick_square(const WithinSquare &square, const Settings &settings, Sink &out)
{
    constexpr const SquareSyntax &q = S.square;
    constexpr size_t most_unit = 8;
    const std::string_view unit = settings.unit->name;
    if (unit.size() > most_unit)
        return false;
    // Room for every piece, for the largest outline of kept numbers and the
    // properties' longest numbers, with the overrun of their copies.
    constexpr size_t point = q.point_open.size() + q.point_inner.size() + q.point_close.size() +
                             q.point_between.size() + 2 * kept_room;
    constexpr size_t property = sizeof(JoinedText::text) + most_unit + q.name_close.size() + 2 +
                                sizeof square.locator + short_number_room + q.none.size();
    char text[1 + q.before_title.size() + sizeof square.locator + 3 * sizeof(JoinedText::text) +
              sizeof(Ring::points) / sizeof(geo::MapPoint) * point +
              std::size(within_fields) * property + q.tail.size()];
    char *w = text;
    const auto put = [&](const JoinedText &piece) {
        std::memcpy(w, piece.text, piece.size);
        w += piece.size;
    };
    // A piece left empty by its syntax has no text at all to copy.
    const auto put_view = [&](std::string_view piece) {
        if (!piece.empty())
            std::memcpy(w, piece.data(), piece.size());
        w += piece.size();
    };
    const size_t length = std::strlen(square.locator);
    Ring ring;
    area_ring(square.area, S.parallels_every, ring);
    // The outline after its opening, and what follows it where it comes
    // first.
    const auto outline = [&] {
        static constexpr JoinedText between =
            joined({q.point_close, q.point_between, q.point_open});
        static constexpr JoinedText end =
            q.outline_first ? joined({q.point_close}) : joined({q.point_close, q.tail});
        for (size_t i = 0; i < ring.size; ++i) {
            if (i > 0)
                put(between);
            if (!(w = put_recurring_number(w, ring.points[i].longitude)))
                return false;
            put_view(q.point_inner);
            if (!(w = put_recurring_number(w, ring.points[i].latitude)))
                return false;
        }
        put(end);
        return true;
    };
    // The properties, its kind first, and what follows them.
    const auto properties = [&] {
        static constexpr JoinedText kind = square_kind_lead<S>();
        put(kind);
        if (!every_field<within_fields>([&](const auto &, auto i) {
                constexpr auto field = within_fields[i];
                static constexpr JoinedText lead = square_property_lead<S, i>();
                const Value value = field.value(square);
                if (q.none.empty() && value.type == Value::Type::none)
                    return true;
                put(lead);
                if constexpr (field.unit) {
                    std::memcpy(w, unit.data(), unit.size());
                    w += unit.size();
                    put_view(q.name_close);
                }
                switch (value.type) {
                case Value::Type::number:
                    if (!(w = put_short_number(w, value.number)))
                        return false;
                    break;
                case Value::Type::text: {
                    // Letters and digits only: nothing to escape.
                    const size_t n =
                        value.text == square.locator ? length : std::strlen(value.text);
                    if constexpr (q.quote != 0)
                        *w++ = q.quote;
                    std::memcpy(w, value.text, n);
                    w += n;
                    if constexpr (q.quote != 0)
                        *w++ = q.quote;
                    break;
                }
                case Value::Type::none:
                    put_view(q.none);
                    break;
                default:
                    return false;
                }
                return true;
            }))
            return false;
        static constexpr JoinedText after = square_after_properties<S>();
        put(after);
        return true;
    };
    if (q.parted && out.items > 0)
        *w++ = ',';
    if constexpr (q.titled) {
        put_view(q.before_title);
        std::memcpy(w, square.locator, length);
        w += length;
    }
    if constexpr (q.outline_first) {
        static constexpr JoinedText open = joined({q.before_outline, q.point_open});
        put(open);
        if (!outline() || !properties())
            return false;
    } else if (!properties() || !outline()) {
        return false;
    }
    out.text.append(text, static_cast<size_t>(w - text));
    ++out.items;
    return true;
}

// Opens a collection in `syntax`, of the schema of `answer` where the
// syntax has one.
void map_open(const MapSyntax &syntax, Answer answer, const Kind *kind, bool lines,
              const Settings &settings, Sink &out);

// The answer of the run's mode: a place or the sun, whose collections
// the request's hooks open.
Answer map_answer_of(const Settings &settings);

// The Format of a map syntax: every answer by the map_ functions above;
// a run of lines or a log is one collection, opened by `begin` (or by
// `end`, where no answer came) and closed by `end`.
template <const MapSyntax &S>
struct MapFormat {
    static void begin(Kind kind, bool lines, const Settings &settings, Sink &out)
    {
        if (lines)
            map_open(S, map_answer_of(settings), &kind, true, settings, out);
    }
    static void end(bool begun, const Settings &settings, Sink &out)
    {
        if (!begun)
            map_open(S, map_answer_of(settings), nullptr, true, settings, out);
        S.close(out);
    }
    static void coordinates(long line, const Station &station, const Settings &settings,
                            Sink &out)
    {
        map_coordinates(S, line, station, settings, out);
    }
    static void pair(long line, const Pair &pair, const Settings &settings, Sink &out)
    {
        map_pair(S, line, pair, settings, out);
    }
    static void position(long line, const Position &position, const Settings &settings,
                         Sink &out)
    {
        map_position(S, line, position, settings, out);
    }
    static void fault(long line, Kind kind, const Fault &fault, const Settings &settings,
                      Sink &out)
    {
        map_fault(S, line, kind, fault, settings, out);
    }
    static void begin_contacts(const Settings &settings, Sink &out)
    {
        map_open(S, Answer::contact, nullptr, false, settings, out);
    }
    static void contact(const Contact &contact, const Settings &settings, Sink &out)
    {
        map_contact(S, contact, settings, out);
    }
    static void sun(long line, Kind kind, const SunAnswer &answer, const Settings &settings,
                    Sink &out)
    {
        map_sun(S, line, kind, answer, settings, out);
    }
    static void begin_within(const WithinCentre &centre, const Settings &settings, Sink &out)
    {
        map_begin_within(S, centre, settings, out);
    }
    // A square the quick way, or where it cannot be so, the general way;
    // none where the map draws no squares.
    static void within(const WithinSquare &square, const Settings &settings, Sink &out)
    {
        if (!draws_kind(settings, MapKind::square))
            return;
        if (!map_quick_square<S>(square, settings, out))
            map_within(S, square, settings, out);
    }
    static void end_within(const WithinCentre &, long, const Settings &, Sink &out)
    {
        map_end_within(S, out);
    }
    static void begin_worked(const Settings &settings, Sink &out)
    {
        map_open(S, Answer::worked, nullptr, false, settings, out);
    }
    static void worked(const WorkedSquare &square, const Settings &settings, Sink &out)
    {
        map_worked(S, square, settings, out);
    }

    // The format named `name`.
    static constexpr Format format(const char *name)
    {
        Format f(name);
        f.map = true;
        f.begin = begin;
        f.coordinates = coordinates;
        f.pair = pair;
        f.position = position;
        f.fault = fault;
        f.begin_contacts = begin_contacts;
        f.contact = contact;
        f.sun = sun;
        f.end = end;
        f.begin_within = begin_within;
        f.within = within;
        f.end_within = end_within;
        f.begin_worked = begin_worked;
        f.worked = worked;
        return f;
    }
};

}  // namespace zarv

#endif
