// The strength estimator reads the whole word list once for every word it tests, so its cost grows
// with the list and with the number of words in a passphrase.
#include "tools/PasswordStrength.h"

#include <benchmark/benchmark.h>

namespace {

const kestrova::PasswordStrength& shippedList()
{
    static const kestrova::PasswordStrength strength(KESTROVA_BIN_DIR);
    return strength;
}

// One word found nowhere: a single pass over the whole list.
void RateUnknownWord(benchmark::State& state)
{
    const kestrova::PasswordMap repository;
    for (auto _ : state)
        benchmark::DoNotOptimize(shippedList().rate("qRv7#kTzWp", repository));
}
BENCHMARK(RateUnknownWord)->Unit(benchmark::kMillisecond);

// Five words each similar to a listed one: five whole passes, the slowest common case.
void RateSimilarPassphrase(benchmark::State& state)
{
    const kestrova::PasswordMap repository;
    for (auto _ : state)
        benchmark::DoNotOptimize(shippedList().rate("horse1 garden1 table1 chair1 window1", repository));
}
BENCHMARK(RateSimilarPassphrase)->Unit(benchmark::kMillisecond);

}  // namespace
