// `qorva check --json`: the document for programs, written straight from the loader's
// results in one pass.
#pragma once

#include <cstdio>
#include <string>

#include "cli_session.h"

namespace qorva::cli {

// The document of a loaded file, and of a rejected one. One top-level key per line, one
// report per line with its categories one per line below it, everything else inline; ASCII
// only (report text read as Latin-1, names from the command line as ForeignTextToUtf8 reads
// them).
// OneLine puts the whole document on one line (ended by a line feed), as JSON Lines wants
// for several files.
enum class JsonLayout { Pretty, OneLine };
void WriteLoadedJson(std::FILE* out, const CheckedFile& checked,
                     JsonLayout layout = JsonLayout::Pretty);
void WriteRejectedJson(std::FILE* out, const std::string& file, const Rejection& rejection,
                       JsonLayout layout = JsonLayout::Pretty);

// A double as the shortest JSON number that reads back as the same value, integers without a
// fraction ("100", not "100.0"); null when not finite (JSON has no NaN or infinities).
std::string JsonNumber(double value);

}  // namespace qorva::cli
