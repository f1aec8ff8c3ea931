// One contact of an ADIF log: the fields of its record that zarv reads,
// and its answer: where both stations are, as the record says, and the
// path between them.
#ifndef ZARV_CLI_ANSWER_CONTACT_HPP
#define ZARV_CLI_ANSWER_CONTACT_HPP

#include <string>
#include <string_view>

#include "cli/answer/answer.hpp"
#include "cli/settings.hpp"

namespace zarv {

// The fields of one record that zarv reads, as written: views into the
// record's text. Of a name given twice the first counts; a field with no
// data is as none, and blanks around a field's words are not looked at.
struct Record {
    enum Name {
        my_gridsquare,
        my_gridsquare_ext,
        my_vucc_grids,
        my_lat,
        my_lon,
        gridsquare,
        gridsquare_ext,
        vucc_grids,
        lat,
        lon,
        ant_path,
        distance,
        call,
        qso_date,
        time_on,
        band,
        mode,
        names,  // how many there are; of a field zarv does not read
    };
    long number = 0;  // counted from 1
    long line = 0;    // where it begins, counted from 1
    std::string_view field[names];
    // The name of the first field whose length ran into a tag, so that it
    // is read only up to that tag; empty where none did. The record is
    // then not to be trusted: it is refused.
    std::string_view cut;
};

// The Name of a field by its name in any case; Record::names for one that
// zarv does not read.
Record::Name record_name(std::string_view name);

// One station of a contact, as its record (or --from) places it.
struct ContactEnd {
    const char *source = nullptr;  // the field that placed it ("GRIDSQUARE",
                                   // "LAT/LON", "--from" ...); null: unknown
    bool located = false;          // placed by a locator: `locator` holds it
    char locator[geo::max_locator_length + 1] = {};  // upper-cased, with its extension
    std::string_view grids;        // VUCC_GRIDS as written, when they placed it
    double latitude = 0, longitude = 0;  // the point: a locator's centre, where
                                         // grids meet, or the position
};

// A contact's answer: both stations and their path, or what is wrong.
struct Contact : Path {
    const Record *record = nullptr;
    ContactEnd a, b;        // the station of the log, and the other
    bool long_path = false;  // ANT_PATH is L: the contact went the long way
    bool measured = false;   // both stations are placed and the path measured
    // What is wrong, with the record's words quoted as written; empty when
    // the path is measured.
    std::string error;
    // What kind of wrong `error` is. A record that only lacks a place is
    // common (an FT8 contact with no grid) and no fault of the log; a
    // value that is there and wrong is one. Where a record is both, the
    // wrong value is named.
    enum Failure {
        none,      // the path is measured
        unplaced,  // a station has no place: no field gives one (and, for
                   // the station of the log, no --from)
        invalid,   // a value is wrong: a locator, a position or half of one,
                   // VUCC_GRIDS, ANT_PATH, a long path where there is none,
                   // or a field's length that runs into a tag
    } failure = none;
    // The record's DISTANCE is a number the data formats write as one:
    // ADIF's Number, below 10^308 in magnitude, as a double holds it.
    bool logged_number = false;
    // What is odd but keeps no path from being measured, quoted so too:
    // a DISTANCE that is no such number; empty when nothing is.
    std::string notice;
    // When the contact began, as ISO 8601 in UTC ("2026-12-25T00:15Z", its
    // seconds where TIME_ON has them), from QSO_DATE and TIME_ON; empty
    // where either is missing or no date or time ADIF allows, and where
    // the run writes the log back rather than answers in a format.
    char datetime[sizeof "YYYY-MM-DDTHH:MM:SSZ"] = {};
};

// The ISO 8601 text of an ADIF Date (YYYYMMDD, a day of the Gregorian
// calendar from 1930) and Time (HHMM or HHMMSS) in `iso`, as
// "2026-12-25T00:15Z" or "2026-12-25T00:15:30Z"; false, and `iso` empty,
// where either is none of those.
bool contact_datetime(std::string_view date, std::string_view time,
                      char (&iso)[sizeof Contact::datetime]);

// Answers one record: its two stations and, where both are known, the
// path on the earth and in the unit of the settings.
void answer_contact(const Record &record, const Settings &settings, Contact &contact);

// Whether the record places the other station rightly or gives it no
// place, whatever is wrong with the rest of it (the log's own station,
// ANT_PATH): where that station was worked does not depend on them.
bool other_sound(const Record &record);

// The distance of the path a contact's ANT_PATH names, in the unit of the
// settings; false where it has none (an error, or the long path where
// many tie).
inline bool contact_distance(const Contact &contact, double &distance)
{
    if (!contact.error.empty())
        return false;
    distance = contact.long_path ? contact.long_distance : contact.distance;
    return true;
}

}  // namespace zarv

#endif
