#pragma once

#include "PatternCache.h"

#include <QString>

#include <optional>

// The long party phrases of court acts, found with the same groups and offsets as their patterns below would
// give, but in linear time: on a list of cases or a text that never closes a phrase, the patterns themselves
// backtrack for minutes.
namespace ClaimSearch {

// "по иску X к Y о Z": 1 plaintiff, 2 defendant, 3 "о"/"об", 4 subject.
std::optional<RegexMatch> claim(const QString &flat);
// An application or complaint in a bankruptcy case: 1 applicant, 2 verb ("признании" ...), 3 object.
std::optional<RegexMatch> application(const QString &flat);
// "третьи лица ...": 1 the third parties.
std::optional<RegexMatch> thirdParties(const QString &flat);
// "ըստ հայցի X ընդդեմ Y՝ [երրորդ անձ Z,] subject": 1 plaintiff, 2 defendant, 3 third party, 4 subject.
std::optional<RegexMatch> armenianClaim(const QString &flat);

// The patterns these searches stand for (case-insensitive).
QString claimPattern();
QString applicationPattern();
QString thirdPartiesPattern();
QString armenianClaimPattern();

// A full stop that ends a sentence, with the space after it: not the one of an initial ("И.И.") or of a
// common abbreviation ("ул.", "ст."). A pattern piece for the phrases above and the parser's own.
QString sentenceStop();

} // namespace ClaimSearch
