// The strength estimator's word test: one word, a passphrase of five, and a text of a hundred words
// each similar to a listed one (every word is tested), on the shipped word list. The list is read
// and indexed once per process; ReadListOnce shows what that first reading costs.
#include "repository/FileIO.h"
#include "tools/PasswordStrength.h"
#include "tools/WordIndex.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

namespace {

const kestrova::PasswordStrength& shippedList()
{
    static const kestrova::PasswordStrength strength(KESTROVA_BIN_DIR);
    return strength;
}

// What the first rating of a process adds: reading and indexing the shipped list.
void ReadListOnce(benchmark::State& state)
{
    for (auto _ : state) {
        const kestrova::WordIndex index(kestrova::readWholeFile(std::string(KESTROVA_BIN_DIR) + "/pwddict").value_or(""));
        benchmark::DoNotOptimize(index.contains("horse"));
    }
}
BENCHMARK(ReadListOnce)->Unit(benchmark::kMillisecond);

// One word found nowhere: one search of the list's text for it.
void RateUnknownWord(benchmark::State& state)
{
    const kestrova::PasswordMap repository;
    for (auto _ : state)
        benchmark::DoNotOptimize(shippedList().rate("qRv7#kTzWp", repository));
}
BENCHMARK(RateUnknownWord)->Unit(benchmark::kMillisecond);

// Five words each similar to a listed one.
void RateSimilarPassphrase(benchmark::State& state)
{
    const kestrova::PasswordMap repository;
    for (auto _ : state)
        benchmark::DoNotOptimize(shippedList().rate("horse1 garden1 table1 chair1 window1", repository));
}
BENCHMARK(RateSimilarPassphrase)->Unit(benchmark::kMillisecond);

// A hundred words, each a listed word with a digit added (bench/near-miss-words.txt).
void RateHundredNearMissWords(benchmark::State& state)
{
    std::ifstream file(NEAR_MISS_WORDS);
    std::stringstream text;
    text << file.rdbuf();
    std::string words = text.str();
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r'))
        words.pop_back();
    const kestrova::PasswordMap repository;
    if (shippedList().wordScore(words) != 0.5)
        state.SkipWithError("the words are not all similar to listed ones");
    for (auto _ : state)
        benchmark::DoNotOptimize(shippedList().rate(words, repository));
}
BENCHMARK(RateHundredNearMissWords)->Unit(benchmark::kMillisecond);

}  // namespace
