// CSV (RFC 4180): a header line, then one row per answer.
#include "cli/numbers.hpp"
#include "cli/writer.hpp"

namespace zarv {

namespace {

// A field is quoted when it holds a comma, a double quote, CR or LF, and
// its quotes are doubled; its bytes are otherwise written as they are.
void put_field(std::string &out, const std::string &text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void put_numbers(std::string &out, std::initializer_list<double> values)
{
    for (double v : values) {
        out += ',';
        put_number(out, v);
    }
}

// Column names that carry the unit: "distance_km".
void put_distance_name(std::string &out, const char *name, const Settings &settings)
{
    out += ',';
    out += name;
    out += '_';
    out += settings.unit->name;
}

void begin_csv(Kind kind, const Settings &settings, std::string &out)
{
    switch (kind) {
    case Kind::coordinates:
        out += "locator,latitude,longitude,south,north,west,east";
        break;
    case Kind::pair:
        out += "a,b,latitude_a,longitude_a,latitude_b,longitude_b";
        put_distance_name(out, "distance", settings);
        out += ",bearing_ab,bearing_ba";
        put_distance_name(out, "long_path_distance", settings);
        out += ",long_path_bearing_ab,long_path_bearing_ba";
        break;
    }
    out += ",error\n";
}

void coordinates_csv(const Station &station, const Settings &, std::string &out)
{
    put_field(out, station.valid ? station.locator : station.input);
    if (!station.valid) {
        out += ",,,,,,,invalid locator\n";
        return;
    }
    const geo::Area &area = station.area;
    put_numbers(out, {area.latitude, area.longitude, area.south, area.north,
                      area.west, area.east});
    out += ",\n";
}

void pair_csv(const Pair &pair, const Settings &, std::string &out)
{
    if (!pair.a.valid) {
        put_field(out, pair.a.input);
        out += ",,,,,,,,,,,,invalid locator\n";
        return;
    }
    if (!pair.b.valid) {
        out += ',';
        put_field(out, pair.b.input);
        out += ",,,,,,,,,,,invalid locator\n";
        return;
    }
    put_field(out, pair.a.locator);
    out += ',';
    put_field(out, pair.b.locator);
    const geo::Area &a = pair.a.area, &b = pair.b.area;
    put_numbers(out, {a.latitude, a.longitude, b.latitude, b.longitude, pair.distance});
    if (pair.same) {
        out += ",,";
        put_numbers(out, {pair.long_distance});
        out += ",,,\n";
        return;
    }
    put_numbers(out, {pair.bearing_ab, pair.bearing_ba, pair.long_distance,
                      pair.long_bearing_ab, pair.long_bearing_ba});
    out += ",\n";
}

}  // namespace

const Writer csv_writer = {"csv", false, begin_csv, coordinates_csv, pair_csv};

}  // namespace zarv
