// Saving and loading repositories of growing size in the three forms, with the bare decryption of
// the same file as the baseline a load is measured against, the window's save in its writer's
// turn (lock, check of the file on disk, save, the file remembered) against the bare save, and the
// command line's listing of the names (login, load and the printed list).
//
// The sealed form's key derivation costs the same whatever the size, so here it runs at the
// smallest cost, and BM_KeyDerivation times the standard one on its own: a real save or load of
// the sealed form costs the figure here plus one key derivation.

#include "BenchRepository.h"
#include "cli/Cli.h"
#include "repository/Encrypt.h"
#include "repository/KnownFileState.h"
#include "repository/PasswordMap.h"
#include "repository/WriterLock.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <unistd.h>

using kestrova::Cipher;
using kestrova::cipherFromStored;
using kestrova::Encrypt;
using kestrova::KeyDerivationCost;
using kestrova::storedNumber;
using kestrova::PasswordMap;

namespace {

const std::string Passphrase = "benchmark passphrase";
// The smallest cost libsodium allows: what remains of a sealed save or load is its own work.
constexpr KeyDerivationCost SmallCost{1, 8192};

std::string folder()
{
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        std::atexit([] { std::filesystem::remove_all(folder()); });
        return pattern;
    }();
    return path;
}

PasswordMap makeRepository(const std::string& path, int type, int count)
{
    PasswordMap map = kestrova::bench::makeRepository(path, cipherFromStored(type), Passphrase, count);
    map.setKeyDerivationCost(SmallCost);
    return map;
}

// The repository file for a size and cipher, written once.
const std::string& repositoryFile(int count, int type)
{
    static std::map<std::pair<int, int>, std::string> files;
    auto& path = files[{count, type}];
    if (path.empty()) {
        path = folder() + "/repo-" + std::to_string(count) + "-" + std::to_string(type) + ".kvf";
        PasswordMap map = makeRepository(path, type, count);
        if (!map.save())
            throw std::runtime_error("cannot write " + path);
    }
    return path;
}

void BM_Save(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int type = static_cast<int>(state.range(1));
    PasswordMap map = makeRepository(folder() + "/save.kvf", type, count);
    for (auto _ : state)
        benchmark::DoNotOptimize(map.save());
}

void BM_SaveInWritersTurn(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int type = static_cast<int>(state.range(1));
    const std::string path = folder() + "/shared.kvf";
    PasswordMap map = makeRepository(path, type, count);
    if (!map.save())
        state.SkipWithError("cannot write the repository");
    kestrova::KnownFileState known;
    known.remember(path, map.serialisedText());
    for (auto _ : state) {
        const kestrova::WriterLock turn = kestrova::WriterLock::acquire(path);
        if (!turn || known.changedOnDisk())
            state.SkipWithError("the file changed under the benchmark");
        benchmark::DoNotOptimize(map.save());
        known.remember(path, map.serialisedText());
    }
}

void BM_Load(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int type = static_cast<int>(state.range(1));
    const std::string& path = repositoryFile(count, type);
    for (auto _ : state) {
        PasswordMap map(path, cipherFromStored(type));
        benchmark::DoNotOptimize(map.load(Passphrase));
        if (map.entryCount() != count)
            state.SkipWithError("the repository did not load whole");
    }
}

void BM_DecryptOnly(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int type = static_cast<int>(state.range(1));
    const std::string& path = repositoryFile(count, type);
    for (auto _ : state)
        benchmark::DoNotOptimize(Encrypt(path, cipherFromStored(type)).decryptFromFile(Passphrase));
}

// `kestrova-cli --cipher aes|tripledes|xchacha ls FILE` in this process, its output thrown away.
void BM_ListApplications(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int type = static_cast<int>(state.range(1));
    const std::string& path = repositoryFile(count, type);
    kestrova::SettingsLocations locations;
    locations.programFolder = folder();
    locations.configFolder = folder();
    const Cipher stored = cipherFromStored(type);
    const std::string cipher = stored == Cipher::Aes ? "aes" : stored == Cipher::XChaCha ? "xchacha" : "tripledes";
    std::ostream discard(nullptr);
    std::ostringstream err;
    for (auto _ : state) {
        std::istringstream in(Passphrase + "\n");
        if (kestrova::cli::runCli({"--cipher", cipher, "ls", path}, in, discard, err, locations) != 0)
            state.SkipWithError("the listing failed");
    }
}

// One key derivation of the sealed form at the standard cost, as every sealed save and load runs.
void BM_KeyDerivation(benchmark::State& state)
{
    const std::string file = kestrova::XChaChaForm::seal(Passphrase, "", KeyDerivationCost::standard());
    for (auto _ : state)
        benchmark::DoNotOptimize(kestrova::XChaChaForm::open(Passphrase, file));
}

void sizesAndCiphers(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"apps", "cipher"});
    for (Cipher cipher : {Cipher::TripleDes, Cipher::Aes, Cipher::XChaCha})
        for (int count : {1000, 10000, 100000})
            benchmark->Args({count, storedNumber(cipher)});
    benchmark->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Save)->Apply(sizesAndCiphers);
BENCHMARK(BM_SaveInWritersTurn)->Apply(sizesAndCiphers);
BENCHMARK(BM_Load)->Apply(sizesAndCiphers);
BENCHMARK(BM_DecryptOnly)->Apply(sizesAndCiphers);
BENCHMARK(BM_ListApplications)->Apply(sizesAndCiphers);
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond)->UseRealTime();
