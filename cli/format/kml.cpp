// KML 2.2, for Google Earth and every map tool that reads it: every
// answer as placemarks of one Document. Lines are tessellated, so that
// they follow the ground, and an area's parallels get points at least a
// degree apart, since Google Earth draws each step as a great circle.
#include <string>

#include "cli/format/format.hpp"
#include "cli/format/map.hpp"
#include "cli/format/value.hpp"
#include "text/numbers.hpp"
#include "text/utf8.hpp"

namespace zarv {

namespace {

// XML text of `text`: the five markup characters as entities, tab, line
// feed and carriage return as character references (a carriage return
// would otherwise be read as a line feed), and U+FFFD for what XML 1.0 has
// no character for: other control bytes, U+FFFE and U+FFFF, and each
// maximal subpart of an ill-formed UTF-8 sequence.
void put_xml_text(std::string &out, std::string_view text)
{
    const char *s = text.data();
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = byte_at(s, i);
        switch (c) {
        case '&':
            out += "&amp;";
            ++i;
            continue;
        case '<':
            out += "&lt;";
            ++i;
            continue;
        case '>':
            out += "&gt;";
            ++i;
            continue;
        case '"':
            out += "&quot;";
            ++i;
            continue;
        case '\'':
            out += "&apos;";
            ++i;
            continue;
        case '\t':
            out += "&#9;";
            ++i;
            continue;
        case '\n':
            out += "&#10;";
            ++i;
            continue;
        case '\r':
            out += "&#13;";
            ++i;
            continue;
        default:
            break;
        }
        if (c < 0x20) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else if (const size_t length = utf8_sequence(s + i, n - i)) {
            const bool nonchar = length == 3 && byte_at(s, i) == 0xEF &&
                                 byte_at(s, i + 1) == 0xBF && byte_at(s, i + 2) >= 0xBE;
            if (nonchar)
                out += "\xEF\xBF\xBD";
            else
                out.append(s + i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            i += utf8_ill_formed(s + i, n - i);
        }
    }
}

// A value that is not there is left out (or, in a description, nothing),
// and a text of letters and digits is written as it is.
constexpr ValueSyntax kml_values = {{}, 0, put_xml_text};

void put_coordinates(std::string &out, const geo::MapPoint *points, size_t count)
{
    out += "<coordinates>";
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += ' ';
        put_number(out, points[i].longitude);
        out += ',';
        put_number(out, points[i].latitude);
    }
    out += "</coordinates>";
}

void put_geometry(std::string &out, const Shape &shape)
{
    switch (shape.type) {
    case Shape::Type::none:
        return;
    case Shape::Type::point:
        out += "<Point>";
        put_coordinates(out, shape.points, 1);
        out += "</Point>";
        return;
    case Shape::Type::points:
        out += "<MultiGeometry><Point>";
        put_coordinates(out, shape.points, 1);
        out += "</Point><Point>";
        put_coordinates(out, shape.points + 1, 1);
        out += "</Point></MultiGeometry>";
        return;
    case Shape::Type::polygon:
        out += "<Polygon><tessellate>1</tessellate><outerBoundaryIs><LinearRing>";
        put_coordinates(out, shape.ring, shape.ring_size);
        out += "</LinearRing></outerBoundaryIs></Polygon>";
        return;
    case Shape::Type::line: {
        // Always a MultiGeometry of lines, of one or of those cut at the
        // meridian of 180 degrees or at a pole, so that every path of a
        // map is of one geometry type.
        const geo::MapLine &line = *shape.line;
        out += "<MultiGeometry>";
        size_t begin = 0;
        for (size_t p = 0; p < line.part_ends.size(); ++p) {
            out += "<LineString><tessellate>1</tessellate>";
            put_coordinates(out, line.points.data() + begin, line.part_ends[p] - begin);
            out += "</LineString>";
            begin = line.part_ends[p];
        }
        out += "</MultiGeometry>";
        return;
    }
    }
}

// The Document, and in it the Schema of its placemarks' data: each
// property typed, so that a reader (GDAL's LIBKML driver, Google Earth)
// reads numbers as numbers.
void open_kml(Sink &out, const MapSchema *schema, const Settings &settings)
{
    std::string &t = out.text;
    t += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n"
         "<Schema name=\"zarv\" id=\"zarv\">";
    for (size_t i = 0; schema != nullptr && i < schema->count; ++i) {
        const MapSchema::Field &f = schema->fields[i];
        static constexpr const char *types[] = {"int", "double", "string"};
        t += "<SimpleField type=\"";
        t += types[static_cast<size_t>(f.type)];
        t += "\" name=\"";
        put_field_name(t, f.name, f.unit, settings);
        t += "\"/>";
    }
    t += "</Schema>\n";
    out.items = 0;
}

void close_kml(Sink &out)
{
    out.text += "</Document>\n</kml>\n";
    out.items = -1;
}

void feature_kml(Sink &out, std::string_view title, const Shape &shape,
                 const Property *properties, size_t count, const Settings &settings)
{
    std::string &t = out.text;
    t += "<Placemark><name>";
    put_xml_text(t, title);
    t += "</name>";
    // A placemark of no place says what is wrong in its description.
    if (shape.type == Shape::Type::none) {
        t += "<description>";
        for (size_t i = 0; i < count; ++i) {
            if (i > 0)
                t += "&#10;";
            put_field_name(t, properties[i].name, properties[i].unit, settings);
            t += ": ";
            put_value<kml_values>(t, properties[i].value);
        }
        t += "</description>";
    }
    t += "<ExtendedData><SchemaData schemaUrl=\"#zarv\">";
    for (size_t i = 0; i < count; ++i) {
        const Property &p = properties[i];
        // A value that is not there is left out.
        if (p.value.type == Value::Type::none || p.value.type == Value::Type::not_number)
            continue;
        t += "<SimpleData name=\"";
        put_field_name(t, p.name, p.unit, settings);
        t += "\">";
        put_value<kml_values>(t, p.value);
        t += "</SimpleData>";
    }
    t += "</SchemaData></ExtendedData>";
    put_geometry(t, shape);
    t += "</Placemark>\n";
    ++out.items;
    out.spill();
}

}  // namespace

// Every answer is a Document with the Schema of its data, and an area's
// parallels get a point at least a degree apart.
constexpr MapSyntax kml_syntax = [] {
    MapSyntax s{false, 1, true, open_kml, close_kml, feature_kml, {}};
    SquareSyntax &q = s.square;
    q.titled = true;
    q.before_title = "<Placemark><name>";
    q.before_properties = "</name><ExtendedData><SchemaData schemaUrl=\"#zarv\">";
    q.before_outline = "</SchemaData></ExtendedData><Polygon><tessellate>1</tessellate><outerBoundaryIs>"
                       "<LinearRing><coordinates>";
    q.tail = "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>\n";
    q.point_inner = ",";
    q.point_between = " ";
    q.name_open = "<SimpleData name=\"";
    q.name_close = "\">";
    q.value_close = "</SimpleData>";
    return s;
}();

constexpr Format kml_format = MapFormat<kml_syntax>::format("kml");

}  // namespace zarv
