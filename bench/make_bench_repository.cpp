// Writes the benchmarks' repository to a file, for timing the command-line tool on it as a whole
// process: make_bench_repository FILE COUNT aes|tripledes PASSPHRASE
#include "BenchRepository.h"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: make_bench_repository FILE COUNT aes|tripledes PASSPHRASE\n";
        return 1;
    }
    const kestrova::Cipher cipher = std::string(argv[3]) == "aes" ? kestrova::Cipher::Aes : kestrova::Cipher::TripleDes;
    kestrova::PasswordMap map = kestrova::bench::makeRepository(argv[1], cipher, argv[4], std::stoi(argv[2]));
    if (!map.save()) {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
