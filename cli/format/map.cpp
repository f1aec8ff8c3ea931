/*
 * Turns answers into map features, each a title, a shape and a list of named values, and hands
 * them to a MapSyntax that writes its own notation. Values are gathered in Properties, a Shape
 * borrows its points from a Ring or MapLine, and Features drops the kinds the map does not draw
 * and brackets a lone answer with a collection. map_open starts a collection; where the syntax
 * wants a schema, map_schema first runs the same functions over samples, with a syntax that
 * records names and types. A new property therefore reaches the schema only if the samples bring
 * it out.
 */
#include "cli/format/map.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "cli/answer/earth.hpp"
#include "cli/format/format.hpp"

namespace zarv {

namespace {

// The properties of one feature, gathered before it is written.
struct Properties {
    // Room for the longest feature. The greyline is one that grows: six or seven properties and
    // then three for each stretch, so a larger geo::SharedTwilight::most needs this checked.
    static constexpr size_t most = 48;
    Property list[most];
    size_t count = 0;

    void add(std::string_view name, bool unit, const Value &value)
    {
        // A property past the last place is dropped without a sign, which keeps the write inside
        // the list.
        if (count < most)
            list[count++] = {name, unit, value};
    }

    // The line's number first, in a run of lines, then the kind of the
    // feature.
    Properties(long line, MapKind feature_kind) : kind(feature_kind)
    {
        // A line of 0 or less means the answer stands outside a run of lines, and then there is no
        // "line" property at all.
        if (line > 0)
            add("line", false, number(static_cast<double>(line)));
        add("kind", false, text(map_kind_names[static_cast<size_t>(kind)].data()));
    }

    // Kept beside its "kind" property because Features::add decides by it whether the feature is
    // drawn.
    MapKind kind;
};

// Text as it came, even where it is empty.
Value given(std::string_view text)
{
    // The type is set to input directly, so an empty text still counts as a value that is there.
    return {Value::Type::input, 0, nullptr, nullptr, text};
}

template <const auto &Fields, class Answer>
void add_fields(Properties &properties, const Answer &answer)
{
    // A field without a value is added all the same, as none. Leaving it out is up to the syntax,
    // and the schema needs to see its name.
    each_field<Fields>([&](const auto &field, size_t) {
        properties.add(field.name, field.unit, field.value(answer));
    });
}

// The features of one answer: in the run's collection, in one of their own,
// or as a lone feature.
struct Features {
    const MapSyntax &syntax;
    const Settings &settings;
    Sink &out;
    bool own;  // a collection of the answer's own

    // The features of an answer of `kind` to `line`: of one feature alone
    // where `single` is its kind and the map draws it.
    Features(const MapSyntax &s, const Settings &st, Sink &o, long line, const MapKind *single,
             Answer answer, Kind kind)
        : Features(s, st, o,
                   line <= 0 && !(single != nullptr && draws_kind(st, *single) && s.lone_feature))
    {
        // The kind goes along so that the schema of this collection lists only what such an
        // answer, or a fault, can hold.
        if (own)
            map_open(syntax, answer, &kind, false, settings, out);
    }
    // Features in the run's collection.
    Features(const MapSyntax &s, const Settings &st, Sink &o)
        : Features(s, st, o, false)
    {
    }

  private:
    Features(const MapSyntax &s, const Settings &st, Sink &o, bool own_collection)
        : syntax(s), settings(st), out(o), own(own_collection)
    {
    }

  public:
    // Closing happens at the end of the scope, so every feature must be added while the object
    // lives, and nothing else may be written to the sink before it is gone.
    ~Features()
    {
        if (own)
            syntax.close(out);
    }
    // A copy would close the same collection a second time.
    Features(const Features &) = delete;
    Features &operator=(const Features &) = delete;

