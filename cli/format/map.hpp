// What a map shows of each answer, the same in every map format (GeoJSON,
// KML): features, each with a shape and properties. A map format gives
// the syntax (MapSyntax); which features an answer has, their shapes and
// their properties are decided here, once.
#ifndef ZARV_CLI_FORMAT_MAP_HPP
#define ZARV_CLI_FORMAT_MAP_HPP

#include <string_view>
#include <vector>

#include "cli/answer.hpp"
#include "cli/contact.hpp"
#include "cli/format/fields.hpp"
#include "cli/format/format.hpp"
#include "cli/output/sink.hpp"
#include "cli/settings.hpp"
#include "cli/sun.hpp"
#include "cli/within.hpp"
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

// One property of a feature: a name (with the unit of the run after it
// where `unit`: "distance_km") and its value.
struct Property {
    std::string_view name;
    bool unit;
    Value value;
};

// The syntax of a map format.
struct MapSyntax {
    // Whether a feature may stand alone as the whole answer (GeoJSON's
    // Feature); otherwise every answer is a collection (KML's Document).
    bool lone_feature;
    // Where above 0, the south and north edges of an area get a point at
    // least this often (degrees), for a map that draws each line between
    // points as a great circle (KML).
    double parallels_every;
    void (*open)(Sink &out);   // a collection of features
    void (*close)(Sink &out);
    // A feature: its title (a placemark's name), its shape and its
    // properties. In a collection the format separates it from the last.
    void (*feature)(Sink &out, std::string_view title, const Shape &shape,
                    const Property *properties, size_t count, const Settings &settings);
};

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
void map_fault(const MapSyntax &syntax, long line, const Fault &fault, const Settings &settings,
               Sink &out);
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

// The Format of a map syntax: every answer by the map_ functions above;
// a run of lines or a log is one collection, opened by `begin` (or by
// `end`, where no answer came) and closed by `end`.
template <const MapSyntax &S>
struct MapFormat {
    static void begin(Kind, bool lines, const Settings &, Sink &out)
    {
        if (lines)
            S.open(out);
    }
    static void end(bool begun, const Settings &, Sink &out)
    {
        if (!begun)
            S.open(out);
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
    static void fault(long line, Kind, const Fault &fault, const Settings &settings, Sink &out)
    {
        map_fault(S, line, fault, settings, out);
    }
    static void begin_contacts(const Settings &, Sink &out) { S.open(out); }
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
    static void within(const WithinSquare &square, const Settings &settings, Sink &out)
    {
        map_within(S, square, settings, out);
    }
    static void end_within(const WithinCentre &, long, const Settings &, Sink &out)
    {
        map_end_within(S, out);
    }

    // The format named `name`, writing each square within a distance by
    // `square` (a quicker way of its own, or `within`).
    static constexpr Format format(const char *name,
                                   void (*square)(const WithinSquare &, const Settings &,
                                                  Sink &) = within)
    {
        Format f(name);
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
        f.within = square;
        f.end_within = end_within;
        return f;
    }
};

}  // namespace zarv

#endif
