#pragma once

#include "repository/PasswordMap.h"

#include <string>
#include <string_view>

namespace kestrova {

class WordIndex;

// One rating: the total from 0 to 100 and its three partial scores, each from 0 to 1.
struct StrengthRating {
    int total = 0;
    double length = 0;        // size of the search space ("Length")
    double staticRules = 0;   // mix of character classes ("Static Rules")
    double dictionaries = 0;  // unlikeness to listed words and stored data ("Dictionaries")
};

// Rates passwords against the word list in a folder and the data of an open repository. The list
// is read once per process, on the first rating (WordIndex.h).
class PasswordStrength {
public:
    explicit PasswordStrength(const std::string& folder);
    virtual ~PasswordStrength() = default;

    // A password shorter than 3 characters rates 0 in every score.
    StrengthRating rate(const std::string& password, const PasswordMap& repository) const;

    // The word test: 1 when the password's words are unknown to the list (the first unknown word
    // decides), 0.5 when the last word tested is similar to a listed word, 0 when it is a listed
    // word or shorter than 4 characters.
    double wordScore(std::string_view password) const;

    // The repository test: 1 when no entry's user name, name, URL or note is like the password,
    // else 0.8 / 0.5 / 0.3 / 0 for a note / URL / name / user name match in the first entry that
    // matches; 0 for a password shorter than 4 characters.
    static double repositoryScore(std::string_view password, const PasswordMap& repository);

private:
    enum class WordMatch { Weak, Similar, NotFound };
    static WordMatch testWord(const WordIndex& list, std::string_view word);

    std::string wordListPath_;
};

}  // namespace kestrova
