// A log's score and squares (--score), band by band, for EDI and ADIF
// logs alike: the contacts and duplicates, the points under the contest's
// rule, the best DX, and the squares (4 characters) and fields worked.
#ifndef ZARV_CLI_ANSWER_SCORE_HPP
#define ZARV_CLI_ANSWER_SCORE_HPP

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/answer/contact.hpp"
#include "cli/answer/edi.hpp"
#include "geo/geo.hpp"

namespace zarv {

// The score of one band.
struct BandScore {
    // ADIF's BAND in lower case, as ADIF's Band enumeration writes every
    // band, or EDI's PBand as written; empty: none.
    std::string band;
    // The contacts, duplicates among them, and the records refused: a
    // value that is wrong, named on standard error, so that the record is
    // no contact at all until the log is mended.
    long contacts = 0, duplicates = 0, refused = 0, points = 0;
    bool has_best = false;
    double best_km = 0;
    std::string best_call, best_locator;
    // The contacts in each square (of edi_squares, by longitude, then
    // latitude): a contact counts once in each square it names.
    std::vector<long> squares = std::vector<long>(static_cast<size_t>(edi_squares));
    long square_count = 0;
    std::vector<bool> fields = std::vector<bool>(18 * 18);
    long field_count = 0;
    std::set<std::string> calls;  // of an ADIF log: each call met on the band
};

// A square worked on a band, as a map of the score draws it: its
// 4-character locator, its area and the band's contacts in it.
struct WorkedSquare {
    std::string_view band;
    char locator[5] = {};
    geo::Area area{};
    long contacts = 0;
};

// The scores of a run, in the order their bands are first met.
struct Scores {
    EdiScoring scoring;
    std::vector<BandScore> bands;
};

// Counts one contact of an EDI log: a duplicate is its D; its points are
// those its answer scored; a record with an error is refused.
void score_edi(Scores &scores, const EdiContact &contact);

// Counts one record of an ADIF log on its band (BAND in any case, without
// the blanks and line ends around it). A record with a value that is
// wrong (Contact::invalid) is refused. Any other is a contact: a duplicate
// where its call (in any case) was met before on the band; its squares
// those of GRIDSQUARE and of each of VUCC_GRIDS, a duplicate's too and
// wherever the station of the log stood; its points, unless a duplicate,
// the rule's from the station's locator to the other's (4 characters or
// more: the first 6, on the IARU sphere), none where either has none.
void score_adif(Scores &scores, const Contact &contact);

}  // namespace zarv

#endif
