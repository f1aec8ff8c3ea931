// One contact of an EDI log (REG1TEST, the IARU Region 1 contest log):
// the fields of its QSO record that zarv reads, and its answer: the
// distance from the station to the other's locator and the points it
// scores under the contest's rule.
#ifndef ZARV_CLI_ANSWER_EDI_HPP
#define ZARV_CLI_ANSWER_EDI_HPP

#include <string>
#include <string_view>

#include "geo/iaru.hpp"

namespace zarv {

// A QSO record's fields, 15 separated by ';', counted from 0.
namespace edi_field {
constexpr int date = 0, time = 1, call = 2, mode = 3, wwl = 9, points = 10, new_wwl = 12,
              duplicate = 14, count = 15;
}  // namespace edi_field

// The rules of a scoring: which points, times which band multiplier.
struct EdiScoring {
    geo::PointRule rule = geo::PointRule::iaru;
    long multiplier = 1;
};

// The station of a log: its locator (PWWLo, or --from), where it has one.
struct EdiStation {
    bool known = false;
    bool unreadable = false;  // PWWLo is there but no locator
    char locator[7] = {};
    geo::IaruCentre centre;
};

// A contact's answer.
struct EdiContact {
    long record = 0;  // counted from 1 in its log
    long line = 0;    // counted from 1
    // As written, each a view into the record's text (an empty one too);
    // all empty where `fields` is not 15.
    std::string_view field[edi_field::count];
    int fields = 0;            // how many the record has (an empty 16th not counted)
    std::string_view band;     // the log's PBand
    const EdiStation *station = nullptr;
    bool duplicate = false;    // the Duplicate-QSO field is D, or it is a repeat
    long repeat_of = 0;        // a repeat not marked D: the line of the contact it repeats
    bool located = false;      // the Received-WWL is a locator: `distance` is its
    geo::IaruDistance distance;
    geo::IaruCentre centre;
    long square = -1;          // its 4-character square, numbered; -1: none
    bool scored = false;       // `points` are the rule's (no error)
    long points = 0;           // 0 for a duplicate or a contact with no WWL
    bool new_wwl = false;      // set by the log: the first contact in its square
    std::string error;         // what is wrong; empty when scored
};

// Number of the 4-character squares (square_of).
constexpr long edi_squares = 18 * 18 * 10 * 10;

// Answers one record, its text `line` without its line end.
void answer_edi(std::string_view line, const EdiStation &station, const EdiScoring &scoring,
                EdiContact &contact);

// The station of a call, upper-cased: of its parts between '/', the
// longest (the first of equal ones), so that DL/S50AAA, S50AAA/P and
// S50AAA are one station.
std::string edi_base_call(std::string_view call);

// A field's text with the blanks around it left out.
std::string_view edi_trim(std::string_view text);

}  // namespace zarv

#endif