    // A feature, where the map draws its kind.
    void add(std::string_view title, const Shape &shape, const Properties &properties)
    {
        // The filter sits here so that callers can add every feature they have. A collection whose
        // features are all filtered out is still opened and closed.
        if (draws_kind(settings, properties.kind))
            syntax.feature(out, title, shape, properties.list, properties.count, settings);
    }
};

// Longitude comes first, as in geo::MapPoint; swapped arguments would compile without complaint.
Shape point_at(double longitude, double latitude)
{
    Shape shape;
    shape.type = Shape::Type::point;
    shape.points[0] = {longitude, latitude};
    return shape;
}

// The shape only points into the ring, so the ring must stay alive and unchanged until the feature
// has been added.
Shape polygon_of(const Ring &ring)
{
    Shape shape;
    shape.type = Shape::Type::polygon;
    shape.ring = ring.points;
    shape.ring_size = ring.size;
    return shape;
}

// One station's square, and its centre as a point, in a pair.
void add_station(Features &features, long line, const char *which, const Station &station,
                 Ring &ring)
{
    // The ring belongs to the caller and is refilled for each station. That works because the
    // feature is added before the next call overwrites the points.
    area_ring(station.area, features.syntax.parallels_every, ring);
    Properties square(line, MapKind::square);
    square.add("station", false, text(which));
    add_fields<station_fields>(square, station);
    features.add(station.locator, polygon_of(ring), square);
}

// The centre repeats only the station's letter and locator; the full station fields are on the
// square of the same title.
void add_centre(Features &features, long line, const char *which, const Station &station)
{
    Properties centre(line, MapKind::centre);
    centre.add("station", false, text(which));
    centre.add("locator", false, text(station.locator));
    features.add(station.locator, point_at(station.area.longitude, station.area.latitude),
                 centre);
}

// A path's feature: its line, or none where it has no one line.
void add_path(Features &features, long line, const Pair &pair, bool long_way)
{
    // Declared out here, not inside the branch, because the shape keeps a pointer to it until the
    // feature is added at the end.
    geo::MapLine drawn;
    Shape shape;
    // When path_line gives false, as for two stations at one place, the shape keeps its default
    // type. The feature is still added, so the distance and the rest of its properties are not
    // lost.
    if (path_line(pair, {pair.a.area.longitude, pair.a.area.latitude},
                  {pair.b.area.longitude, pair.b.area.latitude}, long_way, features.settings,
                  drawn)) {
        shape.type = Shape::Type::line;
        shape.line = &drawn;
    }
    Properties path(line, long_way ? MapKind::long_path : MapKind::short_path);
    path.add("path", false, text(long_way ? "long" : "short"));
    path.add("a", false, text(pair.a.locator));
    path.add("b", false, text(pair.b.locator));
    // The long way has more that can be missing: its distance is none unless long_defined is set,
    // while the short distance is always a number. Both ways use the same property names and
    // differ in "path" and "kind".
    if (long_way) {
        path.add("distance", true,
                 pair.long_defined ? number(pair.long_distance) : none());
        path.add("bearing_ab", false, long_course(pair, pair.long_bearing_ab));
        path.add("bearing_ba", false, long_course(pair, pair.long_bearing_ba));
    } else {
        path.add("distance", true, number(pair.distance));
        path.add("bearing_ab", false, course(pair, pair.bearing_ab));
        path.add("bearing_ba", false, course(pair, pair.bearing_ba));
    }
    const std::string title = std::string(pair.a.locator) + " - " + pair.b.locator +
                              (long_way ? " long path" : " short path");
    features.add(title, shape, path);
}

}  // namespace

// The answer is one feature, a square, so its kind is passed as the single one and a syntax with
// lone_feature may write it without a collection.
void map_coordinates(const MapSyntax &syntax, long line, const Station &station,
                     const Settings &settings, Sink &out)
{
    Ring ring;
    area_ring(station.area, syntax.parallels_every, ring);
    const MapKind kind = MapKind::square;
    Features features(syntax, settings, out, line, &kind, Answer::place, Kind::coordinates);
    Properties properties(line, kind);
    add_fields<station_fields>(properties, station);
    features.add(station.locator, polygon_of(ring), properties);
}

// Six features in a fixed order: both squares, both centres, the short path, the long path. With
// no single kind to pass, a pair outside a run always gets a collection of its own, even if the
// settings leave only one feature drawn.
void map_pair(const MapSyntax &syntax, long line, const Pair &pair, const Settings &settings,
              Sink &out)
{
    Ring ring;
    Features features(syntax, settings, out, line, nullptr, Answer::place, Kind::pair);
    add_station(features, line, "a", pair.a, ring);
    add_station(features, line, "b", pair.b, ring);
    add_centre(features, line, "a", pair.a);
    add_centre(features, line, "b", pair.b);
    add_path(features, line, pair, false);
    add_path(features, line, pair, true);
}

// Gives two features, the point itself and the square around it, each with its own fields and both
// titled with the locator.
void map_position(const MapSyntax &syntax, long line, const Position &position,
                  const Settings &settings, Sink &out)
{
    Features features(syntax, settings, out, line, nullptr, Answer::place, Kind::position);
    Properties point(line, MapKind::position);
    add_fields<position_fields>(point, position);
    features.add(position.locator, point_at(position.longitude, position.latitude), point);
    // The square that holds it.
    Station square;
    // The size is taken from the target, so the copy stays in bounds only while both locator
    // arrays are equally long; map_schema copies the other way and relies on the same.
    std::memcpy(square.locator, position.locator, sizeof square.locator);
    // The area is worked out from the locator, not from the position's coordinates, so the outline
    // is that of the whole square.
    geo::decode_area(square.locator, square.area);
    Ring ring;
    area_ring(square.area, syntax.parallels_every, ring);
    Properties area(line, MapKind::square);
    add_fields<station_fields>(area, square);
    features.add(square.locator, polygon_of(ring), area);
}

// A fault is a feature without a place: its shape is left at the default, and the message serves
// as both title and "error" property.
void map_fault(const MapSyntax &syntax, long line, Kind kind, const Fault &fault,
               const Settings &settings, Sink &out)
{
    // Held in a variable because the title and the property both view this text until the feature
    // is added.
    const std::string error = error_text(fault);
    const MapKind drawn = MapKind::error;
    Features features(syntax, settings, out, line, &drawn, map_answer_of(settings), kind);
    Properties properties(line, drawn);
    properties.add("error", false, given(error));
    // A negative word means that no single word is at fault, and there is no input to show.
    if (fault.word >= 0)
        properties.add("input", false, given(fault.input));
    features.add(error, Shape{}, properties);
}

namespace {

// Names of the greyline's stretches, which a flat list of properties
// numbers: "greyline_1_start".
struct StretchNames {
    char start[32], end[32], minutes[32];
};

// The index counts from 0 and the names from 1: stretch_names(0).start is "greyline_1_start". The
// index must be below geo::SharedTwilight::most.
const StretchNames &stretch_names(int i)
{
    struct All {
        StretchNames names[geo::SharedTwilight::most];
        All()
        {
            for (int k = 0; k < geo::SharedTwilight::most; ++k) {
                StretchNames &n = names[k];
                std::snprintf(n.start, sizeof n.start, "greyline_%d_start", k + 1);
                std::snprintf(n.end, sizeof n.end, "greyline_%d_end", k + 1);
                std::snprintf(n.minutes, sizeof n.minutes, "greyline_%d_minutes", k + 1);
            }
        }
    };
    // Built at the first call and kept to the end of the run, so the names stay valid after the
    // feature that used them is gone, as the schema needs.
    static const All all;
    return all.names[i];
}

// One place's sun, after what names it.
void add_sun(Properties &properties, const SunAnswer &answer, const SunPlace &place)
{
    properties.add("date", false, text(answer.date_text));
    add_fields<sun_place_fields>(properties, place);
}

}  // namespace

// A position or one station gives a single point with the sun's times; a pair gives a point for
// each station and a third feature for the greyline they share. The pointers in the answer must be
// set for the kind asked: position for a position, station_a for a station, both stations for a
// pair.
void map_sun(const MapSyntax &syntax, long line, Kind kind, const SunAnswer &answer,
             const Settings &settings, Sink &out)
{
    if (kind == Kind::position) {
        const MapKind drawn = MapKind::position;
        Features features(syntax, settings, out, line, &drawn, Answer::sun, kind);
        const Position &p = *answer.position;
        Properties properties(line, drawn);
        // A position's own coordinates name it here, where a station is named by its locator.
        properties.add("latitude", false, number(p.latitude));
        properties.add("longitude", false, number(p.longitude));
        add_sun(properties, answer, answer.a);
        features.add(p.locator, point_at(p.longitude, p.latitude), properties);
        return;
    }
    const Station &a = *answer.station_a;
    if (kind == Kind::coordinates) {
        const MapKind drawn = MapKind::centre;
        Features features(syntax, settings, out, line, &drawn, Answer::sun, kind);
        Properties properties(line, drawn);
        properties.add("locator", false, text(a.locator));
        add_sun(properties, answer, answer.a);
        features.add(a.locator, point_at(a.area.longitude, a.area.latitude), properties);
        return;
    }
    const Station &b = *answer.station_b;
    Features features(syntax, settings, out, line, nullptr, Answer::sun, kind);
    const char *which[] = {"a", "b"};
    const Station *stations[] = {&a, &b};
    const SunPlace *places[] = {&answer.a, &answer.b};
    for (int i = 0; i < 2; ++i) {
        Properties properties(line, MapKind::centre);
        properties.add("station", false, text(which[i]));
        properties.add("locator", false, text(stations[i]->locator));
        add_sun(properties, answer, *places[i]);
        features.add(stations[i]->locator,
                     point_at(stations[i]->area.longitude, stations[i]->area.latitude),
                     properties);
    }
    // The greyline the two share, as a feature of both places.
    Shape both;
    both.type = Shape::Type::points;
    both.points[0] = {a.area.longitude, a.area.latitude};
    both.points[1] = {b.area.longitude, b.area.latitude};
    Properties greyline(line, MapKind::greyline);
    greyline.add("a", false, text(a.locator));
    greyline.add("b", false, text(b.locator));
    greyline.add("date", false, text(answer.date_text));
    // The count is written even when it is 0, which tells a pair without a shared greyline from
    // one whose stretches are missing.
    greyline.add("greyline_count", false, number(answer.greyline_count));
    for (int i = 0; i < answer.greyline_count; ++i) {
        const SunStretch &g = answer.greyline[i];
        const StretchNames &names = stretch_names(i);
        greyline.add(names.start, false, text(g.start.iso));
        greyline.add(names.end, false, text(g.end.iso));
        greyline.add(names.minutes, false, number(g.minutes));
    }
    features.add(std::string(a.locator) + " - " + b.locator + " greyline", both, greyline);
}

namespace {

// Each station's fields of a contact, named for a flat list as CSV's are.
constexpr std::string_view contact_end_names[2][4] = {
    {"locator_a", "latitude_a", "longitude_a", "source_a"},
    {"locator_b", "latitude_b", "longitude_b", "source_b"},
};
// Only the number is checked. The names are matched to the fields by index, so a change in the
// order of contact_end_fields must be repeated in both rows.
static_assert(std::size(contact_end_fields) == 4, "one name for each station field");

}  // namespace

// Shape and kind are chosen together, from most known to least: a path, two places, nothing. The
// kind goes into Properties at construction, so the choice has to come before the properties.
void map_contact(const MapSyntax &syntax, const Contact &contact, const Settings &settings,
                 Sink &out)
{
    // The line of the path the record's ANT_PATH names, or both places
    // where it has none, or nothing where a station is unknown.
    geo::MapLine drawn;
    Shape shape;
    MapKind kind = MapKind::error;
    const geo::MapPoint a = {contact.a.longitude, contact.a.latitude},
                        b = {contact.b.longitude, contact.b.latitude};
    // A record with an error never gets a line, even if it was measured. One whose courses are
    // undefined, such as both stations at one place, falls through to the two points.
    if (contact.measured && contact.error.empty() &&
        path_line(contact, a, b, contact.long_path, settings, drawn)) {
        shape.type = Shape::Type::line;
        shape.line = &drawn;
        kind = contact.long_path ? MapKind::long_path : MapKind::short_path;
    } else if (contact.a.source != nullptr && contact.b.source != nullptr) {
        shape.type = Shape::Type::points;
        shape.points[0] = a;
        shape.points[1] = b;
        kind = MapKind::stations;
    }
    // A log's answers are all of the run's one collection; the record's
    // line comes first, as a batch's line does, then the kind.
    Features features(syntax, settings, out);
    // The line comes from the log record, so it counts lines of the log.
    Properties properties(contact.record->line, kind);
    each_field<contact_head_fields>([&](const auto &field, size_t) {
        // Properties has already put the line first; without this test it would be listed twice.
        // The comparison is of text, not of pointers.
        if (field.name != std::string_view("line"))
            properties.add(field.name, field.unit, field.value(contact));
    });
    const ContactEnd *ends[] = {&contact.a, &contact.b};
    for (int e = 0; e < 2; ++e)
        each_field<contact_end_fields>([&](const auto &field, size_t i) {
            // Both ends have the same field names, so the end's row gives distinct ones: field 0
            // becomes "locator_a" for the first end and "locator_b" for the second.
            properties.add(contact_end_names[e][i], field.unit, field.value(*ends[e]));
        });
    add_fields<contact_path_fields>(properties, contact);
    const std::string_view call = contact.record->field[Record::call];
    const std::string title =
        !call.empty() ? std::string(call) : "record " + std::to_string(contact.record->number);
    // A record without a call is titled by its number, as in "record 12".
    features.add(title, shape, properties);
}

// Opens the collection that the squares are then written into, and puts the centre in it as the
// first feature. map_within may only follow this call, and map_end_within must end it.
void map_begin_within(const MapSyntax &syntax, const WithinCentre &centre,
                      const Settings &settings, Sink &out)
{
    map_open(syntax, Answer::squares, nullptr, false, settings, out);
    Features features(syntax, settings, out);
    Properties properties(0, centre.station != nullptr ? MapKind::centre : MapKind::position);
    std::string_view title;
    if (centre.station != nullptr) {
        properties.add("locator", false, text(centre.station->locator));
        title = centre.station->locator;
    } else {
        properties.add("latitude", false, number(centre.latitude));
        properties.add("longitude", false, number(centre.longitude));
        title = centre.position->locator;
    }
    properties.add("within", true, number(centre.distance));
    features.add(title, point_at(centre.longitude, centre.latitude), properties);
}

void map_within(const MapSyntax &syntax, const WithinSquare &square, const Settings &settings,
                Sink &out)
{
    // Tested before the ring and the properties are made, so that squares which are not drawn cost
    // next to nothing. The feature is then handed straight to the syntax, with no second test.
    if (!draws_kind(settings, MapKind::square))
        return;
    Ring ring;
    area_ring(square.area, syntax.parallels_every, ring);
    Properties properties(0, MapKind::square);
    add_fields<within_fields>(properties, square);
    syntax.feature(out, square.locator, polygon_of(ring), properties.list, properties.count,
                   settings);
}

void map_end_within(const MapSyntax &syntax, Sink &out)
{
    syntax.close(out);
}

// Written into a collection that is already open; this neither opens nor closes one.
void map_worked(const MapSyntax &syntax, const WorkedSquare &square, const Settings &settings,
                Sink &out)
{
    Ring ring;
    area_ring(square.area, syntax.parallels_every, ring);
    Features features(syntax, settings, out);
    Properties properties(0, MapKind::square);
    // The band goes in as input, text that came from outside, while the locator is plain text.
    properties.add("band", false, input(square.band));
    properties.add("locator", false, text(square.locator));
    properties.add("contacts", false, number(static_cast<double>(square.contacts)));
    features.add(square.locator, polygon_of(ring), properties);
}

namespace {

// Whether a property's values are whole numbers: a count or a line's or a
// record's number.
bool whole_number(std::string_view name)
{
    // The suffix covers the numbered stretches: "greyline_1_minutes" has 18 characters, so the
    // last 8 are compared from position 10. The size is tested first because a shorter name would
    // make the subtraction wrap round and compare throw.
    const std::string_view minutes = "_minutes";
    return name == "line" || name == "record" || name == "greyline_count" || name == "contacts" ||
           (name.size() > minutes.size() &&
            name.compare(name.size() - minutes.size(), minutes.size(), minutes) == 0);
}

// Adds a feature's properties to the schema being gathered, which the
// scratch sink it is written to carries (it hands nothing on, so its
// context is free for that).
void collect_feature(Sink &sink, std::string_view, const Shape &, const Property *properties,
                     size_t count, const Settings &)
{
    MapSchema &schema = *static_cast<MapSchema *>(sink.context);
    for (size_t i = 0; i < count; ++i) {
        const Property &p = properties[i];
        bool known = false;
        // A property is known by its name and unit together, and its first appearance fixes both
        // its type and its place in the order. "kind", which every feature has, is thus listed
        // once.
        for (size_t k = 0; k < schema.count; ++k)
            known = known || (schema.fields[k].name == p.name && schema.fields[k].unit == p.unit);
        // A full schema takes no more, which keeps the write below inside its array.
        if (known || schema.count == MapSchema::most)
            continue;
        // What is none in the samples below is a number that may be
        // missing, as a course; every text of theirs is there.
        MapSchema::Type type = MapSchema::Type::real;
        switch (p.value.type) {
        case Value::Type::text:
        case Value::Type::input:
        case Value::Type::not_number:
            type = MapSchema::Type::text;
            break;
        default:
            if (whole_number(p.name))
                type = MapSchema::Type::whole;
            break;
        }
        schema.fields[schema.count++] = {p.name, p.unit, type};
    }
}

// Both do nothing but must exist, since map_open and the Features destructor call them without a
// test.
void no_collection(Sink &, const MapSchema *, const Settings &) {}
void no_close(Sink &) {}

// A syntax that writes nothing, its features' properties gathered into
// the schema its sink carries.
const MapSyntax collecting = {false, 0, false, no_collection, no_close, collect_feature, {}};

}  // namespace

// With a null kind the schema covers every kind of the answer, as a run of mixed lines needs;
// otherwise just the given one. Property order follows the order of the calls below, so moving
// them changes the schema.
void map_schema(Answer answer, const Kind *kind, bool lines, const Settings &settings,
                MapSchema &schema)
{
    // Every feature of the answer drawn from samples whose every text is
    // there, every number that may be missing missing, and every station
    // the same place, so that no path is drawn.
    Settings all = settings;
    // Every kind is switched on whatever the settings say, so the schema does not change with the
    // features chosen for drawing.
    all.features = ~0u;
    std::string scratch;
    Sink sink{scratch};
    sink.context = &schema;
    schema.count = 0;
    const long line = lines ? 1 : 0;
    const auto wants = [&](Kind k) { return kind == nullptr || *kind == k; };
    Station station;
    // Seven bytes: six characters and the closing zero.
    std::memcpy(station.locator, "JJ00AA", 7);
    geo::decode_area(station.locator, station.area);
    Position position;
    std::memcpy(position.locator, station.locator, sizeof position.locator);
    Fault fault;
    fault.error = Error::invalid_locator;
    fault.word = 0;
    switch (answer) {
    case Answer::place: {
        Pair pair;
        pair.a = station;
        pair.b = station;
        pair.same = true;
        if (wants(Kind::coordinates))
            map_coordinates(collecting, line, station, all, sink);
        if (wants(Kind::pair))
            map_pair(collecting, line, pair, all, sink);
        if (wants(Kind::position))
            map_position(collecting, line, position, all, sink);
        // A fault can take the place of an answer of whatever kind, so its "error" and "input" are
        // gathered even when one kind is asked for.
        map_fault(collecting, line, Kind::coordinates, fault, all, sink);
        break;
    }
    case Answer::sun: {
        SunAnswer sun;
        sun.station_a = &station;
        sun.station_b = &station;
        sun.position = &position;
        for (SunPlace *place : {&sun.a, &sun.b})
            for (SunTime *t : {&place->dawn, &place->sunrise, &place->noon, &place->sunset,
                               &place->dusk})
                t->has = true;
        // The full number of stretches, so that each numbered name is in the schema however many a
        // real pair turns out to share.
        sun.greyline_count = geo::SharedTwilight::most;
        for (Kind k : {Kind::coordinates, Kind::pair, Kind::position})
            if (wants(k))
                map_sun(collecting, line, k, sun, all, sink);
        map_fault(collecting, line, Kind::coordinates, fault, all, sink);
        break;
    }
    case Answer::squares: {
        WithinCentre centre;
        centre.station = &station;
        // Called twice because a centre given as a station and one given as a position have
        // different properties: the first adds "locator", the second "latitude" and "longitude".
        map_begin_within(collecting, centre, all, sink);
        centre.station = nullptr;
        centre.position = &position;
        map_begin_within(collecting, centre, all, sink);
        map_within(collecting, WithinSquare{}, all, sink);
        break;
    }
    case Answer::contact: {
        Record record;
        // Has to be above 0, or the "line" property would be missing from the schema.
        record.line = 1;
        for (std::string_view &field : record.field)
            field = "1";
        Contact contact;
        contact.record = &record;
        contact.logged_number = true;
        // A non-empty error also keeps map_contact from asking for a path. With both sources set
        // below, the sample is drawn as two points.
        contact.error = contact.notice = "1";
        std::memcpy(contact.datetime, "1", 2);
        for (ContactEnd *end : {&contact.a, &contact.b}) {
            end->source = "1";
            end->located = true;
        }
        map_contact(collecting, contact, all, sink);
        break;
    }
    case Answer::worked: {
        WorkedSquare square;
        square.band = "1";
        std::memcpy(square.locator, "JJ00", 5);
        geo::decode_area(square.locator, square.area);
        map_worked(collecting, square, all, sink);
        break;
    }
    case Answer::fields:
    case Answer::edi:  // no map: a contest log is written back or answered as data
        break;
    }
}

// The sample run calls the same functions and so may come back here, but its syntax has schema set
// to false and takes the first branch. That is what ends the recursion.
void map_open(const MapSyntax &syntax, Answer answer, const Kind *kind, bool lines,
              const Settings &settings, Sink &out)
{
    if (!syntax.schema) {
        syntax.open(out, nullptr, settings);
        return;
    }
    // Lives only for this call, so an open function must write out what it needs from the schema
    // before it returns.
    MapSchema schema;
    map_schema(answer, kind, lines, settings, schema);
    syntax.open(out, &schema, settings);
}

// For a fault, which has no answer of its own to tell: every mode but the sun's counts as places.
Answer map_answer_of(const Settings &settings)
{
    return settings.mode->answer == Answer::sun ? Answer::sun : Answer::place;
}

// Gives false and leaves the line untouched where the path has no direction to follow. The long
// way needs both tests to hold.
bool path_line(const Path &path, geo::MapPoint a, geo::MapPoint b, bool long_way,
               const Settings &settings, geo::MapLine &line)
{
    if (!courses_defined(path) || (long_way && !long_courses_defined(path)))
        return false;
    // Distances are held in the run's unit, so they are turned into kilometres here: 100 in a unit
    // of 1.852 km makes 185.2.
    const double km = (long_way ? path.long_distance : path.distance) * settings.unit->km;
    const double bearing = long_way ? path.long_bearing_ab : path.bearing_ab;
    line = earth_line(settings.earth, a, bearing, km, b, map_step_km);
    return true;
}

// Fills the ring with 2 * steps + 3 points, which the array must have room for at most_steps. With
// parallels_every 0 there is one step and the ring is the four corners and the first again, 5
// points; a width of 20 with 1 gives 20 steps and 43 points.
void area_ring(const geo::Area &area, double parallels_every, Ring &ring)
{
    const double width = area.east - area.west;
    // Rounded up, so the gap is no wider than asked unless the upper limit cuts in: a width of 2.5
    // with 1 gives 3 steps. The lower limit of 1 keeps the divisions below from dividing by zero.
    const long steps =
        parallels_every > 0
            ? std::clamp(static_cast<long>(std::ceil(width / parallels_every)), 1L,
                         static_cast<long>(Ring::most_steps))
            : 1;
    size_t n = 0;
    // Along the south edge eastward, then the north edge westward:
    // counter-clockwise seen from above, as RFC 7946 wants an outer ring.
    for (long i = 0; i < steps; ++i)
        ring.points[n++] = {area.west + width * static_cast<double>(i) / static_cast<double>(steps),
                            area.south};
    // The corners are written from the area's own edges instead of by the formula, so rounding
    // cannot move them.
    ring.points[n++] = {area.east, area.south};
    for (long i = 0; i < steps; ++i)
        ring.points[n++] = {area.east - width * static_cast<double>(i) / static_cast<double>(steps),
                            area.north};
    ring.points[n++] = {area.west, area.north};
    // The same values as the first point, where i is 0 and nothing is added to west, so the ring
    // closes exactly.
    ring.points[n++] = {area.west, area.south};
    ring.size = n;
}

}  // namespace zarv
