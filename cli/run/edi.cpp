#include "cli/run/edi.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cli/answer/answer.hpp"
#include "cli/answer/edi.hpp"
#include "cli/format/format.hpp"
#include "cli/run/input.hpp"
#include "cli/run/score.hpp"
#include "cli/status.hpp"

namespace zarv {

namespace {

// Standard error is handed on once it holds this much.
constexpr size_t err_block = 1 << 12;

// Where in the log a line is.
enum class Section { start, header, remarks, records, after };

// The claimed figures of the header that zarv owns, in the order of the
// field list.
enum Figure { cqsos, cqsop, cwwls, cwwlb, ctosc, codxc, figures };
const char *const figure_names[figures] = {"CQSOs", "CQSOP", "CWWLs", "CWWLB", "CToSc", "CODXC"};

// What the contacts of a log add up to.
struct Totals {
    bool station = false;  // the log has a station, that every figure is of
    long qsos = 0, points = 0, squares = 0;
    long unread = 0;  // records that could not be read, or not scored
    bool has_best = false;
    double best_km = 0;
    long best_points = 0;  // its distance counted by the rule, without the band multiplier
    std::string best_call, best_wwl;
};

// What the header says, of what zarv reads.
struct Header {
    bool seen[figures] = {};
    std::string claimed[figures];  // the value, blanks around it left out
    long line[figures] = {};
    std::string band;               // PBand
    std::string wwl_bonus = "0", wwl_multiplier = "1";  // CWWLs' second and third
    long exchange_bonus = 0, dxcc_bonus = 0;            // CExcB, CDXCB
    long exchange_multiplier = 1, dxcc_multiplier = 1;  // CExcs', CDXCs' third
};

// What the first reading of a log gives the second: the totals of its
// contacts and its header.
struct Made {
    Totals totals;
    Header header;
    std::vector<bool> flagged;  // the squares some record flags N, by square number
};

// The state of one log of an input (an input may hold several, each from
// its [REG1TEST] line), through one reading of it.
struct LogState {
    EdiStation station;
    EdiScoring scoring;
    // The line of the first contact in each square (0: none yet), and
    // whether any record flags one New-WWL.
    std::vector<long> first_in = std::vector<long>(static_cast<size_t>(edi_squares));
    std::vector<bool> flagged = std::vector<bool>(static_cast<size_t>(edi_squares));
    // The contact CODXC claims, where a check met it: its distance and the
    // kilometres a log may write of it (truncated, rounded, by the rule,
    // and its own QSO-Points as written).
    bool odx_met = false;
    double odx_km = 0;
    long odx_km_as[3] = {};
    std::string odx_points;
    // The line of the first contact with each station, by its repeat_key.
    std::unordered_map<std::string, long> stations;
    Totals totals;
    Header header;
    long start_line = 0;  // its [REG1TEST] line where it is not the input's first log
    long records = 0;
    bool counted = false;  // a [QSORecords;N] line was met
    long declared = -1;    // its N; -1: none readable
    long declared_line = 0;
    bool count_checked = false;
    bool said_station = false;
};

// The state of one input through one reading of it.
struct EdiLog {
    EdiLog(const Settings &settings, Streams &streams, Sink &sink)
        : settings(settings), streams(streams), sink(sink)
    {
    }
    const Settings &settings;
    Streams &streams;
    Sink &sink;
    bool saying = true;   // this reading names what is wrong
    bool writing = false; // this reading writes the log back
    const char *file = nullptr;  // null: standard input, alone
    int *status = nullptr;
    const EdiStation *from = nullptr;  // --from's station, where it is given
    long line = 0;
    Section section = Section::start;
    LogState now;     // the log being read
    size_t index = 0; // its place among the input's logs, from 0
    std::vector<Made> *made = nullptr;        // the first reading: each log's, appended
    const std::vector<Made> *known = nullptr; // the second: each log's, as the first made them
    Scores *scores = nullptr;  // --score: each record counted instead
};

// The totals and header of the whole log being written back; null where
// none are known.
const Made *known_log(const EdiLog &log)
{
    return log.known != nullptr && log.index < log.known->size() ? &(*log.known)[log.index]
                                                                 : nullptr;
}

void say(EdiLog &log, long line, const std::string &what)
{
    if (!log.saying)
        return;
    std::string &err = log.streams.err;
    err += "zarv: ";
    if (log.file != nullptr)
        err += input_label(log.file) + ": ";
    if (line > 0)
        err += "line " + std::to_string(line) + ": ";
    err += what;
    err += '\n';
    *log.status = exit_refused;
    if (log.streams.flush_err != nullptr && err.size() >= err_block)
        log.streams.flush_err(log.streams.context, err);
}

bool same_word(std::string_view a, const char *b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        const char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 'a' + 'A') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

bool begins_with(std::string_view text, const char *word)
{
    return text.size() >= std::strlen(word) && same_word(text.substr(0, std::strlen(word)), word);
}

// The `n`th of a value's parts separated by ';', blanks left out.
std::string_view sub_value(std::string_view value, int n)
{
    for (; n > 0; --n) {
        const size_t semicolon = value.find(';');
        if (semicolon == std::string_view::npos)
            return {};
        value = value.substr(semicolon + 1);
    }
    return edi_trim(value.substr(0, value.find(';')));
}

// A whole number of digits alone, below a billion; -1 where it is none.
long whole_number(std::string_view text)
{
    if (text.empty() || text.size() > 9)
        return -1;
    long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A multiplier as a log writes it: empty or 0 counts as 1.
long multiplier_of(std::string_view text)
{
    const long n = whole_number(text);
    return n > 0 ? n : 1;
}

// Whether a claimed figure is left empty: its first part is ("CQSOs=;1",
// a count left to fill beside the band multiplier).
bool empty_value(std::string_view value)
{
    return sub_value(value, 0).empty();
}

// Whether a text is digits alone.
bool digits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether a claim says what zarv gives: part by part (separated by ';',
// blanks left out), numbers as numbers ("0265" is 265), the rest as text.
bool same_claim(std::string_view claimed, std::string_view ours)
{
    while (true) {
        const size_t a_end = claimed.find(';'), b_end = ours.find(';');
        std::string_view a = edi_trim(claimed.substr(0, a_end));
        std::string_view b = edi_trim(ours.substr(0, b_end));
        if (digits(a) && digits(b)) {
            a.remove_prefix(std::min(a.find_first_not_of('0'), a.size() - 1));
            b.remove_prefix(std::min(b.find_first_not_of('0'), b.size() - 1));
        }
        if (a != b || (a_end == std::string_view::npos) != (b_end == std::string_view::npos))
            return false;
        if (a_end == std::string_view::npos)
            return true;
        claimed.remove_prefix(a_end + 1);
        ours.remove_prefix(b_end + 1);
    }
}

// A claim as a message quotes it.
std::string claim(std::string_view value)
{
    return value.empty() ? std::string("nothing") : "'" + std::string(value) + "'";
}

const char *rule_name(geo::PointRule rule)
{
    switch (rule) {
    case geo::PointRule::iaru:
        return "iaru";
    case geo::PointRule::truncate:
        return "truncate";
    case geo::PointRule::commenced:
        return "commenced";
    case geo::PointRule::round:
        return "round";
    }
    return "";
}

// The value zarv gives a figure, of the totals and the header.
std::string figure_value(const EdiLog &log, Figure figure, const Totals &t, const Header &h)
{
    const long bonus = std::max(whole_number(h.wwl_bonus), 0L);
    const long wwl_bonus_total = t.squares * bonus;
    switch (figure) {
    case cqsos:
        return std::to_string(t.qsos) + ";" + std::to_string(log.now.scoring.multiplier);
    case cqsop:
        return std::to_string(t.points);
    case cwwls:
        return std::to_string(t.squares) + ";" + h.wwl_bonus + ";" + h.wwl_multiplier;
    case cwwlb:
        return std::to_string(wwl_bonus_total);
    case ctosc: {
        const long long sum = static_cast<long long>(t.points) + wwl_bonus_total +
                              h.exchange_bonus + h.dxcc_bonus;
        return std::to_string(sum * multiplier_of(h.wwl_multiplier) * h.exchange_multiplier *
                              h.dxcc_multiplier);
    }
    case codxc:
        if (!t.has_best)
            return "";
        return t.best_call + ";" + t.best_wwl + ";" + std::to_string(t.best_points);
    case figures:
        break;
    }
    return "";
}

// The station by PWWLo, where --from does not give it.
void read_station(EdiLog &log, std::string_view value, long line)
{
    const std::string_view wwl = edi_trim(value);
    log.now.station = EdiStation();
    char text[6];
    const bool fits = wwl.size() == 4 || wwl.size() == 6;
    if (fits)
        std::memcpy(text, wwl.data(), wwl.size());
    if (!fits || !geo::iaru_centre(text, static_cast<int>(wwl.size()), log.now.station.centre)) {
        log.now.station.unreadable = true;
        say(log, line, "PWWLo is no locator of 4 or 6 characters; no contact is scored");
        log.now.said_station = true;
        return;
    }
    log.now.station.known = true;
    for (size_t i = 0; i < wwl.size(); ++i)
        log.now.station.locator[i] =
            wwl[i] >= 'a' && wwl[i] <= 'z' ? static_cast<char>(wwl[i] - 'a' + 'A') : wwl[i];
}

// A header line `Key=value`; gives the line written back in its place
// (without its line end), or false where it stays.
bool header_line(EdiLog &log, std::string_view body, std::string &line_out)
{
    const size_t equals = body.find('=');
    if (equals == std::string_view::npos)
        return false;
    const std::string_view key = edi_trim(body.substr(0, equals));
    const std::string_view value = body.substr(equals + 1);
    Header &h = log.now.header;
    if (same_word(key, "PWWLo")) {
        if (log.settings.from == nullptr)
            read_station(log, value, log.line);
    } else if (same_word(key, "PBand")) {
        h.band = std::string(edi_trim(value));
    } else if (same_word(key, "CExcs")) {
        h.exchange_multiplier = multiplier_of(sub_value(value, 2));
    } else if (same_word(key, "CDXCs")) {
        h.dxcc_multiplier = multiplier_of(sub_value(value, 2));
    } else if (same_word(key, "CExcB")) {
        h.exchange_bonus = std::max(whole_number(edi_trim(value)), 0L);
    } else if (same_word(key, "CDXCB")) {
        h.dxcc_bonus = std::max(whole_number(edi_trim(value)), 0L);
    }
    for (int f = 0; f < figures; ++f) {
        if (!same_word(key, figure_names[f]))
            continue;
        // A figure is its value up to a lone CR, which is no line end but
        // ends what zarv reads and writes: the rest stays as it came.
        const std::string_view own = value.substr(0, value.find('\r'));
        if (f == cqsos && !log.settings.multiplier_given) {
            const long m = whole_number(sub_value(own, 1));
            if (m >= 1 && m <= 1000)
                log.now.scoring.multiplier = m;
        }
        if (f == cwwls) {
            if (!sub_value(own, 1).empty())
                h.wwl_bonus = std::string(sub_value(own, 1));
            if (!sub_value(own, 2).empty())
                h.wwl_multiplier = std::string(sub_value(own, 2));
        }
        if (!h.seen[f]) {
            h.seen[f] = true;
            h.claimed[f] = std::string(edi_trim(own));
            h.line[f] = log.line;
        }
        // A figure is never made of part of the log.
        const Made *made = known_log(log);
        if (!log.writing || made == nullptr || !made->totals.station || made->totals.unread > 0)
            return false;
        const bool replace = log.settings.edi_how == Settings::EdiHow::replace;
        if (!replace && !empty_value(own))
            return false;
        const std::string figure =
            figure_value(log, static_cast<Figure>(f), made->totals, made->header);
        if (figure == own)
            return false;
        line_out = std::string(body.substr(0, equals + 1)) + figure +
                   std::string(value.substr(own.size()));
        return true;
    }
    return false;
}

// The count of [QSORecords;N] against the records that followed it.
void check_count(EdiLog &log)
{
    if (!log.now.counted || log.now.count_checked)
        return;
    log.now.count_checked = true;
    if (log.now.declared < 0)
        say(log, log.now.declared_line,
            "[QSORecords;N] gives no count; the log holds " + std::to_string(log.now.records) +
                " records");
    else if (log.now.declared != log.now.records)
        say(log, log.now.declared_line,
            "[QSORecords;" + std::to_string(log.now.declared) + "] counts " +
                std::to_string(log.now.declared) + " records; the log holds " +
                std::to_string(log.now.records));
}

// A record's fields written anew, where it is written back otherwise.
struct Rewrite {
    std::string points;
    std::string_view flag;
    std::string_view duplicate;
};

// What makes a contact a repeat of another: its station, and of the
// repeats the contest allows, its day or its mode, or both.
std::string repeat_key(const Settings &settings, const EdiContact &c)
{
    std::string key = edi_base_call(c.field[edi_field::call]);
    const bool day = settings.repeats == Settings::Repeats::day ||
                     settings.repeats == Settings::Repeats::day_mode;
    const bool mode = settings.repeats == Settings::Repeats::mode ||
                      settings.repeats == Settings::Repeats::day_mode;
    if (day)
        (key += ';') += edi_trim(c.field[edi_field::date]);
    if (mode)
        (key += ';') += edi_trim(c.field[edi_field::mode]);
    return key;
}

// Whether a New-WWL field flags its square new.
bool new_wwl_flag(std::string_view field)
{
    const std::string_view flag = edi_trim(field);
    return flag == "N" || flag == "n";
}

// Whether the log flags the square of a contact N in some record, read
// in the first reading: fill then adds none, so that a square has one.
bool flagged_before(const EdiLog &log, const EdiContact &c)
{
    const Made *made = known_log(log);
    return made != nullptr && made->flagged[static_cast<size_t>(c.square)];
}

// Why a contact's New-WWL flag is wrong: it lacks the N of the first
// contact in its square, or has one that is not.
std::string flag_fault(const EdiLog &log, const EdiContact &c)
{
    if (!c.located)
        return "New-WWL claims 'N' of a contact with no Received-WWL";
    std::string square(edi_trim(c.field[edi_field::wwl]).substr(0, 4));
    for (char &ch : square)
        ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    if (c.new_wwl)
        return "New-WWL claims nothing; this is the first contact in " + square;
    if (c.duplicate)
        return "New-WWL claims 'N' of a duplicate";
    return "New-WWL claims 'N'; the first contact in " + square + " is at line " +
           std::to_string(log.now.first_in[static_cast<size_t>(c.square)]);
}

// Whether two texts are the same but for case.
bool same_text(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        const char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 'a' + 'A') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// A contact that counts, held against the call and WWL the header's CODXC
// claims: where it is theirs, what a log may write of its distance.
void note_odx(EdiLog &log, const EdiContact &c)
{
    LogState &now = log.now;
    const std::string &claimed = now.header.claimed[codxc];
    if (!now.header.seen[codxc] ||
        !same_text(sub_value(claimed, 0), edi_trim(c.field[edi_field::call])) ||
        !same_text(sub_value(claimed, 1), edi_trim(c.field[edi_field::wwl])) ||
        (now.odx_met && c.distance.km <= now.odx_km))
        return;
    now.odx_met = true;
    now.odx_km = c.distance.km;
    now.odx_km_as[0] = c.distance.whole;
    now.odx_km_as[1] = geo::iaru_points(c.distance, geo::PointRule::round, 1);
    now.odx_km_as[2] = geo::iaru_points(c.distance, now.scoring.rule, 1);
    now.odx_points = std::string(edi_trim(c.field[edi_field::points]));
}

// Whether the header's CODXC names the farthest contact, its kilometres
// written as a log may write them: truncated, rounded, as the rule counts
// them, or its QSO-Points as the record has them.
bool odx_claim_right(const LogState &now)
{
    if (!now.odx_met || !now.totals.has_best || now.odx_km != now.totals.best_km)
        return false;
    const std::string &claimed = now.header.claimed[codxc];
    const std::string_view km = sub_value(claimed, 2);
    if (std::count(claimed.begin(), claimed.end(), ';') != 2)
        return false;
    for (long as : now.odx_km_as)
        if (same_claim(km, std::to_string(as)))
            return true;
    return same_claim(km, now.odx_points);
}

// One QSO record, `body` its text without the line end; gives whether it
// is written back otherwise, as `rewrite` says.
bool record_line(EdiLog &log, std::string_view body, EdiContact &c, Rewrite &rewrite)
{
    c.record = ++log.now.records;
    c.line = log.line;
    c.band = log.now.header.band;
    answer_edi(body, log.now.station, log.now.scoring, c);
    if (!c.scored)
        ++log.now.totals.unread;
    // A station met again that the log does not mark D is a duplicate
    // as well, unless the contest allows it.
    if (c.scored && c.located && !c.duplicate) {
        const auto first = log.now.stations.emplace(repeat_key(log.settings, c), c.line);
        if (!first.second) {
            c.repeat_of = first.first->second;
            c.duplicate = true;
            c.points = 0;
        }
    }
    if (c.scored && c.located && !c.duplicate && log.settings.edi_how == Settings::EdiHow::check)
        note_odx(log, c);
    const bool flag_n = new_wwl_flag(c.field[edi_field::new_wwl]);
    if (c.located && flag_n)
        log.now.flagged[static_cast<size_t>(c.square)] = true;
    if (c.scored && c.located && !c.duplicate) {
        const size_t square = static_cast<size_t>(c.square);
        if (log.now.first_in[square] == 0) {
            log.now.first_in[square] = c.line;
            c.new_wwl = true;
            ++log.now.totals.squares;
        }
        Totals &t = log.now.totals;
        ++t.qsos;
        t.points += c.points;
        if (!t.has_best || c.distance.km > t.best_km) {
            t.has_best = true;
            t.best_km = c.distance.km;
            t.best_points = geo::iaru_points(c.distance, log.now.scoring.rule, 1);
            t.best_call = std::string(edi_trim(c.field[edi_field::call]));
            t.best_wwl = std::string(edi_trim(c.field[edi_field::wwl]));
        }
    }
    if (!c.error.empty()) {
        // A log with no station says so once, not at every record.
        if (!c.station->known && c.fields == edi_field::count) {
            if (!log.now.said_station)
                say(log, c.line, c.error);
            log.now.said_station = true;
        } else {
            say(log, c.line, c.error);
        }
    }
    if (log.scores != nullptr) {
        score_edi(*log.scores, c);
        return false;
    }
    if (log.settings.format != nullptr) {
        if (log.saying) {
            log.settings.format->edi(c, log.settings, log.sink);
            log.sink.spill();
        }
        return false;
    }
    const std::string points = std::to_string(c.points);
    if (log.settings.edi_how == Settings::EdiHow::check) {
        const std::string_view claimed = edi_trim(c.field[edi_field::points]);
        // Its D is what it lacks: marked, its points and flag are right.
        if (c.repeat_of > 0) {
            say(log, c.line,
                std::string(edi_trim(c.field[edi_field::call])) + " is a repeat of the contact at line " +
                    std::to_string(c.repeat_of) + ", not marked D");
            return false;
        }
        if (c.scored && !same_claim(claimed, points))
            say(log, c.line,
                "QSO-Points claims " + claim(claimed) + "; the " + rule_name(log.now.scoring.rule) +
                    " rule gives " + points);
        if (c.scored && flag_n != c.new_wwl)
            say(log, c.line, flag_fault(log, c));
        return false;
    }
    if (!log.writing || !c.scored)
        return false;
    const bool replace = log.settings.edi_how == Settings::EdiHow::replace;
    // fill leaves a repeat as the log has it, counted as a duplicate.
    if (c.repeat_of > 0 && !replace)
        return false;
    rewrite.duplicate = c.field[edi_field::duplicate];
    if (c.repeat_of > 0)
        rewrite.duplicate = "D";
    const std::string_view old_points = c.field[edi_field::points];
    const std::string_view old_flag = c.field[edi_field::new_wwl];
    rewrite.points = replace || edi_trim(old_points).empty() ? points : std::string(old_points);
    rewrite.flag = old_flag;
    if (replace)
        rewrite.flag = c.new_wwl ? "N" : "";
    else if (edi_trim(old_flag).empty() && c.new_wwl && !flagged_before(log, c))
        rewrite.flag = "N";
    return rewrite.points != old_points || rewrite.flag != old_flag ||
           rewrite.duplicate != c.field[edi_field::duplicate];
}

// Writes a record, `size` bytes without its line end, with its points,
// New-WWL flag and Duplicate-QSO as `rewrite` has them: the bytes between,
// before and after them as they are, a piece at a time, however long the
// record.
void put_record(EdiLog &log, const char *text, size_t size, const EdiContact &c,
                const Rewrite &rewrite)
{
    // Every field's view points into the record, an empty one too, as
    // answer_edi cuts them; these in the order of the record.
    const std::pair<std::string_view, std::string_view> pieces[] = {
        {c.field[edi_field::points], rewrite.points},
        {c.field[edi_field::new_wwl], rewrite.flag},
        {c.field[edi_field::duplicate], rewrite.duplicate}};
    size_t done = 0;
    for (const auto &piece : pieces) {
        const size_t at = static_cast<size_t>(piece.first.data() - text);
        log.sink.pass(text + done, at - done);
        log.sink.pass(piece.second.data(), piece.second.size());
        done = at + piece.first.size();
    }
    log.sink.pass(text + done, size - done);
}

// The end of one log of a reading: the count, and the figures where they
// are checked; the first reading keeps what it made of it.
void finish(EdiLog &log)
{
    LogState &now = log.now;
    now.totals.station = now.station.known;
    if (log.made != nullptr)
        log.made->push_back(Made{now.totals, now.header, std::move(now.flagged)});
    if (log.section == Section::records)
        check_count(log);
    if (!now.counted)
        say(log, now.start_line, "no [QSORecords;N] line: no QSO records are read");
    // Without a station nothing is scored, and that is said already.
    if (log.settings.format != nullptr || log.scores != nullptr || !now.station.known)
        return;
    const bool check = log.settings.edi_how == Settings::EdiHow::check;
    const Made *made = known_log(log);
    if (!check && (!log.writing || made == nullptr))
        return;
    // The figures of a log only partly read are neither made nor checked.
    const long unread = check ? now.totals.unread : made->totals.unread;
    if (unread > 0) {
        bool claimed = false;
        for (bool seen : log.now.header.seen)
            claimed = claimed || seen;
        if (claimed)
            say(log, now.start_line,
                std::to_string(unread) + (unread == 1 ? " record" : " records") +
                    " could not be read: the claimed figures are " +
                    (check ? "not checked" : "left as they are"));
        return;
    }
    if (!check)
        return;
    for (int f = 0; f < figures; ++f) {
        const std::string ours = figure_value(log, static_cast<Figure>(f), log.now.totals, log.now.header);
        if (!log.now.header.seen[f])
            say(log, now.start_line, std::string("the header has no ") + figure_names[f] +
                            "; the contacts give '" + ours + "'");
        else if (!same_claim(log.now.header.claimed[f], ours) &&
                 !(f == codxc && odx_claim_right(now)))
            say(log, log.now.header.line[f],
                std::string(figure_names[f]) + " claims " + claim(log.now.header.claimed[f]) +
                    "; the contacts give '" + ours + "'");
    }
}

// A log's state before its first line: its station --from's, where given.
void begin_log(EdiLog &log)
{
    log.now = LogState();
    log.now.scoring.rule = log.settings.rule;
    log.now.scoring.multiplier = log.settings.multiplier;
    if (log.from != nullptr)
        log.now.station = *log.from;
}

// The end of the log being read, at a [REG1TEST] line that begins the next.
void next_log(EdiLog &log)
{
    finish(log);
    begin_log(log);
    ++log.index;
    log.now.start_line = log.line;
}

// One line of the log, its line end (LF or CR LF, or none at the end)
// included.
void take_line(EdiLog &log, const char *text, size_t size)
{
    ++log.line;
    size_t body_end = size;
    if (body_end > 0 && text[body_end - 1] == '\n')
        --body_end;
    if (body_end > 0 && text[body_end - 1] == '\r')
        --body_end;
    const std::string_view body(text, body_end);
    std::string replaced;
    bool changed = false;
    EdiContact contact;
    Rewrite rewrite;
    bool record = false;
    if (!body.empty() && body[0] == '[') {
        if (log.section == Section::records)
            check_count(log);
        if (begins_with(body, "[REG1TEST")) {
            // A log of its own, as it would be in a file of its own.
            if (log.section != Section::start)
                next_log(log);
            log.section = Section::header;
        } else if (begins_with(body, "[Remarks]")) {
            log.section = Section::remarks;
        } else if (begins_with(body, "[QSORecords")) {
            log.section = Section::records;
            log.now.counted = true;
            log.now.count_checked = false;
            log.now.declared_line = log.line;
            const size_t semicolon = body.find(';'), close = body.find(']');
            log.now.declared = semicolon != std::string_view::npos && close != std::string_view::npos &&
                                   close > semicolon
                               ? whole_number(body.substr(semicolon + 1, close - semicolon - 1))
                               : -1;
        } else if (log.section == Section::records) {
            log.section = Section::after;
        }
    } else if (log.section == Section::start || log.section == Section::header) {
        changed = header_line(log, body, replaced);
    } else if (log.section == Section::records && !edi_trim(body).empty()) {
        changed = record = record_line(log, body, contact, rewrite);
    }
    if (!log.writing)
        return;
    if (!changed)
        return log.sink.pass(text, size);
    if (record)
        put_record(log, text, body_end, contact, rewrite);
    else
        log.sink.pass(replaced.data(), replaced.size());
    log.sink.pass(text + body_end, size - body_end);
}

// Calls `take(text, size)` with each line of what `read` gives, its LF
// included (the last may have none); and with `held`, appends all that
// is read to it. False where a read failed.
template <class Take>
bool each_line(Streams &streams, std::string *held, Take take)
{
    Input block;
    size_t begin = 0;
    while (true) {
        if (begin > 0) {
            block.size -= begin;
            std::memmove(block.data, block.data + begin, block.size);
            begin = 0;
        }
        const size_t scan = block.size;
        char *at = block.room(read_size);
        const long n = streams.read != nullptr ? streams.read(streams.context, at, read_size) : 0;
        if (n < 0)
            return false;
        block.size += static_cast<size_t>(n);
        if (held != nullptr)
            held->append(at, static_cast<size_t>(n));
        size_t from = scan;
        while (from < block.size) {
            const void *lf = std::memchr(block.data + from, '\n', block.size - from);
            if (lf == nullptr)
                break;
            const size_t end = static_cast<size_t>(static_cast<const char *>(lf) - block.data) + 1;
            take(block.data + begin, end - begin);
            begin = from = end;
        }
        if (n == 0) {
            if (begin < block.size)
                take(block.data + begin, block.size - begin);
            return true;
        }
    }
}

// The same of text held whole.
template <class Take>
void each_held_line(const std::string &held, Take take)
{
    size_t begin = 0;
    while (begin < held.size()) {
        const size_t lf = held.find('\n', begin);
        const size_t end = lf == std::string::npos ? held.size() : lf + 1;
        take(held.data() + begin, end - begin);
        begin = end;
    }
}

// Hands on what is written and said so far; false where writing failed.
bool hand_on(Streams &streams, Sink &sink)
{
    if (streams.flush_err != nullptr && !streams.err.empty())
        streams.flush_err(streams.context, streams.err);
    return sink.drain();
}

// A fresh reading of one input.
EdiLog start_log(const Settings &settings, Streams &streams, Sink &sink, const char *name,
                 int &status, const EdiStation &from)
{
    EdiLog log(settings, streams, sink);
    log.file = name;
    log.status = &status;
    if (settings.from != nullptr)
        log.from = &from;
    begin_log(log);
    return log;
}

}  // namespace

const char *edi_ready(Settings &settings)
{
    if (settings.from == nullptr)
        return nullptr;
    Station a;
    answer_first(settings.from, every_length, settings, a);
    if (a.error == Error::none && std::strlen(a.locator) < 4)
        return "--edi takes a --from of 4 characters or more: the contest rule measures "
               "from a square's centre or a subsquare's";
    return nullptr;
}

int run_edi(const Settings &settings, Streams &streams)
{
    Sink sink{streams.out, streams.flush, streams.context};
    int status = exit_report;
    // --from, as the check of the run has found it: cut to its subsquare.
    EdiStation from;
    if (settings.from != nullptr) {
        Station a;
        answer_first(settings.from, every_length, settings, a);
        const size_t length = std::min<size_t>(std::strlen(a.locator), 6);
        std::memcpy(from.locator, a.locator, length);
        from.known = geo::iaru_centre(from.locator, static_cast<int>(length), from.centre);
    }
    const bool report = settings.format != nullptr;
    const bool two_readings = !report && settings.edi_how != Settings::EdiHow::check;
    Scores scores;  // --score: written once every log is read
    if (report && !settings.score)
        settings.format->begin_edi(settings, sink);
    else if (two_readings && streams.exact != nullptr)
        streams.exact(streams.context);  // the log's own line ends, whatever they are
    bool stopped = false;
    const int read = read_inputs(settings, streams, [&](const char *name) {
        EdiLog first = start_log(settings, streams, sink, name, status, from);
        std::vector<Made> made;  // each log's, of the first reading
        if (settings.score)
            first.scores = &scores;
        first.made = &made;
        const bool standard = name == nullptr || std::strcmp(name, "-") == 0;
        std::string held;
        first.saying = !two_readings;
        const auto take_first = [&](const char *text, size_t size) {
            take_line(first, text, size);
        };
        if (!each_line(streams, two_readings && standard ? &held : nullptr, take_first)) {
            streams.err += "zarv: " + input_label(name != nullptr ? name : "-") +
                           ": cannot be read to its end\n";
            stopped = true;
            return false;
        }
        finish(first);
        if (two_readings) {
            EdiLog second = start_log(settings, streams, sink, name, status, from);
            second.writing = true;
            second.known = &made;
            const auto take_second = [&](const char *text, size_t size) {
                take_line(second, text, size);
            };
            if (standard) {
                each_held_line(held, take_second);
            } else {
                std::string cause;
                if (!streams.open(streams.context, name, cause) ||
                    !each_line(streams, nullptr, take_second)) {
                    streams.err += "zarv: " + input_label(name) + ": cannot be read again\n";
                    stopped = true;
                    return false;
                }
            }
            finish(second);
        }
        if (!hand_on(streams, sink)) {
            stopped = true;
            return false;
        }
        return true;
    });
    if (stopped)
        return exit_io_error;
    if (settings.score)
        write_scores(scores, settings, sink);
    else if (report)
        settings.format->end(true, settings, sink);
    if (!hand_on(streams, sink))
        return exit_io_error;
    return read != exit_report ? read : status;
}

}  // namespace zarv
