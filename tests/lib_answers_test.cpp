// libzarv against the command: random inputs of every locator length are
// answered by the built zarv in batch mode (--format=json), and every
// number the library gives must be the JSON answer's, bit for bit; then
// the library's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "zarv.h"

namespace {

using nlohmann::json;

// Makes random questions, has the built command answer them through a shell, asks the library the
// same in this process, and compares the two. A test writes its lines to a scratch file, the
// command's JSON output is read back into memory, and the answer at one index belongs to the line
// at the same index, so the counts are checked before anything is compared. The generators start
// from fixed seeds, so a failure comes back when the same build runs again. The number here is
// shared out among the rounds of a test, such as 20000 lines for each of five locator lengths. The
// last test needs no command: it holds the library's return codes against a table.
constexpr int inputs = 100000;

// A file of the scratch folder, of this process alone (CTest runs the
// cases at once), removed when the test ends.
struct Scratch {
    // Built from the process number and the given name, so two objects of one name in one process
    // would mean the same file, and the first to go would remove it for both.
    std::string path;
    // Composes the path and creates nothing; the file appears when a test or the shell writes to
    // it.
    explicit Scratch(const char *name)
        : path(std::string(::testing::TempDir()) + "lib_answers_" + std::to_string(getpid()) +
               "_" + name) {}
    // The result is ignored, so a path that was never written does no harm.
    ~Scratch() { std::remove(path.c_str()); }
};

// Runs zarv with `options` over the lines of `input` (a file), and gives
// its answers, a JSON value a line.
std::vector<json> run_zarv(const std::string &options, const std::string &input)
{
    // Lives until the return, after the answers have been parsed into memory. The reading stream
    // is declared later and so is closed before the file is removed.
    const Scratch out("out.jsonl");
    // The paths are in single quotes so that blanks in them survive the shell. The options are
    // left bare on purpose: the shell must split a string such as "--batch --format=json
    // --earth=wgs84" into three arguments.
    const std::string command = std::string("'") + ZARV_BINARY + "' " + options + " '" +
                                input + "' > '" + out.path + "'";
    const int status = std::system(command.c_str());
    // Catches a shell that could not be started. The command's own exit status is not looked at
    // here; an output cut short shows up when the caller compares the number of answers with the
    // number of lines.
    EXPECT_NE(status, -1) << command;
    std::ifstream in(out.path);
    std::vector<json> answers;
    // Each line must be a whole JSON value, since json::parse throws on anything else, an empty
    // line included.
    for (std::string line; std::getline(in, line);)
        answers.push_back(json::parse(line));
    return answers;
}

void write_lines(const std::string &path, const std::vector<std::string> &lines)
{
    // Opening truncates the file, so a test can use one path for round after round. The stream
    // closes at the return, which puts every line on disk before the command is started.
    std::ofstream out(path);
    for (const std::string &line : lines)
        out << line << '\n';
}

// A random locator of `length` characters, in either case.
std::string random_locator(std::mt19937_64 &random, int length)
{
    // Works in pairs of characters, so the length must be even. For length 6 the pairs at i = 0, 2
    // and 4 draw from 18 letters, 10 digits and 24 letters. The case is drawn once for a pair of
    // letters, which gives mixtures such as "io91WM".
    std::string text;
    for (int i = 0; i < length; i += 2) {
        const bool digits = (i / 2) % 2 == 1;
        const int count = digits ? 10 : i == 0 ? 18 : 24;
        const char base = digits ? '0' : (random() % 2 ? 'A' : 'a');
        for (int k = 0; k < 2; ++k)
            text += static_cast<char>(base + static_cast<int>(random() % count));
    }
    return text;
}

int random_length(std::mt19937_64 &random)
{
    // The draw of 0 to 4 becomes 2, 4, 6, 8 or 10, the lengths random_locator is asked for.
    return 2 * static_cast<int>(1 + random() % 5);
}

// The same bits as the JSON answer's number.
void expect_same(double library, const json &answer, const char *what, const std::string &line)
{
    // A failed assertion leaves this function alone, not the test that called it, so the caller
    // goes on to its next number and stops at its own HasFailure check. A null answer ends here
    // too.
    ASSERT_TRUE(answer.is_number()) << what << " of " << line << ": " << answer;
    // A whole number in the JSON, such as 12, also passes as a number and is read as 12.0.
    const double want = answer.get<double>();
    // Comparing bytes is stricter than ==, which would take 0.0 and -0.0 for the same.
    EXPECT_EQ(std::memcmp(&library, &want, sizeof want), 0)
        << what << " of " << line << ": " << library << " against " << answer;
}

// One earth told in two ways, as the command's option and as the library's value. The two must be
// kept in step, or every distance of that round differs.
struct EarthCase {
    const char *option;
    zarv_earth earth;
};

TEST(LibAnswers, PathsDecodesAndAreasOnEveryEarth)
{
    // The empty option leaves the command on its own default, which must be the library's default
    // too. The radii 0.000001 and 100000 are the ends of the accepted range: the refusals below
    // try 0.0000009 and 100000.1.
    const EarthCase earths[] = {
        {"", zarv_earth_default()},
        {"--earth=wgs84", zarv_earth_wgs84()},
        {"--earth=6371.0088", zarv_earth_sphere(6371.0088)},
        {"--earth=0.000001", zarv_earth_sphere(0.000001)},
        {"--earth=100000", zarv_earth_sphere(100000)},
    };
    std::mt19937_64 random(20240601);
    const Scratch input("pairs.txt");
    for (const EarthCase &e : earths) {
        std::vector<std::string> lines;
        // Spheres of kind 1 with a radius other than 6371.0088 get 10000 lines, the other earths
        // the full 100000.
        const int count = e.earth.kind == 1 && e.earth.radius_km != 6371.0088 ? inputs / 10 : inputs;
        for (int i = 0; i < count; ++i) {
            const std::string a = random_locator(random, random_length(random));
            std::string b;
            // Independent draws would hardly ever give coinciding or opposite stations, where the
            // direction of a path is undefined. So one line in eight is made of the first kind,
            // one in eight of the second, and the other six are independent.
            switch (random() % 8) {
            case 0:  // the same, in the other case or shorter
                b = a;
                // Flipping bit 32 changes the case of an ASCII letter, 'I' (73) to 'i' (105), and
                // digits are left as they are. Otherwise the last pair is dropped, "IO91WM"
                // becoming "IO91"; a locator of two characters is kept whole, so b is never empty.
                if (random() % 2)
                    for (char &c : b)
                        c = static_cast<char>(c ^ (std::isalpha(static_cast<unsigned char>(c)) ? 32 : 0));
                else if (b.size() > 2)
                    b.resize(b.size() - 2);
                break;
            case 1: {  // the antipode's locator, or near it
                double la = 0, lo = 0;
                ASSERT_EQ(zarv_decode(a.c_str(), &la, &lo), ZARV_OK);
                char text[11];
                // The opposite point has the latitude negated and the longitude moved half a turn,
                // in whichever direction stays within range: -1.25 becomes 178.75, and 0 becomes
                // -180. It is written at a's own length, for which the buffer has room up to ten
                // characters and the final null.
                ASSERT_EQ(zarv_encode(-la, lo >= 0 ? lo - 180 : lo + 180,
                                      static_cast<int>(a.size()), text),
                          ZARV_OK);
                b = text;
                break;
            }
            default:
                b = random_locator(random, random_length(random));
            }
            lines.push_back(a + " " + b);
        }
        write_lines(input.path, lines);
        const std::vector<json> answers =
            run_zarv(std::string("--batch --format=json ") + e.option, input.path);
        // Must come before the loop, which indexes the answers by line number without a check of
        // its own.
        ASSERT_EQ(answers.size(), lines.size()) << e.option;
        for (size_t i = 0; i < lines.size(); ++i) {
            const json &answer = answers[i];
            const std::string &line = lines[i];
            // Splits at the first blank, which is the one put in above, as random_locator and
            // zarv_encode give no blanks.
            const std::string a = line.substr(0, line.find(' ')), b = line.substr(line.find(' ') + 1);
            // The word struct is needed: a function has the same name, and in C++ it hides the
            // type. The same holds for zarv_area further down, while zarv_sun_day shares its name
            // with no function called here and does without.
            struct zarv_path path;
            ASSERT_EQ(zarv_path(a.c_str(), b.c_str(), &e.earth, &path), ZARV_OK) << line;
            expect_same(path.distance_km, answer["distance_km"], "distance", line);
            // The library's flag must be exactly 1 or 0, as it is compared with a bool. The JSON
            // must hold the key with null for a missing bearing, not leave it out, because [] on a
            // const json requires the key to exist.
            ASSERT_EQ(path.has_bearings, !answer["bearing_ab"].is_null()) << line;
            if (path.has_bearings) {
                // Only bearing_ab was tested for null; if bearing_ba alone were null, expect_same
                // would report it as no number.
                expect_same(path.bearing_ab, answer["bearing_ab"], "bearing_ab", line);
                expect_same(path.bearing_ba, answer["bearing_ba"], "bearing_ba", line);
            }
            ASSERT_EQ(path.has_long_path, !answer["long_path_distance_km"].is_null()) << line;
            if (path.has_long_path)
                expect_same(path.long_path_distance_km, answer["long_path_distance_km"],
                            "long path", line);
            ASSERT_EQ(path.has_long_path_bearings, !answer["long_path_bearing_ab"].is_null())
                << line;
            if (path.has_long_path_bearings) {
                expect_same(path.long_path_bearing_ab, answer["long_path_bearing_ab"],
                            "long_path_bearing_ab", line);
                expect_same(path.long_path_bearing_ba, answer["long_path_bearing_ba"],
                            "long_path_bearing_ba", line);
            }
            // zarv_area and zarv_decode take no earth, so further rounds would only ask the same
            // kind of question again.
            if (e.earth.kind != 0)
                continue;
            // The stations' areas, of one earth's run alone.
            const std::string words[2] = {a, b};
            // Keys of the two station objects, in the order of words: words[0] is held against
            // answer["a"], words[1] against answer["b"].
            const char *sides[2] = {"a", "b"};
            for (int s = 0; s < 2; ++s) {
                const json &station = answer[sides[s]];
                struct zarv_area area;
                ASSERT_EQ(zarv_area(words[s].c_str(), &area), ZARV_OK);
                expect_same(area.latitude, station["latitude"], "latitude", line);
                expect_same(area.longitude, station["longitude"], "longitude", line);
                expect_same(area.south, station["south"], "south", line);
                expect_same(area.north, station["north"], "north", line);
                expect_same(area.west, station["west"], "west", line);
                expect_same(area.east, station["east"], "east", line);
                // The decoded centre is held against the same JSON numbers as the area's centre,
                // so the two library calls must also agree with each other to the bit.
                double latitude = 0, longitude = 0;
                ASSERT_EQ(zarv_decode(words[s].c_str(), &latitude, &longitude), ZARV_OK);
                expect_same(latitude, station["latitude"], "decoded latitude", line);
                expect_same(longitude, station["longitude"], "decoded longitude", line);
            }
        }
        // Ends the test after the first earth with a failure, rather than repeating it for
        // thousands of lines on the next ones.
        if (::testing::Test::HasFailure())
            return;
    }
}

// The exact decimal value of a double ("0.1000000000000000055511151231257827"...).
std::string exact_decimal(double value)
{
    // A double has at most 1074 digits after the point, so 1100 places show its value without
    // rounding. The buffer leaves ample room for the sign, up to three digits of degrees, the
    // point and the final null.
    char text[1200];
    std::snprintf(text, sizeof text, "%.1100f", value);
    std::string s(text);
    // The text always has a point, which stops the search for trailing zeros before it reaches the
    // whole part: "90.000" becomes "90." and then "90", not "9".
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s;
}

// A random angle of at most `limit` degrees, now and then beyond it, on a
// cell's edge or a hair from one, written in one of the forms people
// write.
std::string random_angle(std::mt19937_64 &random, int limit, bool latitude)
{
    const bool minus = random() % 2;
    // Normally 0 to limit, both included. About one draw in fifty reaches up to limit + 2, such as
    // 92 for a latitude. A whole part equal to the limit can also go beyond it through its
    // fraction, so both sides have to refuse some lines.
    const long whole = static_cast<long>(random() % (limit + (random() % 50 == 0 ? 3 : 1)));
    char text[64];
    switch (random() % 5) {
    case 0: {  // degrees and minutes, the minutes in quarters: edges of every length
        // Of the 240 quarter minutes in a degree, 151 gives 151 / 4 = 37 minutes and 151 % 4 * 25
        // = 75 hundredths, as in "51:37.75N". The letter carries the sign in this form.
        const int quarters = static_cast<int>(random() % 240);
        std::snprintf(text, sizeof text, "%ld:%02d.%02d%c", whole, quarters / 4,
                      quarters % 4 * 25, latitude ? (minus ? 'S' : 'N') : (minus ? 'W' : 'E'));
        return text;
    }
    case 1: {  // degrees, minutes and seconds with marks
        // The sign stands in front here, and the fraction of the seconds is not padded, as in
        // -12d5'9.42". Minutes and seconds stay below 60.
        std::snprintf(text, sizeof text, "%s%ldd%d'%d.%d\"", minus ? "-" : "", whole,
                      static_cast<int>(random() % 60), static_cast<int>(random() % 60),
                      static_cast<int>(random() % 1000));
        return text;
    }
    default: {  // decimals of up to 14 digits
        // A quarter of the digits are drawn modulo 1 and so are zero, which makes long runs of
        // zeros more common. With n = 0 there is no point at all, and a minus before a whole part
        // of 0 gives texts such as "-0" and "-0.05".
        std::string digits;
        const int n = static_cast<int>(random() % 15);
        for (int i = 0; i < n; ++i)
            digits += static_cast<char>('0' + random() % (random() % 4 == 0 ? 1 : 10));
        return (minus ? "-" : "") + std::to_string(whole) + (n ? "." + digits : "");
    }
    }
}

TEST(LibAnswers, LocateAndEncodeAtEveryLength)
{
    std::mt19937_64 random(7);
    const Scratch texts("positions.txt"), decimals("decimals.txt");
    for (int length = 2; length <= 10; length += 2) {
        // Two independent sets for each length: lines are written angles for zarv_locate, and
        // exact are the doubles for zarv_encode, spelled out so that the command can read them.
        // The four vectors are filled together and share one index.
        std::vector<std::string> lines, exact;
        std::vector<double> latitudes, longitudes;
        for (int i = 0; i < inputs / 5; ++i) {
            lines.push_back(random_angle(random, 90, true) + " " + random_angle(random, 180, false));
            // A double: on an edge of the grid of some length, or anywhere.
            const double cells[] = {10, 1, 24, 240, 5760};
            double lat = 0, lon = 0;
            if (random() % 2) {
                // Rounds down to a multiple of 1/per degrees in latitude and 2/per in longitude,
                // cells being twice as wide as they are high. With per = 24, 51.49 becomes 1235/24
                // = 51.4583 and -0.13 becomes -2/12 = -0.1667. Such a quotient often has no exact
                // double and then lies a hair to one side of the edge.
                const double per = cells[random() % 5];
                lat = std::floor((static_cast<double>(random() % 180000001) / 1e6 - 90) * per) / per;
                lon = std::floor((static_cast<double>(random() % 360000001) / 1e6 - 180) * per / 2) /
                      (per / 2);
            } else {
                // The range goes a thousandth of a degree past the poles, and past 180 below, so a
                // draw can also be one to refuse.
                lat = std::uniform_real_distribution<double>(-90.001, 90.001)(random);
                lon = std::uniform_real_distribution<double>(-180.001, 180.001)(random);
            }
            latitudes.push_back(lat);
            longitudes.push_back(lon);
            // Every digit is written, so the command starts from the very value the library gets
            // as a double. A shortened decimal could fall into the neighbouring cell.
            exact.push_back(exact_decimal(lat) + " " + exact_decimal(lon));
        }
        const std::string options =
            "--batch --locate --format=json --precision=" + std::to_string(length);
        write_lines(texts.path, lines);
        write_lines(decimals.path, exact);
        const std::vector<json> answers = run_zarv(options, texts.path);
        const std::vector<json> encoded = run_zarv(options, decimals.path);
        ASSERT_EQ(answers.size(), lines.size());
        ASSERT_EQ(encoded.size(), exact.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            // The filler shows whether the buffer was touched: after a refusal it must still read
            // "unwritten".
            char locator[11] = "unwritten";
            const int code = zarv_locate(lines[i].c_str(), length, locator);
            const json &answer = answers[i];
            if (answer.contains("error")) {
                const std::string error = answer["error"];
                // rfind from position 0 asks whether the message starts with these words. Every
                // other error is expected to be about the longitude, as each line holds two
                // angles. When both are out of range, the library must blame the one the command
                // names.
                EXPECT_EQ(code, error.rfind("invalid latitude", 0) == 0 ? ZARV_ELATITUDE
                                                                      : ZARV_ELONGITUDE)
                    << lines[i] << ": " << answer;
                EXPECT_STREQ(locator, "unwritten");
            } else {
                EXPECT_EQ(code, ZARV_OK) << lines[i];
                EXPECT_EQ(locator, answer["locator"].get<std::string>()) << lines[i];
            }
            char cell[11] = "unwritten";
            // Takes the doubles themselves, while the command read their decimal text; both must
            // choose the same cell.
            const int encode_code = zarv_encode(latitudes[i], longitudes[i], length, cell);
            const json &by_decimal = encoded[i];
            if (by_decimal.contains("error")) {
                const std::string error = by_decimal["error"];
                EXPECT_EQ(encode_code, error.rfind("invalid latitude", 0) == 0 ? ZARV_ELATITUDE
                                                                             : ZARV_ELONGITUDE)
                    << exact[i];
            } else {
                EXPECT_EQ(encode_code, ZARV_OK) << exact[i];
                EXPECT_EQ(cell, by_decimal["locator"].get<std::string>()) << exact[i];
            }
        }
        if (::testing::Test::HasFailure())
            return;
    }
}

// Counts days from 1 March of year 0, for years that are not negative. Only differences between
// two results are used, so the starting day does not matter.
long long days_from_civil(int year, int month, int day)
{
    // The year is taken to begin in March, which puts a leap day at its very end. So 2024-02-29
    // belongs to year 2023 and gives 739250, and 2024-03-01 gives 739251, one day more.
    const long long y = year - (month <= 2 ? 1 : 0);
    const long long era = y / 400, yoe = y - era * 400;
    // Months count from March as 0, and (153 * m + 2) / 5 gives the days before each: 0, 31, 61,
    // 92 and so on.
    const long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
}

// "2026-06-20T23:01Z" in minutes from 00:00 UTC of a date.
double minutes_from(const std::string &iso, int year, int month, int day)
{
    int y = 0, m = 0, d = 0, hour = 0, minute = 0;
    // Five numbers must be read; the count does not cover the final Z.
    EXPECT_EQ(std::sscanf(iso.c_str(), "%d-%d-%dT%d:%dZ", &y, &m, &d, &hour, &minute), 5) << iso;
    // An event may fall on the UTC day before or after the date. "2026-06-20T23:01Z" seen from 21
    // June is -1440 + 23 * 60 + 1 = -59, and one on the following day gives 1440 or more.
    return static_cast<double>((days_from_civil(y, m, d) - days_from_civil(year, month, day)) *
                                   1440 +
                               hour * 60 + minute);
}

TEST(LibAnswers, SunDays)
{
    std::mt19937_64 random(1901);
    const Scratch input("sun.txt");
    const int dates = 50;
    for (int run = 0; run < dates; ++run) {
        // The first and last days the sun is known for, solstices, and any.
        int year = 1901 + static_cast<int>(random() % 199), month = 1 + static_cast<int>(random() % 12),
            day = 1 + static_cast<int>(random() % 28);
        // 1901-01-01 and 2099-12-31 must be answered; the refusals below try the day before the
        // first and the day after the second.
        if (run == 0)
            year = 1901, month = 1, day = 1;
        if (run == 1)
            year = 2099, month = 12, day = 31;
        if (run == 2)
            year = 2024, month = 2, day = 29;
        // The year stays as drawn, so this is a June solstice of some year.
        if (run == 3)
            month = 6, day = 21;
        std::vector<std::string> lines;
        for (int i = 0; i < inputs / dates; ++i)
            lines.push_back(random_locator(random, random_length(random)));
        write_lines(input.path, lines);
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
        const std::vector<json> answers =
            run_zarv(std::string("--batch --sun --format=json --date=") + date, input.path);
        ASSERT_EQ(answers.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            const json &answer = answers[i];
            const std::string where = lines[i] + " on " + date;
            zarv_sun_day sun;
            ASSERT_EQ(zarv_sun(lines[i].c_str(), year, month, day, &sun), ZARV_OK) << where;
            EXPECT_EQ(sun.state, answer["state"].get<std::string>()) << where;
            // Pairs each JSON key with the library's flag and minutes. Noon has no flag and must
            // be present for every place and date.
            const struct {
                const char *name;
                int has;
                double minutes;
            } events[] = {{"dawn", sun.has_dawn, sun.dawn},       {"sunrise", sun.has_sunrise, sun.sunrise},
                          {"noon", 1, sun.noon},                  {"sunset", sun.has_sunset, sun.sunset},
                          {"dusk", sun.has_dusk, sun.dusk}};
            for (const auto &e : events) {
                // An event that does not happen is null in the JSON, and the library must then
                // give 0 for both flag and minutes. One that does happen must be a whole number of
                // minutes, as the JSON time has no seconds and the comparison is exact.
                ASSERT_EQ(e.has, !answer[e.name].is_null()) << e.name << " of " << where;
                if (e.has)
                    EXPECT_EQ(e.minutes, minutes_from(answer[e.name], year, month, day))
                        << e.name << " of " << where;
                else
                    EXPECT_EQ(e.minutes, 0) << e.name << " of " << where;
            }
            expect_same(sun.max_altitude, answer["max_altitude"], "max_altitude", where);
        }
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST(LibAnswers, ContestPointsByEveryRule)
{
    // The position in this list is the rule's number in zarv_points, so the order must not change.
    const char *rules[] = {"iaru", "truncate", "commenced", "round"};
    std::mt19937_64 random(111);
    const Scratch log("log.edi");
    const int logs = 100;
    for (int n = 0; n < logs; ++n) {
        const int rule = n % 4;
        // Every third log uses 1 and the others 1 to 1000, the whole accepted range. As rules
        // repeat every four logs and this every three, each rule meets both kinds.
        const int multiplier = n % 3 == 0 ? 1 : 1 + static_cast<int>(random() % 1000);
        const std::string station = random_locator(random, random() % 2 ? 4 : 6);
        std::vector<std::string> contacts;
        std::ostringstream text;
        text << "[REG1TEST;1]\nPWWLo=" << station << "\n[QSORecords;" << inputs / logs << "]\n";
        for (int i = 0; i < inputs / logs; ++i) {
            // Near the station now and then, where whole kilometres are close.
            std::string other = random_locator(random, random() % 2 ? 4 : 6);
            // Keeps the contact's own tail but puts it in the station's field: "JO40" worked from
            // "IO91WM" becomes "IO40".
            if (random() % 4 == 0)
                other = station.substr(0, 2) + other.substr(2);
            contacts.push_back(other);
            // The number inside the call makes every call in the log different. The contact's
            // locator is the tenth field, after an empty ninth.
            text << "020907;1402;DL" << i << "ZZ;1;59;001;59;101;;" << other << ";;;;;\n";
        }
        text << "[END;]\n";
        // The unnamed stream is destroyed at the end of this statement, so the log is complete on
        // disk before the command reads it.
        std::ofstream(log.path) << text.str();
        const std::vector<json> answers =
            run_zarv(std::string("--edi --format=json --rule=") + rules[rule] +
                         " --multiplier=" + std::to_string(multiplier),
                     log.path);
        ASSERT_EQ(answers.size(), contacts.size());
        for (size_t i = 0; i < contacts.size(); ++i) {
            const json &answer = answers[i];
            const std::string where = station + " " + contacts[i] + " by " + rules[rule];
            // Both start at -1, so a value the library fails to write shows up as a difference.
            long points = -1;
            double km = -1;
            ASSERT_EQ(zarv_points(station.c_str(), contacts[i].c_str(), rule, multiplier, &points,
                                  &km),
                      ZARV_OK)
                << where;
            EXPECT_EQ(points, answer["points"].get<long>()) << where;
            expect_same(km, answer["distance_km"], "distance", where);
            // A longer locator counts by its first six characters.
            const std::string longer = contacts[i].size() == 6 ? contacts[i] + "55" : "";
            if (!longer.empty()) {
                long longer_points = -1;
                double longer_km = -1;
                ASSERT_EQ(zarv_points(station.c_str(), longer.c_str(), rule, multiplier,
                                      &longer_points, &longer_km),
                          ZARV_OK);
                EXPECT_EQ(longer_points, points) << where;
                EXPECT_EQ(longer_km, km) << where;
            }
        }
        if (::testing::Test::HasFailure())
            return;
    }
}

// The refusals: each call with one argument wrong, and what it gives.
TEST(LibAnswers, Refusals)
{
    // These two hold known values that the refused decodes below must leave alone, which is
    // checked after the table.
    double latitude = 1, longitude = 2;
    struct zarv_area area;
    struct zarv_path path;
    zarv_sun_day sun;
    long points = 0;
    double km = 0;
    char out[11];
    const zarv_earth wgs84 = zarv_earth_wgs84();
    // The two radii lie just outside the accepted ends. NaN needs its own case because it compares
    // false with both limits, so a check for "too small or too large" would not catch it.
    const zarv_earth no_kind = {3, 0}, too_small = zarv_earth_sphere(0.0000009),
                     too_large = zarv_earth_sphere(100000.1),
                     not_a_number = zarv_earth_sphere(std::nan("")), negative = zarv_earth_sphere(-1);
    // The calls are made while the table is being filled, before any result is checked, so one
    // wrong code does not keep the others from being reported. A null earth is no bad argument:
    // with it, a bad locator still gives ZARV_ELOCATOR.
    const struct {
        const char *what;
        int code, want;
    } cases[] = {
        {"decode of null", zarv_decode(nullptr, &latitude, &longitude), ZARV_EINVAL},
        {"decode into null", zarv_decode("IO91", nullptr, &longitude), ZARV_EINVAL},
        {"decode into null longitude", zarv_decode("IO91", &latitude, nullptr), ZARV_EINVAL},
        {"decode of nothing", zarv_decode("", &latitude, &longitude), ZARV_ELOCATOR},
        {"decode of one letter", zarv_decode("I", &latitude, &longitude), ZARV_ELOCATOR},
        {"decode of an odd length", zarv_decode("IO91W", &latitude, &longitude), ZARV_ELOCATOR},
        {"decode of a field past R", zarv_decode("SA00", &latitude, &longitude), ZARV_ELOCATOR},
        {"decode of a subsquare past X", zarv_decode("IO91YA", &latitude, &longitude), ZARV_ELOCATOR},
        {"decode of letters for digits", zarv_decode("IOAA", &latitude, &longitude), ZARV_ELOCATOR},
        {"decode of 12 characters", zarv_decode("IO91WM00AA00", &latitude, &longitude), ZARV_ELOCATOR},
        {"decode of a blank inside", zarv_decode("IO91 WM", &latitude, &longitude), ZARV_ELOCATOR},
        {"decode of a blank after", zarv_decode("IO91WM ", &latitude, &longitude), ZARV_ELOCATOR},
        {"decode of the home locator", zarv_decode("-", &latitude, &longitude), ZARV_ELOCATOR},
        {"area of null", zarv_area(nullptr, &area), ZARV_EINVAL},
        {"area into null", zarv_area("IO91", nullptr), ZARV_EINVAL},
        {"area of no locator", zarv_area("IO9", &area), ZARV_ELOCATOR},
        {"encode into null", zarv_encode(0, 0, 6, nullptr), ZARV_EINVAL},
        {"encode of length 0", zarv_encode(0, 0, 0, out), ZARV_EINVAL},
        {"encode of length 3", zarv_encode(0, 0, 3, out), ZARV_EINVAL},
        {"encode of length 12", zarv_encode(0, 0, 12, out), ZARV_EINVAL},
        {"encode of length -2", zarv_encode(0, 0, -2, out), ZARV_EINVAL},
        {"encode north of the pole", zarv_encode(90.000000000001, 0, 6, out), ZARV_ELATITUDE},
        {"encode of NaN", zarv_encode(std::nan(""), 0, 6, out), ZARV_ELATITUDE},
        {"encode east of 180", zarv_encode(0, 180.00000000001, 6, out), ZARV_ELONGITUDE},
        {"encode of infinity", zarv_encode(0, -INFINITY, 6, out), ZARV_ELONGITUDE},
        {"locate of null", zarv_locate(nullptr, 6, out), ZARV_EINVAL},
        {"locate into null", zarv_locate("51 0", 6, nullptr), ZARV_EINVAL},
        {"locate of length 7", zarv_locate("51 0", 7, out), ZARV_EINVAL},
        {"locate of one angle", zarv_locate("51.5", 6, out), ZARV_EPOSITION},
        {"locate of nothing", zarv_locate("", 6, out), ZARV_EPOSITION},
        {"locate of two commas", zarv_locate("51, 0, 1", 6, out), ZARV_EPOSITION},
        {"locate of a latitude beyond 90", zarv_locate("90.5 0", 6, out), ZARV_ELATITUDE},
        {"locate of 60 minutes", zarv_locate("51:60 0", 6, out), ZARV_ELATITUDE},
        {"locate of two latitudes", zarv_locate("51N 10S", 6, out), ZARV_ELONGITUDE},
        {"locate of a longitude beyond 180", zarv_locate("0 -180.0001", 6, out), ZARV_ELONGITUDE},
        {"locate of a longitude of words", zarv_locate("51 east", 6, out), ZARV_ELONGITUDE},
        {"path from null", zarv_path(nullptr, "IO91", nullptr, &path), ZARV_EINVAL},
        {"path to null", zarv_path("IO91", nullptr, nullptr, &path), ZARV_EINVAL},
        {"path into null", zarv_path("IO91", "JO40", &wgs84, nullptr), ZARV_EINVAL},
        {"path on no earth", zarv_path("IO91", "JO40", &no_kind, &path), ZARV_EINVAL},
        {"path on too small a sphere", zarv_path("IO91", "JO40", &too_small, &path), ZARV_EINVAL},
        {"path on too large a sphere", zarv_path("IO91", "JO40", &too_large, &path), ZARV_EINVAL},
        {"path on a sphere of NaN", zarv_path("IO91", "JO40", &not_a_number, &path), ZARV_EINVAL},
        {"path on a negative sphere", zarv_path("IO91", "JO40", &negative, &path), ZARV_EINVAL},
        {"path from no locator", zarv_path("IO9", "JO40", nullptr, &path), ZARV_ELOCATOR},
        {"path to no locator", zarv_path("IO91", "ZZ00", nullptr, &path), ZARV_ELOCATOR},
        {"points from null", zarv_points(nullptr, "JO40", 0, 1, &points, &km), ZARV_EINVAL},
        {"points into null", zarv_points("IO91", "JO40", 0, 1, nullptr, &km), ZARV_EINVAL},
        {"points' km into null", zarv_points("IO91", "JO40", 0, 1, &points, nullptr), ZARV_EINVAL},
        {"points by rule 4", zarv_points("IO91", "JO40", 4, 1, &points, &km), ZARV_EINVAL},
        {"points by rule -1", zarv_points("IO91", "JO40", -1, 1, &points, &km), ZARV_EINVAL},
        {"points times 0", zarv_points("IO91", "JO40", 0, 0, &points, &km), ZARV_EINVAL},
        {"points times 1001", zarv_points("IO91", "JO40", 0, 1001, &points, &km), ZARV_EINVAL},
        {"points of a field", zarv_points("IO", "JO40", 0, 1, &points, &km), ZARV_ELOCATOR},
        {"points to no locator", zarv_points("IO91", "JO4", 0, 1, &points, &km), ZARV_ELOCATOR},
        {"points of a bad tail", zarv_points("IO91WM0", "JO40", 0, 1, &points, &km), ZARV_ELOCATOR},
        {"sun at null", zarv_sun(nullptr, 2026, 1, 1, &sun), ZARV_EINVAL},
        {"sun into null", zarv_sun("IO91", 2026, 1, 1, nullptr), ZARV_EINVAL},
        {"sun at no locator", zarv_sun("IO9", 2026, 1, 1, &sun), ZARV_ELOCATOR},
        {"sun in 1900", zarv_sun("IO91", 1900, 12, 31, &sun), ZARV_EDATE},
        {"sun in 2100", zarv_sun("IO91", 2100, 1, 1, &sun), ZARV_EDATE},
        {"sun on 2023-02-29", zarv_sun("IO91", 2023, 2, 29, &sun), ZARV_EDATE},
        {"sun on 2024-02-30", zarv_sun("IO91", 2024, 2, 30, &sun), ZARV_EDATE},
        {"sun on 2024-04-31", zarv_sun("IO91", 2024, 4, 31, &sun), ZARV_EDATE},
        {"sun in month 0", zarv_sun("IO91", 2024, 0, 1, &sun), ZARV_EDATE},
        {"sun in month 13", zarv_sun("IO91", 2024, 13, 1, &sun), ZARV_EDATE},
        {"sun on day 0", zarv_sun("IO91", 2024, 1, 0, &sun), ZARV_EDATE},
    };
    // The message adds the library's words for the code that came back, not for the one wanted.
    for (const auto &c : cases)
        EXPECT_EQ(c.code, c.want) << c.what << ": " << zarv_strerror(c.code);
    // Nothing is written at a refusal.
    EXPECT_EQ(latitude, 1);
    EXPECT_EQ(longitude, 2);
    // Every code has its own words; an unknown one has words too.
    for (int code = ZARV_OK; code <= ZARV_EDATE; ++code)
        for (int other = code + 1; other <= ZARV_EDATE + 1; ++other)
            EXPECT_STRNE(zarv_strerror(code), zarv_strerror(other)) << code << " " << other;
    // The loop above covers the unknown code just past ZARV_EDATE; a negative code must give a
    // string as well, not null.
    EXPECT_NE(zarv_strerror(-1), nullptr);
    EXPECT_STREQ(zarv_version(), ZARV_PROJECT_VERSION);
}

}  // namespace
