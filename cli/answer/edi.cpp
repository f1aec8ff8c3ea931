/*
 * Splits one QSO record at its semicolons, checks its locator and works out distance and points,
 * each step leaving early with an error text when the record fails it. The field views point into
 * the caller's line and the station is kept by pointer, so both must outlive the contact. Results
 * are only ever set, not reset, so the contact must come in with its default values. The trimming
 * and call helpers stand apart from this and keep no state.
 */
#include "cli/answer/edi.hpp"

#include <algorithm>
#include <cstring>

namespace zarv {

std::string_view edi_trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string edi_base_call(std::string_view call)
{
    call = edi_trim(call);
    std::string_view longest;
    // For "S50AAA/P" the slash is at 6, then the end at 8 stands in for one; `at` becomes 9, past
    // the size of 8, and the loop ends.
    for (size_t at = 0; at <= call.size();) {
        const size_t slash = std::min(call.find('/', at), call.size());
        const std::string_view part = edi_trim(call.substr(at, slash - at));
        if (part.size() > longest.size())
            longest = part;
        at = slash + 1;
    }
    std::string base(longest);
    for (char &c : base)
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return base;
}

namespace {

// A locator quoted where it is short and plain, else named by its length,
// so that a message stays one short line whatever the record holds.
std::string quoted(std::string_view text)
{
    bool plain = text.size() <= 16;
    for (char c : text)
        plain = plain && c >= ' ' && c <= '~';
    return plain ? "'" + std::string(text) + "'"
                 : "of " + std::to_string(text.size()) + " bytes";
}

}  // namespace

void answer_edi(std::string_view line, const EdiStation &station, const EdiScoring &scoring,
                EdiContact &contact)
{
    contact.station = &station;
    int n = 0;
    size_t at = 0;
    std::string_view piece;
    while (true) {
        const size_t semicolon = line.find(';', at);
        // Without a further semicolon the count is huge, and substr cuts it to the rest of the
        // line.
        piece = line.substr(at, semicolon - at);
        // Extra pieces are still counted, so that the error can name the true number, but never
        // stored past the array.
        if (n < edi_field::count)
            contact.field[n] = piece;
        ++n;
        if (semicolon == std::string_view::npos)
            break;
        at = semicolon + 1;
    }
    // A record ended by a ';' (a 16th field, empty) carries nothing more
    // than its 15 fields.
    if (n == edi_field::count + 1 && edi_trim(piece).empty())
        n = edi_field::count;
    contact.fields = n;
    if (n != edi_field::count) {
        // Fields stored before the count was known are emptied again.
        for (std::string_view &f : contact.field)
            f = {};
        contact.error = "a QSO record of " + std::to_string(n) + " fields, not " +
                        std::to_string(edi_field::count);
        return;
    }
    const std::string_view dupe = edi_trim(contact.field[edi_field::duplicate]);
    contact.duplicate = dupe == "D" || dupe == "d";
    const std::string_view wwl = edi_trim(contact.field[edi_field::wwl]);
    if (!wwl.empty()) {
        char text[6];
        const bool fits = wwl.size() == 4 || wwl.size() == 6;
        // The length is checked before the copy, which has room for 6 characters and no
        // terminator.
        if (fits)
            std::memcpy(text, wwl.data(), wwl.size());
        if (!fits || !geo::iaru_centre(text, static_cast<int>(wwl.size()), contact.centre)) {
            contact.error = "a Received-WWL " + quoted(wwl) + " that is no locator of 4 or 6 characters";
            return;
        }
        // With a centre at longitude 4680 and latitude 6552, the square is 97 * 180 + 136 = 17596.
        contact.located = true;
        // Its square: the field and the square's digits.
        contact.square = (contact.centre.longitude / 48) * 180 + contact.centre.latitude / 48;
    }
    // Tested after the locator, so a wrong Received-WWL is reported first; a contact without one
    // needs no station.
    if (contact.located && !station.known) {
        contact.error = station.unreadable
                            ? "no station: PWWLo is no locator of 4 or 6 characters and no "
                              "--from is given"
                            : "no station: the header has no PWWLo and no --from is given";
        return;
    }
    contact.scored = true;
    if (contact.located)
        contact.distance = geo::iaru_distance(station.centre, contact.centre);
    // A duplicate scores nothing; a contact with no WWL has no distance.
    if (contact.located && !contact.duplicate)
        contact.points = geo::iaru_points(contact.distance, scoring.rule, scoring.multiplier);
}

}  // namespace zarv
