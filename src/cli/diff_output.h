#pragma once
// `tabrix-check --diff OLD NEW`: the differences between two versions of an
// IDS, for a person (grouped by form, each line with both places) or as one
// JSON object per difference.
#include "diff/version_diff.h"

#include <cstdio>
#include <string>

namespace tabrix::cli {

// The lines a person reads: a heading per form, one line per difference
// with its places, then how many differences there are.
QString diffText(const diff::VersionDiff &diff, bool ansi);

// One JSON object per difference, each on its own line.
std::string diffJson(const diff::VersionDiff &diff);

} // namespace tabrix::cli
