#pragma once

// The extraction as the catalog ran it before the flat table of names: the
// query's words placed by vocabulary number per pair, each name's letter
// counts widened per pair, the missing-word patterns in an ordered map. The
// analysis bench runs it beside today's path, in the same run, to time both.

#include "engine/fuzzy_score.h"

namespace testsupport {

QList<engine::Match> previousExtract(QStringView query, const engine::Choices &choices, qsizetype limit,
                                     double scoreCutoff);

}  // namespace testsupport
