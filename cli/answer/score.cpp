#include "cli/answer/score.hpp"

#include <algorithm>
#include <cstring>

namespace zarv {

namespace {

BandScore &band_of(Scores &scores, std::string_view band)
{
    // Bands match by exact text, so "2m" and "2M" are two. The reference returned holds only until
    // another band is added, which may move the vector's elements.
    for (BandScore &b : scores.bands)
        if (b.band == band)
            return b;
    scores.bands.emplace_back();
    scores.bands.back().band = std::string(band);
    return scores.bands.back();
}

// The square of a centre (field and square), as BandScore::squares
// numbers it.
size_t square_of(const geo::IaruCentre &centre)
{
    return static_cast<size_t>((centre.longitude / 48) * 180 + centre.latitude / 48);
}

// A contact in a square.
void work_square(BandScore &b, size_t square)
{
    if (b.squares[square]++ == 0)
        ++b.square_count;
    // Undoes square_of: 17422 gives lon 96 and lat 142, and so field 9 * 18 + 14 = 176.
    const size_t lon = square / 180, lat = square % 180;
    const size_t field = (lon / 10) * 18 + lat / 10;
    if (!b.fields[field]) {
        b.fields[field] = true;
        ++b.field_count;
    }
}

void note_best(BandScore &b, double km, std::string_view call, std::string_view locator)
{
    // Of equal distances the earlier contact stays; has_best lets even a first contact of 0 km
    // count.
    if (b.has_best && km <= b.best_km)
        return;
    b.has_best = true;
    b.best_km = km;
    b.best_call = std::string(call);
    b.best_locator = std::string(locator);
}

// A field's text without the blanks and line ends around it: a length
// that counts one too many takes in the line end after it.
std::string_view without_ends(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A locator's square or subsquare centre: its first 4 or 6 characters.
bool centre_of(std::string_view locator, geo::IaruCentre &centre)
{
    // Five characters are read as 4 and eight as 6; fewer than 4 give no centre.
    const size_t length = locator.size() >= 6 ? 6 : locator.size() >= 4 ? 4 : 0;
    return length > 0 && geo::iaru_centre(locator.data(), static_cast<int>(length), centre);
}

// Works the squares of a record's GRIDSQUARE and of each of its
// VUCC_GRIDS (separated by commas and blanks), the contact counted once
// in each; gives whether GRIDSQUARE places the other station, at `other`.
// A record read here holds no GRIDSQUARE that is wrong; it is read anew,
// as the contact's answer leaves the other station out where the station
// of the log has no place.
bool work_squares(BandScore &b, const Record &r, geo::IaruCentre &other)
{
    const bool placed_b = centre_of(r.field[Record::gridsquare], other);
    std::vector<size_t> squares;
    if (placed_b)
        squares.push_back(square_of(other));
    const std::string_view grids = r.field[Record::vucc_grids];
    for (size_t at = 0; at < grids.size();) {
        const size_t end = std::min(grids.find_first_of(", ", at), grids.size());
        geo::IaruCentre g;
        if (end - at == 4 && geo::iaru_centre(grids.data() + at, 4, g))
            squares.push_back(square_of(g));
        at = end + 1;
    }
    std::sort(squares.begin(), squares.end());
    squares.erase(std::unique(squares.begin(), squares.end()), squares.end());
    for (size_t square : squares)
        work_square(b, square);
    return placed_b;
}

}  // namespace

void score_edi(Scores &scores, const EdiContact &c)
{
    BandScore &b = band_of(scores, c.band);
    if (!c.error.empty()) {
        ++b.refused;
        return;
    }
    ++b.contacts;
    if (c.duplicate) {
        ++b.duplicates;
        return;
    }
    b.points += c.points;
    if (!c.scored || !c.located)
        return;
    work_square(b, square_of(c.centre));
    note_best(b, c.distance.km, edi_trim(c.field[edi_field::call]),
              edi_trim(c.field[edi_field::wwl]));
}

void score_adif(Scores &scores, const Contact &c)
{
    const Record &r = *c.record;
    std::string band(without_ends(r.field[Record::band]));
    for (char &ch : band)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    BandScore &b = band_of(scores, band);
    geo::IaruCentre other;
    if (c.failure == Contact::invalid) {
        // Refused, it scores nothing; but the other station was worked
        // where the record places it, whatever is wrong with the rest.
        ++b.refused;
        if (other_sound(r))
            work_squares(b, r, other);
        return;
    }
    ++b.contacts;
    const std::string_view call_text = without_ends(r.field[Record::call]);
    std::string call(call_text);
    for (char &ch : call)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    const bool duplicate = !call.empty() && !b.calls.insert(call).second;
    if (duplicate)
        ++b.duplicates;
    const bool placed_b = work_squares(b, r, other);
    geo::IaruCentre a;
    if (duplicate || !placed_b || !c.b.located || !c.a.located || !centre_of(c.a.locator, a))
        return;
    const geo::IaruDistance d = geo::iaru_distance(a, other);
    b.points += geo::iaru_points(d, scores.scoring.rule, scores.scoring.multiplier);
    note_best(b, d.km, call_text, c.b.locator);
}

}  // namespace zarv
