// A contest log in EDI (REG1TEST, the format IARU Region 1's VHF and
// microwave contests take), or several, named or on standard input:
// written back with each contact's points and New-WWL flag and the
// claimed figures of its header filled in (--edi, --edi=fill) or made
// anew (--edi=replace), checked against the contest's rule (--edi=check),
// or answered record by record in a data format.
//
// What is decided, and why:
// - A contact scores by --rule (geo/iaru.hpp), times the band multiplier:
//   --multiplier, else the second figure of the header's CQSOs where it
//   is a whole number from 1 up, else 1. A duplicate (D) scores 0, and so
//   does a contact with no Received-WWL.
// - New-WWL (N): the WWL multiplier counts locator squares, the first 4
//   characters; the first contact of the log in each square that is no
//   duplicate is the new one.
// - The header's figures, from the contacts that are no duplicates and
//   have a locator: CQSOs (their count; the band multiplier used), CQSOP
//   (their points), CWWLs (their squares; the bonus per square and the
//   WWL multiplier as the log writes them, else 0 and 1), CWWLB (the
//   squares times that bonus), CODXC (the farthest: call, WWL, whole
//   kilometres truncated) and CToSc = (CQSOP + CWWLB + CExcB + CDXCB)
//   times the WWL, exchange and DXCC multipliers of CWWLs, CExcs and
//   CDXCs (CExcB, CDXCB and those multipliers as the log writes them; a
//   multiplier empty or 0 counts as 1). A figure whose keyword the header
//   lacks is not added: fill and replace change only values.
// - Every other byte stays: line ends, blank lines, keywords zarv does
//   not own, remarks, [END;] and what follows it. The count of
//   [QSORecords;N] is checked, never trusted: every line that follows up
//   to the next section is a record.
//
// Filling the header asks for the whole log before its first line goes
// out: a file named is read twice, holding one line at a time; standard
// input is held whole.
#ifndef ZARV_CLI_RUN_EDI_HPP
#define ZARV_CLI_RUN_EDI_HPP

#include "cli/settings.hpp"
#include "cli/streams.hpp"

namespace zarv {

// Readies --edi's settings: refuses a --from of fewer than 4 characters.
const char *edi_ready(Settings &settings);

// Reads the logs named (settings.words), or standard input; gives the
// status of the run: 1 where a line is wrong or, checked, where a claim
// differs from the rule; 3 where input or output failed; else 0.
int run_edi(const Settings &settings, Streams &streams);

}  // namespace zarv

#endif
