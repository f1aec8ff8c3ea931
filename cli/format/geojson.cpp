// GeoJSON (RFC 7946): every answer as features on a map. One answer to
// the command line is a Feature or a FeatureCollection; a run of lines or
// a log is one FeatureCollection, a feature to a line.
#include <cstring>
#include <string>

#include "cli/format/format.hpp"
#include "cli/format/json_text.hpp"
#include "cli/format/map.hpp"
#include "cli/format/row.hpp"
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
        // A line cut at the meridian of 180 degrees or at a pole is a
        // MultiLineString, as RFC 7946 (3.1.9) has it.
        const geo::MapLine &line = *shape.line;
        const size_t parts = line.part_ends.size();
        out += parts == 1 ? "{\"type\":\"LineString\",\"coordinates\":"
                          : "{\"type\":\"MultiLineString\",\"coordinates\":[";
        size_t begin = 0;
        for (size_t p = 0; p < parts; ++p) {
            if (p > 0)
                out += ',';
            put_positions(out, line.points.data() + begin, line.part_ends[p] - begin);
            begin = line.part_ends[p];
        }
        if (parts != 1)
            out += ']';
        break;
    }
    }
    out += '}';
}

void open_geojson(Sink &out)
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
        t += p.name;
        if (p.unit) {
            t += '_';
            t += settings.unit->name;
        }
        t += "\":";
        put_json_value(t, p.value);
    }
    t += "}}\n";
    if (out.items >= 0)
        ++out.items;
    out.spill();
}

constexpr MapSyntax geojson = {true, 0, open_geojson, close_geojson, feature_geojson};

// A square within a distance, the feature a map of squares is made of,
// written in one piece: its outline's numbers are the kept texts of edges,
// which recur from square to square. False, with nothing written, where a
// number is one the quick way does not write.
bool quick_square(const WithinSquare &square, const Settings &settings, Sink &out)
{
    char text[1024];
    char *w = text;
    if (out.items > 0)
        *w++ = ',';
    w = put_literal(w, "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Polygon\","
                       "\"coordinates\":[[");
    Ring ring;
    area_ring(square.area, geojson.parallels_every, ring);
    for (size_t i = 0; i < ring.size; ++i) {
        if (i > 0)
            *w++ = ',';
        *w++ = '[';
        if (!(w = put_recurring_number(w, ring.points[i].longitude)))
            return false;
        *w++ = ',';
        if (!(w = put_recurring_number(w, ring.points[i].latitude)))
            return false;
        *w++ = ']';
    }
    w = put_literal(w, "]]},\"properties\":{\"locator\":\"");
    const size_t length = std::strlen(square.locator);
    std::memcpy(w, square.locator, length);
    w += length;
    const std::string_view unit = settings.unit->name;
    const auto distance = [&](const auto &name, double value) {
        w = put_literal(w, name);
        std::memcpy(w, unit.data(), unit.size());
        w += unit.size();
        w = put_literal(w, "\":");
        return (w = put_short_number(w, value)) != nullptr;
    };
    if (unit.size() > 8 || !distance("\",\"nearest_", square.nearest) ||
        !distance(",\"centre_", square.centre))
        return false;
    w = put_literal(w, ",\"bearing\":");
    if (!square.has_bearing)
        w = put_literal(w, "null");
    else if (!(w = put_short_number(w, square.bearing)))
        return false;
    w = put_literal(w, "}}\n");
    out.text.append(text, static_cast<size_t>(w - text));
    ++out.items;
    return true;
}

void within_geojson(const WithinSquare &square, const Settings &settings, Sink &out)
{
    if (!quick_square(square, settings, out))
        MapFormat<geojson>::within(square, settings, out);
}

}  // namespace

const Format geojson_format = MapFormat<geojson>::format("geojson", within_geojson);

}  // namespace zarv
