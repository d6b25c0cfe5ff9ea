#pragma once

// Straightforward references for the fuzzy scorers: the two-row dynamic
// programme for the longest common subsequence, and the token-set score built
// from its three joined texts. Tests compare the fast code against them and the
// benchmarks measure the gain.

#include <QString>
#include <string_view>

namespace testsupport {

qsizetype lcsTwoRow(std::u32string_view a, std::u32string_view b);
double naiveRatio(const QString &a, const QString &b);
double naiveTokenSetRatio(const QString &a, const QString &b);

}  // namespace testsupport
