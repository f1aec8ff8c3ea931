/*
 * Takes the words of one request, answers them according to their kind and hands the result to the
 * run's format. Each kind fills its own struct, fault_of then tells whether it holds, and only an
 * answer without a fault reaches the format's function for answers. A fault goes to the format's
 * fault or fields function instead and makes the status exit_refused.
 */
#include "cli/run/request.hpp"

#include "cli/answer/grid.hpp"
#include "cli/format/format.hpp"
#include "cli/status.hpp"

namespace zarv {

namespace {

// Writes an answer, or its fault; gives the status.
template <class Answer>
int write(Kind kind, long line, const Answer &answer, Fault fault, const Settings &settings,
          void (*write_answer)(long, const Answer &, const Settings &, Sink &), Sink &out)
{
    // The status follows from the fault alone. On a fault the answer is dropped, so write_answer
    // is never called with a half-filled one.
    if (fault.error != Error::none) {
        settings.format->fault(line, kind, fault, settings, out);
        return exit_refused;
    }
    write_answer(line, answer, settings, out);
    return exit_report;
}

}  // namespace

int respond_sun(Kind kind, long line, const std::string_view *words, const Settings &settings,
                Sink &out)
{
    const Format &format = *settings.format;
    const Rules &rules = rules_for(format);
    const Takes takes = locators_taken(settings);
    SunAnswer answer;
    Fault fault;
    // These stand outside the switch because answer keeps a pointer to whichever is filled, and
    // format.sun gets it after the switch has ended.
    Station station;
    Pair pair;
    Position position;
    switch (kind) {
    case Kind::coordinates:
        answer_station(words[0], takes, station);
        fault = fault_of(station);
        answer.station_a = &station;
        if (fault.error == Error::none)
            answer_sun(station.area.latitude, station.area.longitude, settings.sun_date, answer);
        break;
    case Kind::pair: {
        // With --from the home station is A and the first word is B; words[1] is left unread, as a
        // single word is enough then.
        const std::string_view word_a = settings.from != nullptr ? settings.from : words[0];
        const std::string_view word_b = settings.from != nullptr ? words[0] : words[1];
        // The sun needs no path between them.
        answer_stations(word_a, word_b, takes, settings, pair);
        fault = fault_of(pair);
        // Equal stations count as a fault only where the words gave none, so an earlier fault is
        // not overwritten.
        if (fault.error == Error::none && pair.same && rules.refuse_same)
            fault.error = Error::same_locators;
        answer.station_a = &pair.a;
        answer.station_b = &pair.b;
        if (fault.error == Error::none)
            answer_sun(pair.a.area.latitude, pair.a.area.longitude, pair.b.area.latitude,
                       pair.b.area.longitude, settings.sun_date, answer);
        break;
    }
    case Kind::position:
        // position_words counts up to the first view without data, so for this kind words must
        // point to a full array of most_position_words views.
        answer_position(words, position_words(words), settings, position);
        fault = fault_of(position);
        answer.position = &position;
        if (fault.error == Error::none)
            answer_sun(position.latitude, position.longitude, settings.sun_date, answer);
        break;
    }
    if (fault.error != Error::none) {
        format.fault(line, kind, fault, settings, out);
        return exit_refused;
    }
    format.sun(line, kind, answer, settings, out);
    return exit_report;
}

int respond(Kind kind, long line, const std::string_view *words, const Settings &settings,
            Sink &out)
{
    const Format &format = *settings.format;
    const Rules &rules = rules_for(format);
    switch (kind) {
    case Kind::coordinates: {
        Station station;
        answer_station(words[0], locators_taken(settings), station);
        return write(kind, line, station, fault_of(station), settings, format.coordinates, out);
    }
    case Kind::pair: {
        const std::string_view word_a = settings.from != nullptr ? settings.from : words[0];
        const std::string_view word_b = settings.from != nullptr ? words[0] : words[1];
        // Two six-character locators, the usual pair, are answered from
        // the grid's tables where the format can write them so; the same
        // bytes as below. The grid reads all of OWNZARV.
        GridPair grid;
        // The tests run left to right and grid_pair, which writes, comes last; if one fails, the
        // general way below answers the pair. This way returns before equal stations are looked
        // for, so a format with refuse_same must not take it.
        if (writes_grid_pairs(format) && !rules.six_only && !rules.home_six &&
            !rules.refuse_same &&
            answer_grid_pair(word_a, word_b, settings, grid) &&
            format.grid_pair(line, grid, settings, out))
            return exit_report;
        Pair pair;
        answer_pair(word_a, word_b, locators_taken(settings), settings, pair);
        Fault fault = fault_of(pair);
        if (fault.error == Error::none && pair.same && rules.refuse_same)
            fault.error = Error::same_locators;
        return write(kind, line, pair, fault, settings, format.pair, out);
    }
    case Kind::position: {
        Position position;
        answer_position(words, position_words(words), settings, position);
        return write(kind, line, position, fault_of(position), settings, format.position, out);
    }
    }
    // Each kind above returns by itself; this serves a value outside those three.
    return exit_refused;
}

int respond_miscount(Kind kind, long line, size_t count, const Settings &settings, Sink &out)
{
    Fault fault;
    fault.error = Error::miscount;
    fault.count = static_cast<int>(count);
    // The wanted count depends on the settings: three words for a pair give count 3 and wanted 2,
    // but with --from wanted is 1.
    fault.wanted = words_for(settings, kind);
    return respond_fault(kind, line, fault, settings, out);
}

int respond_fault(Kind kind, long line, const Fault &fault, const Settings &settings, Sink &out)
{
    // In a mode with fields of its own the fault is written under the mode's names and count, the
    // same that begin_answers passes to begin_fields, so a refused line fits the header.
    const Mode &mode = *settings.mode;
    if (mode.answer == Answer::fields)
        settings.format->fields(line, kind, mode.fields, mode.field_count, fault, settings, out);
    else
        settings.format->fault(line, kind, fault, settings, out);
    return exit_refused;
}

int respond_fields(Kind kind, long line, const Property *fields, const Fault &fault,
                   const Settings &settings, Sink &out)
{
    // The count comes from the mode, not from the caller, so fields must hold at least field_count
    // values even when fault has an error.
    settings.format->fields(line, kind, fields, settings.mode->field_count, fault, settings, out);
    return fault.error == Error::none ? exit_report : exit_refused;
}

void begin_answers(Kind kind, bool lines, const Settings &settings, Sink &out)
{
    // This is the same test as in respond_fault; the two must agree, or header and faults would
    // differ in form.
    const Mode &mode = *settings.mode;
    if (mode.answer == Answer::fields)
        settings.format->begin_fields(mode.fields, mode.field_count, lines, settings, out);
    else
        settings.format->begin(kind, lines, settings, out);
}

}  // namespace zarv
