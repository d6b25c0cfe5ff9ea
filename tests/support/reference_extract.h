#pragma once

// The extraction as it was before the bounds and the vocabulary: every choice
// scored by merging word lists as texts, every hit at or above the cut-off
// sorted. Tests and benchmarks run the matcher with it to show the same rows.

#include "engine/fuzzy_score.h"

namespace testsupport {

QList<engine::Match> referenceExtract(QStringView query, const engine::Choices &choices, qsizetype limit,
                                      double scoreCutoff);

}  // namespace testsupport
