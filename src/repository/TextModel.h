#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// The editable "Repository Model" text: the repository plaintext from its application list on,
// with each separator replaced by a readable label, behind a short explanatory header.

// The model's text (LF line ends) for a serialisation of the repository at `repositoryPath`.
std::string makeTextModel(const std::string& repositoryPath, std::string_view serialisation);

// Turns the text of a model back into a serialisation starting at the application list; nothing
// when the text has no application list.
std::optional<std::string> parseTextModel(const std::string& modelText);

// Writes the model as a Windows text file (every LF stored as CR LF). False when it cannot be written.
bool writeTextModel(const std::string& path, const std::string& repositoryPath, std::string_view serialisation);

// Reads a model file whole, accepting CR LF and LF line ends.
std::optional<std::string> readTextModelFile(const std::string& path);

}  // namespace kestrova
