// GeoJSON (RFC 7946): every answer as features on a map. One answer to
// the command line is a Feature or a FeatureCollection; a run of lines or
// a log is one FeatureCollection, a feature to a line.
#include <string>

#include "cli/format/format.hpp"
#include "cli/format/json_text.hpp"
#include "cli/format/map.hpp"
#include "text/numbers.hpp"

namespace zarv {

namespace {

// A position; `recurring` where its numbers recur from answer to answer,
// as an area's edges do.
void put_position(std::string &out, const geo::MapPoint &p, bool recurring = false)
{
    using Put = void (*)(std::string &, double);
    const Put put = recurring ? static_cast<Put>(put_recurring_number) : put_number;
    out += '[';
    put(out, p.longitude);
    out += ',';
    put(out, p.latitude);
    out += ']';
}

void put_positions(std::string &out, const geo::MapPoint *points, size_t count,
                   bool recurring = false)
{
    out += '[';
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        put_position(out, points[i], recurring);
    }
    out += ']';
}

void put_geometry(std::string &out, const Shape &shape)
{
    switch (shape.type) {
    case Shape::Type::none:
        out += "null";
        return;
    case Shape::Type::point:
        out += "{\"type\":\"Point\",\"coordinates\":";
        put_position(out, shape.points[0]);
        break;
    case Shape::Type::points:
        out += "{\"type\":\"MultiPoint\",\"coordinates\":";
        put_positions(out, shape.points, 2);
        break;
    case Shape::Type::polygon:
        out += "{\"type\":\"Polygon\",\"coordinates\":[";
        put_positions(out, shape.ring, shape.ring_size, true);
        out += ']';
        break;
    case Shape::Type::line: {
        // Always a MultiLineString (RFC 7946, 3.1.9), of one part or of
        // those cut at the meridian of 180 degrees or at a pole, so that
        // every path of a map is of one geometry type.
        const geo::MapLine &line = *shape.line;
        out += "{\"type\":\"MultiLineString\",\"coordinates\":[";
        size_t begin = 0;
        for (size_t p = 0; p < line.part_ends.size(); ++p) {
            if (p > 0)
                out += ',';
            put_positions(out, line.points.data() + begin, line.part_ends[p] - begin);
            begin = line.part_ends[p];
        }
        out += ']';
        break;
    }
    }
    out += '}';
}

void open_geojson(Sink &out, const MapSchema *, const Settings &)
{
    out.text += "{\"type\":\"FeatureCollection\",\"features\":[\n";
    out.items = 0;
}

void close_geojson(Sink &out)
{
    out.text += "]}\n";
    out.items = -1;
}

void feature_geojson(Sink &out, std::string_view, const Shape &shape,
                     const Property *properties, size_t count, const Settings &settings)
{
    // Each feature ends its line, and the next begins with the comma
    // between them, so that a reader of lines has each one as it comes.
    std::string &t = out.text;
    if (out.items > 0)
        t += ',';
    t += "{\"type\":\"Feature\",\"geometry\":";
    put_geometry(t, shape);
    t += ",\"properties\":{";
    for (size_t i = 0; i < count; ++i) {
        const Property &p = properties[i];
        t += i > 0 ? ",\"" : "\"";
        put_field_name(t, p.name, p.unit, settings);
        t += "\":";
        put_json_value(t, p.value);
    }
    t += "}}\n";
    if (out.items >= 0)
        ++out.items;
    out.spill();
}

}  // namespace

// A Feature may stand alone, an area's edges are straight on the map, and
// properties are typed by their values alone.
constexpr MapSyntax geojson_syntax = [] {
    MapSyntax s{true, 0, false, open_geojson, close_geojson, feature_geojson, {}};
    SquareSyntax &q = s.square;
    q.parted = true;
    q.outline_first = true;
    q.before_outline = "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[";
    q.before_properties = "]]},\"properties\":{";
    q.tail = "}}\n";
    q.point_open = "[";
    q.point_inner = ",";
    q.point_close = "]";
    q.point_between = ",";
    q.name_open = "\"";
    q.name_close = "\":";
    q.property_between = ",";
    q.quote = '"';
    q.none = "null";
    return s;
}();

constexpr Format geojson_format = MapFormat<geojson_syntax>::format("geojson");

}  // namespace zarv
